// The OpenGL draw engine drawing into an OSMesa context: lights, fog,
// overlays, picking, coordinate conversions, snapshots and the model-view
// matrices of parent chains, far ones included.

#include "zv_display_list.h"
#include "zv_far_chain_support.h"
#include "zv_geometry.h"
#include "zv_gl_engine_fixture.h"
#include "zv_gl_test_support.h"
#include "zv_graphics_engine.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_light.h"
#include "zv_pick_data.h"
#include "zv_primitives.h"
#include "zv_test_support.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using zv_test::ambientMaterial;
using zv_test::makeGrid;
using zv_test::nearColour;
using zv_test::Pixel;

namespace {
constexpr int W = 200;
constexpr int H = 160;

using Engine = zv_test::GLEngineTest<W, H>;

// A light model whose light colours are those of its material.
struct LightModel
{
    zv_Light light;
    zv_Model model{&light};
    LightModel(int type, const zv_Material& m)
    {
        light.setLightType(type);
        model.setMaterial(m);
    }
};
} // namespace

TEST_F(Engine, EmptyAndSceneFramesClearToTheBackground)
{
    engine.setScene(nullptr);
    EXPECT_TRUE(nearColour(draw(), 0, 0, 0));
    engine.setScene(&scene);
    scene.setBackgroundColor(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(nearColour(draw(), 0.2, 0.4, 0.6));
}

TEST_F(Engine, UnlitFaceShowsItsAmbientColour)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    zv_Model* m = addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(0.8, 0.2, 0.4));
    EXPECT_TRUE(nearColour(draw(), 0.8, 0.2, 0.4));
    // A model in the list twice is not; one moved away is gone from the centre.
    m->glMoveTo(50, 0, -10);
    EXPECT_TRUE(nearColour(draw(), 0, 0, 0));
    // Draw mode 0 draws nothing.
    m->glMoveTo(0, 0, -10);
    m->setDrawMode(0);
    EXPECT_TRUE(nearColour(draw(), 0, 0, 0));
}

TEST_F(Engine, OnlyTheFirstEightLightsLight)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 1, 1));
    // Each light adds 0.05 red ambient; the global ambient adds 0.2 grey.
    zv_Material red = ambientMaterial(0.05, 0, 0);
    std::vector<std::unique_ptr<LightModel>> lights;
    struct Case
    {
        int count;
        double red;
    } cases[] = {{3, 0.35}, {8, 0.6}, {10, 0.6}};
    for (const Case& c : cases) {
        while (int(lights.size()) < c.count) {
            lights.push_back(std::make_unique<LightModel>(zv_PARALLEL_LIGHT, red));
            scene.addModel(&lights.back()->model);
        }
        EXPECT_EQ(int(scene.getLightList()->size()), c.count);
        EXPECT_TRUE(nearColour(draw(), c.red, 0.2, 0.2)) << c.count << " lights: " << draw().r;
    }
}

TEST_F(Engine, ASlotThatHeldASpotLightsAgainAsParallel)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    zv_Material white;
    white.setAmbient(0.0, 0.0, 0.0);
    white.setDiffuse(1.0, 1.0, 1.0);
    white.setSpecular(0.0, 0.0, 0.0);
    addModel(quad, 0, 0, -10, zv_DrawFaces, white);
    zv_Material lightColour;
    lightColour.setAmbient(0.0, 0.0, 0.0);
    lightColour.setDiffuse(1.0, 1.0, 1.0);
    lightColour.setSpecular(0.0, 0.0, 0.0);
    LightModel lamp(zv_SPOT_LIGHT, lightColour);
    lamp.light.setSpotCutOff(0.1);
    lamp.model.glAngle(3.141592653589793, 0, 0); // the spot looks away from the quad
    scene.addModel(&lamp.model);
    EXPECT_LT(draw().r, 40);

    // As a parallel light shining along -z it lights the quad fully.
    lamp.light.setLightType(zv_PARALLEL_LIGHT);
    lamp.model.glAngle(0, 0, 0);
    EXPECT_TRUE(nearColour(draw(), 1, 1, 1));
}

TEST_F(Engine, FogFollowsTheFogEquations)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 4.0);
    addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 0, 0));
    zv_Fog* fog = scene.getFog();
    fog->setColor(0.0, 0.0, 1.0, 1.0);
    fog->setRange(5, 15);
    struct Case
    {
        int mode;
        double density;
        double f; // fraction of the face's own colour
    } cases[] = {
        {0, 0.0, 0.5},             // (15 - 10) / (15 - 5)
        {1, 0.05, std::exp(-0.5)}, // exp(-density z)
        {2, 0.1, std::exp(-1.0)},  // exp(-(density z)^2)
        {3, 0.1, 1.0},             // off
    };
    for (const Case& c : cases) {
        fog->setMode(c.mode);
        fog->setDensity(c.density);
        Pixel p = draw();
        EXPECT_TRUE(nearColour(p, c.f, 0, 1 - c.f)) << "mode " << c.mode << ": " << p.r << " " << p.b;
    }
}

TEST_F(Engine, OverlaysAreDrawnOverTheScene)
{
    zv_IndexFaceSet front, back;
    makeGrid(front, 1, 2.0);
    makeGrid(back, 1, 2.0);
    addModel(front, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 0, 0));
    zv_Model overlay(&back);
    overlay.setDrawMode(zv_DrawFaces);
    overlay.setMaterial(ambientMaterial(0, 1, 0));
    overlay.glMoveTo(0, 0, -20);
    scene.addOverlayModel(&overlay);
    EXPECT_TRUE(nearColour(draw(), 0, 1, 0));
    // The depth test is on again for the next frame's models.
    scene.removeOverlayModel(&overlay);
    zv_Model behind(&back);
    behind.setDrawMode(zv_DrawFaces);
    behind.setMaterial(ambientMaterial(0, 1, 0));
    behind.glMoveTo(0, 0, -20);
    scene.addModel(&behind);
    EXPECT_TRUE(nearColour(draw(), 1, 0, 0));
    scene.removeModel(&behind);
}

TEST_F(Engine, BlendingMixesWithTheBackground)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    zv_Material m = ambientMaterial(1, 0, 0);
    m.setAlpha(0.5);
    addModel(quad, 0, 0, -10, zv_DrawFaces, m);
    scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(nearColour(draw(), 1, 0, 0));
    scene.setBlendMode(true);
    EXPECT_TRUE(nearColour(draw(), 0.5, 0, 0.5));
}

// ---- picking ----

namespace {
// The window position of a world point.
zv_Vector screenOf(zv_GraphicsEngine& engine, const zv_Vector& p)
{
    zv_Vector s;
    EXPECT_TRUE(engine.worldToScreen(p, &s));
    return s;
}

// A model that draws a triangle of its own in its pre-draw hook, which in a
// selection pass makes hit records holding only the model's name.
class HookModel : public zv_Model
{
public:
    using zv_Model::zv_Model;
    void preDraw() override
    {
        glBegin(GL_TRIANGLES);
        glVertex3d(-3, -3, 0);
        glVertex3d(3, -3, 0);
        glVertex3d(0, 3, 0);
        glEnd();
    }
};
} // namespace

TEST_F(Engine, PicksNameFacesEdgesAndVertices)
{
    zv_IndexFaceSet grid;
    makeGrid(grid, 2, 2.0); // faces 0..3, vertices 0..8 on a unit lattice
    zv_Model* m = addModel(grid, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 1, 1));
    draw();
    zv_PickData data;

    for (int face = 0; face < 4; face++) {
        const zv_Vector centre(-0.5 + face % 2, -0.5 + face / 2, -10);
        const zv_Vector s = screenOf(engine, centre);
        engine.pick(&data, 3, int(s.x), int(s.y));
        ASSERT_EQ(data.getSize(), 1) << "face " << face;
        EXPECT_EQ(data.getModel(0), m);
        EXPECT_EQ(data.getID(0), face);
        EXPECT_EQ(data.getType(0), zv_PickFace);
        EXPECT_GT(data.getMinDepth(0), 0.0);
        EXPECT_LE(data.getMaxDepth(0), 1.0);
    }

    m->setDrawMode(zv_DrawPoints);
    zv_Vector s = screenOf(engine, zv_Vector(0, 0, -10));
    engine.pick(&data, 3, int(std::lround(s.x)), int(std::lround(s.y)));
    ASSERT_EQ(data.getSize(), 1);
    EXPECT_EQ(data.getID(0), 4);
    EXPECT_EQ(data.getType(0), zv_PickVertex);

    m->setDrawMode(zv_DrawLines);
    const std::vector<int>& edges = grid.getEdgeArray();
    int expected = -1;
    for (size_t e = 0; e < edges.size() / 2; e++)
        if (edges[e * 2] == 4 && edges[e * 2 + 1] == 5)
            expected = int(e);
    ASSERT_GE(expected, 0);
    s = screenOf(engine, zv_Vector(0.5, 0, -10));
    engine.pick(&data, 3, int(s.x), int(s.y));
    ASSERT_EQ(data.getSize(), 1);
    EXPECT_EQ(data.getID(0), expected);
    EXPECT_EQ(data.getType(0), zv_PickEdge);
}

TEST_F(Engine, PickRecordsKeepModelOrderAndDepths)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    zv_Model* far = addModel(quad, 0, 0, -30, zv_DrawFaces, ambientMaterial(1, 1, 1));
    zv_Model* skipped = addModel(quad, 0, 0, -20, zv_DrawFaces, ambientMaterial(1, 1, 1));
    skipped->setPickMode(false);
    zv_Model* near = addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 1, 1));
    draw();
    zv_PickData data;
    engine.pick(&data, 5, W / 2, H / 2);
    ASSERT_EQ(data.getSize(), 2);
    EXPECT_EQ(data.getModel(0), far);
    EXPECT_EQ(data.getModel(1), near);
    EXPECT_GT(data.getMinDepth(0), data.getMinDepth(1));

    // The same pick again gives the same hits; an empty spot none.
    zv_PickData again;
    engine.pick(&again, 5, W / 2, H / 2);
    engine.pick(&again, 5, W / 2, H / 2);
    ASSERT_EQ(again.getSize(), 2);
    EXPECT_EQ(again.getModel(1), near);
    EXPECT_EQ(again.getMinDepth(1), data.getMinDepth(1));
    engine.pick(&again, 5, 2, 2);
    EXPECT_EQ(again.getSize(), 0);
    engine.pick(nullptr, 5, W / 2, H / 2); // nothing happens

    // Picking leaves the view as it was: the next frame is the same.
    engine.setScene(nullptr);
    engine.pick(&again, 5, W / 2, H / 2);
    EXPECT_EQ(again.getSize(), 0);
}

TEST_F(Engine, HookDrawingAndOverflowDoNotMisreadRecords)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    HookModel hooked(&quad);
    hooked.setDrawMode(zv_DrawFaces);
    hooked.setPickMode(true);
    hooked.glMoveTo(0, 0, -12);
    scene.addModel(&hooked);
    zv_Model* plain = addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 1, 1));
    draw();
    zv_PickData data;
    engine.pick(&data, 3, W / 2, H / 2);
    ASSERT_EQ(data.getSize(), 2);
    EXPECT_EQ(data.getModel(0), &hooked);
    EXPECT_EQ(data.getID(0), 0);
    EXPECT_EQ(data.getModel(1), plain);
    scene.removeModel(&hooked);

    // 900 faces under the pick square overflow the selection buffer: no hits.
    zv_IndexFaceSet dense;
    makeGrid(dense, 30, 3.0);
    addModel(dense, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 1, 1));
    engine.pick(&data, 150, W / 2, H / 2);
    EXPECT_EQ(data.getSize(), 0);
}

TEST_F(Engine, ArrayModeDoesNotChangePicks)
{
    zv_IndexFaceSet grid;
    makeGrid(grid, 8, 4.0);
    zv_Model* m =
        addModel(grid, 0, 0, -10, zv_DrawFaces | zv_DrawLines | zv_DrawPoints, ambientMaterial(1, 1, 1));
    m->setSmoothMode(true);
    zv_PickData a, b;
    draw();
    engine.pick(&a, 20, W / 2 + 7, H / 2 - 5);
    engine.setArrayMode(false);
    EXPECT_FALSE(engine.getArrayMode());
    draw();
    engine.pick(&b, 20, W / 2 + 7, H / 2 - 5);
    ASSERT_GT(a.getSize(), 3);
    ASSERT_EQ(a.getSize(), b.getSize());
    for (int i = 0; i < a.getSize(); i++) {
        EXPECT_EQ(a.getID(i), b.getID(i));
        EXPECT_EQ(a.getType(i), b.getType(i));
    }
}

// ---- coordinates ----

TEST_F(Engine, WorldAndScreenConversionsRoundTrip)
{
    zv_Model camera;
    camera.glMoveTo(1, 2, 5);
    camera.glAngle(0.3, -0.2, 0.1);
    scene.setCamera(&camera);
    draw();
    const zv_Vector points[] = {{0, 0, -10}, {2, -1, -4}, {-3, 4, -20}, {1.5, 2.5, -1}};
    for (const zv_Vector& p : points) {
        zv_Vector s;
        ASSERT_TRUE(engine.worldToScreen(p, &s));
        EXPECT_GT(s.z, 0.0);
        EXPECT_LT(s.z, 1.0);
        zv_Vector back;
        const zv_HVector eye = camera.getWorldPosition();
        const double distance = (p - zv_Vector(eye.x, eye.y, eye.z)).dist();
        ASSERT_TRUE(engine.screenToWorldAtDistance(s.x, s.y, distance, &back));
        EXPECT_TRUE(zv_test::vecNear(back, p, 1e-6));
        zv_Plane plane;
        ASSERT_TRUE(plane.setPointAndNormal(p, zv_Vector(0, 0, 1)));
        ASSERT_TRUE(engine.screenToPlane(s.x, s.y, plane, &back));
        EXPECT_TRUE(zv_test::vecNear(back, p, 1e-6));
    }
    // The window's top left pixel centre lies at y = 0 going down.
    scene.setCamera(nullptr);
    zv_Vector top;
    ASSERT_TRUE(engine.worldToScreen(zv_Vector(0, 10 * std::tan(0.3490658503988659), -10), &top));
    EXPECT_NEAR(top.y, -1, 1e-4);
    EXPECT_NEAR(top.x, W / 2.0, 1e-4);

    // A point behind the eye has w below zero but projects; one in the eye
    // plane does not.
    zv_Vector out;
    EXPECT_FALSE(engine.worldToScreen(zv_Vector(1, 0, 0), &out));
    engine.setScene(nullptr);
    zv_Plane plane;
    EXPECT_FALSE(engine.screenToPlane(10, 10, plane, &out));
    EXPECT_FALSE(engine.screenToWorldAtDistance(10, 10, 5, &out));
}

TEST_F(Engine, SnapshotReadsTheFrame)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(0.8, 0.2, 0.4));
    scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
    draw();
    EXPECT_FALSE(engine.snapImage(nullptr, 1));
    zv_Image image(3, 3);
    ASSERT_TRUE(engine.snapImage(&image, 1));
    ASSERT_EQ(image.getWidth(), W);
    ASSERT_EQ(image.getHeight(), H);
    EXPECT_NEAR(image.getR(W / 2, H / 2), 204, 3);
    EXPECT_NEAR(image.getG(W / 2, H / 2), 51, 3);
    EXPECT_EQ(image.getA(W / 2, H / 2), 255);
    EXPECT_EQ(image.getB(0, 0), 255);
    // Image row 0 is the window's top row.
    const Pixel top = ctx.pixel(5, 0);
    EXPECT_EQ(image.getB(5, 0), top.b);
}

TEST_F(Engine, ResizeSetsTheViewUpAgain)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 2.0);
    addModel(quad, 0, 0, -10, zv_DrawFaces, ambientMaterial(1, 0, 0));
    draw();
    engine.resize(W / 2, H / 2);
    // The quad is now centred in the lower-left quarter of the buffer.
    EXPECT_TRUE(nearColour(draw(W / 4, H - H / 4), 1, 0, 0));
}

TEST(EngineFactory, MakesOpenGLEngines)
{
    zv_UseGLRenderEngine();
    std::unique_ptr<zv_RenderEngine> engine(zv_NewRenderEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(dynamic_cast<zv_GraphicsEngine*>(engine.get()), nullptr);
    zv_SetRenderEngineFactory(nullptr);
    const int before = zv_GraphicsEngine::getEngineCounter();
    engine->init(10, 10);
    EXPECT_EQ(zv_GraphicsEngine::getEngineCounter(), before + 1);
    EXPECT_TRUE(engine->getArrayMode());
    EXPECT_TRUE(engine->getTextureCacheMode());
}

namespace {
struct RawHit
{
    unsigned int name, minDepth, maxDepth;
};

// A selection pass of every face of set at (0, 0, z), one name per face, with
// nothing left out: what the engine's pick must reproduce.
std::vector<RawHit> rawFacePick(const zv_IndexFaceSet& set, double z, int size, int x, int y)
{
    static GLuint buffer[20000];
    GLint vp[4] = {0, 0, W, H};
    glViewport(0, 0, W, H);
    glSelectBuffer(20000, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(x, H - y, size, size, vp);
    gluPerspective(40.0, double(W) / H, 1, 6000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0, 0, z);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const auto& pos = set.getPosArray();
    const auto& idx = set.getIndexArray();
    const int corners = set.getCornerCount();
    for (int f = 0; f < set.getFaceSize(); f++) {
        glLoadName(f * 3);
        glBegin(GL_POLYGON);
        for (int c = 0; c < corners; c++)
            glVertex3fv(&pos[idx[f * corners + c]].x);
        glEnd();
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint hits = glRenderMode(GL_RENDER);
    std::vector<RawHit> out;
    for (GLint h = 0, at = 0; h < hits; h++) {
        out.push_back({buffer[at + 3], buffer[at + 1], buffer[at + 2]});
        at += 3 + buffer[at];
    }
    return out;
}
} // namespace

TEST_F(Engine, LeavingOutFacesBeyondThePickSquareKeepsTheHits)
{
    zv_Sphere sphere(12, 3.0);
    zv_Model* m = addModel(sphere, 0, 0, -12, zv_DrawFaces, ambientMaterial(1, 1, 1));
    m->setSmoothMode(true);
    draw();
    zv_Vector edge;
    ASSERT_TRUE(engine.worldToScreen(zv_Vector(3, 0, -12), &edge));
    const struct
    {
        int x, y, size;
    } spots[] = {{W / 2, H / 2, 5}, {W / 2 + 9, H / 2 - 4, 12}, {int(edge.x), int(edge.y), 7}, {3, 3, 5}};
    size_t total = 0;
    for (const auto& spot : spots) {
        zv_PickData data;
        engine.pick(&data, spot.size, spot.x, spot.y);
        const std::vector<RawHit> raw = rawFacePick(sphere, -12, spot.size, spot.x, spot.y);
        ASSERT_EQ(data.getSize(), int(raw.size())) << spot.x << ", " << spot.y;
        total += raw.size();
        for (size_t i = 0; i < raw.size(); i++) {
            EXPECT_EQ(data.getID(int(i)), int(raw[i].name / 3));
            EXPECT_EQ(data.getMinDepth(int(i)), raw[i].minDepth / 4294967295.0);
            EXPECT_EQ(data.getMaxDepth(int(i)), raw[i].maxDepth / 4294967295.0);
        }
    }
    EXPECT_GT(total, 5u);
}

namespace {
// A 4 x 4 matrix on column vectors, element (r, c) at a[r][c], for
// expectations built from the placement formulas themselves.
struct Mat4
{
    double a[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Mat4 operator*(const Mat4& x, const Mat4& y)
{
    Mat4 out;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            double s = 0;
            for (int k = 0; k < 4; k++)
                s += x.a[r][k] * y.a[k][c];
            out.a[r][c] = s;
        }
    return out;
}

Mat4 translation(const zv_Vector& v)
{
    Mat4 m;
    m.a[0][3] = v.x;
    m.a[1][3] = v.y;
    m.a[2][3] = v.z;
    return m;
}

// The right-handed turn by angle about axis 0 (x), 1 (y) or 2 (z).
Mat4 turn(int axis, double angle)
{
    Mat4 m;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m.a[i][i] = m.a[j][j] = std::cos(angle);
    m.a[i][j] = -std::sin(angle);
    m.a[j][i] = std::sin(angle);
    return m;
}

// T(position) Ry(-heading) Rx(pitch) Rz(-bank), then the scales when the
// scale mode is on.
Mat4 placementOf(const zv_Model& m)
{
    const zv_Angle a = m.getAngle();
    Mat4 out = translation(m.getPosition()) * turn(1, -a.h) * turn(0, a.p) * turn(2, -a.b);
    if (m.getScaleMode()) {
        Mat4 s;
        for (int k = 0; k < 3; k++)
            s.a[k][k] = m.getScale() * m.getScale(k);
        out = out * s;
    }
    return out;
}

// The camera's inverse placement: Rz(bank) Rx(-pitch) Ry(heading) T(-position).
Mat4 viewOf(const zv_Model& camera)
{
    const zv_Angle a = camera.getAngle();
    return turn(2, a.b) * turn(0, -a.p) * turn(1, a.h) * translation(camera.getPosition() * -1.0);
}

double largest(const Mat4& m)
{
    double most = 0;
    for (const auto& row : m.a)
        for (double v : row)
            most = std::max(most, std::fabs(v));
    return most;
}

// A model that keeps the model-view matrix OpenGL holds while it is drawn.
class WatchedModel : public zv_Model
{
public:
    using zv_Model::zv_Model;
    void preDraw() override { glGetDoublev(GL_MODELVIEW_MATRIX, modelView); }
    double modelView[16] = {};
};
} // namespace

// Random chains of one to four models (places, turns, scales per axis with the
// scale mode on or off), some hung from ancestors a million or a hundred
// million units out and brought back: what OpenGL holds while the last model
// is drawn is the turned camera's view times the chain's placements, and the
// chain's product is the model's world matrix.
TEST_F(Engine, AModelIsDrawnUnderTheViewTimesItsChainsPlacements)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 1.0);
    zv_Model camera;
    camera.glMoveTo(2, -1, 15);
    camera.glAngle(0.4, -0.3, 0.2);
    scene.setCamera(&camera);
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> place(-6, 6), angle(-3.1, 3.1), scale(0.4, 2.5);
    std::vector<std::vector<std::unique_ptr<WatchedModel>>> chains(48);
    for (size_t i = 0; i < chains.size(); i++) {
        auto& chain = chains[i];
        const size_t depth = 1 + i % 4;
        // Every third chain of two or more starts far out; its last model is
        // placed near and linked keeping that placement.
        const bool far = depth > 1 && i % 3 == 0;
        for (size_t k = 0; k < depth; k++) {
            chain.push_back(std::make_unique<WatchedModel>(&quad));
            WatchedModel& m = *chain.back();
            const double out = far && k == 0 ? (i % 2 ? 1e8 : 1e6) : 1;
            m.glMoveTo(place(random) * out, place(random) * out, place(random) * out);
            const double h = angle(random), p = angle(random), b = angle(random);
            m.glAngle(h, p, b);
            if (random() % 2) {
                const double x = scale(random), y = scale(random), z = scale(random);
                m.setScale(x, y, z);
                m.setScale(scale(random));
            }
            if (k > 0)
                m.setParent(chain[k - 1].get(), far && k + 1 == depth);
        }
        chain.back()->setDrawMode(zv_DrawFaces);
        scene.addModel(chain.back().get());
    }
    engine.drawScene(false);
    for (size_t i = 0; i < chains.size(); i++) {
        SCOPED_TRACE(i);
        Mat4 world;
        for (const auto& m : chains[i])
            world = world * placementOf(*m);
        const zv_Matrix toolkit = chains[i].back()->getWorldMatrix();
        const Mat4 want = viewOf(camera) * world;
        const double tolerance = 1e-5 * (1 + largest(want));
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) {
                EXPECT_NEAR(toolkit.m[r * 4 + c], world.a[r][c], 1e-6 * (1 + largest(world)))
                    << r << ", " << c;
                EXPECT_NEAR(chains[i].back()->modelView[c * 4 + r], want.a[r][c], tolerance)
                    << r << ", " << c;
            }
    }
}

// A quad hung from a parent far out and brought back looks and picks as the
// quad alone does under a turned camera.
TEST_F(Engine, AModelBroughtBackFromAFarParentLooksAsAlone)
{
    zv_test::FarChainScene far;
    engine.setScene(&far.scene);
    zv_test::expectFarChainsLookAsAlone(far, engine, W, H, [&] {
        draw();
        return ctx.frame();
    });
}
