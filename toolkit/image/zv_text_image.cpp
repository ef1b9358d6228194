/*
 * Renders a zv_UniStr into this image with FreeType, drawing each glyph into a character image of
 * its own. loadUniStr splits the text into lines. For each line, LayoutGlyphs loads or reuses
 * cached glyph coverage and sets pen positions and the line box, and drawLine draws each glyph
 * through a colour ramp into its own image and box. placeLines then aligns the lines, sizes the
 * image and lets each character box take its line's offset. Pasting happens at once or later
 * through sendNext, sendAll and resetSending, which share sentCount; one global flag decides
 * whether the glyph cache is cleared after each render.
 */
#include "zv_text_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zv_error.h"
#include "zv_font_cache.h"

#include FT_GLYPH_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

namespace {
// Shared by all text images, since setCacheMode is static; false clears zv_glyphCache at the end
// of each loadUniStr.
bool cacheMode = false;

int clampByte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// A colour channel as a byte: trunc(c x 256), 255 at most.
int channelByte(float c)
{
    // Scaled by 256, not 255: 1.0 gives 256, clamped to 255, and 0.5 gives 128.
    return clampByte(int(c * 256.0f));
}

// An outline with points whose box has no width or no height draws nothing.
bool isFlat(const FT_Outline& outline)
{
    // An outline with no points counts as not flat, so an empty glyph is accepted on the first
    // load rather than retried.
    if (outline.n_points == 0)
        return false;
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    return box.xMax <= box.xMin || box.yMax <= box.yMin;
}

// Loads the glyph's outline into the face's slot, emboldened as the key says:
// 0, or the report code of the step that failed (1 load, 2 no outline,
// 3 emboldening). A font's own TrueType hinting may flatten a thin stroke at
// small sizes (IPA Gothic's "_" at 12 pixels per em), and a flat outline
// neither draws nor emboldens: such a glyph is loaded again auto-hinted,
// which keeps the stroke (as FreeType did where it ran no TrueType hinting),
// and at last unhinted.
int loadOutline(const zv_GlyphKey& key)
{
    // Tried in order: the font's own hinting, forced auto-hinting, then no hinting; bitmaps are
    // never loaded, so the slot holds an outline that can be emboldened.
    const FT_Int32 loads[3] = {FT_LOAD_NO_BITMAP, FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT,
                               FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING};
    int code = 0;
    for (FT_Int32 flags : loads) {
        if (FT_Load_Glyph(key.face, FT_UInt(key.glyphIndex), flags) != 0) {
            // A failed load is remembered, but the next flags are still tried; if all three fail
            // the answer is 1.
            code = 1;
            continue;
        }
        FT_GlyphSlot slot = key.face->glyph;
        // A format other than an outline stops at once with 2, without trying the other flags.
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
            return 2;
        // The last try keeps a flat outline as it is: it draws nothing.
        code = 0;
        if (isFlat(slot->outline))
            continue;
        // Strength 1 means no emboldening; any other strength goes to FreeType as the emboldening
        // distance in 1/64 pixel.
        if (key.embolden != 1 && FT_Outline_Embolden(&slot->outline, key.embolden) != 0) {
            code = 3;
            continue;
        }
        return 0;
    }
    // After three tries the last one decides: 0 when its outline was flat, 3 when its emboldening
    // failed, 1 when it did not load.
    return code;
}
} // namespace

// One character during a render.
struct zv_TextImage::GlyphRecord
{
    zv_GlyphKey key; // face, glyph index, character code, font size, DPI, embolden
    // Pen position within the line; the line's own offset is added after placeLines.
    int penX = 0;
    // Ink box in pixels, y upward from the baseline, copied from the cache entry.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    const std::vector<unsigned char>* coverage = nullptr; // null when the glyph failed
};

zv_TextImage::zv_TextImage()
{
    setObjectType(zv_OT_TextImage);
    // Zeroed so the ramps hold defined values before the first render; loadUniStr rebuilds them on
    // every render.
    std::memset(textRamp, 0, sizeof textRamp);
    std::memset(shadowRamp, 0, sizeof shadowRamp);
}

zv_TextImage::~zv_TextImage() = default;

void zv_TextImage::setMargin(int top, int bottom, int left, int right)
{
    topMargin = top;
    bottomMargin = bottom;
    leftMargin = left;
    rightMargin = right;
}

void zv_TextImage::setCacheMode(bool keep)
{
    cacheMode = keep;
}

bool zv_TextImage::getCacheMode()
{
    return cacheMode;
}

void zv_TextImage::clearCache()
{
    zv_glyphCache.clear();
}

bool zv_TextImage::initFont(const std::string& fontFile)
{
    face = zv_faceCache.getFace(fontFile);
    return face != nullptr;
}

void zv_TextImage::buildRamp(const zv_Color& fore, const zv_Color& back, unsigned char (*ramp)[4])
{
    const float f[4] = {fore.getR(), fore.getG(), fore.getB(), fore.getA()};
    const float b[4] = {back.getR(), back.getG(), back.getB(), back.getA()};
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) {
            // Linear blend per channel from background at i = 0 to foreground at i = 255, scaled
            // by 256 and clamped; fore 1.0, back 0.0, i = 128 gives int(0.502 × 256) = 128.
            const float A = float(double(f[c]) * i / 255.0);
            const float B = float(double(b[c]) * (1.0 - i / 255.0));
            ramp[i][c] = static_cast<unsigned char>(clampByte(int((A + B) * 256.0f)));
        }
}

int zv_TextImage::LayoutGlyphs(std::vector<GlyphRecord>& glyphs)
{
    // Pixels per em from the font size times DPI over 96; at 48 DPI and size 48 that is 24, so a
    // space advances 12 plus the gap.
    const int pixelSize = int(resolution / 96.0 * fontSize);
    const int dx = std::abs(shadowOffset.w), dy = std::abs(shadowOffset.h);
    int pen = 0, top = 0, bottom = 0;
    for (GlyphRecord& g : glyphs) {
        g.penX = pen;
        const zv_GlyphKey& key = g.key;
        const zv_GlyphEntry* entry = zv_glyphCache.find(key);
        if (!entry) {
            if (const int failed = loadOutline(key)) {
                // A failed glyph keeps coverage null and moves neither the pen nor the line's top
                // and bottom, so the next glyph takes the same pen position.
                zv_PutError("zv_TextImage", "LayoutGlyphs", failed);
                continue;
            }
            FT_GlyphSlot slot = key.face->glyph;
            FT_Glyph glyph = nullptr;
            // Rendering replaces the slot's outline with a coverage bitmap; FT_Get_Glyph takes a
            // glyph from the slot so its pixel box and bitmap can be read before FT_Done_Glyph
            // releases it.
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || FT_Get_Glyph(slot, &glyph) != 0) {
                zv_PutError("zv_TextImage", "LayoutGlyphs", 4);
                continue;
            }
            FT_BBox box;
            // The pixel-rounded control box serves both as the ink box and as the width and height
            // of the stored coverage.
            FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
            zv_GlyphEntry* e = zv_glyphCache.insert(key);
            e->xMin = int(box.xMin);
            e->yMin = int(box.yMin);
            e->xMax = int(box.xMax);
            e->yMax = int(box.yMax);
            FT_Bitmap none;
            FT_Bitmap_Init(&none);
            // A glyph that is not a bitmap passes an initialised empty bitmap instead, with the
            // same box size.
            zv_CopyCoverage(glyph->format == FT_GLYPH_FORMAT_BITMAP
                                ? reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap
                                : none,
                            e->xMax - e->xMin, e->yMax - e->yMin, &e->coverage);
            FT_Done_Glyph(glyph);
            entry = e;
        }
        g.xMin = entry->xMin;
        g.yMin = entry->yMin;
        g.xMax = entry->xMax;
        g.yMax = entry->yMax;
        // Points into the cache entry, so the cache must not be cleared before drawLine reads it;
        // loadUniStr clears it only after every line is drawn.
        g.coverage = &entry->coverage;

        // Code 32 advances half an em and 0x3000 a full em; other glyphs advance by ink width plus
        // the gap, so a glyph with xMin 2 and xMax 14 advances 12 plus charGap.
        if (key.code == 32)
            pen += charGap + pixelSize / 2;
        else if (key.code == 0x3000)
            pen += charGap + pixelSize;
        else
            pen += (g.xMax - g.xMin) + charGap;
        // Once the pen has left 0, each glyph also adds the shadow's horizontal distance, matching
        // the wider box drawLine gives it.
        if (shadowMode && pen != 0)
            pen += dx;
        top = std::max(top, g.yMax);
        bottom = std::min(bottom, g.yMin);
    }
    // Top and bottom start at the baseline (0), so tops up to 18 and bottoms down to -5 give
    // height 23, plus |dy| in shadow mode.
    int height = top - bottom;
    if (shadowMode && height != 0)
        height += dy;
    // The trailing gap is taken off the width; an empty line gives width -charGap and height 0,
    // and placeLines steps over it by emptyLineHeight.
    lineBoxes.emplace_back(0, 0, pen - charGap, height);
    // The highest top is the line's ascent; drawLine puts each glyph at ascent - yMax so all
    // baselines line up.
    return top;
}

void zv_TextImage::drawCoverage(zv_Image* image, const GlyphRecord& g, const unsigned char (*ramp)[4], int ox,
                                int oy)
{
    const int w = g.xMax - g.xMin, h = g.yMax - g.yMin;
    // Skips an empty box and any coverage whose length is not w × h, so the indexing below stays
    // inside the vector.
    if (w <= 0 || h <= 0 || g.coverage->size() != size_t(w) * size_t(h))
        return;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const int v = (*g.coverage)[size_t(i) * size_t(w) + size_t(j)];
            // Without anti-aliasing coverage snaps at 128: 129 draws full colour, 128 draws
            // nothing.
            const int index = antiAlias ? v : (v > 128 ? 255 : 0);
            // Zero coverage leaves the pixel as it is, so the text pass does not erase the shadow
            // under its empty pixels.
            if (index == 0)
                continue;
            const unsigned char* c = ramp[index];
            image->setRGBA(j + ox, i + oy, c[0], c[1], c[2], c[3]);
        }
}

void zv_TextImage::drawLine(const std::vector<GlyphRecord>& glyphs, int ascent)
{
    const int sdx = shadowOffset.w, sdy = shadowOffset.h;
    for (const GlyphRecord& g : glyphs) {
        if (!g.coverage) {
            // A failed glyph draws nothing, but keeps its place in the lists.
            charBoxes.emplace_back(g.penX, 0, 0, 0);
            charImages.emplace_back(nullptr);
            continue;
        }
        // y is ascent - yMax, so every glyph's top sits its own height above the shared baseline;
        // ascent 18 and yMax 12 put the box 6 pixels down.
        zv_Rect box(g.penX, ascent - g.yMax, g.xMax - g.xMin, g.yMax - g.yMin);
        if (shadowMode) {
            box.w += std::abs(sdx);
            box.h += std::abs(sdy);
        }
        std::unique_ptr<zv_Image> image(new zv_Image(box.w, box.h));
        // textRamp[0] is the background at coverage 0, so each character image starts as
        // background.
        image->fillColor(textRamp[0][0], textRamp[0][1], textRamp[0][2], textRamp[0][3]);
        if (shadowMode) {
            // The shadow is drawn first, moved by the offset, and the text over it, moved the
            // other way on a negative axis; offset (3, -2) puts the shadow at (3, 0) and the text
            // at (0, 2).
            drawCoverage(image.get(), g, shadowRamp, std::max(sdx, 0), std::max(sdy, 0));
            drawCoverage(image.get(), g, textRamp, sdx <= 0 ? -sdx : 0, sdy <= 0 ? -sdy : 0);
        } else {
            drawCoverage(image.get(), g, textRamp, 0, 0);
        }
        // charBoxes, charImages and charLines stay the same length and order, one entry per code,
        // which paste and sendNext index together.
        charBoxes.push_back(box);
        charImages.push_back(std::move(image));
    }
}

void zv_TextImage::placeLines()
{
    // Starting at -1 makes both maxima -1 when there are no lines.
    maxLineWidth = -1;
    maxLineHeight = -1;
    for (const zv_Rect& r : lineBoxes) {
        maxLineWidth = std::max(maxLineWidth, r.w);
        maxLineHeight = std::max(maxLineHeight, r.h);
    }
    const int block = std::max(maxLineWidth, minLineWidth);
    int y = topMargin;
    for (zv_Rect& r : lineBoxes) {
        int x = leftMargin;
        if (alignment == 1)
            x = leftMargin + (block - r.w) / 2;
        else if (alignment == 2)
            x = leftMargin + block - r.w;
        r.setPosition(x, y);
        // An empty line advances by emptyLineHeight instead of its zero height; every line adds
        // lineGap, which the size below takes back once for the last.
        y += (r.h != 0 ? r.h : emptyLineHeight) + lineGap;
    }
    // y already includes topMargin, so this is the full height with both margins.
    create(leftMargin + block + rightMargin, bottomMargin + y - lineGap, false);
}

void zv_TextImage::fillBackground()
{
    // Converts the background the same way as textRamp[0], so blank parts of character images
    // match the filled image.
    fillColor(channelByte(backgroundColor.getR()), channelByte(backgroundColor.getG()),
              channelByte(backgroundColor.getB()), channelByte(backgroundColor.getA()));
}

void zv_TextImage::paste(size_t index)
{
    const zv_Image* image = charImages[index].get();
    // Null images of failed glyphs and zero-sized images are skipped; the box position already
    // includes its line's offset.
    if (image && image->getWidth() > 0 && image->getHeight() > 0)
        putImage(image, charBoxes[index].x, charBoxes[index].y);
}

bool zv_TextImage::loadUniStr(const zv_UniStr* newText)
{
    // Without a face nothing changes, not even the stored text.
    if (!face) {
        zv_PutError("zv_TextImage", "loadUniStr", 1);
        return false;
    }
    // A null text renders the stored copy again, which resetSending uses after the images were
    // freed.
    if (newText)
        text.copy(newText);
    // getLine moves a cursor, so lines are read from a rewound copy rather than from text itself.
    zv_UniStr work(text);
    work.rewind();

    // Size is given in 26.6 units, hence × 64, at the set DPI, before any glyph is loaded.
    FT_Set_Char_Size(face, FT_F26Dot6(fontSize) * 64, FT_F26Dot6(fontSize) * 64, FT_UInt(resolution),
                     FT_UInt(resolution));

    lineBoxes.clear();
    charLines.clear();
    charBoxes.clear();
    charImages.clear();
    imagesFreed = false;

    buildRamp(textColor, backgroundColor, textRamp);
    if (shadowMode)
        buildRamp(shadowColor, backgroundColor, shadowRamp);

    zv_UniStr line;
    std::vector<GlyphRecord> glyphs;
    for (int n = 0; work.getLine(&line); ++n) {
        glyphs.clear();
        for (int i = 0; i < line.getLength(); ++i) {
            const int code = line.getCode(i);
            GlyphRecord g;
            // Code 0 takes glyph index 0 without a lookup.
            g.key = {face,       code == 0 ? 0 : int(FT_Get_Char_Index(face, FT_ULong(code))),
                     code,       fontSize,
                     resolution, embolden};
            glyphs.push_back(g);
            charLines.push_back(n);
        }
        const int ascent = LayoutGlyphs(glyphs);
        drawLine(glyphs, ascent);
    }

    placeLines();
    // Character boxes were line-relative until placeLines placed the lines; charLines names each
    // character's line.
    for (size_t k = 0; k < charBoxes.size(); ++k) {
        const zv_Rect& lineBox = lineBoxes[size_t(charLines[k])];
        charBoxes[k].x += lineBox.x;
        charBoxes[k].y += lineBox.y;
    }
    fillBackground();

    // Mode 0 pastes everything now and frees the character images, so sendNext finds nothing and
    // resetSending must render again; other modes keep the images for sendNext.
    if (sendingMode == 0) {
        for (size_t k = 0; k < charImages.size(); ++k)
            paste(k);
        charImages.clear();
        imagesFreed = true;
        sentCount = int(charBoxes.size());
    } else {
        sentCount = 0;
    }
    // Cleared only now because glyph records point into cache entries until drawLine has used
    // them.
    if (!cacheMode)
        zv_glyphCache.clear();
    return true;
}

bool zv_TextImage::loadStrFile(const std::string& fileName, zv_StringCode code)
{
    zv_UniStr fileText;
    if (!fileText.readFile(fileName, code)) {
        zv_PutError("zv_TextImage", "loadStrFile", 1);
        return false;
    }
    return loadUniStr(&fileText);
}

bool zv_TextImage::sendNext()
{
    const size_t count = charImages.size();
    if (size_t(sentCount) >= count)
        return false;
    size_t end;
    switch (sendingMode) {
    case 0:
        end = count;
        break;
    case 1:
        end = size_t(sentCount) + 1;
        break;
    case 2:
        end = size_t(sentCount);
        // Mode 2 runs up to the first character of another line; lines of 3 and 4 characters are
        // sent as 3, then 4.
        while (end < count && charLines[end] == charLines[size_t(sentCount)])
            ++end;
        break;
    default:
        return false;
    }
    // paste skips null images, so a failed glyph still counts as sent.
    for (size_t k = size_t(sentCount); k < end; ++k)
        paste(k);
    sentCount = int(end);
    return true;
}

bool zv_TextImage::sendAll()
{
    const size_t count = charImages.size();
    if (size_t(sentCount) >= count)
        return false;
    for (size_t k = size_t(sentCount); k < count; ++k)
        paste(k);
    sentCount = int(count);
    return true;
}

bool zv_TextImage::resetSending()
{
    if (sentCount == 0)
        return false;
    // Repaints the background over pasted characters; with sentCount 0 every character can be sent
    // again.
    fillBackground();
    sentCount = 0;
    // After mode 0 the images are gone, so the text is rendered again; in mode 0 that render
    // pastes everything once more.
    if (imagesFreed)
        loadUniStr(nullptr);
    return true;
}

int zv_TextImage::getLineCharNum(int line) const
{
    if (line < 0 || line >= int(lineBoxes.size()))
        return 0;
    // Counted from charLines, so characters whose glyph failed are included.
    return int(std::count(charLines.begin(), charLines.end(), line));
}

int zv_TextImage::getLineWidth(int line) const
{
    return line < 0 || line >= int(lineBoxes.size()) ? -1 : lineBoxes[size_t(line)].w;
}

int zv_TextImage::getLineHeight(int line) const
{
    return line < 0 || line >= int(lineBoxes.size()) ? -1 : lineBoxes[size_t(line)].h;
}

int zv_TextImage::getLineStartX(int line) const
{
    return line < 0 || line >= int(lineBoxes.size()) ? -1 : lineBoxes[size_t(line)].x;
}

int zv_TextImage::getLineStartY(int line) const
{
    return line < 0 || line >= int(lineBoxes.size()) ? -1 : lineBoxes[size_t(line)].y;
}
