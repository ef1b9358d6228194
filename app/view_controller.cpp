/*
 * Turns mouse and key input, read through the application's seams, into moves of the camera model.
 * pan, zoom and orbit each run a drag in two states: the first held turn only records the cursor,
 * later held turns move by the cursor change since the last turn and store the new cursor, and a
 * release clears the flag. They share the cursor fields and the focus: pan carries the focus
 * along, zoom refuses drag steps that come too close to it, and orbit turns about it. Every method
 * except lookAt's focus update returns early without a camera.
 */
#include "view_controller.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <cmath>

#include "app_seams.h"
#include "zv_matrix.h"
#include "zv_model.h"
#include "zv_window.h"

namespace {

const double kPi = 3.14159265358979323846;

} // namespace

zv_Vector pointAlong(const zv_Vector& a, const zv_Vector& d)
{
    const double reach = d.dist();
    // Example: with |a| 50 and |d| 1 the factor is 50, a point 50 units along d; with |a| 0.5 it
    // is 1. A zero d returns a itself.
    return reach > 0.0 ? a + d * std::max(1.0, a.dist() / reach) : a + d;
}

ViewController::ViewController(zv_Window* window, zv_Model* camera) : window(window), camera(camera) {}

bool ViewController::button(int b) const
{
    return appSeams().mouseButton(window, b, insideOnly);
}

void ViewController::readCursor()
{
    appSeams().mousePosition(window, &cursorX, &cursorY, insideOnly);
}

bool ViewController::ctrlDown() const
{
    return appSeams().specialKey(window, zv_KeyControlL, insideOnly) ||
           appSeams().specialKey(window, zv_KeyControlR, insideOnly);
}

bool ViewController::shiftDown() const
{
    return appSeams().specialKey(window, zv_KeyShiftL, insideOnly) ||
           appSeams().specialKey(window, zv_KeyShiftR, insideOnly);
}

void ViewController::pan()
{
    if (!camera)
        return;
    // The pan button alone, or the orbit button with Ctrl held.
    bool held = button(panButton) || (button(orbitButton) && ctrlDown());
    if (held && !panning) {
        readCursor();
        lastCursorX = cursorX;
        lastCursorY = cursorY;
        panning = true;
        return;
    }
    if (held && panning) {
        zv_Vector start = camera->getPosition();
        readCursor();
        // Ten pixels of drag make one unit; x is negated, so a 20-pixel drag right moves the
        // camera 2 units along its own -x.
        camera->loTranslate(-(cursorX - lastCursorX) / panDivisor, (cursorY - lastCursorY) / panDivisor, 0.0);
        // The focus moves by the camera's actual displacement, so the orbit centre keeps its place
        // relative to the view.
        focus += camera->getPosition() - start;
        lastCursorX = cursorX;
        lastCursorY = cursorY;
        return;
    }
    panning = false;
}

void ViewController::zoom()
{
    if (!camera)
        return;
    // Saved before the wheel step, so a rejected drag step below also undoes this turn's wheel
    // move.
    zv_Vector start = camera->getPosition();
    bool shift = shiftDown();
    int wheel = appSeams().mouseWheel(window);
    // Five units per wheel step along the camera's own z, with no distance check of its own.
    if (wheel != 0)
        camera->loTranslate(0.0, 0.0, 5.0 * wheel);

    // With the default fields: the zoom button together with the second button, or the zoom button
    // with Shift.
    bool held = (button(zoomButton) && button(zoomSecondButton)) || (button(zoomButton) && shift);
    if (held && !zooming) {
        readCursor();
        lastCursorX = cursorX;
        lastCursorY = cursorY;
        zooming = true;
        return;
    }
    if (held && zooming) {
        readCursor();
        // Vertical and horizontal changes add: a drag 10 pixels down and 10 left moves 2 units
        // along local z.
        camera->loTranslate(0.0, 0.0, ((cursorY - lastCursorY) + (lastCursorX - cursorX)) / panDivisor);
        if ((camera->getPosition() - focus).dist() < minimumDistance)
            camera->glMoveTo(start);
        lastCursorX = cursorX;
        lastCursorY = cursorY;
        return;
    }
    zooming = false;
}

void ViewController::orbit(bool aroundSelf)
{
    if (!camera)
        return;
    bool held = button(orbitButton);
    if (held && !orbiting) {
        readCursor();
        lastCursorX = cursorX;
        lastCursorY = cursorY;
        orbiting = true;
        return;
    }
    if (held && orbiting) {
        readCursor();
        zv_Vector q = aroundSelf ? camera->getPosition() : focus;
        // Horizontal motion drives this turn and vertical motion the next, each divided by 200.
        camera->glRotateWithVec(q, 1, (lastCursorX - cursorX) / rotationDivisor);
        if (aroundSelf)
            q = camera->getPosition();
        // The cross product of view direction and up vector is the horizontal axis across the
        // view; pointAlong turns it into a second point far enough from q.
        zv_Vector side = camera->getVec() ^ camera->getUpvec();
        camera->glRotateWithVec(q, pointAlong(q, side), (lastCursorY - cursorY) / rotationDivisor);
        lastCursorX = cursorX;
        lastCursorY = cursorY;
        return;
    }
    orbiting = false;
}

void ViewController::applyPreset()
{
    if (!camera)
        return;
    // The camera keeps its distance from the parent origin; only its position changes, not where
    // it looks.
    double d = camera->getPosition().dist();
    struct Preset
    {
        char key;
        double heading;
    };
    // Tested in this order; the first held key wins.
    static const Preset presets[] = {{'2', kPi / 2},  {'3', kPi / 4},      {'6', 0.0},  {'9', -kPi / 4},
                                     {'8', -kPi / 2}, {'7', -3 * kPi / 4}, {'4', -kPi}, {'1', 3 * kPi / 4},
                                     {'5', 0.0},      {'0', 3 * kPi / 4}};
    for (const Preset& p : presets) {
        // The digit counts on the main keyboard or the keypad.
        bool held = appSeams().charKey(window, p.key, insideOnly) || appSeams().keyHeld(FL_KP + p.key);
        if (!held)
            continue;
        if (p.key == '5') {
            camera->glMoveTo(0.0, d, 0.0);
        } else if (p.key == '0') {
            zv_Vector v(d * std::cos(p.heading), 0.66 * d, d * std::sin(p.heading));
            if (v.normalize())
                v = v * d;
            camera->glMoveTo(v);
        } else {
            // Example: key '3' with d 10 gives (7.07, 0, 7.07).
            camera->glMoveTo(d * std::cos(p.heading), 0.0, d * std::sin(p.heading));
        }
        return;
    }
}

void ViewController::lookAt(const zv_Vector& point)
{
    // Set before the camera check, so the focus updates even with no camera.
    focus = point;
    if (!camera)
        return;
    zv_Vector world = camera->getWorldPosition();
    zv_Vector diff = world - point;
    // No turn when the camera sits on the point, where the direction would be undefined.
    if (diff.x * diff.x + diff.y * diff.y + diff.z * diff.z < 1e-12)
        return;
    zv_Vector target = point;
    // The point is in world coordinates; with a parent it is brought into the parent's
    // coordinates, where the camera's moves are made.
    if (camera->getParent()) {
        zv_HVector p(point, 1.0);
        zv_HVector local = camera->getParent()->getWorldInvMatrix() * p;
        target.set(local.x, local.y, local.z);
    }
    camera->glFocus(target);
}
