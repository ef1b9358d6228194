/*
 * Answers the questions a renderer asks before drawing a model: which object-type family a shape
 * belongs to, which colour path its material modes select, what single colour a point or line
 * batch takes, and whether its face set or texture image can be drawn. Each function only reads
 * the model, shape or image it is given and keeps no state.
 */
#include "zv_draw_support.h"

#include <cstddef>

#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_model.h"

bool zv_IsTextureType(int t)
{
    return t >= zv_OT_RectTexture && t <= zv_OT_IFSTexture;
}

bool zv_IsIFSType(int t)
{
    return t == zv_OT_IndexFaceSet || t == zv_OT_Sphere || t == zv_OT_Block || t == zv_OT_Prism ||
           t == zv_OT_Cone;
}

bool zv_IsSolidType(int t)
{
    return t == zv_OT_Polygon || t == zv_OT_Polyline || t == zv_OT_Closedline || t == zv_OT_Solid;
}

bool zv_IsEdgeSolidType(int t)
{
    return zv_IsSolidType(t) || t == zv_OT_Line;
}

// Model mode 2 defers to the shape: shape mode 2 gives path 1, shape mode 1 gives path 3. Model
// mode 1 gives path 2 whatever the shape's mode is. Any other pair, such as model 2 with shape 0,
// gives 0.
int zv_ColourPath(const zv_Model* model)
{
    const int m = model->getMaterialMode();
    const int s = model->getShape()->getMaterialMode();
    if (m == 2 && s == 2)
        return 1;
    if (m == 2 && s == 1)
        return 3;
    if (m == 1)
        return 2;
    return 0;
}

zv_Color zv_FirstPaletteColour(const zv_Model* model)
{
    return *model->getShape()->getMaterial(0)->getAmbient();
}

zv_Color zv_DefaultPointColor(const zv_Model* model)
{
    if (const zv_Color* c = model->getInheritedPointColor())
        return *c;
    return *model->getInheritedMaterial()->getAmbient();
}

zv_Color zv_DefaultLineColor(const zv_Model* model)
{
    if (const zv_Color* c = model->getInheritedLineColor())
        return *c;
    return *model->getInheritedMaterial()->getAmbient();
}

zv_Color zv_PointColour(const zv_Model* model, bool useModelColour)
{
    return useModelColour ? zv_DefaultPointColor(model) : zv_FirstPaletteColour(model);
}

zv_Color zv_LineColour(const zv_Model* model, bool useModelColour)
{
    return useModelColour ? zv_DefaultLineColor(model) : zv_FirstPaletteColour(model);
}

zv_IndexFaceSet* zv_DrawableFaceSet(zv_Model* model)
{
    auto* set = static_cast<zv_IndexFaceSet*>(model->getShape());
    // Only face kinds 1 and 2 pass. The product is taken in size_t, so 100 corners of face size 3
    // need at least 300 indices.
    if (set->getFaceType() != 1 && set->getFaceType() != 2)
        return nullptr;
    if (set->getIndexArray().size() < size_t(set->getCornerCount()) * size_t(set->getFaceSize()) ||
        set->getPosArray().empty())
        return nullptr;
    return set;
}

bool zv_TextureBufferDrawable(const zv_Image* image)
{
    return image->getBufferSize()->w >= 64 && image->getBufferSize()->h >= 64;
}

void zv_TextureImageRatio(const zv_Image* image, float& rx, float& ry)
{
    // A 100-wide image in a 128-wide buffer gives rx 0.78125.
    rx = static_cast<float>(double(image->getWidth()) / image->getBufferSize()->w);
    ry = static_cast<float>(double(image->getHeight()) / image->getBufferSize()->h);
}

bool zv_TriangleNormal(const zv_Vector& p0, const zv_Vector& p1, const zv_Vector& p2, zv_Vector& n)
{
    // The cross product of the two edges from p0. When the edges are parallel or a point repeats,
    // it is too short to normalize, so the function returns false.
    n = (p1 - p0) ^ (p2 - p0);
    return n.normalize();
}
