// Feeds arbitrary bytes to the HRC reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_hrc_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_HRCParser>(
        data, size, [](zv_HRCParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readHRCFile(p);
        });
}
