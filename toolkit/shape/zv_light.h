#pragma once

#include "zv_palette.h"
#include "zv_shape.h"

// Kind of light: 0 parallel (directional), 1 point, 2 spot. Stored unchecked.
typedef int zv_LightType;
enum
{
    zv_PARALLEL_LIGHT = 0,
    zv_POINT_LIGHT = 1,
    zv_SPOT_LIGHT = 2
};

// The shape that turns a model into a light source. Holds the kind, attenuation and spot
// parameters; the draw engine takes position and direction from the model's placement and
// the colours from the model's material. Owns its embedded palette.
class zv_Light : public zv_Shape
{
public:
    explicit zv_Light(zv_LightType type = zv_PARALLEL_LIGHT);
    ~zv_Light() override;
    zv_Light(const zv_Light&) = delete;
    zv_Light& operator=(const zv_Light&) = delete;

    void setLightType(zv_LightType type) { lightType = type; }
    zv_LightType getLightType() const { return lightType; }
    // Each value below 1e-8 is stored as 0.
    void setAttenuation(double linear, double quadratic, double constant);
    // 0 linear, 1 quadratic, 2 constant; 0.0 for any other index.
    double getAttenuation(int index) const;
    // A value below 1e-8 is stored as 0.
    void setSpotExponent(double exponent);
    double getSpotExponent() const { return spotExponent; }
    // Half-angle of the spot cone in radians: below 1e-8 stored as 0, up to pi / 2 as given;
    // pi (a light shining all round) is kept, any other larger angle becomes pi / 2.
    void setSpotCutOff(double angle);
    double getSpotCutOff() const { return spotCutOff; }

private:
    zv_LightType lightType;
    double linearAttenuation;
    double quadraticAttenuation;
    double constantAttenuation;
    double spotExponent;
    double spotCutOff;
    zv_Palette palette;
};
