#pragma once
// zv_PixelSurface: a 2D RGBA picture over the 3D view in which one image pixel
// covers pixelScale x pixelScale window pixels (1 x 1 by default), shown as a
// rectangle texture on an overlay model, with operations to compose images and
// rendered text into it. The surface owns its image, rectangle texture,
// material and text image. All surfaces map onto one window size, the screen
// size (704 x 672 at first). Image pixel (0, 0) is the top-left corner; window
// positions count y downwards.

#include <string>

#include "zv_image.h"
#include "zv_material.h"
#include "zv_overlay_model.h"
#include "zv_text_image.h"
#include "zv_texture.h"

class zv_PixelSurface : public zv_OverlayModel
{
public:
    zv_PixelSurface();
    ~zv_PixelSurface() override;
    zv_PixelSurface(const zv_PixelSurface&) = delete;
    zv_PixelSurface& operator=(const zv_PixelSurface&) = delete;

    // The window size every surface maps onto; call updateScale on each
    // surface afterwards.
    static void setScreenSize(int width, int height);
    static int getScreenWidth();
    static int getScreenHeight();

    // Position and size in window pixels; -1 for w or h is the screen's. The
    // image is not resized.
    void setRect(int x, int y, int w, int h);
    // Texture size and placement from the size, pixel scale and screen size.
    void updateScale();
    // Places the top-left corner at window pixel (x, y).
    void setPosition(int x, int y);
    // Every pixel of the surface's area gets alpha (int)(a x 255).
    void setAlpha(double a);
    // The image made anew at the surface's size in one colour (0 to 1 each).
    void fillColor(double r, double g, double b, double a);
    // Takes the size from a PNG file; alpha above -1e-8 replaces the file's.
    // False, size and position kept, when the file cannot be read.
    bool loadImage(const std::string& fileName, double alpha);
    // A black one-line strip (12 pixels high) at (0, 0) with that alpha, the
    // old picture drawn back at its top-left corner; width -1 is the screen's.
    void setTextLine(int width, double alpha);
    // Composes the source at (x, y): modes 0 and 2 copy colours, others blend
    // by the source alpha; alpha written: 0 the source's at the destination
    // coordinates, 1 the destination's, 3 blended, 2 and others the source's.
    void drawImage(const zv_Image* source, int x, int y, int mode);
    // Renders Shift-JIS text with the text image and composes it at (x, y).
    // Reported through the message channel, nothing drawn, without a font.
    void drawText(const std::string& text, int x, int y, int mode);
    // Loads the font into the text image and applies the text settings (96
    // dpi, 18 pt, gaps 2 and 4, white on transparent, left, anti-aliased).
    // A failure shows an alert, once per font path for the whole run.
    bool initFont(const std::string& fontPath);

    // Text settings of the next drawText.
    void setFontSize(int points) { textImage.setFontSize(points); }
    // Outline emboldening in 1/64 pixel; values below 1 are ignored.
    void setEmbolden(int strength) { textImage.setEmbolden(strength); }
    // Pixels added after each character; negative values are ignored.
    void setCharGap(int pixels) { textImage.setCharGap(pixels); }
    void setAntiAlias(bool on) { textImage.setAntiAlias(on); }

    // The overlay depth (z) of the surface, 0 at first; applies at the next
    // setPosition or updateScale.
    void setDepth(double z) { depth = z; }
    double getDepth() const { return depth; }
    // Window pixels per image pixel along each side, 1 at first; values of
    // 1e-8 or less are ignored. Applies at the next updateScale.
    void setPixelScale(double scale);
    double getPixelScale() const { return pixelScale; }

    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The rectangle's size in overlay units.
    double getTextureWidth() const { return textureWidth; }
    double getTextureHeight() const { return textureHeight; }
    const zv_Image* getImage() const { return &image; }
    const std::string& getFontPath() const { return fontPath; }
    bool isFontReady() const { return fontReady; }

    // Where font failures are shown (an FLTK alert by default); null restores it.
    static void setAlertHandler(void (*handler)(const char* message));

private:
    zv_Image image;
    zv_RectTexture texture;
    zv_Material material;
    int x = 0, y = 0;
    int width = 64, height = 64;
    double textureWidth = 0.0, textureHeight = 0.0;
    std::string fontPath;
    bool fontReady = false;
    zv_TextImage textImage;
    double depth = 0.0;
    double pixelScale = 1.0;
};
