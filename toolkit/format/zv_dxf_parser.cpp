#include "zv_dxf_parser.h"

#include <cstring>

#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

// Whether line holds word as a whole word.
bool holds(const std::string& line, const char* word)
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

// Lines pass the head test when a 3DFACE entity gives codes 10, 20 and 30 in turn.
bool headTest(zv_ReaderFile& file, std::string& line)
{
    bool sawFace = false;
    while (file.readLine(&line, 510)) {
        zv_ToLower(&line);
        if (!sawFace) {
            sawFace = holds(line, "3dface");
            continue;
        }
        if (!holds(line, "10"))
            continue;
        for (const char* code : {"20", "30"}) {
            if (!file.readLine(&line, 510) || !file.readLine(&line, 510))
                return false;
            zv_ToLower(&line);
            if (!holds(line, code))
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
    std::string line;
    if (!headTest(file, line))
        return false;
    file.rewind();

    zv_FaceGather gather(flag);
    // Corners keep their values from one 3DFACE to the next.
    double corner[4][3] = {};
    bool fourth = false;
    bool inFace = false;
    std::string value;
    while (file.readLine(&line, 510)) {
        zv_ToLower(&line);
        if (inFace && holds(line, "0")) {
            std::vector<int> face;
            zv_Vector p[4];
            for (int i = 0; i < 4; i++)
                p[i].set(corner[i][0], corner[i][1], corner[i][2]);
            const int n = fourth && p[3] != p[2] ? 4 : 3;
            for (int i = 0; i < n; i++)
                face.push_back(gather.addVertex(p[i]));
            gather.addFace(face);
            inFace = false;
            fourth = false;
            if (!file.readLine(&line, 510))
                break;
            zv_ToLower(&line);
        }
        if (!inFace) {
            if (holds(line, "3dface")) {
                inFace = true;
                fourth = false;
            }
            continue;
        }
        if (!file.readLine(&value, 510))
            break;
        for (const CornerCode& c : kCodes) {
            if (holds(line, c.code)) {
                size_t e;
                const size_t b = zv_NextWord(value, 0, value.size(), &e);
                corner[c.corner][c.axis] = zv_ToDouble(value.data() + b, value.data() + e);
                if (c.corner == 3)
                    fourth = true;
                break;
            }
        }
    }
    return gather.build(target, nullptr, flag ? 1 : 0, true);
}
