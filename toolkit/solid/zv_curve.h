#pragma once

#include <vector>

#include "zv_object.h"
#include "zv_vector.h"

// Abstract parametric curve over t in 0 .. 1 with a cache of div + 1 samples of its
// position and of a second vector. Subclasses supply getPos and getDiff. A half-edge edge
// can carry a curve; the line drawer draws it through the cached positions.
class zv_Curve : public zv_BaseObject
{
public:
    zv_Curve();
    virtual ~zv_Curve();

    virtual zv_Vector getPos(double t) = 0;
    virtual zv_Vector getDiff(double t) = 0;

    // A division of 1 or more that differs from the current one marks the cache for
    // rebuilding; anything else changes nothing.
    void setDiv(int n);
    // -1 until a division is given.
    int getDiv() const { return div; }
    // Samples t = i / div for i = 0 .. div when the cache is out of date.
    void makeCache();
    const std::vector<zv_Vector>* getPosCache() const { return &posCache; }
    const std::vector<zv_Vector>* getDiffCache() const { return &diffCache; }
    bool isCacheDirty() const { return cacheDirty; }

private:
    int div;
    std::vector<zv_Vector> posCache;
    std::vector<zv_Vector> diffCache;
    bool cacheDirty;
};
