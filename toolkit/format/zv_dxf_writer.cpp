#include "zv_dxf_writer.h"

zv_DXFWriter::zv_DXFWriter(zv_Solid* solid) : solid(solid), indexFaceSet(nullptr) {}

zv_DXFWriter::zv_DXFWriter(zv_IndexFaceSet* indexFaceSet) : solid(nullptr), indexFaceSet(indexFaceSet) {}

zv_DXFWriter::~zv_DXFWriter() = default;

bool zv_DXFWriter::writeDXFFile(std::string fileName, bool flag)
{
    (void)fileName;
    (void)flag;
    if (!solid && !indexFaceSet)
        return false;
    // The format is not written yet.
    return false;
}
