/*
 * Keeps an object's placement consistent across three linked representations: the position, the
 * direction and up vectors, and the zv_Angle, plus four scales held apart from the rotation. Every
 * changing operation first validates its input, then updates either the angle (with AngleToVec
 * deriving the vectors) or the vectors, and then calls UpdateMatrix. UpdateMatrix(true) re-derives
 * the angle from the vectors; UpdateMatrix(false) keeps the stored angle. Either way it rebuilds
 * baseMatrix from angle and position and bumps the shared placement count. Rotations are built by
 * axisRotateMatrix or LineRotateMatrix and either move only the position or turn position,
 * direction and up together through turnWith.
 */
#include "zv_matrix_admin.h"

#include <cmath>

#include "zv_error.h"

namespace {

// Class name passed with every report this file makes on the error channel.
const char* const className = "zv_MatrixAdmin";

// Tolerance of degenerate components when angles are taken from vectors.
const double angleEps = 1e-8;
// Largest |up . direction| an up vector may have.
const double parallelCos = 0.99999999;

bool finite(const zv_Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const zv_Angle& a)
{
    return std::isfinite(a.h) && std::isfinite(a.p) && std::isfinite(a.b);
}

// A scale that can be stored: finite and not too small.
bool usableScale(double s)
{
    // NaN fails isfinite, so it is refused like a zero; for example -2 is usable, 5e-9 is not.
    return std::isfinite(s) && std::fabs(s) >= 1e-8;
}

// Reports a NaN or infinite argument (or result) of an operation that has no
// other way to fail.
bool nonFinite(const char* method)
{
    // Always false, so a caller can return its result directly as the operation's failure.
    zv_PutError(className, method, 1, "Non-Finite Value Error.");
    return false;
}

bool nearOne(double v)
{
    // Used by UpdateScaleMode, so a scale within 1e-12 of 1 counts as no scale at all.
    return std::fabs(v - 1.0) < 1e-12;
}

// Angle of (x, y) measured from the second axis, with the axis-aligned cases
// given exactly.
double axisAngle(double x, double y)
{
    // When y is near zero, the result is exactly plus or minus pi/2 rather than an atan2 value;
    // when both are near zero it is 0. Example: (1, 1e-9) gives pi/2, and (1, 1) gives atan2(1, 1)
    // = pi/4.
    if (std::fabs(y) < angleEps) {
        if (std::fabs(x) < angleEps)
            return 0;
        return x > 0 ? M_PI / 2 : -M_PI / 2;
    }
    return std::atan2(x, y);
}

double wrapOnce(double a)
{
    // Adds or subtracts 2 pi only once: 4 becomes about -2.283. A sum of two values already in
    // [-pi, pi] always lands back in range, but larger inputs can stay outside.
    if (a < -M_PI)
        return a + 2 * M_PI;
    if (a > M_PI)
        return a - 2 * M_PI;
    return a;
}

zv_Vector transformPoint(const zv_OrthoMatrix& m, const zv_Vector& p)
{
    // w = 1 makes the matrix's translation column apply to the point.
    return (m * zv_HVector(p, 1)).getV();
}

zv_Vector transformDirection(const zv_OrthoMatrix& m, const zv_Vector& d)
{
    // w = 0 drops the translation, so only the rotation acts on the direction.
    return (m * zv_HVector(d, 0)).getV();
}

} // namespace

zv_MatrixAdmin::zv_MatrixAdmin(int objectType)
    : zv_BaseObject(objectType), position(zv_Vector(0, 0, 0), 1), vec(zv_Vector(0, 0, -1), 0),
      upvec(zv_Vector(0, 1, 0), 0), angle(0, 0, 0), scale(1), xScale(1), yScale(1), zScale(1),
      scaleMode(false)
{
    // The vector route derives the angle from the -z direction and +y up, builds the first base
    // matrix and counts a placement change.
    UpdateMatrix(true);
}

double zv_MatrixAdmin::getScale(int axis) const
{
    switch (axis) {
    case zv_AxisX:
        return xScale;
    case zv_AxisY:
        return yScale;
    case zv_AxisZ:
        return zScale;
    default:
        return 0;
    }
}

zv_Matrix zv_MatrixAdmin::getMatrix() const
{
    // The scale matrix is multiplied on the right, so scaling acts along the object's own axes
    // before rotation and translation. The x factor is scale * xScale, for example 2 * 3 = 6.
    zv_Matrix m(baseMatrix);
    if (scaleMode) {
        zv_Matrix s;
        s.makeScaling(scale * xScale, scale * yScale, scale * zScale);
        m *= s;
    }
    return m;
}

zv_Matrix zv_MatrixAdmin::getInvMatrix() const
{
    // Needs the general LU inverse because the scale makes the matrix non-rigid.
    return getMatrix().getInverse();
}

bool zv_MatrixAdmin::glMoveTo(const zv_Vector& v)
{
    if (!finite(v))
        return nonFinite("glMoveTo");
    position.set(v, 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::glTranslate(const zv_Vector& v)
{
    // Only the sum is tested, so an infinite v fails through the infinite result.
    const zv_Vector moved = position.getV() + v;
    if (!finite(moved))
        return nonFinite("glTranslate");
    position.set(moved, 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::loTranslate(const zv_Vector& v)
{
    // v is turned by the angle only, never scaled, so the move keeps its length.
    const zv_Vector moved = position.getV() + AngleRotateVec(v, angle);
    if (!finite(v) || !finite(moved))
        return nonFinite("loTranslate");
    position.set(moved, 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::glAngle(const zv_Angle& a)
{
    if (!finite(a))
        return nonFinite("glAngle");
    angle = a;
    AngleToVec(angle);
    // false keeps the angle exactly as given instead of re-deriving it from the vectors.
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::loAngle(const zv_Angle& a)
{
    if (!finite(a))
        return nonFinite("loAngle");
    // a is applied first in the object's frame, then the current angle. UpdateMatrix(true) then
    // derives the stored angle from the turned vectors, so repeated calls compose rotations rather
    // than add angles.
    zv_Vector dir = AngleRotateVec(AngleRotateVec(zv_Vector(0, 0, -1), a), angle);
    zv_Vector up = AngleRotateVec(AngleRotateVec(zv_Vector(0, 1, 0), a), angle);
    vec.set(dir, 0);
    upvec.set(up, 0);
    UpdateMatrix(true);
    return true;
}

bool zv_MatrixAdmin::glVec(const zv_Vector& v)
{
    zv_Vector d(v);
    if (!d.normalize()) {
        zv_PutError(className, "glVec", 1, "Zero-Vector Defined.");
        return false;
    }
    vec.set(d, 0);
    // The existing up vector is kept; heading and pitch come from the new direction and the bank
    // from that up vector.
    UpdateMatrix(true);
    return true;
}

bool zv_MatrixAdmin::glUpvec(const zv_Vector& v)
{
    return storeUpvec("glUpvec", v, "Zero-Vector Defined.");
}

bool zv_MatrixAdmin::loUpvec(const zv_Vector& v)
{
    // Turns v from the object's axes into parent coordinates before the shared checks.
    return storeUpvec("loUpvec", AngleRotateVec(v, angle), "UpVector Undefined Error.");
}

bool zv_MatrixAdmin::storeUpvec(const char* method, const zv_Vector& v, const char* zeroMessage)
{
    zv_Vector u(v);
    if (!u.normalize()) {
        zv_PutError(className, method, 1, zeroMessage);
        return false;
    }
    // With both vectors of unit length, the dot product exceeds 0.99999999 when they are within
    // about 1.4e-4 rad of each other. Refusing such an up vector keeps the bank from resting on a
    // nearly zero projection.
    if (std::fabs(u * vec.getV()) > parallelCos) {
        zv_PutError(className, method, 2, "Up Vector Parallel Error.");
        return false;
    }
    upvec.set(u, 0);
    UpdateMatrix(true);
    return true;
}

bool zv_MatrixAdmin::glFocus(const zv_Vector& point)
{
    zv_Vector v = point - position.getV();
    if (!finite(v) || v.isZero()) {
        zv_PutError(className, "glFocus", 1, "Zero-Vector Defined.");
        return false;
    }
    // Only heading and pitch change; AngleToVec then rebuilds the up vector from the kept bank.
    VectorToHeadPitch(angle, v);
    AngleToVec(angle);
    UpdateMatrix(true);
    return true;
}

bool zv_MatrixAdmin::loFocus(const zv_Vector& point)
{
    if (!finite(point) || point.isZero()) {
        zv_PutError(className, "loFocus", 1, "Zero-Vector Defined.");
        return false;
    }
    // Rotated but not translated: the point is relative to the object's origin, so it already acts
    // as a direction.
    zv_Vector v = AngleRotateVec(point, angle);
    if (!v.normalize()) {
        zv_PutError(className, "loFocus", 2, "Vector Undefined Error.");
        return false;
    }
    VectorToHeadPitch(angle, v);
    AngleToVec(angle);
    UpdateMatrix(true);
    return true;
}

bool zv_MatrixAdmin::zeroScale(const char* method, int code, double x, double y, double z)
{
    // Returns true on failure, the reverse of the public operations, so callers read it as
    // "refuse".
    if (usableScale(x) && usableScale(y) && usableScale(z))
        return false;
    zv_PutError(className, method, code, "Zero Scale Error.");
    return true;
}

bool zv_MatrixAdmin::setScale(double s)
{
    if (zeroScale("setScale", 1, s, s, s))
        return false;
    scale = s;
    UpdateScaleMode();
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::setScale(double s, int axis)
{
    // An unknown axis stores nothing but still rebuilds the matrix and succeeds.
    if (zeroScale("setScale", 2, s, s, s))
        return false;
    if (axis == zv_AxisX)
        xScale = s;
    else if (axis == zv_AxisY)
        yScale = s;
    else if (axis == zv_AxisZ)
        zScale = s;
    UpdateScaleMode();
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::setScale(double x, double y, double z)
{
    if (zeroScale("setScale", 3, x, y, z))
        return false;
    xScale = x;
    yScale = y;
    zScale = z;
    UpdateScaleMode();
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::prdScale(double s)
{
    // Tests the product before storing it: scale 1e-4 times s = 1e-5 gives 1e-9 and is refused.
    if (zeroScale("prdScale", 1, scale * s, scale * s, scale * s))
        return false;
    scale *= s;
    UpdateScaleMode();
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::prdScale(double s, int axis)
{
    double* target = axis == zv_AxisX   ? &xScale
                     : axis == zv_AxisY ? &yScale
                     : axis == zv_AxisZ ? &zScale
                                        : nullptr;
    // An unknown axis returns success with no report and no matrix rebuild or count change.
    if (!target)
        return true;
    if (zeroScale("prdScale", 2, *target * s, *target * s, *target * s))
        return false;
    *target *= s;
    UpdateScaleMode();
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::prdScale(double x, double y, double z)
{
    double px = xScale * x, py = yScale * y, pz = zScale * z;
    if (zeroScale("prdScale", 3, px, py, pz))
        return false;
    xScale = px;
    yScale = py;
    zScale = pz;
    UpdateScaleMode();
    UpdateMatrix(false);
    return true;
}

zv_OrthoMatrix zv_MatrixAdmin::axisRotateMatrix(const zv_Vector& origin, int axis, double theta)
{
    zv_OrthoMatrix to, rot, back;
    to.makeTranslation(origin);
    rot.makeRotation(theta, axis);
    back.makeTranslation(-origin);
    // Read right to left: origin is shifted to zero, the rotation is applied, and the shift is
    // undone, so a point at origin stays fixed.
    return to * rot * back;
}

zv_OrthoMatrix zv_MatrixAdmin::LineRotateMatrix(const zv_Vector& a, const zv_Vector& b, double theta)
{
    zv_Angle hp(0, 0, 0);
    // A equal to B is refused earlier by checkLine, so b - a is never zero here.
    VectorToHeadPitch(hp, b - a);
    zv_OrthoMatrix to, turned, frame, back;
    to.makeTranslation(a);
    turned.makeAngleRotation(hp.h, hp.p, theta);
    frame.makeAngleRotation(hp.h, hp.p, 0);
    back.makeTranslation(-a);
    // turned times the inverse of frame conjugates Rz(-theta) by the frame, whose z axis points
    // opposite B - A. A rotation by -theta about -(B - A) is a rotation by theta about B - A.
    return to * turned * frame.getInverse() * back;
}

void zv_MatrixAdmin::turnWith(const zv_OrthoMatrix& m)
{
    position.set(transformPoint(m, position.getV()), 1);
    vec.set(transformDirection(m, vec.getV()), 0);
    upvec.set(transformDirection(m, upvec.getV()), 0);
    // true re-derives the angle from the turned direction and up.
    UpdateMatrix(true);
}

bool zv_MatrixAdmin::glRotate(const zv_Vector& origin, int axis, double theta)
{
    if (!finite(origin) || !std::isfinite(theta))
        return nonFinite("glRotate");
    position.set(transformPoint(axisRotateMatrix(origin, axis, theta), position.getV()), 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::glRotateLine(const zv_Vector& a, const zv_Vector& b, double theta)
{
    position.set(transformPoint(LineRotateMatrix(a, b, theta), position.getV()), 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::loRotate(const zv_Vector& origin, int axis, double theta)
{
    if (!finite(origin) || !std::isfinite(theta))
        return nonFinite("loRotate");
    zv_OrthoMatrix l = axisRotateMatrix(origin, axis, theta);
    // Maps the object's own origin through the line rotation and then the scaled matrix; where it
    // lands becomes the new position.
    position.set(transformPoint(getMatrix() * l, zv_Vector(0, 0, 0)), 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::loRotateLine(const zv_Vector& a, const zv_Vector& b, double theta)
{
    zv_OrthoMatrix l = LineRotateMatrix(a, b, theta);
    position.set(transformPoint(getMatrix() * l, zv_Vector(0, 0, 0)), 1);
    UpdateMatrix(false);
    return true;
}

bool zv_MatrixAdmin::glRotateWithVec(const zv_Vector& origin, int axis, double theta)
{
    if (!finite(origin) || !std::isfinite(theta))
        return nonFinite("glRotateWithVec");
    turnWith(axisRotateMatrix(origin, axis, theta));
    return true;
}

bool zv_MatrixAdmin::glRotateWithVecLine(const zv_Vector& a, const zv_Vector& b, double theta)
{
    turnWith(LineRotateMatrix(a, b, theta));
    return true;
}

bool zv_MatrixAdmin::loRotateWithVec(const zv_Vector& origin, int axis, double theta)
{
    if (!finite(origin) || !std::isfinite(theta))
        return nonFinite("loRotateWithVec");
    // Conjugating by the unscaled base matrix turns a rotation about a line in own coordinates
    // into the matching parent-space transform.
    turnWith(baseMatrix * axisRotateMatrix(origin, axis, theta) * baseMatrix.getInverse());
    return true;
}

bool zv_MatrixAdmin::loRotateWithVecLine(const zv_Vector& a, const zv_Vector& b, double theta)
{
    turnWith(baseMatrix * LineRotateMatrix(a, b, theta) * baseMatrix.getInverse());
    return true;
}

bool zv_MatrixAdmin::checkLine(const char* method, const zv_Vector& a, const zv_Vector& b, double theta,
                               int code)
{
    // A line with a NaN or infinite point or angle is as undefined as A == B.
    if (!finite(a) || !finite(b) || !std::isfinite(theta) || a == b) {
        // Returns false so the && in the public line forms stops before the rotation runs.
        zv_PutError(className, method, code, "Zero-Vector Defined.");
        return false;
    }
    return true;
}

void zv_MatrixAdmin::UpdateMatrix(bool recompute)
{
    if (recompute)
        VectorToAngle(angle, vec.getV(), upvec.getV());
    baseMatrix.makeAngleRotation(angle);
    baseMatrix[0][3] = position.x;
    baseMatrix[1][3] = position.y;
    baseMatrix[2][3] = position.z;
    // Lets anything composed from placements see that it is stale.
    CountPlacementChange();
}

void zv_MatrixAdmin::UpdateScaleMode()
{
    // false only when all four scales are near 1; getMatrix then skips the scale multiply.
    scaleMode = !(nearOne(scale) && nearOne(xScale) && nearOne(yScale) && nearOne(zScale));
}

void zv_MatrixAdmin::AngleToVec(const zv_Angle& a)
{
    vec.set(AngleRotateVec(zv_Vector(0, 0, -1), a), 0);
    upvec.set(AngleRotateVec(zv_Vector(0, 1, 0), a), 0);
}

zv_Vector zv_MatrixAdmin::AngleRotateVec(const zv_Vector& v, const zv_Angle& a)
{
    zv_OrthoMatrix r;
    r.makeAngleRotation(a);
    return transformDirection(r, v);
}

void zv_MatrixAdmin::VectorToHeadPitch(zv_Angle& a, const zv_Vector& v)
{
    zv_Vector d(v);
    if (!d.normalize()) {
        zv_PutError(className, "VectorToHeadPitch", 1, "Zero Vector Error.");
        return;
    }
    // The clamp keeps rounding such as d.y = 1.0000000000000002 inside asin's domain, giving pitch
    // pi/2. Pitch is positive when d points up.
    a.p = std::asin(std::fmax(-1.0, std::fmin(1.0, d.y)));
    // At rest (0, 0, -1) gives atan2(0, 1) = 0; (1, 0, 0) has z near zero and gives axisAngle(1,
    // 0) = pi/2.
    a.h = std::fabs(d.z) < angleEps ? axisAngle(d.x, 0) : std::atan2(d.x, -d.z);
}

void zv_MatrixAdmin::VectorToAngle(zv_Angle& a, const zv_Vector& dir, const zv_Vector& up)
{
    VectorToHeadPitch(a, dir);
    // Take the up vector back through heading and pitch: Rx(-p) Ry(h) up.
    zv_OrthoMatrix ry, rx;
    ry.makeRotation(a.h, zv_AxisY);
    rx.makeRotation(-a.p, zv_AxisX);
    zv_Vector u = transformDirection(rx * ry, up);
    // Bank is the angle of the undone up vector from +y: with direction -z, up (0, 1, 0) gives 0
    // and up (1, 0, 0) gives pi/2.
    a.b = axisAngle(u.x, u.y);
}

void zv_MatrixAdmin::AddAngle(zv_Angle& a, const zv_Angle& b)
{
    // Each component is wrapped separately, so pitch can leave [-pi/2, pi/2].
    a.h = wrapOnce(a.h + b.h);
    a.p = wrapOnce(a.p + b.p);
    a.b = wrapOnce(a.b + b.b);
}
