/*
 * Interference tests for two spheres that each move in a straight line from time 0 to time 1. The
 * work is done in the frame of this sphere: p0 is the other centre's offset at time 0, and d is
 * how much that offset changes by time 1.
 */
#include "zv_bounding.h"

#include <cmath>

bool zv_BoundingVolume::isInterSphere(const zv_BoundingVolume& other) const
{
    double r = radius + other.radius;
    return (startPos - other.startPos).dist2() <= r * r;
}

bool zv_BoundingVolume::isInterMove(const zv_BoundingVolume& other) const
{
    if (isInterSphere(other))
        return true;
    zv_Vector p0 = other.startPos - startPos;
    zv_Vector d = (other.endPos - endPos) - p0;
    double dd = d.dist2();
    if (dd < 1e-8)
        return false;
    // Closest approach of the relative motion, limited to the way between
    // the two positions.
    double t = -(d * p0) / dd;
    if (t < 0)
        t = 0;
    else if (t > 1)
        t = 1;
    double r = radius + other.radius;
    return (p0 + t * d).dist2() <= r * r;
}

double zv_BoundingVolume::getInterTime(const zv_BoundingVolume& other) const
{
    zv_Vector p0 = other.startPos - startPos;
    zv_Vector d = (other.endPos - endPos) - p0;
    double dd = d.dist2();
    if (dd < 1e-8)
        return 0;
    double r = radius + other.radius;
    double dp = d * p0;
    double disc = dp * dp - (p0.dist2() - r * r) * dd;
    if (disc < 0)
        return 0;
    // The smaller root of |p0 + t d|² = r². Example: p0 (4,0,0), d (-4,0,0), r 2 gives dd 16, dp
    // -16, disc 256 - 12·16 = 64, so t = (16 - 8) / 16 = 0.5.
    return (-dp - std::sqrt(disc)) / dd;
}
