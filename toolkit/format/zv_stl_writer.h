#pragma once

#include <string>

class zv_Solid;
class zv_IndexFaceSet;

// ASCII STL writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be opened for writing.
class zv_STLWriter
{
public:
    explicit zv_STLWriter(zv_Solid* solid);
    explicit zv_STLWriter(zv_IndexFaceSet* indexFaceSet);
    ~zv_STLWriter();

    bool writeSTLFile(std::string fileName);

private:
    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
};
