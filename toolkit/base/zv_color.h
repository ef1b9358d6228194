#pragma once

#include "zv_object.h"

// An RGBA colour of floats in 0..1. Setters accept each component in
// [-eps, 1 + eps] (eps = 0.0001f widened to double) and store it unclamped;
// a value outside is reported ("Color Value Error,") and nothing changes.
class zv_Color : public zv_BaseObject
{
public:
    // (0.2, 0.2, 0.2, 1)
    zv_Color();
    // Alpha 1.
    zv_Color(float r, float g, float b);
    zv_Color(double r, double g, double b);
    zv_Color(const zv_Color& other);
    zv_Color& operator=(const zv_Color& other);

    // The range-tested setter.
    void init(float r, float g, float b, float a);
    void init(double r, double g, double b, double a);
    // (0, 0, 0, 1)
    void init();
    void set(float r, float g, float b, float a) { init(r, g, b, a); }
    void set(double r, double g, double b, double a) { init(r, g, b, a); }

    void setR(float v) { init(v, g, b, a); }
    void setR(double v) { init(v, double(g), double(b), double(a)); }
    void setG(float v) { init(r, v, b, a); }
    void setG(double v) { init(double(r), v, double(b), double(a)); }
    void setB(float v) { init(r, g, v, a); }
    void setB(double v) { init(double(r), double(g), v, double(a)); }
    void setA(float v) { init(r, g, b, v); }
    void setA(double v) { init(double(r), double(g), double(b), v); }

    float getR() const { return r; }
    float getG() const { return g; }
    float getB() const { return b; }
    float getA() const { return a; }

private:
    float r;
    float g;
    float b;
    float a;
};

// True when each of r, g, b, a differs by less than 0.0001.
bool operator==(const zv_Color& c1, const zv_Color& c2);

// The allowance of the colour and material range checks: 0.0001f as a double.
constexpr double zv_ColorEpsilon = double(0.0001f);

// v (already tested against [-eps, high]) narrowed to float. The upper ends
// 1 + eps and 128 + eps are no floats: a value that would round above high
// takes the float below it, so a stored value always passes the test again
// (when it is copied or set back).
float zv_NarrowInRange(double v, double high);
