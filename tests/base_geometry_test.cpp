// Geometry functions and the plane: point-on-line and crossing tests (also in
// tilted planes), closest points, basis coordinates and plane crossings.

#include "zv_geometry.h"
#include "zv_test_support.h"

#include <cmath>

namespace {

// Vector checks hold to this unless a check gives its own tolerance.
const double kTol = 1e-12;

// A plane of the world given by an origin and two orthonormal directions,
// for placing 2D configurations in 3D.
struct Frame
{
    // Turns a case's 2D coordinates into a point of this frame's plane.
    zv_Vector origin, e1, e2;
    zv_Vector at(double x, double y) const { return origin + x * e1 + y * e2; }
};

const Frame* frames()
{
    // All three frames are orthonormal. In the second, (1, 1, 1)·(1, -1, 0) = 0. In the third,
    // (-1, 2, -1)·(-1, -1, -1) = 1 - 2 + 1 = 0, and each vector is divided by its length. Callers
    // walk the frames as the range frames() to frames() + 3.
    static const Frame f[3] = {
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(0, 1, 0)},
        // Contains the direction (1, 1, 1).
        {zv_Vector(0.5, -2, 3), zv_Vector(1, 1, 1) / std::sqrt(3.0), zv_Vector(1, -1, 0) / std::sqrt(2.0)},
        // Contains (1, 1, 1) the other way round, and is tilted against z.
        {zv_Vector(-1, 4, 2), zv_Vector(-1, 2, -1) / std::sqrt(6.0), zv_Vector(-1, -1, -1) / std::sqrt(3.0)},
    };
    return f;
}

TEST(Geometry, IsOnLine)
{
    struct Case
    {
        zv_Vector a, b, p;
        bool on;
    } cases[] = {
        {zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), zv_Vector(5, 5, 5), true},
        {zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), zv_Vector(0.5, 0.5, 0.5), true},
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(3, 0.01, 0), false},
        {zv_Vector(1, 2, 3), zv_Vector(1, 2, 3), zv_Vector(7, 8, 9), true}, // a = b: any point
    };
    // The line through a and b has no ends, so (5, 5, 5) lies on it, while a point 0.01 off the x
    // axis does not.
    for (const Case& c : cases)
        EXPECT_EQ(zv_IsOnLine(c.a, c.b, c.p), c.on);
}

TEST(Geometry, IsOnLineSegment)
{
    zv_Vector a(0, 0, 0), b(2, 2, 0);
    // The last argument decides whether end points count. a itself is on the segment only with it,
    // and a point 1e-7 above b still counts as b.
    EXPECT_TRUE(zv_IsOnLineSegment(a, b, a, true));
    EXPECT_FALSE(zv_IsOnLineSegment(a, b, a, false));
    EXPECT_TRUE(zv_IsOnLineSegment(a, b, zv_Vector(2, 2, 1e-7), true));
    EXPECT_FALSE(zv_IsOnLineSegment(a, b, b, false));
    for (bool ends : {true, false}) {
        EXPECT_TRUE(zv_IsOnLineSegment(a, b, zv_Vector(1, 1, 0), ends));
        EXPECT_FALSE(zv_IsOnLineSegment(a, b, zv_Vector(3, 3, 0), ends));
        EXPECT_FALSE(zv_IsOnLineSegment(a, b, zv_Vector(1, 1.1, 0), ends));
    }
}

// Segment pairs in 2D; each is checked in several planes of space, two of
// which contain the direction (1, 1, 1), and with the segments swapped.
TEST(Geometry, IsCrossLineSegmentInAnyPlane)
{
    // withEnds is the answer when touching at an end counts, and withoutEnds when only a crossing
    // of the open segments does. Collinear segments that overlap along a stretch cross either way.
    // Segments that only share an end point cross only with ends.
    struct Case
    {
        double a[2], b[2], c[2], d[2];
        bool withEnds, withoutEnds;
        const char* what;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, true, "crossing inside"},
        {{0, 0}, {1, 1}, {0, 1}, {1, 0}, true, true, "diagonals of a square"},
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, true, false, "shared end point"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, true, false, "end on the other segment"},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, false, "lines cross outside"},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, false, "parallel apart"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true, true, "collinear, c inside"},
        {{0, 0}, {2, 0}, {3, 0}, {1, 0}, true, true, "collinear, d inside"},
        {{1, 0}, {2, 0}, {0, 0}, {3, 0}, true, true, "collinear, a-b inside c-d"},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false, false, "collinear apart"},
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, true, false, "collinear, touching ends"},
    };
    for (const Frame* f = frames(); f != frames() + 3; ++f) {
        for (const Case& c : cases) {
            zv_Vector a = f->at(c.a[0], c.a[1]), b = f->at(c.b[0], c.b[1]);
            zv_Vector cc = f->at(c.c[0], c.c[1]), d = f->at(c.d[0], c.d[1]);
            // The plane number in messages is the frame's position, found by pointer difference.
            // The swapped calls below must give the same answers.
            int plane = int(f - frames());
            EXPECT_EQ(zv_IsCrossLineSegment(a, b, cc, d, true), c.withEnds) << c.what << ", plane " << plane;
            EXPECT_EQ(zv_IsCrossLineSegment(a, b, cc, d, false), c.withoutEnds)
                << c.what << ", plane " << plane;
            EXPECT_EQ(zv_IsCrossLineSegment(cc, d, a, b, true), c.withEnds)
                << c.what << " swapped, plane " << plane;
            EXPECT_EQ(zv_IsCrossLineSegment(cc, d, a, b, false), c.withoutEnds)
                << c.what << " swapped, plane " << plane;
        }
    }
}

TEST(Geometry, IsCrossLineSegmentInSpace)
{
    // Crossing at the origin in a plane that contains (1, 1, 1).
    zv_Vector a(-1, 0, 0), b(1, 0, 0);
    // a-b lies on the x axis, and (-1, -1, -1)-(1, 1, 1) passes the origin at its middle, so they
    // cross there with or without ends.
    EXPECT_TRUE(zv_IsCrossLineSegment(a, b, zv_Vector(-1, -1, -1), zv_Vector(1, 1, 1), false));
    EXPECT_TRUE(zv_IsCrossLineSegment(a, b, zv_Vector(-1, -1, -1), zv_Vector(1, 1, 1), true));
    // The first tests from the plane z = 0.
    EXPECT_TRUE(zv_IsCrossLineSegment(zv_Vector(0, 0, 0), zv_Vector(2, 0, 0), zv_Vector(1, -1, 0),
                                      zv_Vector(1, 1, 0), false));
    // Skew segments pass each other at a distance.
    for (double gap : {1.0, 1e-6}) {
        // The second segment runs gap above the x axis along z, so the two only pass each other.
        // Even 1e-6 apart they must not count as crossing.
        EXPECT_FALSE(zv_IsCrossLineSegment(a, b, zv_Vector(0, -1, gap), zv_Vector(0, 1, gap), true)) << gap;
        EXPECT_FALSE(zv_IsCrossLineSegment(a, b, zv_Vector(-0.5, -1, gap), zv_Vector(0.5, 1, gap), true))
            << gap;
    }
}

TEST(Geometry, IsCrossLine)
{
    struct Case
    {
        zv_Vector a, b, c, d;
        bool meet;
        const char* what;
    } cases[] = {
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(5, -1, 0), zv_Vector(5, 1, 0), true,
         "meet beyond the points"},
        {zv_Vector(-1, 0, 0), zv_Vector(1, 0, 0), zv_Vector(-1, -1, -1), zv_Vector(1, 1, 1), true,
         "meet in a plane containing (1, 1, 1)"},
        {zv_Vector(-1, 0, 0), zv_Vector(1, 0, 0), zv_Vector(0, -1, 1), zv_Vector(0, 1, 1), false, "skew"},
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(1, 1, 0), false, "parallel"},
        {zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), zv_Vector(3, 3, 3), zv_Vector(4, 4, 4), true, "same line"},
    };
    // The lines have no ends: the x axis and the line x = 5 in z = 0 meet at (5, 0, 0), away from
    // all four points. Parallel lines never meet, and two pairs on one line do.
    for (const Case& c : cases)
        EXPECT_EQ(zv_IsCrossLine(c.a, c.b, c.c, c.d), c.meet) << c.what;
}

TEST(Geometry, CalcCosine)
{
    // A zero vector and a vector of length 1e-7 both give exactly 0, checked with EXPECT_EQ.
    EXPECT_EQ(zv_CalcCosine(zv_Vector(0, 0, 0), zv_Vector(1, 0, 0)), 0);
    EXPECT_EQ(zv_CalcCosine(zv_Vector(1, 0, 0), zv_Vector(0, 0, 1e-7)), 0);
    EXPECT_NEAR(zv_CalcCosine(zv_Vector(2, 0, 0), zv_Vector(0, 3, 0)), 0, 1e-15);
    EXPECT_NEAR(zv_CalcCosine(zv_Vector(1, 1, 0), zv_Vector(3, 0, 0)), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(zv_CalcCosine(zv_Vector(1, 2, 3), zv_Vector(-2, -4, -6)), -1, 1e-15);
    // Normalised copies of parallel vectors can meet with a dot product of
    // 1 + 1 ulp; the cosine stays a cosine.
    zv_Vector a(1.2829021210451952, -1.7332500979464103, 1.9896475816401251);
    // Each factor k makes a parallel and an antiparallel pair. The results must stay within [-1,
    // 1], because std::acos of a value past either end is NaN.
    for (double k : {2.9103085265212956, 0.31653129953476256, 1.0, 7.0}) {
        double c = zv_CalcCosine(a, a * k);
        EXPECT_LE(c, 1.0);
        EXPECT_TRUE(std::isfinite(std::acos(c)));
        double n = zv_CalcCosine(a, a * -k);
        EXPECT_GE(n, -1.0);
        EXPECT_TRUE(std::isfinite(std::acos(n)));
    }
}

TEST(Geometry, BasisCoordinates)
{
    // zv_GetBasisCoord returns the x, y, z with v = x a + y b + z c. With the unit axes as basis,
    // they are v itself.
    ZV_EXPECT_VEC_NEAR(
        zv_GetBasisCoord(zv_Vector(1, 2, 3), zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(0, 0, 1)),
        zv_Vector(1, 2, 3), kTol);
    zv_Vector a(1, 1, 0), b(0, 2, 1), c(-1, 0, 3);
    zv_Vector v = 2 * a - 1.5 * b + 0.25 * c;
    ZV_EXPECT_VEC_NEAR(zv_GetBasisCoord(v, a, b, c), zv_Vector(2, -1.5, 0.25), kTol);
    // When the basis is linearly dependent (a twice, or a, b and a + b), the result is exactly the
    // zero vector, checked with tolerance 0.
    ZV_EXPECT_VEC_NEAR(zv_GetBasisCoord(zv_Vector(1, 2, 3), a, a, c), zv_Vector(0, 0, 0), 0);
    ZV_EXPECT_VEC_NEAR(zv_GetBasisCoord(zv_Vector(1, 2, 3), a, b, a + b), zv_Vector(0, 0, 0), 0);
}

TEST(Geometry, Clamp)
{
    EXPECT_EQ(zv_Clamp(-1, 0, 1), 0);
    EXPECT_EQ(zv_Clamp(2, 0, 1), 1);
    EXPECT_EQ(zv_Clamp(0.25, 0, 1), 0.25);
}

TEST(Geometry, SegmentSegmentDistance)
{
    struct Case
    {
        zv_Vector p1, q1, p2, q2;
        // s and t locate the closest points: c1 = p1 + s (q1 - p1) and c2 = p2 + t (q2 - p2).
        // Worked: the points (1, 1, 1) and (4, 5, 1) are sqrt(9 + 16) = 5 apart. (1, 3, 0)
        // projects a quarter of the way along (0, 0, 0)-(4, 0, 0), at distance 3. For parallel
        // segments the expected pair is the one at s = t = 0.
        double dist, s, t;
        const char* what;
    } cases[] = {
        {zv_Vector(1, 1, 1), zv_Vector(1, 1, 1), zv_Vector(4, 5, 1), zv_Vector(4, 5, 1), 5, 0, 0,
         "two points"},
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(1, 1, 0), 1, 0, 0, "parallel"},
        {zv_Vector(-1, 0, 0), zv_Vector(1, 0, 0), zv_Vector(0, -1, 1), zv_Vector(0, 1, 1), 1, 0.5, 0.5,
         "skew"},
        {zv_Vector(0, 0, 0), zv_Vector(4, 0, 0), zv_Vector(1, 3, 0), zv_Vector(1, 3, 0), 3, 0.25, 0,
         "point over the first"},
        {zv_Vector(2, 2, 0), zv_Vector(2, 2, 0), zv_Vector(0, 0, 0), zv_Vector(0, 4, 0), 2, 0, 0.5,
         "point beside the second"},
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(3, -1, 0), zv_Vector(3, 1, 0), 2, 1, 0.5,
         "end against the middle"},
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(2, 1, 0), zv_Vector(3, 3, 0), std::sqrt(2.0), 1, 0,
         "end against end"},
    };
    for (const Case& c : cases) {
        double s = -9, t = -9;
        zv_Vector c1, c2;
        double dist = zv_SegmentSegmentDistance(c.p1, c.q1, c.p2, c.q2, s, t, c1, c2);
        EXPECT_NEAR(dist, c.dist, 1e-12) << c.what;
        EXPECT_NEAR(s, c.s, 1e-12) << c.what;
        EXPECT_NEAR(t, c.t, 1e-12) << c.what;
        ZV_EXPECT_VEC_NEAR(c1, c.p1 + c.s * (c.q1 - c.p1), kTol);
        ZV_EXPECT_VEC_NEAR(c2, c.p2 + c.t * (c.q2 - c.p2), kTol);
    }
}

TEST(Geometry, ClosestPointOnSegment)
{
    struct Case
    {
        zv_Vector p, a, b;
        // t is the expected parameter of the closest point, held inside the segment. (1, 5, 0)
        // projects to x = 1 on a segment 4 long, so t = 0.25, and points beyond either end give 0
        // or 1.
        double t;
        zv_Vector out;
    } cases[] = {
        {zv_Vector(1, 5, 0), zv_Vector(0, 0, 0), zv_Vector(4, 0, 0), 0.25, zv_Vector(1, 0, 0)},
        {zv_Vector(-3, 1, 0), zv_Vector(0, 0, 0), zv_Vector(4, 0, 0), 0, zv_Vector(0, 0, 0)},
        {zv_Vector(9, 1, 2), zv_Vector(0, 0, 0), zv_Vector(4, 0, 0), 1, zv_Vector(4, 0, 0)},
        // A segment that is one point: the point itself, no division by zero.
        {zv_Vector(5, 5, 5), zv_Vector(1, 2, 3), zv_Vector(1, 2, 3), 0, zv_Vector(1, 2, 3)},
    };
    for (const Case& c : cases) {
        double t = -1;
        zv_Vector out;
        zv_ClosestPointOnSegment(c.p, c.a, c.b, t, out);
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.t, 1e-12);
        ZV_EXPECT_VEC_NEAR(out, c.out, kTol);
    }
}

TEST(Plane, Default)
{
    zv_Plane p;
    // A default plane is z = 0 through the origin, with the unit axes as U, V and normal, at
    // distance 0.
    EXPECT_EQ(p.getObjectType(), 35);
    ZV_EXPECT_VEC_NEAR(p.getBasePoint(), zv_Vector(0, 0, 0), 0);
    ZV_EXPECT_VEC_NEAR(p.getUVector(), zv_Vector(1, 0, 0), 0);
    ZV_EXPECT_VEC_NEAR(p.getVVector(), zv_Vector(0, 1, 0), 0);
    ZV_EXPECT_VEC_NEAR(p.getNormal(), zv_Vector(0, 0, 1), 0);
    EXPECT_EQ(p.getDistance(), 0);
}

TEST(Plane, SetPointAndNormal)
{
    struct Case
    {
        // For normals along an axis the expected V is N × U: (0, 0, -1) × (1, 0, 0) = (0, -1, 0),
        // and (1, 0, 0) × (0, -1, 0) = (0, 0, -1). The normal is stored at unit length.
        zv_Vector normal, u, v, n;
    } cases[] = {
        {zv_Vector(0, 0, -2), zv_Vector(1, 0, 0), zv_Vector(0, -1, 0), zv_Vector(0, 0, -1)},
        {zv_Vector(0, 0, 3), zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(0, 0, 1)},
        {zv_Vector(1, 0, 0), zv_Vector(0, -1, 0), zv_Vector(0, 0, -1), zv_Vector(1, 0, 0)},
    };
    for (const Case& c : cases) {
        zv_Plane p;
        ASSERT_TRUE(p.setPointAndNormal(zv_Vector(0, 0, 0), c.normal));
        ZV_EXPECT_VEC_NEAR(p.getUVector(), c.u, kTol);
        ZV_EXPECT_VEC_NEAR(p.getVVector(), c.v, kTol);
        ZV_EXPECT_VEC_NEAR(p.getNormal(), c.n, kTol);
    }
    // Any other normal: an orthonormal right-handed frame around it.
    const zv_Vector normals[] = {zv_Vector(1, 2, 3), zv_Vector(0, -5, 0), zv_Vector(0.01, 0, -1),
                                 zv_Vector(-1, -1, -1)};
    // For other normals only properties are checked: unit lengths, u * v = 0 and u ^ v = n, so the
    // frame is right-handed. The base point is kept exactly.
    for (const zv_Vector& nrm : normals) {
        zv_Plane p;
        ASSERT_TRUE(p.setPointAndNormal(zv_Vector(1, 2, 3), nrm));
        zv_Vector u = p.getUVector(), v = p.getVVector(), n = p.getNormal();
        ZV_EXPECT_VEC_NEAR(n, nrm / nrm.dist(), kTol);
        EXPECT_NEAR(u.dist(), 1, 1e-12);
        EXPECT_NEAR(v.dist(), 1, 1e-12);
        EXPECT_NEAR(u * v, 0, 1e-12);
        ZV_EXPECT_VEC_NEAR(u ^ v, n, kTol);
        ZV_EXPECT_VEC_NEAR(p.getBasePoint(), zv_Vector(1, 2, 3), 0);
    }
    zv_Plane p;
    p.setPointAndNormal(zv_Vector(1, 1, 1), zv_Vector(0, 1, 0));
    // A normal of length 1e-7 is refused, and the plane set before it stays as it was.
    EXPECT_FALSE(p.setPointAndNormal(zv_Vector(5, 5, 5), zv_Vector(0, 0, 1e-7)));
    ZV_EXPECT_VEC_NEAR(p.getBasePoint(), zv_Vector(1, 1, 1), 0);
    ZV_EXPECT_VEC_NEAR(p.getNormal(), zv_Vector(0, 1, 0), 0);
}

TEST(Plane, SetThreePointsKeepsAUnitNormal)
{
    zv_Plane p;
    // U and V 45 degrees apart.
    ASSERT_TRUE(p.setThreePoints(zv_Vector(0, 0, 1), zv_Vector(2, 0, 1), zv_Vector(3, 3, 1)));
    // U is p1 to p2, (2, 0, 0), at unit length. V is p1 to p3, (3, 3, 0), divided by sqrt(18) to
    // give (sqrt(0.5), sqrt(0.5), 0); it is not turned square to U.
    ZV_EXPECT_VEC_NEAR(p.getUVector(), zv_Vector(1, 0, 0), kTol);
    ZV_EXPECT_VEC_NEAR(p.getVVector(), zv_Vector(std::sqrt(0.5), std::sqrt(0.5), 0), kTol);
    ZV_EXPECT_VEC_NEAR(p.getNormal(), zv_Vector(0, 0, 1), kTol);
    // The plane is z = 1, so (7, -3, 5) is 4 away, and getDistance() without a point gives 1, the
    // plane's distance from the origin.
    EXPECT_NEAR(p.getDistance(zv_Vector(7, -3, 5)), 4, 1e-12);
    EXPECT_NEAR(p.getDistance(), 1, 1e-12);
    EXPECT_TRUE(p.isParallel(zv_Vector(1, 1, 0)));
    EXPECT_TRUE(p.isVertical(zv_Vector(0, 0, 2)));

    EXPECT_FALSE(p.setThreePoints(zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), zv_Vector(3, 3, 3)));
    ZV_EXPECT_VEC_NEAR(p.getBasePoint(), zv_Vector(0, 0, 1), 0);
}

TEST(Plane, SetPointAndVectors)
{
    zv_Plane p;
    ASSERT_TRUE(p.setPointAndVectors(zv_Vector(1, 1, 1), zv_Vector(3, 0, 0), zv_Vector(1, 2, 0)));
    // Here V comes out square to U: (1, 2, 0) becomes (0, 1, 0), not (1, 2, 0) / sqrt(5).
    ZV_EXPECT_VEC_NEAR(p.getUVector(), zv_Vector(1, 0, 0), kTol);
    ZV_EXPECT_VEC_NEAR(p.getVVector(), zv_Vector(0, 1, 0), kTol);
    ZV_EXPECT_VEC_NEAR(p.getNormal(), zv_Vector(0, 0, 1), kTol);
    // getPoint(u, v) is base + u U + v V: (1, 1, 1) + 2 (1, 0, 0) - (0, 1, 0) = (3, 0, 1).
    ZV_EXPECT_VEC_NEAR(p.getPoint(2, -1), zv_Vector(3, 0, 1), kTol);
    EXPECT_FALSE(p.setPointAndVectors(zv_Vector(0, 0, 0), zv_Vector(1, 1, 0), zv_Vector(-2, -2, 0)));
    ZV_EXPECT_VEC_NEAR(p.getBasePoint(), zv_Vector(1, 1, 1), 0);
}

TEST(Plane, DistancesFollowTheSetters)
{
    zv_Plane p;
    p.setPointAndNormal(zv_Vector(4, 5, 3), zv_Vector(0, 0, -1));
    // The plane z = 3 lies 3 from the origin even with its normal pointing down, and (1, 1, -2)
    // lies 5 below it.
    EXPECT_NEAR(p.getDistance(), 3, 1e-12);
    EXPECT_NEAR(p.getDistance(zv_Vector(1, 1, -2)), 5, 1e-12);
    // The cached distance is refreshed by the next setter.
    p.setPointAndNormal(zv_Vector(0, 7, 0), zv_Vector(0, 2, 0));
    EXPECT_NEAR(p.getDistance(), 7, 1e-12);
    double t;
    // t is measured along the line from its first point, and the plane y = 7 is halfway from (0,
    // 0, 0) to (0, 14, 0).
    ASSERT_TRUE(p.getCrossParam(zv_Vector(0, 0, 0), zv_Vector(0, 14, 0), t));
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(Plane, ParallelAndVertical)
{
    zv_Plane xy, xz, tilted;
    xz.setPointAndNormal(zv_Vector(0, 0, 0), zv_Vector(0, 1, 0));
    tilted.setPointAndNormal(zv_Vector(0, 0, 0), zv_Vector(0, 0, -3));
    // isParallel(vector) holds for a vector lying in the plane, and isVertical(vector) for one
    // along the normal in either direction, (0, 0, -4) included. Between planes, opposite normals
    // count as parallel and perpendicular normals as vertical.
    EXPECT_TRUE(xy.isParallel(zv_Vector(1, 1, 0)));
    EXPECT_FALSE(xy.isParallel(zv_Vector(0, 0, 1)));
    EXPECT_TRUE(xy.isVertical(zv_Vector(0, 0, -4)));
    EXPECT_FALSE(xy.isVertical(zv_Vector(1, 0, 1)));
    EXPECT_TRUE(xy.isParallel(tilted));
    EXPECT_FALSE(xy.isParallel(xz));
    EXPECT_TRUE(xy.isVertical(xz));
    EXPECT_FALSE(xy.isVertical(tilted));
}

TEST(Plane, CrossingsWithLines)
{
    zv_Plane p;
    zv_Vector q;
    double t;
    ASSERT_TRUE(p.getCrossPoint(zv_Vector(0, 0, 1), zv_Vector(0, 0, -1), q));
    ZV_EXPECT_VEC_NEAR(q, zv_Vector(0, 0, 0), kTol);
    // t follows q = (1 - t) a + t b: going from z = 1 to z = -1, the plane z = 0 is reached at t =
    // 0.5.
    ASSERT_TRUE(p.getCrossParam(zv_Vector(0, 0, 1), zv_Vector(0, 0, -1), t));
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_FALSE(p.getCrossPoint(zv_Vector(0, 0, 1), zv_Vector(1, 0, 1), q));
    EXPECT_FALSE(p.getCrossParam(zv_Vector(0, 0, 1), zv_Vector(1, 0, 1), t));
    // The line goes on beyond its two points.
    ASSERT_TRUE(p.getCrossParam(zv_Vector(1, 1, 2), zv_Vector(2, 2, 1), t));
    // From (1, 1, 2) to (2, 2, 1), z drops by 1 per unit of t, so z = 0 at t = 2. That gives (3,
    // 3, 0), past the second point.
    EXPECT_NEAR(t, 2, 1e-12);
    ASSERT_TRUE(p.getCrossPoint(zv_Vector(1, 1, 2), zv_Vector(2, 2, 1), q));
    ZV_EXPECT_VEC_NEAR(q, zv_Vector(3, 3, 0), kTol);
}

TEST(Plane, CrossingWithPlaneCoordinates)
{
    zv_Plane p;
    // U is (1, 0, 0), and V, given as (1, 1, 0), comes out as (0, 1, 0). So u and v are plain
    // offsets from the base: (3, 5, 1) - (1, 1, 1) = (2, 4, 0).
    ASSERT_TRUE(p.setPointAndVectors(zv_Vector(1, 1, 1), zv_Vector(1, 0, 0), zv_Vector(1, 1, 0)));
    zv_Vector q;
    double t = 0, u = 0, v = 0;
    ASSERT_TRUE(p.getCrossPointUV(zv_Vector(3, 5, 2), zv_Vector(3, 5, 0), q, t, u, v));
    ZV_EXPECT_VEC_NEAR(q, zv_Vector(3, 5, 1), kTol);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(u, 2, 1e-12);
    EXPECT_NEAR(v, 4, 1e-12);

    // A tilted plane: the plane point of (u, v) is the crossing point.
    zv_Plane tilted;
    ASSERT_TRUE(tilted.setPointAndNormal(zv_Vector(1, -2, 0.5), zv_Vector(1, 2, 3)));
    zv_Vector p1(4, 4, 4), p2(-1, 0, -3);
    ASSERT_TRUE(tilted.getCrossPointUV(p1, p2, q, t, u, v));
    ZV_EXPECT_VEC_NEAR(tilted.getPoint(u, v), q, kTol);
    ZV_EXPECT_VEC_NEAR(q, (1 - t) * p1 + t * p2, kTol);
    EXPECT_NEAR(tilted.getDistance(q), 0, 1e-12);
    double u2 = 0, v2 = 0;
    ASSERT_TRUE(tilted.getCrossUV(p1, p2, u2, v2));
    EXPECT_EQ(u2, u);
    EXPECT_EQ(v2, v);

    EXPECT_FALSE(p.getCrossPointUV(zv_Vector(0, 0, 3), zv_Vector(1, 1, 3), q, t, u, v));
    EXPECT_FALSE(p.getCrossUV(zv_Vector(0, 0, 3), zv_Vector(1, 1, 3), u, v));
}

// Planes whose U and V are not perpendicular: the plane coordinates solve
// base + u U + v V = q, they are not projections on U and V.
TEST(Plane, CrossingUVWithSkewedAxes)
{
    const double r2 = std::sqrt(2.0);
    struct Case
    {
        zv_Vector p1, p2, p3; // the plane
        zv_Vector a, b;       // the line
        zv_Vector q;
        double t, u, v;
        const char* what;
    } cases[] = {
        {zv_Vector(0, 0, 1), zv_Vector(2, 0, 1), zv_Vector(3, 3, 1), zv_Vector(4, 2, 3), zv_Vector(4, 2, -1),
         zv_Vector(4, 2, 1), 0.5, 2, 2 * r2, "z = 1, V at 45 degrees"},
        {zv_Vector(0, 0, 1), zv_Vector(2, 0, 1), zv_Vector(3, 3, 1), zv_Vector(4, 2, 3), zv_Vector(4, 2, 2),
         zv_Vector(4, 2, 1), 2, 2, 2 * r2, "crossing beyond the second point"},
        {zv_Vector(1, 0, 0), zv_Vector(1, 2, 0), zv_Vector(1, 1, 1), zv_Vector(3, 1, 2), zv_Vector(-1, 1, 2),
         zv_Vector(1, 1, 2), 0.5, -1, 2 * r2, "x = 1"},
    };
    // Worked first case: U = (1, 0, 0), V = (1, 1, 0) / sqrt(2), and q - p1 = (4, 2, 0) = 2 U + 2
    // sqrt(2) V, so u = 2 and v = 2 sqrt(2). A projection on V would give 3 sqrt(2). In the x = 1
    // case, (0, 1, 2) = -1 U + 2 sqrt(2) V.
    for (const Case& c : cases) {
        zv_Plane p;
        ASSERT_TRUE(p.setThreePoints(c.p1, c.p2, c.p3)) << c.what;
        zv_Vector q;
        double t = 0, u = 0, v = 0;
        ASSERT_TRUE(p.getCrossPointUV(c.a, c.b, q, t, u, v)) << c.what;
        ZV_EXPECT_VEC_NEAR(q, c.q, kTol);
        EXPECT_NEAR(t, c.t, 1e-12) << c.what;
        EXPECT_NEAR(u, c.u, 1e-12) << c.what;
        EXPECT_NEAR(v, c.v, 1e-12) << c.what;
        ZV_EXPECT_VEC_NEAR(p.getPoint(u, v), c.q, kTol);

        // getCrossUV, getCrossParam and getCrossPoint must give the same u, v, t and q as
        // getCrossPointUV.
        double u2 = 0, v2 = 0, t2 = 0;
        ASSERT_TRUE(p.getCrossUV(c.a, c.b, u2, v2)) << c.what;
        EXPECT_NEAR(u2, c.u, 1e-12) << c.what;
        EXPECT_NEAR(v2, c.v, 1e-12) << c.what;
        ASSERT_TRUE(p.getCrossParam(c.a, c.b, t2)) << c.what;
        EXPECT_NEAR(t2, c.t, 1e-12) << c.what;
        zv_Vector q2;
        ASSERT_TRUE(p.getCrossPoint(c.a, c.b, q2)) << c.what;
        ZV_EXPECT_VEC_NEAR(q2, c.q, kTol);
    }
}

} // namespace
