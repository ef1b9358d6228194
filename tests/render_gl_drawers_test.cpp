// The face, point, line and texture drawers through the engine, drawing into
// an OSMesa context: material modes, culling, array and immediate paths,
// palettes, point sets and textures.

#include "zv_display_list.h"
#include "zv_gl_engine_fixture.h"
#include "zv_gl_test_support.h"
#include "zv_graphics_engine.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_light.h"
#include "zv_pick_data.h"
#include "zv_point.h"
#include "zv_primitives.h"
#include "zv_test_support.h"
#include "zv_texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zv_test::ambientMaterial;
using zv_test::captureReports;
using zv_test::makeGrid;
using zv_test::nearColour;
using zv_test::Pixel;
using zv_test::reportText;

namespace {
constexpr int W = 160;
constexpr int H = 120;

class Drawers : public zv_test::GLEngineTest<W, H>
{
protected:
    void SetUp() override
    {
        GLEngineTest::SetUp();
        if (IsSkipped())
            return;
        scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
    }

    // Hits of a 3-pixel pick at the centre.
    int pickCentre()
    {
        zv_PickData data;
        engine.pick(&data, 3, W / 2, H / 2);
        return data.getSize();
    }

    zv_Model* show(zv_Shape& shape, int bits, const zv_Material& m, double z = -10)
    {
        return addModel(shape, 0, 0, z, bits, m);
    }
};

bool isBackground(const Pixel& p)
{
    return nearColour(p, 0, 0, 1);
}
} // namespace

TEST_F(Drawers, MaterialModesChooseWhatFacesShow)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    quad.pushPalette(ambientMaterial(0, 1, 0));
    quad.pushPalette(ambientMaterial(1, 1, 0));
    quad.setFaceMaterialID(0, 1);
    zv_Model* m = show(quad, zv_DrawFaces, ambientMaterial(1, 0, 0));
    struct Case
    {
        int modelMode, shapeMode;
        double r, g, b; // b = 1 alone: nothing drawn
    } cases[] = {
        {1, 0, 1, 0, 0}, {1, 2, 1, 0, 0}, // the model's material
        {2, 2, 1, 1, 0},                  // the face's palette material
        {2, 1, 0, 1, 0},                  // the first palette material
        {2, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {3, 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        m->setMaterialMode(char(c.modelMode));
        quad.setMaterialMode(char(c.shapeMode));
        Pixel p = draw();
        EXPECT_TRUE(nearColour(p, c.r, c.g, c.b)) << c.modelMode << "/" << c.shapeMode;
        EXPECT_EQ(pickCentre(), 1) << "faces are picked whatever their material";
    }
}

TEST_F(Drawers, PaletteFacesFallBackToTheModelMaterial)
{
    zv_IndexFaceSet grid;
    makeGrid(grid, 2, 2.0);
    grid.pushPalette(ambientMaterial(0, 1, 0));
    grid.pushPalette(ambientMaterial(1, 1, 0));
    zv_Model* m = show(grid, zv_DrawFaces, ambientMaterial(1, 0, 0));
    m->setMaterialMode(2);
    // Faces 0..3: ID 1, ID -5, ID 2 (= palette size), ID 0.
    const int ids[4] = {1, -5, 2, 0};
    for (int f = 0; f < 4; f++)
        grid.setFaceMaterialID(f, ids[f]);
    const int left = W / 2 - 10, right = W / 2 + 10, bottom = H / 2 + 10, top = H / 2 - 10;
    EXPECT_TRUE(nearColour(draw(left, bottom), 1, 1, 0));
    EXPECT_TRUE(nearColour(draw(right, bottom), 1, 0, 0));
    EXPECT_TRUE(nearColour(draw(left, top), 1, 0, 0));
    EXPECT_TRUE(nearColour(draw(right, top), 0, 1, 0));

    // An emptied palette: every face, and mode 2 with shape mode 1, takes the model's.
    grid.clearMaterial();
    grid.setMaterialMode(2);
    EXPECT_TRUE(nearColour(draw(left, bottom), 1, 0, 0));
    grid.setMaterialMode(1);
    EXPECT_TRUE(nearColour(draw(right, top), 1, 0, 0));

    // Without per-face IDs the whole set is in the model's material.
    zv_IndexFaceSet plain;
    makeGrid(plain, 1, 2.0);
    plain.pushPalette(ambientMaterial(0, 1, 0));
    m->setShape(&plain);
    EXPECT_TRUE(nearColour(draw(), 1, 0, 0));
}

TEST_F(Drawers, DrawModeBitsCull)
{
    zv_IndexFaceSet front, back;
    makeGrid(front, 1, 2.0);
    makeGrid(back, 1, 2.0, true);
    zv_Model* m = show(front, zv_DrawFaces, ambientMaterial(1, 0, 0));
    struct Case
    {
        bool facingAway;
        int bits;
        bool visible;
    } cases[] = {
        {false, 4, true},     {true, 4, false},          {true, 4 | 8, true},      {false, 4 | 8, false},
        {true, 4 | 16, true}, {false, 4 | 8 | 16, true}, {true, 4 | 8 | 16, true}, {false, 8 | 16, false},
    };
    for (const Case& c : cases) {
        m->setShape(c.facingAway ? &back : &front);
        m->setDrawMode(c.bits);
        EXPECT_EQ(!isBackground(draw()), c.visible) << c.facingAway << " bits " << c.bits;
    }
}

TEST_F(Drawers, ArrayAndImmediatePathsDrawTheSameFrame)
{
    zv_Sphere sphere(6, 2.0);
    zv_Model* lit = show(sphere, zv_DrawFaces | zv_DrawLines | zv_DrawPoints, ambientMaterial(0.2, 0.3, 0.1));
    zv_Material mat = *lit->getMaterial();
    mat.setDiffuse(0.7, 0.5, 0.2);
    lit->setMaterial(mat);
    lit->setSmoothMode(true);
    lit->setLineColor(1.0f, 1.0f, 1.0f);
    zv_Point points;
    for (int i = 0; i < 5; i++)
        points.pushVertex(zv_Vector(-3 + i * 1.5, -2.5, 0));
    show(points, zv_DrawPoints, ambientMaterial(0, 1, 0))->setPointSize(3);
    zv_Light light;
    zv_Model lamp(&light);
    lamp.glAngle(0.5, -0.4, 0);
    scene.addModel(&lamp);

    draw();
    const std::vector<unsigned char> arrays = ctx.frame();
    engine.setArrayMode(false);
    draw();
    const std::vector<unsigned char> immediate = ctx.frame();
    ASSERT_EQ(arrays.size(), immediate.size());
    int differing = 0;
    for (size_t i = 0; i < arrays.size(); i++)
        if (std::abs(int(arrays[i]) - int(immediate[i])) > 1)
            differing++;
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(isBackground(ctx.pixel(W / 2, H / 2)));
}

TEST_F(Drawers, PointSetsSkipHiddenPointsInEveryPath)
{
    zv_Point points;
    for (int i = 0; i < 3; i++)
        points.pushVertex(zv_Vector(-2 + i * 2, 0, 0)); // at x = -2, 0, 2
    zv_Model* m = show(points, zv_DrawPoints, ambientMaterial(1, 1, 0));
    m->setPointSize(5);
    zv_Vector s[3];
    draw();
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(engine.worldToScreen(zv_Vector(-2 + i * 2, 0, -10), &s[i]));
    auto shown = [&](int i) { return !isBackground(ctx.pixel(int(s[i].x), int(s[i].y))); };

    points.setDrawMode(1, false);
    for (bool arrays : {true, false}) {
        engine.setArrayMode(arrays);
        draw();
        EXPECT_TRUE(shown(0));
        EXPECT_FALSE(shown(1));
        EXPECT_TRUE(shown(2));
    }
    // A removed point takes the per-point path in array mode too.
    points.setDrawMode(1, true);
    points.removeVertex(0);
    engine.setArrayMode(true);
    draw();
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));

    // Palette colours per point; an ID outside the palette takes the model's point colour.
    points.pushPalette(ambientMaterial(0, 1, 0));
    points.setColorID(1, 0);
    points.setColorID(2, 9);
    m->setMaterialMode(2);
    m->setPointColor(1.0f, 0.0f, 1.0f);
    draw();
    Pixel p1 = ctx.pixel(int(s[1].x), int(s[1].y));
    Pixel p2 = ctx.pixel(int(s[2].x), int(s[2].y));
    EXPECT_TRUE(nearColour(p1, 0, 1, 0));
    EXPECT_TRUE(nearColour(p2, 1, 0, 1));

    // Picks name each drawn point by its ID.
    zv_PickData data;
    engine.pick(&data, 5, int(s[2].x), int(s[2].y));
    ASSERT_EQ(data.getSize(), 1);
    EXPECT_EQ(data.getID(0), 2);
    EXPECT_EQ(data.getType(0), zv_PickVertex);
}

TEST_F(Drawers, LinesAndPointsTakeTheirColoursAndStillPickWithoutThem)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 4.0);
    zv_Model* m = show(quad, zv_DrawLines | zv_DrawPoints, ambientMaterial(0, 1, 0));
    m->setLineWidth(3);
    m->setPointSize(5);
    zv_Vector corner, mid;
    draw();
    ASSERT_TRUE(engine.worldToScreen(zv_Vector(0, -2, -10), &mid));
    ASSERT_TRUE(engine.worldToScreen(zv_Vector(-2, -2, -10), &corner));
    // Without own colours both use the material's ambient colour.
    EXPECT_TRUE(nearColour(draw(int(mid.x), int(mid.y)), 0, 1, 0));
    m->setLineColor(1.0f, 0.0f, 0.0f);
    m->setPointColor(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(nearColour(draw(int(mid.x), int(mid.y)), 1, 0, 0));
    EXPECT_TRUE(nearColour(draw(int(corner.x), int(corner.y)), 1, 1, 1));
    // A palette-mode set has no per-element colours: the model's default colour.
    quad.pushPalette(ambientMaterial(1, 1, 0));
    m->setMaterialMode(2);
    EXPECT_TRUE(nearColour(draw(int(mid.x), int(mid.y)), 1, 0, 0));
    quad.setMaterialMode(1); // the first palette colour
    EXPECT_TRUE(nearColour(draw(int(mid.x), int(mid.y)), 1, 1, 0));
    // Material mode 0: nothing in colour, yet the edge and vertex still pick.
    m->setMaterialMode(0);
    EXPECT_TRUE(isBackground(draw(int(mid.x), int(mid.y))));
    // The pick square is centred at height - y, a pixel above the row
    // worldToScreen counts: 5 pixels reach the corner.
    zv_PickData data;
    engine.pick(&data, 5, int(corner.x), int(corner.y));
    int vertices = 0, edges = 0;
    for (int i = 0; i < data.getSize(); i++)
        (data.getType(i) == zv_PickVertex ? vertices : edges)++;
    EXPECT_EQ(vertices, 1);
    EXPECT_EQ(edges, 2);
}

// ---- textures ----

namespace {
// A width x height image, left half red, right half green.
void paintHalves(zv_Image& image, int width, int height)
{
    image.create(width, height, true);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            image.setRGBA(x, y, x < width / 2 ? 255 : 0, x < width / 2 ? 0 : 255, 0, 255);
}
} // namespace

TEST_F(Drawers, TexturesModulateOrReplace)
{
    zv_Image image;
    paintHalves(image, 100, 50);
    zv_RectTexture rect(&image);
    rect.setTextureSize(4, 4);
    zv_Model* m = show(rect, zv_DrawTexture, ambientMaterial(0.5, 0.5, 0.5));
    const int left = W / 2 - 15, right = W / 2 + 15;
    EXPECT_TRUE(nearColour(draw(left), 0.5, 0, 0));
    EXPECT_TRUE(nearColour(draw(right), 0, 0.5, 0));
    rect.setTextureMode(1);
    engine.setTextureCacheMode(false);
    EXPECT_TRUE(nearColour(draw(left), 1, 0, 0));
    EXPECT_TRUE(nearColour(draw(right), 0, 1, 0));

    // Repeat mode (2, 1) wraps the whole buffer, empty part included.
    rect.setRepeatMode(true);
    rect.setRepeatParam(2, 1);
    // s runs 0..2 across the quad: the left quarter shows the image's left
    // half (s < 50/128 / 2 of the quad's half width).
    EXPECT_TRUE(nearColour(draw(W / 2 - 30), 1, 0, 0));

    // Without draw-mode bit 32, or in material mode 0, nothing is drawn but it picks.
    rect.setRepeatMode(false);
    m->setDrawMode(zv_DrawFaces);
    EXPECT_TRUE(isBackground(draw(left)));
    m->setDrawMode(zv_DrawTexture);
    rect.setMaterialMode(0);
    EXPECT_TRUE(isBackground(draw(left)));
    EXPECT_EQ(pickCentre(), 1);
}

// FLTK sets the render state again after a resize on the same context, whose texturing is
// as the last frame left it: lines drawn before the textured model still show their colour.
TEST_F(Drawers, LinesAfterTheRenderStateIsSetAgainAreNotTextured)
{
    zv_Image image;
    image.create(8, 8, true);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            image.setRGBA(x, y, 0, 255, 0, 255);
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 4.0);
    zv_Model* lines = show(quad, zv_DrawLines, ambientMaterial(1, 0, 0));
    lines->setLineColor(1.0f, 0.0f, 0.0f);
    lines->setLineWidth(3);
    zv_RectTexture rect(&image);
    rect.setTextureSize(2, 2);
    show(rect, zv_DrawTexture, ambientMaterial(1, 1, 1), -12);
    zv_Vector edge;
    engine.drawScene(false);
    ASSERT_TRUE(engine.worldToScreen(zv_Vector(0, -2, -10), &edge));
    EXPECT_TRUE(nearColour(draw(int(edge.x), int(edge.y)), 1, 0, 0));
    EXPECT_TRUE(nearColour(ctx.pixel(W / 2, H / 2), 0, 1, 0));
    // The frame ended with the texture drawn last; one frame after the state is set again.
    engine.setDefaultRenderState();
    engine.drawScene(false);
    EXPECT_TRUE(nearColour(ctx.pixel(int(edge.x), int(edge.y)), 1, 0, 0)) << "the line drawn textured";
    EXPECT_TRUE(nearColour(ctx.pixel(W / 2, H / 2), 0, 1, 0)) << "the texture still drawn";
}

TEST_F(Drawers, TextureMemoryFollowsTheTextureObjects)
{
    const int before = engine.getTextureMemory();
    zv_Image image;
    paintHalves(image, 40, 40);
    zv_RectTexture rect(&image);
    show(rect, zv_DrawTexture, ambientMaterial(1, 1, 1));
    draw();
    EXPECT_NE(image.getTextureID(), 0);
    EXPECT_FALSE(image.getUpdateFlag());
    EXPECT_EQ(engine.getTextureMemory(), before + 64 * 64 * 4);

    // A changed pixel outside the rectangle's clamp is uploaded without
    // reading past the image.
    image.setRGBA(30, 10, 0, 0, 255, 255);
    image.setUpdateRect(30, 10, 500, 500);
    rect.setTextureMode(1);
    draw();
    EXPECT_FALSE(image.getUpdateFlag());

    // A bigger image replaces the texture and the memory follows.
    paintHalves(image, 100, 100);
    EXPECT_EQ(image.getTextureID(), 0);
    EXPECT_EQ(engine.getTextureMemory(), before);
    draw();
    EXPECT_EQ(engine.getTextureMemory(), before + 128 * 128 * 4);

    // Emptying the image gives back what its texture really held.
    image.init();
    EXPECT_EQ(image.getTextureID(), 0);
    EXPECT_EQ(engine.getTextureMemory(), before);
}

TEST_F(Drawers, PartialUpdatesReachTheTexture)
{
    zv_Image image;
    paintHalves(image, 64, 64);
    zv_RectTexture rect(&image);
    rect.setTextureSize(4, 4);
    rect.setTextureMode(1);
    show(rect, zv_DrawTexture, ambientMaterial(1, 1, 1));
    EXPECT_TRUE(nearColour(draw(W / 2 - 15), 1, 0, 0));
    // Repaint the left half blue through an update rectangle reaching past the image.
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 32; x++)
            image.setRGBA(x, y, 0, 0, 255, 255);
    image.setUpdateRect(-10, -10, 42, 1000);
    EXPECT_TRUE(nearColour(draw(W / 2 - 15), 0, 0, 1));
    EXPECT_TRUE(nearColour(draw(W / 2 + 15), 0, 1, 0));
}

TEST_F(Drawers, IFSTextureDrawsEveryVertexWithOrWithoutCoordinates)
{
    zv_Image image;
    paintHalves(image, 64, 64);
    zv_IFSTexture texture(&image);
    makeGrid(*texture.getIFS(), 2, 4.0);
    texture.setTextureMode(1);
    // Coordinates for face 0 only: the array reaches vertex 4 of 9.
    texture.setTextureCoord(0, 0, zv_TexCoord(0.1, 0.1));
    texture.setTextureCoord(0, 1, zv_TexCoord(0.2, 0.1));
    texture.setTextureCoord(0, 2, zv_TexCoord(0.2, 0.2));
    texture.setTextureCoord(0, 3, zv_TexCoord(0.1, 0.2));
    zv_Model* m = show(texture, zv_DrawTexture, ambientMaterial(1, 1, 1));
    m->setSmoothMode(true);
    for (bool arrays : {true, false}) {
        engine.setArrayMode(arrays);
        EXPECT_TRUE(nearColour(draw(W / 2 - 10, H / 2 + 10), 1, 0, 0)) << arrays;
    }
    zv_PickData data;
    engine.pick(&data, 3, W / 2 + 10, H / 2 - 10);
    ASSERT_EQ(data.getSize(), 1);
    EXPECT_EQ(data.getID(0), 3);
}

TEST_F(Drawers, DegenerateTrianglesAreReportedAndSkipped)
{
    zv_Image image;
    paintHalves(image, 64, 64);
    zv_TriTexture tri(&image);
    tri.setVertexPos(0, 0, 0, 0);
    tri.setVertexPos(1, 1, 1, 0);
    tri.setVertexPos(2, 2, 2, 0);
    show(tri, zv_DrawTexture, ambientMaterial(1, 1, 1));
    std::string out = captureReports([&] { engine.drawScene(false); });
    EXPECT_EQ(out, reportText("zv_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error."));

    zv_MeshTexture mesh(&image);
    const zv_Vector good[3] = {{-2, -2, 0}, {2, -2, 0}, {0, 2, 0}};
    const zv_Vector flat[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    mesh.setTriPos(0, flat);
    mesh.setTriPos(1, good);
    scene.clearModel();
    show(mesh, zv_DrawTexture, ambientMaterial(1, 1, 1));
    out = captureReports([&] { engine.drawScene(false); });
    EXPECT_EQ(out, reportText("zv_Window", "DrawMeshTextureObj", 1, "Normal Vector Error."));
    EXPECT_FALSE(isBackground(ctx.pixel(W / 2, H / 2)));
}
