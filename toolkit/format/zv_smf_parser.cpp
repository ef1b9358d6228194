#include "zv_smf_parser.h"

#include "zv_parser_data.h"

zv_SMFParser::zv_SMFParser() = default;

zv_SMFParser::~zv_SMFParser() = default;

bool zv_SMFParser::readSMFFile(std::string fileName)
{
    (void)fileName;
    if (!target)
        return false;
    target->clearData();
    // The format is not read yet.
    return false;
}
