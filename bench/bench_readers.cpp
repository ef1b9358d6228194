// Model readers beside assimp (the Debian assimp-utils command) on the same files.
//
// Runs:
//   Read<format>/<file>   the reader into an index face set (SRF: into a recording target,
//                         since only solids take it), on the largest public sample of the format
//   Assimp/<file>         `assimp info <file>` in a child process, output discarded; it loads
//                         the file and prints statistics, so it includes process start-up
//   AssimpStartUp         `assimp version`: the start-up share of the runs above
//   ReadSTLGrid/<facets>  a generated ASCII STL of a growing triangle grid, merged, to show that
//                         reading time grows linearly with the facet count
//   AssimpGrid/<facets>   assimp on the same generated files
// The public samples are looked for in ../shared/fixtures beside the project (ZV_FIXTURES_DIR).

#include "zv_dxf_parser.h"
#include "zv_index_face_set.h"
#include "zv_parser_data.h"
#include "zv_srf_parser.h"
#include "zv_stub_target.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string fixture(const std::string& name)
{
    return std::string(ZV_FIXTURES_DIR) + "/" + name;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

// Runs assimp with the arguments, output to /dev/null; false when it cannot run or fails.
bool runAssimp(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = "assimp";
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawnp(&pid, "assimp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A target that takes any faces (SRF mixes triangles and quadrangles).
class CountingTarget : public zv_test::StubTarget
{
public:
    bool buildFromFaceData(const std::vector<zv_Vector>*, const std::vector<std::vector<int>>* f,
                           const std::vector<int>*, int) override
    {
        faces = f->size();
        return true;
    }
    void clearData() override {}
    size_t faces = 0;
};

void readLoop(benchmark::State& state, const std::string& path, const std::function<bool()>& read)
{
    if (!exists(path)) {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    for (auto _ : state) {
        if (!read()) {
            state.SkipWithError("read failed");
            return;
        }
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    state.SetBytesProcessed(state.iterations() * std::ftell(f));
    std::fclose(f);
}

void assimpLoop(benchmark::State& state, const std::string& path)
{
    if (!exists(path)) {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    for (auto _ : state) {
        if (!runAssimp({"info", path})) {
            state.SkipWithError("assimp failed or is not installed");
            return;
        }
    }
}

// An ASCII STL of a side x side grid of quads, two facets each.
std::map<int, std::string> gridFiles;

std::string gridFile(int facets)
{
    std::map<int, std::string>& made = gridFiles;
    auto it = made.find(facets);
    if (it != made.end())
        return it->second;
    const std::string path =
        "/tmp/zv_bench_grid_" + std::to_string(getpid()) + "_" + std::to_string(facets) + ".stl";
    FILE* f = std::fopen(path.c_str(), "w");
    int side = 1;
    while (2 * side * side < facets)
        side++;
    std::fprintf(f, "solid grid\n");
    int written = 0;
    for (int y = 0; y < side && written < facets; y++)
        for (int x = 0; x < side && written < facets; x++)
            for (int t = 0; t < 2 && written < facets; t++, written++) {
                const double c[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
                std::fprintf(f, "  facet normal 0 0 1\n    outer loop\n");
                for (const auto& v : c[t])
                    std::fprintf(f, "      vertex %.6f %.6f %.6f\n", (x + v[0]) * 0.125, (y + v[1]) * 0.125,
                                 0.01 * ((x + y) % 7));
                std::fprintf(f, "    endloop\n  endfacet\n");
            }
    std::fprintf(f, "endsolid grid\n");
    std::fclose(f);
    made[facets] = path;
    return path;
}

void removeGrids()
{
    for (const auto& entry : gridFiles)
        std::remove(entry.second.c_str());
}

const char* const kSTL = "stl/jburkardt/teapot.stl";
const char* const kDXF = "dxf/ezdxf/3dface.dxf";
const char* const kSMF = "smf/jburkardt/cow.smf";
const char* const kVRML = "wrl/assimp/Wuson.wrl";
const char* const kSRF = "srf/ysflight/fueltruck_white.srf";

void BM_ReadSTL(benchmark::State& state)
{
    const std::string path = fixture(kSTL);
    zv_IndexFaceSet set;
    readLoop(state, path, [&] { return set.readSTLFile(path, true, 0.0); });
}
BENCHMARK(BM_ReadSTL)->Name(std::string("ReadSTL/") + kSTL)->Unit(benchmark::kMillisecond);

void BM_AssimpSTL(benchmark::State& state)
{
    assimpLoop(state, fixture(kSTL));
}
BENCHMARK(BM_AssimpSTL)->Name(std::string("Assimp/") + kSTL)->Unit(benchmark::kMillisecond);

void BM_ReadDXF(benchmark::State& state)
{
    const std::string path = fixture(kDXF);
    CountingTarget target;
    readLoop(state, path, [&] {
        zv_DXFParser reader;
        reader.setMeshData(&target);
        return reader.readDXFFile(path, true);
    });
}
BENCHMARK(BM_ReadDXF)->Name(std::string("ReadDXF/") + kDXF)->Unit(benchmark::kMillisecond);

void BM_AssimpDXF(benchmark::State& state)
{
    assimpLoop(state, fixture(kDXF));
}
BENCHMARK(BM_AssimpDXF)->Name(std::string("Assimp/") + kDXF)->Unit(benchmark::kMillisecond);

void BM_ReadSMF(benchmark::State& state)
{
    const std::string path = fixture(kSMF);
    zv_IndexFaceSet set;
    readLoop(state, path, [&] { return set.readSMFFile(path); });
}
BENCHMARK(BM_ReadSMF)->Name(std::string("ReadSMF/") + kSMF)->Unit(benchmark::kMillisecond);

void BM_ReadVRML(benchmark::State& state)
{
    const std::string path = fixture(kVRML);
    zv_IndexFaceSet set;
    readLoop(state, path, [&] { return set.readVRMLFile(path, true, true); });
}
BENCHMARK(BM_ReadVRML)->Name(std::string("ReadVRML/") + kVRML)->Unit(benchmark::kMillisecond);

void BM_AssimpVRML(benchmark::State& state)
{
    assimpLoop(state, fixture(kVRML));
}
BENCHMARK(BM_AssimpVRML)->Name(std::string("Assimp/") + kVRML)->Unit(benchmark::kMillisecond);

void BM_ReadSRF(benchmark::State& state)
{
    const std::string path = fixture(kSRF);
    CountingTarget target;
    readLoop(state, path, [&] {
        zv_SRFParser reader;
        reader.setMeshData(&target);
        return reader.readSRFFile(path);
    });
}
BENCHMARK(BM_ReadSRF)->Name(std::string("ReadSRF/") + kSRF)->Unit(benchmark::kMillisecond);

void BM_AssimpStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        if (!runAssimp({"version"})) {
            state.SkipWithError("assimp is not installed");
            return;
        }
    }
}
BENCHMARK(BM_AssimpStartUp)->Unit(benchmark::kMillisecond);

void BM_ReadSTLGrid(benchmark::State& state)
{
    const std::string path = gridFile(static_cast<int>(state.range(0)));
    zv_IndexFaceSet set;
    readLoop(state, path, [&] { return set.readSTLFile(path, true, 0.0); });
    state.counters["facets/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadSTLGrid)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond);

void BM_AssimpGrid(benchmark::State& state)
{
    assimpLoop(state, gridFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AssimpGrid)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeGrids();
    return 0;
}
