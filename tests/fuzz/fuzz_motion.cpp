// Feeds arbitrary bytes to the motion reader of a loaded character (four objects), from
// memory, replacing its motion or appended to a short one. Input layout: the file, then one
// flag byte (bit 0 append, bit 1 connect, bit 2 read into the character unlinked rather than
// linked, bit 3 a parent table that names children before their parents: 1 under 3, 3 under
// 2), so written files seed it almost unchanged.
// A failure names a reason with a message and leaves the tracks and the pose as they were; a
// motion that reads plays with every joint and body within the far limit at every frame; read
// unlinked, a link at any frame leaves every joint where it stood and reports nothing, or is
// refused and changes nothing; an appended motion counts as modified; and what the slot then
// writes reads back to the same keyframes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_app_files.h"
#include "text_format.h"
#include "zv_model.h"
#include "zv_quaternion.h"

namespace {

struct KeyShape
{
    int length;
    int type;
    bool operator==(const KeyShape& o) const { return length == o.length && type == o.type; }
};

// Every track's keyframe lengths and types.
std::vector<std::vector<KeyShape>> keyShapes(const CharacterSlot& slot)
{
    std::vector<std::vector<KeyShape>> shapes;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        const KeyframeTrack* track = slot.getTrack(i);
        shapes.emplace_back();
        for (int k = 0; k < track->getKeyCount(); ++k)
            shapes.back().push_back({track->getLength(k), track->getType(k)});
    }
    return shapes;
}

// Writes the slot's motion and reads it back into the slot: taken, with the same keyframes.
void checkWrittenReadsBack(CharacterSlot& slot)
{
    const std::vector<std::vector<KeyShape>> shapes = keyShapes(slot);
    std::stringstream written;
    ZV_FUZZ_CHECK(slot.writeMotion(written));
    const FileResult again = slot.readMotion(written, false, false);
    if (!again)
        std::fprintf(stderr, "written motion does not read back: %s\n", again.message());
    ZV_FUZZ_CHECK(again);
    ZV_FUZZ_CHECK(keyShapes(slot) == shapes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    zv_FuzzAppSetUp();
    CharacterSlot& slot = zv_FuzzCharacter();
    const unsigned flags = data[size - 1];
    const bool append = (flags & 1) != 0;
    const bool connect = (flags & 2) != 0;
    const bool unlinked = (flags & 4) != 0;
    zv_FuzzResetCharacter(slot);
    for (int i = 1; i < slot.getObjectCount(); ++i)
        ZV_FUZZ_CHECK(slot.setParentOf(i, 0));
    if (flags & 8) {
        ZV_FUZZ_CHECK(slot.setParentOf(3, 2));
        ZV_FUZZ_CHECK(slot.setParentOf(1, 3));
    }
    if (!unlinked)
        ZV_FUZZ_CHECK(slot.linkHierarchy());

    // The motion the file replaces or extends: the root walks and turns, an arm swings.
    if (append) {
        zv_Quaternion still, q;
        still.setAngle(0.0, 0.0, 0.0);
        q.setAngle(0.5, 0.0, 0.0);
        slot.getTrack(0)->insertKey(still, zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 10, 0, -1);
        slot.getTrack(0)->insertKey(q, zv_Vector(3, 0, -2), zv_Vector(1, 1, 1), 10, 1, -1);
        slot.getTrack(3)->insertKey(q, zv_Vector(2, 3, 0), zv_Vector(1, 2, 1), 10, 2, -1);
        slot.applyFrame(5);
    }
    const std::vector<std::vector<KeyShape>> before = keyShapes(slot);
    const std::vector<double> standing = zv_FuzzStanding(slot);

    std::istringstream in(zv_FuzzText(data, size - 1));
    const FileResult read = slot.readMotion(in, append, connect);
    if (!read) {
        ZV_FUZZ_CHECK(*read.message() != '\0');
        ZV_FUZZ_CHECK(keyShapes(slot) == before);
        ZV_FUZZ_CHECK(zv_FuzzStanding(slot) == standing);
        return 0;
    }
    // An appended motion is in no file.
    ZV_FUZZ_CHECK(slot.isModified() == append);
    const int last = slot.updateLastFrame();
    ZV_FUZZ_CHECK(last >= 0 && last <= kMaxMotionFrames);
    ZV_FUZZ_CHECK(slot.canHold());
    zv_FuzzCheckPoses(slot);
    checkWrittenReadsBack(slot);
    if (unlinked) {
        // Linked at a frame of the motion, after the frames posed it unlinked.
        const std::vector<int> frames = zv_FuzzFrames(slot);
        slot.applyFrame(frames[(flags >> 4) % frames.size()]);
        zv_FuzzCheckLink(slot);
        if (slot.isLinked()) {
            zv_FuzzCheckPoses(slot);
            checkWrittenReadsBack(slot);
        }
    }
    slot.setCurrentFrame(last > 3 ? last - 3 : 0);
    for (int k = 0; k < 6; ++k)
        slot.advanceFrame();
    ZV_FUZZ_CHECK(zv_FuzzWithinLimit(slot));
    return 0;
}
