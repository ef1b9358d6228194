// The far limit in real loop turns: edits that would carry a joint or a body beyond what the
// renderers hold (typed places and scales, Ctrl with the keys or the mouse, gizmo steps,
// pastes, undo) and locks whose link would do so are not taken and say why in the status line,
// without a report on the error channel; a pose taken is stored; a character at the limit
// views, zooms, orbits and films without a report in any turn; and a character linked under a
// joint placed far out still shows, in both editions.
#include "app_character_support.h"
#include "app_test_support.h"
#include "zv_image.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>

namespace {

const char* const kFarPlace = "その位置では関節や形が扱える値の範囲を超えるため、移動できません。";
const char* const kFarScale = "その大きさでは関節や形が扱える値の範囲を超えるため、変更できません。";
const char* const kFarPaste = "そのポーズでは関節や形が扱える値の範囲を超えるため、ペーストできません。";
const char* const kFarLink = "そのポーズでは関節や形が扱える値の範囲を超えるため、ロックできません。";
const char* const kFarUndo = "関節や形が扱える値の範囲を超えるため、アンドゥできません。";

class FarLimitTest : public app_test::FigureAppTest
{
protected:
    // A click on a prompt's button (the mouse off the view), the prompt answered with the text.
    void answerPrompt(Fl_Button* button, const char* text)
    {
        seams().mouseX = seams().mouseY = -1;
        app_test::answerPrompt(*app, seams(), button, text);
    }
    // A left drag of the gizmo part from (dx, 0) off its centre on the screen, by (stepX,
    // stepY) in one turn; the hover pick finds the part in every turn.
    void dragGizmo(zv_Model* part, int dx, int stepX, int stepY)
    {
        zv_Vector centre;
        ASSERT_NO_FATAL_FAILURE(gizmoCentre(&centre));
        pressOnGizmo(part, centre, dx);
        seams().mouseX += stepX;
        seams().mouseY += stepY;
        overGizmo(part);
        turns(1);
        seams().mouse[0] = false;
        turns(1);
    }
};

// Under a root scaled down to 1e-8 now but up to 1e24 by its keyframe, the smallest step of
// the head in the world is 1e7 of the root's units, and the key would carry it to 1e31:
// every way of moving or scaling the head is refused, and nothing is recorded.
TEST_F(FarLimitTest, EditsBeyondTheLimitAreNotTaken)
{
    lock();
    CharacterSlot& s = app->slots[0];
    s.getTrack(0)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(0, 0, 0), zv_Vector(1e24, 1e24, 1e24), 10,
                             InterpolationLinear, -1);
    joint(0)->setScale(1e-8, 1e-8, 1e-8);
    ASSERT_TRUE(s.canHold());
    select(2);
    const zv_Vector place = joint(2)->getPosition();
    const int index = s.getHistory().GetComIndex();

    const struct
    {
        const char* what;
        std::function<void()> edit;
        const char* status;
    } cases[] = {
        {"Ctrl with the cursor keys",
         [&] {
             ctrl(true);
             seams().specialKeys = {zv_KeyLeft};
             turns(3);
             seams().specialKeys.clear();
             ctrl(false);
             turns(1);
         },
         kFarPlace},
        {"Ctrl with a left drag onto the floor",
         [&] {
             ctrlPressAt(400, 500);
             turns(2);
             seams().mouse[0] = false;
             ctrl(false);
             turns(1);
         },
         kFarPlace},
        {"a drag of the gizmo's x arrow", [&] { dragGizmo(app->gizmo.getArrowModel(0), 0, 30, 0); },
         kFarPlace},
        {"a typed place", [&] { typePlace("1", "2", "3"); }, kFarPlace},
        {"a typed scale", [&] { answerPrompt(app->panel->scaleEnterButtons[0], "1e7"); }, kFarScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->panel->setStatus("");
        const std::string reports = zv_test::captureReports(c.edit);
        EXPECT_EQ(reports, "");
        EXPECT_EQ(app->panel->status(), c.status);
        EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), place, 0));
        EXPECT_EQ(joint(2)->getScale(0), 1.0);
        EXPECT_EQ(app->panel->scaleSliders[0]->value(), 1.0);
        EXPECT_EQ(s.getHistory().GetComIndex(), index);
        EXPECT_TRUE(s.canHold());
    }
}

// Local turns go about the axes the joint had when the drag began; a joint moved since swings
// round them, and a swing beyond the limit is not taken.
TEST_F(FarLimitTest, ATurnThatSwingsTheJointBeyondTheLimitIsNotTaken)
{
    lock();
    app->panel->localCheck->value(1);
    select(2);
    turns(1);
    const zv_Angle angle = joint(2)->getAngle();
    const zv_Vector place = joint(2)->getPosition();
    // Axes left 9e29 out, and a turn of 3 radians about them in the turn the mouse goes down.
    app->poseEdit.refPosition = zv_Vector(9e29, 0, 0);
    seams().mouseX = seams().mouseY = -1;
    seams().mouse[0] = true;
    app->panel->headSlider->value(-3.0);
    const std::string reports = zv_test::captureReports([&] { turns(1); });
    EXPECT_EQ(reports, "");
    EXPECT_EQ(app->panel->status(), "その向きでは関節や形が扱える値の範囲を超えるため、回転できません。");
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), place, 0));
    EXPECT_NEAR(joint(2)->getAngle().h, angle.h, 1e-12);
    EXPECT_TRUE(app->slots[0].canHold());
    seams().mouse[0] = false;
    turns(1);
}

// A keyframe of any pose the edits take is taken too: the head under the torso typed to a scale
// of 1e27 and the torso moved to 4.8e29 are stored, on the head's row and on every row, and the
// motion written reads back.
TEST_F(FarLimitTest, APoseTakenIsStored)
{
    CharacterSlot& s = app->slots[0];
    ASSERT_TRUE(s.setParentOf(2, 1));
    lock();
    select(2);
    answerPrompt(app->panel->scaleEnterButtons[0], "1e27");
    ASSERT_EQ(joint(2)->getScale(0), 1e27);
    select(1);
    typePlace("4.8e29");
    ASSERT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 4.8e29, 0, 0, 0));
    app->panel->frameCountInput->value("10");
    for (int global : {0, 1}) {
        SCOPED_TRACE(global);
        select(global ? 1 : 2);
        app->panel->globalEditCheck->value(global);
        const int keys = s.getKeyframeCount(2);
        app->panel->keyButtons[0]->value(1);
        turns(1);
        app->panel->keyButtons[0]->value(0);
        turns(1);
        EXPECT_EQ(app->panel->status(), "キーフレームを追加しました。");
        EXPECT_EQ(s.getKeyframeCount(2), keys + 1);
        EXPECT_TRUE(s.canHold());
    }
    EXPECT_EQ(s.getTrack(2)->getScale(0).x, 1e27);
    std::stringstream written;
    ASSERT_TRUE(s.writeMotion(written));
    EXPECT_TRUE(s.readMotion(written, false, false));
}

// A pose copied from a character far out is refused on a character whose root's keyframe
// doubles everything it carries; on its own character it pastes.
TEST_F(FarLimitTest, APasteBeyondTheLimitIsRefused)
{
    lock();
    CharacterSlot& figure = app->slots[0];
    joint(1)->glMoveTo(6e29, 0, 0);
    ASSERT_TRUE(figure.canHold());
    pick(CmdCopy);

    app_test::writeCharacterMQO("small.mqo", {{"a", zv_Vector(0, 1, 0), zv_Vector(1, 1, 1)},
                                              {"b", zv_Vector(0, 3, 0), zv_Vector(1, 1, 1)}});
    CharacterSlot& small = app->slots[1];
    ASSERT_TRUE(small.loadMQO("small.mqo"));
    app->panel->selectedSlot = 1;
    turns(1);
    lock();
    small.getTrack(0)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(0, 0, 0), zv_Vector(2, 2, 2), 10,
                                 InterpolationLinear, -1);
    const int index = small.getHistory().GetComIndex();
    seams().askAnswers = {false};
    pick(CmdPaste);
    EXPECT_EQ(app->panel->status(), kFarPaste);
    for (int i = 0; i < small.getObjectCount(); ++i)
        EXPECT_TRUE(zv_test::vecNear(small.getJointModel(i)->getPosition(), 0, 0, 0, 0)) << i;
    EXPECT_EQ(small.getHistory().GetComIndex(), index);

    app->panel->selectedSlot = 0;
    turns(1);
    joint(1)->glMoveTo(0, 0, 0);
    seams().askAnswers = {false};
    pick(CmdPaste);
    EXPECT_EQ(app->panel->status(),
              "ポーズをペーストしました。キーフレームへの反映はしていませんので注意してください。");
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 6e29, 0, 0, 0));
}

// In joint-position mode every place within the limit is taken, and every parent; the lock
// judges the link: with the head hung under the torso 9.1e29 from it, the lock is refused and
// says so, and every joint stays where it stood, unlinked; moved nearer, the head links.
TEST_F(FarLimitTest, ALinkBeyondTheLimitIsRefusedAtTheLock)
{
    CharacterSlot& s = app->slots[0];
    const std::map<int, int>& table = s.getParentTable();
    select(1);
    typePlace("4e29");
    select(2);
    typePlace("-5.1e29");
    EXPECT_NE(app->panel->status(), kFarPlace);
    ASSERT_TRUE(zv_test::vecNear(joint(2)->getPosition(), -5.1e29, 0, 0, 0));
    holdDesignation();
    app->picking.hoveredObject = 1;
    turns(1);
    ASSERT_EQ(table.at(2), 1);
    seams().mouse[0] = false;
    ctrl(false);
    app->panel->parentSetButton->value(0);
    turns(1);

    const std::string reports = zv_test::captureReports([&] {
        app->panel->lockButton->value(1);
        turns(2);
    });
    EXPECT_EQ(reports, "");
    EXPECT_EQ(app->panel->status(), kFarLink);
    EXPECT_EQ(app->panel->lockButton->value(), 0);
    EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    EXPECT_FALSE(s.isLinked());
    EXPECT_TRUE(zv_test::vecNear(joint(1)->getPosition(), 4e29, 0, 0, 0));
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getPosition(), -5.1e29, 0, 0, 0));
    // Still placing joints: a move is taken.
    typePlace("3e29");
    ASSERT_TRUE(zv_test::vecNear(joint(2)->getPosition(), 3e29, 0, 0, 0));
    lock();
    EXPECT_TRUE(s.isLinked());
    EXPECT_TRUE(zv_test::vecNear(joint(2)->getWorldPosition().getV(), 3e29, 0, 0, 1e15));
}

// Wherever a link is refused it says so, as the lock does: the lock shows off, the slot places
// joints, the status line gives the lock's refusal. Motion Clear links again from where the
// link found the joints, and a slot switch links a slot left unlinked; under a root scaled down
// to 1e-8 the head found 1e23 out would hang 1e31 from it.
TEST_F(FarLimitTest, ALinkRefusedAfterAClearOrASwitchIsShown)
{
    CharacterSlot& s = app->slots[0];
    const struct
    {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"Motion Clear",
         [&] {
             seams().askAnswers.push_back(true);
             pick(CmdMotionClear);
         }},
        {"a slot switch",
         [&] {
             s.unlinkHierarchy();
             joint(0)->setScale(1e-8);
             joint(1)->glMoveTo(zv_Vector(1e23, 0, 0));
             app_test::pick(*app, CmdSlotLast);
             turns(2);
             ASSERT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
             app_test::pick(*app, CmdSlotFirst);
             turns(2);
             ASSERT_EQ(app->selection.currentSlot, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(0);
        typePlace("1e23");
        select(1);
        typePlace("1e23");
        lock();
        ASSERT_TRUE(s.isLinked());
        joint(0)->setScale(1e-8);
        c.run();
        EXPECT_EQ(app->panel->status(), kFarLink);
        EXPECT_EQ(app->panel->lockButton->value(), 0);
        EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
        EXPECT_FALSE(s.isLinked());
        turns(2);
        EXPECT_EQ(app->panel->status(), kFarLink);
        EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
        EXPECT_FALSE(app->panel->poseGroup->active());
        // Placing joints again.
        joint(0)->setScale(1.0);
        select(1);
        typePlace("5");
        EXPECT_NEAR(joint(1)->getPosition().x, 5.0, 1e-9);
        select(0);
        typePlace("0");
    }
}

// A pose the frames moved on from does not go with a scale taken back: that undo is not taken,
// and everything stays as it was.
TEST_F(FarLimitTest, AnUndoBeyondTheLimitIsNotTaken)
{
    lock();
    CharacterSlot& s = app->slots[0];
    select(0);
    answerPrompt(app->panel->scaleEnterButtons[0], "1e10");
    answerPrompt(app->panel->scaleEnterButtons[0], "1");
    ASSERT_EQ(joint(0)->getScale(0), 1.0);
    // Where a frame of a motion read since could have put it.
    joint(2)->glMoveTo(5e29, 0, 0);
    ASSERT_TRUE(s.canHold());
    const int index = s.getHistory().GetComIndex();
    pick(CmdUndo);
    EXPECT_EQ(app->panel->status(), kFarUndo);
    EXPECT_EQ(s.getHistory().GetComIndex(), index);
    EXPECT_EQ(joint(0)->getScale(0), 1.0);
    EXPECT_TRUE(s.canHold());
    // Back near, the undo is taken.
    joint(2)->glMoveTo(5, 0, 0);
    turns(1);
    pick(CmdUndo);
    EXPECT_EQ(app->panel->status(), "アンドゥしました。");
    EXPECT_EQ(joint(0)->getScale(0), 1e10);
}

// A joint at the largest place the limit allows: looking at it, zooming, orbiting about it,
// moving the gizmo's rings, and filming through a camera as far out report nothing.
TEST_F(FarLimitTest, AJointAtTheLimitViewsWithoutReports)
{
    lock();
    CharacterSlot& s = app->slots[0];
    joint(1)->glMoveTo(9.9e29, 0, 0);
    ASSERT_TRUE(s.canHold());
    select(1);
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    camera.getJointModel(0)->glMoveTo(-9.9e29, 0, 0);
    ASSERT_TRUE(camera.canHold());

    const std::string reports = zv_test::captureReports([&] {
        pick(CmdViewPoint);
        turns(2);
        seams().wheel = 3;
        turns(2);
        // An orbit drag about the focus at the joint, then a zoom drag.
        seams().mouseX = 300;
        seams().mouseY = 300;
        seams().mouse[2] = true;
        turns(1);
        seams().mouseX = 340;
        turns(2);
        seams().mouse[2] = false;
        seams().flKeys.insert(FL_Shift_L);
        seams().mouse[1] = true;
        turns(1);
        seams().mouseY = 330;
        turns(2);
        seams().mouse[1] = false;
        seams().flKeys.erase(FL_Shift_L);
        // A ring drag on the far joint.
        const zv_Angle turnedFrom = joint(1)->getAngle();
        dragGizmo(app->gizmo.getPartModel(1), 60, 0, 40);
        EXPECT_GT(std::fabs(joint(1)->getAngle().h - turnedFrom.h), 0.1);
        // Filming through the camera rig far out on the other side.
        app->panel->toggles.cameraWork = 1;
        turns(3);
        seams().wheel = -2;
        turns(2);
        app->panel->toggles.cameraWork = 0;
        turns(2);
    });
    EXPECT_EQ(reports, "");
    EXPECT_TRUE(s.canHold());
}

// A joint of Phoenix typed far out in joint-position mode leaves its body at the origin; the
// lock then hangs the body under the joint brought back by its own placement, and the
// character is still seen as before. Parameters: Direct3D edition, the typed place.
class FarJointLookTest : public app_test::AppTest,
                         public testing::WithParamInterface<std::tuple<bool, const char*>>
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        ZV_REQUIRE_FIXTURES();
        startApp(std::get<0>(GetParam()));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(loadSlot0(zv_test::fixturesDir() + "/mqo/lsbattle/Phoenix.mqo"));
        turns(2);
    }
    // Pixels the character's bodies paint: the view with them against the view without.
    int characterPixels()
    {
        const zv_Image shown = snap();
        const zv_Image bare = snapWithoutBodies(0);
        int count = 0;
        for (int y = 0; y < shown.getHeight() && y < bare.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth() && x < bare.getWidth(); ++x)
                count += std::abs(shown.getR(x, y) - bare.getR(x, y)) > 24 ||
                         std::abs(shown.getG(x, y) - bare.getG(x, y)) > 24 ||
                         std::abs(shown.getB(x, y) - bare.getB(x, y)) > 24;
        return count;
    }
};

TEST_P(FarJointLookTest, ACharacterHungUnderAFarJointStillShows)
{
    CharacterSlot& s = app->slots[0];
    ASSERT_EQ(s.getObjectNames().at(1), "bdef:body");
    const int before = characterPixels();
    ASSERT_GT(before, 5000) << "the character is not in view";

    app->panel->objectBrowser->deselect();
    app->panel->objectBrowser->select(2);
    turns(2);
    ASSERT_EQ(app->selection.object, 1);
    app->panel->posXInput->value(std::get<1>(GetParam()));
    app->panel->moveButton->value(1);
    turns(1);
    app->panel->moveButton->value(0);
    turns(1);
    ASSERT_EQ(s.getJointModel(1)->getPosition().x, std::atof(std::get<1>(GetParam())));
    app->panel->lockButton->value(1);
    turns(2);
    ASSERT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    ASSERT_EQ(s.getBodyModel(1)->getParent(), s.getJointModel(1));

    EXPECT_GT(characterPixels(), before * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Editions, FarJointLookTest,
                         testing::Combine(testing::Bool(), testing::Values("4e12", "4e29")),
                         [](const testing::TestParamInfo<std::tuple<bool, const char*>>& info) {
                             return std::string(std::get<0>(info.param) ? "Direct3D" : "OpenGL") +
                                    (std::string(std::get<1>(info.param)) == "4e12" ? "At4e12" : "At4e29");
                         });

} // namespace
