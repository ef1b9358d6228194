// The view toggles, playback, View Point, Undo and Redo with auto-repeat, the
// keyframe buttons and pose Copy and Paste of the main loop's turn.
#include "pantomo_app.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>

#include "app_seams.h"
#include "text_format.h"
#include "zv_platform_time.h"

namespace {

const char* const kPlayingText = "モーション再生中です。";
const char* const kMotionModeShortText = "モーション作成モードです。";
const char* const kSelectObjectText = "オブジェクトを選択してください。";
const char* const kSelectKeyframeText = "キーフレームを選択してください。";
const char* const kLengthText = "キーフレームの所要時間は、最低でも 1 フレーム必要です。";
// Frame sums stay well inside int: a motion is at most kMaxMotionFrames long.
const char* const kTooLongText = "モーションの長さは最大 10000000 フレームです。";
const char* const kFarPasteText = "そのポーズでは関節や形が扱える値の範囲を超えるため、ペーストできません。";
const char* const kFarUndoText = "関節や形が扱える値の範囲を超えるため、アンドゥできません。";
const char* const kFarRedoText = "関節や形が扱える値の範囲を超えるため、リドゥできません。";
const char* const kKeyDoneTexts[3] = {"キーフレームを追加しました。", "キーフレームを変更しました。",
                                      "キーフレームを削除しました。"};

zv_Vector scaleOf(const zv_Model* m)
{
    return zv_Vector(m->getScale(0), m->getScale(1), m->getScale(2));
}

} // namespace

// Turns a held trigger into repeated firings. A press fires at once; after more than 500 ticks of
// now the gate re-arms, and afterwards it re-arms every 25 ticks. Each re-arm fires on the
// following call, which restarts the clock. Releasing re-arms at once, so each new press fires.
// Unsigned subtraction keeps passed right when the clock wraps.
bool RepeatGate::step(bool triggered, uint32_t now)
{
    // The first call sets time, so the first wait is not measured from zero.
    if (!started) {
        started = true;
        time = now;
    }
    if (!triggered) {
        repeating = false;
        ready = true;
        return false;
    }
    if (ready) {
        ready = false;
        time = now;
        return true;
    }
    const uint32_t passed = now - time;
    if (!repeating) {
        if (passed > 500) {
            repeating = true;
            ready = true;
        }
    } else if (passed > 25) {
        ready = true;
    }
    return false;
}

void PantomoApp::runViewToggles()
{
    // Turning wireframe on turns textured display off for every slot before kCameraSlot, and
    // turning it off does the reverse.
    const EdgeState wire = panel->wireToggleEdge();
    if (wire == EdgeTurnsOn || wire == EdgeTurnsOff) {
        for (int i = 0; i < kCameraSlot; ++i)
            slots[i].setTexturedDisplay(wire == EdgeTurnsOff);
    }

    const EdgeState joints = panel->jointToggleEdge();
    // Hiding joints removes the link model and each joint model of each slot; showing them adds
    // the link model back, and each slot adds itself to the scene.
    if (joints == EdgeTurnsOff) {
        scene.removeModel(&jointLinkModel);
        for (CharacterSlot& s : slots) {
            for (int i = 0; i < s.getObjectCount(); ++i)
                scene.removeModel(s.getJointModel(i));
        }
    } else if (joints == EdgeTurnsOn) {
        scene.addModel(&jointLinkModel);
        for (CharacterSlot& s : slots)
            s.addToScene(&scene);
    }

    const EdgeState axes = panel->axisToggleEdge();
    for (zv_Model& axis : axisModels) {
        if (axes == EdgeTurnsOn)
            scene.addModel(&axis);
        else if (axes == EdgeTurnsOff)
            scene.removeModel(&axis);
    }

    const EdgeState grid = panel->gridToggleEdge();
    if (grid == EdgeTurnsOn)
        scene.addModel(&gridModel);
    else if (grid == EdgeTurnsOff)
        scene.removeModel(&gridModel);

    const EdgeState ring = panel->ringToggleEdge();
    if (ring == EdgeTurnsOff)
        gizmo.removeFromScene(&scene);
    else if (ring == EdgeTurnsOn)
        loop.gizmoRefresh = true;

    // The refresh re-adds the gizmo and the current slot's models. It is skipped while playing,
    // and in joint-position mode the gizmo is left out while object 0 is selected.
    if (!loop.gizmoRefresh)
        return;
    const int mode = slotInfos[selection.currentSlot].mode;
    if (mode != ModePlaying) {
        if (mode == ModeMotionMaking || selection.object != 0)
            gizmo.addToScene(&scene);
        CharacterSlot& s = slots[selection.currentSlot];
        if (!panel->toggles.jointMarkers) {
            // Entered again, the bodies are drawn after the gizmo.
            for (int i = 0; i < s.getObjectCount(); ++i)
                scene.addModel(s.getBodyModel(i));
        } else {
            s.addToScene(&scene);
        }
    }
    loop.gizmoRefresh = false;
}

void PantomoApp::startPlayback()
{
    slotInfos[selection.currentSlot].mode = ModePlaying;
    gizmo.removeFromScene(&scene);
    panel->setStatus(kPlayingText);
    panel->setPlayLabel(false);
    // The slider's range follows the current slot's motion, and every slot is then posed at the
    // same slider frame.
    panel->setFrameRange(slots[selection.currentSlot].updateLastFrame());
    const int frame = panel->sliderFrame();
    // Every slot counts as running until runPlayback finds that its motion has ended.
    playback.slotRunning.fill(true);
    for (CharacterSlot& s : slots) {
        s.updateLastFrame();
        s.setCurrentFrame(frame);
        // A motion that ends before the frame stands at its end.
        s.applyFrame(s.getCurrentFrame());
    }
}

void PantomoApp::runPlayback()
{
    const bool looping = panel->isLoop();
    const bool playing = panel->playButton->value() != 0;
    CharacterSlot& current = slots[selection.currentSlot];
    const bool stepped = current.advanceFrame();

    // Playback stops when the current motion steps past its end without looping, or when the play
    // button was released.
    if ((!stepped && !looping) || !playing) {
        // Only a motion that ran out resets the slider to 0; a released button leaves the slider
        // at the frame reached.
        if (panel->playButton->value()) {
            // The motion ran out.
            panel->frameSlider->value(0.0);
            panel->playButton->value(0);
        }
        slotInfos[selection.currentSlot].mode = ModeMotionMaking;
        playback.slotRunning.fill(true);
        // Playback posed the slots at its own frames: back to the frame the slider shows.
        fitFrameSlider(true);
        if (panel->toggles.ring)
            loop.gizmoRefresh = true;
        panel->setStatus(kMotionModeShortText);
        return;
    }

    const int frame = current.getCurrentFrame();
    // The other slots follow the current slot's frame, and each running flag records whether that
    // slot's own motion still had that frame.
    for (int j = 0; j < kSlotCount; ++j) {
        playback.slotRunning[j] = true;
        if (j == selection.currentSlot)
            continue;
        CharacterSlot& s = slots[j];
        s.setCurrentFrame(frame);
        playback.slotRunning[j] = s.advanceFrame();
        // A step past the end poses nothing: an ended motion holds its last pose.
        if (!playback.slotRunning[j])
            s.applyFrame(s.getLastFrame());
    }
    // The slider holds frames in hundredths: frame 250 shows as 2.5.
    panel->frameSlider->value(frame / 100.0);
    timeline.setCurrentFrame(frame);
    if (zv_Model* joint = selectedJoint())
        panel->setScale(scaleOf(joint));
}

void PantomoApp::runViewPoint()
{
    // Without a selected object the view is left as it is.
    if (zv_Model* joint = selectedJoint()) {
        zv_HVector at = joint->getWorldPosition();
        viewController.lookAt(zv_Vector(at.x, at.y, at.z));
    }
}

void PantomoApp::refreshAfterMotionEdit()
{
    CharacterSlot& s = slots[selection.currentSlot];
    if (selection.object >= 0)
        fillKeyframeBrowser(panel->keyframeBrowser, s.getTrack(selection.object));
    // The keyframe selection is dropped and the list flagged for reset. fitFrameSlider then
    // reposes the slots only if the slider frame differs from the last posed frame.
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    fitFrameSlider();
}

void PantomoApp::runUndoOrRedo(bool redo, bool picked)
{
    CharacterSlot& s = slots[selection.currentSlot];
    // A menu pick or Ctrl+Z (Ctrl+Y for redo) triggers the step. Each direction has its own
    // RepeatGate, so a held key steps repeatedly.
    const bool triggered =
        picked || (panel->isCtrlDown() && appSeams().charKey(view.get(), redo ? 'y' : 'z', false));
    if (!(redo ? edits.redo : edits.undo).step(triggered, zv_TimeMs()))
        return;
    const bool stepped = redo ? s.redo() : s.undo();
    // A pose the frames have moved on from since may not go with the keyframes taken back:
    // such a step is not taken.
    if (stepped && !s.canHold()) {
        // The opposite step takes the refused one back, leaving the slot as it was before the key.
        if (redo)
            s.undo();
        else
            s.redo();
        panel->refuse(redo ? kFarRedoText : kFarUndoText);
        return;
    }
    panel->setStatus(redo ? "リドゥしました。" : "アンドゥしました。");
    showSlotTitle();
    refreshAfterMotionEdit();
    // The step is not tied to the selected object, so every row is rebuilt.
    for (int i = 0; i < s.getObjectCount(); ++i)
        s.fillTimelineRow(&timeline, i);
    timeline.update(false);
    showSelectedValues();
}

bool PantomoApp::runKeyframeButtons()
{
    CharacterSlot& s = slots[selection.currentSlot];
    // Buttons 0, 1 and 2 add, change and delete a keyframe, matching kKeyDoneTexts. Only the first
    // button turned on is handled, and true means a button was handled, refused ones included.
    for (int button = 0; button < 3; ++button) {
        if (panel->keyButtonEdge(button) != EdgeTurnsOn)
            continue;
        if (selection.object < 0) {
            panel->refuse(kSelectObjectText);
            return true;
        }
        // Change and delete need a selected keyframe; add may go without one.
        if (button > 0 && selection.keyframe < 0) {
            panel->refuse(kSelectKeyframeText);
            return true;
        }
        const int length = panel->frameCount();
        if (button < 2 && length < 1) {
            panel->refuse(kLengthText);
            return true;
        }
        // Written as a subtraction so the sum is never formed. With a limit of 100 and a motion of
        // 90 frames, lengths above 10 are refused. Delete skips both length checks.
        if (button < 2 && length > kMaxMotionFrames - s.updateLastFrame()) {
            panel->refuse(kTooLongText);
            return true;
        }
        const int type = panel->interpolationType();
        const bool global = panel->isGlobalEdit();
        // A keyframe holds a pose the far limit already bounds: it is always taken.
        bool everyRow = global;
        if (button == 0) {
            // A global add with no keyframe selected appends a keyframe of the given length to
            // every object at the end of the motion, filling each row as it goes.
            if (global && selection.keyframe < 0) {
                const int end = s.updateLastFrame();
                for (int i = 0; i < s.getObjectCount(); ++i) {
                    s.insertKeyframe(i, end);
                    s.setKeyframe(i, length, type, -1, false);
                    s.fillTimelineRow(&timeline, i);
                }
                // The rows are already filled, so neither branch below refills them.
                everyRow = false;
            } else {
                s.setKeyframe(selection.object, length, type, selection.keyframe, global);
            }
        } else if (button == 1) {
            s.changeKeyframe(selection.object, length, type, selection.keyframe, global);
        } else {
            s.deleteKeyframe(selection.object, selection.keyframe, global);
        }
        if (everyRow) {
            for (int i = 0; i < s.getObjectCount(); ++i)
                s.fillTimelineRow(&timeline, i);
        } else if (!(button == 0 && global && selection.keyframe < 0)) {
            s.fillTimelineRow(&timeline, selection.object);
        }

        endEdit();
        const int object = selection.object;
        refreshAfterMotionEdit();
        if (button == 0)
            s.fillTimelineRow(&timeline, object);
        timeline.update(false);
        panel->setStatus(kKeyDoneTexts[button]);
        if (button < 2)
            panel->setPlayLabel(false);
        return true;
    }
    return false;
}

void PantomoApp::copyPose(bool picked)
{
    if (!picked && !(panel->isCtrlDown() && appSeams().charKey(view.get(), 'c', false)))
        return;
    const CharacterSlot& s = slots[selection.currentSlot];
    // The clipboard is replaced, holding one orientation, position and scale per object in object
    // order.
    edits.clipboard = PoseClipboard();
    for (int i = 0; i < s.getObjectCount(); ++i) {
        const zv_Model* joint = s.getJointModel(i);
        edits.clipboard.orientations.push_back(joint->getAngle());
        edits.clipboard.positions.push_back(joint->getPosition());
        edits.clipboard.scales.push_back(scaleOf(joint));
    }
    panel->setStatus("現在のポーズをコピーしました。");
    panel->setPlayLabel(false);
}

void PantomoApp::pastePose(bool picked)
{
    if (!picked && !(panel->isCtrlDown() && appSeams().charKey(view.get(), 'v', false)))
        return;
    CharacterSlot& s = slots[selection.currentSlot];
    const int copied = static_cast<int>(edits.clipboard.orientations.size());
    if (copied == 0) {
        panel->refuse("ポーズがコピーされていません。");
        return;
    }
    // A clipboard from a character with another joint count pastes only the objects both share by
    // index: 12 copied onto 10 pastes objects 0 to 9.
    const int count = std::min(copied, s.getObjectCount());
    int first = 0;
    // The question lets object 0 keep its pose.
    if (count > 0 && appSeams().ask("<base>以外のポーズだけをペーストしますか？"))
        first = 1;
    std::vector<CharacterSlot::JointPlacement> pasted;
    for (int i = first; i < count; ++i)
        pasted.push_back({i, edits.clipboard.positions[static_cast<size_t>(i)],
                          edits.clipboard.scales[static_cast<size_t>(i)]});
    // Positions and scales are checked for every pasted joint before any joint changes, so a
    // refused paste changes nothing.
    if (!s.canHoldJoints(pasted)) {
        panel->refuse(kFarPasteText);
        return;
    }
    for (int i = first; i < count; ++i) {
        zv_Model* joint = s.getJointModel(i);
        const zv_Angle oldAngle = joint->getAngle();
        const zv_Vector oldPosition = joint->getPosition();
        const zv_Vector oldScale = scaleOf(joint);
        const zv_Vector& scale = edits.clipboard.scales[static_cast<size_t>(i)];
        joint->glAngle(edits.clipboard.orientations[static_cast<size_t>(i)]);
        joint->glMoveTo(edits.clipboard.positions[static_cast<size_t>(i)]);
        joint->setScale(scale.x, scale.y, scale.z);
        // Each joint is recorded with its old values as an undo step.
        s.recordPoseEdit(i, oldAngle, oldPosition, oldScale);
    }
    endEdit();
    showSelectedValues();
    // The status differs when the clipboard's joint count is not the character's.
    if (copied == s.getObjectCount())
        panel->setStatus(
            "ポーズをペーストしました。キーフレームへの反映はしていませんので注意してください。");
    else
        panel->setStatus("関節数の異なるポーズをペーストしました。整合性を確認してください。");
    panel->setPlayLabel(false);
}
