#include "zv_reader_support.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zv_parser_data.h"
#include "zv_platform_file.h"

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
}

bool zv_ReaderFile::readLine(std::string* line, int maxLength)
{
    line->clear();
    if (!fp)
        return false;
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : SIZE_MAX;
    int c;
    while (line->size() < limit && (c = getc_unlocked(fp)) != EOF) {
        line->push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line->empty();
}

void zv_ReaderFile::rewind()
{
    if (fp)
        std::rewind(fp);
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

double zv_ToDouble(const char* begin, const char* end)
{
    return withCString(begin, end, [](const char* s) { return std::strtod(s, nullptr); });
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
    return withCString(begin, end, [](const char* s) {
        const long v = std::strtol(s, nullptr, 10);
        return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    });
}

zv_Vector zv_ReadVector(const std::string& text, size_t from)
{
    double v[3] = {0.0, 0.0, 0.0};
    size_t pos = from;
    for (double& value : v) {
        size_t e;
        size_t b = zv_NextWord(text, pos, text.size(), &e);
        if (b >= e)
            break;
        value = zv_ToDouble(text.data() + b, text.data() + e);
        pos = e;
    }
    return zv_Vector(v[0], v[1], v[2]);
}

size_t zv_FindWord(const std::string& text, const char* word, size_t from, size_t end)
{
    const size_t n = std::strlen(word);
    end = std::min(end, text.size());
    if (n == 0)
        return std::string::npos;
    // Only [from, end) is searched, so bounded searches stay linear in their range.
    const std::string_view range(text.data(), end);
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

void zv_ToLower(std::string* text)
{
    for (char& c : *text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

zv_FaceGather::zv_FaceGather(bool merge) : merge(merge) {}

bool zv_FaceGather::accept(const zv_Vector& p)
{
    // NaN fails every comparison, so it is refused with the infinities and the huge values.
    const double m = kMaxCoordinate;
    if (std::fabs(p.x) <= m && std::fabs(p.y) <= m && std::fabs(p.z) <= m)
        return true;
    refused = true;
    return false;
}

int zv_FaceGather::addVertex(const zv_Vector& p)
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

bool zv_FaceGather::addFace(const std::vector<int>& face)
{
    // Fewer than three corners make no face; the builders must not see them.
    if (face.size() < 3)
        return false;
    faces.push_back(face);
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
