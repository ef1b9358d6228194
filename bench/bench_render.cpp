// Frame time of the OpenGL draw engine beside a bare glDrawElements loop of the same
// triangles in the same context, and the time of one hover pick.
//
// Eight Metasequoia characters are generated (four textured, four untextured), each of
// ten objects of 2,000 triangles (20,000 faces a character), read through the Metasequoia
// front the application uses and shown smooth-shaded and lit in an offscreen OSMesa
// context of the application's view size (704 x 672). The runs:
//   EngineFrame   zv_GraphicsEngine::drawScene over the 80 models, then glFinish
//   BareLoop      per object: push, translate, client arrays, one glDrawElements, pop;
//                 textured objects with their texture bound; then glFinish
//   HoverPick     zv_GraphicsEngine::pick with a 5-pixel square over one character
//   D3DEngineFrame  the same scene through the Direct3D-style engine
//   GridFrame/<engine>/<n>  a line solid of n lines (the floor grid has 102), drawn
//                 by the OpenGL (0) or Direct3D-style (1) engine: one call a line there

#include "zv_d3d_engine.h"
#include "zv_display_list.h"
#include "zv_graphics_engine.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_light.h"
#include "zv_line_shapes.h"
#include "zv_pick_data.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one shared scene in a function-local static World, first used by whichever run starts
// first: an OSMesa RGBA context of the view size, a checkered skin image, eight generated
// characters of ten ellipsoid objects each, and a light, all in one zv_Scene drawn by a
// zv_GraphicsEngine. The timed runs all draw into that context: the engine's frame, a hand-written
// vertex-array loop over the same models, a pick at a point projected from world space, and the
// Direct3D-style engine on the same scene through an offscreen window. GridFrame builds its own
// line scene but still calls world() so the context exists. Every timed frame ends with glFinish,
// so queued drawing finishes inside the timing.
constexpr int kWidth = 704;
constexpr int kHeight = 672;
constexpr int kObjects = 10;
// Each object's vertex grid is (kStacks + 1) x (kSlices + 1) = 26 x 41 = 1,066 vertices; the first
// and last column repeat the same points so u can run from 0 to 1 in the UVs.
constexpr int kStacks = 25;
constexpr int kSlices = 40; // 2 * 25 * 40 = 2,000 triangles an object

// One character: ten ellipsoids of triangles with UVs, placed like body parts.
std::string makeCharacter(bool textured)
{
    // Text with CRLF line ends and a single material, which every face below names as M(0).
    std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 1 {\r\n";
    text += textured ? "\t\"skin\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
                       "power(5.00) tex(\"skin.png\")\r\n"
                     : "\t\"cloth\" col(0.200 0.300 0.800 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.100) "
                       "power(10.00)\r\n";
    text += "}\r\n";
    char line[256];
    for (int o = 0; o < kObjects; ++o) {
        // Objects sit on a grid of three columns and four rows: o % 3 - 1 gives x offsets -5, 0,
        // 5, and o / 3 gives y offsets -12, -4, 4, 12; for example o = 4 lands at (0, -4).
        const double cx = (o % 3 - 1) * 5.0, cy = (o / 3) * 8.0 - 12.0, rx = 3.0, ry = 4.5, rz = 3.0;
        std::snprintf(line, sizeof line, "Object \"part%d\" {\r\n\tvertex %d {\r\n", o,
                      (kStacks + 1) * (kSlices + 1));
        text += line;
        // v runs pole to pole (0 to pi) and u around the ring (0 to 2 pi); at j = 0 and j =
        // kStacks sin(v) is 0, so those rings collapse to a point and their triangles are
        // degenerate yet still counted.
        for (int j = 0; j <= kStacks; ++j) {
            const double v = 3.141592653589793 * j / kStacks;
            for (int i = 0; i <= kSlices; ++i) {
                const double u = 2 * 3.141592653589793 * i / kSlices;
                std::snprintf(line, sizeof line, "\t\t%.4f %.4f %.4f\r\n",
                              cx + rx * std::sin(v) * std::cos(u), cy + ry * std::cos(v),
                              rz * std::sin(v) * std::sin(u));
                text += line;
            }
        }
        std::snprintf(line, sizeof line, "\t}\r\n\tface %d {\r\n", 2 * kStacks * kSlices);
        text += line;
        for (int j = 0; j < kStacks; ++j)
            for (int i = 0; i < kSlices; ++i) {
                // Quad corners: a at (stack j, slice i), b the next slice, d the next stack, c
                // diagonal; for j = 0, i = 0 this gives a = 0, b = 1, d = 41, c = 42, split into
                // triangles a c b and a d c, with UVs listed in the same corner order.
                const int a = j * (kSlices + 1) + i, b = a + 1, c = a + kSlices + 2, d = a + kSlices + 1;
                const double u0 = double(i) / kSlices, u1 = double(i + 1) / kSlices;
                const double v0 = double(j) / kStacks, v1 = double(j + 1) / kStacks;
                std::snprintf(line, sizeof line,
                              "\t\t3 V(%d %d %d) M(0) UV(%.4f %.4f %.4f %.4f %.4f %.4f)\r\n", a, c, b, u0, v0,
                              u1, v1, u1, v0);
                text += line;
                std::snprintf(line, sizeof line,
                              "\t\t3 V(%d %d %d) M(0) UV(%.4f %.4f %.4f %.4f %.4f %.4f)\r\n", a, d, c, u0, v0,
                              u0, v1, u1, v1);
                text += line;
            }
        text += "\t}\r\n}\r\n";
    }
    text += "Eof\r\n";
    return text;
}

struct World
{
    std::vector<unsigned char> buffer;
    OSMesaContext context = nullptr;
    zv_Image skin;
    std::vector<std::unique_ptr<zv_IndexFaceSet>> sets;
    std::vector<std::unique_ptr<zv_IFSTexture>> textures;
    std::vector<std::unique_ptr<zv_Model>> models;
    zv_Light light;
    zv_Model lamp{&light};
    zv_Scene scene;
    zv_GraphicsEngine engine;
    int faces = 0;
    int pickX = 0, pickY = 0;

    // Colour buffer of 704 x 672 RGBA bytes that OSMesa renders into.
    World() : buffer(size_t(kWidth) * kHeight * 4)
    {
        // 24-bit depth, 8-bit stencil, no accumulation buffer, no shared context; without a
        // current context no run can draw, so the process exits.
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
            std::fprintf(stderr, "no OSMesa context\n");
            std::exit(1);
        }
        // 256 x 256 checkerboard of 32-pixel squares whose red channel alternates between 230 and
        // 120.
        skin.create(256, 256, true);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                skin.setRGBA(x, y, ((x / 32 + y / 32) % 2) ? 230 : 120, 180, 150, 255);

        const std::string textured = makeCharacter(true);
        const std::string plain = makeCharacter(false);
        // Even characters (0, 2, 4, 6) are textured; c % 4 gives x of -45, -15, 15, 45 and c / 4
        // gives y of -25 or 25, all at z = -150.
        for (int c = 0; c < 8; ++c) {
            const bool isTextured = c % 2 == 0;
            const double x = (c % 4) * 30.0 - 45.0, y = (c / 4) * 50.0 - 25.0, z = -150.0;
            for (int o = 0; o < kObjects; ++o) {
                const std::string name = "part" + std::to_string(o);
                zv_Shape* shape = nullptr;
                if (isTextured) {
                    // Each textured object gets its own zv_IFSTexture, all sharing the single skin
                    // image; readMQOData selects the object by its name "partN".
                    textures.push_back(std::make_unique<zv_IFSTexture>(&skin));
                    textures.back()->readMQOData(textured.c_str(), name, -1, true);
                    faces += textures.back()->getIFS()->getFaceSize();
                    shape = textures.back().get();
                } else {
                    sets.push_back(std::make_unique<zv_IndexFaceSet>());
                    sets.back()->readMQOData(plain.c_str(), name, true, true, false);
                    faces += sets.back()->getFaceSize();
                    shape = sets.back().get();
                }
                models.push_back(std::make_unique<zv_Model>(shape));
                zv_Model* m = models.back().get();
                m->setSmoothMode(true);
                m->setPickMode(true);
                m->glMoveTo(x, y, z);
                if (isTextured)
                    m->setDrawMode(zv_DrawTexture);
                else
                    m->setDrawMode(zv_DrawFaces);
                scene.addModel(m);
            }
        }
        lamp.glAngle(0.4, -0.5, 0);
        scene.addModel(&lamp);
        engine.init(kWidth, kHeight);
        engine.setDefaultRenderState();
        engine.setScene(&scene);
        // The scene is drawn twice and finished here, so the timed loops start after the scene has
        // already been drawn.
        engine.drawScene(false);
        engine.drawScene(false);
        glFinish();
        // Hover over the torso of the second character in the top row.
        zv_Vector s;
        // (-15, 21, -150) is the position of character 5 (c % 4 = 1, c / 4 = 1) plus the (0, -4)
        // offset of its part4; that character is untextured.
        engine.worldToScreen(zv_Vector(-15.0, 25.0 - 4.0, -150.0), &s);
        pickX = int(s.x);
        pickY = int(s.y);
    }
    ~World()
    {
        // Textures are released and models freed while the OSMesa context still exists; the
        // context is destroyed last.
        zv_TextureDraw::releaseAllTextures();
        models.clear();
        OSMesaDestroyContext(context);
    }

    // The same triangles with the same state, without the engine.
    void bareFrame()
    {
        // No projection, modelview or light is set here: drawing uses whatever matrices and light
        // state the engine left in the context.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glShadeModel(GL_SMOOTH);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (const auto& m : models) {
            const zv_Shape* shape = m->getShape();
            const zv_IndexFaceSet* set = nullptr;
            if (shape->getObjectType() == zv_OT_IFSTexture) {
                const auto* t = static_cast<const zv_IFSTexture*>(shape);
                set = t->getIFS();
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, GLuint(skin.getTextureID()));
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, 0, t->getTextureCoordArray()->data());
            } else {
                set = static_cast<const zv_IndexFaceSet*>(shape);
                glDisable(GL_TEXTURE_2D);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            glPushMatrix();
            const zv_Vector p = m->getPosition();
            glTranslated(p.x, p.y, p.z);
            glVertexPointer(3, GL_FLOAT, 0, set->getPosArray().data());
            glNormalPointer(GL_FLOAT, 0, set->getVertexNormalArray().data());
            // Assumes every face is a triangle with three packed 32-bit indices: 2,000 faces give
            // 6,000 indices per object.
            glDrawElements(GL_TRIANGLES, 3 * set->getFaceSize(), GL_UNSIGNED_INT,
                           set->getIndexArray().data());
            glPopMatrix();
        }
        glFinish();
    }
};

World& world()
{
    static World w;
    return w;
}

void EngineFrame(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.engine.drawScene(false);
        glFinish();
    }
    // Sum of getFaceSize over all 80 models, counted while loading.
    state.counters["faces"] = w.faces;
}
BENCHMARK(EngineFrame)->Unit(benchmark::kMillisecond);

void BareLoop(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        w.bareFrame();
    state.counters["faces"] = w.faces;
}
BENCHMARK(BareLoop)->Unit(benchmark::kMillisecond);

void HoverPick(benchmark::State& state)
{
    World& w = world();
    zv_PickData data;
    for (auto _ : state) {
        // The same zv_PickData is reused each iteration; the reported hits are the size left by
        // the last pick.
        w.engine.pick(&data, 5, w.pickX, w.pickY);
        benchmark::DoNotOptimize(data.getSize());
    }
    state.counters["hits"] = data.getSize();
}
BENCHMARK(HoverPick)->Unit(benchmark::kMillisecond);

// Window hooks for the Direct3D-style engine that do nothing, since the world's OSMesa context is
// already current and there is no window to present to.
class OffscreenWindow : public zv_D3DWindow
{
public:
    void makeCurrent() override {}
    void getClientSize(int* w, int* h) override
    {
        *w = kWidth;
        *h = kHeight;
    }
    void present() override {}
};

// A Direct3D-style engine with its device on the world's context.
struct D3DView
{
    OffscreenWindow window;
    zv_D3DGraphicsEngine engine;
    // init must precede initDevice; any result other than D3D_OK ends the process.
    explicit D3DView(zv_Scene* scene)
    {
        engine.init(kWidth, kHeight);
        if (engine.initDevice(&window, false) != D3D_OK) {
            std::fprintf(stderr, "no Direct3D-style device\n");
            std::exit(1);
        }
        engine.setDefaultRenderState();
        engine.setScene(scene);
    }
};

void D3DEngineFrame(benchmark::State& state)
{
    World& w = world();
    // Built once per run, outside the timed loop, on the world's own scene.
    D3DView view(&w.scene);
    for (auto _ : state) {
        view.engine.drawScene(false);
        glFinish();
    }
    state.counters["faces"] = w.faces;
}
BENCHMARK(D3DEngineFrame)->Unit(benchmark::kMillisecond);

void GridFrame(benchmark::State& state)
{
    // Called only so the OSMesa context is created and current.
    world();
    const int lines = static_cast<int>(state.range(1));
    zv_Line grid;
    for (int i = 0; i < lines; ++i) {
        // Even i draws a line along z at x = t, odd i a line along x at z = t; for 102 lines,
        // lines / 4 = 25 and i / 2 runs 0 to 50, so t steps by 10 from -250 to 250, 51 lines each
        // way.
        const double t = 10.0 * (i / 2 - lines / 4);
        if (i % 2 == 0)
            grid.pushLine(zv_Vector(t, 0.0, -250.0), zv_Vector(t, 0.0, 250.0));
        else
            grid.pushLine(zv_Vector(250.0, 0.0, t), zv_Vector(-250.0, 0.0, t));
    }
    zv_Model model(&grid);
    model.setDrawMode(zv_DrawLines);
    model.setLineWidth(1.0);
    model.glMoveTo(0, -30, -300);
    zv_Scene scene;
    scene.addModel(&model);
    // range(0) selects the engine (0 OpenGL, 1 Direct3D-style); engine setup stays outside the
    // timed loop.
    if (state.range(0) == 0) {
        zv_GraphicsEngine engine;
        engine.init(kWidth, kHeight);
        engine.setDefaultRenderState();
        engine.setScene(&scene);
        for (auto _ : state) {
            engine.drawScene(false);
            glFinish();
        }
    } else {
        D3DView view(&scene);
        for (auto _ : state) {
            view.engine.drawScene(false);
            glFinish();
        }
    }
    state.counters["lines"] = lines;
}
// Six runs: each engine with 102, 408 and 1,632 lines.
BENCHMARK(GridFrame)->ArgsProduct({{0, 1}, {102, 408, 1632}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
