// Feeds arbitrary bytes to the SMF reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_smf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_SMFParser>(
        data, size, [](zv_SMFParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readSMFFile(p);
        });
}
