#pragma once

#include "zv_vector.h"

// A bounding sphere, possibly moving in a straight line from startPos to
// endPos (time 0 to 1). zv_Model builds one for each interference test.
class zv_BoundingVolume
{
public:
    zv_BoundingVolume() : radius(0) {}

    // Values below -1e-8 store 0.
    void setRadius(double r) { radius = r < -1e-8 ? 0 : r; }
    double getRadius() const { return radius; }
    void setStartPos(const zv_Vector& v) { startPos = v; }
    zv_Vector getStartPos() const { return startPos; }
    void setEndPos(const zv_Vector& v) { endPos = v; }
    zv_Vector getEndPos() const { return endPos; }

    // The spheres at the two start positions touch or overlap.
    bool isInterSphere(const zv_BoundingVolume& other) const;
    // The moving spheres touch at some time between 0 and 1.
    bool isInterMove(const zv_BoundingVolume& other) const;
    // The earlier time at which the centres are radius + other radius apart
    // on the straight line of the relative motion; it may lie outside [0, 1]
    // and is at most 0 when the spheres touch at the start. 0 when there is
    // no relative motion or the line never comes that near.
    double getInterTime(const zv_BoundingVolume& other) const;

private:
    double radius;
    zv_Vector startPos;
    zv_Vector endPos;
};
