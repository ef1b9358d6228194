// The application at rest: starts the real PantomoApp, loads a number of generated characters
// (20,000 quadrangles each, like bench_picking's) into slots 0.., then runs real loop turns
// with the real clock and no input for a number of seconds, and prints the CPU time the
// process used in that time (all its threads, Mesa's drawing threads included) as a share of
// one core. Needs an X display (run under xvfb-run).
//
//   idle_load [characters (0..8, default 8)] [seconds (default 10)]

#include "pantomo_app.h"
#include "zv_bench_temp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const double kPi = 3.14159265358979323846;

// A character of `objects` spheres sharing 20,000 quadrangles.
void writeCharacter(const std::string& name, int objects)
{
    std::ofstream out(name, std::ios::binary);
    out << "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    const int faces = 20000 / objects;
    const int rings = std::max(2, static_cast<int>(std::sqrt(faces / 2.0)));
    const int segments = std::max(3, faces / rings);
    for (int o = 0; o < objects; ++o) {
        const double cx = (o % 2) * 3.0 - 1.5, cy = 2.0 + (o / 2) * 3.0, r = 1.5;
        out << "Object \"part" << o << "\" {\r\n\tvertex " << (rings + 1) * segments << " {\r\n";
        for (int i = 0; i <= rings; ++i) {
            const double t = kPi * i / rings;
            for (int j = 0; j < segments; ++j) {
                const double p = 2.0 * kPi * j / segments;
                out << "\t\t" << cx + r * std::sin(t) * std::cos(p) << " " << cy + r * std::cos(t) << " "
                    << r * std::sin(t) * std::sin(p) << "\r\n";
            }
        }
        out << "\t}\r\n\tface " << rings * segments << " {\r\n";
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                const int a = i * segments + j, b = i * segments + (j + 1) % segments;
                out << "\t\t4 V(" << a << " " << b << " " << b + segments << " " << a + segments << ")\r\n";
            }
        out << "\t}\r\n}\r\n";
    }
    out << "Eof\r\n";
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const int characters = argc > 1 ? std::clamp(std::atoi(argv[1]), 0, 8) : 8;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;

    zv_BenchTempDir temp("idle");
    for (const char* file : {"zvp_camera.dat", "camera.png"})
        std::filesystem::copy_file(std::string(ZV_APP_DATA_DIR) + "/" + file, temp.path(file));
    if (chdir(temp.folder().c_str()) != 0)
        return 1;

    auto app = std::make_unique<PantomoApp>(openGLEdition());
    app->startUp();
    for (int i = 0; i < 500 && !app->view->getDrawStatus(); ++i)
        app->turn();
    if (characters > 0) {
        writeCharacter("c.mqo", 10);
        for (int s = 0; s < characters; ++s) {
            CharacterSlot& slot = app->slots[s];
            if (!slot.loadMQO("c.mqo"))
                return 1;
            for (int i = 0; i < slot.getObjectCount(); ++i) {
                const double x = (i % 2) * 3.0 - 1.5 + (s - 3.5) * 8.0, y = 2.0 + (i / 2) * 3.0;
                slot.getJointModel(i)->glMoveTo(x, y, 0.0);
                slot.getBodyModel(i)->glMoveTo((s - 3.5) * 8.0, 0.0, 0.0);
            }
            app->panel->selectedSlot = s;
            app->turn();
        }
        app->panel->selectedSlot = 0;
    }
    // Let the scene settle, then measure.
    for (int i = 0; i < 30; ++i)
        app->turn();

#ifdef ZV_IDLE_DRAW_COUNT
    const int drawsBefore = app->view->getDrawCount();
#endif
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    long turns = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        if (!app->turn())
            break;
        ++turns;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("%d characters at rest: %ld turns in %.1f s (%.1f a second), CPU %.2f s = %.1f%% of a core\n",
                characters, turns, wall, turns / wall, cpu, 100.0 * cpu / wall);
#ifdef ZV_IDLE_DRAW_COUNT
    std::printf("frames drawn: %d\n", app->view->getDrawCount() - drawsBefore);
#endif
    app.reset();
    return 0;
}
