#include "zv_srf_parser.h"

#include "zv_parser_data.h"

zv_SRFParser::zv_SRFParser() = default;

zv_SRFParser::~zv_SRFParser() = default;

bool zv_SRFParser::readSRFFile(std::string fileName)
{
    (void)fileName;
    if (!target)
        return false;
    target->clearData();
    // The format is not read yet.
    return false;
}
