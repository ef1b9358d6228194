/*
 * Builds the whole ASCII STL text in one string and writes it in one go. After prepare succeeds,
 * each face gives a facet normal and the positions of its corners, looked up by corner number. A
 * face whose normal or corners cannot be read stops the loop.
 */
#include "zv_stl_writer.h"

#include "zv_writer_source.h"

zv_STLWriter::zv_STLWriter(zv_WriterSource* source) : source(source) {}

zv_STLWriter::~zv_STLWriter()
{
    delete source;
}

bool zv_STLWriter::writeSTLFile(std::string fileName)
{
    if (!source || !source->prepare())
        return false;
    std::string out = "solid design\n";
    bool complete = true;
    const int faceCount = source->getFaceCount();
    std::vector<int> corners;
    for (int f = 0; f < faceCount && complete; f++) {
        zv_Vector normal;
        if (!source->getFaceNormal(f, &normal) || !source->getFaceCorners(f, &corners)) {
            complete = false;
            break;
        }
        zv_AppendFormat(&out, " facet normal %e %e %e\n", normal.x, normal.y, normal.z);
        out += "  outer loop\n";
        for (int c : corners) {
            const zv_Vector p = source->getVertexPosition(c);
            zv_AppendFormat(&out, "   vertex %e %e %e\n", p.x, p.y, p.z);
        }
        out += "  endloop\n";
        out += " endfacet\n";
    }
    // A stopped file keeps the facets before the failing one and has no last line.
    if (complete)
        out += "endsolid design\n";
    // Even a stopped text still reaches the disk. The answer is then false, even when the file was
    // written.
    return zv_WriteTextFile(fileName, out) && complete;
}
