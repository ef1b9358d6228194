// Feeds arbitrary bytes to the toolkit's data file reader (text or binary, found by its
// content). Input layout: one flag byte, then the file. Flag bits: 1 palette file (else a
// solid's data file), 2 size mode 0 (else 1). A solid read is then copied, compared, and
// written back in both variants and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "zv_data_file.h"
#include "zv_error.h"
#include "zv_palette.h"
#include "zv_solid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (zv_SetErrorMode(0), true);
    (void)quiet;
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    const zv_FuzzTempFile file(data + 1, size - 1, ".dat");
    if (!file.ok())
        return 0;
    const char sizeMode = (flags & 2) ? 0 : 1;
    if (flags & 1) {
        zv_Palette palette;
        zv_FileInput input;
        input.setPalette(&palette);
        input.setSizeMode(sizeMode);
        input.readPaletteFile(file.name());
        return 0;
    }
    zv_Solid solid;
    if (!solid.readDataFile(file.name(), sizeMode))
        return 0;
    zv_Solid copy;
    copy.cloneShape(&solid);
    copy.compareShape(&solid);
    for (int mode : {0, 1}) {
        const zv_FuzzTempFile out(nullptr, 0, mode ? ".bin" : ".txt");
        zv_Solid again;
        if (out.ok() && solid.writeDataFile(out.name(), mode))
            again.readDataFile(out.name(), 1);
    }
    return 0;
}
