#include "zv_dxf_parser.h"

#include <cstring>
#include <string_view>

#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

const int kMaxLine = 510;

// Whether line holds word as a whole word.
bool holds(std::string_view line, const char* word)
{
    return zv_FindWord(line, word, 0, line.size()) != std::string::npos;
}

// Group codes of the corner coordinates: code, corner, axis.
struct CornerCode
{
    const char* code;
    int corner;
    int axis;
};

const CornerCode kCodes[] = {
    {"10", 0, 0}, {"20", 0, 1}, {"30", 0, 2}, {"11", 1, 0}, {"21", 1, 1}, {"31", 1, 2},
    {"12", 2, 0}, {"22", 2, 1}, {"32", 2, 2}, {"13", 3, 0}, {"23", 3, 1}, {"33", 3, 2},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A line as the scan sees it. Most lines of a DXF file are one number between blanks: then
// the words it holds are that number alone, and codes are compared by value. Any other line
// is searched word by word, in small letters.
class DXFLine
{
public:
    void set(std::string_view raw)
    {
        text = raw;
        lowered = false;
        const char* p = raw.data();
        const char* end = p + raw.size();
        while (p < end && isBlank(*p))
            ++p;
        const char* digits = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        digitCount = static_cast<size_t>(p - digits);
        while (p < end && isBlank(*p))
            ++p;
        plain = digitCount > 0 && p == end;
        if (plain)
            number = std::string_view(digits, digitCount);
    }

    bool holds(const char* word)
    {
        if (plain)
            return number == word;
        return ::holds(lower(), word);
    }

    // The corner coordinate the line's group code sets, or null.
    const CornerCode* cornerCode()
    {
        if (plain) {
            if (number.size() != 2)
                return nullptr;
            const int tens = number[0] - '0';
            const int units = number[1] - '0';
            if (tens < 1 || tens > 3 || units > 3)
                return nullptr;
            return &kCodes[units * 3 + tens - 1];
        }
        for (const CornerCode& c : kCodes)
            if (::holds(lower(), c.code))
                return &c;
        return nullptr;
    }

private:
    std::string_view lower()
    {
        if (!lowered) {
            text = zv_LowerCopy(text, buffer);
            lowered = true;
        }
        return text;
    }

    std::string_view text;
    std::string_view number;
    size_t digitCount = 0;
    bool plain = false;
    bool lowered = false;
    char buffer[kMaxLine];
};

// The first word of a value line read as a double.
double valueOf(std::string_view value)
{
    const char* p = value.data();
    const char* end = p + value.size();
    while (p < end && zv_IsWordSeparator(*p))
        ++p;
    const char* word = p;
    while (p < end && !zv_IsWordSeparator(*p))
        ++p;
    return zv_ToDouble(word, p);
}

// Lines pass the head test when a 3DFACE entity gives codes 10, 20 and 30 in turn.
bool headTest(zv_ReaderFile& file, DXFLine& line)
{
    std::string_view raw;
    bool sawFace = false;
    while (file.nextLine(&raw, kMaxLine)) {
        line.set(raw);
        if (!sawFace) {
            sawFace = line.holds("3dface");
            continue;
        }
        if (!line.holds("10"))
            continue;
        for (const char* code : {"20", "30"}) {
            if (!file.nextLine(&raw, kMaxLine) || !file.nextLine(&raw, kMaxLine))
                return false;
            line.set(raw);
            if (!line.holds(code))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

zv_DXFParser::zv_DXFParser() = default;

zv_DXFParser::~zv_DXFParser() = default;

bool zv_DXFParser::readDXFFile(std::string fileName, bool flag)
{
    zv_ReaderFile file(fileName, target, false);
    if (!file.isOpen())
        return false;
    DXFLine line;
    if (!headTest(file, line))
        return false;
    file.rewind();

    zv_FaceGather gather(flag);
    // Room for a file of 3DFACEs that give their twelve coordinates: each takes at least 70
    // bytes (a code line and a value line per coordinate) for its four corners.
    gather.reserveFor(file.fileSize(), 17, 70);
    // Corners keep their values from one 3DFACE to the next.
    double corner[4][3] = {};
    bool fourth = false;
    bool inFace = false;
    std::string_view raw;
    std::string_view value;
    std::vector<int> face;
    while (file.nextLine(&raw, kMaxLine)) {
        line.set(raw);
        if (inFace && line.holds("0")) {
            face.clear();
            zv_Vector p[4];
            for (int i = 0; i < 4; i++)
                p[i].set(corner[i][0], corner[i][1], corner[i][2]);
            const int n = fourth && p[3] != p[2] ? 4 : 3;
            for (int i = 0; i < n; i++)
                face.push_back(gather.addVertex(p[i]));
            gather.addFace(face);
            inFace = false;
            fourth = false;
            if (!file.nextLine(&raw, kMaxLine))
                break;
            line.set(raw);
        }
        if (!inFace) {
            if (line.holds("3dface")) {
                inFace = true;
                fourth = false;
            }
            continue;
        }
        const CornerCode* code = line.cornerCode();
        if (!file.nextLine(&value, kMaxLine))
            break;
        if (code) {
            corner[code->corner][code->axis] = valueOf(value);
            if (code->corner == 3)
                fourth = true;
        }
    }
    return gather.build(target, nullptr, flag ? 1 : 0, true);
}
