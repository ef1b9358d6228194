#pragma once

#include "zv_parser_base.h"

// A BVH motion: joint hierarchy and per-frame channel values. The shapes only pass a
// pointer to it on to zv_D3DXAnimation::setBVHMotion.
class zv_BVHMotion : public zv_ParserBase
{
public:
    zv_BVHMotion();
    ~zv_BVHMotion() override;
};
