/*
 * Every constructor and setter ends in the double init. That init range-tests all four components
 * before storing any of them, so one bad component is reported and leaves the whole colour as it
 * was.
 */
#include "zv_color.h"

#include <cmath>

#include "zv_error.h"

namespace {

bool inUnitRange(double v)
{
    return v >= -zv_ColorEpsilon && v <= 1.0 + zv_ColorEpsilon;
}

} // namespace

zv_Color::zv_Color() : zv_BaseObject(zv_OT_Color), r(0.2f), g(0.2f), b(0.2f), a(1.0f) {}

// Delegating to the default constructor first means a rejected value leaves (0.2, 0.2, 0.2, 1)
// rather than uninitialised floats.
zv_Color::zv_Color(float r_, float g_, float b_) : zv_Color()
{
    init(r_, g_, b_, 1.0f);
}

zv_Color::zv_Color(double r_, double g_, double b_) : zv_Color()
{
    init(r_, g_, b_, 1.0);
}

zv_Color::zv_Color(const zv_Color& other) : zv_Color()
{
    init(other.r, other.g, other.b, other.a);
}

zv_Color& zv_Color::operator=(const zv_Color& other)
{
    init(other.r, other.g, other.b, other.a);
    return *this;
}

void zv_Color::init(float r_, float g_, float b_, float a_)
{
    init(double(r_), double(g_), double(b_), double(a_));
}

void zv_Color::init(double r_, double g_, double b_, double a_)
{
    if (!inUnitRange(r_) || !inUnitRange(g_) || !inUnitRange(b_) || !inUnitRange(a_)) {
        zv_PutError("zv_Color", "init", 1, "Color Value Error,");
        return;
    }
    const double high = 1.0 + zv_ColorEpsilon;
    r = zv_NarrowInRange(r_, high);
    g = zv_NarrowInRange(g_, high);
    b = zv_NarrowInRange(b_, high);
    a = zv_NarrowInRange(a_, high);
}

void zv_Color::init()
{
    r = g = b = 0.0f;
    a = 1.0f;
}

float zv_NarrowInRange(double v, double high)
{
    const float f = float(v);
    // Rounding to the nearest float can land just above high. Stepping one float toward zero keeps
    // the stored value inside the range that init tests.
    return double(f) > high ? std::nextafter(f, 0.0f) : f;
}

bool operator==(const zv_Color& c1, const zv_Color& c2)
{
    return std::fabs(double(c1.getR()) - c2.getR()) < 0.0001 &&
           std::fabs(double(c1.getG()) - c2.getG()) < 0.0001 &&
           std::fabs(double(c1.getB()) - c2.getB()) < 0.0001 &&
           std::fabs(double(c1.getA()) - c2.getA()) < 0.0001;
}
