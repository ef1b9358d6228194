#pragma once

#include <string>

class zv_WriterSource;

// ASCII STL writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be written.
//
// This library knows no shape: a shape library turns its shape into the writer's source,
// zv_SourceOf(solid) (zv_solid) or zv_SourceOf(set) (zv_shape).
class zv_STLWriter
{
public:
    // Over the source of a shape; the writer owns it (null: no shape).
    explicit zv_STLWriter(zv_WriterSource* source);
    ~zv_STLWriter();
    zv_STLWriter(const zv_STLWriter&) = delete;
    zv_STLWriter& operator=(const zv_STLWriter&) = delete;

    // "solid design", one facet per face with all its corners (quadrangles are not split),
    // "endsolid design". A solid loop without a normal ends the file there and answers
    // false.
    bool writeSTLFile(std::string fileName);

private:
    zv_WriterSource* source;
};
