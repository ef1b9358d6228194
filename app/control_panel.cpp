/*
 * Builds the side panel, menu bar and status line from FLTK widgets, and turns their state into
 * values that a polling loop reads. Menu picks land in pendingCommand, the view toggles and
 * selectedSlot through onMenuPicked, and the caller takes a command with takeCommand. Buttons are
 * read as edges through edgeState and EdgeMemory, so each press is seen once per poll. The enter
 * buttons open a prompt when they are released, and the value typed there goes into the slider.
 * The status line remembers whether it shows a refusal or a frame message, so later calls replace
 * only that kind of text.
 */
#include "control_panel.h"

#include <FL/Fl.H>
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
#include <FL/Fl_Roller.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "app_seams.h"
#include "keyframe_track.h"
#include "native_file_chooser.h"
#include "text_format.h"

namespace {

const double kPi = 3.14159265358979323846;

// Pairs a menu command number with its label; the constructor copies these rows into the labels
// map that both the menu and onMenuPicked use.
struct LabelRow
{
    int command;
    const char* label;
};

const LabelRow kLabels[40] = {
    {1, "新しいシーンを作成する(&New Scene)"},
    {2, "シーンデータを読み込む(ZV&S Open)"},
    {3, "シーンデータを保存(ZV&S Save)"},
    {4, "キャラクター1(Charactor &1)"},
    {5, "キャラクター2(Charactor &2)"},
    {6, "キャラクター3(Charactor &3)"},
    {7, "キャラクター4(Charactor &4)"},
    {8, "キャラクター5(Charactor &5)"},
    {9, "キャラクター6(Charactor &6)"},
    {10, "キャラクター7(Charactor &7)"},
    {11, "キャラクター8(Charactor &8)"},
    {12, "カメラ(&Camera)"},
    {13, "拡散反射光(Diffsue)"},
    {14, "環境反射光(Ambient)"},
    {15, "自己発光色(Emission)"},
    {16, "鏡面反射光(Specular)"},
    {17, "鏡面反射強度(Shininess)"},
    {18, "終了(&Exit)"},
    {19, "キャラクターモデルを読み込む(M&QO Open)"},
    {20, "セットアップデータを読み込む(ZV&C Open)"},
    {21, "モーションデータを読み込む(ZV&M Open)"},
    {22, "モーションデータを追加で読み込む(ZVM &Add)"},
    {23, "セットアップデータを保存(ZV&C Save)"},
    {24, "モーションデータを保存(ZV&M Save)"},
    {25, "現在の表示を画像で保存(Sna&p)"},
    {26, "現在のシーンを連番画像で保存(Capture)"},
    {27, "元に戻す(&Undo)"},
    {28, "やり直す(&Redo)"},
    {29, "ポーズのコピー(&Copy)"},
    {30, "ポーズのペースト(&Paste)"},
    {31, "モーションデータを消去(&Motion Clear)"},
    {32, "現在のスロットを初期化(&Slot Init)"},
    {33, "ワイヤーフレーム(&Wire)"},
    {34, "関節マーカー(&Joint)"},
    {35, "座標軸(&Axis)"},
    {36, "床面グリッド(&Grid)"},
    {37, "制御リング(&Ring)"},
    {38, "設定したカメラワークを使用(&Camera)"},
    {39, "選択中の関節を注視(View&Point)"},
    {40, "このソフトについて(&About)"},
};

// One row of the menu table: a header, a command, or the end of a submenu.
struct MenuRow
{
    // A header row's text is its own header field; a command row's text is looked up in labels by
    // its command number.
    int command; // > 0 a command; 0 the end of a submenu; -1 a header
    const char* header;
    int shortcut;
    int flags;
};

// Rows come in FLTK's flat order: each submenu header is followed by its items and closed by a 0
// row. The last two 0 rows end the Help submenu and then the whole menu.
const MenuRow kMenu[55] = {
    {-1, "レイアウト(&Layout)", 0, FL_SUBMENU},
    {1, nullptr, FL_CTRL + FL_SHIFT + 'n', 0},
    {2, nullptr, FL_CTRL + FL_SHIFT + 'o', 0},
    {3, nullptr, FL_CTRL + FL_SHIFT + 's', FL_MENU_DIVIDER},
    {4, nullptr, FL_F + 1, FL_MENU_RADIO | FL_MENU_VALUE},
    {5, nullptr, FL_F + 2, FL_MENU_RADIO},
    {6, nullptr, FL_F + 3, FL_MENU_RADIO},
    {7, nullptr, FL_F + 4, FL_MENU_RADIO},
    {8, nullptr, FL_F + 5, FL_MENU_RADIO},
    {9, nullptr, FL_F + 6, FL_MENU_RADIO},
    {10, nullptr, FL_F + 7, FL_MENU_RADIO},
    {11, nullptr, FL_F + 8, FL_MENU_RADIO},
    {12, nullptr, FL_F + 9, FL_MENU_RADIO | FL_MENU_DIVIDER},
    {-1, "ライトのマテリアル(&Light)", 0, FL_SUBMENU},
    {13, nullptr, 0, 0},
    {14, nullptr, 0, 0},
    {15, nullptr, 0, 0},
    {16, nullptr, 0, 0},
    {17, nullptr, 0, 0},
    {0, nullptr, 0, 0},
    {18, nullptr, FL_ALT + FL_F + 4, 0},
    {0, nullptr, 0, 0},
    {-1, "読み込み(&Open)", 0, FL_SUBMENU},
    {19, nullptr, 0, 0},
    {20, nullptr, 0, 0},
    {21, nullptr, FL_CTRL + 'o', 0},
    {22, nullptr, FL_CTRL + 'm', 0},
    {0, nullptr, 0, 0},
    {-1, "保存(&Save)", 0, FL_SUBMENU},
    {23, nullptr, 0, 0},
    {24, nullptr, FL_CTRL + 's', FL_MENU_DIVIDER},
    {25, nullptr, FL_CTRL + 'p', 0},
    {26, nullptr, FL_CTRL + 'j', 0},
    {0, nullptr, 0, 0},
    {-1, "編集(&Edit)", 0, FL_SUBMENU},
    {27, nullptr, FL_CTRL + 'z', 0},
    {28, nullptr, FL_CTRL + 'y', FL_MENU_DIVIDER},
    {29, nullptr, FL_CTRL + 'c', 0},
    {30, nullptr, FL_CTRL + 'v', FL_MENU_DIVIDER},
    {31, nullptr, FL_CTRL + 'n', 0},
    {32, nullptr, FL_CTRL + 'i', 0},
    {0, nullptr, 0, 0},
    {-1, "表示(&View)", 0, FL_SUBMENU},
    {33, nullptr, FL_ALT + '1', FL_MENU_TOGGLE},
    {34, nullptr, FL_ALT + '2', FL_MENU_TOGGLE | FL_MENU_VALUE},
    {35, nullptr, FL_ALT + '3', FL_MENU_TOGGLE | FL_MENU_VALUE},
    {36, nullptr, FL_ALT + '4', FL_MENU_TOGGLE | FL_MENU_VALUE},
    {37, nullptr, FL_ALT + '5', FL_MENU_TOGGLE | FL_MENU_VALUE | FL_MENU_DIVIDER},
    {38, nullptr, FL_F + 10, FL_MENU_TOGGLE},
    {39, nullptr, FL_ALT + '0', 0},
    {0, nullptr, 0, 0},
    {-1, "ヘルプ(&Help)", 0, FL_SUBMENU},
    {40, nullptr, 0, 0},
    {0, nullptr, 0, 0},
    {0, nullptr, 0, 0},
};

// A choice that shows every character of the chosen item. FLTK clips the
// chosen item to the box less a row above and below; at the box's height a
// line of the interface font can be taller than that, and the clip takes
// the "_" and the descenders. The closed choice shrinks its text until a
// line fits; the opened list keeps the full size.
class FittingChoice : public Fl_Choice
{
public:
    FittingChoice(int x, int y, int w, int h, const char* label) : Fl_Choice(x, y, w, h, label) {}

protected:
    void draw() override
    {
        // The space left for text is the box height less a border above and below and two more
        // pixels. For example, a border of 2 on an 18-pixel box leaves 12 pixels.
        const int room = h() - 2 * Fl::box_dy(Fl::scheme() ? FL_UP_BOX : FL_DOWN_BOX) - 2;
        const Fl_Fontsize full = textsize();
        Fl_Fontsize size = full;
        fl_font(textfont(), size);
        // Shrinks one point at a time and stops at 6 points, even when 6 is still too tall.
        while (size > 6 && fl_height() > room)
            fl_font(textfont(), --size);
        textsize(size);
        Fl_Choice::draw();
        // Puts the full size back, so the list that opens from the choice draws at the normal
        // size.
        textsize(full);
    }
};

// Listed in the choice in this order, so interpolationType returns the index into this list.
const char* const kInterpolationNames[6] = {"Linear", "Sphere", "Power", "Rev.Pow", "Freeze", "Hide"};

const char* const kNotFiniteInputText = "無限大または数でない値は入力できません。";

// A scale slider's upper bound: twice the value, at least 1, and finite, so that a drag
// never gives an infinite scale.
double scaleUpperBound(double value)
{
    // For example, 0.3 gives 1.0 and 5 gives 10. A value above half the largest double doubles to
    // infinity, and the min turns that back into the largest double.
    return std::min(std::max(value * 2.0, 1.0), std::numeric_limits<double>::max());
}

Fl_Value_Slider* makeAngleSlider(int y, const char* label)
{
    // Angles run from -pi to pi, starting at 0.
    Fl_Value_Slider* s = new Fl_Value_Slider(48, y, 160, 16, label);
    s->type(FL_HOR_NICE_SLIDER);
    s->range(-kPi, kPi);
    s->value(0.0);
    s->labelsize(11);
    s->align(FL_ALIGN_LEFT);
    s->textsize(10);
    return s;
}

LatchedButton* makeButton(int x, int y, int w, int h, const char* label, int labelSize)
{
    LatchedButton* b = new LatchedButton(x, y, w, h, label);
    // Type 0 makes a plain push button; presses are then read through the button's latch with
    // readDown.
    b->type(0);
    b->labelsize(labelSize);
    return b;
}

// The frame slider. FLTK draws the thumb of an empty range (a slot without motion) in the
// middle; this one stands at the left end, where the value 0 is.
class FrameSlider : public Fl_Value_Slider
{
public:
    FrameSlider(int x, int y, int w, int h, const char* label) : Fl_Value_Slider(x, y, w, h, label) {}

protected:
    void draw() override
    {
        // With a non-empty range the slider draws as usual.
        if (maximum() != minimum()) {
            Fl_Value_Slider::draw();
            return;
        }
        // Drawn over a range of one, with the value at its start; the value box shows the value.
        const double top = maximum();
        maximum(minimum() + 1.0);
        Fl_Value_Slider::draw();
        // The real maximum comes back at once, so the value and the range the caller reads stay
        // unchanged.
        maximum(top);
    }
};

// A coordinate field filled by the program shows the start of its text: the sign and the
// leading digits of a place longer than the field. Typing still follows the cursor.
void fillCoordinate(Fl_Input* in, const char* text)
{
    in->value(text);
    // Moves the cursor and the scroll to the first character, so the field shows the sign and the
    // leading digits.
    in->position(0);
}

Fl_Input* makeCoordinateInput(int x, const char* label)
{
    Fl_Input* in = new Fl_Input(x, 32, 48, 16, label);
    in->labelsize(11);
    in->textsize(11);
    fillCoordinate(in, "0.0");
    return in;
}

} // namespace

// Shows one browser line per line of the track's keyframe list. Nothing happens when the browser
// or the track is null.
void fillKeyframeBrowser(Fl_Browser* browser, KeyframeTrack* track)
{
    if (!browser || !track)
        return;
    browser->clear();
    std::istringstream lines(track->formatKeyframeList());
    std::string line;
    while (std::getline(lines, line))
        browser->add(line.c_str());
    // Clears the selection, so a row chosen under an earlier list does not stay selected on the
    // new rows.
    browser->deselect();
}

// Compares the stored state with the current one and stores the current one. Off then on gives
// EdgeTurnsOn, on then on gives EdgeStaysOn, and so on for the other two cases.
EdgeState edgeState(bool& previous, bool now)
{
    const EdgeState state =
        now ? (previous ? EdgeStaysOn : EdgeTurnsOn) : (previous ? EdgeTurnsOff : EdgeStaysOff);
    previous = now;
    return state;
}

EdgeState EdgeMemory::read(bool now)
{
    // The first reading seeds the memory with the current state, so it can only be StaysOn or
    // StaysOff. A button already held at the first poll does not count as a new press.
    if (!started) {
        started = true;
        previous = now;
    }
    return edgeState(previous, now);
}

// Creates every widget in layout order. FLTK adds each widget to the group that is open at that
// moment, so the end() calls decide which group owns which widgets.
ControlPanel::ControlPanel() : scale(0.0, 0.0, 0.0)
{
    sceneFileInputs.assign(25, nullptr);
    sceneFileButtons.assign(25, nullptr);

    menuBar = new Fl_Menu_Bar(0, 0, 960, 24);
    // The labels map is filled before buildMenuItems runs, because the menu items point straight
    // at these strings.
    for (const LabelRow& row : kLabels)
        labels[row.command] = row.label;
    buildMenuItems();
    menuBar->callback(onMenuPicked, this);
    pendingCommand = 0;
    toggles = ViewToggles();

    panelGroup = new Fl_Group(0, 24, 256, 1200);
    posXInput = makeCoordinateInput(40, "座標 X");
    posYInput = makeCoordinateInput(100, "Y");
    posZInput = makeCoordinateInput(160, "Z");
    moveButton = makeButton(212, 32, 36, 16, "移動", 11);

    // FLTK clips a group's events and redraws to its box: the box holds every
    // row, from the Head row at y 56 to the loop check ending at y 294.
    poseGroup = new Fl_Group(0, 56, 256, 240);
    headSlider = makeAngleSlider(56, "Head角");
    headEnterButton = makeButton(212, 56, 36, 16, "入力", 11);
    pitchSlider = makeAngleSlider(76, "Pitch角");
    pitchEnterButton = makeButton(212, 76, 36, 16, "入力", 11);
    bankSlider = makeAngleSlider(96, "Bank角");
    bankEnterButton = makeButton(212, 96, 36, 16, "入力", 11);
    localCheck = new Fl_Check_Button(8, 116, 160, 20, "ローカル座標で移動・回転");
    localCheck->value(0);
    localCheck->labelsize(11);
    syncScaleCheck = new Fl_Check_Button(188, 116, 70, 20, "スケールの\n全軸を同期");
    syncScaleCheck->value(0);
    syncScaleCheck->labelsize(9);
    const char* const scaleLabels[3] = {"X 倍率", "Y 倍率", "Z 倍率"};
    for (int i = 0; i < 3; ++i) {
        Fl_Value_Slider* s = new Fl_Value_Slider(48, 140 + 20 * i, 160, 16, scaleLabels[i]);
        s->type(FL_HOR_NICE_SLIDER);
        s->range(0.01, 2.0);
        s->value(1.0);
        s->labelsize(11);
        s->align(FL_ALIGN_LEFT);
        s->textsize(10);
        scaleSliders[i] = s;
    }
    for (int i = 0; i < 3; ++i)
        scaleEnterButtons[i] = makeButton(212, 140 + 20 * i, 36, 16, "入力", 11);
    // Scale starts at 1 on each axis, matching the sliders. readScale compares against it to set
    // scaleChanged.
    scale.set(1.0, 1.0, 1.0);
    frameCountInput = new Fl_Int_Input(64, 206, 40, 18, "フレーム数");
    frameCountInput->labelsize(10);
    frameCountInput->textsize(12);
    frameCountInput->value("1");
    interpolationChoice = new FittingChoice(168, 206, 80, 18, "補間タイプ");
    for (const char* name : kInterpolationNames)
        interpolationChoice->add(name);
    interpolationChoice->labelsize(10);
    interpolationChoice->textsize(12);
    // Index 1 is "Sphere" in kInterpolationNames.
    interpolationChoice->value(1);
    keyButtons[0] = makeButton(8, 230, 80, 20, "追加・挿入", 12);
    keyButtons[1] = makeButton(88, 230, 40, 20, "変更", 12);
    keyButtons[2] = makeButton(128, 230, 40, 20, "削除", 12);
    globalEditCheck = new Fl_Check_Button(168, 230, 84, 20, "編集を全体化");
    globalEditCheck->value(1);
    globalEditCheck->labelsize(11);
    frameSlider = new FrameSlider(8, 256, 200, 20, "モーションフレーム");
    frameSlider->type(FL_HOR_NICE_SLIDER);
    // Only the minimum is set here; setFrameRange sets the maximum once a motion is known.
    frameSlider->minimum(0.0);
    frameSlider->labelsize(10);
    loopCheck = new Fl_Check_Button(186, 274, 64, 20, "ループ再生");
    loopCheck->value(0);
    loopCheck->labelsize(10);
    playButton = new Fl_Button(216, 256, 32, 20, "@>");
    playButton->type(FL_TOGGLE_BUTTON);
    playButton->labelsize(12);
    poseGroup->end();
    // The pose rows start greyed out. lockEdge turns them on while the lock button is down.
    poseGroup->deactivate();

    lockButton = new Fl_Light_Button(8, 296, 120, 20, "親子関係をロック");
    lockButton->type(FL_TOGGLE_BUTTON);
    lockButton->value(0);
    lockButton->labelsize(10);
    parentSetButton = new Fl_Light_Button(8, 320, 56, 20, "親指定");
    parentSetButton->type(FL_TOGGLE_BUTTON);
    parentSetButton->labelsize(10);
    parentOutput = new Fl_Output(64, 320, 64, 20);
    parentOutput->labelsize(10);
    timelineButton = new Fl_Light_Button(136, 296, 112, 20, "タイムライン表示");
    timelineButton->type(FL_TOGGLE_BUTTON);
    timelineButton->value(0);
    timelineButton->labelsize(10);
    // The roller runs from 0.05 to 1.0 and starts at 0.2.
    timelineRoller = new Fl_Roller(140, 320, 50, 10, "タイムライン");
    timelineRoller->type(FL_HORIZONTAL);
    timelineRoller->range(0.05, 1.0);
    timelineRoller->value(0.2);
    timelineRoller->labelsize(10);
    // Indexes 0 to 3 are up, down, left and right, as isArrowDown reads them.
    arrowButtons[0] = makeButton(218, 320, 16, 12, "↑", 9);
    arrowButtons[1] = makeButton(218, 332, 16, 12, "↓", 9);
    arrowButtons[2] = makeButton(202, 326, 16, 12, "←", 9);
    arrowButtons[3] = makeButton(234, 326, 16, 12, "→", 9);
    slotChoice = new FittingChoice(8, 348, 112, 20, "スロット情報");
    // Adds items 0 to 7 for the eight characters and item 8 for the camera.
    resetSlotChoice("Camera");
    slotChoice->align(FL_ALIGN_BOTTOM);
    slotChoice->labelsize(10);
    slotChoice->value(0);
    objectBrowser = new Fl_Multi_Browser(8, 388, 112, 288, "オブジェクトリスト");
    objectBrowser->labelsize(10);
    // Object names come from files: a leading '@' is text, not a format code.
    objectBrowser->format_char(0);
    keyDeselectButton = new LatchedButton(128, 348, 120, 20, "キー選択解除");
    keyDeselectButton->value(0);
    keyDeselectButton->labelsize(10);
    keyPoseCheck = new Fl_Check_Button(128, 368, 120, 20, "キー選択で姿勢再現");
    keyPoseCheck->value(0);
    keyPoseCheck->labelsize(10);
    keyframeBrowser = new Fl_Multi_Browser(128, 388, 120, 288, "キーフレームリスト");
    keyframeBrowser->labelsize(10);
    // The status line is created after panelGroup ends, so it stays active while the panel is
    // greyed out.
    panelGroup->end();

    statusLine = new Fl_Output(0, 696, 960, 24);
    setStatus("MQO Open でモデルデータを読み込んでください。");
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::buildMenuItems()
{
    // The items are built only once. Each item's text points into a string in labels, so those
    // strings must not change while the menu exists.
    if (menuItems.empty()) {
        menuItems.reserve(55);
        for (const MenuRow& row : kMenu) {
            Fl_Menu_Item item{};
            // A 0 row leaves its text null, which is how FLTK ends a submenu or the menu.
            if (row.command > 0)
                item.text = labels[row.command].c_str();
            else if (row.command < 0)
                item.text = row.header;
            item.shortcut_ = row.shortcut;
            item.flags = row.flags;
            menuItems.push_back(item);
        }
    }
    // Hands FLTK the vector's storage, so the vector must not grow after this call.
    menuBar->menu(menuItems.data());
}

void ControlPanel::onMenuPicked(Fl_Widget* widget, void* data)
{
    ControlPanel* panel = static_cast<ControlPanel*>(data);
    const Fl_Menu_Item* item = static_cast<Fl_Menu_*>(widget)->mvalue();
    if (!panel || !item || !item->label())
        return;
    // Finds the command by comparing the picked item's label with every stored label. With no
    // match, pendingCommand keeps whatever it held before.
    const std::string text = item->label();
    for (const auto& entry : panel->labels) {
        if (entry.second == text) {
            panel->pendingCommand = entry.first;
            break;
        }
    }
    int command = panel->pendingCommand;
    // Slot commands only move selectedSlot; showSelectedSlot later shows that choice in the slot
    // choice widget.
    if (command >= CmdSlotFirst && command <= CmdSlotLast) {
        panel->selectedSlot = command - CmdSlotFirst;
        return;
    }
    // FLTK has already flipped a toggle item's value before this callback runs, so the flag here
    // is the new state.
    int checked = item->flags & FL_MENU_VALUE;
    switch (command) {
    case CmdWire:
        panel->toggles.wire = checked;
        break;
    case CmdJoint:
        panel->toggles.jointMarkers = checked;
        break;
    case CmdAxis:
        panel->toggles.axes = checked;
        break;
    case CmdGrid:
        panel->toggles.grid = checked;
        break;
    case CmdRing:
        panel->toggles.ring = checked;
        break;
    case CmdCameraWork:
        panel->toggles.cameraWork = checked;
        break;
    default:
        break;
    }
}

bool ControlPanel::consumeCommand()
{
    // Drops any pending command and returns false in every case.
    pendingCommand = 0;
    return false;
}

bool ControlPanel::takeCommand(int command)
{
    // Clears the command only when it is the one asked for, so a check for a different command
    // leaves it pending for its own check.
    if (pendingCommand != command)
        return false;
    pendingCommand = 0;
    return true;
}

void ControlPanel::fitToWindow(Fl_Window* window)
{
    int w = window->w(), h = window->h();
    // Resizes only when the window size changed since the last layout.
    if (w == laidOutWidth && h == laidOutHeight)
        return;
    menuBar->resize(0, 0, w, 24);
    statusLine->resize(0, h - 24, w, 24);
    // The browsers stop 44 pixels above the window's bottom edge. At a height of 720 that gives
    // the 288 pixels the constructor uses, leaving 20 pixels above the 24-pixel status line.
    objectBrowser->resize(8, 388, 112, h - 432);
    keyframeBrowser->resize(128, 388, 120, h - 432);
    window->redraw();
    laidOutWidth = w;
    laidOutHeight = h;
}

void ControlPanel::setPanelActive(bool active)
{
    // The panel is already in the requested state, so there is nothing to switch.
    if (active == (panelGroup->active() != 0)) {
        // A command of a menu shortcut may have greyed or hidden the row of the text field
        // that kept the focus: the focus leaves it as FLTK would have taken it.
        if (!active && focusBeforeInactive && Fl::focus() == focusBeforeInactive) {
            // Walks up from the kept widget to the panel. If any widget on the way is greyed or
            // hidden, the focus moves to where FLTK had put it, and that place is remembered as
            // the inactive-time focus.
            for (Fl_Widget* w = focusBeforeInactive; w && w != panelGroup; w = w->parent()) {
                if (!w->active() || !w->visible()) {
                    Fl::focus(focusOutside);
                    focusWhileInactive = Fl::focus();
                    break;
                }
            }
        }
        return;
    }
    if (active) {
        panelGroup->activate();
        // The focus goes back where the user left it, unless it was moved on purpose
        // meanwhile, or the widget no longer takes keys (take_focus asks only the widget's
        // own flags, not its groups').
        if (focusBeforeInactive && Fl::focus() == focusWhileInactive) {
            // The focus is given back only if no one moved it while the panel was off, that is, if
            // it still sits where deactivation left it.
            if (focusBeforeInactive->active_r() && focusBeforeInactive->visible_r())
                focusBeforeInactive->take_focus();
            else if (Fl::focus() == focusBeforeInactive)
                Fl::focus(focusOutside);
        }
        // All three focus records are cleared, so the next deactivation starts with fresh ones.
        focusBeforeInactive = focusOutside = focusWhileInactive = nullptr;
        return;
    }
    Fl_Widget* focused = Fl::focus();
    // Only a widget inside the panel is remembered. A focus held elsewhere is not restored later.
    focusBeforeInactive = focused && panelGroup->contains(focused) ? focused : nullptr;
    // FLTK throws the focus out of an inactive group, to the status line.
    panelGroup->deactivate();
    focusOutside = Fl::focus();
    // A text field keeps it: Ctrl with a key that is no menu shortcut is an
    // edit of its text, as in any text field. Other widgets would take
    // Ctrl with the cursor keys, which move the object, as their own keys.
    if (dynamic_cast<Fl_Input_*>(focusBeforeInactive))
        Fl::focus(focusBeforeInactive);
    // Recorded after any re-focus, so that on activation a focus that has not moved since can be
    // told apart from one the user moved.
    focusWhileInactive = Fl::focus();
}

bool ControlPanel::isLocal() const
{
    return localCheck->value() == 1;
}

bool ControlPanel::isGlobalEdit() const
{
    return globalEditCheck->value() == 1;
}

bool ControlPanel::isLoop() const
{
    return loopCheck->value() == 1;
}

bool ControlPanel::isArrowDown(int index) const
{
    return index >= 0 && index < 4 && arrowButtons[index]->value() == 1;
}

int ControlPanel::frameCount() const
{
    // Clamped, not wrapped: a huge entry stays huge.
    const long value = std::strtol(frameCountInput->value(), nullptr, 10);
    // Text with no digits reads as 0. For example, "99999999999" gives INT_MAX instead of a
    // wrapped value.
    return static_cast<int>(std::max<long>(std::min<long>(value, INT_MAX), INT_MIN));
}

int ControlPanel::interpolationType() const
{
    return interpolationChoice->value();
}

zv_Vector ControlPanel::readPosition() const
{
    // atof reads text that is not a number as 0.
    return zv_Vector(std::atof(posXInput->value()), std::atof(posYInput->value()),
                     std::atof(posZInput->value()));
}

bool ControlPanel::moveRequested()
{
    // Only a latched press of the Move button counts as a request.
    if (!moveButton->readDown())
        return false;
    // Each field is filled again with its own text, only to scroll it back to its first character.
    for (Fl_Input* in : {posXInput, posYInput, posZInput}) {
        std::string text = in->value();
        fillCoordinate(in, text.c_str());
    }
    // "inf", "nan" or a number beyond the double range would put a joint where no file
    // can hold it.
    const zv_Vector p = readPosition();
    // The check is made after the scroll, so a refused entry still shows its start.
    if (!isFiniteTriple(p.x, p.y, p.z)) {
        refuse(kNotFiniteInputText);
        return false;
    }
    return true;
}

bool ControlPanel::isShiftDown() const
{
    return appSeams().keyHeld(FL_Shift_L) || appSeams().keyHeld(FL_Shift_R);
}

bool ControlPanel::isCtrlDown() const
{
    return appSeams().keyHeld(FL_Control_L) || appSeams().keyHeld(FL_Control_R);
}

EdgeState ControlPanel::keyDeselectEdge()
{
    return keyDeselectMemory.read(keyDeselectButton->readDown());
}

EdgeState ControlPanel::parentSetEdge()
{
    return parentSetMemory.read(parentSetButton->value() != 0);
}

EdgeState ControlPanel::lockEdge()
{
    // Remembered so that the panel is redrawn only when the pose rows actually change state.
    const bool wasActive = poseGroup->active() != 0;
    if (lockButton->value()) {
        poseGroup->activate();
        // While locked, the parent button is switched off and greyed out, so parents cannot be set
        // on a locked hierarchy.
        parentSetButton->value(0);
        parentSetButton->deactivate();
    } else {
        poseGroup->deactivate();
        parentSetButton->activate();
    }
    // The whole panel, so no row keeps the look of the other state.
    if ((poseGroup->active() != 0) != wasActive)
        panelGroup->redraw();
    // The widgets follow the button on every poll; the edge tells the caller whether the lock just
    // changed.
    return lockMemory.read(lockButton->value() != 0);
}

void ControlPanel::setLockQuietly(bool on)
{
    // The memory is set as if this state had already been read, so the next lockEdge reports a
    // steady state rather than a turn.
    lockButton->value(on ? 1 : 0);
    lockMemory.started = true;
    lockMemory.previous = on;
}

EdgeState ControlPanel::keyButtonEdge(int index)
{
    if (index < 0 || index > 2)
        return EdgeStaysOff;
    return edgeState(keyButtonPrevious[index], keyButtons[index]->readDown());
}

void ControlPanel::forgetPresses()
{
    // Clears the latched presses of the move, enter, deselect and key buttons, so a press made
    // before this call is never acted on later.
    for (LatchedButton* b :
         {moveButton, headEnterButton, pitchEnterButton, bankEnterButton, keyDeselectButton})
        b->clearLatch();
    for (LatchedButton* b : scaleEnterButtons)
        b->clearLatch();
    for (LatchedButton* b : keyButtons)
        b->clearLatch();
}

EdgeState ControlPanel::peekLockEdge() const
{
    // Works on a copy, so the stored memory is left as it was. Before the first read, the current
    // state stands in for the previous one and the result is a steady state.
    bool previous = lockMemory.started ? lockMemory.previous : lockButton->value() != 0;
    return edgeState(previous, lockButton->value() != 0);
}

int ControlPanel::showSelectedSlot()
{
    slotChoice->value(selectedSlot);
    return selectedSlot;
}

void ControlPanel::setHeading(double v)
{
    headSlider->value(v);
}

void ControlPanel::setPitch(double v)
{
    pitchSlider->value(v);
}

void ControlPanel::setBank(double v)
{
    bankSlider->value(v);
}

void ControlPanel::setScale(const zv_Vector& s)
{
    const double values[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i) {
        scaleSliders[i]->value(values[i]);
        // The upper bound follows each value: 3 gives 6, and 0.2 gives 1.
        scaleSliders[i]->maximum(scaleUpperBound(values[i]));
        scaleSliders[i]->redraw();
    }
    scale = s;
}

void ControlPanel::showPosition(const zv_Vector& p)
{
    // The first call takes the fields' current text as the last place shown, so fields that
    // already show that place are not rewritten.
    if (!positionShown) {
        positionShown = true;
        lastPosition = readPosition();
    }
    // Each component on its own: a move that keeps the sum still shows.
    if (std::fabs(p.x - lastPosition.x) > 0.0001 || std::fabs(p.y - lastPosition.y) > 0.0001 ||
        std::fabs(p.z - lastPosition.z) > 0.0001) {
        const double values[3] = {p.x, p.y, p.z};
        Fl_Input* fields[3] = {posXInput, posYInput, posZInput};
        for (int i = 0; i < 3; ++i) {
            // Far places print hundreds of digits: all of them, so that Move reads the place back.
            const int size = std::snprintf(nullptr, 0, "%.2f", values[i]);
            std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
            std::snprintf(&text[0], text.size() + 1, "%.2f", values[i]);
            fillCoordinate(fields[i], text.c_str());
        }
    }
    // Stored even when nothing was redrawn, so the next call compares against the latest place.
    lastPosition = p;
}

void ControlPanel::setParentName(const std::string& name)
{
    parentOutput->value(name.c_str());
}

void ControlPanel::setPlayLabel(bool marked)
{
    playButton->label(marked ? "@> *" : "@>");
}

void ControlPanel::setStatus(const std::string& text)
{
    // Any new status ends both a refusal and a frame message, so replaceRefusal and reframeStatus
    // act only on text they set themselves.
    refusalShown = false;
    frameStatusShown = false;
    const char* shown = statusLine->value();
    // Identical text is not written again, which avoids a redraw.
    if (shown && text == shown)
        return;
    statusLine->value(text.c_str());
}

void ControlPanel::refuse(const std::string& text)
{
    setStatus(text);
    refusalShown = true;
}

void ControlPanel::replaceRefusal(const std::string& text)
{
    // Replaces the text only while a refusal is still showing, so a later message is not
    // overwritten.
    if (refusalShown)
        setStatus(text);
}

void ControlPanel::showFrameStatus(int frame)
{
    char text[128];
    std::snprintf(text, sizeof text, "%d フレーム目のポーズを再現しています。", frame);
    setStatus(text);
    frameStatusShown = true;
}

void ControlPanel::reframeStatus(int frame)
{
    // Updates the frame number only while the frame message is the one showing.
    if (frameStatusShown)
        showFrameStatus(frame);
}

bool ControlPanel::takeTypedValue()
{
    // Reports true once for each typed value; the flag clears as it is read.
    const bool taken = typedValueTaken;
    typedValueTaken = false;
    return taken;
}

bool ControlPanel::setFrameRange(int lastFrame)
{
    const double before = frameSlider->value();
    // The slider works in hundredths of a frame count: a last frame of 250 gives a maximum of 2.5.
    frameSlider->maximum(lastFrame / 100.0);
    frameSlider->value(frameSlider->clamp(before));
    frameSlider->redraw();
    // True when the new range moved the thumb. For example, a value of 3.0 with a new last frame
    // of 250 is clamped to 2.5.
    return frameSlider->value() != before;
}

int ControlPanel::sliderFrame() const
{
    // Converts back to a frame: 2.5 rounds to frame 250.
    return static_cast<int>(std::lround(frameSlider->value() * 100.0));
}

std::string ControlPanel::status() const
{
    const char* shown = statusLine->value();
    return shown ? shown : "";
}

void ControlPanel::showAbout(const char* aboutText)
{
    consumeCommand();
    appSeams().message(aboutText);
}

std::string ControlPanel::askFileName(const std::string& pattern, const std::string& title, bool open)
{
    NativeFileChooser chooser(".", pattern.c_str(), open ? 0 : 2, title.c_str());
    chooser.show();
    // Keeps the event loop running until the chooser closes, so the call returns only with the
    // user's answer.
    while (chooser.shown())
        Fl::wait();
    const char* chosen = chooser.value(1);
    if (!chosen)
        return std::string();
    std::string name = chosen;
    // Takes the pattern without its first character. With a pattern such as "*.zvm", "scene"
    // becomes "scene.zvm", while "scene.zvm" is kept as it is. The name is searched anywhere, not
    // only at its end.
    std::string extension = pattern.empty() ? std::string() : pattern.substr(1);
    if (name.find(extension) == std::string::npos)
        name += extension;
    return name;
}

void ControlPanel::resetSlotChoice(const char* cameraLabel)
{
    slotChoice->clear();
    char item[16];
    for (int i = 1; i <= 8; ++i) {
        std::snprintf(item, sizeof item, "#%d:", i);
        slotChoice->add(item);
    }
    slotChoice->add(cameraLabel);
}

void ControlPanel::promptAngle(LatchedButton* button, Fl_Value_Slider* slider, const char* prompt,
                               EdgeMemory& pressed)
{
    // On the first call, the memory takes the button's current state, the same seeding that
    // EdgeMemory::read does.
    if (!pressed.started) {
        pressed.started = true;
        pressed.previous = button->value() != 0;
    }
    // A click that came and went within one dispatch counts as a press.
    if (button->readDown() && button->value() == 0)
        pressed.previous = true;
    // A release the polling missed still ends the press.
    if (!appSeams().leftButtonEventState())
        button->value(0);
    // The prompt opens when the button has been released after a press.
    if (button->value() == 0 && pressed.previous) {
        std::string answer;
        // Only OK changes the slider. An empty answer reads as 0, and Cancel leaves the slider's
        // value.
        if (appSeams().input(prompt, std::string(), &answer)) {
            const double v = std::atof(answer.c_str());
            // Kept as after Cancel: no orientation comes of it.
            if (std::isfinite(v)) {
                slider->value(v);
                typedValueTaken = true;
            } else {
                refuse(kNotFiniteInputText);
            }
        }
        // The button is forced up after the prompt, so the same press cannot open it a second
        // time.
        button->value(0);
    }
    pressed.previous = button->value() != 0;
}

double ControlPanel::readHeading()
{
    promptAngle(headEnterButton, headSlider, "ヘディング角を入力してください(未入力OK->0.0, Cancel->現在値)",
                headPressed);
    return headSlider->value();
}

double ControlPanel::readPitch()
{
    promptAngle(pitchEnterButton, pitchSlider, "ピッチ角を入力してください(未入力OK->0.0, Cancel->現在値)",
                pitchPressed);
    return pitchSlider->value();
}

double ControlPanel::readBank()
{
    promptAngle(bankEnterButton, bankSlider, "バンク角を入力してください(未入力OK->0.0, Cancel->現在値)",
                bankPressed);
    return bankSlider->value();
}

void ControlPanel::adaptUpperBound(Fl_Value_Slider* slider)
{
    slider->maximum(scaleUpperBound(slider->value()));
    slider->redraw();
}

void ControlPanel::promptScale(int axis)
{
    LatchedButton* button = scaleEnterButtons[axis];
    Fl_Value_Slider* slider = scaleSliders[axis];
    // A click that came and went within one dispatch counts as a press.
    if (button->readDown() && button->value() == 0)
        scalePressed[axis] = true;
    bool leftDown = appSeams().leftButtonEventState();
    if (!leftDown)
        button->value(0);
    if (button->value() == 0 && scalePressed[axis]) {
        std::string answer;
        if (appSeams().input("スケールを入力してください(未入力OK->1.0, Cancel->現在値)", std::string(),
                             &answer)) {
            double v = std::atof(answer.c_str());
            // Kept as after Cancel: no file could hold it.
            if (std::isfinite(v)) {
                // Anything below 0.01 becomes 1, including an empty answer (which reads as 0) and
                // any negative value.
                slider->value(v < 0.01 ? 1.0 : v);
                typedValueTaken = true;
            } else {
                refuse(kNotFiniteInputText);
            }
        }
        button->value(0);
    }
    // leftDownAtLastScaleRead still holds the previous readScale's state here. A mouse button
    // released since then means a drag has ended, so the bound widens: a drag to the top of 2.0
    // makes the maximum 4.0.
    if (leftDownAtLastScaleRead && !leftDown)
        adaptUpperBound(slider);
    scalePressed[axis] = button->value() != 0;
}

zv_Vector ControlPanel::readScale()
{
    bool sync = syncScaleCheck->value() != 0;
    for (int i = 1; i < 3; ++i) {
        // While synced, the Y and Z rows are greyed out and follow X.
        if (sync) {
            scaleEnterButtons[i]->deactivate();
            scaleSliders[i]->deactivate();
        } else {
            scaleEnterButtons[i]->activate();
            scaleSliders[i]->activate();
        }
    }
    bool leftDown = appSeams().leftButtonEventState();
    for (int i = 0; i < 3; ++i) {
        promptScale(i);
        if (sync) {
            for (int j = 1; j < 3; ++j) {
                scaleSliders[j]->value(scaleSliders[0]->value());
                if (leftDownAtLastScaleRead && !leftDown)
                    adaptUpperBound(scaleSliders[j]);
            }
            // While synced, only the X row is polled, because Y and Z copy it.
            break;
        }
    }
    leftDownAtLastScaleRead = leftDown;
    zv_Vector s(scaleSliders[0]->value(), scaleSliders[1]->value(), scaleSliders[2]->value());
    // Compares with the scale read last time or set by setScale, so a value that did not change is
    // not reported as an edit.
    scaleChanged = s != scale;
    scale = s;
    return s;
}
