// Placement: gl and lo moves, turns, scales, rotations about lines, reports.

#include "zv_matrix_admin.h"
#include "zv_test_support.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Angles throughout are in radians.
const double pi = M_PI;
// Absolute tolerance for vector and angle checks; the expectations are exact closed-form values,
// so the tolerance can be tight.
const double tol = 1e-9;

// Gives the tests the class family's internal helpers.
class Probe : public zv_MatrixAdmin
{
public:
    using zv_MatrixAdmin::AddAngle;
    using zv_MatrixAdmin::VectorToAngle;
    using zv_MatrixAdmin::VectorToHeadPitch;
};

// A homogeneous w of 1 lets the matrix's translation apply, so the result is a moved point.
zv_Vector applyPoint(const zv_OrthoMatrix& m, const zv_Vector& p)
{
    return (m * zv_HVector(p, 1)).getV();
}

// A homogeneous w of 0 drops the translation, so only rotation and scale act on the direction.
zv_Vector applyDir(const zv_OrthoMatrix& m, const zv_Vector& d)
{
    return (m * zv_HVector(d, 0)).getV();
}

// The base matrix must place the own origin at the position and the rest
// axes on the direction and the up vector's perpendicular part.
void expectMatrixMatches(const zv_MatrixAdmin& a)
{
    // Only the origin and the forward axis are checked here; tests that care about the up axis
    // check the base matrix's +y image separately.
    zv_OrthoMatrix b = a.getBaseMatrix();
    zv_Vector p = a.getPosition(), d = a.getVec();
    ZV_EXPECT_VEC_NEAR(applyPoint(b, zv_Vector(0, 0, 0)), p.x, p.y, p.z, tol);
    ZV_EXPECT_VEC_NEAR(applyDir(b, zv_Vector(0, 0, -1)), d.x, d.y, d.z, tol);
    EXPECT_NEAR(d.dist(), 1.0, tol);
}

// Builds the exact report text that zv_test expects zv_MatrixAdmin to emit for a method, code and
// message.
std::string report(const char* method, int code, const char* message)
{
    return zv_test::reportText("zv_MatrixAdmin", method, code, message);
}

// Everything a caller can read of a placement, for "nothing changed" checks.
struct State
{
    zv_Vector pos, vec, up;
    zv_Angle angle;
    double s, sx, sy, sz;
    bool mode;

    // Takes a snapshot through the public getters, including each per-axis scale and the scale
    // mode.
    explicit State(const zv_MatrixAdmin& a)
        : pos(a.getPosition()), vec(a.getVec()), up(a.getUpvec()), angle(a.getAngle()), s(a.getScale()),
          sx(a.getScale(0)), sy(a.getScale(1)), sz(a.getScale(2)), mode(a.getScaleMode())
    {
    }
    // Uses exact equality with no tolerance, because a refused call must leave every value bit for
    // bit; angles are compared member by member.
    bool operator==(const State& o) const
    {
        return pos == o.pos && vec == o.vec && up == o.up && angle.h == o.angle.h && angle.p == o.angle.p &&
               angle.b == o.angle.b && s == o.s && sx == o.sx && sy == o.sy && sz == o.sz && mode == o.mode;
    }
};

// Runs op on a placed, turned and scaled object: op fails, reports text and
// changes nothing.
void expectRefused(const std::function<bool(zv_MatrixAdmin&)>& op, const std::string& text)
{
    // The object gets a position, a turn, a uniform scale of 2 and per-axis scales of (1, 3, 1),
    // so that any partial change to any of them shows up.
    zv_MatrixAdmin a;
    a.glMoveTo(1, 2, 3);
    a.glAngle(0.3, 0.2, 0.1);
    a.setScale(2);
    a.setScale(1, 3, 1);
    State before(a);
    zv_OrthoMatrix base = a.getBaseMatrix();
    // The expectation sits inside the capture, so only reports made during op are collected.
    std::string out = zv_test::captureReports([&] { EXPECT_FALSE(op(a)); });
    EXPECT_EQ(out, text);
    EXPECT_TRUE(State(a) == before);
    // The base matrix is compared too, so a matrix changed behind unchanged getter values would
    // still fail.
    EXPECT_TRUE(a.getBaseMatrix() == base);
}

} // namespace

// Expected rest state. The object type is checked as a literal, and getScale of axis 3, which does
// not exist, reads 0.
TEST(Placement, NewObjectIsAtRest)
{
    zv_MatrixAdmin a(zv_OT_Model);
    EXPECT_EQ(a.getObjectType(), 2);
    ZV_EXPECT_VEC_NEAR(a.getPosition(), 0, 0, 0, tol);
    ZV_EXPECT_VEC_NEAR(a.getVec(), 0, 0, -1, tol);
    ZV_EXPECT_VEC_NEAR(a.getUpvec(), 0, 1, 0, tol);
    zv_Angle g = a.getAngle();
    EXPECT_EQ(g.h, 0);
    EXPECT_EQ(g.p, 0);
    EXPECT_EQ(g.b, 0);
    EXPECT_EQ(a.getScale(), 1);
    EXPECT_EQ(a.getScale(0), 1);
    EXPECT_EQ(a.getScale(1), 1);
    EXPECT_EQ(a.getScale(2), 1);
    EXPECT_EQ(a.getScale(3), 0);
    EXPECT_FALSE(a.getScaleMode());
    EXPECT_TRUE(a.getBaseMatrix() == zv_OrthoMatrix());
    EXPECT_TRUE(a.getMatrix() == zv_Matrix());
}

// Directions and up vectors worked out by turning the rest axes by hand.
TEST(Placement, GlAngleTurnsTheRestAxes)
{
    // r is cos(pi/4), the component size in the 45-degree cases.
    const double r = std::sqrt(0.5);
    struct Case
    {
        double h, p, b;
        zv_Vector dir, up;
    } cases[] = {
        {pi / 2, 0, 0, {1, 0, 0}, {0, 1, 0}},      {-pi / 2, 0, 0, {-1, 0, 0}, {0, 1, 0}},
        {pi, 0, 0, {0, 0, 1}, {0, 1, 0}},          {0, pi / 2, 0, {0, 1, 0}, {0, 0, 1}},
        {0, -pi / 2, 0, {0, -1, 0}, {0, 0, -1}},   {0, 0, pi / 2, {0, 0, -1}, {1, 0, 0}},
        {0, pi / 4, 0, {0, r, -r}, {0, r, r}},     {pi / 2, pi / 4, 0, {r, r, 0}, {-r, r, 0}},
        {pi / 2, 0, pi / 2, {1, 0, 0}, {0, 0, 1}},
    };
    // Examples from the table: heading pi/2 turns the forward -z to +x with up kept at +y. Pitch
    // pi/2 turns forward to +y and up to +z. Bank pi/2 tips up to +x while forward stays -z.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.h << " " << c.p << " " << c.b);
        zv_MatrixAdmin a;
        // The position is non-zero so that expectMatrixMatches also checks the translation part of
        // the base matrix.
        a.glMoveTo(1, 2, 3);
        EXPECT_TRUE(a.glAngle(c.h, c.p, c.b));
        ZV_EXPECT_VEC_NEAR(a.getVec(), c.dir.x, c.dir.y, c.dir.z, tol);
        ZV_EXPECT_VEC_NEAR(a.getUpvec(), c.up.x, c.up.y, c.up.z, tol);
        // The base matrix's image of +y must equal the stored up vector.
        ZV_EXPECT_VEC_NEAR(applyDir(a.getBaseMatrix(), zv_Vector(0, 1, 0)), c.up.x, c.up.y, c.up.z, tol);
        expectMatrixMatches(a);
        // Stored verbatim.
        EXPECT_EQ(a.getAngle().h, c.h);
        EXPECT_EQ(a.getAngle().p, c.p);
        EXPECT_EQ(a.getAngle().b, c.b);
    }
    // A heading of 4, beyond pi, is still stored as given and not wrapped.
    zv_MatrixAdmin big;
    big.glAngle(4, 0, 0);
    EXPECT_EQ(big.getAngle().h, 4);
}

// Moves: the expected world displacement follows from where the object looks.
TEST(Placement, TranslationsInParentAndOwnAxes)
{
    struct Case
    {
        const char* what;
        zv_Angle angle;
        double scale;
        zv_Vector move;
        zv_Vector expected;
    } cases[] = {
        {"forward after heading pi/2", {pi / 2, 0, 0}, 1, {0, 0, -1}, {1, 0, 0}},
        {"scale 3 does not lengthen", {pi / 2, 0, 0}, 3, {0, 0, -1}, {1, 0, 0}},
        {"own right after heading pi/2", {pi / 2, 0, 0}, 1, {1, 0, 0}, {0, 0, 1}},
        {"own up after bank pi/2", {0, 0, pi / 2}, 1, {0, 1, 0}, {1, 0, 0}},
        {"forward after pitch pi/2", {0, pi / 2, 0}, 1, {0, 0, -2}, {0, 2, 0}},
        {"at rest", {0, 0, 0}, 0.5, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_MatrixAdmin a;
        // The start is (1, 1, 1), and each case's expected vector is the world displacement added
        // to it.
        a.glMoveTo(zv_Vector(1, 1, 1));
        a.glAngle(c.angle);
        // ASSERT stops a case whose scale is refused, since every later check would then be
        // meaningless.
        ASSERT_TRUE(a.setScale(c.scale));
        // Example: for the pitch pi/2 case, a move of -2 along own z goes 2 along world +y. The
        // scale 3 case shows that own-frame moves ignore the scale.
        EXPECT_TRUE(a.loTranslate(c.move));
        ZV_EXPECT_VEC_NEAR(a.getPosition(), 1 + c.expected.x, 1 + c.expected.y, 1 + c.expected.z, tol);
        expectMatrixMatches(a);
        // The angle is untouched by moves.
        EXPECT_EQ(a.getAngle().h, c.angle.h);
    }

    // glTranslate works in parent axes regardless of heading: (1,2,3) + (1,0,-1) + (0,1,0) =
    // (2,3,2). loTranslate one unit forward then goes along world +x, giving (3,3,2).
    zv_MatrixAdmin g;
    g.glAngle(pi / 2, 0, 0);
    EXPECT_TRUE(g.glMoveTo(1, 2, 3));
    EXPECT_TRUE(g.glTranslate(zv_Vector(1, 0, -1)));
    EXPECT_TRUE(g.glTranslate(0, 1, 0));
    ZV_EXPECT_VEC_NEAR(g.getPosition(), 2, 3, 2, tol);
    EXPECT_TRUE(g.loTranslate(0, 0, -1));
    ZV_EXPECT_VEC_NEAR(g.getPosition(), 3, 3, 2, tol);
    expectMatrixMatches(g);
}

TEST(Placement, LoAngleTurnsInOwnFrameAndAccumulates)
{
    zv_MatrixAdmin a;
    // Two own-frame headings of pi/4 add to pi/2, so the object ends up looking along +x.
    EXPECT_TRUE(a.loAngle(pi / 4, 0, 0));
    EXPECT_TRUE(a.loAngle(zv_Angle(pi / 4, 0, 0)));
    ZV_EXPECT_VEC_NEAR(a.getVec(), 1, 0, 0, tol);
    EXPECT_NEAR(a.getAngle().h, pi / 2, tol);

    // Looking along +x, a pitch of pi/2 in the own frame looks up; the up
    // vector turns to the object's back, which is -x.
    EXPECT_TRUE(a.loAngle(0, pi / 2, 0));
    ZV_EXPECT_VEC_NEAR(a.getVec(), 0, 1, 0, tol);
    ZV_EXPECT_VEC_NEAR(a.getUpvec(), -1, 0, 0, tol);
    expectMatrixMatches(a);

    // A bank in the own frame rolls the up vector toward the own +x.
    zv_MatrixAdmin b;
    // After heading pi/2 the own +x is world +z, so the own-frame bank tips up from +y to +z.
    b.glAngle(pi / 2, 0, 0);
    b.loAngle(0, 0, pi / 2);
    ZV_EXPECT_VEC_NEAR(b.getVec(), 1, 0, 0, tol);
    ZV_EXPECT_VEC_NEAR(b.getUpvec(), 0, 0, 1, tol);
}

TEST(Placement, DirectionAndUpVector)
{
    zv_MatrixAdmin a;
    // Straight up with the up vector unchanged: bank 0, stored up kept.
    EXPECT_TRUE(a.glVec(0, 2, 0));
    // The up vector stays (0, 1, 0) even though it now equals the direction.
    ZV_EXPECT_VEC_NEAR(a.getVec(), 0, 1, 0, tol);
    ZV_EXPECT_VEC_NEAR(a.getUpvec(), 0, 1, 0, tol);
    EXPECT_NEAR(a.getAngle().b, 0, tol);
    EXPECT_NEAR(a.getAngle().p, pi / 2, tol);
    expectMatrixMatches(a);

    // Directions round-trip through the recomputed angle.
    const zv_Vector dirs[] = {{1, 0, 0}, {1, 1, 1}, {-2, 0.5, 3}, {0, -1, 0.001}, {0, 0, 5}};
    for (const zv_Vector& d : dirs) {
        zv_MatrixAdmin b;
        EXPECT_TRUE(b.glVec(d));
        zv_Vector n = d;
        n.normalize();
        ZV_EXPECT_VEC_NEAR(b.getVec(), n.x, n.y, n.z, tol);
        expectMatrixMatches(b);
        zv_MatrixAdmin c;
        // Feeding the recomputed angle back through glAngle must give the same unit direction.
        c.glAngle(b.getAngle());
        ZV_EXPECT_VEC_NEAR(c.getVec(), n.x, n.y, n.z, tol);
    }

    // Tilting the up vector 45 degrees toward +x is a bank of pi/4.
    zv_MatrixAdmin u;
    EXPECT_TRUE(u.glUpvec(1, 1, 0));
    const double r = std::sqrt(0.5);
    ZV_EXPECT_VEC_NEAR(u.getUpvec(), r, r, 0, tol);
    EXPECT_NEAR(u.getAngle().b, pi / 4, tol);

    // The own x axis, turned to parent orientation, becomes the up vector.
    zv_MatrixAdmin l;
    l.glAngle(pi / 2, 0, 0);
    // After heading pi/2 the own x axis is world +z, so that becomes the up vector, and the bank
    // reads pi/2.
    EXPECT_TRUE(l.loUpvec(1, 0, 0));
    ZV_EXPECT_VEC_NEAR(l.getUpvec(), 0, 0, 1, tol);
    ZV_EXPECT_VEC_NEAR(l.getVec(), 1, 0, 0, tol);
    EXPECT_NEAR(l.getAngle().b, pi / 2, tol);
}

TEST(Placement, UpVectorParallelLimit)
{
    // The direction is (0, 0, -1); a candidate (s, 0, -c) has cosine c with it.
    struct Case
    {
        double c;
        bool accepted;
    } cases[] = {{0.9999999, true}, {0.99999998, true}, {0.999999999, false}, {1.0, false}, {-1.0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c);
        zv_MatrixAdmin a;
        // The candidate has unit length, with its sine part along +x.
        zv_Vector cand(std::sqrt(1 - k.c * k.c), 0, -k.c);
        std::string out = zv_test::captureReports([&] { EXPECT_EQ(a.glUpvec(cand), k.accepted); });
        if (k.accepted) {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(out, report("glUpvec", 2, "Up Vector Parallel Error."));
            // On refusal the stored up vector is left at its rest value.
            ZV_EXPECT_VEC_NEAR(a.getUpvec(), 0, 1, 0, tol);
        }
    }
}

TEST(Placement, FocusTurnsTowardAPoint)
{
    zv_MatrixAdmin a;
    a.glMoveTo(1, 1, 1);
    // From (1, 1, 1), the point (4, 1, 1) lies along +x.
    EXPECT_TRUE(a.glFocus(4, 1, 1));
    ZV_EXPECT_VEC_NEAR(a.getVec(), 1, 0, 0, tol);
    expectMatrixMatches(a);

    // Straight above: heading gone, pitch pi/2, bank kept.
    zv_MatrixAdmin b;
    b.glMoveTo(1, 1, 1);
    b.glAngle(0.5, 0, 0.3);
    EXPECT_TRUE(b.glFocus(1, 3, 1));
    EXPECT_NEAR(b.getAngle().h, 0, tol);
    EXPECT_NEAR(b.getAngle().p, pi / 2, tol);
    EXPECT_NEAR(b.getAngle().b, 0.3, tol);
    ZV_EXPECT_VEC_NEAR(b.getVec(), 0, 1, 0, tol);

    // A point to the object's right, relative to its own origin.
    zv_MatrixAdmin c;
    // loFocus reads the point in own axes about the own origin. After heading pi/2, own +x is
    // world +z, so the object looks along +z and its position stays put.
    c.glMoveTo(10, 0, 0);
    c.glAngle(pi / 2, 0, 0);
    EXPECT_TRUE(c.loFocus(1, 0, 0));
    ZV_EXPECT_VEC_NEAR(c.getVec(), 0, 0, 1, tol);
    ZV_EXPECT_VEC_NEAR(c.getPosition(), 10, 0, 0, tol);
}

// A vertical direction carries the turn about the vertical in the bank.
TEST(Placement, AngleWrapping)
{
    zv_MatrixAdmin a;
    // glAngle stores the heading of 2.5 verbatim. glUpvec then recomputes the angle from the
    // vectors: the heading becomes 0 and the bank takes -1.5 - 2.5 = -4, wrapped once to -4 + 2pi.
    a.glAngle(2.5, pi / 2, -1.5);
    EXPECT_EQ(a.getAngle().h, 2.5);
    EXPECT_TRUE(a.glUpvec(a.getUpvec()));
    EXPECT_NEAR(a.getAngle().h, 0, tol);
    EXPECT_NEAR(a.getAngle().p, pi / 2, tol);
    EXPECT_NEAR(a.getAngle().b, -4 + 2 * pi, tol);

    struct Case
    {
        zv_Angle a, b, sum;
    } cases[] = {
        {{3, 0, 0}, {1, 0, 0}, {4 - 2 * pi, 0, 0}},
        {{-3, 0, 0}, {-1, 0, 0}, {-4 + 2 * pi, 0, 0}},
        {{1, 1, 1}, {0.5, -2, 2.5}, {1.5, -1, 3.5 - 2 * pi}},
        {{3, 0, 0}, {7, 0, 0}, {10 - 2 * pi, 0, 0}}, // wrapped once only
        {{pi, 0, 0}, {0, 0, 0}, {pi, 0, 0}},
    };
    for (const Case& c : cases) {
        zv_Angle s = c.a;
        Probe::AddAngle(s, c.b);
        EXPECT_NEAR(s.h, c.sum.h, 1e-12);
        EXPECT_NEAR(s.p, c.sum.p, 1e-12);
        EXPECT_NEAR(s.b, c.sum.b, 1e-12);
    }
}

TEST(Placement, Scales)
{
    zv_MatrixAdmin a;
    a.glMoveTo(1, 2, 3);
    // Scale mode turns on for a uniform scale of 0.5 and off again at 1. A scale of 1 + 1e-13
    // still counts as 1 for the mode.
    EXPECT_TRUE(a.setScale(0.5));
    EXPECT_TRUE(a.getScaleMode());
    EXPECT_TRUE(a.setScale(1));
    EXPECT_FALSE(a.getScaleMode());
    EXPECT_TRUE(a.setScale(1 + 1e-13));
    EXPECT_FALSE(a.getScaleMode());

    // A negative scale is accepted and mirrors the axes: +x maps to (-2, 0, 0).
    EXPECT_TRUE(a.setScale(-2));
    EXPECT_EQ(a.getScale(), -2);
    EXPECT_TRUE(a.getScaleMode());
    ZV_EXPECT_VEC_NEAR(applyDir(a.getMatrix(), zv_Vector(1, 0, 0)), -2, 0, 0, tol);

    EXPECT_TRUE(a.setScale(2));
    EXPECT_TRUE(a.setScale(1, 3, 0.5));
    EXPECT_TRUE(a.setScale(4, 7)); // no such axis: nothing stored
    EXPECT_EQ(a.getScale(0), 1);
    EXPECT_EQ(a.getScale(1), 3);
    EXPECT_EQ(a.getScale(2), 0.5);
    zv_Matrix m = a.getMatrix();
    // The uniform and per-axis scales multiply. (1,1,1) scaled by 2 and then by (1, 3, 0.5) is (2,
    // 6, 1), added to the position (1, 2, 3).
    ZV_EXPECT_VEC_NEAR(applyPoint(m, zv_Vector(1, 1, 1)), 1 + 2, 2 + 6, 3 + 1, tol);
    EXPECT_TRUE(a.getInvMatrix() * m == zv_Matrix());
    // The base matrix holds no scale.
    ZV_EXPECT_VEC_NEAR(applyDir(a.getBaseMatrix(), zv_Vector(1, 1, 1)), 1, 1, 1, tol);

    // prdScale multiplies the stored scales: 2 × 3 = 6, and z becomes 0.5 × 2 = 1. Axis 9 returns
    // true and changes nothing, and the three-value form multiplies (1,3,1) by (2,1,0.5) to get
    // (2,3,0.5).
    EXPECT_TRUE(a.prdScale(3));
    EXPECT_EQ(a.getScale(), 6);
    EXPECT_TRUE(a.prdScale(2, zv_AxisZ));
    EXPECT_EQ(a.getScale(2), 1);
    EXPECT_TRUE(a.prdScale(2, 9));
    EXPECT_TRUE(a.prdScale(2, 1, 0.5));
    EXPECT_EQ(a.getScale(0), 2);
    EXPECT_EQ(a.getScale(1), 3);
    EXPECT_EQ(a.getScale(2), 0.5);

    zv_MatrixAdmin b;
    // A per-axis scale alone also turns scale mode on, and setting it back to 1 turns it off.
    b.setScale(2, zv_AxisY);
    EXPECT_TRUE(b.getScaleMode());
    b.setScale(1, zv_AxisY);
    EXPECT_FALSE(b.getScaleMode());
}

// Rotations about axes and lines; expectations from the right-hand rule.
TEST(Placement, RotationsAboutLines)
{
    struct Case
    {
        const char* what;
        std::function<bool(zv_MatrixAdmin&)> op;
        zv_Vector pos, dir, up;
    };
    // Each starts at (1, 0, 0) looking along (0, 0, -1).
    const Case cases[] = {
        {"glRotate y axis",
         [](zv_MatrixAdmin& a) { return a.glRotate(zv_Vector(0, 0, 0), zv_AxisY, pi / 2); },
         {0, 0, -1},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotate doubles",
         [](zv_MatrixAdmin& a) { return a.glRotate(0, 0, 0, zv_AxisY, pi / 2); },
         {0, 0, -1},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotate z axis off origin",
         [](zv_MatrixAdmin& a) { return a.glRotate(zv_Vector(0, 1, 0), zv_AxisZ, pi / 2); },
         {1, 2, 0},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotate unknown axis",
         [](zv_MatrixAdmin& a) { return a.glRotate(zv_Vector(5, 5, 5), 4, 1.0); },
         {1, 0, 0},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotate line along +y",
         [](zv_MatrixAdmin& a) { return a.glRotate(zv_Vector(0, 0, 0), zv_Vector(0, 3, 0), pi / 2); },
         {0, 0, -1},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotate line along -y",
         [](zv_MatrixAdmin& a) { return a.glRotate(zv_Vector(0, 3, 0), zv_Vector(0, 0, 0), pi / 2); },
         {0, 0, 1},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotate six doubles",
         [](zv_MatrixAdmin& a) { return a.glRotate(0, 0, 0, 0, 0, 2, pi / 2); },
         {0, 1, 0},
         {0, 0, -1},
         {0, 1, 0}},
        {"glRotateWithVec y axis",
         [](zv_MatrixAdmin& a) { return a.glRotateWithVec(zv_Vector(0, 0, 0), zv_AxisY, pi / 2); },
         {0, 0, -1},
         {-1, 0, 0},
         {0, 1, 0}},
        {"glRotateWithVec line along +x",
         [](zv_MatrixAdmin& a) { return a.glRotateWithVec(0, 0, 0, 1, 0, 0, pi / 2); },
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1}},
        {"glRotateWithVec axis doubles",
         [](zv_MatrixAdmin& a) { return a.glRotateWithVec(1, 0, 1, zv_AxisY, pi); },
         {1, 0, 2},
         {0, 0, 1},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_MatrixAdmin a;
        a.glMoveTo(1, 0, 0);
        // Every case must succeed with no report.
        std::string out = zv_test::captureReports([&] { EXPECT_TRUE(c.op(a)); });
        EXPECT_EQ(out, "");
        ZV_EXPECT_VEC_NEAR(a.getPosition(), c.pos.x, c.pos.y, c.pos.z, tol);
        ZV_EXPECT_VEC_NEAR(a.getVec(), c.dir.x, c.dir.y, c.dir.z, tol);
        ZV_EXPECT_VEC_NEAR(a.getUpvec(), c.up.x, c.up.y, c.up.z, tol);
        expectMatrixMatches(a);
    }
}

// Own-frame rotations of an object at (5, 0, 0) looking along +x with scale 2.
TEST(Placement, OwnFrameRotations)
{
    struct Case
    {
        const char* what;
        std::function<bool(zv_MatrixAdmin&)> op;
        zv_Vector pos, dir, up;
    };
    // Heading pi/2 makes own x world +z, own y world +y and own -z world +x. For the quarter turn
    // about the own x line, the scaled pivot is own (0,1,0) × 2 = world (5,2,0). The offset
    // (0,-2,0) turned about +z becomes (2,0,0), so the object lands at (7,2,0). loRotate, like
    // glRotate, leaves the direction alone. zv_AxisX in the own-frame forms is the own x axis,
    // world +z, which turns the direction from +x to +y and up from +y to -x.
    const Case cases[] = {
        // One unit ahead in the scaled frame is two in the world; turning the
        // own origin half round it lands four ahead.
        {"loRotate scaled pivot",
         [](zv_MatrixAdmin& a) { return a.loRotate(zv_Vector(0, 0, -1), zv_AxisY, pi); },
         {9, 0, 0},
         {1, 0, 0},
         {0, 1, 0}},
        {"loRotate line doubles",
         [](zv_MatrixAdmin& a) { return a.loRotate(0, 0, -1, 0, 1, -1, pi); },
         {9, 0, 0},
         {1, 0, 0},
         {0, 1, 0}},
        {"loRotate own x line quarter",
         [](zv_MatrixAdmin& a) { return a.loRotate(zv_Vector(0, 1, 0), zv_Vector(1, 1, 0), pi / 2); },
         {7, 2, 0},
         {1, 0, 0},
         {0, 1, 0}},
        // The turning forms read the line unscaled and turn the object.
        {"loRotateWithVec unscaled pivot",
         [](zv_MatrixAdmin& a) { return a.loRotateWithVec(zv_Vector(0, 0, -1), zv_AxisY, pi); },
         {7, 0, 0},
         {-1, 0, 0},
         {0, 1, 0}},
        {"loRotateWithVec own y line",
         [](zv_MatrixAdmin& a) { return a.loRotateWithVec(zv_Vector(0, 0, 0), zv_Vector(0, 1, 0), pi / 2); },
         {5, 0, 0},
         {0, 0, -1},
         {0, 1, 0}},
        // Right-hand roll about the own forward axis (world +x) by a quarter.
        {"loRotateWithVec roll about own forward",
         [](zv_MatrixAdmin& a) { return a.loRotateWithVec(zv_Vector(0, 0, 0), zv_Vector(0, 0, -1), pi / 2); },
         {5, 0, 0},
         {1, 0, 0},
         {0, 0, 1}},
        {"loRotateWithVec axis doubles",
         [](zv_MatrixAdmin& a) { return a.loRotateWithVec(0, 0, 0, zv_AxisX, pi / 2); },
         {5, 0, 0},
         {0, 1, 0},
         {-1, 0, 0}},
        {"loRotateWithVec six doubles",
         [](zv_MatrixAdmin& a) { return a.loRotateWithVec(0, 0, 0, 0, 1, 0, pi / 2); },
         {5, 0, 0},
         {0, 0, -1},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_MatrixAdmin a;
        a.glMoveTo(5, 0, 0);
        a.glAngle(pi / 2, 0, 0);
        a.setScale(2);
        std::string out = zv_test::captureReports([&] { EXPECT_TRUE(c.op(a)); });
        EXPECT_EQ(out, "");
        ZV_EXPECT_VEC_NEAR(a.getPosition(), c.pos.x, c.pos.y, c.pos.z, tol);
        ZV_EXPECT_VEC_NEAR(a.getVec(), c.dir.x, c.dir.y, c.dir.z, tol);
        ZV_EXPECT_VEC_NEAR(a.getUpvec(), c.up.x, c.up.y, c.up.z, tol);
        // No own-frame rotation may change the scale.
        EXPECT_EQ(a.getScale(), 2);
        expectMatrixMatches(a);
    }
}

// Heading, pitch and bank read back from vectors turned by hand; the
// axis-aligned cases are snapped, and a vertical direction carries no heading.
TEST(Placement, AnglesFromVectors)
{
    // The angles are kept away from axis alignment; one case has a pitch of 1.5, close to
    // vertical.
    const zv_Angle turned[] = {
        {0.3, 0.4, 0.5}, {-2.5, -1.2, 3.0}, {3.1, 0.05, -0.7}, {-0.4, 1.5, 1.0}, {1.9, -0.6, -2.9},
    };
    for (const zv_Angle& t : turned) {
        SCOPED_TRACE(testing::Message() << t.h << " " << t.p << " " << t.b);
        // The components start at 9 so that any component left unwritten shows up.
        zv_Angle a(9, 9, 9);
        // Lengths do not matter.
        Probe::VectorToAngle(a, zv_test::turn(t.h, t.p, t.b, zv_Vector(0, 0, -1)) * 2,
                             zv_test::turn(t.h, t.p, t.b, zv_Vector(0, 1, 0)) * 3);
        EXPECT_NEAR(a.h, t.h, tol);
        EXPECT_NEAR(a.p, t.p, tol);
        EXPECT_NEAR(a.b, t.b, tol);
    }

    struct Case
    {
        const char* what;
        zv_Vector dir, up;
        zv_Angle expected;
    } cases[] = {
        {"right, z just off zero", {1, 0, 5e-9}, {0, 1, 0}, {pi / 2, 0, 0}},
        {"left", {-1, 0, 0}, {0, 1, 0}, {-pi / 2, 0, 0}},
        {"straight back", {0, 0, 1}, {0, 1, 0}, {pi, 0, 0}},
        {"up, z just behind", {0, 1, 5e-9}, {0, 0, 1}, {0, pi / 2, 0}},
        {"up, rolled right", {0, 1, 0}, {1, 0, 0}, {0, pi / 2, pi / 2}},
        {"down", {0, -1, 0}, {0, 0, -1}, {0, -pi / 2, 0}},
        {"up tilted right", {0, 0, -1}, {1, 5e-9, 0}, {0, 0, pi / 2}},
        {"up tilted left", {0, 0, -1}, {-1, 0, 0}, {0, 0, -pi / 2}},
        {"upside down", {0, 0, -1}, {0, -1, 0}, {0, 0, pi}},
        {"up along the direction", {0, 0, -1}, {0, 0, -2}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_Angle a(9, 9, 9);
        // VectorToAngle makes no report for any of these cases, even for a degenerate up vector,
        // unlike glUpvec.
        std::string out = zv_test::captureReports([&] { Probe::VectorToAngle(a, c.dir, c.up); });
        EXPECT_EQ(out, "");
        EXPECT_DOUBLE_EQ(a.h, c.expected.h);
        EXPECT_NEAR(a.p, c.expected.p, tol);
        EXPECT_DOUBLE_EQ(a.b, c.expected.b);
    }

    // Heading and pitch alone leave the bank.
    zv_Angle hp(9, 9, 0.7);
    // (0, 3, -3) rises 45 degrees from the forward -z, so the heading is 0 and the pitch is pi/4.
    Probe::VectorToHeadPitch(hp, zv_Vector(0, 3, -3));
    EXPECT_NEAR(hp.h, 0, tol);
    EXPECT_NEAR(hp.p, pi / 4, tol);
    EXPECT_EQ(hp.b, 0.7);
}

// The rigid inverse undoes position and turn and ignores the scale.
TEST(Placement, InverseBaseMatrixIsRigid)
{
    zv_MatrixAdmin a;
    a.glMoveTo(1, -2, 3);
    a.glAngle(0.3, -0.4, 1.1);
    a.setScale(2.5);
    a.setScale(1, 3, 0.5);
    zv_OrthoMatrix inv = a.getInvBaseMatrix();
    // The rigid inverse sends the position to the origin and the direction back to -z.
    EXPECT_TRUE(inv * a.getBaseMatrix() == zv_OrthoMatrix());
    ZV_EXPECT_VEC_NEAR(applyPoint(inv, zv_Vector(1, -2, 3)), 0, 0, 0, tol);
    zv_Vector d = a.getVec();
    ZV_EXPECT_VEC_NEAR(applyDir(inv, d), 0, 0, -1, tol);
    EXPECT_TRUE(a.getInvMatrix() * a.getMatrix() == zv_Matrix());
    // (2.5, 7.5, 1.25) is (1, 1, 1) scaled by 2.5 and then by (1, 3, 0.5). Passing it through the
    // base matrix and then the full inverse recovers (1, 1, 1).
    zv_Vector scaled = applyPoint(a.getBaseMatrix(), zv_Vector(2.5, 7.5, 1.25));
    ZV_EXPECT_VEC_NEAR(applyPoint(a.getInvMatrix(), scaled), 1, 1, 1, tol);
}

// Every refusal: its exact report, false, and nothing changed.
TEST(Placement, RefusalsReportAndChangeNothing)
{
    const zv_Vector A(1, 1, 1);
    struct Case
    {
        std::function<bool(zv_MatrixAdmin&)> op;
        std::string text;
    };
    // The code numbers tell overloads apart: 1 is the uniform or vector form, 2 the single-axis or
    // plain-double form, and 3 the three-axis scale form. A line whose two ends are equal counts
    // as a zero vector. Scales as small as 1e-9, of either sign, are refused as zero.
    const Case cases[] = {
        {[](zv_MatrixAdmin& a) { return a.glVec(0, 0, 0); }, report("glVec", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.glUpvec(zv_Vector()); },
         report("glUpvec", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.glUpvec(a.getVec() * 3); },
         report("glUpvec", 2, "Up Vector Parallel Error.")},
        {[](zv_MatrixAdmin& a) { return a.glUpvec(a.getVec() * -1); },
         report("glUpvec", 2, "Up Vector Parallel Error.")},
        {[](zv_MatrixAdmin& a) { return a.loUpvec(0, 0, 0); },
         report("loUpvec", 1, "UpVector Undefined Error.")},
        {[](zv_MatrixAdmin& a) { return a.loUpvec(0, 0, -2); },
         report("loUpvec", 2, "Up Vector Parallel Error.")},
        {[](zv_MatrixAdmin& a) { return a.glFocus(a.getPosition()); },
         report("glFocus", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.loFocus(0, 0, 0); }, report("loFocus", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.setScale(1e-9); }, report("setScale", 1, "Zero Scale Error.")},
        {[](zv_MatrixAdmin& a) { return a.setScale(-1e-9, zv_AxisY); },
         report("setScale", 2, "Zero Scale Error.")},
        {[](zv_MatrixAdmin& a) { return a.setScale(2, 0, 2); }, report("setScale", 3, "Zero Scale Error.")},
        {[](zv_MatrixAdmin& a) { return a.prdScale(1e-9); }, report("prdScale", 1, "Zero Scale Error.")},
        {[](zv_MatrixAdmin& a) { return a.prdScale(0, zv_AxisX); },
         report("prdScale", 2, "Zero Scale Error.")},
        {[](zv_MatrixAdmin& a) { return a.prdScale(1, 1, 1e-9); },
         report("prdScale", 3, "Zero Scale Error.")},
        {[&](zv_MatrixAdmin& a) { return a.glRotate(A, A, 1.0); },
         report("glRotate", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.glRotate(1, 1, 1, 1, 1, 1, 1.0); },
         report("glRotate", 2, "Zero-Vector Defined.")},
        {[&](zv_MatrixAdmin& a) { return a.loRotate(A, A, 1.0); },
         report("loRotate", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.loRotate(1, 1, 1, 1, 1, 1, 1.0); },
         report("loRotate", 2, "Zero-Vector Defined.")},
        {[&](zv_MatrixAdmin& a) { return a.glRotateWithVec(A, A, 1.0); },
         report("glRotateWithVec", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.glRotateWithVec(1, 1, 1, 1, 1, 1, 1.0); },
         report("glRotateWithVec", 2, "Zero-Vector Defined.")},
        {[&](zv_MatrixAdmin& a) { return a.loRotateWithVec(A, A, 1.0); },
         report("loRotateWithVec", 1, "Zero-Vector Defined.")},
        {[](zv_MatrixAdmin& a) { return a.loRotateWithVec(1, 1, 1, 1, 1, 1, 1.0); },
         report("loRotateWithVec", 2, "Zero-Vector Defined.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectRefused(c.op, c.text);
    }
}

TEST(Placement, HeadingAndPitchOfAZeroVectorIsReported)
{
    // When the vector is zero, all three components of the angle are left as they were.
    zv_Angle a(0.1, 0.2, 0.3);
    std::string out = zv_test::captureReports([&] { Probe::VectorToHeadPitch(a, zv_Vector(0, 0, 0)); });
    EXPECT_EQ(out, report("VectorToHeadPitch", 1, "Zero Vector Error."));
    EXPECT_EQ(a.h, 0.1);
    EXPECT_EQ(a.p, 0.2);
    EXPECT_EQ(a.b, 0.3);
}

// Typed values reach the setters through atof, so "nan" or "inf" can arrive:
// each setter refuses them with its own failure and changes nothing.
TEST(Placement, NonFiniteInputIsRefused)
{
    typedef std::function<bool(zv_MatrixAdmin&, double)> Op;
    struct Case
    {
        const char* method;
        Op op;
        int code;
        const char* message;
    };
    // Bad vector inputs are reported as zero vectors, bad scales as zero scales, and bad
    // positions, moves and angles as non-finite. A bad angle on a two-point rotation is reported
    // as a zero vector, and setScale with unknown axis 7 still refuses a bad value with code 2.
    const char* const zeroVec = "Zero-Vector Defined.";
    const char* const zeroScale = "Zero Scale Error.";
    const char* const nonFinite = "Non-Finite Value Error.";
    const zv_Vector A(1, 1, 1), B(1, 2, 1);
    const Case cases[] = {
        {"glMoveTo", [](zv_MatrixAdmin& a, double x) { return a.glMoveTo(x, 0, 0); }, 1, nonFinite},
        {"glTranslate", [](zv_MatrixAdmin& a, double x) { return a.glTranslate(zv_Vector(0, x, 0)); }, 1,
         nonFinite},
        {"loTranslate", [](zv_MatrixAdmin& a, double x) { return a.loTranslate(0, 0, x); }, 1, nonFinite},
        {"glAngle", [](zv_MatrixAdmin& a, double x) { return a.glAngle(x, 0, 0); }, 1, nonFinite},
        {"glAngle", [](zv_MatrixAdmin& a, double x) { return a.glAngle(zv_Angle(0, 0, x)); }, 1, nonFinite},
        {"loAngle", [](zv_MatrixAdmin& a, double x) { return a.loAngle(0, x, 0); }, 1, nonFinite},
        {"glVec", [](zv_MatrixAdmin& a, double x) { return a.glVec(x, 0, -1); }, 1, zeroVec},
        {"glUpvec", [](zv_MatrixAdmin& a, double x) { return a.glUpvec(1, x, 0); }, 1, zeroVec},
        {"loUpvec", [](zv_MatrixAdmin& a, double x) { return a.loUpvec(0, 1, x); }, 1,
         "UpVector Undefined Error."},
        {"glFocus", [](zv_MatrixAdmin& a, double x) { return a.glFocus(5, x, 0); }, 1, zeroVec},
        {"loFocus", [](zv_MatrixAdmin& a, double x) { return a.loFocus(0, 0, x); }, 1, zeroVec},
        {"setScale", [](zv_MatrixAdmin& a, double x) { return a.setScale(x); }, 1, zeroScale},
        {"setScale", [](zv_MatrixAdmin& a, double x) { return a.setScale(x, zv_AxisZ); }, 2, zeroScale},
        {"setScale", [](zv_MatrixAdmin& a, double x) { return a.setScale(x, 7); }, 2, zeroScale},
        {"setScale", [](zv_MatrixAdmin& a, double x) { return a.setScale(2, x, 2); }, 3, zeroScale},
        {"prdScale", [](zv_MatrixAdmin& a, double x) { return a.prdScale(x); }, 1, zeroScale},
        {"prdScale", [](zv_MatrixAdmin& a, double x) { return a.prdScale(x, zv_AxisY); }, 2, zeroScale},
        {"prdScale", [](zv_MatrixAdmin& a, double x) { return a.prdScale(1, 1, x); }, 3, zeroScale},
        {"glRotate", [](zv_MatrixAdmin& a, double x) { return a.glRotate(zv_Vector(), zv_AxisY, x); }, 1,
         nonFinite},
        {"glRotate", [](zv_MatrixAdmin& a, double x) { return a.glRotate(x, 0, 0, zv_AxisY, 1.0); }, 1,
         nonFinite},
        {"glRotate", [&](zv_MatrixAdmin& a, double x) { return a.glRotate(A, B, x); }, 1, zeroVec},
        {"glRotate", [](zv_MatrixAdmin& a, double x) { return a.glRotate(0, 0, 0, 0, x, 0, 1.0); }, 2,
         zeroVec},
        {"loRotate", [](zv_MatrixAdmin& a, double x) { return a.loRotate(zv_Vector(0, 0, x), zv_AxisX, 1); },
         1, nonFinite},
        {"loRotate", [&](zv_MatrixAdmin& a, double x) { return a.loRotate(A, zv_Vector(x, 0, 0), 1.0); }, 1,
         zeroVec},
        {"loRotate", [](zv_MatrixAdmin& a, double x) { return a.loRotate(0, 0, 0, 0, 1, 0, x); }, 2, zeroVec},
        {"glRotateWithVec",
         [](zv_MatrixAdmin& a, double x) { return a.glRotateWithVec(zv_Vector(), zv_AxisZ, x); }, 1,
         nonFinite},
        {"glRotateWithVec", [&](zv_MatrixAdmin& a, double x) { return a.glRotateWithVec(A, B, x); }, 1,
         zeroVec},
        {"glRotateWithVec",
         [](zv_MatrixAdmin& a, double x) { return a.glRotateWithVec(x, 0, 0, 0, 1, 0, 1.0); }, 2, zeroVec},
        {"loRotateWithVec",
         [](zv_MatrixAdmin& a, double x) { return a.loRotateWithVec(0, x, 0, zv_AxisX, 1.0); }, 1, nonFinite},
        {"loRotateWithVec", [&](zv_MatrixAdmin& a, double x) { return a.loRotateWithVec(A, B, x); }, 1,
         zeroVec},
        {"loRotateWithVec",
         [](zv_MatrixAdmin& a, double x) { return a.loRotateWithVec(0, 0, 0, 0, 0, x, 1.0); }, 2, zeroVec},
    };
    // HUGE_VAL is positive infinity for IEEE doubles, so every case runs with NaN, +inf and -inf.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(bad));
            expectRefused([&](zv_MatrixAdmin& a) { return c.op(a, bad); },
                          report(c.method, c.code, c.message));
        }
    }

    // Finite arguments whose result overflows are refused alike.
    zv_MatrixAdmin a;
    // glMoveTo accepts DBL_MAX because it is finite. The product 4 × DBL_MAX and the sum DBL_MAX +
    // DBL_MAX both overflow, so each call is refused and the scale and position stay as they were.
    a.setScale(4);
    a.glMoveTo(DBL_MAX, 0, 0);
    std::string out = zv_test::captureReports([&] {
        EXPECT_FALSE(a.prdScale(DBL_MAX));
        EXPECT_FALSE(a.glTranslate(DBL_MAX, 0, 0));
    });
    // Both reports are captured in call order and compared as one string.
    EXPECT_EQ(out, report("prdScale", 1, zeroScale) + report("glTranslate", 1, nonFinite));
    EXPECT_EQ(a.getScale(), 4);
    EXPECT_EQ(a.getPosition().x, DBL_MAX);
}
