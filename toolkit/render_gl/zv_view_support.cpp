/*
 * Sets up OpenGL matrices for a model, a camera chain and a projection, reads a selection pass's
 * records into a zv_PickData, and maps between window and world coordinates. zv_ReadPickRecords
 * expects each hit's names to begin with the model's pick-table index and end with an element name
 * that packs the element's index and type. zv_WindowToRay and zv_WorldToWindow share the viewport
 * and the downward window y, so each undoes the other.
 */
#include "zv_view_support.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstddef>

#include "zv_model.h"
#include "zv_pick_data.h"
#include "zv_projection.h"

namespace {
// glRotated and gluPerspective take degrees, while the angles and the field of view are held in
// radians.
constexpr double radToDeg = 180.0 / 3.141592653589793;
} // namespace

void zv_GLApplyModelMatrix(const zv_Model* model)
{
    if (!model)
        return;
    // Composed in double precision before OpenGL sees it: a body brought back
    // from a far parent cancels there, not in OpenGL's float matrices.
    const zv_Matrix world = model->getWorldMatrix();
    double m[16];
    // OpenGL takes element (r, c) at [c * 4 + r].
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m[c * 4 + r] = world.m[r * 4 + c];
    // Element (0, 3), at world.m[3], lands at m[12]; glMultMatrixd post-multiplies, so this matrix
    // acts on vertices before the current one.
    glMultMatrixd(m);
}

void zv_GLApplyCamera(const zv_Model* camera)
{
    // Each parent's inverse is multiplied after its child's, giving C^-1 * P^-1 for camera C under
    // parent P, which is the inverse of P * C.
    for (const zv_Model* m = camera; m; m = m->getParent()) {
        const zv_Angle a = m->getAngle();
        const zv_Vector p = m->getPosition();
        glRotated(a.b * radToDeg, 0, 0, 1);
        glRotated(-a.p * radToDeg, 1, 0, 0);
        glRotated(a.h * radToDeg, 0, 1, 0);
        glTranslated(-p.x, -p.y, -p.z);
    }
}

void zv_GLApplyProjection(const zv_Projection* projection, double aspect)
{
    if (!projection)
        return;
    switch (projection->getMode()) {
    case 1: {
        const auto* p = static_cast<const zv_Perspective*>(projection);
        gluPerspective(p->getFovy() * radToDeg, aspect, p->getNear(), p->getFar());
        break;
    }
    case 2: {
        const auto* p = static_cast<const zv_Frustum*>(projection);
        glFrustum(p->getLeft(), p->getRight(), p->getBottom(), p->getTop(), p->getNear(), p->getFar());
        break;
    }
    case 3: {
        const auto* p = static_cast<const zv_Ortho*>(projection);
        glOrtho(p->getLeft(), p->getRight(), p->getBottom(), p->getTop(), p->getNear(), p->getFar());
        break;
    }
    default:
        break;
    }
}

void zv_GLApplyDefaultProjection(double aspect)
{
    gluPerspective(40.0, aspect, 1.0, 6000.0);
}

void zv_ReadPickRecords(const unsigned int* buffer, int bufferSize, int hits,
                        const std::vector<zv_Model*>& pickTable, zv_PickData* pickData)
{
    // Cleared first, so a pass with no hits, or hits of -1 (which never enter the loop), leaves
    // pickData empty.
    pickData->clear();
    const size_t end = size_t(bufferSize);
    size_t at = 0;
    for (int h = 0; h < hits; h++) {
        if (at + 3 > end)
            break;
        const size_t names = buffer[at];
        if (at + 3 + names > end)
            break;
        if (names >= 2) {
            const size_t modelIndex = buffer[at + 3];
            const unsigned int element = buffer[at + 3 + names - 1];
            if (modelIndex < pickTable.size()) {
                // The element name packs index * 3 + type: 7 gives index 2 and type 7 % 3 = 1, an
                // edge. Dividing the unsigned 32-bit depths by their largest value maps them onto
                // 0..1.
                static const int types[3] = {zv_PickFace, zv_PickEdge, zv_PickVertex};
                pickData->push(pickTable[modelIndex], static_cast<int>(element / 3), types[element % 3],
                               buffer[at + 1] / 4294967295.0, buffer[at + 2] / 4294967295.0);
            }
        }
        at += 3 + names;
    }
}

bool zv_WindowToRay(const zv_Matrix& viewProjection, const int viewport[4], int height, double x, double y,
                    zv_Vector* nearOut, zv_Vector* farOut)
{
    zv_Matrix m = viewProjection;
    if (!m.inverse() || viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    // With viewport {0, 0, 800, 600}, height 600 and (400, 299): nx = 400 * 2 / 800 - 1 = 0 and ny
    // = (600 - 299 - 1) * 2 / 600 - 1 = 0, the centre.
    const double nx = (x - viewport[0]) * 2.0 / viewport[2] - 1.0;
    const double ny = (height - y - 1 - viewport[1]) * 2.0 / viewport[3] - 1.0;
    // Depth -1 is the near plane and +1 the far one; a w near zero returns false before either
    // output is written.
    const zv_HVector n = m * zv_HVector(zv_Vector(nx, ny, -1), 1);
    if (std::fabs(n.w) < 1e-8)
        return false;
    const zv_HVector f = m * zv_HVector(zv_Vector(nx, ny, 1), 1);
    if (std::fabs(f.w) < 1e-8)
        return false;
    if (nearOut)
        nearOut->set(n.x / n.w, n.y / n.w, n.z / n.w);
    if (farOut)
        farOut->set(f.x / f.w, f.y / f.w, f.z / f.w);
    return true;
}

bool zv_WorldToWindow(const zv_Matrix& viewProjection, const int viewport[4], int height,
                      const zv_Vector& point, zv_Vector* out)
{
    const zv_HVector c = viewProjection * zv_HVector(point, 1);
    if (std::fabs(c.w) < 1e-8)
        return false;
    const double cx = c.x / c.w;
    const double cy = c.y / c.w;
    const double cz = c.z / c.w;
    // Normalised (0, 0) with that viewport gives back (400, 299), and depth -1..1 becomes 0..1.
    out->set(viewport[2] * (cx + 1) / 2 + viewport[0], viewport[1] + height - 1 - viewport[3] * (cy + 1) / 2,
             (cz + 1) / 2);
    return true;
}

zv_Vector zv_PointAlongRay(const zv_Model* camera, const zv_Vector& nearPoint, const zv_Vector& farPoint,
                           double distance)
{
    // Only the ray's direction is used; the start is the camera's world x, y and z, not divided by
    // w.
    zv_Vector direction = farPoint - nearPoint;
    direction.normalize();
    const zv_HVector eye = camera->getWorldPosition();
    return zv_Vector(eye.x, eye.y, eye.z) + direction * distance;
}
