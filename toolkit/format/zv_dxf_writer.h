#pragma once

#include <string>

class zv_Solid;
class zv_IndexFaceSet;

// DXF writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be opened for writing.
class zv_DXFWriter
{
public:
    explicit zv_DXFWriter(zv_Solid* solid);
    explicit zv_DXFWriter(zv_IndexFaceSet* indexFaceSet);
    ~zv_DXFWriter();

    // The ENTITIES section of 3DFACE records; when flag is false a triangle's third corner
    // is repeated as its fourth.
    bool writeDXFFile(std::string fileName, bool flag);

private:
    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
};
