#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zv_color.h"
#include "zv_object.h"
#include "zv_rect.h"

class zv_Image;

// Called whenever an image is emptied (cleared, resized or destroyed), so the
// renderer can delete the texture it made from it. The texture drawer
// registers it; without one nothing is called.
using zv_ImageReleaseHook = void (*)(zv_Image* image);
void zv_SetImageReleaseHook(zv_ImageReleaseHook hook);

// The largest width and height the file readers accept: a larger picture is no texture on
// most graphics hardware, so BMP, PNG and JPEG files beyond it are refused.
constexpr int zv_MaxImageFileSide = 8192;
// The width and height a BMP, PNG or JPEG file declares (recognised by its first bytes),
// without reading its pixels; false when the file cannot be opened or its header not read.
bool zv_ImageFileSize(const std::string& fileName, int* width, int* height);

// An RGBA picture, 8 bits per channel, in a buffer whose sides are powers of
// two (at least 64) so the whole buffer can be one texture. The buffer is
// stored bottom-up: pixel (x, y), y downward from the top row, starts at byte
// ((height - 1 - y) * buffer width + x) * 4. The image owns its pixels; the
// renderer owns the texture named by the texture ID.
// Sides above 131072 and buffers above 2^30 bytes are refused (the image
// stays empty). Nothing here reports through the error channel.
class zv_Image : public zv_BaseObject
{
public:
    // 0 or less on either side gives an empty image.
    explicit zv_Image(int width = 0, int height = 0);
    zv_Image(const zv_Image& other);
    zv_Image& operator=(const zv_Image& other);
    ~zv_Image();

    // Copies the source's size and whole buffer; never the texture ID.
    void assign(const zv_Image& source);
    // Makes an empty image of width x height (zero bytes). With clear the
    // whole image is flagged as updated.
    void create(int width, int height, bool clear);
    // Empties the image and asks the renderer to release its texture.
    void init();

    int getWidth() const { return size.w; }
    int getHeight() const { return size.h; }
    const zv_Dimension* getImageSize() const { return &size; }
    const zv_Dimension* getBufferSize() const { return &bufferSize; }
    // Null while the image is empty. Set the update flag after writing.
    unsigned char* getPixelBuffer() { return pixels.empty() ? nullptr : pixels.data(); }
    const unsigned char* getPixelBuffer() const { return pixels.empty() ? nullptr : pixels.data(); }

    int getTextureID() const { return textureID; }
    void setTextureID(int id) { textureID = id; }

    // The update rectangle is all -1 for the whole image, all 0 when clear.
    bool getUpdateFlag() const { return updateFlag; }
    zv_Rect getUpdateRect() const { return updateRect; }
    void setUpdateFlag(bool flag);
    void setUpdateRect(int x, int y, int w, int h);
    void updateAll();
    void clearUpdate();

    bool isInside(int x, int y) const;

    // Channel bytes 0..255; -1 outside the image.
    int getR(int x, int y) const;
    int getG(int x, int y) const;
    int getB(int x, int y) const;
    int getA(int x, int y) const;
    // Channels divided by 255; (0, 0, 0, 1) outside.
    zv_Color getColor(int x, int y) const;

    // Values are clamped to 0..255; false and nothing stored outside.
    bool setRGBA(int x, int y, int r, int g, int b, int a);
    bool setRGB(int x, int y, int r, int g, int b);
    bool setR(int x, int y, int value);
    bool setG(int x, int y, int value);
    bool setB(int x, int y, int value);
    bool setA(int x, int y, int value);
    bool setColor(int x, int y, const zv_Color& color);

    // Fills the whole buffer, spare margin included; ignored when a value is
    // outside 0..255.
    void fillColor(int r, int g, int b, int a);
    void fillColor(const zv_Color& color);

    // Makes this image a w x h copy of that rectangle of the source; false and
    // unchanged when the rectangle leaves the source or source is this image.
    bool copyRegion(const zv_Image* source, int x, int y, int w, int h);
    // Copies the whole source with its top-left pixel at (x, y); ignored when
    // it does not fit.
    void putImage(const zv_Image* source, int x, int y);

    // Mode 0: the buffer side create chooses for size; 1: the largest power of
    // two from 64 not above size; 2..12: 64 .. 65536; otherwise 0.
    static int getPowerOfTwoSize(int mode, int size);

    // File reading and writing. Readers return true on success; the image is
    // created at the file's size. Pictures with a side above zv_MaxImageFileSide
    // are refused; a read takes the picture's buffer and about a row beside it. An empty BMP file name, a
    // null BMP buffer or a BMP of width or height 0 gives an empty image and true. The memory readers take
    // the buffer's length and fail on a buffer that ends before the data does.
    bool readBMP(const std::string& fileName);
    bool readBMPData(const unsigned char* data, size_t length);
    bool readPNG(const std::string& fileName);
    bool readPNGData(const unsigned char* data, size_t length);
    // Any JPEG the decoder can give as RGB; the image is untouched on failure.
    bool readJPG(const std::string& fileName);

    // 24-bit, or 32-bit with the fourth byte 255 - alpha. False for an empty
    // image (no file is made) or when the file cannot be written.
    bool writeBMP(const std::string& fileName, bool alpha) const;
    // RGBA (colour type 6) with alpha, else RGB, 8 bits per channel.
    bool writePNG(const std::string& fileName, bool alpha) const;
    // Baseline RGB JPEG; quality is clamped to 0..100.
    bool writeJPG(const std::string& fileName, int quality) const;

private:
    friend void zv_ImageTakeOver(zv_Image& target, zv_Image& source);
    size_t pixelIndex(int x, int y) const;
    int getChannel(int x, int y, int channel) const;
    bool setChannel(int x, int y, int channel, int value);

    zv_Dimension size;
    zv_Dimension bufferSize;
    std::vector<unsigned char> pixels;
    int textureID = 0;
    bool updateFlag = true;
    zv_Rect updateRect{-1, -1, -1, -1};
};
