#pragma once

#include <string>

#include "zv_parser_base.h"

// Reader of SRF models; only the solid uses it.
// Made on the heap by the shape operation that needs it, bound to its target with
// setMeshData, run once and deleted. Answers false when no target is bound.
class zv_SRFParser : public zv_ParserBase
{
public:
    zv_SRFParser();
    ~zv_SRFParser() override;

    // Clears the target first, then reads the file and builds the target (no material IDs,
    // build flag 1); false on failure.
    bool readSRFFile(std::string fileName);
};
