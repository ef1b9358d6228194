// Model readers beside assimp's importers in the same process, on the same file, doing the
// same work (Assimp::Importer::ReadFile, the importer made once).
//
// Runs (each project run is printed beside its baseline at the end):
//   STL/merged/<file>     zv_IndexFaceSet::readSTLFile with vertex merging
//   Assimp/join/<file>    ReadFile with aiProcess_JoinIdenticalVertices
//   STL/unmerged/<file>   readSTLFile without merging
//   Assimp/none/<file>    ReadFile without post-processing
//   DXF/merged, DXF/unmerged: readDXFFile with and without merging, beside the same two (the
//                         sample mixes triangles and quadrangles, which an index face set
//                         refuses: its faces go to a target that keeps the lists)
//   X/<file>              every mesh of the file into an index face set (assimp reads them all)
//   BVH/<file>            zv_BVHMotion::readBVHFile
//   SMF, VRML, SRF, HRC, RDS: the project's reader alone where assimp has no reader (asked of
//   the importer at start-up and printed)
//   STLGrid/<facets>      generated grids of growing size, to show linear growth
// Files: the largest public samples (../shared/fixtures) and generated files in the system's
// temporary folder, removed at the end.

#include "zv_bench_main.h"
#include "zv_bench_models.h"
#include "zv_dxf_parser.h"
#include "zv_srf_parser.h"
#include "zv_stub_target.h"

#include <functional>
#include <memory>

namespace {

std::string fixture(const std::string& name)
{
    return std::string(ZV_FIXTURES_DIR) + "/" + name;
}

// A target that takes any faces (SRF mixes triangles and quadrangles; only solids take it).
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
    if (!zv_BenchFileExists(path)) {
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

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void registerPair(const std::string& project, const std::string& baseline,
                  const std::function<void(benchmark::State&)>& projectRun,
                  const std::function<void(benchmark::State&)>& baselineRun)
{
    benchmark::RegisterBenchmark(project.c_str(), projectRun)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(baseline.c_str(), baselineRun)->Unit(benchmark::kMillisecond);
    zv_ComparePair(project, baseline);
}

void registerSTL(const std::string& path)
{
    const std::string name = baseName(path);
    for (bool merge : {true, false}) {
        registerPair(
            std::string("STL/") + (merge ? "merged/" : "unmerged/") + name,
            std::string("Assimp/") + (merge ? "join/" : "none/") + name,
            [path, merge](benchmark::State& state) {
                readLoop(state, path, [&] {
                    zv_IndexFaceSet set;
                    return set.readSTLFile(path, merge, 0.0);
                });
            },
            [path, merge](benchmark::State& state) {
                zv_BenchAssimp(state, path, merge ? aiProcess_JoinIdenticalVertices : 0u);
            });
    }
}

// A target that keeps copies of the lists a reader hands it, for files whose faces an index
// face set does not take (triangles and quadrangles mixed).
class KeepingTarget : public zv_test::StubTarget
{
public:
    bool buildFromFaceData(const std::vector<zv_Vector>* p, const std::vector<std::vector<int>>* f,
                           const std::vector<int>*, int) override
    {
        positions = *p;
        faces = *f;
        return true;
    }
    void clearData() override {}
    std::vector<zv_Vector> positions;
    std::vector<std::vector<int>> faces;
};

// keep: into a KeepingTarget instead of an index face set.
void registerDXF(const std::string& path, bool keep)
{
    const std::string name = baseName(path);
    for (bool merge : {true, false}) {
        registerPair(
            std::string("DXF/") + (merge ? "merged/" : "unmerged/") + name,
            std::string("Assimp/") + (merge ? "join/" : "none/") + name,
            [path, merge, keep](benchmark::State& state) {
                readLoop(state, path, [&] {
                    if (keep) {
                        KeepingTarget target;
                        zv_DXFParser reader;
                        reader.setMeshData(&target);
                        return reader.readDXFFile(path, merge);
                    }
                    zv_IndexFaceSet set;
                    return set.readDXFFile(path, merge);
                });
            },
            [path, merge](benchmark::State& state) {
                zv_BenchAssimp(state, path, merge ? aiProcess_JoinIdenticalVertices : 0u);
            });
    }
}

// Formats assimp may lack: asked of the importer, so the note says what this build answers.
void registerAlone(const char* format, const char* extension, const std::string& path,
                   const std::function<bool()>& read)
{
    Assimp::Importer importer;
    if (importer.IsExtensionSupported(extension)) {
        registerPair(
            std::string(format) + "/" + baseName(path), "Assimp/none/" + baseName(path),
            [path, read](benchmark::State& state) { readLoop(state, path, read); },
            [path](benchmark::State& state) { zv_BenchAssimp(state, path, 0u); });
        return;
    }
    std::printf("assimp has no reader for %s (%s): %s/%s runs without a baseline\n", format, extension,
                format, baseName(path).c_str());
    benchmark::RegisterBenchmark((std::string(format) + "/" + baseName(path)).c_str(),
                                 [path, read](benchmark::State& state) { readLoop(state, path, read); })
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    zv_BenchTempDir temp("readers");
    const std::string stlGrid = temp.path("grid_65536.stl");
    zv_BenchWriteFile(stlGrid, zv_BenchSTLGrid(65536));
    const std::string dxfGrid = temp.path("grid_32768.dxf");
    zv_BenchWriteFile(dxfGrid, zv_BenchDXFGrid(32768));

    registerSTL(fixture("stl/jburkardt/teapot.stl"));
    registerSTL(stlGrid);
    registerDXF(fixture("dxf/ezdxf/3dface.dxf"), true);
    registerDXF(dxfGrid, false);
    for (const char* f : {"x/assimp/anim_test.x", "x/assimp/BCN_Epileptic.X", "x/assimp/Testwuson.X"}) {
        const std::string path = fixture(f);
        registerPair(
            "X/" + baseName(path), "Assimp/none/" + baseName(path),
            [path](benchmark::State& state) { zv_BenchReadX(state, path); },
            [path](benchmark::State& state) { zv_BenchAssimp(state, path, 0u); });
    }
    for (const char* f : {"bvh/assimp/01_01.bvh", "bvh/pymo/AV_8Walk_Meredith_HVHA_Rep1.bvh"}) {
        const std::string path = fixture(f);
        registerPair(
            "BVH/" + baseName(path), "Assimp/none/" + baseName(path),
            [path](benchmark::State& state) { zv_BenchReadBVH(state, path); },
            [path](benchmark::State& state) { zv_BenchAssimp(state, path, 0u); });
    }

    const std::string smf = fixture("smf/jburkardt/cow.smf");
    registerAlone("SMF", ".smf", smf, [smf] {
        zv_IndexFaceSet set;
        return set.readSMFFile(smf);
    });
    const std::string wrl = fixture("wrl/assimp/Wuson.wrl");
    registerAlone("VRML", ".wrl", wrl, [wrl] {
        zv_IndexFaceSet set;
        return set.readVRMLFile(wrl, true, true);
    });
    const std::string srf = fixture("srf/ysflight/fueltruck_white.srf");
    registerAlone("SRF", ".srf", srf, [srf] {
        CountingTarget target;
        zv_SRFParser reader;
        reader.setMeshData(&target);
        return reader.readSRFFile(srf);
    });
    std::printf("assimp has no reader for HRC (.hrc) or RDS (.rds); no public sample of either, so "
                "neither is timed here\n");

    for (int facets : {4096, 16384, 65536, 262144}) {
        const std::string path = temp.path("growth_" + std::to_string(facets) + ".stl");
        zv_BenchWriteFile(path, zv_BenchSTLGrid(facets));
        benchmark::RegisterBenchmark(("STLGrid/" + std::to_string(facets)).c_str(),
                                     [path, facets](benchmark::State& state) {
                                         readLoop(state, path, [&] {
                                             zv_IndexFaceSet set;
                                             return set.readSTLFile(path, true, 0.0);
                                         });
                                         state.counters["facets/s"] = benchmark::Counter(
                                             static_cast<double>(state.iterations()) * facets,
                                             benchmark::Counter::kIsRate);
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    return zv_RunBenchmarks<zv_PairReporter>(argc, argv);
}
