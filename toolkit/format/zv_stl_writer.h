#pragma once

#include <string>

class zv_Solid;
class zv_IndexFaceSet;
class zv_WriterSource;

// ASCII STL writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be written.
//
// The constructors over a shape are defined with that shape (zv_shape, zv_solid), which
// hands the writer a zv_WriterSource; this library knows no shape.
class zv_STLWriter
{
public:
    explicit zv_STLWriter(zv_Solid* solid);
    explicit zv_STLWriter(zv_IndexFaceSet* indexFaceSet);
    // Over a source of the shape libraries; the writer owns it (null: no shape).
    explicit zv_STLWriter(zv_WriterSource* source);
    ~zv_STLWriter();
    zv_STLWriter(const zv_STLWriter&) = delete;
    zv_STLWriter& operator=(const zv_STLWriter&) = delete;

    // "solid design", one facet per face with all its corners (quadrangles are not split),
    // "endsolid design". A solid loop without a normal ends the file there and answers
    // false.
    bool writeSTLFile(std::string fileName);

private:
    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
    zv_WriterSource* source;
};
