/*
 * Turns the faces of a writer source into DXF text. The whole text is built in one string, with
 * each face as a 3DFACE entity, and written by one call at the end. The source's prepare must
 * succeed before any face is asked for.
 */
#include "zv_dxf_writer.h"

#include "zv_writer_source.h"

zv_DXFWriter::zv_DXFWriter(zv_WriterSource* source) : source(source) {}

zv_DXFWriter::~zv_DXFWriter()
{
    delete source;
}

namespace {

void appendCorner(std::string* out, int k, const zv_Vector& p)
{
    // Corner k takes group codes 1k, 2k and 3k for x, y and z. For example, corner 2 writes 12, 22
    // and 32.
    zv_AppendFormat(out, " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", k, p.x, k, p.y, k, p.z);
}

} // namespace

bool zv_DXFWriter::writeDXFFile(std::string fileName, bool triangleFlag)
{
    if (!source || !source->prepare())
        return false;
    std::string out = " 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Quorvane ToolKit\n";
    bool complete = true;
    const int faceCount = source->getFaceCount();
    std::vector<int> corners;
    for (int f = 0; f < faceCount; f++) {
        if (!source->getFaceCorners(f, &corners) || corners.size() < 3 || corners.size() > 4) {
            complete = false;
            break;
        }
        out += " 0\n3DFACE\n 8\nlayer1\n";
        for (size_t k = 0; k < corners.size(); k++)
            appendCorner(&out, static_cast<int>(k), source->getVertexPosition(corners[k]));
        // The repeat goes out as corner 3 (codes 13, 23, 33), so every face carries four corners.
        if (corners.size() == 3 && !triangleFlag)
            appendCorner(&out, 3, source->getVertexPosition(corners[2]));
    }
    // A stopped file keeps the entities before the failing face and has no trailer.
    if (complete)
        out += " 0\nENDSEC\n 0\nEOF\n";
    return zv_WriteTextFile(fileName, out) && complete;
}
