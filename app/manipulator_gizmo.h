#pragma once
// ManipulatorGizmo: the handle drawn on the selected joint for turning and
// moving it with the mouse: three rings (turns about x, y, z), a circle facing
// the viewer (turns about the line of sight), three arrow heads (moves along
// x, y, z) and a small cube at the centre, the root of all its models.
//
// Each turn the caller places it (placeAt, optionally setOrientation), lets it
// read the mouse against the latest pick (update), and applies the reported
// rotation and translation steps to the joint itself: the gizmo never touches
// a joint. Window, view camera and pick data are not owned; neither is the
// scene, which the caller names in addToScene and removeFromScene.

#include <array>

#include "zv_angle.h"
#include "zv_line_shapes.h"
#include "zv_material.h"
#include "zv_model.h"
#include "zv_primitives.h"
#include "zv_vector.h"

class zv_DisplayList;
class zv_PickData;
class zv_Window;

class ManipulatorGizmo
{
public:
    // Hovered-part codes: rings 0 to 2, the view circle, the cube, arrows 10 to 12.
    enum Part
    {
        None = -1,
        ViewCircle = 3,
        Cube = 4,
        ArrowX = 10,
        ArrowY = 11,
        ArrowZ = 12
    };

    ManipulatorGizmo(zv_Window* window, zv_Model* viewCamera, zv_PickData* pickData);
    ManipulatorGizmo(const ManipulatorGizmo&) = delete;
    ManipulatorGizmo& operator=(const ManipulatorGizmo&) = delete;

    // The five part models, then the three arrows.
    void addToScene(zv_DisplayList* scene);
    void removeFromScene(zv_DisplayList* scene);
    // Puts the gizmo on the line of sight just in front of the joint's world position.
    void placeAt(const zv_Vector& jointPosition);
    // The gizmo's axes become those of the angle (the joint's world angle).
    void setOrientation(const zv_Angle& angle);
    // Reads the mouse against the pick; sets the two steps. localAxes keeps
    // the gizmo's orientation after a drag and leaves the view circle inert.
    void update(bool localAxes);

    const zv_Angle& getRotationStep() const { return rotationStep; }
    zv_Vector getTranslationStep() const { return translationStep; }

    int getHovered() const { return hovered; }
    bool isDragging() const { return dragging; }
    zv_Model* getPartModel(int i) { return &partModels[i]; }
    zv_Model* getArrowModel(int i) { return &arrowModels[i]; }

private:
    bool dragPlane(class zv_Plane* plane) const;
    zv_Vector mouse() const;

    zv_Window* window;
    zv_Model* viewCamera;
    zv_PickData* pickData;
    zv_IndexFaceSet ringShape;
    zv_Line circleShape;
    zv_Block centreShape;
    std::array<zv_Model, 5> partModels;
    zv_Cone arrowShape;
    std::array<zv_Model, 3> arrowModels;
    std::array<zv_Material, 6> colours;
    zv_Angle rotationStep;
    zv_Vector translationStep;
    zv_Vector anchor;
    zv_Vector grabOffset;

    int hovered = None;
    bool dragging = false;
    zv_Vector lastMouse;
    zv_Vector currentMouse;
    zv_Vector dragCentre;
};
