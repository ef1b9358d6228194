/*
 * Turns the lines of an open file into words and the words into numbers. zv_D3DXWords keeps one
 * line, or several appended ones, in buffer with a read position pos. nextWord skips separators
 * and returns a view into buffer, so a word lasts only until readLine or appendLine changes
 * buffer. getWord reads further lines until a word appears, blanking the chosen separators of each
 * new line first. The word checks use byte tables filled once at static initialisation.
 */
#include "zv_d3dx_words.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace {

// A comma always separates words but ';' does not, so a ';' stays in a word unless the caller
// names it a delimiter or blanks it.
bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Character classes of the word checks, indexed by byte.
struct CharClasses
{
    bool integer[256] = {};
    bool numeric[256] = {};

    CharClasses()
    {
        for (const char* p = "-0123456789 \t"; *p; ++p)
            integer[static_cast<unsigned char>(*p)] = true;
        for (const char* p = "-0123456789. Ee\t"; *p; ++p)
            numeric[static_cast<unsigned char>(*p)] = true;
    }
};

const CharClasses kClasses;

bool allOf(const char* begin, const char* end, const bool (&table)[256])
{
    for (const char* p = begin; p < end; ++p) {
        if (!table[static_cast<unsigned char>(*p)])
            return false;
    }
    return true;
}

// strtod needs a terminated string and a word is a view into the buffer, so the word is copied
// first.
double strtodOf(const char* begin, const char* end)
{
    const std::string copy(begin, end);
    return std::strtod(copy.c_str(), nullptr);
}

} // namespace

bool zv_D3DXWord::isInteger() const
{
    return allOf(begin, end, kClasses.integer);
}

bool zv_D3DXWord::isNumeric() const
{
    return allOf(begin, end, kClasses.numeric);
}

int zv_D3DXWord::toInt() const
{
    // strtol's reading: leading white space, a sign, then digits; the value saturates.
    const char* p = begin;
    // '\t' through '\r' are tab, line feed, vertical tab, form feed and carriage return.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    long long value = 0;
    for (; p < end && isDigit(*p); ++p) {
        // Digits stop adding once the value passes 2147483648, so the long long cannot overflow.
        // For "99999999999", value stops at 9999999999 and the clamp then gives 2147483647.
        if (value <= 2147483648LL)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

double zv_D3DXWord::toDouble() const
{
    // from_chars reads what strtod reads from a word that starts with a digit or a point
    // (after an optional minus), except hexadecimal numbers; everything else, and numbers
    // out of range, go to strtod itself.
    const char* p = begin < end && *begin == '-' ? begin + 1 : begin;
    if (p < end && (isDigit(*p) || *p == '.')) {
        double value = 0.0;
        const std::from_chars_result r = std::from_chars(begin, end, value);
        // A word such as "0x1A" reads as 0 here, stopping at 'x', so it goes to strtod, which
        // reads hexadecimal. Out-of-range numbers also fall through.
        if (r.ec == std::errc() && (r.ptr == end || (*r.ptr != 'x' && *r.ptr != 'X')))
            return value;
    }
    return strtodOf(begin, end);
}

bool zv_D3DXWords::nextLine(std::string* out)
{
    out->clear();
    if (!fp)
        return false;
    // getline reuses and grows raw across calls, and the destructor frees it. It answers -1 at the
    // end of the file.
    ssize_t n = ::getline(&raw, &rawCapacity, fp);
    if (n > 0)
        out->assign(raw, static_cast<size_t>(n));
    return n > 0;
}

zv_D3DXWords::~zv_D3DXWords()
{
    std::free(raw);
}

bool zv_D3DXWords::readLine()
{
    pos = 0;
    return nextLine(&buffer);
}

bool zv_D3DXWords::appendLine()
{
    if (!nextLine(&line))
        return false;
    // Erasing the consumed front lets pos restart at 0 over the joined text.
    buffer.erase(0, pos);
    pos = 0;
    buffer += line;
    return true;
}

zv_D3DXWord zv_D3DXWords::nextWord(const char* delimiters)
{
    const char* const data = buffer.data();
    const size_t size = buffer.size();
    size_t b = pos;
    while (b < size && isSeparator(data[b]))
        ++b;
    // The empty word points at the buffer's end rather than null, so it still compares and sizes
    // correctly.
    if (b >= size)
        return zv_D3DXWord{data + size, data + size};
    auto isDelimiter = [delimiters](char c) {
        for (const char* d = delimiters; *d; ++d) {
            if (*d == c)
                return true;
        }
        return false;
    };
    size_t end = b + 1;
    // Without delimiters a word runs to the next separator. With ";," the text "3;0,1" gives "3",
    // ";", "0", "1".
    if (!*delimiters) {
        while (end < size && !isSeparator(data[end]))
            ++end;
    } else if (!isDelimiter(data[b])) {
        while (end < size && !isSeparator(data[end]) && !isDelimiter(data[end]))
            ++end;
    }
    pos = end;
    return zv_D3DXWord{data + b, data + end};
}

bool zv_D3DXWords::getWord(const char* separators, zv_D3DXWord* word)
{
    *word = nextWord();
    while (word->empty()) {
        if (!readLine())
            return false;
        for (char& c : buffer) {
            for (const char* s = separators; *s; ++s) {
                if (c == *s) {
                    c = ' ';
                    break;
                }
            }
        }
        *word = nextWord();
    }
    return true;
}

bool zv_D3DXWords::getWord(const char* separators, std::string* word)
{
    zv_D3DXWord w;
    const bool got = getWord(separators, &w);
    *word = w.str();
    return got;
}

bool zv_D3DXWords::onlyPunctuationLeft() const
{
    for (size_t i = pos; i < buffer.size(); ++i) {
        if (!isSeparator(buffer[i]) && buffer[i] != ';')
            return false;
    }
    return true;
}

int zv_D3DXToInt(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, -2147483647L - 1, 2147483647L));
}
