// The control panel on a plain window: the menu table and its picks, edge
// states, the typed-value prompts, scale ranges, the position fields, the
// lock, layout, and file names through the file dialog; the file chooser's
// own rules and the folder of its recently used files.
#include "app_edition.h"
#include "app_test_support.h"
#include "control_panel.h"
#include "native_file_chooser.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class PanelTest : public testing::Test
{
protected:
    PanelTest() : window(new Fl_Window(960, 720))
    {
        panel.reset(new ControlPanel());
        window->end();
    }

    app_test::ScriptedSeams& seams() { return guard.seams; }

    // The menu item with that label.
    const Fl_Menu_Item* item(int command)
    {
        // Scans the flat FLTK menu array, skipping entries with no text (sub-menu ends and
        // terminators), and returns the first whose text equals the label registered for the
        // command, or nullptr when none matches.
        const Fl_Menu_Item* items = panel->menuBar->menu();
        for (int i = 0; i < panel->menuBar->size(); ++i) {
            if (items[i].text && panel->menuLabels().at(command) == items[i].text)
                return &items[i];
        }
        return nullptr;
    }

    // A push of an "入力" button: down for one reading, then let go.
    void pressAndRelease(Fl_Button* button, double (ControlPanel::*read)())
    {
        // With leftEvent set and the button's value at 1, the first reading sees a held button.
        // Clearing leftEvent before the second reading is the release, and per the angle test that
        // is the reading that opens the prompt.
        seams().leftEvent = true;
        button->value(1);
        (panel.get()->*read)();
        seams().leftEvent = false;
        (panel.get()->*read)();
    }

    // Declared before window and panel, so C++ builds it first and destroys it last; the scripted
    // seams are in place while the panel is constructed and torn down.
    app_test::SeamsGuard guard;
    // Fl_Window's constructor makes the window FLTK's current group, so widgets the ControlPanel
    // constructor creates are added to it until end() closes the group.
    std::unique_ptr<Fl_Window> window;
    // Destroyed before window, in reverse order of declaration.
    std::unique_ptr<ControlPanel> panel;
};

} // namespace

TEST_F(PanelTest, MenuTableHoldsFortyCommandsWithTheirKeys)
{
    // 40 commands against 55 array entries: the rest are sub-menu headers such as "レイアウト(&Layout)"
    // and null-text entries that end each sub-menu and the whole menu.
    ASSERT_EQ(panel->menuLabels().size(), 40u);
    EXPECT_EQ(panel->menuBar->size(), 55);
    const Fl_Menu_Item* items = panel->menuBar->menu();
    EXPECT_STREQ(items[0].text, "レイアウト(&Layout)");
    EXPECT_EQ(items[0].flags, FL_SUBMENU);
    EXPECT_STREQ(items[13].text, "ライトのマテリアル(&Light)");
    EXPECT_EQ(items[19].text, nullptr);
    EXPECT_STREQ(items[51].text, "ヘルプ(&Help)");
    EXPECT_EQ(items[53].text, nullptr);
    EXPECT_EQ(items[54].text, nullptr);

    // Command, key code and flags of a sample of rows; the key codes are FLTK's.
    struct Row
    {
        int command;
        int shortcut;
        int flags;
    };
    // Shortcuts and flags are compared as plain integers, so a row fails on any extra flag bit,
    // for example a stray FL_MENU_VALUE.
    const Row rows[] = {
        {1, 327790, 0},
        {2, 327791, 0},
        {3, 327795, FL_MENU_DIVIDER},
        {4, FL_F + 1, FL_MENU_RADIO | FL_MENU_VALUE},
        {12, FL_F + 9, FL_MENU_RADIO | FL_MENU_DIVIDER},
        {13, 0, 0},
        {18, 589761, 0},
        {21, 262255, 0},
        {24, FL_CTRL + 's', FL_MENU_DIVIDER},
        {31, FL_CTRL + 'n', 0},
        {33, 524337, FL_MENU_TOGGLE},
        {37, 524341, FL_MENU_TOGGLE | FL_MENU_VALUE | FL_MENU_DIVIDER},
        {38, FL_F + 10, FL_MENU_TOGGLE},
        {39, 524336, 0},
        {40, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("command " + std::to_string(r.command));
        const Fl_Menu_Item* m = item(r.command);
        // ASSERT returns from the whole test, so the first missing command also ends the later
        // rows.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->shortcut(), r.shortcut);
        EXPECT_EQ(m->flags, r.flags);
    }
    // The two "(&Camera)" items are different texts with their own numbers.
    EXPECT_EQ(panel->menuLabels().at(12), "カメラ(&Camera)");
    EXPECT_EQ(panel->menuLabels().at(38), "設定したカメラワークを使用(&Camera)");
}

TEST_F(PanelTest, PicksStoreTheCommandAndSettleSlotsAndToggles)
{
    struct Case
    {
        int command;
        int slot;
    };
    // The cases run in order and selectedSlot carries over between them. Only the radio commands 4
    // to 12 move the slot, to command minus 4: 12 gives 8, 4 gives 0, 7 gives 3. The others leave
    // it as it was, so 38 after 12 still shows 8.
    const Case cases[] = {{21, 0}, {31, 0}, {1, 0}, {12, 8}, {38, 8}, {4, 0}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        panel->menuBar->picked(item(c.command));
        EXPECT_EQ(panel->pendingCommand, c.command);
        EXPECT_EQ(panel->selectedSlot, c.slot);
    }
    // Command 38 is a toggle item, and picking it turned the cameraWork flag on.
    EXPECT_NE(panel->toggles.cameraWork, 0);
    // takeCommand consumes a matching pending command: true once with pendingCommand reset to 0,
    // then false for the same number.
    EXPECT_TRUE(panel->takeCommand(7));
    EXPECT_EQ(panel->pendingCommand, 0);
    EXPECT_FALSE(panel->takeCommand(7));
    // Only one radio item is checked.
    int checked = 0;
    // Commands 4 through 12 form the radio group; after several picks only the last one picked
    // stays checked.
    for (int command = 4; command <= 12; ++command)
        checked += item(command)->value() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(item(7)->value());
}

TEST_F(PanelTest, ButtonEdgesReportPressHoldAndRelease)
{
    // Key buttons start from "up"; the other buttons from their state at the first reading.
    std::vector<EdgeState> got;
    // Each reading compares the button with the previous reading. From 0,1,1,0,0 come: off,
    // rising, held, falling, off.
    for (int v : {0, 1, 1, 0, 0}) {
        panel->keyButtons[1]->value(v);
        got.push_back(panel->keyButtonEdge(1));
    }
    EXPECT_EQ(got,
              (std::vector<EdgeState>{EdgeStaysOff, EdgeTurnsOn, EdgeStaysOn, EdgeTurnsOff, EdgeStaysOff}));
    panel->keyButtons[2]->value(1);
    // keyButtons[2] has never been read, and key buttons start from "up", so its first reading at
    // 1 is already a rising edge.
    EXPECT_EQ(panel->keyButtonEdge(2), EdgeTurnsOn);
    EXPECT_EQ(panel->keyButtonEdge(2), EdgeStaysOn) << "a second reading in the same turn reports no edge";

    panel->keyDeselectButton->value(1);
    // The deselect button's memory is seeded by its first reading, so being down at that reading
    // gives EdgeStaysOn, not EdgeTurnsOn.
    EXPECT_EQ(panel->keyDeselectEdge(), EdgeStaysOn);
    panel->keyDeselectButton->value(0);
    EXPECT_EQ(panel->keyDeselectEdge(), EdgeTurnsOff);
    panel->parentSetButton->value(0);
    EXPECT_EQ(panel->parentSetEdge(), EdgeStaysOff);
    panel->parentSetButton->value(1);
    EXPECT_EQ(panel->parentSetEdge(), EdgeTurnsOn);
}

namespace {

// A click as FLTK delivers it when press and release come in one dispatch:
// both reach the button before the loop reads anything.
void tap(Fl_Button* b)
{
    // Writes FLTK's event globals directly so handle() sees the pointer inside the button with the
    // left button down; e_state is cleared before the release, as a real mouse-up would report it.
    Fl::e_x = b->x() + b->w() / 2;
    Fl::e_y = b->y() + b->h() / 2;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    b->handle(FL_PUSH);
    Fl::e_state = 0;
    // Fl_Button returns its value to 0 on release, so the panel can only see this click through
    // what it recorded during handle().
    b->handle(FL_RELEASE);
}

} // namespace

TEST_F(PanelTest, AClickWithinOneDispatchActsOnceOnEveryPolledButton)
{
    // What each polled button does when read, as a count of its actions.
    ControlPanel& p = *panel;
    int pressed = 0;
    struct Case
    {
        const char* name;
        Fl_Button* button;
        std::function<void()> read;
    };
    // Wraps an edge reader so that only a rising edge adds to pressed. The outer lambda captures
    // by reference; the inner one keeps its own copy of the reader.
    auto edge = [&](std::function<EdgeState()> read) {
        return [&pressed, read] {
            if (read() == EdgeTurnsOn)
                ++pressed;
        };
    };
    // Prompt buttons act by opening a prompt, so their action count is the growth of the recorded
    // prompt list over one reading.
    auto prompt = [&](std::function<void()> read) {
        return [this, &pressed, read] {
            const size_t before = seams().prompts.size();
            read();
            pressed += int(seams().prompts.size() - before);
        };
    };
    const Case cases[] = {
        {"add", p.keyButtons[0], edge([&p] { return p.keyButtonEdge(0); })},
        {"change", p.keyButtons[1], edge([&p] { return p.keyButtonEdge(1); })},
        {"delete", p.keyButtons[2], edge([&p] { return p.keyButtonEdge(2); })},
        {"deselect", p.keyDeselectButton, edge([&p] { return p.keyDeselectEdge(); })},
        {"move", p.moveButton, [&] { pressed += p.moveRequested() ? 1 : 0; }},
        {"heading", p.headEnterButton, prompt([&p] { p.readHeading(); })},
        {"pitch", p.pitchEnterButton, prompt([&p] { p.readPitch(); })},
        {"bank", p.bankEnterButton, prompt([&p] { p.readBank(); })},
        {"scale x", p.scaleEnterButtons[0], prompt([&p] { p.readScale(); })},
        {"scale y", p.scaleEnterButtons[1], prompt([&p] { p.readScale(); })},
        {"scale z", p.scaleEnterButtons[2], prompt([&p] { p.readScale(); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.read(); // the first reading of a button sets its memory
        // Cleared after seeding, since a seeding reading must not count toward the click.
        pressed = 0;
        tap(c.button);
        ASSERT_EQ(c.button->value(), 0) << "FLTK let go of the button before the reading";
        // Three readings after a single tap: the stored press must be consumed by the first, or
        // the count would exceed one.
        for (int turn = 0; turn < 3; ++turn)
            c.read();
        EXPECT_EQ(pressed, 1) << "one click, one action";

        // A click no reading took in its turn is not kept for a later one.
        pressed = 0;
        tap(c.button);
        // Without this call the following reading would count the tap, as the first half of the
        // loop shows; forgetPresses discards the recorded press.
        p.forgetPresses();
        c.read();
        EXPECT_EQ(pressed, 0);
    }
}

TEST_F(PanelTest, LockSwitchesThePoseWidgetsAndTheParentButton)
{
    // Unlocked, the pose controls start greyed and parent setting is available.
    EXPECT_FALSE(panel->poseGroup->active());
    EXPECT_TRUE(panel->parentSetButton->active());
    EXPECT_EQ(panel->lockEdge(), EdgeStaysOff);
    // The parent button is held down when the lock engages, to show that locking also releases it.
    panel->parentSetButton->value(1);
    panel->lockButton->value(1);
    // The rising edge of the lock is what swaps the widgets: pose group on, parent button off and
    // reset to 0. The falling edge swaps them back.
    EXPECT_EQ(panel->lockEdge(), EdgeTurnsOn);
    EXPECT_TRUE(panel->poseGroup->active());
    EXPECT_FALSE(panel->parentSetButton->active());
    EXPECT_EQ(panel->parentSetButton->value(), 0);
    EXPECT_EQ(panel->lockEdge(), EdgeStaysOn);
    panel->lockButton->value(0);
    EXPECT_EQ(panel->lockEdge(), EdgeTurnsOff);
    EXPECT_FALSE(panel->poseGroup->active());
    EXPECT_TRUE(panel->parentSetButton->active());
}

TEST_F(PanelTest, AnglePromptsSetTheSliderUnclamped)
{
    struct Case
    {
        Fl_Button* button;
        Fl_Value_Slider* slider;
        double (ControlPanel::*read)();
        const char* prompt;
    };
    const Case cases[] = {
        {panel->headEnterButton, panel->headSlider, &ControlPanel::readHeading,
         "ヘディング角を入力してください(未入力OK->0.0, Cancel->現在値)"},
        {panel->pitchEnterButton, panel->pitchSlider, &ControlPanel::readPitch,
         "ピッチ角を入力してください(未入力OK->0.0, Cancel->現在値)"},
        {panel->bankEnterButton, panel->bankSlider, &ControlPanel::readBank,
         "バンク角を入力してください(未入力OK->0.0, Cancel->現在値)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // The recorded prompts are cleared per case so that the counts below cover this angle
        // only. A reading with the button up must open no prompt.
        seams().prompts.clear();
        (panel.get()->*c.read)();
        EXPECT_TRUE(seams().prompts.empty());
        // 5 lies beyond the slider's range of pi and is kept.
        seams().inputAnswers = {{true, "5"}, {false, ""}, {true, ""}};
        pressAndRelease(c.button, c.read);
        EXPECT_DOUBLE_EQ(c.slider->value(), 5.0);
        EXPECT_EQ(c.button->value(), 0);
        pressAndRelease(c.button, c.read);
        EXPECT_DOUBLE_EQ(c.slider->value(), 5.0) << "Cancel keeps the value";
        pressAndRelease(c.button, c.read);
        EXPECT_DOUBLE_EQ(c.slider->value(), 0.0) << "an empty answer is 0";
        ASSERT_EQ(seams().prompts.size(), 3u);
        EXPECT_EQ(seams().prompts[0], c.prompt);
        // Held down: no prompt yet.
        seams().leftEvent = true;
        c.button->value(1);
        (panel.get()->*c.read)();
        (panel.get()->*c.read)();
        EXPECT_EQ(seams().prompts.size(), 3u);
        seams().leftEvent = false;
        c.button->value(0);
        (panel.get()->*c.read)();
        EXPECT_EQ(seams().prompts.size(), 4u);
    }
}

TEST_F(PanelTest, ScalePromptsAndUpperBounds)
{
    struct Case
    {
        const char* answer;
        double value;
        double upper;
    };
    // Each row is answer, resulting value, slider maximum, with the value carrying over between
    // rows. "0.005", below the 0.01 minimum, leaves 1.0. An empty answer gives the prompt's
    // default of 1.0. In these rows the maximum is twice the value but never below 1.0: 3 gives 6,
    // while 0.2 gives 1.0, not 0.4.
    const Case cases[] = {{"0.005", 1.0, 2.0}, {"", 1.0, 2.0}, {"3", 3.0, 6.0}, {"0.2", 0.2, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        seams().inputAnswers = {{true, c.answer}};
        // Same press-then-release pattern as pressAndRelease, on the y scale button, with the
        // release reading returning the new vector.
        seams().leftEvent = true;
        panel->scaleEnterButtons[1]->value(1);
        panel->readScale();
        seams().leftEvent = false;
        zv_Vector s = panel->readScale();
        EXPECT_DOUBLE_EQ(s.y, c.value);
        EXPECT_DOUBLE_EQ(panel->scaleSliders[1]->value(), c.value);
        // The bound follows at the mouse release.
        EXPECT_DOUBLE_EQ(panel->scaleSliders[1]->maximum(), c.upper);
        EXPECT_DOUBLE_EQ(panel->scaleSliders[1]->minimum(), 0.01);
    }
    EXPECT_EQ(seams().prompts.back(), "スケールを入力してください(未入力OK->1.0, Cancel->現在値)");
    panel->readScale();
    // scaleChanged reflects only the latest reading: false when nothing moved, true once a slider
    // changed between readings.
    EXPECT_FALSE(panel->scaleChanged);
    panel->scaleSliders[2]->value(1.5);
    panel->readScale();
    EXPECT_TRUE(panel->scaleChanged);
}

TEST_F(PanelTest, SyncedScaleFollowsXAndGreysTheOthers)
{
    panel->syncScaleCheck->value(1);
    panel->scaleSliders[0]->value(1.7);
    // With sync checked, the x slider's 1.7 is copied to y and z in the returned vector.
    zv_Vector s = panel->readScale();
    EXPECT_DOUBLE_EQ(s.x, 1.7);
    EXPECT_DOUBLE_EQ(s.y, 1.7);
    EXPECT_DOUBLE_EQ(s.z, 1.7);
    // Only x stays editable while synced; the y and z sliders and entry buttons are greyed, and
    // the next reading after unchecking re-enables them.
    EXPECT_FALSE(panel->scaleSliders[1]->active());
    EXPECT_FALSE(panel->scaleEnterButtons[2]->active());
    EXPECT_TRUE(panel->scaleEnterButtons[0]->active());
    panel->syncScaleCheck->value(0);
    panel->readScale();
    EXPECT_TRUE(panel->scaleSliders[1]->active());

    // setScale applies the same bound rule per axis: 0.3 gets a maximum of 1.0, 4.0 gets 8.0.
    panel->setScale(zv_Vector(0.3, 0.7, 4.0));
    EXPECT_DOUBLE_EQ(panel->scaleSliders[0]->maximum(), 1.0);
    EXPECT_DOUBLE_EQ(panel->scaleSliders[2]->maximum(), 8.0);
    EXPECT_DOUBLE_EQ(panel->scaleSliders[2]->value(), 4.0);
}

TEST_F(PanelTest, PositionFieldsShowEveryMove)
{
    // The fields start at zero within tolerance 0.
    EXPECT_TRUE(zv_test::vecNear(panel->readPosition(), 0, 0, 0, 0));
    panel->showPosition(zv_Vector(2, 1, 3));
    // Fields show two decimal places.
    EXPECT_STREQ(panel->posXInput->value(), "2.00");
    // The same sum in another order is still a move.
    panel->showPosition(zv_Vector(1, 2, 3));
    EXPECT_STREQ(panel->posXInput->value(), "1.00");
    EXPECT_STREQ(panel->posYInput->value(), "2.00");
    EXPECT_STREQ(panel->posZInput->value(), "3.00");
    // Typed text stays until the joint moves.
    panel->posXInput->value("7");
    // Showing an unchanged position does not rewrite the fields, so text typed by the user
    // survives until the joint moves.
    panel->showPosition(zv_Vector(1, 2, 3));
    EXPECT_STREQ(panel->posXInput->value(), "7");
    // readPosition parses the field text, so the typed 7 is read back together with the displayed
    // 2 and 3.
    EXPECT_TRUE(zv_test::vecNear(panel->readPosition(), 7, 2, 3, 0));
    panel->moveButton->value(1);
    EXPECT_TRUE(panel->moveRequested());
    panel->moveButton->value(0);
    EXPECT_FALSE(panel->moveRequested());
}

TEST_F(PanelTest, ReadsAndWritesOfSmallWidgets)
{
    // frameCount parses the input text: default 1, "12x" yields its leading 12, and an empty field
    // yields 0.
    EXPECT_EQ(panel->frameCount(), 1);
    panel->frameCountInput->value("12x");
    EXPECT_EQ(panel->frameCount(), 12);
    panel->frameCountInput->value("");
    EXPECT_EQ(panel->frameCount(), 0);
    EXPECT_EQ(panel->interpolationType(), 1);
    EXPECT_TRUE(panel->isGlobalEdit());
    EXPECT_FALSE(panel->isLoop());
    EXPECT_FALSE(panel->isLocal());
    panel->setPlayLabel(true);
    EXPECT_STREQ(panel->playButton->label(), "@> *");
    panel->setPlayLabel(false);
    EXPECT_STREQ(panel->playButton->label(), "@>");
    panel->setParentName("<base>");
    EXPECT_STREQ(panel->parentOutput->value(), "<base>");
    // The key state comes from the scripted flKeys set: right Shift alone counts as Shift but not
    // as Ctrl.
    seams().flKeys = {FL_Shift_R};
    EXPECT_TRUE(panel->isShiftDown());
    EXPECT_FALSE(panel->isCtrlDown());
    panel->selectedSlot = 4;
    // showSelectedSlot copies selectedSlot into the slot choice widget and returns it.
    EXPECT_EQ(panel->showSelectedSlot(), 4);
    EXPECT_EQ(panel->slotChoice->value(), 4);
    panel->setStatus("テスト");
    EXPECT_EQ(panel->status(), "テスト");
    panel->showAbout(openGLEdition().aboutText);
    // The About text goes through the scripted message seam exactly once, unchanged.
    ASSERT_EQ(seams().messages.size(), 1u);
    EXPECT_EQ(seams().messages[0], openGLEdition().aboutText);
}

TEST_F(PanelTest, FitToWindowMovesOnlyTheBarsAndTheLists)
{
    window->size(1200, 900);
    // After a resize to 1200x900, the bars span the new width and the status line sits at 876, 24
    // above the bottom. The two lists stretch to 468, while sliders and the lock button keep their
    // y positions.
    panel->fitToWindow(window.get());
    EXPECT_EQ(panel->menuBar->w(), 1200);
    EXPECT_EQ(panel->statusLine->y(), 876);
    EXPECT_EQ(panel->statusLine->w(), 1200);
    EXPECT_EQ(panel->objectBrowser->h(), 468);
    EXPECT_EQ(panel->keyframeBrowser->h(), 468);
    EXPECT_EQ(panel->headSlider->y(), 56);
    EXPECT_EQ(panel->lockButton->y(), 296);
}

TEST_F(PanelTest, AskFileNameAppendsTheMissingExtension)
{
    struct Case
    {
        bool open;
        std::vector<std::string> answer;
        std::string want;
    };
    // Per row: open or save, the scripted dialog answer, and the expected result. When saving, a
    // name not ending in lowercase ".zvm" gets it appended, so "walk.ZVM" becomes "walk.ZVM.zvm".
    // The opened names here come back unchanged, and an empty answer list, a cancel, gives "".
    const Case cases[] = {
        {false, {"/data/walk"}, "/data/walk.zvm"},
        {false, {"/data/walk.ZVM"}, "/data/walk.ZVM.zvm"},
        {true, {"/data/walk.zvm"}, "/data/walk.zvm"},
        {true, {"/data/a.zvm.bak"}, "/data/a.zvm.bak"},
        {true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        seams().fileAnswers = {c.answer};
        EXPECT_EQ(panel->askFileName("*.zvm", "モーションデータを読み込む", c.open), c.want);
        const FileDialogRequest& r = seams().fileRequests.back();
        // Each call records one request: type 0 when opening, 2 when saving, in the current
        // directory with no preset name.
        EXPECT_EQ(r.type, c.open ? 0 : 2);
        EXPECT_EQ(r.pattern, "*.zvm");
        EXPECT_EQ(r.directory, ".");
        EXPECT_EQ(r.title, "モーションデータを読み込む");
        EXPECT_EQ(r.presetName, "");
    }
}

TEST(NativeFileChooser, DialogPatternAndDirectoryRules)
{
    // A braced list becomes a semicolon-separated pattern; text after the closing brace is
    // dropped, and an empty pattern stays empty.
    EXPECT_EQ(NativeFileChooser::dialogPattern("*.zvs"), "*.zvs");
    EXPECT_EQ(NativeFileChooser::dialogPattern("{*.mqo|*.MQO}"), "*.mqo;*.MQO");
    EXPECT_EQ(NativeFileChooser::dialogPattern("{*.a}tail"), "*.a");
    EXPECT_EQ(NativeFileChooser::dialogPattern(""), "");

    // With every argument null, the chooser falls back to ".", "*.*", an empty title and no preset
    // name.
    NativeFileChooser none(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(none.dialogDirectory(), ".");
    EXPECT_STREQ(none.filter(), "*.*");
    EXPECT_STREQ(none.title(), "");
    EXPECT_EQ(none.presetName(), nullptr);

    // An existing directory.
    std::string temp = testing::TempDir();
    NativeFileChooser dir(temp.c_str(), "*.zvm", 1, "t");
    EXPECT_EQ(dir.dialogDirectory(), temp);
    EXPECT_STREQ(dir.directory(), temp.c_str());
    EXPECT_EQ(dir.presetName(), nullptr);
    EXPECT_EQ(dir.type(), 1);

    // A path to a file on a several-files chooser: directory and proposed
    // name, one file only. A backslash is part of a name here.
    dir.directory("/no/such/dir/walk.zvm");
    EXPECT_EQ(dir.dialogDirectory(), "/no/such/dir");
    ASSERT_NE(dir.presetName(), nullptr);
    EXPECT_STREQ(dir.presetName(), "walk.zvm");
    EXPECT_EQ(dir.type(), 0);
    // A name without a slash leaves the directory from the previous call and becomes the whole
    // preset name, backslash included.
    dir.directory("back\\slash.zvm");
    EXPECT_EQ(dir.dialogDirectory(), "/no/such/dir");
    EXPECT_STREQ(dir.presetName(), "back\\slash.zvm");
    // Null resets the directory to "." and drops the preset.
    dir.directory(nullptr);
    EXPECT_EQ(dir.dialogDirectory(), ".");
    EXPECT_EQ(dir.presetName(), nullptr);
}

TEST(NativeFileChooser, ShownRunsTheDialogOnceAndHandsOutTheNames)
{
    app_test::SeamsGuard guard;
    // Several names, and one longer than any fixed buffer would hold.
    std::string longName = "/data/" + std::string(70000, 'a') + ".zvm";
    // Two scripted answers: three names for the first dialog, none for the second.
    guard.seams.fileAnswers = {{"/data/a.zvm", "/data/b.zvm", longName}, {}};
    NativeFileChooser chooser(".", "{*.zvm|*.ZVM}", 1, "開く");
    chooser.show();
    // show() followed by shown() produces one dialog request, not two.
    EXPECT_EQ(chooser.shown(), 0);
    ASSERT_EQ(guard.seams.fileRequests.size(), 1u);
    EXPECT_EQ(guard.seams.fileRequests[0].pattern, "*.zvm;*.ZVM");
    EXPECT_EQ(guard.seams.fileRequests[0].type, 1);
    EXPECT_EQ(guard.seams.fileRequests[0].title, "開く");
    ASSERT_EQ(chooser.count(), 3);
    EXPECT_STREQ(chooser.value(1), "/data/a.zvm");
    EXPECT_STREQ(chooser.value(2), "/data/b.zvm");
    EXPECT_EQ(std::string(chooser.value(3)), longName);
    // value() is 1-based; index 0 and count()+1 give nullptr.
    EXPECT_EQ(chooser.value(0), nullptr);
    EXPECT_EQ(chooser.value(4), nullptr);
    // Cancelled: no names.
    chooser.shown();
    EXPECT_EQ(chooser.count(), 0);
    EXPECT_EQ(chooser.value(1), nullptr);
}

TEST(NativeFileChooser, DialogFilterMatchesEachOfSeveralPatterns)
{
    // The dialog offers the pattern described by its kind of file, then all files. FLTK
    // shows each pattern in parentheses behind its description: a description holding the
    // pattern showed it twice, "(*.mqo)(*.mqo)".
    EXPECT_EQ(fileDialogFilter("*.zvm"), "ZVM ファイル\t*.zvm\nすべてのファイル\t*.*");
    EXPECT_EQ(fileDialogFilter("*"), "すべてのファイル\t*\nすべてのファイル\t*.*");
    const std::string filter = fileDialogFilter(NativeFileChooser::dialogPattern("{*.mqo|*.MQO}"));
    ASSERT_EQ(filter.rfind("MQO ファイル\t", 0), 0u);
    EXPECT_EQ(filter.find("*.mqo)"), std::string::npos);
    // The first filter's pattern, as FLTK's dialogs match names against it.
    const std::string first = filter.substr(filter.find('\t') + 1, filter.find('\n') - filter.find('\t') - 1);
    struct Case
    {
        const char* name;
        bool shown;
    };
    // Both letter cases of the extension must match, while a trailing ".bak" or another extension
    // must not.
    for (const Case& c : {Case{"walk.mqo", true}, Case{"WALK.MQO", true}, Case{"walk.mqo.bak", false},
                          Case{"walk.zvm", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fl_filename_match(c.name, first.c_str()) != 0, c.shown);
    }
}

// Sets or (with nullptr) unsets an environment variable for its lifetime.
class EnvSetting
{
public:
    // The name is kept as a pointer, so it must outlive the object; callers here pass literals.
    EnvSetting(const char* name, const char* value) : name(name)
    {
        // The old value is copied into a std::string because setenv may invalidate the pointer
        // getenv returned.
        const char* old = std::getenv(name);
        if (old)
            saved = old;
        had = old != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the value saved at construction, or unsets the variable if it was absent then.
    ~EnvSetting()
    {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string saved;
    bool had = false;
};

// The folder of the file dialog's recently used files: $XDG_DATA_HOME when that is an
// absolute path, otherwise ~/.local/share; each missing folder made with mode 0700, an
// existing one kept as it is.
TEST(UserDataFolder, MadeWhereMissingKeptWhereThere)
{
    namespace fs = std::filesystem;
    const zv_test::ScratchDir scratch;
    const std::string root = scratch.path();
    // Created with 0755 so the test can show that an existing folder keeps its mode rather than
    // being reset to 0700.
    fs::create_directory(root + "kept");
    fs::permissions(root + "kept", fs::perms(0755));
    // A plain file under root, so that a data home below it cannot be created.
    ASSERT_TRUE(zv_test::writeFile(root + "file", ""));
    const struct
    {
        const char* what;
        std::string data, home; // "-" unset
        bool there;
        std::vector<std::string> made; // below root, outermost first
    } cases[] = {
        {"data home", root + "x/data", root + "h1", true, {"x", "x/data"}},
        {"home", "-", root + "h2", true, {"h2", "h2/.local", "h2/.local/share"}},
        {"empty data home", "", root + "h3", true, {"h3", "h3/.local", "h3/.local/share"}},
        {"relative data home", "rel/data", root + "h4", true, {"h4", "h4/.local", "h4/.local/share"}},
        {"existing", root + "kept", root + "h5", true, {}},
        {"neither", "-", "-", false, {}},
        {"relative home", "-", "h6", false, {}},
        {"a file in the way", root + "file/data", root + "h7", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings end at each iteration, home before data, so every case starts from the
        // environment as it was.
        const EnvSetting data("XDG_DATA_HOME", c.data == "-" ? nullptr : c.data.c_str());
        const EnvSetting home("HOME", c.home == "-" ? nullptr : c.home.c_str());
        // The empty, relative and unset data homes all fall back to HOME/.local/share. Nothing can
        // be made without an absolute HOME or when a file blocks the path.
        EXPECT_EQ(makeUserDataFolder(), c.there);
        for (const std::string& made : c.made) {
            SCOPED_TRACE(made);
            ASSERT_TRUE(fs::is_directory(root + made));
            EXPECT_EQ(fs::status(root + made).permissions() & fs::perms::all, fs::perms(0700));
        }
    }
    // Checked after all the cases: the existing folder kept its 0755, and no HOME folder was made
    // when the data home was used. Relative paths never produced folders in the working directory.
    EXPECT_EQ(fs::status(root + "kept").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_FALSE(fs::exists(root + "h1"));
    EXPECT_FALSE(fs::exists(root + "h5"));
    EXPECT_FALSE(fs::exists("rel"));
    EXPECT_FALSE(fs::exists("h6"));
}
