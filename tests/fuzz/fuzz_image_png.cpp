// Feeds arbitrary bytes to the PNG reader from memory.
#include <cstddef>
#include <cstdint>

#include "zv_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_Image image;
    if (image.readPNGData(data, size) && image.getWidth() > 0)
        image.getA(image.getWidth() - 1, image.getHeight() - 1);
    return 0;
}
