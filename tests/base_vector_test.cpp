// Vectors: tolerant comparisons, arithmetic, homogeneous and float vectors,
// and the texts of their print methods.

#include "zv_test_support.h"
#include "zv_vector.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>

namespace {

// Vector checks hold to this unless a check gives its own tolerance.
const double kTol = 1e-12;

// zv_CompareDouble returns 0 when the values lie within its tolerance and otherwise the sign of a
// - b: a gap of 1e-13 counts as equal, 2e-12 does not, so (1, 1 + 2e-12) gives -1.
TEST(CompareDouble, ToleranceAndSign)
{
    struct Case
    {
        double a, b;
        int expected;
    } cases[] = {
        {1, 1, 0}, {1, 1 + 1e-13, 0}, {1 + 1e-13, 1, 0}, {1, 1 + 2e-12, -1}, {2, 1, 1}, {-1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zv_CompareDouble(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Missing constructor arguments default to 0, and init sets all three components back to 0.
TEST(Vector, ConstructAndSet)
{
    zv_Vector d;
    ZV_EXPECT_VEC_NEAR(d, 0, 0, 0, 0);
    ZV_EXPECT_VEC_NEAR(zv_Vector(1), 1, 0, 0, 0);
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 2), 1, 2, 0, 0);
    zv_Vector v(1, 2, 3);
    ZV_EXPECT_VEC_NEAR(zv_Vector(v), 1, 2, 3, 0);
    v.set(4, 5, 6);
    ZV_EXPECT_VEC_NEAR(v, 4, 5, 6, 0);
    v.init();
    ZV_EXPECT_VEC_NEAR(v, 0, 0, 0, 0);
    // A lone double does not turn into a vector behind the caller's back.
    static_assert(!std::is_convertible<double, zv_Vector>::value, "no implicit vector from a double");
}

// normalize works on the squared length: 1e-14 is refused and the vector is left as given, while
// (0, 0, 1e-5), squared length 1e-10, scales to (0, 0, 1), and (3, 4, 0) is divided by 5.
TEST(Vector, NormalizeLeavesTinyVectorsAlone)
{
    struct Case
    {
        zv_Vector in;
        bool ok;
        zv_Vector out;
    } cases[] = {
        {zv_Vector(0, 0, 1e-7), false, zv_Vector(0, 0, 1e-7)}, // squared length 1e-14
        {zv_Vector(0, 0, 1e-5), true, zv_Vector(0, 0, 1)},
        {zv_Vector(3, 4, 0), true, zv_Vector(0.6, 0.8, 0)},
        {zv_Vector(0, 0, 0), false, zv_Vector(0, 0, 0)},
    };
    for (const Case& c : cases) {
        zv_Vector v = c.in;
        EXPECT_EQ(v.normalize(), c.ok);
        // x is compared exactly because every case has x equal to 0 before and after.
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_NEAR(v.y, c.out.y, 1e-15);
        EXPECT_NEAR(v.z, c.out.z, 1e-15);
    }
}

TEST(Vector, NormalizeRefusesNonFiniteAndScalesHugeVectors)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const zv_Vector bad[] = {zv_Vector(nan, 0, -1), zv_Vector(0, inf, 0), zv_Vector(1, 1, -inf),
                             zv_Vector(nan, nan, nan)};
    // Bit for bit, so that NaN compares equal to itself.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Any NaN or infinite component makes normalize fail without changing any component.
    for (const zv_Vector& in : bad) {
        zv_Vector v = in;
        EXPECT_FALSE(v.normalize()) << in.x << " " << in.y << " " << in.z;
        EXPECT_TRUE(same(v.x, in.x) && same(v.y, in.y) && same(v.z, in.z)) << "the vector is left as it was";
    }

    // Finite components whose squared length overflows still have a direction.
    const double big = DBL_MAX;
    // DBL_MAX squared overflows to infinity, yet normalize still succeeds, turning (DBL_MAX,
    // DBL_MAX, 0) into about (√0.5, √0.5, 0); 1e200 squared overflows too and must still give
    // exactly -1.
    zv_Vector v(big, big, 0);
    EXPECT_TRUE(v.normalize());
    ZV_EXPECT_VEC_NEAR(v, std::sqrt(0.5), std::sqrt(0.5), 0, 1e-15);
    zv_Vector w(0, -1e200, 0);
    EXPECT_TRUE(w.normalize());
    ZV_EXPECT_VEC_NEAR(w, 0, -1, 0, 0);
}

// Equality and isZero use the squared distance: a gap of 5e-7 squares to 2.5e-13 and counts as
// equal, 2e-6 squares to 4e-12 and does not.
TEST(Vector, EqualityAndZeroUseSquaredDistance)
{
    struct Case
    {
        zv_Vector a, b;
        bool equal;
    } cases[] = {
        {zv_Vector(0, 0, 0), zv_Vector(0, 0, 5e-7), true}, // 2.5e-13
        {zv_Vector(0, 0, 0), zv_Vector(0, 0, 2e-6), false},
        {zv_Vector(1, 2, 3), zv_Vector(1, 2, 3), true},
        {zv_Vector(1, 2, 3), zv_Vector(3, 2, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ((c.a - c.b).isZero(), c.equal);
    }
}

// Ordering compares x, then y, then z, each with tolerance: x values 1e-13 apart tie and fall
// through to equal y and z, so >= and <= hold but neither strict test; a z gap of 1e-11 is wide
// enough to decide.
TEST(Vector, LexicographicOrderWithTolerance)
{
    struct Case
    {
        zv_Vector a, b;
        bool gt, lt, ge, le;
    } cases[] = {
        {zv_Vector(1, 2, 3), zv_Vector(1, 1, 9), true, false, true, false},
        {zv_Vector(1, 2, 3), zv_Vector(1 + 1e-13, 2, 3), false, false, true, true},
        {zv_Vector(1, 2, 3), zv_Vector(1, 2, 3), false, false, true, true},
        {zv_Vector(0, 5, 5), zv_Vector(1, 0, 0), false, true, false, true},
        {zv_Vector(1, 2, 3 + 1e-11), zv_Vector(1, 2, 3), true, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a > c.b, c.gt);
        EXPECT_EQ(c.a < c.b, c.lt);
        EXPECT_EQ(c.a >= c.b, c.ge);
        EXPECT_EQ(c.a <= c.b, c.le);
    }
}

// Between vectors, * is the dot product (4 - 10 + 18 = 12) and ^ the cross product; a scalar
// multiplies from either side.
TEST(Vector, FreeOperators)
{
    zv_Vector a(1, 2, 3), b(4, -5, 6);
    EXPECT_DOUBLE_EQ(a * b, 4 - 10 + 18);
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 0, 0) ^ zv_Vector(0, 1, 0), 0, 0, 1, kTol);
    ZV_EXPECT_VEC_NEAR(zv_Vector(0, 1, 0) ^ zv_Vector(0, 0, 1), 1, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(a ^ b, 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4, kTol);
    ZV_EXPECT_VEC_NEAR(a + b, 5, -3, 9, kTol);
    ZV_EXPECT_VEC_NEAR(a - b, -3, 7, -3, kTol);
    ZV_EXPECT_VEC_NEAR(a * 2, 2, 4, 6, kTol);
    ZV_EXPECT_VEC_NEAR(2 * a, 2, 4, 6, kTol);
    ZV_EXPECT_VEC_NEAR(a / 2, 0.5, 1, 1.5, kTol);
}

TEST(Vector, CompoundOperators)
{
    zv_Vector v(1, 2, 3);
    v += zv_Vector(1, 1, 1);
    ZV_EXPECT_VEC_NEAR(v, 2, 3, 4, kTol);
    v -= zv_Vector(2, 2, 2);
    ZV_EXPECT_VEC_NEAR(v, 0, 1, 2, kTol);
    v *= 3;
    ZV_EXPECT_VEC_NEAR(v, 0, 3, 6, kTol);
    v /= 2;
    ZV_EXPECT_VEC_NEAR(v, 0, 1.5, 3, kTol);
}

TEST(Vector, UnaryMinusResultsAreIndependent)
{
    zv_Vector u(1, 2, 3), w(-4, 5, 6);
    const zv_Vector& r1 = -u;
    const zv_Vector& r2 = -w;
    // Each negation is its own value: the second does not overwrite the first.
    ZV_EXPECT_VEC_NEAR(r1, -1, -2, -3, kTol);
    ZV_EXPECT_VEC_NEAR(r2, 4, -5, -6, kTol);
}

TEST(Vector, LengthProjectionAndPerpendicular)
{
    zv_Vector v(2, 3, 6);
    EXPECT_DOUBLE_EQ(v.dist2(), 49);
    EXPECT_DOUBLE_EQ(v.dist(), 7);
    // (1,2,3)·(0,0,2) = 6 over (0,0,2)·(0,0,2) = 4 gives 1.5 × (0,0,2) = (0,0,3), and perp is the
    // rest, (1,2,0); perpendicular vectors project to zero.
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 2, 3).proj(zv_Vector(0, 0, 2)), 0, 0, 3, kTol);
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 2, 3).perp(zv_Vector(0, 0, 2)), 1, 2, 0, kTol);
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 1, 0).proj(zv_Vector(1, -1, 0)), 0, 0, 0, kTol);
    // b . b = 1e-10 is below 1e-8: no projection.
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 2, 3).proj(zv_Vector(0, 0, 1e-5)), 0, 0, 0, 0);
    // When proj gives zero, perp returns the vector unchanged.
    ZV_EXPECT_VEC_NEAR(zv_Vector(1, 2, 3).perp(zv_Vector(0, 0, 1e-5)), 1, 2, 3, 0);
}

// A default HVector is a position: x, y, z at 0 with w = 1, while w = 0 marks a direction.
TEST(HVector, ConstructSetAndAssign)
{
    zv_HVector h;
    EXPECT_EQ(h.x, 0);
    EXPECT_EQ(h.w, 1);
    zv_HVector d(zv_Vector(1, 2, 3), 0);
    ZV_EXPECT_VEC_NEAR(d, 1, 2, 3, kTol);
    EXPECT_EQ(d.getw(), 0);
    zv_HVector c(d);
    EXPECT_EQ(c.w, 0);

    h = d;
    EXPECT_EQ(h.w, 0) << "assigning a homogeneous vector copies w";
    h = zv_Vector(7, 8, 9);
    ZV_EXPECT_VEC_NEAR(h, 7, 8, 9, kTol);
    EXPECT_EQ(h.w, 1) << "assigning a plain vector makes a position";

    // set with three components, or with a vector alone, resets w to 1; setVec sets w to 0 and
    // setPos back to 1.
    h.set(1, 2, 3, 0.5);
    EXPECT_EQ(h.w, 0.5);
    h.set(4, 5, 6);
    EXPECT_EQ(h.w, 1);
    h.set(zv_Vector(1, 1, 1), 0);
    EXPECT_EQ(h.w, 0);
    h.set(zv_Vector(2, 2, 2));
    EXPECT_EQ(h.w, 1);
    h.setVec();
    EXPECT_EQ(h.w, 0);
    h.setPos();
    EXPECT_EQ(h.w, 1);
    h.setw(3);
    EXPECT_EQ(h.getw(), 3);
    ZV_EXPECT_VEC_NEAR(h.getV(), 2, 2, 2, kTol);
}

// set and init are virtual: called through a zv_Vector reference, they still reset w to 1.
TEST(HVector, VirtualSetAndInitThroughBase)
{
    zv_HVector h(zv_Vector(1, 2, 3), 0);
    zv_Vector& base = h;
    base.set(4, 5, 6);
    EXPECT_EQ(h.w, 1);
    h.w = 0;
    base.init();
    ZV_EXPECT_VEC_NEAR(h, 0, 0, 0, 0);
    EXPECT_EQ(h.w, 1);
}

TEST(HVector, EqualityIncludesW)
{
    // q differs from p by 5e-7 in z, within tolerance, while a w gap of 2e-12 alone makes two
    // HVectors unequal.
    zv_HVector p(zv_Vector(1, 2, 3), 1), v(zv_Vector(1, 2, 3), 0), q(zv_Vector(1, 2, 3 + 5e-7), 1);
    EXPECT_FALSE(p == v);
    EXPECT_TRUE(p != v);
    EXPECT_TRUE(p == q);
    EXPECT_FALSE(p == zv_HVector(zv_Vector(1, 2, 3), 1 + 2e-12));
    // Against a plain vector only x, y, z count.
    EXPECT_TRUE(v == zv_Vector(1, 2, 3));
}

TEST(HVector, FourComponentDot)
{
    zv_HVector a(zv_Vector(1, 2, 3), 4), b(zv_Vector(5, 6, 7), 8);
    // HVector * adds the w product: 5 + 12 + 21 + 32 = 70; through base references the w term
    // drops out, leaving 38.
    EXPECT_DOUBLE_EQ(a * b, 5 + 12 + 21 + 32);
    EXPECT_DOUBLE_EQ(static_cast<const zv_Vector&>(a) * static_cast<const zv_Vector&>(b), 38);
}

TEST(FVector, NarrowsAndWidens)
{
    zv_Vector v(0.1, -2.5, 1e10);
    // Components narrow to float, so checks use float literals; widening back gives double(0.1f),
    // not 0.1.
    zv_FVector f(v);
    EXPECT_EQ(f.x, 0.1f);
    EXPECT_EQ(f.y, -2.5f);
    EXPECT_EQ(f.z, 1e10f);
    zv_FVector g;
    g = zv_Vector(1, 2, 3);
    zv_FVector h(g);
    EXPECT_EQ(h.z, 3.0f);
    zv_Vector back(f);
    EXPECT_EQ(back.x, double(0.1f));
    zv_Vector w;
    w = g;
    ZV_EXPECT_VEC_NEAR(w, 1, 2, 3, 0);
}

// A plain vector prints its name in brackets and an HVector in parentheses with w last; without a
// name that part is left out, and 1e20 prints as 1e+20.
TEST(VectorPrint, ReportTexts)
{
    struct Case
    {
        std::function<void()> print;
        const char* expected;
    } cases[] = {
        {[] { zv_Vector(1, 2.5, -3).Print("p"); }, "Vector[p] = (1, 2.5, -3)\n"},
        {[] { zv_Vector(0.125, 0, 1e20).Print(); }, "Vector = (0.125, 0, 1e+20)\n"},
        {[] { zv_HVector(zv_Vector(1, 2, 3), 0).Print("h"); }, "HVector(h) = (1, 2, 3, 0)\n"},
        {[] { zv_HVector().Print(); }, "HVector = (0, 0, 0, 1)\n"},
        // Virtual through the base.
        {[] {
             zv_HVector h(zv_Vector(4, 5, 6), 1);
             const zv_Vector& b = h;
             b.Print();
         },
         "HVector = (4, 5, 6, 1)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zv_test::captureReports(c.print), c.expected);
}

} // namespace
