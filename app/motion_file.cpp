// The motion file (.zvm): one keyframe track per object. Version 0.31 is written; 0.31, 0.3
// and 0.2 are read, replacing the slot's motion or appended to it. A read fills copies of
// the tracks and changes the slot only when the whole file was good.

#include <algorithm>
#include <cmath>
#include <fstream>

#include "character_slot.h"
#include "slot_file_texts.h"
#include "text_format.h"
#include "zv_model.h"
#include "zv_platform_time.h"

namespace {

enum MotionVersion
{
    Version02,
    Version03,
    Version031
};

const char* const kMagic031 = "ZVM_HEADER_0.31";
const char* const kMagic03 = "ZVM_HEADER_0.3";
const char* const kMagic02 = "ZVM_HEADER_0.2";

struct Key
{
    zv_Quaternion orientation;
    zv_Angle angle;
    zv_Vector position;
    zv_Vector scale = zv_Vector(1, 1, 1);
    int length = 0;
    int type = 0;
};

bool parseVector(const std::vector<std::string>& fields, size_t first, zv_Vector& v)
{
    return parseFiniteField(fields[first], v.x) && parseFiniteField(fields[first + 1], v.y) &&
           parseFiniteField(fields[first + 2], v.z);
}

// One keyframe line of the version; false when it has too few fields or a value out of range.
bool parseKey(const std::vector<std::string>& fields, MotionVersion version, Key& key)
{
    const size_t required = version == Version031 ? 11 : version == Version03 ? 8 : 9;
    if (fields.size() < required)
        return false;
    size_t at = 0;
    if (version == Version02) {
        double s = 0;
        zv_Vector v;
        if (!parseFiniteField(fields[0], s) || !parseVector(fields, 1, v))
            return false;
        key.orientation.set(s, v);
        // Parts whose squares overflow give no orientation (and none the writer could write).
        if (!std::isfinite(key.orientation.norm()))
            return false;
        // A rotation by a quaternion far from unit length scales the pose's direction by its
        // square, which can vanish or overflow: the unit quaternion turns the same way. One of
        // zero length turns nothing.
        if (std::fabs(key.orientation.norm() - 1.0) > 1e-9) {
            const double largest = std::max({std::fabs(s), std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
            if (largest == 0.0)
                return false;
            key.orientation.set(s / largest, v / largest);
            key.orientation.normalize();
        }
        key.angle = key.orientation.getAngle();
        if (!isFiniteTriple(key.angle.h, key.angle.p, key.angle.b))
            return false;
        at = 4;
    } else {
        if (!parseFiniteField(fields[0], key.angle.h) || !parseFiniteField(fields[1], key.angle.p) ||
            !parseFiniteField(fields[2], key.angle.b))
            return false;
        key.orientation.setAngle(key.angle);
        at = 3;
    }
    if (!parseVector(fields, at, key.position))
        return false;
    key.length = parseFieldInt(fields[at + 3]);
    key.type = parseFieldInt(fields[at + 4]);
    if (key.length < 0 || key.length > kMaxMotionFrames || key.type < InterpolationLinear ||
        key.type > InterpolationHide)
        return false;
    if (version == Version031 && !parseVector(fields, 8, key.scale))
        return false;
    return true;
}

void appendKey(KeyframeTrack& track, const Key& key, MotionVersion version)
{
    if (version == Version031)
        track.insertKey(key.orientation, key.position, key.scale, key.length, key.type, -1);
    else
        track.appendKeyUnitScale(key.orientation, key.position, key.length, key.type);
}

// Turns a root keyframe of an appended motion so that it continues from the end pose; false
// for a key that lands beyond the far limit. The end pose lies within it, so a key more than
// twice as far out cannot come back within it, and nothing nearer overflows.
bool connectKey(Key& key, const zv_Angle& endAngle, const zv_Vector& endPosition)
{
    if (!(key.position.dist() <= 2.0 * kPlacementLimit) || !(endPosition.dist() <= kPlacementLimit))
        return false;
    zv_Model model(nullptr);
    if (!model.glMoveTo(endPosition) || !model.glAngle(endAngle) || !model.loTranslate(key.position) ||
        !model.loAngle(key.angle))
        return false;
    const zv_Angle angle = model.getAngle();
    key.orientation.setAngle(angle);
    key.position = model.getPosition();
    return isFiniteTriple(angle.h, angle.p, angle.b) &&
           isFiniteTriple(key.position.x, key.position.y, key.position.z);
}

bool withinFrameLimit(const KeyframeTrack& track)
{
    long long total = 0;
    for (int k = 0; k < track.getKeyCount(); ++k)
        total += track.getLength(k);
    return total <= kMaxMotionFrames;
}

} // namespace

FileResult CharacterSlot::writeMotion(const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    // A motion that did not reach the disk is not saved.
    if (!out || !writeMotionLines(out) || !closeWrittenFile(out))
        return FileStatus::CannotWrite;
    savedIndex = history.GetComIndex();
    return FileStatus::Done;
}

FileResult CharacterSlot::writeMotion(std::ostream& out)
{
    if (!writeMotionLines(out))
        return FileStatus::CannotWrite;
    savedIndex = history.GetComIndex();
    return FileStatus::Done;
}

bool CharacterSlot::writeMotionLines(std::ostream& out) const
{
    LineWriter w(out);
    auto writeTrack = [&](const KeyframeTrack& track) {
        for (int k = 0; k < track.getKeyCount(); ++k) {
            const zv_Angle a = track.getOrientation(k).getAngle();
            const zv_Vector& p = track.getPosition(k);
            const zv_Vector& s = track.getScale(k);
            w.line(formatDouble(a.h) + "," + formatDouble(a.p) + "," + formatDouble(a.b) + "," +
                   formatDouble(p.x) + "," + formatDouble(p.y) + "," + formatDouble(p.z) + "," +
                   formatInt(track.getLength(k)) + "," + formatInt(track.getType(k)) + "," +
                   formatDouble(s.x) + "," + formatDouble(s.y) + "," + formatDouble(s.z));
        }
    };
    w.line(kMagic031);
    w.line(std::to_string(zv_TimeMs()));
    w.line("TargetMQO=" + targetMQO);
    w.line("[ENUM OBJECT NAME BEGIN]");
    for (int i = 0; i < objectCount; ++i)
        w.line(objectNames[static_cast<size_t>(i)]);
    w.line("[ENUM OBJECT NAME END]");
    w.line("[PARENT OBJECT KEYFRAME DATA BEGIN]");
    if (objectCount > 0)
        writeTrack(tracks[0]);
    w.line("[PARENT OBJECT KEYFRAME DATA END]");
    w.line("[CHILD OBJECT KEYFRAME DATA BEGIN]");
    for (int i = 1; i < objectCount; ++i) {
        w.line("[OBJECT " + formatInt(i) + " BEGIN]");
        writeTrack(tracks[static_cast<size_t>(i)]);
        w.line("[OBJECT " + formatInt(i) + " END]");
    }
    w.line("[CHILD OBJECT KEYFRAME DATA END]");
    return w.finish();
}

FileResult CharacterSlot::readMotionBody(std::istream& in, int version, bool append, bool connect,
                                         std::vector<KeyframeTrack>& result)
{
    const MotionVersion v = static_cast<MotionVersion>(version);
    LineReader r(in);
    if (!r.skipTo("[PARENT OBJECT KEYFRAME DATA BEGIN]"))
        return FileStatus::Truncated;

    zv_Angle endAngle;
    zv_Vector endPosition;
    if (append) {
        getEndPose(endAngle, endPosition);
        result = tracks;
    } else {
        result.assign(static_cast<size_t>(objectCount), KeyframeTrack());
    }

    std::string line;
    for (;;) {
        if (!r.next(line))
            return FileStatus::Truncated;
        if (line.find("[PARENT OBJECT KEYFRAME DATA END]") != std::string::npos)
            break;
        Key key;
        if (!parseKey(splitText(line, ","), v, key))
            return FileStatus::BadData;
        // Joined to the end pose, a root key may land beyond the far limit.
        if (append && connect && !connectKey(key, endAngle, endPosition))
            return FileStatus::OutOfRange;
        appendKey(result[0], key, v);
    }

    if (!r.skipTo("[CHILD OBJECT KEYFRAME DATA BEGIN]"))
        return FileStatus::Truncated;
    // The k-th line holding "BEGIN" opens object k; the number in the tag is not read.
    int object = 0;
    for (;;) {
        if (!r.next(line))
            return FileStatus::Truncated;
        if (line.find("[CHILD OBJECT KEYFRAME DATA END]") != std::string::npos)
            break;
        if (line.find("BEGIN") != std::string::npos) {
            if (++object >= objectCount)
                break;
            if (!append)
                result[static_cast<size_t>(object)].clear();
            continue;
        }
        if (line.find("END") != std::string::npos)
            continue;
        Key key;
        if (!parseKey(splitText(line, ","), v, key))
            return FileStatus::BadData;
        appendKey(result[static_cast<size_t>(object)], key, v);
    }

    for (const KeyframeTrack& track : result) {
        if (!withinFrameLimit(track))
            return FileStatus::BadData;
    }
    return FileStatus::Done;
}

FileResult CharacterSlot::readMotionAfterMagic(std::istream& in, int version, bool append, bool connect)
{
    std::vector<KeyframeTrack> result;
    const FileResult read = readMotionBody(in, version, append, connect, result);
    if (!read)
        return read;
    // Posed at any frame, the joints must stay within the far limit.
    if (!canHoldMotion(result))
        return FileStatus::OutOfRange;
    if (!append)
        clearMotion();
    tracks.swap(result);
    history.Clear();
    // An appended motion is in no file until it is saved: an index the history never takes.
    savedIndex = append ? -2 : history.GetComIndex();
    return FileStatus::Done;
}

FileResult CharacterSlot::readMotionVersion(const std::string& fileName, int version, bool append,
                                            bool connect)
{
    std::ifstream in;
    if (!openForReading(in, fileName))
        return FileStatus::CannotOpen;
    // Without a model there are no tracks to fill.
    if (objectCount == 0)
        return FileStatus::NoModel;
    LineReader r(in);
    std::string line;
    if (!r.next(line))
        return FileStatus::Truncated;
    const char* magic = version == Version031 ? kMagic031 : version == Version03 ? kMagic03 : kMagic02;
    if (line.find(magic) == std::string::npos)
        return FileStatus::WrongKind;
    return readMotionAfterMagic(in, version, append, connect);
}

FileResult CharacterSlot::readMotion031(const std::string& fileName, bool append, bool connect)
{
    return readMotionVersion(fileName, Version031, append, connect);
}

FileResult CharacterSlot::readMotion03(const std::string& fileName, bool append, bool connect)
{
    return readMotionVersion(fileName, Version03, append, connect);
}

FileResult CharacterSlot::readMotion(const std::string& fileName, bool append, bool connect)
{
    std::ifstream in;
    if (!openForReading(in, fileName))
        return FileStatus::CannotOpen;
    return readMotion(in, append, connect);
}

FileResult CharacterSlot::readMotion(std::istream& in, bool append, bool connect)
{
    if (objectCount == 0)
        return FileStatus::NoModel;
    LineReader r(in);
    std::string line;
    if (!r.next(line))
        return FileStatus::Truncated;
    // "ZVM_HEADER_0.3" is part of "ZVM_HEADER_0.31": the longer magic is tested first.
    if (line.find(kMagic031) != std::string::npos)
        return readMotionAfterMagic(in, Version031, append, connect);
    if (line.find(kMagic03) != std::string::npos)
        return readMotionAfterMagic(in, Version03, append, connect);
    if (line.find(kMagic02) != std::string::npos)
        return readMotionAfterMagic(in, Version02, append, connect);
    return FileStatus::WrongKind;
}
