// The character-code converter: decoders, mapping tables, modules, encoders,
// and exhaustive comparisons with glibc's iconv converters.

#include "zv_code_converter.h"
#include "zv_code_modules.h"
#include "zv_code_tables.h"
#include "zv_glibc_iconv.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Tests a Japanese character-code converter stage by stage and then whole. Decoders turn input
// values into linked lists of CodeChar records, modules rewrite those records, and encoders write
// bytes; CodeConverter joins one decoder, any number of modules and one encoder. Rec flattens a
// record into its code and kind so expected record lists can be written as literals. The helpers
// decodeAll, UcsPipe and runBytes drive the stages and end every input with END, so decoders flush
// pending bytes. The glibc tests run each byte, byte pair or escaped sequence through this
// pipeline and through a glibc iconv converter, patching the expectation only for the differences
// named above each test.
struct Rec
{
    // The record's value; for an invalid record it is the pending bytes packed big-endian, so a
    // lone 0x82 at the end gives 0x82 and ESC $ at the end gives 0x1B24.
    int code;
    // Compared as a plain integer, so the literal kinds in the case tables must equal the OqaKind_
    // constants the code under test uses.
    int kind;
    // Needed so EXPECT_EQ can compare whole std::vector<Rec> values element by element.
    bool operator==(const Rec& o) const { return code == o.code && kind == o.kind; }
};

// Lets gtest print a mismatched record as hex code and kind; the unsigned cast makes a code of -1
// print as 0xFFFFFFFF rather than with a sign.
std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    char text[48];
    snprintf(text, sizeof text, "(0x%X, %d)", unsigned(r.code), r.kind);
    return os << text;
}

// Passed in place of a byte to mean end of input; decoders then flush any pending bytes as an
// invalid record and emit an end record, as kEnd shows.
constexpr int END = -1;

// Feeds the values (bytes, or END) to a decoder and collects every record.
std::vector<Rec> decodeAll(OqaKcvDecoder& d, const std::vector<int>& in)
{
    // Records from all calls are gathered into one list, so a character split across calls appears
    // once, after its last byte.
    std::vector<Rec> out;
    for (int b : in) {
        // Returns null while a character is still incomplete; otherwise the head of a chain linked
        // through next.
        CodeChar* list = d.decode(b);
        for (CodeChar* p = list; p; p = p->next)
            out.push_back({p->code, p->kind});
        // The caller owns each returned list and deletes it once its records have been copied out.
        delete list;
    }
    return out;
}

// Formats bytes as two uppercase hex digits each, with no separators, for failure messages; t
// holds two digits and the terminator.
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

// A pipeline that ends in a big-endian UCS-4 encoder, so its output reads back as code points.
class UcsPipe
{
public:
    // Mode 0, order 2 and true give big-endian UCS-4 with no byte-order mark, as the "ucs4 BE"
    // encoder case shows, so every four output bytes are one code point.
    UcsPipe(OqaKcvDecoder* d, std::initializer_list<OqaConvModule*> modules)
    {
        cc.setDecoder(d);
        for (OqaConvModule* m : modules)
            cc.addModule(m);
        cc.setEncoder(new OqaKcvEncoder_UCS(0, 2, true));
    }
    // The code points of the input followed by an end of input.
    std::vector<int> run(const Bytes& in)
    {
        // Because END resets decoder state, one UcsPipe can run many separate inputs in a row, as
        // the glibc loops do.
        std::vector<int> out;
        for (unsigned char b : in)
            take(b, &out);
        take(END, &out);
        return out;
    }

private:
    // buf holds 64 bytes, room for 16 code points per input value; n starts at zero so each call
    // writes from the start of buf, and only whole four-byte groups are read back.
    void take(int b, std::vector<int>* out)
    {
        unsigned char buf[64];
        int n = 0;
        // n is an in/out offset: output goes at buf + n and n is advanced by the bytes written.
        cc.convert(b, buf, &n, int(sizeof buf));
        for (int i = 0; i + 3 < n; i += 4)
            out->push_back(buf[i] << 24 | buf[i + 1] << 16 | buf[i + 2] << 8 | buf[i + 3]);
    }
    // setDecoder and setEncoder hand back the part they replace, so a caller that swaps parts must
    // delete the old one itself.
    CodeConverter cc;
};

// Bytes through a pipeline into any encoder, with an end of input.
Bytes runBytes(CodeConverter& cc, const Bytes& in)
{
    // Unlike UcsPipe, this keeps raw bytes, so it works with any encoder.
    Bytes out;
    unsigned char buf[64];
    // The loop runs one step past the last byte; that extra step sends END.
    for (int i = 0; i <= int(in.size()); ++i) {
        int n = 0;
        cc.convert(i < int(in.size()) ? in[size_t(i)] : END, buf, &n, int(sizeof buf));
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

using zv_test::Glibc;

// Shift-JIS image of a JIS X 0208 code (JIS X 0208 Annex 1), written out here
// so that expectations do not lean on the converter's own arithmetic.
int sjisOf(int row, int cell)
{
    // Row 0x24 cell 0x22: lead (0x24 + 0xE1) / 2 = 0x82; the row is even, so trail = 0x22 + 0x7E =
    // 0xA0, giving 0x82A0. Rows above 0x5E use the second offset: row 0x5F gives (0x5F + 0x161) /
    // 2 = 0xE0.
    const int lead = row <= 0x5E ? (row + 0xE1) / 2 : (row + 0x161) / 2;
    // For odd rows, cells from 0x60 get 0x20 instead of 0x1F so the trail skips 0x7F: cell 0x5F
    // gives 0x7E and cell 0x60 gives 0x80.
    const int trail = (row & 1) ? cell + (cell >= 0x60 ? 0x20 : 0x1F) : cell + 0x7E;
    return lead << 8 | trail;
}

// Splits a 16-bit code into two big-endian bytes, used to hand a Shift-JIS code to glibc's CP932
// decoder.
Bytes be16(int c)
{
    return {static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF)};
}

// ------------------------------------------------------------------ decoders

struct DecodeCase
{
    const char* name;
    // A factory rather than a decoder, so each case starts from a fresh decoder with no
    // designations, marks or pending bytes left over from another case.
    std::function<OqaKcvDecoder*()> make;
    // Bytes or END, fed one per decode call.
    std::vector<int> in;
    // Every record produced across all calls, in order.
    std::vector<Rec> out;
};

OqaKcvDecoder* sjis()
{
    return new OqaKcvDecoder_SJIS;
}
OqaKcvDecoder* euc()
{
    return new OqaKcvDecoder_EUC;
}
OqaKcvDecoder* jis()
{
    return new OqaKcvDecoder_JIS;
}
// The lambda captures mode and order by value because it outlives this call. Orders as the cases
// use them: 0 detects a mark and otherwise reads big-endian, 1 reads little-endian, 2 is fixed
// big-endian and 3 fixed little-endian.
std::function<OqaKcvDecoder*()> ucs(int mode, int order = 0)
{
    return [=] { return new OqaKcvDecoder_UCS(mode, order); };
}

// The escape byte that starts ISO-2022 designations and shifts.
constexpr int E = 0x1B;
constexpr int INV = OqaKind_Invalid;
// The record a decoder emits when it is given END.
const Rec kEnd{-1, OqaKind_End};

TEST(KanjiDecoders, EdgeCases)
{
    // ISO 8859 parts are reported as OqaKind_ISO8859 plus the part number, so part 1 is this and
    // Greek is OqaKind_ISO8859 + 7.
    const int L1 = OqaKind_ISO8859 + 1;
    // A case lists only what its input produces: a lead byte followed by nothing yields no record
    // until END flushes it, so "sjis lone lead at end" gives the invalid 0x82 and then kEnd, and
    // "euc SS3 and one byte at end" packs its two pending bytes as 0x8FB0. An unknown 94-set
    // escape comes back whole as one invalid record, 0x1B285A, while an unknown ESC Q gives ESC as
    // invalid and Q as ordinary ASCII.
    const DecodeCase cases[] = {
        // Shift-JIS
        {"sjis lone lead at end", sjis, {0x82, END}, {{0x82, INV}, kEnd}},
        {"sjis double byte", sjis, {0x82, 0xA0}, {{0x82A0, 0}}},
        {"sjis katakana and FD", sjis, {0xB1, 0xFD, 0x41}, {{0xB1, 3}, {0xFD, 1}, {0x41, 1}}},
        {"sjis 80 and A0 are leads", sjis, {0x80, 0x41, 0xA0, 0x42}, {{0x8041, 0}, {0xA042, 0}}},
        // EUC-JP
        {"euc JIS X 0212", euc, {0x8F, 0xB0, 0xA1}, {{0xB0A1, 9}}},
        {"euc katakana", euc, {0x8E, 0xB1}, {{0xB1, 3}}},
        {"euc bad katakana", euc, {0x8E, 0x41}, {{0x8E41, INV}}},
        {"euc double byte", euc, {0xA4, 0xA2, 0x0A}, {{0xA4A2, 0}, {0x0A, 1}}},
        {"euc lone first at end", euc, {0xA4, END}, {{0xA4, INV}, kEnd}},
        {"euc SS3 and one byte at end", euc, {0x8F, 0xB0, END}, {{0x8FB0, INV}, kEnd}},
        // ISO-2022-JP
        {"jis kanji then ascii", jis, {E, '$', 'B', 0x24, 0x22, E, '(', 'B', 0x41}, {{0x2422, 4}, {0x41, 1}}},
        {"jis ESC $ @", jis, {E, '$', '@', 0x30, 0x21}, {{0x3021, 4}}},
        {"jis roman", jis, {E, '(', 'J', 0x5C, 0x7E}, {{0x5C, 2}, {0x7E, 2}}},
        {"jis katakana in GL", jis, {E, '(', 'I', 0x31}, {{0xB1, 3}}},
        {"jis SO and SI", jis, {0x0E, 0x24, 0x22, 0x0F, 0x41}, {{0x2422, 4}, {0x41, 1}}},
        {"jis JIS X 0212", jis, {E, '$', '(', 'D', 0x30, 0x21}, {{0x3021, 9}}},
        {"jis ESC $ ( B", jis, {E, '$', '(', 'B', 0x30, 0x21}, {{0x3021, 4}}},
        {"jis unknown 4-byte set", jis, {E, '$', '(', 'X', 0x41}, {{0x41, INV}}},
        {"jis Latin-1 single shift", jis, {E, '.', 'A', E, 'N', 0x41, 0x42}, {{0x41, L1}, {0x42, 1}}},
        {"jis Greek in G1",
         jis,
         {E, '-', 'F', 0x0E, 0x41, 0x0F, 0x41},
         {{0x41, OqaKind_ISO8859 + 7}, {0x41, 1}}},
        {"jis unknown 96-set", jis, {E, '-', 'Z', 0x0E, 0x41}, {{0x41, INV}}},
        {"jis GR is Latin-1", jis, {0xC1}, {{0x41, L1}}},
        {"jis SS2 into GR", jis, {E, '*', 'I', 0x8E, 0xB1, 0xC1}, {{0xB1, 3}, {0x41, L1}}},
        {"jis locking shift G3 into GR", jis, {E, '|', 0xB0, 0xA1}, {{0x3021, 9}}},
        {"jis locking shift G2 into GL", jis, {E, 'n', 0x41, 0x0F, 0x41}, {{0x41, L1}, {0x41, 1}}},
        {"jis ESC $ ) B then SO",
         jis,
         {E, '$', ')', 'B', 0x0E, 0x24, 0x22, 0x0F, 0x41},
         {{0x2422, 4}, {0x41, 1}}},
        {"jis katakana in G1 then SO", jis, {E, ')', 'I', 0x0E, 0x31, 0x0F, 0x31}, {{0xB1, 3}, {0x31, 1}}},
        {"jis locking shift G1 into GR", jis, {E, '~', 0xB0, 0xA1}, {{0x3021, 4}}},
        {"jis Greek in G1 into GR", jis, {E, '-', 'F', E, '~', 0xC1}, {{0x41, OqaKind_ISO8859 + 7}}},
        {"jis locking shift G2 into GR", jis, {E, '*', 'I', E, '}', 0xB1, 0xB2}, {{0xB1, 3}, {0xB2, 3}}},
        {"jis ESC O for one character", jis, {E, 'O', 0x30, 0x21, 0x41}, {{0x3021, 9}, {0x41, 1}}},
        {"jis SS3 into GR", jis, {0x8F, 0xB0, 0xA1, 0xC1}, {{0x3021, 9}, {0x41, L1}}},
        {"jis escape undoes a single shift", jis, {E, 'N', E, '$', ')', 'B', 0x41}, {{0x41, 1}}},
        {"jis unknown escape", jis, {E, 'Q'}, {{E, INV}, {'Q', 1}}},
        {"jis unknown 94-set", jis, {E, '(', 'Z', 0x41}, {{0x1B285A, INV}, {0x41, 1}}},
        {"jis escape cut by escape",
         jis,
         {E, '(', E, '$', 'B', 0x24, 0x22},
         {{E, INV}, {'(', INV}, {0x2422, 4}}},
        {"jis escape at end", jis, {E, '$', END}, {{0x1B24, INV}, kEnd}},
        {"jis first byte at end", jis, {E, '$', 'B', 0x24, END}, {{0x24, INV}, kEnd}},
        {"jis end resets designations", jis, {E, '$', 'B', END, 0x24}, {kEnd, {0x24, 1}}},
        {"jis bad second byte", jis, {E, '$', 'B', 0x24, 0xC1}, {{0x24, INV}, {0x41, L1}}},
        // Line ends, tabs and spaces keep their meaning inside a double-byte run.
        {"jis line end in kanji",
         jis,
         {E, '$', 'B', 0x24, 0x22, 0x0A, 0x09, 0x20, 0x24, 0x22},
         {{0x2422, 4}, {0x0A, 1}, {0x09, 1}, {0x20, 1}, {0x2422, 4}}},
        // UTF-16
        {"utf16 little-endian mark", ucs(16), {0xFF, 0xFE, 0x42, 0x30}, {{0x3042, 0}}},
        {"utf16 big-endian mark", ucs(16), {0xFE, 0xFF, 0x30, 0x42}, {{0x3042, 0}}},
        {"utf16 no mark", ucs(16), {0x30, 0x42}, {{0x3042, 0}}},
        {"utf16 setting 1", ucs(16, 1), {0x42, 0x30}, {{0x3042, 0}}},
        {"utf16 surrogate pair", ucs(16), {0xD8, 0x3D, 0xDE, 0x00}, {{0x1F600, 0}}},
        {"utf16 surrogate pair LE", ucs(16), {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, {{0x1F600, 0}}},
        {"utf16 lone high surrogate", ucs(16), {0xD8, 0x3D, 0x00, 0x41}, {{0xD83D, INV}, {0x41, 0}}},
        {"utf16 high surrogate at end", ucs(16), {0xD8, 0x3D, END}, {{0xD83D, INV}, kEnd}},
        {"utf16 lone low surrogate", ucs(16), {0xDC, 0x00}, {{0xDC00, 0}}},
        {"utf16 odd byte at end", ucs(16), {0x00, 0x41, 0x30, END}, {{0x41, 0}, {0x30, INV}, kEnd}},
        {"utf16 only the first mark", ucs(16), {0xFE, 0xFF, 0xFE, 0xFF}, {{0xFEFF, 0}}},
        {"utf16 fixed BE keeps FF FE", ucs(16, 2), {0xFF, 0xFE}, {{0xFFFE, 0}}},
        {"utf16 fixed LE swallows FF FE", ucs(16, 3), {0xFF, 0xFE, 0x41, 0x00}, {{0x41, 0}}},
        {"utf16 fixed LE keeps FE FF", ucs(16, 3), {0xFE, 0xFF}, {{0xFFFE, 0}}},
        {"utf16 mark again after end",
         ucs(16),
         {0xFF, 0xFE, 0x41, 0x00, END, 0x00, 0x41},
         {{0x41, 0}, kEnd, {0x41, 0}}},
        // UTF-8
        {"utf8 three bytes", ucs(8), {0xE3, 0x81, 0x82}, {{0x3042, 0}}},
        {"utf8 four bytes", ucs(8), {0xF0, 0x9F, 0x98, 0x80}, {{0x1F600, 0}}},
        {"utf8 broken sequence", ucs(8), {0xE3, 0x41}, {{0x3000, INV}, {0x41, 1}}},
        {"utf8 cut at end", ucs(8), {0xE3, 0x81, END}, {{0x3040, INV}, kEnd}},
        {"utf8 stray bytes", ucs(8), {0x80, 0xBF, 0xFE, 0xFF, 0x41}, {{0x41, 1}}},
        {"utf8 six bytes", ucs(8), {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, {{0x4000000, 0}}},
        // UTF-7
        {"utf7 run", ucs(7), {'A', '+', 'M', 'E', 'I', '-', 'B'}, {{'A', 0}, {0x3042, 0}, {'B', 0}}},
        {"utf7 plus minus", ucs(7), {'+', '-'}, {{'+', 1}}},
        {"utf7 run ended by a dot", ucs(7), {'+', 'A', 'G', 'E', '.'}, {{'a', 0}, {'.', 1}}},
        {"utf7 surrogates", ucs(7), {'+', '2', 'D', '3', 'e', 'A', 'A', '-'}, {{0x1F600, 0}}},
        // UCS-4
        {"ucs4 BE mark", ucs(0), {0, 0, 0xFE, 0xFF, 0, 0, 0x30, 0x42}, {{0x3042, 0}}},
        {"ucs4 LE mark", ucs(0), {0xFF, 0xFE, 0, 0, 0x42, 0x30, 0, 0}, {{0x3042, 0}}},
        {"ucs4 cut at end", ucs(0), {0, 0, 0x30, END}, {{0x3000, INV}, kEnd}},
    };
    // Several expectations are partial values built up to the point input stopped: UTF-8 E3 alone
    // keeps 0x3 << 12 = 0x3000, and E3 81 adds 0x01 << 6 to give 0x3040. The surrogate pair D83D
    // DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600, and the six-byte FC 84 80 80 80 80
    // gives 4 << 24 = 0x4000000.
    for (const DecodeCase& c : cases) {
        // Names the failing case, since one loop checks them all.
        SCOPED_TRACE(c.name);
        // A new decoder per case, so JIS designations, a UTF-16 mark already seen or a pending
        // byte cannot carry into the next case.
        std::unique_ptr<OqaKcvDecoder> d(c.make());
        // UTF-7 "+MEI-" decodes through base64 values 12, 4 and 8, giving the bits 001100 000100
        // 001000, whose first 16 bits are 0x3042; "+AGE" gives 0x0061 the same way.
        EXPECT_EQ(decodeAll(*d, c.in), c.out);
    }
}

// A character split over two calls completes in the second.
TEST(KanjiDecoders, SplitAcrossCalls)
{
    OqaKcvDecoder_SJIS d;
    // The lead byte alone is held as pending state, so no list comes back.
    CodeChar* first = d.decode(0x82);
    EXPECT_EQ(first, nullptr);
    CodeChar* second = d.decode(0xA0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->code, 0x82A0);
    // A single record: the pending lead was not reported on its own.
    EXPECT_EQ(second->next, nullptr);
    delete second;
}

// ------------------------------------------------------------------ pipeline

// Writes each record it gets four times, while claiming one record out per record in.
class FourTimes : public OqaConvModule
{
public:
    // Appends three records after rec and rewrites rec's own code, so one input record becomes
    // four records with code 0x3042; rec keeps its kind.
    CodeChar* convert(CodeChar* rec) override
    {
        // Records with a negative kind pass untouched, so an end record still flows through this
        // module as one record.
        if (rec->kind < 0)
            return rec;
        for (int i = 0; i < 3; ++i)
            rec->append(new CodeChar(0x3042, OqaKind_JIS0208));
        rec->code = 0x3042;
        return rec;
    }
};

TEST(KanjiConverter, PartsAndSizes)
{
    CodeConverter cc;
    unsigned char buf[16];
    int n = 0;
    // With no encoder installed there is no output size to report.
    EXPECT_EQ(cc.getMaxOutputSize(), 0);
    // convert refuses with -1 while the pipeline lacks a decoder, and again below while it lacks
    // an encoder.
    EXPECT_EQ(cc.convert(0x41, buf, &n, 16), -1);
    // Returns the previous decoder, which is null on a new converter.
    EXPECT_EQ(cc.setDecoder(new OqaKcvDecoder_SJIS), nullptr);
    EXPECT_EQ(cc.convert(0x41, buf, &n, 16), -1) << "no encoder";
    // A null module is refused with -1; a real one is accepted with 0.
    EXPECT_EQ(cc.addModule(nullptr), -1);
    EXPECT_EQ(cc.addModule(new Oqa_SJISNtoUCS), 0);
    cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
    // The size follows the installed encoder: 8 here for UTF-16, 2 below after Shift-JIS replaces
    // it.
    EXPECT_EQ(cc.getMaxOutputSize(), 8);
    // The replaced encoder comes back to the caller, who must delete it.
    OqaKcvEncoder* old = cc.setEncoder(new OqaKcvEncoder_SJIS);
    ASSERT_NE(old, nullptr);
    delete old;
    EXPECT_EQ(cc.getMaxOutputSize(), 2);
}

// Output never goes past the capacity, even when a module writes more than it declares.
TEST(KanjiConverter, ConvertNeverWritesPastCapacity)
{
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_SJIS);
    cc.addModule(new FourTimes);
    cc.setEncoder(new OqaKcvEncoder_UCS(8, 0, true));
    const int capacity = cc.getMaxOutputSize();
    ASSERT_EQ(capacity, 8);
    // Four U+3042 make 12 UTF-8 bytes; two whole characters fit in 8.
    std::vector<unsigned char> buf(size_t(capacity) + 8, 0xEE);
    int n = 0;
    // 0x41 becomes four 3-byte characters, 12 bytes; after two of them 6 bytes are used and a
    // third would need 9 of the 8, so convert stops at 6 and returns the count written.
    EXPECT_EQ(cc.convert(0x41, buf.data(), &n, capacity), 6);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 6), (Bytes{0xE3, 0x81, 0x82, 0xE3, 0x81, 0x82}));
    for (size_t i = 6; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], 0xEE) << "byte " << i;
    // An output count that starts near the end leaves room for nothing.
    n = 7;
    EXPECT_EQ(cc.convert(0x41, buf.data(), &n, capacity), 0);
    EXPECT_EQ(buf[7], 0xEE);
}

// The end marker reaches the encoder even when a module swallows it.
class SwallowEnd : public OqaConvModule
{
public:
    // Deletes the end record and returns null, so no record leaves this module for end of input.
    CodeChar* convert(CodeChar* rec) override
    {
        if (rec->kind == OqaKind_End) {
            delete rec;
            return nullptr;
        }
        return rec;
    }
};

TEST(KanjiConverter, EndMarkerAlwaysReachesEncoder)
{
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_UCS(8));
    cc.addModule(new SwallowEnd);
    cc.setEncoder(new OqaKcvEncoder_UCS(7, 0, true));
    // UTF-7 closes its open run at the end record.
    EXPECT_EQ(runBytes(cc, {0xE3, 0x81, 0x82}), (Bytes{'+', 'M', 'E', 'I', '-'}));
}

// Block conversion gives the bytes of byte-by-byte conversion, for pipelines that take the
// table path and for those that cannot, with blocks cut anywhere (also inside a character).
TEST(KanjiConverter, BlockConversionMatchesByteByByte)
{
    // build installs fresh parts into the converter it is given; it runs once for the reference
    // converter and once per cut size, since each converter needs its own parts.
    struct Case
    {
        const char* name;
        std::function<void(CodeConverter&)> build;
    };
    const Case cases[] = {
        {"SJIS to UTF-16",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             cc.addModule(new Oqa_SJISNtoUCS);
             cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
         }},
        {"SJIS to UTF-16 with its mark",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             cc.addModule(new Oqa_SJISNtoUCS);
             // Third argument false makes the encoder write a byte-order mark first.
             cc.setEncoder(new OqaKcvEncoder_UCS(16, 0, false));
         }},
        {"SJIS to UTF-8",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             cc.addModule(new Oqa_SJISNtoUCS);
             cc.setEncoder(new OqaKcvEncoder_UCS(8, 1, true));
         }},
        {"SJIS to UTF-7",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             cc.addModule(new Oqa_SJISNtoUCS);
             cc.setEncoder(new OqaKcvEncoder_UCS(7, 0, true));
         }},
        {"SJIS round trip",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             cc.addModule(new Oqa_SJISNtoUCS);
             // Mode 1 sends codes that have a round-trip code back to their original Windows
             // codes, as RoundTripCodes shows.
             cc.addModule(new Oqa_UCStoSJISN(1));
             cc.setEncoder(new OqaKcvEncoder_SJIS);
         }},
        {"SJIS with full-width kana",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             cc.addModule(new Oqa_SJISNtoUCS);
             // Adds a module between the two Unicode stages so the output depends on more than the
             // table lookup.
             cc.addModule(new Oqa_HANtoZEN(0));
             cc.setEncoder(new OqaKcvEncoder_UCS(8, 1, true));
         }},
        {"SJIS through a module of unknown state",
         [](CodeConverter& cc) {
             cc.setDecoder(new OqaKcvDecoder_SJIS);
             // FourTimes writes four characters per input record, so this pipeline's output is
             // larger than one character per input.
             cc.addModule(new FourTimes);
             cc.setEncoder(new OqaKcvEncoder_UCS(8, 0, true));
         }},
        {"EUC-JP to UTF-16",
         [](CodeConverter& cc) {
             // EUC-JP goes through a JIS stage and a JIS-to-Unicode stage, exercising a
             // three-stage pipeline.
             cc.setDecoder(new OqaKcvDecoder_EUC);
             cc.addModule(new Oqa_EUCtoJIS);
             cc.addModule(new Oqa_JIStoUCS(1));
             cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
         }},
    };
    // Every double-byte code in order, then bytes of a fixed pseudo-random stream, so that
    // characters of every kind, bad trail bytes and lone lead bytes all come.
    Bytes input;
    // Every lead 0x80..0xFF with every third trail from 0x00 to 0xFF, 86 trails per lead, each
    // pair followed by 'a'; that is 128 × 86 × 3 = 33024 bytes before the random part.
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; trail += 3) {
            input.push_back(static_cast<unsigned char>(lead));
            input.push_back(static_cast<unsigned char>(trail));
            input.push_back('a');
        }
    // A fixed seed makes the linear congruential stream, and so the test, repeat exactly; bits
    // 16..23 are taken because the low bits of this generator repeat with short periods.
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        input.push_back(static_cast<unsigned char>(seed >> 16));
    }
    // Sizes 2, 3 and 7 cut inside double-byte and three-byte characters at shifting offsets; 509
    // and 4096 give long blocks, and the whole input gives a single block.
    const size_t cuts[] = {1, 2, 3, 7, 509, 4096, input.size()};
    for (const Case& c : cases) {
        CodeConverter expected;
        c.build(expected);
        // 16 bytes of room per input byte is more than the worst case here, FourTimes into UTF-8
        // at 12 bytes per byte, so the reference output is never cut short.
        Bytes want(input.size() * 16, 0);
        int wantCount = 0;
        // No END is sent, here or to the block converters, so both stop in the same pending state.
        for (unsigned char b : input)
            expected.convert(b, want.data(), &wantCount, int(want.size()));
        for (size_t cut : cuts) {
            CodeConverter cc;
            c.build(cc);
            Bytes got(want.size(), 0);
            int gotCount = 0;
            // Each block appends at gotCount like convert does; std::min shortens the last block
            // when the input size is not a multiple of the cut.
            for (size_t at = 0; at < input.size(); at += cut)
                cc.convertBlock(input.data() + at, std::min(cut, input.size() - at), got.data(), &gotCount,
                                int(got.size()));
            // The counts must match before the bytes are compared, so a short output fails here
            // rather than in a partial comparison.
            ASSERT_EQ(gotCount, wantCount) << c.name << ", blocks of " << cut;
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + gotCount, want.begin()))
                << c.name << ", blocks of " << cut;
        }
    }
}

// A block whose output does not fit keeps what fits, as byte-by-byte conversion does, and
// writes nothing past the room given.
TEST(KanjiConverter, BlockConversionStopsAtCapacity)
{
    // In UTF-8 these are 3 + 1 + 3 + 1 + 3 + 3 = 14 bytes, so rooms 0..20 stop output at every
    // boundary, inside every character, and past the end.
    const Bytes text = {0x82, 0xA0, 'A', 0x82, 0xA2, 'B', 0xB1, 0x88, 0x9F};
    for (int room = 0; room <= 20; ++room) {
        CodeConverter byByte;
        CodeConverter block;
        // Both converters get identical parts; only the calling style differs.
        for (CodeConverter* cc : {&byByte, &block}) {
            cc->setDecoder(new OqaKcvDecoder_SJIS);
            cc->addModule(new Oqa_SJISNtoUCS);
            cc->setEncoder(new OqaKcvEncoder_UCS(8, 1, true));
        }
        // Both buffers start as 32 bytes of 0xEE and whole vectors are compared, so the bytes
        // beyond the room must also be left alike.
        Bytes want(32, 0xEE), got(32, 0xEE);
        int wantCount = 0, gotCount = 0;
        for (unsigned char b : text)
            byByte.convert(b, want.data(), &wantCount, room);
        block.convertBlock(text.data(), text.size(), got.data(), &gotCount, room);
        EXPECT_EQ(gotCount, wantCount) << "room " << room;
        EXPECT_EQ(got, want) << "room " << room;
    }
}

// Installing another part forgets the results of the old pipeline.
TEST(KanjiConverter, BlockConversionFollowsNewParts)
{
    const Bytes text = {0x82, 0xA0, 'A'};
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_SJIS);
    cc.addModule(new Oqa_SJISNtoUCS);
    cc.setEncoder(new OqaKcvEncoder_UCS(8, 1, true));
    Bytes out(16, 0);
    int n = 0;
    cc.convertBlock(text.data(), text.size(), out.data(), &n, 16);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), (Bytes{0xE3, 0x81, 0x82, 'A'}));
    // The old UTF-8 encoder comes back from setEncoder and is deleted at once.
    delete cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
    n = 0;
    cc.convertBlock(text.data(), text.size(), out.data(), &n, 16);
    // UTF-16 little-endian output, 0x3042 as 42 30 and 'A' as 41 00; reusing results from the
    // UTF-8 pipeline would give E3 81 82 41 instead.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), (Bytes{0x42, 0x30, 'A', 0}));
}

// ------------------------------------------------------------------ tables

TEST(KanjiTables, Lookups)
{
    int out = 0;
    // Returns 1 when the code is found and 0 when it is not.
    EXPECT_EQ(Oqa_JIS0208toUCS(0x2422, &out), 1);
    EXPECT_EQ(out, 0x3042);
    EXPECT_EQ(Oqa_JIS0208toUCS(0x2421, &out), 1);
    EXPECT_EQ(out, 0x3041);
    // A miss still writes a value, 0x30FB, to out; the JIS X 0212 miss below writes the same
    // value.
    EXPECT_EQ(Oqa_JIS0208toUCS(0x2659, &out), 0);
    EXPECT_EQ(out, 0x30FB);
    // 0x7426 is the last assigned code in this range and 0x7427 the first after it.
    EXPECT_EQ(Oqa_JIS0208toUCS(0x7426, &out), 1);
    EXPECT_EQ(out, 0x7199);
    EXPECT_EQ(Oqa_JIS0208toUCS(0x7427, &out), 0);
    EXPECT_EQ(Oqa_JIS0208toUCS(0x2D21, &out), 0) << "NEC row 13 is not JIS X 0208";
    EXPECT_EQ(Oqa_JIS0208toUCS(0x2141, &out), 1);
    EXPECT_EQ(out, 0xFF5E);

    // Two different code points can map to the same JIS code, so the reverse table is checked for
    // both forms of each pair.
    const struct
    {
        int ucs, jis, found;
    } back[] = {
        {0x3042, 0x2422, 1},  {0xFF5E, 0x2141, 1}, {0x301C, 0x2141, 1}, {0x005C, 0x2140, 1},
        {0xFF3C, 0x2140, 1},  {0x2016, 0x2142, 1}, {0x2225, 0x2142, 1}, {0x2014, 0x213D, 1},
        {0x2015, 0x213D, 1},  {0x2212, 0x215D, 1}, {0xFF0D, 0x215D, 1}, {0x00A2, 0x2171, 1},
        {0xFFE0, 0x2171, 1},  {0x00A3, 0x2172, 1}, {0xFFE1, 0x2172, 1}, {0x00AC, 0x224C, 1},
        {0xFFE2, 0x224C, 1},  {0x30FB, 0x2126, 1}, {0x0041, 0x2126, 0}, {0x0100, 0x2126, 0},
        {0x1F600, 0x2126, 0}, {-5, 0x2126, 0},
    };
    for (const auto& b : back) {
        SCOPED_TRACE(b.ucs);
        EXPECT_EQ(Oqa_UCStoJIS0208(b.ucs, &out), b.found);
        EXPECT_EQ(out, b.jis);
    }

    EXPECT_EQ(Oqa_JIS0212toUCS(0x3021, &out), 1);
    EXPECT_EQ(out, 0x4E02);
    EXPECT_EQ(Oqa_JIS0212toUCS(0x2221, &out), 0) << "row 0x22 starts at cell 0x2F";
    EXPECT_EQ(out, 0x30FB);
    // The byte is given without its high bit, so 0x20 in part 1 is 0xA0 and 0x41 in part 7 is 0xC1
    // of that part.
    EXPECT_EQ(Oqa_ISO8859toUCS(1, 0x20, &out), 1);
    EXPECT_EQ(out, 0xA0);
    EXPECT_EQ(Oqa_ISO8859toUCS(7, 0x41, &out), 1);
    EXPECT_EQ(out, 0x0391);
    EXPECT_EQ(Oqa_ISO8859toUCS(3, 0x25, &out), 0) << "ISO 8859-3 has no 0xA5";
    // 0x1F lies below the 0x20 start of an upper half, so it misses.
    EXPECT_EQ(Oqa_ISO8859toUCS(2, 0x1F, &out), 0);
}

TEST(KanjiTables, ShiftJISArithmetic)
{
    const struct
    {
        int jis, sjis;
    } pairs[] = {{0x2121, 0x8140}, {0x2422, 0x82A0}, {0x3021, 0x889F}, {0x7E7E, 0xEFFC}, {0x5F21, 0xE040},
                 {0x215F, 0x817E}, {0x2160, 0x8180}, {0x2D21, 0x8740}, {0x7921, 0xED40}};
    for (const auto& p : pairs) {
        EXPECT_EQ(Oqa_JIStoSJIS(p.jis), p.sjis);
        EXPECT_EQ(Oqa_SJIStoJIS(p.sjis), p.jis);
    }
    // Rows and cells must lie in 0x21..0x7E; a negative input is refused too.
    for (int bad : {0x2020, 0x217F, 0x7F21, -1})
        EXPECT_EQ(Oqa_JIStoSJIS(bad), -1) << bad;
    // Trails must lie in 0x40..0xFC without 0x7F, leads 0x80 and 0xA0 give no row, and 0xF040
    // would need a row above 0x7E.
    for (int bad : {0x8040, 0x817F, 0x81FD, 0x813F, 0xA040, 0xF040, 0x41})
        EXPECT_EQ(Oqa_SJIStoJIS(bad), -1) << bad;

    int out = 0;
    // The Valid variants also require an assigned code and set out to -1 when they fail.
    EXPECT_FALSE(Oqa_ValidSJIStoJIS(0x83D7, &out)) << "0x83D7 is not a character";
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(Oqa_ValidSJIStoJIS(0x82A0, &out));
    EXPECT_EQ(out, 0x2422);
    // 0x2D21 passes the arithmetic but is not an assigned JIS X 0208 code.
    EXPECT_FALSE(Oqa_ValidJIStoSJIS(0x2D21, &out));
    EXPECT_TRUE(Oqa_ValidJIStoSJIS(0x7426, &out));
    // Row 0x74 is even: lead (0x74 + 0x161) / 2 = 0xEA and trail 0x26 + 0x7E = 0xA4.
    EXPECT_EQ(out, 0xEAA4);
    EXPECT_FALSE(Oqa_IsAssignedSJIS(0x8740));

    // Every assigned code goes to Shift-JIS and back; the assigned set has 6879 codes.
    int assigned = 0;
    // All 94 × 94 = 8836 codes are checked arithmetically both ways against sjisOf; only the
    // assigned ones must also have a Unicode mapping.
    for (int row = 0x21; row <= 0x7E; ++row)
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const int j = row << 8 | cell;
            EXPECT_EQ(Oqa_JIStoSJIS(j), sjisOf(row, cell));
            EXPECT_EQ(Oqa_SJIStoJIS(sjisOf(row, cell)), j);
            if (Oqa_IsAssignedJIS(j)) {
                ++assigned;
                EXPECT_EQ(Oqa_JIS0208toUCS(j, &out), 1) << std::hex << j;
            }
        }
    EXPECT_EQ(assigned, 6879);
}

TEST(KanjiTables, VendorExtensions)
{
    CodeChar r(0x8740, 0);
    // Converts in place: both code and kind of the record change.
    EXPECT_EQ(Oqa_NECtoUCS(&r), 1);
    EXPECT_EQ(r.code, 0x2460);
    EXPECT_EQ(r.kind, OqaKind_NEC);
    EXPECT_EQ(Oqa_UCStoNEC(&r), 1);
    EXPECT_EQ(r.code, 0x8740);

    CodeChar gap(0x8776, 0);
    // A code inside the NEC block with no character returns 0 and leaves the record as it was.
    EXPECT_EQ(Oqa_NECtoUCS(&gap), 0);
    EXPECT_EQ(gap.code, 0x8776) << "unchanged";
    EXPECT_EQ(gap.kind, 0);

    CodeChar ibm(0xFA40, 0);
    EXPECT_EQ(Oqa_IBMtoUCS(&ibm), 1);
    EXPECT_EQ(ibm.code, 0x2170);
    EXPECT_EQ(ibm.kind, OqaKind_IBM);
    // The same code point has a NEC-selected IBM code, so going out through Unicode lands on
    // 0xEEEF rather than the original 0xFA40.
    EXPECT_EQ(Oqa_UCStoNECIBM(&ibm), 1) << "small roman one is also 0xEEEF";
    EXPECT_EQ(ibm.code, 0xEEEF);

    // Codes that Windows maps to a code point also reached from another code; 0x8793 and 0x81E0
    // are not counted as duplicates.
    for (int c : {0x8790, 0x8792, 0x8795, 0x879C, 0xEEF9, 0xFA40, 0xFC4B})
        EXPECT_TRUE(Oqa_IsWindowsDuplicate(c)) << std::hex << c;
    for (int c : {0x8793, 0x8794, 0x8798, 0xEEF8, 0xFA7F, 0xFC4C, 0x81E0})
        EXPECT_FALSE(Oqa_IsWindowsDuplicate(c)) << std::hex << c;
}

// ------------------------------------------------------- modules and encoders

TEST(KanjiModules, ToolkitPipelineCases)
{
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_SJIS);
    cc.addModule(new Oqa_SJISNtoUCS);
    cc.setEncoder(new OqaKcvEncoder_UCS(16, 1, true));
    unsigned char buf[16];
    int n = 0;
    // The lead byte alone writes nothing; its trail completes the character and writes two
    // little-endian bytes.
    EXPECT_EQ(cc.convert(0x82, buf, &n, 16), 0);
    EXPECT_EQ(cc.convert(0xA0, buf, &n, 16), 2);
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0x42, 0x30}));
    // n is reset so the next three outputs gather from the start of buf: B1 gives 71 FF, 5C stays
    // 5C 00 under Shift-JIS, and FD gives 01 00.
    n = 0;
    cc.convert(0xB1, buf, &n, 16);
    cc.convert(0x5C, buf, &n, 16);
    cc.convert(0xFD, buf, &n, 16);
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0x71, 0xFF, 0x5C, 0x00, 0x01, 0x00}));
}

TEST(KanjiModules, RoundTripCodes)
{
    Oqa_SJISNtoUCS toUcs;
    CodeChar* r = toUcs.convert(new CodeChar(0x8790, 0));
    // The converted record keeps the input code in both roundTripCode and sourceCode.
    EXPECT_EQ(r->code, 0x2252);
    EXPECT_EQ(r->roundTripCode, 0x8790);
    EXPECT_EQ(r->sourceCode, 0x8790);

    // A copy lets the same record go through both reverse modes.
    CodeChar* keep = r->copyList();
    Oqa_UCStoSJISN windows(1), standard(0);
    // Mode 1 restores 0x8790 from the round-trip code, while mode 0 below gives the JIS X 0208
    // code 0x81E0 for the same code point.
    keep = windows.convert(keep);
    EXPECT_EQ(keep->code, 0x8790);
    EXPECT_EQ(keep->kind, OqaKind_NEC);
    r = standard.convert(r);
    EXPECT_EQ(r->code, 0x81E0);
    EXPECT_EQ(r->kind, OqaKind_JIS0208);
    delete r;
    delete keep;

    // A code that Windows maps only one way keeps no round-trip code.
    r = toUcs.convert(new CodeChar(0x8740, 0));
    // Zero here means no round-trip code is kept.
    EXPECT_EQ(r->roundTripCode, 0);
    delete r;
    // IBM extensions come back as IBM codes in mode 1.
    r = windows.convert(toUcs.convert(new CodeChar(0xFA5C, 0)));
    EXPECT_EQ(r->code, 0xFA5C);
    EXPECT_EQ(r->kind, OqaKind_IBM);
    delete r;
}

TEST(KanjiModules, EUCToJISAndJIS0212)
{
    Oqa_EUCtoJIS e;
    Oqa_JIStoUCS j(1);
    // Strips the high bit of each byte, 0xB0A1 to 0x3021, and keeps kind 9, so the next stage
    // still knows the set.
    CodeChar* r = e.convert(new CodeChar(0xB0A1, 9));
    EXPECT_EQ(r->code, 0x3021);
    EXPECT_EQ(r->kind, 9);
    r = j.convert(r);
    EXPECT_EQ(r->code, 0x4E02);
    delete r;
    // A JIS X 0212 code with no mapping comes out with kind Invalid.
    r = j.convert(new CodeChar(0x2221, 9));
    EXPECT_EQ(r->kind, OqaKind_Invalid);
    delete r;
}

TEST(KanjiModules, SingleByteRules)
{
    // How one JIStoUCS(1) module treats each kind: JIS Roman 0x5C and 0x7E change while ASCII 0x5C
    // does not, katakana 0xB1 becomes 0xFF71 whether its kind is 3 or 0, single bytes 0x85 and
    // 0xFE become 0x01, and a single byte such as 0x0A under a double-byte kind is invalid; the
    // record with code and kind -1 passes through unchanged.
    const struct
    {
        int code, kind, outCode, outKind;
    } cases[] = {
        {0x41, 1, 0x41, 1},
        {0x5C, 2, 0xA5, 1},
        {0x7E, 2, 0x203E, 4},
        {0x5C, 1, 0x5C, 1},
        {0xB1, 3, 0xFF71, 3},
        {0xB1, 0, 0xFF71, 3},
        {0x85, 1, 1, 1},
        {0xFE, 1, 1, 1},
        {0x7F, 1, 0x7F, INV},
        {0x0A, 4, 0x0A, INV},
        {0x2422, 4, 0x3042, 4},
        {0x2D21, 4, 0x2460, 5},
        {0x7921, 0, 0x7E8A, 6},
        {0x2D7D, 4, 0x2D7D, INV},
        {0x41, OqaKind_ISO8859 + 1, 0xC1, 4},
        {0x41, OqaKind_ISO8859 + 7, 0x391, 4},
        {0x10, OqaKind_ISO8859 + 1, 0x10, INV},
        {-1, -1, -1, -1},
    };
    Oqa_JIStoUCS j(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " kind " << std::dec << c.kind);
        CodeChar* r = j.convert(new CodeChar(c.code, c.kind));
        EXPECT_EQ(r->code, c.outCode);
        EXPECT_EQ(r->kind, c.outKind);
        delete r;
    }
}

TEST(KanjiModules, UnicodeToShiftJIS)
{
    const struct
    {
        int ucs;
        Bytes out;
    } cases[] = {
        {0x00A5, {0x5C}},
        {0x203E, {0x7E}},
        {0x4E00, {0x88, 0xEA}},
        {0x0100, {}},
        {0xFF71, {0xB1}},
        {0x0041, {0x41}},
        {0x2014, {0x81, 0x5C}},
        {0x2016, {0x81, 0x61}},
        {0x2212, {0x81, 0x7C}},
        {0x301C, {0x81, 0x60}},
        {0x00A2, {0x81, 0x91}},
        {0x00AC, {0x81, 0xCA}},
        {0x2460, {0x87, 0x40}},
        {0x2170, {0xEE, 0xEF}},
        {0x2160, {0x87, 0x54}},
        {0x1F600, {}},
        {-1, {}}, // UCS-4 FF FF FF FF: no byte 0xFF
    };
    // The decoder reads fixed big-endian UCS-4, so each case is written as four bytes; runBytes
    // adds END.
    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_UCS(0, 2));
    cc.addModule(new Oqa_UCStoSJISN(0));
    cc.setEncoder(new OqaKcvEncoder_SJIS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ucs);
        // Four big-endian bytes; for -1 these are all 0xFF.
        Bytes in{static_cast<unsigned char>(c.ucs >> 24), static_cast<unsigned char>(c.ucs >> 16),
                 static_cast<unsigned char>(c.ucs >> 8), static_cast<unsigned char>(c.ucs)};
        EXPECT_EQ(runBytes(cc, in), c.out);
    }
    Oqa_UCStoSJISN m(0);
    // An unmapped code point becomes an Invalid record with code 0x8145, which the Shift-JIS
    // encoder writes as nothing, as ShiftJISWriter shows.
    CodeChar* r = m.convert(new CodeChar(0x0100, 4));
    EXPECT_EQ(r->kind, OqaKind_Invalid);
    EXPECT_EQ(r->code, 0x8145);
    delete r;
}

TEST(KanjiEncoders, ShiftJISWriter)
{
    const struct
    {
        int code, kind;
        Bytes out;
    } cases[] = {
        {0x41, 1, {0x41}},
        {0xB1, 3, {0xB1}},
        {0x88EA, 4, {0x88, 0xEA}},
        {0x8740, 5, {0x87, 0x40}},
        {0xFA40, 7, {0xFA, 0x40}},
        {0xFD, 8, {0xFD}},
        {0x8540, 8, {0x85, 0x40}},
        {0x3021, 9, {}},
        {0x41, OqaKind_ISO8859 + 1, {}},
        {0x41, INV, {}},
        {-1, -1, {}},
        {0x1234, 0, {0x34}},
    };
    OqaKcvEncoder_SJIS enc;
    for (const auto& c : cases) {
        CodeChar r(c.code, c.kind);
        unsigned char buf[8];
        int n = 0;
        // encode returns the byte count and advances n by it.
        EXPECT_EQ(enc.encode(&r, buf, &n), int(c.out.size()));
        // Kind 9 and ISO 8859 records write nothing; the kind 0 record writes only its low byte,
        // and kind 8 writes one or two bytes by the size of the code.
        EXPECT_EQ(Bytes(buf, buf + n), c.out) << std::hex << c.code;
    }
}

TEST(KanjiEncoders, UnicodeWriters)
{
    // mark true means no byte-order mark is written; false writes one first.
    struct Case
    {
        const char* name;
        int mode, order;
        bool mark;
        std::vector<int> codes; // -1 is the end record
        Bytes out;
    };
    const Case cases[] = {
        {"utf8", 8, 0, true, {0x41, 0x3042, 0x1F600}, {0x41, 0xE3, 0x81, 0x82, 0xF0, 0x9F, 0x98, 0x80}},
        {"utf8 six bytes", 8, 0, true, {0x4000000}, {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}},
        {"utf16 LE pair", 16, 1, true, {0x1F600}, {0x3D, 0xD8, 0x00, 0xDE}},
        {"utf16 LE mark", 16, 1, false, {0x41, 0x42}, {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}},
        {"utf16 BE mark", 16, 0, false, {0x3042}, {0xFE, 0xFF, 0x30, 0x42}},
        {"utf16 beyond U+10FFFF", 16, 1, true, {0x110041, 0x41}, {0x41, 0x00}},
        {"utf7", 7, 0, true, {'A', 0x3042, 'B'}, {'A', '+', 'M', 'E', 'I', '-', 'B'}},
        {"utf7 plus", 7, 0, true, {'+', 0x3042, '+'}, {'+', '-', '+', 'M', 'E', 'I', '-', '+', '-'}},
        {"utf7 end closes", 7, 0, true, {0x3042, 0x3044, -1}, {'+', 'M', 'E', 'I', 'w', 'R', 'A', '-'}},
        {"utf7 pair", 7, 0, true, {0x1F600, -1}, {'+', '2', 'D', '3', 'e', 'A', 'A', '-'}},
        {"ucs4 LE mark", 0, 1, false, {0x3042}, {0xFF, 0xFE, 0, 0, 0x42, 0x30, 0, 0}},
        {"ucs4 BE", 0, 2, true, {0x1F600}, {0, 0x01, 0xF6, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OqaKcvEncoder_UCS enc(c.mode, c.order, c.mark);
        Bytes out;
        for (int code : c.codes) {
            // Every non-end record gets kind OqaKind_JIS0208; the expected bytes depend only on
            // the code.
            CodeChar r(code, code < 0 ? OqaKind_End : OqaKind_JIS0208);
            unsigned char buf[8];
            int n = 0;
            enc.encode(&r, buf, &n);
            // No single record may write more than the encoder's declared maximum.
            ASSERT_LE(n, enc.getMaxOutput());
            out.insert(out.end(), buf, buf + n);
        }
        EXPECT_EQ(out, c.out);
    }
}

// ------------------------------------------------- comparisons with glibc

// Every Shift-JIS byte and byte pair decodes as glibc's CP932 does, except:
// the user-defined area 0xF040..0xF9FC (glibc: private use; here: dropped),
// 0x7F (glibc: U+007F; here: dropped, being neither a character byte nor a
// lead) and 0xFD..0xFF (glibc: refused; here: U+0001).
TEST(KanjiGlibc, ShiftJISDecodesLikeCP932)
{
    // Arguments are target then source, so this reads CP932 and writes UCS-4BE.
    Glibc g("UCS-4BE", "CP932");
    REQUIRE_GLIBC(g);
    UcsPipe ours(new OqaKcvDecoder_SJIS, {new Oqa_SJISNtoUCS});
    int compared = 0, mapped = 0;
    for (int b = 0; b < 256; ++b) {
        // The same lead set the decoder uses, where 0x80 and 0xA0 are leads; a lead alone only
        // yields an invalid flush and is skipped here.
        const bool lead = (b >= 0x80 && b <= 0xA0) || (b >= 0xE0 && b <= 0xFC);
        if (lead)
            continue;
        const Bytes in{static_cast<unsigned char>(b)};
        std::vector<int> expect = g.codes(in);
        if (b == 0x7F)
            expect = {};
        else if (b >= 0xFD)
            expect = {1};
        EXPECT_EQ(ours.run(in), expect) << hex(in);
    }
    // Every lead against all 256 trails, so bad trails are compared as well.
    for (int lead = 0x80; lead <= 0xFC; ++lead) {
        if (lead > 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const Bytes in{static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            std::vector<int> expect = g.codes(in);
            if (lead >= 0xF0 && lead <= 0xF9)
                expect.clear();
            const std::vector<int> got = ours.run(in);
            EXPECT_EQ(got, expect) << hex(in);
            ++compared;
            // Counts only inputs that produced output; the total expected is 7724.
            mapped += !got.empty();
        }
    }
    EXPECT_EQ(mapped, 6879 + 83 + 374 + 388);
}

// Unicode back to Shift-JIS: each code point that CP932 decodes to goes to the
// code that the table order gives (single byte, JIS X 0208, NEC special, NEC-selected
// IBM, IBM). Windows prefers the IBM codes where the NEC-selected IBM codes hold the
// same character; those 373 code points are the expected differences from glibc.
TEST(KanjiGlibc, UnicodeEncodesInTableOrder)
{
    Glibc dec("UCS-4BE", "CP932"), enc("CP932", "UCS-4BE");
    REQUIRE_GLIBC(dec);
    REQUIRE_GLIBC(enc);
    // A lower rank wins: single bytes, then JIS X 0208 rows, then lead 0x87, then leads
    // 0xED..0xEE, then leads from 0xFA.
    auto rank = [](int code) {
        const int lead = code >> 8;
        if (code < 0x100)
            return 0;
        if (lead == 0x87)
            return 2;
        if (lead == 0xED || lead == 0xEE)
            return 3;
        if (lead >= 0xFA)
            return 4;
        return 1; // JIS X 0208
    };
    std::map<int, int> expected; // code point -> Shift-JIS code
    // Only inputs that give exactly one code point outside 0xE000..0xF8FF are kept; a code point
    // reached from an 0xED code and an 0xFA code keeps the 0xED one.
    auto consider = [&](int code, const Bytes& in) {
        const std::vector<int> u = dec.codes(in);
        if (u.size() != 1 || (u[0] >= 0xE000 && u[0] <= 0xF8FF))
            return;
        auto it = expected.find(u[0]);
        if (it == expected.end() || rank(code) < rank(it->second))
            expected[u[0]] = code;
    };
    for (int b = 0; b < 0x100; ++b)
        consider(b, {static_cast<unsigned char>(b)});
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            consider(lead << 8 | trail,
                     {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)});

    CodeConverter cc;
    cc.setDecoder(new OqaKcvDecoder_UCS(0, 2));
    cc.addModule(new Oqa_UCStoSJISN(0));
    cc.setEncoder(new OqaKcvEncoder_SJIS);
    int differences = 0;
    for (const auto& e : expected) {
        const int u = e.first;
        const Bytes in{static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                       static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
        // One byte for codes below 0x100, otherwise lead then trail.
        const Bytes want = e.second < 0x100 ? Bytes{static_cast<unsigned char>(e.second)}
                                            : Bytes{static_cast<unsigned char>(e.second >> 8),
                                                    static_cast<unsigned char>(e.second)};
        EXPECT_EQ(runBytes(cc, in), want) << "U+" << std::hex << u;
        Bytes windows;
        // run reports whether glibc converted the input at all.
        ASSERT_TRUE(enc.run(in, &windows)) << "U+" << std::hex << u;
        // Every difference must be one where this pipeline chose an 0xED..0xEE code and glibc an
        // 0xFA..0xFC code.
        if (windows != want) {
            ++differences;
            EXPECT_EQ(rank(e.second), 3) << "U+" << std::hex << u;
            ASSERT_EQ(windows.size(), 2u);
            EXPECT_EQ(rank(windows[0] << 8 | windows[1]), 4) << "U+" << std::hex << u;
        }
    }
    EXPECT_EQ(differences, 373);
}

// EUC-JP against glibc's EUC-JP-MS. Expected differences: the rows 0xF5..0xFE,
// which glibc reads as user-defined (private use) while the rows 0xF9..0xFC
// here are the NEC-selected IBM extensions; JIS X 0212 rows from 0x73, which
// glibc fills with IBM extensions and user-defined codes; and two JIS X 0212
// codes for which glibc takes Microsoft's values.
TEST(KanjiGlibc, EUCDecodesLikeEUCJPMS)
{
    Glibc g("UCS-4BE", "EUC-JP-MS"), cp932("UCS-4BE", "CP932");
    REQUIRE_GLIBC(g);
    REQUIRE_GLIBC(cp932);
    UcsPipe ours(new OqaKcvDecoder_EUC, {new Oqa_EUCtoJIS, new Oqa_JIStoUCS(1)});
    for (int a = 0xA1; a <= 0xFE; ++a)
        for (int b = 0xA1; b <= 0xFE; ++b) {
            const Bytes in{static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
            std::vector<int> expect = g.codes(in);
            // EUC row a is JIS row a - 0x80: F9 A1 is JIS 0x7921, which sjisOf turns into 0xED40,
            // and CP932's reading of that code is the expectation.
            if (a >= 0xF9 && a <= 0xFC)
                expect = cp932.codes(be16(sjisOf(a - 0x80, b - 0x80)));
            else if (a >= 0xF5)
                expect.clear();
            EXPECT_EQ(ours.run(in), expect) << hex(in);
        }
    // Half-width katakana after SS2 match glibc with no exceptions.
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const Bytes in{0x8E, static_cast<unsigned char>(b)};
        EXPECT_EQ(ours.run(in), g.codes(in)) << hex(in);
    }
    // Three-byte JIS X 0212 codes after SS3; rows from 0xF3 are expected to give nothing.
    for (int a = 0xA1; a <= 0xFE; ++a)
        for (int b = 0xA1; b <= 0xFE; ++b) {
            const Bytes in{0x8F, static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
            std::vector<int> expect = g.codes(in);
            if (a >= 0xF3)
                expect.clear();
            else if (a == 0xA2 && b == 0xB7)
                expect = {0x007E}; // glibc: U+FF5E
            else if (a == 0xA2 && b == 0xC3)
                expect = {0x00A6}; // glibc: U+FFE4
            EXPECT_EQ(ours.run(in), expect) << hex(in);
        }
}

// ISO-2022-JP against glibc's ISO-2022-JP family. Expected differences: six
// codes where JIS and Windows name different Unicode characters (glibc takes
// the JIS ones), and the NEC row 13 and NEC-selected IBM rows 0x79..0x7C,
// which glibc refuses and which map here as in CP932.
TEST(KanjiGlibc, ISO2022JPDecodesLikeGlibc)
{
    Glibc jp("UCS-4BE", "ISO-2022-JP"), jp2("UCS-4BE", "ISO-2022-JP-2"), jp3("UCS-4BE", "ISO-2022-JP-3"),
        cp932("UCS-4BE", "CP932");
    REQUIRE_GLIBC(jp);
    REQUIRE_GLIBC(jp2);
    REQUIRE_GLIBC(jp3);
    REQUIRE_GLIBC(cp932);
    UcsPipe ours(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1)});
    // The Windows code point each of these six JIS codes maps to here, replacing glibc's JIS one.
    const std::map<int, int> windowsForms = {{0x2141, 0xFF5E}, {0x2142, 0x2225}, {0x215D, 0xFF0D},
                                             {0x2171, 0xFFE0}, {0x2172, 0xFFE1}, {0x224C, 0xFFE2}};
    for (int row = 0x21; row <= 0x7E; ++row)
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const unsigned char r = static_cast<unsigned char>(row), c = static_cast<unsigned char>(cell);
            // Each code is closed with ESC ( B so glibc sees text that returns to ASCII.
            const Bytes in{E, '$', 'B', r, c, E, '(', 'B'};
            std::vector<int> expect = jp.codes(in);
            const auto w = windowsForms.find(row << 8 | cell);
            if (w != windowsForms.end()) {
                ASSERT_EQ(expect.size(), 1u);
                EXPECT_NE(expect[0], w->second);
                expect = {w->second};
            } else if (row == 0x2D || (row >= 0x79 && row <= 0x7C)) {
                EXPECT_TRUE(expect.empty());
                expect = cp932.codes(be16(sjisOf(row, cell)));
            }
            EXPECT_EQ(ours.run(in), expect) << hex(in);

            // JIS X 0212 through ISO-2022-JP-2; glibc maps 0x2237 to U+FF5E.
            const Bytes in212{E, '$', '(', 'D', r, c, E, '(', 'B'};
            expect = jp2.codes(in212);
            if (row == 0x22 && cell == 0x37)
                expect = {0x007E};
            EXPECT_EQ(ours.run(in212), expect) << hex(in212);
        }
    for (int b = 0x21; b <= 0x7E; ++b) {
        const unsigned char c = static_cast<unsigned char>(b);
        for (const Bytes& in : {Bytes{c}, Bytes{E, '(', 'J', c, E, '(', 'B'}})
            EXPECT_EQ(ours.run(in), jp.codes(in)) << hex(in);
        if (b <= 0x5F) {
            const Bytes kana{E, '(', 'I', c, E, '(', 'B'};
            EXPECT_EQ(ours.run(kana), jp3.codes(kana)) << hex(kana);
        }
    }
    // ISO 8859-1 and -7 in G2 with single shifts.
    for (int b = 0x20; b <= 0x7F; ++b)
        for (unsigned char f : {'A', 'F'}) {
            // ESC . designates G2 and ESC N shifts it for one byte; 0x20..0x7F cover the whole
            // upper half.
            const Bytes in{E, '.', f, E, 'N', static_cast<unsigned char>(b)};
            EXPECT_EQ(ours.run(in), jp2.codes(in)) << hex(in);
        }
    // Line ends and spaces between kanji, as glibc reads them.
    const Bytes mixed{E, '$', 'B', 0x24, 0x22, 0x0A, 0x24, 0x22, 0x20, 0x24, 0x22, E, '(', 'B'};
    EXPECT_EQ(ours.run(mixed), jp.codes(mixed));
}

// The ISO 8859 upper halves, designated to G1 and shifted in, as glibc's ISO-8859-N.
TEST(KanjiGlibc, ISO8859PartsLikeGlibc)
{
    UcsPipe ours(new OqaKcvDecoder_JIS, {new Oqa_JIStoUCS(1)});
    // Final bytes for parts 1 to 10, indexed by part number; index 0 is unused.
    const char finals[] = " ABCDLGFHMV";
    for (int part = 1; part <= 10; ++part) {
        char name[16];
        snprintf(name, sizeof name, "ISO-8859-%d", part);
        Glibc g("UCS-4BE", name);
        REQUIRE_GLIBC(g);
        for (int b = 0xA0; b <= 0xFF; ++b) {
            // ESC - designates the part to G1, SO shifts it into GL, and b - 0x80 is the GL byte
            // for upper-half byte b.
            const Bytes in{E, '-', static_cast<unsigned char>(finals[part]), 0x0E,
                           static_cast<unsigned char>(b - 0x80)};
            // glibc reads the same character from the raw upper-half byte.
            EXPECT_EQ(ours.run(in), g.codes({static_cast<unsigned char>(b)})) << name << " " << hex(in);
        }
    }
}

// UTF-7 text as glibc writes and reads it.
TEST(KanjiGlibc, UTF7LikeGlibc)
{
    Glibc toUtf7("UTF-7", "UCS-4BE"), fromUtf7("UCS-4BE", "UTF-7");
    REQUIRE_GLIBC(toUtf7);
    REQUIRE_GLIBC(fromUtf7);
    // ASCII, characters outside ASCII, a character needing a surrogate pair, and '.', '-' and a
    // digit right after runs, where a writer must decide how to close the run.
    const std::vector<int> text = {'H', 'i', ' ', 0x65E5, 0x672C, '.', 0x1F600, 'x', 0x3042, '-', '1'};
    Bytes ucs4;
    // Each code point as four big-endian bytes.
    for (int c : text)
        for (int s = 24; s >= 0; s -= 8)
            ucs4.push_back(static_cast<unsigned char>(c >> s));
    Bytes glibcUtf7;
    ASSERT_TRUE(toUtf7.run(ucs4, &glibcUtf7));
    // No modules: the UTF-7 decoder's code points go straight to the UCS-4 encoder.
    UcsPipe reader(new OqaKcvDecoder_UCS(7), {});
    EXPECT_EQ(reader.run(glibcUtf7), text);

    CodeConverter writer;
    writer.setDecoder(new OqaKcvDecoder_UCS(0, 2));
    writer.setEncoder(new OqaKcvEncoder_UCS(7, 0, true));
    // Text written by this encoder must read back through glibc's UTF-7 decoder unchanged.
    EXPECT_EQ(fromUtf7.codes(runBytes(writer, ucs4)), text);
}

} // namespace
