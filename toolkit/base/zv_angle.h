#pragma once

#include <string>

// Euler angle of the toolkit: heading h, pitch p and bank b in radians. Its
// rotation is Ry(-h) Rx(p) Rz(-b): at rest an object looks along (0, 0, -1)
// with its up vector along (0, 1, 0).
class zv_Angle
{
public:
    double h, p, b;

    zv_Angle() : h(0), p(0), b(0) {}
    explicit zv_Angle(double hh) : h(hh), p(0), b(0) {}
    zv_Angle(double hh, double pp, double bb = 0) : h(hh), p(pp), b(bb) {}

    void set(double hh, double pp, double bb)
    {
        h = hh;
        p = pp;
        b = bb;
    }
    // Reports "Angle = (h, p, b)" under zv_Angle::Print, code 1.
    void Print() const;
    // Reports "Angle(name) = (h, p, b)" with six decimals under code 2.
    void Print(const std::string& name) const;
};
