// Quaternions: rotations checked on known vectors against Rodrigues' formula
// and the written-out Euler rotation, angle conversions, interpolation.

#include "zv_quaternion.h"
#include "zv_test_support.h"

#include <cmath>

namespace {

// Vector checks hold to this unless a check gives its own tolerance.
const double kTol = 1e-12;

// Written out to full double precision, so angles such as kPi / 2 and kPi / 4 in the cases differ
// from the exact ones only by rounding.
const double kPi = 3.14159265358979323846;

// Compares the scalar part s and the three vector parts one by one; a tolerance of 0 demands exact
// equality and is used where components are stored directly rather than computed.
void expectQuat(const zv_Quaternion& q, double s, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(q.s, s, tol);
    EXPECT_NEAR(q.v.x, x, tol);
    EXPECT_NEAR(q.v.y, y, tol);
    EXPECT_NEAR(q.v.z, z, tol);
}

// v turned by theta about the unit axis k (Rodrigues).
zv_Vector rodrigues(const zv_Vector& v, zv_Vector k, double theta)
{
    // The formula needs a unit axis, so an axis such as (0, 0, 2) from the cases becomes (0, 0, 1)
    // here.
    k.normalize();
    double c = std::cos(theta), s = std::sin(theta);
    // k × v, the term that turns v sideways around the axis.
    zv_Vector kxv(k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x);
    double kv = k.x * v.x + k.y * v.y + k.z * v.z;
    // v cos θ + (k × v) sin θ + k (k·v)(1 − cos θ). For v = (1, 0, 0), k = (0, 0, 1), θ = π/2: c =
    // 0, s = 1, k × v = (0, 1, 0), k·v = 0, so the result is (0, 1, 0).
    return zv_Vector(v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
                     v.z * c + kxv.z * s + k.z * kv * (1 - c));
}

// Forward (0, 0, -1) and up (0, 1, 0) turned by Ry(-h) Rx(p) Rz(-b), written out.
zv_Vector eulerForward(double h, double p)
{
    // Bank turns about the z axis and leaves (0, 0, -1) where it is, so it does not appear here.
    // For h = π/2, p = 0 this gives (1, 0, 0).
    return zv_Vector(std::sin(h) * std::cos(p), std::sin(p), -std::cos(h) * std::cos(p));
}

zv_Vector eulerUp(double h, double p, double b)
{
    // With h = p = b = 0 this gives (0, 1, 0); with only b set it gives (sin b, cos b, 0).
    return zv_Vector(std::sin(b) * std::cos(h) - std::cos(b) * std::sin(p) * std::sin(h),
                     std::cos(b) * std::cos(p),
                     std::sin(b) * std::sin(h) + std::cos(b) * std::sin(p) * std::cos(h));
}

// init comes first because setRotate leaves the quaternion as it was for a zero or tiny axis;
// without init the default all-zero value would then remain.
zv_Quaternion rotation(double theta, double x, double y, double z)
{
    zv_Quaternion q;
    q.init();
    q.setRotate(theta, x, y, z);
    return q;
}

// Three unit axes plus one vector with mixed signs and a length other than 1, so a match on all
// four checks the whole linear map.
const zv_Vector probes[] = {zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(0, 0, 1),
                            zv_Vector(0.3, -2, 1.7)};

TEST(Quaternion, DefaultInitAndSet)
{
    zv_Quaternion d;
    // A default-built quaternion is all zeros, not the identity.
    expectQuat(d, 0, 0, 0, 0, 0);
    EXPECT_EQ(d.norm(), 0);
    // normalize reports failure on a zero quaternion.
    EXPECT_FALSE(d.normalize());
    d.init();
    expectQuat(d, 1, 0, 0, 0, 0);
    expectQuat(zv_Quaternion(1, 2, 3, 4), 1, 2, 3, 4, 0);
    expectQuat(zv_Quaternion(1, zv_Vector(2, 3, 4)), 1, 2, 3, 4, 0);
    zv_Quaternion q(zv_Quaternion(5, 6, 7, 8));
    expectQuat(q, 5, 6, 7, 8, 0);
    q.set(1, 0, 2, 0);
    expectQuat(q, 1, 0, 2, 0, 0);
    q.set(3, zv_Vector(1, 1, 1));
    expectQuat(q, 3, 1, 1, 1, 0);
    // norm is the squared length: 3² + 1 + 1 + 1 = 12; abs is its square root.
    EXPECT_DOUBLE_EQ(q.norm(), 12);
    EXPECT_DOUBLE_EQ(q.abs(), std::sqrt(12.0));
    EXPECT_TRUE(q.normalize());
    EXPECT_NEAR(q.norm(), 1, 1e-15);
}

TEST(Quaternion, SetRotateMatchesRodrigues)
{
    struct Case
    {
        double theta;
        zv_Vector axis;
    } cases[] = {
        {kPi / 2, zv_Vector(0, 0, 2)}, {-kPi / 3, zv_Vector(1, 0, 0)}, {2.5, zv_Vector(1, 2, 3)},
        {0.01, zv_Vector(-1, 4, 0.5)}, {kPi, zv_Vector(0, 1, 1)},
    };
    for (const Case& c : cases) {
        zv_Quaternion q;
        q.setRotate(c.theta, c.axis);
        // setRotate yields a unit quaternion even for axes of length 2 or √14.
        EXPECT_NEAR(q.norm(), 1, 1e-14);
        for (const zv_Vector& p : probes)
            ZV_EXPECT_VEC_NEAR(q * p, rodrigues(p, c.axis, c.theta), kTol);
        zv_Quaternion q2;
        q2.setRotate(c.theta, c.axis.x, c.axis.y, c.axis.z);
        // The scalar-axis overload must give the same quaternion as the vector-axis one.
        EXPECT_TRUE(q2 == q);
    }
    // A quarter turn about a scaled z axis takes x to y.
    ZV_EXPECT_VEC_NEAR(rotation(kPi / 2, 0, 0, 2) * zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), kTol);
}

TEST(Quaternion, SetRotateIgnoresZeroAxis)
{
    zv_Quaternion q(0.5, 1, 2, 3);
    // A zero axis leaves all four components untouched.
    q.setRotate(1.0, zv_Vector(0, 0, 0));
    expectQuat(q, 0.5, 1, 2, 3, 0);
    // An axis of length 1e-13 is also treated as zero.
    q.setRotate(1.0, 0, 0, 1e-13);
    expectQuat(q, 0.5, 1, 2, 3, 0);
}

TEST(Quaternion, SetAngleTurnsForwardAndUp)
{
    const double angles[][3] = {
        {0.5, 0, 0},     {0, 0.3, 0},  {0, 0, 0.7},      {0.3, 0.2, 0.1},
        {-2, 1.1, -2.5}, {3, -0.9, 1}, {1.2, -1.5, 3.1},
    };
    for (const auto& a : angles) {
        zv_Quaternion q, qa;
        q.setAngle(a[0], a[1], a[2]);
        qa.setAngle(zv_Angle(a[0], a[1], a[2]));
        // The angle-struct overload must agree with the three-number one.
        EXPECT_TRUE(q == qa);
        EXPECT_NEAR(q.norm(), 1, 1e-14);
        // q * v rotates v; forward depends only on heading and pitch.
        ZV_EXPECT_VEC_NEAR(q * zv_Vector(0, 0, -1), eulerForward(a[0], a[1]), kTol);
        ZV_EXPECT_VEC_NEAR(q * zv_Vector(0, 1, 0), eulerUp(a[0], a[1], a[2]), kTol);
    }
    zv_Quaternion q;
    q.setAngle(0, 0.3, 0);
    // Pitch alone tilts forward upward: (0, sin 0.3, −cos 0.3).
    ZV_EXPECT_VEC_NEAR(q * zv_Vector(0, 0, -1), zv_Vector(0, std::sin(0.3), -std::cos(0.3)), kTol);
}

TEST(Quaternion, GetAngleRoundTrip)
{
    // Inside the canonical ranges the same triple comes back.
    const double canonical[][3] = {
        {0.5, 0, 0},     {0, 0.3, 0},  {0, 0, -0.7},     {0.3, 0.2, 0.1},
        {-2, 1.1, -2.5}, {3, -0.9, 1}, {1.2, -1.5, 3.1},
    };
    // Every triple here has |h| and |b| below π and |p| below π/2.
    for (const auto& a : canonical) {
        zv_Quaternion q;
        q.setAngle(a[0], a[1], a[2]);
        zv_Angle r = q.getAngle();
        EXPECT_NEAR(r.h, a[0], 1e-9);
        EXPECT_NEAR(r.p, a[1], 1e-9);
        EXPECT_NEAR(r.b, a[2], 1e-9);
    }
    // Outside them (or at a pole) another triple of the same rotation comes back.
    const double other[][3] = {
        {4, 0.2, 0}, {0.1, 2.0, 0.3}, {0.3, kPi / 2, 0.2}, {-1, -kPi / 2, 0.5}, {0, 0, 7}};
    for (const auto& a : other) {
        zv_Quaternion q;
        q.setAngle(a[0], a[1], a[2]);
        zv_Angle r = q.getAngle();
        // A non-finite angle would make the probe comparison meaningless, so the test stops here.
        ASSERT_TRUE(std::isfinite(r.h) && std::isfinite(r.p) && std::isfinite(r.b));
        zv_Quaternion back;
        back.setAngle(r);
        for (const zv_Vector& p : probes)
            ZV_EXPECT_VEC_NEAR(back * p, q * p, 1e-7);
    }
    // A non-unit quaternion gives the angles of its rotation.
    zv_Quaternion q;
    q.setAngle(0.5, 0.25, -0.125);
    // The scaled quaternion has norm 9, yet the angles of the unit rotation come back.
    zv_Angle r = (q * 3.0).getAngle();
    EXPECT_NEAR(r.h, 0.5, 1e-9);
    EXPECT_NEAR(r.p, 0.25, 1e-9);
    EXPECT_NEAR(r.b, -0.125, 1e-9);
}

TEST(Quaternion, GetMatrixTurnsLikeTheQuaternion)
{
    const double axes[][4] = {{0.7, 1, 0, 0}, {-1.2, 0, 1, 0}, {2.9, 1, -2, 0.5}, {0.4, 0, 0, 1}};
    for (const auto& a : axes) {
        zv_Quaternion q = rotation(a[0], a[1], a[2], a[3]);
        // The matrix of 2q, whose norm is 4, must still rotate like q.
        zv_Matrix m = (q * 2.0).getMatrix();
        for (const zv_Vector& p : probes) {
            zv_Vector v(p);
            // Applies the matrix to v in place.
            v *= m;
            ZV_EXPECT_VEC_NEAR(v, rodrigues(p, zv_Vector(a[1], a[2], a[3]), a[0]), 1e-9);
        }
    }
}

// Direction lengths 3, 2, 5 and scaled Euler vectors show that only the direction counts.
TEST(Quaternion, VectorToHeadPitch)
{
    struct Case
    {
        zv_Vector dir;
        double h, p;
    } cases[] = {
        {zv_Vector(1, 0, 0), kPi / 2, 0},
        {zv_Vector(-3, 0, 0), -kPi / 2, 0},
        {zv_Vector(0, 1, 0), 0, kPi / 2},
        {zv_Vector(0, -2, 0), 0, -kPi / 2},
        {zv_Vector(0, 0, -5), 0, 0},
        {zv_Vector(0, 0, 1), kPi, 0},
        {eulerForward(0.8, -0.4) * 3, 0.8, -0.4},
        {eulerForward(-2.2, 1.3), -2.2, 1.3},
    };
    for (const Case& c : cases) {
        zv_Angle a = zv_Quaternion::VectorToHeadPitch(c.dir);
        EXPECT_NEAR(a.h, c.h, 1e-12);
        EXPECT_NEAR(a.p, c.p, 1e-12);
        // A direction carries no bank, so b is always exactly 0.
        EXPECT_EQ(a.b, 0);
    }
}

TEST(Quaternion, ZeroDirectionIsReported)
{
    // Preset to (1, 1, 1) so the zeros below show the result was overwritten.
    zv_Angle a(1, 1, 1);
    std::string out =
        zv_test::captureReports([&] { a = zv_Quaternion::VectorToHeadPitch(zv_Vector(0, 0, 0)); });
    // Exact report text, as the reporting hook captures it.
    EXPECT_EQ(out, "zv_Quaternion::VectorToHeadPitch -- ErrorCode 1\nZero Vector Error.\n");
    EXPECT_EQ(a.h, 0);
    EXPECT_EQ(a.p, 0);
    EXPECT_EQ(a.b, 0);
    // The full conversion passes the report on.
    out = zv_test::captureReports(
        [&] { zv_Quaternion::VectorToAngle(zv_Vector(0, 0, 0), zv_Vector(0, 1, 0)); });
    EXPECT_EQ(out, "zv_Quaternion::VectorToHeadPitch -- ErrorCode 1\nZero Vector Error.\n");
    // So do the angles and the matrix of the zero quaternion, which is no rotation.
    zv_Quaternion zero;
    a.set(1, 1, 1);
    // getAngle of the zero quaternion also ends in VectorToHeadPitch with a zero vector.
    out = zv_test::captureReports([&] { a = zero.getAngle(); });
    EXPECT_EQ(out, "zv_Quaternion::VectorToHeadPitch -- ErrorCode 1\nZero Vector Error.\n");
    EXPECT_EQ(a.h, 0);
    EXPECT_EQ(a.p, 0);
    EXPECT_EQ(a.b, 0);
    zv_Matrix m;
    // Preset to a scaling so the check below sees that the result replaced it.
    m.makeScaling(2, 2, 2);
    out = zv_test::captureReports([&] { m = zero.getMatrix(); });
    EXPECT_EQ(out, "zv_Quaternion::VectorToHeadPitch -- ErrorCode 1\nZero Vector Error.\n");
    // The zero quaternion's matrix equals a default-built zv_Matrix.
    EXPECT_TRUE(m == zv_Matrix());
}

TEST(Quaternion, VectorToAngleFindsBank)
{
    const double angles[][3] = {{0, 0, 0.6}, {0.4, -0.3, -1.2}, {-2.9, 0.7, 2.8}, {1, 0.2, kPi / 2}};
    for (const auto& a : angles) {
        zv_Angle r =
            zv_Quaternion::VectorToAngle(eulerForward(a[0], a[1]) * 2, eulerUp(a[0], a[1], a[2]) * 0.5);
        EXPECT_NEAR(r.h, a[0], 1e-12);
        EXPECT_NEAR(r.p, a[1], 1e-12);
        EXPECT_NEAR(r.b, a[2], 1e-12);
    }
    // Up vector perpendicular to the undone y axis: a quarter bank.
    zv_Angle r = zv_Quaternion::VectorToAngle(zv_Vector(0, 0, -1), zv_Vector(-1, 0, 0));
    EXPECT_NEAR(r.b, -kPi / 2, 1e-12);
}

TEST(Quaternion, ConjugateAndInverse)
{
    zv_Quaternion q(1, 2, -3, 4);
    zv_Quaternion c = q.getConj();
    expectQuat(c, 1, -2, 3, -4, 0);
    // q times its conjugate is (|q|², 0, 0, 0); here 1 + 4 + 9 + 16 = 30.
    expectQuat(q * c, q.norm(), 0, 0, 0);
    zv_Quaternion inv = q.getInverse();
    // The inverse must cancel q from either side.
    expectQuat(q * inv, 1, 0, 0, 0);
    expectQuat(inv * q, 1, 0, 0, 0);
    zv_Quaternion w(q);
    // The in-place form returns true on success and matches getInverse.
    EXPECT_TRUE(w.inverse());
    EXPECT_TRUE(w == inv);
    w = q;
    w.conj();
    EXPECT_TRUE(w == c);
    // Undoing a rotation.
    zv_Quaternion r = rotation(1.1, 1, 2, 2);
    // Applying the inverse rotation after the rotation returns the original vector.
    ZV_EXPECT_VEC_NEAR(r.getInverse() * (r * zv_Vector(0.3, 0.4, 0.5)), zv_Vector(0.3, 0.4, 0.5), kTol);

    // Norm 1e-14, which inverse treats as too small to invert.
    zv_Quaternion zero(0, 1e-7, 0, 0);
    EXPECT_FALSE(zero.inverse());
    // The failed inverse leaves the quaternion unchanged.
    expectQuat(zero, 0, 1e-7, 0, 0, 0);
    // getInverse returns the value unchanged in the same case.
    expectQuat(zero.getInverse(), 0, 1e-7, 0, 0, 0);
}

TEST(Quaternion, ProductComposesRotations)
{
    zv_Quaternion a = rotation(0.7, 1, 0, 0), b = rotation(-1.3, 0.2, 1, 0.4);
    zv_Quaternion ab = a * b;
    for (const zv_Vector& p : probes)
        ZV_EXPECT_VEC_NEAR(ab * p, a * (b * p), kTol);
    zv_Quaternion acc(a);
    acc *= b;
    EXPECT_TRUE(acc == ab);
    // i j = k
    expectQuat(zv_Quaternion(0, 1, 0, 0) * zv_Quaternion(0, 0, 1, 0), 0, 0, 0, 1, 0);
}

TEST(Quaternion, ArithmeticAndComparison)
{
    zv_Quaternion a(1, 2, 3, 4), b(0.5, -1, 0, 2);
    // Sum, difference, scaling and negation work component by component.
    expectQuat(a + b, 1.5, 1, 3, 6, 0);
    expectQuat(a - b, 0.5, 3, 3, 2, 0);
    expectQuat(a * 2.0, 2, 4, 6, 8, 0);
    expectQuat(2.0 * a, 2, 4, 6, 8, 0);
    expectQuat(a / 2.0, 0.5, 1, 1.5, 2, 0);
    expectQuat(-a, -1, -2, -3, -4, 0);
    zv_Quaternion c(a);
    c += b;
    expectQuat(c, 1.5, 1, 3, 6, 0);
    c -= b;
    EXPECT_TRUE(c == a);
    c *= 4.0;
    c /= 2.0;
    expectQuat(c, 2, 4, 6, 8, 0);
    // Dot product over all four components: 0.5 − 2 + 0 + 8 = 6.5.
    EXPECT_DOUBLE_EQ(zv_QuaternionDot(a, b), 0.5 - 2 + 0 + 8);

    // Equality uses a tolerance that does not treat all components alike: 5e-7 on z passes here
    // while 2e-12 on s fails below.
    EXPECT_TRUE(a == zv_Quaternion(1 + 1e-13, 2, 3, 4 + 5e-7));
    EXPECT_FALSE(a == zv_Quaternion(1 + 2e-12, 2, 3, 4));
    EXPECT_TRUE(a != zv_Quaternion(1, 2, 3, 4 + 2e-6));
    // Negations are separate values.
    const zv_Quaternion& n1 = -a;
    const zv_Quaternion& n2 = -b;
    expectQuat(n1, -1, -2, -3, -4, 0);
    expectQuat(n2, -0.5, 1, 0, -2, 0);
}

TEST(Interpolation, LerpNormalisesTheBlend)
{
    zv_Quaternion id, y90 = rotation(kPi / 2, 0, 1, 0);
    id.init();
    // The normalised sum of two unit rotations is the half-way rotation.
    zv_Quaternion mid = zv_LerpQuaternion(id, y90, 0.5);
    for (const zv_Vector& p : probes)
        ZV_EXPECT_VEC_NEAR(mid * p, rodrigues(p, zv_Vector(0, 1, 0), kPi / 4), kTol);
    // At t = 0 the start 3·id comes back made unit, as the identity.
    zv_Quaternion end = zv_QuaternionLerp(id * 3.0, y90, 0.0);
    expectQuat(end, 1, 0, 0, 0);
    // The two function names must give the same result.
    EXPECT_TRUE(zv_QuaternionLerp(id, y90, 0.3) == zv_LerpQuaternion(id, y90, 0.3));
}

// Lerp blends the four components as given and normalises: the ends are the
// inputs made unit, and q2 is not turned to q1's side.
TEST(Interpolation, LerpEndsHalfwayAndSign)
{
    const double c4 = std::cos(kPi / 4), s4 = std::sin(kPi / 4);
    const double c8 = std::cos(kPi / 8), s8 = std::sin(kPi / 8);
    const double ch = std::cos(0.5), sh = std::sin(0.5);
    // One lerp case: two inputs, the blend parameter, the expected result and a label for
    // failures.
    struct Case
    {
        zv_Quaternion q1, q2;
        double t;
        zv_Quaternion expected;
        const char* what;
    } cases[] = {
        {zv_Quaternion(1, 0, 0, 0), zv_Quaternion(c4, 0, s4, 0), 0.0, zv_Quaternion(1, 0, 0, 0), "start"},
        {zv_Quaternion(1, 0, 0, 0), zv_Quaternion(c4, 0, s4, 0), 1.0, zv_Quaternion(c4, 0, s4, 0), "end"},
        {zv_Quaternion(1, 0, 0, 0), zv_Quaternion(c4, 0, s4, 0), 0.5, zv_Quaternion(c8, 0, s8, 0), "halfway"},
        {zv_Quaternion(3, 0, 0, 0), zv_Quaternion(c4 / 2, 0, s4 / 2, 0), 0.0, zv_Quaternion(1, 0, 0, 0),
         "scaled start"},
        {zv_Quaternion(3, 0, 0, 0), zv_Quaternion(c4 / 2, 0, s4 / 2, 0), 1.0, zv_Quaternion(c4, 0, s4, 0),
         "scaled end"},
        {zv_Quaternion(ch, 0, 0, sh), zv_Quaternion(-ch, 0, 0, -sh), 0.25, zv_Quaternion(ch, 0, 0, sh),
         "q to -q, first quarter"},
        {zv_Quaternion(ch, 0, 0, sh), zv_Quaternion(-ch, 0, 0, -sh), 0.75, zv_Quaternion(-ch, 0, 0, -sh),
         "q to -q, no sign correction"},
        {zv_Quaternion(ch, 0, 0, sh), zv_Quaternion(-ch, 0, 0, -sh), 0.5, zv_Quaternion(0, 0, 0, 0),
         "q to -q, a zero blend stays zero"},
    };
    for (const Case& c : cases) {
        zv_Quaternion r = zv_LerpQuaternion(c.q1, c.q2, c.t);
        EXPECT_NEAR(r.s, c.expected.s, 1e-12) << c.what;
        EXPECT_NEAR(r.v.x, c.expected.v.x, 1e-12) << c.what;
        EXPECT_NEAR(r.v.y, c.expected.v.y, 1e-12) << c.what;
        EXPECT_NEAR(r.v.z, c.expected.v.z, 1e-12) << c.what;
        // Both interpolation names are checked against the same result.
        EXPECT_TRUE(zv_QuaternionLerp(c.q1, c.q2, c.t) == r) << c.what;
    }
}

TEST(Interpolation, SlerpFollowsTheArcAtConstantSpeed)
{
    struct Case
    {
        double theta;
        zv_Vector axis;
        double t;
    } cases[] = {
        {kPi / 2, zv_Vector(0, 1, 0), 0.5}, {kPi / 2, zv_Vector(0, 1, 0), 0.25},
        {2.0, zv_Vector(1, 2, 3), 0.1},     {2.0, zv_Vector(1, 2, 3), 0.9},
        {0.5, zv_Vector(0, 0, 1), 2.0},     {0.5, zv_Vector(0, 0, 1), -1.0},
        {3.0, zv_Vector(1, -1, 0), 0.7},    {3.0, zv_Vector(1, -1, 0), 0.0},
        {3.0, zv_Vector(1, -1, 0), 1.0},
    };
    for (const Case& c : cases) {
        zv_Quaternion q1 = rotation(0.4, 0.3, 1, -0.2); // common start
        zv_Quaternion step;
        step.init();
        step.setRotate(c.theta, c.axis);
        zv_Quaternion q2 = step * q1; // q1 followed by the turn
        zv_Quaternion r = zv_SlerpQuaternion(q1, q2, c.t);
        EXPECT_TRUE(zv_QuaternionSlerp(q1, q2, c.t) == r);
        // At t the rotation is q1 followed by t times the turn.
        for (const zv_Vector& p : probes)
            ZV_EXPECT_VEC_NEAR(r * p, rodrigues(q1 * p, c.axis, c.t * c.theta), 1e-9);
        // The result stays a unit quaternion, extrapolated cases included.
        EXPECT_NEAR(r.norm(), 1, 1e-12);
    }
}

TEST(Interpolation, SlerpEdgeCases)
{
    zv_Quaternion id, y90 = rotation(kPi / 2, 0, 1, 0);
    id.init();
    zv_Quaternion r = zv_SlerpQuaternion(id, y90, 0.5);
    zv_Quaternion y45 = rotation(kPi / 4, 0, 1, 0);
    // Halfway between identity and a quarter turn about y is the eighth turn about y.
    expectQuat(r, y45.s, y45.v.x, y45.v.y, y45.v.z);

    // q and -q are the same rotation: q itself for every t.
    zv_Quaternion q = rotation(1.0, 1, 1, 0);
    // For q and −q the result is q, including at t = 1 and beyond it.
    for (double t : {0.0, 0.3, 1.0, 1.7})
        EXPECT_TRUE(zv_SlerpQuaternion(q, -q, t) == q);
    // Equal arguments come back as they are, not normalised.
    zv_Quaternion big = q * 2.0;
    // Equal arguments of norm 4 come back as they are, without being normalised.
    EXPECT_TRUE(zv_SlerpQuaternion(big, big, 0.4) == big);

    // A negative dot product takes the short way: t = 1 gives -q2.
    zv_Quaternion far = -rotation(0.5, 0, 0, 1);
    ASSERT_LT(zv_QuaternionDot(id, far), 0);
    // With a negative dot the second argument is flipped and made unit; at t = 1 that gives −far
    // even though far was scaled by 3.
    zv_Quaternion e = zv_SlerpQuaternion(id, far * 3.0, 1.0);
    expectQuat(e, -far.s, -far.v.x, -far.v.y, -far.v.z);
    // Halfway along the short arc is half of the 0.5-radian turn about z.
    zv_Quaternion m = zv_SlerpQuaternion(id, far, 0.5);
    for (const zv_Vector& p : probes)
        ZV_EXPECT_VEC_NEAR(m * p, rodrigues(p, zv_Vector(0, 0, 1), 0.25), kTol);
}

// Normalised copies of q and k q can have a dot product of 1 + 1 ulp; the
// arc angle must still come out as 0, not NaN.
TEST(Interpolation, SlerpOfScaledCopyStaysFinite)
{
    // Each row holds four components of q1 and then a positive scale factor for q2.
    const double cases[][5] = {
        {-0.15847267448912916, -2.463922756407658, 2.607530183399448, 2.1929050211104997, 2.783430460976564},
        {-1.3174007303026878, 0.2077307692765329, -0.1725594833100419, -0.9429404074670638,
         4.986666483443351},
    };
    for (const auto& c : cases) {
        zv_Quaternion q1(c[0], c[1], c[2], c[3]);
        zv_Quaternion q2 = q1 * c[4];
        zv_Quaternion unit(q1);
        unit.normalize();
        for (double t : {0.0, 0.25, 0.5, 1.0}) {
            zv_Quaternion r = zv_SlerpQuaternion(q1, q2, t);
            ASSERT_TRUE(std::isfinite(r.s) && std::isfinite(r.v.x)) << "t = " << t;
            // q2 is the same rotation as q1, so every t gives q1 made unit.
            expectQuat(r, unit.s, unit.v.x, unit.v.y, unit.v.z, 1e-12);
        }
    }
}

// When the arc is too short to divide by its sine, the blend falls back to
// the normalised unit rotations; q and -2 q at t = 1/3 must not cancel out.
TEST(Interpolation, SlerpFallbackKeepsARotation)
{
    // Starts along the scalar axis, along a vector axis and in a general direction.
    const zv_Quaternion starts[] = {zv_Quaternion(1, 0, 0, 0), zv_Quaternion(0, 0, 1, 0),
                                    rotation(0.8, 1, 0, 2)};
    for (const zv_Quaternion& q : starts) {
        // q and −2q are the same rotation; the result must stay unit and rotate like q.
        zv_Quaternion r = zv_SlerpQuaternion(q, q * -2.0, 1.0 / 3.0);
        EXPECT_NEAR(r.norm(), 1, 1e-12);
        for (const zv_Vector& p : probes)
            ZV_EXPECT_VEC_NEAR(r * p, q * p, kTol);
    }
}

} // namespace
