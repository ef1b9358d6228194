/*
 * Keeps FreeType faces open per font file, caches rendered glyph coverage per key, and copies a
 * rendered gray bitmap into a packed, top-first coverage buffer.
 */
#include "zv_font_cache.h"

#include <algorithm>
#include <cstring>
#include <tuple>

zv_FaceCache::zv_FaceCache()
{
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
}

zv_FaceCache::~zv_FaceCache()
{
    // The faces are released before the library, since they were created from it.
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
    // Compares all six fields lexicographically, so keys that differ in any field, embolden
    // included, are separate entries.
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
    // operator[] returns the existing entry for a key already present; otherwise it returns a new
    // default entry with an empty box.
    return &entries[key];
}

void zv_CopyCoverage(const FT_Bitmap& bm, int w, int h, std::vector<unsigned char>* out)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    out->assign(size_t(w) * size_t(h), 0);
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer)
        return;
    const int rows = std::min(h, int(bm.rows)), cols = std::min(w, int(bm.width));
    // With 10 rows and pitch -12, output row 0 is read from stored row 9, at byte 108.
    const size_t stride = size_t(bm.pitch >= 0 ? bm.pitch : -bm.pitch);
    for (int i = 0; i < rows; ++i) {
        const size_t row = bm.pitch >= 0 ? size_t(i) : size_t(int(bm.rows) - 1 - i);
        std::memcpy(out->data() + size_t(i) * size_t(w), bm.buffer + row * stride, size_t(cols));
    }
}
