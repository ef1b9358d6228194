// The model tree and the chunk tree at growing sizes.
//
// Characters as the posing application keeps them: nine slots, each a character of 100
// joints (a root joint and limbs of up to ten joints) and 100 body models, one under each
// joint. For the last slot (eight characters already loaded, 1,600 models in modelTree) and
// for slot 0 (an empty tree), in the same run:
//   Load    make the 200 models, place them and link them as the character
//   Relink  link every joint to its parent again, keeping world places (the link button)
//   Clear   destroy the 200 models in slot order, root joint first
// Then the Metasequoia reader over documents of N flat chunks and N nested chunks (the deep
// ones are refused at nesting 65), whose time should grow with N and no faster. Then a
// frame's world matrices of a chain N models deep, beside a bare top-down loop of the same
// products on the same chain.
// At the end each slot operation is printed as last slot / slot 0.

#include "zv_bench_main.h"
#include "zv_index_face_set.h"
#include "zv_model.h"
#include "zv_mqo_parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kJoints = 100;
const int kSlots = 9;

// Joint 0 is the root; limbs of ten start under it, each joint under the one before.
int parentJoint(int i)
{
    return (i - 1) % 10 == 0 ? 0 : i - 1;
}

class Character
{
public:
    void load()
    {
        for (int i = 0; i < kJoints; ++i) {
            joints.emplace_back(new zv_Model());
            joints.back()->glMoveTo(0.1 * (i % 10), 1.0, -0.05 * i);
            joints.back()->glAngle(0.01 * i, 0.02, 0.0);
        }
        for (int i = 1; i < kJoints; ++i)
            joints[i]->setParent(joints[parentJoint(i)].get(), false);
        for (int i = 0; i < kJoints; ++i) {
            bodies.emplace_back(new zv_Model());
            bodies.back()->setParent(joints[i].get(), false);
        }
    }
    void relink()
    {
        for (int i = 1; i < kJoints; ++i)
            joints[i]->setParent(joints[parentJoint(i)].get(), true);
    }
    void clear()
    {
        for (auto& j : joints)
            j.reset();
        for (auto& b : bodies)
            b.reset();
        joints.clear();
        bodies.clear();
    }

private:
    std::vector<std::unique_ptr<zv_Model>> joints;
    std::vector<std::unique_ptr<zv_Model>> bodies;
};

// The slots before the measured one stay loaded for the whole benchmark.
struct Others
{
    explicit Others(int count) : slots(static_cast<size_t>(count))
    {
        for (Character& c : slots)
            c.load();
    }
    std::vector<Character> slots;
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// state.range(0): the slot measured, with that many slots loaded before it.
void BM_Load(benchmark::State& state)
{
    Others others(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Character c;
        auto start = std::chrono::steady_clock::now();
        c.load();
        state.SetIterationTime(seconds(start));
        c.clear();
    }
}
BENCHMARK(BM_Load)->Arg(0)->Arg(kSlots - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Relink(benchmark::State& state)
{
    Others others(static_cast<int>(state.range(0)));
    Character c;
    c.load();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        c.relink();
        state.SetIterationTime(seconds(start));
    }
}
BENCHMARK(BM_Relink)->Arg(0)->Arg(kSlots - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Clear(benchmark::State& state)
{
    Others others(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Character c;
        c.load();
        auto start = std::chrono::steady_clock::now();
        c.clear();
        state.SetIterationTime(seconds(start));
    }
}
BENCHMARK(BM_Clear)->Arg(0)->Arg(kSlots - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A document of `chunks` chunks, flat or each inside the one before, and a small object.
std::string chunkDocument(int chunks, bool nested)
{
    std::string text;
    if (nested) {
        for (int i = 0; i < chunks; ++i)
            text += "{\n";
        for (int i = 0; i < chunks; ++i)
            text += "}\n";
    } else {
        for (int i = 0; i < chunks; ++i)
            text += "c {\r\n}\r\n";
    }
    text += "Object \"obj\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t1 1 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n";
    return text;
}

void readChunks(benchmark::State& state, bool nested)
{
    const int chunks = static_cast<int>(state.range(0));
    const std::string text = chunkDocument(chunks, nested);
    for (auto _ : state) {
        zv_IndexFaceSet set;
        zv_MQOParser parser;
        parser.setMeshData(&set);
        const bool ok = parser.readMQOData(text.data(), text.size(), "obj", -1, 1);
        if (ok == nested)
            state.SkipWithError(nested ? "deep nesting was read" : "flat chunks were refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetComplexityN(chunks);
}

void BM_FlatChunks(benchmark::State& state)
{
    readChunks(state, false);
}
BENCHMARK(BM_FlatChunks)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_NestedChunks(benchmark::State& state)
{
    readChunks(state, true);
}
BENCHMARK(BM_NestedChunks)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// A chain of `depth` models, each under the one before, with a small move and turn each.
std::vector<std::unique_ptr<zv_Model>> modelChain(int depth)
{
    std::vector<std::unique_ptr<zv_Model>> chain;
    for (int i = 0; i < depth; ++i) {
        chain.emplace_back(new zv_Model());
        chain.back()->glMoveTo(0.001, 0, 0);
        chain.back()->glAngle(0.001, 0.002, 0);
        if (i > 0)
            chain.back()->setParent(chain[size_t(i) - 1].get(), false);
    }
    return chain;
}

// A frame's world matrices of a deep chain: the root moves, then every model's world matrix
// is asked for, as the renderers ask (deepest chains first would be no different). Its time
// should grow with the depth and no faster.
void BM_WorldMatrices(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const auto chain = modelChain(depth);
    double x = 0;
    for (auto _ : state) {
        chain[0]->glMoveTo(x += 1e-6, 0, 0);
        for (const auto& m : chain)
            benchmark::DoNotOptimize(m->getWorldMatrix().m[3]);
    }
    state.SetComplexityN(depth);
}
BENCHMARK(BM_WorldMatrices)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// Baseline for BM_WorldMatrices on the same chain: the same root move, then the world
// matrices composed top-down in a bare loop, one product per model.
void BM_WorldMatricesBare(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const auto chain = modelChain(depth);
    std::vector<zv_Matrix> world(chain.size());
    double x = 0;
    for (auto _ : state) {
        chain[0]->glMoveTo(x += 1e-6, 0, 0);
        world[0] = chain[0]->getMatrix();
        for (size_t i = 1; i < chain.size(); ++i)
            world[i] = world[i - 1] * chain[i]->getMatrix();
        benchmark::DoNotOptimize(world.back().m[3]);
    }
    state.SetComplexityN(depth);
}
BENCHMARK(BM_WorldMatricesBare)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The console report, then last slot / slot 0 for each slot operation.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nslot operation   slot 0 (ms)   last slot (ms)   last / slot 0\n");
        for (const char* op : {"BM_Load", "BM_Relink", "BM_Clear"}) {
            const std::string first = std::string(op) + "/0/manual_time";
            const std::string last = std::string(op) + "/" + std::to_string(kSlots - 1) + "/manual_time";
            if (!times.count(first) || !times.count(last))
                continue;
            std::printf("%-14s %13.3f %16.3f %15.2f\n", op + 3, times[first], times[last],
                        times[last] / times[first]);
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    return zv_RunBenchmarks<RatioReporter>(argc, argv);
}
