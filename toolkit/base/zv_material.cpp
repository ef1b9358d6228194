/*
 * Holds a lighting material whose colour setters copy the material's alpha into each colour they
 * write, keeping colours and alpha in step. The alpha and shininess setters check a range widened
 * by zv_ColorEpsilon, then report and return unchanged when the value is outside it.
 * zv_InitMaterials fills the global predefined table from presetRows. It resets each entry with
 * init and then overrides only the components a row gives, so emission and every skipped component
 * keep init's defaults.
 */
#include "zv_material.h"

#include <cmath>

#include "zv_error.h"

namespace {

bool inAlphaRange(double v)
{
    // Values outside 0..1 by at most zv_ColorEpsilon still pass and go on to zv_NarrowInRange.
    return v >= -zv_ColorEpsilon && v <= 1.0 + zv_ColorEpsilon;
}

bool inShininessRange(double v)
{
    return v >= -zv_ColorEpsilon && v <= 128.0 + zv_ColorEpsilon;
}

} // namespace

zv_Material::zv_Material() : zv_BaseObject(zv_OT_Material)
{
    init();
}

// Delegating to the default constructor sets the zv_BaseObject type and the defaults before the
// assignment copies the fields.
zv_Material::zv_Material(const zv_Material& other) : zv_Material()
{
    *this = other;
}

zv_Material& zv_Material::operator=(const zv_Material& other)
{
    // Only the material's own fields are copied; the zv_BaseObject part of this object is left as
    // it is. Each colour is rebuilt through init from the other's four components.
    alpha = other.alpha;
    ambient.init(other.ambient.getR(), other.ambient.getG(), other.ambient.getB(), other.ambient.getA());
    diffuse.init(other.diffuse.getR(), other.diffuse.getG(), other.diffuse.getB(), other.diffuse.getA());
    emission.init(other.emission.getR(), other.emission.getG(), other.emission.getB(), other.emission.getA());
    specular.init(other.specular.getR(), other.specular.getG(), other.specular.getB(), other.specular.getA());
    shininess = other.shininess;
    return *this;
}

void zv_Material::init()
{
    // An alpha of 1 matches the alpha given to each default colour below.
    alpha = 1.0f;
    ambient.init(0.3f, 0.3f, 0.3f, 1.0f);
    diffuse.init(0.0f, 0.0f, 0.0f, 1.0f);
    emission.init(0.0f, 0.0f, 0.0f, 1.0f);
    specular.init(0.2f, 0.2f, 0.2f, 1.0f);
    shininess = 17.0f;
}

void zv_Material::setAlpha(float a)
{
    setAlpha(double(a));
}

void zv_Material::setAlpha(double a)
{
    if (!inAlphaRange(a)) {
        zv_PutError("zv_Material", "setAlpha", 1, "Alpha Value Error.");
        return;
    }
    alpha = zv_NarrowInRange(a, 1.0 + zv_ColorEpsilon);
    // The new alpha goes to all four colours, so the invariant holds without calling each colour
    // setter again.
    ambient.setA(alpha);
    diffuse.setA(alpha);
    emission.setA(alpha);
    specular.setA(alpha);
}

void zv_Material::setAmbient(const zv_Color& c)
{
    // The colour's own alpha is ignored and the material's alpha is used instead.
    ambient.init(c.getR(), c.getG(), c.getB(), alpha);
}

void zv_Material::setAmbient(float r, float g, float b)
{
    ambient.init(r, g, b, alpha);
}

void zv_Material::setAmbient(double r, double g, double b)
{
    // The float alpha is widened so init gets four doubles.
    ambient.init(r, g, b, double(alpha));
}

void zv_Material::setDiffuse(const zv_Color& c)
{
    diffuse.init(c.getR(), c.getG(), c.getB(), alpha);
}

void zv_Material::setDiffuse(float r, float g, float b)
{
    diffuse.init(r, g, b, alpha);
}

void zv_Material::setDiffuse(double r, double g, double b)
{
    diffuse.init(r, g, b, double(alpha));
}

void zv_Material::setEmission(const zv_Color& c)
{
    emission.init(c.getR(), c.getG(), c.getB(), alpha);
}

void zv_Material::setEmission(float r, float g, float b)
{
    emission.init(r, g, b, alpha);
}

void zv_Material::setEmission(double r, double g, double b)
{
    emission.init(r, g, b, double(alpha));
}

void zv_Material::setSpecular(const zv_Color& c)
{
    specular.init(c.getR(), c.getG(), c.getB(), alpha);
}

void zv_Material::setSpecular(float r, float g, float b)
{
    specular.init(r, g, b, alpha);
}

void zv_Material::setSpecular(double r, double g, double b)
{
    specular.init(r, g, b, double(alpha));
}

void zv_Material::setAmbDiff(const zv_Color& c)
{
    // Both go through the single setters, so both take the material's alpha.
    setAmbient(c);
    setDiffuse(c);
}

void zv_Material::setAmbDiff(float r, float g, float b)
{
    setAmbient(r, g, b);
    setDiffuse(r, g, b);
}

void zv_Material::setAmbDiff(double r, double g, double b)
{
    setAmbient(r, g, b);
    setDiffuse(r, g, b);
}

void zv_Material::setShininess(float s)
{
    setShininess(double(s));
}

void zv_Material::setShininess(double s)
{
    if (!inShininessRange(s)) {
        zv_PutError("zv_Material", "setShininess", 1, "Shininess Value Error.");
        return;
    }
    // The same epsilon check as for alpha, with an upper bound of 128.
    shininess = zv_NarrowInRange(s, 128.0 + zv_ColorEpsilon);
}

void zv_Material::Print(int tabs, const std::string& name) const
{
    // A zero or negative tab count gives no indent.
    const std::string indent(tabs > 0 ? size_t(tabs) : 0, '\t');
    const char* in = indent.c_str();
    if (name.empty())
        zv_Printf("%sMat = {", in);
    else
        zv_PutMessage(indent + "Mat[" + name + "] = {");
    zv_Printf("%s\talpha = %g;", in, alpha);
    zv_Printf("%s\tamb = (%g, %g, %g, %g);", in, ambient.getR(), ambient.getG(), ambient.getB(),
              ambient.getA());
    zv_Printf("%s\tdiff = (%g, %g, %g, %g);", in, diffuse.getR(), diffuse.getG(), diffuse.getB(),
              diffuse.getA());
    zv_Printf("%s\tspec = (%g, %g, %g, %g);", in, specular.getR(), specular.getG(), specular.getB(),
              specular.getA());
    zv_Printf("%s\temis = (%g, %g, %g, %g);", in, emission.getR(), emission.getG(), emission.getB(),
              emission.getA());
    zv_Printf("%s\tshini = %g;", in, shininess);
    zv_Printf("%s}", in);
}

bool operator==(const zv_Material& m1, const zv_Material& m2)
{
    // Alpha and shininess use a fixed tolerance of 0.0001; colour equality is left to zv_Color's
    // operator==.
    return std::fabs(double(m1.getAlpha()) - m2.getAlpha()) < 0.0001 &&
           std::fabs(double(m1.getShininess()) - m2.getShininess()) < 0.0001 &&
           *m1.getAmbient() == *m2.getAmbient() && *m1.getDiffuse() == *m2.getDiffuse() &&
           *m1.getEmission() == *m2.getEmission() && *m1.getSpecular() == *m2.getSpecular();
}

namespace {

// One row of the predefined table; a negative first value keeps the default.
struct PresetRow
{
    // Each colour holds r, g and b; the material's alpha is applied when the row is set.
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
};

// Negative sentinel: {D} makes the first component -1 and the rest zero. Only that first component
// is tested, so the whole colour keeps its default.
constexpr float D = -1.0f;

// A row's position is the index of its material in zv_PredefinedMaterials; no row sets emission.
const PresetRow presetRows[zv_PredefinedMaterialCount] = {
    {{0.1f, 0.1f, 0.4f}, {0.0f, 0.0f, 0.25f}, {D}, D},
    {{0.1f, 0.4f, 0.1f}, {0.0f, 0.2f, 0.0f}, {D}, D},
    {{D}, {0.0f, 0.5f, 0.0f}, {D}, D},
    {{0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.01f, 0.01f, 0.01f}, 10.0f},
    {{D}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}, D},
    {{0.2f, 0.1f, 0.0f}, {0.35f, 0.15f, 0.0f}, {D}, D},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, D},
    {{D}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.1f}, D},
    {{D}, {0.8f, 0.6f, 0.0f}, {D}, D},
    {{0.14f, 0.0f, 0.0f}, {0.62f, 0.0f, 0.0f}, {1.0f, 0.46f, 0.46f}, 18.0f},
    {{0.01f, 0.03f, 0.21f}, {0.07f, 0.12f, 0.49f}, {0.53f, 0.52f, 0.91f}, 11.0f},
    {{D}, {0.8f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, D},
    {{D}, {0.04f, 0.04f, 0.04f}, {D}, D},
    {{D}, {0.4f, 0.3f, 0.0f}, {D}, D},
    {{D}, {0.4f, 0.0f, 0.8f}, {D}, D},
    {{D}, {0.8f, 0.6f, 0.4f}, {D}, D},
    {{0.5f, 0.3f, 0.4f}, {0.9f, 0.5f, 0.7f}, {D}, D},
    {{0.15f, 0.28f, 0.23f}, {0.23f, 0.47f, 0.19f}, {0.37f, 0.68f, 0.28f}, 20.0f},
    {{0.0f, 0.1f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.47f, 0.98f, 0.49f}, D},
    {{0.1f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, 60.0f},
    {{D}, {0.5f, 0.7f, 0.7f}, {D}, D},
    {{0.36f, 0.28f, 0.18f}, {0.56f, 0.52f, 0.29f}, {0.72f, 0.45f, 0.4f}, 33.0f},
    {{0.6f, 0.2f, 0.3f}, {0.9f, 0.55f, 0.55f}, {D}, D},
    {{0.18f, 0.14f, 0.0f}, {0.84f, 0.86f, 0.07f}, {0.92f, 0.82f, 0.49f}, D},
    {{0.2f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, {D}, D},
    {{0.01f, 0.22f, 0.4f}, {0.2f, 0.66f, 0.92f}, {0.47f, 0.74f, 0.74f}, D},
    {{D}, {0.7f, 0.0f, 0.7f}, {D}, D},
    {{0.3f, 0.1f, 0.3f}, {0.3f, 0.0f, 0.3f}, {D}, D},
    {{D}, {0.0f, 0.0f, 0.7f}, {D}, D},
    {{0.1f, 0.07f, 0.07f}, {0.44f, 0.17f, 0.1f}, {0.6f, 0.39f, 0.1f}, 16.0f},
    {{D}, {0.8f, 0.7f, 0.6f}, {D}, D},
    {{0.32f, 0.29f, 0.18f}, {0.64f, 0.61f, 0.5f}, {0.4f, 0.29f, 0.17f}, 15.0f},
    {{0.21f, 0.09f, 0.23f}, {0.64f, 0.54f, 0.6f}, {0.4f, 0.26f, 0.37f}, 15.0f},
    {{D}, {0.5f, 0.4f, 0.9f}, {D}, D},
    {{0.04f, 0.11f, 0.07f}, {0.09f, 0.39f, 0.18f}, {0.08f, 0.67f, 0.1f}, 14.0f},
    {{D}, {0.0f, 0.6f, 0.6f}, {D}, D},
    {{D}, {0.4f, 0.4f, 0.9f}, {D}, D},
    {{D}, {0.7f, 0.0f, 0.0f}, {D}, D},
    {{D}, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, D},
    {{D}, {0.5f, 0.7f, 0.3f}, {D}, D},
};

} // namespace

void zv_InitMaterials()
{
    for (int i = 0; i < zv_PredefinedMaterialCount; ++i) {
        const PresetRow& row = presetRows[i];
        zv_Material& m = zv_PredefinedMaterials[i];
        // Resetting first makes a rerun restore the table even if callers changed entries through
        // the colour pointers. Example: the third row sets only diffuse to (0, 0.5, 0), keeping
        // ambient 0.3 grey, specular 0.2 grey and shininess 17.
        m.init();
        // The float setters are chosen here; after init, the alpha they apply is 1.
        if (row.ambient[0] >= 0.0f)
            m.setAmbient(row.ambient[0], row.ambient[1], row.ambient[2]);
        if (row.diffuse[0] >= 0.0f)
            m.setDiffuse(row.diffuse[0], row.diffuse[1], row.diffuse[2]);
        if (row.specular[0] >= 0.0f)
            m.setSpecular(row.specular[0], row.specular[1], row.specular[2]);
        // The shininess values in the table lie in 10..60, inside the checked range, so no report
        // is made.
        if (row.shininess >= 0.0f)
            m.setShininess(row.shininess);
    }
}
