// Feeds arbitrary bytes to the DXF reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_dxf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_DXFParser>(
        data, size, [](zv_DXFParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readDXFFile(p, merge);
        });
}
