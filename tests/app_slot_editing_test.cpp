// A character slot's motion edits: adding, inserting, changing and deleting
// keyframes (alone and across every object), pose edits, undo and redo of
// whole groups, and the saved state.
#include "app_character_support.h"
#include "app_test_support.h"
#include "character_slot.h"
#include "zv_display_support.h"
#include "zv_model.h"

#include <FL/Fl_Multi_Browser.H>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

// Everything a track holds, as text, so whole sets of tracks compare exactly.
std::string dumpTracks(CharacterSlot& slot)
{
    std::ostringstream out;
    // Seventeen significant digits print every double exactly, so an undo that restores a value
    // only approximately shows up as a text difference.
    out.precision(17);
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        const KeyframeTrack* t = slot.getTrack(i);
        out << "object " << i << ":";
        for (int k = 0; k < t->getKeyCount(); ++k) {
            const zv_Quaternion& q = t->getOrientation(k);
            const zv_Vector& p = t->getPosition(k);
            const zv_Vector& s = t->getScale(k);
            out << " [" << t->getLength(k) << " " << t->getType(k) << " " << q.s << " " << q.v.x << " "
                << q.v.y << " " << q.v.z << " " << p.x << " " << p.y << " " << p.z << " " << s.x << " " << s.y
                << " " << s.z << "]";
        }
        out << "\n";
    }
    return out.str();
}

// Only the segment lengths of an object's keyframes, in order; most checks below compare tracks by
// these alone.
std::vector<int> lengthsOf(CharacterSlot& slot, int object)
{
    std::vector<int> out;
    const KeyframeTrack* t = slot.getTrack(object);
    for (int k = 0; k < t->getKeyCount(); ++k)
        out.push_back(t->getLength(k));
    return out;
}

class SlotEditingTest : public testing::Test
{
public:
    // Every test starts from the five-object figure, with the hierarchy linked and history
    // recording on.
    void SetUp() override
    {
        app_test::writeCharacterMQO("figure.mqo", app_test::figureBoxes());
        ASSERT_TRUE(slot.loadMQO("figure.mqo"));
        ASSERT_EQ(slot.getObjectCount(), 5);
        slot.linkHierarchy();
        slot.setRecordHistory(true);
    }
    // Gives object i a pose of its own, different at every call.
    void pose(int i)
    {
        // The running count makes every call give new values, and the i terms make objects differ,
        // so no two recorded keyframes are equal by accident.
        ++poses;
        zv_Model* j = slot.getJointModel(i);
        j->glAngle(0.1 * poses, -0.05 * poses, 0.02 * i);
        j->glMoveTo(poses, 2.0 * i, -poses);
        j->setScale(1.0 + 0.1 * poses, 1.0, 1.0 + 0.01 * i);
    }
    // Builds tracks of the given lengths for every object without recording.
    void buildTracks(const std::vector<std::vector<int>>& lengths)
    {
        for (size_t i = 0; i < lengths.size(); ++i) {
            for (int l : lengths[i]) {
                pose(static_cast<int>(i));
                // Arguments as used throughout: object, length, interpolation type, index (-1
                // appends) and whether the edit applies to all objects.
                slot.setKeyframe(static_cast<int>(i), l, 0, -1, false);
            }
        }
        // Turning recording off and on again leaves an empty history, with GetComIndex() at -1 as
        // a later test checks, so the built tracks are the starting point and cannot be undone.
        slot.setRecordHistory(false);
        slot.setRecordHistory(true);
    }

    app_test::WorkDir dir{false, false};
    CharacterSlot slot;
    int poses = 0;
};

TEST_F(SlotEditingTest, EveryEditUndoesAndRedoesExactly)
{
    struct Case
    {
        const char* name;
        std::function<void(SlotEditingTest&)> edit;
    } cases[] = {
        {"append",
         [](SlotEditingTest& t) {
             t.pose(1);
             t.slot.setKeyframe(1, 7, 2, -1, false);
         }},
        {"insert before",
         [](SlotEditingTest& t) {
             t.pose(1);
             t.slot.setKeyframe(1, 7, 3, 1, false);
         }},
        {"extend", [](SlotEditingTest& t) { EXPECT_EQ(t.slot.insertKeyframe(2, 50), 40); }},
        {"change",
         [](SlotEditingTest& t) {
             t.pose(1);
             t.slot.changeKeyframe(1, 9, 1, 0, false);
         }},
        {"delete", [](SlotEditingTest& t) { t.slot.deleteKeyframe(1, 1, false); }},
        {"global add",
         [](SlotEditingTest& t) {
             t.pose(1);
             t.pose(2);
             t.slot.setKeyframe(1, 6, 1, 1, true);
         }},
        {"global change",
         [](SlotEditingTest& t) {
             t.pose(1);
             t.pose(3);
             t.slot.changeKeyframe(1, 4, 2, 1, true);
         }},
        {"global delete", [](SlotEditingTest& t) { t.slot.deleteKeyframe(1, 1, true); }},
        {"pose",
         [](SlotEditingTest& t) {
             zv_Model* j = t.slot.getJointModel(3);
             zv_Angle a = j->getAngle();
             zv_Vector p = j->getPosition(), s(j->getScale(0), j->getScale(1), j->getScale(2));
             t.pose(3);
             t.slot.recordPoseEdit(3, a, p, s);
         }},
    };
    buildTracks({{10}, {10, 20}, {10}, {10, 20, 5}, {}});
    const std::string start = dumpTracks(slot);
    // The cases run one after another on the same slot, each edit applied on top of the last, and
    // markGroupEnd closes each one as a single undo group.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Model* j3 = slot.getJointModel(3);
        zv_Angle angleBefore = j3->getAngle();
        zv_Vector posBefore = j3->getPosition();
        std::string before = dumpTracks(slot);
        int indexBefore = slot.getHistory().GetComIndex();
        c.edit(*this);
        slot.markGroupEnd();
        std::string after = dumpTracks(slot);
        zv_Angle angleAfter = j3->getAngle();
        zv_Vector posAfter = j3->getPosition();
        // The pose case leaves the tracks alone and only moves the joint, so an edit counts as
        // made if either the tracks or the joint position changed.
        EXPECT_TRUE(after != before || !(posAfter == posBefore));

        ASSERT_TRUE(slot.undo());
        EXPECT_EQ(dumpTracks(slot), before);
        // Undo must restore the history index as well as the tracks, or later redos would replay
        // the wrong group.
        EXPECT_EQ(slot.getHistory().GetComIndex(), indexBefore);
        // Only the pose edit moves the joint back; keyframe edits leave it posed.
        const bool poseEdit = std::string(c.name) == "pose";
        if (poseEdit) {
            EXPECT_TRUE(zv_test::vecNear(j3->getPosition(), posBefore, 1e-12));
            EXPECT_NEAR(j3->getAngle().h, angleBefore.h, 1e-12);
        } else {
            EXPECT_TRUE(zv_test::vecNear(j3->getPosition(), posAfter, 1e-12));
        }
        ASSERT_TRUE(slot.redo());
        EXPECT_EQ(dumpTracks(slot), after);
        EXPECT_TRUE(zv_test::vecNear(j3->getPosition(), posAfter, 1e-12));
        EXPECT_NEAR(j3->getAngle().h, angleAfter.h, 1e-12);
        // Exactly one group lies ahead after the undo, so a second redo must fail.
        EXPECT_FALSE(slot.redo());
        EXPECT_TRUE(slot.getRecordHistory());
    }
    // Back through every group to the start, and forward again.
    std::string end = dumpTracks(slot);
    int undone = 0;
    while (slot.undo())
        ++undone;
    // Nine cases gave nine groups, and the building done in buildTracks is not among them, so undo
    // stops exactly at the starting tracks.
    EXPECT_EQ(undone, 9);
    EXPECT_EQ(dumpTracks(slot), start);
    while (slot.redo()) {
    }
    EXPECT_EQ(dumpTracks(slot), end);
}

TEST_F(SlotEditingTest, GlobalAddMatchesExtendsOrSkipsEachObject)
{
    // Object 1 is edited before its keyframe 2, whose segment starts at frame 30.
    buildTracks({{30, 10}, {10, 20, 30}, {12}, {25, 10}, {30}});
    pose(0);
    pose(2);
    pose(4);
    // Object 1's keyframe 2 starts at 10 + 20 = 30. Each other object is handled by where frame 30
    // falls in its track: a keyframe starting there gets the new one inserted before it, a track
    // ending before 30 is frozen up to 30 and then appended to, a track ending at 30 is appended
    // to, and a segment running past 30 leaves the object unchanged.
    slot.setKeyframe(1, 8, 1, 2, true);
    slot.markGroupEnd();
    EXPECT_EQ(lengthsOf(slot, 1), (std::vector<int>{10, 20, 8, 30}));
    EXPECT_EQ(lengthsOf(slot, 0), (std::vector<int>{30, 8, 10})); // matched at frame 30
    EXPECT_EQ(lengthsOf(slot, 2), (std::vector<int>{12, 18, 8})); // frozen up to 30, then appended
    EXPECT_EQ(slot.getTrack(2)->getType(1), InterpolationFreeze);
    EXPECT_EQ(lengthsOf(slot, 3), (std::vector<int>{25, 10})); // passes 30: left alone
    EXPECT_EQ(lengthsOf(slot, 4), (std::vector<int>{30, 8}));  // ends at 30: appended
    // The Freeze keyframe repeats the track's last pose.
    EXPECT_TRUE(slot.getTrack(2)->getOrientation(1) == slot.getTrack(2)->getOrientation(0));
    EXPECT_TRUE(slot.getTrack(2)->getPosition(1) == slot.getTrack(2)->getPosition(0));
    // Each new keyframe holds its own object's current pose.
    zv_Quaternion q;
    q.setAngle(slot.getJointModel(4)->getAngle());
    EXPECT_TRUE(slot.getTrack(4)->getOrientation(1) == q);
    EXPECT_TRUE(slot.getTrack(4)->getPosition(1) == slot.getJointModel(4)->getPosition());

    // One undo takes the whole action back.
    ASSERT_TRUE(slot.undo());
    EXPECT_EQ(lengthsOf(slot, 0), (std::vector<int>{30, 10}));
    EXPECT_EQ(lengthsOf(slot, 2), (std::vector<int>{12}));
    EXPECT_EQ(lengthsOf(slot, 4), (std::vector<int>{30}));
    // The global add made one group, and the built tracks were never recorded, so nothing remains
    // to undo.
    EXPECT_FALSE(slot.undo());

    // Appending (-1) touches no other object, even when global.
    slot.setKeyframe(1, 5, 0, -1, true);
    EXPECT_EQ(lengthsOf(slot, 0), (std::vector<int>{30, 10}));
    EXPECT_EQ(slot.getKeyframeCount(1), 4);
}

TEST_F(SlotEditingTest, GlobalChangeAndDeleteNeedTheSameStartAndEnd)
{
    buildTracks({{10, 20}, {10, 20, 5}, {10, 15}, {5, 10, 15}, {10, 20}});
    pose(0);
    pose(2);
    pose(4);
    // Object 1's keyframe 1 runs from frame 10 to 30. Only keyframes with that same span change:
    // objects 0 and 4 match, object 2's runs from 10 to 25, and object 3 has keyframes starting at
    // 0, 5 and 15.
    slot.changeKeyframe(1, 25, 2, 1, true);
    slot.markGroupEnd();
    EXPECT_EQ(lengthsOf(slot, 0), (std::vector<int>{10, 25}));
    EXPECT_EQ(lengthsOf(slot, 2), (std::vector<int>{10, 15}));    // same start, other end
    EXPECT_EQ(lengthsOf(slot, 3), (std::vector<int>{5, 10, 15})); // no keyframe starts at 10
    EXPECT_EQ(lengthsOf(slot, 4), (std::vector<int>{10, 25}));
    EXPECT_EQ(slot.getTrack(4)->getType(1), 2);
    // After the change, object 1's keyframe 1 spans 10 to 35, matched again only by objects 0 and
    // 4. Object 2's 10-to-25 keyframe survives.
    slot.deleteKeyframe(1, 1, true);
    slot.markGroupEnd();
    EXPECT_EQ(lengthsOf(slot, 1), (std::vector<int>{10, 5}));
    EXPECT_EQ(lengthsOf(slot, 0), (std::vector<int>{10}));
    EXPECT_EQ(lengthsOf(slot, 2), (std::vector<int>{10, 15}));
    EXPECT_EQ(lengthsOf(slot, 4), (std::vector<int>{10}));
    // The change and the deletion were one group each.
    ASSERT_TRUE(slot.undo());
    EXPECT_EQ(lengthsOf(slot, 0), (std::vector<int>{10, 25}));
    EXPECT_EQ(lengthsOf(slot, 1), (std::vector<int>{10, 25, 5}));
}

TEST_F(SlotEditingTest, OutOfRangeEditsAndInsertBoundaries)
{
    buildTracks({{}, {10, 20}});
    std::string before = dumpTracks(slot);
    // Every edit below is out of range: an index at or beyond the count, an index below -1, or an
    // object that does not exist. Each must change nothing and record nothing.
    slot.setKeyframe(1, 5, 0, 2, false); // index == count
    slot.setKeyframe(1, 5, 0, -2, false);
    slot.setKeyframe(9, 5, 0, -1, false); // no such object
    slot.changeKeyframe(1, 5, 0, 2, false);
    slot.changeKeyframe(1, 5, 0, -1, false);
    slot.deleteKeyframe(1, 2, false);
    slot.deleteKeyframe(-1, 0, false);
    // insertKeyframe returns the length it appended, which is the frame minus the track's end. A
    // frame at or before the end (30 here, or 12 inside the track) gives 0 and adds nothing.
    EXPECT_EQ(slot.insertKeyframe(1, 30), 0); // the track ends at 30 already
    EXPECT_EQ(slot.insertKeyframe(1, 12), 0);
    EXPECT_EQ(dumpTracks(slot), before);
    EXPECT_EQ(slot.getHistory().GetComIndex(), -1);
    EXPECT_FALSE(slot.undo());

    // On an empty track: the identity orientation with the joint's position and scale.
    zv_Model* j = slot.getJointModel(2);
    j->glAngle(0.5, 0.2, 0.1);
    j->glMoveTo(3, 4, 5);
    j->setScale(2.0, 3.0, 4.0);
    // On an empty track the whole frame number becomes the length, so 17 is returned.
    EXPECT_EQ(slot.insertKeyframe(2, 17), 17);
    const KeyframeTrack* t = slot.getTrack(2);
    ASSERT_EQ(t->getKeyCount(), 1);
    EXPECT_DOUBLE_EQ(t->getOrientation(0).s, 1.0);
    EXPECT_TRUE(t->getOrientation(0).v.isZero());
    EXPECT_TRUE(zv_test::vecNear(t->getPosition(0), 3, 4, 5, 1e-12));
    EXPECT_TRUE(zv_test::vecNear(t->getScale(0), 2, 3, 4, 1e-12));
    EXPECT_EQ(t->getType(0), InterpolationFreeze);
}

// With recording off, the edits still reach the track, and the second one changes the keyframe's
// length from 10 to 12, but no history is kept to undo or redo.
TEST_F(SlotEditingTest, WithoutRecordingEditsStillHappen)
{
    slot.setRecordHistory(false);
    pose(1);
    slot.setKeyframe(1, 10, 0, -1, false);
    slot.changeKeyframe(1, 12, 1, 0, false);
    EXPECT_EQ(lengthsOf(slot, 1), (std::vector<int>{12}));
    EXPECT_EQ(slot.getHistory().GetComIndex(), -1);
    EXPECT_FALSE(slot.undo());
    EXPECT_FALSE(slot.redo());
}

TEST_F(SlotEditingTest, UndoOfADeletionAppendsWhenTheTrackGotShorter)
{
    buildTracks({{}, {10, 20, 30}});
    // The track is {10, 20, 30}, so the recorded deletion removes the 30 at index 2, leaving {10,
    // 20}.
    slot.deleteKeyframe(1, 2, false); // recorded at index 2
    slot.markGroupEnd();
    // The track shrinks behind the history's back (a replay of another command would).
    slot.getTrack(1)->deleteKey(1);
    // After the outside deletion the track is {10}, and index 2 is past its end, so undo appends
    // the 30 instead of inserting it, giving {10, 30}.
    ASSERT_TRUE(slot.undo());
    EXPECT_EQ(lengthsOf(slot, 1), (std::vector<int>{10, 30}));
}

TEST_F(SlotEditingTest, UndoingPastTheSavedStateAndEditingLeavesTheSlotModified)
{
    pose(1);
    slot.setKeyframe(1, 10, 0, -1, false);
    slot.markGroupEnd();
    ASSERT_TRUE(slot.writeMotion("saved.zvm"));
    // Writing the motion marks the current history position as saved.
    EXPECT_FALSE(slot.isModified());
    ASSERT_TRUE(slot.undo());
    EXPECT_TRUE(slot.isModified());
    ASSERT_TRUE(slot.redo());
    EXPECT_FALSE(slot.isModified());
    ASSERT_TRUE(slot.undo());
    pose(1);
    slot.setKeyframe(1, 20, 0, -1, false); // same history index as the saved state
    slot.markGroupEnd();
    // Reaching the saved history index through a different group does not count as the saved
    // state.
    EXPECT_TRUE(slot.isModified());
    ASSERT_TRUE(slot.undo());
    // Undoing that new group goes back past the saved state, so the slot stays modified.
    EXPECT_TRUE(slot.isModified());
}

TEST_F(SlotEditingTest, JumpToKeyframePosesWithoutMovingTheFrame)
{
    buildTracks({{10, 20}, {10, 20}});
    // Key 1 is given position (7, 8, 9) directly on the track, so the jumps below can show which
    // keyframe the joint was posed from.
    slot.getTrack(1)->setKey(1, slot.getTrack(1)->getOrientation(1), zv_Vector(7, 8, 9), zv_Vector(1, 1, 1),
                             20, 0);
    slot.jumpToKeyframe(1, 1);
    EXPECT_TRUE(zv_test::vecNear(slot.getJointModel(1)->getPosition(), 7, 8, 9, 1e-9));
    slot.jumpToKeyframe(1, 0);
    EXPECT_TRUE(
        zv_test::vecNear(slot.getJointModel(1)->getPosition(), slot.getTrack(1)->getPosition(0), 1e-9));
    // Index -1 poses the joint from the last keyframe, here key 1 again.
    slot.jumpToKeyframe(1, -1);
    EXPECT_TRUE(zv_test::vecNear(slot.getJointModel(1)->getPosition(), 7, 8, 9, 1e-9));
    // Jumping only poses the joint; the slot's current frame stays at 0.
    EXPECT_EQ(slot.getCurrentFrame(), 0);
}

TEST_F(SlotEditingTest, KeyframeListIsFilledForAnObjectAndLeftAloneForOthers)
{
    ZV_REQUIRE_DISPLAY(); // the browser measures its lines on the display
    buildTracks({{}, {10, 20, 5}});
    Fl_Multi_Browser browser(0, 0, 100, 100);
    browser.add("stale");
    browser.select(1);
    // Filling replaces the stale line with one line per keyframe, taken from formatKeyframeList,
    // and leaves no line selected.
    fillKeyframeBrowser(&browser, slot.getTrack(1));
    std::istringstream lines(slot.getTrack(1)->formatKeyframeList());
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        ASSERT_LE(n, browser.size());
        EXPECT_STREQ(browser.text(n), line.c_str());
        EXPECT_FALSE(browser.selected(n));
    }
    EXPECT_EQ(browser.size(), 3);
    EXPECT_EQ(n, 3);

    // No such object: the list stays as it was.
    browser.select(2);
    // For objects outside the slot the browser keeps both its lines and its selection.
    for (int object : {-1, 5})
        fillKeyframeBrowser(&browser, slot.getTrack(object));
    EXPECT_EQ(browser.size(), 3);
    EXPECT_TRUE(browser.selected(2));
}

} // namespace
