#pragma once

#include "zv_angle.h"
#include "zv_matrix.h"
#include "zv_vector.h"

// Rotation as a quaternion: scalar s and vector part v. The default value
// (0; 0, 0, 0) is not a rotation; init() gives the identity. The rotation of
// an angle (h, p, b) is q(-h about Y) q(p about X) q(-b about Z), as for
// zv_OrthoMatrix::makeAngleRotation.
class zv_Quaternion
{
public:
    double s;
    zv_Vector v;

    zv_Quaternion() : s(0), v() {}
    zv_Quaternion(double ss, double x, double y, double z) : s(ss), v(x, y, z) {}
    zv_Quaternion(double ss, const zv_Vector& vv) : s(ss), v(vv) {}
    zv_Quaternion(const zv_Quaternion& q) : s(q.s), v(q.v) {}

    // Identity rotation (1; 0, 0, 0).
    void init();
    void set(double ss, double x, double y, double z);
    void set(double ss, const zv_Vector& vv);
    // Rotation by theta radians about the axis; nothing changes when the axis
    // is shorter than 1e-12.
    void setRotate(double theta, const zv_Vector& axis);
    void setRotate(double theta, double x, double y, double z);
    void setAngle(double head, double pitch, double bank);
    void setAngle(const zv_Angle& a);
    // Heading, pitch and bank of this rotation.
    zv_Angle getAngle() const;
    // The rotation matrix, built through getAngle().
    zv_Matrix getMatrix() const;

    // s^2 + v . v
    double norm() const;
    double abs() const;
    // False and unchanged when the norm is below 1e-12.
    bool normalize();
    // v = -v in place.
    void conj();
    // In place; false and unchanged when the norm is below 1e-12.
    bool inverse();
    zv_Quaternion getConj() const;
    // The inverse; a copy of this quaternion when the norm is below 1e-12.
    zv_Quaternion getInverse() const;
    zv_Quaternion operator-() const;

    zv_Quaternion& operator=(const zv_Quaternion& q);
    // Equal when the scalars differ by less than 1e-12 and the vector parts
    // are equal as zv_Vector.
    bool operator==(const zv_Quaternion& q) const;
    bool operator!=(const zv_Quaternion& q) const;
    // this = this x q.
    zv_Quaternion& operator*=(const zv_Quaternion& q);
    // No test for division by 0.
    zv_Quaternion& operator*=(double d);
    zv_Quaternion& operator/=(double d);
    zv_Quaternion& operator+=(const zv_Quaternion& q);
    zv_Quaternion& operator-=(const zv_Quaternion& q);

    // (head, pitch, 0) of a direction. A zero direction is reported
    // ("Zero Vector Error.") and gives (0, 0, 0).
    static zv_Angle VectorToHeadPitch(const zv_Vector& dir);
    // Heading, pitch and bank of a direction and an up vector.
    static zv_Angle VectorToAngle(const zv_Vector& dir, const zv_Vector& up);
};

// Product: (s1 s2 - u1 . u2; s1 u2 + s2 u1 + u1 x u2).
zv_Quaternion operator*(const zv_Quaternion& a, const zv_Quaternion& b);
zv_Quaternion operator+(const zv_Quaternion& a, const zv_Quaternion& b);
zv_Quaternion operator-(const zv_Quaternion& a, const zv_Quaternion& b);
zv_Quaternion operator*(const zv_Quaternion& q, double d);
zv_Quaternion operator*(double d, const zv_Quaternion& q);
zv_Quaternion operator/(const zv_Quaternion& q, double d);
// (s^2 - v . v) p + 2 s (v x p) + 2 (v . p) v: p rotated by q when q has
// length 1; no normalisation.
zv_Vector operator*(const zv_Quaternion& q, const zv_Vector& p);

double zv_QuaternionDot(const zv_Quaternion& a, const zv_Quaternion& b);
// (1 - t) q1 + t q2, normalised when its norm is not below 1e-12.
zv_Quaternion zv_LerpQuaternion(const zv_Quaternion& q1, const zv_Quaternion& q2, double t);
zv_Quaternion zv_QuaternionLerp(const zv_Quaternion& q1, const zv_Quaternion& q2, double t);
// Spherical interpolation along the shorter arc; q1 itself when q1 and q2
// are the same rotation (q2 or -q2). t outside [0, 1] extrapolates.
zv_Quaternion zv_SlerpQuaternion(const zv_Quaternion& q1, const zv_Quaternion& q2, double t);
zv_Quaternion zv_QuaternionSlerp(const zv_Quaternion& q1, const zv_Quaternion& q2, double t);
