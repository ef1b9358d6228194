// Tokens and chunk lines of the Metasequoia reader: the character table, numbers, the
// header check, chunk heads and their tree nodes, line numbers.

#include "zv_mqo_tokens.h"

#include <climits>
#include <cstdlib>

#include "zv_mqo_document.h"
#include "zv_tree.h"

namespace zv_mqo {

// Each byte gets class bits; only the double quote, "{" and "}" carry kStructure, so line scans
// stop at those alone. "E" and "." are numeric but not integer, so a word such as "1E5" is a
// number but not an integer.
CharTable::CharTable() : bits()
{
    for (const char* c = " \t\r\n,"; *c; ++c)
        bits[static_cast<unsigned char>(*c)] |= kSeparator;
    for (const char* c = "()[]{}"; *c; ++c)
        bits[static_cast<unsigned char>(*c)] |= kDelimiter;
    for (const char* c = "-0123456789.Ee"; *c; ++c)
        bits[static_cast<unsigned char>(*c)] |= kNumeric;
    for (const char* c = "-0123456789"; *c; ++c)
        bits[static_cast<unsigned char>(*c)] |= kInteger;
    bits[static_cast<unsigned char>('"')] |= kQuote | kStructure;
    bits[static_cast<unsigned char>('{')] |= kStructure;
    bits[static_cast<unsigned char>('}')] |= kStructure;
}

const CharTable charClass;

// Only an out-of-range refusal is re-parsed, with strtod on a copy, because the word is not
// zero-terminated; any other refusal, such as text with no number at its front, gives 0.0.
double toDoubleRefused(const char* begin, const char* end, std::errc error)
{
    if (error == std::errc::result_out_of_range) {
        // Overflow and underflow: what atof gives (infinity, or a denormal or zero).
        const std::string text(begin, end);
        return std::strtod(text.c_str(), nullptr);
    }
    return 0.0;
}

namespace {

// The six header words, found in the first two lines of a file.
const char* const headerWords[6] = {"Metasequoia", "Document", "Format", "Text", "Ver", "1.0"};

} // namespace

// The six words may be spread over the first two lines in any way, and words after "1.0" are not
// checked. On failure begin stays where it was.
bool checkHeader(const char*& begin, const char* end)
{
    const char* p = begin;
    for (int line = 0; line < 2 && p < end; ++line) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        p = lf ? static_cast<const char*>(lf) + 1 : end;
    }
    WordScanner words(begin, p, false);
    for (const char* expected : headerWords) {
        Word word;
        if (!words.next(word) || !word.is(expected))
            return false;
    }
    begin = p;
    return true;
}

// For the line `Object "body" {` this gives name "Object" and argument "body". When a word is
// missing, the strings it would fill are left as they were.
void chunkHead(const char* begin, const char* brace, std::string& name, std::string& argument)
{
    WordScanner words(begin, brace, false);
    Word first;
    Word second;
    if (!words.next(first))
        return;
    name = first.str();
    if (!words.next(second))
        return;
    argument.reserve(second.size());
    for (const char* c = second.begin; c < second.end; ++c) {
        if (*c != '"')
            argument.push_back(*c);
    }
}

zv_TreeData* addChunkNode(zv_Tree* tree, zv_TreeData* parent, const char* begin, const char* brace,
                          const std::string& name, const std::string& argument)
{
    const char* textBegin = begin;
    const char* textEnd = brace;
    while (textBegin < textEnd && isBlank(*textBegin))
        ++textBegin;
    while (textEnd > textBegin && isBlank(textEnd[-1]))
        --textEnd;
    zv_TreeData* child = tree->addNode(parent, std::string(textBegin, textEnd));
    child->setObject(new zv_MQOChunk{name, argument}, true);
    return child;
}

// A CR counts only when no LF follows it, so CR LF adds one line. For "a\r\nb" with at on "b",
// only the LF counts, giving 2. The count is kept in long long and clamped to INT_MAX.
int lineNumberAt(const char* base, const char* at)
{
    long long lines = 1;
    for (const char* p = base; p < at; ++p) {
        if (*p == '\n' || (*p == '\r' && (p + 1 >= at || p[1] != '\n')))
            ++lines;
    }
    return lines > INT_MAX ? INT_MAX : static_cast<int>(lines);
}

} // namespace zv_mqo
