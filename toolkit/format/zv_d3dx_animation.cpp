#include "zv_d3dx_animation.h"

zv_D3DXAnimation::zv_D3DXAnimation() = default;

zv_D3DXAnimation::~zv_D3DXAnimation() = default;

void zv_D3DXAnimation::setAnimationTime(double t)
{
    // No frames yet: nothing to evaluate.
    (void)t;
}

zv_FVector zv_D3DXAnimation::getVertexPosition(int vertex, const zv_FVector& restPosition)
{
    // The weight table is empty, so every vertex lies outside it.
    (void)vertex;
    (void)restPosition;
    return zv_FVector(zv_Vector(0.0, 0.0, 0.0));
}

void zv_D3DXAnimation::setBVHMotion(zv_BVHMotion* motion)
{
    (void)motion;
}
