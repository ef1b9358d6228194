// BMP reading and writing: uncompressed 1, 4, 8, 24 and 32 bits per pixel,
// Windows info headers of 40 bytes or longer (V2 to V5), bottom-up or
// top-down rows. A 32-bit pixel's fourth byte holds 255 - alpha.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zv_image.h"
#include "zv_image_codec.h"
#include "zv_platform_file.h"

namespace {

const size_t fileHeaderSize = 14;
const size_t infoHeaderSize = 40;

// Reads four bytes as a little-endian unsigned value, which is how every BMP header field is
// stored; 01 02 00 00 gives 0x0201 = 513.
uint32_t u32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t u16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Writes v little-endian, the inverse of u32, so u32 reads back the same v.
void put32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

void put16(unsigned char* p, uint16_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

// Where the BMP bytes come from: a file or a buffer of known length.
class Source
{
public:
    virtual ~Source() = default;
    virtual bool read(void* out, size_t n) = 0;
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t length() const = 0;
};

class FileSource : public Source
{
public:
    explicit FileSource(FILE* f) : file(f)
    {
        // A size that is unknown or not positive leaves total at 0, and then every decode fails
        // its bounds check, because pixel data cannot start before byte 54.
        const long long end = zv_OpenFileSize(file);
        total = end > 0 ? uint64_t(end) : 0;
        // Rewinds so that the first read starts at the 'BM' signature.
        fseek(file, 0, SEEK_SET);
    }
    bool read(void* out, size_t n) override { return fread(out, 1, n, file) == n; }
    bool seek(uint64_t position) override
    {
        return position <= total && fseek(file, long(position), SEEK_SET) == 0;
    }
    uint64_t length() const override { return total; }

private:
    FILE* file;
    uint64_t total = 0;
};

class MemorySource : public Source
{
public:
    MemorySource(const unsigned char* d, size_t n) : data(d), total(n) {}
    bool read(void* out, size_t n) override
    {
        // pos never passes total, so total - pos cannot wrap; a read longer than what is left
        // fails without copying anything.
        if (n > total - pos)
            return false;
        memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool seek(uint64_t position) override
    {
        if (position > total)
            return false;
        pos = size_t(position);
        return true;
    }
    uint64_t length() const override { return total; }

private:
    const unsigned char* data;
    size_t total;
    size_t pos = 0;
};

bool knownInfoHeaderSize(uint32_t size)
{
    // BITMAPINFOHEADER and its V2, V3, V4 and V5 extensions share the first
    // 40 bytes; other sizes (OS/2 headers) lay the fields out differently.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

int decodeBMP(zv_Image& image, Source& src)
{
    // The 14-byte file header and the first 40 bytes shared by every accepted info header, read in
    // one go.
    unsigned char h[fileHeaderSize + infoHeaderSize];
    if (!src.read(h, sizeof h))
        return zv_ImageRead_BadData;
    if (h[0] != 'B' || h[1] != 'M')
        return zv_ImageRead_BadData;
    const uint32_t dataOffset = u32(h + 10);
    const uint32_t infoSize = u32(h + 14);
    const int32_t width = int32_t(u32(h + 18));
    const int32_t height = int32_t(u32(h + 22));
    const int bits = u16(h + 28);
    const uint32_t compression = u32(h + 30);

    if (!knownInfoHeaderSize(infoSize) || compression != 0)
        return zv_ImageRead_BadData;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return zv_ImageRead_BadData;
    // Widened to long long so that even the most negative height negates without overflow; a
    // negative height marks top-down rows.
    const long long rows = height < 0 ? -(long long)height : (long long)height;
    // A width or height of 0 reads as an empty picture.
    const bool empty = width == 0 || rows == 0;
    if (width < 0 || (!empty && !zv_ImageFileSizeAllowed(width, rows)))
        return zv_ImageRead_BadData;

    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes.
    const uint64_t rowSize = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t paletteStart = fileHeaderSize + infoSize;
    // Checks that every row lies inside the source before anything is allocated, so a short file
    // fails here and not part way through the rows.
    if (dataOffset < paletteStart || dataOffset + rowSize * uint64_t(rows) > src.length())
        return zv_ImageRead_BadData;

    // The palette is what lies between the info header and the pixels, at
    // most 2^bits entries of blue, green, red, reserved.
    std::vector<unsigned char> palette;
    size_t paletteEntries = 0;
    if (bits <= 8) {
        // The palette size comes from the gap before the pixels, not from a colour count in the
        // header: an offset of 1078 after 54 header bytes gives 256 entries, which is cut to 16
        // for a 4-bit file.
        paletteEntries = size_t((dataOffset - paletteStart) / 4);
        if (paletteEntries > (size_t(1) << bits))
            paletteEntries = size_t(1) << bits;
        if (paletteEntries == 0)
            return zv_ImageRead_BadData;
        palette.resize(paletteEntries * 4);
        if (!src.seek(paletteStart) || !src.read(palette.data(), palette.size()))
            return zv_ImageRead_BadData;
    }
    // Runs before the empty case returns, so an empty picture still needs a pixel offset inside
    // the source.
    if (!src.seek(dataOffset))
        return zv_ImageRead_BadData;
    if (empty)
        return zv_ImageRead_OK;

    // The image keeps 4 bytes per pixel whatever the file's depth.
    image.create(width, int(rows), true);
    // If create did not produce the requested width, the buffer is missing and the read fails.
    if (image.getWidth() != width)
        return zv_ImageRead_BadData;

    std::vector<unsigned char> row(static_cast<size_t>(rowSize));
    for (long long fileRow = 0; fileRow < rows; ++fileRow) {
        if (!src.read(row.data(), row.size()))
            return zv_ImageRead_BadData;
        // Bottom-up files (positive height) store the bottom row first: file row 0 of 10 lands in
        // image row 9.
        unsigned char* out = zv_ImageRow(image, int(height > 0 ? rows - 1 - fileRow : fileRow));
        for (int x = 0; x < width; ++x, out += 4) {
            const unsigned char* c;
            if (bits == 24) {
                c = &row[size_t(x) * 3];
            } else if (bits == 32) {
                c = &row[size_t(x) * 4];
                out[3] = (unsigned char)(255 - c[3]);
            } else {
                size_t index;
                // At 4 bits, even x takes the high nibble and odd x the low one; at 1 bit, x = 10
                // reads bit 5 of byte 1.
                if (bits == 8)
                    index = row[size_t(x)];
                else if (bits == 4)
                    index = (row[size_t(x) / 2] >> (x % 2 ? 0 : 4)) & 0x0f;
                else
                    index = (row[size_t(x) / 8] >> (7 - x % 8)) & 1;
                // An index beyond the entries the gap holds fails the read; for example, index 5
                // with a 2-entry palette.
                if (index >= paletteEntries)
                    return zv_ImageRead_BadData;
                c = &palette[index * 4];
            }
            // The file stores blue, green, red, and the image takes red, green, blue.
            out[0] = c[2];
            out[1] = c[1];
            out[2] = c[0];
            if (bits != 32)
                out[3] = 255;
        }
    }
    // Reached only after every row is filled; a failure earlier returns with the image created but
    // only partly written.
    image.updateAll();
    return zv_ImageRead_OK;
}

} // namespace

int zv_ReadBMPFile(zv_Image& image, const std::string& fileName)
{
    // Empties the image first, so an empty file name, an empty picture and every failure leave it
    // empty.
    image.init();
    if (fileName.empty())
        return zv_ImageRead_OK;
    // An unopenable file counts as not a BMP, as the signature check finds.
    FILE* f = zv_OpenRegularFile(fileName, "rb");
    if (!f)
        return zv_ImageRead_BadData;
    FileSource src(f);
    const int result = decodeBMP(image, src);
    fclose(f);
    return result;
}

int zv_ReadBMPMemory(zv_Image& image, const unsigned char* data, size_t length)
{
    image.init();
    // A null buffer reads as an empty picture with an OK result, just as an empty file name does.
    if (!data)
        return zv_ImageRead_OK;
    MemorySource src(data, length);
    return decodeBMP(image, src);
}

bool zv_Image::readBMP(const std::string& fileName)
{
    // Also true for an empty name or a zero-sized picture, both of which leave the image empty.
    return zv_ReadBMPFile(*this, fileName) == zv_ImageRead_OK;
}

bool zv_Image::readBMPData(const unsigned char* data, size_t length)
{
    return zv_ReadBMPMemory(*this, data, length) == zv_ImageRead_OK;
}

bool zv_Image::writeBMP(const std::string& fileName, bool alpha) const
{
    if (pixels.empty())
        return false;
    FILE* f = fopen(fileName.c_str(), "wb");
    if (!f)
        return false;

    const int w = size.w, h = size.h;
    const size_t bytesPerPixel = alpha ? 4 : 3;
    // Rows are padded to 4 bytes: 5 pixels at 3 bytes take 16.
    const size_t rowSize = (size_t(w) * bytesPerPixel + 3) / 4 * 4;

    // Zero-filled, so compression, image size, resolution and colour counts all stay 0.
    unsigned char header[fileHeaderSize + infoHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, uint32_t(sizeof header + rowSize * size_t(h)));
    // The pixels follow the 54 header bytes directly, with no palette between them.
    put32(header + 10, uint32_t(sizeof header));
    put32(header + 14, uint32_t(infoHeaderSize));
    put32(header + 18, uint32_t(w));
    // The height is written as positive, so readers expect bottom-up rows, which is the order the
    // loop below writes.
    put32(header + 22, uint32_t(h));
    put16(header + 26, 1);
    put16(header + 28, uint16_t(bytesPerPixel * 8));
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;

    // Allocated zeroed once; each row overwrites only the pixel bytes, so the padding stays zero.
    std::vector<unsigned char> row(rowSize, 0);
    for (int y = h - 1; ok && y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &pixels[pixelIndex(x, y)];
            unsigned char* out = &row[size_t(x) * bytesPerPixel];
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            if (alpha)
                out[3] = (unsigned char)(255 - p[3]);
        }
        ok = fwrite(row.data(), 1, rowSize, f) == rowSize;
    }
    // A failed close also fails the write, since buffered bytes may not have reached the file.
    if (fclose(f) != 0)
        ok = false;
    return ok;
}
