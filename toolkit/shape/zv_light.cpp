/*
 * Stores a light's kind, attenuation and spot values, cleaning each as it is set: tiny, negative
 * or NaN values become zero, and the spot cut-off is held to the range OpenGL accepts.
 */
#include "zv_light.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kSmall = 1e-8;

// Values below 1e-8 (and NaN) count as 0.
double clampSmall(double v)
{
    return v >= kSmall ? v : 0.0;
}

} // namespace

// Defaults give no fall-off with distance (constant 1, linear and quadratic 0) and a cut-off of pi
// / 16, which is 11.25 degrees.
zv_Light::zv_Light(zv_LightType type)
    : zv_Shape(zv_OT_Light), lightType(type), linearAttenuation(0), quadraticAttenuation(0),
      constantAttenuation(1.0), spotExponent(0), spotCutOff(kPi / 16)
{
    setPaletteObject(&palette);
}

zv_Light::~zv_Light() = default;

void zv_Light::setAttenuation(double linear, double quadratic, double constant)
{
    linearAttenuation = clampSmall(linear);
    quadraticAttenuation = clampSmall(quadratic);
    constantAttenuation = clampSmall(constant);
}

double zv_Light::getAttenuation(int index) const
{
    switch (index) {
    case 0:
        return linearAttenuation;
    case 1:
        return quadraticAttenuation;
    case 2:
        return constantAttenuation;
    default:
        return 0.0;
    }
}

void zv_Light::setSpotExponent(double exponent)
{
    spotExponent = clampSmall(exponent);
}

// For example, 2.0 is stored as pi / 2, while 3.14159265 lies within 1e-8 of pi and is stored as
// pi exactly.
void zv_Light::setSpotCutOff(double angle)
{
    // OpenGL takes a cut-off of 0 to 90 degrees, or exactly 180 for light in all directions.
    if (!(angle >= kSmall))
        spotCutOff = 0.0;
    else if (angle <= kPi / 2)
        spotCutOff = angle;
    else if (std::fabs(angle - kPi) < kSmall)
        spotCutOff = kPi;
    else
        spotCutOff = kPi / 2;
}
