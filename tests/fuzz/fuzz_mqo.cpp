// Feeds arbitrary bytes to the Metasequoia reader from memory.
// Input layout: one flag byte, then the object name up to the first line feed, then the
// document. Flag bits: 1 mesh-texture target (else index-face-set texture), 2 UV split,
// 4 material selector (bits 4-7, minus 1) instead of all faces.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_mqo_parser.h"
#include "zv_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    const char* text = reinterpret_cast<const char*>(data) + 1;
    size_t length = size - 1;
    std::string name = "obj1";
    if (const void* lf = std::memchr(text, '\n', length)) {
        const char* end = static_cast<const char*>(lf);
        name.assign(text, end);
        length -= static_cast<size_t>(end + 1 - text);
        text = end + 1;
    }
    const int selector = (flags & 4) ? static_cast<int>(flags >> 4) - 1 : -1;
    static zv_Image image(100, 50);

    zv_MQOParser parser;
    parser.setUVSplitMode((flags & 2) != 0);
    if (flags & 1) {
        zv_MeshTexture mesh;
        parser.setMeshTexture(&mesh);
        parser.readMQOData(text, length, name, selector, 1);
    } else {
        zv_IFSTexture texture(&image);
        parser.setIFSTexture(&texture);
        if (parser.readMQOData(text, length, name, selector, 1))
            texture.smoothDuplicateNormals();
    }
    return 0;
}
