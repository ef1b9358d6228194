/*
 * Computes a 64-bit key over what a display list would draw: the models of its three lists with
 * their matrices, draw settings, materials and shapes, then the camera, the projections, the
 * stereo settings and, for a scene, the background and fog. Hash folds 64-bit words into one
 * state. Arrays longer than kSampled are hashed only at sampled elements, so an edit that falls
 * between samples leaves the key unchanged. Addresses are mixed in too, so the same contents at a
 * new place give a new key. Each shape's own key is worked out once per call and cached in
 * shapeKeys.
 */
#include "zv_picture_key.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "zv_display_list.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_light.h"
#include "zv_matrix.h"
#include "zv_solid.h"
#include "zv_texture.h"

namespace {

// Elements of an array hashed in full; longer arrays are hashed at this many places (the key
// is taken every loop turn, so it must stay cheap for scenes of many large meshes).
const size_t kSampled = 8;

class Hash
{
public:
    void bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        // Reads eight bytes at a time through memcpy, so p need not be aligned; the tail starts
        // from n and shifts in the rest. For n = 11: one word from bytes 0..7, then tail = 11 with
        // bytes 8, 9 and 10 shifted in. A tail is mixed even when n is a multiple of 8.
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            mix(w);
        }
        uint64_t tail = n;
        for (; i < n; ++i)
            tail = tail << 8 | b[i];
        mix(tail);
    }
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    // Mixes in the address itself, not what it points at.
    void pointer(const void* p) { mix(reinterpret_cast<uintptr_t>(p)); }
    // An array by its place, its length and its contents (or a sample of them).
    template <class T> void array(const T* data, size_t n)
    {
        pointer(data);
        mix(n);
        if (!data || n == 0)
            return;
        if (n <= kSampled) {
            bytes(data, n * sizeof(T));
            return;
        }
        // Samples at k * (n - 1) / 7 for k = 0..7, always including the first and the last
        // element: n = 100 gives 0, 14, 28, 42, 56, 70, 84 and 99.
        for (size_t k = 0; k < kSampled; ++k)
            bytes(data + k * (n - 1) / (kSampled - 1), sizeof(T));
    }
    void color(const zv_Color* c)
    {
        pointer(c);
        if (c) {
            value(c->getR());
            value(c->getG());
            value(c->getB());
            value(c->getA());
        }
    }
    void material(const zv_Material* m)
    {
        pointer(m);
        if (!m)
            return;
        value(m->getAlpha());
        value(m->getShininess());
        color(m->getAmbient());
        color(m->getDiffuse());
        color(m->getEmission());
        color(m->getSpecular());
    }
    void mix(uint64_t v)
    {
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    uint64_t h = 0x84222325CBF29CE4ull;
};

void hashImage(Hash& h, const zv_Image* image)
{
    h.pointer(image);
    if (!image)
        return;
    h.value(image->getWidth());
    h.value(image->getHeight());
    h.value(image->getTextureID());
    h.value(image->getUpdateFlag());
    const zv_Dimension* buffer = image->getBufferSize();
    // The pixel count is the buffer's width times its height, each clamped at 0; no buffer, or no
    // pixels, hashes as an empty array.
    const size_t n = buffer ? size_t(std::max(buffer->w, 0)) * size_t(std::max(buffer->h, 0)) : 0;
    // Four bytes a pixel, hashed as whole pixels.
    h.array(reinterpret_cast<const uint32_t*>(image->getPixelBuffer()), image->getPixelBuffer() ? n : 0);
}

void hashSet(Hash& h, const zv_IndexFaceSet* set)
{
    h.pointer(set);
    if (!set)
        return;
    h.value(set->getPosSize());
    h.value(set->getFaceSize());
    h.value(set->getFaceType());
    // Edits in place mark the set modified until its normals follow.
    h.value(set->isModified());
    h.array(set->getPosArray().data(), set->getPosArray().size());
    h.array(set->getIndexArray().data(), set->getIndexArray().size());
    h.array(set->getFaceMaterialIDArray().data(), set->getFaceMaterialIDArray().size());
    // Normals follow the positions: their places and lengths are enough.
    h.pointer(set->getVertexNormalArray().data());
    h.mix(set->getVertexNormalArray().size());
    h.pointer(set->getFaceNormalArray().data());
    h.mix(set->getFaceNormalArray().size());
}

void hashPalette(Hash& h, const zv_Shape* shape)
{
    const int n = shape->getPaletteSize();
    h.value(n);
    h.value(shape->getMaterialMode());
    // Materials past the 256th are not hashed, though the palette size is.
    for (int i = 0; i < std::min(n, 256); ++i)
        h.material(shape->getMaterial(i));
}

void hashShapeContents(Hash& h, const zv_Shape* shape);

// Shapes shown by several models (joint markers) are hashed once per key.
thread_local std::unordered_map<const zv_Shape*, uint64_t> shapeKeys;

void hashShape(Hash& h, const zv_Shape* shape)
{
    h.pointer(shape);
    if (!shape)
        return;
    // A shape's contents are hashed into a fresh Hash and the result is cached, so a shape shown
    // by several models costs one walk and mixes the same word each time.
    auto found = shapeKeys.find(shape);
    if (found == shapeKeys.end()) {
        Hash own;
        hashShapeContents(own, shape);
        found = shapeKeys.emplace(shape, own.h).first;
    }
    h.mix(found->second);
}

void hashShapeContents(Hash& h, const zv_Shape* shape)
{
    const int type = shape->getObjectType();
    h.value(type);
    hashPalette(h, shape);
    switch (type) {
    case zv_OT_Light: {
        const auto* light = static_cast<const zv_Light*>(shape);
        h.value(light->getLightType());
        for (int i = 0; i < 3; ++i)
            h.value(light->getAttenuation(i));
        h.value(light->getSpotExponent());
        h.value(light->getSpotCutOff());
        break;
    }
    case zv_OT_IndexFaceSet:
    case zv_OT_Sphere:
    case zv_OT_Block:
    case zv_OT_Prism:
    case zv_OT_Cone:
        // The cast is checked at run time: a shape of these types that is not an index face set
        // adds only its type and palette.
        if (const auto* set = dynamic_cast<const zv_IndexFaceSet*>(shape))
            hashSet(h, set);
        break;
    case zv_OT_Texture:
    case zv_OT_RectTexture:
    case zv_OT_TriTexture:
    case zv_OT_MeshTexture:
    case zv_OT_IFSTexture: {
        const auto* texture = static_cast<const zv_Texture*>(shape);
        h.value(texture->getTextureMode());
        h.value(texture->getTextureQuality());
        hashImage(h, texture->getImage());
        if (type == zv_OT_RectTexture) {
            const auto* rect = static_cast<const zv_RectTexture*>(shape);
            const zv_TexCoord size = rect->getTextureSize();
            const zv_TexCoord repeat = rect->getRepeatParam();
            for (float v : {size.s, size.t, repeat.s, repeat.t})
                h.value(v);
            h.value(rect->getRepeatMode());
        } else if (type == zv_OT_TriTexture) {
            const auto* tri = static_cast<const zv_TriTexture*>(shape);
            // A triangle texture's arrays are hashed as three elements each, or as empty when
            // null.
            h.array(tri->getVertexPosArray(), tri->getVertexPosArray() ? 3 : 0);
            h.array(tri->getTextureCoordArray(), tri->getTextureCoordArray() ? 3 : 0);
        } else if (type == zv_OT_MeshTexture) {
            const auto* mesh = static_cast<const zv_MeshTexture*>(shape);
            h.array(mesh->getVertexPosArray()->data(), mesh->getVertexPosArray()->size());
            h.array(mesh->getTextureCoordArray()->data(), mesh->getTextureCoordArray()->size());
        } else if (type == zv_OT_IFSTexture) {
            const auto* ifs = static_cast<const zv_IFSTexture*>(shape);
            h.array(ifs->getTextureCoordArray()->data(), ifs->getTextureCoordArray()->size());
            hashSet(h, ifs->getIFS());
        }
        break;
    }
    default:
        // Solids and the line and polygon shapes: their vertices, in identifier order.
        if (const auto* solid = dynamic_cast<const zv_Solid*>(shape)) {
            // Positions of the first 512 vertices are hashed, but count and edges cover every
            // vertex and edge, so adding or removing vertices past the 512th still changes the
            // key.
            size_t count = 0;
            for (const zv_Vertex* v = solid->getNextVertex(nullptr); v; v = solid->getNextVertex(v), ++count)
                if (count < 64 * kSampled)
                    h.value(*v->getPositionPtr());
            h.value(count);
            size_t edges = 0;
            for (const zv_Edge* e = solid->getNextEdge(nullptr); e; e = solid->getNextEdge(e))
                ++edges;
            h.value(edges);
        }
        break;
    }
}

// Where a camera stands and looks (a camera needs no shape).
void hashCamera(Hash& h, const zv_Model* camera)
{
    h.pointer(camera);
    if (!camera)
        return;
    const zv_Matrix world = camera->getWorldMatrix();
    h.bytes(world.m, sizeof world.m);
}

void hashModel(Hash& h, const zv_Model* model)
{
    h.pointer(model);
    // A model without a shape draws nothing, wherever it stands.
    if (!model || !model->getShape())
        return;
    const zv_Matrix world = model->getWorldMatrix();
    h.bytes(world.m, sizeof world.m);
    h.value(model->getDrawMode());
    h.value(model->getMaterialMode());
    h.value(model->getSmoothMode());
    h.value(model->getReverseDrawMode());
    h.value(model->getPointSize());
    h.value(model->getLineWidth());
    h.material(model->getInheritedMaterial());
    h.color(model->getInheritedPointColor());
    h.color(model->getInheritedLineColor());
    // The shape goes in last, as its cached key.
    hashShape(h, model->getShape());
}

// The display list keeps its projections in members of the class their object type names.
void hashProjection(Hash& h, const zv_Projection* p)
{
    h.pointer(p);
    if (!p)
        return;
    // Both the object type and the mode enter the key, but only the type selects which fields are
    // read; any other type adds just these two values.
    h.value(p->getObjectType());
    h.value(p->getMode());
    if (p->getObjectType() == zv_OT_Perspective) {
        const auto* perspective = static_cast<const zv_Perspective*>(p);
        h.value(perspective->getFovy());
        h.value(perspective->getNear());
        h.value(perspective->getFar());
    } else if (p->getObjectType() == zv_OT_Frustum || p->getObjectType() == zv_OT_Ortho) {
        const auto* box = static_cast<const zv_ProjectionBox*>(p);
        for (double v : {box->getLeft(), box->getRight(), box->getBottom(), box->getTop(), box->getNear(),
                         box->getFar()})
            h.value(v);
    }
}

} // namespace

// A null list gives the key of the null pointer alone.
uint64_t zv_PictureKey(const zv_DisplayList* list)
{
    Hash h;
    h.pointer(list);
    if (!list)
        return h.h;
    // Cleared on each call, so edits made to a shape since the last key are seen. The map is
    // thread_local, so keys taken on different threads do not share it.
    shapeKeys.clear();
    for (const zv_DisplayList::ModelList* models :
         {list->getModelList(), list->getLightList(), list->getOverlayList()}) {
        // Each list's length goes in before its models, so moving a model from one list to another
        // changes the key.
        h.mix(models->size());
        for (const zv_Model* m : *models)
            hashModel(h, m);
    }
    hashCamera(h, list->getCamera());
    hashProjection(h, list->getProjection());
    // The count makes any setProjection or clearDisplayList call change the key, even when the
    // values are equal.
    h.value(list->getProjectionChangeCount());
    for (int eye = 0; eye < 2; ++eye) {
        hashCamera(h, list->getStereoCamera(eye));
        hashProjection(h, list->getStereoProjection(eye));
    }
    // Only a scene adds background and fog. The background's alpha is not hashed, but the fog
    // colour's alpha is.
    if (list->getObjectType() == zv_OT_Scene) {
        const auto* scene = static_cast<const zv_Scene*>(list);
        const zv_Color bg = scene->getBackgroundColor();
        h.value(bg.getR());
        h.value(bg.getG());
        h.value(bg.getB());
        h.value(scene->getBlendMode());
        const zv_Fog* fog = scene->getFog();
        h.value(fog->getMode());
        h.value(fog->getQuality());
        h.value(fog->getDensity());
        h.value(fog->getStart());
        h.value(fog->getEnd());
        const zv_Color fc = fog->getColor();
        h.value(fc.getR());
        h.value(fc.getG());
        h.value(fc.getB());
        h.value(fc.getA());
    }
    return h.h;
}
