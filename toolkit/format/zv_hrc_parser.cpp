/*
 * Reads a text HRC model in one forward pass. After the header line, the position lines of the
 * first vertex block become vertices. The node lists of the first polygon block after it become
 * faces of 1-based vertex numbers. The target is built only when the vertex, node and polygon
 * counts all match what the file declares.
 */
#include "zv_hrc_parser.h"

#include <cstring>

#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

const char* const kHeader = "HRCH: Softimage 4D Creative Environment";

bool contains(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

// The first word of line from offset characters after the start of keyword, read as an
// integer; keyword must be in the line.
int valueAfter(const std::string& line, const char* keyword, size_t offset)
{
    const size_t at = line.find(keyword) + offset;
    size_t e;
    // Example: for "  vertices 4" with offset 8, the read starts just after "vertices" and gives
    // 4.
    const size_t b = zv_NextWord(line, std::min(at, line.size()), line.size(), &e);
    return zv_ToInt(line.data() + b, line.data() + e);
}

} // namespace

zv_HRCParser::zv_HRCParser() = default;

zv_HRCParser::~zv_HRCParser() = default;

bool zv_HRCParser::readHRCFile(std::string fileName)
{
    zv_ReaderFile file(fileName, target, false);
    if (!file.isOpen())
        return false;
    std::string line;
    // Only the start of the first line is compared; text after the header words is ignored.
    if (!file.readLine(&line, 510) || line.compare(0, std::strlen(kHeader), kHeader) != 0)
        return false;

    // The first vertex block.
    int vertexCount = -1;
    while (file.readLine(&line, 510)) {
        if (contains(line, "vertices")) {
            vertexCount = valueAfter(line, "vertices", 8);
            break;
        }
    }
    if (vertexCount < 0)
        return false;
    zv_FaceGather gather(false);
    // The line after the count is skipped unchecked.
    file.readLine(&line, 510); // the opening brace
    while (file.readLine(&line, 510)) {
        if (contains(line, "}")) {
            // The line after the closing brace is consumed too, so a "polygons" keyword on it is
            // never seen.
            file.readLine(&line, 510);
            break;
        }
        const size_t p = line.find("position");
        if (p != std::string::npos)
            gather.addVertex(zv_ReadVector(line, std::min(p + 9, line.size())));
    }
    // Every position line counts, so the number of those lines must equal the declared count.
    if (gather.vertexCount() != vertexCount)
        return false;

    // The first polygon block after it.
    int polygonCount = 0;
    int polygonsRead = 0;
    bool inBlock = false;
    while (file.readLine(&line, 510)) {
        if (contains(line, "polygons")) {
            polygonCount = valueAfter(line, "polygons", 9);
            file.readLine(&line, 510);
            inBlock = true;
            break;
        }
    }
    while (inBlock && file.readLine(&line, 510)) {
        if (contains(line, "}"))
            break;
        if (!contains(line, "nodes"))
            continue;
        const int nodeCount = valueAfter(line, "nodes", 6);
        file.readLine(&line, 510);
        std::vector<int> face;
        bool closed = false;
        while (!closed && file.readLine(&line, 510)) {
            // Whole word: "vertexColor" lines are no corners.
            const size_t v = zv_FindWord(line, "vertex", 0, line.size());
            if (v != std::string::npos) {
                size_t e;
                const size_t b = zv_NextWord(line, std::min(v + 7, line.size()), line.size(), &e);
                // The file's 0-based index becomes a 1-based number, so "vertex 0" gives 1. The
                // sum is taken in long long so that it cannot overflow int.
                const long long number = zv_ToInt(line.data() + b, line.data() + e) + 1LL;
                if (number < 1 || number > gather.vertexCount())
                    return false;
                face.push_back(static_cast<int>(number));
            }
            // A line holding both a corner and "}" adds its corner before the face closes.
            if (contains(line, "}")) {
                if (static_cast<int>(face.size()) != nodeCount)
                    return false;
                gather.addFace(face);
                polygonsRead++;
                closed = true;
            }
        }
        // A face the file ends inside fails the read.
        if (!closed)
            return false;
    }
    if (polygonsRead != polygonCount)
        return false;
    return gather.build(target, nullptr, 1, true);
}
