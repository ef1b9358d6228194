// zv_UniChar, zv_UniStr, the converter sets and the interned strings.

#include "zv_code_converter.h"
#include "zv_code_modules.h"
#include "zv_string_converter.h"
#include "zv_test_support.h"
#include "zv_unistr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<int> codesOf(const zv_UniStr& s)
{
    std::vector<int> v;
    // Codes are read by index from 0 up to getLength.
    for (int i = 0; i < s.getLength(); ++i)
        v.push_back(s.getCode(i));
    return v;
}

zv_UniStr strOf(const std::vector<int>& codes)
{
    zv_UniStr s;
    for (int c : codes)
        s.push(c);
    return s;
}

std::string tempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = testing::TempDir() + "zv_unistr_" + name;
    // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT.
    EXPECT_TRUE(zv_test::writeFile(path, bytes));
    return path;
}

const std::string kA = "\xE3\x81\x82"; // U+3042 in UTF-8

TEST(UniChar, Codes)
{
    zv_UniChar c(0x41);
    EXPECT_EQ(c.getObjectType(), 29);
    EXPECT_TRUE(c.isAscii());
    // The two-argument setCode takes the low byte first: 0x42 and 0x30 give 0x3042. isAscii holds
    // up to 127 and fails above it.
    c.setCode(0x42, 0x30);
    EXPECT_EQ(c.getCode(), 0x3042);
    EXPECT_FALSE(c.isAscii());
    zv_UniChar copy(c);
    EXPECT_EQ(copy.getObjectType(), 29);
    EXPECT_EQ(copy.getCode(), 0x3042);
    c.setCode(127);
    EXPECT_TRUE(c.isAscii());

    // readFile takes two bytes, low first. After one character only one byte remains, which is not
    // enough, and a null file also gives false.
    const std::string path = tempFile("unichar", std::string("\x42\x30\x41", 3));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(c.readFile(f));
    EXPECT_EQ(c.getCode(), 0x3042);
    EXPECT_FALSE(c.readFile(f)) << "one byte left";
    fclose(f);
    EXPECT_FALSE(c.readFile(nullptr));
}

TEST(UniStr, BasicOperations)
{
    zv_UniStr s;
    EXPECT_EQ(s.getObjectType(), 30);
    s.push(0x61);
    zv_UniChar b(0x62);
    s.push(&b);
    // A null character pointer adds nothing. The two-argument push here adds the single code
    // 0x3042.
    s.push(static_cast<const zv_UniChar*>(nullptr));
    s.push(99, 0x3042);
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x61, 0x62, 0x3042}));
    // Out-of-range indexes answer -1 rather than a code.
    EXPECT_EQ(s.getCode(-1), -1);
    EXPECT_EQ(s.getCode(s.getLength()), -1);

    EXPECT_EQ(s.find(0, 0x62), 1);
    EXPECT_EQ(s.find(2, 0x62), -1);
    // The three-argument find takes the code as low and high bytes. Starts below 0 or at the
    // length answer -1.
    EXPECT_EQ(s.find(0, 0x42, 0x30), 2);
    EXPECT_EQ(s.find(-1, 0x61), -1);
    EXPECT_EQ(s.find(3, 0x61), -1);

    zv_UniStr t(s);
    EXPECT_EQ(t.getObjectType(), 30);
    t.removeLast();
    EXPECT_EQ(t.getLength(), 2);
    // copy(nullptr) leaves the string as it was, and removeLast on an empty string does nothing.
    t.copy(nullptr);
    EXPECT_EQ(t.getLength(), 2);
    t.copy(&s);
    EXPECT_EQ(codesOf(t), codesOf(s));
    t.clear();
    t.removeLast();
    EXPECT_EQ(t.getLength(), 0);
}

TEST(UniStr, GetLine)
{
    const struct
    {
        std::vector<int> text;
        std::vector<std::vector<int>> lines;
    } cases[] = {
        {{0x61, 10, 10, 0x62}, {{0x61}, {}, {0x62}}}, {{0x61, 10}, {{0x61}}}, {{}, {}}, {{10}, {{}}},
        {{0x61, 13, 10, 0x62}, {{0x61, 13}, {0x62}}},
    };
    for (const auto& c : cases) {
        zv_UniStr s = strOf(c.text), line;
        std::vector<std::vector<int>> got;
        while (s.getLine(&line))
            got.push_back(codesOf(line));
        EXPECT_EQ(got, c.lines);
        // A null destination answers false.
        EXPECT_FALSE(s.getLine(nullptr));
        // rewind moves the line cursor back to the start.
        s.rewind();
        EXPECT_EQ(s.getLine(&line), !c.lines.empty());
    }
    // The cursor is copied with the string and reset by clear and copy.
    zv_UniStr s = strOf({0x61, 10, 0x62}), line;
    s.getLine(&line);
    // The copy takes over the cursor, so its next line is the second one; copy() puts it back at
    // the start.
    zv_UniStr t(s);
    ASSERT_TRUE(t.getLine(&line));
    EXPECT_EQ(codesOf(line), (std::vector<int>{0x62}));
    t.copy(&s);
    ASSERT_TRUE(t.getLine(&line));
    EXPECT_EQ(codesOf(line), (std::vector<int>{0x61}));
}

TEST(UniStr, ConvertStr)
{
    zv_UniStr s = strOf({1, 2, 3});
    s.convertStr(std::string("\x41\x00\x42\x30", 4), zv_CODE_UTF16);
    // Bytes are read low first. With the UTF-16 code the old contents are replaced, and a trailing
    // odd byte still yields its own code.
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x41, 0x3042})) << "code 0 replaces";
    s.convertStr(std::string("\x41\x00\x42", 3), zv_CODE_UTF16);
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x41, 0x42}));

    const struct
    {
        const char* name;
        std::string bytes;
        int code;
        std::vector<int> added;
    } cases[] = {
        {"Shift-JIS", "\x82\xA0\xB1\x5C", zv_CODE_SJIS, {0x3042, 0xFF71, 0x5C}},
        {"Shift-JIS NEC", "\x87\x40", zv_CODE_SJIS, {0x2460}},
        {"EUC-JP", "\xA4\xA2\x8E\xB1\x8F\xB0\xA1", zv_CODE_EUC, {0x3042, 0xFF71, 0x4E02}},
        {"JIS", "\x1B$B$\"\x1B(BA", zv_CODE_JIS, {0x3042, 0x41}},
        {"UTF-8", kA + "A", zv_CODE_UTF8, {0x3042, 0x41}},
        {"UTF-8 beyond the BMP", "\xF0\x9F\x98\x80", zv_CODE_UTF8, {0xD83D, 0xDE00}},
        {"unknown code", "AB", 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The seed code 7 shows that these conversions append to the existing contents.
        zv_UniStr t = strOf({7});
        t.convertStr(c.bytes, c.code);
        std::vector<int> want{7};
        want.insert(want.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(codesOf(t), want);
    }
}

// A character cut at the end of one text is completed by the next text through the same pipeline.
TEST(UniStr, PendingLeadByteCarriesOver)
{
    zv_UniStr s;
    // The lead byte left at the end is held by the conversion pipeline, which the next call on the
    // same string completes.
    s.convertStr("A\x82", zv_CODE_SJIS);
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x41}));
    s.convertStr("\xA0", zv_CODE_SJIS);
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x41, 0x3042}));
}

TEST(UniStr, Printf)
{
    zv_UniStr s;
    s.printf(zv_CODE_SJIS, "%d\x82\xA0%s", 12, "x");
    EXPECT_EQ(codesOf(s), (std::vector<int>{'1', '2', 0x3042, 'x'}));
    s.clear();
    std::string longText(70000, 'a');
    s.printf(zv_CODE_UTF8, "%s", longText.c_str());
    // The formatted text is cut to the formatting buffer: 70000 characters give 65534 codes.
    EXPECT_EQ(s.getLength(), 65534) << "cut to the buffer";
}

TEST(UniStr, ReadFileUTF16)
{
    // FEFF 0061 000D 000A 0062, low bytes first.
    const std::string path = tempFile("u16", std::string("\xFF\xFE\x61\x00\x0D\x00\x0A\x00\x62\x00", 10));
    zv_UniStr s = strOf({5});
    ASSERT_TRUE(s.readFile(path, zv_CODE_UTF16));
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x61, 10, 0x62}));

    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    s.clear();
    // readLine keeps the line end in the line it returns.
    EXPECT_TRUE(s.readLine(f, zv_CODE_UTF16));
    EXPECT_EQ(codesOf(s), (std::vector<int>{0x61, 10}));
    EXPECT_TRUE(s.readLine(f, zv_CODE_UTF16)) << "last line without a line end";
    EXPECT_FALSE(s.readLine(f, zv_CODE_UTF16));
    fclose(f);
    EXPECT_FALSE(s.readLine(nullptr, zv_CODE_UTF16));
}

// Line ends written on Windows read as plain line ends for every code.
TEST(UniStr, ReadFileByteCodes)
{
    const struct
    {
        const char* name;
        std::string bytes;
        int code;
        std::vector<int> codes;
    } cases[] = {
        {"sjis", "\x82\xA0\r\nA\r\n\r\nB", zv_CODE_SJIS, {0x3042, 10, 0x41, 10, 10, 0x42}},
        {"utf8", kA + "\n" + kA + "\r\n", zv_CODE_UTF8, {0x3042, 10, 0x3042, 10}},
        {"euc", "\xA4\xA2\r\n", zv_CODE_EUC, {0x3042, 10}},
        {"lone CR stays", "a\rb", zv_CODE_SJIS, {0x61, 13, 0x62}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zv_UniStr s;
        ASSERT_TRUE(s.readFile(tempFile(c.name, c.bytes), c.code));
        EXPECT_EQ(codesOf(s), c.codes);
    }
}

// A line longer than 510 bytes is read in pieces of 510; a CR LF cut between
// two pieces is still one line end, and a character cut there is completed.
TEST(UniStr, LongLines)
{
    // 509 characters plus CR LF make 511 bytes. The first 510-byte piece ends on the CR, and the
    // next byte, LF, still joins it into one line end: 509 + 1 = 510 codes.
    std::string text(509, 'a');
    text += "\r\n";
    std::string sjis(509, 'b');
    sjis += "\x82\xA0";
    const std::string path = tempFile("long", text + sjis);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    zv_UniStr s;
    ASSERT_TRUE(s.readLine(f, zv_CODE_SJIS));
    EXPECT_EQ(s.getLength(), 510);
    EXPECT_EQ(s.getCode(509), 10);
    s.clear();
    // The second line's first piece ends after the lead byte of the last character, so only the
    // 509 'b' codes come out.
    ASSERT_TRUE(s.readLine(f, zv_CODE_SJIS));
    EXPECT_EQ(s.getLength(), 509);
    // The string is not cleared, so the character completed by this read lands at index 509.
    ASSERT_TRUE(s.readLine(f, zv_CODE_SJIS));
    EXPECT_EQ(s.getLength(), 510);
    EXPECT_EQ(s.getCode(509), 0x3042);
    EXPECT_FALSE(s.readLine(f, zv_CODE_SJIS));
    fclose(f);
}

TEST(UniStr, ReadFileMissing)
{
    zv_UniStr s = strOf({1});
    bool ok = true;
    const std::string out =
        zv_test::captureReports([&] { ok = s.readFile("/nonexistent/zv/file.txt", zv_CODE_SJIS); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "zv_UniStr::readFile -- ErrorCode 1\n\n");
    // A failed read reports and leaves the old contents untouched.
    EXPECT_EQ(codesOf(s), (std::vector<int>{1}));
}

TEST(UniStr, Print)
{
    zv_UniStr s = strOf({65, 0x3042});
    // An empty name prints as "str". Each code is written in decimal, followed by an empty line.
    EXPECT_EQ(zv_test::captureReports([&] { s.print(""); }), "str[0] = 65\n\nstr[1] = 12354\n\n");
    EXPECT_EQ(zv_test::captureReports([&] { s.print("t"); }), "t[0] = 65\n\nt[1] = 12354\n\n");
}

TEST(ConverterSets, UTF8AndShiftJIS)
{
    std::string out = "old";
    // Each call replaces out with the converted text.
    zv_UTF8Converter::convert("\x82\xA0", &out, zv_CODE_SJIS);
    EXPECT_EQ(out, kA);
    zv_UTF8Converter::convert("\xA4\xA2", &out, zv_CODE_EUC);
    EXPECT_EQ(out, kA);
    zv_UTF8Converter::convert("\x1B$B$\"\x1B(B", &out, zv_CODE_JIS);
    EXPECT_EQ(out, kA);
    zv_UTF8Converter::convert("\x30\x42", &out, zv_CODE_UTF16);
    EXPECT_EQ(out, kA) << "the converter sets read UTF-16 big-endian without a mark";
    zv_UTF8Converter::convert("x", &out, zv_CODE_UTF8);
    EXPECT_EQ(out, "x");
    // An unknown code leaves out untouched, and a null out is accepted.
    zv_UTF8Converter::convert("y", &out, 7);
    EXPECT_EQ(out, "x");
    zv_UTF8Converter::convert("y", nullptr, zv_CODE_UTF8);

    zv_SJISConverter::convert(kA + "A", &out, zv_CODE_UTF8);
    EXPECT_EQ(out, "\x82\xA0"
                   "A");
    zv_SJISConverter::convert("\xA4\xA2", &out, zv_CODE_EUC);
    EXPECT_EQ(out, "\x82\xA0");
    zv_SJISConverter::convert("\x1B$B$\"\x1B(B", &out, zv_CODE_JIS);
    EXPECT_EQ(out, "\x82\xA0");
    zv_SJISConverter::convert(std::string("\x30\x42\x00\xA5", 4), &out, zv_CODE_UTF16);
    EXPECT_EQ(out, "\x82\xA0\x5C");
    // Shift-JIS to Shift-JIS passes even a lone lead byte through unchanged.
    zv_SJISConverter::convert("\x82", &out, zv_CODE_SJIS);
    EXPECT_EQ(out, "\x82");
    zv_SJISConverter::convert("z", &out, -1);
    EXPECT_EQ(out, "\x82");
}

// The shared output buffer grows with the pipelines: a Shift-JIS slot built
// first (2 bytes per input byte) must not keep a UTF-8 slot from writing 3.
TEST(ConverterSets, BufferGrowsWithLaterSlots)
{
    zv_StringConverter sets;
    const std::string jisA = "\x1B$B$\"\x1B(B";
    std::string out;
    // Slot 8 converts to Shift-JIS and slot 0 to UTF-8, as their outputs show. Building slot 8
    // first must not cap the buffer slot 0 needs.
    sets.convert(8, jisA, &out);
    EXPECT_EQ(out, "\x82\xA0");
    out.clear();
    sets.convert(0, jisA + "\x1B$B$\"", &out);
    EXPECT_EQ(out, kA + kA);
    out = "keep";
    sets.convert(12, jisA, &out);
    // A slot that does not exist leaves out untouched.
    EXPECT_EQ(out, "keep") << "no slot 12";
}

TEST(ConverterSets, CreateEncoder)
{
    std::unique_ptr<OqaKcvEncoder> e0(zv_CreateEncoder(zv_CODE_UTF16));
    std::unique_ptr<OqaKcvEncoder> e1(zv_CreateEncoder(zv_CODE_UTF8));
    std::unique_ptr<OqaKcvEncoder> e3(zv_CreateEncoder(zv_CODE_SJIS));
    ASSERT_NE(e0, nullptr);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e3, nullptr);
    // No encoder is made for JIS or EUC; the unique_ptrs own only the three that exist.
    EXPECT_EQ(zv_CreateEncoder(zv_CODE_JIS), nullptr);
    EXPECT_EQ(zv_CreateEncoder(zv_CODE_EUC), nullptr);
    EXPECT_EQ(e3->getMaxOutput(), 2);
    CodeChar a(0x3042, OqaKind_JIS0208);
    unsigned char buf[8];
    int n = 0;
    // n is reset before each call because the test reads it as the number of bytes that call
    // wrote.
    e0->encode(&a, buf, &n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size_t(n)), "\x42\x30") << "little-endian, no mark";
    n = 0;
    e1->encode(&a, buf, &n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size_t(n)), kA);
}

TEST(ConverterSets, InternedStrings)
{
    const char* p1 = zv_GetUTF8String("\x82\xA0", zv_CODE_SJIS);
    const char* p2 = zv_GetUTF8String("\x82\xA0", zv_CODE_SJIS);
    // Equal input gives the same pointer, and so does any input that converts to the same UTF-8
    // text. Shift-JIS strings are interned separately.
    EXPECT_EQ(p1, p2);
    EXPECT_STREQ(p1, kA.c_str());
    EXPECT_EQ(zv_GetUTF8String(kA, zv_CODE_UTF8), p1) << "same converted text, same pointer";
    const char* s = zv_GetSJISString(kA, zv_CODE_UTF8);
    EXPECT_STREQ(s, "\x82\xA0");
    EXPECT_NE(s, p1);

    // zv_SetStringCode sets the input code used when none is passed. It is set back to UTF-16
    // afterwards because the setting is shared.
    zv_SetStringCode(zv_CODE_SJIS);
    EXPECT_EQ(zv_GetUTF8String("\x82\xA0"), p1);
    EXPECT_EQ(zv_GetSJISString("\x82\xA0"), s);
    zv_SetStringCode(zv_CODE_UTF16);
}

} // namespace
