#pragma once

#include <string>

#include "zv_color.h"

// A surface material of the lighting model: alpha, four colours and a
// shininess in 0..128. After any setter the alpha of all four colours equals
// the material's alpha. Out-of-range values are reported and change nothing.
class zv_Material : public zv_BaseObject
{
public:
    zv_Material();
    zv_Material(const zv_Material& other);
    zv_Material& operator=(const zv_Material& other);

    // Alpha 1, ambient 0.3 grey, diffuse and emission black, specular 0.2 grey,
    // shininess 17.
    void init();

    // Sets the alpha and the alpha of the four colours.
    void setAlpha(float alpha);
    void setAlpha(double alpha);

    // The colour's r, g, b; its alpha is replaced by the material's alpha.
    void setAmbient(const zv_Color& c);
    void setAmbient(float r, float g, float b);
    void setAmbient(double r, double g, double b);
    void setDiffuse(const zv_Color& c);
    void setDiffuse(float r, float g, float b);
    void setDiffuse(double r, double g, double b);
    void setEmission(const zv_Color& c);
    void setEmission(float r, float g, float b);
    void setEmission(double r, double g, double b);
    void setSpecular(const zv_Color& c);
    void setSpecular(float r, float g, float b);
    void setSpecular(double r, double g, double b);
    // Ambient and diffuse to the same colour.
    void setAmbDiff(const zv_Color& c);
    void setAmbDiff(float r, float g, float b);
    void setAmbDiff(double r, double g, double b);

    void setShininess(float shininess);
    void setShininess(double shininess);

    float getAlpha() const { return alpha; }
    float getShininess() const { return shininess; }
    // The member colours; callers may change them through the pointers.
    zv_Color* getAmbient() { return &ambient; }
    zv_Color* getDiffuse() { return &diffuse; }
    zv_Color* getEmission() { return &emission; }
    zv_Color* getSpecular() { return &specular; }
    const zv_Color* getAmbient() const { return &ambient; }
    const zv_Color* getDiffuse() const { return &diffuse; }
    const zv_Color* getEmission() const { return &emission; }
    const zv_Color* getSpecular() const { return &specular; }

    // Writes the material as eight message-only reports, each line indented
    // by tabs tabs; name may be empty.
    void Print(int tabs, const std::string& name) const;

private:
    float alpha;
    zv_Color ambient;
    zv_Color diffuse;
    zv_Color emission;
    zv_Color specular;
    float shininess;
};

// True when alpha and shininess differ by less than 0.0001 and the four
// colours are equal.
bool operator==(const zv_Material& m1, const zv_Material& m2);

// The predefined materials (storage among the toolkit globals). They hold the
// default material until zv_InitMaterials gives them their values.
constexpr int zv_PredefinedMaterialCount = 40;
extern zv_Material zv_PredefinedMaterials[zv_PredefinedMaterialCount];

// Resets every predefined material and sets its values; calling it again
// restores the whole table.
void zv_InitMaterials();
