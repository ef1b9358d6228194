// Feeds arbitrary bytes to the setup reader of a loaded character (four objects), from
// memory. A failure names a reason with a message and leaves the slot as it was; a setup
// that reads gives a parent table the slot links, and what the slot then writes reads back
// to the same table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "fuzz_app_files.h"
#include "zv_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_FuzzAppSetUp();
    CharacterSlot& slot = zv_FuzzCharacter();
    const int n = slot.getObjectCount();
    const std::map<int, int> before = slot.getParentTable();

    std::istringstream in(zv_FuzzText(data, size));
    const FileResult read = slot.readSetup(in);
    if (!read) {
        ZV_FUZZ_CHECK(*read.message() != '\0');
        ZV_FUZZ_CHECK(slot.getParentTable() == before);
        return 0;
    }
    const std::map<int, int> table = slot.getParentTable();
    ZV_FUZZ_CHECK(CharacterSlot::isParentTableSound(table, n));
    slot.linkHierarchy();
    for (int i = 0; i < n; ++i) {
        const zv_HVector p = slot.getJointModel(i)->getWorldPosition();
        ZV_FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    slot.unlinkHierarchy();

    std::stringstream written;
    ZV_FUZZ_CHECK(slot.writeSetup(written));
    ZV_FUZZ_CHECK(slot.readSetup(written));
    ZV_FUZZ_CHECK(slot.getParentTable() == table);
    return 0;
}
