#pragma once

// What the model readers share: the text file they read a line at a time, word and number
// scanning inside a line, and the gathered positions and faces with optional vertex merging.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zv_sorted_point_set.h"
#include "zv_vector.h"

class zv_ParserData;

// The first line break in [p, p + n), or null. Lines are short, so the search runs inline,
// sixteen bytes at a time where the target has SSE2, instead of calling memchr per line.
inline const char* zv_FindLineBreak(const char* p, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(x, lf));
        if (found)
            return p + i + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\n')
            return p + i;
    return nullptr;
}

// A model file opened for reading, closed by the destructor. It reads the file in large
// blocks and hands out its lines from them.
class zv_ReaderFile
{
public:
    // Bytes read at a time; a line longer than a block grows it.
    static constexpr size_t blockSize = size_t(1) << 17;

    explicit zv_ReaderFile(const std::string& fileName);
    // The opening of a reader that fills target: nothing is opened without a target;
    // clearTarget empties the target before the file is opened (so also when it fails).
    zv_ReaderFile(const std::string& fileName, zv_ParserData* target, bool clearTarget);
    ~zv_ReaderFile();
    zv_ReaderFile(const zv_ReaderFile&) = delete;
    zv_ReaderFile& operator=(const zv_ReaderFile&) = delete;

    bool isOpen() const { return fp != nullptr; }
    // Reads the next line into line, its line break included. A line longer than maxLength
    // characters comes in pieces of maxLength, each read as a line of its own (0: no limit).
    // A last line without a line break is returned as it stands. False at the end of the file.
    bool readLine(std::string* line, int maxLength);
    // The same line as a view into the reader's block, valid until the next read or rewind.
    bool nextLine(std::string_view* line, int maxLength)
    {
        // The usual case, a whole line in the block: no call beyond the search.
        const size_t available = tail - head;
        const size_t n = maxLength > 0 && available > static_cast<size_t>(maxLength)
                             ? static_cast<size_t>(maxLength)
                             : available;
        if (n > 0) {
            const char* begin = block.data() + head;
            if (const char* lf = zv_FindLineBreak(begin, n)) {
                const size_t length = static_cast<size_t>(lf - begin) + 1;
                *line = std::string_view(begin, length);
                head += length;
                return true;
            }
        }
        return nextLineAfter(line, maxLength, n);
    }
    // Back to the start of the file.
    void rewind();
    // The size of a regular file in bytes (0 for anything else).
    size_t fileSize() const;

private:
    // nextLine when the first searched bytes of the block hold no line break.
    bool nextLineAfter(std::string_view* line, int maxLength, size_t searched);
    // Moves the unread bytes to the front and reads more after them; false when nothing
    // more could be read.
    bool refill();

    FILE* fp;
    std::vector<char> block;
    size_t head = 0; // first unread byte
    size_t tail = 0; // end of the bytes read
    bool ended = false;
};

// Separators of words in a line: blank, tab, CR, LF and comma.
inline bool zv_IsWordSeparator(char c)
{
    // One bit per separator, all of them below 64.
    const uint64_t separators = (uint64_t(1) << ' ') | (uint64_t(1) << '\t') | (uint64_t(1) << '\r') |
                                (uint64_t(1) << '\n') | (uint64_t(1) << ',');
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 64 && ((separators >> u) & 1) != 0;
}

// The next word of text in [from, end): its start, with *wordEnd just after it; end when
// only separators remain.
size_t zv_NextWord(const std::string& text, size_t from, size_t end, size_t* wordEnd);
// The first word of text from position from on ("" when none).
std::string zv_WordAt(const std::string& text, size_t from);
// atof and atoi of the characters [begin, end), as strtod and strtol read them (0 for text
// that is no number; integers are clamped to the int range).
double zv_ToDouble(const char* begin, const char* end);
float zv_ToFloat(const char* begin, const char* end);
int zv_ToInt(const char* begin, const char* end);
// from_chars of a text that starts as a plain decimal number (an optional minus, then a digit
// or a point), through zv_ToDouble's quick readings: true with the number at the front in
// *value; false for other text and where from_chars fails.
bool zv_ReadPlainDecimal(const char* begin, const char* end, double* value);
// The first three words of text from position from on, read as doubles (missing ones 0).
zv_Vector zv_ReadVector(const std::string& text, size_t from);
zv_Vector zv_ReadVector(std::string_view text, size_t from);
// The same when each of the words is a plain decimal number that ends at a separator (or
// the text's end), which then holds no letter but "e": *vector as zv_ReadVector reads it and
// *rest just after the last word read. False for any other word (nothing is promised then).
bool zv_ReadPlainVector(std::string_view text, size_t from, zv_Vector* vector, const char** rest);
// The characters of text with "A" to "Z" made small, written to out (at least text.size()
// bytes); the view of them.
std::string_view zv_LowerCopy(std::string_view text, char* out);
// Position of the first occurrence of word in text within [from, end) whose neighbours are
// the text's ends or one of blank, tab, CR, LF, comma, braces and brackets; npos when none.
size_t zv_FindWord(const std::string& text, const char* word, size_t from, size_t end);
size_t zv_FindWord(std::string_view text, const char* word, size_t from, size_t end);
// "A" to "Z" become small letters in place.
void zv_ToLower(std::string* text);

// The positions and faces a reader gathers for the target's builder. The lists keep their
// room from one read to the next on the same thread (up to kKeptBytes), so that a read
// reuses memory instead of faulting in fresh pages.
class zv_FaceGather
{
public:
    // merge: coincident vertices share one position (zv_SortedPointSet).
    explicit zv_FaceGather(bool merge);
    ~zv_FaceGather();
    zv_FaceGather(const zv_FaceGather&) = delete;
    zv_FaceGather& operator=(const zv_FaceGather&) = delete;

    // Gathers a vertex; answers its 1-based number. A coordinate that is not finite, or whose
    // magnitude exceeds kMaxCoordinate, spoils the gather: build then fails.
    int addVertex(const zv_Vector& p)
    {
        // The usual case inline: no merging, coordinates in range.
        if (merge || !inRange(p))
            return addVertexChecked(p);
        positions.push_back(p);
        return vertexCount();
    }
    // The check of addVertex, for readers that place positions themselves: false (and the
    // gather spoilt) for a coordinate that is not finite or too large.
    bool accept(const zv_Vector& p)
    {
        if (inRange(p))
            return true;
        refused = true;
        return false;
    }
    // Appends the face unless it has fewer than three corners; answers whether it was kept.
    bool addFace(const std::vector<int>& face);
    int vertexCount() const { return static_cast<int>(positions.size()); }
    // Room for the vertices and faces of a file of fileSize bytes when each vertex takes
    // vertexBytes and each face faceBytes of it (room never used costs no memory; the lists
    // grow as usual beyond it).
    void reserveFor(size_t fileSize, size_t vertexBytes, size_t faceBytes);
    // Clears the target when clearFirst is set, then builds it from the gathered lists. False
    // without building when no face was gathered or a vertex was refused.
    bool build(zv_ParserData* target, const std::vector<int>* materialIDs, int flag, bool clearFirst);

    std::vector<zv_Vector> positions;
    std::vector<std::vector<int>> faces;
    zv_SortedPointSet points;

    // The largest float: the shapes keep their positions as floats.
    static constexpr double kMaxCoordinate = 3.40282346638528859812e+38;
    // Room kept for the next read; a read whose lists grew beyond it lets them go.
    static constexpr size_t kKeptBytes = size_t(64) << 20;

private:
    static bool inRange(const zv_Vector& p)
    {
        // NaN fails every comparison, so it is refused with the infinities and the huge values.
        const double m = kMaxCoordinate;
        return std::fabs(p.x) <= m && std::fabs(p.y) <= m && std::fabs(p.z) <= m;
    }
    int addVertexChecked(const zv_Vector& p);
    size_t capacityBytes() const;

    // Face lists of earlier reads, emptied, with their room.
    std::vector<std::vector<int>> spareLists;
    // This gather took the thread's kept lists and gives them back.
    bool holdsSpare = false;
    bool merge;
    bool refused = false;
};
