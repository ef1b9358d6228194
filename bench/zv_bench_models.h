#pragma once
// Model files and reads that the reader benchmarks share: the project's reads of DirectX .x
// (every mesh of the file, as assimp reads them all) and BVH, assimp's in-process import of
// the same file, and generated ASCII STL and DXF files.

#include "zv_bvh_motion.h"
#include "zv_index_face_set.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

inline bool zv_BenchFileExists(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

inline void zv_BenchWriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The instance names of the Mesh templates of a text .x file ("" for an unnamed mesh).
inline std::vector<std::string> zv_BenchXMeshNames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first;
        if (first != "Mesh")
            continue;
        words >> second;
        names.push_back(second == "{" ? "" : second);
    }
    if (names.empty())
        names.push_back("");
    return names;
}

// Reads every mesh of a .x file into index face sets of its own, as assimp's importer does.
inline void zv_BenchReadX(benchmark::State& state, const std::string& path)
{
    if (!zv_BenchFileExists(path)) {
        state.SkipWithError("sample file not found");
        return;
    }
    const std::vector<std::string> meshes = zv_BenchXMeshNames(path);
    for (auto _ : state) {
        for (const std::string& mesh : meshes) {
            zv_IndexFaceSet set;
            if (!set.readD3DXFile(path, mesh, true)) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(set.getPosSize());
        }
    }
    state.counters["meshes"] = static_cast<double>(meshes.size());
}

inline void zv_BenchReadBVH(benchmark::State& state, const std::string& path)
{
    if (!zv_BenchFileExists(path)) {
        state.SkipWithError("sample file not found");
        return;
    }
    for (auto _ : state) {
        zv_BVHMotion motion;
        if (!motion.readBVHFile(path)) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(motion.getFrameLength());
    }
}

// Assimp::Importer::ReadFile with the given post-processing flags. Each read gets a fresh
// importer, made and destroyed outside the timing (a reused importer refuses a second BVH).
inline void zv_BenchAssimp(benchmark::State& state, const std::string& path, unsigned flags)
{
    if (!zv_BenchFileExists(path)) {
        state.SkipWithError("sample file not found");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto importer = std::make_unique<Assimp::Importer>();
        state.ResumeTiming();
        const aiScene* scene = importer->ReadFile(path, flags);
        if (!scene) {
            state.SkipWithError("assimp refused the file");
            return;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
        importer->FreeScene();
        state.PauseTiming();
        importer.reset();
        state.ResumeTiming();
    }
}

// An ASCII STL of a grid of quads, two facets each, facets in all.
inline std::string zv_BenchSTLGrid(int facets)
{
    int side = 1;
    while (2 * side * side < facets)
        side++;
    std::string t = "solid grid\n";
    char line[160];
    int written = 0;
    for (int y = 0; y < side && written < facets; y++)
        for (int x = 0; x < side && written < facets; x++)
            for (int k = 0; k < 2 && written < facets; k++, written++) {
                const double c[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
                t += "  facet normal 0.000000e+00 0.000000e+00 1.000000e+00\n    outer loop\n";
                for (const auto& v : c[k]) {
                    std::snprintf(line, sizeof line, "      vertex %e %e %e\n", (x + v[0]) * 0.125,
                                  (y + v[1]) * 0.125, 0.01 * ((x + y) % 7));
                    t += line;
                }
                t += "    endloop\n  endfacet\n";
            }
    t += "endsolid grid\n";
    return t;
}

// A DXF of quads entities 3DFACE (a wavy grid, four corners each) in an ENTITIES section.
inline std::string zv_BenchDXFGrid(int quads)
{
    int side = 1;
    while (side * side < quads)
        side++;
    std::string t = "  0\nSECTION\n  2\nENTITIES\n";
    char line[64];
    auto height = [](int x, int y) { return std::sin(x * 0.1) * std::cos(y * 0.07); };
    int written = 0;
    for (int y = 0; y < side && written < quads; y++)
        for (int x = 0; x < side && written < quads; x++, written++) {
            t += "  0\n3DFACE\n  8\n0\n";
            const int corner[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int i = 0; i < 4; i++) {
                std::snprintf(line, sizeof line, " 1%d\n%.6f\n 2%d\n%.6f\n 3%d\n%.6f\n", i,
                              corner[i][0] * 0.5, i, corner[i][1] * 0.5, i,
                              height(corner[i][0], corner[i][1]));
                t += line;
            }
        }
    t += "  0\nENDSEC\n  0\nEOF\n";
    return t;
}
