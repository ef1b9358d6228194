// CharacterSlot's motion edits with their undo history, the keyframe list and
// the timeline row of a track.
//
// History commands (values in push order):
//   0 keyframe added:   ints object, length, type, index (-1 appended);
//                       double orientation scalar; vectors orientation vector, position, scale
//   1 keyframe changed: ints object, old length, new length, old type, new type, index;
//                       doubles old and new orientation scalar; vectors old and new
//                       orientation vector, old and new position, old and new scale
//   2 keyframe deleted: as 0
//   3 joint pose changed: int object; doubles old heading, pitch, bank, new heading,
//                       pitch, bank; vectors old position, old scale, new position, new scale
// A group of commands (one user action) ends at a command whose mark is set.
#include "character_slot.h"

#include "timeline_view.h"
#include "zv_model.h"

namespace {

// The codes stored with each history command; replay switches on them to decide how to read the
// command's values.
enum EditCode
{
    KeyAdded = 0,
    KeyChanged = 1,
    KeyDeleted = 2,
    PoseChanged = 3
};

// Rebuilds an orientation from the scalar and vector parts that the history stores separately.
zv_Quaternion makeQuaternion(double s, const zv_Vector& v)
{
    zv_Quaternion q;
    q.set(s, v);
    return q;
}

// The start frame of segment index: the lengths of the keyframes before it.
int segmentStart(const KeyframeTrack& track, int index)
{
    // Index 0 and the append index -1 both give frame 0.
    return index <= 0 ? 0 : track.sumLengths(index - 1);
}

} // namespace

// Reads the joint's live pose; the orientation is built from its Euler angles, which is how every
// new or changed key takes its values.
void CharacterSlot::readJointPose(int object, zv_Quaternion& orientation, zv_Vector& position,
                                  zv_Vector& scale) const
{
    const zv_Model* joint = jointModels[static_cast<size_t>(object)];
    orientation.setAngle(joint->getAngle());
    position = joint->getPosition();
    scale.set(joint->getScale(0), joint->getScale(1), joint->getScale(2));
}

void CharacterSlot::beginRecord(int code)
{
    // The saved state lies in the undone commands that this one discards.
    if (savedIndex > history.GetComIndex())
        savedIndex = -2;
    history.Open(code);
}

void CharacterSlot::recordKey(int code, int object, int length, int type, int index, const zv_Quaternion& q,
                              const zv_Vector& position, const zv_Vector& scale)
{
    // Nothing is pushed while recording is off.
    if (!recordHistory)
        return;
    beginRecord(code);
    // The push order is exactly the one replay reads: four ints, one double, then three vectors.
    // The mark stays clear; markGroupEnd sets it on the group's last command.
    history.PushInt(object);
    history.PushInt(length);
    history.PushInt(type);
    history.PushInt(index);
    history.PushDouble(q.s);
    history.PushVec(q.v);
    history.PushVec(position);
    history.PushVec(scale);
    history.Close();
    history.SetMark(false);
}

// Walks the key start frames, each the sum of the earlier lengths. Example with lengths 10, 20:
// startFrame 10 gives 1; startFrame 5 gives -1 because the walk passes it at 10; startFrame 30
// gives -1 because no key starts at the track's end.
int CharacterSlot::matchKeyframe(int object, int startFrame) const
{
    const KeyframeTrack& track = tracks[static_cast<size_t>(object)];
    int m = 0;
    for (int k = 0; k < track.getKeyCount(); ++k) {
        if (m == startFrame)
            return k;
        if (m > startFrame)
            return -1;
        m += track.getLength(k);
    }
    return -1;
}

void CharacterSlot::setKeyframe(int object, int length, int type, int index, bool global)
{
    if (object < 0 || object >= objectCount)
        return;
    KeyframeTrack& track = tracks[static_cast<size_t>(object)];
    // Index -1 appends; any other index must name an existing key.
    if (index < -1 || index >= track.getKeyCount())
        return;
    const int start = segmentStart(track, index);
    zv_Quaternion q;
    zv_Vector position, scale;
    readJointPose(object, q, position, scale);
    track.insertKey(q, position, scale, length, type, index);
    recordKey(KeyAdded, object, length, type, index, q, position, scale);
    // An append or a non-global set touches only this track.
    if (!global || index == -1)
        return;

    // Each other track gets a matching key at the same start frame. A track with a key starting
    // there gets the new key inserted before it. A track that runs past start without a key
    // starting there is left alone. A shorter track is padded with a freeze key up to start, and
    // then the new key is appended.
    for (int i = 0; i < objectCount; ++i) {
        if (i == object)
            continue;
        KeyframeTrack& other = tracks[static_cast<size_t>(i)];
        readJointPose(i, q, position, scale);
        int k = matchKeyframe(i, start);
        if (k >= 0) {
            other.insertKey(q, position, scale, length, type, k);
            recordKey(KeyAdded, i, length, type, k, q, position, scale);
            continue;
        }
        int total = other.sumLengths(-1);
        if (total > start)
            continue; // the walk passed the frame without a match
        // Example: another track totals 40 and start is 60, so insertKeyframe appends a freeze key
        // 20 long and the new key then begins at frame 60. With a total of exactly 60, the key is
        // appended with no padding.
        if (total < start) {
            insertKeyframe(i, start);
            readJointPose(i, q, position, scale);
        }
        other.insertKey(q, position, scale, length, type, -1);
        recordKey(KeyAdded, i, length, type, -1, q, position, scale);
    }
}

int CharacterSlot::insertKeyframe(int object, int frame)
{
    if (object < 0 || object >= objectCount)
        return 0;
    KeyframeTrack& track = tracks[static_cast<size_t>(object)];
    // Example: a track total of 40 and a frame of 60 give a freeze key 20 long; a frame of 40 or
    // less adds nothing and returns 0.
    const int length = frame - track.sumLengths(-1);
    if (length <= 0)
        return 0;
    zv_Quaternion q;
    zv_Vector position, scale;
    const int count = track.getKeyCount();
    // The freeze key repeats the last key's values, so the pose holds across the gap. An empty
    // track takes the joint's position and scale, with its orientation reset by init.
    if (count > 0) {
        q = track.getOrientation(count - 1);
        position = track.getPosition(count - 1);
        scale = track.getScale(count - 1);
    } else {
        readJointPose(object, q, position, scale);
        q.init();
    }
    track.insertKey(q, position, scale, length, InterpolationFreeze, -1);
    recordKey(KeyAdded, object, length, InterpolationFreeze, -1, q, position, scale);
    return length;
}

void CharacterSlot::changeKeyframe(int object, int length, int type, int index, bool global)
{
    if (object < 0 || object >= objectCount || index < 0 || index >= getKeyframeCount(object))
        return;
    // The start and the old length are taken before change rewrites the key, because other tracks
    // are matched by the old start and old length.
    const int start = segmentStart(tracks[static_cast<size_t>(object)], index);
    const int oldLength = tracks[static_cast<size_t>(object)].getLength(index);

    auto change = [&](int obj, int k) {
        KeyframeTrack& track = tracks[static_cast<size_t>(obj)];
        // A matched index from another track is checked again here before use.
        if (k < 0 || k >= track.getKeyCount())
            return;
        zv_Quaternion q;
        zv_Vector position, scale;
        readJointPose(obj, q, position, scale);
        if (recordHistory) {
            // oldQ refers into the track and is read before setKey overwrites that key. Old and
            // new values are pushed interleaved, in the order replay reads them.
            const zv_Quaternion& oldQ = track.getOrientation(k);
            beginRecord(KeyChanged);
            history.PushInt(obj);
            history.PushInt(track.getLength(k));
            history.PushInt(length);
            history.PushInt(track.getType(k));
            history.PushInt(type);
            history.PushInt(k);
            history.PushDouble(oldQ.s);
            history.PushDouble(q.s);
            history.PushVec(oldQ.v);
            history.PushVec(q.v);
            history.PushVec(track.getPosition(k));
            history.PushVec(position);
            history.PushVec(track.getScale(k));
            history.PushVec(scale);
            history.Close();
            history.SetMark(false);
        }
        track.setKey(k, q, position, scale, length, type);
    };

    change(object, index);
    if (global)
        forEachMatchingKeyframe(object, start, oldLength, change);
}

void CharacterSlot::deleteKeyframe(int object, int index, bool global)
{
    if (object < 0 || object >= objectCount || index < 0 || index >= getKeyframeCount(object))
        return;
    // The start and length are read before the key is removed, since other tracks are matched
    // against them.
    const int start = segmentStart(tracks[static_cast<size_t>(object)], index);
    const int oldLength = tracks[static_cast<size_t>(object)].getLength(index);

    auto remove = [&](int obj, int k) {
        KeyframeTrack& track = tracks[static_cast<size_t>(obj)];
        // The key is recorded before deleteKey so its values can still be read. Undo reinserts it
        // at the same index k.
        recordKey(KeyDeleted, obj, track.getLength(k), track.getType(k), k, track.getOrientation(k),
                  track.getPosition(k), track.getScale(k));
        track.deleteKey(k);
    };

    remove(object, index);
    if (global)
        forEachMatchingKeyframe(object, start, oldLength, remove);
}

// Only a key that starts at the same frame and has the same length counts as matching; any other
// key in another track is left as it is.
void CharacterSlot::forEachMatchingKeyframe(int object, int startFrame, int length,
                                            const std::function<void(int, int)>& edit)
{
    for (int i = 0; i < objectCount; ++i) {
        if (i == object)
            continue;
        int k = matchKeyframe(i, startFrame);
        if (k >= 0 && tracks[static_cast<size_t>(i)].getLength(k) == length)
            edit(i, k);
    }
}

void CharacterSlot::recordPoseEdit(int object, const zv_Angle& oldAngle, const zv_Vector& oldPosition,
                                   const zv_Vector& oldScale)
{
    // The caller passes the pose from before the edit, and the new pose is read from the joint
    // now.
    if (object < 0 || object >= objectCount || !recordHistory)
        return;
    const zv_Model* joint = jointModels[static_cast<size_t>(object)];
    zv_Angle now = joint->getAngle();
    beginRecord(PoseChanged);
    history.PushInt(object);
    history.PushDouble(oldAngle.h);
    history.PushDouble(oldAngle.p);
    history.PushDouble(oldAngle.b);
    history.PushDouble(now.h);
    history.PushDouble(now.p);
    history.PushDouble(now.b);
    history.PushVec(oldPosition);
    history.PushVec(oldScale);
    history.PushVec(joint->getPosition());
    history.PushVec(zv_Vector(joint->getScale(0), joint->getScale(1), joint->getScale(2)));
    history.Close();
    history.SetMark(false);
}

void CharacterSlot::markGroupEnd()
{
    // Sets the mark on the latest command, which ends the current group.
    history.SetMark(true);
}

void CharacterSlot::replay(const zv_HistoryCommand& c, bool forward)
{
    // These are the positions where this command's values start in the history's int, double and
    // vector stores.
    const int ints = c.GetIntIndex(), doubles = c.GetDoubleIndex(), vecs = c.GetVecIndex();
    const int object = history.GetInt(ints);
    if (object < 0 || object >= objectCount)
        return;
    KeyframeTrack& track = tracks[static_cast<size_t>(object)];
    switch (c.GetCom()) {
    case KeyAdded:
    case KeyDeleted: {
        const int length = history.GetInt(ints + 1), type = history.GetInt(ints + 2);
        const int index = history.GetInt(ints + 3);
        const zv_Quaternion q = makeQuaternion(history.GetDouble(doubles), history.GetVec(vecs));
        const zv_Vector position = history.GetVec(vecs + 1), scale = history.GetVec(vecs + 2);
        // Adding forward and deleting backward both insert; the other two delete.
        if ((c.GetCom() == KeyAdded) == forward) {
            int at = index;
            // When undoing a delete whose index now lies past the track's end, the key is appended
            // instead.
            if (c.GetCom() == KeyDeleted && at >= track.getKeyCount())
                at = -1;
            track.insertKey(q, position, scale, length, type, at);
        } else {
            // An add recorded with index -1 was an append, so its key is the last one.
            track.deleteKey(index == -1 ? track.getKeyCount() - 1 : index);
        }
        break;
    }
    case KeyChanged: {
        // New values are stored right after old ones. Forward therefore reads ints+2 for the
        // length and ints+4 for the type, vecs+3 for the position and vecs+5 for the scale;
        // backward reads ints+1, ints+3, vecs+2 and vecs+4.
        const int side = forward ? 1 : 0;
        const int length = history.GetInt(ints + 1 + side), type = history.GetInt(ints + 3 + side);
        const int index = history.GetInt(ints + 5);
        const zv_Quaternion q =
            makeQuaternion(history.GetDouble(doubles + side), history.GetVec(vecs + side));
        track.setKey(index, q, history.GetVec(vecs + 2 + side), history.GetVec(vecs + 4 + side), length,
                     type);
        break;
    }
    case PoseChanged: {
        // The doubles hold the old heading, pitch and bank at 0–2 and the new ones at 3–5. The
        // vectors hold the old position and scale at 0–1 and the new ones at 2–3.
        const int side = forward ? 3 : 0;
        zv_Model* joint = jointModels[static_cast<size_t>(object)];
        joint->glAngle(history.GetDouble(doubles + side), history.GetDouble(doubles + side + 1),
                       history.GetDouble(doubles + side + 2));
        const int v = vecs + (forward ? 2 : 0);
        joint->glMoveTo(history.GetVec(v));
        const zv_Vector scale = history.GetVec(v + 1);
        joint->setScale(scale.x, scale.y, scale.z);
        break;
    }
    default:
        break;
    }
}

bool CharacterSlot::undo()
{
    if (history.GetComIndex() == -1)
        return false;
    const bool recording = recordHistory;
    // Recording is switched off while commands replay and restored afterwards.
    recordHistory = false;
    zv_HistoryCommand c = history.GetCom();
    // Replays the current command backward and steps back. The loop stops at the history's start,
    // or once the new current command is marked, since that command ends the previous group.
    for (;;) {
        replay(c, false);
        history.Undo();
        if (history.GetComIndex() == -1)
            break;
        c = history.GetCom();
        if (c.GetMarkStatus())
            break;
    }
    recordHistory = recording;
    return true;
}

bool CharacterSlot::redo()
{
    // Redo steps forward first; with nothing to redo, nothing happens.
    if (!history.Redo())
        return false;
    const bool recording = recordHistory;
    recordHistory = false;
    for (;;) {
        zv_HistoryCommand c = history.GetCom();
        replay(c, true);
        // Stops after replaying a marked command, which ends its group, or when nothing more can
        // be redone.
        if (c.GetMarkStatus() || !history.Redo())
            break;
    }
    recordHistory = recording;
    return true;
}

void CharacterSlot::jumpToKeyframe(int object, int k)
{
    if (object < 0 || object >= objectCount)
        return;
    // sumLengths(k) is the frame that segmentStart gives for key k+1.
    applyFrame(tracks[static_cast<size_t>(object)].sumLengths(k));
}

void CharacterSlot::fillTimelineRow(TimelineView* timeline, int object)
{
    // Nothing happens without a timeline, or when the object lies outside the slot's objects or
    // the timeline's rows.
    if (!timeline || object < 0 || object >= objectCount || object >= timeline->getRowCount())
        return;
    // The row is cleared first, so keys from an earlier fill do not remain.
    timeline->clearRow(object);
    for (const auto& key : tracks[static_cast<size_t>(object)].getKeyTimeline())
        timeline->addKey(object, key.first, key.second);
}
