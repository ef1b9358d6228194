#include "zv_stl_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

// Lines come in pieces of at most 510 characters.
const int kMaxLine = 510;

// Whether [p, end) begins with the small-letter word in any case (only "A" to "Z" differ,
// and every letter of a keyword differs from its capital by the 0x20 bit alone).
bool holdsAt(const char* p, const char* end, const char* word, size_t n)
{
    if (static_cast<size_t>(end - p) < n)
        return false;
    if (end - p >= 8 && n < 8) {
        // All n at once from a word of eight bytes.
        // The word is summed into a register: copied through memory it would be stored in
        // pieces and loaded whole, which stalls the load.
        uint64_t x;
        uint64_t w = 0;
        std::memcpy(&x, p, 8);
        for (size_t i = 0; i < n; i++)
            w |= uint64_t(static_cast<unsigned char>(word[i])) << (8 * i);
        const uint64_t keep = (uint64_t(1) << (8 * n)) - 1;
        return ((x | 0x2020202020202020ull) & keep) == w;
    }
    for (size_t i = 0; i < n; i++)
        if ((p[i] | 0x20) != word[i])
            return false;
    return true;
}

// Whether [p, end) holds an "o" in any case: "outer" and "endloop" cannot be there without.
bool holdsO(const char* p, const char* end)
{
    for (; p < end; ++p)
        if ((*p | 0x20) == 'o')
            return true;
    return false;
}

// What a line says, by the first rule that applies: it holds "outer"; it holds "endloop"; it
// holds "vertex" (then at vertexAt); anything else.
enum class LineKind
{
    Outer,
    EndLoop,
    Vertex,
    Other
};

// The high bit of every byte of x that is 0, and no other bit.
uint64_t zeroBytes(uint64_t x)
{
    const uint64_t lows = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & lows) + lows) | x | lows);
}

// The first "o" or "v" in any case in [p, end), or end. Sixteen bytes at a time where the
// target has SSE2, then eight: a byte of x | 0x20 equals "o" or "v" only for those letters.
const char* nextOorV(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i small = _mm_set1_epi8(0x20);
    const __m128i o = _mm_set1_epi8('o');
    const __m128i v = _mm_set1_epi8('v');
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), small);
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, o), _mm_cmpeq_epi8(x, v)));
        if (found)
            return p + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    const uint64_t ones = 0x0101010101010101ull;
    for (; end - p >= 8; p += 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        x |= 0x2020202020202020ull;
        const uint64_t found = zeroBytes(x ^ (ones * 'o')) | zeroBytes(x ^ (ones * 'v'));
        if (found)
            return p + __builtin_ctzll(found) / 8;
    }
    for (; p < end; ++p) {
        const char c = *p | 0x20;
        if (c == 'o' || c == 'v')
            return p;
    }
    return end;
}

// The number of blanks and tabs that begin line, eight bytes at a time.
size_t leadingBlanks(std::string_view line)
{
    const uint64_t ones = 0x0101010101010101ull;
    const char* p = line.data();
    const char* end = p + line.size();
    for (; end - p >= 8; p += 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        const uint64_t blanks = zeroBytes(x ^ (ones * ' ')) | zeroBytes(x ^ (ones * '\t'));
        const uint64_t others = ~blanks & (ones << 7);
        if (others)
            return static_cast<size_t>(p - line.data()) + __builtin_ctzll(others) / 8;
    }
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    return static_cast<size_t>(p - line.data());
}

// The keywords anywhere in the line, in any case. Every keyword holds an "o" or starts with
// a "v", so only those letters are looked at.
LineKind classify(std::string_view line, size_t* vertexAt)
{
    const char* begin = line.data();
    const char* end = begin + line.size();
    const char* vertex = nullptr;
    bool endLoop = false;
    for (const char* p = nextOorV(begin, end); p < end; p = nextOorV(p + 1, end)) {
        const char c = *p | 0x20;
        if (c == 'o') {
            if (holdsAt(p, end, "outer", 5))
                return LineKind::Outer;
            // The first "o" of "endloop" is its fifth letter.
            if (p - begin >= 4 && holdsAt(p - 4, end, "endloop", 7))
                endLoop = true;
        } else if (c == 'v' && !vertex && holdsAt(p, end, "vertex", 6)) {
            vertex = p;
        }
    }
    if (endLoop)
        return LineKind::EndLoop;
    if (vertex) {
        *vertexAt = static_cast<size_t>(vertex - begin);
        return LineKind::Vertex;
    }
    return LineKind::Other;
}

// The usual vertex line begins with "vertex" after blanks (lead of them): it gives its vertex
// without the whole search when nothing after its three numbers (or in the letter after
// "vertex") could hold "outer" or "endloop". False: classify the line.
bool readVertexLine(std::string_view line, size_t lead, zv_Vector* vertex)
{
    const char* begin = line.data();
    const char* end = begin + line.size();
    const char* p = begin + lead;
    if (!holdsAt(p, end, "vertex", 6))
        return false;
    if (end - p > 6 && (p[6] | 0x20) == 'o')
        return false;
    const char* rest = nullptr;
    if (!zv_ReadPlainVector(line, lead + 7, vertex, &rest))
        return false;
    return !holdsO(rest, end);
}

} // namespace

zv_STLParser::zv_STLParser() = default;

zv_STLParser::~zv_STLParser() = default;

bool zv_STLParser::readSTLFile(std::string fileName, bool mergeFlag, double /*tolerance*/)
{
    zv_ReaderFile file(fileName, target, true);
    if (!file.isOpen())
        return false;
    std::string_view line;
    if (!file.nextLine(&line, kMaxLine))
        return false;
    char lowered[kMaxLine];
    if (zv_LowerCopy(line, lowered).find("solid") == std::string_view::npos)
        return false;

    zv_FaceGather gather(mergeFlag);
    // A facet of three vertex lines takes at least 53 bytes: its "outer" and "endloop" lines
    // and three of "vertex 0 0 0", each with its break.
    gather.reserveFor(file.fileSize(), 17, 53);
    std::vector<int> face;
    bool inLoop = false;
    zv_Vector vertex;
    while (file.nextLine(&line, kMaxLine)) {
        const size_t lead = leadingBlanks(line);
        LineKind kind;
        size_t vertexAt = 0;
        bool haveVertex = false;
        const char* start = line.data() + lead;
        const char* end = line.data() + line.size();
        if (readVertexLine(line, lead, &vertex)) {
            kind = LineKind::Vertex;
            haveVertex = true;
        } else if (holdsAt(start, end, "outer", 5)) {
            kind = LineKind::Outer;
        } else if (holdsAt(start, end, "endloop", 7) && !holdsO(start + 7, end)) {
            // "outer" cannot begin inside "endloop", so it would need an "o" after it.
            kind = LineKind::EndLoop;
        } else if ((holdsAt(start, end, "endfacet", 8) && nextOorV(start + 8, end) == end) ||
                   (holdsAt(start, end, "facet", 5) && holdsAt(start + 5, end, " normal", 7) &&
                    nextOorV(start + 12, end) == end)) {
            // No keyword can hold the "o" of "normal", nor begin after it without an "o" or a "v".
            kind = LineKind::Other;
        } else {
            kind = classify(line, &vertexAt);
        }
        if (kind == LineKind::Outer) {
            if (inLoop)
                return false;
            inLoop = true;
        } else if (kind == LineKind::EndLoop) {
            if (!inLoop)
                return false;
            gather.addFace(face);
            face.clear();
            inLoop = false;
        } else if (kind == LineKind::Vertex && inLoop) {
            if (!haveVertex)
                vertex = zv_ReadVector(line, std::min(vertexAt + 7, line.size()));
            face.push_back(gather.addVertex(vertex));
        }
    }
    // A binary file whose header holds "solid" gives no facet and is refused here.
    if (inLoop)
        return false;
    return gather.build(target, nullptr, mergeFlag ? 1 : 0, false);
}
