// PNG reading and writing through libpng. Read: 8-bit RGB, RGBA, grey and
// palette, and 1-bit grey; anything else fails. Written: 8-bit RGB or RGBA.
// A header whose rows need more bytes than deflate can make of the rest of the
// file, or a side above zv_MaxImageFileSide, is refused before anything is
// allocated, and a read that fails after the image was created leaves it empty.
// libpng writes each decoded row straight into the image's own buffer, which
// then turns into RGBA in place: a read takes the picture's buffer, one row
// pointer per row and libpng's own row buffers.
//
// libpng reports errors by longjmp back to the setjmp of the decode and
// encode functions below, so those functions hold no C++ objects that need
// destruction; everything to clean up lives in a plain state struct.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zv_image.h"
#include "zv_image_codec.h"
#include "zv_platform_file.h"

namespace {

void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct PngReadState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    const unsigned char* data = nullptr;
    size_t length = 0;
    size_t position = 0;
    png_bytepp rows = nullptr;
    zv_Image* created = nullptr; // the image, once this read has created it
};

// Deflate turns each input byte into at most about 1032 output bytes.
constexpr unsigned long long kMaxInflateRatio = 1032;

// The bytes of the input not yet read.
unsigned long long remainingBytes(PngReadState* st)
{
    if (!st->file)
        return st->length - st->position;
    const long here = ftell(st->file);
    if (here < 0 || fseek(st->file, 0, SEEK_END) != 0)
        return ~0ull; // not seekable: no limit
    const long end = ftell(st->file);
    fseek(st->file, here, SEEK_SET);
    return end > here ? static_cast<unsigned long long>(end - here) : 0;
}

void readFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    PngReadState* st = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (n > st->length - st->position)
        png_error(png, "PNG data ends early");
    memcpy(out, st->data + st->position, n);
    st->position += n;
}

void freeReadState(PngReadState* st)
{
    free(st->rows);
    st->rows = nullptr;
    png_destroy_read_struct(&st->png, st->info ? &st->info : nullptr, nullptr);
}

// A failure: frees everything, including the pixels of an image this read created.
int failRead(PngReadState* st, int code)
{
    freeReadState(st);
    if (st->created)
        st->created->init();
    st->created = nullptr;
    return code;
}

bool supportedKind(int colorType, int depth)
{
    if (depth == 8)
        return colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
               colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE;
    return depth == 1 && colorType == PNG_COLOR_TYPE_GRAY;
}

// Turns the decoded PNG rows, which lie at the start of each image row, into RGBA in place.
// Each pixel is written at or beyond where its PNG bytes were, so the rows are walked from
// their right end.
void convertRows(zv_Image& image, PngReadState* st, int colorType, int depth)
{
    png_color palette[256];
    memset(palette, 0, sizeof palette); // indices beyond the palette read black
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp plte = nullptr;
        int count = 0;
        if (png_get_PLTE(st->png, st->info, &plte, &count) && plte)
            memcpy(palette, plte, sizeof(png_color) * size_t(count < 256 ? count : 256));
    }
    const int w = image.getWidth(), h = image.getHeight();
    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        image.updateAll();
        return;
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* row = zv_ImageRow(image, y);
        for (int x = w - 1; x >= 0; --x) {
            unsigned char* out = row + size_t(x) * 4;
            unsigned char r, g, b;
            if (colorType == PNG_COLOR_TYPE_RGB) {
                const unsigned char* in = row + size_t(x) * 3;
                r = in[0];
                g = in[1];
                b = in[2];
            } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
                const png_color& c = palette[row[x]];
                r = c.red;
                g = c.green;
                b = c.blue;
            } else {
                r = g = b = depth == 8 ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0);
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = 255;
        }
    }
    image.updateAll();
}

int decodePNG(zv_Image& image, PngReadState* st)
{
    st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!st->png)
        return zv_ImageRead_BadData;
    st->info = png_create_info_struct(st->png);
    if (!st->info) {
        freeReadState(st);
        return zv_ImageRead_BadData;
    }
    if (setjmp(png_jmpbuf(st->png)))
        return failRead(st, zv_ImageRead_BadData);

    if (st->file) {
        png_init_io(st->png, st->file);
        png_set_sig_bytes(st->png, 4);
    } else {
        png_set_read_fn(st->png, st, readFromMemory);
    }
    png_read_info(st->png, st->info);

    const int depth = png_get_bit_depth(st->png, st->info);
    const int colorType = png_get_color_type(st->png, st->info);
    if (depth == 16) {
        freeReadState(st);
        return zv_ImageRead_BadData;
    }
    const png_uint_32 w = png_get_image_width(st->png, st->info);
    const png_uint_32 h = png_get_image_height(st->png, st->info);
    const size_t rowBytes = png_get_rowbytes(st->png, st->info);
    // Each row is stored with a filter byte in front.
    const unsigned long long raw = (static_cast<unsigned long long>(rowBytes) + 1) * h;
    const unsigned long long remaining = remainingBytes(st);
    if ((remaining != ~0ull && raw / kMaxInflateRatio > remaining) || !zv_ImageFileSizeAllowed(w, h)) {
        freeReadState(st);
        return zv_ImageRead_BadData;
    }
    image.create(int(w > 0x7fffffff ? 0 : w), int(h > 0x7fffffff ? 0 : h), true);
    if (image.getWidth() == 0)
        return failRead(st, zv_ImageRead_BadData);
    st->created = &image;
    if (!supportedKind(colorType, depth))
        return failRead(st, zv_ImageRead_BadData);

    // Every supported row fits the image row it goes to: at most 4 bytes a pixel.
    if (rowBytes > size_t(image.getBufferSize()->w) * 4)
        return failRead(st, zv_ImageRead_BadData);
    st->rows = static_cast<png_bytepp>(malloc(sizeof(png_bytep) * h));
    if (!st->rows)
        return failRead(st, zv_ImageRead_NoMemory);
    for (png_uint_32 y = 0; y < h; ++y)
        st->rows[y] = zv_ImageRow(image, int(y));

    png_read_image(st->png, st->rows);
    png_read_end(st->png, nullptr);
    convertRows(image, st, colorType, depth);
    freeReadState(st);
    return zv_ImageRead_OK;
}

struct PngWriteState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep block = nullptr;
    png_bytepp rows = nullptr;
};

void freeWriteState(PngWriteState* st)
{
    free(st->rows);
    free(st->block);
    st->rows = nullptr;
    st->block = nullptr;
    png_destroy_write_struct(&st->png, st->info ? &st->info : nullptr);
}

bool encodePNG(const zv_Image& image, FILE* file, bool alpha, PngWriteState* st)
{
    st->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!st->png)
        return false;
    st->info = png_create_info_struct(st->png);
    if (!st->info) {
        freeWriteState(st);
        return false;
    }
    if (setjmp(png_jmpbuf(st->png))) {
        freeWriteState(st);
        return false;
    }

    const int w = image.getWidth(), h = image.getHeight();
    png_init_io(st->png, file);
    png_set_IHDR(st->png, st->info, png_uint_32(w), png_uint_32(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(st->png, st->info);

    const size_t rowBytes = png_get_rowbytes(st->png, st->info);
    st->rows = static_cast<png_bytepp>(malloc(sizeof(png_bytep) * size_t(h)));
    st->block = static_cast<png_bytep>(malloc(rowBytes * size_t(h)));
    if (!st->rows || !st->block) {
        freeWriteState(st);
        return false;
    }
    const size_t channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        png_bytep out = st->block + rowBytes * size_t(y);
        st->rows[y] = out;
        const unsigned char* in = zv_ImageRow(image, y);
        for (int x = 0; x < w; ++x)
            memcpy(out + size_t(x) * channels, in + size_t(x) * 4, channels);
    }
    png_write_image(st->png, st->rows);
    png_write_end(st->png, nullptr);
    freeWriteState(st);
    return true;
}

} // namespace

int zv_ReadPNGFile(zv_Image& image, const std::string& fileName)
{
    FILE* f = zv_OpenRegularFile(fileName, "rb");
    if (!f)
        return zv_ImageRead_CannotOpen;
    png_byte sig[4];
    if (fread(sig, 1, 4, f) != 4 || png_sig_cmp(sig, 0, 4) != 0) {
        fclose(f);
        return zv_ImageRead_BadData;
    }
    PngReadState st{};
    st.file = f;
    const int result = decodePNG(image, &st);
    fclose(f);
    return result;
}

int zv_ReadPNGMemory(zv_Image& image, const unsigned char* data, size_t length)
{
    if (!data)
        return zv_ImageRead_CannotOpen;
    if (length < 4 || png_sig_cmp(data, 0, 4) != 0)
        return zv_ImageRead_BadData;
    PngReadState st{};
    st.data = data;
    st.length = length;
    return decodePNG(image, &st);
}

bool zv_Image::readPNG(const std::string& fileName)
{
    return zv_ReadPNGFile(*this, fileName) == zv_ImageRead_OK;
}

bool zv_Image::readPNGData(const unsigned char* data, size_t length)
{
    return zv_ReadPNGMemory(*this, data, length) == zv_ImageRead_OK;
}

bool zv_Image::writePNG(const std::string& fileName, bool alpha) const
{
    if (pixels.empty())
        return false;
    FILE* f = fopen(fileName.c_str(), "wb");
    if (!f)
        return false;
    PngWriteState st{};
    bool ok = encodePNG(*this, f, alpha, &st);
    if (fclose(f) != 0)
        ok = false;
    return ok;
}
