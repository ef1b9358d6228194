#pragma once
// zv_TextImage: an image that renders a multi-line zv_UniStr with a TrueType
// font through FreeType. Characters are set from their glyphs' ink boxes, line
// by line, with margins, gaps, alignment, optional shadow and anti-aliasing.
// Each character is drawn into an image of its own and then pasted, all at
// once or progressively (sendNext). The face belongs to the process-wide face
// cache; the text image owns its character images and its copy of the text.

#include <memory>
#include <string>
#include <vector>

#include "zv_color.h"
#include "zv_image.h"
#include "zv_rect.h"
#include "zv_unistr.h"

struct FT_FaceRec_;

class zv_TextImage : public zv_Image
{
public:
    zv_TextImage();
    ~zv_TextImage();
    zv_TextImage(const zv_TextImage&) = delete;
    zv_TextImage& operator=(const zv_TextImage&) = delete;

    // Settings take effect at the next render.
    void setResolution(int dpi) { resolution = dpi; }
    int getResolution() const { return resolution; }
    void setFontSize(int points) { fontSize = points; }
    int getFontSize() const { return fontSize; }
    // Outline emboldening in 1/64 pixel, 1 for none; values of 0 or less are ignored.
    void setEmbolden(int strength)
    {
        if (strength > 0)
            embolden = strength;
    }
    int getEmbolden() const { return embolden; }
    // Negative gaps and heights are ignored.
    void setLineGap(int pixels)
    {
        if (pixels >= 0)
            lineGap = pixels;
    }
    int getLineGap() const { return lineGap; }
    void setCharGap(int pixels)
    {
        if (pixels >= 0)
            charGap = pixels;
    }
    int getCharGap() const { return charGap; }
    void setEmptyLineHeight(int pixels)
    {
        if (pixels >= 0)
            emptyLineHeight = pixels;
    }
    int getEmptyLineHeight() const { return emptyLineHeight; }
    // 0 left, 1 centre, 2 right; any other value aligns left.
    void setAlignment(int a) { alignment = a; }
    int getAlignment() const { return alignment; }
    void setMargin(int top, int bottom, int left, int right);
    int getTopMargin() const { return topMargin; }
    int getBottomMargin() const { return bottomMargin; }
    int getLeftMargin() const { return leftMargin; }
    int getRightMargin() const { return rightMargin; }
    // The text block is at least this wide.
    void setMinLineWidth(int w) { minLineWidth = w; }
    int getMinLineWidth() const { return minLineWidth; }
    void setAntiAlias(bool on) { antiAlias = on; }
    bool getAntiAlias() const { return antiAlias; }

    // Colours pass the colour's own range check.
    void setTextColor(const zv_Color& c) { textColor = c; }
    void setTextColor(float r, float g, float b, float a) { textColor.init(r, g, b, a); }
    void setTextColor(double r, double g, double b, double a) { textColor.init(r, g, b, a); }
    zv_Color getTextColor() const { return textColor; }
    void setBackgroundColor(const zv_Color& c) { backgroundColor = c; }
    void setBackgroundColor(float r, float g, float b, float a) { backgroundColor.init(r, g, b, a); }
    void setBackgroundColor(double r, double g, double b, double a) { backgroundColor.init(r, g, b, a); }
    zv_Color getBackgroundColor() const { return backgroundColor; }
    void setShadowColor(const zv_Color& c) { shadowColor = c; }
    void setShadowColor(float r, float g, float b, float a) { shadowColor.init(r, g, b, a); }
    void setShadowColor(double r, double g, double b, double a) { shadowColor.init(r, g, b, a); }
    zv_Color getShadowColor() const { return shadowColor; }
    void setShadowMode(bool on) { shadowMode = on; }
    bool getShadowMode() const { return shadowMode; }
    // Shadow displacement in pixels; either may be negative.
    void setShadowOffset(int dx, int dy) { shadowOffset.set(dx, dy); }
    zv_Dimension getShadowOffset() const { return shadowOffset; }
    // 0 paste everything at once, 1 one character per sendNext, 2 one line per sendNext.
    void setSendingMode(int mode) { sendingMode = mode; }
    int getSendingMode() const { return sendingMode; }

    // Whether the glyph cache survives a render (false at start).
    static void setCacheMode(bool keep);
    static bool getCacheMode();
    static void clearCache();

    // Selects the font file; false (and no font) when it cannot be opened.
    bool initFont(const std::string& fontFile);
    // Renders the text (null: the text of the last render). False, with a
    // report, when no font is set; the image and layout then stay as they were.
    bool loadUniStr(const zv_UniStr* text);
    // Reads the file into a string and renders it; false, with a report, when
    // it cannot be read, else the answer of the render.
    bool loadStrFile(const std::string& fileName, zv_StringCode code);

    // Pastes the next characters by the sending mode; false when nothing is
    // left or the mode is not 0, 1 or 2.
    bool sendNext();
    // Pastes all remaining characters; false when none is left.
    bool sendAll();
    // Back to the background with nothing pasted; false when nothing had been pasted.
    bool resetSending();

    // Layout of the last render. Per-line values are -1 for a line out of range.
    int getLineNum() const { return int(lineBoxes.size()); }
    int getAllCharNum() const { return int(charBoxes.size()); }
    int getLineCharNum(int line) const;
    int getLineWidth(int line) const;
    int getLineHeight(int line) const;
    int getLineStartX(int line) const;
    int getLineStartY(int line) const;
    int getMaxLineWidth() const { return maxLineWidth; }
    int getMaxLineHeight() const { return maxLineHeight; }

private:
    struct GlyphRecord;

    // Lays one line out: pen positions and ink boxes, the line box; returns the ascent.
    int LayoutGlyphs(std::vector<GlyphRecord>& glyphs);
    void drawLine(const std::vector<GlyphRecord>& glyphs, int ascent);
    void drawCoverage(zv_Image* image, const GlyphRecord& g, const unsigned char (*ramp)[4], int ox, int oy);
    void placeLines();
    void fillBackground();
    void paste(size_t index);
    static void buildRamp(const zv_Color& fore, const zv_Color& back, unsigned char (*ramp)[4]);

    FT_FaceRec_* face = nullptr;
    int resolution = 48;
    int fontSize = 48;
    int embolden = 1;
    int lineGap = 0;
    int charGap = 0;
    int emptyLineHeight = 0;
    int maxLineHeight = 0;
    int maxLineWidth = 0;
    std::vector<zv_Rect> lineBoxes;
    std::vector<zv_Rect> charBoxes;
    std::vector<int> charLines;
    int minLineWidth = 0;
    int topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
    bool antiAlias = true;
    zv_Color textColor{1.0f, 1.0f, 1.0f};
    zv_Color backgroundColor{0.0f, 0.0f, 0.0f};
    zv_Color shadowColor{0.0f, 0.0f, 0.0f};
    int alignment = 0;
    // One per character box; null for a character whose glyph failed.
    std::vector<std::unique_ptr<zv_Image>> charImages;
    bool imagesFreed = false;
    int sendingMode = 0;
    int sentCount = 0;
    bool shadowMode = false;
    zv_Dimension shadowOffset{0, 0};
    zv_UniStr text;

    unsigned char textRamp[256][4];
    unsigned char shadowRamp[256][4];
};
