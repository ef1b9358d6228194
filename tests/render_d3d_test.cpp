// The Direct3D-style engine in an OSMesa context: the same scene and picks as
// the OpenGL engine (half-edge solids too), device set-up and its fallback chain, recovery after a
// forced device loss, two engines on one device, the texture table, the
// render state, lights and fog it sets, and the overlay transforms.

#include "zv_d3d9_testing.h"
#include "zv_d3d_drawers.h"
#include "zv_d3d_engine.h"
#include "zv_d3d_overlay.h"
#include "zv_d3d_texture_draw.h"
#include "zv_display_list.h"
#include "zv_far_chain_support.h"
#include "zv_geometry.h"
#include "zv_gl_test_support.h"
#include "zv_graphics_engine.h"
#include "zv_image.h"
#include "zv_light.h"
#include "zv_line_shapes.h"
#include "zv_overlay_model.h"
#include "zv_pick_data.h"
#include "zv_pixel_surface.h"
#include "zv_primitives.h"
#include "zv_solid.h"
#include "zv_solid_test_support.h"
#include "zv_spot_test_support.h"
#include "zv_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using zv_test::ambientMaterial;
using zv_test::makeGrid;
using zv_test::Pixel;

namespace {
constexpr int W = 200;
constexpr int H = 160;

class TestWindow : public zv_D3DWindow
{
public:
    TestWindow(int w = W, int h = H) : width(w), height(h) {}
    void makeCurrent() override {}
    void getClientSize(int* w, int* h) override
    {
        *w = width;
        *h = height;
    }
    void present() override { presents++; }
    int width, height;
    int presents = 0;
};

std::vector<std::string> messages;
void recordMessage(const char* text, const char*, UINT)
{
    messages.push_back(text);
}

DWORD renderState(D3DRENDERSTATETYPE s)
{
    DWORD v = 0;
    zv_D3DGraphicsEngine::getDevice()->GetRenderState(s, &v);
    return v;
}

float floatOf(DWORD bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A light's material: grey ambient and diffuse, no specular.
zv_Material greyLight()
{
    zv_Material light;
    light.setAmbient(0.2f, 0.2f, 0.2f);
    light.setDiffuse(0.7f, 0.7f, 0.7f);
    light.setSpecular(0.0f, 0.0f, 0.0f);
    return light;
}

// A scene of a character's kind: a smooth sphere, a flat block with a
// palette, a checker-textured rectangle, two lights, linear fog, a
// background colour and a pixel surface over it all.
struct CharacterScene
{
    zv_Scene scene;
    zv_Sphere head{3, 1.2};
    zv_Block body{1.5, 2.0, 1.0};
    zv_Image checker;
    zv_RectTexture sign{&checker};
    zv_Light sun, lamp{zv_POINT_LIGHT};
    zv_Model headModel{&head}, bodyModel{&body}, signModel{&sign}, sunModel{&sun}, lampModel{&lamp};
    zv_PixelSurface label;

    CharacterScene()
    {
        scene.setBackgroundColor(0.2f, 0.3f, 0.4f);
        zv_Material skin;
        skin.setAmbDiff(0.9f, 0.6f, 0.4f);
        skin.setSpecular(0.0f, 0.0f, 0.0f);
        headModel.setMaterial(skin);
        headModel.setSmoothMode(true);
        headModel.glMoveTo(-1.5, 1, -8);
        zv_Material cloth;
        cloth.setAmbDiff(0.2f, 0.5f, 0.9f);
        cloth.setSpecular(0.0f, 0.0f, 0.0f);
        bodyModel.setMaterial(cloth);
        bodyModel.glMoveTo(1.2, -0.5, -9);
        bodyModel.glAngle(0.4, 0.3, 0.0);
        checker.create(100, 80, true);
        for (int y = 0; y < 80; y++)
            for (int x = 0; x < 100; x++) {
                const bool on = ((x / 10) + (y / 10)) % 2 == 0;
                checker.setRGBA(x, y, on ? 250 : 30, on ? 240 : 60, on ? 40 : 200, 255);
            }
        sign.setTextureSize(2.5, 2.0);
        zv_Material white;
        white.setAmbDiff(1.0f, 1.0f, 1.0f);
        white.setSpecular(0.0f, 0.0f, 0.0f);
        signModel.setMaterial(white);
        signModel.glMoveTo(0, -1, -12);
        for (zv_Model* m : {&headModel, &bodyModel, &signModel}) {
            m->setPickMode(true);
            scene.addModel(m);
        }
        const zv_Material light = greyLight();
        sunModel.setMaterial(light);
        sunModel.glVec(-0.3, -0.5, -1.0);
        lampModel.setMaterial(light);
        lampModel.glMoveTo(3, 3, -4);
        lamp.setAttenuation(0.02, 0.0, 1.0);
        scene.addModel(&sunModel);
        scene.addModel(&lampModel);
        scene.getFog()->setMode(0);
        scene.getFog()->setRange(5, 30);
        scene.getFog()->setColor(0.5, 0.5, 0.5, 1.0);
        zv_PixelSurface::setScreenSize(W, H);
        label.setRect(10, 10, 40, 12);
        label.fillColor(1.0, 1.0, 0.0, 1.0);
        scene.addOverlayModel(&label);
    }
};

class D3DEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_GL(ctx);
        zv_D3DTests() = zv_D3DTestSwitches{};
        zv_D3DDeviceAttempts().clear();
        messages.clear();
        zv_D3DSetMessageHandler(&recordMessage);
        engine = std::make_unique<zv_D3DGraphicsEngine>();
        engine->init(W, H);
        ASSERT_EQ(engine->initDevice(&window, true), D3D_OK);
        engine->setDefaultRenderState();
        engine->setScene(&scene);
    }
    void TearDown() override
    {
        engine.reset();
        zv_D3DTests() = zv_D3DTestSwitches{};
        zv_D3DSetMessageHandler(nullptr);
        zv_OverlayModel::setDrawHooks(nullptr, nullptr);
    }
    void frame()
    {
        engine->drawScene(false);
        engine->present();
    }

    zv_test::GLContext ctx{W, H};
    TestWindow window;
    zv_Scene scene;
    std::unique_ptr<zv_D3DGraphicsEngine> engine;
};

// The scene drawn once by a Direct3D-style engine of its own, read back.
std::vector<unsigned char> d3dFrameOf(zv_test::GLContext& ctx, zv_DisplayList* scene)
{
    TestWindow window;
    zv_D3DGraphicsEngine d3d;
    d3d.init(W, H);
    EXPECT_EQ(d3d.initDevice(&window, false), D3D_OK);
    d3d.setDefaultRenderState();
    d3d.setScene(scene);
    d3d.drawScene(false);
    return ctx.frame();
}

// Fraction of pixels whose channels differ by more than tol.
double mismatch(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tol)
{
    size_t bad = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        for (int c = 0; c < 3; c++)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tol) {
                bad++;
                break;
            }
    return double(bad) / double(a.size() / 4);
}
} // namespace

TEST(D3DColor, ComponentsAreTruncatedAndWrapAboveOne)
{
    EXPECT_EQ(zv_ToD3DColor(zv_Color(1.0f, 0.5f, 0.0f)), 0xFFFF7F00u);
    // The conversion itself wraps a component above 1.
    EXPECT_EQ(D3DCOLOR_COLORVALUE(1.5f, 0.0f, 0.0f, 1.0f), 0xFF7E0000u);
}

TEST(D3DScene, DrawsAndPicksAsTheOpenGLEngine)
{
    zv_test::GLContext ctx(W, H);
    ZV_REQUIRE_GL(ctx);
    CharacterScene s;
    std::vector<unsigned char> glFrame, d3dFrame;
    const int probes[][2] = {{55, 55},   {60, 50},  {130, 90}, {140, 80},
                             {100, 110}, {80, 115}, {5, 5},    {30, 16}};
    std::vector<std::vector<int>> glPicks, d3dPicks;
    auto collect = [&](zv_RenderEngine& e, std::vector<std::vector<int>>& out) {
        zv_PickData data;
        for (const auto& p : probes) {
            e.pick(&data, 3, p[0], p[1]);
            std::vector<int> row;
            for (int i = 0; i < data.getSize(); i++) {
                const zv_Model* m = data.getModel(i);
                row.push_back(m == &s.headModel ? 1 : m == &s.bodyModel ? 2 : m == &s.signModel ? 3 : 9);
                row.push_back(data.getID(i));
                row.push_back(data.getType(i));
            }
            out.push_back(row);
        }
    };
    {
        zv_GraphicsEngine gl;
        gl.init(W, H);
        gl.setDefaultRenderState();
        gl.setScene(&s.scene);
        gl.drawScene(false);
        gl.drawScene(false);
        glFrame = ctx.frame();
        collect(gl, glPicks);
        zv_TextureDraw::releaseAllTextures();
    }
    {
        TestWindow window;
        zv_D3DGraphicsEngine d3d;
        zv_InstallD3DOverlayHooks();
        d3d.init(W, H);
        ASSERT_EQ(d3d.initDevice(&window, false), D3D_OK);
        d3d.setDefaultRenderState();
        d3d.setScene(&s.scene);
        d3d.drawScene(false);
        d3d.present();
        d3d.drawScene(false);
        d3dFrame = ctx.frame();
        collect(d3d, d3dPicks);
        zv_OverlayModel::setDrawHooks(nullptr, nullptr);
    }
    // Something of each model is on the picture, the same in both.
    EXPECT_LT(mismatch(glFrame, d3dFrame, 10), 0.01);
    EXPECT_EQ(glPicks, d3dPicks);
    int hits = 0;
    for (const auto& row : d3dPicks)
        hits += row.empty() ? 0 : 1;
    EXPECT_GE(hits, 4);
}

// A vertex with a normal and a vertex colour: the colour must never reach a lit face.
struct LitVertex
{
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kRed = 0xFFFF0000u;

// A square of side 2 * half centred on the view axis at depth z, as two triangles wound
// counter-clockwise as the camera sees them (clockwise with reversed), normals (0, 0, n).
void drawSquare(float z, float half, float n = 1.0f, bool reversed = false)
{
    LitVertex v[6] = {{-half, -half, z, 0, 0, n, kRed}, {half, -half, z, 0, 0, n, kRed},
                      {half, half, z, 0, 0, n, kRed},   {-half, -half, z, 0, 0, n, kRed},
                      {half, half, z, 0, 0, n, kRed},   {-half, half, z, 0, 0, n, kRed}};
    if (reversed) {
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
    }
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    device->SetFVF(kLitFVF);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(LitVertex)), D3D_OK);
}

D3DCOLORVALUE grey(float v, float a = 1.0f)
{
    return D3DCOLORVALUE{v, v, v, a};
}

// A material of the given colours; alpha comes from the diffuse colour.
void setMaterial(D3DCOLORVALUE ambient, D3DCOLORVALUE diffuse, D3DCOLORVALUE emissive,
                 D3DCOLORVALUE specular = grey(0.0f), float power = 0.0f)
{
    D3DMATERIAL9 m{};
    m.Ambient = ambient;
    m.Diffuse = diffuse;
    m.Emissive = emissive;
    m.Specular = specular;
    m.Power = power;
    zv_D3DGraphicsEngine::getDevice()->SetMaterial(&m);
}

// A material that shows only its emissive colour, with the diffuse alpha given.
void setGlow(float r, float g, float b, float alpha = 1.0f)
{
    setMaterial(grey(0.0f), grey(0.0f, alpha), D3DCOLORVALUE{r, g, b, 1.0f});
}

// The default render state read through what it does, with Direct3D's meaning of each
// state: the engine's view, squares drawn through the device, pixels read back.
TEST_F(D3DEngine, DefaultRenderStateDrawsAsDirect3DMeansIt)
{
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    engine->setupView();
    const int cx = W / 2, cy = H / 2;
    auto clear = [&] { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0); };
    auto near = [&](const Pixel& p, int r, int g, int b, int tol = 3) {
        return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
    };

    {
        SCOPED_TRACE("lighting on, global ambient 50/255 grey, material colours from the material");
        // No light is on: the face shows the global ambient times the material's ambient,
        // plus its emissive colour; the red vertex colour plays no part.
        setMaterial(grey(1.0f), grey(0.0f), D3DCOLORVALUE{0.0f, 0.2f, 0.0f, 1.0f});
        clear();
        drawSquare(-5, 1);
        const Pixel p = ctx.pixel(cx, cy);
        EXPECT_TRUE(near(p, 50, 101, 50)) << p.r << " " << p.g << " " << p.b;
    }

    // A white light shining straight into the view, onto faces that face the camera.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = grey(1.0f);
    light.Specular = grey(1.0f);
    light.Direction = D3DVECTOR{0, 0, -1};
    device->SetLight(0, &light);
    device->LightEnable(0, 1);
    {
        SCOPED_TRACE("diffuse from the material, normals normalised, specular on");
        // Normals three units long light as unit normals: 0.3 of diffuse.
        setMaterial(grey(0.0f), grey(0.3f), grey(0.0f));
        clear();
        drawSquare(-5, 1, 3.0f);
        Pixel p = ctx.pixel(cx, cy);
        EXPECT_TRUE(near(p, 77, 77, 77)) << p.r << " " << p.g << " " << p.b;
        // The material's specular colour adds a highlight where the face mirrors the light
        // to the eye.
        setMaterial(grey(0.0f), grey(0.3f), grey(0.0f), grey(0.5f), 20.0f);
        clear();
        drawSquare(-5, 0.5f);
        p = ctx.pixel(cx, cy);
        EXPECT_GT(p.r, 170);
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << p.r << " " << p.g << " " << p.b;
    }
    {
        SCOPED_TRACE("flat shading");
        // A triangle whose middle corner's normal turns away from the light: flat shading
        // gives the whole triangle the first corner's colour.
        setMaterial(grey(0.0f), grey(0.8f), grey(0.0f));
        const LitVertex t[3] = {{-1.5f, -1.0f, -5, 0, 0, 1, kRed},
                                {1.5f, -1.0f, -5, 0.8f, 0, 0.6f, kRed},
                                {0.0f, 1.2f, -5, 0, 0, 1, kRed}};
        clear();
        device->SetFVF(kLitFVF);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof(LitVertex)), D3D_OK);
        const Pixel left = ctx.pixel(cx - 25, cy + 15), right = ctx.pixel(cx + 25, cy + 15);
        EXPECT_TRUE(near(left, 204, 204, 204)) << left.r;
        EXPECT_TRUE(near(right, 204, 204, 204)) << right.r;
    }
    device->LightEnable(0, 0);

    {
        SCOPED_TRACE("solid fill, clockwise faces culled");
        setGlow(0.0f, 1.0f, 0.0f);
        clear();
        drawSquare(-5, 1);
        EXPECT_TRUE(near(ctx.pixel(cx, cy), 0, 255, 0)) << "a face wound counter-clockwise is drawn";
        clear();
        drawSquare(-5, 1, 1.0f, true);
        EXPECT_TRUE(near(ctx.pixel(cx, cy), 0, 0, 0)) << "a face wound clockwise is culled";
    }
    {
        SCOPED_TRACE("depth test less-than, depth written");
        clear();
        setGlow(0.0f, 1.0f, 0.0f);
        drawSquare(-4, 0.5f);
        setGlow(1.0f, 0.0f, 0.0f);
        drawSquare(-6, 1.2f); // behind: only its rim shows
        EXPECT_TRUE(near(ctx.pixel(cx, cy), 0, 255, 0));
        EXPECT_TRUE(near(ctx.pixel(cx, cy - 36), 255, 0, 0));
        setGlow(0.0f, 0.0f, 1.0f);
        drawSquare(-4, 0.5f); // the same depth again fails "less"
        EXPECT_TRUE(near(ctx.pixel(cx, cy), 0, 255, 0));
    }
    {
        SCOPED_TRACE("alpha test: alpha above 1/255 passes, blending off");
        const struct
        {
            float alpha;
            bool drawn;
        } alphas[] = {{0.0f, false}, {1.0f / 255.0f, false}, {2.0f / 255.0f, true}, {0.5f, true}};
        for (const auto& a : alphas) {
            SCOPED_TRACE(a.alpha * 255.0f);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
            setGlow(0.0f, 1.0f, 0.0f, a.alpha);
            drawSquare(-4, 0.5f);
            // A discarded pixel leaves no depth: the red square behind shows through.
            setGlow(1.0f, 0.0f, 0.0f);
            drawSquare(-6, 1.2f);
            const Pixel p = ctx.pixel(cx, cy);
            if (a.drawn)
                EXPECT_TRUE(near(p, 0, 255, 0)) << p.r << " " << p.g << " " << p.b;
            else
                EXPECT_TRUE(near(p, 255, 0, 0)) << p.r << " " << p.g << " " << p.b;
        }
    }
    {
        SCOPED_TRACE("blending, once the scene turns it on: source alpha over the rest");
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0);
        setGlow(0.0f, 1.0f, 0.0f, 0.25f);
        drawSquare(-5, 1);
        const Pixel p = ctx.pixel(cx, cy);
        EXPECT_TRUE(near(p, 191, 64, 0)) << p.r << " " << p.g << " " << p.b;
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
    // What a picture cannot show here: points keep their size in pixels whatever their
    // distance, and lines are not antialiased until the scene blends.
    EXPECT_EQ(renderState(D3DRS_POINTSCALEENABLE), 0u);
    EXPECT_EQ(renderState(D3DRS_ANTIALIASEDLINEENABLE), 0u);
}

TEST_F(D3DEngine, FrameStateFogAndBlending)
{
    // Fog by mode; a mode outside 0..3 enables fog and leaves the table mode.
    zv_Fog* fog = scene.getFog();
    fog->setRange(2, 9);
    fog->setDensity(0.25);
    const struct
    {
        int mode;
        DWORD enable, table;
    } fogs[] = {{0, 1, D3DFOG_LINEAR},
                {2, 1, D3DFOG_EXP2},
                {7, 1, D3DFOG_EXP2},
                {1, 1, D3DFOG_EXP},
                {3, 0, D3DFOG_EXP}};
    for (const auto& f : fogs) {
        fog->setMode(f.mode);
        engine->drawScene(false);
        EXPECT_EQ(renderState(D3DRS_FOGENABLE), f.enable) << f.mode;
        EXPECT_EQ(renderState(D3DRS_FOGTABLEMODE), f.table) << f.mode;
    }
    EXPECT_EQ(floatOf(renderState(D3DRS_FOGSTART)), 2.0f);
    EXPECT_EQ(floatOf(renderState(D3DRS_FOGDENSITY)), 0.25f);
    // Blending follows the scene, with line antialiasing.
    scene.setBlendMode(true);
    engine->drawScene(false);
    EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_ANTIALIASEDLINEENABLE), 1u);
}

TEST_F(D3DEngine, LightsFromTheSceneAtMostEight)
{
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    EXPECT_FALSE(engine->setupLights());
    std::vector<std::unique_ptr<zv_Light>> lights;
    std::vector<std::unique_ptr<zv_Model>> models;
    for (int i = 0; i < 9; i++) {
        lights.push_back(std::make_unique<zv_Light>(i == 0 ? zv_SPOT_LIGHT : zv_POINT_LIGHT));
        models.push_back(std::make_unique<zv_Model>(lights.back().get()));
        models.back()->glMoveTo(i, 2, 3);
        scene.addModel(models.back().get());
    }
    lights[0]->setSpotCutOff(0.3);
    lights[0]->setSpotExponent(5.0);
    lights[1]->setAttenuation(0.25, 0.5, 7.0);
    EXPECT_TRUE(engine->setupLights());
    BOOL on = 0;
    for (DWORD i = 0; i < 8; i++) {
        device->GetLightEnable(i, &on);
        EXPECT_TRUE(on) << i;
    }
    D3DLIGHT9 spot{}, point{};
    device->GetLight(0, &spot);
    device->GetLight(1, &point);
    EXPECT_EQ(spot.Type, D3DLIGHT_SPOT);
    // The outer cone is twice the cut-off; the exponent makes a falloff band.
    EXPECT_FLOAT_EQ(spot.Phi, 0.6f);
    EXPECT_LT(spot.Theta, spot.Phi);
    EXPECT_EQ(point.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(point.Position.x, 1.0f);
    EXPECT_FLOAT_EQ(point.Attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(point.Attenuation1, 0.25f);
    EXPECT_FLOAT_EQ(point.Attenuation2, 0.5f);
    EXPECT_FLOAT_EQ(point.Range, 6000.0f);
    for (auto& m : models)
        scene.removeModel(m.get());
    EXPECT_FALSE(engine->setupLights());
    device->GetLightEnable(0, &on);
    EXPECT_FALSE(on);
}

// Direct3D's spot has a full inner cone and a falloff band out to the outer
// cone, where OpenGL has cos^exponent up to its cut-off: the outer cone is
// OpenGL's, and the band sends as much light as OpenGL's falloff.
TEST_F(D3DEngine, SpotLightsFallOffAsInOpenGL)
{
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    zv_Light spot(zv_SPOT_LIGHT);
    zv_Model model(&spot);
    scene.addModel(&model);
    for (double cutOff : {0.1, M_PI / 16, 0.5, M_PI / 4, 1.2, M_PI / 2}) {
        double lastEdgeLight = 2.0;
        for (double exponent : {0.0, 0.5, 1.0, 3.0, 10.0, 40.0, 128.0, 500.0}) {
            SCOPED_TRACE(testing::Message() << "cut-off " << cutOff << ", exponent " << exponent);
            spot.setSpotCutOff(cutOff);
            spot.setSpotExponent(exponent);
            ASSERT_TRUE(engine->setupLights());
            D3DLIGHT9 l{};
            device->GetLight(0, &l);
            ASSERT_EQ(l.Type, D3DLIGHT_SPOT);
            EXPECT_FLOAT_EQ(l.Phi, float(2 * cutOff));
            EXPECT_LE(l.Phi, float(M_PI));
            EXPECT_GE(l.Theta, 0.0f);
            EXPECT_GE(l.Falloff, 1.0f);
            if (exponent == 0.0) {
                EXPECT_FLOAT_EQ(l.Theta, l.Phi) << "OpenGL's hard edge";
                continue;
            }
            EXPECT_LT(l.Theta, l.Phi) << "a band to fall off in";
            // OpenGL takes exponents up to 128.
            const double e = std::min(exponent, 128.0);
            const double gl =
                zv_test::lightSent([&](double a) { return zv_test::glSpotIntensity(a, cutOff, e); });
            const double d3d = zv_test::lightSent(
                [&](double a) { return zv_test::d3dSpotIntensity(a, l.Theta, l.Phi, l.Falloff); });
            EXPECT_NEAR(d3d, gl, 0.01 * gl);
            // More exponent, less light towards the edge.
            const double edgeLight = zv_test::d3dSpotIntensity(0.8 * cutOff, l.Theta, l.Phi, l.Falloff);
            EXPECT_LE(edgeLight, lastEdgeLight + 1e-6);
            lastEdgeLight = edgeLight;
        }
    }
    // A cut-off of 180 degrees lights every direction: a point light.
    spot.setSpotCutOff(M_PI);
    spot.setSpotExponent(10.0);
    ASSERT_TRUE(engine->setupLights());
    D3DLIGHT9 l{};
    device->GetLight(0, &l);
    EXPECT_EQ(l.Type, D3DLIGHT_POINT);
    scene.removeModel(&model);
}

// A plane under spot lights of several cones and exponents: the Direct3D
// engine's picture is the OpenGL engine's, soft edges included.
TEST(D3DScene, SpotLightsLookAsInTheOpenGLEngine)
{
    zv_test::GLContext ctx(W, H);
    ZV_REQUIRE_GL(ctx);
    zv_Scene scene;
    zv_IndexFaceSet plane;
    zv_test::makeGrid(plane, 80, 9.0);
    zv_Model planeModel(&plane);
    zv_Material white;
    white.setAmbient(0.0f, 0.0f, 0.0f);
    white.setDiffuse(1.0f, 1.0f, 1.0f);
    white.setSpecular(0.0f, 0.0f, 0.0f);
    planeModel.setMaterial(white);
    planeModel.setSmoothMode(true);
    planeModel.glMoveTo(0, 0, -10);
    scene.addModel(&planeModel);
    zv_Light spot(zv_SPOT_LIGHT);
    zv_Model spotModel(&spot);
    zv_Material light = greyLight();
    light.setAmbient(0.0f, 0.0f, 0.0f);
    light.setDiffuse(1.0f, 1.0f, 1.0f);
    spotModel.setMaterial(light);
    spotModel.glMoveTo(0, 0, -4);
    spotModel.glVec(0, 0, -1);
    scene.addModel(&spotModel);
    scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
    const struct
    {
        double cutOff, exponent;
    } cases[] = {{0.35, 0.0}, {0.35, 3.0}, {0.5, 12.0}, {0.55, 40.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut-off " << c.cutOff << ", exponent " << c.exponent);
        spot.setSpotCutOff(c.cutOff);
        spot.setSpotExponent(c.exponent);
        std::vector<unsigned char> glFrame, d3dFrame;
        {
            zv_GraphicsEngine gl;
            gl.init(W, H);
            gl.setDefaultRenderState();
            gl.setScene(&scene);
            gl.drawScene(false);
            gl.drawScene(false);
            glFrame = ctx.frame();
        }
        d3dFrame = d3dFrameOf(ctx, &scene);
        // The same light in all, and the same pixels but for the edge's steps,
        // which follow each engine's split of the quads.
        const int centre = glFrame[(size_t(H / 2) * W + W / 2) * 4];
        EXPECT_GT(centre, 100);
        double glSum = 0.0, d3dSum = 0.0;
        for (size_t i = 0; i < glFrame.size(); i += 4) {
            glSum += glFrame[i];
            d3dSum += d3dFrame[i];
        }
        EXPECT_NEAR(d3dSum, glSum, 0.02 * glSum);
        EXPECT_LT(mismatch(glFrame, d3dFrame, 10), 0.03);
    }
}

TEST_F(D3DEngine, UnlitFacesUseFullAmbientAndTheBlackDefaultLight)
{
    zv_IndexFaceSet quad;
    makeGrid(quad, 1, 4.0);
    zv_Model model(&quad);
    model.setMaterial(zv_test::ambientMaterial(0.0, 1.0, 0.0));
    model.glMoveTo(0, 0, -10);
    scene.addModel(&model);
    engine->drawScene(false);
    EXPECT_EQ(renderState(D3DRS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(renderState(D3DRS_LIGHTING), 0u);
    D3DLIGHT9 light{};
    zv_D3DGraphicsEngine::getDevice()->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r + light.Diffuse.g + light.Diffuse.b, 0.0f);
    const Pixel p = ctx.pixel(W / 2, H / 2);
    EXPECT_TRUE(zv_test::nearColour(p, 0, 1, 0)) << p.r << " " << p.g << " " << p.b;
    // Both-faces and back-faces bits choose the cull mode.
    const struct
    {
        int bits;
        DWORD cull;
    } culls[] = {{zv_DrawFaces, D3DCULL_CW},
                 {zv_DrawFaces | zv_DrawBackFaces, D3DCULL_CCW},
                 {zv_DrawFaces | zv_DrawBothFaces, D3DCULL_NONE}};
    for (const auto& c : culls) {
        model.setDrawMode(c.bits);
        engine->drawScene(false);
        EXPECT_EQ(renderState(D3DRS_CULLMODE), c.cull) << c.bits;
    }
    scene.removeModel(&model);
}

TEST(D3DSetUp, DeviceTypesAreTriedInTheirOrder)
{
    zv_test::GLContext ctx(W, H);
    ZV_REQUIRE_GL(ctx);
    zv_D3DSetMessageHandler(&recordMessage);
    const struct
    {
        unsigned int failing;
        std::vector<int> attempts;
        bool ok;
        D3DDEVTYPE type;
    } cases[] = {
        {0, {1}, true, D3DDEVTYPE_HAL},
        {1, {1, 2}, true, D3DDEVTYPE_HAL},
        // A reference device on the first pass: one more pass, which keeps it.
        {3, {1, 2, 4, 1, 2, 4}, true, D3DDEVTYPE_REF},
        {7, {1, 2, 4}, false, D3DDEVTYPE_HAL},
    };
    for (const auto& c : cases) {
        zv_D3DTests() = zv_D3DTestSwitches{};
        zv_D3DTests().failDevices = c.failing;
        zv_D3DDeviceAttempts().clear();
        messages.clear();
        TestWindow window;
        zv_D3DGraphicsEngine engine;
        engine.init(W, H);
        EXPECT_EQ(engine.initDevice(&window, true) == D3D_OK, c.ok) << c.failing;
        EXPECT_EQ(zv_D3DDeviceAttempts(), c.attempts) << c.failing;
        if (c.ok) {
            EXPECT_EQ(zv_D3DGraphicsEngine::getDevice()->deviceType, c.type);
            EXPECT_EQ(zv_D3DLiveDevices(), 1);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(engine.getSwapChain(), nullptr);
            EXPECT_EQ(messages, std::vector<std::string>{"Direct3D の初期化に失敗しました。"});
            engine.drawScene(false); // skipped without a device
        }
    }
    zv_D3DTests() = zv_D3DTestSwitches{};
    {
        zv_D3DTests().failCreate = true;
        messages.clear();
        TestWindow window;
        zv_D3DGraphicsEngine engine;
        engine.init(W, H);
        EXPECT_EQ(engine.initDevice(&window, true), E_FAIL);
        EXPECT_EQ(messages, std::vector<std::string>{"Direct3D の作成に失敗しました。"});
        zv_D3DTests() = zv_D3DTestSwitches{};
        zv_D3DTests().failDisplayMode = true;
        messages.clear();
        EXPECT_EQ(engine.initDevice(&window, true), E_FAIL);
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_EQ(zv_D3DLiveDevices(), 0);
    zv_D3DTests() = zv_D3DTestSwitches{};
    zv_D3DSetMessageHandler(nullptr);
}

TEST_F(D3DEngine, ForcedDeviceLossRebuildsTheDeviceAndTheTextures)
{
    CharacterScene s;
    zv_InstallD3DOverlayHooks();
    engine->setScene(&s.scene);
    frame();
    frame();
    const std::vector<unsigned char> before = ctx.frame();
    ASSERT_GT(engine->getTextureMemory(), 0);
    ASSERT_GT(s.checker.getTextureID(), 0);
    const size_t attempts = zv_D3DDeviceAttempts().size();
    const int presents = window.presents;

    zv_D3DTests().failPresents = 1;
    frame();
    EXPECT_EQ(window.presents, presents);                   // that frame was not shown
    EXPECT_EQ(zv_D3DDeviceAttempts().size(), attempts + 1); // a new device
    EXPECT_EQ(zv_D3DLiveDevices(), 1);
    EXPECT_EQ(zv_D3DGraphicsEngine::getRebuildCounter(), 0);
    EXPECT_EQ(engine->getTextureMemory(), 0);
    EXPECT_EQ(s.checker.getTextureID(), 0);
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW)); // default state again
    frame();
    frame();
    EXPECT_EQ(window.presents, presents + 2);
    EXPECT_LT(mismatch(before, ctx.frame(), 0), 1e-9);
    EXPECT_GT(s.checker.getTextureID(), 0);

    // A resize to the same size does nothing; another size re-creates the device.
    engine->resize(W, H);
    EXPECT_EQ(zv_D3DDeviceAttempts().size(), attempts + 1);
    window.width = W - 20;
    engine->resize(W - 20, H);
    EXPECT_EQ(zv_D3DDeviceAttempts().size(), attempts + 2);
    EXPECT_EQ(engine->getPresentParameters().BackBufferWidth, UINT(W - 20));
    EXPECT_EQ(engine->getTextureMemory(), 0);
    engine->setScene(&scene);
}

TEST_F(D3DEngine, WithoutADeviceFramesAreSkippedUntilSetUpWorksAgain)
{
    zv_D3DTests().failPresents = 1;
    zv_D3DTests().failDevices = 7;
    const size_t attempts = zv_D3DDeviceAttempts().size();
    frame(); // the rebuild gives up after a bounded number of tries
    EXPECT_EQ(zv_D3DDeviceAttempts().size(), attempts + 3 * zv_D3DGraphicsEngine::rebuildAttempts);
    EXPECT_EQ(engine->getSwapChain(), nullptr);
    EXPECT_TRUE(messages.empty()); // silent
    frame();
    zv_PickData data;
    engine->pick(&data, 3, W / 2, H / 2);
    EXPECT_EQ(data.getSize(), 0);
    zv_D3DTests().failDevices = 0;
    frame(); // set up again here
    ASSERT_NE(engine->getSwapChain(), nullptr);
    frame();
    EXPECT_GT(window.presents, 0);
}

TEST_F(D3DEngine, TwoEnginesShareTheDeviceAndRebuildInTurn)
{
    TestWindow second(W + 50, H - 40);
    auto other = std::make_unique<zv_D3DGraphicsEngine>();
    other->init(W + 50, H - 40);
    EXPECT_EQ(zv_D3DGraphicsEngine::getEngineCounter(), 3);
    ASSERT_EQ(other->initDevice(&second, true), D3D_OK);
    other->setScene(&scene);
    EXPECT_EQ(zv_D3DLiveDevices(), 1);
    EXPECT_EQ(zv_D3DLiveSwapChains(), 2);
    // The wider back buffer got a depth buffer of its own size.
    IDirect3DSurface9* depth = nullptr;
    zv_D3DGraphicsEngine::getDevice()->GetDepthStencilSurface(&depth);
    D3DSURFACE_DESC desc{};
    depth->GetDesc(&desc);
    depth->Release();
    EXPECT_EQ(desc.Width, UINT(W + 50));
    EXPECT_EQ(desc.Height, UINT(H - 40));

    zv_D3DTests().failPresents = 1;
    engine->present();
    EXPECT_EQ(zv_D3DGraphicsEngine::getRebuildCounter(), 1); // the other one still has to
    other->drawScene(false);
    other->present(); // its chain is on the old device
    EXPECT_EQ(zv_D3DGraphicsEngine::getRebuildCounter(), 0);
    EXPECT_EQ(zv_D3DLiveDevices(), 1);
    EXPECT_EQ(zv_D3DLiveSwapChains(), 2);
    const int presents = second.presents;
    other->drawScene(false);
    other->present();
    EXPECT_EQ(second.presents, presents + 1);

    other.reset(); // only its swap chain goes
    EXPECT_EQ(zv_D3DLiveDevices(), 1);
    EXPECT_EQ(zv_D3DLiveSwapChains(), 1);
    engine.reset(); // the last engine takes the device
    EXPECT_EQ(zv_D3DLiveDevices(), 0);
    EXPECT_EQ(zv_D3DLiveSwapChains(), 0);
    EXPECT_EQ(zv_D3DGraphicsEngine::getEngineCounter(), 1);
}

TEST_F(D3DEngine, TexturesLiveInOneTableKeyedByTheImage)
{
    zv_Image a, b;
    a.create(40, 40, true);  // buffer 64 x 64
    b.create(100, 20, true); // buffer 128 x 64
    zv_RectTexture ta(&a), tb(&b);
    zv_Model ma(&ta), mb(&tb);
    ma.glMoveTo(-1, 0, -10);
    mb.glMoveTo(1, 0, -10);
    scene.addModel(&ma);
    scene.addModel(&mb);
    frame();
    EXPECT_EQ(a.getTextureID(), 1);
    EXPECT_EQ(b.getTextureID(), 2);
    EXPECT_EQ(engine->getTextureMemory(), (64 * 64 + 128 * 64) * 4);
    // Changed pixels at the same buffer size keep the texture.
    IDirect3DTexture9* first = zv_D3DTextureDraw::getSlot(1);
    a.setRGBA(3, 3, 255, 0, 0, 255);
    frame();
    EXPECT_EQ(zv_D3DTextureDraw::getSlot(1), first);
    EXPECT_FALSE(a.getUpdateFlag());
    // Making the image anew empties it first: its texture goes and a new one
    // of the new buffer size takes the next ID.
    a.create(70, 40, true); // 128 x 64
    EXPECT_EQ(zv_D3DTextureDraw::getSlot(1), nullptr);
    frame();
    EXPECT_EQ(a.getTextureID(), 3);
    EXPECT_EQ(engine->getTextureMemory(), (128 * 64 + 128 * 64) * 4);
    // Emptying an image releases its own texture only.
    b.init();
    EXPECT_EQ(b.getTextureID(), 0);
    EXPECT_EQ(engine->getTextureMemory(), 128 * 64 * 4);
    EXPECT_EQ(zv_D3DTextureDraw::getSlot(2), nullptr);
    // Material mode 0: nothing drawn, no texture made.
    zv_Image c;
    c.create(10, 10, true);
    zv_RectTexture tc(&c);
    tc.setMaterialMode(0);
    zv_Model mc(&tc);
    scene.addModel(&mc);
    frame();
    EXPECT_EQ(c.getTextureID(), 0);
    // After releasing all, IDs start at 1 again.
    engine->releaseAllTextures();
    EXPECT_EQ(a.getTextureID(), 0);
    EXPECT_EQ(engine->getTextureMemory(), 0);
    frame();
    EXPECT_EQ(a.getTextureID(), 1);
    for (zv_Model* m : {&ma, &mb, &mc})
        scene.removeModel(m);
}

TEST_F(D3DEngine, OverlaysLeaveTheTransformsAsTheyWere)
{
    zv_InstallD3DOverlayHooks();
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    D3DXMATRIX w, v, p;
    D3DXMatrixTranslation(&w, 1, 2, 3);
    D3DXMatrixScaling(&v, 2, 2, 2);
    D3DXMatrixPerspectiveFovRH(&p, 1.0f, 1.5f, 1, 50);
    device->SetTransform(D3DTS_WORLD, &w);
    device->SetTransform(D3DTS_VIEW, &v);
    device->SetTransform(D3DTS_PROJECTION, &p);
    zv_OverlayModel overlay, second;
    overlay.glMoveTo(0.5, -0.25, 0);
    ID3DXMatrixStack* const* stacks = zv_D3DOverlayStacks();
    overlay.preDraw();
    D3DMATRIX now{};
    device->GetTransform(D3DTS_WORLD, &now);
    EXPECT_FLOAT_EQ(now.m[3][0], 0.5f);
    EXPECT_FLOAT_EQ(now.m[3][1], -0.25f);
    device->GetTransform(D3DTS_PROJECTION, &now);
    EXPECT_FLOAT_EQ(now.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(now.m[2][3], 0.0f);
    overlay.postDraw();
    for (auto [t, m] :
         {std::pair{D3DTS_WORLD, &w}, std::pair{D3DTS_VIEW, &v}, std::pair{D3DTS_PROJECTION, &p}}) {
        device->GetTransform(t, &now);
        EXPECT_EQ(std::memcmp(&now, m, sizeof now), 0) << t;
    }
    second.preDraw();
    second.postDraw();
    EXPECT_EQ(zv_D3DOverlayStacks(), stacks); // shared, made once
}

TEST_F(D3DEngine, SnapshotReadsTheBackBufferWhateverTheMode)
{
    scene.setBackgroundColor(0.0f, 0.5f, 1.0f);
    engine->drawScene(false);
    zv_Image image;
    for (int mode : {0, 1, 2}) {
        ASSERT_TRUE(engine->snapImage(&image, mode));
        EXPECT_EQ(image.getWidth(), W);
        EXPECT_EQ(image.getHeight(), H);
        EXPECT_EQ(image.getR(5, 5), 0);
        EXPECT_NEAR(image.getG(5, 5), 127, 1);
        EXPECT_EQ(image.getB(5, 5), 255);
        EXPECT_EQ(image.getA(5, 5), 255); // opaque: a 24-bit file
    }
    EXPECT_FALSE(engine->snapImage(nullptr, 1));
}

TEST_F(D3DEngine, ConversionsMatchTheOpenGLEngine)
{
    zv_Model camera;
    camera.glMoveTo(2, 3, 10);
    camera.glFocus(zv_Vector(0, 0, 0));
    scene.setCamera(&camera);
    zv_GraphicsEngine gl;
    gl.init(W, H);
    gl.setScene(&scene);
    gl.setDefaultRenderState();
    gl.drawScene(false);
    engine->drawScene(false);
    for (const zv_Vector& p : {zv_Vector(0, 0, 0), zv_Vector(1, -1, 2), zv_Vector(-3, 2, -1)}) {
        zv_Vector a, b;
        ASSERT_TRUE(gl.worldToScreen(p, &a));
        ASSERT_TRUE(engine->worldToScreen(p, &b));
        EXPECT_NEAR(a.x, b.x, 1e-3);
        EXPECT_NEAR(a.y, b.y, 1e-3);
        zv_Vector onPlane;
        zv_Plane plane;
        plane.setPointAndNormal(p, zv_Vector(0, 0, 1));
        ASSERT_TRUE(engine->screenToPlane(b.x, b.y, plane, &onPlane));
        EXPECT_NEAR(onPlane.x, p.x, 1e-3);
        EXPECT_NEAR(onPlane.y, p.y, 1e-3);
    }
    scene.setCamera(nullptr);
}

// A quad hung from a parent far out and brought back looks and picks as the
// quad alone does under a turned camera: the world transform holds the chain
// composed before it goes to float.
TEST_F(D3DEngine, AModelBroughtBackFromAFarParentLooksAsAlone)
{
    zv_test::FarChainScene far;
    engine->setScene(&far.scene);
    zv_test::expectFarChainsLookAsAlone(far, *engine, W, H, [&] {
        frame();
        return ctx.frame();
    });
}

namespace {
// Solids in every colour path of the three drawers, as the scenes of the
// table below set them up.
struct SolidScene
{
    zv_Scene scene;
    zv_Solid block, disc;
    zv_Line lines;
    std::vector<zv_Vector> triangle{{-1.5, -3, 0}, {1.5, -3, 0}, {0, -1.2, 0}};
    zv_Polygon corners{&triangle};
    zv_test::Arc arc{1.2};
    zv_Light sun;
    zv_Model blockModel{&block}, discModel{&disc}, lineModel{&lines}, cornerModel{&corners}, sunModel{&sun};

    SolidScene()
    {
        scene.setBackgroundColor(0.0f, 0.0f, 0.3f);
        block.makeBlock(2, 2, 2);
        blockModel.setMaterial(ambientMaterial(0.9, 0.2, 0.2));
        blockModel.glMoveTo(-2.5, 1.2, -10);
        blockModel.glAngle(0.5, 0.6, 0.0);
        disc.makeCircle(12, 1.4);
        discModel.setMaterial(ambientMaterial(0.3, 0.8, 0.3));
        discModel.glMoveTo(2.5, 1.2, -10);
        discModel.glAngle(0.4, 0.0, 0.0);
        lines.pushLine(zv_Vector(-4, -0.5, 0), zv_Vector(-1, -0.8, 0));
        lines.pushLine(zv_Vector(-4, -1.5, 0), zv_Vector(-1, -1.2, 0));
        zv_Edge* curved = lines.pushLine(zv_Vector(1.5, -1.5, 0), zv_Vector(3.9, -1.5, 0));
        arc.setDiv(8);
        curved->setCurve(&arc);
        lineModel.setMaterial(ambientMaterial(1, 1, 1));
        lineModel.setLineWidth(1);
        lineModel.setDrawMode(zv_DrawLines);
        lineModel.glMoveTo(0, 0, -10);
        cornerModel.setMaterial(ambientMaterial(1, 1, 0));
        cornerModel.setDrawMode(zv_DrawPoints | zv_DrawLines);
        cornerModel.setPointSize(5);
        cornerModel.setLineWidth(1);
        cornerModel.glMoveTo(0, 0, -10);
        for (zv_Shape* shape : {static_cast<zv_Shape*>(&block), static_cast<zv_Shape*>(&lines),
                                static_cast<zv_Shape*>(&corners)}) {
            shape->pushPalette(ambientMaterial(0.2, 0.4, 1.0));
            shape->pushPalette(ambientMaterial(1.0, 0.6, 0.1));
        }
        for (zv_Model* m : {&blockModel, &discModel, &lineModel, &cornerModel})
            scene.addModel(m);
        const zv_Material light = greyLight();
        sunModel.setMaterial(light);
        sunModel.glVec(-0.3, -0.5, -1.0);
        scene.addModel(&sunModel);
    }

    // Palette colours for every element of the shape: IDs cycle through -1
    // (none), 0, 1 and 5 (outside the palette); every fourth element from the
    // second has material mode 0 and is not drawn.
    template <class T> static void cyclePalette(zv_Solid& solid, T* (zv_DataAccess::*next)(const T*) const)
    {
        solid.setMaterialMode(2);
        int k = 0;
        for (T* e = (solid.*next)(nullptr); e; e = (solid.*next)(e), ++k) {
            e->setMaterialID(k % 4 == 0 ? -1 : k % 4 == 1 ? 0 : k % 4 == 2 ? 1 : 5);
            if (k % 4 == 1 && k > 1)
                e->setMaterialMode(0);
        }
    }
};

struct SolidCase
{
    const char* name;
    void (*setUp)(SolidScene&);
};

const SolidCase solidCases[] = {
    {"flat, one material", [](SolidScene&) {}},
    {"smooth",
     [](SolidScene& s) {
         s.blockModel.setSmoothMode(true);
         s.discModel.setSmoothMode(true);
     }},
    {"tessellated, first palette material",
     [](SolidScene& s) {
         s.block.setTesselateMode(true);
         s.disc.setTesselateMode(true);
         s.blockModel.setMaterialMode(2);
         s.block.setMaterialMode(1);
         s.lineModel.setMaterialMode(2);
         s.lines.setMaterialMode(1);
     }},
    {"palette per element",
     [](SolidScene& s) {
         for (zv_Model* m : {&s.blockModel, &s.lineModel, &s.cornerModel})
             m->setMaterialMode(2);
         SolidScene::cyclePalette<zv_Loop>(s.block, &zv_Solid::getNextLoop);
         SolidScene::cyclePalette<zv_Edge>(s.lines, &zv_Solid::getNextEdge);
         SolidScene::cyclePalette<zv_Edge>(s.corners, &zv_Solid::getNextEdge);
         SolidScene::cyclePalette<zv_Vertex>(s.corners, &zv_Solid::getNextVertex);
     }},
    {"palette, drawn backwards",
     [](SolidScene& s) {
         for (zv_Model* m : {&s.blockModel, &s.lineModel, &s.cornerModel}) {
             m->setMaterialMode(2);
             m->setReverseDrawMode(true);
         }
         SolidScene::cyclePalette<zv_Loop>(s.block, &zv_Solid::getNextLoop);
         SolidScene::cyclePalette<zv_Edge>(s.lines, &zv_Solid::getNextEdge);
     }},
    {"unlit, both sides, a skipped loop",
     [](SolidScene& s) {
         s.scene.removeModel(&s.sunModel);
         s.discModel.setDrawMode(zv_DrawFaces | zv_DrawBothFaces);
         s.discModel.glAngle(2.6, 0.0, 0.0);
         s.block.getNextLoop(nullptr)->setDrawSkip(1);
     }},
};
} // namespace

// The Direct3D-style drawers draw solids as the OpenGL ones do, path by path
// (lines one pixel wide and points of the model's size in both).
TEST(D3DScene, SolidsLookAsInTheOpenGLEngine)
{
    zv_test::GLContext ctx(W, H);
    ZV_REQUIRE_GL(ctx);
    for (const SolidCase& c : solidCases) {
        SCOPED_TRACE(c.name);
        SolidScene s;
        c.setUp(s);
        std::vector<unsigned char> glFrame, d3dFrame;
        {
            zv_GraphicsEngine gl;
            gl.init(W, H);
            gl.setDefaultRenderState();
            // Direct3D's lines and points are aliased.
            glDisable(GL_LINE_SMOOTH);
            glDisable(GL_POINT_SMOOTH);
            gl.setScene(&s.scene);
            gl.drawScene(false);
            glFrame = ctx.frame();
        }
        d3dFrame = d3dFrameOf(ctx, &s.scene);
        size_t drawn = 0;
        for (size_t i = 0; i + 3 < d3dFrame.size(); i += 4)
            if (d3dFrame[i] > 20 || d3dFrame[i + 1] > 20)
                drawn++;
        EXPECT_GT(drawn, size_t(W * H / 40)) << "the solids are on the picture";
        EXPECT_LT(mismatch(glFrame, d3dFrame, 12), 0.003);
    }
}

TEST_F(D3DEngine, PaletteEdgesAndVerticesOfASolidInTheirColours)
{
    zv_Line line;
    zv_Edge* a = line.pushLine(zv_Vector(-3, 1, 0), zv_Vector(3, 1, 0));
    zv_Edge* b = line.pushLine(zv_Vector(-3, -1, 0), zv_Vector(3, -1, 0));
    line.pushPalette(ambientMaterial(1, 0, 0));
    line.setMaterialMode(2);
    zv_Model model(&line);
    model.setMaterial(ambientMaterial(1, 1, 1));
    model.setMaterialMode(2);
    model.setDrawMode(zv_DrawLines);
    model.setLineWidth(1);
    model.glMoveTo(0, 0, -10);
    scene.addModel(&model);
    scene.setBackgroundColor(0, 0, 0);
    // The line's colour in the column through x = 0 near its row; black for none.
    auto colourAt = [&](double y) {
        frame();
        zv_Vector p;
        EXPECT_TRUE(engine->worldToScreen(zv_Vector(0, y, -10), &p));
        for (int row = int(p.y) - 1; row <= int(p.y) + 1; row++) {
            const Pixel px = ctx.pixel(int(p.x), row);
            if (px.r + px.g + px.b > 0)
                return px;
        }
        return Pixel{0, 0, 0, 255};
    };
    a->setMaterialID(0);
    b->setMaterialID(0);
    EXPECT_TRUE(zv_test::nearColour(colourAt(1), 1, 0, 0)) << "two edges of one ID: both in its colour";
    EXPECT_TRUE(zv_test::nearColour(colourAt(-1), 1, 0, 0));
    b->setMaterialID(3);
    EXPECT_TRUE(zv_test::nearColour(colourAt(-1), 1, 1, 1)) << "outside the palette: the model's colour";
    b->setMaterialMode(0);
    EXPECT_TRUE(zv_test::nearColour(colourAt(-1), 0, 0, 0)) << "material mode 0: not drawn";
    EXPECT_TRUE(zv_test::nearColour(colourAt(1), 1, 0, 0));
    scene.removeModel(&model);
}

namespace {
// Variations of the character scene that lean on more of the layer's state:
// texture stage modes and filters, squared exponential fog and blending.
struct VariationCase
{
    const char* name;
    void (*setUp)(CharacterScene&);
};

const VariationCase variationCases[] = {
    {"texture replaced with a linear filter, squared exponential fog, blending",
     [](CharacterScene& s) {
         s.sign.setTextureMode(1);
         s.sign.setTextureQuality(1);
         s.scene.getFog()->setMode(2);
         s.scene.getFog()->setDensity(0.06);
         s.scene.setBlendMode(true);
     }},
    {"texture as a decal over a half-transparent checker",
     [](CharacterScene& s) {
         s.sign.setTextureMode(2);
         for (int y = 0; y < 80; y++)
             for (int x = 0; x < 50; x++)
                 s.checker.setRGBA(x, y, 200, 20, 20, 128);
     }},
};
} // namespace

TEST(D3DScene, VariationsLookAsInTheOpenGLEngine)
{
    zv_test::GLContext ctx(W, H);
    ZV_REQUIRE_GL(ctx);
    for (const VariationCase& c : variationCases) {
        SCOPED_TRACE(c.name);
        CharacterScene s;
        c.setUp(s);
        std::vector<unsigned char> glFrame, d3dFrame;
        {
            zv_GraphicsEngine gl;
            gl.init(W, H);
            gl.setDefaultRenderState();
            gl.setScene(&s.scene);
            gl.drawScene(false);
            glFrame = ctx.frame();
            zv_TextureDraw::releaseAllTextures();
        }
        {
            TestWindow window;
            zv_D3DGraphicsEngine d3d;
            zv_InstallD3DOverlayHooks();
            d3d.init(W, H);
            ASSERT_EQ(d3d.initDevice(&window, false), D3D_OK);
            d3d.setDefaultRenderState();
            d3d.setScene(&s.scene);
            d3d.drawScene(false);
            d3dFrame = ctx.frame();
            zv_OverlayModel::setDrawHooks(nullptr, nullptr);
        }
        EXPECT_LT(mismatch(glFrame, d3dFrame, 10), 0.01);
    }
}
