#pragma once

#include <vector>

#include "zv_attribute.h"
#include "zv_material.h"
#include "zv_object.h"
#include "zv_palette.h"

// The shared default material that a palette lookup answers for an identifier outside the
// palette; it lives for the whole run (a toolkit global) and cannot be changed.
extern const zv_Material zv_DefaultPaletteMaterial;

// Polymorphic base of everything a zv_Model can show. Carries the user attributes, the
// object type, the palette in use and the material mode (0 at construction; 1 one material,
// the palette's current ID; 2 per-element material IDs into the palette).
// The palette is not owned: every derived class embeds its own zv_Palette and points the
// shape at it in its constructor (and again in its copy constructor and assignment, since
// a copied shape still points at the source's palette). The palette operations below
// require that it has been set.
class zv_Shape : public zv_Attribute, public zv_BaseObject
{
public:
    explicit zv_Shape(int objectType = zv_OT_Shape);
    virtual ~zv_Shape();

    void setPaletteObject(zv_Palette* palette) { this->palette = palette; }
    zv_Palette* getPaletteObject() const { return palette; }

    // Empties the palette (current ID -1); the material mode stays.
    void clearMaterial();
    // The palette's current ID (not range-checked); material mode 1.
    void setMaterialID(int id);
    // Appends to the palette; material mode 2.
    void pushPalette(const zv_Material& material);
    // Stores the material at palette index id (zv_Palette::setPalette); material mode 2.
    void setPalette(const zv_Material& material, int id);
    void setMaterialMode(char mode) { materialMode = mode; }
    char getMaterialMode() const { return materialMode; }
    int getMaterialID() const;
    int getPaletteSize() const;
    // The palette's material id, or zv_DefaultPaletteMaterial for an id outside the palette.
    const zv_Material* getMaterial(int id) const;
    std::vector<zv_Material>* getMaterialVector();

protected:
    zv_Shape(const zv_Shape&) = default;
    zv_Shape& operator=(const zv_Shape&) = default;

private:
    zv_Palette* palette;
    char materialMode;
};
