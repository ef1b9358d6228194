/*
 * Forwards each material operation of a shape to the palette it points at, and records in
 * materialMode whether the last change set one current material (1) or stored per-element entries
 * (2). Lookups read the palette's material vector.
 */
#include "zv_shape.h"

zv_Shape::zv_Shape(int objectType) : zv_BaseObject(objectType), palette(nullptr), materialMode(0) {}

zv_Shape::~zv_Shape() = default;

void zv_Shape::clearMaterial()
{
    // The mode is left as it was, so a shape in mode 2 with an emptied palette gets the default
    // material for every id.
    palette->clearMaterial();
}

void zv_Shape::setMaterialID(int id)
{
    palette->setColorID(id);
    materialMode = 1;
}

void zv_Shape::pushPalette(const zv_Material& material)
{
    palette->pushPalette(material);
    materialMode = 2;
}

void zv_Shape::setPalette(const zv_Material& material, int id)
{
    palette->setPalette(material, id);
    materialMode = 2;
}

int zv_Shape::getMaterialID() const
{
    return palette->getColorID();
}

int zv_Shape::getPaletteSize() const
{
    return static_cast<int>(palette->getMaterialVector()->size());
}

const zv_Material* zv_Shape::getMaterial(int id) const
{
    const std::vector<zv_Material>* materials = palette->getMaterialVector();
    if (id < 0 || static_cast<size_t>(id) >= materials->size())
        return &zv_DefaultPaletteMaterial;
    return &(*materials)[static_cast<size_t>(id)];
}

std::vector<zv_Material>* zv_Shape::getMaterialVector()
{
    return palette->getMaterialVector();
}
