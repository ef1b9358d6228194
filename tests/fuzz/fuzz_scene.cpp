// Feeds arbitrary bytes to the scene file reader, from memory. A scene that reads and whose
// names can stand on lines of their own writes and reads back to the same names.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_app_files.h"
#include "scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_FuzzAppSetUp();
    SceneNames names;
    names.fill("previous");
    std::istringstream in(zv_FuzzText(data, size));
    const FileResult read = readSceneFile(in, names);
    if (!read) {
        ZV_FUZZ_CHECK(read.status == FileStatus::WrongKind);
        for (const std::string& name : names)
            ZV_FUZZ_CHECK(name == "previous");
        return 0;
    }
    bool storable = true;
    for (const std::string& name : names) {
        ZV_FUZZ_CHECK(name.size() <= kSceneLineLimit && name.find('\n') == std::string::npos);
        storable = storable && isSceneNameStorable(name);
    }
    std::stringstream written;
    ZV_FUZZ_CHECK(writeSceneFile(written, names, 42) == storable);
    if (!storable)
        return 0;
    SceneNames again;
    ZV_FUZZ_CHECK(readSceneFile(written, again));
    ZV_FUZZ_CHECK(again == names);
    return 0;
}
