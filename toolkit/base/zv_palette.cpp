/*
 * Implements zv_Palette's material table. Materials are stored by value in a vector indexed by
 * material ID, beside a separate current ID that only clearMaterial resets to -1.
 */
#include "zv_palette.h"

#include "zv_error.h"

zv_Palette::zv_Palette() : zv_BaseObject(zv_OT_Palette), colorID(-1) {}

zv_Palette::~zv_Palette()
{
    materials.clear();
}

void zv_Palette::clearMaterial()
{
    materials.clear();
    colorID = -1;
}

void zv_Palette::pushPalette(const zv_Material& material)
{
    materials.push_back(material);
}

void zv_Palette::setPalette(const zv_Material& material, int id)
{
    if (id < 0)
        return;
    size_t index = static_cast<size_t>(id);
    if (index < materials.size()) {
        materials[index] = material;
        return;
    }
    // Resizing to id fills the slots up to id-1 with default materials, so the push lands exactly
    // at id. For example, size 2 and id 5 adds three defaults and ends with size 6.
    materials.resize(index);
    materials.push_back(material);
}

void zv_Palette::resize(int count)
{
    if (count < 0)
        return;
    materials.resize(static_cast<size_t>(count));
}

void zv_Palette::Print(int indent, const std::string& tag) const
{
    std::string tabs(indent > 0 ? static_cast<size_t>(indent) : 0, '\t');
    if (tag.empty())
        zv_PutMessage(tabs + "MatAdmin {");
    else
        zv_PutMessage(tabs + "MatAdmin[" + tag + "] = {");
    zv_PutMessage(tabs + zv_StrPrintf("\tthisColorID = %d;", colorID));
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i].Print(indent + 1, zv_StrPrintf("PAL%d", static_cast<int>(i)));
    zv_PutMessage(tabs + "\tColID = {");
    zv_PutMessage(tabs + "\t}");
    zv_PutMessage(tabs + "}");
}
