#pragma once

#include "zv_angle.h"
#include "zv_matrix.h"
#include "zv_object.h"
#include "zv_vector.h"

// Placement of one object in its parent's space (the world without a parent):
// position, direction, up vector, orientation as a zv_Angle, and a uniform and
// per-axis scale, kept consistent with the matrix the renderer reads. At rest
// an object looks along its own -z axis with +y up.
//
// gl operations take their arguments in the parent's coordinates, lo
// operations in the object's own (origin at the position, the object's axes).
// Every form taking a vector or an angle also takes three doubles; every line
// form (A, B, theta) also takes six doubles and theta. Failures are reported
// on the error channel (class "zv_MatrixAdmin") and change nothing.
//
// NaN or infinite input never reaches the placement: it fails as a zero
// vector or zero scale where the operation has that failure, and elsewhere
// as "Non-Finite Value Error." (code 1); so does a move whose result would
// not be finite.
//
// The base matrix is T(position) R(angle) and holds no scale; it is rebuilt
// at the end of every changing operation.
class zv_MatrixAdmin : public zv_BaseObject
{
public:
    explicit zv_MatrixAdmin(int objectType = zv_OT_Default);

    zv_Vector getPosition() const { return position.getV(); }
    zv_Vector getVec() const { return vec.getV(); }
    // The stored up vector; not re-orthogonalised to the direction.
    zv_Vector getUpvec() const { return upvec.getV(); }
    zv_Angle getAngle() const { return angle; }
    double getScale() const { return scale; }
    // The scale of zv_Axis axis; 0 for any other value.
    double getScale(int axis) const;
    // True when any of the four scales differs from 1.
    bool getScaleMode() const { return scaleMode; }
    zv_OrthoMatrix getBaseMatrix() const { return baseMatrix; }
    zv_OrthoMatrix getInvBaseMatrix() const { return baseMatrix.getInverse(); }
    // Base matrix times the scale matrix (the base matrix alone without scale).
    zv_Matrix getMatrix() const;
    // General inverse of getMatrix().
    zv_Matrix getInvMatrix() const;
    // A process-wide count that grows with every change of any object's
    // placement or scale (and of any zv_Model's parent link): what is composed
    // from placements stays valid while the count stays the same.
    static unsigned long long getPlacementCount() { return placementCount; }

    bool glMoveTo(const zv_Vector& v);
    bool glMoveTo(double x, double y, double z) { return glMoveTo(zv_Vector(x, y, z)); }
    bool glTranslate(const zv_Vector& v);
    bool glTranslate(double x, double y, double z) { return glTranslate(zv_Vector(x, y, z)); }
    // Moves along the object's own axes; the scale does not lengthen the move.
    bool loTranslate(const zv_Vector& v);
    bool loTranslate(double x, double y, double z) { return loTranslate(zv_Vector(x, y, z)); }

    // Stores the angle verbatim and derives direction and up from it.
    bool glAngle(const zv_Angle& a);
    bool glAngle(double h, double p, double b) { return glAngle(zv_Angle(h, p, b)); }
    // Turns the object by a in its own frame; successive calls accumulate.
    bool loAngle(const zv_Angle& a);
    bool loAngle(double h, double p, double b) { return loAngle(zv_Angle(h, p, b)); }

    // Direction = v normalised; the up vector stays.
    bool glVec(const zv_Vector& v);
    bool glVec(double x, double y, double z) { return glVec(zv_Vector(x, y, z)); }
    // Refused when v is zero or parallel to the direction.
    bool glUpvec(const zv_Vector& v);
    bool glUpvec(double x, double y, double z) { return glUpvec(zv_Vector(x, y, z)); }
    bool loUpvec(const zv_Vector& v);
    bool loUpvec(double x, double y, double z) { return loUpvec(zv_Vector(x, y, z)); }
    // Looks at a point given in parent coordinates; the bank stays.
    bool glFocus(const zv_Vector& point);
    bool glFocus(double x, double y, double z) { return glFocus(zv_Vector(x, y, z)); }
    // Looks at a point given relative to the object's own origin and axes.
    bool loFocus(const zv_Vector& point);
    bool loFocus(double x, double y, double z) { return loFocus(zv_Vector(x, y, z)); }

    // Scales below 1e-8 in absolute value are refused; negative ones are kept.
    bool setScale(double s);
    // Another axis value stores nothing and still succeeds.
    bool setScale(double s, int axis);
    bool setScale(double x, double y, double z);
    bool prdScale(double s);
    bool prdScale(double s, int axis);
    bool prdScale(double x, double y, double z);

    // Rotations by theta about a line: through origin parallel to zv_Axis
    // axis (another axis value changes nothing), or from A to B (right-hand
    // rule about B - A; refused when A equals B).
    // glRotate: moves the position about a parent-space line; orientation stays.
    bool glRotate(const zv_Vector& origin, int axis, double theta);
    bool glRotate(double ox, double oy, double oz, int axis, double theta)
    {
        return glRotate(zv_Vector(ox, oy, oz), axis, theta);
    }
    bool glRotate(const zv_Vector& a, const zv_Vector& b, double theta)
    {
        return checkLine("glRotate", a, b, theta, 1) && glRotateLine(a, b, theta);
    }
    bool glRotate(double ax, double ay, double az, double bx, double by, double bz, double theta)
    {
        return lineForm(&zv_MatrixAdmin::glRotateLine, "glRotate", ax, ay, az, bx, by, bz, theta);
    }
    // loRotate: moves the position about a line in the object's own scaled
    // coordinates; orientation stays.
    bool loRotate(const zv_Vector& origin, int axis, double theta);
    bool loRotate(double ox, double oy, double oz, int axis, double theta)
    {
        return loRotate(zv_Vector(ox, oy, oz), axis, theta);
    }
    bool loRotate(const zv_Vector& a, const zv_Vector& b, double theta)
    {
        return checkLine("loRotate", a, b, theta, 1) && loRotateLine(a, b, theta);
    }
    bool loRotate(double ax, double ay, double az, double bx, double by, double bz, double theta)
    {
        return lineForm(&zv_MatrixAdmin::loRotateLine, "loRotate", ax, ay, az, bx, by, bz, theta);
    }
    // glRotateWithVec: position, direction and up turn together about a
    // parent-space line.
    bool glRotateWithVec(const zv_Vector& origin, int axis, double theta);
    bool glRotateWithVec(double ox, double oy, double oz, int axis, double theta)
    {
        return glRotateWithVec(zv_Vector(ox, oy, oz), axis, theta);
    }
    bool glRotateWithVec(const zv_Vector& a, const zv_Vector& b, double theta)
    {
        return checkLine("glRotateWithVec", a, b, theta, 1) && glRotateWithVecLine(a, b, theta);
    }
    bool glRotateWithVec(double ax, double ay, double az, double bx, double by, double bz, double theta)
    {
        return lineForm(&zv_MatrixAdmin::glRotateWithVecLine, "glRotateWithVec", ax, ay, az, bx, by, bz,
                        theta);
    }
    // loRotateWithVec: the same about a line in the object's own unscaled
    // coordinates.
    bool loRotateWithVec(const zv_Vector& origin, int axis, double theta);
    bool loRotateWithVec(double ox, double oy, double oz, int axis, double theta)
    {
        return loRotateWithVec(zv_Vector(ox, oy, oz), axis, theta);
    }
    bool loRotateWithVec(const zv_Vector& a, const zv_Vector& b, double theta)
    {
        return checkLine("loRotateWithVec", a, b, theta, 1) && loRotateWithVecLine(a, b, theta);
    }
    bool loRotateWithVec(double ax, double ay, double az, double bx, double by, double bz, double theta)
    {
        return lineForm(&zv_MatrixAdmin::loRotateWithVecLine, "loRotateWithVec", ax, ay, az, bx, by, bz,
                        theta);
    }

protected:
    // With recompute, the angle is first derived from direction and up.
    void UpdateMatrix(bool recompute = true);
    static void CountPlacementChange() { placementCount++; }
    void UpdateScaleMode();
    // Direction and up from the given angle.
    void AngleToVec(const zv_Angle& a);
    // R(a) v: a vector turned from own to parent orientation.
    static zv_Vector AngleRotateVec(const zv_Vector& v, const zv_Angle& a);
    void AdjustVecToAngle() { AngleToVec(angle); }
    void AdjustAngleToVec() { VectorToAngle(angle, vec, upvec); }
    // Heading and pitch of v into a; the bank stays. A zero v is reported
    // ("Zero Vector Error.") and leaves a unchanged.
    static void VectorToHeadPitch(zv_Angle& a, const zv_Vector& v);
    static void VectorToAngle(zv_Angle& a, const zv_Vector& dir, const zv_Vector& up);
    // Rotation by theta about the line from A to B.
    static zv_OrthoMatrix LineRotateMatrix(const zv_Vector& a, const zv_Vector& b, double theta);
    // The line forms without the A equal to B test.
    bool glRotateLine(const zv_Vector& a, const zv_Vector& b, double theta);
    bool loRotateLine(const zv_Vector& a, const zv_Vector& b, double theta);
    bool glRotateWithVecLine(const zv_Vector& a, const zv_Vector& b, double theta);
    bool loRotateWithVecLine(const zv_Vector& a, const zv_Vector& b, double theta);
    // a += b per component, each sum wrapped once into [-pi, pi].
    static void AddAngle(zv_Angle& a, const zv_Angle& b);

    zv_OrthoMatrix baseMatrix;
    zv_HVector position;
    zv_HVector vec;
    zv_HVector upvec;
    zv_Angle angle;
    double scale;
    double xScale, yScale, zScale;
    bool scaleMode;

private:
    // Starts above the 0 that marks a composition never made.
    static inline unsigned long long placementCount = 1;
    // Reports "Zero-Vector Defined." under code when A equals B or a point or
    // theta is not finite.
    static bool checkLine(const char* method, const zv_Vector& a, const zv_Vector& b, double theta, int code);
    // The six-double line forms: code 2 for A equal to B.
    bool lineForm(bool (zv_MatrixAdmin::*line)(const zv_Vector&, const zv_Vector&, double),
                  const char* method, double ax, double ay, double az, double bx, double by, double bz,
                  double theta)
    {
        zv_Vector a(ax, ay, az), b(bx, by, bz);
        return checkLine(method, a, b, theta, 2) && (this->*line)(a, b, theta);
    }
    // Stores v normalised as the up vector: code 1 (zeroMessage) when it
    // cannot be normalised, code 2 when it is parallel to the direction.
    bool storeUpvec(const char* method, const zv_Vector& v, const char* zeroMessage);
    // Turns position, direction and up by m (directions without translation).
    void turnWith(const zv_OrthoMatrix& m);
    // T(origin) Rot(axis, theta) T(-origin).
    static zv_OrthoMatrix axisRotateMatrix(const zv_Vector& origin, int axis, double theta);
    // Reports "Zero Scale Error." unless all three scales are finite and at
    // least 1e-8 in absolute value.
    static bool zeroScale(const char* method, int code, double x, double y, double z);
};
