// Half-edge operators at growing sizes: each benchmark should grow linearly.

#include "zv_operation.h"
#include "zv_solid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class BenchSolid : public zv_Operation
{
public:
    BenchSolid() : store(std::make_unique<zv_DataBase>()) { setDataBase(store.get()); }

private:
    std::unique_ptr<zv_DataBase> store;
};

// A closed polygon of n vertices on a circle, through the operators.
zv_Loop* polygon(BenchSolid& s, int n)
{
    std::vector<zv_Vertex*> v;
    for (int i = 0; i < n; ++i) {
        double t = 6.283185307179586 * i / n;
        v.push_back(s.makeVertex(zv_Vector(std::cos(t), std::sin(t), 0)));
    }
    zv_Edge* e = s.makeEdge(v[1], v[0]);
    for (int i = 2; i < n; ++i) {
        zv_Half* b = e->getLeftHalf()->getVertex() == v[i - 1] ? e->getLeftHalf() : e->getRightHalf();
        zv_Half* a = b == e->getLeftHalf() ? e->getRightHalf() : e->getLeftHalf();
        e = s.makeEdge(v[i - 1], v[i], a, b);
    }
    zv_Half* a = v[n - 1]->getOneHalf();
    zv_Half* b = v[0]->getOneHalf();
    zv_Half* am = s.getHalfMate(a);
    zv_Half* bm = s.getHalfMate(b);
    s.makeEdge(v[n - 1], v[0], am, a, bm, b);
    return s.makeLoop(am);
}

// Building a polygon with the history on, undoing it whole and redoing it.
void BM_PolygonBuildUndoRedo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto s = std::make_unique<BenchSolid>();
        s->setHistoryMode(true);
        benchmark::DoNotOptimize(polygon(*s, n));
        s->undoOperation();
        s->redoOperation();
        state.PauseTiming(); // the solid is freed outside the timing
        s.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PolygonBuildUndoRedo)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

// A vertex on one edge of each of n square pillows (two loops on one ring),
// then every split undone in one step.
void BM_SplitEdgesUndo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<BenchSolid>();
        std::vector<zv_Edge*> edges;
        for (int i = 0; i < n; ++i) {
            zv_Loop* l = polygon(*s, 4);
            s->makeLoop(s->getHalfMate(l->getOneHalf()));
            edges.push_back(l->getOneHalf()->getParentEdge());
        }
        s->setHistoryMode(true);
        state.ResumeTiming();
        for (zv_Edge* e : edges)
            s->separateEdge(e);
        s->undoOperation();
        state.PauseTiming(); // the solid is freed outside the timing
        s.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SplitEdgesUndo)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

// Deleting many vertices and bringing them back under their IDs.
void BM_DeleteVerticesUndo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<BenchSolid>();
        std::vector<zv_Vertex*> vertices;
        for (int i = 0; i < n; ++i)
            vertices.push_back(s->makeVertex(zv_Vector(i, 0, 0)));
        s->setHistoryMode(true);
        state.ResumeTiming();
        for (zv_Vertex* v : vertices)
            s->DeleteVertex(v);
        s->undoOperation();
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteVerticesUndo)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

// Face-set builds of an n x n grid of quadrangles with shared edges: an open
// surface whose boundary of 4n halves is closed into one ring.
std::vector<std::vector<int>> gridFaces(int n, int first)
{
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = first + j * (n + 1) + i;
            faces.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    return faces;
}

void BM_BuildGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<zv_Vector> pos;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            pos.emplace_back(i, j, 0);
    const auto faces = gridFaces(n, 1);
    for (auto _ : state) {
        zv_Solid s;
        if (!s.buildFromFaceData(&pos, &faces, nullptr, 1))
            state.SkipWithError("build failed");
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_BuildGrid)->RangeMultiplier(4)->Range(16, 512)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
