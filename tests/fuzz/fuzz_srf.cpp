// Feeds arbitrary bytes to the SRF reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_srf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_SRFParser>(
        data, size, [](zv_SRFParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readSRFFile(p);
        });
}
