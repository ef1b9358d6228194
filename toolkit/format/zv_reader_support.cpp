#include "zv_reader_support.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "zv_parser_data.h"
#include "zv_platform_file.h"

namespace {

const size_t kBlockSize = zv_ReaderFile::blockSize;

// The block of the last reader of this thread, kept for the next: fresh memory costs a page
// fault per page, which for small files costs more than reading them.
thread_local std::vector<char> spareBlock;

// The lists of the last gather of this thread, emptied, kept for the next.
struct SpareGather
{
    std::vector<zv_Vector> positions;
    std::vector<std::vector<int>> faces;
    std::vector<std::vector<int>> lists;
    zv_SortedPointSet points;
    bool taken = false; // a gather holds the lists
};

thread_local SpareGather spareGather;

} // namespace

zv_ReaderFile::zv_ReaderFile(const std::string& fileName) : fp(zv_OpenRegularFile(fileName, "rb")) {}

zv_ReaderFile::zv_ReaderFile(const std::string& fileName, zv_ParserData* target, bool clearTarget)
    : fp(nullptr)
{
    if (!target)
        return;
    if (clearTarget)
        target->clearData();
    fp = zv_OpenRegularFile(fileName, "rb");
}

zv_ReaderFile::~zv_ReaderFile()
{
    if (fp)
        std::fclose(fp);
    if (block.size() == kBlockSize && spareBlock.empty())
        spareBlock.swap(block);
}

bool zv_ReaderFile::refill()
{
    if (!fp || ended)
        return false;
    if (head > 0) {
        std::memmove(block.data(), block.data() + head, tail - head);
        tail -= head;
        head = 0;
    }
    if (block.empty() && spareBlock.size() == kBlockSize)
        block.swap(spareBlock);
    if (block.empty())
        block.resize(kBlockSize);
    else if (tail == block.size())
        block.resize(block.size() * 2);
    const size_t n = std::fread(block.data() + tail, 1, block.size() - tail, fp);
    tail += n;
    if (n == 0)
        ended = true;
    return n > 0;
}

bool zv_ReaderFile::nextLineAfter(std::string_view* line, int maxLength, size_t searched)
{
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : SIZE_MAX;
    // searched: bytes known to hold no line break
    for (;;) {
        const size_t available = std::min(tail - head, limit);
        const char* begin = block.data() + head;
        if (available > searched) {
            const void* lf = std::memchr(begin + searched, '\n', available - searched);
            if (lf) {
                const size_t length = static_cast<size_t>(static_cast<const char*>(lf) - begin) + 1;
                *line = std::string_view(begin, length);
                head += length;
                return true;
            }
        }
        searched = available;
        // A piece of limit characters, or the last line without a line break.
        if (available == limit || !refill()) {
            if (available == 0) {
                *line = std::string_view();
                return false;
            }
            *line = std::string_view(block.data() + head, available);
            head += available;
            return true;
        }
    }
}

bool zv_ReaderFile::readLine(std::string* line, int maxLength)
{
    std::string_view view;
    if (!nextLine(&view, maxLength)) {
        line->clear();
        return false;
    }
    line->assign(view.data(), view.size());
    return true;
}

size_t zv_ReaderFile::fileSize() const
{
    struct stat info;
    if (!fp || fstat(fileno(fp), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return 0;
    return static_cast<size_t>(info.st_size);
}

void zv_ReaderFile::rewind()
{
    if (!fp)
        return;
    std::rewind(fp);
    head = tail = 0;
    ended = false;
}

size_t zv_NextWord(const std::string& text, size_t from, size_t end, size_t* wordEnd)
{
    end = std::min(end, text.size());
    size_t b = from;
    while (b < end && zv_IsWordSeparator(text[b]))
        b++;
    size_t e = b;
    while (e < end && !zv_IsWordSeparator(text[e]))
        e++;
    *wordEnd = e;
    return b;
}

std::string zv_WordAt(const std::string& text, size_t from)
{
    size_t e;
    size_t b = zv_NextWord(text, from, text.size(), &e);
    return text.substr(std::min(b, text.size()), e - std::min(b, e));
}

namespace {

// The characters [begin, end) as a C string; short ones stay on the stack.
template <class Fn> auto withCString(const char* begin, const char* end, Fn fn)
{
    const size_t n = end > begin ? static_cast<size_t>(end - begin) : 0;
    char buffer[64];
    if (n < sizeof buffer) {
        std::memcpy(buffer, begin, n);
        buffer[n] = '\0';
        return fn(static_cast<const char*>(buffer));
    }
    std::string copy(begin, n);
    return fn(copy.c_str());
}

bool isNeighbour(char c)
{
    return zv_IsWordSeparator(c) || c == '{' || c == '}' || c == '[' || c == ']';
}

} // namespace

namespace {

// Whether from_chars reads [begin, end) as strtod would: a plain decimal number, optionally
// negative (strtod alone skips blanks, takes a plus, hexadecimal, infinities and NaNs).
bool plainDecimal(const char* begin, const char* end)
{
    const char* p = begin;
    if (p < end && *p == '-')
        ++p;
    return p < end && ((*p >= '0' && *p <= '9') || *p == '.');
}

bool isHexMark(const char* p, const char* end)
{
    return p < end && (*p == 'x' || *p == 'X');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exact powers of ten as doubles.
const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

const char* viaFromChars(const char* begin, const char* end, double* value)
{
    const std::from_chars_result r = std::from_chars(begin, end, *value);
    return r.ec == std::errc() ? r.ptr : nullptr;
}

const uint64_t kDigitPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Adds the run of decimal digits at p to *digits (modulo 2^64); the end of the run. Eight
// bytes at a time while eight are there: the run's length from a test of every byte, its value
// from three multiplications (the digits shifted to the top of the word, as if after zeros).
[[gnu::always_inline]] inline const char* sumDigits(const char* p, const char* end, uint64_t* digits)
{
    uint64_t sum = *digits;
    while (end - p >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        // A byte is no digit when its high half is not 3 or adding 6 makes it so (within the
        // run no byte carries into the next).
        const uint64_t highHalves = 0xF0F0F0F0F0F0F0F0ull;
        const uint64_t threes = 0x3030303030303030ull;
        const uint64_t other =
            ((x & highHalves) ^ threes) | (((x + 0x0606060606060606ull) & highHalves) ^ threes);
        const int n = other ? __builtin_ctzll(other) / 8 : 8;
        if (n == 0)
            break;
        uint64_t v = (x - threes) << (8 * (8 - n));
        v = v * 10 + (v >> 8);
        v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
             ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
            32;
        sum = sum * kDigitPowers[n] + (v & 0xFFFFFFFFull);
        p += n;
        if (n < 8) {
            *digits = sum;
            return p;
        }
    }
    for (; p < end && isDigit(*p); ++p)
        sum = sum * 10 + static_cast<uint64_t>(*p - '0');
    *digits = sum;
    return p;
}

// The shape printf's "%e" writes, one digit, a point, six digits and a two-digit power
// ("1.250000e-01", either letter case, either sign), taken whole from twelve bytes when
// nothing after them continues the number: the digits and power the reading below takes
// from it, without a test per character.
[[gnu::always_inline]] inline bool readScientificSix(const char* p, const char* end, uint64_t* digits,
                                                     ptrdiff_t* scale)
{
    if (end - p < 12 || (end - p > 12 && isDigit(p[12])))
        return false;
    uint64_t x;
    std::memcpy(&x, p, 8);
    x ^= 0x3030303030303030ull; // digits become 0 to 9
    // A byte is 0 to 9 when adding 0x76 leaves its high bit clear (a carry out of a byte
    // comes only from a byte that fails itself).
    const uint64_t high = 0x8080808080808080ull & ~0xFF00ull;
    if ((((x + 0x7676767676767676ull) | x) & high) != 0 || p[1] != '.')
        return false;
    const char letter = static_cast<char>(p[8] | 0x20);
    if (letter != 'e' || (p[9] != '+' && p[9] != '-') || !isDigit(p[10]) || !isDigit(p[11]))
        return false;
    // The whole digit moves onto the point, a zero before it: eight digits of one number,
    // the first byte the highest, summed as sumDigits sums them.
    uint64_t v = ((x & 0xFF) << 8) | (x & ~0xFFFFull);
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    *digits = v & 0xFFFFFFFFull;
    const ptrdiff_t exponent = (p[10] - '0') * 10 + (p[11] - '0');
    *scale = p[9] == '-' ? -6 - exponent : -6 + exponent;
    return true;
}

// A fixed-point number of at most eight digits with a point among them, at least one on
// either side ("0.907128", "14.000000", the shape printf's "%f" writes), taken from one
// load of eight bytes and one byte after them when nothing after it continues the number:
// the digits and power the reading below takes from it, and its end. Null for anything else
// (a power of ten included).
[[gnu::always_inline]] inline const char* readFixedEight(const char* p, const char* end, uint64_t* digits,
                                                         ptrdiff_t* scale)
{
    if (end - p < 8)
        return nullptr;
    uint64_t x;
    std::memcpy(&x, p, 8);
    x ^= 0x3030303030303030ull; // digits become 0 to 9
    // The high bit of every byte that is no digit (as in readScientificSix; a carry out of a
    // byte comes only from a byte that fails itself, and the point makes none, so the first
    // two such bytes are found right).
    const uint64_t others = ((x + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
    if (others == 0)
        return nullptr;
    const int dot = __builtin_ctzll(others) / 8;
    if (dot == 0 || dot == 7 || p[dot] != '.')
        return nullptr;
    const uint64_t before = (uint64_t(1) << (8 * dot)) - 1; // the bytes before the point
    const uint64_t after = others & ~((uint64_t(1) << (8 * dot + 8)) - 1);
    int stop; // just after the last digit
    if (after != 0) {
        stop = __builtin_ctzll(after) / 8;
    } else if (end - p > 8 && isDigit(p[8])) {
        stop = 9;
    } else {
        stop = 8;
    }
    if (stop == dot + 1 || (end - p > stop && (isDigit(p[stop]) || (p[stop] | 0x20) == 'e')))
        return nullptr;
    // The digits without the point, the first byte the highest, summed as sumDigits sums them.
    const int n = stop - 1;
    uint64_t v = (x & before) | ((x >> 8) & ~before);
    if (n == 8)
        v |= static_cast<uint64_t>(p[8] ^ 0x30) << 56;
    else
        v = (v & ((uint64_t(1) << (8 * n)) - 1)) << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    *digits = v & 0xFFFFFFFFull;
    *scale = dot + 1 - stop;
    return p + stop;
}

// from_chars of a plain decimal number (begin < end, and the first character a digit, a point
// or a minus): the end of the number read into *value, or null when from_chars fails. Numbers
// of at most 19 digits whose value is at most 2^53 and whose power of ten is at most 22 either
// way are one exact multiplication or division, which rounds as strtod does (Clinger's fast
// path); the rest go to from_chars.
[[gnu::always_inline]] inline const char* decimalFromChars(const char* begin, const char* end, double* value)
{
    const char* p = begin;
    const bool negative = *p == '-';
    p += negative;
    uint64_t digits = 0;
    ptrdiff_t scale = 0; // the power of ten that digits carries
    const char* q = p;
    if (readScientificSix(p, end, &digits, &scale)) {
        q = p + 12;
    } else if (const char* stop = readFixedEight(p, end, &digits, &scale)) {
        q = stop;
    } else {
        // The whole part, usually a few digits, one at a time (beyond 19 digits the sum wraps
        // round and is not used).
        for (; q < end && isDigit(*q); ++q)
            digits = digits * 10 + static_cast<uint64_t>(*q - '0');
        ptrdiff_t count = q - p;
        if (q < end && *q == '.') {
            const char* fraction = q + 1;
            q = sumDigits(fraction, end, &digits);
            scale = fraction - q;
            count += q - fraction;
        }
        if (count == 0 || count > 19)
            return viaFromChars(begin, end, value);
        if (q < end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            const bool negativeExponent = e < end && *e == '-';
            if (e < end && (*e == '-' || *e == '+'))
                ++e;
            // Usually one or two digits; more than five go to from_chars.
            const char* first = e;
            int exponent = 0;
            if (e < end && isDigit(*e)) {
                exponent = *e++ - '0';
                if (e < end && isDigit(*e)) {
                    exponent = exponent * 10 + (*e++ - '0');
                    for (; e < end && isDigit(*e); ++e) {
                        if (e - first == 5)
                            return viaFromChars(begin, end, value);
                        exponent = exponent * 10 + (*e - '0');
                    }
                }
                scale += negativeExponent ? -exponent : exponent;
                q = e;
            }
        }
    }
    double v = 0.0;
    if (digits != 0) {
        if (digits > (uint64_t(1) << 53) || scale < -22 || scale > 22)
            return viaFromChars(begin, end, value);
        v = static_cast<double>(digits);
        v = scale < 0 ? v / kPowersOfTen[-scale] : v * kPowersOfTen[scale];
    }
    *value = negative ? -v : v;
    return q;
}

} // namespace

double zv_ToDouble(const char* begin, const char* end)
{
    if (plainDecimal(begin, end)) {
        double value = 0.0;
        const char* stop = decimalFromChars(begin, end, &value);
        // Out of range values and a "0x" prefix go to strtod.
        if (stop && !isHexMark(stop, end))
            return value;
    }
    return withCString(begin, end, [](const char* s) { return std::strtod(s, nullptr); });
}

bool zv_ReadPlainDecimal(const char* begin, const char* end, double* value)
{
    return plainDecimal(begin, end) && decimalFromChars(begin, end, value) != nullptr;
}

float zv_ToFloat(const char* begin, const char* end)
{
    const double v = zv_ToDouble(begin, end);
    if (v > 3.4028234663852886e38)
        return HUGE_VALF;
    if (v < -3.4028234663852886e38)
        return -HUGE_VALF;
    return static_cast<float>(v);
}

int zv_ToInt(const char* begin, const char* end)
{
    auto clamp = [](long v) { return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); };
    const char* p = begin;
    if (p < end && *p == '-')
        ++p;
    if (p < end && *p >= '0' && *p <= '9') {
        long value = 0;
        const std::from_chars_result r = std::from_chars(begin, end, value);
        if (r.ec == std::errc())
            return clamp(value);
    }
    return withCString(begin, end, [&](const char* s) { return clamp(std::strtol(s, nullptr, 10)); });
}

zv_Vector zv_ReadVector(std::string_view text, size_t from)
{
    double v[3] = {0.0, 0.0, 0.0};
    const char* p = text.data() + std::min(from, text.size());
    const char* end = text.data() + text.size();
    for (double& value : v) {
        while (p < end && zv_IsWordSeparator(*p))
            ++p;
        const char* word = p;
        while (p < end && !zv_IsWordSeparator(*p))
            ++p;
        if (word == p)
            break;
        value = zv_ToDouble(word, p);
    }
    return zv_Vector(v[0], v[1], v[2]);
}

bool zv_ReadPlainVector(std::string_view text, size_t from, zv_Vector* vector, const char** rest)
{
    double v[3] = {0.0, 0.0, 0.0};
    const char* p = text.data() + std::min(from, text.size());
    const char* end = text.data() + text.size();
    for (double& value : v) {
        while (p < end && zv_IsWordSeparator(*p))
            ++p;
        if (p == end)
            break;
        // What zv_ToDouble reads without strtod; the word ends where the number does.
        if (!plainDecimal(p, end))
            return false;
        const char* stop = decimalFromChars(p, end, &value);
        if (!stop || (stop < end && !zv_IsWordSeparator(*stop)))
            return false;
        p = stop;
    }
    vector->set(v[0], v[1], v[2]);
    *rest = p;
    return true;
}

zv_Vector zv_ReadVector(const std::string& text, size_t from)
{
    return zv_ReadVector(std::string_view(text), from);
}

std::string_view zv_LowerCopy(std::string_view text, char* out)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::string_view(out, text.size());
}

size_t zv_FindWord(std::string_view text, const char* word, size_t from, size_t end)
{
    const size_t n = std::strlen(word);
    end = std::min(end, text.size());
    if (n == 0)
        return std::string::npos;
    // Only [from, end) is searched, so bounded searches stay linear in their range.
    const std::string_view range = text.substr(0, end);
    while (from < end) {
        size_t pos = range.find(word, from, n);
        if (pos == std::string::npos)
            return std::string::npos;
        const size_t after = pos + n;
        const bool startOk = pos == 0 || isNeighbour(text[pos - 1]);
        const bool endOk = after >= text.size() || isNeighbour(text[after]);
        if (startOk && endOk)
            return pos;
        from = pos + 1;
    }
    return std::string::npos;
}

size_t zv_FindWord(const std::string& text, const char* word, size_t from, size_t end)
{
    return zv_FindWord(std::string_view(text), word, from, end);
}

void zv_ToLower(std::string* text)
{
    for (char& c : *text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

zv_FaceGather::zv_FaceGather(bool merge) : merge(merge)
{
    // A gather inside another read's gather starts from nothing.
    SpareGather& spare = spareGather;
    if (spare.taken)
        return;
    spare.taken = holdsSpare = true;
    positions.swap(spare.positions);
    faces.swap(spare.faces);
    spareLists.swap(spare.lists);
    points.swap(spare.points);
}

zv_FaceGather::~zv_FaceGather()
{
    if (!holdsSpare)
        return;
    SpareGather& spare = spareGather;
    spare.taken = false;
    for (std::vector<int>& face : faces)
        spareLists.push_back(std::move(face));
    faces.clear();
    positions.clear();
    points.clear();
    if (capacityBytes() > kKeptBytes)
        return;
    positions.swap(spare.positions);
    faces.swap(spare.faces);
    spareLists.swap(spare.lists);
    points.swap(spare.points);
}

size_t zv_FaceGather::capacityBytes() const
{
    // A face list's room is counted as the heap block of four ints it usually takes.
    const size_t listBytes = sizeof(std::vector<int>);
    return positions.capacity() * sizeof(zv_Vector) + (faces.capacity() + spareLists.capacity()) * listBytes +
           spareLists.size() * 4 * sizeof(int) + points.capacityBytes();
}

int zv_FaceGather::addVertexChecked(const zv_Vector& p)
{
    if (!accept(p)) {
        positions.push_back(zv_Vector(0, 0, 0));
        return vertexCount();
    }
    if (merge) {
        const int id = points.findOrAdd(p, 0, points.size() - 1);
        if (id == vertexCount() + 1)
            positions.push_back(p);
        return id;
    }
    positions.push_back(p);
    return vertexCount();
}

void zv_FaceGather::reserveFor(size_t fileSize, size_t vertexBytes, size_t faceBytes)
{
    // Capped, so that a huge file asks for no absurd amount up front.
    const size_t cap = size_t(1) << 24;
    positions.reserve(std::min(cap, fileSize / std::max<size_t>(vertexBytes, 1)));
    faces.reserve(std::min(cap, fileSize / std::max<size_t>(faceBytes, 1)));
}

bool zv_FaceGather::addFace(const std::vector<int>& face)
{
    // Fewer than three corners make no face; the builders must not see them.
    if (face.size() < 3)
        return false;
    if (spareLists.empty()) {
        faces.push_back(face);
    } else {
        faces.push_back(std::move(spareLists.back()));
        spareLists.pop_back();
        faces.back().assign(face.begin(), face.end());
    }
    return true;
}

bool zv_FaceGather::build(zv_ParserData* target, const std::vector<int>* materialIDs, int flag,
                          bool clearFirst)
{
    // A read that found no face has read nothing, whatever the builder would make of it.
    if (!target || faces.empty() || refused)
        return false;
    if (clearFirst)
        target->clearData();
    return target->buildFromFaceData(&positions, &faces, materialIDs, flag);
}
