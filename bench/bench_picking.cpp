// Hover picking with eight characters in the scene: each character has a
// number of objects (sphere bodies sharing 20,000 quadrangles per character and a
// joint marker per object), spread over the floor. The current slot's character is picked at
// mouse positions sweeping the view: whole character in one selection pass,
// or one pass per object; and whole loop turns while the mouse moves.
#include "app_seams.h"
#include "pantomo_app.h"
#include "zv_bench_character.h"
#include "zv_bench_main.h"
#include "zv_platform_time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct MouseSeams : public AppSeams
{
    int x = 0, y = 0;
    void mousePosition(zv_Window*, int* px, int* py, bool) override
    {
        *px = x;
        *py = y;
    }
    bool mouseButton(zv_Window*, int, bool) override { return false; }
    bool specialKey(zv_Window*, int, bool) override { return false; }
    bool charKey(zv_Window*, char, bool) override { return false; }
    bool keyHeld(int) override { return false; }
};

struct World
{
    zv_BenchTempDir temp{"picking"}; // the working folder; removed last
    MouseSeams seams;
    uint32_t now = 1000;
    std::unique_ptr<PantomoApp> app;
    int objects = 0;

    World()
    {
        setAppSeams(&seams);
        // Turns do not wait for the frame slot.
        zv_SetClock([this] { return now; }, [this](unsigned ms) { now += ms; });
        for (const char* file : {"zvp_camera.dat", "camera.png"})
            std::filesystem::copy_file(std::string(ZV_APP_DATA_DIR) + "/" + file, temp.path(file));
        if (chdir(temp.folder().c_str()) != 0)
            std::abort();
        app.reset(new PantomoApp(openGLEdition()));
        app->startUp();
        for (int i = 0; i < 500 && !app->view->getDrawStatus(); ++i)
            app->turn();
    }
    // Eight characters of n objects; slot 0 current.
    void load(int n)
    {
        if (n == objects)
            return;
        objects = n;
        const std::string name = "c" + std::to_string(n) + ".mqo";
        zv_BenchWriteCharacter(name, n);
        for (int s = 0; s < 8; ++s) {
            CharacterSlot& slot = app->slots[s];
            slot.removeFromScene(&app->scene);
            if (!slot.loadMQO(name))
                std::abort();
            for (int i = 0; i < slot.getObjectCount(); ++i) {
                // Joints on the parts, characters side by side.
                const double x = (i % 2) * 3.0 - 1.5 + (s - 3.5) * 8.0, y = 2.0 + (i / 2) * 3.0;
                slot.getJointModel(i)->glMoveTo(x, y, 0.0);
                slot.getBodyModel(i)->glMoveTo((s - 3.5) * 8.0, 0.0, 0.0);
            }
            app->panel->selectedSlot = s;
            app->turn();
        }
        app->panel->selectedSlot = 0;
        app->turn();
        app->turn();
    }
};

World& world()
{
    static World w;
    return w;
}

void countFaces(benchmark::State& state)
{
    int rings = 0, segments = 0;
    zv_BenchSphereDivisions(static_cast<int>(state.range(0)), &rings, &segments);
    state.counters["faces/character"] = static_cast<double>(state.range(0) * rings * segments);
}

// Mouse positions sweeping the left part of the view, where character 0 stands.
void moveMouse(PantomoApp& app, long step)
{
    app.picking.mouseX = 60 + static_cast<int>((step * 7) % 300);
    app.picking.mouseY = 80 + static_cast<int>((step * 13) % 520);
}

void BM_HoverPickWholeCharacter(benchmark::State& state)
{
    World& w = world();
    w.load(static_cast<int>(state.range(0)));
    long step = 0, hits = 0;
    for (auto _ : state) {
        moveMouse(*w.app, step++);
        w.app->hoverPickWholeCharacter();
        hits += w.app->picking.hoveredObject >= 0;
    }
    state.counters["hit%"] = 100.0 * hits / std::max(1L, step);
    countFaces(state);
}

void BM_HoverPickPerObject(benchmark::State& state)
{
    World& w = world();
    w.load(static_cast<int>(state.range(0)));
    long step = 0, hits = 0;
    for (auto _ : state) {
        moveMouse(*w.app, step++);
        w.app->hoverPick();
        hits += w.app->picking.hoveredObject >= 0;
    }
    state.counters["hit%"] = 100.0 * hits / std::max(1L, step);
    countFaces(state);
}

// The mouse over the joints of character 0 in turn: every pick hits.
template <bool whole> void BM_HoverPickOverJoints(benchmark::State& state)
{
    World& w = world();
    w.load(static_cast<int>(state.range(0)));
    CharacterSlot& slot = w.app->slots[0];
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        zv_HVector p = slot.getJointModel(i)->getWorldPosition();
        zv_Vector s;
        if (w.app->view->worldToScreen(zv_Vector(p.x, p.y, p.z), &s))
            points.emplace_back(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    size_t step = 0;
    long hits = 0;
    for (auto _ : state) {
        const auto& p = points[step++ % points.size()];
        w.app->picking.mouseX = p.first;
        w.app->picking.mouseY = p.second;
        if (whole)
            w.app->hoverPickWholeCharacter();
        else
            w.app->hoverPick();
        hits += w.app->picking.hoveredObject >= 0;
    }
    state.counters["hit%"] = 100.0 * hits / std::max<double>(1.0, static_cast<double>(step));
    countFaces(state);
}

// A whole loop turn (drawing included) with the mouse moving in every turn.
void BM_TurnWithMouseMoving(benchmark::State& state)
{
    World& w = world();
    w.load(static_cast<int>(state.range(0)));
    long step = 0;
    for (auto _ : state) {
        w.seams.x = 60 + static_cast<int>((step * 7) % 300);
        w.seams.y = 80 + static_cast<int>((step * 13) % 520);
        ++step;
        w.now += 17;
        w.app->turn();
    }
}

// The same turns with the mouse at rest: no hover pick.
void BM_TurnWithMouseResting(benchmark::State& state)
{
    World& w = world();
    w.load(static_cast<int>(state.range(0)));
    w.seams.x = 200;
    w.seams.y = 300;
    for (auto _ : state) {
        w.now += 17;
        w.app->turn();
    }
}

BENCHMARK(BM_HoverPickWholeCharacter)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverPickPerObject)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HoverPickOverJoints, true)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HoverPickOverJoints, false)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnWithMouseMoving)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnWithMouseResting)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
