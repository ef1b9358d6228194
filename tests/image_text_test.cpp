// zv_TextImage with the IPA Gothic font: layout, coverage, colours, shadow,
// alignment, margins and progressive sending.

#include "zv_font_cache.h"
#include "zv_platform_font.h"
#include "zv_test_support.h"
#include "zv_text_image.h"

#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A glyph rendered directly with FreeType, as the reference for the text image.
struct RefGlyph
{
    // left and top are FreeType's bitmap_left and bitmap_top: the ink box's offset right of the
    // pen and up from the baseline, so top - rows is the bottom edge and is negative for a
    // descender. pitch is kept only for failure messages.
    int left = 0, top = 0, width = 0, rows = 0, pitch = 0;
    std::vector<unsigned char> coverage; // width x rows, rows top first
    // Row-major lookup into the packed coverage. Callers keep x below width and y below rows.
    int at(int x, int y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

// Each test opens the same Japanese font twice. zv_TextImage opens it through initFont (via
// ready), and the fixture opens its own FreeType library and face to render reference glyphs, so
// expected pixels come from FreeType directly.
class TextImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        font = zv_FindJapaneseFont();
        // When no font is found the test skips. TearDown still runs, but face and lib are still
        // null, so nothing is released.
        if (font.empty())
            GTEST_SKIP() << "no font for Japanese is installed (fonts-ipafont-gothic)";
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        ASSERT_EQ(FT_New_Face(lib, font.c_str(), 0, &face), 0);
        // Cache mode is static and shared by every zv_TextImage. It is switched off here so each
        // test starts with per-render caching, and tests that turn it on switch it back off before
        // ending.
        zv_TextImage::setCacheMode(false);
    }
    void TearDown() override
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }

    // The glyph of a code at a size and resolution, rendered without emboldening.
    RefGlyph ref(int code, int points = 48, int dpi = 48)
    {
        RefGlyph g;
        // Sizes are in 26.6 fixed point, hence points * 64. The defaults, 48 points at 48 dpi,
        // match zv_TextImage's defaults, so reference widths compare directly with an untouched
        // image.
        FT_Set_Char_Size(face, points * 64, points * 64, FT_UInt(dpi), FT_UInt(dpi));
        // FT_LOAD_NO_BITMAP makes FreeType render the outline even where the font carries embedded
        // bitmaps.
        EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(code)), FT_LOAD_NO_BITMAP), 0);
        EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
        // The glyph slot's bitmap is overwritten by the next load on this face, so it is copied
        // out at once.
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.pitch = bm.pitch;
        // Indexing by y * pitch skips any row padding, so coverage holds exactly width × rows
        // bytes.
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage.push_back(bm.buffer[y * bm.pitch + x]);
        return g;
    }

    // Tests ASSERT on this answer, so a font that fails to load stops the test before any layout
    // check.
    bool ready(zv_TextImage& t) { return t.initFont(font); }

    std::string font;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

// Code 10 in the lists passed here serves as the line end.
zv_UniStr textOf(const std::vector<int>& codes)
{
    zv_UniStr s;
    for (int c : codes)
        s.push(c);
    return s;
}

// The RGBA of a pixel.
std::vector<int> rgba(const zv_Image& im, int x, int y)
{
    // R, G, B, A order, so the result compares directly with four-element vector literals.
    return {im.getR(x, y), im.getG(x, y), im.getB(x, y), im.getA(x, y)};
}

// Coverage is copied row by row with the bitmap's pitch: padded rows and
// bitmaps stored bottom row first come out as rows top first.
TEST(GlyphCoverage, CopiedRowByRowWithPitch)
{
    // 3 x 2 gray bitmap, rows padded to 4 bytes (padding 0xEE).
    unsigned char down[] = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
    // With a negative pitch the first stored row is the bottom one, so after the copy both buffers
    // must read 1..6 top first.
    unsigned char up[] = {4, 5, 6, 0xEE, 1, 2, 3, 0xEE}; // bottom row first
    FT_Bitmap bm;
    // FT_Bitmap_Init zeroes every field, so only the fields set below matter.
    FT_Bitmap_Init(&bm);
    bm.rows = 2;
    bm.width = 3;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    const std::vector<unsigned char> want{1, 2, 3, 4, 5, 6};

    std::vector<unsigned char> out;
    bm.pitch = 4;
    bm.buffer = down;
    // Each call replaces out rather than appending: the second call yields exactly want again.
    zv_CopyCoverage(bm, 3, 2, &out);
    EXPECT_EQ(out, want);
    bm.pitch = -4;
    bm.buffer = up;
    zv_CopyCoverage(bm, 3, 2, &out);
    EXPECT_EQ(out, want);
    // A box larger than the bitmap keeps the uncovered cells at 0.
    zv_CopyCoverage(bm, 4, 3, &out);
    // In a 4 × 3 box the row stride becomes 4, and the extra fourth column and third row stay 0.
    EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
    // A monochrome bitmap yields all zeros of the requested size: only gray coverage is copied.
    bm.pixel_mode = FT_PIXEL_MODE_MONO;
    zv_CopyCoverage(bm, 3, 2, &out);
    EXPECT_EQ(out, std::vector<unsigned char>(6, 0));
}

TEST_F(TextImageTest, DefaultsAndSetters)
{
    zv_TextImage t;
    // 31 is the image's object type. In the other test file the string reports 30 and the
    // character 29.
    EXPECT_EQ(t.getObjectType(), 31);
    EXPECT_EQ(t.getWidth(), 0);
    EXPECT_EQ(t.getResolution(), 48);
    EXPECT_EQ(t.getFontSize(), 48);
    EXPECT_EQ(t.getEmbolden(), 1);
    EXPECT_TRUE(t.getAntiAlias());
    EXPECT_EQ(t.getSendingMode(), 0);
    EXPECT_TRUE(t.getTextColor() == zv_Color(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(t.getBackgroundColor() == zv_Color(0.0f, 0.0f, 0.0f));

    // Out-of-range values are not taken: emboldening stays 1, and the gaps and empty-line height
    // read 0 afterwards.
    t.setEmbolden(0);
    t.setLineGap(-1);
    t.setCharGap(-2);
    t.setEmptyLineHeight(-3);
    EXPECT_EQ(t.getEmbolden(), 1);
    EXPECT_EQ(t.getLineGap(), 0);
    EXPECT_EQ(t.getCharGap(), 0);
    EXPECT_EQ(t.getEmptyLineHeight(), 0);
    t.setEmbolden(32);
    t.setLineGap(4);
    EXPECT_EQ(t.getEmbolden(), 32);
    EXPECT_EQ(t.getLineGap(), 4);
    t.setMargin(1, 2, 3, 4);
    // The four margins are packed as decimal digits. 1234 shows that setMargin's order is top,
    // bottom, left, right.
    EXPECT_EQ(t.getTopMargin() * 1000 + t.getBottomMargin() * 100 + t.getLeftMargin() * 10 +
                  t.getRightMargin(),
              1234);
    // The offset keeps its sign in both w and h. The Shadow test shows how the sign decides which
    // side the shadow falls on.
    t.setShadowOffset(3, -2);
    EXPECT_EQ(t.getShadowOffset().w, 3);
    EXPECT_EQ(t.getShadowOffset().h, -2);

    // An out-of-range colour is reported by the colour and changes nothing.
    const std::string out = zv_test::captureReports([&] { t.setTextColor(2.0, 0.0, 0.0, 1.0); });
    EXPECT_EQ(out, "zv_Color::init -- ErrorCode 1\nColor Value Error,\n");
    EXPECT_TRUE(t.getTextColor() == zv_Color(1.0f, 1.0f, 1.0f));
}

TEST_F(TextImageTest, FontErrors)
{
    zv_TextImage t;
    zv_UniStr a = textOf({'A'});
    bool ok = true;
    // Without initFont there is no font: loadUniStr reports ErrorCode 1, returns false and leaves
    // no lines.
    EXPECT_EQ(zv_test::captureReports([&] { ok = t.loadUniStr(&a); }),
              "zv_TextImage::loadUniStr -- ErrorCode 1\n\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(t.getLineNum(), 0);

    ASSERT_TRUE(ready(t));
    // After a good font, a failed initFont drops it rather than keeping the old one, so the next
    // load fails the same way.
    EXPECT_FALSE(t.initFont("/nonexistent/font.ttf"));
    EXPECT_EQ(zv_test::captureReports([&] { ok = t.loadUniStr(&a); }),
              "zv_TextImage::loadUniStr -- ErrorCode 1\n\n")
        << "a failed initFont leaves no font";
}

// The answer of loadStrFile is the render's: false without a font although the file was read.
TEST_F(TextImageTest, LoadStrFileAnswersWithTheRender)
{
    const std::string path = testing::TempDir() + "zv_text_file.txt";
    // The file holds "A", CR LF, a two-byte Shift-JIS character, then CR LF.
    ASSERT_TRUE(zv_test::writeFile(path, "A\r\n\x82\xA0\r\n"));

    zv_TextImage t;
    bool ok = true;
    // The file is read successfully; the false answer and the only report come from the render,
    // which has no font.
    EXPECT_EQ(zv_test::captureReports([&] { ok = t.loadStrFile(path, zv_CODE_SJIS); }),
              "zv_TextImage::loadUniStr -- ErrorCode 1\n\n");
    EXPECT_FALSE(ok);

    // A missing file gives two reports: readFile's first, then loadStrFile's own.
    EXPECT_EQ(zv_test::captureReports([&] { ok = t.loadStrFile("/nonexistent/x.txt", zv_CODE_SJIS); }),
              "zv_UniStr::readFile -- ErrorCode 1\n\nzv_TextImage::loadStrFile -- ErrorCode 1\n\n");
    EXPECT_FALSE(ok);

    ASSERT_TRUE(ready(t));
    EXPECT_TRUE(t.loadStrFile(path, zv_CODE_SJIS));
    // The final CR LF does not open a third line.
    ASSERT_EQ(t.getLineNum(), 2);
    EXPECT_EQ(t.getLineCharNum(0), 1) << "the CR of the CR LF is not a character";
    EXPECT_EQ(t.getLineWidth(1), ref(0x3042).width);
}

// Pen advances: ink width for a glyph, half the pixel size for a space, the
// pixel size for an ideographic space, each plus the character gap.
TEST_F(TextImageTest, Advances)
{
    // The references are rendered at the defaults, the same size and resolution the fresh image
    // uses.
    const RefGlyph A = ref('A'), B = ref('B');
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    zv_UniStr text = textOf({'A', ' ', 'B'});
    ASSERT_TRUE(t.loadUniStr(&text));
    EXPECT_EQ(t.getLineNum(), 1);
    EXPECT_EQ(t.getAllCharNum(), 3);
    // A line's width adds ink widths, not advances, so side bearings never count. A space adds
    // half the pixel size, 12 here.
    EXPECT_EQ(t.getLineWidth(0), A.width + 12 + B.width) << "pixel size 24 at the defaults";
    EXPECT_EQ(t.getWidth(), A.width + 12 + B.width);
    // The line spans from the highest glyph top down to the lowest glyph bottom, and always
    // includes the baseline. For example, tops of 24 and 23 with no descender give 24 - 0 = 24.
    EXPECT_EQ(t.getLineHeight(0), std::max(A.top, B.top) - std::min({0, A.top - A.rows, B.top - B.rows}));
    EXPECT_EQ(t.getHeight(), t.getLineHeight(0));

    t.setCharGap(3);
    zv_UniStr wide = textOf({'A', 0x3000, 'B'});
    ASSERT_TRUE(t.loadUniStr(&wide));
    // The gap of 3 falls between characters only: A + 3 + 24 (the ideographic space) + 3 + B, with
    // nothing after B.
    EXPECT_EQ(t.getLineWidth(0), A.width + 3 + 24 + 3 + B.width);

    t.setResolution(96);
    t.setFontSize(18);
    t.setCharGap(0);
    zv_UniStr spaces = textOf({' ', ' '});
    ASSERT_TRUE(t.loadUniStr(&spaces));
    // The expected numbers fit a pixel size of points × dpi / 96. That gives 18 × 96 / 96 = 18, so
    // each space is 9; at the defaults it gives 48 × 48 / 96 = 24, so a space is 12.
    EXPECT_EQ(t.getLineWidth(0), 18) << "9 pixels per space at 18 points and 96 dpi";
}

TEST_F(TextImageTest, LinesAndEmptyLines)
{
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    // Two line ends make two empty lines. Each takes the empty-line height of 10, with the line
    // gap between them: 10 + 2 + 10 = 22 high, the second starting at 12, and the width raised to
    // the minimum of 5.
    zv_UniStr two = textOf({10, 10});
    t.setEmptyLineHeight(10);
    t.setLineGap(2);
    t.setMinLineWidth(5);
    ASSERT_TRUE(t.loadUniStr(&two));
    EXPECT_EQ(t.getLineNum(), 2);
    EXPECT_EQ(t.getHeight(), 22);
    EXPECT_EQ(t.getWidth(), 5);
    EXPECT_EQ(t.getLineStartY(1), 12);
    t.setMinLineWidth(0);
    // A null text re-lays the stored text with the current settings. With the minimum width now 0
    // the block is zero wide, and no pixel buffer is allocated.
    ASSERT_TRUE(t.loadUniStr(nullptr));
    EXPECT_EQ(t.getWidth(), 0) << "a zero-wide block leaves the image empty";
    EXPECT_EQ(t.getPixelBuffer(), nullptr);

    zv_UniStr empty;
    t.setMargin(1, 2, 3, 4);
    t.setLineGap(0);
    // An empty text has no lines. The maximum width and height read -1, and out-of-range line
    // queries give -1 or 0 characters. The image is still the margins: 3 + 4 = 7 wide and 1 + 2 =
    // 3 high.
    ASSERT_TRUE(t.loadUniStr(&empty));
    EXPECT_EQ(t.getLineNum(), 0);
    EXPECT_EQ(t.getMaxLineWidth(), -1);
    EXPECT_EQ(t.getMaxLineHeight(), -1);
    EXPECT_EQ(t.getWidth(), 7);
    EXPECT_EQ(t.getHeight(), 3);
    EXPECT_EQ(t.getLineWidth(0), -1);
    EXPECT_EQ(t.getLineCharNum(0), 0);

    zv_UniStr endsWithNewline = textOf({'A', 10});
    // A trailing line end does not add a line. The only line starts at the left margin 3 and top
    // margin 1, and the height is top margin + line + bottom margin.
    ASSERT_TRUE(t.loadUniStr(&endsWithNewline));
    EXPECT_EQ(t.getLineNum(), 1);
    EXPECT_EQ(t.getLineCharNum(0), 1);
    EXPECT_EQ(t.getLineCharNum(1), 0);
    EXPECT_EQ(t.getLineStartX(0), 3);
    EXPECT_EQ(t.getLineStartY(0), 1);
    EXPECT_EQ(t.getHeight(), 1 + t.getLineHeight(0) + 2);
}

TEST_F(TextImageTest, Alignment)
{
    const RefGlyph I = ref('I'), W = ref('W');
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    // Lines are aligned inside a box of at least 100 pixels that starts after the left margin of
    // 5. The image is 105 wide, since there is no right margin.
    t.setMinLineWidth(100);
    t.setMargin(0, 0, 5, 0);
    zv_UniStr text = textOf({'I', 10, 'W'});
    const struct
    {
        int alignment;
        int xI, xW;
    } cases[] = {
        {0, 5, 5},
        {1, 5 + (100 - I.width) / 2, 5 + (100 - W.width) / 2},
        {2, 5 + 100 - I.width, 5 + 100 - W.width},
        {7, 5, 5},
    };
    for (const auto& c : cases) {
        t.setAlignment(c.alignment);
        ASSERT_TRUE(t.loadUniStr(&text));
        EXPECT_EQ(t.getLineStartX(0), c.xI) << c.alignment;
        EXPECT_EQ(t.getLineStartX(1), c.xW) << c.alignment;
        EXPECT_EQ(t.getWidth(), 105);
    }
}

// Every pixel of a rendered glyph: coverage through the ramp with
// anti-aliasing, the full text colour above 128 without it.
TEST_F(TextImageTest, CoverageAndThreshold)
{
    // The three codes include 'g', whose descender pushes the glyph below the baseline.
    for (int code : {0x3042, int('g'), 0x6F22}) {
        const RefGlyph g = ref(code);
        ASSERT_GT(g.width, 0);
        zv_TextImage t;
        ASSERT_TRUE(ready(t));
        // A fully transparent black background lets the blend pass coverage through unchanged, so
        // every channel should equal the expected coverage.
        t.setBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f);
        zv_UniStr text = textOf({code});
        for (bool aa : {true, false}) {
            t.setAntiAlias(aa);
            ASSERT_TRUE(t.loadUniStr(&text));
            // A single glyph with no margins makes the image exactly its ink width.
            ASSERT_EQ(t.getWidth(), g.width);
            // When top is positive the glyph's top row is the line's top. Otherwise the line
            // starts at the baseline, and the glyph sits -top rows below it.
            const int y0 = g.top > 0 ? 0 : -g.top; // the baseline lies inside the line
            int mismatches = 0;
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const int v = g.at(x, y);
                    // (1, 1, 1, 1) over (0, 0, 0, 0): trunc(v / 255 x 256), so 128 gives 128.
                    const int want = aa ? std::min(255, v * 256 / 255) : (v > 128 ? 255 : 0);
                    mismatches += rgba(t, x, y + y0) != std::vector<int>{want, want, want, want};
                }
            // The pitch is printed so that a failure tied to row padding can be told apart from
            // others.
            EXPECT_EQ(mismatches, 0) << "code " << code << " anti-alias " << aa << " pitch " << g.pitch;
        }
    }
}

TEST_F(TextImageTest, ColourRamps)
{
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    t.setTextColor(1.0f, 0.0f, 0.5f, 1.0f);
    t.setBackgroundColor(0.5f, 0.5f, 0.5f, 1.0f);
    t.setMargin(2, 2, 2, 2);
    zv_UniStr text = textOf({0x25A0}); // a black square: full coverage inside
    ASSERT_TRUE(t.loadUniStr(&text));
    // The background's 0.5 scales by 256 to 128 in every colour channel, and its alpha of 1.0 to
    // 255.
    EXPECT_EQ(rgba(t, 0, 0), (std::vector<int>{128, 128, 128, 255})) << "background by x 256";
    const RefGlyph g = ref(0x25A0);
    // A positive top makes the glyph start at the line's top. The square's centre is then margin 2
    // plus half its width and half its rows.
    ASSERT_GT(g.top, 0);
    const int cx = 2 + g.width / 2, cy = 2 + g.rows / 2;
    // Where coverage is full the pixel takes the text colour: 1.0 becomes 255 after clamping, and
    // 0.5 becomes 128.
    EXPECT_EQ(rgba(t, cx, cy), (std::vector<int>{255, 0, 128, 255}));
}

// Shadow offset (3, -2): each box grows by 3 and 2; the shadow is drawn at
// (3, 0) and the text at (0, 2) inside it. Offset (-3, 2) mirrors both.
TEST_F(TextImageTest, Shadow)
{
    const RefGlyph g = ref('H');
    const struct
    {
        int dx, dy;
        int shadowX, shadowY, textX, textY;
    } cases[] = {{3, -2, 3, 0, 0, 2}, {-3, 2, 0, 2, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.dx << ", " << c.dy);
        zv_TextImage t;
        ASSERT_TRUE(ready(t));
        // Anti-aliasing is off, so every pixel is fully one colour or empty. The expected grid
        // paints the red shadow first and the white text over it, so white wins where they
        // overlap.
        t.setShadowMode(true);
        t.setShadowOffset(c.dx, c.dy);
        t.setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
        t.setShadowColor(1.0f, 0.0f, 0.0f, 1.0f);
        t.setBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f);
        t.setAntiAlias(false);
        zv_UniStr text = textOf({'H'});
        ASSERT_TRUE(t.loadUniStr(&text));
        // The line reaches from the glyph's top, or the baseline, down to its bottom or the baseline.
        const int lineTop = std::max(g.top, 0), lineBottom = std::min(g.top - g.rows, 0),
                  boxY = lineTop - g.top;
        // The image grows by the offset's size in each direction, 3 wide and 2 high, whatever the
        // signs.
        EXPECT_EQ(t.getWidth(), g.width + 3);
        EXPECT_EQ(t.getHeight(), lineTop - lineBottom + 2);

        // Every cell starts transparent black, as the background is set that way.
        std::vector<std::vector<int>> want(size_t(t.getWidth() * t.getHeight()),
                                           std::vector<int>{0, 0, 0, 0});
        auto put = [&](int x, int y, std::vector<int> colour) {
            want[size_t(y * t.getWidth() + x)] = colour;
        };
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.at(x, y) > 128)
                    put(x + c.shadowX, boxY + y + c.shadowY, {255, 0, 0, 255});
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.at(x, y) > 128)
                    put(x + c.textX, boxY + y + c.textY, {255, 255, 255, 255});
        int mismatches = 0;
        for (int y = 0; y < t.getHeight(); ++y)
            for (int x = 0; x < t.getWidth(); ++x)
                mismatches += rgba(t, x, y) != want[size_t(y * t.getWidth() + x)];
        EXPECT_EQ(mismatches, 0);

        // Two characters: the pen grows by the shadow's width after each.
        zv_UniStr two = textOf({'H', 'H'});
        ASSERT_TRUE(t.loadUniStr(&two));
        // Each character's advance includes the shadow's 3 extra pixels, so two glyphs span 2 ×
        // (width + 3).
        EXPECT_EQ(t.getLineWidth(0), 2 * (g.width + 3));
    }
}

TEST_F(TextImageTest, SendingOneCharacterAtATime)
{
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    // In mode 1, loadUniStr lays out the text but pastes nothing. Each sendNext pastes one more
    // character and answers false once none remain.
    t.setSendingMode(1);
    zv_UniStr text = textOf({0x25A0, 0x25A0, 0x25A0});
    ASSERT_TRUE(t.loadUniStr(&text));
    const RefGlyph g = ref(0x25A0);
    const int w = g.width, cy = g.rows / 2;
    // The squares touch, since the advance is the ink width with no gap. Sampling the middle of
    // the k-th one tells whether it has been pasted in the white text colour.
    auto lit = [&](int k) { return t.getR(k * w + w / 2, cy) == 255; };
    EXPECT_FALSE(lit(0));
    EXPECT_FALSE(t.resetSending()) << "nothing pasted yet";
    EXPECT_TRUE(t.sendNext());
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
    EXPECT_TRUE(t.sendNext());
    EXPECT_TRUE(t.sendNext());
    EXPECT_TRUE(lit(2));
    EXPECT_FALSE(t.sendNext());
    // sendAll answers false when nothing is left to paste.
    EXPECT_FALSE(t.sendAll());
    // A reset clears the pasted characters and answers true because some had been pasted; sending
    // then starts again from the first.
    EXPECT_TRUE(t.resetSending());
    EXPECT_FALSE(lit(0));
    EXPECT_TRUE(t.sendNext());
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
    // sendAll pastes both remaining squares at once.
    EXPECT_TRUE(t.sendAll());
    EXPECT_TRUE(lit(2));
    t.setSendingMode(5);
    EXPECT_TRUE(t.resetSending());
    // A reset still answers true under mode 5, but sendNext pastes nothing under an unknown mode.
    EXPECT_FALSE(t.sendNext()) << "unknown sending mode";
}

TEST_F(TextImageTest, SendingLineByLine)
{
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    // In mode 2 each sendNext pastes a whole line.
    t.setSendingMode(2);
    zv_UniStr text = textOf({0x25A0, 0x25A0, 10, 0x25A0});
    ASSERT_TRUE(t.loadUniStr(&text));
    const RefGlyph g = ref(0x25A0);
    const int w = g.width;
    // The sample point is the middle row of the square within the given line, found from the
    // line's start y.
    auto lit = [&](int x, int line) { return t.getR(x, t.getLineStartY(line) + g.rows / 2) == 255; };
    EXPECT_TRUE(t.sendNext());
    EXPECT_TRUE(lit(w / 2, 0));
    EXPECT_TRUE(lit(w + w / 2, 0));
    EXPECT_FALSE(lit(w / 2, 1));
    EXPECT_TRUE(t.sendNext());
    EXPECT_TRUE(lit(w / 2, 1));
    EXPECT_FALSE(t.sendNext());

    // Mode 0 pastes at once; a reset renders the text again.
    t.setSendingMode(0);
    // In mode 0 a re-layout of the stored text pastes everything at once, so sendNext has nothing
    // left to do.
    ASSERT_TRUE(t.loadUniStr(nullptr));
    EXPECT_TRUE(lit(w / 2, 1));
    EXPECT_FALSE(t.sendNext());
    // Here resetSending renders the text again, so it stays visible afterwards.
    EXPECT_TRUE(t.resetSending());
    EXPECT_TRUE(lit(w / 2, 1));
}

// Each distinct glyph is rendered once per render; the cache survives renders only in cache mode.
TEST_F(TextImageTest, GlyphCache)
{
    zv_TextImage t;
    ASSERT_TRUE(ready(t));
    zv_UniStr text = textOf({'A', 'A', 'B', 10, 'A'});
    zv_TextImage::clearCache();
    // With cache mode off, glyphs are shared only within one render and dropped afterwards, so the
    // global cache is empty after it.
    ASSERT_TRUE(t.loadUniStr(&text));
    EXPECT_EQ(zv_glyphCache.size(), 0u);
    zv_TextImage::setCacheMode(true);
    EXPECT_TRUE(zv_TextImage::getCacheMode());
    ASSERT_TRUE(t.loadUniStr(&text));
    // With cache mode on, only the two distinct glyphs A and B are kept; repeats and the line end
    // add nothing.
    EXPECT_EQ(zv_glyphCache.size(), 2u);
    t.setFontSize(12);
    ASSERT_TRUE(t.loadUniStr(&text));
    // The size is part of the key, so 12 points adds a second A and B.
    EXPECT_EQ(zv_glyphCache.size(), 4u);
    zv_TextImage::clearCache();
    EXPECT_EQ(zv_glyphCache.size(), 0u);
    // Cache mode is static, so it is switched back off for the later tests.
    zv_TextImage::setCacheMode(false);
}

// The timeline's settings: small sizes with emboldening.
TEST_F(TextImageTest, EmboldenedSmallText)
{
    zv_TextImage plain, bold;
    ASSERT_TRUE(ready(plain));
    ASSERT_TRUE(ready(bold));
    for (zv_TextImage* t : {&plain, &bold}) {
        t->setResolution(96);
        t->setFontSize(10);
        t->setCharGap(1);
    }
    // Both images share every setting except emboldening: the default 1 against 32.
    bold.setEmbolden(32);
    zv_UniStr text;
    // The literal is split so the hex escape stops after A0; otherwise the digits "12" would be
    // read into it.
    text.convertStr("\x82\xA0"
                    "12",
                    zv_CODE_SJIS);
    ASSERT_TRUE(plain.loadUniStr(&text));
    ASSERT_TRUE(bold.loadUniStr(&text));
    EXPECT_GT(plain.getWidth(), 0);
    EXPECT_GE(bold.getWidth(), plain.getWidth());
    // The red channels are summed as the ink measure; since the text is white, red equals the
    // coverage.
    int inkPlain = 0, inkBold = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            inkPlain += plain.getR(x, y);
    for (int y = 0; y < bold.getHeight(); ++y)
        for (int x = 0; x < bold.getWidth(); ++x)
            inkBold += bold.getR(x, y);
    EXPECT_GT(inkBold, inkPlain);
}

// Every character the font draws shows at the timeline labels' settings (96
// dpi, 8 to 12 points, emboldening 32): the font's own hinting flattens thin
// strokes there ("_", U+203E and U+FFE3), which must not lose the character.
TEST_F(TextImageTest, EveryCharacterOfTheFontShowsAtLabelSizes)
{
    // The codes whose unhinted outline has ink.
    std::vector<int> inked;
    // A large size with NO_HINTING gives a reliable test of whether a glyph's outline has any
    // area, independent of the small sizes checked below.
    FT_Set_Char_Size(face, 48 * 64, 48 * 64, 96, 96);
    FT_UInt index = 0;
    // The character map is walked until FreeType answers with glyph index 0.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        // Control codes and codes above 0xFFFF are skipped, as are glyphs that fail to load.
        if (c < 32 || c > 0xFFFF || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        // Both box extents must be positive, so glyphs with points but no area, such as spaces,
        // are left out.
        if (face->glyph->outline.n_points > 0 && box.xMax > box.xMin && box.yMax > box.yMin)
            inked.push_back(int(c));
    }
    // More than 10000 inked codes and '_' among them show the walk found the font's outline
    // glyphs, including the thin stroke this test guards.
    ASSERT_GT(inked.size(), 10000u);
    ASSERT_NE(std::find(inked.begin(), inked.end(), '_'), inked.end());

    // The lookups below key on this face pointer, so they find the render's entries only when
    // zv_TextImage renders through this same cached face.
    FT_Face shared = zv_faceCache.getFace(font);
    ASSERT_NE(shared, nullptr);
    zv_TextImage::setCacheMode(true);
    for (int size = 8; size <= 12; ++size) {
        SCOPED_TRACE("size " + std::to_string(size));
        // The cache is emptied for each size, so every entry found afterwards was produced by this
        // size's render.
        zv_TextImage::clearCache();
        zv_TextImage t;
        ASSERT_TRUE(ready(t));
        t.setResolution(96);
        t.setFontSize(size);
        t.setEmbolden(32);
        t.setCharGap(1);
        zv_UniStr text;
        for (size_t i = 0; i < inked.size(); ++i) {
            text.push(inked[i]);
            // A line end after every 128 characters keeps each line's width bounded.
            if (i % 128 == 127)
                text.push(10);
        }
        bool ok = false;
        // No reports are expected: no character may fail during layout.
        EXPECT_EQ(zv_test::captureReports([&] { ok = t.loadUniStr(&text); }), "");
        EXPECT_TRUE(ok);
        std::vector<int> lost;
        for (int code : inked) {
            // The key repeats the render's settings: glyph index and code, the size, 96 dpi and
            // emboldening 32.
            const zv_GlyphKey key{shared, int(FT_Get_Char_Index(shared, FT_ULong(code))), code, size, 96, 32};
            const zv_GlyphEntry* e = zv_glyphCache.find(key);
            // A character counts as lost if it has no entry or if every coverage byte of its entry
            // is zero.
            if (!e || std::none_of(e->coverage.begin(), e->coverage.end(), [](unsigned char v) { return v; }))
                lost.push_back(code);
        }
        std::string shown;
        // At most ten codes are shown, to keep the failure message short.
        for (size_t i = 0; i < lost.size() && i < 10; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, " U+%04X", lost[i]);
            shown += code;
        }
        EXPECT_TRUE(lost.empty()) << lost.size() << " characters lost, among them" << shown;
    }
    zv_TextImage::clearCache();
    zv_TextImage::setCacheMode(false);
}

// A font without outlines (a BDF bitmap font): every glyph is reported by the
// layout with code 2 and takes no width, and the per-character lists keep
// every later character on its own line.
TEST(TextImageBitmapFont, GlyphsWithoutOutlines)
{
    // A BDF font with a single 8 × 8 solid glyph for 'A' and no outlines.
    const char* bdf = "STARTFONT 2.1\n"
                      "FONT -zv-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                      "SIZE 8 75 75\n"
                      "FONTBOUNDINGBOX 8 8 0 0\n"
                      "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\n"
                      "CHARS 1\n"
                      "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 0\n"
                      "BITMAP\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nENDCHAR\n"
                      "ENDFONT\n";
    const std::string path = testing::TempDir() + "zv_text_bitmap.bdf";
    ASSERT_TRUE(zv_test::writeFile(path, bdf));

    zv_TextImage t;
    // FreeType builds without BDF support cannot open the file, so the test skips there.
    if (!t.initFont(path))
        GTEST_SKIP() << "FreeType cannot open BDF fonts here";
    t.setEmptyLineHeight(5);
    t.setMinLineWidth(4);
    zv_UniStr text = textOf({'A', 'A', 10, 'A'});
    bool ok = false;
    const std::string reports = zv_test::captureReports([&] { ok = t.loadUniStr(&text); });
    EXPECT_TRUE(ok);
    const std::string one = "zv_TextImage::LayoutGlyphs -- ErrorCode 2\n\n";
    // Each of the three characters is reported once with code 2, yet loadUniStr still returns
    // true.
    EXPECT_EQ(reports, one + one + one);
    EXPECT_EQ(t.getLineNum(), 2);
    EXPECT_EQ(t.getAllCharNum(), 3);
    EXPECT_EQ(t.getLineCharNum(0), 2);
    EXPECT_EQ(t.getLineCharNum(1), 1);
    // The characters stay counted but add no width or height, so each line's ink measures 0.
    EXPECT_EQ(t.getLineWidth(0), 0);
    EXPECT_EQ(t.getLineHeight(1), 0);
    // An inkless line takes the empty-line height of 5, so the second line starts at 5 and the
    // image is 10 high. The minimum line width makes it 4 wide.
    EXPECT_EQ(t.getLineStartY(1), 5) << "lines without ink take the empty-line height";
    EXPECT_EQ(t.getWidth(), 4);
    EXPECT_EQ(t.getHeight(), 10);
    // The bottom-right pixel shows the default opaque black background.
    EXPECT_EQ(rgba(t, 3, 9), (std::vector<int>{0, 0, 0, 255})) << "background only";
}

} // namespace
