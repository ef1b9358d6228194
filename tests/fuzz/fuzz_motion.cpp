// Feeds arbitrary bytes to the motion reader of a loaded character (four objects), from
// memory, replacing its motion or appended to a short one. Input layout: the file, then one
// flag byte (bit 0 append, bit 1 connect, bit 2 read into the character unlinked rather than
// linked), so written files seed it almost unchanged.
// A failure names a reason with a message and leaves the tracks and the pose as they were
// (every joint and body where it stood); a motion that reads plays with every joint and body
// within the far limit at every frame (linked, and linked after reading unlinked), counts as
// modified when it was appended, and what the slot then writes reads back to the same
// keyframes.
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
    // Every input starts from the loader's placement: joints unturned and unscaled at the origin.
    slot.unlinkHierarchy();
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        zv_Model* joint = slot.getJointModel(i);
        joint->glAngle(0.0, 0.0, 0.0);
        joint->glMoveTo(0.0, 0.0, 0.0);
        joint->setScale(1.0, 1.0, 1.0);
    }
    if (!unlinked)
        slot.linkHierarchy();

    // The motion the file replaces or extends: the root walks and turns, an arm swings.
    slot.clearMotion();
    if (append) {
        zv_Quaternion still, q;
        still.setAngle(0.0, 0.0, 0.0);
        q.setAngle(0.5, 0.0, 0.0);
        slot.getTrack(0)->insertKey(still, zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 10, 0, -1);
        slot.getTrack(0)->insertKey(q, zv_Vector(3, 0, -2), zv_Vector(1, 1, 1), 10, 1, -1);
        slot.getTrack(3)->insertKey(q, zv_Vector(2, 3, 0), zv_Vector(1, 2, 1), 10, 2, -1);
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
    if (unlinked) {
        slot.linkHierarchy();
        ZV_FUZZ_CHECK(slot.canHold());
        zv_FuzzCheckPoses(slot);
    }
    slot.setCurrentFrame(last > 3 ? last - 3 : 0);
    for (int k = 0; k < 6; ++k)
        slot.advanceFrame();
    ZV_FUZZ_CHECK(zv_FuzzWithinLimit(slot));

    const std::vector<std::vector<KeyShape>> shapes = keyShapes(slot);
    std::stringstream written;
    ZV_FUZZ_CHECK(slot.writeMotion(written));
    const FileResult again = slot.readMotion(written, false, false);
    if (!again)
        std::fprintf(stderr, "written motion does not read back: %s\n", again.message());
    ZV_FUZZ_CHECK(again);
    ZV_FUZZ_CHECK(keyShapes(slot) == shapes);
    return 0;
}
