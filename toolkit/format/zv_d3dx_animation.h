#pragma once

#include "zv_parser_base.h"
#include "zv_vector.h"

class zv_BVHMotion;

// The skeletal animation of an index face set: frame tree, skin weights and animation keys.
// Made on the heap without arguments and deleted through its virtual destructor by the set
// that owns it.
class zv_D3DXAnimation : public zv_ParserBase
{
public:
    zv_D3DXAnimation();
    ~zv_D3DXAnimation() override;

    // Evaluates every frame's keys at time t and rebuilds the frame matrices.
    void setAnimationTime(double t);
    // The skinned position of a vertex from its rest position; (0, 0, 0) for a vertex
    // outside the animation's weight table.
    zv_FVector getVertexPosition(int vertex, const zv_FVector& restPosition);
    // Rebuilds frames and keys from the motion's joints and channel values; a null motion
    // changes nothing.
    void setBVHMotion(zv_BVHMotion* motion);
};
