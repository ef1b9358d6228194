/*
 * Implements zv_Image, an RGBA picture held bottom-up in a zero-padded power-of-two buffer,
 * together with size checks, header probing for BMP, PNG and JPEG files, and pixel transfer
 * between images. Each path that empties or replaces the buffer goes through init, which calls the
 * registered release hook. Pixel writes call updateAll, so the whole image is flagged, and every
 * pixel accessor checks isInside before converting through pixelIndex.
 */
#include "zv_image.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zv_image_codec.h"

namespace {

zv_ImageReleaseHook releaseHook = nullptr;

const int maxSide = 131072;

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Float channel to byte, truncating: 1.0 gives 255, 0.5 gives 127.
int colorToByte(float c)
{
    // The 1e-8 lifts products lying just below a whole number before truncation; 1.0 gives 255 and
    // 0.5 gives 127.
    return int((double(c) + 1e-8) * 255.0);
}

} // namespace

void zv_SetImageReleaseHook(zv_ImageReleaseHook hook)
{
    releaseHook = hook;
}

bool zv_ImageSizeAllowed(long long width, long long height)
{
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return false;
    // The test is on the padded buffer, not on the picture: 16384 x 16384 pads to 2^30 bytes and
    // passes, while 20000 x 20000 pads to 32768 x 32768, 2^32 bytes, and fails.
    const size_t bytes = size_t(zv_Image::getPowerOfTwoSize(0, int(width))) *
                         size_t(zv_Image::getPowerOfTwoSize(0, int(height))) * 4;
    return bytes <= size_t(INT_MAX);
}

bool zv_ImageFileSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= zv_MaxImageFileSide && height <= zv_MaxImageFileSide;
}

void zv_ImageTakeOver(zv_Image& target, zv_Image& source)
{
    if (&target == &source)
        return;
    // The target is emptied first, so its hook call happens and its buffer is freed; after the
    // swap the source holds that empty vector, and source.init then resets its sizes.
    target.init();
    target.size = source.size;
    target.bufferSize = source.bufferSize;
    target.pixels.swap(source.pixels);
    target.updateAll();
    source.init();
}

bool zv_ImageFileSize(const std::string& fileName, int* width, int* height)
{
    FILE* f = fopen(fileName.c_str(), "rb");
    if (!f)
        return false;
    unsigned char h[26];
    const size_t n = fread(h, 1, sizeof h, f);
    bool ok = false;
    if (n >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
        // IHDR comes first: big-endian width and height at bytes 16 and 20.
        auto be = [&h](int at) {
            // The first byte is shifted as long long so that values at or above 0x80 do not
            // overflow int; results up to 2^32 - 1 are clamped to INT_MAX below.
            return (long long)h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3];
        };
        *width = int(be(16) > INT_MAX ? INT_MAX : be(16));
        *height = int(be(20) > INT_MAX ? INT_MAX : be(20));
        ok = true;
    } else if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
        auto le = [&h](int at) {
            return int32_t(uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 |
                           uint32_t(h[at + 3]) << 24);
        };
        *width = le(18);
        // A negative BMP height means the rows are stored top first, so its magnitude is the
        // height; INT32_MIN cannot be negated in int32 and becomes INT_MAX.
        const int32_t rows = le(22);
        *height = rows == INT32_MIN ? INT_MAX : (rows < 0 ? -rows : rows);
        ok = true;
    } else if (n >= 2 && h[0] == 0xFF && h[1] == 0xD8) {
        rewind(f);
        ok = zv_JPEGFileSize(f, width, height);
    }
    fclose(f);
    return ok;
}

unsigned char* zv_ImageRow(zv_Image& image, int y)
{
    // Row y lies height - 1 - y buffer rows into the bottom-up buffer, with the buffer width, not
    // the image width, as the stride.
    return image.getPixelBuffer() + size_t(image.getHeight() - 1 - y) * size_t(image.getBufferSize()->w) * 4;
}

const unsigned char* zv_ImageRow(const zv_Image& image, int y)
{
    return image.getPixelBuffer() + size_t(image.getHeight() - 1 - y) * size_t(image.getBufferSize()->w) * 4;
}

zv_Image::zv_Image(int width, int height) : zv_BaseObject(zv_OT_Image)
{
    create(width, height, true);
}

zv_Image::zv_Image(const zv_Image& other) : zv_BaseObject(zv_OT_Image)
{
    assign(other);
}

zv_Image& zv_Image::operator=(const zv_Image& other)
{
    assign(other);
    return *this;
}

zv_Image::~zv_Image()
{
    init();
}

void zv_Image::assign(const zv_Image& source)
{
    if (&source == this)
        return;
    // init runs before the empty check, so the hook is called even when nothing is copied.
    init();
    if (source.pixels.empty())
        return;
    create(source.size.w, source.size.h, true);
    // Equal sizes give equal buffer sizes, so the source vector, padding included, replaces the
    // fresh one whole.
    pixels = source.pixels;
}

void zv_Image::create(int width, int height, bool clear)
{
    init();
    if (!zv_ImageSizeAllowed(width, height))
        return;
    size.set(width, height);
    bufferSize.set(getPowerOfTwoSize(0, width), getPowerOfTwoSize(0, height));
    pixels.assign(size_t(bufferSize.w) * size_t(bufferSize.h) * 4, 0);
    if (clear)
        updateAll();
}

void zv_Image::init()
{
    size.set(0, 0);
    bufferSize.set(0, 0);
    // Swapping with a temporary frees the capacity too, where clear() would keep the allocation.
    std::vector<unsigned char>().swap(pixels);
    updateAll();
    if (releaseHook)
        releaseHook(this);
}

void zv_Image::setUpdateFlag(bool flag)
{
    updateFlag = flag;
    if (flag)
        updateRect.set(-1, -1, -1, -1);
    else
        updateRect.set(0, 0, 0, 0);
}

void zv_Image::setUpdateRect(int x, int y, int w, int h)
{
    updateRect.set(x, y, w, h);
    updateFlag = true;
}

void zv_Image::updateAll()
{
    setUpdateFlag(true);
}

void zv_Image::clearUpdate()
{
    setUpdateFlag(false);
}

bool zv_Image::isInside(int x, int y) const
{
    return !pixels.empty() && x >= 0 && y >= 0 && x < size.w && y < size.h;
}

size_t zv_Image::pixelIndex(int x, int y) const
{
    // In a 4 x 3 image with a 64-wide buffer, (1, 0) is buffer row 2, so it starts at (2 * 64 + 1)
    // * 4 = 516.
    return (size_t(size.h - 1 - y) * size_t(bufferSize.w) + size_t(x)) * 4;
}

int zv_Image::getChannel(int x, int y, int channel) const
{
    if (!isInside(x, y))
        return -1;
    return pixels[pixelIndex(x, y) + channel];
}

bool zv_Image::setChannel(int x, int y, int channel, int value)
{
    if (!isInside(x, y))
        return false;
    pixels[pixelIndex(x, y) + channel] = (unsigned char)clampByte(value);
    // A single-pixel write still flags the whole image, not just the pixel.
    updateAll();
    return true;
}

int zv_Image::getR(int x, int y) const
{
    return getChannel(x, y, 0);
}

int zv_Image::getG(int x, int y) const
{
    return getChannel(x, y, 1);
}

int zv_Image::getB(int x, int y) const
{
    return getChannel(x, y, 2);
}

int zv_Image::getA(int x, int y) const
{
    return getChannel(x, y, 3);
}

zv_Color zv_Image::getColor(int x, int y) const
{
    zv_Color c;
    if (!isInside(x, y)) {
        c.init();
        return c;
    }
    const unsigned char* p = &pixels[pixelIndex(x, y)];
    c.init(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    return c;
}

bool zv_Image::setRGBA(int x, int y, int r, int g, int b, int a)
{
    if (!isInside(x, y))
        return false;
    unsigned char* p = &pixels[pixelIndex(x, y)];
    p[0] = (unsigned char)clampByte(r);
    p[1] = (unsigned char)clampByte(g);
    p[2] = (unsigned char)clampByte(b);
    p[3] = (unsigned char)clampByte(a);
    updateAll();
    return true;
}

bool zv_Image::setRGB(int x, int y, int r, int g, int b)
{
    return setRGBA(x, y, r, g, b, 255);
}

bool zv_Image::setR(int x, int y, int value)
{
    return setChannel(x, y, 0, value);
}

bool zv_Image::setG(int x, int y, int value)
{
    return setChannel(x, y, 1, value);
}

bool zv_Image::setB(int x, int y, int value)
{
    return setChannel(x, y, 2, value);
}

bool zv_Image::setA(int x, int y, int value)
{
    return setChannel(x, y, 3, value);
}

bool zv_Image::setColor(int x, int y, const zv_Color& color)
{
    return setRGBA(x, y, colorToByte(color.getR()), colorToByte(color.getG()), colorToByte(color.getB()),
                   colorToByte(color.getA()));
}

void zv_Image::fillColor(int r, int g, int b, int a)
{
    // clampByte changes a value only when it lies outside 0..255, so any such value rejects the
    // whole fill.
    if (r != clampByte(r) || g != clampByte(g) || b != clampByte(b) || a != clampByte(a))
        return;
    const unsigned char px[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a};
    for (size_t i = 0; i < pixels.size(); i += 4)
        memcpy(&pixels[i], px, 4);
    updateAll();
}

void zv_Image::fillColor(const zv_Color& color)
{
    fillColor(colorToByte(color.getR()), colorToByte(color.getG()), colorToByte(color.getB()),
              colorToByte(color.getA()));
}

bool zv_Image::copyRegion(const zv_Image* source, int x, int y, int w, int h)
{
    // Copying from this image is refused, because create below would empty the very pixels to be
    // read.
    if (!source || source == this || x < 0 || y < 0 || w < 1 || h < 1)
        return false;
    // The sums are taken in long long, so x + w cannot overflow int.
    if ((long long)x + w > source->size.w || (long long)y + h > source->size.h)
        return false;
    create(w, h, true);
    if (pixels.empty())
        return false;
    for (int i = 0; i < h; ++i)
        memcpy(&pixels[pixelIndex(0, i)], &source->pixels[source->pixelIndex(x, y + i)], size_t(w) * 4);
    return true;
}

void zv_Image::putImage(const zv_Image* source, int x, int y)
{
    if (!source || x < 0 || y < 0)
        return;
    const int w = source->size.w, h = source->size.h;
    if ((long long)x + w > size.w || (long long)y + h > size.h)
        return;
    // memmove: the source may be this image.
    for (int i = 0; i < h; ++i)
        memmove(&pixels[pixelIndex(x, y + i)], &source->pixels[source->pixelIndex(0, i)], size_t(w) * 4);
    updateAll();
}

int zv_Image::getPowerOfTwoSize(int mode, int size)
{
    if (mode == 0) {
        int side = 64;
        // Doubles from 64 until the side reaches size, stopping once it passes 65536: 100 gives
        // 128, 64 or less gives 64, and anything above 65536 gives 131072.
        while (side < size) {
            side *= 2;
            if (side > 65536)
                break;
        }
        return side;
    }
    if (mode == 1) {
        int side = 64;
        // Doubles while the doubled side still fits in size: 200 gives 128, anything below 128
        // gives 64, and the result is at most 131072.
        while (side <= 65536 && (long long)side * 2 <= size)
            side *= 2;
        return side;
    }
    if (mode >= 2 && mode <= 12)
        return 64 << (mode - 2);
    return 0;
}
