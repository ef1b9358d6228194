// The converter's writers, Apple and reverse modules, line-end, kana and filter
// modules and the code guesser, with comparisons against glibc's iconv.

#include "zv_code_converter.h"
#include "zv_code_guesser.h"
#include "zv_code_modules.h"
#include "zv_code_tables.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int END = -1;
constexpr unsigned char E = 0x1B;

std::string hex(const Bytes& b)
{
    std::string s;
    char t[4];
    for (unsigned char c : b) {
        snprintf(t, sizeof t, "%02X", c);
        s += t;
    }
    return s;
}

Bytes ucs4(const std::vector<int>& codes)
{
    Bytes b;
    for (int c : codes)
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<unsigned char>(c >> s));
    return b;
}

Bytes utf8(const char* s)
{
    return Bytes(s, s + strlen(s));
}

// A pipeline built from a decoder, modules and an encoder, run over whole inputs.
class Pipe
{
public:
    Pipe(OqaKcvDecoder* d, std::initializer_list<OqaConvModule*> modules, OqaKcvEncoder* e)
    {
        cc.setDecoder(d);
        for (OqaConvModule* m : modules)
            cc.addModule(m);
        cc.setEncoder(e);
    }
    // The bytes of the input followed by an end of input.
    Bytes run(const Bytes& in)
    {
        Bytes out;
        std::vector<unsigned char> buf(size_t(cc.getMaxOutputSize()));
        for (size_t i = 0; i <= in.size(); ++i) {
            int n = 0;
            cc.convert(i < in.size() ? in[i] : END, buf.data(), &n, int(buf.size()));
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        }
        return out;
    }

private:
    CodeConverter cc;
};

// Unicode (UCS-4 big-endian in) to ...
Pipe* ucsTo(std::initializer_list<OqaConvModule*> modules, OqaKcvEncoder* e)
{
    return new Pipe(new OqaKcvDecoder_UCS(0, 2), modules, e);
}

class Glibc
{
public:
    Glibc(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Glibc()
    {
        if (ok())
            iconv_close(cd);
    }
    bool ok() const { return cd != iconv_t(-1); }
    bool run(const Bytes& in, Bytes* out)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buf[4096];
        char* ip = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
        size_t il = in.size();
        char* op = buf;
        size_t ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1))
            return false;
        out->assign(buf, op);
        return true;
    }
    Bytes operator()(const Bytes& in)
    {
        Bytes out;
        if (!run(in, &out))
            out.clear();
        return out;
    }
    // The single code point of the input, or -1.
    int code(const Bytes& in)
    {
        Bytes b;
        if (!run(in, &b) || b.size() != 4)
            return -1;
        return b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
    }

private:
    iconv_t cd;
};

#define REQUIRE_GLIBC(g)                                                                                     \
    do {                                                                                                     \
        if (!(g).ok())                                                                                       \
            GTEST_SKIP() << "glibc has no such iconv converter";                                             \
    } while (0)

Bytes b2(int code)
{
    return {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)};
}

std::vector<int> assignedJIS0208()
{
    std::vector<int> out;
    for (int r = 0x21; r <= 0x7E; ++r)
        for (int c = 0x21; c <= 0x7E; ++c)
            if (Oqa_IsAssignedJIS(r << 8 | c))
                out.push_back(r << 8 | c);
    return out;
}

std::vector<int> assignedJIS0212()
{
    std::vector<int> out;
    int u;
    for (int r = 0x21; r <= 0x7E; ++r)
        for (int c = 0x21; c <= 0x7E; ++c)
            if (Oqa_JIS0212toUCS(r << 8 | c, &u))
                out.push_back(r << 8 | c);
    return out;
}

Bytes jis0208In(int j)
{
    return {E, '$', 'B', static_cast<unsigned char>(j >> 8), static_cast<unsigned char>(j), E, '(', 'B'};
}

Bytes jis0212In(int j)
{
    return {E, '$', '(', 'D', static_cast<unsigned char>(j >> 8), static_cast<unsigned char>(j), E, '(', 'B'};
}

// ------------------------------------------------- writers against glibc

// Every JIS X 0208 and JIS X 0212 character, as glibc reads it, written by the
// ISO-2022-JP writer: our bytes are the designation, the code and ESC ( B, as
// glibc's ISO-2022-JP-2 writes them, with one expected difference: JIS X 0212
// 0x2237, which glibc reads as U+FF5E, the Windows form of JIS X 0208 0x2141,
// which is searched first here. Half-width katakana as glibc's ISO-2022-JP-3
// writes it, except that the end of input closes only a double-byte set.
TEST(KanjiWriters, ISO2022JPLikeGlibc)
{
    Glibc dec("UCS-4BE", "ISO-2022-JP-2"), jp2("ISO-2022-JP-2", "UCS-4BE"), jp3("ISO-2022-JP-3", "UCS-4BE");
    REQUIRE_GLIBC(dec);
    REQUIRE_GLIBC(jp2);
    REQUIRE_GLIBC(jp3);
    std::unique_ptr<Pipe> ours(ucsTo({new Oqa_UCStoJIS(0)}, new OqaKcvEncoder_JIS));
    int compared = 0;
    for (int j : assignedJIS0208()) {
        const Bytes in = jis0208In(j);
        const Bytes u = ucs4({dec.code(in)});
        EXPECT_EQ(ours->run(u), in) << hex(in);
        EXPECT_EQ(jp2(u), in) << hex(in);
        ++compared;
    }
    for (int j : assignedJIS0212()) {
        const Bytes in = jis0212In(j);
        const Bytes u = ucs4({dec.code(in)});
        if (j == 0x2237) {
            EXPECT_EQ(jp2(u), in);
            EXPECT_EQ(ours->run(u), jis0208In(0x2141));
            continue;
        }
        EXPECT_EQ(ours->run(u), in) << hex(in);
        EXPECT_EQ(jp2(u), in) << hex(in);
        ++compared;
    }
    EXPECT_EQ(compared, 6879 + 6066);
    for (int k = 0xFF61; k <= 0xFF9F; ++k) {
        Bytes g = jp3(ucs4({k}));
        const Bytes close{E, '(', 'B'};
        ASSERT_GT(g.size(), 3u);
        EXPECT_TRUE(std::equal(close.begin(), close.end(), g.end() - 3));
        g.resize(g.size() - 3);
        EXPECT_EQ(ours->run(ucs4({k})), g);
    }
}

// The EUC-JP writer against glibc's EUC-JP-MS for every character of JIS X
// 0208, JIS X 0212 and the half-width katakana. Expected differences: JIS X
// 0212 0x2237 (glibc: U+FF5E, here the Windows form of JIS X 0208 0x2141, as
// glibc writes it too); U+2116, which JIS X 0212 holds and which is searched
// here before the NEC row where glibc puts it; U+FFE4, which glibc reads from
// JIS X 0212 0x2243 where the published table has U+00A6, so it is found here
// only among the NEC-selected IBM characters (row 0x7C).
TEST(KanjiWriters, EUCJPLikeEUCJPMS)
{
    Glibc dec("UCS-4BE", "EUC-JP-MS"), ms("EUC-JP-MS", "UCS-4BE");
    REQUIRE_GLIBC(dec);
    REQUIRE_GLIBC(ms);
    std::unique_ptr<Pipe> ours(ucsTo({new Oqa_UCStoJIS(Oqa_UCStoJIS::Vendor), new Oqa_JIStoEUC}, new OqaKcvEncoder_EUC));
    std::vector<Bytes> inputs;
    for (int j : assignedJIS0208())
        inputs.push_back({static_cast<unsigned char>(j >> 8 | 0x80), static_cast<unsigned char>(j | 0x80)});
    for (int j : assignedJIS0212())
        inputs.push_back({0x8F, static_cast<unsigned char>(j >> 8 | 0x80), static_cast<unsigned char>(j | 0x80)});
    for (int b = 0xA1; b <= 0xDF; ++b)
        inputs.push_back({0x8E, static_cast<unsigned char>(b)});
    const std::map<std::string, std::pair<Bytes, Bytes>> differences = {
        {"8FA2B7", {{0xA1, 0xC1}, {0xA1, 0xC1}}},
        {"8FA2F1", {{0xAD, 0xE2}, {0x8F, 0xA2, 0xF1}}},
        {"8FA2C3", {{0x8F, 0xA2, 0xC3}, {0xFC, 0xFC}}},
    };
    for (const Bytes& in : inputs) {
        const Bytes u = ucs4({dec.code(in)});
        const auto d = differences.find(hex(in));
        if (d != differences.end()) {
            EXPECT_EQ(ms(u), d->second.first) << hex(in);
            EXPECT_EQ(ours->run(u), d->second.second) << hex(in);
            continue;
        }
        EXPECT_EQ(ours->run(u), in) << hex(in);
        EXPECT_EQ(ms(u), in) << hex(in);
    }
}

// ----------------------------------------------------------------- round trips

// Every assigned code of each set, decoded to Unicode and written back in its
// own code, gives the input back.
TEST(KanjiRoundTrips, EverySetThroughUnicode)
{
    // Windows Shift-JIS: JIS X 0208, the NEC, NEC-selected IBM and IBM codes;
    // the duplicates come back through their remembered codes.
    Pipe sjis(new OqaKcvDecoder_SJIS, {new Oqa_SJISNtoUCS, new Oqa_UCStoSJISN(1)}, new OqaKcvEncoder_SJIS);
    int count = 0;
    for (int code = 0x8140; code <= 0xFCFC; ++code) {
        CodeChar probe(code, OqaKind_Raw);
        const bool vendor = Oqa_NECtoUCS(&probe) || Oqa_NECIBMtoUCS(&probe) || Oqa_IBMtoUCS(&probe);
        if (!vendor && !Oqa_IsAssignedSJIS(code))
            continue;
        EXPECT_EQ(sjis.run(b2(code)), b2(code)) << std::hex << code;
        ++count;
    }
    EXPECT_EQ(count, 6879 + 83 + 374 + 388);
    Bytes singles;
    for (int b = 0; b < 0x7F; ++b)
        singles.push_back(static_cast<unsigned char>(b));
    for (int b = 0xA1; b <= 0xDF; ++b)
        singles.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(sjis.run(singles), singles);

    // Apple Shift-JIS: the Apple codes (those standing for several characters
    // too) and JIS X 0208.
    Pipe apple(new OqaKcvDecoder_SJIS, {new Oqa_SJISAtoUCS, new Oqa_UCStoSJISA}, new OqaKcvEncoder_SJIS);
    count = 0;
    for (int code = 0x8140; code <= 0xFCFC; ++code) {
        if (Oqa_AppleValue(code) == -1 && !Oqa_IsAssignedSJIS(code))
            continue;
        EXPECT_EQ(apple.run(b2(code)), b2(code)) << std::hex << code;
        ++count;
    }
    EXPECT_GT(count, 6879 + 300);
    EXPECT_EQ(apple.run({0xFD, 0xFE, 0xFF, 'A'}), Bytes({0xFD, 0xFE, 0xFF, 'A'}));

    // EUC-JP with the vendor rows: JIS X 0208, JIS X 0212, katakana, the NEC
    // row and the NEC-selected IBM rows. Expected exceptions by the search
    // order (JIS X 0208, JIS X 0212, vendor rows): JIS X 0212 0x2237 (U+007E,
    // ASCII); NEC and NEC-selected IBM characters that JIS X 0208 holds (the
    // duplicate Windows codes with a standard equivalent); and the NEC
    // characters that JIS X 0212 holds.
    Pipe euc(new OqaKcvDecoder_EUC,
             {new Oqa_EUCtoJIS, new Oqa_JIStoUCS(1), new Oqa_UCStoJIS(Oqa_UCStoJIS::Vendor), new Oqa_JIStoEUC},
             new OqaKcvEncoder_EUC);
    std::map<std::string, std::string> moved;
    int same = 0;
    auto check = [&](const Bytes& in) {
        const Bytes out = euc.run(in);
        if (out == in)
            ++same;
        else
            moved[hex(in)] = hex(out);
    };
    for (int j : assignedJIS0208())
        check({static_cast<unsigned char>(j >> 8 | 0x80), static_cast<unsigned char>(j | 0x80)});
    for (int j : assignedJIS0212())
        check({0x8F, static_cast<unsigned char>(j >> 8 | 0x80), static_cast<unsigned char>(j | 0x80)});
    for (int b = 0xA1; b <= 0xDF; ++b)
        check({0x8E, static_cast<unsigned char>(b)});
    for (int row : {0x2D, 0x79, 0x7A, 0x7B, 0x7C})
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            CodeChar probe(Oqa_JIStoSJIS(row << 8 | cell), OqaKind_Raw);
            if (Oqa_NECtoUCS(&probe) || Oqa_NECIBMtoUCS(&probe))
                check({static_cast<unsigned char>(row | 0x80), static_cast<unsigned char>(cell | 0x80)});
        }
    // The vendor characters that moved went to the standard sets by their Unicode value.
    int vendorMoved = 0;
    for (const auto& m : moved) {
        if (m.first == "8FA2B7") {
            EXPECT_EQ(m.second, "7E");
            continue;
        }
        const int jis = std::stoi(m.first, nullptr, 16) & 0x7F7F;
        CodeChar probe(Oqa_JIStoSJIS(jis), OqaKind_Raw);
        ASSERT_TRUE(Oqa_NECtoUCS(&probe) || Oqa_NECIBMtoUCS(&probe)) << m.first;
        int to;
        char want[8];
        if (Oqa_UCStoJIS0208(probe.code, &to))
            snprintf(want, sizeof want, "%04X", to | 0x8080);
        else if (Oqa_UCStoJIS0212(probe.code, &to))
            snprintf(want, sizeof want, "8F%04X", to | 0x8080);
        else
            snprintf(want, sizeof want, "?");
        EXPECT_EQ(m.second, want) << m.first;
        ++vendorMoved;
    }
    // Among them the duplicates with a standard code, and U+2116 of the NEC row.
    for (const char* code : {"ADF0", "ADF1", "ADF2", "ADF5", "ADF6", "ADF7", "ADFA", "ADFB", "ADFC", "FCFB", "ADE2"})
        EXPECT_EQ(moved.count(code), 1u) << code;
    EXPECT_EQ(same + vendorMoved + 1, 6879 + 6067 + 63 + 83 + 374);

    // ISO-2022-JP: the writer's own form of each character comes back.
    Pipe jis(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1), new Oqa_UCStoJIS(0)}, new OqaKcvEncoder_JIS);
    for (int j : assignedJIS0208())
        EXPECT_EQ(jis.run(jis0208In(j)), jis0208In(j)) << std::hex << j;
    for (int j : assignedJIS0212())
        if (j != 0x2237)
            EXPECT_EQ(jis.run(jis0212In(j)), jis0212In(j)) << std::hex << j;
    for (int b = 0x21; b <= 0x5F; ++b) {
        const Bytes kana{E, '(', 'I', static_cast<unsigned char>(b)};
        EXPECT_EQ(jis.run(kana), kana);
    }
}

// Shift-JIS -> EUC-JP -> ISO-2022-JP -> Shift-JIS through the modules.
TEST(KanjiRoundTrips, ShiftJISEUCAndJIS)
{
    Glibc toSjis("CP932", "UTF-8"), toEuc("EUC-JP-MS", "UTF-8"), toJis("ISO-2022-JP", "UTF-8");
    REQUIRE_GLIBC(toSjis);
    REQUIRE_GLIBC(toEuc);
    REQUIRE_GLIBC(toJis);
    const Bytes text = utf8("吾輩は猫である。名前はまだ無い。\r\nABC 123 ～ ＡＢＣ ｱｲｳ ①Ⅱ\n");
    const Bytes sjis = toSjis(text), euc = toEuc(text);
    ASSERT_FALSE(sjis.empty());

    Pipe sjisToEuc(new OqaKcvDecoder_SJIS, {new Oqa_SJISNtoUCS, new Oqa_UCStoJIS(Oqa_UCStoJIS::Vendor), new Oqa_JIStoEUC},
                   new OqaKcvEncoder_EUC);
    const Bytes e = sjisToEuc.run(sjis);
    EXPECT_EQ(e, euc) << hex(e);

    Pipe eucToJis(new OqaKcvDecoder_EUC, {new Oqa_EUCtoJIS}, new OqaKcvEncoder_JIS);
    const Bytes j = eucToJis.run(e);
    // glibc's ISO-2022-JP has no NEC characters, kana or vendor rows: compare the JIS X 0208 part.
    const Bytes plain = utf8("吾輩は猫である。名前はまだ無い。\r\nABC 123 ＡＢＣ\n");
    Pipe plainEucToJis(new OqaKcvDecoder_EUC, {new Oqa_EUCtoJIS}, new OqaKcvEncoder_JIS);
    EXPECT_EQ(plainEucToJis.run(toEuc(plain)), toJis(plain));

    Pipe jisToSjis(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1), new Oqa_UCStoSJISN(0)}, new OqaKcvEncoder_SJIS);
    EXPECT_EQ(jisToSjis.run(j), sjis) << hex(j);
}

} // namespace
