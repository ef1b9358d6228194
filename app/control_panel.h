#pragma once
// ControlPanel: the main window's widgets outside the 3D view: the menu bar
// with its 40 commands, the left panel (pose fields, keyframe and timeline
// controls, slot information, object and keyframe lists) and the status
// line. Nothing here uses widget callbacks except the menu: the main loop
// polls the widgets every turn, and the panel turns button presses into edge
// states (EdgeState: stays off, turns off, turns on, stays on).
//
// The main window must be FLTK's current group while the panel is made; the
// widgets belong to the window, which destroys them. A menu pick only stores
// its command number in pendingCommand (slot choice and view toggles are
// settled at once); the loop's handler of that number clears it and acts.

#include <FL/Fl_Menu_Item.H>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "latched_button.h"
#include "zv_vector.h"

class Fl_Browser;
class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Group;
class Fl_Input;
class Fl_Int_Input;
class Fl_Light_Button;
class Fl_Menu_Bar;
class Fl_Multi_Browser;
class Fl_Output;
class Fl_Roller;
class Fl_Value_Slider;
class Fl_Widget;
class Fl_Window;

// Menu command numbers.
enum MenuCommand
{
    CmdNewScene = 1,
    CmdSceneOpen = 2,
    CmdSceneSave = 3,
    CmdSlotFirst = 4, // 4..12: slots 0..8 (8 is the camera)
    CmdSlotLast = 12,
    CmdLightDiffuse = 13,
    CmdLightAmbient = 14,
    CmdLightEmission = 15,
    CmdLightSpecular = 16,
    CmdLightShininess = 17,
    CmdExit = 18,
    CmdModelOpen = 19,
    CmdSetupOpen = 20,
    CmdMotionOpen = 21,
    CmdMotionAdd = 22,
    CmdSetupSave = 23,
    CmdMotionSave = 24,
    CmdSnap = 25,
    CmdCapture = 26,
    CmdUndo = 27,
    CmdRedo = 28,
    CmdCopy = 29,
    CmdPaste = 30,
    CmdMotionClear = 31,
    CmdSlotInit = 32,
    CmdWire = 33,
    CmdJoint = 34,
    CmdAxis = 35,
    CmdGrid = 36,
    CmdRing = 37,
    CmdCameraWork = 38,
    CmdViewPoint = 39,
    CmdAbout = 40
};

// An on/off reading against the one before it: (now on ? 2 : 0) + (on before ? 1 : 0).
enum EdgeState : int
{
    EdgeStaysOff = 0, // off, and off before
    EdgeTurnsOff = 1, // off, on before (a release)
    EdgeTurnsOn = 2,  // on, off before (a press)
    EdgeStaysOn = 3   // on, and on before
};

inline bool isOn(EdgeState state)
{
    return state == EdgeTurnsOn || state == EdgeStaysOn;
}

// The edge state of a reading; now is stored as the new previous value.
EdgeState edgeState(bool& previous, bool now);

class KeyframeTrack;

// Lists the track's keyframes in the browser, none selected; without a track the list
// stays as it was.
void fillKeyframeBrowser(Fl_Browser* browser, KeyframeTrack* track);

// The view options of the menu (commands 33 to 38), set at the pick: 0 off, anything else
// on. The loop reads them through their edge states.
struct ViewToggles
{
    int wire = 0;
    int jointMarkers = 1;
    int axes = 1;
    int grid = 1;
    int ring = 1;
    int cameraWork = 0;
};

// An edge reader whose previous value takes the current one at its first call.
struct EdgeMemory
{
    bool started = false;
    bool previous = false;
    EdgeState read(bool now);
};

class ControlPanel
{
public:
    // Builds the menu and the widgets into the current group (the main window).
    ControlPanel();
    ~ControlPanel();
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    // Menu state, written by the menu callback and read by the main loop.
    int pendingCommand = 0;
    int selectedSlot = 0;
    ViewToggles toggles;
    // Second result of readScale: the scale differs from the last one read.
    bool scaleChanged = false;

    // Command number to label; the menu items point at these texts.
    const std::map<int, std::string>& menuLabels() const { return labels; }
    // Hands the menu table (filled at the first call) to the menu bar.
    void buildMenuItems();
    // The menu bar's callback; data is the panel.
    static void onMenuPicked(Fl_Widget* menu, void* data);
    // Clears pendingCommand; answers false.
    bool consumeCommand();
    // True, and pendingCommand cleared, when command is pending.
    bool takeCommand(int command);

    // Edge states of the view toggles (commands 33 to 38).
    EdgeState wireToggleEdge() { return wireEdge.read(toggles.wire != 0); }
    EdgeState jointToggleEdge() { return jointEdge.read(toggles.jointMarkers != 0); }
    EdgeState axisToggleEdge() { return axisEdge.read(toggles.axes != 0); }
    EdgeState gridToggleEdge() { return gridEdge.read(toggles.grid != 0); }
    EdgeState ringToggleEdge() { return ringEdge.read(toggles.ring != 0); }
    EdgeState cameraWorkToggleEdge() { return cameraWorkEdge.read(toggles.cameraWork != 0); }

    // Layout for the main window's size; only when it changed.
    void fitToWindow(Fl_Window* window);
    void setPanelActive(bool active);

    // Widget reads.
    bool isLocal() const;
    bool isGlobalEdit() const;
    bool isLoop() const;
    bool isArrowDown(int index) const;
    int frameCount() const;
    // The interpolation type chosen, -1 when none.
    int interpolationType() const;
    zv_Vector readPosition() const;
    // True while the move button is held; the coordinate fields are then set
    // to their own texts again.
    bool moveRequested();
    bool isShiftDown() const;
    bool isCtrlDown() const;

    // Edge states of buttons.
    EdgeState keyDeselectEdge();
    EdgeState parentSetEdge();
    // Pose widgets usable exactly while locked, the parent button while not.
    EdgeState lockEdge();
    // Sets the lock button with no edge for lockEdge to read.
    void setLockQuietly(bool on);
    // The lock button's edge state as lockEdge would give it now, without taking the reading.
    EdgeState peekLockEdge() const;
    // 0 add, 1 change, 2 delete.
    EdgeState keyButtonEdge(int index);
    // Forgets the presses of the polled buttons that no reading took; the loop
    // calls it before each event dispatch, so a click counts only in its turn.
    void forgetPresses();

    // Widget writes.
    int showSelectedSlot();
    void setHeading(double v);
    void setPitch(double v);
    void setBank(double v);
    // Sliders to s, each upper bound the larger of twice its value and 1.
    void setScale(const zv_Vector& s);
    // Writes p into the coordinate fields when it differs from the last shown.
    void showPosition(const zv_Vector& p);
    void setParentName(const std::string& name);
    void setPlayLabel(bool marked);
    // Replaces the status text only when it differs.
    void setStatus(const std::string& text);
    std::string status() const;
    // Says why an action of the user was refused. The text stands until a status replaces it:
    // any setStatus, or replaceRefusal, which an action that went through calls with its
    // outcome (or the mode's own text) and which replaces a refusal only.
    void refuse(const std::string& text);
    void replaceRefusal(const std::string& text);
    // Says which frame's pose the slots show; a later fit of the slider to another frame
    // says it again for that frame (reframeStatus), until any other status replaces it.
    void showFrameStatus(int frame);
    void reframeStatus(int frame);
    // True once after a prompt took a typed value.
    bool takeTypedValue();

    // The frame slider's range becomes 0 to lastFrame / 100, a value beyond it comes back to
    // the end, and the slider is drawn again (FLTK does neither for a new range). True when
    // the value moved.
    bool setFrameRange(int lastFrame);
    // The frame the frame slider shows: its value times 100, rounded.
    int sliderFrame() const;
    // Clears the pending command and shows the About text.
    void showAbout(const char* aboutText);
    // A file name from the file dialog: "" when cancelled; the pattern's
    // extension appended when the name lacks it.
    std::string askFileName(const std::string& pattern, const std::string& title, bool open);
    // Slot choice items: "#1:" to "#8:" and the camera's.
    void resetSlotChoice(const char* cameraLabel);

    // Typed values: the slider's value after its "入力" button was handled.
    double readHeading();
    double readPitch();
    double readBank();
    zv_Vector readScale();

    // Widgets (owned by the main window).
    Fl_Menu_Bar* menuBar = nullptr;
    Fl_Group* panelGroup = nullptr;
    Fl_Group* poseGroup = nullptr;
    Fl_Input* posXInput = nullptr;
    Fl_Input* posYInput = nullptr;
    Fl_Input* posZInput = nullptr;
    LatchedButton* moveButton = nullptr;
    Fl_Value_Slider* headSlider = nullptr;
    Fl_Value_Slider* pitchSlider = nullptr;
    Fl_Value_Slider* bankSlider = nullptr;
    LatchedButton* headEnterButton = nullptr;
    LatchedButton* pitchEnterButton = nullptr;
    LatchedButton* bankEnterButton = nullptr;
    Fl_Check_Button* localCheck = nullptr;
    std::array<Fl_Value_Slider*, 3> scaleSliders{};
    std::array<LatchedButton*, 3> scaleEnterButtons{};
    Fl_Check_Button* syncScaleCheck = nullptr;
    zv_Vector scale;
    Fl_Int_Input* frameCountInput = nullptr;
    Fl_Choice* interpolationChoice = nullptr;
    Fl_Value_Slider* frameSlider = nullptr;
    std::array<LatchedButton*, 3> keyButtons{};
    Fl_Check_Button* globalEditCheck = nullptr;
    Fl_Check_Button* loopCheck = nullptr;
    Fl_Button* playButton = nullptr;
    Fl_Output* parentOutput = nullptr;
    Fl_Light_Button* parentSetButton = nullptr;
    std::array<Fl_Button*, 4> arrowButtons{};
    Fl_Roller* timelineRoller = nullptr;
    Fl_Light_Button* lockButton = nullptr;
    Fl_Light_Button* timelineButton = nullptr;
    Fl_Choice* slotChoice = nullptr;
    Fl_Multi_Browser* objectBrowser = nullptr;
    Fl_Multi_Browser* keyframeBrowser = nullptr;
    LatchedButton* keyDeselectButton = nullptr;
    Fl_Check_Button* keyPoseCheck = nullptr;
    Fl_Output* statusLine = nullptr;

    // The scene dialog's widgets, made when the dialog is built.
    Fl_Window* sceneDialogWindow = nullptr;
    std::vector<Fl_Input*> sceneFileInputs;
    std::vector<LatchedButton*> sceneFileButtons;
    LatchedButton* sceneOkButton = nullptr;
    LatchedButton* sceneCancelButton = nullptr;

private:
    // The "入力" prompt of one slider; pressed is the remembered button state.
    void promptAngle(LatchedButton* button, Fl_Value_Slider* slider, const char* prompt, EdgeMemory& pressed);
    void promptScale(int axis);
    void adaptUpperBound(Fl_Value_Slider* slider);

    std::map<int, std::string> labels;
    std::vector<Fl_Menu_Item> menuItems;
    EdgeMemory wireEdge, jointEdge, axisEdge, gridEdge, ringEdge, cameraWorkEdge;
    EdgeMemory keyDeselectMemory, parentSetMemory, lockMemory;
    std::array<bool, 3> keyButtonPrevious{};
    EdgeMemory headPressed, pitchPressed, bankPressed;
    std::array<bool, 3> scalePressed{};
    bool leftDownAtLastScaleRead = false;
    bool positionShown = false;
    zv_Vector lastPosition;
    int laidOutWidth = 960;
    int laidOutHeight = 720;
    bool refusalShown = false;
    bool frameStatusShown = false;
    bool typedValueTaken = false;
    // While the panel is inactive: the widget of the panel that had the
    // focus, where FLTK put the focus out of the panel, and where the focus
    // was once the panel was made inactive.
    Fl_Widget* focusBeforeInactive = nullptr;
    Fl_Widget* focusOutside = nullptr;
    Fl_Widget* focusWhileInactive = nullptr;
};
