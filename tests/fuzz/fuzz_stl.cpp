// Feeds arbitrary bytes to the STL reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_stl_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_STLParser>(
        data, size, [](zv_STLParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readSTLFile(p, merge, 0.0);
        });
}
