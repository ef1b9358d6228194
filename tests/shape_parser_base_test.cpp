// Text and binary tools shared by the model readers and writers.

#include "zv_parser_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A file holding the given bytes, read from the start; closed by the destructor.
class TempFile
{
public:
    // std::tmpfile opens a binary read-write file; the bytes go in and the position is rewound so
    // the first read starts at byte 0. When tmpfile fails, fp stays null and nothing is written,
    // which callers can check, as the binary test does with ASSERT_NE.
    explicit TempFile(const std::string& bytes)
    {
        fp = std::tmpfile();
        if (fp) {
            std::fwrite(bytes.data(), 1, bytes.size(), fp);
            std::rewind(fp);
        }
    }
    // Closing a tmpfile also deletes it, so nothing is left behind; a null fp from a failed
    // tmpfile is skipped.
    ~TempFile()
    {
        if (fp)
            std::fclose(fp);
    }
    // Left public so tests can hand the stream straight to the zv_ParserBase calls and move it
    // with rewind or ftell.
    FILE* fp;
};

// Calls getLine until it returns false and keeps each line it hands back, so the vector shows
// exactly how getLine splits the bytes, line breaks included.
std::vector<std::string> allLines(const std::string& bytes)
{
    TempFile f(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (zv_ParserBase::getLine(f.fp, &line))
        lines.push_back(line);
    return lines;
}

// All words popWord gives, then what is left of the line.
std::vector<std::string> popAll(std::string line, const std::string& delimiters, std::string* rest)
{
    std::vector<std::string> words;
    for (;;) {
        // popWord takes the word off the front of line itself, so each pass sees only what is
        // still unread.
        std::string w = zv_ParserBase::popWord(&line, delimiters);
        // An empty result is the only end signal: a line of nothing but separators yields no words
        // and is handed back unchanged.
        if (w.empty())
            break;
        words.push_back(w);
    }
    *rest = line;
    return words;
}

// One popWord table row: the input line, the characters popWord must return as words of their own,
// the words expected in order, and the text expected to remain.
struct PopCase
{
    const char* line;
    const char* delimiters;
    std::vector<std::string> words;
    const char* rest;
};

TEST(ParserBase, PopWordSplitsWords)
{
    // Read across the rows: space, tab, comma, CR and LF only separate words, while each listed
    // delimiter comes back as a one-character word even with no separator around it, as in "V(12".
    // Separators after the last word stay in the rest: the alpha-beta row leaves the two spaces
    // and the CR LF that follow "beta". The ")x" row splits only when ')' is listed.
    const PopCase cases[] = {
        {"V(12 7 3)", "()[]{}", {"V", "(", "12", "7", "3", ")"}, ""},
        {" \t, ,\r\n", "", {}, " \t, ,\r\n"}, // only separators: line kept
        {"", "", {}, ""},
        {")x", "()[]{}", {")", "x"}, ""},
        {")x", "", {")x"}, ""},
        {"a,b", "", {"a", "b"}, ""},
        {"  alpha\tbeta  \r\n", "", {"alpha", "beta"}, "  \r\n"},
        {"3;4;,5;", ";,", {"3", ";", "4", ";", "5", ";"}, ""}, // comma stays a separator
        {"{x}", "{}", {"{", "x", "}"}, ""},
    };
    for (const PopCase& c : cases) {
        std::string rest;
        // The streamed text names the failing row, since every row runs through the same two
        // checks.
        EXPECT_EQ(popAll(c.line, c.delimiters, &rest), c.words) << "line \"" << c.line << "\"";
        EXPECT_EQ(rest, c.rest) << "line \"" << c.line << "\"";
    }
}

// popWord stops at the separator that ends the word and leaves it at the front of the line; the
// next call skips it before reading "b", and with nothing after "b" the line ends empty.
TEST(ParserBase, PopWordLeavesTheEndingSeparator)
{
    std::string line = "a,b";
    EXPECT_EQ(zv_ParserBase::popWord(&line, ""), "a");
    EXPECT_EQ(line, ",b");
    EXPECT_EQ(zv_ParserBase::popWord(&line, ""), "b");
    EXPECT_EQ(line, "");
    // A null line pointer is accepted and gives an empty word.
    EXPECT_EQ(zv_ParserBase::popWord(nullptr, ""), "");
}

// findWord returns the index of the first whole-word match at or after start, or -1. From the
// rows: line start and end, space, comma, braces, brackets and a newline bound a word, while
// letters, '(' and '.' do not, so "x(material)" and "10.5" give -1. A start of -5 still finds
// index 0, a start past the end gives -1, and an empty word gives -1. Start 1 skips the match at 0
// and finds the next at 9.
TEST(ParserBase, FindWordMatchesWholeWordsOnly)
{
    struct Case
    {
        const char* line;
        const char* word;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"material 1", "material", 0, 0},
        {"materials", "material", 0, -1},
        {"{material}", "material", 0, 1},
        {"xmaterial material", "material", 0, 10},
        {"[material]", "material", 0, 1},
        {"a,material,b", "material", 0, 2},
        {"material", "material", 0, 0},
        {"material material", "material", 1, 9},
        {"material", "material", 1, -1},
        {"material", "material", 100, -1},
        {"material", "material", -5, 0},
        {"mat", "material", 0, -1},
        {" 10\n", "10", 0, 1},
        {"10.5\n", "10", 0, -1},
        {"x(material)", "material", 0, -1},
        {"material", "", 0, -1},
    };
    for (const Case& c : cases) {
        // findWord takes pointers, so each row's text is copied into local strings first.
        std::string line = c.line, word = c.word;
        EXPECT_EQ(zv_ParserBase::findWord(&line, &word, c.start), c.expected)
            << "\"" << c.word << "\" in \"" << c.line << "\" from " << c.start;
    }
}

// isInteger accepts digits with an optional leading minus, and an empty string; groups split by a
// space or a tab also pass. isNumeric further accepts a fraction and an exponent with e or E. A
// leading plus, a comma, a hex prefix, a trailing carriage return and letters fail both, and every
// row that is an integer is also numeric.
TEST(ParserBase, NumericAndIntegerTests)
{
    struct Case
    {
        const char* text;
        bool integer;
        bool numeric;
    };
    const Case cases[] = {
        {"", true, true},        {"-2", true, true},     {"+2", false, false},    {"1.5", false, true},
        {"1.5e-3", false, true}, {"2E10", false, true},  {"12 34", true, true},   {"12\t34", true, true},
        {"1,2", false, false},   {"0x1F", false, false}, {"1.0\r", false, false}, {"abc", false, false},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(zv_ParserBase::isInteger(&t), c.integer) << "\"" << c.text << "\"";
        EXPECT_EQ(zv_ParserBase::isNumeric(&t), c.numeric) << "\"" << c.text << "\"";
    }
    // A null string is no integer.
    EXPECT_FALSE(zv_ParserBase::isInteger(nullptr));
}

// The converters read the number at the start, skipping leading spaces and ignoring what follows:
// "  3.5e2xyz" gives 3 as an int, which stops at the '.', and 350 as a double. Unlike isInteger
// they accept a leading '+', and text with no number gives 0.
TEST(ParserBase, NumberConversion)
{
    struct Case
    {
        const char* text;
        int asInt;
        double asDouble;
    };
    const Case cases[] = {
        {"42", 42, 42.0}, {"-7.75", -7, -7.75}, {"  3.5e2xyz", 3, 350.0}, {"abc", 0, 0.0},
        {"", 0, 0.0},     {"+12", 12, 12.0},    {"1e3", 1, 1000.0},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(zv_ParserBase::strToInt(&t), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(zv_ParserBase::strToDouble(&t), c.asDouble) << c.text;
        // The float result is compared with the double expectation narrowed to float, within
        // EXPECT_FLOAT_EQ's few-ulp tolerance.
        EXPECT_FLOAT_EQ(zv_ParserBase::strToFloat(&t), static_cast<float>(c.asDouble)) << c.text;
    }
    // Values beyond the range of the result type.
    std::string huge = "1e300", big = "99999999999", small = "-99999999999";
    // Out-of-range text saturates instead of wrapping: 1e300 is past the float maximum and gives
    // HUGE_VALF with its sign kept, and 99999999999, above 2147483647, gives INT32_MAX while its
    // negative gives INT32_MIN.
    EXPECT_EQ(zv_ParserBase::strToFloat(&huge), HUGE_VALF);
    huge = "-1e300";
    EXPECT_EQ(zv_ParserBase::strToFloat(&huge), -HUGE_VALF);
    EXPECT_EQ(zv_ParserBase::strToInt(&big), INT32_MAX);
    EXPECT_EQ(zv_ParserBase::strToInt(&small), INT32_MIN);
}

// trimSpace strips spaces, tabs, CR and LF from both ends only: inner spaces stay, as in "ab c",
// commas are not trimmed, and a string of whitespace becomes empty.
TEST(ParserBase, TrimLowerCountReplace)
{
    struct TrimCase
    {
        const char* in;
        const char* out;
    };
    const TrimCase trims[] = {
        {" \t ab c\r\n", "ab c"}, {" \t \t", ""}, {"", ""}, {"x", "x"}, {"\nx\n", "x"}, {",x,", ",x,"},
    };
    for (const TrimCase& c : trims) {
        std::string s = c.in;
        zv_ParserBase::trimSpace(&s);
        EXPECT_EQ(s, c.out) << "\"" << c.in << "\"";
    }
    // A null string is accepted.
    zv_ParserBase::trimSpace(nullptr);

    // Bytes outside A to Z stay as they are (here the Shift-JIS bytes of hiragana A).
    std::string mixed = "AbZ_\x82\xA0[Q]";
    zv_ParserBase::toLower(&mixed);
    EXPECT_EQ(mixed, "abz_\x82\xA0[q]");
    // toLower also accepts null.
    zv_ParserBase::toLower(nullptr);

    std::string text = "a;b,c;;d", set = ";,";
    // countChars counts each character of text that is in the set: "a;b,c;;d" holds ';', ',', ';'
    // and ';', so 4.
    EXPECT_EQ(zv_ParserBase::countChars(&text, &set), 4);
    std::string with = " ";
    // Each matched character is replaced in place by the whole replacement, so the ';;' pair in
    // "c;;d" becomes two spaces and the letters keep their order.
    zv_ParserBase::replaceChars(&text, &set, &with);
    EXPECT_EQ(text, "a b c  d");

    // The replacement is not scanned again, so it may hold characters of the set.
    std::string t2 = "x;y", set2 = ";", with2 = ";;";
    zv_ParserBase::replaceChars(&t2, &set2, &with2);
    EXPECT_EQ(t2, "x;;y");
    std::string t3 = "a-b", set3 = "-", empty;
    // An empty replacement deletes the matched character.
    zv_ParserBase::replaceChars(&t3, &set3, &empty);
    EXPECT_EQ(t3, "ab");
}

// The swaps reverse the byte order in place: four bytes for int and float, eight for double.
// memcpy and memcmp compare raw bytes, so these checks do not depend on how the host reads the
// values.
TEST(ParserBase, ByteSwaps)
{
    const unsigned char in4[4] = {0x01, 0x02, 0x03, 0x04};
    const unsigned char out4[4] = {0x04, 0x03, 0x02, 0x01};
    int i;
    std::memcpy(&i, in4, 4);
    zv_ParserBase::swapInt(&i);
    EXPECT_EQ(std::memcmp(&i, out4, 4), 0);

    float f;
    std::memcpy(&f, in4, 4);
    zv_ParserBase::swapFloat(&f);
    EXPECT_EQ(std::memcmp(&f, out4, 4), 0);

    const unsigned char in8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char out8[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    double d;
    std::memcpy(&d, in8, 8);
    zv_ParserBase::swapDouble(&d);
    EXPECT_EQ(std::memcmp(&d, out8, 8), 0);

    // Big-endian 1.0 as a double.
    const unsigned char be1[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    std::memcpy(&d, be1, 8);
    zv_ParserBase::swapDouble(&d);
    // swapDouble reverses the bytes, so the value reads 1.0 only on a host that stores doubles
    // least significant byte first.
    EXPECT_EQ(d, 1.0);
}

// The write functions put out the raw bytes of count items with no header or padding: three ints,
// two floats and two doubles make 3 * 4 + 2 * 4 + 2 * 8 = 36 bytes, given 4-byte int and float.
// Reading the same counts back in the same order gives identical bytes.
TEST(ParserBase, BinaryReadsAndWritesCountItems)
{
    TempFile f("");
    ASSERT_NE(f.fp, nullptr);
    const int ints[3] = {1, -2, 0x01020304};
    const float floats[2] = {0.5f, -3.25f};
    const double doubles[2] = {1e-300, 12345.678};
    EXPECT_TRUE(zv_ParserBase::writeIntData(ints, 3, f.fp));
    EXPECT_TRUE(zv_ParserBase::writeFloatData(floats, 2, f.fp));
    EXPECT_TRUE(zv_ParserBase::writeDoubleData(doubles, 2, f.fp));
    EXPECT_EQ(std::ftell(f.fp), 3 * 4 + 2 * 4 + 2 * 8);
    std::rewind(f.fp);

    int ri[3] = {};
    float rf[2] = {};
    double rd[2] = {};
    EXPECT_TRUE(zv_ParserBase::readIntData(ri, 3, f.fp));
    EXPECT_TRUE(zv_ParserBase::readFloatData(rf, 2, f.fp));
    EXPECT_TRUE(zv_ParserBase::readDoubleData(rd, 2, f.fp));
    EXPECT_EQ(std::memcmp(ri, ints, sizeof ints), 0);
    EXPECT_EQ(std::memcmp(rf, floats, sizeof floats), 0);
    EXPECT_EQ(std::memcmp(rd, doubles, sizeof doubles), 0);

    // Short data: the 36 bytes hold four and a half doubles.
    std::rewind(f.fp);
    double many[5];
    // Five doubles need 40 bytes and only 36 are there, so the read reports failure rather than a
    // partial count.
    EXPECT_FALSE(zv_ParserBase::readDoubleData(many, 5, f.fp));
    EXPECT_FALSE(zv_ParserBase::readIntData(ri, 1, f.fp)); // at the end now
    // A null file, a negative count and a null output file each give false.
    EXPECT_FALSE(zv_ParserBase::readIntData(ri, 1, nullptr));
    EXPECT_FALSE(zv_ParserBase::readIntData(ri, -1, f.fp));
    EXPECT_FALSE(zv_ParserBase::writeIntData(ints, 1, nullptr));
}

// getLine returns each line with its break kept, LF or CRLF, an empty line as just its break, and
// a last line without a break as it stands; an empty file gives no lines. Lines of 100000 and
// 131077 bytes come back whole, and a zero byte inside a line is kept, so the length is not taken
// from a C string.
TEST(ParserBase, GetLineReturnsWholeLines)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string longLine(100000, 'x');
    const std::string veryLong(65535 * 2 + 7, 'y');
    const Case cases[] = {
        {"LF", "a b\nc\n", {"a b\n", "c\n"}},
        {"CRLF", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
        {"EmptyLines", "\n\nx\n", {"\n", "\n", "x\n"}},
        {"NoFinalBreak", "a\nlast", {"a\n", "last"}},
        {"OnlyUnterminated", "solo", {"solo"}},
        {"Empty", "", {}},
        {"LongLineIsJoined", longLine + "\nz\n", {longLine + "\n", "z\n"}},
        {"LongLastLine", "a\n" + veryLong, {"a\n", veryLong}},
        {"EmbeddedZero", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allLines(c.bytes), c.lines) << c.name;

    std::string out = "keep";
    // On a null file or at end of file getLine gives false and leaves the output string as it was.
    EXPECT_FALSE(zv_ParserBase::getLine(nullptr, &out));
    TempFile empty("");
    EXPECT_FALSE(zv_ParserBase::getLine(empty.fp, &out));
    EXPECT_EQ(out, "keep");
}

// Exposes the comment markers.
class ParserProbe : public zv_ParserBase
{
public:
    // Read-only views of two protected members of zv_ParserBase: the markers added so far and the
    // bound target pointer, null after default construction.
    const std::vector<std::string>& markers() const { return commentMarkers; }
    zv_ParserData* boundTarget() const { return target; }
};

// addCommentMarker keeps the first copy of each marker in the order added and drops duplicates and
// empty strings.
TEST(ParserBase, CommentMarkers)
{
    ParserProbe p;
    EXPECT_TRUE(p.markers().empty());
    EXPECT_EQ(p.boundTarget(), nullptr);
    p.addCommentMarker("#");
    p.addCommentMarker("//");
    p.addCommentMarker("#");
    p.addCommentMarker("");
    EXPECT_EQ(p.markers(), (std::vector<std::string>{"#", "//"}));

    // appendLine appends the next line to out, cut at the earliest marker in it: in "b // two #
    // three" the cut falls at "//" though "#" was added first. A cut line loses its break, so the
    // pieces join with the space before each marker; a line that starts with a marker adds nothing
    // yet still returns true. Only "plain", with no marker, keeps its break.
    TempFile f("a # one\nb // two # three\n#all\nplain\n");
    std::string out = "start:";
    EXPECT_TRUE(p.appendLine(f.fp, &out));
    EXPECT_EQ(out, "start:a ");
    EXPECT_TRUE(p.appendLine(f.fp, &out));
    EXPECT_EQ(out, "start:a b ");
    EXPECT_TRUE(p.appendLine(f.fp, &out));
    EXPECT_EQ(out, "start:a b ");
    EXPECT_TRUE(p.appendLine(f.fp, &out));
    EXPECT_EQ(out, "start:a b plain\n");
    // At end of file appendLine gives false and out is left as it was.
    EXPECT_FALSE(p.appendLine(f.fp, &out));
    EXPECT_EQ(out, "start:a b plain\n");
}

// getWord streams words through buffer: it pops from it and reads more lines when it holds no
// word. Whitespace and the given ';' and ',' only separate, so none of them comes back as a word,
// and the blank and space-only lines add nothing. The last word "7" is found without a final
// break.
TEST(ParserBase, GetWordStreamsWordsAcrossLines)
{
    zv_ParserBase p;
    TempFile f("  3;\n1.0;2.0,\n\n\n   \n-4.5;;\n7");
    std::string buffer, word;
    std::vector<std::string> words;
    while (p.getWord(f.fp, ";,", &buffer, &word))
        words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"3", "1.0", "2.0", "-4.5", "7"}));
    // When no word is left, getWord returns false and leaves word empty.
    EXPECT_TRUE(word.empty());
}

// Text already in the caller's buffer is used before the file is read, so the buffer carries state
// between calls and must start empty for a fresh stream.
TEST(ParserBase, GetWordStartsWithTheCallersBuffer)
{
    zv_ParserBase p;
    TempFile f("next\n");
    std::string buffer = "  first second", word;
    EXPECT_TRUE(p.getWord(f.fp, ";", &buffer, &word));
    EXPECT_EQ(word, "first");
    EXPECT_TRUE(p.getWord(f.fp, ";", &buffer, &word));
    EXPECT_EQ(word, "second");
    EXPECT_TRUE(p.getWord(f.fp, ";", &buffer, &word));
    EXPECT_EQ(word, "next");
    EXPECT_FALSE(p.getWord(f.fp, ";", &buffer, &word));
}

TEST(ParserBase, GetWordOverManyEmptyLinesStaysSmall)
{
    // A long run of separator-only lines must not pile up in the buffer.
    std::string bytes;
    // 20000 lines of six separator bytes each, 120000 bytes, before the only word.
    for (int i = 0; i < 20000; ++i)
        bytes += " ;\t,\r\n";
    bytes += "end\n";
    zv_ParserBase p;
    TempFile f(bytes);
    std::string buffer, word;
    EXPECT_TRUE(p.getWord(f.fp, ";", &buffer, &word));
    EXPECT_EQ(word, "end");
    // The buffer then holds only what was left of the "end" line, so the separator-only lines were
    // dropped as they were read rather than piled up.
    EXPECT_LT(buffer.size(), 16u);
}

} // namespace
