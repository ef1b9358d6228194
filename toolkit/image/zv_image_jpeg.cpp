// JPEG reading and writing through libjpeg (IJG 6b API). The decoder is asked
// for RGB output, so greyscale files read as grey RGB; files it cannot turn
// into three components (CMYK, YCCK) fail. A stream that ends early fails at
// libjpeg's first premature-end warning instead of decoding an invented
// picture, and the output rows grow as they are decoded, so a header that
// promises a huge picture costs nothing until its data arrives.
//
// libjpeg's fatal errors longjmp back to the setjmp of the decode and encode
// functions below, so those functions hold no C++ objects that need
// destruction; everything to clean up lives in a plain state struct.

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the warning codes.
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "zv_image.h"
#include "zv_image_codec.h"
#include "zv_platform_file.h"

namespace {

char clientName[] = "zv_Image JPEG Proc";

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {}

// Warnings of data that ends before the picture does end the read; libjpeg
// would go on with invented grey rows.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)
            jpegErrorExit(cinfo);
        cinfo->err->num_warnings++;
    }
}

void setUpErrors(JpegErrorManager* err)
{
    jpeg_std_error(&err->pub);
    err->pub.error_exit = jpegErrorExit;
    err->pub.output_message = jpegOutputMessage;
    err->pub.emit_message = jpegEmitMessage;
}

struct JpegReadState
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    unsigned char* pixels = nullptr;
};

bool decodeJPEG(zv_Image& image, FILE* file, const unsigned char* data, size_t length, JpegReadState* st)
{
    st->cinfo.err = &st->err.pub;
    setUpErrors(&st->err);
    if (setjmp(st->err.jump)) {
        jpeg_destroy_decompress(&st->cinfo);
        free(st->pixels);
        st->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&st->cinfo);
    st->cinfo.client_data = clientName;
    if (file)
        jpeg_stdio_src(&st->cinfo, file);
    else
        jpeg_mem_src(&st->cinfo, data, (unsigned long)length);
    jpeg_read_header(&st->cinfo, TRUE);
    // Refuse oversized pictures before the decoder allocates for them.
    if (!zv_ImageSizeAllowed(st->cinfo.image_width, st->cinfo.image_height))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    st->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&st->cinfo);

    const JDIMENSION w = st->cinfo.output_width, h = st->cinfo.output_height;
    if (st->cinfo.output_components != 3 || !zv_ImageSizeAllowed(w, h))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    const size_t rowBytes = size_t(w) * 3;
    size_t capacity = 0; // rows allocated so far
    while (st->cinfo.output_scanline < h) {
        const size_t y = st->cinfo.output_scanline;
        if (y == capacity) {
            size_t grown = capacity ? capacity * 2 : 64;
            if (grown > h)
                grown = h;
            unsigned char* more = static_cast<unsigned char*>(realloc(st->pixels, rowBytes * grown));
            if (!more)
                jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
            st->pixels = more;
            capacity = grown;
        }
        JSAMPROW row = st->pixels + rowBytes * y;
        memset(row, 0, rowBytes);
        if (jpeg_read_scanlines(&st->cinfo, &row, 1) != 1)
            jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    }
    jpeg_finish_decompress(&st->cinfo);
    jpeg_destroy_decompress(&st->cinfo);

    image.create(int(w), int(h), true);
    if (image.getWidth() != int(w)) {
        free(st->pixels);
        st->pixels = nullptr;
        return false;
    }
    for (JDIMENSION y = 0; y < h; ++y) {
        const unsigned char* in = st->pixels + rowBytes * y;
        unsigned char* out = zv_ImageRow(image, int(y));
        for (JDIMENSION x = 0; x < w; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    image.updateAll();
    free(st->pixels);
    st->pixels = nullptr;
    return true;
}

struct JpegWriteState
{
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    unsigned char* block = nullptr;
    JSAMPROW* rows = nullptr;
};

void freeWriteRows(JpegWriteState* st)
{
    free(st->rows);
    free(st->block);
    st->rows = nullptr;
    st->block = nullptr;
}

bool encodeJPEG(const zv_Image& image, FILE* file, int quality, JpegWriteState* st)
{
    const int w = image.getWidth(), h = image.getHeight();
    const size_t rowBytes = size_t(w) * 3;
    st->block = static_cast<unsigned char*>(malloc(rowBytes * size_t(h)));
    st->rows = static_cast<JSAMPROW*>(malloc(sizeof(JSAMPROW) * size_t(h)));
    if (!st->block || !st->rows) {
        freeWriteRows(st);
        return false;
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* out = st->block + rowBytes * size_t(y);
        st->rows[y] = out;
        const unsigned char* in = zv_ImageRow(image, y);
        for (int x = 0; x < w; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }

    st->cinfo.err = &st->err.pub;
    setUpErrors(&st->err);
    if (setjmp(st->err.jump)) {
        jpeg_destroy_compress(&st->cinfo);
        freeWriteRows(st);
        return false;
    }
    jpeg_create_compress(&st->cinfo);
    st->cinfo.client_data = clientName;
    jpeg_stdio_dest(&st->cinfo, file);
    st->cinfo.image_width = JDIMENSION(w);
    st->cinfo.image_height = JDIMENSION(h);
    st->cinfo.input_components = 3;
    st->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&st->cinfo);
    jpeg_set_quality(&st->cinfo, quality, TRUE);
    jpeg_start_compress(&st->cinfo, TRUE);
    while (st->cinfo.next_scanline < st->cinfo.image_height) {
        const JDIMENSION done = st->cinfo.next_scanline;
        if (jpeg_write_scanlines(&st->cinfo, st->rows + done, JDIMENSION(h) - done) == 0)
            jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    }
    jpeg_finish_compress(&st->cinfo);
    jpeg_destroy_compress(&st->cinfo);
    freeWriteRows(st);
    return true;
}

} // namespace

bool zv_DecodeJPEG(zv_Image& image, FILE* file, const unsigned char* data, size_t length)
{
    if (!file && !data)
        return false;
    JpegReadState st{};
    return decodeJPEG(image, file, data, length, &st);
}

bool zv_Image::readJPG(const std::string& fileName)
{
    FILE* f = zv_OpenRegularFile(fileName, "rb");
    if (!f)
        return false;
    const bool ok = zv_DecodeJPEG(*this, f, nullptr, 0);
    fclose(f);
    return ok;
}

bool zv_Image::writeJPG(const std::string& fileName, int quality) const
{
    if (pixels.empty())
        return false;
    if (quality < 0)
        quality = 0;
    if (quality > 100)
        quality = 100;
    FILE* f = fopen(fileName.c_str(), "wb");
    if (!f)
        return false;
    JpegWriteState st{};
    bool ok = encodeJPEG(*this, f, quality, &st);
    if (fclose(f) != 0)
        ok = false;
    return ok;
}
