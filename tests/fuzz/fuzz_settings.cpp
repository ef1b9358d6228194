// Feeds arbitrary bytes to the settings file reader, from memory: a read sets one of the
// three snapshot modes, anything else leaves the mode as it was.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_app_files.h"
#include "picture_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_FuzzAppSetUp();
    std::istringstream in(zv_FuzzText(data, size));
    int mode = -1;
    const FileResult read = readSettingsFile(in, mode);
    if (read)
        ZV_FUZZ_CHECK(mode == SnapFrontBuffer || mode == SnapBackBuffer || mode == SnapScreenCopy);
    else
        ZV_FUZZ_CHECK(mode == -1 &&
                      (read.status == FileStatus::Truncated || read.status == FileStatus::BadData));
    return 0;
}
