// Playback, the keyframe buttons, Undo and Redo with auto-repeat, pose Copy
// and Paste, View Point, hover picking and selection, keyframe selection with
// pose reproduction, the display feedback and the title's mark of unsaved
// edits, all in real loop turns with scripted keys and mouse.
#include "app_character_support.h"
#include "app_edition.h"
#include "app_test_support.h"
#include "zv_display_support.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char* const kSelectKeyframeText = "キーフレームを選択してください。";
const char* const kLengthText = "キーフレームの所要時間は、最低でも 1 フレーム必要です。";

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlaybackTest : public app_test::FigureAppTest
{
protected:
    void SetUp() override
    {
        FigureAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(app->selection.object, 0);
    }
    void pressKeyButton(int index)
    {
        app->panel->keyButtons[index]->value(1);
        turns(1);
        app->panel->keyButtons[index]->value(0);
        turns(1);
    }
    int trackLength(int slot, int object) { return app->slots[slot].getTrack(object)->sumLengths(-1); }
    std::string title() { return app->mainWindow->label(); }
    void selectSlot(int slot)
    {
        app->panel->selectedSlot = slot;
        turns(1);
        ASSERT_EQ(app->selection.currentSlot, slot);
    }
    // The window position of a world point.
    void screenOf(const zv_Vector& p, int* x, int* y)
    {
        zv_Vector s;
        ASSERT_TRUE(app->view->worldToScreen(p, &s));
        *x = static_cast<int>(std::lround(s.x));
        *y = static_cast<int>(std::lround(s.y));
    }
    void mouseAt(const zv_Vector& p) { screenOf(p, &seams().mouseX, &seams().mouseY); }
    void click()
    {
        seams().mouse[0] = true;
        turns(1);
        seams().mouse[0] = false;
        turns(1);
    }
};

// Locks slot 0 and gives object 0 a motion of two keyframes of 10 frames.
class MotionTest : public PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        lock();
        app->panel->frameCountInput->value("10");
        app->panel->interpolationChoice->value(0);
        pressKeyButton(0);
        joint(0)->glMoveTo(10.0, 0.0, 0.0);
        pressKeyButton(0);
        joint(0)->glMoveTo(0.0, 0.0, 0.0);
        ASSERT_EQ(app->slots[0].getKeyframeCount(0), 2);
        lastFrame = app->slots[0].updateLastFrame();
        ASSERT_GT(lastFrame, 0);
    }
    void play()
    {
        app->panel->frameSlider->value(0.0);
        app->panel->playButton->value(1);
        turns(1);
        ASSERT_EQ(app->slotInfos[0].mode, ModePlaying);
    }
    int lastFrame = 0;
};

TEST_F(MotionTest, PlaybackAdvancesOneFramePerTurnAndStopsAtTheEnd)
{
    app->panel->loopCheck->value(0);
    play();
    EXPECT_EQ(app->panel->status(), "モーション再生中です。");
    EXPECT_EQ(app->slots[0].getCurrentFrame(), 0);
    for (int f = 1; f <= lastFrame; ++f) {
        turns(1);
        ASSERT_EQ(app->slots[0].getCurrentFrame(), f);
        EXPECT_NEAR(app->panel->frameSlider->value(), f / 100.0, 1e-12);
    }
    // The pose follows the motion: the root moves toward x = 10.
    EXPECT_GT(joint(0)->getPosition().x, 0.0);
    turns(1); // past the end: stops
    EXPECT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    EXPECT_EQ(app->panel->playButton->value(), 0);
    EXPECT_EQ(app->panel->frameSlider->value(), 0.0);
    EXPECT_EQ(app->panel->status(), "モーション作成モードです。");
    for (bool running : app->playback.slotRunning)
        EXPECT_TRUE(running);
}

TEST_F(MotionTest, LoopStartsAgainAndReleasingThePlayButtonKeepsTheFrame)
{
    app->panel->loopCheck->value(1);
    play();
    turns(lastFrame);
    EXPECT_EQ(app->slots[0].getCurrentFrame(), lastFrame);
    turns(1);
    EXPECT_EQ(app->slots[0].getCurrentFrame(), 0);
    EXPECT_EQ(app->slotInfos[0].mode, ModePlaying);
    turns(1);
    EXPECT_EQ(app->slots[0].getCurrentFrame(), 1);
    turns(2);
    app->panel->playButton->value(0);
    turns(1);
    EXPECT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    EXPECT_NEAR(app->panel->frameSlider->value(), 0.03, 1e-12);
    // A slot switch waits while a slot plays.
    play();
    app->panel->selectedSlot = 1;
    turns(2);
    EXPECT_EQ(app->selection.currentSlot, 0);
}

TEST_F(MotionTest, AShorterSecondCharacterHoldsItsLastPose)
{
    CharacterSlot& second = app->slots[1];
    ASSERT_TRUE(second.loadMQO("figure.mqo"));
    second.setKeyframe(0, 3, 0, -1, false);
    second.getJointModel(0)->glMoveTo(0.0, 5.0, 0.0);
    second.setKeyframe(0, 3, 0, -1, false);
    const int secondLast = second.updateLastFrame();
    ASSERT_LT(secondLast, lastFrame);
    app->panel->loopCheck->value(0);
    play();
    // The other slots step after the current one: one frame further.
    turns(secondLast - 1);
    EXPECT_TRUE(app->playback.slotRunning[1]);
    const zv_Vector held = second.getJointModel(0)->getPosition();
    EXPECT_TRUE(zv_test::vecNear(held, 0.0, 5.0, 0.0, 1e-9));
    turns(2);
    EXPECT_FALSE(app->playback.slotRunning[1]);
    EXPECT_TRUE(zv_test::vecNear(second.getJointModel(0)->getPosition(), held, 1e-12));
    EXPECT_EQ(app->slots[0].getCurrentFrame(), secondLast + 1);
}

// A character in slot 1 whose root has one key of a few frames, played beside the 20 frames
// of slot 0 from a start frame, until the motion runs out or the play button is released.
struct ShortMotionCase
{
    int length;
    int start;
    int releaseAt; // the frame at which the play button is released; -1 runs to the end
};

std::ostream& operator<<(std::ostream& out, const ShortMotionCase& c)
{
    return out << c.length << " frames from " << c.start << (c.releaseAt < 0 ? ", run out" : ", released");
}

class ShortMotionTest : public MotionTest, public testing::WithParamInterface<ShortMotionCase>
{
protected:
    std::vector<zv_Vector> jointPlaces(int slot)
    {
        std::vector<zv_Vector> places;
        const CharacterSlot& s = app->slots[slot];
        for (int i = 0; i < s.getObjectCount(); ++i) {
            const zv_HVector p = s.getJointModel(i)->getWorldPosition();
            places.emplace_back(p.x, p.y, p.z);
        }
        return places;
    }
    testing::AssertionResult holdsLastPose(const std::vector<zv_Vector>& last)
    {
        const std::vector<zv_Vector> now = jointPlaces(1);
        if (now.size() != last.size())
            return testing::AssertionFailure() << now.size() << " joints, not " << last.size();
        for (size_t i = 0; i < now.size(); ++i) {
            if (!zv_test::vecNear(now[i], last[i], 1e-9))
                return testing::AssertionFailure() << "joint " << i << " off its last pose";
        }
        return testing::AssertionSuccess();
    }
};

TEST_P(ShortMotionTest, AnEndedMotionBesideALongerOneHoldsItsLastPose)
{
    const ShortMotionCase& c = GetParam();
    selectSlot(1);
    seams().fileAnswers.push_back({"figure.mqo"});
    pick(CmdModelOpen);
    lock();
    select(0);
    app->slots[1].getJointModel(0)->glMoveTo(3.0, 6.0, -2.0);
    app->panel->frameCountInput->value(std::to_string(c.length).c_str());
    pressKeyButton(0);
    ASSERT_EQ(app->slots[1].updateLastFrame(), c.length);
    const std::vector<zv_Vector> last = jointPlaces(1);
    app->slots[1].getJointModel(0)->glMoveTo(0.0, 0.0, 0.0);
    selectSlot(0);
    ASSERT_FALSE(holdsLastPose(last));

    app->panel->loopCheck->value(0);
    app->panel->frameSlider->value(c.start / 100.0);
    app->panel->playButton->value(1);
    turns(1);
    ASSERT_EQ(app->slotInfos[0].mode, ModePlaying);
    ASSERT_EQ(app->slots[0].getCurrentFrame(), c.start);
    if (c.start >= c.length) {
        EXPECT_TRUE(holdsLastPose(last)) << "at the start";
    }
    // Slot 1 shows one frame beyond slot 0's.
    for (int i = 0; i <= lastFrame && app->slotInfos[0].mode == ModePlaying; ++i) {
        const int frame = app->slots[0].getCurrentFrame();
        if (frame == c.releaseAt)
            app->panel->playButton->value(0);
        turns(1);
        if (app->slotInfos[0].mode != ModePlaying)
            break;
        if (app->slots[0].getCurrentFrame() + 1 >= c.length) {
            ASSERT_TRUE(holdsLastPose(last)) << "at frame " << app->slots[0].getCurrentFrame();
        }
    }
    ASSERT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    EXPECT_NEAR(app->panel->frameSlider->value(), c.releaseAt < 0 ? 0.0 : c.releaseAt / 100.0, 1e-12);
    turns(2);
    EXPECT_TRUE(holdsLastPose(last)) << "after playback";
}

const ShortMotionCase kShortMotionCases[] = {
    {1, 0, -1}, {2, 0, -1}, {3, 0, -1}, {1, 5, 12}, {2, 5, 12}, {3, 5, 12},
};

INSTANTIATE_TEST_SUITE_P(Lengths, ShortMotionTest, testing::ValuesIn(kShortMotionCases),
                         [](const testing::TestParamInfo<ShortMotionCase>& info) {
                             const ShortMotionCase& c = info.param;
                             return "Length" + std::to_string(c.length) + "From" + std::to_string(c.start) +
                                    (c.releaseAt < 0 ? "RunOut" : "Released");
                         });

TEST_F(MotionTest, GizmoLeavesForPlaybackAndComesBackAfter)
{
    // Place in the scene's model list; -1 when out of the scene.
    auto place = [&](const zv_Model* m) {
        int k = 0;
        for (zv_Model* x : *app->scene.getModelList()) {
            if (x == m)
                return k;
            ++k;
        }
        return -1;
    };
    zv_Model* ring = app->gizmo.getPartModel(0);
    zv_Model* body = app->slots[0].getBodyModel(2);
    ASSERT_GE(place(ring), 0);
    // Entered again after the gizmo, the bodies are drawn over it.
    EXPECT_GT(place(body), place(ring));

    app->panel->loopCheck->value(1);
    play();
    EXPECT_EQ(place(ring), -1);
    // A new selection during playback does not bring it back.
    select(2);
    turns(2);
    EXPECT_EQ(place(ring), -1);
    app->panel->playButton->value(0);
    turns(2);
    ASSERT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    EXPECT_GE(place(ring), 0);
    EXPECT_GT(place(body), place(ring));

    // In joint-position mode the gizmo comes back only for a joint other than <base>.
    app->panel->lockButton->value(0);
    turns(1);
    ASSERT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    EXPECT_EQ(place(ring), -1);
    select(0);
    app->panel->toggles.ring = 0;
    turns(1);
    app->panel->toggles.ring = 1;
    turns(2);
    EXPECT_EQ(place(ring), -1);
    select(2);
    EXPECT_GE(place(ring), 0);
}

TEST_F(PlaybackTest, KeyframeButtonsRefuseWithTheirTexts)
{
    lock();
    struct Case
    {
        int button;
        const char* length;
        const char* status;
    } cases[] = {
        {0, "0", kLengthText},
        {0, "abc", kLengthText},
        {0, "2000000000", "モーションの長さは最大 10000000 フレームです。"},
        {0, "99999999999", "モーションの長さは最大 10000000 フレームです。"},
        {1, "5", kSelectKeyframeText},
        {2, "5", kSelectKeyframeText},
        {0, "5", "キーフレームを追加しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.length);
        app->panel->frameCountInput->value(c.length);
        pressKeyButton(c.button);
        EXPECT_EQ(app->panel->status(), c.status);
    }
    EXPECT_EQ(app->slots[0].getKeyframeCount(0), 1);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - *");

    // Change and delete work on the selected keyframe line.
    app->panel->keyframeBrowser->select(1);
    turns(1);
    EXPECT_EQ(app->selection.keyframe, 0);
    app->panel->frameCountInput->value("7");
    pressKeyButton(1);
    EXPECT_EQ(app->panel->status(), "キーフレームを変更しました。");
    EXPECT_EQ(trackLength(0, 0), 7);
    EXPECT_EQ(app->selection.keyframe, -1);
    app->panel->keyframeBrowser->select(1);
    turns(1);
    pressKeyButton(2);
    EXPECT_EQ(app->panel->status(), "キーフレームを削除しました。");
    EXPECT_EQ(app->slots[0].getKeyframeCount(0), 0);
    EXPECT_EQ(app->timeline.getKeyCount(0), 0);
}

TEST_F(PlaybackTest, GlobalAddExtendsEveryTrack)
{
    lock();
    CharacterSlot& s = app->slots[0];
    s.setKeyframe(0, 10, 0, -1, false);
    s.setKeyframe(1, 30, 0, -1, false);
    s.markGroupEnd();
    app->panel->globalEditCheck->value(1);
    app->panel->frameCountInput->value("5");
    pressKeyButton(0);
    for (int i = 0; i < s.getObjectCount(); ++i) {
        EXPECT_EQ(trackLength(0, i), 35) << i;
        EXPECT_EQ(app->timeline.getKeyCount(i), s.getKeyframeCount(i)) << i;
    }
    EXPECT_NEAR(app->panel->frameSlider->maximum(), 0.35, 1e-12);
    // The whole global add is one undo step.
    pick(CmdUndo);
    EXPECT_EQ(app->panel->status(), "アンドゥしました。");
    EXPECT_EQ(trackLength(0, 0), 10);
    EXPECT_EQ(trackLength(0, 1), 30);
    EXPECT_EQ(trackLength(0, 2), 0);
    pick(CmdRedo);
    EXPECT_EQ(trackLength(0, 2), 35);
}

// Values typed through the prompts of the 入力 buttons change the pose like a drag does,
// and each answer is one undo step.
TEST_F(PlaybackTest, TypedAnglesAndScalesAreUndoSteps)
{
    lock();
    app->panel->localCheck->value(1);
    select(2);
    CharacterSlot& s = app->slots[0];
    const zv_Angle before = joint(2)->getAngle();
    auto click = [&](Fl_Button* button, const std::string& answer) {
        app_test::answerPrompt(*app, seams(), button, answer);
    };
    click(app->panel->headEnterButton, "0.5");
    const zv_Angle turned = joint(2)->getAngle();
    EXPECT_NEAR(std::fabs(turned.h - before.h), 0.5, 1e-9) << "about the joint's own up axis";
    EXPECT_TRUE(s.isModified());
    click(app->panel->scaleEnterButtons[0], "3");
    EXPECT_NEAR(joint(2)->getScale(0), 3.0, 1e-12);

    pick(CmdUndo);
    EXPECT_EQ(app->panel->status(), "アンドゥしました。");
    EXPECT_NEAR(joint(2)->getScale(0), 1.0, 1e-12);
    EXPECT_NEAR(joint(2)->getAngle().h, turned.h, 1e-9);
    turns(1); // a menu pick acts again once the gate has seen a turn without it
    pick(CmdUndo);
    EXPECT_NEAR(joint(2)->getAngle().h, before.h, 1e-9);
    EXPECT_NEAR(joint(2)->getAngle().p, before.p, 1e-9);
    EXPECT_FALSE(s.isModified());
    pick(CmdRedo);
    EXPECT_NEAR(joint(2)->getAngle().h, turned.h, 1e-9);
}

// Copy and Paste run in the turn they are asked for, also when a keyframe button acts in
// that turn: the menu pick is not left pending, and Ctrl+C held for that turn only copies.
TEST_F(PlaybackTest, CopyAndPasteRunBesideAKeyframeButton)
{
    lock();
    select(1);
    CharacterSlot& s = app->slots[0];
    joint(1)->glMoveTo(1, 2, 3);
    app->panel->frameCountInput->value("5");
    app->panel->keyButtons[0]->value(1);
    app->panel->pendingCommand = CmdCopy;
    turns(1);
    app->panel->keyButtons[0]->value(0);
    EXPECT_EQ(s.getKeyframeCount(1), 1);
    EXPECT_EQ(app->panel->pendingCommand, 0);
    ASSERT_EQ(app->edits.clipboard.positions.size(), 5u);
    EXPECT_TRUE(zv_test::vecNear(app->edits.clipboard.positions[1], 1, 2, 3, 1e-12));
    turns(1);

    joint(1)->glMoveTo(4, 5, 6);
    app->panel->keyButtons[0]->value(1);
    seams().flKeys.insert(FL_Control_L);
    seams().charKeys.insert('c');
    turns(1);
    seams().flKeys.clear();
    seams().charKeys.clear();
    app->panel->keyButtons[0]->value(0);
    turns(1);
    EXPECT_EQ(s.getKeyframeCount(1), 2);
    EXPECT_TRUE(zv_test::vecNear(app->edits.clipboard.positions[1], 4, 5, 6, 1e-12));
}

TEST_F(PlaybackTest, CopyAndPastePosesAcrossCharacters)
{
    lock();
    pick(CmdPaste);
    EXPECT_EQ(app->panel->status(), "ポーズがコピーされていません。");

    for (int i = 0; i < 5; ++i)
        joint(i)->glMoveTo(i, 2.0 * i, 1.0);
    joint(3)->setScale(2.0, 1.0, 0.5);
    pick(CmdCopy);
    EXPECT_EQ(app->panel->status(), "現在のポーズをコピーしました。");
    ASSERT_EQ(app->edits.clipboard.positions.size(), 5u);

    // Onto a three-object character in slot 1, object 0 included.
    app_test::writeCharacterMQO("small.mqo", {{"a", zv_Vector(0, 1, 0), zv_Vector(1, 1, 1)},
                                              {"b", zv_Vector(0, 3, 0), zv_Vector(1, 1, 1)}});
    ASSERT_TRUE(app->slots[1].loadMQO("small.mqo"));
    app->panel->selectedSlot = 1;
    turns(1);
    app->panel->lockButton->value(1);
    turns(1);
    ASSERT_EQ(app->slotInfos[1].mode, ModeMotionMaking);
    CharacterSlot& small = app->slots[1];
    seams().askAnswers = {false};
    pick(CmdPaste);
    ASSERT_EQ(seams().questions.size(), 1u);
    EXPECT_EQ(seams().questions[0], "<base>以外のポーズだけをペーストしますか？");
    EXPECT_EQ(app->panel->status(), "関節数の異なるポーズをペーストしました。整合性を確認してください。");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(zv_test::vecNear(small.getJointModel(i)->getPosition(), i, 2.0 * i, 1.0, 1e-9)) << i;
    // One undo step takes the whole paste back.
    pick(CmdUndo);
    EXPECT_TRUE(zv_test::vecNear(small.getJointModel(1)->getPosition(), 0.0, 0.0, 0.0, 1e-9));
    EXPECT_TRUE(zv_test::vecNear(small.getJointModel(0)->getPosition(), 0.0, 0.0, 0.0, 1e-9));

    // Back on slot 0, "Yes" keeps object 0; Ctrl+V pastes too.
    app->panel->selectedSlot = 0;
    turns(1);
    for (int i = 0; i < 5; ++i)
        joint(i)->glMoveTo(0.0, 0.0, 0.0);
    joint(3)->setScale(1.0);
    seams().askAnswers = {true};
    seams().flKeys.insert(FL_Control_L);
    seams().charKeys.insert('v');
    turns(1);
    seams().charKeys.clear();
    seams().flKeys.clear();
    EXPECT_EQ(app->panel->status(),
              "ポーズをペーストしました。キーフレームへの反映はしていませんので注意してください。");
    EXPECT_TRUE(zv_test::vecNear(joint(0)->getPosition(), 0.0, 0.0, 0.0, 1e-12));
    EXPECT_TRUE(zv_test::vecNear(joint(4)->getPosition(), 4.0, 8.0, 1.0, 1e-9));
    EXPECT_NEAR(joint(3)->getScale(0), 2.0, 1e-12);
    EXPECT_NEAR(joint(3)->getScale(2), 0.5, 1e-12);
}

TEST_F(PlaybackTest, UndoRepeatsWhileCtrlZIsHeld)
{
    lock();
    CharacterSlot& s = app->slots[0];
    for (int i = 0; i < 60; ++i) {
        s.setKeyframe(0, 1, 0, -1, false);
        s.markGroupEnd();
    }
    const int keys = s.getKeyframeCount(0);
    seams().flKeys.insert(FL_Control_L);
    seams().charKeys.insert('z');
    std::vector<uint32_t> actions;
    int before = keys;
    for (int t = 0; t < 50; ++t) {
        turns(1);
        if (s.getKeyframeCount(0) != before) {
            ASSERT_EQ(s.getKeyframeCount(0), before - 1);
            actions.push_back(clock.now);
            before = s.getKeyframeCount(0);
        }
    }
    ASSERT_GE(actions.size(), 4u);
    // At once, then after a little over 500 ms, then every third turn.
    EXPECT_GT(actions[1] - actions[0], 500u);
    EXPECT_LT(actions[1] - actions[0], 540u);
    for (size_t i = 2; i < actions.size(); ++i) {
        EXPECT_GE(actions[i] - actions[i - 1], 49u);
        EXPECT_LE(actions[i] - actions[i - 1], 51u);
    }
    // Releasing stops it at once; Ctrl+Y redoes one step at once.
    seams().charKeys.clear();
    turns(10);
    const int held = s.getKeyframeCount(0);
    seams().charKeys.insert('y');
    turns(1);
    EXPECT_EQ(s.getKeyframeCount(0), held + 1);
    EXPECT_EQ(app->panel->status(), "リドゥしました。");
    seams().charKeys.clear();
    seams().flKeys.clear();
    turns(1);
}

TEST_F(PlaybackTest, UndoFromTheMenuWaitsForMotionMakingMode)
{
    lock();
    app->slots[0].setKeyframe(0, 4, 0, -1, false);
    app->slots[0].markGroupEnd();
    app->panel->lockButton->value(0);
    turns(1);
    ASSERT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    // Unlocking empties nothing: the slot keeps its history while recording.
    pick(CmdUndo);
    turns(2);
    EXPECT_EQ(app->panel->pendingCommand, CmdUndo);
    EXPECT_EQ(app->slots[0].getKeyframeCount(0), 1);
    app->panel->lockButton->value(1);
    turns(1); // the lock switches the mode after the undo's place in the turn
    EXPECT_EQ(app->panel->pendingCommand, CmdUndo);
    turns(1);
    EXPECT_EQ(app->panel->pendingCommand, 0);
    EXPECT_EQ(app->slots[0].getKeyframeCount(0), 0);
    // Back at the saved state the title has no "*".
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - ");
}

// The title marks the slot's unsaved changes in the turn an edit ends, whichever way the
// pose or the keyframes were edited; undone back to the saved motion the mark goes, redone
// it comes back. An added motion is named until the first edit, undo or redo, which names
// the slot's own motion file: the one Ctrl+S writes.
TEST_F(PlaybackTest, EveryEditMarksTheTitleAtOnce)
{
    lock();
    select(2);
    CharacterSlot& s = app->slots[0];
    app->panel->frameCountInput->value("10");
    pressKeyButton(0);
    pressKeyButton(0);
    pick(CmdCopy);
    seams().fileAnswers.push_back({"walk.zvm"});
    pick(CmdMotionSave);
    const std::string saved = std::string(openGLEdition().windowTitle) + " - walk.zvm";
    ASSERT_EQ(title(), saved);

    // Held for n turns (a paste each turn, a move one undo step however long).
    auto holdCtrlKey = [&](bool special, int key, int n) {
        ctrl(true);
        if (special)
            seams().specialKeys = {key};
        else
            seams().charKeys = {static_cast<char>(key)};
        turns(n);
        seams().specialKeys.clear();
        seams().charKeys.clear();
        ctrl(false);
        turns(1);
    };
    auto dragGizmo = [&](zv_Model* part, int dx, int stepX, int stepY) {
        zv_Vector centre;
        gizmoCentre(&centre);
        pressOnGizmo(part, centre, dx);
        seams().mouseX += stepX;
        seams().mouseY += stepY;
        overGizmo(part);
        turns(1);
        seams().mouse[0] = false;
        turns(1);
    };
    auto keyframeLine = [&](int line, bool reproduce) {
        app->panel->keyPoseCheck->value(reproduce ? 1 : 0);
        app->panel->keyframeBrowser->select(line);
        turns(1);
        app->panel->keyPoseCheck->value(0);
        ASSERT_EQ(app->selection.keyframe, line - 1);
    };
    const struct
    {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"Ctrl with a cursor key", [&] { holdCtrlKey(true, zv_KeyLeft, 3); }},
        {"Ctrl with a left drag onto the floor",
         [&] {
             ctrlPressAt(400, 500);
             turns(2);
             seams().mouse[0] = false;
             ctrl(false);
             turns(1);
         }},
        {"a drag of a ring", [&] { dragGizmo(app->gizmo.getPartModel(1), 60, 0, 80); }},
        {"a drag of an arrow", [&] { dragGizmo(app->gizmo.getArrowModel(0), 0, 30, 0); }},
        {"a drag of the heading slider",
         [&] {
             seams().mouseX = seams().mouseY = -1;
             seams().mouse[0] = true;
             turns(1);
             app->panel->headSlider->value(0.5);
             turns(1);
             seams().mouse[0] = false;
             turns(1);
         }},
        {"a typed place", [&] { typePlace("1", "2", "3"); }},
        {"a typed heading",
         [&] { app_test::answerPrompt(*app, seams(), app->panel->headEnterButton, "0.5"); }},
        {"a typed scale",
         [&] { app_test::answerPrompt(*app, seams(), app->panel->scaleEnterButtons[0], "2"); }},
        {"Ctrl+V", [&] { holdCtrlKey(false, 'v', 1); }},
        {"Paste from the menu", [&] { pick(CmdPaste); }},
        {"a keyframe's pose reproduced", [&] { keyframeLine(1, true); }},
        {"the add button", [&] { pressKeyButton(0); }},
        {"the change button",
         [&] {
             keyframeLine(2, false);
             pressKeyButton(1);
         }},
        {"the delete button",
         [&] {
             keyframeLine(1, false);
             pressKeyButton(2);
         }},
    };
    // Each edit names the slot's motion file; unedited: the mark left once it is undone.
    auto editEach = [&](std::string before, const char* unedited) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_EQ(title(), before);
            const int steps = s.getHistory().GetComIndex();
            c.edit();
            ASSERT_GT(s.getHistory().GetComIndex(), steps) << "nothing was edited";
            EXPECT_EQ(title(), saved + "*");
            pick(CmdUndo);
            EXPECT_EQ(title(), saved + unedited);
            pick(CmdRedo);
            EXPECT_EQ(title(), saved + "*");
            pick(CmdUndo);
            EXPECT_EQ(title(), saved + unedited);
            before = saved + unedited;
        }
    };
    editEach(saved, "");
    ASSERT_FALSE(s.isModified());

    // An added motion is named with the mark (the slot has changed) until an edit.
    app_test::copyFile("walk.zvm", "more.zvm");
    const std::string added = std::string(openGLEdition().windowTitle) + " - more.zvm*";
    auto addMore = [&] {
        if (s.isModified())
            seams().askAnswers.push_back(true); // the changes are kept in the slot
        seams().fileAnswers.push_back({"more.zvm"});
        seams().askAnswers.push_back(false); // not joined
        pick(CmdMotionAdd);
        ASSERT_EQ(title(), added);
    };
    addMore();
    editEach(added, "*");
    // An undo or a redo right after the add names the slot's file too.
    for (const int command : {CmdUndo, CmdRedo}) {
        addMore();
        pick(command);
        EXPECT_EQ(title(), saved + "*") << (command == CmdUndo ? "undo" : "redo");
    }
    // A switch to an empty slot leaves the title as it was; back, the slot's file is named.
    const std::string moreBytes = fileBytes("more.zvm");
    addMore();
    selectSlot(1);
    EXPECT_EQ(title(), added);
    selectSlot(0);
    EXPECT_EQ(title(), saved + "*");
    ctrl(true);
    pick(CmdMotionSave);
    ctrl(false);
    EXPECT_EQ(title(), saved);
    EXPECT_FALSE(s.isModified());
    EXPECT_EQ(fileBytes("more.zvm"), moreBytes);
    EXPECT_NE(fileBytes("walk.zvm"), moreBytes);

    // A slot without a motion file: an edit shows the name empty, and the mark.
    app->panel->lockButton->value(0);
    turns(1);
    seams().fileAnswers.push_back({"figure.mqo"});
    pick(CmdModelOpen);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle));
    lock();
    select(2);
    pressKeyButton(0);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - *");
}

TEST_F(PlaybackTest, ClickAndKeysSelectJoints)
{
    CharacterSlot& s = app->slots[0];
    const int n = s.getObjectCount();
    // A click on the head's marker selects the head.
    mouseAt(app_test::figureBoxes()[1].centre);
    turns(1);
    EXPECT_EQ(app->picking.hoveredObject, 2);
    click();
    EXPECT_EQ(app->selection.object, 2);
    EXPECT_EQ(app->panel->objectBrowser->value(), 3);
    // Empty space selects object 0.
    seams().mouseX = 5;
    seams().mouseY = 5;
    turns(1);
    EXPECT_EQ(app->picking.hoveredObject, -2);
    click();
    EXPECT_EQ(app->selection.object, 0);
    // Insert wraps below 0, Delete past the last object.
    seams().specialKeys = {zv_KeyInsert};
    turns(1);
    EXPECT_EQ(app->selection.object, n - 1);
    turns(1); // held: once
    EXPECT_EQ(app->selection.object, n - 1);
    seams().specialKeys = {zv_KeyDelete};
    turns(1);
    EXPECT_EQ(app->selection.object, 0);
    seams().specialKeys.clear();
    turns(1);
    EXPECT_EQ(app->selection.object, 0);
}

TEST_F(PlaybackTest, AHoverLeftFromALargerCharacterSelectsNothing)
{
    // The mouse rests over the last arm while slot 1, a smaller character,
    // is chosen: no hover pick runs until the mouse moves.
    mouseAt(app_test::figureBoxes()[3].centre);
    turns(1);
    ASSERT_EQ(app->picking.hoveredObject, 4);
    app_test::writeCharacterMQO("small.mqo", {{"a", zv_Vector(0, 1, 0), zv_Vector(1, 1, 1)},
                                              {"b", zv_Vector(0, 3, 0), zv_Vector(1, 1, 1)}});
    ASSERT_TRUE(app->slots[1].loadMQO("small.mqo"));
    app->panel->selectedSlot = 1;
    turns(1);
    ASSERT_EQ(app->selection.currentSlot, 1);
    ASSERT_EQ(app->slots[1].getObjectCount(), 3);
    click();
    EXPECT_EQ(app->selection.object, 0);
    EXPECT_EQ(app->panel->objectBrowser->value(), 1);
    // Once the mouse moves the new character is picked as usual.
    mouseAt(zv_Vector(0.0, 3.0, 0.0));
    turns(1);
    EXPECT_EQ(app->picking.hoveredObject, 2);
    click();
    EXPECT_EQ(app->selection.object, 2);
}

TEST_F(PlaybackTest, OverlappingJointsResolveInObjectOrder)
{
    CharacterSlot& s = app->slots[0];
    // Joint 3 on top of joint 2 (in front of the head): the first in object order wins.
    s.getJointModel(2)->glMoveTo(0.0, 25.0, 3.0);
    s.getJointModel(3)->glMoveTo(0.0, 25.0, 3.0);
    turns(1);
    mouseAt(s.getJointModel(2)->getPosition());
    turns(1);
    EXPECT_EQ(app->picking.hoveredObject, 2);
    // Over the torso's body away from any marker the body's object is hovered.
    mouseAt(zv_Vector(2.5, 11.0, 2.0));
    turns(1);
    EXPECT_EQ(app->picking.hoveredObject, 1);
    // The mouse resting picks nothing again.
    const long passes = app->picking.pickPasses;
    turns(3);
    EXPECT_EQ(app->picking.pickPasses, passes);

    // The single pass for the whole character answers as the passes of the
    // single objects do, all over the view.
    int hits = 0;
    for (int y = 20; y < 660; y += 24) {
        for (int x = 20; x < 700; x += 24) {
            app->picking.mouseX = x;
            app->picking.mouseY = y;
            app->hoverPick();
            const int perObject = app->picking.hoveredObject;
            app->hoverPickWholeCharacter();
            ASSERT_EQ(app->picking.hoveredObject, perObject) << x << "," << y;
            hits += perObject >= 0;
        }
    }
    EXPECT_GT(hits, 5);
}

TEST_F(PlaybackTest, GizmoUnderTheMouseBlocksTheClick)
{
    lock();
    select(2);
    turns(2);
    // The gizmo sits on the line of sight in front of the joint.
    mouseAt(joint(2)->getWorldPosition());
    turns(1);
    EXPECT_EQ(app->picking.hoveredObject, -1);
    click();
    EXPECT_EQ(app->selection.object, 2);
}

TEST_F(PlaybackTest, KeyframeSelectionReproducesThePoseAsOneUndoStep)
{
    lock();
    CharacterSlot& s = app->slots[0];
    s.setKeyframe(0, 10, 0, -1, false);
    s.setKeyframe(1, 10, 0, -1, false);
    joint(0)->glMoveTo(3.0, 0.0, 0.0);
    joint(1)->glMoveTo(0.0, 4.0, 0.0);
    s.setKeyframe(0, 10, 0, -1, false);
    s.setKeyframe(1, 10, 0, -1, false);
    s.markGroupEnd();
    joint(0)->glMoveTo(9.0, 9.0, 9.0);
    app->panel->keyPoseCheck->value(1);
    app->selection.previousSlot = -1; // show the keyframes
    turns(1);
    app->panel->keyframeBrowser->select(2);
    turns(1);
    EXPECT_EQ(app->selection.keyframe, 1);
    EXPECT_EQ(app->timeline.getSelectedKey(), 1);
    EXPECT_TRUE(zv_test::vecNear(joint(0)->getPosition(), 3.0, 0.0, 0.0, 1e-9));
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 0.0, 4.0, 0.0, 1e-9));
    // The same line again changes nothing; undo restores the earlier pose.
    joint(1)->glMoveTo(0.0, 7.0, 0.0);
    turns(2);
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 0.0, 7.0, 0.0, 1e-9));
    joint(1)->glMoveTo(0.0, 4.0, 0.0);
    pick(CmdUndo);
    EXPECT_TRUE(zv_test::vecNear(joint(0)->getPosition(), 9.0, 9.0, 9.0, 1e-9));
}

TEST_F(PlaybackTest, BodiesFadeAndJointsShowSelectionAndLinks)
{
    CharacterSlot& s = app->slots[0];
    auto alpha = [&](int i) { return s.getBodyModel(i)->getMaterial()->getAlpha(); };
    // Joint-position mode with object 0 selected: every body opaque.
    turns(1);
    for (int i = 1; i < 5; ++i)
        EXPECT_FLOAT_EQ(alpha(i), 1.0f) << i;
    select(2);
    EXPECT_FLOAT_EQ(alpha(1), 0.3f);
    const float want = static_cast<float>(std::fabs(std::cos((clock.now % 3141) / 1000.0)));
    EXPECT_NEAR(alpha(2), want, 0.02);
    seams().flKeys.insert(FL_Shift_L);
    turns(1);
    EXPECT_FLOAT_EQ(alpha(1), 0.1f);
    EXPECT_FLOAT_EQ(alpha(2), 1.0f);
    seams().flKeys.clear();
    EXPECT_FLOAT_EQ(s.getJointModel(2)->getMaterial()->getDiffuse()->getR(), 0.7f);
    EXPECT_FLOAT_EQ(s.getJointModel(1)->getMaterial()->getDiffuse()->getR(), 0.8f);

    // Each joint's line runs to its parent's joint.
    ASSERT_TRUE(s.setParentOf(2, 1));
    turns(1);
    ASSERT_EQ(app->jointLinkModel.getShape(), &app->jointLinkLines);
    const zv_HVector a = s.getJointModel(2)->getWorldPosition(), b = s.getJointModel(1)->getWorldPosition();
    // Segment 2 is the edge between vertices 5 and 6.
    EXPECT_TRUE(zv_test::vecNear(app->jointLinkLines.getVData(5)->getPosition(), a.x, a.y, a.z, 1e-5));
    EXPECT_TRUE(zv_test::vecNear(app->jointLinkLines.getVData(6)->getPosition(), b.x, b.y, b.z, 1e-5));
    // The root's segment stays a point at the origin.
    EXPECT_TRUE(zv_test::vecNear(app->jointLinkLines.getVData(1)->getPosition(), 0, 0, 0, 0));
    // An empty slot shows no lines.
    app->panel->selectedSlot = 3;
    turns(1);
    EXPECT_EQ(app->jointLinkModel.getShape(), &app->jointLinkLines);
    EXPECT_TRUE(app->jointLinkLines.isEmpty());
}

TEST_F(PlaybackTest, ViewPointLooksAtTheSelectedJoint)
{
    select(2);
    pick(CmdViewPoint);
    EXPECT_EQ(app->panel->pendingCommand, 0);
    const zv_HVector at = joint(2)->getWorldPosition();
    EXPECT_TRUE(zv_test::vecNear(app->viewController.getFocus(), at.x, at.y, at.z, 1e-9));
}

TEST_F(PlaybackTest, ViewTogglesEnterAndLeaveTheScene)
{
    auto inScene = [&](zv_Model* m) {
        for (zv_Model* x : *app->scene.getModelList()) {
            if (x == m)
                return true;
        }
        return false;
    };
    app->panel->toggles.grid = 0;
    app->panel->toggles.axes = 0;
    app->panel->toggles.jointMarkers = 0;
    turns(1);
    EXPECT_FALSE(inScene(&app->gridModel));
    EXPECT_FALSE(inScene(&app->axisModels[1]));
    EXPECT_FALSE(inScene(&app->jointLinkModel));
    EXPECT_FALSE(inScene(joint(2)));
    EXPECT_TRUE(inScene(app->slots[0].getBodyModel(2)));
    app->panel->toggles.grid = 1;
    app->panel->toggles.axes = 1;
    app->panel->toggles.jointMarkers = 1;
    app->panel->toggles.wire = 1;
    turns(1);
    EXPECT_TRUE(inScene(&app->gridModel));
    EXPECT_TRUE(inScene(&app->axisModels[1]));
    EXPECT_TRUE(inScene(&app->jointLinkModel));
    EXPECT_TRUE(inScene(joint(2)));
    EXPECT_EQ(app->slots[0].getBodyDrawMode(), 2);
}

} // namespace
