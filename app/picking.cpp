// The picking step of the main loop's turn: the joint under the mouse, the
// selection by click, keys or the object list, the keyframe selection with
// pose reproduction, and what the view shows of them (body transparency,
// joint colours, the lines from each joint to its parent).
#include "pantomo_app.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>

#include "app_seams.h"
#include "display_text.h"
#include "zv_platform_time.h"

namespace {

// Predefined materials of the joint markers.
const int kMarkerMaterial = 8;    // diffuse (0.8, 0.6, 0.0)
const int kHoveredMaterial = 36;  // diffuse (0.4, 0.4, 0.9)
const int kSelectedMaterial = 37; // diffuse (0.7, 0.0, 0.0)

// The size of the square around the mouse that a hover pick looks at.
const int kPickSize = 5;

zv_Vector point(const zv_HVector& h)
{
    return zv_Vector(h.x, h.y, h.z);
}

zv_Vector scaleOf(const zv_Model* m)
{
    return zv_Vector(m->getScale(0), m->getScale(1), m->getScale(2));
}

void setObjectPickable(CharacterSlot& s, int i, bool on)
{
    s.getJointModel(i)->setPickMode(on);
    if (i > 0)
        s.getBodyModel(i)->setPickMode(on);
}

} // namespace

void PantomoApp::hoverPick()
{
    CharacterSlot& s = slots[selection.currentSlot];
    picking.hoveredObject = -2;
    for (int i = 0; i < s.getObjectCount(); ++i) {
        setObjectPickable(s, i, true);
        view->pick(&pickData, kPickSize, picking.mouseX, picking.mouseY);
        ++picking.pickPasses;
        setObjectPickable(s, i, false);
        if (pickData.getSize() == 0)
            continue;
        const zv_Model* first = pickData.getModel(0);
        if (first == s.getJointModel(i)) {
            picking.hoveredObject = i;
            return;
        }
        if (i > 0 && first == s.getBodyModel(i)) {
            picking.hoveredObject = i;
            continue;
        }
        picking.hoveredObject = -1;
        return;
    }
}

void PantomoApp::hoverPickWholeCharacter()
{
    // One selection pass with the whole character pickable gives, for every
    // object, the hits its own pass would give, in the same order: the hit
    // records do not depend on which other models take part. An empty answer
    // may come from an overflowing selection buffer, so the passes of the
    // single objects decide then.
    indexPickOwners();
    CharacterSlot& s = slots[selection.currentSlot];
    const int n = s.getObjectCount();
    for (int i = 0; i < n; ++i)
        setObjectPickable(s, i, true);
    view->pick(&pickData, kPickSize, picking.mouseX, picking.mouseY);
    ++picking.pickPasses;
    for (int i = 0; i < n; ++i)
        setObjectPickable(s, i, false);
    if (pickData.getSize() == 0) {
        picking.hoveredObject = -2;
        if (n > 1)
            hoverPick();
        return;
    }

    // For each object the first record among its joint, its body and the
    // models that are no object's decides.
    std::vector<int> firstJoint(static_cast<size_t>(n), -1), firstBody(static_cast<size_t>(n), -1);
    int firstOther = -1;
    for (int k = 0; k < pickData.getSize(); ++k) {
        const zv_Model* m = pickData.getModel(k);
        auto found = pickOwners.find(m);
        if (found == pickOwners.end()) {
            if (firstOther < 0)
                firstOther = k;
            continue;
        }
        const int object = found->second >> 1;
        std::vector<int>& first = (found->second & 1) ? firstBody : firstJoint;
        if (first[static_cast<size_t>(object)] < 0)
            first[static_cast<size_t>(object)] = k;
    }
    picking.hoveredObject = -2;
    for (int i = 0; i < n; ++i) {
        int best = firstOther;
        int kind = 2; // 0 joint, 1 body, 2 other
        const int j = firstJoint[static_cast<size_t>(i)], b = firstBody[static_cast<size_t>(i)];
        if (j >= 0 && (best < 0 || j < best)) {
            best = j;
            kind = 0;
        }
        if (b >= 0 && (best < 0 || b < best)) {
            best = b;
            kind = 1;
        }
        if (best < 0)
            continue;
        if (kind == 0) {
            picking.hoveredObject = i;
            return;
        }
        if (kind == 1) {
            picking.hoveredObject = i;
            continue;
        }
        picking.hoveredObject = -1;
        return;
    }
}

void PantomoApp::indexPickOwners()
{
    // Joint i maps to 2i, body i (from 1) to 2i + 1.
    pickOwners.clear();
    CharacterSlot& s = slots[selection.currentSlot];
    for (int i = 0; i < s.getObjectCount(); ++i) {
        pickOwners[s.getJointModel(i)] = 2 * i;
        if (i > 0)
            pickOwners[s.getBodyModel(i)] = 2 * i + 1;
    }
}

void PantomoApp::runPickingStep()
{
    AppSeams& in = appSeams();
    zv_Window* v = view.get();
    const bool ctrl = panel->isCtrlDown();
    const bool otherButton = in.mouseButton(v, 1, false) || in.mouseButton(v, 2, false);

    if (panel->toggles.ring) {
        if (zv_Model* joint = selectedJoint())
            gizmo.placeAt(point(joint->getWorldPosition()));
    }
    if (slotInfos[selection.currentSlot].mode != ModePlaying)
        runHoverPick(ctrl, otherButton);
    chooseSelectedObject(ctrl, otherButton);
    if (selection.object != selection.lastObject && selection.object != -1)
        showSelectedObject();
    else
        selection.changed = false;
    if (zv_Model* joint = selectedJoint())
        panel->showPosition(point(joint->getWorldPosition()));
    chooseSelectedKeyframe();
    if (selection.keyframe != selection.lastKeyframe)
        showSelectedKeyframe();
    showSelectionInView();
    updateJointLinkLines();
}

void PantomoApp::runHoverPick(bool ctrl, bool otherButton)
{
    AppSeams& in = appSeams();
    zv_Window* v = view.get();
    in.mousePosition(v, &picking.mouseX, &picking.mouseY, false);
    const bool active = !ctrl || panel->parentSetEdge() == EdgeStaysOn;
    if (!active || otherButton) {
        pickData.clear();
        picking.hoveredObject = -1;
        return;
    }
    // A drag keeps the hover of its start; a resting mouse keeps its hover.
    const bool moved =
        !picking.pickedOnce || picking.mouseX != picking.lastPickX || picking.mouseY != picking.lastPickY;
    if (in.mouseButton(v, 0, false) || !moved)
        return;
    hoverPick();
    picking.pickedOnce = true;
    picking.lastPickX = picking.mouseX;
    picking.lastPickY = picking.mouseY;
}

void PantomoApp::chooseSelectedObject(bool ctrl, bool otherButton)
{
    const int n = slots[selection.currentSlot].getObjectCount();
    AppSeams& in = appSeams();
    zv_Window* v = view.get();
    const bool click = in.mouseButton(v, 0, true) && !loop.leftButtonLastTurn && !otherButton && !ctrl;
    const bool insertDown = in.specialKey(v, zv_KeyInsert, false);
    const bool deleteDown = in.specialKey(v, zv_KeyDelete, false);
    if (click) {
        // A hover left from a larger character (the slot or its model changed
        // while the mouse rested) names no object of this one.
        if (picking.hoveredObject >= n)
            picking.hoveredObject = -1;
        if (picking.hoveredObject >= 0) {
            selection.object = picking.hoveredObject;
            picking.hoveredObject = -1;
        } else if (picking.hoveredObject == -2) {
            selection.object = 0;
            picking.hoveredObject = -1;
        }
    } else if (insertDown && !picking.insertWasDown) {
        selection.object = selection.object - 1 < 0 ? n - 1 : selection.object - 1;
    } else if (deleteDown && !picking.deleteWasDown) {
        selection.object = selection.object + 1 >= n ? 0 : selection.object + 1;
    } else {
        selection.object = panel->objectBrowser->value() - 1;
    }
    picking.insertWasDown = insertDown;
    picking.deleteWasDown = deleteDown;
}

void PantomoApp::showSelectedObject()
{
    CharacterSlot& s = slots[selection.currentSlot];
    panel->objectBrowser->deselect();
    panel->objectBrowser->select(selection.object + 1);
    showSelectedValues();
    panel->setPlayLabel(false);
    selection.changed = true;
    fillKeyframeBrowser(panel->keyframeBrowser, s.getTrack(selection.object));
    timeline.selectRow(selection.object);
    gizmo.removeFromScene(&scene);
    if (panel->toggles.ring)
        loop.gizmoRefresh = true;
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    panel->keyframeBrowser->deselect();
    selection.lastObject = selection.object;
}

void PantomoApp::showSelectedValues()
{
    const CharacterSlot& s = slots[selection.currentSlot];
    zv_Model* joint = selectedJoint();
    if (joint && panel->isLocal()) {
        const zv_Angle a = joint->getAngle();
        panel->setHeading(a.h);
        panel->setPitch(a.p);
        panel->setBank(a.b);
        gizmo.setOrientation(joint->getWorldAngle());
    } else {
        panel->setHeading(0.0);
        panel->setPitch(0.0);
        panel->setBank(0.0);
    }
    std::string parentName;
    if (joint && selection.object > 0) {
        auto found = s.getParentTable().find(selection.object);
        if (found != s.getParentTable().end() && found->second >= 0 && found->second < s.getObjectCount())
            parentName = s.getObjectNames()[static_cast<size_t>(found->second)];
    }
    panel->setParentName(displayText(parentName));
    panel->setScale(joint ? scaleOf(joint) : zv_Vector(1.0, 1.0, 1.0));
    // What the sliders show now is no turn for the next turn of motion-making mode.
    poseEdit.lastHead = panel->headSlider->value();
    poseEdit.lastPitch = panel->pitchSlider->value();
    poseEdit.lastBank = panel->bankSlider->value();
}

void PantomoApp::chooseSelectedKeyframe()
{
    Fl_Browser* keys = panel->keyframeBrowser;
    if (selection.keyframeListReset) {
        selection.keyframe = -1;
        keys->deselect();
        selection.keyframeListReset = false;
        return;
    }
    // The first selected line; none keeps the selection.
    for (int line = 1; line <= keys->size(); ++line) {
        if (keys->selected(line)) {
            selection.keyframe = line - 1;
            return;
        }
    }
}

void PantomoApp::showSelectedKeyframe()
{
    CharacterSlot& s = slots[selection.currentSlot];
    const int n = s.getObjectCount();
    Fl_Browser* keys = panel->keyframeBrowser;
    keys->deselect();
    if (selection.keyframe >= 0)
        keys->select(selection.keyframe + 1);
    if (selection.keyframe >= 0 && selection.object >= 0 && panel->keyPoseCheck->value()) {
        // The keyframe's pose, as one undoable edit of every joint.
        std::vector<zv_Angle> angles;
        std::vector<zv_Vector> positions, scales;
        for (int i = 0; i < n; ++i) {
            const zv_Model* joint = s.getJointModel(i);
            angles.push_back(joint->getAngle());
            positions.push_back(joint->getPosition());
            scales.push_back(scaleOf(joint));
        }
        s.jumpToKeyframe(selection.object, selection.keyframe);
        for (int i = 0; i < n; ++i)
            s.recordPoseEdit(i, angles[static_cast<size_t>(i)], positions[static_cast<size_t>(i)],
                             scales[static_cast<size_t>(i)]);
        endEdit();
        showSelectedValues();
    }
    timeline.selectKey(selection.keyframe);
    selection.lastKeyframe = selection.keyframe;
}

void PantomoApp::showSelectionInView()
{
    CharacterSlot& s = slots[selection.currentSlot];
    const int n = s.getObjectCount();
    const bool shift = panel->isShiftDown();
    const bool placing = slotInfos[selection.currentSlot].mode == ModeJointPosition;
    for (int i = 0; i < n; ++i) {
        double alpha = 1.0;
        if (i == selection.object) {
            // The selected body fades out and in while joints are placed.
            if (placing && !shift)
                alpha = std::fabs(std::cos(static_cast<double>(zv_TimeMs() % 3141) / 1000.0));
        } else if (shift) {
            alpha = 0.1;
        } else if (placing && selection.object != 0) {
            alpha = 0.3;
        }
        s.setBodyAlpha(i, alpha);
        s.getJointModel(i)->setMaterial(
            zv_PredefinedMaterials[i == selection.object ? kSelectedMaterial : kMarkerMaterial]);
    }
    if (picking.hoveredObject >= 0 && picking.hoveredObject < n && selection.currentSlot != kCameraSlot)
        s.getJointModel(picking.hoveredObject)->setMaterial(zv_PredefinedMaterials[kHoveredMaterial]);
}

void PantomoApp::updateJointLinkLines()
{
    CharacterSlot& s = slots[selection.currentSlot];
    const int n = s.getObjectCount();
    const std::map<int, int>& parents = s.getParentTable();
    for (int i = 1; i < n; ++i) {
        const zv_Vector at = point(s.getJointModel(i)->getWorldPosition());
        auto found = parents.find(i);
        zv_Vector to = at;
        if (found != parents.end() && found->second >= 0 && found->second < n)
            to = point(s.getJointModel(found->second)->getWorldPosition());
        jointLinkLines.changeLine(i, at, to);
    }
}
