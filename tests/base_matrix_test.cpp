// Matrices and Euler angles: element access, rotations checked on known
// vectors, rigid and general inverses checked by composing with the original,
// and the print texts.

#include "zv_angle.h"
#include "zv_matrix.h"
#include "zv_test_support.h"

#include <cmath>
#include <type_traits>

namespace {

// Vector checks hold to this unless a check gives its own tolerance.
const double kTol = 1e-12;

// Pi to double precision; quarter turns built from it leave cosines near 6e-17 rather than 0,
// which is why most checks use a tolerance.
const double kPi = 3.14159265358979323846;

// M (x, y, z, 1) without the w row.
zv_Vector apply(const zv_OrthoMatrix& m, const zv_Vector& p)
{
    zv_Vector v(p);
    v *= m;
    return v;
}

// The default tolerance absorbs rounding from products and inverses; passing 0 demands an exact
// identity.
void expectIdentity(const zv_OrthoMatrix& m, double tol = 1e-12)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(m[r][c], r == c ? 1.0 : 0.0, tol) << "element " << r << "," << c;
}

zv_Matrix fromRows(const double (&v)[16])
{
    zv_Matrix m;
    // m.m is row-major: element i is row i / 4, column i % 4, which is why [1][2] is m.m[6].
    for (int i = 0; i < 16; i++)
        m.m[i] = v[i];
    return m;
}

TEST(OrthoMatrix, IdentityAndElementAccess)
{
    zv_OrthoMatrix m;
    expectIdentity(m, 0);
    m[1][2] = 5;
    EXPECT_EQ(m.m[6], 5);
    m.set(3, 0, 7);
    EXPECT_EQ(m[3][0], 7);
    const zv_OrthoMatrix& cm = m;
    EXPECT_EQ(cm[3][0], 7);
    zv_OrthoMatrix copy(m);
    EXPECT_TRUE(copy == m);
    // init restores the identity in place.
    m.init();
    expectIdentity(m, 0);
    m = copy;
    EXPECT_EQ(m[1][2], 5);
}

TEST(OrthoMatrix, SetOutsideRangeReportsIdError)
{
    // Rows and columns run from 0 to 3; each pair puts exactly one index out of range by one.
    const int bad[][2] = {{4, 0}, {-1, 0}, {0, 4}, {0, -1}};
    for (const auto& rc : bad) {
        zv_OrthoMatrix m;
        // A refused set reports and writes nothing, leaving the identity.
        std::string out = zv_test::captureReports([&] { m.set(rc[0], rc[1], 1); });
        EXPECT_EQ(out, "zv_OrthoMatrix::set -- ErrorCode 1\nID Error\n");
        expectIdentity(m, 0);
    }
}

TEST(OrthoMatrix, EqualityTolerance)
{
    zv_OrthoMatrix a, b;
    // An element off by 1e-13 still compares equal and one off by 1e-11 does not, so the element
    // tolerance lies between; != is the exact negation.
    b[2][3] = 1e-13;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b[2][3] = 1e-11;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}

TEST(OrthoMatrix, AxisRotationsTurnKnownVectors)
{
    // Quarter turns are counter-clockwise seen from the positive axis: X takes Y to Z, Y takes Z
    // to X and Z takes X to Y.
    struct Case
    {
        int axis;
        zv_Vector in, out;
    } cases[] = {
        {zv_AxisX, zv_Vector(0, 1, 0), zv_Vector(0, 0, 1)},
        {zv_AxisX, zv_Vector(0, 0, 1), zv_Vector(0, -1, 0)},
        {zv_AxisY, zv_Vector(0, 0, 1), zv_Vector(1, 0, 0)},
        {zv_AxisY, zv_Vector(1, 0, 0), zv_Vector(0, 0, -1)},
        {zv_AxisZ, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0)},
        {zv_AxisZ, zv_Vector(0, 1, 0), zv_Vector(-1, 0, 0)},
        {5, zv_Vector(1, 2, 3), zv_Vector(1, 2, 3)}, // unknown axis: identity
        {-1, zv_Vector(1, 2, 3), zv_Vector(1, 2, 3)},
    };
    for (const Case& c : cases) {
        zv_OrthoMatrix m;
        m[0][3] = 9; // replaced, not kept
        m.makeRotation(kPi / 2, c.axis);
        zv_Vector r = apply(m, c.in);
        ZV_EXPECT_VEC_NEAR(r, c.out.x, c.out.y, c.out.z, kTol);
    }
    zv_OrthoMatrix m;
    // An axis it does not recognise yields an exact identity, not merely a near one.
    m.makeRotation(kPi / 2, 5);
    expectIdentity(m, 0);
}

TEST(OrthoMatrix, Translation)
{
    zv_OrthoMatrix a, b;
    a.makeTranslation(1, 2, 3);
    b.makeTranslation(zv_Vector(1, 2, 3));
    EXPECT_TRUE(a == b);
    ZV_EXPECT_VEC_NEAR(apply(a, zv_Vector(1, 1, 1)), 2, 3, 4, kTol);
    // w = 0 marks a direction, so the translation column has no effect.
    zv_HVector dir(zv_Vector(1, 1, 1), 0);
    ZV_EXPECT_VEC_NEAR(a * dir, 1, 1, 1, kTol); // directions are not moved
}

TEST(OrthoMatrix, ProductAppliesRightFactorFirst)
{
    zv_OrthoMatrix t, r;
    t.makeTranslation(1, 2, 3);
    r.makeRotation(kPi / 2, zv_AxisZ);
    zv_OrthoMatrix tr = t * r;
    static_assert(std::is_same<decltype(t * r), zv_OrthoMatrix>::value, "ortho x ortho stays ortho");
    // t * r rotates first: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 3, 3); r * t moves
    // it to (2, 2, 3) first and turns that to (-2, 2, 3).
    ZV_EXPECT_VEC_NEAR(apply(tr, zv_Vector(1, 0, 0)), 1, 3, 3, kTol);
    zv_OrthoMatrix rt = r * t;
    ZV_EXPECT_VEC_NEAR(apply(rt, zv_Vector(1, 0, 0)), -2, 2, 3, kTol);
    zv_OrthoMatrix acc(t);
    // *= multiplies on the right, giving acc = acc * r.
    acc *= r;
    EXPECT_TRUE(acc == tr);
}

TEST(OrthoMatrix, RigidInverse)
{
    zv_OrthoMatrix t, r;
    t.makeTranslation(1, 2, 3);
    r.makeRotation(kPi / 2, zv_AxisZ);
    zv_OrthoMatrix m = t * r; // rotate by 90 degrees about Z, then translate
    zv_OrthoMatrix inv = m.getInverse();
    // m sends the origin to (1, 2, 3), so the inverse must send (1, 2, 3) back to the origin.
    ZV_EXPECT_VEC_NEAR(apply(inv, zv_Vector(1, 2, 3)), 0, 0, 0, kTol);
    expectIdentity(m * inv);
    expectIdentity(inv * m);
    EXPECT_FALSE(m == inv) << "getInverse leaves the matrix alone";

    zv_OrthoMatrix g;
    // A general rotation with a translation in column 3 checks the rigid inverse beyond turns
    // about a single axis.
    g.makeAngleRotation(0.3, -0.7, 1.9);
    g[0][3] = -4;
    g[1][3] = 0.5;
    g[2][3] = 8;
    zv_OrthoMatrix gi(g);
    // inverse() works in place and returns true on success.
    EXPECT_TRUE(gi.inverse());
    expectIdentity(g * gi);
    expectIdentity(gi * g);
}

TEST(OrthoMatrix, TransposeSwapsAllElements)
{
    zv_OrthoMatrix m;
    for (int i = 0; i < 16; i++)
        m.m[i] = i;
    // Element [r][c] must end up with the old [c][r], whose value was c * 4 + r.
    m.transpose();
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(m[r][c], c * 4 + r);
}

// Euler rotation against the direction and up vector of the angle written
// out: forward (sin h cos p, sin p, -cos h cos p); up
// (sin b cos h - cos b sin p sin h, cos b cos p, sin b sin h + cos b sin p cos h).
TEST(OrthoMatrix, AngleRotationTurnsForwardAndUp)
{
    // The angles cover single axes, mixed signs, headings beyond pi and a pitch close to -pi/2,
    // all checked against the closed forms above.
    const double angles[][3] = {
        {kPi / 2, 0, 0}, {0, kPi / 2, 0}, {0, 0, 0.4},  {0.5, 0, 0},
        {0.3, 0.2, 0.1}, {-2, 1.1, -2.5}, {3, -0.9, 1}, {1.2, -1.5, 3.1},
    };
    for (const auto& a : angles) {
        double h = a[0], p = a[1], b = a[2];
        zv_OrthoMatrix m, n;
        m[1][3] = 5; // the whole matrix is replaced
        m.makeAngleRotation(h, p, b);
        n.makeAngleRotation(zv_Angle(h, p, b));
        // The three-double overload and the zv_Angle overload must build the same matrix.
        EXPECT_TRUE(m == n);
        EXPECT_EQ(m[1][3], 0);
        // Before rotating, forward is -Z and up is +Y.
        zv_Vector fwd = apply(m, zv_Vector(0, 0, -1));
        ZV_EXPECT_VEC_NEAR(fwd, std::sin(h) * std::cos(p), std::sin(p), -std::cos(h) * std::cos(p), kTol);
        zv_Vector up = apply(m, zv_Vector(0, 1, 0));
        ZV_EXPECT_VEC_NEAR(up, std::sin(b) * std::cos(h) - std::cos(b) * std::sin(p) * std::sin(h),
                           std::cos(b) * std::cos(p),
                           std::sin(b) * std::sin(h) + std::cos(b) * std::sin(p) * std::cos(h), kTol);
    }
    zv_OrthoMatrix m;
    // Heading pi/2 turns forward to +X; pitch pi/2 turns it to +Y.
    m.makeAngleRotation(kPi / 2, 0, 0);
    ZV_EXPECT_VEC_NEAR(apply(m, zv_Vector(0, 0, -1)), 1, 0, 0, kTol);
    m.makeAngleRotation(0, kPi / 2, 0);
    ZV_EXPECT_VEC_NEAR(apply(m, zv_Vector(0, 0, -1)), 0, 1, 0, kTol);
}

TEST(Matrix, ConstructAndCopyBothKinds)
{
    zv_Matrix m;
    expectIdentity(m, 0);
    zv_OrthoMatrix o;
    o.makeTranslation(1, 2, 3);
    zv_Matrix fromOrtho(o);
    // zv_Matrix is built from, copied from and compared with zv_OrthoMatrix directly.
    EXPECT_TRUE(fromOrtho == o);
    zv_Matrix copy(fromOrtho);
    EXPECT_TRUE(copy == o);
    m = o;
    EXPECT_TRUE(m == o);
    m = zv_Matrix();
    expectIdentity(m, 0);
}

TEST(Matrix, ElementwiseArithmeticAndProducts)
{
    zv_Matrix a, b;
    for (int i = 0; i < 16; i++) {
        // a holds 1 to 16 and b holds 32 down to 2, both row-major.
        a.m[i] = i + 1;
        b.m[i] = 2 * (16 - i);
    }
    zv_OrthoMatrix o;
    o.makeTranslation(1, 2, 3);

    zv_Matrix sum = a + b, diff = a - b;
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(sum.m[i], (i + 1) + 2 * (16 - i));
        EXPECT_EQ(diff.m[i], (i + 1) - 2 * (16 - i));
    }
    zv_Matrix s2(a);
    s2 += b;
    EXPECT_TRUE(s2 == sum);
    s2 -= b;
    EXPECT_TRUE(s2 == a);
    s2 += o;
    EXPECT_TRUE(s2 == a + o);
    EXPECT_TRUE(o + a == a + o);
    s2 -= o;
    EXPECT_TRUE(s2 == a);
    // Both sides equal a - o, so subtracting an ortho operand agrees with adding it.
    EXPECT_TRUE(a - o == (a + o) - o - o);
    zv_Matrix oMinusA = o - a;
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(oMinusA.m[i], o.m[i] - a.m[i]);

    // Product written out for one element: row 1 of a with column 2 of b.
    zv_Matrix p = a * b;
    double e = 0;
    // Element [1][2] is row 1 of a, a.m[4] to a.m[7], times column 2 of b, that is b.m[2], b.m[6],
    // b.m[10] and b.m[14].
    for (int k = 0; k < 4; k++)
        e += a.m[4 + k] * b.m[k * 4 + 2];
    EXPECT_EQ(p[1][2], e);
    static_assert(std::is_same<decltype(a * o), zv_Matrix>::value, "mixed product is general");
    static_assert(std::is_same<decltype(o * a), zv_Matrix>::value, "mixed product is general");
    static_assert(std::is_same<decltype(o + a), zv_Matrix>::value, "mixed sum is general");
    static_assert(std::is_same<decltype(a - o), zv_Matrix>::value, "mixed difference is general");
    // Mixed products must match converting both operands to zv_Matrix first.
    EXPECT_TRUE(a * o == zv_Matrix(a) * zv_Matrix(o));
    EXPECT_TRUE(o * a == zv_Matrix(o) * zv_Matrix(a));
    zv_Matrix acc(a);
    acc *= b;
    EXPECT_TRUE(acc == p);
    acc = a;
    acc *= o;
    EXPECT_TRUE(acc == a * o);
}

TEST(Matrix, ScalingAndItsInverse)
{
    zv_Matrix s, v;
    s.makeScaling(2, 4, 8);
    v.makeScaling(zv_Vector(2, 4, 8));
    EXPECT_TRUE(s == v);
    ZV_EXPECT_VEC_NEAR(apply(s, zv_Vector(1, 1, 1)), 2, 4, 8, kTol);
    // The inverse of a scaling is the reciprocal scaling, 0.5, 0.25 and 0.125, within the equality
    // tolerance.
    EXPECT_TRUE(s.inverse());
    zv_Matrix expected;
    expected.makeScaling(0.5, 0.25, 0.125);
    EXPECT_TRUE(s == expected);
}

TEST(Matrix, GeneralInverseComposesToIdentity)
{
    const double regular[][16] = {
        // needs a row swap: zero in the first pivot
        {0, 2, 0, 1, 3, 0, 1, 0, 0, 1, 4, 2, 1, 0, 0, 1},
        // a rigid transform with scale and shear
        {2, 0.5, 0, 3, 0, 1, -1, 4, 0.3, 0, 3, -2, 0, 0, 0, 1},
        // a projective row 3
        {1, 2, 3, 4, 0, 1, 5, 6, 7, 0, 1, 8, 0.5, 0.25, 0.125, 2},
        // badly scaled rows
        {1e-6, 0, 0, 0, 0, 1e6, 1, 0, 0, 1, 1e-3, 0, 0, 0, 0, 1},
    };
    for (const auto& rows : regular) {
        zv_Matrix m = fromRows(rows);
        EXPECT_TRUE(m.isRegular());
        EXPECT_FALSE(m.isSingular());
        zv_Matrix inv(m);
        ASSERT_TRUE(inv.inverse());
        // 1e-9 rather than the default allows for the badly scaled matrix, whose entries span
        // twelve orders of magnitude.
        expectIdentity(m * inv, 1e-9);
        expectIdentity(inv * m, 1e-9);
        zv_Matrix viaGet = m.getInverse();
        // getInverse must give the same result as inverse() in place.
        EXPECT_TRUE(viaGet == inv);
    }
}

TEST(Matrix, SingularInverseFailsAndLeavesMatrix)
{
    const double singular[][16] = {
        // a zero row
        {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 1},
        // rows 0 and 1 equal and non-zero
        {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 1},
        // row 2 = row 0 + row 1
        {1, 0, 2, 0, 0, 1, 1, 3, 1, 1, 3, 3, 0, 0, 0, 1},
        // all zero
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& rows : singular) {
        zv_Matrix m = fromRows(rows);
        // isSingular and isRegular must be opposites on each matrix here.
        EXPECT_TRUE(m.isSingular());
        EXPECT_FALSE(m.isRegular());
        zv_Matrix work(m);
        zv_Matrix inv = m;
        // Views invert every frame: a singular matrix must not report.
        std::string out = zv_test::captureReports([&] {
            EXPECT_FALSE(work.inverse());
            inv = m.getInverse();
        });
        EXPECT_TRUE(work == m) << "a failed inverse keeps the matrix";
        EXPECT_EQ(out, "");
        // A failed getInverse returns the identity rather than the singular matrix.
        expectIdentity(inv, 0);
    }
}

TEST(MatrixVector, HomogeneousProductAllFourComponents)
{
    zv_Matrix m = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    zv_HVector v(zv_Vector(1, -1, 2), 0.5);
    zv_HVector r = m * v;
    // Each row times (1, -1, 2, 0.5): row 0 gives 1 - 2 + 6 + 2 = 7, and the w row gives 13 - 14 +
    // 30 + 8 = 37.
    ZV_EXPECT_VEC_NEAR(r, 1 - 2 + 6 + 2, 5 - 6 + 14 + 4, 9 - 10 + 22 + 6, kTol);
    EXPECT_DOUBLE_EQ(r.w, 13 - 14 + 30 + 8);
    // The same product taken through a zv_OrthoMatrix reference must also fill w from row 3.
    zv_HVector ro = static_cast<const zv_OrthoMatrix&>(m) * v;
    EXPECT_TRUE(ro == r);
    zv_HVector h(v);
    h *= m;
    EXPECT_TRUE(h == r);
    zv_HVector ho(v);
    ho *= static_cast<const zv_OrthoMatrix&>(m);
    EXPECT_TRUE(ho == r);
}

TEST(MatrixVector, VectorProductIgnoresRowThree)
{
    zv_Matrix m;
    m.makeTranslation(1, 2, 3);
    // Row 3 gets values other than the identity's to show that the zv_Vector product neither uses
    // them nor divides by w; the result is exact.
    m[3][3] = 2;
    m[3][0] = 7;
    zv_Vector v(1, 1, 1);
    v *= m;
    ZV_EXPECT_VEC_NEAR(v, 2, 3, 4, 0);
    zv_Vector w(1, 1, 1);
    w *= static_cast<const zv_OrthoMatrix&>(m);
    ZV_EXPECT_VEC_NEAR(w, 2, 3, 4, 0);
}

TEST(MatrixPrint, ReportTexts)
{
    zv_OrthoMatrix m;
    m.makeTranslation(1.5, -2, 1234.5678901);
    // Each element prints with six decimals, right-aligned in a fixed width; 1234.567890 is wider
    // and pushes its row out, and the strings are compared whole.
    const char* rows = "\t|   1.000000   0.000000   0.000000   1.500000 |\n"
                       "\t|   0.000000   1.000000   0.000000  -2.000000 |\n"
                       "\t|   0.000000   0.000000   1.000000 1234.567890 |\n"
                       "\t|   0.000000   0.000000   0.000000   1.000000 |\n";
    EXPECT_EQ(zv_test::captureReports([&] { m.Print("t"); }), std::string("Matrix[t] = \n") + rows);
    // With no name or an empty name, the header is Matrix = without brackets; zv_Matrix prints the
    // same way.
    EXPECT_EQ(zv_test::captureReports([&] { m.Print(); }), std::string("Matrix = \n") + rows);
    zv_Matrix g(m);
    EXPECT_EQ(zv_test::captureReports([&] { g.Print(""); }), std::string("Matrix = \n") + rows);
}

TEST(AnglePrint, ReportTexts)
{
    zv_Angle a(1, 2, 3);
    // Without a name Print reports code 1 and the short form; with a name it reports code 2,
    // prints six decimals and adds an extra blank line.
    EXPECT_EQ(zv_test::captureReports([&] { a.Print(); }),
              "zv_Angle::Print -- ErrorCode 1\nAngle = (1, 2, 3)\n");
    EXPECT_EQ(zv_test::captureReports([&] { a.Print("a"); }),
              "zv_Angle::Print -- ErrorCode 2\nAngle(a) = (1.000000, 2.000000, 3.000000)\n\n");
}

TEST(Angle, ConstructAndSet)
{
    zv_Angle d;
    EXPECT_EQ(d.h, 0);
    EXPECT_EQ(d.p, 0);
    EXPECT_EQ(d.b, 0);
    zv_Angle a(0.1, 0.2, 0.3);
    EXPECT_EQ(a.p, 0.2);
    a.set(1, 2, 3);
    EXPECT_EQ(a.h, 1);
    EXPECT_EQ(a.b, 3);
    // No constructor taking one double may be implicit.
    static_assert(!std::is_convertible<double, zv_Angle>::value, "no implicit angle from a double");
}

} // namespace
