#pragma once

#include <string>

#include "zv_parser_base.h"

// Reader of HRC models.
// Made on the heap by the shape operation that needs it, bound to its target with
// setMeshData, run once and deleted. Answers false when no target is bound.
class zv_HRCParser : public zv_ParserBase
{
public:
    zv_HRCParser();
    ~zv_HRCParser() override;

    // Parses the whole file, then clears and builds the target (no material IDs, build flag 1);
    // the target is untouched when the file cannot be opened or parsed.
    bool readHRCFile(std::string fileName);
};
