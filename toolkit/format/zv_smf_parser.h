#pragma once

#include <string>

#include "zv_parser_base.h"

// Reader of SMF models.
// Made on the heap by the shape operation that needs it, bound to its target with
// setMeshData, run once and deleted. Answers false when no target is bound.
class zv_SMFParser : public zv_ParserBase
{
public:
    zv_SMFParser();
    ~zv_SMFParser() override;

    // Clears the target first, then reads the vertex and face lists and builds the target
    // (no material IDs, build flag 1); false when the file cannot be opened or parsed.
    bool readSMFFile(std::string fileName);
};
