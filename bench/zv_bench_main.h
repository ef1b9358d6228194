#pragma once
// The main of a benchmark program whose reporter adds a table of its own.

#include <benchmark/benchmark.h>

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
