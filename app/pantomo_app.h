#pragma once
// PantomoApp: the whole program as one object. The constructor makes every
// object of the program in order (the main window first, its widgets as its
// children); startUp sets the program up and shows it; turn runs one turn of
// the polling main loop; the destructor shuts down in reverse order. main is
// run(). Tests make the object, start it and run real turns.
//
// Menu picks only store a command number in the panel; the turn after the
// event dispatch walks the command table (turn_commands.h) at its points, and
// the entry of that number clears it and runs its handler.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_edition.h"
#include "character_slot.h"
#include "control_panel.h"
#include "loop_state.h"
#include "manipulator_gizmo.h"
#include "posing_state.h"
#include "scene_dialog.h"
#include "slot_info.h"
#include "timeline_view.h"
#include "turn_commands.h"
#include "view_controller.h"
#include "zv_angle.h"
#include "zv_display_list.h"
#include "zv_frame_controller.h"
#include "zv_index_face_set.h"
#include "zv_light.h"
#include "zv_line_shapes.h"
#include "zv_model.h"
#include "zv_pick_data.h"
#include "zv_pixel_surface.h"
#include "zv_primitives.h"
#include "zv_window.h"

class Fl_Window;

class PantomoApp
{
public:
    static constexpr int kSlotCount = 9;
    static constexpr int kCameraSlot = 8;

    // The program of the given edition (openGLEdition() or direct3DEdition()).
    explicit PantomoApp(const AppEdition& edition);
    ~PantomoApp();
    PantomoApp(const PantomoApp&) = delete;
    PantomoApp& operator=(const PantomoApp&) = delete;

    // Error channel, materials, interface font, the windows shown, the scene
    // set up, the camera model read and the camera slot built.
    void startUp();
    // One turn of the main loop; false when the loop ends.
    bool turn();
    // startUp, then turns until the loop ends; the exit status.
    int run();

    // Shows the current slot in the panel, the timeline and the title.
    void refreshSlotView();
    // The title: the edition's title alone (setBaseTitle), or with " - " and a name, and "*"
    // while the current slot has changes not saved (CharacterSlot::isModified). Commands that
    // read or write a motion name that file; edits, undo, redo and the other commands name the
    // current slot's motion file, the one Ctrl+S writes (showSlotTitle).
    void setTitle(const std::string& name);
    void showSlotTitle();
    void setBaseTitle();
    // Ends the current slot's undo group; the title shows the slot's modified state.
    void endEdit();
    // Links the current slot. A link refused leaves it unlinked in joint-position mode, the lock
    // off and the lock's refusal (after note) in the status line, as the lock button does.
    bool linkCurrentSlot(const std::string& note = std::string());
    // The status line names the current slot's state: no model, placing joints, or the given
    // motion-making text.
    void showModeStatus(const char* motionMakingText);
    // The close button of the main window: asks, and ends the process on Yes.
    static void onMainWindowClose(Fl_Widget* window, void* app);
    // The turn's commands in the order the turn tests them (turn_commands.cpp).
    static const std::vector<TurnCommand>& commandTable();

    // The edition main chose, fixed for the run.
    const AppEdition edition;
    // Objects of the program, in the order they are made.
    std::unique_ptr<Fl_Window> mainWindow;
    zv_Model viewCamera;
    zv_Model lightModel;
    zv_Light light;
    zv_Scene scene;
    std::unique_ptr<zv_Window> view;
    zv_Line gridLines;
    zv_Model gridModel;
    std::array<zv_Line, 3> axisLines;
    std::array<zv_Model, 3> axisModels;
    zv_IndexFaceSet markerSphere;
    zv_IndexFaceSet cameraShape;
    zv_Prism cameraFallbackShape;
    // The lines from each joint of the current slot to its parent.
    zv_Line jointLinkLines;
    zv_Model jointLinkModel;
    zv_PickData pickData;
    zv_FrameController frameController;
    ViewController viewController{view.get(), &viewCamera};
    std::array<CharacterSlot, kSlotCount> slots;
    std::unique_ptr<ControlPanel> panel;
    TimelineView timeline{view.get(), &scene};
    ManipulatorGizmo gizmo{view.get(), &viewCamera, &pickData};
    std::array<SlotInfo, kSlotCount> slotInfos;
    zv_PixelSurface cameraOverlay;
    // Made at start-up; deletes its widgets before the panel goes.
    std::unique_ptr<SceneDialog> sceneDialog;

    // Loop state (loop_state.h, posing_state.h).
    SelectionState selection;
    PickingState picking;
    PlaybackState playback;
    EditCommandState edits;
    PoseEditState poseEdit;
    LoopState loop;
    // Snapshot read-back: 0 front buffer, 1 back buffer, 2 screen copy.
    int snapMode = 1;
    // The mode snapshots and captures read with: snapMode, or always the
    // screen copy in the Direct3D edition (it has no settings file).
    int pictureMode() const;
    // The font name given to FLTK at start-up.
    std::string guiFontName;
    // Whether the camera model and picture were read at start-up.
    bool cameraModelRead = false;

    // The hover pick of the current slot at the picking state's mouse into its hoveredObject:
    // one selection pass per object (what the loop uses: with the engine's pick
    // culling it is as fast as one pass for the whole character, and faster
    // over empty space), or one pass for the whole character resolved per object.
    void hoverPick();
    void hoverPickWholeCharacter();

private:
    // The title with the name, or without one when name is null.
    void composeTitle(const std::string* name);
    void buildScene();
    // Whether the camera rig is linked.
    bool loadCamera();
    void switchSlot();
    bool ctrlHeld();
    void followCameraWork(bool ctrl);
    // Runs the table's entries of the phase, in order.
    void runCommands(TurnPhase phase);
    void askExit();
    void runKeyDeselectButton();
    // The file commands 19 to 24 on the current slot (file_commands.cpp).
    void openModel();
    void openSetup();
    void openMotion(bool add);
    void saveSetup();
    void saveMotion();
    // The slot choice's items: "#n:" and the model file's base name per character slot.
    void refillSlotChoice();
    // "Objects without faces loaded as joints" for the status line; empty when none.
    static std::string facelessNote(const CharacterSlot& s);
    // Shows the text in a message box and in the status line.
    void tell(const std::string& text);
    // A failed read or write of a file: the reason's alert, when it has a text, then the text.
    void alertFailure(const FileResult& result, const std::string& text);
    void runEditingStep();
    // The commands on the whole scene (scene_commands.cpp).
    void buildSceneDialog();
    void openScene();
    void saveScene();
    void snap();
    void capture();
    void newScene();
    void clearMotionCommand(EdgeState lock);
    void initSlot();
    void editLightMaterial(int command);
    bool anySlotModified() const;
    // Empties every slot and its names; the camera rig keeps its objects.
    void clearWholeScene();
    // The menu's slot items show the slot as chosen.
    void showSlotInMenu(int slot);
    // Wire frames and joint markers of a slot just entered in the scene, as the toggles stand.
    void applyDisplayToggles(CharacterSlot& s);
    // Joint markers, joint links, the control ring, the timeline and the camera
    // out of the pictures of a capture, and back.
    void removeEditingAids();
    void restoreEditingAids();
    // The blocks of the current slot's mode (posing_modes.cpp).
    void runJointPositionMode();
    // The steps of the motion-making block, in the block's order.
    void runMotionMakingMode();
    // One drag, key stroke or held key, however many turns it lasts, becomes one undo step.
    void groupPoseEdits(const MotionTurn& t);
    // The axes of local slider turns: the joint's own, in its parent's coordinates.
    void followReferenceFrame(const MotionTurn& t);
    void turnSlidersByRing();
    void turnJointBySliders(const MotionTurn& t);
    // The frame slider poses every slot at its frame.
    void reproduceSliderFrame(const MotionTurn& t);
    // Every slot in its pose at the frame, as a move of the frame slider shows it; the panel
    // shows the selected joint's place and scale.
    void poseAtFrame(int frame);
    // The frame slider's range fitted to the current slot's motion (ControlPanel::setFrameRange).
    // In motion-making mode the slots then stand in their pose at the slider's frame, as a
    // move of the slider shows them, when they were last posed from it at another frame, or
    // in any case with repose. True when they were posed.
    bool fitFrameSlider(bool repose = false);
    // An action of the user went through: a refusal still in the status line gives way to
    // the text of the current slot's mode.
    void clearRefusal();
    // The slider values for the next turn's comparison, and what the sliders show.
    void settleSliders(const MotionTurn& t);
    void moveJointByGizmo(const MotionTurn& t);
    void moveJointWithCtrl(const MotionTurn& t);
    void moveJointToTypedPosition(const MotionTurn& t);
    void scaleJoint(const MotionTurn& t);
    void recordEditWithoutHeldInput(const MotionTurn& t);
    // The parent lock released: back to joint-position mode.
    void leaveMotionMakingOnUnlock(const MotionTurn& t);
    void stepTimeline();
    // Playback, keyframe and edit commands (playback_commands.cpp).
    void runViewToggles();
    void startPlayback();
    void runPlayback();
    void runViewPoint();
    // Undo or Redo when picked or its shortcut is held, with auto-repeat.
    void runUndoOrRedo(bool redo, bool picked);
    // True when a button acted or refused.
    bool runKeyframeButtons();
    // Copy and Paste when picked or their shortcut is held.
    void copyPose(bool picked);
    void pastePose(bool picked);
    void refreshAfterMotionEdit();
    // Picking, selection and display feedback (picking.cpp), in the step's order.
    void runPickingStep();
    // The object under the mouse into hoveredObject, when the mouse moved.
    void runHoverPick(bool ctrl, bool otherButton);
    // A click, Insert or Delete, or the object list.
    void chooseSelectedObject(bool ctrl, bool otherButton);
    // The panel, the timeline and the gizmo follow a new selected object.
    void showSelectedObject();
    // The panel shows what the selected joint holds: its angles (local sliders), its parent
    // and its scale; no joint shows none. Every command that changes them ends here.
    void showSelectedValues();
    void chooseSelectedKeyframe();
    // The list and the timeline follow a new selected keyframe; its pose is reproduced
    // when the panel asks for it.
    void showSelectedKeyframe();
    // Body transparency and joint colours.
    void showSelectionInView();
    void indexPickOwners();
    void updateJointLinkLines();
    // Empties the joint link lines (material too), then one zero-length
    // segment at the origin per object.
    void resetJointLinkLines(int objectCount);
    // Joint i of the current slot as 2i, body i as 2i + 1.
    std::map<const zv_Model*, int> pickOwners;
    // The selected joint of the current slot; null when none.
    zv_Model* selectedJoint();
    // The step of 0.1 along the view camera's own x axis.
    zv_Vector viewCameraSideStep();
};
