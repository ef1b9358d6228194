#pragma once

#include <string>

#include "zv_parser_base.h"

// Reader of VRML 2.0 files; the file's materials go into the target's palette.
// Made on the heap by the shape operation that needs it, bound to its target with
// setMeshData, run once and deleted. Answers false when no target is bound.
class zv_VRMLParser : public zv_ParserBase
{
public:
    zv_VRMLParser();
    ~zv_VRMLParser() override;

    // Parses the whole file, then clears and builds the target with per-face material IDs and
    // buildFlag; on success the target's material mode becomes 2 when paletteMode is set and
    // its palette is not empty, else 1. False when the file cannot be opened or the build fails.
    bool readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag);
};
