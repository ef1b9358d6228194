// The panel after every command that changes the selected joint's angles, scale or parent:
// the angle sliders (local axes), the scale sliders and the parent field show what the
// joint holds when the command ends, through real loop turns.
#include "app_character_support.h"
#include "app_test_support.h"
#include "display_text.h"
#include "scene_dialog.h"
#include "scene_file.h"
#include "zv_model.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Value_Slider.H>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Object indices in figure.mqo, passed to select, joint and setParentOf: the root, the torso and
// the head.
constexpr int kBase = 0, kTorso = 1, kHead = 2;

class PanelValuesTest;

// One parameter of the suite; its name prints the case and, made safe, names the generated test.
struct ValuesCase
{
    const char* name;
    // Leaves the panel showing the selected joint, then runs the command.
    std::function<void(PanelValuesTest&)> run;
};

// Lets gtest print a failing case's parameter as its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const ValuesCase& c)
{
    return out << c.name;
}

// The using declarations make the fixture's helpers public so that the free lambdas in
// kValuesCases, which are not members, can call them.
class PanelValuesTest : public app_test::FigureAppTest, public testing::WithParamInterface<ValuesCase>
{
public:
    // The cases below drive the fixture.
    using FigureAppTest::app;
    using FigureAppTest::joint;
    using FigureAppTest::seams;
    using FigureAppTest::select;
    using FigureAppTest::turns;

    void SetUp() override
    {
        FigureAppTest::SetUp();
        // When the base setup skipped or failed, the app may not be usable, so the files are not
        // written.
        if (IsSkipped() || HasFatalFailure())
            return;
        app->panel->localCheck->value(1);
        // A setup that hangs the head on the torso, and a motion that turns and scales it.
        CharacterSlot s;
        // A separate CharacterSlot, not one of the app's slots: it only writes files that later
        // commands open.
        ASSERT_TRUE(s.loadMQO("figure.mqo"));
        ASSERT_TRUE(s.writeSetup("plain.zvc"));
        ASSERT_TRUE(s.setParentOf(kHead, kTorso));
        ASSERT_TRUE(s.writeSetup("hung.zvc"));
        // Every object gets two keys, of lengths 0 and 10; only the head is turned (heading 0.4,
        // pitch -0.3) and scaled 2 in x, so opening pose.zvm changes only the head.
        for (int i = 0; i < s.getObjectCount(); ++i) {
            zv_Quaternion q;
            q.setAngle(i == kHead ? 0.4 : 0.0, i == kHead ? -0.3 : 0.0, 0.0);
            for (const int length : {0, 10})
                s.getTrack(i)->insertKey(q, zv_Vector(0, 0, 0), zv_Vector(i == kHead ? 2.0 : 1.0, 1, 1),
                                         length, 0, -1);
        }
        ASSERT_TRUE(s.writeMotion("pose.zvm"));
    }

    // A non-empty file is queued as the answer to the file dialog; a pendingCommand of 0
    // afterwards shows the pick ran in that turn instead of waiting.
    void command(int number, const std::string& file = std::string())
    {
        if (!file.empty())
            seams().fileAnswers.push_back({file});
        pick(number);
        EXPECT_EQ(app->panel->pendingCommand, 0);
    }
    // The emptied queue proves the command really asked its question and took the yes.
    void yesTo(int number)
    {
        seams().askAnswers.push_back(true);
        command(number);
        EXPECT_TRUE(seams().askAnswers.empty()) << "nothing was asked";
    }
    // The button alone changes nothing; one turn lets the app switch the current slot's mode.
    void lockOn()
    {
        app->panel->lockButton->value(1);
        turns(1);
        ASSERT_EQ(app->slotInfos[app->selection.currentSlot].mode, ModeMotionMaking);
    }
    void lockOff()
    {
        app->panel->lockButton->value(0);
        turns(1);
        ASSERT_EQ(app->slotInfos[app->selection.currentSlot].mode, ModeJointPosition);
    }
    // The first scale slider's prompt is answered with x; "3" must leave exactly 3.0 in the
    // joint's x scale.
    void scaleTo(const char* x)
    {
        app_test::answerPrompt(*app, seams(), app->panel->scaleEnterButtons[0], x);
        ASSERT_EQ(joint(app->selection.object)->getScale(0), std::atof(x));
    }
    // Checked only within 1e-9, since the heading passes through a rotation.
    void headingTo(const char* h)
    {
        app_test::answerPrompt(*app, seams(), app->panel->headEnterButton, h);
        ASSERT_NEAR(joint(app->selection.object)->getAngle().h, std::atof(h), 1e-9);
    }
    void selectSlot(int slot)
    {
        app->panel->selectedSlot = slot;
        turns(1);
        ASSERT_EQ(app->selection.currentSlot, slot);
    }
    // The selected joint again: the panel shows it as a selection does.
    void reselect(int object)
    {
        select(object == kHead ? kTorso : kHead);
        select(object);
    }

    // What the panel shows against what the selected joint holds (none: no parent, scale 1,
    // angles 0).
    testing::AssertionResult panelShowsTheJoint()
    {
        ControlPanel& p = *app->panel;
        const CharacterSlot& s = app->slots[app->selection.currentSlot];
        const zv_Model* j = s.getJointModel(app->selection.object);
        zv_Angle a(0, 0, 0);
        double scale[3] = {1, 1, 1};
        std::string parent;
        if (j) {
            a = j->getAngle();
            for (int i = 0; i < 3; ++i)
                scale[i] = j->getScale(i);
            const auto found = s.getParentTable().find(app->selection.object);
            if (app->selection.object > 0 && found != s.getParentTable().end())
                parent = displayText(s.getObjectNames()[static_cast<size_t>(found->second)]);
        }
        testing::AssertionResult r = testing::AssertionSuccess();
        bool good = true;
        // Every difference is recorded rather than stopping at the first, so one failure lists all
        // wrong sliders.
        auto differ = [&](const char* what, double shown, double held) {
            if (std::fabs(shown - held) > 1e-9) {
                good = false;
                r << what << " shows " << shown << ", the joint holds " << held << "; ";
            }
        };
        differ("heading", p.headSlider->value(), a.h);
        differ("pitch", p.pitchSlider->value(), a.p);
        differ("bank", p.bankSlider->value(), a.b);
        for (int i = 0; i < 3; ++i)
            differ("scale", p.scaleSliders[static_cast<size_t>(i)]->value(), scale[i]);
        // A null value from the output field counts as an empty parent.
        const std::string shownParent = p.parentOutput->value() ? p.parentOutput->value() : "";
        if (shownParent != parent) {
            good = false;
            r << "the parent field shows \"" << shownParent << "\", the joint hangs from \"" << parent
              << "\"";
        }
        return good ? testing::AssertionSuccess() : testing::AssertionFailure() << r.message();
    }
};

const ValuesCase kValuesCases[] = {
    {"Motion Clear after a scale",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.scaleTo("3");
         t.yesTo(CmdMotionClear);
         // Clearing the motion returns the head's scale from 3 to 1, which the sliders must
         // follow.
         EXPECT_EQ(t.joint(kHead)->getScale(0), 1.0);
     }},
    {"ZVC Open hanging the joint elsewhere",
     [](PanelValuesTest& t) {
         t.select(kHead);
         t.command(CmdSetupOpen, "hung.zvc");
         // Opening hung.zvc hangs the head from the torso, so the parent field must change to the
         // torso's name.
         EXPECT_EQ(t.app->slots[0].getParentTable().at(kHead), kTorso);
     }},
    {"ZVM Open after a turn and a scale",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.headingTo("1.2");
         t.scaleTo("3");
         // Queued here because yesTo passes no file to command; pose.zvm puts the head's x scale
         // back to 2 after the typed 3.
         t.seams().fileAnswers.push_back({"pose.zvm"});
         t.yesTo(CmdMotionOpen);
         EXPECT_EQ(t.joint(kHead)->getScale(0), 2.0);
     }},
    {"scene open after a turn and a scale of the root",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kBase);
         t.headingTo("0.7");
         t.scaleTo("3");
         // Only slot 0 is named (count 1): the figure and its plain setup.
         SceneNames names;
         names[0] = "figure.mqo";
         names[1] = "plain.zvc";
         ASSERT_TRUE(writeSceneFile("a.zvs", names, 1));
         // The dialog's wait is replaced so that it presses OK by itself and returns at once.
         t.app->sceneDialog->waitEvent = [&t] {
             t.app->panel->sceneOkButton->value(1);
             return 1;
         };
         t.seams().fileAnswers.push_back({"a.zvs"});
         t.yesTo(CmdSceneOpen);
         ASSERT_EQ(t.app->selection.currentSlot, PantomoApp::kCameraSlot);
     }},
    {"a switch to a slot placing joints after a turn of the root",
     [](PanelValuesTest& t) {
         // Slot 1 is left unlocked, in joint-position mode, before the root of slot 0 is turned.
         t.selectSlot(1);
         t.command(CmdModelOpen, "figure.mqo");
         t.selectSlot(0);
         t.lockOn();
         t.select(kBase);
         t.headingTo("0.7");
         t.selectSlot(1);
     }},
    {"a switch to an empty slot from a scaled, hung joint",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.scaleTo("3");
         t.selectSlot(1);
         // An empty slot selects no joint, so the defaults are expected.
         EXPECT_EQ(t.app->selection.object, -1);
     }},
    {"undo of a scale",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.scaleTo("3");
         t.command(CmdUndo);
         EXPECT_EQ(t.joint(kHead)->getScale(0), 1.0);
     }},
    {"redo of a scale",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.scaleTo("3");
         t.command(CmdUndo);
         t.command(CmdRedo);
         EXPECT_EQ(t.joint(kHead)->getScale(0), 3.0);
     }},
    {"Slot Init with a hung joint selected",
     [](PanelValuesTest& t) {
         t.select(kHead);
         t.yesTo(CmdSlotInit);
         EXPECT_EQ(t.app->slots[0].getObjectCount(), 0);
     }},
    {"New Scene with a hung joint selected",
     [](PanelValuesTest& t) {
         t.select(kHead);
         t.yesTo(CmdNewScene);
     }},
    {"the lock taken off a scaled joint",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.scaleTo("3");
         t.lockOff();
         EXPECT_EQ(t.joint(kHead)->getScale(0), 1.0);
     }},
    {"the lock put on over a motion",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.command(CmdMotionOpen, "pose.zvm");
         t.lockOff();
         t.reselect(kHead);
         t.lockOn();
         EXPECT_EQ(t.joint(kHead)->getScale(0), 2.0);
     }},
    {"a paste of a scaled pose",
     [](PanelValuesTest& t) {
         t.lockOn();
         t.select(kHead);
         t.scaleTo("2");
         t.command(CmdCopy);
         t.scaleTo("1");
         // Answers no to the question asked by the paste.
         t.seams().askAnswers.push_back(false);
         t.command(CmdPaste);
         EXPECT_EQ(t.joint(kHead)->getScale(0), 2.0);
     }},
};

TEST_P(PanelValuesTest, ThePanelShowsWhatTheSelectedJointHolds)
{
    // A fatal failure inside the lambda returns only from it, so the test stops here.
    GetParam().run(*this);
    ASSERT_FALSE(HasFatalFailure());
    // The streamed message is built only when the check fails, so front() is read only when an
    // alert exists.
    EXPECT_TRUE(seams().alerts.empty()) << seams().alerts.front();
    EXPECT_TRUE(panelShowsTheJoint()) << "as the command ends";
    // And in the turns after it, with nothing touched: the sliders turn nothing.
    const CharacterSlot& s = app->slots[app->selection.currentSlot];
    // The angle is recorded so the later checks show the slider values were not written back into
    // the joint during the idle turns.
    const zv_Model* j = s.getJointModel(app->selection.object);
    const zv_Angle before = j ? j->getAngle() : zv_Angle(0, 0, 0);
    turns(2);
    EXPECT_TRUE(panelShowsTheJoint()) << "two turns later";
    if (j) {
        EXPECT_NEAR(j->getAngle().h, before.h, 1e-9);
        EXPECT_NEAR(j->getAngle().p, before.p, 1e-9);
    }
}

// Each character that is not a letter or digit becomes an underscore, since test names allow no
// others: "undo of a scale" gives "undo_of_a_scale".
INSTANTIATE_TEST_SUITE_P(Commands, PanelValuesTest, testing::ValuesIn(kValuesCases),
                         [](const testing::TestParamInfo<ValuesCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
