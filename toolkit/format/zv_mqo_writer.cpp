/*
 * Turns a writer source into a Metasequoia text document. buildTables has the source prepare, then
 * formats one line per vertex position and one per face. writeMQOFile wraps those lines in a
 * single object whose counts are the table sizes, then writes the text in one call. The writer
 * owns its source and deletes it when it is replaced or destroyed.
 */
#include "zv_mqo_writer.h"

#include "zv_writer_source.h"

zv_MQOWriter::zv_MQOWriter() : source(nullptr) {}

zv_MQOWriter::zv_MQOWriter(zv_WriterSource* source) : source(source) {}

zv_MQOWriter::~zv_MQOWriter()
{
    delete source;
}

void zv_MQOWriter::setSource(zv_WriterSource* source)
{
    // Passing the current source again keeps it, rather than deleting the pointer that is about to
    // be stored.
    if (source != this->source)
        delete this->source;
    this->source = source;
}

bool zv_MQOWriter::buildTables()
{
    vertexLines.clear();
    faceLines.clear();
    // Both tables are emptied first, so a failed or repeated build never mixes in an earlier
    // shape's lines. The source must prepare before its counts are read.
    if (!source || !source->prepare())
        return false;
    const int vertexCount = source->getVertexCount();
    vertexLines.reserve(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; i++) {
        const zv_Vector p = source->getVertexPosition(i);
        std::string line;
        zv_AppendFormat(&line, "\t\t%.4f %.4f %.4f", p.x, p.y, p.z);
        vertexLines.push_back(line);
    }
    const int faceCount = source->getFaceCount();
    std::vector<int> c;
    std::vector<int> triangles;
    for (int f = 0; f < faceCount; f++) {
        if (!source->getFaceCorners(f, &c))
            return false;
        std::string line;
        // A face of fewer than three corners is skipped and does not fail the build.
        if (c.size() < 3)
            continue;
        if (c.size() == 3) {
            // Corners are written in reverse order, so corners 4 7 9 become "V(9 7 4)".
            zv_AppendFormat(&line, "\t\t3 V(%d %d %d) M(-1)", c[2], c[1], c[0]);
            faceLines.push_back(line);
        } else if (c.size() == 4) {
            zv_AppendFormat(&line, "\t\t4 V(%d %d %d %d) M(-1)", c[3], c[2], c[1], c[0]);
            faceLines.push_back(line);
        } else {
            if (!source->getFaceTriangles(f, &triangles))
                return false;
            // The triangles arrive as index triples. Entries short of a full triple are ignored,
            // so 7 entries give two triangles.
            for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
                line.clear();
                zv_AppendFormat(&line, "\t\t3 V(%d %d %d) M(-1)", triangles[t + 2], triangles[t + 1],
                                triangles[t]);
                faceLines.push_back(line);
            }
        }
    }
    return true;
}

bool zv_MQOWriter::writeMQOFile(std::string fileName)
{
    // Nothing is written unless both tables were built. The face count written below includes
    // every triangle a larger polygon was split into.
    if (!buildTables())
        return false;
    std::string out = "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"obj1\" {\n";
    zv_AppendFormat(&out, "\tvertex %d {\n", static_cast<int>(vertexLines.size()));
    for (const std::string& line : vertexLines)
        out += line + "\n";
    out += "\t}\n";
    zv_AppendFormat(&out, "\tface %d {\n", static_cast<int>(faceLines.size()));
    for (const std::string& line : faceLines)
        out += line + "\n";
    out += "\t}\n}\nEof\n";
    return zv_WriteTextFile(fileName, out);
}
