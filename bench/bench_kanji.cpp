// Shift-JIS to UTF-16 throughput of the toolkit's converter beside glibc's
// iconv (CP932 to UTF-16LE), on the same few megabytes of Japanese text: the
// pipeline byte by byte (PipelineSJISToUTF16), the pipeline on blocks
// (BlockSJISToUTF16), and zv_UniStr::convertStr (UniStrFromSJIS). With
// --benchmark_repetitions the medians are compared.

#include "zv_bench_main.h"
#include "zv_code_converter.h"
#include "zv_code_guesser.h"
#include "zv_code_modules.h"
#include "zv_unistr.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Shift-JIS image of a JIS X 0208 code.
void putJIS(std::string* s, int row, int cell)
{
    // Two JIS rows share one lead byte: row 0x21 gives 0x81 and row 0x5E gives 0x9F, then from row
    // 0x5F the offset jumps and the lead starts again at 0xE0.
    const int lead = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
    // Odd rows take the low trail range from 0x40, and from cell 0x60 they add one more to step
    // over 0x7F; even rows start at 0x9F. Row 0x24, cell 0x22 gives the bytes 0x82 0xA0.
    const int trail = (row & 1) ? cell + (cell < 0x60 ? 0x1F : 0x20) : cell + 0x7E;
    s->push_back(char(lead));
    s->push_back(char(trail));
}

// About 4 MB of text shaped like Japanese prose: hiragana, kanji of the first
// level, katakana, punctuation, some ASCII and CR LF line ends.
const std::string& japaneseText()
{
    // The text is built on the first call and the same string is returned afterwards, so every
    // benchmark converts the same bytes.
    static std::string text;
    if (!text.empty())
        return text;
    // A fixed seed makes the text the same on every run.
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this generator repeat quickly, so they are shifted away before the
        // modulo.
        return (seed >> 8) % n;
    };
    text.reserve(4u << 20);
    // The last append is at most two bytes, so the text ends at 4 MiB or one byte past it.
    while (text.size() < (4u << 20)) {
        // r picks the kind of character: 40% hiragana, 35% kanji, 8% katakana, 5% punctuation, 10%
        // ASCII and 2% line ends.
        const uint32_t r = next(100);
        if (r < 40)
            putJIS(&text, 0x24, 0x21 + int(next(83))); // hiragana
        else if (r < 75)
            putJIS(&text, 0x30 + int(next(0x1F)), 0x21 + int(next(94))); // kanji, level 1
        else if (r < 83)
            putJIS(&text, 0x25, 0x21 + int(next(86))); // katakana
        else if (r < 88)
            putJIS(&text, 0x21, 0x22 + int(next(2))); // 、。
        else if (r < 98)
            text.push_back(char(0x20 + next(95)));
        else
            text += "\r\n";
    }
    return text;
}

void BM_PipelineSJISToUTF16(benchmark::State& state)
{
    const std::string& text = japaneseText();
    CodeConverter cc;
    // Each byte passes through the decoder, the module and the encoder in turn; the chain is set
    // up before the timed loop.
    cc.setDecoder(new OqaKcvDecoder_SJIS);
    cc.addModule(new Oqa_SJISNtoUCS);
    cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
    // capacity is the output bound that one call is given; out holds two bytes per input byte plus
    // one capacity of slack.
    const int capacity = cc.getMaxOutputSize();
    std::vector<unsigned char> out(text.size() * 2 + size_t(capacity));
    for (auto _ : state) {
        int count = 0;
        for (unsigned char b : text)
            cc.convert(b, out.data(), &count, count + capacity);
        benchmark::DoNotOptimize(count);
    }
    // Throughput counts Shift-JIS input bytes, not UTF-16 output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PipelineSJISToUTF16)->Unit(benchmark::kMillisecond);

// The same pipeline through convertBlock, the text in chunks of 64 KB.
void BM_BlockSJISToUTF16(benchmark::State& state)
{
    const std::string& text = japaneseText();
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_SJIS);
    cc.addModule(new Oqa_SJISNtoUCS);
    cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
    const int capacity = cc.getMaxOutputSize();
    const size_t chunk = 64 << 10;
    // The buffer takes capacity bytes for every input byte, so a whole chunk fits even if every
    // byte gives the most output.
    std::vector<unsigned char> out(chunk * size_t(capacity));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (auto _ : state) {
        for (size_t at = 0; at < text.size(); at += chunk) {
            // count starts at zero for each chunk, so every chunk writes from the start of out.
            int count = 0;
            // min keeps the last chunk to the bytes that remain, e.g. one byte when the text is 4
            // MiB plus one.
            cc.convertBlock(bytes + at, std::min(chunk, text.size() - at), out.data(), &count,
                            int(out.size()));
            benchmark::DoNotOptimize(count);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_BlockSJISToUTF16)->Unit(benchmark::kMillisecond);

// Shift-JIS to EUC-JP and to ISO-2022-JP through Unicode, on the first
// state.range(0) KB of the text.
void runWriter(benchmark::State& state, OqaConvModule* last, OqaKcvEncoder* encoder)
{
    // range(0) is in KB: 256 takes the first 262144 bytes.
    const std::string text = japaneseText().substr(0, size_t(state.range(0)) << 10);
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_SJIS);
    cc.addModule(new Oqa_SJISNtoUCS);
    cc.addModule(new Oqa_UCStoJIS(Oqa_UCStoJIS::Vendor));
    // Only the EUC writer passes a last module; the JIS writer passes nullptr, so its chain ends
    // at the JIS module before the encoder.
    if (last)
        cc.addModule(last);
    cc.setEncoder(encoder);
    const int capacity = cc.getMaxOutputSize();
    std::vector<unsigned char> out(size_t(capacity) * 64);
    for (auto _ : state) {
        for (unsigned char b : text) {
            // count starts at zero for each byte, so output overwrites the start of out and only
            // the conversion is timed.
            int count = 0;
            cc.convert(b, out.data(), &count, capacity);
            benchmark::DoNotOptimize(count);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_WriterSJISToEUC(benchmark::State& state)
{
    runWriter(state, new Oqa_JIStoEUC, new OqaKcvEncoder_EUC);
}
BENCHMARK(BM_WriterSJISToEUC)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_WriterSJISToJIS(benchmark::State& state)
{
    runWriter(state, nullptr, new OqaKcvEncoder_JIS);
}
BENCHMARK(BM_WriterSJISToJIS)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The guesser runs ten pipelines over every byte.
void BM_Guesser(benchmark::State& state)
{
    const std::string text = japaneseText().substr(0, size_t(state.range(0)) << 10);
    OqaKcvGuesser g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.guess(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Guesser)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_UniStrFromSJIS(benchmark::State& state)
{
    const std::string& text = japaneseText();
    zv_UniStr s;
    for (auto _ : state) {
        // Clearing first means each iteration starts from the same empty string.
        s.clear();
        s.convertStr(text, zv_CODE_SJIS);
        benchmark::DoNotOptimize(s.getLength());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_UniStrFromSJIS)->Unit(benchmark::kMillisecond);

void BM_GlibcIconvCP932ToUTF16(benchmark::State& state)
{
    const std::string& text = japaneseText();
    // iconv_open returns (iconv_t)-1 when the conversion is not available; the benchmark is then
    // skipped.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1)) {
        state.SkipWithError("glibc has no CP932 converter");
        return;
    }
    std::vector<char> out(text.size() * 2 + 16);
    for (auto _ : state) {
        // Null arguments put the converter back into its initial state, so each iteration starts
        // fresh.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* o = out.data();
        size_t outLeft = out.size();
        // iconv returns (size_t)-1 on failure such as an invalid sequence; the run is marked and
        // the loop stops.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            state.SkipWithError("iconv refused the text");
            break;
        }
        benchmark::DoNotOptimize(o);
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GlibcIconvCP932ToUTF16)->Unit(benchmark::kMillisecond);

// The console report, and at the end each benchmark's speed as a share of iconv's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // SetBytesProcessed shows up as this counter; runs without it or with errors are left
            // out.
            auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end() || r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            // A median replaces any per-repetition rate; until one arrives, the latest
            // repetition's rate stands, and once it is set later repetitions no longer overwrite
            // it.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                speed[name] = it->second.value;
                medians[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !medians[name]) {
                speed[name] = it->second.value;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double iconvSpeed = 0;
        // The map is sorted by name, so if several names contain Iconv, the last one wins.
        for (const auto& s : speed)
            if (s.first.find("Iconv") != std::string::npos)
                iconvSpeed = s.second;
        // Without an iconv rate, for example when it was skipped, no ratio table is printed.
        if (iconvSpeed <= 0)
            return;
        std::printf("\nThroughput beside glibc iconv (%.1f MB/s):\n", iconvSpeed / 1e6);
        for (const auto& s : speed)
            std::printf("  %-32s %8.1f MB/s  %5.2f x iconv\n", s.first.c_str(), s.second / 1e6,
                        s.second / iconvSpeed);
    }

private:
    // speed holds the rate by run name; medians marks the names that already have a median.
    std::map<std::string, double> speed;
    std::map<std::string, bool> medians;
};

} // namespace

int main(int argc, char** argv)
{
    return zv_RunBenchmarks<RatioReporter>(argc, argv);
}
