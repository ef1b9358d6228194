#pragma once

#include <string>
#include <vector>

class zv_Solid;
class zv_IndexFaceSet;
class zv_WriterSource;

// Metasequoia text writer over a half-edge solid or an index face set (not owned; only
// read): one object "obj1" with its vertex table and its triangles and quadrangles, every
// polygon with its corners reversed and material -1. A solid's polygons of more than four
// corners are written as the triangles of their tessellation.
//
// The document is built in memory first and the file written only when that succeeded, so
// a failed write leaves an existing file as it was.
//
// The constructors and setters over a shape are defined with that shape (zv_shape,
// zv_solid), which hands the writer a zv_WriterSource; this library knows no shape.
class zv_MQOWriter
{
public:
    // No shape: writing fails.
    zv_MQOWriter();
    explicit zv_MQOWriter(zv_Solid* solid);
    explicit zv_MQOWriter(zv_IndexFaceSet* indexFaceSet);
    // Over a source of the shape libraries; the writer owns it (null: no shape).
    explicit zv_MQOWriter(zv_WriterSource* source);
    ~zv_MQOWriter();
    zv_MQOWriter(const zv_MQOWriter&) = delete;
    zv_MQOWriter& operator=(const zv_MQOWriter&) = delete;

    // Each replaces the shape (and drops the other kind).
    void setSolid(zv_Solid* solid);
    void setIndexFaceSet(zv_IndexFaceSet* indexFaceSet);

    // False without a shape, for a solid without element store or with a polygon that
    // cannot be tessellated, and when the file cannot be written.
    bool writeMQOFile(std::string fileName);

private:
    // Takes over source (null: no shape); the shape pointers are left to the caller.
    void setSource(zv_WriterSource* source);
    bool buildTables();

    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
    zv_WriterSource* source;
    std::vector<std::string> vertexLines;
    std::vector<std::string> faceLines;
};
