#pragma once
// Inside the image library: the readers behind zv_Image's file operations,
// with their result codes, and the size limit they share. Tests and fuzz
// targets use these; application code uses zv_Image.

#include <cstddef>
#include <cstdio>
#include <string>

class zv_Image;

// Result codes of the BMP and PNG readers.
enum zv_ImageReadResult
{
    zv_ImageRead_OK = 0,
    zv_ImageRead_CannotOpen = 1,
    // not the expected format, an unsupported variant, a short file, a size
    // beyond the limit or a library error
    zv_ImageRead_BadData = 2,
    zv_ImageRead_NoMemory = 3,
};

// True when zv_Image::create accepts width x height: both sides 1..131072 and
// a buffer of at most 2^30 bytes.
bool zv_ImageSizeAllowed(long long width, long long height);
// True when the file readers accept width x height: both sides 1..zv_MaxImageFileSide.
bool zv_ImageFileSizeAllowed(long long width, long long height);
// Moves source's picture into target (emptied first) without copying; source is left empty.
void zv_ImageTakeOver(zv_Image& target, zv_Image& source);
// The size a JPEG stream declares in its header; false when the header cannot be read.
bool zv_JPEGFileSize(FILE* file, int* width, int* height);

// The first byte of image row y (0 = top) in a non-empty image's buffer.
unsigned char* zv_ImageRow(zv_Image& image, int y);
const unsigned char* zv_ImageRow(const zv_Image& image, int y);

int zv_ReadBMPFile(zv_Image& image, const std::string& fileName);
int zv_ReadBMPMemory(zv_Image& image, const unsigned char* data, size_t length);
int zv_ReadPNGFile(zv_Image& image, const std::string& fileName);
int zv_ReadPNGMemory(zv_Image& image, const unsigned char* data, size_t length);
// Decodes a JPEG stream from an open file, or from memory when file is null.
// The image is touched only on success.
bool zv_DecodeJPEG(zv_Image& image, FILE* file, const unsigned char* data, size_t length);
