// Feeds arbitrary bytes to the read fronts of the half-edge solid: each runs a model reader
// with the solid as its target, which builds faces into the element store. Input layout: the
// file, then one flag byte: its value modulo 9 picks the format (SMF, VRML, STL, HRC, RDS,
// DXF, Metasequoia object "obj1", SRF, DirectX .x), bit 4 the merge or build flag, bit 5
// the palette flag. A solid read is then copied and compared, and written as STL and DXF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "zv_error.h"
#include "zv_solid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (zv_SetErrorMode(0), true);
    (void)quiet;
    if (size < 1)
        return 0;
    const unsigned flags = data[size - 1];
    const bool flag = (flags & 16) != 0, palette = (flags & 32) != 0;
    const zv_FuzzTempFile file(data, size - 1, ".model");
    if (!file.ok())
        return 0;
    const std::string& path = file.name();
    zv_Solid solid;
    bool read = false;
    switch (flags % 9) {
    case 0:
        read = solid.readSMFFile(path);
        break;
    case 1:
        read = solid.readVRMLFile(path, palette, flag);
        break;
    case 2:
        read = solid.readSTLFile(path, flag, 0.0);
        break;
    case 3:
        read = solid.readHRCFile(path);
        break;
    case 4:
        read = solid.readRDSFile(path, flag);
        break;
    case 5:
        read = solid.readDXFFile(path, flag);
        break;
    case 6:
        read = solid.readMQOFile(path, "obj1", flag, true, palette);
        break;
    case 7:
        read = solid.readSRFFile(path);
        break;
    default:
        read = solid.readD3DXFile(path, "", flag);
        break;
    }
    if (!read)
        return 0;
    zv_Solid copy;
    copy.cloneShape(&solid);
    copy.compareShape(&solid);
    const zv_FuzzTempFile stl(nullptr, 0, ".stl"), dxf(nullptr, 0, ".dxf");
    if (stl.ok())
        solid.writeSTLFile(stl.name());
    if (dxf.ok())
        solid.writeDXFFile(dxf.name(), flag);
    return 0;
}
