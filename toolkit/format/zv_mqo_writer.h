#pragma once

#include <string>
#include <vector>

class zv_WriterSource;

// Metasequoia text writer over a half-edge solid or an index face set (not owned; only
// read): one object "obj1" with its vertex table and its triangles and quadrangles, every
// polygon with its corners reversed and material -1. A solid's polygons of more than four
// corners are written as the triangles of their tessellation.
//
// The document is built in memory first and the file written only when that succeeded, so
// a failed write leaves an existing file as it was.
//
// This library knows no shape: a shape library turns its shape into the writer's source,
// zv_SourceOf(solid) (zv_solid) or zv_SourceOf(set) (zv_shape).
class zv_MQOWriter
{
public:
    // No shape: writing fails.
    zv_MQOWriter();
    // Over the source of a shape; the writer owns it (null: no shape).
    explicit zv_MQOWriter(zv_WriterSource* source);
    ~zv_MQOWriter();
    zv_MQOWriter(const zv_MQOWriter&) = delete;
    zv_MQOWriter& operator=(const zv_MQOWriter&) = delete;

    // Replaces the shape: takes over source (null: no shape).
    void setSource(zv_WriterSource* source);

    // False without a shape, for a solid without element store or with a polygon that
    // cannot be tessellated, and when the file cannot be written.
    bool writeMQOFile(std::string fileName);

private:
    bool buildTables();

    zv_WriterSource* source;
    std::vector<std::string> vertexLines;
    std::vector<std::string> faceLines;
};
