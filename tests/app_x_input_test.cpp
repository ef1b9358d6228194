// The application driven by real X events (xdotool): menu shortcuts while a
// text field has the keyboard focus, keys typed into a field while and after
// Ctrl greys the panel, clicks whose press and release reach the program in
// one event dispatch, keys typed into the scene dialog's rows, clicks and
// redraws over every row of the pose panel, and the view's picture after the
// main window is resized.
#include "app_character_support.h"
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
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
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

// A menu shortcut used while Ctrl greys the panel may grey the row of the text field that
// kept the focus (its slot cleared, the lock let go): the field takes no keys from then on,
// neither while Ctrl is held nor once it is let go.
TEST_F(AppXInputTest, CtrlLetGoGivesNoFocusBackToAFieldItsCommandGreyed)
{
    app_test::writeCharacterMQO("figure.mqo", app_test::figureBoxes());
    {
        CharacterSlot s;
        ASSERT_TRUE(s.loadMQO("figure.mqo"));
        ASSERT_TRUE(s.writeSetup("figure.zvc"));
    }
    struct Case
    {
        const char* name;
        const char* keys; // pressed with Ctrl held; the command asks first
    };
    const Case cases[] = {
        {"Slot Init", "i"},
        {"New Scene", "shift+n"},
    };
    seams().realKeys = true;
    ControlPanel& p = *app->panel;
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A character in motion-making mode: the pose rows usable.
        seams().fileAnswers = {{"figure.mqo"}, {"figure.zvc"}};
        p.pendingCommand = CmdModelOpen;
        turns(1);
        p.pendingCommand = CmdSetupOpen;
        turns(3);
        ASSERT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
        ASSERT_TRUE(p.frameCountInput->active_r());

        tap(app->mainWindow.get(), p.frameCountInput->x() + 10 + column++, p.frameCountInput->y() + 8);
        turns(2);
        ASSERT_EQ(Fl::focus(), p.frameCountInput);
        p.frameCountInput->value("5");
        p.frameCountInput->position(1);

        ASSERT_TRUE(xdotool("keydown ctrl"));
        sync();
        turns(2);
        ASSERT_EQ(Fl::focus(), p.frameCountInput) << "a text field keeps the focus while Ctrl is held";
        seams().askAnswers = {true};
        p.pendingCommand = 0;
        ASSERT_TRUE(xdotool(std::string("key ") + c.keys));
        sync();
        turns(3);
        EXPECT_TRUE(seams().askAnswers.empty()) << "the command asked";
        EXPECT_EQ(app->slots[0].getObjectCount(), 0);
        EXPECT_FALSE(p.poseGroup->active()) << "the command greyed the pose rows";
        // Ctrl with keys that are no shortcut would edit a field that has the focus.
        ASSERT_TRUE(xdotool("key a key x"));
        sync();
        turns(1);
        EXPECT_STREQ(p.frameCountInput->value(), "5");

        ASSERT_TRUE(xdotool("keyup ctrl"));
        sync();
        turns(2);
        EXPECT_TRUE(p.panelGroup->active());
        EXPECT_NE(Fl::focus(), p.frameCountInput);
        EXPECT_FALSE(p.frameCountInput->active_r());
        ASSERT_TRUE(xdotool("type 42"));
        ASSERT_TRUE(xdotool("key BackSpace"));
        sync();
        turns(2);
        EXPECT_STREQ(p.frameCountInput->value(), "5") << "keys went into a greyed field";
    }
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

// Keys typed into a row of the scene dialog: the row's button shows at once whether the
// row names a missing file, whether the text was typed, cleared, cut or pasted.
TEST_F(AppXInputTest, SceneDialogButtonsFollowKeysTypedIntoARow)
{
    std::ofstream(dir.path() + "/here.zvm") << "x";
    app->slotInfos[0].motionFile = "gone.zvm";
    struct Case
    {
        const char* name;
        std::vector<std::string> keys; // xdotool commands
        const char* text;
        const char* label;
    };
    const Case cases[] = {
        {"emptied with BackSpace", {"key End", "key --repeat 8 BackSpace"}, "", "Select"},
        {"a missing name typed", {"type lost.zvm"}, "lost.zvm", "Select*"},
        {"cut", {"key ctrl+a ctrl+x"}, "", "Select"},
        {"pasted", {"key ctrl+v"}, "lost.zvm", "Select*"},
        {"an existing name typed over it", {"key ctrl+a", "type here.zvm"}, "here.zvm", "Select"},
        {"one character deleted", {"key End BackSpace"}, "here.zv", "Select*"},
    };
    ControlPanel& p = *app->panel;
    Fl_Input* row = p.sceneFileInputs[2];
    auto pump = [] {
        for (int i = 0; i < 5; ++i)
            Fl::wait(0.01);
    };
    auto typeIntoRow = [&] {
        Fl_Window* dialog = p.sceneDialogWindow;
        for (int i = 0; i < 200 && !dialog->visible(); ++i)
            Fl::wait(0.01);
        Fl::flush();
        sync();
        ASSERT_STREQ(p.sceneFileButtons[2]->label(), "Select*");
        ASSERT_NO_FATAL_FAILURE(tap(dialog, row->x() + 10, row->y() + 8));
        pump();
        ASSERT_EQ(Fl::focus(), row);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const std::string& keys : c.keys)
                ASSERT_TRUE(xdotool(keys));
            sync();
            pump();
            EXPECT_STREQ(row->value(), c.text);
            EXPECT_STREQ(p.sceneFileButtons[2]->label(), c.label);
        }
    };
    int waits = 0;
    app->sceneDialog->waitEvent = [&] {
        if (++waits == 1)
            typeIntoRow();
        p.sceneCancelButton->value(1);
        return 1;
    };
    seams().fileAnswers.push_back({dir.path() + "/keys.zvs"});
    pick(*app, CmdSceneSave);
    turns(1);
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(p.sceneDialogWindow->visible());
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

namespace {

// The view as the screen shows it.
struct ViewLook
{
    int w = 0, h = 0;
    // Of the points along each axis in sight, the share drawn in the axis's colour.
    double axis[3] = {0, 0, 0};
    // Of the points on grid lines in sight, the share drawn in the grid's dark grey.
    double grid = 0;
    int black = 0; // pixels
    // Of the pixels in the bottom 40 rows and in the right 40 columns, those of the floor
    // (background or grid grey): what a view drawn to its edges shows there.
    double bottomFloor = 0, rightFloor = 0;
};

bool isGrey(const unsigned char* p)
{
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) <= 6;
}

ViewLook lookAtView(zv_Window* view)
{
    ViewLook look;
    std::vector<unsigned char> rgba;
    EXPECT_TRUE(zv_CopyWindowPixels(view, &look.w, &look.h, &rgba));
    const int w = look.w, h = look.h;
    auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; };
    auto saturated = [](const unsigned char* p) {
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40;
    };
    // Of the points in the view that the character does not hide, the share the judge passes
    // (judge: 1 passed, 0 failed, -1 hidden, given the point's pixel).
    auto share = [&](const std::vector<zv_Vector>& points, const std::function<int(int, int)>& judge) {
        int seen = 0, passed = 0;
        for (const zv_Vector& point : points) {
            zv_Vector at;
            if (!view->worldToScreen(point, &at))
                continue;
            const int cx = int(std::lround(at.x)), cy = int(std::lround(at.y));
            if (cx < 2 || cy < 2 || cx >= w - 2 || cy >= h - 2)
                continue;
            const int verdict = judge(cx, cy);
            seen += verdict >= 0;
            passed += verdict > 0;
        }
        EXPECT_GE(seen, 10) << "too few points in sight";
        return seen ? double(passed) / seen : 0.0;
    };
    // An axis point: a pixel of the axis's pure colour within 2 pixels (the line is 3 wide).
    for (int a = 0; a < 3; ++a) {
        std::vector<zv_Vector> points;
        for (int t = 3; t <= 240; ++t)
            points.push_back(zv_Vector(a == 0 ? t : 0, a == 1 ? t : 0, a == 2 ? t : 0));
        look.axis[a] = share(points, [&](int cx, int cy) {
            for (int y = cy - 2; y <= cy + 2; ++y)
                for (int x = cx - 2; x <= cx + 2; ++x) {
                    const unsigned char* p = pixel(x, y);
                    if (p[a] > 200 && p[(a + 1) % 3] < 60 && p[(a + 2) % 3] < 60)
                        return 1;
                }
            return saturated(pixel(cx, cy)) ? -1 : 0;
        });
    }
    // A grid point, halfway between crossings of the 10-unit grid and off the axes: the
    // darkest pixel across the line (within 1 pixel) is the line's own dark grey, not black.
    std::vector<zv_Vector> gridPoints;
    for (int i = -6; i <= 6; ++i)
        for (int k = -6; k <= 5; ++k)
            if (i != 0) {
                gridPoints.push_back(zv_Vector(10.0 * i, 0, 10.0 * k + 5));
                gridPoints.push_back(zv_Vector(10.0 * k + 5, 0, 10.0 * i));
            }
    look.grid = share(gridPoints, [&](int cx, int cy) {
        const unsigned char* darkest = nullptr;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const unsigned char* p = pixel(x, y);
                if (!darkest || p[0] + p[1] + p[2] < darkest[0] + darkest[1] + darkest[2])
                    darkest = p;
            }
        if (saturated(darkest))
            return -1;
        return isGrey(darkest) && darkest[0] >= 25 && darkest[0] <= 100 ? 1 : 0;
    });

    int bottom = 0, bottomAll = 0, right = 0, rightAll = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixel(x, y);
            look.black += p[0] < 12 && p[1] < 12 && p[2] < 12;
            const bool floor = isGrey(p) && p[0] >= 30 && p[0] <= 140;
            if (y >= h - 40) {
                ++bottomAll;
                bottom += floor;
            }
            if (x >= w - 40) {
                ++rightAll;
                right += floor;
            }
        }
    look.bottomFloor = bottomAll ? double(bottom) / bottomAll : 0;
    look.rightFloor = rightAll ? double(right) / rightAll : 0;
    return look;
}

} // namespace

// With a textured character in the view, a resize of the main window by the X server
// leaves the axes and the grid in their colours and the picture filling the view, from
// the first frame drawn at the new size.
TEST_F(AppXInputTest, AfterAResizeTheViewFillsItsNewSizeInItsColours)
{
    ZV_REQUIRE_FIXTURES();
    seams().fileAnswers.push_back({zv_test::fixturesDir() + "/mqo/lsbattle/Phoenix.mqo"});
    app->panel->pendingCommand = CmdModelOpen;
    turns(1);
    ASSERT_EQ(app->slots[0].getObjectCount(), 3);
    // A picture at rest, shown on the screen.
    turns(10);
    Fl::flush();
    sync();
    ASSERT_GT(app->view->getTextureMemory(), 0) << "the character is drawn with its textures";
    const ViewLook before = lookAtView(app->view.get());
    ASSERT_EQ(before.w, 704);
    const char* const axisNames[3] = {"the red axis", "the green axis", "the blue axis"};
    for (int a = 0; a < 3; ++a)
        EXPECT_GT(before.axis[a], 0.6) << axisNames[a];
    EXPECT_GT(before.grid, 0.6);
    EXPECT_GT(before.bottomFloor, 0.6);
    EXPECT_GT(before.rightFloor, 0.6);

    struct Size
    {
        int w, h;
    };
    // Larger, larger still, and back to the smallest size.
    for (const Size& size : {Size{1100, 800}, Size{1240, 960}, Size{960, 720}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        // The pointer moves over the view: hover picks between the last frame and the resize.
        seams().mouseX = 352;
        seams().mouseY = 300;
        turns(3);
        seams().mouseX = 350;
        const int picksBefore = app->picking.pickPasses;
        turns(2);
        ASSERT_GT(app->picking.pickPasses, picksBefore);

        ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(fl_xid(app->mainWindow.get())) + " " +
                            std::to_string(size.w) + " " + std::to_string(size.h)));
        sync();
        // The first frame drawn at the new size is the one looked at: every frame must be right.
        const int drawsBefore = app->view->getDrawCount();
        for (int i = 0; i < 200 && app->view->getDrawCount() == drawsBefore; ++i)
            turns(1);
        ASSERT_GT(app->view->getDrawCount(), drawsBefore);
        Fl::flush();
        sync();
        ASSERT_EQ(app->view->w(), size.w - 256);
        ASSERT_EQ(app->view->h(), size.h - 48);
        const ViewLook after = lookAtView(app->view.get());
        ASSERT_EQ(after.w, size.w - 256);
        ASSERT_EQ(after.h, size.h - 48);
        for (int a = 0; a < 3; ++a)
            EXPECT_GT(after.axis[a], 0.6) << axisNames[a];
        EXPECT_GT(after.grid, 0.6) << "the grid";
        EXPECT_LT(after.black, before.black * 2 + 200) << "lines drawn black";
        EXPECT_GT(after.bottomFloor, 0.6) << "the picture stops short of the view's bottom";
        EXPECT_GT(after.rightFloor, 0.6) << "the picture stops short of the view's right edge";
    }
}

namespace {

// What a text field shows at its left edge, read back from the widget after it was drawn: the
// text's first character whose glyph reaches into the field (the field scrolls its text by
// its horizontal offset), '\0' for an empty field.
struct FieldScroll : Fl_Input
{
    static int of(const Fl_Input_* field) { return (field->*(&FieldScroll::xscroll))(); }
};

char firstVisibleCharacter(Fl_Input* field)
{
    const std::string text = field->value();
    const int scroll = FieldScroll::of(field);
    fl_font(field->textfont(), field->textsize());
    double right = 0.0;
    for (const char c : text) {
        right += fl_width(&c, 1);
        if (right > scroll)
            return c;
    }
    return '\0';
}

} // namespace

TEST_F(AppXInputTest, CoordinateFieldsShowTheSignOfWhatTheProgramWrites)
{
    app_test::writeCharacterMQO("figure.mqo", app_test::figureBoxes());
    ASSERT_TRUE(app->slots[0].loadMQO("figure.mqo"));
    app->selection.previousSlot = -1;
    turns(2);
    ControlPanel& p = *app->panel;
    auto select = [&](int object) {
        p.objectBrowser->deselect();
        p.objectBrowser->select(object + 1);
        turns(2);
        ASSERT_EQ(app->selection.object, object);
    };
    auto shown = [&](Fl_Input* field) {
        Fl::flush();
        sync();
        return firstVisibleCharacter(field);
    };
    select(1);
    ASSERT_EQ(app->slotInfos[0].mode, ModeJointPosition);

    // Typed into X and moved there: the fields are written back by the program, each showing
    // the start of what it holds.
    for (const char* typed : {"-99999", "99999", "-1234.5", "-0.25", "8", "-3"}) {
        SCOPED_TRACE(typed);
        tapCentre(p.posXInput);
        ASSERT_TRUE(xdotool("key ctrl+a BackSpace"));
        ASSERT_TRUE(xdotool(std::string("type -- ") + typed));
        sync();
        turns(1);
        tapCentre(p.moveButton);
        turns(2);
        ASSERT_NEAR(app->slots[0].getJointModel(1)->getPosition().x, std::atof(typed), 1e-9);
        EXPECT_EQ(shown(p.posXInput), p.posXInput->value()[0])
            << "the field shows \"" << p.posXInput->value() << "\" from another character";
    }

    // Shown by a selection, in fields the user did not type into.
    select(2);
    p.posXInput->value("-1142.64");
    p.posYInput->value("-20000.5");
    // Not where the pointer stands: a move with --sync to the same point waits for nothing.
    tap(p.moveButton->top_window(), p.moveButton->x() + 4, p.moveButton->y() + 4);
    turns(2);
    select(1);
    select(2);
    for (Fl_Input* field : {p.posXInput, p.posYInput})
        EXPECT_EQ(shown(field), '-') << field->label() << " shows \"" << field->value()
                                     << "\" without its sign";

    // While the user types, the field follows the cursor at the end of the text.
    tapCentre(p.posZInput);
    ASSERT_TRUE(xdotool("key ctrl+a BackSpace"));
    ASSERT_TRUE(xdotool("type -- -123456789.5"));
    sync();
    turns(1);
    EXPECT_STREQ(p.posZInput->value(), "-123456789.5");
    EXPECT_NE(shown(p.posZInput), '-') << "the typed end is out of sight";
}
