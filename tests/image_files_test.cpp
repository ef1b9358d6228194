/*
 * Tests the BMP, PNG and JPEG readers and writers of zv_Image against hand-built byte streams,
 * bundled fixture suites and reference decodes made directly with libpng and libjpeg. Small
 * builders put together BMP files field by field, PNG chunks with their CRCs, and JPEG streams
 * with patched frame sizes. The reference functions decode the same bytes so pixels can be
 * compared exactly or within a rounding margin. A marker image is loaded before failing reads to
 * show whether a failure leaves the image alone or empties it. Memory checks compare the process's
 * peak resident size before and after a read.
 */
#include "zv_image.h"
#include "zv_image_codec.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// ---------------------------------------------------------------- helpers

// A file in the case's temporary folder.
std::string tempPath(const std::string& name)
{
    // The name is appended with no separator, so this relies on gtest's TempDir ending in one.
    // Names are not made unique, so cases reuse and overwrite the same files.
    return testing::TempDir() + name;
}

// Returns the whole file as bytes. A file that cannot be opened gives an empty vector, so callers
// cannot tell a missing file from an empty one.
Bytes readFile(const std::string& path)
{
    Bytes out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    // Reads 64 KiB at a time into a stack buffer. A count of 0 ends the loop at end of file and on
    // a read error alike.
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

// Growth of the peak resident memory of this process while fn runs, in MiB.
template <class Fn> long peakGrowthMiB(Fn fn)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    fn();
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the peak so far, in kilobytes on Linux. The difference only counts memory that
    // fn pushes above the process's earlier peak, and dividing by 1024 gives whole MiB, rounded
    // down.
    return (after.ru_maxrss - before.ru_maxrss) / 1024;
}

void writeFile(const std::string& path, const Bytes& data)
{
    // ASSERT_TRUE in a void helper only returns from this helper on failure; the calling test
    // carries on with the file unwritten.
    ASSERT_TRUE(zv_test::writeFile(path, std::string(data.begin(), data.end())));
}

uint32_t le32(const Bytes& b, size_t at)
{
    // Little-endian 32-bit read at byte offset at, with no bound check, so the caller must keep at
    // + 3 inside b. The bytes 0x36, 0, 0, 0 give 54.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The image's pixels as RGBA rows, top row first.
Bytes rgbaOf(const zv_Image& img)
{
    // The output is width * height * 4 bytes in row-major order, each channel cut to a byte. A 2 x
    // 3 and a 3 x 2 image give the same length, so equal vectors mean equal pictures only when the
    // sizes are checked as well.
    Bytes out;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x) {
            out.push_back((unsigned char)img.getR(x, y));
            out.push_back((unsigned char)img.getG(x, y));
            out.push_back((unsigned char)img.getB(x, y));
            out.push_back((unsigned char)img.getA(x, y));
        }
    return out;
}

uint32_t crcOf(const zv_Image& img)
{
    const Bytes px = rgbaOf(img);
    // zlib CRC-32 starting from 0 over the RGBA rows, top row first, which is the form the fixture
    // tables store.
    return uint32_t(crc32(0, px.data(), uInt(px.size())));
}

// A w x h image with varied colours and alpha.
zv_Image pattern(int w, int h)
{
    // Every channel is masked to 0..255, and alpha varies too, so round trips that keep alpha are
    // checked on it. At (1, 2) the colour is 39, 113, 2, 69.
    zv_Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setRGBA(x, y, (x * 37 + y) & 255, (y * 53 + 7) & 255, (x * y) & 255, (x * 11 + y * 29) & 255);
    return img;
}

// A marker picture that failed reads must leave alone.
zv_Image marker()
{
    zv_Image img(3, 2);
    // Sets R, G, B and A of all six pixels to 1, 2, 3 and 4.
    img.fillColor(1, 2, 3, 4);
    return img;
}

bool isMarker(const zv_Image& img)
{
    // Checks the 3 x 2 size plus R at (2, 1) and A at (0, 0). That is enough to tell the marker
    // from an emptied image or one a read has replaced.
    return img.getWidth() == 3 && img.getHeight() == 2 && img.getR(2, 1) == 1 && img.getA(0, 0) == 4;
}

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> out;
    // Only regular files count, and directory_iterator throws if dir does not exist.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            out.push_back(e.path().string());
    // Sorted so tests visit fixtures in a stable order.
    std::sort(out.begin(), out.end());
    return out;
}

std::string fixture(const std::string& rel)
{
    // ZV_FIXTURES_DIR comes from the build; rel is joined to it with a single slash.
    return std::string(ZV_FIXTURES_DIR) + "/" + rel;
}

// ---------------------------------------------------------------- BMP builder

// A BMP written byte by byte from its parts; rows are given already padded.
struct BmpSpec
{
    int bits = 24;
    int32_t width = 1;
    int32_t height = 1;
    // Size of the info header that follows the 14-byte file header. 40 is the basic form, and
    // larger values are padded with 0xA5 junk before the palette.
    uint32_t infoSize = 40;
    uint32_t compression = 0;
    Bytes palette;    // blue, green, red, reserved per entry
    uint32_t gap = 0; // bytes between the palette and the pixels
    Bytes pixels;
    // When zero or more, this is written as the pixel-data offset instead of the computed one, so
    // tests can point it inside the header or past the end.
    long long offsetOverride = -1;
};

void put32(Bytes& b, size_t at, uint32_t v)
{
    // Little-endian store into bytes that must already exist in b.
    for (int i = 0; i < 4; ++i)
        b[at + i] = (unsigned char)(v >> (8 * i));
}

Bytes buildBMP(const BmpSpec& s)
{
    // The offset follows the parts in order: 14-byte file header, info header, palette, gap. For
    // infoSize 40, a 16-entry palette and no gap it is 14 + 40 + 64 = 118.
    const uint32_t offset = s.offsetOverride >= 0 ? uint32_t(s.offsetOverride)
                                                  : uint32_t(14 + s.infoSize + s.palette.size() + s.gap);
    // The 54 bytes hold the file header and a basic info header. Fields not set below (image size,
    // resolutions, colour counts) stay zero.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The file-size field counts every part written below and ignores offsetOverride.
    put32(b, 2, uint32_t(14 + s.infoSize + s.palette.size() + s.gap + s.pixels.size()));
    put32(b, 10, offset);
    put32(b, 14, s.infoSize);
    // Negative widths and heights are stored in two's complement; a negative height is how
    // top-down images are built.
    put32(b, 18, uint32_t(s.width));
    put32(b, 22, uint32_t(s.height));
    b[26] = 1;
    b[28] = (unsigned char)s.bits;
    put32(b, 30, s.compression);
    // For an infoSize below 40, such as 12, this shrinks b and drops the bit count and compression
    // written above. Otherwise it pads the header out to its declared size.
    b.resize(14 + s.infoSize, 0xA5); // junk in longer headers must not be read as pixels
    b.insert(b.end(), s.palette.begin(), s.palette.end());
    b.insert(b.end(), s.gap, 0x5A);
    // No padding is added here, so pixels must already hold whole padded rows.
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

struct Rgba
{
    // Plain ints; for indexed depths packRows takes the palette index from r.
    int r, g, b, a;
};

// Packs a picture into BMP rows: index(x, y) for palette images, colour(x, y)
// otherwise; rowSize is given by the caller, not derived here.
template <class Pixel> Bytes packRows(int bits, int w, int h, size_t rowSize, bool topDown, Pixel pixel)
{
    Bytes out;
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        // BMP rows are stored bottom row first unless the height is negative, so file row 0 is
        // picture row h - 1 in the usual case.
        const int y = topDown ? fileRow : h - 1 - fileRow;
        // Zero-filled, so the unused bits of a partial last byte and the row padding are all 0.
        Bytes row(rowSize, 0);
        for (int x = 0; x < w; ++x) {
            const Rgba p = pixel(x, y);
            // Any other depth writes nothing, which leaves all-zero rows.
            switch (bits) {
            case 1:
                // At 1 bit the most significant bit is the leftmost pixel, so x = 1 sets bit 6
                // (0x40).
                row[x / 8] |= (unsigned char)((p.r & 1) << (7 - x % 8));
                break;
            case 4:
                // At 4 bits an even x goes in the high nibble and an odd x in the low one.
                row[x / 2] |= (unsigned char)((p.r & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = (unsigned char)p.r;
                break;
            case 24:
                row[x * 3] = (unsigned char)p.b;
                row[x * 3 + 1] = (unsigned char)p.g;
                row[x * 3 + 2] = (unsigned char)p.r;
                break;
            case 32:
                row[x * 4] = (unsigned char)p.b;
                row[x * 4 + 1] = (unsigned char)p.g;
                row[x * 4 + 2] = (unsigned char)p.r;
                // 32-bit rows here hold 255 minus alpha, so an opaque pixel is stored as 0. This
                // is the layout BmpWrite.HeaderAndRows expects from the writer.
                row[x * 4 + 3] = (unsigned char)(255 - p.a);
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Rgba colourAt(int x, int y)
{
    // Direct colour for 24- and 32-bit samples; at (2, 1) it is 83, 95, 21, 121.
    return {(x * 40 + 3) & 255, (y * 90 + 5) & 255, (x + y) * 7 & 255, (x * 60 + y) & 255};
}

// A palette of n entries where entry i is colour (i * 16, 255 - i, i * 3).
Bytes rampPalette(int n)
{
    // Bytes go blue, green, red, reserved, so entry 2 is stored as 6, 253, 32, 0 and reads as red
    // 32, green 253, blue 6. Callers keep n at 16 or less, where i * 16 fits a byte.
    Bytes p;
    for (int i = 0; i < n; ++i) {
        p.push_back((unsigned char)(i * 3));
        p.push_back((unsigned char)(255 - i));
        p.push_back((unsigned char)(i * 16));
        p.push_back(0);
    }
    return p;
}

int indexAt(int bits, int x, int y)
{
    // The index cycles through 2 values at 1 bit and 16 values at 4 and 8 bits, so 8-bit samples
    // use only 16 palette entries. At 8 bits, (3, 2) gives (9 + 10) % 16 = 3.
    return (x * 3 + y * 5) % (1 << (bits < 4 ? bits : 4));
}

// The expected RGBA of a BMP built by sample(): palette entries for indexed
// images, the colour for direct ones.
Rgba expectedAt(int bits, int x, int y)
{
    if (bits <= 8) {
        const int i = indexAt(bits, x, y);
        // Mirrors rampPalette: entry i is red i * 16, green 255 - i, blue i * 3. Alpha is 255
        // because the palettes here carry none.
        return {(i * 16) & 255, 255 - i, i * 3, 255};
    }
    const Rgba c = colourAt(x, y);
    // Only 32-bit files carry alpha; 24-bit ones read as opaque.
    return {c.r, c.g, c.b, bits == 32 ? c.a : 255};
}

BmpSpec sample(int bits, int w, int h, size_t rowSize, bool topDown = false)
{
    BmpSpec s;
    s.bits = bits;
    s.width = w;
    // A top-down sample stores a negative height, and packRows writes its rows top first to match.
    s.height = topDown ? -h : h;
    if (bits <= 8)
        s.palette = rampPalette(1 << (bits < 4 ? bits : 4));
    // For indexed depths the lambda puts the index in the red slot, where packRows reads it from
    // p.r.
    s.pixels = packRows(bits, w, h, rowSize, topDown, [bits](int x, int y) {
        return bits <= 8 ? Rgba{indexAt(bits, x, y), 0, 0, 0} : colourAt(x, y);
    });
    return s;
}

void expectSample(const zv_Image& img, int bits, int w, int h)
{
    // ASSERT stops at the first wrong size or pixel, and the streamed coordinates name it, so one
    // bad pixel does not flood the log.
    ASSERT_EQ(img.getWidth(), w);
    ASSERT_EQ(img.getHeight(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba e = expectedAt(bits, x, y);
            ASSERT_EQ(img.getR(x, y), e.r) << x << "," << y;
            ASSERT_EQ(img.getG(x, y), e.g) << x << "," << y;
            ASSERT_EQ(img.getB(x, y), e.b) << x << "," << y;
            ASSERT_EQ(img.getA(x, y), e.a) << x << "," << y;
        }
}

// ---------------------------------------------------------------- libpng reference

bool pngKindRead(int colorType, int depth)
{
    // The kinds the tests expect zv_Image to read. In PNG, colour types 0, 2, 3 and 6 are grey,
    // RGB, palette and RGBA; 1-bit is accepted only for grey.
    return (depth == 8 && (colorType == 0 || colorType == 2 || colorType == 3 || colorType == 6)) ||
           (depth == 1 && colorType == 0);
}

struct PngRef
{
    png_uint_32 width = 0, height = 0;
    // Colour type and bit depth as stored in the file, before any transform; colorType stays -1
    // until the header is read.
    int colorType = -1, depth = 0;
    unsigned char* rgba = nullptr; // malloc'd, width * height * 4
};

void pngRefError(png_structp png, png_const_charp)
{
    // libpng error callbacks must not return, so this jumps back to the setjmp in pngReference.
    png_longjmp(png, 1);
}

// Warnings are dropped to keep the test log quiet.
void pngRefWarning(png_structp, png_const_charp) {}

// libpng's own decoding to 8-bit RGBA through its transforms; false when
// libpng refuses the file. C-style: no C++ objects live across the setjmp.
bool pngReference(const char* path, PngRef* ref)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngRefError, pngRefWarning);
    png_infop info = png_create_info_struct(png);
    // Declared volatile because it is assigned after setjmp and its value must be reliable when
    // longjmp lands back there.
    png_bytep* volatile rows = nullptr;
    // Every libpng error lands here. The row table and the reference pixels are freed, and
    // ref->rgba is reset so a later free by the caller does nothing.
    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        free(ref->rgba);
        ref->rgba = nullptr;
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    ref->width = png_get_image_width(png, info);
    ref->height = png_get_image_height(png, info);
    ref->colorType = png_get_color_type(png, info);
    ref->depth = png_get_bit_depth(png, info);
    // These transforms bring every kind to 8-bit RGBA. Palette and low-depth grey expand to 8 bits
    // and transparency chunks become alpha. 16-bit samples drop to 8, grey becomes RGB, a 0xff
    // filler adds alpha where there is none, and interlaced passes are merged into whole rows.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transform calls so the row layout libpng works with reflects them.
    png_read_update_info(png, info);
    // On success the caller owns ref->rgba and must release it with free.
    ref->rgba = static_cast<unsigned char*>(malloc(size_t(ref->width) * ref->height * 4));
    // One row pointer per row into the single RGBA block, each width * 4 bytes apart.
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * ref->height));
    for (png_uint_32 y = 0; y < ref->height; ++y)
        rows[y] = ref->rgba + size_t(y) * ref->width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

// ---------------------------------------------------------------- libjpeg reference

struct JpegRefError
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jpegRefExit(j_common_ptr c)
{
    // Gets the wrapper back from cinfo.err, which works because pub is the first member of
    // JpegRefError.
    longjmp(reinterpret_cast<JpegRefError*>(c->err)->jump, 1);
}

// Swallows libjpeg's warnings and messages.
void jpegRefOutput(j_common_ptr) {}

// libjpeg's decoding of a file in memory into RGB (or grey) rows; false when
// it fails. C-style like pngReference.
bool jpegReference(const unsigned char* data, size_t length, J_COLOR_SPACE space, unsigned char** out, int* w,
                   int* h, int* components)
{
    jpeg_decompress_struct cinfo;
    JpegRefError err;
    // libjpeg's standard error manager, with exit and output replaced so errors jump back here
    // instead of ending the process.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegRefExit;
    err.pub.output_message = jpegRefOutput;
    *out = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        free(*out);
        *out = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)length);
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg converts to the requested space, such as JCS_RGB or JCS_GRAYSCALE, while
    // decompressing.
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
    *w = int(cinfo.output_width);
    *h = int(cinfo.output_height);
    *components = cinfo.output_components;
    // Rows are tightly packed at output_width * output_components bytes each. A 16 x 16 RGB decode
    // has 48-byte rows and 768 bytes in all.
    const size_t stride = size_t(*w) * size_t(*components);
    *out = static_cast<unsigned char*>(malloc(stride * size_t(*h)));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = *out + stride * cinfo.output_scanline;
        // One scanline per call, written at the row that output_scanline names.
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The first quantisation table (table 0) of a JPEG file, in file (zig-zag) order.
std::vector<int> lumaTable(const Bytes& jpg)
{
    // Starts past the SOI marker and scans byte by byte for a DQT marker (0xFF 0xDB). i + 4 < size
    // keeps both length bytes inside the vector.
    for (size_t i = 2; i + 4 < jpg.size(); ++i) {
        if (jpg[i] != 0xFF || jpg[i + 1] != 0xDB)
            continue;
        // The segment length is big-endian and counts its own two bytes, so end is one past the
        // segment.
        const size_t end = i + 2 + (size_t(jpg[i + 2]) << 8 | jpg[i + 3]);
        size_t p = i + 4;
        while (p < end && p < jpg.size()) {
            // Each table starts with a byte whose high nibble is the precision (0 for 8-bit
            // entries, non-zero for 16-bit) and whose low nibble is the table id.
            const int precision = jpg[p] >> 4, id = jpg[p] & 15;
            const size_t n = precision ? 128 : 64;
            // Table 0 is returned only if all its entries lie inside the file. A segment can hold
            // several tables, so the others are stepped over by their size.
            if (id == 0 && p + 1 + n <= jpg.size()) {
                std::vector<int> t;
                for (size_t k = 0; k < 64; ++k)
                    t.push_back(precision ? (jpg[p + 1 + 2 * k] << 8 | jpg[p + 2 + 2 * k]) : jpg[p + 1 + k]);
                return t;
            }
            p += 1 + n;
        }
    }
    // Empty when no table 0 is found, which makes the quality test's equality check fail.
    return {};
}

// The IJG luminance table scaled for a quality, in zig-zag order, baseline.
std::vector<int> expectedLumaTable(int quality)
{
    static const int base[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // Quality is clamped to 1..100 before scaling, so 0 and negative inputs give the same table as
    // 1.
    const int q = std::min(100, std::max(1, quality));
    // Below 50 the scale is 5000 / q, otherwise 200 - 2q. Quality 80 gives 40, and quality 50
    // gives 100, which leaves the base table unchanged.
    const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    std::vector<int> t;
    for (int k = 0; k < 64; ++k)
        t.push_back(std::min(255, std::max(1, (base[zigzag[k]] * scale + 50) / 100)));
    return t;
}

} // namespace

// ======================================================================== BMP

TEST(BmpRead, EmptyNameAndNullBufferGiveAnEmptyImage)
{
    zv_Image img = marker();
    // An empty file name is not an error for readBMP: it succeeds, empties the image and drops its
    // pixel buffer.
    EXPECT_TRUE(img.readBMP(""));
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_EQ(img.getPixelBuffer(), nullptr);
    img = marker();
    // A null buffer also succeeds and empties the image, whatever length is passed.
    EXPECT_TRUE(img.readBMPData(nullptr, 100));
    EXPECT_EQ(img.getWidth(), 0);
}

TEST(BmpRead, NotABmpFailsAndLeavesTheImageEmpty)
{
    const std::string path = tempPath("not_a_bmp.bmp");
    // Six bytes starting with 'B', 'A' fail the signature check.
    writeFile(path, Bytes{'B', 'A', 0, 0, 0, 0});
    zv_Image img = marker();
    EXPECT_FALSE(img.readBMP(path));
    EXPECT_EQ(img.getWidth(), 0);
    img = marker();
    // A missing file gives BadData here, not the CannotOpen the PNG reader returns, and it still
    // empties the image.
    EXPECT_EQ(zv_ReadBMPFile(img, tempPath("missing.bmp")), zv_ImageRead_BadData);
    EXPECT_EQ(img.getWidth(), 0);
}

TEST(BmpRead, BitDepthsRowSizesAndPalettes)
{
    struct Case
    {
        int bits, w, h;
        size_t rowSize; // worked out by hand
    };
    // Row sizes are whole multiples of 4 bytes. 33 pixels at 1 bit need 5 bytes, padded to 8; 5
    // pixels at 24 bits need 15, padded to 16.
    const Case cases[] = {
        {1, 33, 3, 8}, {1, 8, 2, 4},   {4, 9, 3, 8},   {4, 1, 1, 4},   {8, 3, 4, 4},
        {8, 5, 2, 8},  {24, 5, 3, 16}, {24, 4, 2, 12}, {32, 3, 3, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bits << " bits, " << k.w << " x " << k.h);
        const Bytes file = buildBMP(sample(k.bits, k.w, k.h, k.rowSize));
        zv_Image img;
        ASSERT_TRUE(img.readBMPData(file.data(), file.size()));
        expectSample(img, k.bits, k.w, k.h);
        // The same through a file.
        const std::string path = tempPath("sample.bmp");
        writeFile(path, file);
        zv_Image fromFile;
        ASSERT_TRUE(fromFile.readBMP(path));
        // The file reader must give exactly the memory reader's pixels.
        EXPECT_EQ(rgbaOf(fromFile), rgbaOf(img));
    }
}

TEST(BmpRead, OneBitPaletteIsBlueGreenRed)
{
    BmpSpec s;
    s.bits = 1;
    s.width = 2;
    s.height = 1;
    s.palette = {0, 0, 255, 0, 255, 0, 0, 0}; // entry 0 red, entry 1 blue
    s.pixels = {0x40, 0, 0, 0};               // pixels 0 and 1
    const Bytes file = buildBMP(s);
    zv_Image img;
    ASSERT_TRUE(img.readBMPData(file.data(), file.size()));
    // If the palette were read as red, green, blue, these two pixels would swap colours.
    EXPECT_EQ(img.getR(0, 0), 255);
    EXPECT_EQ(img.getB(0, 0), 0);
    EXPECT_EQ(img.getR(1, 0), 0);
    EXPECT_EQ(img.getB(1, 0), 255);
}

// Pixels are found at the pixel-data offset, whatever lies before them.
TEST(BmpRead, LongerHeadersGapsAndTopDownRows)
{
    struct Case
    {
        const char* what;
        int bits;
        uint32_t infoSize, gap;
        bool topDown;
    };
    const Case cases[] = {
        {"24-bit, V4 header", 24, 108, 0, false}, {"24-bit, V5 header", 24, 124, 0, false},
        {"24-bit, gap", 24, 40, 100, false},      {"32-bit, V5 header and gap", 32, 124, 6, false},
        {"8-bit, V5 header", 8, 124, 0, false},   {"8-bit, gap after palette", 8, 40, 12, false},
        {"4-bit, V3 header", 4, 56, 0, false},    {"24-bit top-down", 24, 40, 0, true},
        {"1-bit top-down, V4", 1, 108, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int w = 7, h = 5;
        // 7 pixels at 4 bits are 28 bits, which round up to 32 bits or 4 bytes. At 24 bits, 168
        // bits become 192, or 24 bytes.
        const size_t rowSize = (size_t(w) * k.bits + 31) / 32 * 4;
        BmpSpec s = sample(k.bits, w, h, rowSize, k.topDown);
        // infoSize and gap change after sample(), but buildBMP computes the pixel offset from
        // them, so the offset still points at the rows.
        s.infoSize = k.infoSize;
        s.gap = k.gap;
        const Bytes file = buildBMP(s);
        zv_Image img;
        ASSERT_TRUE(img.readBMPData(file.data(), file.size()));
        expectSample(img, k.bits, w, h);
    }
}

TEST(BmpRead, BrokenHeadersAreRefused)
{
    struct Case
    {
        const char* what;
        void (*change)(BmpSpec&);
    };
    // "Index beyond the palette" keeps 12 palette bytes (3 entries) while indices run up to 15.
    // "Palette offset inside the header" puts the data at 50, before the 54 header bytes end.
    const Case cases[] = {
        {"16 bits", [](BmpSpec& s) { s.bits = 16; }},
        {"0 bits", [](BmpSpec& s) { s.bits = 0; }},
        {"2 bits", [](BmpSpec& s) { s.bits = 2; }},
        {"RLE8", [](BmpSpec& s) { s.compression = 1; }},
        {"bit fields", [](BmpSpec& s) { s.compression = 3; }},
        {"negative width", [](BmpSpec& s) { s.width = -4; }},
        {"height 0 with negative width", [](BmpSpec& s) { s.width = -4, s.height = 0; }},
        {"lowest height", [](BmpSpec& s) { s.height = INT32_MIN; }},
        {"OS/2 header", [](BmpSpec& s) { s.infoSize = 12; }},
        {"unknown header size", [](BmpSpec& s) { s.infoSize = 66; }},
        {"3,000,000 x 2,000,000", [](BmpSpec& s) { s.width = 3000000, s.height = 2000000; }},
        {"131073 wide", [](BmpSpec& s) { s.width = 131073; }},
        {"16384 x 16385", [](BmpSpec& s) { s.width = 16384, s.height = 16385; }},
        {"palette offset inside the header", [](BmpSpec& s) { s.offsetOverride = 50; }},
        {"pixel offset past the end", [](BmpSpec& s) { s.offsetOverride = 100000; }},
        {"no palette entries", [](BmpSpec& s) { s.palette.clear(); }},
        {"index beyond the palette", [](BmpSpec& s) { s.palette.resize(4 * 3); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a valid 8-bit 6 x 4 sample with a 16-entry palette and 8-byte
        // rows, then breaks one thing.
        BmpSpec s = sample(8, 6, 4, 8); // indices 0..15
        k.change(s);
        const Bytes file = buildBMP(s);
        zv_Image img = marker();
        // The coded reader and the boolean one must both refuse the same bytes.
        EXPECT_EQ(zv_ReadBMPMemory(img, file.data(), file.size()), zv_ImageRead_BadData);
        EXPECT_FALSE(img.readBMPData(file.data(), file.size()));
    }
    // 24-bit pixels that would start inside the header.
    BmpSpec s = sample(24, 4, 4, 12);
    // 40 lies inside the 54 header bytes, and no palette is involved at 24 bits.
    s.offsetOverride = 40;
    const Bytes file = buildBMP(s);
    zv_Image img;
    EXPECT_FALSE(img.readBMPData(file.data(), file.size()));
}

// A width or height of 0 is a picture of no pixels: the read succeeds and
// leaves the image empty, once the rest of the header holds.
TEST(BmpRead, ZeroWidthOrHeightGivesAnEmptyImage)
{
    struct Case
    {
        const char* what;
        int bits;
        int32_t width, height;
        bool ok;
    };
    const Case cases[] = {
        {"24-bit, width 0", 24, 0, 3, true},
        {"24-bit, height 0", 24, 4, 0, true},
        {"8-bit, width 0", 8, 0, 2, true},
        {"32-bit, 0 x 0", 32, 0, 0, true},
        {"top-down, width 0", 24, 0, -5, true},
        {"16 bits, width 0", 16, 0, 3, false},
        {"8-bit without palette, height 0", 8, 5, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BmpSpec s;
        s.bits = k.bits;
        s.width = k.width;
        s.height = k.height;
        // Only the valid 8-bit cases get a palette. The 8-bit case without one must still fail at
        // height 0, so header checks come before the empty-picture shortcut.
        if (k.bits == 8 && k.ok)
            s.palette = rampPalette(4);
        const Bytes file = buildBMP(s); // no pixel rows: none are needed
        zv_Image img = marker();
        EXPECT_EQ(zv_ReadBMPMemory(img, file.data(), file.size()),
                  k.ok ? zv_ImageRead_OK : zv_ImageRead_BadData);
        EXPECT_EQ(img.getWidth(), 0);
        // A successful empty read leaves no pixel buffer, just like a failed one.
        EXPECT_EQ(img.getPixelBuffer(), nullptr);
        const std::string path = tempPath("zero.bmp");
        writeFile(path, file);
        img = marker();
        EXPECT_EQ(img.readBMP(path), k.ok);
        EXPECT_EQ(img.getWidth(), 0);
    }
}

// A failure met while decoding the rows leaves the image at the header's size
// with the rows decoded so far.
TEST(BmpRead, BadIndexLeavesTheRowsReadSoFar)
{
    BmpSpec s;
    s.bits = 8;
    s.width = 4;
    s.height = 2;
    s.palette = {0, 0, 255, 0, 255, 0, 0, 0}; // red, blue
    s.pixels = {0, 1, 0, 1,                   // bottom row
                1, 0, 2, 0};                  // top row: index 2 is beyond the palette
    const Bytes file = buildBMP(s);
    zv_Image img = marker();
    // The image is sized from the header before decoding. The bottom row comes first in the file,
    // so it is complete when index 2 fails in the top row.
    EXPECT_EQ(zv_ReadBMPMemory(img, file.data(), file.size()), zv_ImageRead_BadData);
    ASSERT_EQ(img.getWidth(), 4);
    ASSERT_EQ(img.getHeight(), 2);
    const int bottomR[4] = {255, 0, 255, 0};
    for (int x = 0; x < 4; ++x) {
        // The bottom row is y = 1. Indices 0, 1, 0, 1 give red, blue, red, blue, so blue is always
        // 255 minus red.
        EXPECT_EQ(img.getR(x, 1), bottomR[x]) << x;
        EXPECT_EQ(img.getB(x, 1), 255 - bottomR[x]) << x;
        EXPECT_EQ(img.getA(x, 1), 255) << x;
    }
    // Pixels after the bad index were never written and must read alpha 0.
    EXPECT_EQ(img.getA(3, 0), 0) << "not reached";
}

// The memory reader takes a length: a buffer that ends early is refused and
// never read past (AddressSanitizer watches the exactly sized copies).
TEST(BmpRead, EveryTruncatedBufferIsRefused)
{
    const int bitsList[] = {1, 4, 8, 24, 32};
    for (int bits : bitsList) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const int w = 5, h = 3;
        BmpSpec s = sample(bits, w, h, (size_t(w) * bits + 31) / 32 * 4);
        // A 108-byte header, so the truncations also cut inside a longer header.
        s.infoSize = 108;
        const Bytes file = buildBMP(s);
        for (size_t n = 0; n < file.size(); ++n) {
            // Each prefix gets its own exactly sized vector, so reading past n touches memory
            // outside the allocation.
            const Bytes part(file.begin(), file.begin() + long(n));
            zv_Image img;
            // At n = 0 the empty vector has no data, so the full file's pointer is passed with
            // length 0: the length alone must stop the read.
            ASSERT_FALSE(img.readBMPData(part.empty() ? file.data() : part.data(), n)) << n << " bytes";
        }
        zv_Image img;
        // The whole file reads, so the failures above come from the cut alone.
        EXPECT_TRUE(img.readBMPData(file.data(), file.size()));
    }
}

TEST(BmpWrite, HeaderAndRows)
{
    zv_Image img(5, 2);
    img.setRGBA(0, 0, 10, 20, 30, 255); // top-left
    img.setRGBA(4, 1, 40, 50, 60, 200); // bottom-right
    struct Case
    {
        bool alpha;
        size_t size;
        int bits;
        size_t rowSize;
    };
    // Five pixels at 3 bytes are 15, padded to 16; two rows plus 54 header bytes give 86. At 4
    // bytes, two 20-byte rows give 94.
    const Case cases[] = {{false, 86, 24, 16}, {true, 94, 32, 20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alpha ? "with alpha" : "without alpha");
        const std::string path = tempPath(k.alpha ? "w32.bmp" : "w24.bmp");
        ASSERT_TRUE(img.writeBMP(path, k.alpha));
        const Bytes b = readFile(path);
        ASSERT_EQ(b.size(), k.size);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), k.size);
        // Offset 54 and a 40-byte header: the writer emits no palette and no gap. Planes must be 1
        // and compression 0.
        EXPECT_EQ(le32(b, 10), 54u);
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(le32(b, 18), 5u);
        EXPECT_EQ(le32(b, 22), 2u);
        EXPECT_EQ(b[26] | b[27] << 8, 1);
        EXPECT_EQ(b[28] | b[29] << 8, k.bits);
        EXPECT_EQ(le32(b, 30), 0u);
        const size_t bpp = size_t(k.bits / 8);
        // Bottom row first: the bottom-right pixel ends the first row's pixels.
        const size_t br = 54 + 4 * bpp;
        // Pixels are written blue, green, red.
        EXPECT_EQ(b[br], 60);
        EXPECT_EQ(b[br + 1], 50);
        EXPECT_EQ(b[br + 2], 40);
        const size_t tl = 54 + k.rowSize;
        EXPECT_EQ(b[tl], 30);
        EXPECT_EQ(b[tl + 1], 20);
        EXPECT_EQ(b[tl + 2], 10);
        if (k.alpha) {
            // Alpha 200 is written as 255 - 200 = 55.
            EXPECT_EQ(b[br + 3], 55);
            EXPECT_EQ(b[tl + 3], 0); // opaque is written as 0
        }
        // Bytes after the bottom row's five pixels, up to rowSize, must be zero padding. At 32
        // bits there are none and the loop is empty.
        for (size_t i = 54 + 5 * bpp; i < 54 + k.rowSize; ++i)
            EXPECT_EQ(b[i], 0) << "row padding";
    }
}

TEST(BmpWrite, RoundTripWithAndWithoutAlpha)
{
    // At 67 wide, 24-bit rows are 201 bytes padded to 204, so the row padding is exercised.
    const zv_Image src = pattern(67, 9);
    const std::string path = tempPath("roundtrip.bmp");
    ASSERT_TRUE(src.writeBMP(path, true));
    zv_Image back;
    ASSERT_TRUE(back.readBMP(path));
    // With alpha the round trip is exact, so the writer's inverted alpha matches the reader's.
    EXPECT_EQ(rgbaOf(back), rgbaOf(src));

    ASSERT_TRUE(src.writeBMP(path, false));
    ASSERT_TRUE(back.readBMP(path));
    ASSERT_EQ(back.getWidth(), 67);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 67; ++x) {
            ASSERT_EQ(back.getR(x, y), src.getR(x, y));
            ASSERT_EQ(back.getB(x, y), src.getB(x, y));
            // Without alpha, colours survive and every pixel comes back opaque.
            ASSERT_EQ(back.getA(x, y), 255);
        }
}

TEST(BmpWrite, EmptyImageOrBadPathWritesNothing)
{
    const std::string path = tempPath("empty.bmp");
    // The file is removed first so the exists check sees only what this write did.
    std::remove(path.c_str());
    zv_Image empty;
    EXPECT_FALSE(empty.writeBMP(path, false));
    EXPECT_FALSE(fs::exists(path));
    // Writing into a directory that does not exist fails.
    EXPECT_FALSE(pattern(2, 2).writeBMP(tempPath("no/such/dir.bmp"), false));
}

// bmpsuite: expected pixels are CRC-32s of the RGBA rows (top first) as
// Pillow decodes them; kinds this reader does not take must fail.
TEST(BmpFixtures, GoodFiles)
{
    ZV_REQUIRE_FIXTURES();
    struct Case
    {
        const char* name;
        int w, h;
        uint32_t crc; // 0: must fail
    };
    const Case cases[] = {
        {"pal1.bmp", 127, 64, 0xeb74525f},
        {"pal1bg.bmp", 127, 64, 0x4f8022c6},
        {"pal1wb.bmp", 127, 64, 0xeb74525f},
        {"pal4.bmp", 127, 64, 0xd9b99f86},
        {"pal8-0.bmp", 127, 64, 0x0dc3db86},
        {"pal8.bmp", 127, 64, 0x0dc3db86},
        {"pal8nonsquare.bmp", 127, 32, 0x66818af4},
        {"pal8topdown.bmp", 127, 64, 0x0dc3db86},
        {"pal8v4.bmp", 127, 64, 0x0dc3db86},
        {"pal8v5.bmp", 127, 64, 0x0dc3db86},
        {"pal8w124.bmp", 124, 61, 0xf52eb0ab},
        {"pal8w125.bmp", 125, 62, 0x9e94cfa9},
        {"pal8w126.bmp", 126, 63, 0x91d0d12b},
        {"rgb24.bmp", 127, 64, 0xdc14976d},
        {"rgb24pal.bmp", 127, 64, 0xdc14976d},
        {"rgb32.bmp", 127, 64, 0xdc14976d},
        // compressed, OS/2 headers, 16 bits and bit fields are not read
        {"pal4rle.bmp", 0, 0, 0},
        {"pal8rle.bmp", 0, 0, 0},
        {"pal8os2.bmp", 0, 0, 0},
        {"rgb16.bmp", 0, 0, 0},
        {"rgb16-565.bmp", 0, 0, 0},
        {"rgb16-565pal.bmp", 0, 0, 0},
        {"rgb32bf.bmp", 0, 0, 0},
    };
    const std::string dir = fixture("bmp/bmpsuite_via_pillow/g/");
    // Every file in g/ must have a row here, so a fixture added without an expectation breaks the
    // count.
    EXPECT_EQ(filesIn(dir).size(), sizeof cases / sizeof cases[0]) << "a file of g/ is not in the table";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zv_Image img;
        const bool ok = img.readBMP(dir + k.name);
        // A zero CRC marks kinds that must be refused.
        if (!k.crc) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(img.getWidth(), k.w);
        EXPECT_EQ(img.getHeight(), k.h);
        EXPECT_EQ(crcOf(img), k.crc);
        // The memory reader gives the same.
        const Bytes data = readFile(dir + k.name);
        zv_Image mem;
        ASSERT_TRUE(mem.readBMPData(data.data(), data.size()));
        // The memory reader must give the same CRC over the same bytes.
        EXPECT_EQ(crcOf(mem), k.crc);
    }
}

// bmpsuite's bad files. Files whose only fault lies in a field the reader
// does not use (resolution, file size, image size, planes, colours used)
// read as the picture they hold; every other one is refused.
TEST(BmpFixtures, BadFiles)
{
    ZV_REQUIRE_FIXTURES();
    struct Case
    {
        const char* name;
        uint32_t crc; // 0: refused
    };
    // CRCs of the good pal1 and pal8 pictures, which these damaged files must still yield.
    const uint32_t pal1 = 0xeb74525f, pal8 = 0x0dc3db86;
    const Case cases[] = {
        {"badbitcount.bmp", 0},       {"badbitssize.bmp", pal1}, {"baddens1.bmp", pal1},
        {"baddens2.bmp", pal1},       {"badfilesize.bmp", pal1}, {"badheadersize.bmp", 0},
        {"badpalettesize.bmp", pal8}, {"badplanes.bmp", pal1},   {"badrle.bmp", 0},
        {"badwidth.bmp", 0},          {"pal8badindex.bmp", 0},   {"reallybig.bmp", 0},
        {"rletopdown.bmp", 0},        {"shortfile.bmp", 0},
    };
    const std::string dir = fixture("bmp/bmpsuite_via_pillow/b/");
    EXPECT_EQ(filesIn(dir).size(), sizeof cases / sizeof cases[0]) << "a file of b/ is not in the table";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starting from the marker shows, through the CRC, whether an accepted file replaces it
        // completely.
        zv_Image img = marker();
        const bool ok = img.readBMP(dir + k.name);
        if (!k.crc) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(crcOf(img), k.crc);
    }
}

TEST(BmpFixtures, ReallyBigIsRefusedBeforeAllocating)
{
    ZV_REQUIRE_FIXTURES();
    const Bytes data = readFile(fixture("bmp/bmpsuite_via_pillow/b/reallybig.bmp"));
    // Confirms the fixture declares a width of 3,000,000, so the test really covers a huge header.
    ASSERT_EQ(le32(data, 18), 3000000u);
    zv_Image img = marker();
    EXPECT_EQ(zv_ReadBMPMemory(img, data.data(), data.size()), zv_ImageRead_BadData);
    EXPECT_EQ(img.getWidth(), 0);
    // No buffer means the refusal came before any pixel allocation.
    EXPECT_EQ(img.getPixelBuffer(), nullptr);
}

// The questionable files: each loads or is refused; none is read out of bounds.
TEST(BmpFixtures, QuestionableFilesAreHandledCleanly)
{
    ZV_REQUIRE_FIXTURES();
    for (const std::string& path : filesIn(fixture("bmp/bmpsuite_via_pillow/q"))) {
        SCOPED_TRACE(path);
        zv_Image img;
        // Only consistency is checked: an accepted file has pixels, and a refused one leaves a
        // width of at most 127.
        if (img.readBMP(path)) {
            EXPECT_GT(img.getWidth(), 0);
        } else {
            EXPECT_LE(img.getWidth(), 127);
        }
    }
}

// ======================================================================== PNG

namespace {

// Sorts each file into one of four outcomes: libpng refuses it, it is 16-bit, it is a kind
// zv_Image does not read, or its pixels must match libpng's.
void checkPngAgainstReference(const std::string& path)
{
    SCOPED_TRACE(path);
    PngRef ref;
    const bool refOk = pngReference(path.c_str(), &ref);
    // The marker tells the refusal paths apart: 16-bit files leave it intact, while other unread
    // kinds empty it.
    zv_Image img = marker();
    const int code = zv_ReadPNGFile(img, path);
    if (!refOk) {
        EXPECT_EQ(code, zv_ImageRead_BadData) << "libpng refuses this file";
        return;
    }
    if (ref.depth == 16) {
        EXPECT_EQ(code, zv_ImageRead_BadData);
        EXPECT_TRUE(isMarker(img)) << "16-bit files are refused before the image is touched";
    } else if (!pngKindRead(ref.colorType, ref.depth)) {
        EXPECT_EQ(code, zv_ImageRead_BadData);
        EXPECT_EQ(img.getWidth(), 0) << "a failed read leaves no pixels behind";
    } else {
        EXPECT_EQ(code, zv_ImageRead_OK);
        ASSERT_EQ(img.getWidth(), int(ref.width));
        ASSERT_EQ(img.getHeight(), int(ref.height));
        // Only RGBA files carry alpha that the reader keeps. For the others, the reference alpha
        // (which a transparency chunk may set) is replaced by 255.
        const bool hasAlpha = ref.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
        const Bytes got = rgbaOf(img);
        // Counts differing bytes instead of stopping at the first, so a failure shows how far
        // apart the pictures are.
        size_t mismatches = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            // Transparency chunks are not applied: alpha is 255 without an alpha channel.
            const unsigned char want = (i % 4 == 3 && !hasAlpha) ? 255 : ref.rgba[i];
            mismatches += got[i] != want;
        }
        EXPECT_EQ(mismatches, 0u);
        // The memory reader agrees.
        const Bytes data = readFile(path);
        zv_Image mem;
        EXPECT_EQ(zv_ReadPNGMemory(mem, data.data(), data.size()), zv_ImageRead_OK);
        EXPECT_EQ(rgbaOf(mem), got);
    }
    // Releases libpng's reference pixels; the refusal path above returned before any were kept.
    free(ref.rgba);
}

} // namespace

TEST(PngFixtures, PngSuiteMatchesLibpng)
{
    ZV_REQUIRE_FIXTURES();
    // readPNG returns bool, so adding it counts the files that read; there must be exactly 25
    // across the three folders.
    int read = 0;
    for (const char* dir : {"primary", "16bit", "iphone"})
        for (const std::string& path : filesIn(fixture(std::string("png/stb_pngsuite/") + dir))) {
            checkPngAgainstReference(path);
            zv_Image img;
            read += img.readPNG(path);
        }
    // 8-bit RGB, RGBA, grey and palette and 1-bit grey, interlaced or not
    EXPECT_EQ(read, 25);
}

TEST(PngFixtures, CorruptFilesFail)
{
    ZV_REQUIRE_FIXTURES();
    const auto files = filesIn(fixture("png/stb_pngsuite/corrupt"));
    // The folder must hold exactly 14 files, so a lost fixture is noticed.
    EXPECT_EQ(files.size(), 14u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        zv_Image img;
        EXPECT_EQ(zv_ReadPNGFile(img, path), zv_ImageRead_BadData);
        const Bytes data = readFile(path);
        // The memory reader must refuse the same bytes as the file reader.
        EXPECT_EQ(zv_ReadPNGMemory(img, data.data(), data.size()), zv_ImageRead_BadData);
    }
}

TEST(PngRead, SixteenBitsAndGreyAlpha)
{
    ZV_REQUIRE_FIXTURES();
    zv_Image img = marker();
    // A 16-bit RGB file is refused without touching the marker.
    EXPECT_FALSE(img.readPNG(fixture("png/stb_pngsuite/16bit/basn2c16.png")));
    EXPECT_TRUE(isMarker(img));
    // Grey with alpha fails after the image was created, and the failed read
    // leaves no pixels behind.
    EXPECT_FALSE(img.readPNG(fixture("png/stb_pngsuite/primary/basn4a08.png")));
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_EQ(img.getHeight(), 0);
}

// A PNG chunk: length, type, data and CRC.
void pngChunk(Bytes* out, const char* type, const Bytes& data)
{
    // PNG lengths and CRCs are big-endian. The length counts only the data, and the CRC covers the
    // type and data but not the length.
    const uint32_t n = uint32_t(data.size());
    out->insert(out->end(), {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                             static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out->insert(out->end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), uInt(body.size()));
    out->insert(out->end(), {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                             static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)});
}

// An 8-bit RGB PNG declaring w x h whose data is a few deflated zero bytes.
Bytes hostilePng(uint32_t w, uint32_t h)
{
    // The 8-byte PNG signature.
    Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // IHDR holds the width and height big-endian, then depth 8, colour type 2 (RGB), and zero
    // compression, filter and interlace.
    pngChunk(&b, "IHDR",
             {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
              static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w),
              static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
              static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h), 8, 2, 0, 0, 0});
    // 64 zero bytes are deflated into a 128-byte buffer; compress sets n to the packed size, which
    // trims the buffer.
    Bytes zeros(64, 0), packed(128);
    uLongf n = uLongf(packed.size());
    EXPECT_EQ(compress(packed.data(), &n, zeros.data(), uLong(zeros.size())), Z_OK);
    packed.resize(n);
    pngChunk(&b, "IDAT", packed);
    pngChunk(&b, "IEND", {});
    return b;
}

// A header whose rows need more than deflate can make of the rest of the file
// is refused before the image is touched; one that deflate could fill is read
// and fails on its short data with nothing left allocated.
TEST(PngRead, HostileSizesFailFast)
{
    // 131072 x 2048 RGB needs 2048 * (131072 * 3 + 1) = 805,308,416 bytes of rows, while the file
    // is under 80 bytes.
    const Bytes b = hostilePng(131072, 2048);
    EXPECT_LT(b.size(), 80u);
    const std::string path = tempPath("hostile.png");
    writeFile(path, b);
    zv_Image img = marker();
    // Both readers run inside the measurement; growth under 64 MiB shows that neither allocated
    // for the declared picture.
    const long grown = peakGrowthMiB([&] {
        EXPECT_EQ(zv_ReadPNGFile(img, path), zv_ImageRead_BadData);
        EXPECT_EQ(zv_ReadPNGMemory(img, b.data(), b.size()), zv_ImageRead_BadData);
    });
    EXPECT_LT(grown, 64) << "MiB";
    // The marker survives, so the refusal came before the image was resized.
    EXPECT_TRUE(isMarker(img));

    // 24 x 24 RGB: 73 bytes a row with its filter byte, well within reach of the data.
    const Bytes small = hostilePng(24, 24);
    // 64 zero bytes are less than one 73-byte row of the 24 x 24 picture, so decoding runs out.
    // The image was created and must then be emptied.
    EXPECT_EQ(zv_ReadPNGMemory(img, small.data(), small.size()), zv_ImageRead_BadData);
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_EQ(img.getHeight(), 0);
}

// A picture that deflate packs about as tightly as it can still reads.
TEST(PngRead, MostCompressiblePictureStillReads)
{
    // No pixels are set after construction; raw RGBA at 4096 x 1024 is 16 MiB.
    zv_Image src(4096, 1024);
    const std::string path = tempPath("flat.png");
    ASSERT_TRUE(src.writePNG(path, true));
    const Bytes file = readFile(path);
    // Raw size over file size must exceed 900, so the file is under about 18.6 KB. The check that
    // refuses HostileSizes must still let it through.
    EXPECT_GT(4096.0 * 1024 * 4 / double(file.size()), 900.0) << "the file compresses less than expected";
    zv_Image back;
    EXPECT_EQ(zv_ReadPNGMemory(back, file.data(), file.size()), zv_ImageRead_OK);
    EXPECT_EQ(back.getWidth(), 4096);
    EXPECT_TRUE(back.readPNG(path));
    EXPECT_EQ(back.getHeight(), 1024);
}

TEST(PngRead, OpenAndSignatureFailures)
{
    zv_Image img = marker();
    // A missing file is CannotOpen and leaves the marker untouched.
    EXPECT_EQ(zv_ReadPNGFile(img, tempPath("missing.png")), zv_ImageRead_CannotOpen);
    EXPECT_TRUE(isMarker(img));
    const std::string path = tempPath("not_png.png");
    // A BMP signature is BadData, again leaving the marker alone.
    writeFile(path, Bytes{'B', 'M', 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(zv_ReadPNGFile(img, path), zv_ImageRead_BadData);
    EXPECT_TRUE(isMarker(img));
    const unsigned char sig[] = {0x89, 'P', 'N', 'G'};
    // Null, three bytes, and the bare four-byte start of the signature are all refused, and the
    // marker is left untouched.
    EXPECT_FALSE(img.readPNGData(nullptr, 100));
    EXPECT_FALSE(img.readPNGData(sig, 3));
    EXPECT_FALSE(img.readPNGData(sig, 4));
    EXPECT_TRUE(isMarker(img));
}

// The memory reader takes a length: every truncation fails cleanly.
TEST(PngRead, EveryTruncatedBufferIsRefused)
{
    const std::string path = tempPath("trunc.png");
    // 21 x 13 with varied alpha, written as RGBA.
    ASSERT_TRUE(pattern(21, 13).writePNG(path, true));
    const Bytes file = readFile(path);
    for (size_t n = 0; n < file.size(); ++n) {
        const Bytes part(file.begin(), file.begin() + long(n));
        zv_Image img;
        // At n = 0 the full file's pointer is passed with length 0, so only the length can stop
        // the read.
        ASSERT_FALSE(img.readPNGData(part.empty() ? file.data() : part.data(), n)) << n << " bytes";
    }
    zv_Image img;
    EXPECT_TRUE(img.readPNGData(file.data(), file.size()));
}

TEST(PngWrite, RoundTripsAndColourType)
{
    const zv_Image src = pattern(70, 33);
    const std::string path = tempPath("rt.png");
    ASSERT_TRUE(src.writePNG(path, true));
    Bytes b = readFile(path);
    // IHDR data starts at byte 16, after the signature, the length and the type. That puts the
    // depth at byte 24, the colour type at 25 and interlace at 28.
    ASSERT_GT(b.size(), 26u);
    EXPECT_EQ(b[24], 8); // bit depth
    EXPECT_EQ(b[25], 6); // RGBA
    EXPECT_EQ(b[28], 0); // not interlaced
    zv_Image back;
    ASSERT_TRUE(back.readPNG(path));
    EXPECT_EQ(rgbaOf(back), rgbaOf(src));

    ASSERT_TRUE(src.writePNG(path, false));
    b = readFile(path);
    EXPECT_EQ(b[25], 2); // RGB
    ASSERT_TRUE(back.readPNG(path));
    const Bytes a = rgbaOf(src), c = rgbaOf(back);
    ASSERT_EQ(a.size(), c.size());
    // Without alpha, the colour bytes must match and every fourth byte, alpha, must be 255.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(c[i], i % 4 == 3 ? 255 : a[i]) << i;

    // libpng's own reading of our file agrees.
    PngRef ref;
    // libpng's reference adds a 0xff alpha filler to RGB, so its RGBA must equal zv_Image's
    // reading byte for byte.
    ASSERT_TRUE(pngReference(path.c_str(), &ref));
    EXPECT_EQ(0, memcmp(ref.rgba, c.data(), c.size()));
    free(ref.rgba);
}

TEST(PngWrite, EmptyImageOrBadPathFails)
{
    const std::string path = tempPath("empty.png");
    // Removed first so the exists check below sees only this write's effect.
    std::remove(path.c_str());
    EXPECT_FALSE(zv_Image().writePNG(path, true));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(pattern(2, 2).writePNG(tempPath("no/such/dir.png"), true));
}

// ======================================================================== JPEG

TEST(JpegFixtures, TestorigMatchesItsReferenceDecode)
{
    ZV_REQUIRE_FIXTURES();
    zv_Image img;
    ASSERT_TRUE(img.readJPG(fixture("jpeg/libjpegturbo/testorig.jpg")));
    const Bytes ppm = readFile(fixture("jpeg/libjpegturbo/testorig.ppm"));
    // The PPM header of the reference decode; sizeof header - 1 leaves out the terminating NUL.
    const char header[] = "P6\n227 149\n255\n";
    ASSERT_EQ(0, memcmp(ppm.data(), header, sizeof header - 1));
    // Header plus 227 * 149 pixels of 3 bytes, so the loop below stays inside the data.
    ASSERT_EQ(ppm.size(), sizeof header - 1 + 227 * 149 * 3);
    ASSERT_EQ(img.getWidth(), 227);
    ASSERT_EQ(img.getHeight(), 149);
    int worst = 0;
    long total = 0;
    // p walks the PPM's RGB triples in step with (x, y), top row first.
    const unsigned char* p = ppm.data() + sizeof header - 1;
    for (int y = 0; y < 149; ++y)
        for (int x = 0; x < 227; ++x, p += 3) {
            worst = std::max(worst, std::abs(img.getR(x, y) - p[0]));
            worst = std::max(worst, std::abs(img.getG(x, y) - p[1]));
            worst = std::max(worst, std::abs(img.getB(x, y) - p[2]));
            total += std::abs(img.getR(x, y) - p[0]) + std::abs(img.getG(x, y) - p[1]) +
                     std::abs(img.getB(x, y) - p[2]);
            // JPEG carries no alpha, so every pixel must read opaque.
            ASSERT_EQ(img.getA(x, y), 255);
        }
    // Different decoders' rounding: a few levels at most, well below one on average.
    EXPECT_LE(worst, 4);
    // Mean absolute difference over all 227 * 149 * 3 = 101,469 channel values.
    EXPECT_LT(double(total) / (227 * 149 * 3), 0.5);
}

TEST(JpegFixtures, FilesLoadOrFailAsDecided)
{
    ZV_REQUIRE_FIXTURES();
    struct Case
    {
        const char* name;
        int w, h; // 0: must fail
        bool grey;
    };
    const Case cases[] = {
        {"jpegdecoder/extraneous-data.jpg", 16, 16, false},
        {"jpegdecoder/jpg-cmyk-1.jpg", 0, 0, false}, // no RGB output for CMYK
        {"jpegdecoder/jpg-gray.jpg", 32, 32, true},
        {"jpegdecoder/jpg-progressive.jpg", 32, 32, false},
        {"jpegdecoder/jpg-size-17x17.jpg", 17, 17, false},
        {"jpegdecoder/jpg-size-1x1.jpg", 1, 1, false},
        {"jpegdecoder/jpg-size-7x7.jpg", 7, 7, false},
        {"jpegdecoder/partial_progressive.jpg", 0, 0, false}, // the stream ends early
        {"jpegdecoder/progressive-missing-ac.jpg", 8, 8, true},
        {"jpegdecoder/progressive3.jpg", 650, 470, false},
        {"jpegdecoder/restarts.jpg", 33, 33, false},
        {"jpegdecoder/rgb.jpg", 500, 333, false},
        {"libjpegturbo/monkey12.jpg", 0, 0, false}, // 12-bit samples
        {"libjpegturbo/testimgari.jpg", 227, 149, false},
        {"libjpegturbo/testimgint.jpg", 227, 149, false},
        {"libjpegturbo/testorig.jpg", 227, 149, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = fixture(std::string("jpeg/") + k.name);
        zv_Image img = marker();
        const bool ok = img.readJPG(path);
        // A zero width marks files that must fail and leave the marker untouched.
        if (k.w == 0) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(isMarker(img)) << "a failed read leaves the image alone";
            continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(img.getWidth(), k.w);
        ASSERT_EQ(img.getHeight(), k.h);
        // Same pixels as libjpeg's own RGB decoding, row for row.
        const Bytes data = readFile(path);
        unsigned char* ref = nullptr;
        int w = 0, h = 0, comps = 0;
        ASSERT_TRUE(jpegReference(data.data(), data.size(), JCS_RGB, &ref, &w, &h, &comps));
        // The RGB reference must have 3 components, and the comparison below is exact, not within
        // a margin.
        ASSERT_EQ(comps, 3);
        size_t mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* r = ref + (size_t(y) * w + x) * 3;
                mismatches += img.getR(x, y) != r[0] || img.getG(x, y) != r[1] || img.getB(x, y) != r[2] ||
                              img.getA(x, y) != 255;
            }
        free(ref);
        EXPECT_EQ(mismatches, 0u);
        // For grey files, a second decode in grey checks that each R equals libjpeg's grey value
        // and that G and B equal R.
        if (k.grey) {
            ASSERT_TRUE(jpegReference(data.data(), data.size(), JCS_GRAYSCALE, &ref, &w, &h, &comps));
            ASSERT_EQ(comps, 1);
            size_t off = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    off += img.getR(x, y) != ref[size_t(y) * w + x] || img.getG(x, y) != img.getR(x, y) ||
                           img.getB(x, y) != img.getR(x, y);
                }
            free(ref);
            EXPECT_EQ(off, 0u) << "grey reads as equal R, G and B";
        }
        // The stream decoder from memory gives the same.
        zv_Image mem;
        // The memory decoder, called with nullptr as its second argument, must give the file
        // reader's pixels.
        ASSERT_TRUE(zv_DecodeJPEG(mem, nullptr, data.data(), data.size()));
        EXPECT_EQ(rgbaOf(mem), rgbaOf(img));
    }
}

TEST(JpegRead, FailuresLeaveTheImageAlone)
{
    zv_Image img = marker();
    EXPECT_FALSE(img.readJPG(tempPath("missing.jpg")));
    EXPECT_TRUE(isMarker(img));
    const std::string path = tempPath("not_jpeg.jpg");
    writeFile(path, Bytes{'B', 'M', 0, 0});
    EXPECT_FALSE(img.readJPG(path));
    EXPECT_TRUE(isMarker(img));
    // An empty file fails too.
    writeFile(path, Bytes{});
    EXPECT_FALSE(img.readJPG(path));
    EXPECT_TRUE(isMarker(img));
}

// A header declaring 65000 x 65000 pixels is refused before decoding.
TEST(JpegRead, OversizedHeaderIsRefused)
{
    const std::string path = tempPath("big.jpg");
    ASSERT_TRUE(pattern(16, 16).writeJPG(path, 50));
    Bytes b = readFile(path);
    bool patched = false;
    // The loop bound keeps i + 8, the last byte patched, inside the buffer.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) { // start of frame: height, width at +5
            // Height (i + 5, i + 6) and width (i + 7, i + 8) both get the same big-endian value.
            b[i + 5] = b[i + 7] = 0xFD;
            b[i + 6] = b[i + 8] = 0xE8;
            patched = true;
            break;
        }
    // The writer must have produced a baseline SOF0 marker for the patch to apply.
    ASSERT_TRUE(patched);
    zv_Image img = marker();
    EXPECT_FALSE(zv_DecodeJPEG(img, nullptr, b.data(), b.size()));
    EXPECT_TRUE(isMarker(img));
}

TEST(JpegRead, TruncatedStreamsAreHandledCleanly)
{
    const std::string path = tempPath("trunc.jpg");
    ASSERT_TRUE(pattern(40, 24).writeJPG(path, 90));
    const Bytes file = readFile(path);
    // Steps of 7 bytes keep the run short while still cutting inside headers, tables and scan
    // data.
    for (size_t n = 0; n < file.size(); n += 7) {
        const Bytes part(file.begin(), file.begin() + long(n));
        zv_Image img = marker();
        // A stream that ends early fails, inside the scan too, where libjpeg would pad it.
        ASSERT_FALSE(zv_DecodeJPEG(img, nullptr, part.empty() ? file.data() : part.data(), n)) << n;
        ASSERT_TRUE(isMarker(img)) << n;
    }
}

// A JPEG of a small picture, baseline or progressive, made with libjpeg.
Bytes smallJpeg(bool progressive)
{
    // libjpeg's standard error manager is used unchanged, so an error here ends the process
    // instead of returning.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest mallocs the output and sets mem and size when compression finishes. The bytes
    // are copied out and freed after destroy.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Defaults are set after the colour space, as jpeg_set_defaults needs, and before progression
    // is switched on.
    jpeg_set_defaults(&c);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16 * 3];
    // Each of the 16 rows is the same ramp, 0, 5, ..., 235, across 48 bytes.
    for (int i = 0; i < 48; ++i)
        row[i] = static_cast<unsigned char>(i * 5);
    JSAMPROW rp = row;
    // The single row is written 16 times, one scanline per call.
    while (c.next_scanline < 16)
        jpeg_write_scanlines(&c, &rp, 1);
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

// The stream with its frame header declaring w x h, cut right after the first
// scan header; with eoi, an end-of-image marker follows (an empty scan).
Bytes hostileJpeg(bool progressive, int w, int h, bool eoi)
{
    Bytes b = smallJpeg(progressive);
    size_t cut = 0;
    // The loop bound keeps i + 8 in range. SOF0 (baseline) or SOF2 (progressive) gets its size
    // patched, and the first SOS ends the search.
    for (size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] != 0xFF)
            continue;
        if (b[i + 1] == 0xC0 || b[i + 1] == 0xC2) {
            // Height then width, big-endian, at offsets 5 to 8 from the marker.
            b[i + 5] = static_cast<unsigned char>(h >> 8);
            b[i + 6] = static_cast<unsigned char>(h);
            b[i + 7] = static_cast<unsigned char>(w >> 8);
            b[i + 8] = static_cast<unsigned char>(w);
        } else if (b[i + 1] == 0xDA) {
            // The SOS length counts its own two bytes, so cut is the first byte of entropy-coded
            // data; that byte and everything after it are dropped.
            cut = i + 2 + size_t(b[i + 2] << 8 | b[i + 3]);
            break;
        }
    }
    // If no SOS is found, cut stays 0 and the resize would empty the stream.
    EXPECT_GT(cut, 0u);
    b.resize(cut);
    if (eoi)
        b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// Headers promising a huge picture over a stream that stops at its first
// scan: the read fails at the first sign of the early end, without
// allocating for the whole picture.
TEST(JpegRead, HostileSizesFailFast)
{
    struct Case
    {
        bool progressive;
        int w, h;
        bool eoi;
    };
    // Each pair of sizes is tried baseline and progressive, the second size with an EOI after the
    // scan header.
    for (const Case& c : {Case{false, 16384, 16384, false}, Case{false, 62727, 2297, true},
                          Case{true, 16384, 16384, false}, Case{true, 62727, 2297, true}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.progressive ? "progressive " : "baseline ") << c.w << "x" << c.h);
        const Bytes b = hostileJpeg(c.progressive, c.w, c.h, c.eoi);
        // The hostile streams stay under 1000 bytes.
        EXPECT_LT(b.size(), 1000u);
        const std::string path = tempPath("hostile.jpg");
        writeFile(path, b);
        zv_Image img = marker();
        const long grown = peakGrowthMiB([&] {
            EXPECT_FALSE(img.readJPG(path));
            EXPECT_FALSE(zv_DecodeJPEG(img, nullptr, b.data(), b.size()));
        });
        // libjpeg reserves its progressive buffers up front; they stay untouched
        // (with the address sanitizer, their shadow is touched in part).
        EXPECT_LT(grown, 128) << "MiB";
        EXPECT_TRUE(isMarker(img));
    }
    // The untouched small files still read.
    for (bool progressive : {false, true}) {
        // The same streams without the size patch and cut read fine, so the failures above come
        // from those changes.
        const Bytes b = smallJpeg(progressive);
        zv_Image img;
        EXPECT_TRUE(zv_DecodeJPEG(img, nullptr, b.data(), b.size()));
        EXPECT_EQ(img.getWidth(), 16);
    }
}

TEST(JpegWrite, QualityIsClampedAndItsTablesAreInTheFile)
{
    const zv_Image src = pattern(24, 16);
    struct Case
    {
        int quality;
        int effective;
    };
    // 150 clamps to 100. -3 and 0 give an effective 0, whose expected table equals quality 1's
    // because expectedLumaTable clamps to at least 1.
    const Case cases[] = {{80, 80}, {150, 100}, {100, 100}, {-3, 0}, {0, 0}, {50, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.quality);
        const std::string path = tempPath("q.jpg");
        ASSERT_TRUE(src.writeJPG(path, k.quality));
        const Bytes b = readFile(path);
        const std::vector<int> table = lumaTable(b);
        EXPECT_EQ(table, expectedLumaTable(k.effective));
        if (k.quality == 80) {
            ASSERT_GE(table.size(), 8u);
            // Pins the first eight values directly, apart from expectedLumaTable's arithmetic.
            EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 8),
                      (std::vector<int>{6, 4, 5, 6, 5, 4, 6, 6}));
        }
        const unsigned char sof0[] = {0xFF, 0xC0};
        // The file must use a baseline frame (SOF0).
        EXPECT_NE(std::search(b.begin(), b.end(), sof0, sof0 + 2), b.end()) << "baseline frame";
    }
}

TEST(JpegWrite, RoundTripStaysClose)
{
    zv_Image src(37, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            src.setRGBA(x, y, x * 6, y * 10, 128, 17);
    const std::string path = tempPath("rt.jpg");
    ASSERT_TRUE(src.writeJPG(path, 100));
    zv_Image back;
    ASSERT_TRUE(back.readJPG(path));
    ASSERT_EQ(back.getWidth(), 37);
    ASSERT_EQ(back.getHeight(), 23);
    int worst = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            worst = std::max(worst, std::abs(back.getR(x, y) - src.getR(x, y)));
            worst = std::max(worst, std::abs(back.getG(x, y) - src.getG(x, y)));
            worst = std::max(worst, std::abs(back.getB(x, y) - src.getB(x, y)));
            ASSERT_EQ(back.getA(x, y), 255);
        }
    // At quality 100 every channel stays within 6 levels.
    EXPECT_LE(worst, 6);
}

TEST(JpegWrite, EmptyImageOrBadPathFails)
{
    const std::string path = tempPath("empty.jpg");
    std::remove(path.c_str());
    EXPECT_FALSE(zv_Image().writeJPG(path, 80));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(pattern(2, 2).writeJPG(tempPath("no/such/dir.jpg"), 80));
}

namespace {

// A w x h picture of one colour written as the format says, a row at a time, so that making
// it raises this process's peak memory by little: "png" 8-bit RGBA, "png1" 1-bit grey,
// "jpeg" grey, "bmp" 24-bit.
void writeFlatPicture(const std::string& path, const std::string& format, int w, int h)
{
    // The file is opened in binary mode, each branch writes through it, and it is closed at the
    // end.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Grey libjpeg output, one 8-bit sample per pixel, every sample 77, written a scanline at a
    // time to the FILE.
    if (format == "jpeg") {
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = JDIMENSION(w);
        c.image_height = JDIMENSION(h);
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        Bytes row(size_t(w), 77);
        while (c.next_scanline < c.image_height) {
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&c, &p, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
    } else if (format == "bmp") {
        // 24-bit rows padded to 4 bytes: 8193 pixels need 24579 bytes, padded to 24580.
        const uint32_t rowSize = (uint32_t(w) * 3 + 3) / 4 * 4;
        Bytes head(54, 0);
        head[0] = 'B';
        head[1] = 'M';
        auto put = [&head](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k)
                head[at + size_t(k)] = (unsigned char)(v >> (8 * k));
        };
        // The file size is 54 plus all rows. A positive height means bottom-up rows, and
        // compression stays 0.
        put(2, 54 + rowSize * uint32_t(h));
        put(10, 54);
        put(14, 40);
        put(18, uint32_t(w));
        put(22, uint32_t(h));
        head[26] = 1;
        head[28] = 24;
        std::fwrite(head.data(), 1, head.size(), f);
        // Every byte is 200, so the picture is grey 200, and only one row is ever held in memory.
        const Bytes row(rowSize, 200);
        for (int y = 0; y < h; ++y)
            std::fwrite(row.data(), 1, row.size(), f);
    } else {
        const bool bit = format == "png1";
        // With null callbacks, libpng's default error handling stays in place.
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        // 1-bit grey or 8-bit RGBA, not interlaced.
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bit ? 1 : 8,
                     bit ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // 1-bit rows take (w + 7) / 8 bytes and RGBA rows w * 4. Every byte is 0xA5, so RGBA alpha
        // is 0xA5 too.
        Bytes row(bit ? size_t(w + 7) / 8 : size_t(w) * 4, 0xA5);
        for (int y = 0; y < h; ++y)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
    }
    std::fclose(f);
}

} // namespace

// Pictures up to 8192 on a side read; one more is refused by every reader, before its
// pixels are decoded, and its declared size can still be asked for the message.
TEST(ImageFiles, SidesAbove8192AreRefused)
{
    // Each format is tried 8192 and 8193 wide by 8 high.
    for (const char* format : {"png1", "jpeg", "bmp"}) {
        for (int side : {8192, 8193}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(side));
            const std::string path = tempPath("side." + std::string(format));
            writeFlatPicture(path, format, side, 8);
            zv_Image img;
            // png1 goes through readPNG, and the others go to their own readers.
            const bool read = std::string(format) == "jpeg"  ? img.readJPG(path)
                              : std::string(format) == "bmp" ? img.readBMP(path)
                                                             : img.readPNG(path);
            // Sides up to zv_MaxImageFileSide read; a larger one fails and leaves the image empty.
            EXPECT_EQ(read, side <= zv_MaxImageFileSide);
            EXPECT_EQ(img.getWidth(), read ? side : 0);
            int w = 0, h = 0;
            // zv_ImageFileSize must still report the declared size of a file the readers refuse.
            ASSERT_TRUE(zv_ImageFileSize(path, &w, &h));
            EXPECT_EQ(w, side);
            EXPECT_EQ(h, 8);
        }
    }
    int w = 0, h = 0;
    // A missing file gives false.
    EXPECT_FALSE(zv_ImageFileSize(tempPath("no_such_picture.png"), &w, &h));
}

// A read takes the picture's own buffer and little beside it: no second copy of the pixels
// in the file's own layout. (CTest runs each test in a process of its own, so the peak is
// this read's.)
void expectReadPeakNearBuffer(const char* format)
{
    const int side = 4096; // a 64 MiB buffer
    const std::string path = tempPath("peak." + std::string(format));
    // The flat picture is written a row at a time, so making it adds little to the peak measured
    // next.
    writeFlatPicture(path, format, side, side);
    zv_Image img;
    const long grown = peakGrowthMiB(
        [&] { ASSERT_TRUE(std::string(format) == "png" ? img.readPNG(path) : img.readJPG(path)); });
    EXPECT_EQ(img.getWidth(), side);
    // The PNG's own alpha; JPEG has none.
    EXPECT_EQ(img.getA(side - 1, side - 1), std::string(format) == "png" ? 0xA5 : 255);
    // 64 MiB of pixels, their sanitizer shadow (8 MiB) and the libraries' own buffers.
    EXPECT_LT(grown, 64 + 24) << "MiB";
}

TEST(ImageFiles, PngReadPeakStaysNearThePicturesBuffer)
{
    // An 8-bit RGBA PNG of 4096 x 4096.
    expectReadPeakNearBuffer("png");
}

TEST(ImageFiles, JpegReadPeakStaysNearThePicturesBuffer)
{
    // A grey JPEG of 4096 x 4096, which reads as opaque RGB.
    expectReadPeakNearBuffer("jpeg");
}
