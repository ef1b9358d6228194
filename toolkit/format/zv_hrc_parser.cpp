#include "zv_hrc_parser.h"

#include "zv_parser_data.h"

zv_HRCParser::zv_HRCParser() = default;

zv_HRCParser::~zv_HRCParser() = default;

bool zv_HRCParser::readHRCFile(std::string fileName)
{
    (void)fileName;
    if (!target)
        return false;
    // The format is not read yet; the target stays untouched.
    return false;
}
