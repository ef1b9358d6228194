#include "zv_vrml_parser.h"

#include "zv_parser_data.h"

zv_VRMLParser::zv_VRMLParser() = default;

zv_VRMLParser::~zv_VRMLParser() = default;

bool zv_VRMLParser::readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag)
{
    (void)fileName;
    (void)paletteMode;
    (void)buildFlag;
    if (!target)
        return false;
    // The format is not read yet; the target stays untouched.
    return false;
}
