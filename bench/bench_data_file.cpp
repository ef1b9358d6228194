// The toolkit data file (text and binary) and the STL and Metasequoia writers on grids of
// growing size: each should grow linearly with the number of faces.

#include "zv_data_access.h"
#include "zv_data_file.h"
#include "zv_database.h"
#include "zv_index_face_set.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// An n x n grid of quadrangles as 1-based face lists.
void grid(int n, std::vector<zv_Vector>* pos, std::vector<std::vector<int>>* faces)
{
    // Positions go row by row, so vertex (x, y) sits at index y * (n + 1) + x; n = 2 gives 9
    // positions, and z follows x * y % 7 so the grid is not flat.
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++)
            pos->push_back(zv_Vector(x * 0.1, y * 0.1, (x * y % 7) * 0.01));
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            // a is the 1-based index of the quad's lower-left corner and the face goes round it; n
            // = 2, x = 1, y = 1 gives a = 5 and the face {5, 6, 9, 8}.
            const int a = y * (n + 1) + x + 1;
            faces->push_back({a, a + 1, a + n + 2, a + n + 1});
        }
}

// The same grid as a store: records linked as rings, edges shared by neighbours.
void gridStore(int n, zv_DataBase* db)
{
    std::vector<zv_Vector> pos;
    std::vector<std::vector<int>> faces;
    grid(n, &pos, &faces);
    // vs keeps the vertices in grid order, so a face's 1-based index minus one picks its vertex.
    std::vector<zv_Vertex*> vs;
    for (const zv_Vector& p : pos) {
        vs.push_back(db->VNew());
        vs.back()->setPosition(p);
    }
    for (const auto& f : faces) {
        zv_Loop* l = db->LNew();
        zv_Half* ring[4];
        // Each corner gets a half that starts at that corner's vertex, belongs to loop l and is
        // the left half of a new edge from ENew.
        for (int i = 0; i < 4; i++) {
            ring[i] = db->HNew();
            ring[i]->setVertex(vs[f[i] - 1]);
            ring[i]->setParentLoop(l);
            zv_Edge* e = db->ENew();
            e->setLeftHalf(ring[i]);
            ring[i]->setParentEdge(e);
        }
        // Linking needs all four halves to exist first, so it is a second pass; (i + 1) % 4 closes
        // the ring, so the last half points back to the first.
        for (int i = 0; i < 4; i++) {
            ring[i]->setNextHalf(ring[(i + 1) % 4]);
            ring[(i + 1) % 4]->setPrevHalf(ring[i]);
        }
        l->setOneHalf(ring[0]);
    }
}

std::string tempName(const char* tag)
{
    // The process id keeps two runs of the program from writing the same file, and the tag sets
    // the extension.
    return (std::filesystem::temp_directory_path() / ("zv_bench_" + std::to_string(getpid()) + tag)).string();
}

void BM_DataFileWriteRead(benchmark::State& state)
{
    // Mode 0 writes to a .txt path and mode 1 to a .bin path; writeDataFile gets the mode as it
    // stands.
    const int mode = static_cast<int>(state.range(1));
    zv_DataBase db;
    // The store is built once, outside the timed loop, so only writing and reading back are timed.
    gridStore(static_cast<int>(state.range(0)), &db);
    const std::string path = tempName(mode == 0 ? ".txt" : ".bin");
    for (auto _ : state) {
        zv_FileOutput out;
        out.setDataBase(&db);
        out.writeDataFile(path, mode);
        // Each iteration reads into a new store, so one read does not build on the records of the
        // one before.
        zv_DataBase back;
        zv_FileInput in;
        in.setDataBase(&back);
        benchmark::DoNotOptimize(in.readDataFile(path));
    }
    std::remove(path.c_str());
    // Items are faces, range(0) squared per iteration: 512 gives 262144.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
// ArgsProduct runs every size with both modes: six runs.
BENCHMARK(BM_DataFileWriteRead)->ArgsProduct({{32, 128, 512}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_SetWriters(benchmark::State& state)
{
    std::vector<zv_Vector> pos;
    std::vector<std::vector<int>> faces;
    grid(static_cast<int>(state.range(0)), &pos, &faces);
    zv_IndexFaceSet set;
    // The set is built once; the loop times only the writers.
    set.buildFromFaceData(&pos, &faces, nullptr, 1);
    const std::string path = tempName(".out");
    for (auto _ : state) {
        // Range 1 picks the STL writer at 0 and the MQO writer otherwise; both overwrite the same
        // path on each iteration.
        benchmark::DoNotOptimize(state.range(1) == 0 ? set.writeSTLFile(path) : set.writeMQOFile(path));
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_SetWriters)->ArgsProduct({{32, 128, 512}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
