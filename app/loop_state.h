#pragma once
// The main loop's state from one turn to the next, grouped by the step that keeps it: the
// selection, the hover pick, playback, the edit commands and the loop itself. Pose editing
// keeps its own (posing_state.h); the menu's view toggles live in the panel.

#include <array>
#include <cstdint>
#include <vector>

#include "zv_angle.h"
#include "zv_vector.h"

// Which slot, joint and keyframe the user works on, and what the panel last showed of them.
struct SelectionState
{
    int currentSlot = 0;
    // The slot of the previous turn: a difference is a slot switch.
    int previousSlot = 0;
    // The selected joint of the current slot and keyframe of its track; -1 for none.
    int object = -1;
    int keyframe = -1;
    // The keyframe list was refilled: the next picking step drops the keyframe selection.
    bool keyframeListReset = false;
    // The last picking step changed the selected joint: the sliders turn nothing in the
    // next turn.
    bool changed = true;
    // The selection the panel, the timeline and the gizmo last followed.
    int lastObject = -1;
    int lastKeyframe = -1;
};

// What the hover pick and the selection keys remember from one turn to the next.
struct PickingState
{
    // The object whose joint or body is under the mouse: -1 for none or another model first
    // under it, -2 when the last hover pick hit nothing.
    int hoveredObject = -1;
    // The mouse in the view at the last picking step.
    int mouseX = -1, mouseY = -1;
    bool pickedOnce = false;
    int lastPickX = 0, lastPickY = 0;
    bool insertWasDown = false;
    bool deleteWasDown = false;
    // Selection passes run by the hover picks so far.
    long pickPasses = 0;
};

struct PlaybackState
{
    // Per slot, the result of its last playback step; the capture reads them.
    std::array<bool, 9> slotRunning;
    PlaybackState() { slotRunning.fill(true); }
};

// Auto-repeat of a held shortcut: acts at once, again after 500 ms, then
// whenever more than 25 ms have passed since the last action.
struct RepeatGate
{
    bool ready = true;
    bool repeating = false;
    bool started = false;
    uint32_t time = 0;
    // Called once a turn; true when the command runs in this turn.
    bool step(bool triggered, uint32_t now);
};

// The pose Copy keeps for Paste: one entry per object of the copied slot.
struct PoseClipboard
{
    std::vector<zv_Angle> orientations;
    std::vector<zv_Vector> positions;
    std::vector<zv_Vector> scales;
};

// Undo and Redo with their auto-repeat, and the pose clipboard.
struct EditCommandState
{
    RepeatGate undo, redo;
    PoseClipboard clipboard;
};

// The loop's own memory.
struct LoopState
{
    long turns = 0;
    // Exit confirmed or the window closed: the loop ends.
    bool exitRequested = false;
    // Key and button states at the previous turn, for their edges.
    bool tabWasDown = false;
    bool leftButtonLastTurn = false;
    // Asks the display toggles' step to enter the control ring again.
    bool gizmoRefresh = false;
};
