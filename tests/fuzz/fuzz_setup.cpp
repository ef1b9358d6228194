// Feeds arbitrary bytes to the setup reader of a loaded character (four objects) that holds a
// short motion, from memory. A failure names a reason with a message and leaves the slot as it
// was, every joint and body where it stood; a setup that reads gives a parent table the slot
// links, whose joints and bodies stay within the far limit at every frame of the motion, and
// what the slot then writes reads back to the same table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_app_files.h"
#include "zv_model.h"
#include "zv_quaternion.h"

namespace {

// The motion every setup is read against: the root walks and grows, an arm swings out and
// stretches, the head shrinks below the smallest scale a joint takes.
void giveMotion(CharacterSlot& slot)
{
    zv_Quaternion still, q;
    still.setAngle(0.0, 0.0, 0.0);
    q.setAngle(0.5, -1.0, 2.0);
    slot.getTrack(0)->insertKey(still, zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 0, 0, -1);
    slot.getTrack(0)->insertKey(q, zv_Vector(3, 0, -2), zv_Vector(2, 3, 1), 10, 1, -1);
    slot.getTrack(2)->insertKey(q, zv_Vector(0, 1, 0), zv_Vector(1e-9, -1e-9, 1), 5, 0, -1);
    slot.getTrack(3)->insertKey(q, zv_Vector(20, 3, 0), zv_Vector(1, -4, 1), 10, 2, -1);
    slot.getTrack(3)->insertKey(still, zv_Vector(-5, 0, 1), zv_Vector(0.5, 1, 1), 10, 3, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv_FuzzAppSetUp();
    CharacterSlot& slot = zv_FuzzCharacter();
    static const bool moving = (giveMotion(slot), true);
    (void)moving;
    const int n = slot.getObjectCount();
    const std::map<int, int> before = slot.getParentTable();
    const std::vector<double> standing = zv_FuzzStanding(slot);

    std::istringstream in(zv_FuzzText(data, size));
    const FileResult read = slot.readSetup(in);
    if (!read) {
        ZV_FUZZ_CHECK(*read.message() != '\0');
        ZV_FUZZ_CHECK(slot.getParentTable() == before);
        ZV_FUZZ_CHECK(zv_FuzzStanding(slot) == standing);
        return 0;
    }
    const std::map<int, int> table = slot.getParentTable();
    ZV_FUZZ_CHECK(CharacterSlot::isParentTableSound(table, n));
    slot.linkHierarchy();
    ZV_FUZZ_CHECK(slot.canHold());
    zv_FuzzCheckPoses(slot);
    slot.unlinkHierarchy();
    ZV_FUZZ_CHECK(slot.canHold());

    std::stringstream written;
    ZV_FUZZ_CHECK(slot.writeSetup(written));
    ZV_FUZZ_CHECK(slot.readSetup(written));
    ZV_FUZZ_CHECK(slot.getParentTable() == table);
    return 0;
}
