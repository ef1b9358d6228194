// Feeds arbitrary bytes to the DirectX text reader through a file, as the shapes read it.
// Input layout: one flag byte, then the file. Flag bits: 1 textured set (else index face
// set), 2 mesh chosen by the name "Body", bits 4-7 minus 1 the material selector.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "zv_error.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    static const bool quiet = (zv_SetErrorMode(0), true);
    (void)quiet;
    const zv_FuzzTempFile file(data + 1, size - 1, ".x");
    if (!file.ok())
        return 0;
    const std::string& path = file.name();
    const std::string mesh = (flags & 2) ? "Body" : "";
    const int selector = static_cast<int>(flags >> 4) - 1;
    if (flags & 1) {
        static zv_Image image(64, 64);
        zv_IFSTexture texture(&image);
        if (texture.readD3DXFile(path, mesh, selector))
            texture.setAnimationTime(5.0);
    } else {
        zv_IndexFaceSet set;
        if (set.readD3DXFile(path, mesh, selector, true)) {
            set.setAnimationTime(1.0);
            set.setAnimationTime(1e9);
        }
    }
    return 0;
}
