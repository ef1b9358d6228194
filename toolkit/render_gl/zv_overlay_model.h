#pragma once
// zv_OverlayModel: a model drawn in window coordinates over the 3D view. Its
// draw hooks replace the camera and projection by an identity projection in
// which the view spans -1 to 1 in x (left to right) and y (bottom to top);
// the model's own placement (and its parents') still applies.

#include "zv_model.h"

class zv_OverlayModel : public zv_Model
{
public:
    zv_OverlayModel() = default;
    ~zv_OverlayModel() override = default;

    void preDraw() override;
    void postDraw() override;

    // Multiplies the model's placement (its parents' first) onto the current
    // OpenGL matrix, as the engine places models but without the camera.
    static void applyOverlayMatrix(zv_Model* model);

    // A renderer that does not draw through OpenGL's matrices (the
    // Direct3D-style one) replaces the two draw hooks of every overlay model;
    // null pair restores the OpenGL form.
    using DrawHook = void (*)(zv_OverlayModel* model);
    static void setDrawHooks(DrawHook pre, DrawHook post);
};
