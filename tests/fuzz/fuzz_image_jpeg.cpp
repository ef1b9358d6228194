// Feeds arbitrary bytes to the JPEG decoder behind zv_Image::readJPG, from memory.
#include <cstddef>
#include <cstdint>

#include "zv_image.h"
#include "zv_image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_Image image;
    if (zv_DecodeJPEG(image, nullptr, data, size) && image.getWidth() > 0)
        image.getA(image.getWidth() - 1, image.getHeight() - 1);
    return 0;
}
