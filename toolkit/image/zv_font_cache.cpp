#include "zv_font_cache.h"

#include <tuple>

zv_FaceCache::zv_FaceCache()
{
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
}

zv_FaceCache::~zv_FaceCache()
{
    for (auto& f : faces)
        FT_Done_Face(f.second);
    faces.clear();
    if (library)
        FT_Done_FreeType(library);
}

FT_Face zv_FaceCache::getFace(const std::string& fileName)
{
    auto it = faces.find(fileName);
    if (it != faces.end())
        return it->second;
    if (!library || fileName.empty())
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fileName.c_str(), 0, &face) != 0)
        return nullptr;
    faces[fileName] = face;
    return face;
}

bool zv_GlyphKey::operator<(const zv_GlyphKey& o) const
{
    return std::tie(glyphIndex, code, face, embolden, fontSize, dpi) <
           std::tie(o.glyphIndex, o.code, o.face, o.embolden, o.fontSize, o.dpi);
}

const zv_GlyphEntry* zv_GlyphCache::find(const zv_GlyphKey& key) const
{
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

zv_GlyphEntry* zv_GlyphCache::insert(const zv_GlyphKey& key)
{
    return &entries[key];
}
