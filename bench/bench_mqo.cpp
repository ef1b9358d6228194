// Metasequoia reading throughput beside plain fread + number scans of the same bytes.
//
// The document is generated: one textured object of about 12 MB (a grid of quads with
// material and UV items, CR LF line ends) after a short scene and material part, as a
// character made in Metasequoia looks. The runs:
//   ReadMQOFile        the index face set front the application uses (file, UV split, build)
//   ReadMQOFileNoSplit the same without UV splitting
//   ReadMQOData        the reader from memory (no file reading)
//   ReaderOnlyFile     the reader alone from the file, into a target whose build takes the
//                      faces and keeps nothing (the work the scans are the yardstick of)
//   ReaderOnlyData     the same from memory
//   FreadStrtodScan    fread of the whole file, then strtod over every byte position
//   FreadFromCharsScan the same with std::from_chars, which the reader converts numbers with
// At the end each run's throughput is printed as a share of both scans'.
//
// The allocator is told to keep freed memory for every run alike (no trimming, no mapping of
// large blocks): by default glibc keeps the scans' one buffer from iteration to iteration but
// gives back a read's larger set of lists whenever they free more than twice its largest
// mapped block, so that a run takes one of two speeds, with or without a page fault for each
// page of its results, by what ran before it. Pass --allocator-default to time without.

#include "zv_index_face_set.h"
#include "zv_mqo_parser.h"
#include "zv_palette.h"
#include "zv_stub_target.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

const char* const kObjectName = "body";

std::string makeDocument()
{
    const int side = 300; // side x side vertices, (side - 1)^2 quads
    std::string text;
    text.reserve(13u << 20);
    text += "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    text += "Scene {\r\n\tpos 0.0000 0.0000 1500.0000\r\n\tlookat 0.0000 0.0000 0.0000\r\n\thead -0.5236\r\n"
            "\tpich 0.5236\r\n\tortho 0\r\n\tzoom2 5.0000\r\n\tamb 0.250 0.250 0.250\r\n}\r\n";
    text += "Material 2 {\r\n"
            "\t\"skin\" shader(3) col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
            "power(5.00) tex(\"skin.png\")\r\n"
            "\t\"cloth\" shader(3) col(0.200 0.300 0.800 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.100) "
            "power(10.00)\r\n}\r\n";
    text += std::string("Object \"") + kObjectName +
            "\" {\r\n\tdepth 0\r\n\tfolding 0\r\n\tscale 1.000000 1.000000 1.000000\r\n"
            "\trotation 0.000000 0.000000 0.000000\r\n\ttranslation 0.000000 0.000000 0.000000\r\n"
            "\tvisible 15\r\n\tlocking 0\r\n\tshading 1\r\n\tfacet 59.5\r\n\tcolor 0.898 0.498 0.698\r\n"
            "\tcolor_type 0\r\n";
    char line[256];
    std::snprintf(line, sizeof line, "\tvertex %d {\r\n", side * side);
    text += line;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double h = 10.0 * std::sin(x * 0.05) * std::cos(y * 0.07);
            std::snprintf(line, sizeof line, "\t\t%.4f %.4f %.4f\r\n", x * 2.5 - 375.0, h, y * 2.5 - 375.0);
            text += line;
        }
    }
    text += "\t}\r\n";
    std::snprintf(line, sizeof line, "\tface %d {\r\n", (side - 1) * (side - 1));
    text += line;
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x;
            // Each quad maps the whole texture: corners share positions but not coordinates,
            // so UV splitting has work to do.
            std::snprintf(line, sizeof line,
                          "\t\t4 V(%d %d %d %d) M(%d) UV(%.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f)\r\n", a,
                          a + 1, a + side + 1, a + side, (x + y) % 7 == 0 ? 1 : 0, x / double(side),
                          y / double(side), (x + 1) / double(side), y / double(side), (x + 1) / double(side),
                          (y + 1) / double(side), x / double(side), (y + 1) / double(side));
            text += line;
        }
    }
    text += "\t}\r\n}\r\nEof\r\n";
    return text;
}

struct Fixture
{
    std::string text;
    std::string path;

    Fixture() : text(makeDocument())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv_bench_mqo_XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::exit(1);
        }
        path = name.data();
        FILE* fp = fdopen(fd, "wb");
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fclose(fp);
    }
    ~Fixture() { std::remove(path.c_str()); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Runs read on a fresh set per iteration and counts the document's bytes.
template <class Read> void runReads(benchmark::State& state, Read read)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        zv_IndexFaceSet set;
        if (!read(f, set))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(set.getPosSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void BM_ReadMQOFile(benchmark::State& state)
{
    runReads(state, [](const Fixture& f, zv_IndexFaceSet& set) {
        return set.readMQOFile(f.path, kObjectName, true, true, false);
    });
}
BENCHMARK(BM_ReadMQOFile)->Unit(benchmark::kMillisecond);

void BM_ReadMQOFileNoSplit(benchmark::State& state)
{
    runReads(state, [](const Fixture& f, zv_IndexFaceSet& set) {
        return set.readMQOFile(f.path, kObjectName, true, false, false);
    });
}
BENCHMARK(BM_ReadMQOFileNoSplit)->Unit(benchmark::kMillisecond);

void BM_ReadMQOData(benchmark::State& state)
{
    runReads(state, [](const Fixture& f, zv_IndexFaceSet& set) {
        zv_MQOParser parser;
        parser.setMeshData(&set);
        return parser.readMQOData(f.text.c_str(), kObjectName, -1, 1);
    });
}
BENCHMARK(BM_ReadMQOData)->Unit(benchmark::kMillisecond);

// A target that takes the faces and keeps nothing: what is timed is the reader's own work.
class NullTarget : public zv_test::StubTarget
{
public:
    NullTarget() { setPaletteObject(&palette); }
    bool buildFromFaceData(const std::vector<zv_Vector>* positions,
                           const std::vector<std::vector<int>>* faces, const std::vector<int>*, int) override
    {
        benchmark::DoNotOptimize(positions->data());
        benchmark::DoNotOptimize(faces->data());
        return true;
    }
    void clearData() override {}

    zv_Palette palette;
};

template <class Read> void runReaderOnly(benchmark::State& state, Read read)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        NullTarget target;
        zv_MQOParser parser;
        parser.setMeshData(&target);
        if (!read(f, parser))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(parser.getTriangles().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void BM_ReaderOnlyFile(benchmark::State& state)
{
    runReaderOnly(state, [](const Fixture& f, zv_MQOParser& parser) {
        return parser.readMQOFile(f.path, kObjectName, -1, 1);
    });
}
BENCHMARK(BM_ReaderOnlyFile)->Unit(benchmark::kMillisecond);

void BM_ReaderOnlyData(benchmark::State& state)
{
    runReaderOnly(state, [](const Fixture& f, zv_MQOParser& parser) {
        return parser.readMQOData(f.text.c_str(), kObjectName, -1, 1);
    });
}
BENCHMARK(BM_ReaderOnlyData)->Unit(benchmark::kMillisecond);

// The yardstick: read the bytes with fread and convert every number strtod finds.
void BM_FreadStrtodScan(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        FILE* fp = std::fopen(f.path.c_str(), "rb");
        std::unique_ptr<char[]> buffer(new char[f.text.size() + 1]);
        const size_t n = std::fread(buffer.get(), 1, f.text.size(), fp);
        std::fclose(fp);
        buffer[n] = '\0';
        double sum = 0.0;
        const char* p = buffer.get();
        const char* end = p + n;
        while (p < end) {
            char* next = nullptr;
            const double v = std::strtod(p, &next);
            if (next == p) {
                ++p;
            } else {
                sum += v;
                p = next;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_FreadStrtodScan)->Unit(benchmark::kMillisecond);

// The same scan with std::from_chars: at every byte position the number that starts there.
void BM_FreadFromCharsScan(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        FILE* fp = std::fopen(f.path.c_str(), "rb");
        std::unique_ptr<char[]> buffer(new char[f.text.size() + 1]);
        const size_t n = std::fread(buffer.get(), 1, f.text.size(), fp);
        std::fclose(fp);
        double sum = 0.0;
        const char* p = buffer.get();
        const char* end = p + n;
        while (p < end) {
            double v = 0.0;
            const std::from_chars_result r = std::from_chars(p, end, v);
            if (r.ptr == p) {
                ++p;
            } else {
                sum += v;
                p = r.ptr;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_FreadFromCharsScan)->Unit(benchmark::kMillisecond);

// The console report, then each reader's throughput as a share of the scan's.
class ShareReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end() || run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rates[name] = it->second.value;
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
                rates[name] = it->second.value;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto strtodScan = rates.find("BM_FreadStrtodScan");
        const auto fromCharsScan = rates.find("BM_FreadFromCharsScan");
        std::printf("\nDocument: %.1f MB (throughput: medians with --benchmark_repetitions)\n",
                    fixture().text.size() / 1e6);
        for (const auto& entry : rates) {
            std::printf("%-24s %8.1f MB/s", entry.first.c_str(), entry.second / 1e6);
            if (fromCharsScan != rates.end() && fromCharsScan->second > 0)
                std::printf("   %.2f x the fread + from_chars scan", entry.second / fromCharsScan->second);
            if (strtodScan != rates.end() && strtodScan->second > 0)
                std::printf("   %.2f x the fread + strtod scan", entry.second / strtodScan->second);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    bool allocatorDefault = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--allocator-default") {
            allocatorDefault = true;
            for (int k = i; k + 1 < argc; ++k)
                argv[k] = argv[k + 1];
            --argc;
            break;
        }
    }
    if (!allocatorDefault) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    std::printf("Allocator: %s\n", allocatorDefault ? "glibc's default (trims and maps large blocks)"
                                                    : "keeps freed memory for every run alike");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
