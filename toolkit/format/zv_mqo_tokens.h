#pragma once

// Tokens and chunk lines of the Metasequoia reader: character classes, words of a line,
// numbers, the header, where a line opens or closes a chunk, the chunk tree's nodes, the
// line walk and line numbers. For the reader's own files only.

#include <charconv>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "zv_reader_support.h"

class zv_Tree;
class zv_TreeData;

namespace zv_mqo {

enum : unsigned char
{
    kSeparator = 1, // blank, tab, CR, LF, comma: end a word
    kDelimiter = 2, // ( ) [ ] { }: one-character words where delimiters are on
    kQuote = 4,     // "
    kNumeric = 8,   // - 0-9 . E e
    kInteger = 16,  // - 0-9
    kStructure = 32 // { } ": what a line scan for chunk braces stops at
};

struct CharTable
{
    unsigned char bits[256];

    CharTable();
    unsigned char operator[](char c) const { return bits[static_cast<unsigned char>(c)]; }
};

extern const CharTable charClass;

// A word of a line: bytes [begin, end), with the class bits that all its bytes share
// (kNumeric, kInteger).
struct Word
{
    const char* begin = nullptr;
    const char* end = nullptr;
    unsigned char shared = 0;

    size_t size() const { return static_cast<size_t>(end - begin); }
    bool is(const char* text) const
    {
        const size_t n = std::strlen(text);
        return size() == n && std::memcmp(begin, text, n) == 0;
    }
    bool isChar(char c) const { return end - begin == 1 && *begin == c; }
    bool isNumber() const { return (shared & kNumeric) != 0; }
    bool isInteger() const { return (shared & kInteger) != 0; }
    std::string str() const { return std::string(begin, end); }
};

// Splits one line into words. Blanks, tabs, line breaks and commas separate words; with
// delimiters on, each of ( ) [ ] { } is a word of its own. A double quote starts a quoted run
// that ends at the next double quote (or the line's end): nothing inside it separates,
// delimits or counts as a digit, so names keep every byte.
class WordScanner
{
public:
    WordScanner(const char* begin, const char* end, bool delimiters)
        : p(begin), end(end), stop(delimiters ? kSeparator | kDelimiter : kSeparator), delimiters(delimiters)
    {
    }

    // False when only separators remain.
    bool next(Word& word)
    {
        while (p < end && (charClass[*p] & kSeparator))
            ++p;
        if (p == end)
            return false;
        word.begin = p;
        if (delimiters && (charClass[*p] & kDelimiter)) {
            ++p;
            word.end = p;
            word.shared = 0;
            return true;
        }
        unsigned char shared = kNumeric | kInteger;
        while (p < end) {
            const unsigned char bits = charClass[*p];
            if (bits & stop)
                break;
            if (bits & kQuote) {
                const void* close = std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1));
                p = close ? static_cast<const char*>(close) + 1 : end;
                shared = 0;
                continue;
            }
            shared &= bits;
            ++p;
        }
        word.end = p;
        word.shared = shared;
        return true;
    }

    // Takes the next word and tells whether it is the one-character word c.
    bool expect(char c)
    {
        Word word;
        return next(word) && word.isChar(c);
    }

private:
    const char* p;
    const char* end;
    unsigned char stop;
    bool delimiters;
};

// toDouble's answer for text from_chars refuses or finds out of range.
double toDoubleRefused(const char* begin, const char* end, std::errc error);

// atof of a word (the longest number at its front, 0 when there is none).
inline double toDouble(const char* begin, const char* end)
{
    double value = 0.0;
    if (zv_ReadPlainDecimal(begin, end, &value))
        return value;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    if (r.ec == std::errc())
        return value;
    return toDoubleRefused(begin, end, r.ec);
}
inline double toDouble(const Word& word)
{
    return toDouble(word.begin, word.end);
}

// atoi of a text: an optional sign, then the digits at the front; 0 without digits. Values
// beyond the int range are clamped.
inline int toInt(const char* p, const char* end)
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
inline int toInt(const Word& word)
{
    return toInt(word.begin, word.end);
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Real documents nest a few chunks; deeper nesting is refused.
const size_t kMaxNesting = 64;

// Checks the header and moves begin past the first two lines.
bool checkHeader(const char*& begin, const char* end);

// Where a line opens or closes a chunk: the first "{" outside quotes opens one; else a "}"
// outside quotes closes one.
struct LineShape
{
    const char* open = nullptr;
    bool close = false;
};

inline LineShape lineShape(const char* begin, const char* end)
{
    LineShape shape;
    for (const char* q = begin; q < end; ++q) {
        if (!(charClass[*q] & kStructure))
            continue;
        if (*q == '"') {
            const void* quote = std::memchr(q + 1, '"', static_cast<size_t>(end - q - 1));
            if (!quote)
                break;
            q = static_cast<const char*>(quote);
        } else if (*q == '{') {
            shape.open = q;
            break;
        } else {
            shape.close = true;
        }
    }
    return shape;
}

// A chunk's name (the first word before its brace) and argument (the second, quotes removed).
void chunkHead(const char* begin, const char* brace, std::string& name, std::string& argument);

// Adds the node of a chunk opened by the line [begin, brace) under parent: named by the
// line's text before the brace with blanks trimmed, carrying a zv_MQOChunk of name and
// argument. Answers the new node.
zv_TreeData* addChunkNode(zv_Tree* tree, zv_TreeData* parent, const char* begin, const char* brace,
                          const std::string& name, const std::string& argument);

// Calls fn(begin, end, next) for every line of [p, end): a line ends at CR, LF or CR LF, which
// are not part of it; next is where the following line starts. Stops with false as soon as
// fn answers false.
template <class Fn> bool forEachLine(const char* p, const char* end, Fn fn)
{
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* stop = lf ? static_cast<const char*>(lf) : end;
        const void* cr = std::memchr(p, '\r', static_cast<size_t>(stop - p));
        const char* lineEnd = cr ? static_cast<const char*>(cr) : stop;
        const char* next = lineEnd == end ? end : lineEnd + 1;
        if (cr && next < end && *next == '\n')
            ++next;
        if (!fn(p, lineEnd, next))
            return false;
        p = next;
    }
    return true;
}

// The first byte of [p, end) that ends a line or may shape it (CR, LF, "{", "}", double
// quote); end when there is none. Sixteen bytes at a time where SSE2 is there.
inline const char* findLineStop(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                                      _mm_cmpeq_epi8(v, quote)));
        const int bits = _mm_movemask_epi8(hits);
        if (bits)
            return p + __builtin_ctz(static_cast<unsigned>(bits));
        p += 16;
    }
#endif
    while (p < end && !(charClass[*p] & kStructure) && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// forEachLine with each line's shape: fn(begin, end, next, shape). A line without braces or
// quotes is found in one pass.
template <class Fn> bool forEachShapedLine(const char* p, const char* end, Fn fn)
{
    while (p < end) {
        const char* stop = findLineStop(p, end);
        const char* lineEnd;
        LineShape shape;
        if (stop == end || *stop == '\n' || *stop == '\r') {
            lineEnd = stop;
        } else {
            const void* lf = std::memchr(stop, '\n', static_cast<size_t>(end - stop));
            const char* lfEnd = lf ? static_cast<const char*>(lf) : end;
            const void* cr = std::memchr(stop, '\r', static_cast<size_t>(lfEnd - stop));
            lineEnd = cr ? static_cast<const char*>(cr) : lfEnd;
            shape = lineShape(p, lineEnd);
        }
        const char* next = lineEnd == end ? end : lineEnd + 1;
        if (lineEnd < end && *lineEnd == '\r' && next < end && *next == '\n')
            ++next;
        if (!fn(p, lineEnd, next, shape))
            return false;
        p = next;
    }
    return true;
}

// The 1-based number of the line that starts at `at` in the text starting at `base`; a line
// ends at LF, CR LF or a lone CR, as forEachLine reads them.
int lineNumberAt(const char* base, const char* at);

} // namespace zv_mqo
