// The converter's writers, Apple and reverse modules, line-end, kana and filter
// modules and the code guesser, with comparisons against glibc's iconv.

#include "zv_code_converter.h"
#include "zv_code_guesser.h"
#include "zv_code_modules.h"
#include "zv_code_tables.h"
#include "zv_glibc_iconv.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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

using zv_test::Glibc;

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
    std::unique_ptr<Pipe> ours(
        ucsTo({new Oqa_UCStoJIS(Oqa_UCStoJIS::Vendor), new Oqa_JIStoEUC}, new OqaKcvEncoder_EUC));
    std::vector<Bytes> inputs;
    for (int j : assignedJIS0208())
        inputs.push_back({static_cast<unsigned char>(j >> 8 | 0x80), static_cast<unsigned char>(j | 0x80)});
    for (int j : assignedJIS0212())
        inputs.push_back(
            {0x8F, static_cast<unsigned char>(j >> 8 | 0x80), static_cast<unsigned char>(j | 0x80)});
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
    Pipe euc(
        new OqaKcvDecoder_EUC,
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
    for (const char* code :
         {"ADF0", "ADF1", "ADF2", "ADF5", "ADF6", "ADF7", "ADFA", "ADFB", "ADFC", "FCFB", "ADE2"})
        EXPECT_EQ(moved.count(code), 1u) << code;
    EXPECT_EQ(same + vendorMoved + 1, 6879 + 6067 + 63 + 83 + 374);

    // ISO-2022-JP: the writer's own form of each character comes back.
    Pipe jis(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1), new Oqa_UCStoJIS(0)}, new OqaKcvEncoder_JIS);
    for (int j : assignedJIS0208())
        EXPECT_EQ(jis.run(jis0208In(j)), jis0208In(j)) << std::hex << j;
    for (int j : assignedJIS0212())
        if (j != 0x2237) {
            EXPECT_EQ(jis.run(jis0212In(j)), jis0212In(j)) << std::hex << j;
        }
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

    Pipe sjisToEuc(new OqaKcvDecoder_SJIS,
                   {new Oqa_SJISNtoUCS, new Oqa_UCStoJIS(Oqa_UCStoJIS::Vendor), new Oqa_JIStoEUC},
                   new OqaKcvEncoder_EUC);
    const Bytes e = sjisToEuc.run(sjis);
    EXPECT_EQ(e, euc) << hex(e);

    Pipe eucToJis(new OqaKcvDecoder_EUC, {new Oqa_EUCtoJIS}, new OqaKcvEncoder_JIS);
    const Bytes j = eucToJis.run(e);
    // glibc's ISO-2022-JP has no NEC characters, kana or vendor rows: compare the JIS X 0208 part.
    const Bytes plain = utf8("吾輩は猫である。名前はまだ無い。\r\nABC 123 ＡＢＣ\n");
    Pipe plainEucToJis(new OqaKcvDecoder_EUC, {new Oqa_EUCtoJIS}, new OqaKcvEncoder_JIS);
    EXPECT_EQ(plainEucToJis.run(toEuc(plain)), toJis(plain));

    Pipe jisToSjis(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1), new Oqa_UCStoSJISN(0)},
                   new OqaKcvEncoder_SJIS);
    EXPECT_EQ(jisToSjis.run(j), sjis) << hex(j);
}

// ------------------------------------------------------------ modules

struct Rec
{
    int code;
    int kind;
    bool operator==(const Rec& o) const { return code == o.code && kind == o.kind; }
};

std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    char text[48];
    snprintf(text, sizeof text, "(0x%X, %d)", unsigned(r.code), r.kind);
    return os << text;
}

// Records through one module, the output collected in order.
std::vector<Rec> through(OqaConvModule& m, const std::vector<Rec>& in)
{
    std::vector<Rec> out;
    for (const Rec& r : in) {
        CodeChar* list = m.convert(new CodeChar(r.code, r.kind));
        for (CodeChar* p = list; p; p = p->next)
            out.push_back({p->code, p->kind});
        delete list;
    }
    return out;
}

constexpr int K1 = OqaKind_ASCII, K3 = OqaKind_Kana, K4 = OqaKind_JIS0208, INV = OqaKind_Invalid;
const Rec kEnd{-1, OqaKind_End};

TEST(KanjiModules, HalfWidthToFullWidth)
{
    Pipe kata(new OqaKcvDecoder_UCS(8), {new Oqa_HANtoZEN(0)}, new OqaKcvEncoder_UCS(8, 0, true));
    Pipe hira(new OqaKcvDecoder_UCS(8), {new Oqa_HANtoZEN(1)}, new OqaKcvEncoder_UCS(8, 0, true));
    struct Case
    {
        const char *in, *kata, *hira;
    };
    const Case cases[] = {
        {"ｶﾞｷﾞﾊﾟﾊﾞｳﾞ", "ガギパバヴ", "がぎぱばゔ"},
        {"ﾞ", "゛", "゛"},                 // a lone mark
        {"ｱﾞﾟ", "ア゛゜", "あ゛゜"},       // marks that do not combine
        {"ﾜﾞｦﾞｶ", "ヷヺカ", "わ゛を゛か"}, // no hiragana forms; a kana held at the end
        {"ﾊﾟﾟx｡ｰ", "パ゜x。ー", "ぱ゜x。ー"},
        {"ｶ\nﾊ", "カ\nハ", "か\nは"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kata.run(utf8(c.in)), utf8(c.kata)) << c.in;
        EXPECT_EQ(hira.run(utf8(c.in)), utf8(c.hira)) << c.in;
    }
    // A held kana followed by an invalid record: both come out, in order.
    Oqa_HANtoZEN m;
    EXPECT_EQ(through(m, {{0xFF76, K3}, {0xE3, INV}, {0xFF76, K3}, kEnd}),
              (std::vector<Rec>{{0x30AB, K4}, {0xE3, INV}, {0x30AB, K4}, kEnd}));
    EXPECT_EQ(m.getExpansion(), 2);
}

TEST(KanjiModules, LineEnds)
{
    struct Case
    {
        const char* in;
        int flags;
        const char* out;
    };
    const Case cases[] = {
        {"a\rb\nc\r\nd", Oqa_NewLine::CR, "a\rb\rc\rd"},
        {"a\rb\nc\r\nd", Oqa_NewLine::LF, "a\nb\nc\nd"},
        {"a\rb\nc\r\nd", Oqa_NewLine::CRLF, "a\r\nb\r\nc\r\nd"},
        {"a\r", Oqa_NewLine::LF, "a\n"}, // a CR at the very end
        {"a\r", Oqa_NewLine::CR, "a\r"},
        {"\r", Oqa_NewLine::CRLF, "\r\n"},
        {"\r\r\n\n", Oqa_NewLine::LF, "\n\n\n"},
        {"\n\r", Oqa_NewLine::CRLF, "\r\n\r\n"},
        {"x\r\n", 0, "x\n"},
    };
    for (const Case& c : cases) {
        Pipe p(new OqaKcvDecoder_UCS(8), {new Oqa_NewLine(c.flags)}, new OqaKcvEncoder_UCS(8, 0, true));
        EXPECT_EQ(p.run(utf8(c.in)), utf8(c.out)) << c.flags << " " << hex(utf8(c.in));
    }
    // A held CR before an invalid record is written first.
    Oqa_NewLine m(Oqa_NewLine::CRLF);
    EXPECT_EQ(through(m, {{13, K1}, {0xE3, INV}, kEnd}),
              (std::vector<Rec>{{13, K1}, {10, K1}, {0xE3, INV}, kEnd}));
    // A UTF-16 pipeline with CR LF line ends sizes its buffer for three records a byte.
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_UCS(8));
    cc.addModule(new Oqa_NewLine(Oqa_NewLine::CRLF));
    cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
    EXPECT_EQ(cc.getMaxOutputSize(), 24);
}

TEST(KanjiModules, Filters)
{
    struct Case
    {
        const char* name;
        std::function<OqaConvModule*()> make;
        Rec in;
        bool passes;
    };
    const int ISO1 = OqaKind_ISO8859 + 1, ISO2 = OqaKind_ISO8859 + 2, ISO7 = OqaKind_ISO8859 + 7;
    auto check0208 = [] { return new Oqa_JIS0208Check; };
    auto no0212 = [] { return new Oqa_NoJIS0212; };
    auto noHan = [] { return new Oqa_NoHankaku; };
    auto only0208 = [] { return new Oqa_JIS0208Only; };
    auto noIso = [] { return new Oqa_NoISO8859(false); };
    auto noIsoKeep = [] { return new Oqa_NoISO8859(true); };
    const Case cases[] = {
        {"assigned 0208", check0208, {0x2422, K4}, true},
        {"unassigned 0208", check0208, {0x2474, K4}, false},
        {"NEC row in JIS form", check0208, {0x2D21, OqaKind_NEC}, false},
        {"0212 is not checked", check0208, {0x2474, OqaKind_JIS0212}, true},
        {"ASCII is not checked", check0208, {0x41, K1}, true},
        {"0212", no0212, {0x3021, OqaKind_JIS0212}, false},
        {"0208 passes 0212 filter", no0212, {0x3021, K4}, true},
        {"half-width kana", noHan, {0xFF71, K3}, false},
        {"half-width kana as code point", noHan, {0xFF9F, OqaKind_Raw}, false},
        {"kana byte", noHan, {0xB1, K3}, false},
        {"full-width kana", noHan, {0x30A2, K4}, true},
        {"ASCII up to 0x7E", only0208, {0x7E, K1}, true},
        {"yen sign", only0208, {0xA5, K1}, true},
        {"hiragana", only0208, {0x3042, OqaKind_Raw}, true},
        {"wave dash, JIS form", only0208, {0x301C, OqaKind_Raw}, true},
        {"DEL", only0208, {0x7F, K1}, false},
        {"e acute", only0208, {0xE9, OqaKind_Raw}, false},
        {"circled one", only0208, {0x2460, OqaKind_Raw}, false},
        {"half-width kana outside 0208", only0208, {0xFF71, K3}, false},
        {"ISO 8859-1", noIso, {0x69, ISO1}, false},
        {"ISO 8859-2", noIso, {0x69, ISO2}, false},
        {"ISO 8859-1 kept", noIsoKeep, {0x69, ISO1}, true},
        {"ISO 8859-7 kept", noIsoKeep, {0x69, ISO7}, true},
        {"ISO 8859-2 not kept", noIsoKeep, {0x69, ISO2}, false},
        {"ASCII passes", noIso, {0x41, K1}, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OqaConvModule> m(c.make());
        const std::vector<Rec> out = through(*m, {c.in, kEnd});
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[0].kind, c.passes ? c.in.kind : INV) << c.name;
        EXPECT_EQ(out[0].code, c.in.code) << c.name;
        EXPECT_EQ(out[1], kEnd) << c.name;
    }
}

// The vendor codes to standard Shift-JIS.
TEST(KanjiModules, VendorCodesToStandard)
{
    Pipe win(new OqaKcvDecoder_SJIS, {new Oqa_SJISNtoSJIS}, new OqaKcvEncoder_SJIS);
    Pipe mac(new OqaKcvDecoder_SJIS, {new Oqa_SJISAtoSJIS}, new OqaKcvEncoder_SJIS);
    struct Case
    {
        Pipe* p;
        Bytes in, out;
    };
    const Case cases[] = {
        {&win, {0x87, 0x90}, {0x81, 0xE0}},
        {&win, {0x87, 0x9C}, {0x81, 0xBE}},
        {&win, {0xEE, 0xF9}, {0x81, 0xCA}},
        {&win, {0xFA, 0x54}, {0x81, 0xCA}},
        {&win, {0xFA, 0x5B}, {0x81, 0xE6}},
        {&win, {0x87, 0x40}, {}}, // circled one: no standard code
        {&win, {0xFA, 0x40}, {}}, // small roman numeral one
        {&win, {0xED, 0x40}, {}},
        {&win, {0xF0, 0x40}, {}}, // user-defined area
        {&win, {0x82, 0xA0, 'A', 0xB1}, {0x82, 0xA0, 'A', 0xB1}},
        {&mac, {0xFF}, {0x81, 0x63}},
        {&mac, {0x86, 0x45}, {0x82, 0x8D}},
        {&mac, {0x86, 0x4B}, {0x82, 0x87}},
        {&mac, {0x86, 0x50}, {0x82, 0x8C}},
        {&mac, {0xFD, 0xFE}, {}},
        {&mac, {0x85, 0x40}, {}},
        {&mac, {0xEB, 0x41}, {}},
        {&mac, {0x88, 0x9F, 'z'}, {0x88, 0x9F, 'z'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.p->run(c.in), c.out) << hex(c.in);
}

// The Apple extensions as Unicode, through the Apple Shift-JIS module and, in
// JIS form, through mode 2 of the JIS module.
TEST(KanjiModules, AppleExtensions)
{
    EXPECT_EQ(Oqa_AppleValue(0xFD), 0xA9);
    EXPECT_EQ(Oqa_AppleValue(0xFE), 0x2122);
    EXPECT_EQ(Oqa_AppleValue(0xFF), 0x2026);
    EXPECT_EQ(Oqa_AppleValue(0x8540), 0x2460);
    EXPECT_EQ(Oqa_AppleValue(0x85AB), -3); // Roman numeral XIII: several characters
    EXPECT_EQ(Oqa_AppleValue(0xEB64), 0xFE30);
    EXPECT_EQ(Oqa_AppleValue(0x889F), -1); // standard JIS X 0208
    EXPECT_EQ(Oqa_AppleValue(0x8140), -1);

    Oqa_SJISAtoUCS a;
    EXPECT_EQ(through(a, {{0x8540, OqaKind_Raw},
                          {0x85AB, OqaKind_Raw},
                          {0xFD, K1},
                          {0x82A0, OqaKind_Raw},
                          {0xB1, K3},
                          {0x8740, OqaKind_Raw}}),
              (std::vector<Rec>{{0x2460, OqaKind_Apple},
                                {0x85AB, OqaKind_Several},
                                {0xA9, OqaKind_Apple},
                                {0x3042, K4},
                                {0xFF71, K3},
                                {0x3230, OqaKind_Apple}}));

    // JIS 0x2921 and 0x2A2D are Shift-JIS 0x8540 and 0x85AB.
    Oqa_JIStoUCS apple(2), nec(1);
    EXPECT_EQ(through(apple, {{0x2921, K4}, {0x2A2D, K4}, {0x2422, K4}}),
              (std::vector<Rec>{{0x2460, OqaKind_Apple}, {0x85AB, OqaKind_Several}, {0x3042, K4}}));
    EXPECT_EQ(through(nec, {{0x2921, K4}}), (std::vector<Rec>{{0x2921, INV}}));

    // Unicode to JIS with the Apple bit, and back.
    Oqa_UCStoJIS toJis(Oqa_UCStoJIS::Apple);
    EXPECT_EQ(through(toJis, {{0x2460, OqaKind_Raw}}), (std::vector<Rec>{{0x2921, OqaKind_Apple}}));
    Oqa_UCStoJIS plain(0);
    EXPECT_EQ(through(plain, {{0x2460, OqaKind_Raw}}), (std::vector<Rec>{{0x2126, INV}}));
}

// Unicode to JIS: the single-byte forms, JIS X 0208, JIS X 0212 and the vendor rows.
TEST(KanjiModules, UnicodeToJIS)
{
    Oqa_UCStoJIS plain(0), vendor(Oqa_UCStoJIS::Vendor);
    EXPECT_EQ(through(plain, {{0x41, OqaKind_Raw},
                              {0xA5, OqaKind_Raw},
                              {0x203E, OqaKind_Raw},
                              {0xFF71, OqaKind_Raw},
                              {0x3042, OqaKind_Raw},
                              {0xFF5E, OqaKind_Raw},
                              {0x4E02, OqaKind_Raw},
                              {0x2460, OqaKind_Raw},
                              {0x85, OqaKind_Raw},
                              kEnd}),
              (std::vector<Rec>{{0x41, K1},
                                {0x5C, OqaKind_Roman},
                                {0x7E, OqaKind_Roman},
                                {0xB1, K3},
                                {0x2422, K4},
                                {0x2141, K4},
                                {0x3021, OqaKind_JIS0212},
                                {0x2126, INV},
                                {0x2126, INV},
                                kEnd}));
    EXPECT_EQ(through(vendor, {{0x2460, OqaKind_Raw}, {0x2170, OqaKind_Raw}}),
              (std::vector<Rec>{{0x2D21, OqaKind_NEC}, {0x7C71, OqaKind_NECIBM}}));
    // Every JIS X 0212 character comes back through the reverse table, but for
    // the one whose Unicode value is ASCII.
    int u, j, back = 0;
    for (int code : assignedJIS0212()) {
        ASSERT_TRUE(Oqa_JIS0212toUCS(code, &u));
        if (Oqa_UCStoJIS0212(u, &j) && j == code)
            ++back;
    }
    EXPECT_EQ(back, 6067);
    EXPECT_EQ(Oqa_UCStoJIS0212(0x41, &j), 0);
    EXPECT_EQ(j, 0x2126);
}

// The JIS writer's settings, read back by the JIS decoder.
TEST(KanjiWriters, ISO2022JPSettings)
{
    const std::vector<int> text = {'A', 0x3042, 0xFF71, 0xFF72, 'B', 0x4E02, 0xA5, '\n', 0x3042};
    struct Case
    {
        int kana, kanji;
        Bytes out;
    };
    const Case cases[] = {
        {0, 0, {'A', E,   '$',  'B', 0x24, 0x22, E,    '(',  'I', 0x31, 0x32, E,    '(',
                'B', 'B', E,    '$', '(',  'D',  0x30, 0x21, E,   '(',  'J',  0x5C, E,
                '(', 'B', '\n', E,   '$',  'B',  0x24, 0x22, E,   '(',  'B'}},
        {1, 1, {'A',  E,   '$', '@', 0x24, 0x22, E,   ')', 'I',  0x0E, 0x31, 0x32, 0x0F,
                E,    '(', 'B', 'B', E,    '$',  '(', 'D', 0x30, 0x21, E,    '(',  'J',
                0x5C, E,   '(', 'B', '\n', E,    '$', '@', 0x24, 0x22, E,    '(',  'B'}},
        {0, 2, {'A', E,   '$', '(',  'B', 0x24, 0x22, E,    '(',  'I',  0x31, 0x32, E,
                '(', 'B', 'B', E,    '$', '(',  'D',  0x30, 0x21, E,    '(',  'J',  0x5C,
                E,   '(', 'B', '\n', E,   '$',  '(',  'B',  0x24, 0x22, E,    '(',  'B'}},
    };
    for (const Case& c : cases) {
        Pipe w(new OqaKcvDecoder_UCS(0, 2), {new Oqa_UCStoJIS(0)}, new OqaKcvEncoder_JIS(c.kana, c.kanji));
        const Bytes out = w.run(ucs4(text));
        EXPECT_EQ(hex(out), hex(c.out)) << c.kana << c.kanji;
        Pipe r(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1)}, new OqaKcvEncoder_UCS(0, 2, true));
        EXPECT_EQ(r.run(out), ucs4(text)) << c.kana << c.kanji;
    }
    // Shifted out at the end: SI, and no ESC ( B after a single-byte set.
    Pipe so(new OqaKcvDecoder_UCS(0, 2), {new Oqa_UCStoJIS(0)}, new OqaKcvEncoder_JIS(1, 0));
    EXPECT_EQ(so.run(ucs4({0xFF71})), Bytes({E, ')', 'I', 0x0E, 0x31, 0x0F}));
    // ISO 8859 characters through G2 and single shifts; the control bytes of the
    // escapes are not written as characters.
    Pipe iso(new OqaKcvDecoder_JIS, {}, new OqaKcvEncoder_JIS);
    const Bytes in{E, '.', 'A', E, 'N', 0x69, 'x', E, 'N', 0x6A, E, '.', 'F', E, 'N', 0x61};
    EXPECT_EQ(iso.run(in), in);
    Pipe ctl(new OqaKcvDecoder_UCS(0, 2), {new Oqa_UCStoJIS(0)}, new OqaKcvEncoder_JIS);
    EXPECT_EQ(ctl.run(ucs4({'a', 0x1B, 0x0E, 0x0F, 'b'})), Bytes({'a', 'b'}));
}

TEST(KanjiTables, ISO8859ThirteenToFifteen)
{
    for (int part : {13, 14, 15}) {
        char name[16];
        snprintf(name, sizeof name, "ISO-8859-%d", part);
        Glibc g("UCS-4BE", name);
        REQUIRE_GLIBC(g);
        for (int b = 0xA0; b <= 0xFF; ++b) {
            int u;
            const int want = g.code({static_cast<unsigned char>(b)});
            EXPECT_EQ(Oqa_ISO8859toUCS(part, b - 0x80, &u), want >= 0 ? 1 : 0) << name << " " << b;
            EXPECT_EQ(u, want >= 0 ? want : 0x30FB) << name << " " << b;
        }
    }
    int u;
    EXPECT_EQ(Oqa_ISO8859toUCS(11, 0x40, &u), 0);
    EXPECT_EQ(Oqa_ISO8859toUCS(12, 0x40, &u), 0);
}

// ------------------------------------------------------------------ guesser

TEST(KanjiGuesser, NamesTheCodeOfRealTexts)
{
    const char* texts[] = {
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
        "今日は良い天気ですね。明日も晴れるでしょう。\n",
        "ZV Pantomo でキャラクターのポーズを作り、動きを記録します。",
        "「関節」を選んで、回転させてください。",
    };
    struct Code
    {
        const char* iconv;
        int candidate;
    };
    const Code codes[] = {{"UTF-8", OqaKcvGuesser::UTF8},       {"UTF-16BE", OqaKcvGuesser::UTF16BE},
                          {"UTF-16LE", OqaKcvGuesser::UTF16LE}, {"UCS-4BE", OqaKcvGuesser::UCS4BE},
                          {"UCS-4LE", OqaKcvGuesser::UCS4LE},   {"UTF-7", OqaKcvGuesser::UTF7},
                          {"ISO-2022-JP", OqaKcvGuesser::JIS},  {"EUC-JP", OqaKcvGuesser::EUC},
                          {"CP932", OqaKcvGuesser::SJISN}};
    OqaKcvGuesser g;
    for (const Code& c : codes) {
        Glibc to(c.iconv, "UTF-8");
        REQUIRE_GLIBC(to);
        for (const char* t : texts) {
            const Bytes b = to(utf8(t));
            ASSERT_FALSE(b.empty());
            EXPECT_EQ(g.guess(b.data(), b.size()), c.candidate)
                << c.iconv << ": " << t << " -> " << OqaKcvGuesser::getName(g.getGuess());
        }
    }
    // Apple Shift-JIS: only its own codes tell it apart.
    const Bytes mac{0x85, 0x40, 0x82, 0xA0, 0x85, 0x41, 0xFD};
    EXPECT_EQ(g.guess(mac.data(), mac.size()), OqaKcvGuesser::SJISA);
}

TEST(KanjiGuesser, CountsAndEdgeCases)
{
    OqaKcvGuesser g;
    // Empty input names no candidate.
    EXPECT_EQ(g.guess(nullptr, 0), -1);
    for (int c = 0; c < OqaKcvGuesser::CandidateCount; ++c)
        EXPECT_EQ(g.getRecords(c), 0);
    // Plain ASCII: every ASCII-compatible code reads it in full; UTF-8 is named.
    const Bytes ascii = utf8("Hello, world. The quick brown fox jumps over the lazy dog.\r\n");
    EXPECT_EQ(g.guess(ascii.data(), ascii.size()), OqaKcvGuesser::UTF8);
    EXPECT_EQ(g.getRecords(OqaKcvGuesser::UTF8), long(ascii.size()));
    EXPECT_EQ(g.getValid(OqaKcvGuesser::UTF8), long(ascii.size()));
    EXPECT_EQ(g.getNonASCII(OqaKcvGuesser::UTF8), 0);
    EXPECT_EQ(g.getValid(OqaKcvGuesser::SJISN), long(ascii.size()));
    EXPECT_LT(g.getValid(OqaKcvGuesser::UTF16BE), g.getRecords(OqaKcvGuesser::UTF16BE));
    // Shift-JIS あい: two records, both valid and beyond ASCII.
    const Bytes sjis{0x82, 0xA0, 0x82, 0xA2};
    EXPECT_EQ(g.guess(sjis.data(), sjis.size()), OqaKcvGuesser::SJISN);
    EXPECT_EQ(g.getRecords(OqaKcvGuesser::SJISN), 2);
    EXPECT_EQ(g.getNonASCII(OqaKcvGuesser::SJISN), 2);
    // Bytes that no candidate reads as text name none.
    const Bytes junk{0x00, 0x00};
    EXPECT_EQ(g.guess(junk.data(), junk.size()), -1);
    // Feeding by hand gives the same counts.
    g.reset();
    for (unsigned char b : sjis)
        g.feed(b);
    g.feed(-1);
    EXPECT_EQ(g.getGuess(), OqaKcvGuesser::SJISN);
    EXPECT_STREQ(OqaKcvGuesser::getName(OqaKcvGuesser::EUC), "EUC-JP");
}

} // namespace
