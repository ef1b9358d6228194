/*
 * Builds the gizmo's models and turns mouse input into joint steps. The constructor makes the ring
 * band, the circle's line loop, the cube and the cones, hangs the rings, circle and arrows under
 * the cube, and sets their colours and axes. Each turn placeAt moves and scales the cube. update
 * then reads the button and the pick data: with the button up it chooses the hovered part, on the
 * first pressed turn it fixes the drag start, and after that each mouse move becomes a rotation or
 * translation step. The highlight is rebuilt from the base colours on every update.
 */
#include "manipulator_gizmo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app_seams.h"
#include "zv_display_list.h"
#include "zv_geometry.h"
#include "zv_matrix.h"
#include "zv_pick_data.h"
#include "zv_window.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kPixelsPerRadian = 80.0;
const double kRingRadius = 8.0;
// The smallest scale a model takes.
const double kSmallestRingScale = 1e-8;

// |v|, with its squares taken at a scale where they cannot overflow.
double lengthOf(const zv_Vector& v)
{
    // Dividing by the largest part first keeps the squares small: for (3e200, 4e200, 0) the scaled
    // (0.75, 1, 0) has length 1.25, and 1.25 times 4e200 gives 5e200.
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    // A largest part of zero, infinity or NaN comes back unscaled.
    if (!(largest > 0.0) || !std::isfinite(largest))
        return largest;
    return (v / largest).dist() * largest;
}

enum Colour
{
    Red,
    Green,
    Blue,
    Cyan,
    Yellow,
    White
};

} // namespace

ManipulatorGizmo::ManipulatorGizmo(zv_Window* window, zv_Model* viewCamera, zv_PickData* pickData)
    : window(window), viewCamera(viewCamera), pickData(pickData), centreShape(1.0, 1.0, 1.0),
      arrowShape(3, 1.0, 1.0), rotationStep(0.0, 0.0, 0.0)
{
    // A band of radius 8 and width 0.5 around the local z axis.
    std::vector<zv_Vector> points(64);
    std::vector<int> faces;
    // Points 0 to 31 run round the top edge at z = 0.25 in steps of pi/16, and points 32 to 63 lie
    // under them at z = -0.25.
    for (int k = 0; k < 32; ++k) {
        double a = k * kPi / 16.0;
        points[k].set(kRingRadius * std::cos(a), kRingRadius * std::sin(a), 0.25);
        points[k + 32].set(kRingRadius * std::cos(a), kRingRadius * std::sin(a), -0.25);
    }
    // Quad k joins top k, bottom k, bottom k+1 and top k+1; the quad after the loop wraps point 31
    // back to point 0.
    for (int k = 0; k < 31; ++k) {
        int quad[4] = {k, k + 32, k + 33, k + 1};
        faces.insert(faces.end(), quad, quad + 4);
    }
    int last[4] = {31, 63, 32, 0};
    faces.insert(faces.end(), last, last + 4);
    ringShape.buildFromArrays(32, 4, faces.data(), 64, points.data(), 0);

    for (int k = 0; k < 32; ++k) {
        double a0 = k * kPi / 16.0, a1 = (k + 1) * kPi / 16.0;
        // The last piece ends at angle 0 exactly, so the loop closes on its first point.
        if (k == 31)
            a1 = 0.0;
        circleShape.pushLine(zv_Vector(kRingRadius * std::cos(a0), kRingRadius * std::sin(a0), 0.0),
                             zv_Vector(kRingRadius * std::cos(a1), kRingRadius * std::sin(a1), 0.0));
    }

    centreShape.setSize(1.1, 1.1, 1.1);
    arrowShape.setConeDivide(4);
    arrowShape.setConeHeight(4.0);
    arrowShape.setConeRadius(1.2);

    const float rgb[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        colours[i].setAmbient(rgb[i][0], rgb[i][1], rgb[i][2]);
        colours[i].setDiffuse(rgb[i][0], rgb[i][1], rgb[i][2]);
    }

    zv_Model& cube = partModels[Cube];
    for (int i = 0; i < 3; ++i) {
        partModels[i].setShape(&ringShape);
        partModels[i].setSmoothMode(true);
        partModels[i].setParent(&cube, false);
        arrowModels[i].setShape(&arrowShape);
        arrowModels[i].setMaterial(colours[i]);
        arrowModels[i].setSmoothMode(true);
        arrowModels[i].setParent(&partModels[i], false);
        arrowModels[i].setPickMode(true);
        // Each cone sits 9 units along its ring's local -z, just outside the radius-8 ring.
        arrowModels[i].loTranslate(0.0, 0.0, -9.0);
    }
    partModels[ViewCircle].setShape(&circleShape);
    partModels[ViewCircle].setLineWidth(0.7);
    partModels[ViewCircle].setParent(&cube, false);
    cube.setShape(&centreShape);
    // Parts 0 to 4 take colours 0 to 4, so the view circle starts cyan and the cube yellow; update
    // restores these on every turn.
    for (int i = 0; i < 5; ++i) {
        partModels[i].setMaterial(colours[i]);
        partModels[i].setPickMode(true);
    }
    // The direction of each ring is set to world x, y or z, and update reads it back with getVec
    // as that ring's turning axis.
    partModels[0].glVec(1.0, 0.0, 0.0);
    partModels[0].glUpvec(0.0, 1.0, 0.0);
    partModels[1].glVec(0.0, 1.0, 0.0);
    partModels[1].glUpvec(0.0, 0.0, 1.0);
    partModels[2].glVec(0.0, 0.0, 1.0);
    partModels[2].glUpvec(1.0, 0.0, 0.0);
}

void ManipulatorGizmo::addToScene(zv_DisplayList* scene)
{
    for (zv_Model& m : partModels)
        scene->addModel(&m);
    for (zv_Model& m : arrowModels)
        scene->addModel(&m);
}

void ManipulatorGizmo::removeFromScene(zv_DisplayList* scene)
{
    for (zv_Model& m : arrowModels)
        scene->removeModel(&m);
    for (zv_Model& m : partModels)
        scene->removeModel(&m);
}

void ManipulatorGizmo::placeAt(const zv_Vector& p)
{
    // grabOffset is zero until a drag starts. After an arrow grab it makes anchor the point the
    // mouse first hit, so the translation measured from anchor starts at zero.
    anchor = p - grabOffset;
    zv_Vector d = viewCamera->getPosition() - p;
    zv_Model& cube = partModels[Cube];
    // The cube sits 90% of the way from the joint to the camera, in front of the model. Its scale
    // is distance/1000 (0.5 at distance 500), which keeps its size on screen about the same.
    cube.glMoveTo(p + d * 0.9);
    // A camera on the joint (or beyond the doubles) leaves the ring's size as it was.
    const double distance = lengthOf(d);
    if (!(distance / 1000.0 >= kSmallestRingScale) || !std::isfinite(distance))
        return;
    cube.setScale(distance / 1000.0);
    // This point lies past the cube, away from the camera. Seen in the cube's own frame, it points
    // the view circle along the line of sight.
    zv_Vector sight = p + d * 0.9 - d;
    zv_HVector local = cube.getMatrix().getInverse() * zv_HVector(sight, 1.0);
    partModels[ViewCircle].glVec(zv_Vector(local.x, local.y, local.z));
}

void ManipulatorGizmo::setOrientation(const zv_Angle& angle)
{
    partModels[Cube].glAngle(angle);
}

zv_Vector ManipulatorGizmo::mouse() const
{
    int x = -1, y = -1;
    appSeams().mousePosition(window, &x, &y, false);
    return zv_Vector(x, y, 0.0);
}

bool ManipulatorGizmo::dragPlane(zv_Plane* plane) const
{
    const zv_Model& cube = partModels[Cube];
    // The Y arrow drags on the plane through anchor normal to the cube's direction; X and Z drag
    // on the plane normal to its up vector.
    zv_Vector normal = hovered == ArrowY ? cube.getVec() : cube.getUpvec();
    return plane->setPointAndNormal(anchor, normal);
}

void ManipulatorGizmo::update(bool localAxes)
{
    zv_Model& cube = partModels[Cube];
    for (int i = 0; i < 5; ++i)
        partModels[i].setMaterial(colours[i]);
    partModels[ViewCircle].setLineWidth(0.7);
    for (int i = 0; i < 3; ++i) {
        arrowModels[i].setMaterial(colours[i]);
        arrowModels[i].setLineWidth(0.7);
    }
    // Only a turn with mouse motion on a ring reports a nonzero rotation.
    rotationStep.set(0.0, 0.0, 0.0);

    // Without localAxes, every turn with the button up snaps the gizmo back to world-aligned axes.
    auto endDrag = [&]() {
        dragging = false;
        if (!localAxes)
            cube.glAngle(0.0, 0.0, 0.0);
        translationStep.set(0.0, 0.0, 0.0);
        grabOffset.set(0.0, 0.0, 0.0);
    };

    if (!pickData || pickData->getSize() == 0) {
        hovered = None;
        endDrag();
        return;
    }

    // With the button up, arrows are searched across the whole pick list before any ring, circle
    // or cube. An arrow anywhere in the list therefore wins over a part listed earlier.
    if (!appSeams().mouseButton(window, 0, false)) {
        hovered = None;
        for (int i = 0; i < pickData->getSize() && hovered == None; ++i) {
            for (int a = 0; a < 3; ++a) {
                if (pickData->getModel(i) == &arrowModels[a])
                    hovered = ArrowX + a;
            }
        }
        for (int i = 0; i < pickData->getSize() && hovered == None; ++i) {
            for (int p = 0; p < 5; ++p) {
                if (pickData->getModel(i) == &partModels[p])
                    hovered = p;
            }
        }
        endDrag();
    } else if (hovered != None && !dragging) {
        lastMouse = mouse();
        zv_HVector centre = cube.getWorldPosition();
        window->worldToScreen(centre, &dragCentre);
        dragCentre.z = 0.0;
        dragging = true;
        if (hovered >= ArrowX) {
            zv_Plane plane;
            zv_Vector hit(0, 0, 0);
            if (dragPlane(&plane))
                window->screenToPlane(lastMouse.x, lastMouse.y, plane, &hit);
            grabOffset = anchor - hit;
        }
    } else if (hovered != None) {
        currentMouse = mouse();
        translationStep.set(0.0, 0.0, 0.0);
        if (currentMouse != lastMouse) {
            zv_Model scratch;
            double d = (currentMouse - lastMouse).dist() / kPixelsPerRadian;
            bool viewCircle = hovered == ViewCircle && !localAxes;
            if (hovered <= 2 || viewCircle) {
                zv_Vector from = lastMouse - dragCentre;
                zv_Vector step = currentMouse - lastMouse;
                // The 2D cross product of pivot-to-mouse and the move picks the sense: from (10,
                // 0) with step (0, 5) it gives 50, so d stays positive.
                if (from.x * step.y - from.y * step.x < 0.0)
                    d = -d;
                zv_Vector axis = partModels[hovered].getVec();
                zv_Vector sight = partModels[ViewCircle].getVec();
                // A ring axis pointing away from the viewer flips d, so a drag turns the same way
                // on screen.
                if (axis.x * sight.x + axis.y * sight.y + axis.z * sight.z < 0.0)
                    d = -d;
                cube.loRotateWithVec(zv_Vector(0, 0, 0), axis, d);
                // scratch starts unturned and takes the same turn as the cube, so its angle is
                // this turn's step alone.
                scratch.loRotateWithVec(zv_Vector(0, 0, 0), axis, d);
            } else if (hovered >= ArrowX) {
                zv_Plane plane;
                zv_Vector hit(0, 0, 0);
                if (dragPlane(&plane) && window->screenToPlane(currentMouse.x, currentMouse.y, plane, &hit)) {
                    zv_OrthoMatrix r;
                    r.makeAngleRotation(cube.getAngle());
                    // The hit's offset from anchor, rotated into the cube's frame (w = 0 makes it
                    // a direction), keeps only the dragged axis: own = (2, 3, 1) with ArrowY gives
                    // step (0, 3, 0).
                    zv_HVector own = r.getInverse() * zv_HVector(hit - anchor, 0.0);
                    int axis = hovered - ArrowX;
                    translationStep.set(axis == 0 ? own.x : 0.0, axis == 1 ? own.y : 0.0,
                                        axis == 2 ? own.z : 0.0);
                }
            }
            rotationStep = scratch.getAngle();
            lastMouse = currentMouse;
        }
    }

    // Highlight the hovered part.
    if (hovered >= 0 && hovered <= 2) {
        partModels[hovered].setMaterial(colours[Cyan]);
        cube.setMaterial(colours[Cyan]);
    } else if (hovered == ViewCircle && !localAxes) {
        cube.setMaterial(colours[Cyan]);
        partModels[ViewCircle].setMaterial(colours[Yellow]);
        partModels[ViewCircle].setLineWidth(1.2);
    } else if (hovered >= ArrowX) {
        arrowModels[hovered - ArrowX].setMaterial(colours[White]);
    }
}
