// JPEG reading and writing through libjpeg (IJG 6b API). The decoder is asked
// for RGB output, so greyscale files read as grey RGB; files it cannot turn
// into three components (CMYK, YCCK) fail. A stream that ends early fails at
// libjpeg's first premature-end warning instead of decoding an invented
// picture. Pictures with a side above zv_MaxImageFileSide are refused, and so
// are headers promising more 8 x 8 blocks than the data has bits (every block
// costs at least one). Rows are decoded one at a time into a picture of their
// own, which replaces the image only at the end: a read takes the picture's
// buffer and a row beside libjpeg's own.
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
    unsigned char* row = nullptr;
    zv_Image* decoded = nullptr; // the picture being decoded; emptied on failure
};

// The bytes of the stream from the current position on; ~0 when unknown.
unsigned long long remainingBytes(FILE* file, size_t length)
{
    if (!file)
        return length;
    const long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0)
        return ~0ull;
    const long end = ftell(file);
    fseek(file, here, SEEK_SET);
    return end > here ? static_cast<unsigned long long>(end - here) : 0;
}

bool decodeJPEG(zv_Image& image, FILE* file, const unsigned char* data, size_t length, JpegReadState* st)
{
    const unsigned long long available = remainingBytes(file, length);
    st->cinfo.err = &st->err.pub;
    setUpErrors(&st->err);
    if (setjmp(st->err.jump)) {
        jpeg_destroy_decompress(&st->cinfo);
        free(st->row);
        st->row = nullptr;
        st->decoded->init();
        return false;
    }
    jpeg_create_decompress(&st->cinfo);
    st->cinfo.client_data = clientName;
    if (file)
        jpeg_stdio_src(&st->cinfo, file);
    else
        jpeg_mem_src(&st->cinfo, data, (unsigned long)length);
    jpeg_read_header(&st->cinfo, TRUE);
    // Refuse oversized pictures, and pictures of more blocks than the data has bits, before
    // the decoder allocates for them.
    const JDIMENSION iw = st->cinfo.image_width, ih = st->cinfo.image_height;
    const unsigned long long blocks = (unsigned long long)(iw / 8 + 1) * (ih / 8 + 1);
    if (!zv_ImageFileSizeAllowed(iw, ih) || (available != ~0ull && blocks / 8 > available + 64))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    st->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&st->cinfo);

    const JDIMENSION w = st->cinfo.output_width, h = st->cinfo.output_height;
    if (st->cinfo.output_components != 3 || !zv_ImageFileSizeAllowed(w, h))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    st->decoded->create(int(w), int(h), true);
    if (st->decoded->getWidth() != int(w))
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    st->row = static_cast<unsigned char*>(malloc(size_t(w) * 3));
    if (!st->row)
        jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
    while (st->cinfo.output_scanline < h) {
        const int y = int(st->cinfo.output_scanline);
        JSAMPROW row = st->row;
        if (jpeg_read_scanlines(&st->cinfo, &row, 1) != 1)
            jpegErrorExit(reinterpret_cast<j_common_ptr>(&st->cinfo));
        const unsigned char* in = st->row;
        unsigned char* out = zv_ImageRow(*st->decoded, y);
        for (JDIMENSION x = 0; x < w; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&st->cinfo);
    jpeg_destroy_decompress(&st->cinfo);
    free(st->row);
    st->row = nullptr;
    zv_ImageTakeOver(image, *st->decoded);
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
    zv_Image decoded;
    JpegReadState st{};
    st.decoded = &decoded;
    return decodeJPEG(image, file, data, length, &st);
}

namespace {

bool readJPEGHeader(FILE* file, jpeg_decompress_struct* cinfo, JpegErrorManager* err, int* width, int* height)
{
    cinfo->err = &err->pub;
    setUpErrors(err);
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    *width = int(cinfo->image_width);
    *height = int(cinfo->image_height);
    jpeg_destroy_decompress(cinfo);
    return true;
}

} // namespace

bool zv_JPEGFileSize(FILE* file, int* width, int* height)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    return readJPEGHeader(file, &cinfo, &err, width, height);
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
