#pragma once
// Spot light intensities as OpenGL and Direct3D define them, and the light a
// spot sends, for the tests of the Direct3D layer and renderer.

#include <cmath>

namespace zv_test {

// OpenGL: cos^exponent of the angle a off the axis, up to the cut-off.
inline double glSpotIntensity(double a, double cutOff, double exponent)
{
    return a <= cutOff ? std::pow(std::cos(a), exponent) : 0.0;
}

// Direct3D: full light in the inner cone (theta), none beyond the outer one
// (phi), and the falloff band between; theta and phi are whole cone angles.
inline double d3dSpotIntensity(double a, double theta, double phi, double falloff)
{
    const double inner = theta / 2.0, outer = phi / 2.0;
    if (a <= inner)
        return 1.0;
    if (a > outer)
        return 0.0;
    return std::pow((std::cos(a) - std::cos(outer)) / (std::cos(inner) - std::cos(outer)), falloff);
}

// The light a spot sends per unit of azimuth: its intensity integrated over
// the hemisphere it faces, with the solid angle's weight sin(a).
template <class Intensity> double lightSent(Intensity intensity)
{
    const int steps = 20000;
    const double step = (M_PI / 2) / steps;
    double sum = 0.0;
    for (int i = 0; i < steps; i++) {
        const double a = (i + 0.5) * step;
        sum += intensity(a) * std::sin(a) * step;
    }
    return sum;
}

} // namespace zv_test
