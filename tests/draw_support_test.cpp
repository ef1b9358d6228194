// What either renderer decides before it draws: the shape families, the colour
// path of a model and shape material-mode pair, and the colour of a
// single-colour batch of points or lines.

#include "zv_draw_support.h"
#include "zv_index_face_set.h"
#include "zv_material.h"
#include "zv_model.h"

#include <gtest/gtest.h>

namespace {

zv_Material ambientOf(float r, float g, float b)
{
    zv_Material m;
    m.setAmbient(r, g, b);
    return m;
}

void expectColour(const zv_Color& c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c.getR(), r);
    EXPECT_FLOAT_EQ(c.getG(), g);
    EXPECT_FLOAT_EQ(c.getB(), b);
}

} // namespace

TEST(DrawSupport, ShapeFamilies)
{
    const struct
    {
        int type;
        bool faceSet, solid, edges, texture;
    } cases[] = {
        {zv_OT_IndexFaceSet, true, false, false, false}, {zv_OT_Sphere, true, false, false, false},
        {zv_OT_Block, true, false, false, false},        {zv_OT_Prism, true, false, false, false},
        {zv_OT_Cone, true, false, false, false},         {zv_OT_Solid, false, true, true, false},
        {zv_OT_Polygon, false, true, true, false},       {zv_OT_Polyline, false, true, true, false},
        {zv_OT_Closedline, false, true, true, false},    {zv_OT_Line, false, false, true, false},
        {zv_OT_Point, false, false, false, false},       {zv_OT_Light, false, false, false, false},
        {zv_OT_Texture, false, false, false, false},     {zv_OT_RectTexture, false, false, false, true},
        {zv_OT_TriTexture, false, false, false, true},   {zv_OT_MeshTexture, false, false, false, true},
        {zv_OT_IFSTexture, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "object type " << c.type);
        EXPECT_EQ(zv_IsIFSType(c.type), c.faceSet);
        EXPECT_EQ(zv_IsSolidType(c.type), c.solid);
        EXPECT_EQ(zv_IsEdgeSolidType(c.type), c.edges);
        EXPECT_EQ(zv_IsTextureType(c.type), c.texture);
    }
}

// Path 1 the palette, 2 the model's colours, 3 the first palette colour, 0 nothing; a
// batch of one colour takes the model's point or line colour (its material's ambient
// without one) on path 2 and the first palette colour on path 3.
TEST(DrawSupport, ColourPathAndBatchColours)
{
    zv_IndexFaceSet set;
    set.pushPalette(ambientOf(1, 0, 0));
    set.pushPalette(ambientOf(0, 1, 1));
    zv_Model model;
    model.setShape(&set);
    model.setMaterial(ambientOf(0, 0, 1));

    const struct
    {
        char modelMode, shapeMode;
        int path;
    } paths[] = {{2, 2, 1}, {2, 1, 3}, {1, 0, 2}, {1, 1, 2}, {1, 2, 2},
                 {0, 1, 0}, {0, 2, 0}, {2, 0, 0}, {3, 2, 0}};
    for (const auto& p : paths) {
        SCOPED_TRACE(testing::Message() << "modes " << int(p.modelMode) << " " << int(p.shapeMode));
        model.setMaterialMode(p.modelMode);
        set.setMaterialMode(p.shapeMode);
        EXPECT_EQ(zv_ColourPath(&model), p.path);
    }

    expectColour(zv_PointColour(&model, true), 0, 0, 1);
    expectColour(zv_LineColour(&model, true), 0, 0, 1);
    model.setPointColor(0, 1, 0);
    model.setLineColor(1, 1, 0);
    expectColour(zv_PointColour(&model, true), 0, 1, 0);
    expectColour(zv_LineColour(&model, true), 1, 1, 0);
    expectColour(zv_PointColour(&model, false), 1, 0, 0);
    expectColour(zv_LineColour(&model, false), 1, 0, 0);
}
