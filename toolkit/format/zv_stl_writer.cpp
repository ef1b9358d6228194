#include "zv_stl_writer.h"

zv_STLWriter::zv_STLWriter(zv_Solid* solid) : solid(solid), indexFaceSet(nullptr) {}

zv_STLWriter::zv_STLWriter(zv_IndexFaceSet* indexFaceSet) : solid(nullptr), indexFaceSet(indexFaceSet) {}

zv_STLWriter::~zv_STLWriter() = default;

bool zv_STLWriter::writeSTLFile(std::string fileName)
{
    (void)fileName;
    if (!solid && !indexFaceSet)
        return false;
    // The format is not written yet.
    return false;
}
