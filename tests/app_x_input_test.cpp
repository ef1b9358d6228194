// The application driven by real X events (xdotool): menu shortcuts while a
// text field has the keyboard focus, keys typed into a field while and after
// Ctrl greys the panel, clicks whose press and release reach the
// program in one event dispatch, and clicks and redraws over every row of
// the pose panel.
#include "app_test_support.h"
#include "zv_display_support.h"
#include "zv_platform_screen.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Roller.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using app_test::pick;

namespace {

bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

bool xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

class AppXInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        app.reset(new PantomoApp(openGLEdition()));
        app->startUp();
        app_test::turnUntilDrawn(*app);
        ASSERT_TRUE(app->view->getDrawStatus());
    }
    void TearDown() override { app.reset(); }

    app_test::ScriptedSeams& seams() { return guard.seams; }

    // The pointer to a point of a shown window, in its own pixels.
    void pointerTo(Fl_Window* w, int x, int y)
    {
        ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(fl_xid(w)) + " " +
                            std::to_string(x) + " " + std::to_string(y)));
    }
    // Everything the X server sent so far waits in the program's queue.
    void sync() { XSync(fl_display, False); }
    // A click with nothing between press and release: FLTK reads both in its next dispatch.
    void tap(Fl_Window* w, int x, int y)
    {
        pointerTo(w, x, y);
        ASSERT_TRUE(xdotool("mousedown 1 mouseup 1"));
        sync();
    }
    void tapCentre(Fl_Widget* widget)
    {
        tap(widget->top_window(), widget->x() + widget->w() / 2, widget->y() + widget->h() / 2);
    }
    void turns(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(app->turn());
    }
    // The camera slot is current: motion-making mode, the pose rows usable.
    void toCameraSlot()
    {
        pick(*app, CmdSlotLast);
        turns(3);
        ASSERT_EQ(app->selection.currentSlot, 8);
        ASSERT_TRUE(app->panel->poseGroup->active());
    }

    app_test::SeamsGuard guard;
    app_test::FakeClock clock;
    app_test::WorkDir dir;
    std::unique_ptr<PantomoApp> app;
};

} // namespace

TEST_F(AppXInputTest, MenuShortcutsWorkWhileATextFieldHasTheFocus)
{
    struct Case
    {
        const char* keys;
        int command;
    };
    const Case cases[] = {
        {"ctrl+i", CmdSlotInit}, {"ctrl+j", CmdCapture}, {"ctrl+m", CmdMotionAdd},      {"ctrl+z", CmdUndo},
        {"ctrl+v", CmdPaste},    {"ctrl+c", CmdCopy},    {"ctrl+shift+n", CmdNewScene}, {"F9", CmdSlotLast},
    };
    toCameraSlot(); // the pose rows usable
    pointerTo(app->mainWindow.get(), 128, 560);
    for (Fl_Input* field : {app->panel->posXInput, static_cast<Fl_Input*>(app->panel->frameCountInput),
                            static_cast<Fl_Input*>(app->panel->parentOutput)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " in " + (field->label() ? field->label() : ""));
            field->take_focus();
            ASSERT_EQ(Fl::focus(), field);
            const std::string before = field->value();
            app->panel->pendingCommand = 0;
            ASSERT_TRUE(xdotool(std::string("key ") + c.keys));
            sync();
            Fl::check();
            EXPECT_EQ(app->panel->pendingCommand, c.command);
            EXPECT_EQ(field->value(), before) << "the field took the key as an edit";
        }
    }
    // Keys that are no shortcut still reach the field.
    app->panel->pendingCommand = 0;
    app->panel->posXInput->take_focus();
    app->panel->posXInput->value("");
    ASSERT_TRUE(xdotool("type 7"));
    sync();
    Fl::check();
    EXPECT_STREQ(app->panel->posXInput->value(), "7");
    EXPECT_EQ(app->panel->pendingCommand, 0);
}

TEST_F(AppXInputTest, ATextFieldKeepsItsKeysWhileAndAfterCtrlGreysThePanel)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> whileCtrl; // keys pressed with Ctrl held
        const char* afterCtrl;              // the field's text when Ctrl is let go
        const char* typed;                  // after 42 and Return
        int command;                        // the menu command the keys asked for
    };
    const Case cases[] = {
        {"Ctrl alone", {}, "0.0", "0.042", 0},
        {"Ctrl+A", {"a"}, "0.0", "42", 0},
        {"Ctrl+A Ctrl+X", {"a", "x"}, "", "42", 0},
        {"Ctrl+C", {"c"}, "0.0", "0.042", CmdCopy},
        {"Ctrl+V", {"v"}, "0.0", "0.042", CmdPaste},
        {"Ctrl with cursor keys", {"Up", "Down", "Left", "Right", "Tab"}, "0.0", "0.042", 0},
    };
    seams().realKeys = true;
    ControlPanel& p = *app->panel;
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click into the field (each at another pixel: the pointer must move).
        tap(app->mainWindow.get(), p.posYInput->x() + 10 + column++, p.posYInput->y() + 8);
        turns(2);
        ASSERT_EQ(Fl::focus(), p.posYInput);
        p.posYInput->value("0.0");
        p.posYInput->position(3);
        p.pendingCommand = 0;

        ASSERT_TRUE(xdotool("keydown ctrl"));
        sync();
        turns(2);
        EXPECT_FALSE(p.panelGroup->active()) << "Ctrl greys the panel";
        int command = 0;
        for (const char* key : c.whileCtrl) {
            ASSERT_TRUE(xdotool(std::string("key ") + key));
            sync();
            Fl::check();
            if (p.pendingCommand)
                command = p.pendingCommand;
            turns(1);
        }
        EXPECT_STREQ(p.posYInput->value(), c.afterCtrl);
        EXPECT_EQ(command, c.command);
        ASSERT_TRUE(xdotool("keyup ctrl"));
        sync();
        turns(2);
        EXPECT_TRUE(p.panelGroup->active());
        EXPECT_EQ(Fl::focus(), p.posYInput) << "the focus went back to the field";

        ASSERT_TRUE(xdotool("type 42"));
        ASSERT_TRUE(xdotool("key Return"));
        sync();
        turns(2);
        EXPECT_STREQ(p.posYInput->value(), c.typed);
    }

    // Any other widget gets the focus back too, but takes no keys while Ctrl
    // is held: Ctrl with the cursor keys moves the object.
    tapCentre(p.timelineRoller);
    turns(2);
    ASSERT_EQ(Fl::focus(), p.timelineRoller);
    const double roll = p.timelineRoller->value();
    ASSERT_TRUE(xdotool("keydown ctrl"));
    sync();
    turns(2);
    ASSERT_TRUE(xdotool("key Right key Right"));
    sync();
    turns(1);
    ASSERT_TRUE(xdotool("keyup ctrl"));
    sync();
    turns(2);
    EXPECT_EQ(p.timelineRoller->value(), roll);
    EXPECT_EQ(Fl::focus(), p.timelineRoller);
}

TEST_F(AppXInputTest, AQuickClickOnAPolledButtonActsOnce)
{
    toCameraSlot();
    const CharacterSlot& rig = app->slots[8];
    ControlPanel& p = *app->panel;
    struct Case
    {
        const char* name;
        Fl_Widget* button;
        std::function<int()> count; // of what one click adds
    };
    const Case cases[] = {
        {"add", p.keyButtons[0], [&] { return rig.getKeyframeCount(0); }},
        {"heading", p.headEnterButton, [&] { return int(seams().prompts.size()); }},
        {"scale y", p.scaleEnterButtons[1], [&] { return int(seams().prompts.size()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.count();
        tapCentre(c.button);
        turns(3);
        EXPECT_EQ(c.count(), before + 1);
    }

    // The move button takes the joint to the typed place.
    p.posXInput->value("12");
    tapCentre(p.moveButton);
    turns(2);
    EXPECT_NEAR(rig.getJointModel(0)->getWorldPosition().x, 12.0, 1e-9);

    // The key deselection: a selection made before the click is gone after it.
    app->selection.keyframe = 0;
    tapCentre(p.keyDeselectButton);
    turns(1);
    EXPECT_EQ(app->selection.keyframe, -1);
}

TEST_F(AppXInputTest, AQuickClickOnTheSceneDialogsButtonsActsOnce)
{
    struct Case
    {
        const char* name;
        std::function<Fl_Widget*()> button;
        bool confirmed;
        size_t fileRequests; // the scene file's, and one more for Select
    };
    ControlPanel& p = *app->panel;
    const Case cases[] = {
        {"cancel", [&] { return p.sceneCancelButton; }, false, 1},
        {"ok", [&] { return p.sceneOkButton; }, true, 1},
        {"select", [&] { return p.sceneFileButtons[0]; }, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seams().fileRequests.clear();
        seams().fileAnswers.push_back({dir.path() + "/quick.zvs"});
        std::remove((dir.path() + "/quick.zvs").c_str());
        int waits = 0;
        app->sceneDialog->waitEvent = [&] {
            if (++waits == 1) {
                Fl_Window* dialog = p.sceneDialogWindow;
                for (int i = 0; i < 200 && !dialog->visible(); ++i)
                    Fl::wait(0.01);
                Fl::flush();
                sync();
                tapCentre(c.button());
                Fl::check();
                return 1;
            }
            // The click was lost: end the dialog.
            p.sceneCancelButton->value(1);
            return 1;
        };
        pick(*app, CmdSceneSave);
        turns(1);
        EXPECT_EQ(seams().fileRequests.size(), c.fileRequests);
        EXPECT_EQ(waits, c.name == std::string("select") ? 2 : 1) << "the click reached the dialog's loop";
        EXPECT_EQ(exists(dir.path() + "/quick.zvs"), c.confirmed);
        EXPECT_FALSE(p.sceneDialogWindow->visible());
    }
}

TEST_F(AppXInputTest, EveryRowOfThePosePanelTakesClicksAndRedrawsWhenLocked)
{
    ControlPanel& p = *app->panel;
    // The top rows of the Head row, above where a box starting at y 64 would begin.
    std::vector<unsigned char> fresh, shown;
    int w = 0, h = 0;
    toCameraSlot();
    turns(2);
    Fl::flush();
    sync();
    ASSERT_TRUE(zv_CopyWindowPixels(app->mainWindow.get(), &w, &h, &shown));
    app->mainWindow->redraw();
    Fl::flush();
    sync();
    ASSERT_TRUE(zv_CopyWindowPixels(app->mainWindow.get(), &w, &h, &fresh));
    int stale = 0;
    for (int y = 56; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            for (int k = 0; k < 3; ++k)
                stale += shown[(size_t(y) * w + x) * 4 + k] != fresh[(size_t(y) * w + x) * 4 + k];
    EXPECT_EQ(stale, 0) << "the Head row kept the look of a locked panel";

    // A click on the top pixel rows of the Head row's button and slider.
    const int before = int(seams().prompts.size());
    tap(app->mainWindow.get(), p.headEnterButton->x() + 10, 58);
    turns(2);
    EXPECT_EQ(int(seams().prompts.size()), before + 1);
    // The slider turns the joint (world sliders go back to 0 when let go).
    const zv_Model* target = app->slots[8].getJointModel(0);
    const zv_Vector facing = target->getVec();
    tap(app->mainWindow.get(), p.headSlider->x() + 45, 58);
    turns(1);
    EXPECT_GT((target->getVec() - facing).dist(), 0.5);

    // Every row lies in the box that takes its clicks.
    const Fl_Group* g = p.poseGroup;
    for (int i = 0; i < g->children(); ++i) {
        const Fl_Widget* c = g->child(i);
        SCOPED_TRACE(c->label() ? c->label() : "row");
        EXPECT_GE(c->y(), g->y());
        EXPECT_LE(c->y() + c->h(), g->y() + g->h());
        EXPECT_GE(c->x(), g->x());
        EXPECT_LE(c->x(), g->x() + g->w());
    }
}
