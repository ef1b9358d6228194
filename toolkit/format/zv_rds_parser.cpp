#include "zv_rds_parser.h"

#include "zv_parser_data.h"

zv_RDSParser::zv_RDSParser() = default;

zv_RDSParser::~zv_RDSParser() = default;

bool zv_RDSParser::readRDSFile(std::string fileName, bool flag)
{
    (void)fileName;
    (void)flag;
    if (!target)
        return false;
    // The format is not read yet; the target stays untouched.
    return false;
}
