#pragma once

#include <string>

#include "zv_parser_base.h"

// Reader of the 3DFACE entities of DXF files.
// Made on the heap by the shape operation that needs it, bound to its target with
// setMeshData, run once and deleted. Answers false when no target is bound.
class zv_DXFParser : public zv_ParserBase
{
public:
    zv_DXFParser();
    ~zv_DXFParser() override;

    // Parses the whole file, then clears and builds the target with flag as build flag;
    // the target is untouched when the file cannot be opened or parsed.
    bool readDXFFile(std::string fileName, bool flag);
};
