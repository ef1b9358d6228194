// The command table of the main loop's turn and its walk.
#include "turn_commands.h"

#include <FL/Fl_Multi_Browser.H>

#include "app_seams.h"
#include "pantomo_app.h"

namespace {

// Groups of entries of which one walk runs at most one handler.
const int kFileGroup = 1;
// The five light-material edits; a walk runs at most one of them.
const int kLightGroup = 2;

const TurnPhase kBefore = TurnPhase::BeforeEditing;
const TurnPhase kAfter = TurnPhase::AfterEditing;
const CommandRun kPicked = CommandRun::WhenPicked;
const CommandRun kEvery = CommandRun::EveryWalk;

} // namespace

const std::vector<TurnCommand>& PantomoApp::commandTable()
{
    // Built once on first call; the capture-less lambdas convert to the plain function pointers
    // TurnCommand holds.
    static const std::vector<TurnCommand> table = {
        // The scene and file commands, one at most.
        {CmdSceneOpen, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.openScene(); }},
        {CmdSceneSave, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.saveScene(); }},
        {CmdModelOpen, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.openModel(); }},
        {CmdSetupOpen, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.openSetup(); }},
        {CmdMotionOpen, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.openMotion(false); }},
        {CmdMotionAdd, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.openMotion(true); }},
        {CmdSetupSave, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.saveSetup(); }},
        {CmdMotionSave, kBefore, kPicked, kFileGroup, [](PantomoApp& a, bool) { a.saveMotion(); }},
        {CmdExit, kBefore, kPicked, 0, [](PantomoApp& a, bool) { a.askExit(); }},
        {CmdAbout, kBefore, kPicked, 0, [](PantomoApp& a, bool) { a.panel->showAbout(a.edition.aboutText); }},

        // In motion-making mode only: picked at another time they wait.
        {CmdUndo, TurnPhase::MotionMakingStart, kEvery, 0,
         [](PantomoApp& a, bool picked) { a.runUndoOrRedo(false, picked); }},
        {CmdRedo, TurnPhase::MotionMakingStart, kEvery, 0,
         [](PantomoApp& a, bool picked) { a.runUndoOrRedo(true, picked); }},
        {CmdCopy, TurnPhase::AfterKeyframeButtons, kEvery, 0,
         [](PantomoApp& a, bool picked) { a.copyPose(picked); }},
        {CmdPaste, TurnPhase::AfterKeyframeButtons, kEvery, 0,
         [](PantomoApp& a, bool picked) { a.pastePose(picked); }},

        {CmdViewPoint, TurnPhase::AfterModeBlock, kPicked, 0, [](PantomoApp& a, bool) { a.runViewPoint(); }},

        {CmdSnap, kAfter, kPicked, 0, [](PantomoApp& a, bool) { a.snap(); }},
        {CmdNewScene, kAfter, kPicked, 0, [](PantomoApp& a, bool) { a.newScene(); }},
        // The parent lock is read here in every turn (which also sets the pose widgets' states).
        {CmdMotionClear, kAfter, kEvery, 0,
         [](PantomoApp& a, bool picked) {
             // Read before testing picked, so the edge is consumed every turn whether or not the
             // command was picked.
             const EdgeState lock = a.panel->lockEdge();
             if (picked)
                 a.clearMotionCommand(lock);
         }},
        {CmdSlotInit, kAfter, kPicked, 0, [](PantomoApp& a, bool) { a.initSlot(); }},
        // The panel's "キー選択解除" button.
        {0, kAfter, kEvery, 0, [](PantomoApp& a, bool) { a.runKeyDeselectButton(); }},
        {CmdLightDiffuse, kAfter, kPicked, kLightGroup,
         [](PantomoApp& a, bool) { a.editLightMaterial(CmdLightDiffuse); }},
        {CmdLightAmbient, kAfter, kPicked, kLightGroup,
         [](PantomoApp& a, bool) { a.editLightMaterial(CmdLightAmbient); }},
        {CmdLightEmission, kAfter, kPicked, kLightGroup,
         [](PantomoApp& a, bool) { a.editLightMaterial(CmdLightEmission); }},
        {CmdLightSpecular, kAfter, kPicked, kLightGroup,
         [](PantomoApp& a, bool) { a.editLightMaterial(CmdLightSpecular); }},
        {CmdLightShininess, kAfter, kPicked, kLightGroup,
         [](PantomoApp& a, bool) { a.editLightMaterial(CmdLightShininess); }},
        {CmdCapture, kAfter, kPicked, 0, [](PantomoApp& a, bool) { a.capture(); }},
    };
    return table;
}

// Entries of other phases are skipped, so each call runs only the handlers of one point of the
// turn, in table order.
void PantomoApp::runCommands(TurnPhase phase)
{
    // Group of the last entry picked in this walk; group 0 entries are never skipped by it.
    int groupDone = 0;
    for (const TurnCommand& entry : commandTable()) {
        if (entry.phase != phase || (entry.group != 0 && entry.group == groupDone))
            continue;
        // Entries with command 0 never call takeCommand, so picked stays false and they run only
        // as EveryWalk; a take empties the pending command.
        const bool picked = entry.command != 0 && panel->takeCommand(entry.command);
        if (!picked && entry.run == CommandRun::WhenPicked)
            continue;
        // Only a pick sets it, so an EveryWalk entry run without a pick blocks nothing; a picked
        // group-0 entry sets it back to 0.
        if (picked)
            groupDone = entry.group;
        entry.handler(*this, picked);
    }
}

// Only a yes answer sets exitRequested; the loop acts on it later.
void PantomoApp::askExit()
{
    if (appSeams().ask("終了してもよろしいですか？"))
        loop.exitRequested = true;
}

void PantomoApp::runKeyDeselectButton()
{
    // Acts only on the turn the button's edge turns on, not while it stays on.
    if (panel->keyDeselectEdge() != EdgeTurnsOn)
        return;
    panel->keyframeBrowser->deselect();
    selection.keyframe = -1;
    // Flags the keyframe list for a rebuild after the selection was cleared.
    selection.keyframeListReset = true;
}
