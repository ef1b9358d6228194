#pragma once

#include <string>
#include <vector>

#include "zv_material.h"
#include "zv_object.h"

// The material table of one shape: materials by value (entry i is material ID i) and a
// current material ID (-1 for none, never range-checked). Every concrete shape embeds one
// and installs it as its shape's palette; the palette owns its materials.
class zv_Palette : public zv_BaseObject
{
public:
    zv_Palette();
    ~zv_Palette();

    void setColorID(int id) { colorID = id; }
    int getColorID() const { return colorID; }
    // The list itself; callers may read and change it.
    std::vector<zv_Material>* getMaterialVector() { return &materials; }
    const std::vector<zv_Material>* getMaterialVector() const { return &materials; }

    // Removes all materials; the current ID becomes -1.
    void clearMaterial();
    void pushPalette(const zv_Material& material);
    // Stores a copy at index id: a negative id is ignored, an id below the size replaces,
    // an id at the size appends, a larger id first fills the gap with default materials.
    void setPalette(const zv_Material& material, int id);
    // Exactly count entries afterwards (new ones are default materials); a negative count
    // changes nothing. The current ID stays.
    void resize(int count);

    // Debug dump through the message channel, each line indented by indent tabs.
    void Print(int indent, const std::string& tag) const;

private:
    int colorID;
    std::vector<zv_Material> materials;
};
