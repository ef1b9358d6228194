/*
 * Quaternion arithmetic with s as the scalar part and v as the vector part, used to turn head,
 * pitch and bank angles into rotations and back, and to blend between them. setAngle builds a
 * rotation from angles. getAngle rotates the forward and up axes and reads the angles back through
 * VectorToAngle. The Lerp and Slerp helpers blend two rotations for callers such as
 * zv_Model::restoreSnapshot.
 */
#include "zv_quaternion.h"

#include <cmath>

#include "zv_error.h"

namespace {

const double kPi = 3.14159265358979323846;

// Keeps asin and acos inside their domain when rounding puts a value just beyond ±1.
double clampUnit(double x)
{
    return x < -1 ? -1 : (x > 1 ? 1 : x);
}

zv_Quaternion axisRotation(double theta, double x, double y, double z)
{
    zv_Quaternion q;
    q.init();
    q.setRotate(theta, x, y, z);
    return q;
}

} // namespace

void zv_Quaternion::init()
{
    s = 1;
    v.set(0, 0, 0);
}

void zv_Quaternion::set(double ss, double x, double y, double z)
{
    s = ss;
    v.set(x, y, z);
}

void zv_Quaternion::set(double ss, const zv_Vector& vv)
{
    s = ss;
    v = vv;
}

void zv_Quaternion::setRotate(double theta, const zv_Vector& axis)
{
    // The axis is normalised here, so any length works. An axis shorter than 1e-12 leaves the
    // quaternion unchanged, so callers set a value first, as axisRotation does with init.
    double len = axis.dist();
    if (len < 1e-12)
        return;
    s = std::cos(theta / 2);
    v = axis * (std::sin(theta / 2) / len);
}

void zv_Quaternion::setRotate(double theta, double x, double y, double z)
{
    setRotate(theta, zv_Vector(x, y, z));
}

// Composed as head about y, then pitch about x, then bank about z, with head and bank negated. The
// rightmost factor acts on a vector first, so bank applies first, then pitch, then head.
void zv_Quaternion::setAngle(double head, double pitch, double bank)
{
    *this = axisRotation(-head, 0, 1, 0) * axisRotation(pitch, 1, 0, 0) * axisRotation(-bank, 0, 0, 1);
}

void zv_Quaternion::setAngle(const zv_Angle& a)
{
    setAngle(a.h, a.p, a.b);
}

zv_Angle zv_Quaternion::getAngle() const
{
    zv_Quaternion q(*this);
    q.normalize();
    // Forward is -z and up is +y, so rotating those two axes gives the vectors the angles are read
    // back from; normalising first keeps a non-unit quaternion from scaling them.
    return VectorToAngle(q * zv_Vector(0, 0, -1), q * zv_Vector(0, 1, 0));
}

zv_Matrix zv_Quaternion::getMatrix() const
{
    zv_Quaternion q(*this);
    q.normalize();
    zv_Matrix m;
    m.makeAngleRotation(q.getAngle());
    return m;
}

double zv_Quaternion::norm() const
{
    // v * v is the dot product, so norm is the squared length s²+|v|², and abs takes its root.
    return s * s + v * v;
}

double zv_Quaternion::abs() const
{
    return std::sqrt(norm());
}

bool zv_Quaternion::normalize()
{
    double n = norm();
    if (n < 1e-12)
        return false;
    double len = std::sqrt(n);
    s /= len;
    v /= len;
    return true;
}

void zv_Quaternion::conj()
{
    v = -v;
}

bool zv_Quaternion::inverse()
{
    double n = norm();
    // The result is the conjugate divided by the squared norm. Below 1e-12 the call returns false
    // and leaves the value as it was, so getInverse then returns it unchanged.
    if (n < 1e-12)
        return false;
    s /= n;
    v = -v / n;
    return true;
}

zv_Quaternion zv_Quaternion::getConj() const
{
    return zv_Quaternion(s, -v);
}

zv_Quaternion zv_Quaternion::getInverse() const
{
    zv_Quaternion q(*this);
    q.inverse();
    return q;
}

zv_Quaternion zv_Quaternion::operator-() const
{
    return zv_Quaternion(-s, -v);
}

zv_Quaternion& zv_Quaternion::operator=(const zv_Quaternion& q)
{
    s = q.s;
    v = q.v;
    return *this;
}

bool zv_Quaternion::operator==(const zv_Quaternion& q) const
{
    // Only s is compared with a tolerance; v uses zv_Vector's own equality.
    return std::fabs(s - q.s) < 1e-12 && v == q.v;
}

bool zv_Quaternion::operator!=(const zv_Quaternion& q) const
{
    return !(*this == q);
}

zv_Quaternion& zv_Quaternion::operator*=(const zv_Quaternion& q)
{
    return *this = *this * q;
}

zv_Quaternion& zv_Quaternion::operator*=(double d)
{
    s *= d;
    v *= d;
    return *this;
}

zv_Quaternion& zv_Quaternion::operator/=(double d)
{
    s /= d;
    v /= d;
    return *this;
}

zv_Quaternion& zv_Quaternion::operator+=(const zv_Quaternion& q)
{
    s += q.s;
    v += q.v;
    return *this;
}

zv_Quaternion& zv_Quaternion::operator-=(const zv_Quaternion& q)
{
    s -= q.s;
    v -= q.v;
    return *this;
}

zv_Angle zv_Quaternion::VectorToHeadPitch(const zv_Vector& dir)
{
    zv_Vector d(dir);
    if (!d.normalize()) {
        zv_PutError("zv_Quaternion", "VectorToHeadPitch", 1, "Zero Vector Error.");
        return zv_Angle(0, 0, 0);
    }
    // Pitch is the elevation of the unit direction. Head is measured from -z toward +x: for
    // example, (1,0,0) gives head π/2 and pitch 0, and (0,0,-1) gives 0 and 0.
    double pitch = std::asin(clampUnit(d.y));
    double head;
    // When z is near 0, the sign of x picks ±π/2 directly, and a vertical direction gets head 0.
    if (std::fabs(d.z) < 1e-8) {
        if (std::fabs(d.x) < 1e-8)
            head = 0;
        else
            head = d.x > 0 ? kPi / 2 : -kPi / 2;
    } else {
        head = std::atan2(d.x, -d.z);
    }
    return zv_Angle(head, pitch, 0);
}

zv_Angle zv_Quaternion::VectorToAngle(const zv_Vector& dir, const zv_Vector& up)
{
    zv_Angle a = VectorToHeadPitch(dir);
    // undo removes the head and then the pitch, bringing dir onto -z, so the tilt left in up
    // within the x-y plane is the bank. For example, dir (0,0,-1) and up (1,0,0) give u=(1,0,0)
    // and bank π/2.
    zv_Quaternion undo = axisRotation(-a.p, 1, 0, 0) * axisRotation(a.h, 0, 1, 0);
    zv_Vector u = undo * up;
    if (std::fabs(u.y) < 1e-12) {
        if (std::fabs(u.x) < 1e-12)
            a.b = 0;
        else
            a.b = u.x > 0 ? kPi / 2 : -kPi / 2;
    } else {
        a.b = std::atan2(u.x, u.y);
    }
    return a;
}

zv_Quaternion operator*(const zv_Quaternion& a, const zv_Quaternion& b)
{
    // Hamilton product: the scalar is s1s2 − v1·v2 and the vector is s1v2 + s2v1 + v1×v2. It is
    // not commutative, so the factor order in setAngle matters.
    return zv_Quaternion(a.s * b.s - a.v * b.v, a.s * b.v + b.s * a.v + (a.v ^ b.v));
}

zv_Quaternion operator+(const zv_Quaternion& a, const zv_Quaternion& b)
{
    return zv_Quaternion(a.s + b.s, a.v + b.v);
}

zv_Quaternion operator-(const zv_Quaternion& a, const zv_Quaternion& b)
{
    return zv_Quaternion(a.s - b.s, a.v - b.v);
}

zv_Quaternion operator*(const zv_Quaternion& q, double d)
{
    return zv_Quaternion(q.s * d, q.v * d);
}

zv_Quaternion operator*(double d, const zv_Quaternion& q)
{
    return zv_Quaternion(q.s * d, q.v * d);
}

zv_Quaternion operator/(const zv_Quaternion& q, double d)
{
    return zv_Quaternion(q.s / d, q.v / d);
}

zv_Vector operator*(const zv_Quaternion& q, const zv_Vector& p)
{
    // Rotates p by (s²−|v|²)p + 2s(v×p) + 2(v·p)v, which is the rotation by a unit q; a non-unit q
    // also scales p by its norm.
    return (q.s * q.s - q.v * q.v) * p + 2 * q.s * (q.v ^ p) + 2 * (q.v * p) * q.v;
}

double zv_QuaternionDot(const zv_Quaternion& a, const zv_Quaternion& b)
{
    return a.s * b.s + a.v * b.v;
}

zv_Quaternion zv_LerpQuaternion(const zv_Quaternion& q1, const zv_Quaternion& q2, double t)
{
    zv_Quaternion r = (1 - t) * q1 + t * q2;
    r.normalize();
    return r;
}

zv_Quaternion zv_QuaternionLerp(const zv_Quaternion& q1, const zv_Quaternion& q2, double t)
{
    return zv_LerpQuaternion(q1, q2, t);
}

zv_Quaternion zv_SlerpQuaternion(const zv_Quaternion& q1, const zv_Quaternion& q2, double t)
{
    zv_Quaternion a(q1);
    // Equal or opposite quaternions stand for the same rotation, so q1 is returned as it is,
    // without normalising.
    if (q1 == q2 || q1 == -q2)
        return a;
    // Flipping q2 when the dot product is negative makes the blend take the shorter of the two
    // arcs.
    zv_Quaternion b = zv_QuaternionDot(q1, q2) >= 0 ? q2 : -q2;
    a.normalize();
    b.normalize();
    double angle = std::acos(clampUnit(zv_QuaternionDot(a, b)));
    double sn = std::sin(angle);
    // Too short an arc to divide by its sine: blend the unit, sign-corrected
    // rotations, which cannot cancel out.
    if (std::fabs(sn) < 1e-12)
        return zv_LerpQuaternion(a, b, t);
    // Standard spherical blend: at t=0 the weights are 1 and 0, giving a, and at t=1 they are 0
    // and 1, giving b.
    return (std::sin((1 - t) * angle) / sn) * a + (std::sin(t * angle) / sn) * b;
}

zv_Quaternion zv_QuaternionSlerp(const zv_Quaternion& q1, const zv_Quaternion& q2, double t)
{
    return zv_SlerpQuaternion(q1, q2, t);
}
