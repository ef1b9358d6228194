/*
 * Uploads images as GL textures and draws the four texture shapes (rectangle, triangle, triangle
 * mesh, indexed face set), along with plain geometry for picking. A file-scope registry records
 * each texture object it creates: its name, its image and the bytes of storage. It also keeps the
 * running memory total, and installs releaseImageTexture as the image release hook. DrawTextureObj
 * is the entry point. It applies the material, creates the texture on first use or re-uploads it
 * when the image's update flag is set, binds it through setTextureState, then dispatches on the
 * object type. A release, single or total, deletes the GL objects and clears each image's texture
 * state so the next draw creates a fresh texture.
 */
#include "zv_texture_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "zv_draw_support.h"
#include "zv_error.h"
#include "zv_face_draw.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_pick_culler.h"
#include "zv_texture.h"

namespace {
// Every texture object made, in order of creation; a released entry keeps its
// place with name 0 and no image. bytes holds the storage each object really
// has, so a release subtracts that even when the image was emptied first.
struct TextureRegistry
{
    // names, images and bytes are parallel, indexed by creation order. An entry keeps its index
    // for the registry's life, and 'where' stores that index.
    std::vector<GLuint> names;
    std::vector<zv_Image*> images;
    std::vector<int> bytes;
    // Live entries by texture name.
    std::unordered_map<GLuint, size_t> where;
    // The sum of bytes over live entries, at 4 bytes per buffer pixel.
    int memory = 0;

    TextureRegistry() { zv_SetImageReleaseHook(&zv_TextureDraw::releaseImageTexture); }
    // The hook is removed at destruction so images released later no longer call into a destroyed
    // registry.
    ~TextureRegistry() { zv_SetImageReleaseHook(nullptr); }

    // Zeroes a live entry and gives back its memory (the texture object is
    // the caller's to delete).
    void forget(size_t i)
    {
        where.erase(names[i]);
        memory -= bytes[i];
        names[i] = 0;
        images[i] = nullptr;
        bytes[i] = 0;
    }
};

// Built after the image globals (priority 300), before default globals.
TextureRegistry registry __attribute__((init_priority(400)));

// Counts the pixel buffer, not the image size, at 4 bytes per RGBA pixel. For example, a 256 x 128
// buffer gives 131072.
int bufferBytes(const zv_Image* image)
{
    return image->getBufferSize()->w * image->getBufferSize()->h * 4;
}

} // namespace

zv_TextureDraw::zv_TextureDraw()
{
    zv_SetImageReleaseHook(&zv_TextureDraw::releaseImageTexture);
}

zv_TextureDraw::~zv_TextureDraw()
{
    releaseAllTextures();
}

int zv_TextureDraw::getTextureMemory()
{
    return registry.memory;
}

void zv_TextureDraw::releaseImageTexture(zv_Image* image)
{
    // An image without a texture, or one whose name this registry never made, is left untouched
    // and its GL object is not deleted.
    if (!image || image->getTextureID() == 0)
        return;
    const GLuint name = static_cast<GLuint>(image->getTextureID());
    auto it = registry.where.find(name);
    if (it == registry.where.end())
        return;
    glDeleteTextures(1, &name);
    zv_Texture::clearTextureState(image);
    registry.forget(it->second);
}

void zv_TextureDraw::releaseAllTextures()
{
    if (registry.names.empty())
        return;
    // Released slots hold name 0, which glDeleteTextures ignores, so the whole list can be passed
    // in one call.
    glDeleteTextures(static_cast<GLsizei>(registry.names.size()), registry.names.data());
    for (zv_Image* image : registry.images)
        zv_Texture::clearTextureState(image);
    registry.names.clear();
    registry.images.clear();
    registry.bytes.clear();
    registry.where.clear();
    registry.memory = 0;
}

void zv_TextureDraw::createTexture(zv_Texture* texture)
{
    zv_Image* image = texture->getImage();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Only qualities 0 (nearest) and 1 (linear) set filters. Any other value keeps the texture
    // object's default filters.
    if (texture->getTextureQuality() == 0 || texture->getTextureQuality() == 1) {
        const GLint filter = texture->getTextureQuality() == 0 ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    const zv_Dimension* buffer = image->getBufferSize();
    // The upload uses the buffer size, which can be larger than the image; the draw paths scale
    // coordinates by zv_TextureImageRatio.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer->w, buffer->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->getPixelBuffer());

    // The image's old texture (from a context that went away) and any entry
    // that still claims the new name are stale: forget them.
    auto old = registry.where.find(static_cast<GLuint>(image->getTextureID()));
    // The old entry is forgotten only when it still belongs to this image. Its GL object is not
    // deleted here.
    if (image->getTextureID() != 0 && old != registry.where.end() && registry.images[old->second] == image)
        registry.forget(old->second);
    auto clash = registry.where.find(name);
    if (clash != registry.where.end()) {
        // The new name already belongs to another image's entry. That image's texture state is
        // cleared so it will create its own texture again at its next draw.
        zv_Texture::clearTextureState(registry.images[clash->second]);
        registry.forget(clash->second);
    }

    image->setTextureID(static_cast<int>(name));
    image->setUpdateFlag(false);
    // The new entry's index is the list size before the push, which is where the push places it.
    registry.where[name] = registry.names.size();
    registry.names.push_back(name);
    registry.images.push_back(image);
    registry.bytes.push_back(bufferBytes(image));
    registry.memory += bufferBytes(image);
}

void zv_TextureDraw::updateTexture(zv_Texture* texture)
{
    zv_Image* image = texture->getImage();
    const GLuint name = static_cast<GLuint>(image->getTextureID());
    glBindTexture(GL_TEXTURE_2D, name);
    GLint texW = 0;
    GLint texH = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texW);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texH);
    const zv_Dimension* buffer = image->getBufferSize();
    const unsigned char* pixels = image->getPixelBuffer();

    // When the GL storage already matches the buffer size, only pixels are replaced. Otherwise the
    // storage is reallocated below.
    if (texW == buffer->w && texH == buffer->h) {
        const zv_Rect r = image->getUpdateRect();
        // An empty update rectangle means the whole buffer is uploaded.
        if (r.w <= 0 || r.h <= 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, buffer->w, buffer->h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        else {
            // Only the part of the rectangle that lies on the image.
            const int imageW = image->getWidth();
            const int imageH = image->getHeight();
            const int x0 = std::max(r.x, 0);
            const int y0 = std::max(r.y, 0);
            // The sums are taken in long long so that a large x + w cannot overflow before
            // clipping. For example, r = (-10, 5, 50, 20) on a 32 x 32 image clips to x 0..32 and
            // y 5..25, that is 32 x 20.
            const int x1 = static_cast<int>(std::min<long long>((long long)r.x + r.w, imageW));
            const int y1 = static_cast<int>(std::min<long long>((long long)r.y + r.h, imageH));
            if (x1 > x0 && y1 > y0) {
                const int w = x1 - x0;
                const int h = y1 - y0;
                scratch.resize(size_t(w) * h * 4);
                for (int i = 0; i < h; i++) {
                    // Buffer rows run bottom-up: image row y sits in buffer row imageH - 1 - y,
                    // with buffer width as the row stride. With imageH 32, y0 5 and h 20, buffer
                    // rows 7..26 are copied in order and uploaded at texture row 7.
                    const size_t from = (size_t(imageH - y0 - i - 1) * buffer->w + x0) * 4;
                    std::memcpy(&scratch[size_t(h - i - 1) * w * 4], pixels + from, size_t(w) * 4);
                }
                glTexSubImage2D(GL_TEXTURE_2D, 0, x0, imageH - y0 - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                                scratch.data());
            }
        }
    } else {
        // After reallocation the memory total moves by the size difference. For example, going
        // from 64 x 64 (16384 bytes) to 128 x 64 (32768 bytes) adds 16384.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer->w, buffer->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        auto it = registry.where.find(name);
        if (it != registry.where.end()) {
            registry.memory += bufferBytes(image) - registry.bytes[it->second];
            registry.bytes[it->second] = bufferBytes(image);
        }
    }
    // The flag is cleared on both paths, so the next draw skips the upload until the image sets it
    // again.
    image->setUpdateFlag(false);
}

void zv_TextureDraw::setTextureState(zv_Texture* texture)
{
    // Mode 1 replaces, mode 2 decals, and every other value modulates.
    GLint mode = GL_MODULATE;
    if (texture->getTextureMode() == 1)
        mode = GL_REPLACE;
    else if (texture->getTextureMode() == 2)
        mode = GL_DECAL;
    const unsigned int name = static_cast<unsigned int>(texture->getTextureID());
    // With cacheMode on, the enable, environment, bind and wrap calls are skipped when the same
    // name was bound last time. lastBound is updated either way.
    if (!cacheMode || name != lastBound) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    lastBound = name;
}

void zv_TextureDraw::DrawTextureObj(zv_Model* model, bool lit, bool pickMode)
{
    auto* texture = static_cast<zv_Texture*>(model->getShape());
    zv_Image* image = texture->getImage();
    // Nothing is drawn, in pick mode or otherwise, when the texture draw bit is off or there is no
    // image.
    if (!(model->getDrawMode() & zv_DrawTexture) || !image)
        return;
    const int type = texture->getObjectType();
    // Picking sends only geometry with names: no material, upload or texture binding.
    if (pickMode) {
        switch (type) {
        case zv_OT_RectTexture:
            DrawPickRectTextureObj(model);
            break;
        case zv_OT_TriTexture:
            DrawPickTriTextureObj(model);
            break;
        case zv_OT_MeshTexture:
            DrawPickMeshTextureObj(model);
            break;
        case zv_OT_IFSTexture:
            DrawPickIFSTextureObj(model);
            break;
        default:
            break;
        }
        return;
    }

    const int shapeMode = texture->getMaterialMode();
    // Material mode 0 draws nothing at all.
    if (shapeMode == 0)
        return;
    if (shapeMode == 1 && texture->getMaterialID() != -1)
        ApplyMaterial(*texture->getMaterial(texture->getMaterialID()), lit);
    else
        ApplyModelMaterial(model, lit, true);

    // An emptied image has no pixels to upload (and is not drawn).
    if (image->getPixelBuffer()) {
        // glIsTexture is false for ID 0 and for a name the current context does not know, so
        // either case creates a new texture.
        if (!glIsTexture(static_cast<GLuint>(image->getTextureID())))
            createTexture(texture);
        else if (image->getUpdateFlag())
            updateTexture(texture);
    }
    setTextureState(texture);
    model->textureHook(image->getTextureID());

    switch (type) {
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
    // Lighting ends on or off according to lit, whatever the drawing above left it at.
    if (lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void zv_TextureDraw::DrawRectTextureObj(zv_Model* model)
{
    auto* rect = static_cast<zv_RectTexture*>(model->getShape());
    const zv_Image* image = rect->getImage();
    if (!zv_TextureBufferDrawable(image))
        return;
    float rx, ry;
    zv_TextureImageRatio(image, rx, ry);
    float s0, t0, s1, t1;
    // In repeat mode the coordinates run from 0 to the repeat parameters, so the image tiles that
    // many times. Otherwise the two stored coordinates are scaled by the image-to-buffer ratio.
    if (rect->getRepeatMode()) {
        s0 = 0;
        t0 = 0;
        s1 = rect->getRepeatParam().s;
        t1 = rect->getRepeatParam().t;
    } else {
        const zv_TexCoord start = rect->getTextureCoord(0);
        const zv_TexCoord end = rect->getTextureCoord(1);
        s0 = start.s * rx;
        t0 = start.t * ry;
        s1 = end.s * rx;
        t1 = end.t * ry;
    }
    // The quad is centred on the origin in the z = 0 plane. For example, a size of 4 x 2 spans
    // (-2, -1) to (2, 1).
    const double hw = rect->getTextureSize().s * 0.5;
    const double hh = rect->getTextureSize().t * 0.5;
    glNormal3d(0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3d(-hw, -hh, 0);
    glTexCoord2f(s1, t0);
    glVertex3d(hw, -hh, 0);
    glTexCoord2f(s1, t1);
    glVertex3d(hw, hh, 0);
    glTexCoord2f(s0, t1);
    glVertex3d(-hw, hh, 0);
    glEnd();
}

void zv_TextureDraw::DrawTriTextureObj(zv_Model* model)
{
    auto* tri = static_cast<zv_TriTexture*>(model->getShape());
    const zv_Image* image = tri->getImage();
    if (!zv_TextureBufferDrawable(image))
        return;
    float rx, ry;
    zv_TextureImageRatio(image, rx, ry);
    const zv_Vector* p = tri->getVertexPosArray();
    const zv_TexCoord* tc = tri->getTextureCoordArray();
    zv_Vector n;
    // A triangle whose normal cannot be computed is reported and not drawn.
    if (!zv_TriangleNormal(p[0], p[1], p[2], n)) {
        zv_PutError("zv_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
        return;
    }
    glBegin(GL_TRIANGLES);
    glNormal3d(n.x, n.y, n.z);
    for (int i = 0; i < 3; i++) {
        glTexCoord2f(tc[i].s * rx, tc[i].t * ry);
        glVertex3d(p[i].x, p[i].y, p[i].z);
    }
    glEnd();
}

void zv_TextureDraw::DrawMeshTextureObj(zv_Model* model)
{
    auto* mesh = static_cast<zv_MeshTexture*>(model->getShape());
    const zv_Image* image = mesh->getImage();
    if (!zv_TextureBufferDrawable(image) || mesh->getTriNum() <= 0)
        return;
    float rx, ry;
    zv_TextureImageRatio(image, rx, ry);
    const std::vector<zv_Vector>& p = *mesh->getVertexPosArray();
    const std::vector<zv_TexCoord>& tc = *mesh->getTextureCoordArray();
    // Only whole triangles present in both arrays are drawn. For example, triNum 10 with 27
    // positions and 30 coordinates draws 9.
    const int triangles =
        std::min<int>(mesh->getTriNum(), static_cast<int>(std::min(p.size(), tc.size()) / 3));
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangles; t++) {
        zv_Vector n;
        // A triangle with no normal is reported and skipped, and the rest of the mesh is still
        // drawn.
        if (!zv_TriangleNormal(p[t * 3], p[t * 3 + 1], p[t * 3 + 2], n)) {
            zv_PutError("zv_Window", "DrawMeshTextureObj", 1, "Normal Vector Error.");
            continue;
        }
        glNormal3d(n.x, n.y, n.z);
        for (int i = t * 3; i < t * 3 + 3; i++) {
            glTexCoord2f(tc[i].s * rx, tc[i].t * ry);
            glVertex3d(p[i].x, p[i].y, p[i].z);
        }
    }
    glEnd();
}

void zv_TextureDraw::DrawIFSTextureObj(zv_Model* model)
{
    auto* texture = static_cast<zv_IFSTexture*>(model->getShape());
    if (!zv_TextureBufferDrawable(texture->getImage()))
        return;
    zv_IndexFaceSet* set = texture->getIFS();
    const int kind = set->getFaceType();
    // Face type 1 is drawn as triangles and type 2 as quads. Any other type draws nothing.
    if (kind != 1 && kind != 2)
        return;
    const auto& pos = set->getPosArray();
    // The index array must cover cornerCount x faceSize entries, the count drawn below.
    if (pos.empty() || set->getIndexArray().size() < size_t(set->getCornerCount()) * set->getFaceSize())
        return;
    // Normals are rebuilt when the set is marked modified or has fewer normals than positions.
    if (set->isModified() || set->getVertexNormalArray().size() < pos.size())
        set->updateVertexNormals();
    const auto& normals = set->getVertexNormalArray();
    if (normals.size() < pos.size())
        return;
    // Vertices no coordinate was given for are drawn at (0, 0).
    std::vector<zv_TexCoord>& coords = *texture->getTextureCoordArray();
    if (coords.size() < pos.size())
        coords.resize(pos.size());
    const auto& idx = set->getIndexArray();
    const GLenum mode = kind == 1 ? GL_TRIANGLES : GL_QUADS;
    const int count = set->getCornerCount() * set->getFaceSize();
    glShadeModel(GL_SMOOTH);
    if (arrayMode) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, pos.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        // Unlike the other shapes, these coordinates are passed as stored, without the
        // image-to-buffer ratio.
        glTexCoordPointer(2, GL_FLOAT, sizeof(zv_TexCoord), coords.data());
        glDrawElements(mode, count, GL_UNSIGNED_INT, idx.data());
        // The three client arrays stay enabled after this return. The solid pick path disables
        // them before its own glBegin drawing.
        return;
    }
    glBegin(mode);
    for (int i = 0; i < count; i++) {
        const int v = idx[i];
        glNormal3fv(&normals[v].x);
        glTexCoord2f(coords[v].s, coords[v].t);
        glVertex3fv(&pos[v].x);
    }
    glEnd();
}

void zv_TextureDraw::DrawPickRectTextureObj(zv_Model* model)
{
    auto* rect = static_cast<zv_RectTexture*>(model->getShape());
    if (!zv_TextureBufferDrawable(rect->getImage()))
        return;
    const double hw = rect->getTextureSize().s * 0.5;
    const double hh = rect->getTextureSize().t * 0.5;
    // The whole rectangle is one pick name, 0.
    glPushName(0);
    glBegin(GL_QUADS);
    glVertex3d(-hw, -hh, 0);
    glVertex3d(hw, -hh, 0);
    glVertex3d(hw, hh, 0);
    glVertex3d(-hw, hh, 0);
    glEnd();
    glPopName();
}

void zv_TextureDraw::DrawPickTriTextureObj(zv_Model* model)
{
    auto* tri = static_cast<zv_TriTexture*>(model->getShape());
    if (!zv_TextureBufferDrawable(tri->getImage()))
        return;
    const zv_Vector* p = tri->getVertexPosArray();
    glPushName(0);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; i++)
        glVertex3d(p[i].x, p[i].y, p[i].z);
    glEnd();
    glPopName();
}

void zv_TextureDraw::DrawPickMeshTextureObj(zv_Model* model)
{
    auto* mesh = static_cast<zv_MeshTexture*>(model->getShape());
    if (!zv_TextureBufferDrawable(mesh->getImage()) || mesh->getTriNum() <= 0)
        return;
    const std::vector<zv_Vector>& p = *mesh->getVertexPosArray();
    const int triangles = std::min<int>(mesh->getTriNum(), static_cast<int>(p.size() / 3));
    for (int t = 0; t < triangles; t++) {
        // Each triangle's name is the index of its first vertex. For example, triangle 2 is named
        // 6.
        glPushName(t * 3);
        glBegin(GL_TRIANGLES);
        for (int i = t * 3; i < t * 3 + 3; i++)
            glVertex3d(p[i].x, p[i].y, p[i].z);
        glEnd();
        glPopName();
    }
}

void zv_TextureDraw::DrawPickIFSTextureObj(zv_Model* model)
{
    // Picking an indexed face set is left to zv_DrawPickFaces, with this drawer's pick culler and
    // codes.
    zv_DrawPickFaces(static_cast<zv_IFSTexture*>(model->getShape())->getIFS(), pickCuller, codes);
}
