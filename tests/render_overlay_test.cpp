// Overlay models and pixel surfaces: placement in window units, pixel
// composition, text through the text image, and the pixels they put on the
// screen through the OpenGL engine.
#include "zv_display_support.h"
#include "zv_graphics_engine.h"
#include "zv_overlay_model.h"
#include "zv_pixel_surface.h"
#include "zv_platform_font.h"
#include "zv_window.h"

#include "zv_display_list.h"
#include "zv_test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A file name in the temporary folder that no other test process uses.
std::string tempPath(const std::string& name)
{
    // The process ID in the name keeps parallel test runs apart, e.g. TempDir() +
    // "zv1234_surface.png".
    return testing::TempDir() + "zv" + std::to_string(getpid()) + "_" + name;
}

// Filled by recordAlert once it is installed as the pixel surface alert handler; the font test
// clears it first.
std::vector<std::string> alerts;
void recordAlert(const char* message)
{
    alerts.push_back(message);
}

// An image of w x h in one colour.
zv_Image solid(int w, int h, int r, int g, int b, int a)
{
    zv_Image img;
    img.create(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setRGBA(x, y, r, g, b, a);
    return img;
}

std::vector<int> rgba(const zv_Image* img, int x, int y)
{
    return {img->getR(x, y), img->getG(x, y), img->getB(x, y), img->getA(x, y)};
}

// The bounding box of pixels whose alpha is above 0: {x0, y0, x1, y1}, or all
// -1 when there is none.
std::vector<int> inkBox(const zv_Image* img, int w, int h)
{
    // -1 marks "none yet": the minimum sides check for it explicitly, while std::max works
    // directly because any pixel index is greater than -1.
    std::vector<int> box{-1, -1, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img->getA(x, y) > 0) {
                if (box[0] < 0 || x < box[0])
                    box[0] = x;
                if (box[1] < 0 || y < box[1])
                    box[1] = y;
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return box;
}

std::string japaneseFont()
{
    // The function-local static runs the font search once per process; an empty result makes the
    // font tests skip.
    static std::string font = zv_FindJapaneseFont();
    return font;
}

// Restores the default screen size after a test.
struct ScreenGuard
{
    // The screen size is shared by all surfaces, so a test that changes it, or relies on it
    // staying put, restores 704 x 672, the value the first test expects as the default.
    ~ScreenGuard() { zv_PixelSurface::setScreenSize(704, 672); }
};

} // namespace

TEST(PixelSurface, NewSurfaceIsAWhiteTexturedSquareAtTheTopLeft)
{
    zv_PixelSurface s;
    EXPECT_EQ(zv_PixelSurface::getScreenWidth(), 704);
    EXPECT_EQ(zv_PixelSurface::getScreenHeight(), 672);
    EXPECT_EQ(s.getWidth(), 64);
    EXPECT_EQ(s.getHeight(), 64);
    EXPECT_EQ(s.getDrawMode(), 32);
    ASSERT_NE(s.getShape(), nullptr);
    EXPECT_EQ(s.getShape()->getObjectType(), zv_OT_RectTexture);
    auto* tex = static_cast<zv_RectTexture*>(s.getShape());
    EXPECT_EQ(tex->getImage(), s.getImage());
    EXPECT_EQ(tex->getTextureMode(), 0);
    EXPECT_EQ(tex->getTextureQuality(), 0);
    // Overlay units span -1..1 across the screen, so a 64-pixel-wide texture is 2 * 64 / 704,
    // about 0.182 units wide.
    EXPECT_NEAR(tex->getTextureSize().s, 2.0 * 64 / 704, 1e-6);
    EXPECT_NEAR(tex->getTextureSize().t, 2.0 * 64 / 672, 1e-6);
    // The position is the rectangle's centre: half the texture width, 64 / 704, to the right of
    // the left edge at -1, and likewise below the top edge at +1.
    ZV_EXPECT_VEC_NEAR(s.getPosition(), -1 + 64.0 / 704, 1 - 64.0 / 672, 0, 1e-12);
    ASSERT_NE(s.getMaterial(), nullptr);
    EXPECT_FLOAT_EQ(s.getMaterial()->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(s.getMaterial()->getEmission()->getR(), 1.0f);
    // The image starts opaque black, even though the material's emission is white.
    EXPECT_EQ(rgba(s.getImage(), 0, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(rgba(s.getImage(), 63, 63), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_FALSE(s.isFontReady());
}

TEST(PixelSurface, PlacementCentresTheRectangleOnItsPixels)
{
    ScreenGuard guard;
    // A width of -1 stands for the full screen width. The pixel scale enlarges the on-screen size
    // but not the image width, and depth goes to the position's z.
    struct Case
    {
        int x, y, w, h;
        double scale, depth;
        int screenW, screenH;
    } cases[] = {
        {0, 0, 64, 64, 1, 0, 704, 672},       {10, 20, 63, 31, 1, 0, 704, 672},
        {100, 50, 40, 30, 2, 0.25, 704, 672}, {-8, 600, 17, 12, 1, 0, 800, 600},
        {5, 5, -1, 12, 1, 0, 704, 672},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << ", " << c.y << ", " << c.w << " x " << c.h << " scale " << c.scale);
        zv_PixelSurface::setScreenSize(c.screenW, c.screenH);
        zv_PixelSurface s;
        s.setDepth(c.depth);
        s.setPixelScale(c.scale);
        s.setRect(c.x, c.y, c.w, c.h);
        int w = c.w == -1 ? c.screenW : c.w;
        EXPECT_EQ(s.getWidth(), w);
        double sw = w * c.scale, sh = c.h * c.scale;
        EXPECT_NEAR(s.getTextureWidth(), 2 * sw / c.screenW, 1e-12);
        EXPECT_NEAR(s.getTextureHeight(), 2 * sh / c.screenH, 1e-12);
        // Left and top edges of the rectangle in overlay units.
        double left = s.getPosition().x - s.getTextureWidth() / 2;
        double top = s.getPosition().y + s.getTextureHeight() / 2;
        EXPECT_NEAR(left, -1 + 2.0 * c.x / c.screenW, 1e-12);
        EXPECT_NEAR(top, 1 - 2.0 * c.y / c.screenH, 1e-12);
        EXPECT_NEAR(s.getPosition().z, c.depth, 1e-12);
    }
    zv_PixelSurface s;
    // Zero and negative scales are both ignored, leaving the default of 1.
    s.setPixelScale(0);
    s.setPixelScale(-2);
    EXPECT_EQ(s.getPixelScale(), 1.0);
}

TEST(PixelSurface, DrawImageClipsToTheSurface)
{
    zv_PixelSurface s;
    s.setRect(0, 0, 20, 20);
    s.fillColor(0, 0, 0, 1);
    zv_Image src = solid(10, 10, 0, 0, 0, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            src.setRGBA(x, y, 10 * x, 10 * y, 7, 255);
    // Source pixel (x, y) is (10x, 10y, 7). Placed at (-5, -5), destination (0, 0) receives source
    // (5, 5) = (50, 50, 7), destination (4, 4) receives source (9, 9), and (5, 5) is past the
    // source and stays black.
    s.drawImage(&src, -5, -5, 2);
    EXPECT_EQ(rgba(s.getImage(), 0, 0), (std::vector<int>{50, 50, 7, 255}));
    EXPECT_EQ(rgba(s.getImage(), 4, 4), (std::vector<int>{90, 90, 7, 255}));
    EXPECT_EQ(rgba(s.getImage(), 5, 5), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(rgba(s.getImage(), 5, 0), (std::vector<int>{0, 0, 0, 255}));
    // Past the right and bottom edges nothing is written (the image is only 20 x 20).
    s.drawImage(&src, 15, 15, 2);
    EXPECT_EQ(rgba(s.getImage(), 19, 19), (std::vector<int>{40, 40, 7, 255}));
    s.drawImage(nullptr, 0, 0, 2);
}

TEST(PixelSurface, DrawImageModesForColourAndAlpha)
{
    // One source pixel of colour (200, 100, 0) and alpha a over a destination
    // of (255, 255, 255) with alpha 200.
    struct Case
    {
        // From the table: mode 2 copies colour and alpha; mode 1 blends colour and keeps the
        // destination alpha; mode 3 blends both; mode 4 blends colour and takes the source alpha;
        // mode 0 copies colour.
        int mode, a;
        std::vector<int> want;
    } cases[] = {
        // Mode 0 reads the source's alpha at the destination (1, 1): outside the 1 x 1 source.
        {0, 128, {200, 100, 0, 0}},
        {2, 128, {200, 100, 0, 128}},
        {1,
         128,
         {int(200 * (128 / 255.0) + 255 * (1 - 128 / 255.0)),
          int(100 * (128 / 255.0) + 255 * (1 - 128 / 255.0)), int(255 * (1 - 128 / 255.0)), 200}},
        {1, 255, {200, 100, 0, 200}},
        {3, 128, {227, 177, 127, int(128 * (128 / 255.0) + 200 * (1 - 128 / 255.0))}},
        {4, 128, {227, 177, 127, 128}},
        {3, 0, {255, 255, 255, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", alpha " << c.a);
        zv_PixelSurface s;
        s.setRect(0, 0, 4, 4);
        // The small bump stops 200 / 255 from scaling back to 199.99 and truncating to 199;
        // setAlpha(0.5) giving 127 shows the conversion truncates.
        s.fillColor(1, 1, 1, 200 / 255.0 + 1e-9);
        zv_Image src = solid(1, 1, 200, 100, 0, c.a);
        s.drawImage(&src, 1, 1, c.mode);
        EXPECT_EQ(rgba(s.getImage(), 1, 1), c.want);
        EXPECT_EQ(rgba(s.getImage(), 0, 0), (std::vector<int>{255, 255, 255, 200}));
    }
}

TEST(PixelSurface, ModeZeroTakesAlphaAtTheDestinationCoordinates)
{
    zv_PixelSurface s;
    s.setRect(0, 0, 8, 1);
    s.fillColor(0, 0, 0, 1);
    zv_Image src = solid(8, 1, 9, 9, 9, 0);
    for (int x = 0; x < 8; ++x)
        src.setA(x, 0, 10 * (x + 1));
    // Destination column 3 takes its colour from source column 0 but its alpha from source column
    // 3 (40), not the 10 at source column 0.
    s.drawImage(&src, 3, 0, 0);
    for (int x = 3; x < 8; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(s.getImage()->getR(x, 0), 9);
        EXPECT_EQ(s.getImage()->getA(x, 0), 10 * (x + 1)) << "the source's alpha at column x, not x - 3";
    }
    s.drawImage(&src, 5, 0, 0);
    zv_Image narrow = solid(4, 1, 9, 9, 9, 77);
    // The 4-wide source covers destination columns 2..5: column 2 reads narrow's alpha at column 2
    // (77), while column 4 reads column 4, which lies outside the source, giving 0.
    s.drawImage(&narrow, 2, 0, 0);
    EXPECT_EQ(s.getImage()->getA(2, 0), 77);
    EXPECT_EQ(s.getImage()->getA(4, 0), 0) << "outside the source";
}

TEST(PixelSurface, AlphaFillAndTextLine)
{
    ScreenGuard guard;
    zv_PixelSurface s;
    s.setRect(0, 0, 10, 10);
    // Each channel is scaled by 255 and truncated: 0.2 -> 51, 0.4 -> 102, 0.6 -> 153.
    s.fillColor(0.2, 0.4, 0.6, 1.0);
    EXPECT_EQ(rgba(s.getImage(), 9, 9), (std::vector<int>{51, 102, 153, 255}));
    s.setAlpha(0.5);
    // 0.5 * 255 = 127.5, truncated to 127.
    EXPECT_EQ(s.getImage()->getA(0, 0), 127);
    s.setAlpha(2.0);
    EXPECT_EQ(s.getImage()->getA(0, 0), 255) << "clamped";

    // A strip across the screen, 12 high, black at half alpha, with the old
    // picture (10 x 10) at its top-left corner.
    s.setPosition(50, 60);
    // Width -1 means the screen width (704), and the strip is 12 high. The earlier 10 x 10 picture
    // is kept at its top-left, the rest is filled black at alpha 0.5 (127), and the placement
    // returns to (0, 0) despite setPosition.
    s.setTextLine(-1, 0.5);
    EXPECT_EQ(s.getX(), 0);
    EXPECT_EQ(s.getY(), 0);
    EXPECT_EQ(s.getWidth(), 704);
    EXPECT_EQ(s.getHeight(), 12);
    EXPECT_EQ(s.getImage()->getWidth(), 704);
    EXPECT_EQ(s.getImage()->getHeight(), 12);
    EXPECT_EQ(rgba(s.getImage(), 9, 9), (std::vector<int>{51, 102, 153, 255}));
    EXPECT_EQ(rgba(s.getImage(), 10, 0), (std::vector<int>{0, 0, 0, 127}));
    EXPECT_EQ(rgba(s.getImage(), 0, 11), (std::vector<int>{0, 0, 0, 127}));
    EXPECT_EQ(rgba(s.getImage(), 703, 0), (std::vector<int>{0, 0, 0, 127}));
    double top = s.getPosition().y + s.getTextureHeight() / 2;
    // The strip's top edge sits at the very top of the screen, overlay y = 1.
    EXPECT_NEAR(top, 1.0, 1e-12);
}

TEST(PixelSurface, LoadImageTakesItsSize)
{
    std::string path = tempPath("surface.png");
    zv_Image png = solid(20, 10, 10, 20, 30, 100);
    ASSERT_TRUE(png.writePNG(path, true));
    zv_PixelSurface s;
    s.setPosition(7, 9);
    // An alpha of -1 keeps the file's own alpha; 0.0 then overrides it for every pixel. The size
    // follows the file while the earlier position is kept.
    ASSERT_TRUE(s.loadImage(path, -1.0));
    EXPECT_EQ(s.getWidth(), 20);
    EXPECT_EQ(s.getHeight(), 10);
    EXPECT_EQ(s.getX(), 7);
    EXPECT_EQ(rgba(s.getImage(), 19, 9), (std::vector<int>{10, 20, 30, 100})) << "the file's alpha kept";
    ASSERT_TRUE(s.loadImage(path, 0.0));
    EXPECT_EQ(s.getImage()->getA(3, 3), 0);
    // A load that fails leaves the size and position from the last good load.
    EXPECT_FALSE(s.loadImage(path + ".missing", 1.0));
    EXPECT_EQ(s.getWidth(), 20);
    EXPECT_EQ(s.getX(), 7);
    remove(path.c_str());
}

TEST(PixelSurface, TextNeedsAFontAndAFailingFontAlertsOnce)
{
    // The handler is process-wide state, so it is reset to nullptr at the end; later tests then no
    // longer append to alerts.
    zv_PixelSurface::setAlertHandler(recordAlert);
    alerts.clear();
    zv_PixelSurface s;
    s.setRect(0, 0, 48, 12);
    s.fillColor(0, 0, 0, 1);
    // Drawing text before initFont only reports the error text captured here; the pixel checked
    // afterwards keeps its black fill.
    std::string out = zv_test::captureReports([&] { s.drawText("30", 0, 0, 0); });
    EXPECT_EQ(out, "pixel surface error : initFont() is not called.\n\n");
    EXPECT_EQ(rgba(s.getImage(), 0, 0), (std::vector<int>{0, 0, 0, 255}));

    std::string missing = testing::TempDir() + "no_such_font.ttc";
    EXPECT_FALSE(s.initFont(missing));
    EXPECT_FALSE(s.isFontReady());
    EXPECT_EQ(s.getFontPath(), "");
    ASSERT_EQ(alerts.size(), 1u);
    // The alert text quotes the path as it was passed.
    EXPECT_EQ(alerts[0], "initFont(" + missing + ") failed.");
    // A hundred labels asking for the same font raise no more alerts.
    for (int i = 0; i < 100; ++i) {
        zv_PixelSurface label;
        EXPECT_FALSE(label.initFont(missing));
    }
    EXPECT_EQ(alerts.size(), 1u);
    zv_PixelSurface::setAlertHandler(nullptr);
}

TEST(PixelSurface, TextIsDrawnWithTheJapaneseFont)
{
    if (japaneseFont().empty())
        GTEST_SKIP() << "no Japanese font installed (fonts-ipafont-gothic)";
    zv_PixelSurface s;
    s.setTextLine(80, 1.0);
    ASSERT_TRUE(s.initFont(japaneseFont()));
    EXPECT_EQ(s.getFontPath(), japaneseFont());
    s.setAlpha(0.0);
    s.drawText("\x93\xfa\x96\x7b", 0, 0, 0); // 日本 in Shift-JIS
    // Alpha was set to 0 before drawing, so only glyph ink has alpha above 0 and inkBox bounds the
    // letters alone.
    std::vector<int> box = inkBox(s.getImage(), 80, 12);
    ASSERT_GE(box[0], 0) << "no ink";
    // Two 18 pt characters at 96 dpi: about 24 pixels each, cut at 12 rows.
    EXPECT_LT(box[0], 5);
    EXPECT_GT(box[2], 30);
    // The glyphs are taller than the 12-row strip, so their ink reaches the bottom row.
    EXPECT_EQ(box[3], 11);
    int white = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 80; ++x)
            if (s.getImage()->getA(x, y) == 255 && s.getImage()->getR(x, y) == 255)
                ++white;
    EXPECT_GT(white, 20) << "solid white letter strokes";
    EXPECT_EQ(s.getImage()->getA(79, 0), 0) << "transparent between and after the letters";

    // The timeline's label settings make a smaller, bolder text.
    zv_PixelSurface label;
    label.setTextLine(48, 1.0);
    ASSERT_TRUE(label.initFont(japaneseFont()));
    label.setFontSize(9);
    label.setEmbolden(32);
    label.setCharGap(1);
    label.setAntiAlias(true);
    label.setAlpha(0.0);
    label.drawText("3000", 0, 0, 0);
    std::vector<int> small = inkBox(label.getImage(), 48, 12);
    ASSERT_GE(small[0], 0);
    // The label's smaller font size must leave the bottom row clear and end before column 40.
    EXPECT_LT(small[3], 11) << "9 pt digits fit the 12-pixel strip";
    EXPECT_LT(small[2], 40);
}

// ---- On the screen, through the OpenGL engine ----

namespace {

// The window is 704 x 672, the surfaces' default screen size, so surface pixel coordinates match
// window pixels. SetUp runs the event loop for up to 300 x 0.01 s until the view reports a draw.
class OverlayScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        zv_UseGLRenderEngine();
        top = new Fl_Window(0, 0, 704, 672, "overlay");
        view = new zv_Window(0, 0, 704, 672, "ZV Window");
        top->end();
        // A grey of 0.5 reads back as 128 in the shots; blend mode lets overlay alpha mix with the
        // view below.
        scene.setBackgroundColor(0.5f, 0.5f, 0.5f);
        scene.setBlendMode(true);
        view->setScene(&scene);
        top->show();
        for (int i = 0; i < 300 && !view->getDrawStatus(); ++i)
            Fl::wait(0.01);
        ASSERT_TRUE(view->getDrawStatus());
    }
    void TearDown() override
    {
        // Overlays are objects local to each test, so they are removed from the scene before the
        // windows go. The render engine factory is reset so later tests do not inherit the GL
        // engine.
        scene.clearOverlayModel();
        delete top;
        Fl::check();
        zv_SetRenderEngineFactory(nullptr);
    }
    // A fresh frame read back.
    void snap()
    {
        // Reads the back buffer, so each call gives a fresh frame of the current scene.
        ASSERT_TRUE(view->snapImage(&shot, zv_SnapBack));
        ASSERT_EQ(shot.getWidth(), 704);
        ASSERT_EQ(shot.getHeight(), 672);
    }

    zv_Scene scene;
    Fl_Window* top = nullptr;
    zv_Window* view = nullptr;
    zv_Image shot;
};

} // namespace

TEST_F(OverlayScreenTest, SurfaceCoversExactlyItsPixels)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        zv_PixelSurface s;
        s.setPixelScale(scale);
        s.setRect(101, 50, 41, 30);
        s.fillColor(1, 0, 0, 1);
        scene.addOverlayModel(&s);
        snap();
        // At scale 2 the 41 x 30 surface covers 82 x 60 screen pixels; the probes test its four
        // corner pixels and one pixel beyond each side.
        int w = int(41 * scale), h = int(30 * scale);
        struct Probe
        {
            int x, y;
            bool inside;
        } probes[] = {
            {101, 50, true},         {101 + w - 1, 50, true},
            {101, 50 + h - 1, true}, {101 + w - 1, 50 + h - 1, true},
            {100, 50, false},        {101 + w, 60, false},
            {110, 49, false},        {110, 50 + h, false},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            if (p.inside)
                EXPECT_EQ(rgba(&shot, p.x, p.y), (std::vector<int>{255, 0, 0, 255}));
            else
                EXPECT_EQ(rgba(&shot, p.x, p.y), (std::vector<int>{128, 128, 128, 255}));
        }
        // Removed before s goes out of scope at the end of the iteration, since the scene holds a
        // pointer to it.
        scene.removeOverlayModel(&s);
    }
}

TEST_F(OverlayScreenTest, PicturePixelsKeepTheirPlaceAndAlphaBlends)
{
    zv_PixelSurface s;
    s.setRect(20, 30, 4, 2);
    // Blue at alpha 0.5 is stored as 127. The green corner is copied opaque with mode 2, and pixel
    // (3, 1) is copied with alpha 0.
    s.fillColor(0, 0, 1, 0.5);
    s.getImage(); // image pixel (0, 0) is the top-left corner
    zv_Image corner = solid(1, 1, 0, 255, 0, 255);
    s.drawImage(&corner, 0, 0, 2);
    zv_Image clear = solid(1, 1, 255, 255, 255, 0);
    s.drawImage(&clear, 3, 1, 2);
    scene.addOverlayModel(&s);
    snap();
    EXPECT_EQ(rgba(&shot, 20, 30), (std::vector<int>{0, 255, 0, 255}));
    // Half-transparent blue over grey 128: about (64, 64, 191).
    std::vector<int> mixed = rgba(&shot, 21, 30);
    EXPECT_NEAR(mixed[0], 64, 2);
    EXPECT_NEAR(mixed[1], 64, 2);
    EXPECT_NEAR(mixed[2], 191, 2);
    EXPECT_EQ(rgba(&shot, 23, 31), (std::vector<int>{128, 128, 128, 255})) << "alpha 0 leaves the view";
}

TEST_F(OverlayScreenTest, TextOnTheView)
{
    if (japaneseFont().empty())
        GTEST_SKIP() << "no Japanese font installed (fonts-ipafont-gothic)";
    zv_PixelSurface s;
    s.setTextLine(80, 1.0);
    ASSERT_TRUE(s.initFont(japaneseFont()));
    s.setAlpha(0.0);
    s.drawText("\x93\xfa\x96\x7b", 0, 0, 0);
    s.setPosition(200, 300);
    scene.addOverlayModel(&s);
    snap();
    // other counts pixels whose channels differ; only the first five are reported so a bad frame
    // does not flood the log.
    int white = 0, other = 0;
    for (int y = 300; y < 312; ++y)
        for (int x = 200; x < 280; ++x) {
            std::vector<int> p = rgba(&shot, x, y);
            bool isWhite = p[0] == 255 && p[1] == 255 && p[2] == 255;
            white += isWhite;
            // Everything else is the background or the anti-aliased edge: neutral grey.
            if (!(p[0] == p[1] && p[1] == p[2]) && other++ < 5)
                ADD_FAILURE() << x << "," << y << ": " << p[0] << " " << p[1] << " " << p[2];
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(other, 0);
    // (199, 305) is one column left of the strip, and (240, 312) is one row below its 12 rows.
    EXPECT_EQ(rgba(&shot, 199, 305), (std::vector<int>{128, 128, 128, 255}));
    EXPECT_EQ(rgba(&shot, 240, 312), (std::vector<int>{128, 128, 128, 255}));
}

TEST_F(OverlayScreenTest, OverlayMatrixIsThePlacementChainWithoutCamera)
{
    zv_OverlayModel parent, child;
    parent.glMoveTo(0.5, 0.25, 0);
    // The parent is turned a quarter turn about z, so the child's offset (0.1, 0, 0) lands 0.1
    // below the parent.
    parent.glAngle(0, 0, 3.14159265358979323846 / 2); // bank 90 degrees
    child.setParent(&parent, false);
    child.glMoveTo(0.1, 0, 0);
    child.setScale(2.0);
    // Makes the view's context current so the matrix calls below act on it.
    view->make_current();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Recognisable non-identity matrices are loaded first: a model-view translation of 0.5 rather
    // than 7.5 shows preDraw replaces it, and a projection translation of 3 after postDraw shows
    // the projection is restored.
    glTranslated(3, 3, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(7, 7, 7);
    child.preDraw();
    double mv[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    // Origin of the child: parent position + Rz(-90) (0.1, 0, 0) = (0.5, 0.15, 0).
    EXPECT_NEAR(mv[12], 0.5, 1e-6);
    EXPECT_NEAR(mv[13], 0.15, 1e-6);
    // Its x axis, scaled by 2 and turned by the bank.
    EXPECT_NEAR(mv[0], 0.0, 1e-6);
    EXPECT_NEAR(mv[1], -2.0, 1e-6);
    EXPECT_NEAR(proj[12], 0.0, 1e-12) << "identity projection while drawing";
    child.postDraw();
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    EXPECT_NEAR(proj[12], 3.0, 1e-12) << "projection restored";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(OverlayScreenTest, SnapshotModesOfAKnownScene)
{
    scene.setBackgroundColor(0.2f, 0.4f, 0.6f);
    zv_PixelSurface s;
    s.setRect(300, 200, 50, 40);
    s.fillColor(1, 1, 0, 1);
    scene.addOverlayModel(&s);
    for (int mode : {zv_SnapBack, zv_SnapScreen, zv_SnapFront}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        std::string path = tempPath("known_scene.bmp");
        // Each mode writes the same temporary file, which is read back and removed within the
        // iteration.
        ASSERT_TRUE(view->snapImage(path, zv_SnapBMP, mode));
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        fseek(f, 0, SEEK_END);
        // 704 * 672 pixels * 3 bytes = 1419264, plus a 54-byte header, gives 1419318; each
        // 2112-byte row is already a multiple of 4, so rows have no padding.
        EXPECT_EQ(ftell(f), 1419318L);
        fclose(f);
        zv_Image img;
        ASSERT_TRUE(img.readBMP(path));
        remove(path.c_str());
        ASSERT_EQ(img.getWidth(), 704);
        ASSERT_EQ(img.getHeight(), 672);
        // The background 0.2, 0.4, 0.6 reads back as (51, 102, 153), and the yellow surface covers
        // columns 300..349 and rows 200..239, checked at its corners and one pixel past them.
        EXPECT_EQ(rgba(&img, 0, 0), (std::vector<int>{51, 102, 153, 255}));
        EXPECT_EQ(rgba(&img, 703, 671), (std::vector<int>{51, 102, 153, 255}));
        EXPECT_EQ(rgba(&img, 300, 200), (std::vector<int>{255, 255, 0, 255}));
        EXPECT_EQ(rgba(&img, 349, 239), (std::vector<int>{255, 255, 0, 255}));
        EXPECT_EQ(rgba(&img, 350, 239), (std::vector<int>{51, 102, 153, 255}));
        EXPECT_EQ(rgba(&img, 349, 240), (std::vector<int>{51, 102, 153, 255}));
    }
}
