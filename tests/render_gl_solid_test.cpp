// Half-edge solids through the engine's drawers, drawing into an OSMesa
// context: loops in the flat, smooth, palette and pick paths, skipped loops
// that still pick, edges with their widths and curves, vertices with their
// sizes, and the line and polygon shapes.

#include "zv_curve.h"
#include "zv_display_list.h"
#include "zv_gl_test_support.h"
#include "zv_graphics_engine.h"
#include "zv_line_point_draw.h"
#include "zv_line_shapes.h"
#include "zv_pick_data.h"
#include "zv_solid.h"
#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using zv_test::ambientMaterial;
using zv_test::Arc;
using zv_test::nearColour;
using zv_test::Pixel;

namespace {
constexpr int W = 160;
constexpr int H = 120;

class SolidDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_GL(ctx);
        engine.init(W, H);
        engine.setDefaultRenderState();
        engine.setScene(&scene);
        scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
    }

    zv_Model* show(zv_Shape& shape, int bits, const zv_Material& m)
    {
        models.push_back(std::make_unique<zv_Model>(&shape));
        zv_Model* model = models.back().get();
        model->setDrawMode(bits);
        model->setMaterial(m);
        model->glMoveTo(0, 0, -10);
        model->setPickMode(true);
        scene.addModel(model);
        return model;
    }

    // The pixel where the point of the model's space (at z = -10) lands.
    Pixel at(double x, double y, double z = 0)
    {
        engine.drawScene(false);
        engine.drawScene(false);
        zv_Vector s;
        EXPECT_TRUE(engine.worldToScreen(zv_Vector(x, y, z - 10), &s));
        return ctx.pixel(int(std::lround(s.x)), int(std::lround(s.y)));
    }

    // The picks of a square of size pixels about the model-space point.
    zv_PickData pickAt(double x, double y, int size = 3)
    {
        engine.drawScene(false);
        zv_Vector s;
        EXPECT_TRUE(engine.worldToScreen(zv_Vector(x, y, -10), &s));
        zv_PickData data;
        engine.pick(&data, size, int(std::lround(s.x)), int(std::lround(s.y)));
        return data;
    }

    // Pixels that are not background in the row through the model-space
    // point, within reach columns of it.
    int litWidth(double x, double y, int reach = 10)
    {
        engine.drawScene(false);
        zv_Vector s;
        EXPECT_TRUE(engine.worldToScreen(zv_Vector(x, y, -10), &s));
        const int row = int(std::lround(s.y));
        const int col = int(std::lround(s.x));
        int n = 0;
        for (int c = std::max(0, col - reach); c <= std::min(W - 1, col + reach); ++c)
            if (!isBackground(ctx.pixel(c, row)))
                ++n;
        return n;
    }

    static bool isBackground(const Pixel& p) { return nearColour(p, 0, 0, 1); }

    zv_test::GLContext ctx{W, H};
    zv_GraphicsEngine engine;
    zv_Scene scene;
    std::vector<std::unique_ptr<zv_Model>> models;
};

// The block is 4 on each side about its centre, so (0, 0, 2) is the middle of the face nearest the
// eye and (2.5, 0, 2) lies half a unit outside it; the same pixel is checked through the flat,
// smooth and tessellated paths in turn.
TEST_F(SolidDraw, BlockFacesInEveryPath)
{
    zv_Solid block;
    block.makeBlock(4, 4, 4);
    zv_Model* m = show(block, zv_DrawFaces, ambientMaterial(1, 0, 0));
    EXPECT_TRUE(nearColour(at(0, 0, 2), 1, 0, 0)) << "flat";
    m->setSmoothMode(true);
    EXPECT_TRUE(nearColour(at(0, 0, 2), 1, 0, 0)) << "smooth";
    m->setSmoothMode(false);
    block.setTesselateMode(true);
    EXPECT_TRUE(nearColour(at(0, 0, 2), 1, 0, 0)) << "tessellated";
    EXPECT_TRUE(isBackground(at(2.5, 0, 2)));

    // Loop 1 is the face at z = +2, towards the eye.
    zv_PickData picks = pickAt(0, 0);
    ASSERT_EQ(picks.getSize(), 1);
    EXPECT_EQ(picks.getType(0), zv_PickFace);
    EXPECT_EQ(picks.getID(0), 1);

    // The first palette material, then per-loop materials.
    block.pushPalette(ambientMaterial(0, 1, 0));
    block.pushPalette(ambientMaterial(1, 1, 0));
    // Both the model and the solid must switch material mode: with the solid's mode 1 every loop
    // takes palette entry 0 (green), and with mode 2 each loop uses its own material ID.
    m->setMaterialMode(2);
    block.setMaterialMode(1);
    EXPECT_TRUE(nearColour(at(0, 0, 2), 0, 1, 0));
    block.setMaterialMode(2);
    // ID 1 picks the second palette entry (yellow); the palette has two entries, so ID 7 is out of
    // range and the loop falls back to the model's red.
    block.getLData(1)->setMaterialID(1);
    EXPECT_TRUE(nearColour(at(0, 0, 2), 1, 1, 0));
    block.getLData(1)->setMaterialID(7);
    EXPECT_TRUE(nearColour(at(0, 0, 2), 1, 0, 0)) << "an ID outside the palette takes the model's";
    block.getLData(1)->setMaterialMode(0);
    EXPECT_TRUE(isBackground(at(0, 0, 2))) << "material mode 0 hides the loop";
    EXPECT_EQ(pickAt(0, 0).getSize(), 1) << "yet it picks";
}

TEST_F(SolidDraw, SkippedLoopIsInvisibleButPicked)
{
    const std::vector<zv_Vector> sq = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    // A 4 x 4 square at z = 0 holding one face loop, so the loop taken from getNextLoop(nullptr)
    // is the one that covers (0, 0).
    zv_Polygon poly(&sq);
    zv_Model* m = show(poly, zv_DrawFaces, ambientMaterial(1, 0, 0));
    ASSERT_TRUE(nearColour(at(0, 0), 1, 0, 0));
    zv_Loop* l = poly.getNextLoop(nullptr);
    // Draw skip on the loop must hide it in every colour path checked below (flat, smooth and
    // palette), while the pick pass must still report this loop's ID.
    l->setDrawSkip(1);
    for (bool smooth : {false, true}) {
        m->setSmoothMode(smooth);
        EXPECT_TRUE(isBackground(at(0, 0))) << (smooth ? "smooth" : "flat");
    }
    poly.pushPalette(ambientMaterial(0, 1, 0));
    poly.setMaterialMode(2);
    m->setMaterialMode(2);
    EXPECT_TRUE(isBackground(at(0, 0))) << "palette";
    const zv_PickData picks = pickAt(0, 0);
    ASSERT_EQ(picks.getSize(), 1);
    EXPECT_EQ(picks.getType(0), zv_PickFace);
    EXPECT_EQ(picks.getID(0), l->getID());
}

TEST_F(SolidDraw, ReverseOrderDrawsTheSameLoops)
{
    zv_Solid disc;
    // Each loop gets material ID getID() % 3 - 1, so IDs cycle through 0, 1 and -1 (loop 1 gives
    // 0, loop 2 gives 1, loop 3 gives -1), mixing both palette entries with a value outside the
    // palette.
    disc.makeCircle(4, 3);
    disc.pushPalette(ambientMaterial(0, 1, 0));
    disc.pushPalette(ambientMaterial(1, 1, 0));
    disc.setMaterialMode(2);
    for (zv_Loop* l = disc.getNextLoop(nullptr); l; l = disc.getNextLoop(l))
        l->setMaterialID(l->getID() % 3 - 1);
    zv_Model* m = show(disc, zv_DrawFaces, ambientMaterial(1, 0, 0));
    m->setMaterialMode(2);
    // at() is called here only to render the frame; the pixel it returns is not used.
    at(0, 0);
    const std::vector<unsigned char> forward = ctx.frame();
    m->setReverseDrawMode(true);
    at(0, 0);
    // The whole frame is compared byte for byte, so reverse order must produce exactly the same
    // pixels, not just the same colour at one point.
    EXPECT_EQ(ctx.frame(), forward);
    // (1, 0.2) lies inside the disc but off its centre, so at least one loop away from the middle
    // is drawn.
    EXPECT_FALSE(isBackground(at(1, 0.2)));
}

TEST_F(SolidDraw, LineShapeShowsEdgesButNoEndPoints)
{
    zv_Line axes;
    axes.pushLine(zv_Vector(-2, 0, 0), zv_Vector(2, 0, 0));
    axes.pushLine(zv_Vector(0, -2, 0), zv_Vector(0, 2, 0));
    zv_Model* m = show(axes, zv_DrawPoints | zv_DrawLines, ambientMaterial(0, 1, 0));
    // A 9-pixel point at the segment end (2, 0) would reach the columns near x = 2.6; an empty
    // scan there shows that zv_Line draws its edges but no end points even with zv_DrawPoints set.
    m->setPointSize(9);
    m->setLineWidth(1);
    EXPECT_TRUE(nearColour(at(1, 0), 0, 1, 0));
    EXPECT_TRUE(nearColour(at(0, 1.5), 0, 1, 0));
    EXPECT_EQ(litWidth(2.6, 0, 3), 0) << "no point at the segment's end";

    // Joint links follow their moved ends.
    ASSERT_TRUE(axes.changeLine(0, zv_Vector(-2, 1, 0), zv_Vector(2, 1, 0)));
    EXPECT_TRUE(nearColour(at(1, 1), 0, 1, 0));
    EXPECT_TRUE(isBackground(at(1, 0)));

    const zv_PickData picks = pickAt(1, 1);
    ASSERT_EQ(picks.getSize(), 1);
    EXPECT_EQ(picks.getType(0), zv_PickEdge);
    // The moved segment picks as edge ID 1, while changeLine addressed it by index 0.
    EXPECT_EQ(picks.getID(0), 1);
}

TEST_F(SolidDraw, VertexSizesAndEdgeWidths)
{
    const std::vector<zv_Vector> tri = {{-3, -2, 0}, {3, -2, 0}, {3, 2, 0}};
    zv_Polygon poly(&tri);
    zv_Model* m = show(poly, zv_DrawPoints, ambientMaterial(1, 1, 1));
    m->setPointSize(3);
    // Vertex 1 is (-3, -2). A size of 5 overrides the model's point size of 3, so the row through
    // it shows 5 lit pixels; -1 returns it to the model's 3.
    poly.getVData(1)->setDrawSize(5);
    EXPECT_EQ(litWidth(-3, -2, 5), 5);
    poly.getVData(1)->setDrawSize(-1);
    EXPECT_EQ(litWidth(-3, -2, 5), 3);

    // The vertical edge drawn 5 wide over the model's 1.
    m->setDrawMode(zv_DrawLines);
    m->setLineWidth(1);
    // Vertices 2 and 3 are (3, -2) and (3, 2), so this is the vertical side at x = 3; front()
    // takes the first edge found between them.
    zv_Edge* right = poly.getEdgesBetween(poly.getVData(2), poly.getVData(3)).front();
    const int thin = litWidth(3, 0, 6);
    EXPECT_GE(thin, 1);
    right->setDrawWidth(5);
    // Setting the edge width to 5 must widen the lit run by exactly 4 pixels over the model's
    // width-1 line, so the test expects thin + 4.
    EXPECT_EQ(litWidth(3, 0, 6), thin + 4);

    // Palette colours per edge; mode 0 hides an edge from colour but not from picking.
    poly.pushPalette(ambientMaterial(1, 0, 0));
    poly.setMaterialMode(2);
    m->setMaterialMode(2);
    // Edge material ID 0 selects the red palette entry, and width -1 returns the edge to the
    // model's line width so at(3, 0) hits it.
    right->setMaterialID(0);
    right->setDrawWidth(-1);
    EXPECT_TRUE(nearColour(at(3, 0), 1, 0, 0));
    // (0, 0) lies on the hypotenuse from (-3, -2) to (3, 2), an edge with no material ID set.
    EXPECT_TRUE(nearColour(at(0, 0), 1, 1, 1)) << "no ID: the model's colour";
    right->setMaterialMode(0);
    EXPECT_TRUE(isBackground(at(3, 0)));
    zv_PickData picks = pickAt(3, 0);
    ASSERT_EQ(picks.getSize(), 1);
    EXPECT_EQ(picks.getType(0), zv_PickEdge);
    EXPECT_EQ(picks.getID(0), right->getID());

    // Vertices pick by ID.
    m->setDrawMode(zv_DrawPoints);
    picks = pickAt(3, 2);
    ASSERT_EQ(picks.getSize(), 1);
    EXPECT_EQ(picks.getType(0), zv_PickVertex);
    // The vertex at (3, 2) is vertex 3 and picks with ID 3.
    EXPECT_EQ(picks.getID(0), 3);
}

TEST_F(SolidDraw, CurvedEdgeIsALineStripOfItsSamples)
{
    zv_Line line;
    zv_Edge* e = line.pushLine(zv_Vector(-2, 0, 0), zv_Vector(2, 0, 0));
    // Arc comes from the test support; per the comment below, with div 2 its samples run (-2, 0),
    // (0, 2), (2, 0), so it bulges up to y = 2.
    Arc arc(2);
    arc.setDiv(2);
    e->setCurve(&arc);
    show(line, zv_DrawLines, ambientMaterial(0, 1, 0));
    // Div 2: the strip runs through (-2, 0), (0, 2), (2, 0); the arc itself is not drawn.
    EXPECT_TRUE(nearColour(at(-1, 1), 0, 1, 0));
    // (-sqrt 2, sqrt 2) is on the arc but off the chord from (-2, 0) to (0, 2), where y is about
    // 0.59 at that x, so with only 2 divisions it stays background.
    EXPECT_TRUE(isBackground(at(-std::sqrt(2.0), std::sqrt(2.0))));
    EXPECT_TRUE(isBackground(at(0, 0))) << "the straight edge is not drawn";
    arc.setDiv(8);
    // With 8 divisions the samples step by 22.5 degrees, and the one at 135 degrees is exactly
    // (-sqrt 2, sqrt 2), so the point is now lit.
    EXPECT_TRUE(nearColour(at(-std::sqrt(2.0), std::sqrt(2.0)), 0, 1, 0));
    EXPECT_EQ(pickAt(0, 2).getSize(), 1);
    EXPECT_EQ(pickAt(0, 0).getSize(), 0);

    // In feedback mode: one strip of 9 points (8 segments), nothing else (the
    // GL_LINES batch opened for the edge stays empty).
    zv_Model model(&line);
    model.setMaterial(ambientMaterial(0, 1, 0));
    // Identity projection and a 0.4 scale map the arc, whose samples stay within 2 of the origin,
    // into roughly -0.8..0.8, inside the clip volume, so no vertex is clipped from the feedback.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(0.4, 0.4, 0.4);
    std::vector<GLfloat> buffer(4096);
    // In GL_3D feedback each vertex takes three floats, so every line token and line-reset token
    // takes 1 + 2 * 3 = 7 floats, which is the stride used below.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    zv_LineDraw drawer;
    drawer.DrawLineObj(&model, false);
    // Leaving feedback mode returns how many floats were written.
    const GLint used = glRenderMode(GL_RENDER);
    ASSERT_GT(used, 0);
    int resets = 0, segments = 0, others = 0;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[size_t(i)]);
        if (token == GL_LINE_RESET_TOKEN) {
            ++resets;
            i += 7;
        } else if (token == GL_LINE_TOKEN) {
            ++segments;
            i += 7;
        } else {
            ADD_FAILURE() << "token " << token << " at " << i;
            ++others;
            break;
        }
    }
    // A strip of 9 samples gives 8 segments; feedback may report the first one as a reset token,
    // so resets plus plain segments must total 8.
    EXPECT_LE(resets, 1);
    EXPECT_EQ(resets + segments, 8);
    EXPECT_EQ(others, 0);
    // arc is declared after line and is destroyed first, so the edge's pointer to it is cleared
    // before the test returns.
    e->setCurve(nullptr);
}

} // namespace
