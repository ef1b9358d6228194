#pragma once

#include <string>

class zv_WriterSource;

// DXF writer over a half-edge solid or an index face set (not owned; only read): a single
// ENTITIES section of 3DFACE entities on the layer "layer1". Made on the heap over the
// shape, run once and deleted. A write answers false when the writer has no shape or the
// file cannot be written.
//
// This library knows no shape: a shape library turns its shape into the writer's source,
// zv_SourceOf(solid) (zv_solid) or zv_SourceOf(set) (zv_shape).
class zv_DXFWriter
{
public:
    // Over the source of a shape; the writer owns it (null: no shape).
    explicit zv_DXFWriter(zv_WriterSource* source);
    ~zv_DXFWriter();
    zv_DXFWriter(const zv_DXFWriter&) = delete;
    zv_DXFWriter& operator=(const zv_DXFWriter&) = delete;

    // With triangleFlag false a triangle's third corner is repeated as its fourth. A face
    // of other than 3 or 4 corners ends the file there (no trailer) and answers false.
    bool writeDXFFile(std::string fileName, bool triangleFlag);

private:
    zv_WriterSource* source;
};
