/*
 * Draws overlay models in the -1..1 view span. preDraw saves the projection, loads identity into
 * both projection and model-view, and multiplies in the model's placement. postDraw restores the
 * projection. Hooks kept in file-level statics replace either step for every overlay model.
 */
#include "zv_overlay_model.h"

#include <GL/gl.h>

#include "zv_matrix.h"

namespace {
constexpr double toDegrees = 180.0 / 3.14159265358979323846;
zv_OverlayModel::DrawHook preHook = nullptr;
zv_OverlayModel::DrawHook postHook = nullptr;
} // namespace

void zv_OverlayModel::setDrawHooks(DrawHook pre, DrawHook post)
{
    preHook = pre;
    postHook = post;
}

void zv_OverlayModel::preDraw()
{
    if (preHook) {
        // A set hook replaces the whole default step.
        preHook(this);
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyOverlayMatrix(this);
}

void zv_OverlayModel::postDraw()
{
    if (postHook) {
        postHook(this);
        return;
    }
    glMatrixMode(GL_PROJECTION);
    // Pops the matrix pushed in preDraw, so the two calls must pair; model-view is left current.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void zv_OverlayModel::applyOverlayMatrix(zv_Model* model)
{
    if (!model)
        return;
    // Recursing first applies the outermost parent before its children.
    if (model->getParent())
        applyOverlayMatrix(model->getParent());
    zv_Vector p = model->getPosition();
    zv_Angle a = model->getAngle();
    glTranslated(p.x, p.y, p.z);
    // Angles are in radians and are turned into degrees: heading about y, pitch about x, bank
    // about z, with heading and bank negated.
    glRotated(-a.h * toDegrees, 0.0, 1.0, 0.0);
    glRotated(a.p * toDegrees, 1.0, 0.0, 0.0);
    glRotated(-a.b * toDegrees, 0.0, 0.0, 1.0);
    if (model->getScaleMode()) {
        double s = model->getScale();
        glScaled(model->getScale(zv_AxisX) * s, model->getScale(zv_AxisY) * s, model->getScale(zv_AxisZ) * s);
    }
}
