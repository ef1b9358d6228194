// Feeds arbitrary bytes to the BMP reader from memory.
#include <cstddef>
#include <cstdint>

#include "zv_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_Image image;
    if (image.readBMPData(data, size) && image.getWidth() > 0) {
        // Touch the last pixel so a wrongly sized buffer shows.
        image.getA(image.getWidth() - 1, image.getHeight() - 1);
    }
    return 0;
}
