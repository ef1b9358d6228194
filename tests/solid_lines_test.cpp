// Line, polyline, polygon and closed-line shapes as the application uses
// them: a floor grid and axes of segments, joint links moved every frame, a
// polygon from points, and the edits that grow or rebuild them.

#include "zv_line_shapes.h"
#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using zv_test::expectConsistent;
using zv_test::ringIDs;

namespace {

struct Counts
{
    int v, e, l;
};

template <class S> Counts counts(S& s)
{
    return {s.getVNum(), s.getENum(), s.getLNum()};
}

// The one edge between the two vertices of segment k, with its ends at a and b.
testing::AssertionResult segmentIs(zv_Solid& s, int k, const zv_Vector& a, const zv_Vector& b)
{
    zv_Vertex* va = s.getVData(2 * k + 1);
    zv_Vertex* vb = s.getVData(2 * k + 2);
    if (!va || !vb)
        return testing::AssertionFailure() << "segment " << k << " has no vertices";
    if (s.getEdgesBetween(va, vb).size() != 1)
        return testing::AssertionFailure() << "segment " << k << " is not one edge";
    if (!(va->getPosition() == a) || !(vb->getPosition() == b))
        return testing::AssertionFailure() << "segment " << k << " ends elsewhere";
    return testing::AssertionSuccess();
}

TEST(LineShapes, FloorGridAndAxesAreSegmentsOfPointPairs)
{
    // A grid of 11 lines each way in the plane y = 0, as the floor is drawn.
    std::vector<zv_Vector> points;
    for (int i = -5; i <= 5; ++i) {
        points.emplace_back(i, 0, -5);
        points.emplace_back(i, 0, 5);
        points.emplace_back(-5, 0, i);
        points.emplace_back(5, 0, i);
    }
    zv_Line grid(&points);
    EXPECT_EQ(grid.getObjectType(), zv_OT_Line);
    EXPECT_EQ(counts(grid).v, 44);
    EXPECT_EQ(counts(grid).e, 22);
    EXPECT_EQ(counts(grid).l, 0);
    for (int k = 0; k < 22; ++k)
        EXPECT_TRUE(segmentIs(grid, k, points[2 * k], points[2 * k + 1]));
    expectConsistent(grid);
    EXPECT_TRUE(grid.checkTopology());

    // Axes pushed one by one onto an empty line; an odd last point is ignored.
    zv_Line axes;
    EXPECT_TRUE(axes.isEmpty());
    const zv_Vector o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_NE(axes.pushLine(o, x), nullptr);
    const zv_Vector pair[2] = {o, y};
    EXPECT_NE(axes.pushLine(pair), nullptr);
    axes.pushLine(o, z);
    EXPECT_TRUE(segmentIs(axes, 2, o, z));
    EXPECT_EQ(counts(axes).e, 3);
    const std::vector<zv_Vector> odd = {o, x, y};
    axes.setValue(&odd);
    EXPECT_EQ(counts(axes).v, 2);
    EXPECT_EQ(counts(axes).e, 1);
    axes.setValue(pair);
    EXPECT_TRUE(segmentIs(axes, 0, o, y));
    EXPECT_EQ(counts(axes).e, 1);
}

TEST(LineShapes, JointLinksMoveTheirEndsEveryFrame)
{
    zv_Line links;
    for (int j = 0; j < 4; ++j)
        links.pushLine(zv_Vector(j, 0, 0), zv_Vector(j, 1, 0));
    for (int frame = 0; frame < 3; ++frame) {
        for (int j = 0; j < 4; ++j) {
            const zv_Vector a(j, frame, 0), b(j, frame + 1, 2);
            ASSERT_TRUE(links.changeLine(j, a, b));
            EXPECT_TRUE(segmentIs(links, j, a, b));
        }
    }
    EXPECT_FALSE(links.changeLine(4, zv_Vector(), zv_Vector()));
    EXPECT_FALSE(links.changeLine(-1, zv_Vector(), zv_Vector()));
    // One end: the end index runs on into the next segment.
    EXPECT_TRUE(links.setVertex(0, 2, zv_Vector(9, 9, 9)));
    ZV_EXPECT_VEC_NEAR(links.getVData(3)->getPosition(), 9, 9, 9, 0);
    EXPECT_FALSE(links.setVertex(3, 2, zv_Vector()));
    EXPECT_FALSE(links.setVertex(2, zv_Vector()));
    EXPECT_TRUE(links.setVertex(1, zv_Vector(7, 0, 0)));
    ZV_EXPECT_VEC_NEAR(links.getVData(2)->getPosition(), 7, 0, 0, 0);
    expectConsistent(links);
    EXPECT_EQ(counts(links).e, 4);
}

TEST(LineShapes, EmptyLineGetsAZeroSegmentOnItsFirstEndMove)
{
    zv_Line line(nullptr);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(line.setVertex(1, zv_Vector(1, 2, 3)));
    EXPECT_TRUE(segmentIs(line, 0, zv_Vector(0, 0, 0), zv_Vector(1, 2, 3)));
    zv_Line other;
    EXPECT_FALSE(other.setVertex(2, zv_Vector(1, 2, 3)));
    EXPECT_EQ(counts(other).e, 1) << "the zero segment stays";
}

TEST(LineShapes, PolygonIsOneLoopInPointOrder)
{
    const std::vector<zv_Vector> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    zv_Polygon poly(&square, zv_OT_Polygon);
    EXPECT_EQ(poly.getObjectType(), zv_OT_Polygon);
    EXPECT_EQ(poly.getPaletteSize(), 0);
    EXPECT_EQ(counts(poly).v, 4);
    EXPECT_EQ(counts(poly).e, 4);
    EXPECT_EQ(counts(poly).l, 1);
    zv_Loop* l = poly.getNextLoop(nullptr);
    std::vector<int> ring = ringIDs(poly, l);
    ASSERT_EQ(ring.size(), 4u);
    // Counter-clockwise points give a loop that runs 1, 2, 3, 4 and faces +z.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ring[(i + 1) % 4], ring[i] % 4 + 1);
    ASSERT_NE(l->getNormal(), nullptr);
    ZV_EXPECT_VEC_NEAR(*l->getNormal(), 0, 0, 1, 1e-12);
    expectConsistent(poly);
    EXPECT_TRUE(poly.checkTopology());

    // Moving an existing vertex keeps the polygon; an index past the end pushes.
    poly.setVertex(0, zv_Vector(-1, -1, 0));
    ZV_EXPECT_VEC_NEAR(poly.getVData(1)->getPosition(), -1, -1, 0, 0);
    poly.setVertex(7, zv_Vector(-1, 0.5, 0));
    EXPECT_EQ(counts(poly).v, 5);
    EXPECT_EQ(counts(poly).e, 5);
    EXPECT_EQ(counts(poly).l, 1);
    ZV_EXPECT_VEC_NEAR(poly.getVData(5)->getPosition(), -1, 0.5, 0, 0);
    expectConsistent(poly);

    // A timeline bar: the polygon object type the application gives.
    zv_Polygon bar(nullptr, 6);
    EXPECT_TRUE(bar.isEmpty());
    const zv_Vector corners[3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    EXPECT_NE(bar.setVertex(3, corners), nullptr);
    EXPECT_EQ(counts(bar).l, 1);
    EXPECT_EQ(bar.setVertex(2, corners), nullptr);
    EXPECT_EQ(counts(bar).l, 1) << "too few points change nothing";
}

TEST(LineShapes, PolygonsOfTooFewPointsStayEmptyAndClosedLineIsAPolygon)
{
    const std::vector<zv_Vector> two = {{0, 0, 0}, {1, 0, 0}};
    zv_Polygon poly(&two);
    EXPECT_TRUE(poly.isEmpty());
    // Pushing grows it: a vertex, an edge, then a triangle.
    poly.pushVertex(zv_Vector(0, 0, 0));
    poly.pushVertex(zv_Vector(1, 0, 0));
    EXPECT_EQ(counts(poly).e, 1);
    poly.pushVertex(zv_Vector(0, 1, 0));
    EXPECT_EQ(counts(poly).v, 3);
    EXPECT_EQ(counts(poly).e, 3);
    EXPECT_EQ(counts(poly).l, 1);
    expectConsistent(poly);

    const std::vector<zv_Vector> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    zv_Closedline closed(&tri);
    EXPECT_EQ(closed.getObjectType(), zv_OT_Closedline);
    EXPECT_EQ(counts(closed).l, 1);
    EXPECT_EQ(counts(closed).e, 3);
}

TEST(LineShapes, PolylineIsAnOpenChain)
{
    const std::vector<zv_Vector> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    zv_Polyline chain(&pts);
    EXPECT_EQ(chain.getObjectType(), zv_OT_Polyline);
    EXPECT_EQ(counts(chain).v, 3);
    EXPECT_EQ(counts(chain).e, 2);
    EXPECT_EQ(counts(chain).l, 0);
    chain.pushVertex(zv_Vector(2, 1, 0));
    EXPECT_EQ(counts(chain).e, 3);
    EXPECT_EQ(chain.getVertexEdgeNum(chain.getVData(3)), 2);
    EXPECT_EQ(chain.getVertexEdgeNum(chain.getVData(4)), 1);
    expectConsistent(chain);
    EXPECT_EQ(chain.setVertex(&pts), nullptr);
    EXPECT_EQ(counts(chain).e, 2);
    chain.setVertex(9, zv_Vector(5, 5, 5));
    EXPECT_EQ(counts(chain).v, 4);

    zv_Polyline empty(nullptr);
    EXPECT_TRUE(empty.isEmpty());
    for (int i = 0; i < 3; ++i)
        empty.pushVertex(zv_Vector(i, 0, 0));
    EXPECT_EQ(counts(empty).e, 2);
    EXPECT_EQ(counts(empty).l, 0);
}

} // namespace
