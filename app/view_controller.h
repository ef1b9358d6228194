#pragma once
// ViewController: turns mouse drags, the wheel and the number keys into moves
// of the camera model through which the 3D view is seen. It keeps a focus
// point that the camera orbits and that a drag zoom may not pass. All moves
// are made on the controlled model's placement in its parent's coordinates;
// input is read through the application's seams on the window, wherever the
// mouse is. The controller does not own the window or the model.

#include "zv_vector.h"

class zv_Model;
class zv_Window;

// A second point on the line through a along d (not zero), far enough from a that the two
// stay apart however far out a lies: a + d where a is near, a + d scaled to about |a| beyond.
zv_Vector pointAlong(const zv_Vector& a, const zv_Vector& d);

class ViewController
{
public:
    ViewController(zv_Window* window, zv_Model* camera);

    // One step each; the main loop calls them once a turn in this order.
    void pan();
    void zoom();
    // aroundSelf: the camera turns about its own position instead of the focus.
    void orbit(bool aroundSelf);
    // One step of the Ctrl+digit presets (called only while Ctrl is held).
    void applyPreset();
    // Makes the point the focus and turns the camera toward it.
    void lookAt(const zv_Vector& point);

    void setCamera(zv_Model* model) { camera = model; }
    void setFocus(const zv_Vector& point) { focus = point; }
    zv_Model* getCamera() const { return camera; }
    const zv_Vector& getFocus() const { return focus; }
    bool isOrbiting() const { return orbiting; }
    bool isZooming() const { return zooming; }
    bool isPanning() const { return panning; }

private:
    bool button(int b) const;
    void readCursor();
    bool ctrlDown() const;
    bool shiftDown() const;

    zv_Window* window;
    zv_Model* camera;
    zv_Vector focus;
    int cursorX = 0, cursorY = 0;
    int lastCursorX = 0, lastCursorY = 0;
    bool orbiting = false, zooming = false, panning = false;
    int orbitButton = 2;
    int zoomSecondButton = 0;
    int zoomButton = 2;
    int panButton = 1;
    bool insideOnly = false;
    double panDivisor = 10.0;
    double rotationDivisor = 200.0;
    double minimumDistance = 1.0;
};
