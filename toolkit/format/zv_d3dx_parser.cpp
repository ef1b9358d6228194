#include "zv_d3dx_parser.h"

#include "zv_parser_data.h"

zv_D3DXParser::zv_D3DXParser() : animation(nullptr), texture(nullptr) {}

zv_D3DXParser::~zv_D3DXParser() = default;

void zv_D3DXParser::setAnimation(zv_D3DXAnimation* animation)
{
    this->animation = animation;
}

bool zv_D3DXParser::readD3DXFile(std::string fileName, std::string meshName, int materialSelector,
                                 bool buildFlag)
{
    (void)fileName;
    (void)meshName;
    (void)materialSelector;
    (void)buildFlag;
    if (!target)
        return false;
    // The format is not read yet; the target stays untouched.
    return false;
}
