#pragma once

#include <string>

class zv_Solid;
class zv_IndexFaceSet;

// Metasequoia text writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be opened for writing.
class zv_MQOWriter
{
public:
    explicit zv_MQOWriter(zv_Solid* solid);
    explicit zv_MQOWriter(zv_IndexFaceSet* indexFaceSet);
    ~zv_MQOWriter();

    // One object of a Metasequoia text file; false also when its vertex and face tables
    // cannot be built.
    bool writeMQOFile(std::string fileName);

private:
    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
};
