#include "zv_stl_parser.h"

#include "zv_parser_data.h"

zv_STLParser::zv_STLParser() = default;

zv_STLParser::~zv_STLParser() = default;

bool zv_STLParser::readSTLFile(std::string fileName, bool mergeFlag, double tolerance)
{
    (void)fileName;
    (void)mergeFlag;
    (void)tolerance;
    if (!target)
        return false;
    target->clearData();
    // The format is not read yet.
    return false;
}
