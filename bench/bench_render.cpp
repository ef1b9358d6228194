// Frame time of the OpenGL draw engine beside a bare glDrawElements loop of the same
// triangles in the same context, and the time of one hover pick.
//
// Eight Metasequoia characters are generated (four textured, four untextured), each of
// ten objects of 2,000 triangles (20,000 faces a character), read through the Metasequoia
// front the application uses and shown smooth-shaded and lit in an offscreen OSMesa
// context of the application's view size (704 x 672). The runs:
//   EngineFrame   zv_GraphicsEngine::drawScene over the 80 models, then glFinish
//   BareLoop      per object: push, translate, client arrays, one glDrawElements, pop;
//                 textured objects with their texture bound; then glFinish. It sets every
//                 state it draws with itself (viewport, projection, light, material, depth
//                 test, culling; the values read once from the engine's first frame), so its
//                 time does not depend on which run came first; before timing it checks that
//                 it covers the same pixels as the engine's frame (counter "mismatched")
//   HoverPick     zv_GraphicsEngine::pick with a 5-pixel square over one character
//   D3DEngineFrame  the same scene through the Direct3D-style engine
//   GridFrame/<engine>/<n>  a line solid of n lines (the floor grid has 102), drawn
//                 by the OpenGL (0) or Direct3D-style (1) engine: one call a line there
// The engine frame is printed beside the bare loop at the end, by the CPU time of the whole
// process (Mesa's drawing threads included; on a shared machine wall-clock time is noise).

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

#include "zv_bench_main.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 672;
constexpr int kObjects = 10;
constexpr int kStacks = 25;
constexpr int kSlices = 40; // 2 * 25 * 40 = 2,000 triangles an object

// One character: ten ellipsoids of triangles with UVs, placed like body parts.
std::string makeCharacter(bool textured)
{
    std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 1 {\r\n";
    text += textured ? "\t\"skin\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
                       "power(5.00) tex(\"skin.png\")\r\n"
                     : "\t\"cloth\" col(0.200 0.300 0.800 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.100) "
                       "power(10.00)\r\n";
    text += "}\r\n";
    char line[256];
    for (int o = 0; o < kObjects; ++o) {
        const double cx = (o % 3 - 1) * 5.0, cy = (o / 3) * 8.0 - 12.0, rx = 3.0, ry = 4.5, rz = 3.0;
        std::snprintf(line, sizeof line, "Object \"part%d\" {\r\n\tvertex %d {\r\n", o,
                      (kStacks + 1) * (kSlices + 1));
        text += line;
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

    World() : buffer(size_t(kWidth) * kHeight * 4)
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
            std::fprintf(stderr, "no OSMesa context\n");
            std::exit(1);
        }
        skin.create(256, 256, true);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                skin.setRGBA(x, y, ((x / 32 + y / 32) % 2) ? 230 : 120, 180, 150, 255);

        const std::string textured = makeCharacter(true);
        const std::string plain = makeCharacter(false);
        for (int c = 0; c < 8; ++c) {
            const bool isTextured = c % 2 == 0;
            const double x = (c % 4) * 30.0 - 45.0, y = (c / 4) * 50.0 - 25.0, z = -150.0;
            for (int o = 0; o < kObjects; ++o) {
                const std::string name = "part" + std::to_string(o);
                zv_Shape* shape = nullptr;
                if (isTextured) {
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
        engine.drawScene(false);
        engine.drawScene(false);
        glFinish();
        captureState();
        // Hover over the torso of the second character in the top row.
        zv_Vector s;
        engine.worldToScreen(zv_Vector(-15.0, 25.0 - 4.0, -150.0), &s);
        pickX = int(s.x);
        pickY = int(s.y);
    }
    ~World()
    {
        zv_TextureDraw::releaseAllTextures();
        models.clear();
        OSMesaDestroyContext(context);
    }

    // The state the bare loop draws with, read from the engine's frame.
    struct BareState
    {
        GLint viewport[4];
        GLfloat projection[16];
        GLfloat clear[4];
        GLfloat lightPosition[4], lightAmbient[4], lightDiffuse[4], lightSpecular[4];
        GLfloat modelAmbient[4];
    } bare{};

    void captureState()
    {
        glGetIntegerv(GL_VIEWPORT, bare.viewport);
        glGetFloatv(GL_PROJECTION_MATRIX, bare.projection);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, bare.clear);
        // Light positions come back in eye coordinates, as set under an identity model view.
        glGetLightfv(GL_LIGHT0, GL_POSITION, bare.lightPosition);
        glGetLightfv(GL_LIGHT0, GL_AMBIENT, bare.lightAmbient);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, bare.lightDiffuse);
        glGetLightfv(GL_LIGHT0, GL_SPECULAR, bare.lightSpecular);
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, bare.modelAmbient);
    }

    // Leaves the context as a fresh one would be, so nothing of the engine's frame helps.
    static void resetState()
    {
        glViewport(0, 0, kWidth / 2, kHeight / 2);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0, 0, 0, 0);
    }

    static void sendMaterial(const zv_Material& m)
    {
        auto send = [](GLenum what, const zv_Color* c) {
            const GLfloat v[4] = {c->getR(), c->getG(), c->getB(), c->getA()};
            glMaterialfv(GL_FRONT, what, v);
        };
        send(GL_AMBIENT, m.getAmbient());
        send(GL_DIFFUSE, m.getDiffuse());
        send(GL_SPECULAR, m.getSpecular());
        send(GL_EMISSION, m.getEmission());
        glMaterialf(GL_FRONT, GL_SHININESS, m.getShininess());
    }

    // The same triangles, drawn with state the loop sets itself.
    void bareFrame()
    {
        glViewport(bare.viewport[0], bare.viewport[1], bare.viewport[2], bare.viewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(bare.projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, bare.lightPosition);
        glLightfv(GL_LIGHT0, GL_AMBIENT, bare.lightAmbient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, bare.lightDiffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, bare.lightSpecular);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, bare.modelAmbient);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        glEnable(GL_NORMALIZE);
        glShadeModel(GL_SMOOTH);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glClearColor(bare.clear[0], bare.clear[1], bare.clear[2], bare.clear[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
            sendMaterial(*m->getInheritedMaterial());
            glPushMatrix();
            const zv_Vector p = m->getPosition();
            glTranslated(p.x, p.y, p.z);
            glVertexPointer(3, GL_FLOAT, 0, set->getPosArray().data());
            glNormalPointer(GL_FLOAT, 0, set->getVertexNormalArray().data());
            glDrawElements(GL_TRIANGLES, 3 * set->getFaceSize(), GL_UNSIGNED_INT,
                           set->getIndexArray().data());
            glPopMatrix();
        }
        glFinish();
    }

    // Which pixels differ from the clear colour.
    std::vector<bool> coverage() const
    {
        std::vector<bool> covered(size_t(kWidth) * kHeight);
        const unsigned char bg[3] = {static_cast<unsigned char>(bare.clear[0] * 255.0f + 0.5f),
                                     static_cast<unsigned char>(bare.clear[1] * 255.0f + 0.5f),
                                     static_cast<unsigned char>(bare.clear[2] * 255.0f + 0.5f)};
        for (size_t i = 0; i < covered.size(); ++i) {
            const unsigned char* px = &buffer[4 * i];
            covered[i] =
                std::abs(px[0] - bg[0]) > 1 || std::abs(px[1] - bg[1]) > 1 || std::abs(px[2] - bg[2]) > 1;
        }
        return covered;
    }

    // Pixels covered by the engine's frame, and those the bare loop covers differently.
    void compareCoverage(int* covered, int* mismatched)
    {
        engine.drawScene(false);
        glFinish();
        const std::vector<bool> engineMask = coverage();
        resetState();
        bareFrame();
        const std::vector<bool> bareMask = coverage();
        *covered = 0;
        *mismatched = 0;
        for (size_t i = 0; i < engineMask.size(); ++i) {
            *covered += engineMask[i];
            *mismatched += engineMask[i] != bareMask[i];
        }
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
    state.counters["faces"] = w.faces;
}
BENCHMARK(EngineFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BareLoop(benchmark::State& state)
{
    World& w = world();
    int covered = 0, mismatched = 0;
    w.compareCoverage(&covered, &mismatched);
    // A few pixels on the silhouettes may round differently; more means different work.
    if (covered == 0 || mismatched > covered / 200) {
        state.SkipWithError("the bare loop does not cover the engine frame's pixels");
        return;
    }
    for (auto _ : state)
        w.bareFrame();
    state.counters["faces"] = w.faces;
    state.counters["covered"] = covered;
    state.counters["mismatched"] = mismatched;
}
BENCHMARK(BareLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void HoverPick(benchmark::State& state)
{
    World& w = world();
    zv_PickData data;
    for (auto _ : state) {
        w.engine.pick(&data, 5, w.pickX, w.pickY);
        benchmark::DoNotOptimize(data.getSize());
    }
    state.counters["hits"] = data.getSize();
}
BENCHMARK(HoverPick)->Unit(benchmark::kMillisecond);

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
    world();
    const int lines = static_cast<int>(state.range(1));
    zv_Line grid;
    for (int i = 0; i < lines; ++i) {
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
BENCHMARK(GridFrame)->ArgsProduct({{0, 1}, {102, 408, 1632}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    zv_ComparePair("EngineFrame/process_time", "BareLoop/process_time");
    return zv_RunBenchmarks<zv_PairReporter>(argc, argv);
}
