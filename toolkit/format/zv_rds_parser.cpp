/*
 * Reads a text file whose first line starts with "3DC" into the target in two passes over the
 * file. The first pass collects "Posn" positions inside "Vrts" chunks and records where each one
 * lands in vertexMap. The second pass, after a rewind, reads "Pgon" corner lists from "Pgns"
 * chunks and maps them through vertexMap. With flag set, equal positions are merged, but only
 * within a run between "vmda" lines.
 */
#include "zv_rds_parser.h"

#include <cstring>

#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

bool contains(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

} // namespace

zv_RDSParser::zv_RDSParser() = default;

zv_RDSParser::~zv_RDSParser() = default;

bool zv_RDSParser::readRDSFile(std::string fileName, bool flag)
{
    // The target is not cleared here; it is cleared only by the final build. Without a target, the
    // file stays closed and the read fails.
    zv_ReaderFile file(fileName, target, false);
    if (!file.isOpen())
        return false;
    std::string line;
    if (!file.readLine(&line, 254) || line.compare(0, 3, "3DC") != 0)
        return false;

    // Vertex chunks. vertexMap: per "Posn" line, the 0-based index of its position.
    zv_FaceGather gather(false);
    zv_SortedPointSet merged;
    std::vector<int> vertexMap;
    int depth = 0;
    bool inVertices = false;
    int base = 0;
    // A line longer than 510 characters arrives in pieces, one per call.
    while (file.readLine(&line, 510)) {
        if (depth == 0) {
            if (contains(line, "Vrts")) {
                depth = 1;
                inVertices = true;
                continue;
            }
            if (contains(line, "vmda")) {
                // Merging never crosses a "vmda" line.
                base = gather.vertexCount();
                merged.clear();
                continue;
            }
        }
        if (!inVertices)
            continue;
        if (contains(line, "VerS")) {
            // "VerS" opens a nested level and "}" closes one. The "Vrts" chunk ends when depth is
            // back to 0.
            depth++;
        } else if (contains(line, "Posn")) {
            const size_t start = line.find_first_of("0123456789-.");
            // A line with no digit, minus or point is read from its end and gives the zero vector.
            const zv_Vector p = zv_ReadVector(line, start == std::string::npos ? line.size() : start);
            if (!gather.accept(p))
                return false;
            int index = gather.vertexCount();
            if (flag)
                index = base + merged.findOrAdd(p, 0, merged.size() - 1) - 1;
            if (index == gather.vertexCount())
                gather.positions.push_back(p);
            vertexMap.push_back(index);
        } else if (contains(line, "}")) {
            depth--;
        }
        if (depth == 0)
            inVertices = false;
    }

    // Polygon chunks.
    file.rewind();
    bool inPolygons = false;
    // The size stays -1 until a "PgSz" line is read. Every "Pgon" line has at least one corner, so
    // a "Pgon" before any "PgSz" fails the size check.
    int size = -1;
    const int mapSize = static_cast<int>(vertexMap.size());
    while (file.readLine(&line, 510)) {
        if (contains(line, "Pgns")) {
            inPolygons = true;
            continue;
        }
        if (!inPolygons)
            continue;
        size_t at;
        if ((at = line.find("PgSz")) != std::string::npos) {
            size_t e;
            const size_t b = zv_NextWord(line, std::min(at + 5, line.size()), line.size(), &e);
            size = zv_ToInt(line.data() + b, line.data() + e);
        } else if ((at = line.find("Pgon")) != std::string::npos) {
            std::vector<int> face;
            size_t pos = std::min(at + 5, line.size());
            while (true) {
                size_t comma = line.find(',', pos);
                const size_t end = comma == std::string::npos ? line.size() : comma;
                const int i = zv_ToInt(line.data() + pos, line.data() + end);
                if (i < 0 || i >= mapSize)
                    return false;
                // Adding 1 gives the 1-based numbering that the gather's own vertex ids use.
                face.push_back(vertexMap[i] + 1);
                if (comma == std::string::npos)
                    break;
                pos = comma + 1;
            }
            if (static_cast<int>(face.size()) != size)
                return false;
            // addFace drops a face of fewer than three corners without ending the read.
            gather.addFace(face);
        } else if (contains(line, "}")) {
            // Any "}" ends the polygon chunk, because nesting is not tracked in this pass.
            inPolygons = false;
        }
    }
    // build fails when no face was gathered. The merge flag is passed on as 1 or 0.
    return gather.build(target, nullptr, flag ? 1 : 0, true);
}
