#pragma once

#include <string>

#include "zv_parser_base.h"

// Reader of ASCII STL files.
// Made on the heap by the shape operation that needs it, bound to its target with
// setMeshData, run once and deleted. Answers false when no target is bound.
class zv_STLParser : public zv_ParserBase
{
public:
    zv_STLParser();
    ~zv_STLParser() override;

    // Clears the target first; merges coincident vertices when mergeFlag is set and builds
    // the target with mergeFlag as build flag. The tolerance is not used.
    bool readSTLFile(std::string fileName, bool mergeFlag, double tolerance);
};
