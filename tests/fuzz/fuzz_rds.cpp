// Feeds arbitrary bytes to the RDS reader (layout: see fuzz_model_reader.h).
#include "fuzz_model_reader.h"
#include "zv_rds_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zv_FuzzModelReader<zv_RDSParser>(
        data, size, [](zv_RDSParser& r, const std::string& p, bool merge, bool palette) {
            (void)merge;
            (void)palette;
            return r.readRDSFile(p, merge);
        });
}
