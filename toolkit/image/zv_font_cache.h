#pragma once
// The two process-wide caches behind every zv_TextImage: FreeType faces by
// font file (zv_faceCache) and rendered glyph coverage (zv_glyphCache).
// Both are globals of zv_image_globals.cpp; they are not guarded.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <vector>

// The FreeType library handle, opened at construction and kept for the whole
// run, and one face per font file, shared by every text image. Owns both.
class zv_FaceCache
{
public:
    zv_FaceCache();
    ~zv_FaceCache();
    zv_FaceCache(const zv_FaceCache&) = delete;
    zv_FaceCache& operator=(const zv_FaceCache&) = delete;

    FT_Library getLibrary() const { return library; }
    // The face of the file, opened on first use; null when it cannot be opened
    // (a failure is not remembered: the next call tries again).
    FT_Face getFace(const std::string& fileName);

private:
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
};

// What identifies one rendered glyph.
struct zv_GlyphKey
{
    FT_Face face;
    int glyphIndex;
    int code;
    int fontSize;
    int dpi;
    int embolden;

    bool operator<(const zv_GlyphKey& o) const;
};

// A glyph's ink box in whole pixels (y upward from the baseline) and its
// coverage, (xMax - xMin) x (yMax - yMin) values 0..255, rows top first.
struct zv_GlyphEntry
{
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<unsigned char> coverage;
};

// Rendered glyphs. Entries keep their address until the cache is cleared.
class zv_GlyphCache
{
public:
    // The entry of the key, or null.
    const zv_GlyphEntry* find(const zv_GlyphKey& key) const;
    zv_GlyphEntry* insert(const zv_GlyphKey& key);
    void clear() { entries.clear(); }
    size_t size() const { return entries.size(); }

private:
    std::map<zv_GlyphKey, zv_GlyphEntry> entries;
};

// Copies w x h coverage values (rows top first) out of an 8-bit gray bitmap,
// row by row with its pitch: rows may be padded, and a negative pitch means
// the rows are stored bottom first. Cells the bitmap does not cover stay 0.
void zv_CopyCoverage(const FT_Bitmap& bitmap, int w, int h, std::vector<unsigned char>* out);

extern zv_FaceCache zv_faceCache;
extern zv_GlyphCache zv_glyphCache;
