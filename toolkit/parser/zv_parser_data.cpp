#include "zv_parser_data.h"

zv_ParserData::~zv_ParserData() = default;
