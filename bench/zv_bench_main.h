#pragma once
// The main of a benchmark program whose reporter adds a table of its own, and the pairing of
// a project run with its baseline run in the same process.

#include <benchmark/benchmark.h>

#include "zv_bench_temp.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>


// Runs the benchmarks the command line selects through a Reporter; 1 for an
// unknown argument.
template <class Reporter> int zv_RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// A project run and the baseline run that does the same work on the same bytes.
struct zv_BenchPair
{
    std::string project;
    std::string baseline;
    bool realTime; // compare wall-clock times (drawing threads) instead of this thread's CPU time
};

inline std::vector<zv_BenchPair>& zv_BenchPairs()
{
    static std::vector<zv_BenchPair> pairs;
    return pairs;
}

// Names a pair of runs (benchmark names as printed, without aggregate suffixes).
inline void zv_ComparePair(const std::string& project, const std::string& baseline, bool realTime = false)
{
    zv_BenchPairs().push_back({project, baseline, realTime});
}

// The console report, then per pair the project's time, the baseline's and baseline / project
// (above 1: the project is faster). With --benchmark_repetitions the medians are compared.
class zv_PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations <= 0 || run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            Times& t = times[name];
            const double n = static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    t.cpu = run.cpu_accumulated_time / n;
                    t.real = run.real_accumulated_time / n;
                    t.median = true;
                }
            } else {
                ++t.repetitions;
                if (!t.median) {
                    t.cpu = run.cpu_accumulated_time / n;
                    t.real = run.real_accumulated_time / n;
                }
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const zv_BenchPair& pair : zv_BenchPairs()) {
            const auto p = times.find(pair.project);
            const auto b = times.find(pair.baseline);
            if (p == times.end() || b == times.end())
                continue;
            if (!header) {
                std::printf("\nProject beside its baseline in this process (ratio = baseline time / project "
                            "time; above 1 the project is faster):\n");
                header = true;
            }
            const double pt = pair.realTime ? p->second.real : p->second.cpu;
            const double bt = pair.realTime ? b->second.real : b->second.cpu;
            std::printf("  %-52s %10.3f ms  beside %-48s %10.3f ms  ratio %5.2f  (%s, %d repetition%s)\n",
                        pair.project.c_str(), pt * 1e3, pair.baseline.c_str(), bt * 1e3,
                        pt > 0 ? bt / pt : 0.0, pair.realTime ? "wall clock" : "CPU time",
                        p->second.repetitions, p->second.repetitions == 1 ? "" : "s");
        }
    }

private:
    struct Times
    {
        double cpu = 0;
        double real = 0;
        int repetitions = 0;
        bool median = false;
    };
    std::map<std::string, Times> times;
};
