// DirectX text (.x) and BVH reading beside assimp's importers, on the public samples and on
// generated files of growing size.
//
//   ReadX/<file>        every mesh of the file, each through the index face set front (mesh,
//                       frames, weights, keys, rest pose), as assimp reads them all
//   AssimpX/<file>      Assimp::Importer::ReadFile on the same file (no post-processing)
//   ReadBVH/<file>      zv_BVHMotion::readBVHFile
//   AssimpBVH/<file>    ReadFile on the same file
// Each sample read is printed beside assimp's at the end. Generated files go to the system's
// temporary folder and are removed.
//   ReadXGrid/<n>       a generated skinned grid mesh of n x n vertices
//   ReadBVHFrames/<n>   a generated 24-joint motion of n frames
//   ReadBVHDeep/<n>     a chain of n nested joints, one frame
//   ReadXTemplates/<n>  a generated file of n small templates (the template tree's growth)
//   ReadXDeep/<n>       a triangle inside n nested frames
//   ReadXFan/<n>        a fan of n triangles that all share one vertex
//   ReadXFrames/<n>     n frames, each with its own skin weights and animation track

#include "zv_bench_main.h"
#include "zv_bench_models.h"

#include <assimp/cimport.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Root of the public sample files; each entry of kXFiles and kBVHFiles is joined to it with "/" in
// main, and the same relative path also ends the benchmark names.
const std::string kDir = ZV_FIXTURES_DIR;

// Each entry registers a ReadX and an AssimpX benchmark on the same file, and the two are paired
// for the closing comparison.
const char* const kXFiles[] = {"x/assimp/anim_test.x", "x/assimp/BCN_Epileptic.X", "x/assimp/Testwuson.X"};
const char* const kBVHFiles[] = {"bvh/assimp/01_01.bvh", "bvh/assimp/Boxing_Toes.bvh",
                                 "bvh/pymo/AV_8Walk_Meredith_HVHA_Rep1.bvh"};

// Function-local static, so the folder object is built on the first call and destroyed at program
// exit; main calls this first so it is built before any benchmark runs.
zv_BenchTempDir& tempDir()
{
    static zv_BenchTempDir dir("xbvh");
    return dir;
}

// Writes `text` to `name` inside the temporary folder and returns the full path. Each generated
// benchmark below removes that file itself once its reads are done.
std::string writeTemp(const std::string& name, const std::string& text)
{
    const std::string path = tempDir().path(name);
    zv_BenchWriteFile(path, text);
    return path;
}

// This wrapper and the two below have the (State&, const std::string&) shape RegisterBenchmark in
// main needs, with the path given as the extra argument.
void readX(benchmark::State& state, const std::string& path)
{
    zv_BenchReadX(state, path);
}

void readBVH(benchmark::State& state, const std::string& path)
{
    zv_BenchReadBVH(state, path);
}

// Passes 0u as the third argument, the no-post-processing read the header describes for every
// assimp row.
void readAssimp(benchmark::State& state, const std::string& path)
{
    zv_BenchAssimp(state, path, 0u);
}

// Builds a Root frame holding a Bone frame and an n x n grid mesh. The mesh has one skin-weight
// block giving every vertex 0.5 on Bone, and an animation set with three 100-key tracks on Bone.
// For n = 3 that is 9 vertices and 4 quads.
std::string gridX(int n)
{
    std::string t = "xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix {\n  "
                    "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n"
                    " Frame Bone {\n  FrameTransformMatrix {\n   "
                    "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,1.0,0.0,1.0;;\n  }\n }\n"
                    " Mesh grid {\n";
    char line[128];
    // Vertex count, then one "x;y;z;" line per vertex. Every vertex but the last ends with ",",
    // and the last adds ";" so the list closes with ";;".
    t += "  " + std::to_string(n * n) + ";\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // x and z step by 0.1 across the grid, and y is a sine of both indices, so the grid is
            // not flat.
            std::snprintf(line, sizeof line, "  %.6f;%.6f;%.6f;%s\n", x * 0.1, std::sin(x * 0.05 + y * 0.03),
                          y * 0.1, (x == n - 1 && y == n - 1) ? ";" : ",");
            t += line;
        }
    // An n x n grid has (n - 1) squared cells, one quad each.
    const int quads = (n - 1) * (n - 1);
    t += "  " + std::to_string(quads) + ";\n";
    int q = 0;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const int a = y * n + x;
            // a is the cell's lower-left vertex; a, a+1, a+n+1, a+n go round the cell. For n = 3
            // and the first cell that is 0,1,4,3. q counts the quads written, so only the last
            // quad gets the closing ";".
            std::snprintf(line, sizeof line, "  4;%d,%d,%d,%d;%s\n", a, a + 1, a + n + 1, a + n,
                          ++q == quads ? ";" : ",");
            t += line;
        }
    // Skin weights in the order the format lays them out: bone name, count, the n*n vertex
    // indices, the same number of weights, then the offset matrix.
    t += "  SkinWeights {\n   \"Bone\";\n   " + std::to_string(n * n) + ";\n";
    for (int i = 0; i < n * n; ++i)
        t += "   " + std::to_string(i) + (i + 1 == n * n ? ";\n" : ",\n");
    for (int i = 0; i < n * n; ++i)
        t += std::string("   0.5") + (i + 1 == n * n ? ";\n" : ",\n");
    t += "   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n  }\n }\n}\n";
    // The animation names Bone in braces. Each of the three key types 0, 1 and 2 gets its own
    // AnimationKey.
    t += "AnimationSet A {\n Animation {\n  { Bone }\n";
    for (int type = 0; type < 3; ++type) {
        // In the .x format key type 0 holds a four-value rotation, 1 a three-value scale and 2 a
        // three-value position, which is why the value counts differ in the key lines below.
        t += "  AnimationKey {\n   " + std::to_string(type) + ";\n   100;\n";
        for (int k = 0; k < 100; ++k) {
            // Key k is "time;count;values;;" at time k * 10, so 100 keys span times 0 to 990. Only
            // key 99 ends with ";".
            std::snprintf(line, sizeof line, "   %d;%s;;%s\n", k * 10,
                          type == 0   ? "4;1.0,0.0,0.0,0.0"
                          : type == 1 ? "3;1.0,1.0,1.0"
                                      : "3;0.0,0.5,0.0",
                          k == 99 ? ";" : ",");
            t += line;
        }
        t += "  }\n";
    }
    t += " }\n}\n";
    return t;
}

// Writes a BVH of 24 joints in one chain: the Hips root has six channels, and each of the 23
// joints below has three and opens inside the one before. The last joint holds the End Site.
std::string framesBVH(int frames)
{
    std::string t =
        "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Zrotation "
        "Xrotation Yrotation\n";
    // Joint j's header is indented by j spaces. All braces stay open until the closing loop below.
    for (int j = 1; j < 24; ++j)
        t += std::string(static_cast<size_t>(j), ' ') + "JOINT J" + std::to_string(j) + "\n" +
             std::string(static_cast<size_t>(j), ' ') +
             "{\n OFFSET 0 1.5 0\n CHANNELS 3 Zrotation Xrotation "
             "Yrotation\n";
    t += "End Site\n{\nOFFSET 0 1 0\n}\n";
    // The 24 closing braces close the 23 joints and then the root.
    for (int j = 0; j < 24; ++j)
        t += "}\n";
    // The declared frame count matches the number of value lines written after it.
    t += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.008333\n";
    char value[32];
    for (int f = 0; f < frames; ++f) {
        // 6 root channels plus 3 for each of the 23 joints gives 75 values per frame line, each a
        // sine scaled into -45..45.
        for (int c = 0; c < 6 + 23 * 3; ++c) {
            std::snprintf(value, sizeof value, "%.4f ", std::sin(f * 0.01 + c) * 45.0);
            t += value;
        }
        t += "\n";
    }
    return t;
}

// Builds one triangle mesh and n empty sibling frames, all direct children of Root, so the tree
// widens with n while its depth stays at one.
std::string templatesX(int n)
{
    std::string t = "xof 0303txt 0032\nFrame Root {\n Mesh m {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  1;\n"
                    "  3;0,1,2;;\n }\n";
    for (int i = 0; i < n; ++i)
        t += " Frame F" + std::to_string(i) + " {\n }\n";
    t += "}\n";
    return t;
}

// Nests n frames, all with the same name F, and puts the triangle inside the innermost one. The
// depth is n and the closing loop closes every level.
std::string deepX(int n)
{
    std::string t = "xof 0303txt 0032\n";
    for (int i = 0; i < n; ++i)
        t += "Frame F {\n";
    t += "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";
    for (int i = 0; i < n; ++i)
        t += "}\n";
    return t;
}

// Writes n + 2 vertices on the unit circle at i * 0.001 radians, and n triangles (0, i, i+1) for i
// = 1..n. Every triangle uses vertex 0. For n = 2 that is 4 vertices and triangles 0,1,2 and
// 0,2,3.
std::string fanX(int n)
{
    std::string t = "xof 0303txt 0032\nFrame R {\nMesh m {\n" + std::to_string(n + 2) + ";\n";
    char line[96];
    for (int i = 0; i < n + 2; ++i) {
        std::snprintf(line, sizeof line, "%.4f;%.4f;0.0;%s\n", std::cos(i * 0.001), std::sin(i * 0.001),
                      i == n + 1 ? ";" : ",");
        t += line;
    }
    t += std::to_string(n) + ";\n";
    for (int i = 1; i <= n; ++i)
        t += "3;0," + std::to_string(i) + "," + std::to_string(i + 1) + (i == n ? ";;\n" : ";,\n");
    t += "}\n}\n";
    return t;
}

// Writes n empty frames F0..F(n-1) under R, and one triangle whose mesh carries n skin-weight
// blocks. Each block gives vertex 0 weight 1.0 on one frame, with an identity offset.
std::string framesX(int n)
{
    std::string t = "xof 0303txt 0032\nFrame R {\n";
    for (int i = 0; i < n; ++i)
        t += "Frame F" + std::to_string(i) + " {\n}\n";
    t += "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n";
    for (int i = 0; i < n; ++i)
        t += "SkinWeights {\n\"F" + std::to_string(i) +
             "\";\n1;\n0;\n1.0;\n1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n";
    // Closes the mesh and frame R. Each animation then names one Fi and holds a single type-2 key
    // at time 0 with value 0,0,0.
    t += "}\n}\nAnimationSet A {\n";
    for (int i = 0; i < n; ++i)
        t += "Animation {\n{ F" + std::to_string(i) + " }\nAnimationKey {\n2;\n1;\n0;3;0,0,0;;;\n}\n}\n";
    t += "}\n";
    return t;
}

// The file is written once, before timing starts, so only the reads in readX are measured.
void BM_ReadXGrid(benchmark::State& state)
{
    const std::string path = writeTemp("grid.x", gridX(static_cast<int>(state.range(0))));
    readX(state, path);
    // Items are vertices (n squared); for n = 600 each read counts 360,000.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadXGrid)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_AssimpXGrid(benchmark::State& state)
{
    // Written under its own name so it never shares a file with the ReadX run of the same size.
    const std::string path = writeTemp("grid_a.x", gridX(static_cast<int>(state.range(0))));
    readAssimp(state, path);
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_AssimpXGrid)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_ReadBVHFrames(benchmark::State& state)
{
    const std::string path = writeTemp("frames.bvh", framesBVH(static_cast<int>(state.range(0))));
    readBVH(state, path);
    // Items are frames, so throughput reads as frames per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadBVHFrames)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// A chain of n joints, each the child of the one before, and one frame.
std::string deepBVH(int n)
{
    // Every joint has three channels, so the single frame line below carries 3n zeros.
    std::string t = "HIERARCHY\nROOT j0\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n";
    for (int i = 1; i < n; ++i)
        t +=
            "JOINT j" + std::to_string(i) + "\n{\n OFFSET 0 1 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n";
    t += "End Site\n{\n OFFSET 0 1 0\n}\n";
    for (int i = 0; i < n; ++i)
        t += "}\n";
    t += "MOTION\nFrames: 1\nFrame Time: 0.033333\n";
    for (int i = 0; i < n; ++i)
        t += "0 0 0 ";
    t += "\n";
    return t;
}

void BM_ReadBVHDeep(benchmark::State& state)
{
    const std::string path = writeTemp("deep.bvh", deepBVH(static_cast<int>(state.range(0))));
    readBVH(state, path);
    // Items are joints in the chain.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadBVHDeep)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_AssimpBVHFrames(benchmark::State& state)
{
    const std::string path = writeTemp("frames_a.bvh", framesBVH(static_cast<int>(state.range(0))));
    readAssimp(state, path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_AssimpBVHFrames)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_ReadXTemplates(benchmark::State& state)
{
    const std::string path = writeTemp("templates.x", templatesX(static_cast<int>(state.range(0))));
    readX(state, path);
    // Items are the n sibling frames.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadXTemplates)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_ReadXDeep(benchmark::State& state)
{
    const std::string path = writeTemp("deep.x", deepX(static_cast<int>(state.range(0))));
    readX(state, path);
    // Items are nesting levels.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadXDeep)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReadXFan(benchmark::State& state)
{
    const std::string path = writeTemp("fan.x", fanX(static_cast<int>(state.range(0))));
    readX(state, path);
    // Items are triangles.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadXFan)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReadXFrames(benchmark::State& state)
{
    const std::string path = writeTemp("frames.x", framesX(static_cast<int>(state.range(0))));
    readX(state, path);
    // Items are frames, each with one skin-weight block and one animation.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadXFrames)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Creates the temporary folder before registration and before any run.
    tempDir();
    for (const char* f : kXFiles) {
        const std::string path = kDir + "/" + f;
        // Registered at run time because the names come from the file list. Each run passes `path`
        // to readX.
        benchmark::RegisterBenchmark((std::string("ReadX/") + f).c_str(), readX, path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("AssimpX/") + f).c_str(), readAssimp, path)
            ->Unit(benchmark::kMillisecond);
        // The pair is matched by name, so these strings must equal the ones just registered.
        zv_ComparePair(std::string("ReadX/") + f, std::string("AssimpX/") + f);
    }
    for (const char* f : kBVHFiles) {
        const std::string path = kDir + "/" + f;
        benchmark::RegisterBenchmark((std::string("ReadBVH/") + f).c_str(), readBVH, path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("AssimpBVH/") + f).c_str(), readAssimp, path)
            ->Unit(benchmark::kMillisecond);
        zv_ComparePair(std::string("ReadBVH/") + f, std::string("AssimpBVH/") + f);
    }
    // zv_PairReporter prints the runs and then the pairs set up above.
    return zv_RunBenchmarks<zv_PairReporter>(argc, argv);
}
