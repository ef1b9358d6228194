// Joint-position and motion-making modes in real loop turns with scripted
// keys and mouse: joints placed and parents chosen, the lock between the
// modes, Ctrl with the cursor keys and the mouse, gizmo drags, one undo step
// per held input, the frame slider, the view controller's presets, and a
// picture of a posed character with the gizmo and the timeline.
#include "app_character_support.h"
#include "app_test_support.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kMotionModeText =
    "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでオブジェクトが移動できます。";
const char* const kPlaceJointsText =
    "各オブジェクトの関節位置を指定します。各関節のマーカーを配置してください。";
const char* const kJointModeText =
    "各オブジェクトの関節位置を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでマーカーを移動させてください。";
const char* const kPoseEditingText =
    "ポーズを編集中です。キー登録前に再生処理を行うと情報が失われますので注意してください。";
const char* const kNotFiniteText = "無限大または数でない値は入力できません。";

class PosingTest : public app_test::FigureAppTest
{
protected:
    void SetUp() override
    {
        FigureAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(app->selection.object, 0);
        ASSERT_EQ(app->timeline.getRowCount(), 5);
    }
    // Selects the object as the object list does, without the panel updates of a change.
    void select(int object)
    {
        app->panel->objectBrowser->deselect();
        app->panel->objectBrowser->select(object + 1);
        app->selection.object = object;
        app->selection.lastObject = object;
        app->selection.changed = false;
    }
    zv_Vector world(int i)
    {
        zv_HVector w = joint(i)->getWorldPosition();
        return zv_Vector(w.x, w.y, w.z);
    }
    // The gizmo shown on joint k; where its centre is in the view.
    void showGizmoOn(int k, zv_Vector* centre)
    {
        app->gizmo.addToScene(&app->scene);
        app->gizmo.placeAt(world(k));
        turns(1);
        gizmoCentre(centre);
    }
    // The step of 0.1 along the view camera's own x axis.
    zv_Vector side()
    {
        zv_Vector camX = app->viewCamera.getUpvec() ^ app->viewCamera.getVec();
        // up x direction is the camera's -x when the direction is its -z
        camX = camX * -1.0;
        camX.normalize();
        return camX * 0.1;
    }
};

TEST_F(PosingTest, CtrlWithCursorKeysPlacesTheSelectedJoint)
{
    EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    select(2);
    zv_Vector start = joint(2)->getPosition();
    ctrl(true);
    seams().specialKeys = {zv_KeyLeft, zv_KeyUp};
    turns(5);
    zv_Vector want = start - side() * 5.0 + app->viewCamera.getUpvec() * 0.5;
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), want, 1e-9));

    // Without Ctrl, or with object 0 selected, nothing moves.
    ctrl(false);
    turns(2);
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), want, 1e-9));
    select(0);
    ctrl(true);
    zv_Vector base = joint(0)->getPosition();
    turns(2);
    EXPECT_TRUE(zv_test::vecNear(joint(0)->getPosition(), base, 1e-12));
    seams().specialKeys.clear();
    ctrl(false);

    // Holding the move button puts the joint at the typed position.
    select(3);
    app->panel->posXInput->value("1.5");
    app->panel->posYInput->value("x");
    app->panel->posZInput->value("-4");
    app->panel->moveButton->value(1);
    turns(1);
    app->panel->moveButton->value(0);
    EXPECT_TRUE(zv_test::vecNear(joint(3)->getPosition(), 1.5, 0.0, -4.0, 1e-12));
}

TEST_F(PosingTest, CtrlDragSlidesTheJointInThePlaneFacingTheCamera)
{
    select(2);
    zv_Vector cam = app->viewCamera.getPosition();
    ctrlPressAt(300, 250);
    turns(1);
    seams().mouseX = 420;
    seams().mouseY = 300;
    turns(1);
    zv_Vector p = joint(2)->getPosition();
    turns(1);
    // The step lies in the plane through the joint square to the line to the camera.
    zv_Vector step = joint(2)->getPosition() - p, toCamera = cam - p;
    EXPECT_GT(step.dist(), 1.0);
    EXPECT_NEAR(step.x * toCamera.x + step.y * toCamera.y + step.z * toCamera.z, 0.0, 1e-6);
    zv_Vector onScreen;
    ASSERT_TRUE(app->view->worldToScreen(joint(2)->getPosition(), &onScreen));
    EXPECT_NEAR(onScreen.x, 420, 1.0);
    EXPECT_NEAR(onScreen.y, 300, 1.0);
}

// Object names are Shift-JIS bytes: the parent field shows them as text, as the object
// list does, both when a parent is designated and when a joint is selected.
TEST_F(PosingTest, ParentFieldShowsShiftJisNamesAsText)
{
    std::vector<app_test::BoxObject> boxes = app_test::figureBoxes();
    boxes[1].name = "\x93\xaa"; // 頭
    app_test::writeCharacterMQO("sjis.mqo", boxes);
    app->slots[0].removeFromScene(&app->scene);
    ASSERT_TRUE(loadSlot0("sjis.mqo"));
    turns(1);
    ASSERT_STREQ(app->panel->objectBrowser->text(3), "頭");

    holdDesignation();
    select(3);
    app->picking.hoveredObject = 2;
    turns(1);
    ASSERT_EQ(app->slots[0].getParentTable().at(3), 2);
    EXPECT_STREQ(app->panel->parentOutput->value(), "頭");

    seams().mouse[0] = false;
    ctrl(false);
    app->panel->parentOutput->value("");
    app->panel->objectBrowser->deselect();
    app->panel->objectBrowser->select(4);
    app->selection.lastObject = 1;
    turns(1);
    ASSERT_EQ(app->selection.object, 3);
    EXPECT_STREQ(app->panel->parentOutput->value(), "頭");
}

TEST_F(PosingTest, ParentDesignationRefusesTheJointItselfAndItsDescendants)
{
    const std::map<int, int>& table = app->slots[0].getParentTable();
    holdDesignation();
    zv_Vector armBefore = joint(3)->getPosition();

    select(3);
    app->picking.hoveredObject = 2; // the arm's parent becomes the head
    turns(1);
    EXPECT_EQ(table.at(3), 2);
    EXPECT_STREQ(app->panel->parentOutput->value(), "head");
    EXPECT_TRUE(zv_test::vecNear(joint(3)->getPosition(), armBefore, 1e-12)); // designating moves nothing

    struct Case
    {
        int selected, hovered;
    } refused[] = {{2, 3}, {2, 2}};
    for (const Case& c : refused) {
        app->panel->setStatus("");
        select(c.selected);
        app->picking.hoveredObject = c.hovered;
        turns(1);
        EXPECT_EQ(table.at(2), 0) << c.hovered;
        EXPECT_EQ(table.at(3), 2);
        EXPECT_NE(app->panel->status().find("親に指定できません"), std::string::npos);
    }
    // The next designation that is taken says so, in place of the refusal.
    select(2);
    app->picking.hoveredObject = 1;
    turns(1);
    EXPECT_EQ(table.at(2), 1);
    EXPECT_STREQ(app->panel->parentOutput->value(), "torso");
    EXPECT_EQ(app->panel->status(), "torso を親に指定しました。");
    // Nothing under the mouse changes nothing, nor does a hover left from a
    // larger character that was in the slot before.
    select(4);
    for (int hovered : {-1, app->slots[0].getObjectCount()}) {
        app->panel->setStatus("");
        app->picking.hoveredObject = hovered;
        turns(1);
        EXPECT_EQ(table.at(4), 0) << hovered;
        EXPECT_EQ(app->panel->status(), "") << hovered;
    }
}

// An edit that goes through after a refused one says so in the status line: with its own
// outcome, or with the mode's own text in place of the refusal.
TEST_F(PosingTest, AnEditThatGoesThroughReplacesARefusal)
{
    auto typePlace = [&](const char* y) {
        app->panel->posXInput->value("1");
        app->panel->posYInput->value(y);
        app->panel->posZInput->value("2");
        app->panel->moveButton->value(1);
        turns(1);
        app->panel->moveButton->value(0);
        turns(1);
    };
    auto ctrlKey = [&] {
        ctrl(true);
        seams().specialKeys = {zv_KeyLeft};
        turns(1);
        seams().specialKeys.clear();
        ctrl(false);
        turns(1);
    };
    auto ctrlDrag = [&] {
        ctrlPressAt(300, 250);
        turns(1);
        seams().mouseX = 420;
        seams().mouseY = 300;
        turns(1);
        seams().mouse[0] = false;
        turns(1);
        ctrl(false);
    };
    // A drag on the x arrow of the control ring.
    auto arrowDrag = [&] {
        zv_Vector centre;
        ASSERT_NO_FATAL_FAILURE(showGizmoOn(2, &centre));
        const zv_Vector start = world(2);
        pressOnGizmo(app->gizmo.getArrowModel(0), centre, 0);
        seams().mouseX += 30;
        seams().mouseY -= 25;
        turns(1);
        seams().mouse[0] = false;
        turns(1);
        ASSERT_GT((world(2) - start).dist(), 0.05);
    };
    auto designate = [&] {
        holdDesignation();
        app->picking.hoveredObject = 1;
        turns(1);
        seams().mouse[0] = false;
        ctrl(false);
        app->panel->parentSetButton->value(0);
        turns(1);
    };
    // A click on a prompt's button (outside the view), answered with the text.
    auto prompt = [&](Fl_Button* button, const char* text) {
        seams().mouseX = seams().mouseY = -1;
        app_test::answerPrompt(*app, seams(), button, text);
    };
    auto addKey = [&] {
        app->panel->frameCountInput->value("10");
        app->panel->keyButtons[0]->value(1);
        turns(1);
        app->panel->keyButtons[0]->value(0);
        turns(1);
    };

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::string status;
    };
    const std::vector<Case> jointCases = {
        {"typed place", [&] { typePlace("50"); }, kJointModeText},
        {"Ctrl with a cursor key", ctrlKey, kJointModeText},
        {"Ctrl drag", ctrlDrag, kJointModeText},
        {"arrow drag", arrowDrag, kJointModeText},
        {"designation", designate, "torso を親に指定しました。"},
    };
    const std::vector<Case> motionCases = {
        {"typed place", [&] { typePlace("50"); }, kMotionModeText},
        {"Ctrl with a cursor key", ctrlKey, kMotionModeText},
        {"Ctrl drag", ctrlDrag, kMotionModeText},
        {"arrow drag", arrowDrag, kMotionModeText},
        {"typed angle", [&] { prompt(app->panel->headEnterButton, "0.5"); }, kPoseEditingText},
        {"typed angle as it stands", [&] { prompt(app->panel->pitchEnterButton, "0"); }, kMotionModeText},
        {"typed scale", [&] { prompt(app->panel->scaleEnterButtons[0], "2"); }, kMotionModeText},
        {"keyframe add", addKey, "キーフレームを追加しました。"},
    };
    // A typed place that is no number, and one beyond the far limit.
    const struct
    {
        const char* y;
        std::string status;
    } refusals[] = {{"1e999", kNotFiniteText},
                    {"1e31", "その位置では関節や形が扱える値の範囲を超えるため、移動できません。"}};
    for (bool locked : {false, true}) {
        if (locked)
            lock();
        for (const Case& c : locked ? motionCases : jointCases) {
            for (const auto& refusal : refusals) {
                SCOPED_TRACE(std::string(locked ? "motion making, " : "joint position, ") + c.name +
                             " after " + refusal.y);
                select(2);
                const zv_Vector before = joint(2)->getPosition();
                typePlace(refusal.y);
                ASSERT_EQ(app->panel->status(), refusal.status);
                ASSERT_TRUE(zv_test::vecNear(joint(2)->getPosition(), before, 0.0));
                c.edit();
                EXPECT_EQ(app->panel->status(), c.status);
            }
        }
    }
}

TEST_F(PosingTest, LockSwitchesModesAndReleasingReturnsToRestPositions)
{
    select(3);
    zv_Vector rest = joint(3)->getPosition();
    lock();
    EXPECT_TRUE(app->slots[0].isLinked());
    EXPECT_TRUE(app->slots[0].getRecordHistory());
    EXPECT_EQ(app->panel->status(), kMotionModeText);

    joint(3)->glAngle(0.5, 0.2, 0.0);
    joint(0)->glMoveTo(5, 0, 0);
    joint(3)->setScale(2.0);
    app->panel->lockButton->value(0);
    turns(1);
    EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    EXPECT_FALSE(app->slots[0].isLinked());
    EXPECT_EQ(app->panel->status(), kPlaceJointsText);
    EXPECT_TRUE(zv_test::vecNear(joint(3)->getPosition(), rest, 1e-9));
    EXPECT_NEAR(joint(3)->getAngle().h, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(joint(3)->getScale(0), 1.0);
}

TEST_F(PosingTest, CtrlLeftHeld60TurnsMovesSixUnitsAsOneUndoStep)
{
    lock();
    select(1);
    CharacterSlot& slot = app->slots[0];
    zv_Vector start = world(1);
    int index = slot.getHistory().GetComIndex();
    ctrl(true);
    seams().specialKeys = {zv_KeyLeft};
    turns(60);
    EXPECT_TRUE(zv_test::vecNear(world(1), start - side() * 60.0, 1e-9));
    EXPECT_NEAR((world(1) - start).dist(), 6.0, 1e-9);
    EXPECT_EQ(slot.getHistory().GetComIndex(), index); // still held: nothing recorded
    seams().specialKeys.clear();
    ctrl(false);
    turns(1);
    EXPECT_EQ(slot.getHistory().GetComIndex(), index + 1);
    EXPECT_TRUE(slot.isModified());
    ASSERT_TRUE(slot.undo());
    EXPECT_TRUE(zv_test::vecNear(world(1), start, 1e-9));
    ASSERT_TRUE(slot.redo());
    EXPECT_NEAR((world(1) - start).dist(), 6.0, 1e-9);

    // Left and Up together: only the last in the order Left, Right, Up, Down counts.
    zv_Vector here = world(1);
    ctrl(true);
    seams().specialKeys = {zv_KeyLeft, zv_KeyUp};
    turns(3);
    EXPECT_TRUE(zv_test::vecNear(world(1), here + app->viewCamera.getUpvec() * 0.3, 1e-9));
    seams().specialKeys.clear();
    ctrl(false);
    turns(1);

    // An idle click records nothing.
    int before = slot.getHistory().GetComIndex();
    seams().mouse[0] = true;
    turns(3);
    seams().mouse[0] = false;
    turns(2);
    EXPECT_EQ(slot.getHistory().GetComIndex(), before);
}

TEST_F(PosingTest, SelectionChangeDuringAHeldMoveKeepsEachJointsUndoApart)
{
    lock();
    select(1);
    CharacterSlot& slot = app->slots[0];
    const zv_Vector start1 = joint(1)->getPosition();
    const zv_Vector start2 = joint(2)->getPosition();
    ctrl(true);
    seams().specialKeys = {zv_KeyLeft};
    turns(5);
    // Delete steps the selection to the next object while the keys stay held.
    seams().specialKeys = {zv_KeyLeft, zv_KeyDelete};
    turns(1);
    ASSERT_EQ(app->selection.object, 2);
    seams().specialKeys = {zv_KeyLeft};
    turns(5);
    seams().specialKeys.clear();
    ctrl(false);
    turns(1);
    const zv_Vector moved1 = joint(1)->getPosition();
    const zv_Vector moved2 = joint(2)->getPosition();
    ASSERT_FALSE(zv_test::vecNear(moved1, start1, 1e-6));
    ASSERT_FALSE(zv_test::vecNear(moved2, start2, 1e-6));

    // The later joint's moves come back first, then the earlier joint's.
    ASSERT_TRUE(slot.undo());
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), start2, 1e-9));
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), moved1, 1e-9));
    ASSERT_TRUE(slot.undo());
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), start1, 1e-9));
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), start2, 1e-9));
    ASSERT_TRUE(slot.redo());
    ASSERT_TRUE(slot.redo());
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), moved1, 1e-9));
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), moved2, 1e-9));
}

TEST_F(PosingTest, GizmoDragsTurnAndMoveTheJoint)
{
    lock();
    select(2);
    zv_Vector dir = joint(2)->getVec();
    zv_Vector centre;
    ASSERT_NO_FATAL_FAILURE(showGizmoOn(2, &centre));
    CharacterSlot& slot = app->slots[0];
    int index = slot.getHistory().GetComIndex();

    // The y ring, dragged 80 pixels: one radian about the vertical.
    pressOnGizmo(app->gizmo.getPartModel(1), centre, 60);
    seams().mouseY += 80;
    turns(1);
    zv_Vector now = joint(2)->getVec();
    EXPECT_NEAR(now.y, dir.y, 1e-9);
    double turned = std::acos(
        std::min(1.0, (now.x * dir.x + now.z * dir.z) / std::hypot(now.x, now.z) / std::hypot(dir.x, dir.z)));
    EXPECT_NEAR(turned, 1.0, 1e-6);
    seams().mouse[0] = false;
    turns(1);
    EXPECT_EQ(slot.getHistory().GetComIndex(), index + 1);
    ASSERT_TRUE(slot.undo());
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getVec(), dir, 1e-9));
    // World-mode sliders went back to 0 when the mouse was released.
    EXPECT_EQ(app->panel->headSlider->value(), 0.0);

    // The x arrow moves the joint along world x only.
    zv_Vector start = world(2);
    pressOnGizmo(app->gizmo.getArrowModel(0), centre, 0);
    seams().mouseX += 30;
    seams().mouseY -= 25;
    turns(1);
    zv_Vector moved = world(2) - start;
    EXPECT_GT(std::fabs(moved.x), 0.05);
    EXPECT_NEAR(moved.y, 0.0, 1e-9);
    EXPECT_NEAR(moved.z, 0.0, 1e-9);
    seams().mouse[0] = false;
    turns(1);
}

TEST_F(PosingTest, FrameSliderReproducesAFrame)
{
    lock();
    CharacterSlot& slot = app->slots[0];
    zv_Quaternion q;
    q.init();
    slot.getTrack(1)->insertKey(q, zv_Vector(1, 2, 3), zv_Vector(1, 1, 1), 29, 0, -1);
    slot.getTrack(1)->insertKey(q, zv_Vector(9, 9, 9), zv_Vector(2, 2, 2), 10, 0, -1);
    app->panel->frameSlider->maximum(0.39);
    select(1);
    turns(1);
    app->panel->frameSlider->value(0.29);
    turns(1);
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 1, 2, 3, 1e-12));
    EXPECT_EQ(app->panel->status(), "29 フレーム目のポーズを再現しています。");
    EXPECT_EQ(slot.getCurrentFrame(), 0);
    EXPECT_EQ(std::string(app->panel->playButton->label()), "@>");
    app->timeline.update(true);
    EXPECT_EQ(static_cast<int>(std::lround((app->timeline.getCursor()->getPosition().x + 1) * 352)),
              128 + 58);

    app->panel->frameSlider->value(0.39);
    turns(1);
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 9, 9, 9, 1e-12));
    EXPECT_EQ(app->panel->status(), "39 フレーム目のポーズを再現しています。");
    EXPECT_DOUBLE_EQ(app->panel->scaleSliders[0]->value(), 2.0);
}

TEST_F(PosingTest, CtrlDigitPresetsMoveTheViewCamera)
{
    double d = app->viewCamera.getPosition().dist();
    ctrl(true);
    seams().charKeys = {'5'};
    turns(1);
    EXPECT_TRUE(zv_test::vecNear(app->viewCamera.getPosition(), 0, d, 0, 1e-9));
    seams().charKeys = {'6'};
    turns(1);
    EXPECT_TRUE(zv_test::vecNear(app->viewCamera.getPosition(), d, 0, 0, 1e-9));
    seams().charKeys.clear();
    ctrl(false);
    // A middle drag pans the view camera 10 units for 100 pixels.
    zv_Vector before = app->viewCamera.getPosition();
    seams().mouse[1] = true;
    seams().mouseX = 100;
    turns(1);
    seams().mouseX = 200;
    turns(1);
    seams().mouse[1] = false;
    EXPECT_NEAR((app->viewCamera.getPosition() - before).dist(), 10.0, 1e-9);
}

TEST_F(PosingTest, HeadingSliderTurnsTheJointInWorldAndLocalMode)
{
    lock();
    select(2);
    turns(1);
    zv_Vector dir = joint(2)->getVec();
    auto heading = [&](const zv_Vector& v) { return std::atan2(v.x, v.z); };
    double h0 = heading(dir);

    // World mode: a drag of the slider to 0.5 turns by 0.5 about the vertical,
    // and the sliders return to 0 when the mouse is released.
    seams().mouse[0] = true;
    turns(1);
    app->panel->headSlider->value(0.25);
    turns(1);
    app->panel->headSlider->value(0.5);
    turns(1);
    EXPECT_NEAR(std::fabs(heading(joint(2)->getVec()) - h0), 0.5, 1e-9);
    seams().mouse[0] = false;
    turns(1);
    EXPECT_EQ(app->panel->headSlider->value(), 0.0);
    seams().mouse[0] = true;
    turns(1);
    app->panel->headSlider->value(0.5);
    turns(1);
    EXPECT_NEAR(std::fabs(heading(joint(2)->getVec()) - h0), 1.0, 1e-9);
    seams().mouse[0] = false;
    turns(1);
    EXPECT_EQ(app->slots[0].getHistory().GetComIndex(), 1); // one undo step per drag

    // With the right button held, or in the turn the selection changed, nothing turns,
    // and the value is still taken.
    zv_Vector before = joint(2)->getVec();
    seams().mouse[0] = seams().mouse[2] = true;
    turns(1);
    app->panel->headSlider->value(0.3);
    turns(1);
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getVec(), before, 1e-12));
    seams().mouse[2] = false;
    app->selection.changed = true;
    app->panel->headSlider->value(0.6);
    turns(1);
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getVec(), before, 1e-12));
    seams().mouse[0] = false;
    app->selection.changed = false;
    turns(1);

    // Local mode: released, the sliders show the joint's own angles.
    app->panel->localCheck->value(1);
    turns(1);
    EXPECT_NEAR(app->panel->headSlider->value(), joint(2)->getAngle().h, 1e-12);
}

TEST_F(PosingTest, CtrlDragInMotionModeMovesTheJointOntoTheFloor)
{
    lock();
    select(2);
    ctrlPressAt(400, 500);
    turns(2);
    EXPECT_NEAR(world(2).y, 0.0, 1e-9);
    zv_Vector onScreen;
    ASSERT_TRUE(app->view->worldToScreen(world(2), &onScreen));
    EXPECT_NEAR(onScreen.x, 400, 1.0);
    EXPECT_NEAR(onScreen.y, 500, 1.0);
}

// A posed figure with the gizmo on its left arm and the timeline open. The
// picture goes to $ZV_POSING_SCREENSHOT when that is set.
TEST_F(PosingTest, PictureOfAPosedCharacterWithGizmoAndTimeline)
{
    // Joints at the hips, the neck and the shoulders; head and arms hang from the torso.
    CharacterSlot& slot = app->slots[0];
    joint(1)->glMoveTo(0, 9, 0);
    joint(2)->glMoveTo(0, 21, 0);
    joint(3)->glMoveTo(4, 19, 0);
    joint(4)->glMoveTo(-4, 19, 0);
    for (int child : {2, 3, 4})
        ASSERT_TRUE(slot.setParentOf(child, 1));
    lock();
    const int types[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        slot.setKeyframe(i, 20 + 5 * i, types[i], -1, false);
        slot.setKeyframe(i, 30, types[(i + 2) % 5], -1, false);
    }
    joint(3)->glRotateWithVec(joint(3)->getPosition(), 2, 0.6);
    joint(4)->glRotateWithVec(joint(4)->getPosition(), 2, -0.9);
    joint(2)->glRotateWithVec(joint(2)->getPosition(), 1, 0.4);
    slot.setKeyframe(3, 15, 5, -1, false);
    for (int i = 0; i < slot.getObjectCount(); ++i)
        slot.fillTimelineRow(&app->timeline, i);
    select(3);
    app->timeline.selectRow(3);
    app->panel->timelineButton->value(1);
    app->timeline.setCurrentFrame(40);
    app->timeline.update(false);
    app->gizmo.addToScene(&app->scene);
    app->gizmo.placeAt(world(3));
    app->gizmo.setOrientation(joint(3)->getWorldAngle());
    app->panel->localCheck->value(1);
    app->viewCamera.glMoveTo(-30, 35, 45);
    app->viewCamera.glFocus(0, 15, 0);
    app->gizmo.placeAt(world(3));
    turns(4);

    zv_Image picture;
    ASSERT_TRUE(app->view->snapImage(&picture, zv_SnapBack));
    ASSERT_EQ(picture.getWidth(), 704);
    if (const char* path = std::getenv("ZV_POSING_SCREENSHOT")) {
        EXPECT_TRUE(picture.writePNG(path, false));
    }

    auto count = [&](int x0, int y0, int x1, int y1, auto match) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += match(picture.getR(x, y), picture.getG(x, y), picture.getB(x, y)) ? 1 : 0;
        return n;
    };
    // The cursor line at frame 40 (x 208) in magenta, in the timeline strip.
    int magenta = count(205, 560, 212, 650, [](int r, int g, int b) { return r > 200 && g < 60 && b > 200; });
    EXPECT_GT(magenta, 20);
    // Red, green and blue rings of the gizmo somewhere above the strip.
    int top = 672 - 8 * 16;
    EXPECT_GT(count(0, 0, 704, top, [](int r, int g, int b) { return r > 150 && g < 60 && b < 60; }), 10);
    EXPECT_GT(count(0, 0, 704, top, [](int r, int g, int b) { return g > 150 && r < 60 && b < 60; }), 10);
    EXPECT_GT(count(0, 0, 704, top, [](int r, int g, int b) { return b > 150 && r < 60 && g < 60; }), 10);
}

} // namespace
