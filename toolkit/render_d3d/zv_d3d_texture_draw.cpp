/*
 * Draws the four textured shape kinds through the Direct3D 9 device and keeps the process-wide
 * table that maps an image's texture id to a device texture. DrawTextureObj is the entry point: it
 * hands picking to the OpenGL drawer, sets lighting and material, makes or refreshes the image's
 * texture, binds it with setTextureState and then lets the shape-specific method fill the shared
 * vertex buffer and draw it. Slot 0 of the table is never used, so an id of 0 or less means "no
 * texture yet". The image release hook and releaseAllTextures give textures back to the device and
 * clear the images' texture state.
 */
#include "zv_d3d_texture_draw.h"

#include "zv_d3d_drawers.h"
#include "zv_draw_support.h"
#include "zv_error.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_texture.h"

namespace {
// The process-wide texture table.
struct TextureTable
{
    // Indexed by texture id; the null first entry keeps id 0 free.
    std::vector<IDirect3DTexture9*> slots{nullptr};
    // Size in pixels of each slot's texture, parallel to slots; {0, 0} means nothing is counted in
    // memory for that slot.
    std::vector<std::pair<int, int>> sizes{{0, 0}};
    // Ids in creation order. Released entries are set to 0, not erased, so created.size() stays
    // equal to slots.size() - 1 and stays the upper bound of valid ids.
    std::vector<int> created;
    // The image that owns each created entry, parallel to created.
    std::vector<zv_Image*> owners;
    // Bytes of texture data at 4 per pixel, e.g. a 256 x 128 image adds 131072.
    int memory = 0;
};
TextureTable table;
// Scratch vertex list shared by every drawer; each shape clears it before filling it.
std::vector<zv_D3DTextureVertex> vertices;

void pushVertex(const zv_Vector& p, const zv_Vector& n, float u, float v)
{
    vertices.push_back({float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z), u, v});
}

// Level 0 from the image: bytes B, G, R, A from its R, G, B, A, row by row.
bool upload(IDirect3DTexture9* texture, const zv_Image* image)
{
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return false;
    const int w = image->getBufferSize()->w, h = image->getBufferSize()->h;
    const unsigned char* src = image->getPixelBuffer();
    for (int y = 0; y < h; y++) {
        unsigned char* dst = static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch;
        const unsigned char* row = src + size_t(y) * w * 4;
        for (int x = 0; x < w; x++) {
            dst[x * 4 + 0] = row[x * 4 + 2];
            dst[x * 4 + 1] = row[x * 4 + 1];
            dst[x * 4 + 2] = row[x * 4 + 0];
            dst[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    texture->UnlockRect(0);
    return true;
}

IDirect3DTexture9* makeTexture(IDirect3DDevice9* device, int w, int h)
{
    IDirect3DTexture9* t = nullptr;
    // Managed pool and A8R8G8B8 to match the byte order that upload writes; returns null on
    // failure so callers can give up on the frame.
    if (FAILED(D3DXCreateTexture(device, UINT(w), UINT(h), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    return t;
}

// Registered as the image release hook, so deleting an image gives its device texture back.
void releaseImageHook(zv_Image* image)
{
    zv_D3DTextureDraw::releaseImageTexture(image);
}
} // namespace

zv_D3DTextureDraw::zv_D3DTextureDraw()
{
    // The OpenGL drawer kept for picking registered its own hook first.
    zv_SetImageReleaseHook(&releaseImageHook);
}

zv_D3DTextureDraw::~zv_D3DTextureDraw()
{
    // The table is process-wide, so destroying any texture drawer releases the textures of every
    // engine.
    releaseAllTextures();
    vertices.clear();
}

int zv_D3DTextureDraw::getTextureMemory()
{
    return table.memory;
}

int zv_D3DTextureDraw::getSlotCount()
{
    return static_cast<int>(table.slots.size());
}

int zv_D3DTextureDraw::getCreatedCount()
{
    return static_cast<int>(table.created.size());
}

IDirect3DTexture9* zv_D3DTextureDraw::getSlot(int id)
{
    // Out-of-range ids give null, which unbinds texture stage 0.
    return id >= 0 && size_t(id) < table.slots.size() ? table.slots[id] : nullptr;
}

bool zv_D3DTextureDraw::createTexture(zv_Texture* texture)
{
    zv_Image* image = texture->getImage();
    const int w = image->getBufferSize()->w, h = image->getBufferSize()->h;
    IDirect3DTexture9* t = makeTexture(device, w, h);
    // A texture that was made but could not be filled is released, and nothing is added to the
    // table.
    if (!t || !upload(t, image)) {
        if (t)
            t->Release();
        return false;
    }
    // The new id is the next slot index; with created and slots kept in step this equals
    // getCreatedCount() after the push.
    const int id = static_cast<int>(table.slots.size());
    image->setTextureID(id);
    image->setUpdateFlag(false);
    table.slots.push_back(t);
    table.sizes.push_back({w, h});
    table.created.push_back(id);
    table.owners.push_back(image);
    table.memory += w * h * 4;
    return true;
}

bool zv_D3DTextureDraw::updateTexture(zv_Texture* texture)
{
    zv_Image* image = texture->getImage();
    const int id = image->getTextureID();
    const int w = image->getBufferSize()->w, h = image->getBufferSize()->h;
    std::pair<int, int>& size = table.sizes[id];
    // A missing slot (released earlier) or a changed image size needs a new device texture; an
    // unchanged size reuses the texture and only uploads again.
    if (!table.slots[id] || size.first != w || size.second != h) {
        if (table.slots[id]) {
            table.slots[id]->Release();
            table.memory -= size.first * size.second * 4;
        }
        table.slots[id] = makeTexture(device, w, h);
        // Zeroed before the new texture is counted, so that if creation fails a later release
        // subtracts nothing for this slot twice.
        size = {0, 0};
        if (!table.slots[id])
            return false;
        table.memory += w * h * 4;
    }
    if (!upload(table.slots[id], image))
        return false;
    image->setTextureID(id);
    image->setUpdateFlag(false);
    size = {w, h};
    return true;
}

void zv_D3DTextureDraw::setTextureState(zv_Texture* texture)
{
    const int id = texture->getImage()->getTextureID();
    device->SetTexture(0, getSlot(id));
    // Mode 0 multiplies vertex colour and texture for both colour and alpha, mode 1 shows the
    // texture alone, and mode 2 blends texture over vertex colour by the texture's alpha while
    // taking alpha from the vertex colour. Any other mode leaves stage 0 as the previous draw set
    // it.
    switch (texture->getTextureMode()) {
    case 0:
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        break;
    case 1:
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        break;
    case 2:
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        break;
    default:
        break;
    }
    // Wrap addressing lets coordinates above 1 repeat the image, as the rect repeat mode needs.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Only qualities 0 (point) and 1 (linear) set filters; other values keep the current ones.
    if (texture->getTextureQuality() == 0) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    } else if (texture->getTextureQuality() == 1) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }
    // Records the id that is now bound on stage 0.
    lastBound = id;
}

void zv_D3DTextureDraw::DrawTextureObj(zv_Model* model, bool lit, bool pickMode)
{
    auto* texture = static_cast<zv_Texture*>(model->getShape());
    zv_Image* image = texture->getImage();
    // Shapes not drawn in texture mode, or with no image or no pixel data, draw nothing, not even
    // for picking.
    if (!(model->getDrawMode() & zv_DrawTexture) || !image || !image->getPixelBuffer())
        return;
    if (pickMode) {
        pickDraw.DrawTextureObj(model, lit, true);
        return;
    }
    if (!device)
        return;
    device->SetRenderState(D3DRS_LIGHTING, 1);
    // Lit shapes get a dark grey ambient term. Unlit ones get full white ambient plus the default
    // light 0, so the texture shows at full brightness.
    if (lit)
        device->SetRenderState(D3DRS_AMBIENT, 0xFF323232u);
    else {
        device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
        const D3DLIGHT9 light = zv_D3DDefaultLight();
        device->SetLight(0, &light);
        device->LightEnable(0, 1);
    }
    const int shapeMode = texture->getMaterialMode();
    // Material mode 0 draws nothing.
    if (shapeMode == 0)
        return;
    // The texture's own material applies only in mode 1 with a material id set; otherwise the
    // material the model inherits is used.
    const D3DMATERIAL9 material = zv_ToD3DMaterial(shapeMode == 1 && texture->getMaterialID() != -1
                                                       ? *texture->getMaterial(texture->getMaterialID())
                                                       : *model->getInheritedMaterial());
    device->SetMaterial(&material);

    const int id = image->getTextureID();
    bool ready;
    // Ids outside 1 to the created count (new images, or ids left over after releaseAllTextures)
    // get a new slot; a changed image or a released slot is refreshed in place.
    if (id <= 0 || id > getCreatedCount())
        ready = createTexture(texture);
    else if (image->getUpdateFlag() || !table.slots[id])
        ready = updateTexture(texture);
    else
        ready = true;
    if (!ready)
        return;
    setTextureState(texture);
    // Tells the model which texture id it is drawn with, after the texture is bound.
    model->textureHook(image->getTextureID());
    switch (texture->getObjectType()) {
    case zv_OT_RectTexture:
        DrawRectTextureObj(model);
        break;
    case zv_OT_TriTexture:
        DrawTriTextureObj(model);
        break;
    case zv_OT_MeshTexture:
        DrawMeshTextureObj(model);
        break;
    case zv_OT_IFSTexture:
        DrawIFSTextureObj(model);
        break;
    default:
        break;
    }
    // Puts the lighting state back to what the caller's lit flag implies.
    device->SetRenderState(D3DRS_LIGHTING, lit ? 1 : 0);
}

void zv_D3DTextureDraw::drawVertices()
{
    if (vertices.empty())
        return;
    device->SetFVF(zv_D3DTextureFVF);
    // Triangle list, so 3 vertices per primitive: 12 vertices draw 4 triangles.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(),
                            sizeof(zv_D3DTextureVertex));
}

void zv_D3DTextureDraw::DrawRectTextureObj(zv_Model* model)
{
    auto* rect = static_cast<zv_RectTexture*>(model->getShape());
    const zv_Image* image = rect->getImage();
    if (!zv_TextureBufferDrawable(image))
        return;
    float sx, sy, s0, t0, s1, t1;
    zv_TextureImageRatio(image, sx, sy);
    // In repeat mode the coordinates run from 0 to the repeat counts and wrap; otherwise the two
    // corner coordinates are scaled by the image ratio.
    if (rect->getRepeatMode()) {
        s0 = t0 = 0;
        s1 = rect->getRepeatParam().s;
        t1 = rect->getRepeatParam().t;
    } else {
        const zv_TexCoord start = rect->getTextureCoord(0), end = rect->getTextureCoord(1);
        s0 = start.s * sx;
        t0 = start.t * sy;
        s1 = end.s * sx;
        t1 = end.t * sy;
    }
    // A quad centred on the origin in the z = 0 plane facing +z: a texture size of 4 x 2 gives
    // corners from (-2, -1) to (2, 1).
    const double hw = rect->getTextureSize().s * 0.5, hh = rect->getTextureSize().t * 0.5;
    const zv_Vector n(0, 0, 1);
    vertices.clear();
    pushVertex(zv_Vector(-hw, -hh, 0), n, s0, t0);
    pushVertex(zv_Vector(hw, -hh, 0), n, s1, t0);
    pushVertex(zv_Vector(hw, hh, 0), n, s1, t1);
    pushVertex(zv_Vector(-hw, hh, 0), n, s0, t1);
    device->SetFVF(zv_D3DTextureFVF);
    // Four fan vertices make 2 triangles.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices.data(), sizeof(zv_D3DTextureVertex));
}

void zv_D3DTextureDraw::DrawTriTextureObj(zv_Model* model)
{
    auto* tri = static_cast<zv_TriTexture*>(model->getShape());
    const zv_Image* image = tri->getImage();
    if (!zv_TextureBufferDrawable(image))
        return;
    float sx, sy;
    zv_TextureImageRatio(image, sx, sy);
    const zv_Vector* p = tri->getVertexPosArray();
    const zv_TexCoord* tc = tri->getTextureCoordArray();
    zv_Vector n;
    // One flat normal for the whole triangle; a triangle with no normal is reported and nothing is
    // drawn.
    if (!zv_TriangleNormal(p[0], p[1], p[2], n)) {
        zv_PutError("zv_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
        return;
    }
    vertices.clear();
    for (int i = 0; i < 3; i++)
        pushVertex(p[i], n, tc[i].s * sx, tc[i].t * sy);
    drawVertices();
}

void zv_D3DTextureDraw::DrawMeshTextureObj(zv_Model* model)
{
    auto* mesh = static_cast<zv_MeshTexture*>(model->getShape());
    const zv_Image* image = mesh->getImage();
    if (!zv_TextureBufferDrawable(image) || mesh->getTriNum() <= 0)
        return;
    float sx, sy;
    zv_TextureImageRatio(image, sx, sy);
    const std::vector<zv_Vector>& p = *mesh->getVertexPosArray();
    const std::vector<zv_TexCoord>& tc = *mesh->getTextureCoordArray();
    // Only whole triangles that have both positions and coordinates are drawn: with triNum 10, 24
    // positions and 27 coordinates this gives min(10, 8) = 8.
    const size_t triangles = std::min(size_t(mesh->getTriNum()), std::min(p.size(), tc.size()) / 3);
    vertices.clear();
    for (size_t t = 0; t < triangles; t++) {
        zv_Vector n;
        if (!zv_TriangleNormal(p[t * 3], p[t * 3 + 1], p[t * 3 + 2], n)) {
            zv_PutError("zv_Window", "DrawMeshTextureObj", 1, "Normal Vector Error.");
            // A triangle with no normal is reported and skipped, and the rest are still drawn.
            continue;
        }
        for (size_t i = t * 3; i < t * 3 + 3; i++)
            pushVertex(p[i], n, tc[i].s * sx, tc[i].t * sy);
    }
    drawVertices();
}

void zv_D3DTextureDraw::DrawIFSTextureObj(zv_Model* model)
{
    auto* texture = static_cast<zv_IFSTexture*>(model->getShape());
    if (!zv_TextureBufferDrawable(texture->getImage()))
        return;
    zv_IndexFaceSet* set = texture->getIFS();
    const int kind = set->getFaceType();
    const auto& pos = set->getPosArray();
    const int corners = set->getCornerCount();
    // Only face types 1 and 2 are drawn, and the index array must hold corners indices for every
    // face.
    if ((kind != 1 && kind != 2) || pos.empty() || set->getFaceSize() <= 0 ||
        set->getIndexArray().size() < size_t(corners) * set->getFaceSize())
        return;
    // Vertex normals are rebuilt when the set changed or has too few of them; if they are still
    // short, nothing is drawn.
    if (set->isModified() || set->getVertexNormalArray().size() < pos.size())
        set->updateVertexNormals();
    const auto& normals = set->getVertexNormalArray();
    if (normals.size() < pos.size())
        return;
    const std::vector<zv_TexCoord>& coords = *texture->getTextureCoordArray();
    // Gouraud shading, so the per-vertex normals interpolate across faces.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    static const int tri[3] = {0, 1, 2};
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    // Three-corner faces are used as they are; any other corner count is split into triangles 0,
    // 1, 2 and 0, 2, 3.
    const int* order = corners == 3 ? tri : quad;
    const int count = corners == 3 ? 3 : 6;
    const auto& idx = set->getIndexArray();
    vertices.clear();
    for (int f = 0; f < set->getFaceSize(); f++)
        for (int i = 0; i < count; i++) {
            const int v = idx[size_t(f) * corners + order[i]];
            // Vertices with no texture coordinate get (0, 0). Unlike the other shapes, these
            // coordinates are not scaled by the image ratio.
            const zv_TexCoord c = size_t(v) < coords.size() ? coords[v] : zv_TexCoord(0, 0);
            const zv_FVector& p = pos[v];
            const zv_FVector& n = normals[v];
            vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, c.s, c.t});
        }
    drawVertices();
}

void zv_D3DTextureDraw::releaseImageTexture(zv_Image* image)
{
    // Images with no texture yet have nothing to release.
    if (!image || image->getTextureID() <= 0)
        return;
    const int id = image->getTextureID();
    for (size_t i = 0; i < table.created.size(); i++) {
        // The owner must match as well as the id, so an image holding an id whose entry belongs to
        // another image releases nothing.
        if (table.created[i] != id || table.owners[i] != image)
            continue;
        if (table.slots[id])
            table.slots[id]->Release();
        table.slots[id] = nullptr;
        table.memory -= table.sizes[id].first * table.sizes[id].second * 4;
        table.sizes[id] = {0, 0};
        zv_Texture::clearTextureState(image);
        // The entry is zeroed in place so later ids keep matching their slot indices.
        table.created[i] = 0;
        table.owners[i] = nullptr;
        return;
    }
}

void zv_D3DTextureDraw::releaseAllTextures()
{
    for (size_t i = 0; i < table.created.size(); i++) {
        const int id = table.created[i];
        if (id > 0 && size_t(id) < table.slots.size() && table.slots[id])
            table.slots[id]->Release();
        if (table.owners[i])
            zv_Texture::clearTextureState(table.owners[i]);
    }
    // Back to just the reserved slot 0, so new textures again start at id 1.
    table.slots.assign(1, nullptr);
    table.sizes.assign(1, {0, 0});
    table.created.clear();
    table.owners.clear();
    table.memory = 0;
}
