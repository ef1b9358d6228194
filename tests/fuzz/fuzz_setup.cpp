// Feeds arbitrary bytes to the setup reader of a loaded character (four objects) that holds a
// short motion, from memory. Input layout: the file, then one flag byte (bits 0-1: the frame
// the unlinked character stands posed at when the file is read, none, 3, 7 or 15; bit 2: the
// motion shrinks joints below the smallest scale and stretches one far). A failure names a
// reason with a message and leaves the slot as it was, its pose included; a setup that reads
// gives a sound parent table, in any order, whose link leaves every joint where it stood and
// reports nothing, or is refused and changes nothing; linked, the joints and bodies stay within
// the far limit at every frame; and what the slot then writes reads back to the same table.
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
// stretches, the head shrinks below the smallest scale a joint takes; or, with tiny, scales
// of 1e-8 and 1e-9 on one axis beside one of -2.8e6 and a place 99000 out.
void giveMotion(CharacterSlot& slot, bool tiny)
{
    zv_Quaternion still, q;
    still.setAngle(0.0, 0.0, 0.0);
    q.setAngle(0.5, -1.0, 2.0);
    if (tiny) {
        slot.getTrack(1)->insertKey(q, zv_Vector(0, 0, 0), zv_Vector(1, -1e-8, 1), 4, 0, -1);
        slot.getTrack(1)->insertKey(still, zv_Vector(1, 0, 0), zv_Vector(1, 1e-8, 1), 8, 1, -1);
        slot.getTrack(2)->insertKey(still, zv_Vector(0, 2, 0), zv_Vector(1e-9, 1, 1), 6, 0, -1);
        slot.getTrack(2)->insertKey(q, zv_Vector(0, 0, 0), zv_Vector(-2.8e6, 1, 1), 9, 2, -1);
        slot.getTrack(3)->insertKey(q, zv_Vector(-99000, 0, 0), zv_Vector(1, 1, 1e-9), 11, 3, -1);
        return;
    }
    slot.getTrack(0)->insertKey(still, zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 0, 0, -1);
    slot.getTrack(0)->insertKey(q, zv_Vector(3, 0, -2), zv_Vector(2, 3, 1), 10, 1, -1);
    slot.getTrack(2)->insertKey(q, zv_Vector(0, 1, 0), zv_Vector(1e-9, -1e-9, 1), 5, 0, -1);
    slot.getTrack(3)->insertKey(q, zv_Vector(20, 3, 0), zv_Vector(1, -4, 1), 10, 2, -1);
    slot.getTrack(3)->insertKey(still, zv_Vector(-5, 0, 1), zv_Vector(0.5, 1, 1), 10, 3, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    zv_FuzzAppSetUp();
    CharacterSlot& slot = zv_FuzzCharacter();
    const unsigned flags = data[size - 1];
    const int frames[] = {-1, 3, 7, 15};
    const int posedAt = frames[flags & 3];
    zv_FuzzResetCharacter(slot);
    giveMotion(slot, (flags & 4) != 0);
    if (posedAt >= 0)
        slot.applyFrame(posedAt);
    const int n = slot.getObjectCount();
    const std::map<int, int> before = slot.getParentTable();
    const std::vector<double> standing = zv_FuzzStanding(slot);

    std::istringstream in(zv_FuzzText(data, size - 1));
    const FileResult read = slot.readSetup(in);
    if (!read) {
        ZV_FUZZ_CHECK(*read.message() != '\0');
        ZV_FUZZ_CHECK(slot.getParentTable() == before);
        ZV_FUZZ_CHECK(zv_FuzzStanding(slot) == standing);
        return 0;
    }
    const std::map<int, int> table = slot.getParentTable();
    ZV_FUZZ_CHECK(CharacterSlot::isParentTableSound(table, n));
    ZV_FUZZ_CHECK(slot.canHold());
    zv_FuzzCheckPoses(slot);
    // Linked where a frame poses it unlinked.
    if (posedAt >= 0)
        slot.applyFrame(posedAt);
    zv_FuzzCheckLink(slot);
    if (slot.isLinked())
        zv_FuzzCheckPoses(slot);
    slot.unlinkHierarchy();
    ZV_FUZZ_CHECK(slot.canHold());

    std::stringstream written;
    ZV_FUZZ_CHECK(slot.writeSetup(written));
    const std::string text = written.str();
    std::istringstream again(text);
    ZV_FUZZ_CHECK(slot.readSetup(again));
    ZV_FUZZ_CHECK(slot.getParentTable() == table);
    zv_FuzzCheckLink(slot);
    if (slot.isLinked())
        zv_FuzzCheckPoses(slot);
    // Read to be linked at once, as a scene reads it: taken exactly when the link is.
    const bool linked = slot.isLinked();
    slot.unlinkHierarchy();
    const std::vector<double> unlinked = zv_FuzzStanding(slot);
    std::istringstream scene(text);
    const bool taken = static_cast<bool>(slot.readSetup(scene, true));
    ZV_FUZZ_CHECK(taken == linked);
    // Refused, the slot stands as it did.
    if (!taken) {
        ZV_FUZZ_CHECK(!slot.isLinked());
        ZV_FUZZ_CHECK(slot.getParentTable() == table);
        ZV_FUZZ_CHECK(zv_FuzzStanding(slot) == unlinked);
    }
    return 0;
}
