// Feeds arbitrary bytes to the VRML reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_vrml_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_VRMLParser>(
        data, size, [](zv_VRMLParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readVRMLFile(p, palette, merge);
        });
}
