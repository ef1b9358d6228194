// The blocks of the main loop's turn for the current slot's mode: joint
// position (joints placed, parents chosen; nothing recorded) and motion
// making (joints posed with the sliders, the gizmo, Ctrl with the mouse or the
// cursor keys, typed values and the frame slider; each finished edit one undo
// step), and the timeline's step.
#include "pantomo_app.h"

#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Roller.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>
#include <cstdio>

#include "app_seams.h"
#include "display_text.h"
#include "text_format.h"
#include "zv_geometry.h"
#include "zv_matrix.h"

namespace {

const double kPi = 3.14159265358979323846;

const char* const kMotionModeText =
    "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでオブジェクトが移動できます。";
const char* const kPlaceJointsText =
    "各オブジェクトの関節位置を指定します。各関節のマーカーを配置してください。";
const char* const kPoseEditingText =
    "ポーズを編集中です。キー登録前に再生処理を行うと情報が失われますので注意してください。";
const char* const kParentRefusedText =
    "そのオブジェクトは親に指定できません。自分自身やその子孫を親にすることはできません。";
const char* const kTypedPlaceTooFarText =
    "その位置は親の座標系で扱える値の範囲を超えるため、移動できません。";
const char* const kFarPlaceText = "その位置では関節や形が扱える値の範囲を超えるため、移動できません。";
const char* const kFarScaleText = "その大きさでは関節や形が扱える値の範囲を超えるため、変更できません。";
const char* const kFarTurnText = "その向きでは関節や形が扱える値の範囲を超えるため、回転できません。";
const char* const kFarLinkText = "そのポーズでは関節や形が扱える値の範囲を超えるため、ロックできません。";

zv_Vector point(const zv_HVector& h)
{
    return zv_Vector(h.x, h.y, h.z);
}

// M x p for a point.
zv_Vector transformPoint(const zv_Matrix& m, const zv_Vector& p)
{
    return point(m * zv_HVector(p, 1.0));
}

// The world matrix of the joint's parent; the identity without one.
zv_Matrix parentMatrix(const zv_Model* joint)
{
    return joint->getParent() ? joint->getParent()->getWorldMatrix() : zv_Matrix();
}

double wrapAngle(double v)
{
    if (v > kPi)
        return v - 2.0 * kPi;
    if (v < -kPi)
        return v + 2.0 * kPi;
    return v;
}

zv_Vector scaleOf(const zv_Model* m)
{
    return zv_Vector(m->getScale(0), m->getScale(1), m->getScale(2));
}

// Moves the object's joint to a place of its own coordinates when the slot can hold it there;
// otherwise the joint stays, and the status line says why.
bool moveWithinLimit(CharacterSlot& s, int object, const zv_Vector& place, ControlPanel& panel)
{
    zv_Model* joint = s.getJointModel(object);
    if (!joint || !isFiniteTriple(place.x, place.y, place.z) ||
        !s.canHoldJointAt(object, place, scaleOf(joint))) {
        panel.refuse(kFarPlaceText);
        return false;
    }
    return joint->glMoveTo(place);
}

} // namespace

zv_Model* PantomoApp::selectedJoint()
{
    return selection.object >= 0 ? slots[selection.currentSlot].getJointModel(selection.object) : nullptr;
}

zv_Vector PantomoApp::viewCameraSideStep()
{
    zv_Vector before = viewCamera.getPosition();
    viewCamera.loTranslate(0.1, 0.0, 0.0);
    zv_Vector step = viewCamera.getPosition() - before;
    viewCamera.glMoveTo(before);
    return step;
}

void PantomoApp::runJointPositionMode()
{
    CharacterSlot& s = slots[selection.currentSlot];
    zv_Model* joint = selection.object > 0 ? s.getJointModel(selection.object) : nullptr;
    AppSeams& in = appSeams();
    zv_Window* v = view.get();

    if (joint) {
        if (panel->isCtrlDown()) {
            if (!in.mouseButton(v, 2, false) && !in.mouseButton(v, 1, false) && in.mouseButton(v, 0, true)) {
                if (panel->parentSetEdge() == EdgeStaysOff) {
                    zv_Vector p = joint->getPosition();
                    zv_Plane plane;
                    zv_Vector hit(0.0, 0.0, 0.0);
                    if (plane.setPointAndNormal(p, viewCamera.getPosition() - p))
                        view->screenToPlane(picking.mouseX, picking.mouseY, plane, &hit);
                    if (moveWithinLimit(s, selection.object, hit, *panel))
                        clearRefusal();
                } else if (picking.hoveredObject >= 0 && picking.hoveredObject < s.getObjectCount()) {
                    // (A hover left from a larger character names nothing here.)
                    // A parent among the joint itself or its descendants would close a cycle.
                    std::map<int, int> table = s.getParentTable();
                    table[selection.object] = picking.hoveredObject;
                    if (!CharacterSlot::isParentTableSound(table, s.getObjectCount())) {
                        panel->refuse(kParentRefusedText);
                    } else if (!s.setParentOf(selection.object, picking.hoveredObject)) {
                        panel->refuse(kParentRefusedText);
                    } else {
                        const std::string name =
                            displayText(s.getObjectNames()[static_cast<size_t>(picking.hoveredObject)]);
                        panel->setParentName(name);
                        panel->setStatus(name + " を親に指定しました。");
                    }
                }
            }
            const zv_Vector side = viewCameraSideStep();
            const zv_Vector up = viewCamera.getUpvec() / 10.0;
            // Held together, the steps add up.
            const struct
            {
                int key;
                zv_Vector step;
            } moves[] = {
                {zv_KeyLeft, side * -1.0}, {zv_KeyRight, side}, {zv_KeyUp, up}, {zv_KeyDown, up * -1.0}};
            for (const auto& move : moves) {
                if (in.specialKey(v, move.key, false) &&
                    moveWithinLimit(s, selection.object, joint->getPosition() + move.step, *panel))
                    clearRefusal();
            }
        }
        if (panel->moveRequested() && moveWithinLimit(s, selection.object, panel->readPosition(), *panel))
            clearRefusal();
        if (panel->toggles.ring) {
            gizmo.update(false);
            zv_Vector d = gizmo.getTranslationStep();
            if (!d.isZero() && moveWithinLimit(s, selection.object, joint->getPosition() + d, *panel))
                clearRefusal();
        }
        gizmo.placeAt(joint->getPosition());
    }

    if (panel->lockEdge() == EdgeTurnsOn) {
        if (!linkCurrentSlot())
            return;
        // The motion's pose at the slider's frame, as a move of the slider shows it.
        s.applyFrame(panel->sliderFrame());
        showSelectedValues();
        panel->setStatus(kMotionModeText);
        slotInfos[selection.currentSlot].mode = ModeMotionMaking;
        if (panel->toggles.ring)
            loop.gizmoRefresh = true;
        s.setRecordHistory(true);
    }
}

void PantomoApp::runMotionMakingMode()
{
    const MotionTurn t{slots[selection.currentSlot], selectedJoint(), panel->isLocal(),
                       appSeams().mouseButton(view.get(), 0, false)};
    runCommands(TurnPhase::MotionMakingStart);
    groupPoseEdits(t);
    if (panel->toggles.ring)
        gizmo.update(t.local);
    followReferenceFrame(t);
    turnSlidersByRing();
    turnJointBySliders(t);
    reproduceSliderFrame(t);
    settleSliders(t);
    moveJointByGizmo(t);
    moveJointWithCtrl(t);
    moveJointToTypedPosition(t);
    scaleJoint(t);
    recordEditWithoutHeldInput(t);
    // Both in the turn they are asked for: a Ctrl+C or Ctrl+V released before the next
    // turn would be lost.
    runKeyframeButtons();
    runCommands(TurnPhase::AfterKeyframeButtons);
    if (panel->playButton->value())
        startPlayback();
    leaveMotionMakingOnUnlock(t);
}

void PantomoApp::groupPoseEdits(const MotionTurn& t)
{
    PoseEditState& e = poseEdit;
    if (!e.started) {
        e.started = true;
        e.lastHead = panel->headSlider->value();
        e.lastPitch = panel->pitchSlider->value();
        e.lastBank = panel->bankSlider->value();
        e.sliderFrame = panel->sliderFrame();
    }

    // One held input, however long, is one undo step.
    if (e.editOpen && (e.editSlot != selection.currentSlot || e.editObject != selection.object)) {
        // The selection moved on while the input stayed held: what was done
        // so far belongs to the joint the edit began on. An edit of another
        // slot is dropped (that slot may have been cleared or reloaded since).
        if (e.changed && e.editSlot == selection.currentSlot) {
            t.slot.recordPoseEdit(e.editObject, e.startAngle, e.startPosition, e.startScale);
            endEdit();
        }
        e.changed = false;
        e.editOpen = false;
    }
    zv_Model* joint = t.joint;
    if (!joint)
        return;
    AppSeams& in = appSeams();
    zv_Window* v = view.get();
    const bool held = t.leftDown || in.specialKey(v, zv_KeyDown, false) ||
                      in.specialKey(v, zv_KeyUp, false) || in.specialKey(v, zv_KeyRight, false) ||
                      in.specialKey(v, zv_KeyLeft, false);
    if (held && !e.editOpen) {
        e.startAngle = joint->getAngle();
        e.startPosition = joint->getPosition();
        e.startScale = scaleOf(joint);
        e.editSlot = selection.currentSlot;
        e.editObject = selection.object;
        e.editOpen = true;
    } else if (!held) {
        if (e.editOpen && e.changed) {
            t.slot.recordPoseEdit(selection.object, e.startAngle, e.startPosition, e.startScale);
            endEdit();
        }
        e.changed = false;
        e.editOpen = false;
        // A value typed into a prompt changes the joint later in this turn, with no
        // input held: it is recorded from this pose at the end of the block.
        e.startAngle = joint->getAngle();
        e.startPosition = joint->getPosition();
        e.startScale = scaleOf(joint);
    }
}

void PantomoApp::followReferenceFrame(const MotionTurn& t)
{
    // The axes of local turns follow the joint during a drag, and stand at its pose between
    // drags, so a typed angle turns the selected joint about its own axes.
    PoseEditState& e = poseEdit;
    if (t.joint && (!t.leftDown || e.leftWasDown)) {
        e.refUp = t.joint->getUpvec();
        e.refDirection = t.joint->getVec();
        e.refSide = e.refUp ^ e.refDirection;
        e.refPosition = t.joint->getPosition();
    }
    e.leftWasDown = t.leftDown;
}

void PantomoApp::turnSlidersByRing()
{
    const zv_Angle ring = gizmo.getRotationStep();
    if (std::fabs(ring.h) > 1e-8)
        panel->setHeading(wrapAngle(panel->headSlider->value() + ring.h));
    if (std::fabs(ring.p) > 1e-8)
        panel->setPitch(wrapAngle(panel->pitchSlider->value() + ring.p));
    if (std::fabs(ring.b) > 1e-8)
        panel->setBank(wrapAngle(panel->bankSlider->value() + ring.b));
}

void PantomoApp::turnJointBySliders(const MotionTurn& t)
{
    PoseEditState& e = poseEdit;
    zv_Model* joint = t.joint;
    const double h = panel->readHeading(), p = panel->readPitch(), b = panel->readBank();
    // A typed angle went through, even one the slider had already.
    if (panel->takeTypedValue() && joint)
        clearRefusal();
    const double change = std::fabs(p - e.lastPitch) + std::fabs(h - e.lastHead) + std::fabs(b - e.lastBank);
    if (!(change > 1e-8) || appSeams().mouseButton(view.get(), 2, false) || selection.changed || !joint)
        return;
    const zv_Angle angleBefore = joint->getAngle();
    const zv_Vector placeBefore = joint->getPosition();
    if (t.local) {
        joint->glRotateWithVec(e.refPosition, pointAlong(e.refPosition, e.refUp), e.lastHead - h);
        joint->glRotateWithVec(e.refPosition, pointAlong(e.refPosition, e.refSide), e.lastPitch - p);
        joint->glRotateWithVec(e.refPosition, pointAlong(e.refPosition, e.refDirection), b - e.lastBank);
    } else {
        const zv_Matrix inverse = parentMatrix(joint).getInverse();
        const zv_Vector at = joint->getPosition();
        // The world axis through the joint, in the parent's coordinates.
        auto axisPoint = [&](const zv_Vector& axis) {
            return pointAlong(at, point(inverse * zv_HVector(axis, 0.0)));
        };
        joint->glRotateWithVec(at, axisPoint(zv_Vector(0, 1, 0)), e.lastHead - h);
        joint->glRotateWithVec(at, axisPoint(zv_Vector(1, 0, 0)), p - e.lastPitch);
        joint->glRotateWithVec(at, axisPoint(zv_Vector(0, 0, 1)), e.lastBank - b);
    }
    // A turn keeps the joint in place about its own axes; about axes left from a place it has
    // since left, it swings the joint round them, and may swing it beyond the far limit.
    if (!t.slot.canHold()) {
        joint->glAngle(angleBefore);
        joint->glMoveTo(placeBefore);
        panel->refuse(kFarTurnText);
        return;
    }
    panel->setStatus(kPoseEditingText);
    panel->setPlayLabel(true);
    e.changed = true;
}

void PantomoApp::poseAtFrame(int frame)
{
    poseEdit.sliderFrame = frame;
    for (CharacterSlot& slot : slots)
        slot.applyFrame(frame);
    timeline.setCurrentFrame(frame);
    if (zv_Model* joint = selectedJoint()) {
        panel->showPosition(point(joint->getWorldPosition()));
        panel->setScale(scaleOf(joint));
    }
}

bool PantomoApp::fitFrameSlider(bool repose)
{
    CharacterSlot& s = slots[selection.currentSlot];
    panel->setFrameRange(s.updateLastFrame());
    // The slider poses the slots in motion-making mode only.
    if (slotInfos[selection.currentSlot].mode != ModeMotionMaking || s.getObjectCount() == 0)
        return false;
    const int frame = panel->sliderFrame();
    if (!repose && frame == poseEdit.sliderFrame)
        return false;
    poseAtFrame(frame);
    panel->reframeStatus(frame);
    return true;
}

void PantomoApp::reproduceSliderFrame(const MotionTurn& t)
{
    const int f = panel->sliderFrame();
    if (f == poseEdit.sliderFrame)
        return;
    poseAtFrame(f);
    if (zv_Model* joint = t.joint) {
        if (t.local) {
            zv_Angle a = joint->getAngle();
            panel->setHeading(a.h);
            panel->setPitch(a.p);
            panel->setBank(a.b);
            gizmo.setOrientation(joint->getWorldAngle());
        } else {
            panel->setHeading(0.0);
            panel->setPitch(0.0);
            panel->setBank(0.0);
        }
    }
    panel->showFrameStatus(f);
    panel->setPlayLabel(false);
}

void PantomoApp::settleSliders(const MotionTurn& t)
{
    // World sliders start each drag from 0, local ones show the joint's own angles.
    PoseEditState& e = poseEdit;
    e.lastHead = panel->headSlider->value();
    e.lastPitch = panel->pitchSlider->value();
    e.lastBank = panel->bankSlider->value();
    if (t.leftDown)
        return;
    if (!t.local) {
        e.lastHead = e.lastPitch = e.lastBank = 0.0;
        panel->setHeading(0.0);
        panel->setPitch(0.0);
        panel->setBank(0.0);
    } else if (zv_Model* joint = t.joint) {
        zv_Angle a = joint->getAngle();
        e.lastHead = a.h;
        e.lastPitch = a.p;
        e.lastBank = a.b;
        panel->setHeading(a.h);
        panel->setPitch(a.p);
        panel->setBank(a.b);
        gizmo.setOrientation(joint->getWorldAngle());
    }
}

void PantomoApp::moveJointByGizmo(const MotionTurn& t)
{
    // Arrow drags move the joint along the gizmo's axes.
    const zv_Vector d = gizmo.getTranslationStep();
    zv_Model* joint = t.joint;
    if (!joint || d.isZero())
        return;
    const zv_Matrix m = parentMatrix(joint);
    const zv_Vector w = point(joint->getWorldPosition());
    zv_Vector target = w + d;
    if (t.local) {
        zv_OrthoMatrix r;
        r.makeAngleRotation(joint->getAngle());
        target = w + point(r * zv_HVector(d, 0.0));
    }
    if (moveWithinLimit(t.slot, selection.object, transformPoint(m.getInverse(), target), *panel)) {
        poseEdit.changed = true;
        clearRefusal();
    }
}

void PantomoApp::moveJointWithCtrl(const MotionTurn& t)
{
    // The mouse moves the joint onto the floor, the cursor keys in the view's plane.
    zv_Model* joint = t.joint;
    if (!panel->isCtrlDown() || !joint)
        return;
    AppSeams& in = appSeams();
    zv_Window* v = view.get();
    const zv_Matrix inverse = parentMatrix(joint).getInverse();
    const zv_Vector w = point(joint->getWorldPosition());
    if (!in.mouseButton(v, 2, false) && !in.mouseButton(v, 1, false) && in.mouseButton(v, 0, true)) {
        zv_Plane floor;
        zv_Vector hit(0.0, 0.0, 0.0);
        floor.setPointAndNormal(zv_Vector(0, 0, 0), zv_Vector(0, 1, 0));
        view->screenToPlane(picking.mouseX, picking.mouseY, floor, &hit);
        if (moveWithinLimit(t.slot, selection.object, transformPoint(inverse, hit), *panel)) {
            poseEdit.changed = true;
            clearRefusal();
        }
        return;
    }
    const zv_Vector side = viewCameraSideStep();
    const zv_Vector up = viewCamera.getUpvec() * 0.1;
    const struct
    {
        int key;
        zv_Vector step;
    } moves[] = {{zv_KeyLeft, side * -1.0}, {zv_KeyRight, side}, {zv_KeyUp, up}, {zv_KeyDown, up * -1.0}};
    for (const auto& move : moves) {
        if (in.specialKey(v, move.key, false) &&
            moveWithinLimit(t.slot, selection.object, transformPoint(inverse, w + move.step), *panel)) {
            poseEdit.changed = true;
            clearRefusal();
        }
    }
}

void PantomoApp::moveJointToTypedPosition(const MotionTurn& t)
{
    // The fields hold a world position.
    if (panel->moveRequested() && t.joint) {
        const zv_Vector local = transformPoint(parentMatrix(t.joint).getInverse(), panel->readPosition());
        // Under parents scaled far down the place in the parent overflows.
        if (!isFiniteTriple(local.x, local.y, local.z)) {
            panel->refuse(kTypedPlaceTooFarText);
            return;
        }
        if (moveWithinLimit(t.slot, selection.object, local, *panel)) {
            poseEdit.changed = true;
            clearRefusal();
        }
    }
}

void PantomoApp::scaleJoint(const MotionTurn& t)
{
    const zv_Vector scale = panel->readScale();
    // A typed scale went through, even one the slider had already.
    if (panel->takeTypedValue() && t.joint)
        clearRefusal();
    if (!panel->scaleChanged || !t.joint)
        return;
    // A drag step that the slot could not hold is not taken: the sliders show the joint's scale.
    if (!t.slot.canHoldJointAt(selection.object, t.joint->getPosition(), scale)) {
        panel->refuse(kFarScaleText);
        panel->setScale(scaleOf(t.joint));
        return;
    }
    if (t.joint->setScale(scale.x, scale.y, scale.z)) {
        poseEdit.changed = true;
        clearRefusal();
    }
}

void PantomoApp::recordEditWithoutHeldInput(const MotionTurn& t)
{
    // A change without a held input (a typed angle or scale) is an undo step of its own.
    PoseEditState& e = poseEdit;
    if (t.joint && !e.editOpen && e.changed) {
        t.slot.recordPoseEdit(selection.object, e.startAngle, e.startPosition, e.startScale);
        endEdit();
        e.changed = false;
    }
}

bool PantomoApp::linkCurrentSlot(const std::string& note)
{
    if (slots[selection.currentSlot].linkHierarchy())
        return true;
    panel->setLockQuietly(false);
    slotInfos[selection.currentSlot].mode = ModeJointPosition;
    // Placing joints shows the gizmo on joints other than the root.
    gizmo.removeFromScene(&scene);
    if (panel->toggles.ring)
        loop.gizmoRefresh = true;
    panel->refuse(note + kFarLinkText);
    return false;
}

void PantomoApp::leaveMotionMakingOnUnlock(const MotionTurn& t)
{
    if (panel->lockEdge() != EdgeTurnsOff)
        return;
    t.slot.unlinkHierarchy();
    showSelectedValues();
    panel->setStatus(kPlaceJointsText);
    slotInfos[selection.currentSlot].mode = ModeJointPosition;
    gizmo.removeFromScene(&scene);
}

void PantomoApp::stepTimeline()
{
    if (panel->timelineButton->value()) {
        timeline.setZoom(panel->timelineRoller->value());
        timeline.update(true);
        timeline.blinkSelectedKey();
    } else {
        timeline.hide();
    }
}
