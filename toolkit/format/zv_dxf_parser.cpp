#include "zv_dxf_parser.h"

#include "zv_parser_data.h"

zv_DXFParser::zv_DXFParser() = default;

zv_DXFParser::~zv_DXFParser() = default;

bool zv_DXFParser::readDXFFile(std::string fileName, bool flag)
{
    (void)fileName;
    (void)flag;
    if (!target)
        return false;
    // The format is not read yet; the target stays untouched.
    return false;
}
