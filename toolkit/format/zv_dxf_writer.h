#pragma once

#include <string>

class zv_Solid;
class zv_IndexFaceSet;
class zv_WriterSource;

// DXF writer over a half-edge solid or an index face set (not owned; only read): a single
// ENTITIES section of 3DFACE entities on the layer "layer1". Made on the heap over the
// shape, run once and deleted. A write answers false when the writer has no shape or the
// file cannot be written.
//
// The constructors over a shape are defined with that shape (zv_shape, zv_solid), which
// hands the writer a zv_WriterSource; this library knows no shape.
class zv_DXFWriter
{
public:
    explicit zv_DXFWriter(zv_Solid* solid);
    explicit zv_DXFWriter(zv_IndexFaceSet* indexFaceSet);
    // Over a source of the shape libraries; the writer owns it (null: no shape).
    explicit zv_DXFWriter(zv_WriterSource* source);
    ~zv_DXFWriter();
    zv_DXFWriter(const zv_DXFWriter&) = delete;
    zv_DXFWriter& operator=(const zv_DXFWriter&) = delete;

    // With triangleFlag false a triangle's third corner is repeated as its fourth. A face
    // of other than 3 or 4 corners ends the file there (no trailer) and answers false.
    bool writeDXFFile(std::string fileName, bool triangleFlag);

private:
    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
    zv_WriterSource* source;
};
