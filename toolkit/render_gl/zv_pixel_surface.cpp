/*
 * Keeps an RGBA image as the texture of the surface's own texture shape. The surface is sized and
 * moved so that a width x height pixel rectangle, times the pixel scale, maps onto the 2-unit span
 * of a process-wide screen size. Fills, image blending and text drawing write into that image.
 * Text is drawn through a separate text image, which needs a font from initFont first. A failed
 * font load alerts once per path through a replaceable handler.
 */
#include "zv_pixel_surface.h"

#include <FL/fl_ask.H>

#include <set>

#include "zv_error.h"
#include "zv_unistr.h"

namespace {

// Shared by every surface until setScreenSize changes it.
int screenWidth = 704;
int screenHeight = 672;

void showAlert(const char* message)
{
    fl_alert("%s", message);
}

void (*alertHandler)(const char*) = showAlert;

// Font paths whose failure was shown already.
std::set<std::string>& reportedFonts()
{
    static std::set<std::string> paths;
    return paths;
}

} // namespace

zv_PixelSurface::zv_PixelSurface()
{
    image.create(64, 64, true);
    updateScale();
    material.setAlpha(1.0);
    material.setShininess(0.0);
    material.setAmbient(1.0, 1.0, 1.0);
    material.setDiffuse(1.0, 1.0, 1.0);
    material.setEmission(1.0, 1.0, 1.0);
    material.setSpecular(1.0, 1.0, 1.0);
    // Walks the width and height members, not the image's own size.
    setAlpha(1.0);
    texture.setImage(&image);
    texture.setTextureMode(0);
    texture.setTextureQuality(0);
    setShape(&texture);
    setMaterial(material);
}

zv_PixelSurface::~zv_PixelSurface()
{
    image.init();
    textImage.init();
}

void zv_PixelSurface::setScreenSize(int w, int h)
{
    screenWidth = w;
    screenHeight = h;
}

int zv_PixelSurface::getScreenWidth()
{
    return screenWidth;
}

int zv_PixelSurface::getScreenHeight()
{
    return screenHeight;
}

void zv_PixelSurface::setRect(int px, int py, int w, int h)
{
    x = px;
    y = py;
    // -1 means the full screen size.
    width = w == -1 ? screenWidth : w;
    height = h == -1 ? screenHeight : h;
    updateScale();
}

void zv_PixelSurface::setPixelScale(double scale)
{
    // Values at or below 1e-8 are ignored, so the scale stays positive.
    if (scale > 1e-8)
        pixelScale = scale;
}

void zv_PixelSurface::updateScale()
{
    // Pixels become view units: width 352 at scale 1 on a 704-wide screen gives 1.0, half the
    // span.
    textureWidth = width * pixelScale * 2.0 / screenWidth;
    textureHeight = height * pixelScale * 2.0 / screenHeight;
    texture.setTextureSize(textureWidth, textureHeight);
    setPosition(x, y);
}

void zv_PixelSurface::setPosition(int px, int py)
{
    x = px;
    y = py;
    // The rectangle's centre on the centre of its window area.
    double cx = x + width * pixelScale / 2.0;
    double cy = y + height * pixelScale / 2.0;
    // x = 0 and width 352 on a 704-wide screen give cx 176 and (176 - 352) x 2 / 704 = -0.5. y is
    // negated because window rows grow downward.
    glMoveTo((cx - screenWidth / 2.0) * 2.0 / screenWidth, -(cy - screenHeight / 2.0) * 2.0 / screenHeight,
             depth);
}

void zv_PixelSurface::setAlpha(double a)
{
    // 0.5 truncates to 127.
    int value = int(a * 255);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            image.setA(i, j, value);
}

void zv_PixelSurface::fillColor(double r, double g, double b, double a)
{
    // Recreating at the current size discards the earlier contents.
    image.create(width, height, true);
    int rv = int(r * 255), gv = int(g * 255), bv = int(b * 255), av = int(a * 255);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            image.setRGBA(i, j, rv, gv, bv, av);
}

bool zv_PixelSurface::loadImage(const std::string& fileName, double alpha)
{
    if (!image.readPNG(fileName))
        return false;
    width = image.getWidth();
    height = image.getHeight();
    updateScale();
    // A negative alpha keeps the PNG's own alpha.
    if (alpha > -1e-8)
        setAlpha(alpha);
    return true;
}

void zv_PixelSurface::setTextLine(int w, double alpha)
{
    zv_Image old(image);
    x = y = 0;
    width = w == -1 ? screenWidth : w;
    height = 12;
    updateScale();
    fillColor(0.0, 0.0, 0.0, alpha);
    // The old image is copied back at the top left with mode 2, colour and alpha unchanged, over a
    // black 12-pixel strip.
    drawImage(&old, 0, 0, 2);
}

void zv_PixelSurface::drawImage(const zv_Image* source, int px, int py, int mode)
{
    if (!source)
        return;
    int sw = source->getWidth(), sh = source->getHeight();
    for (int i = 0; i < sh; ++i) {
        int dy = py + i;
        // Rows and columns past the far edge end the loop, since later ones are larger still;
        // negative ones are skipped.
        if (dy >= height)
            break;
        if (dy < 0)
            continue;
        for (int j = 0; j < sw; ++j) {
            int dx = px + j;
            if (dx >= width)
                break;
            if (dx < 0)
                continue;
            int a = source->getA(j, i);
            double alpha = a / 255.0;
            int r = source->getR(j, i), g = source->getG(j, i), b = source->getB(j, i);
            // Modes 1 and 3 blend a non-opaque source with the destination: a = 128 with r = 200
            // over 0 gives about 100. Modes 0 and 2 copy.
            if (mode != 0 && mode != 2 && a != 255) {
                r = int(r * alpha + image.getR(dx, dy) * (1.0 - alpha));
                g = int(g * alpha + image.getG(dx, dy) * (1.0 - alpha));
                b = int(b * alpha + image.getB(dx, dy) * (1.0 - alpha));
            }
            int outAlpha;
            switch (mode) {
            case 0: {
                // The source's alpha at the destination's coordinates.
                int sa = source->getA(dx, dy);
                outAlpha = sa < 0 ? 0 : sa;
                break;
            }
            case 1:
                outAlpha = image.getA(dx, dy);
                break;
            case 3:
                outAlpha = int(a * alpha + image.getA(dx, dy) * (1.0 - alpha));
                break;
            default:
                outAlpha = a;
                break;
            }
            image.setRGBA(dx, dy, r, g, b, outAlpha);
        }
    }
}

void zv_PixelSurface::drawText(const std::string& text, int px, int py, int mode)
{
    if (!fontReady) {
        zv_Printf("pixel surface error : initFont() is not called.\n");
        return;
    }
    zv_UniStr unicode;
    unicode.convertStr(text, zv_CODE_SJIS);
    textImage.loadUniStr(&unicode);
    drawImage(&textImage, px, py, mode);
    // The text image is cleared after each draw.
    textImage.init();
}

bool zv_PixelSurface::initFont(const std::string& path)
{
    if (textImage.initFont(path)) {
        fontPath = path;
        fontReady = true;
    } else {
        fontPath.clear();
        fontReady = false;
        // One alert per font, not one per surface that asks for it.
        if (reportedFonts().insert(path).second)
            alertHandler(zv_StrPrintf("initFont(%s) failed.", path.c_str()).c_str());
    }
    // These settings are applied whether or not the font loaded.
    textImage.init();
    textImage.setResolution(96);
    textImage.setFontSize(18);
    textImage.setCharGap(2);
    textImage.setLineGap(4);
    textImage.setTextColor(1.0, 1.0, 1.0, 1.0);
    textImage.setBackgroundColor(0.0, 0.0, 0.0, 0.0);
    textImage.setAlignment(0);
    textImage.setAntiAlias(true);
    return fontReady;
}

void zv_PixelSurface::setAlertHandler(void (*handler)(const char*))
{
    // Null restores the fl_alert default.
    alertHandler = handler ? handler : showAlert;
}
