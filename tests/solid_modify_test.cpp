// Higher-level edits of a solid: points, lines, polygons, moves by index,
// vertex removal and edge contraction, and the primitive builders with their
// re-divide and resize operations.

#include "zv_solid.h"
#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zv_test::captureReports;
using zv_test::expectConsistent;
using zv_test::reportText;

namespace {

// Used for the angles of circle and sphere points in the expected positions.
constexpr double pi = 3.141592653589793;

// V - E + L: 2 for the closed primitives here and 1 for the open circle, as the primitive cases
// expect.
int euler(zv_Solid& s)
{
    return s.getVNum() - s.getENum() + s.getLNum();
}

zv_Vector pos(zv_Solid& s, int id)
{
    zv_Vertex* v = s.getVData(id);
    EXPECT_NE(v, nullptr) << "vertex " << id;
    // A missing vertex fails here and yields NaNs, so the near-comparison that follows fails too
    // instead of dereferencing null.
    return v ? v->getPosition() : zv_Vector(NAN, NAN, NAN);
}

// Every loop's normal points away from the centroid of the vertices (the
// solids here are convex), and every loop has one.
void expectOutward(zv_Solid& s)
{
    zv_Vector c(0, 0, 0);
    for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v))
        c = c + v->getPosition();
    // The centroid divides by the vertex count, so the solid must not be empty.
    c = c * (1.0 / s.getVNum());
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l)) {
        zv_Vector* n = l->getNormal();
        ASSERT_NE(n, nullptr) << "loop " << l->getID();
        zv_Vector m(0, 0, 0);
        const auto vs = s.getLoopVertices(l);
        for (zv_Vertex* v : vs)
            m = m + v->getPosition();
        // m is the centroid of the loop's own vertices.
        m = m * (1.0 / static_cast<double>(vs.size()));
        const zv_Vector d = m - c;
        // The offset from the solid's centroid to the loop's centroid, dotted with the normal,
        // must be positive; for a convex solid this means the normal faces outward.
        EXPECT_GT(d.x * n->x + d.y * n->y + d.z * n->z, 0) << "loop " << l->getID();
    }
}

// ---------------------------------------------------------------------------
// Points, lines, polygons, moves

TEST(SolidModify, PointsAndLines)
{
    zv_Solid s;
    const zv_Vector p[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    // Only the first 3 of the 4 points are used.
    s.makePoint(3, p);
    EXPECT_EQ(s.getVNum(), 3);
    EXPECT_EQ(s.getENum(), 0);
    const std::vector<zv_Vector> empty;
    // An empty list leaves the solid empty, so this call also removes the three points made
    // before.
    s.makePoint(&empty);
    EXPECT_TRUE(s.isEmpty());
    // A null list leaves the solid empty too, which is why pushPoint then gives a count of 1.
    s.makePoint(nullptr);
    EXPECT_NE(s.pushPoint(p[3]), nullptr);
    EXPECT_EQ(s.getVNum(), 1);

    // Two segments are made from the pairs (p0, p1) and (p2, p3), replacing the pushed point: 4
    // vertices, 2 edges, with vertices 3 and 4 joined.
    s.makeLines(2, p);
    EXPECT_EQ(s.getVNum(), 4);
    EXPECT_EQ(s.getENum(), 2);
    EXPECT_EQ(s.getEdgesBetween(s.getVData(3), s.getVData(4)).size(), 1u);
    s.makeLines(2, nullptr);
    EXPECT_EQ(s.getENum(), 2) << "a null list changes nothing";
    expectConsistent(s);
}

TEST(SolidModify, PolygonsClosedAndOpen)
{
    const std::vector<zv_Vector> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<zv_Vector> two = {{0, 0, 0}, {1, 0, 0}};
    zv_Solid s;
    s.makeBlock(1, 1, 1);
    // Two points cannot make a polygon, so null is returned and the block's 8 vertices remain.
    EXPECT_EQ(s.makePolygon(&two, false, true), nullptr);
    EXPECT_EQ(s.getVNum(), 8) << "too few points change nothing";

    // With the last argument true the block is cleared first, leaving 3 vertices, 3 edges and one
    // loop.
    zv_Loop* l = s.makePolygon(&tri, false, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(s.getVNum(), 3);
    EXPECT_EQ(s.getENum(), 3);
    EXPECT_EQ(s.getLNum(), 1);
    // The loop's ring is reported starting at vertex 2, then 3, then 1.
    EXPECT_EQ(zv_test::ringIDs(s, l), (std::vector<int>{2, 3, 1}));
    expectConsistent(s);

    // Without clearing, a second polygon joins the first.
    EXPECT_NE(s.makePolygon(&tri, false), nullptr);
    EXPECT_EQ(s.getLNum(), 2);
    EXPECT_EQ(s.getVNum(), 6);

    // With the second argument true the points make an open chain: 3 vertices, 2 edges and no
    // loop, so null is returned although the points are placed.
    EXPECT_EQ(s.makePolygon(&tri, true, true), nullptr);
    EXPECT_EQ(s.getVNum(), 3);
    EXPECT_EQ(s.getENum(), 2);
    EXPECT_EQ(s.getLNum(), 0);
    expectConsistent(s);

    const zv_Vector arr[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_NE(s.makePolygon(4, arr, false, true), nullptr);
    EXPECT_EQ(s.getENum(), 4);
    // A null array and a negative count are both refused with null.
    EXPECT_EQ(s.makePolygon(4, nullptr, false, true), nullptr);
    EXPECT_EQ(s.makePolygon(-1, arr, false, true), nullptr);
}

TEST(SolidModify, PushingPolygonVerticesAndUndoingThePolygon)
{
    zv_Solid closed, open;
    for (int i = 0; i < 3; ++i) {
        // The three points lie on the unit circle at 0, 120 and 240 degrees.
        const zv_Vector p(std::cos(i * 2 * pi / 3), std::sin(i * 2 * pi / 3), 0);
        // Pushing with false closes a triangle at the third point (one loop, 3 edges), while
        // pushing with true leaves an open chain of 2 edges.
        closed.pushPolygonVertex(p, false);
        open.pushPolygonVertex(p, true);
    }
    EXPECT_EQ(closed.getLNum(), 1);
    EXPECT_EQ(closed.getENum(), 3);
    EXPECT_EQ(open.getLNum(), 0);
    EXPECT_EQ(open.getENum(), 2);
    expectConsistent(closed);
    expectConsistent(open);

    // The operators record the polygon; one undo step takes it all back.
    zv_Solid s;
    s.setHistoryMode(true);
    const std::vector<zv_Vector> sq = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_NE(s.makePolygon(&sq, false), nullptr);
    s.setHistoryMark();
    EXPECT_TRUE(s.undoOperation());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.redoOperation());
    EXPECT_EQ(s.getLNum(), 1);
    expectConsistent(s);
}

TEST(SolidModify, MovesByIndexFollowTheIndexBase)
{
    zv_Solid s;
    s.makeBlock(2, 2, 2);
    // The last argument is the index base: with base 0, index 0 is vertex 1; with base 1, index 1
    // is vertex 1.
    EXPECT_TRUE(s.moveVPosition(0, zv_Vector(5, 0, 0), 0));
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 5, 0, 0, 0);
    EXPECT_TRUE(s.moveVPosition(1, 6, 0, 0, 1));
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 6, 0, 0, 0);
    const double xyz[3] = {7, 8, 9};
    EXPECT_TRUE(s.moveVPosition(7, xyz, 0));
    ZV_EXPECT_VEC_NEAR(pos(s, 8), 7, 8, 9, 0);
    // Index 8 in base 0 would be a ninth vertex of the 8-vertex block and 0 in base 1 lies below
    // the first, so both are refused, as are a null array and INT32_MIN.
    EXPECT_FALSE(s.moveVPosition(8, xyz, 0));
    EXPECT_FALSE(s.moveVPosition(0, xyz, 1));
    EXPECT_FALSE(s.moveVPosition(0, static_cast<const double*>(nullptr), 0));
    EXPECT_FALSE(s.moveVPosition(INT32_MIN, xyz, 1));
}

// ---------------------------------------------------------------------------
// Vertex removal and contraction

TEST(SolidModify, RemovingAVertexLeavesOneLoopOnItsRing)
{
    zv_Solid s;
    s.makeSphere(1, 1); // an octahedron: 6 vertices of 4 edges each
    ASSERT_EQ(s.getVNum(), 6);
    // Removing a 4-edge vertex of the octahedron gives 6-1 = 5 vertices and 12-4 = 8 edges; its 4
    // triangles become one 4-vertex loop, so 8-4+1 = 5 loops and V-E+L stays 2.
    zv_Loop* l = s.removeVertexInLoop(s.getVData(1));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(s.getVNum(), 5);
    EXPECT_EQ(s.getENum(), 8);
    EXPECT_EQ(s.getLNum(), 5);
    EXPECT_EQ(s.getLoopVertexNum(l), 4);
    EXPECT_EQ(euler(s), 2);
    expectConsistent(s);
    EXPECT_EQ(s.removeVertexInLoop(nullptr), nullptr);

    // A vertex of a lone polygon has neighbours of two edges: refused.
    zv_Solid poly;
    const std::vector<zv_Vector> sq = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    poly.makePolygon(&sq, false, true);
    EXPECT_EQ(poly.removeVertexInLoop(poly.getVData(1)), nullptr);
    EXPECT_EQ(poly.getVNum(), 4);
    EXPECT_EQ(poly.getLNum(), 1);
}

TEST(SolidModify, ContractingAnOctahedronEdge)
{
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "keep the right end" : "keep the left end");
        zv_Solid s;
        s.makeSphere(1, 1);
        zv_Edge* e = s.getEData(1);
        // Contracting merges the two ends: 6-1 = 5 vertices; the edge plus one edge of each of its
        // two triangles go, 12-3 = 9 edges; and both triangles vanish, 8-2 = 6 loops, all still
        // triangles.
        ASSERT_TRUE(s.checkContract(e));
        // right picks which end survives, the right half's vertex or the left half's; its ID must
        // remain, and it moves to the given point.
        zv_Vertex* keep = right ? e->getRightHalf()->getVertex() : e->getLeftHalf()->getVertex();
        const int keepID = keep->getID();
        ASSERT_TRUE(s.ContractEdge(e, zv_Vector(0.1, 0.2, 0.3), right));
        EXPECT_EQ(s.getVNum(), 5);
        EXPECT_EQ(s.getENum(), 9);
        EXPECT_EQ(s.getLNum(), 6);
        ASSERT_TRUE(s.existVertex(keepID));
        ZV_EXPECT_VEC_NEAR(pos(s, keepID), 0.1, 0.2, 0.3, 0);
        for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
            EXPECT_EQ(s.getLoopVertexNum(l), 3);
        expectConsistent(s);
        EXPECT_TRUE(s.checkTopology());
    }
    // The midpoint form.
    zv_Solid s;
    s.makeSphere(1, 2);
    zv_Edge* e = s.getEData(1);
    const zv_Vector a = e->getRightHalf()->getVertex()->getPosition();
    const zv_Vector b = e->getLeftHalf()->getVertex()->getPosition();
    const int keepID = e->getRightHalf()->getVertex()->getID();
    // This form moves the kept vertex to the midpoint of the edge's two ends.
    ASSERT_TRUE(s.ContractEdge(e, true));
    ZV_EXPECT_VEC_NEAR(pos(s, keepID), (a + b) * 0.5, 1e-12);
}

TEST(SolidModify, ContractionRefusalsChangeNothing)
{
    // An open polygon edge (loop on one side only) and an end vertex of two edges.
    zv_Solid poly;
    const std::vector<zv_Vector> sq = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    poly.makePolygon(&sq, false, true);
    EXPECT_FALSE(poly.ContractEdge(poly.getEData(1), true));
    EXPECT_FALSE(poly.checkContract(poly.getEData(1)));
    EXPECT_EQ(poly.getENum(), 4);

    // A tetrahedron: every vertex has 3 edges, but the faces across an edge's
    // neighbours share the far edges, so contraction would fold them.
    zv_Solid tet;
    const std::vector<zv_Vector> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::vector<int>> f = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}};
    ASSERT_TRUE(tet.buildFromFaceData(&p, &f, nullptr, 1));
    // The refused contraction leaves the tetrahedron's 6 edges and 4 loops as they were, and a
    // null edge is refused by both calls.
    EXPECT_FALSE(tet.ContractEdge(tet.getEData(1), true));
    EXPECT_EQ(tet.getENum(), 6);
    EXPECT_EQ(tet.getLNum(), 4);
    EXPECT_FALSE(tet.checkContract(nullptr));
    EXPECT_FALSE(tet.ContractEdge(nullptr, true));
}

// ---------------------------------------------------------------------------
// Primitives

TEST(SolidPrimitives, CountsKeyPositionsAndOrientation)
{
    // Each case gives the expected counts, whether the shape is closed, and one vertex ID with its
    // expected position.
    struct Case
    {
        const char* name;
        void (*make)(zv_Solid&);
        int v, e, l;
        bool closed;
        int keyID;
        zv_Vector key;
    };
    // The counts agree with V-E+L: block 8-12+6 = 2, circle 5-8+4 = 1, sphere 2 26-56+32 = 2,
    // frustum 12-30+20 = 2.
    const Case cases[] = {
        {"block", [](zv_Solid& s) { s.makeBlock(2, 4, 6); }, 8, 12, 6, true, 1, {1, 2, 3}},
        {"circle", [](zv_Solid& s) { s.makeCircle(1, 1); }, 5, 8, 4, false, 3, {std::cos(pi / 2), 1, 0}},
        {"sphere 1", [](zv_Solid& s) { s.makeSphere(1, 1); }, 6, 12, 8, true, 6, {0, -1, 0}},
        {"sphere 2",
         [](zv_Solid& s) { s.makeSphere(2, 3); },
         26,
         56,
         32,
         true,
         2,
         {3 * std::sin(pi / 4), 3 * std::cos(pi / 4), 0}},
        {"cone", [](zv_Solid& s) { s.makeCone(4, 1, 2); }, 6, 12, 8, true, 2, {0, 0, -2}},
        {"prism", [](zv_Solid& s) { s.makePrism(3, 1, 1, 1); }, 8, 18, 12, true, 5, {0, 0, -1}},
        {"frustum", [](zv_Solid& s) { s.makePrism(5, 0.5, 2, 3); }, 12, 30, 20, true, 8, {0.5, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid s;
        // The history is on during each build, yet undoOperation returns false afterwards, so the
        // builders record no steps.
        s.setHistoryMode(true);
        c.make(s);
        EXPECT_EQ(s.getVNum(), c.v);
        EXPECT_EQ(s.getENum(), c.e);
        EXPECT_EQ(s.getLNum(), c.l);
        EXPECT_EQ(euler(s), c.closed ? 2 : 1);
        EXPECT_TRUE(s.checkTopology());
        expectConsistent(s);
        ZV_EXPECT_VEC_NEAR(pos(s, c.keyID), c.key, 1e-15);
        EXPECT_FALSE(s.undoOperation()) << "a build records nothing";
        // Closed solids must have outward normals and no half without a loop; for the open circle
        // every loop's normal must be +z.
        if (c.closed) {
            expectOutward(s);
            int loopless = 0;
            for (zv_Half* h = s.getNextHalf(nullptr); h; h = s.getNextHalf(h))
                loopless += h->getParentLoop() ? 0 : 1;
            EXPECT_EQ(loopless, 0);
        } else {
            for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
                ZV_EXPECT_VEC_NEAR(*l->getNormal(), 0, 0, 1, 1e-12);
        }
    }
    // Sphere of div 2: 8 + 8 triangles at the caps and 16 quadrangles.
    zv_Solid s;
    s.makeSphere(2, 1);
    int tris = 0, quads = 0;
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
        (s.getLoopVertexNum(l) == 3 ? tris : quads)++;
    EXPECT_EQ(tris, 16);
    EXPECT_EQ(quads, 16);
}

TEST(SolidPrimitives, BlockResizes)
{
    zv_Solid s;
    s.makeBlock(2, 4, 6);
    // The 2x4x6 block has vertex 1 at (1,2,3) and vertex 8 opposite it, so setBlockSize(4,4,4)
    // puts them at (2,2,2) and (-2,-2,-2).
    s.setBlockSize(4, 4, 4);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 2, 2, 2, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(s, 8), -2, -2, -2, 1e-12);
    // The second argument picks an axis counting from 0: axis 1 set to 10 moves vertex 1's y to 5,
    // while with 3 the block stays as it was.
    s.setBlockSize(10, 1);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 2, 5, 2, 1e-12);
    s.setBlockSize(10, 3);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 2, 5, 2, 1e-12);
    // Scales follow the same axis numbers: z doubles to 4, then (0.5,1,2) gives (1,5,8), and one
    // factor alone doubles every axis.
    s.setBlockScale(2, 2);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 2, 5, 4, 1e-12);
    s.setBlockScale(0.5, 1, 2);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 1, 5, 8, 1e-12);
    s.setBlockScale(2);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 2, 10, 16, 1e-12);

    // Resizes are recorded while the history is on.
    s.setHistoryMode(true);
    // While the history is on, scaling by 3 is recorded, and one undo returns vertex 1 to
    // (2,10,16).
    s.setBlockScale(3);
    s.setHistoryMark();
    ASSERT_TRUE(s.undoOperation());
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 2, 10, 16, 1e-12);

    // Only a block of 8 vertices and 6 loops is resized.
    zv_Solid other;
    // A cone of 5 divisions has 7 vertices, so neither resize touches it.
    other.makeCone(5, 1, 1);
    ASSERT_EQ(other.getVNum(), 7);
    const zv_Vector before = pos(other, 3);
    other.setBlockSize(4, 4, 4);
    other.setBlockScale(2);
    ZV_EXPECT_VEC_NEAR(pos(other, 3), before, 0);
}

TEST(SolidPrimitives, ZeroReferenceSizesAreRefused)
{
    struct Case
    {
        const char* name;
        void (*make)(zv_Solid&);
        void (*resize)(zv_Solid&);
        const char* method;
    };
    const Case cases[] = {
        {"flat block", [](zv_Solid& s) { s.makeBlock(2, 0, 2); },
         [](zv_Solid& s) { s.setBlockSize(1, 1, 1); }, "setBlockSize"},
        {"flat block on its axis", [](zv_Solid& s) { s.makeBlock(0, 2, 2); },
         [](zv_Solid& s) { s.setBlockSize(3, 0); }, "setBlockSize"},
        {"circle of radius 0", [](zv_Solid& s) { s.makeCircle(2, 0); },
         [](zv_Solid& s) { s.setCircleRadius(2); }, "setCircleRadius"},
        {"sphere of radius 0", [](zv_Solid& s) { s.makeSphere(2, 0); },
         [](zv_Solid& s) { s.setSphereRadius(2); }, "setSphereRadius"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid s;
        c.make(s);
        std::vector<zv_Vector> before;
        for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v))
            before.push_back(v->getPosition());
        // Each resize of a zero-size shape prints one Reference Size Error report from zv_Modify
        // naming the method, and every vertex stays put, compared in ID order.
        const std::string out = captureReports([&] { c.resize(s); });
        EXPECT_EQ(out, reportText("zv_Modify", c.method, 1, "Reference Size Error."));
        size_t i = 0;
        for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v))
            ZV_EXPECT_VEC_NEAR(v->getPosition(), before[i++], 0);
    }
    // Other axes of a flat block still resize.
    zv_Solid s;
    s.makeBlock(0, 2, 2);
    // The block is flat only in x, so resizing y to 4 moves vertex 1 from (0,1,1) to (0,2,1).
    s.setBlockSize(4, 1);
    ZV_EXPECT_VEC_NEAR(pos(s, 1), 0, 2, 1, 1e-12);
}

TEST(SolidPrimitives, RadiusHeightAndScaleChanges)
{
    zv_Solid c;
    // Vertex 1 is the centre at the origin and the ring of radius 2 starts at vertex 2 on +x; a
    // radius of 3 and then a scale of 2 put vertex 2 at x 3 and then 6.
    c.makeCircle(2, 2);
    c.setCircleRadius(3);
    ZV_EXPECT_VEC_NEAR(pos(c, 2), 3, 0, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(c, 4), 0, 3, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(c, 1), 0, 0, 0, 0);
    c.setCircleScale(2);
    ZV_EXPECT_VEC_NEAR(pos(c, 2), 6, 0, 0, 1e-12);

    zv_Solid sp;
    sp.makeSphere(2, 2);
    // Vertex 1 is the top pole and vertex 26 the bottom, so a radius of 4 puts them at y ±4 and a
    // scale of 0.5 halves that to 2.
    sp.setSphereRadius(4);
    ZV_EXPECT_VEC_NEAR(pos(sp, 1), 0, 4, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(sp, 26), 0, -4, 0, 1e-12);
    sp.setSphereScale(0.5);
    ZV_EXPECT_VEC_NEAR(pos(sp, 1), 0, 2, 0, 1e-12);

    zv_Solid pr;
    // Vertex 1 is the centre at z 0 with the ring of radius 2 from vertex 2, and vertex 6 is the
    // centre at z -3 with the ring of radius 1 from vertex 7; each setter changes one ring or the
    // height.
    pr.makePrism(4, 1, 2, 3);
    pr.setPrismTopRadius(5);
    ZV_EXPECT_VEC_NEAR(pos(pr, 7), 5, 0, -3, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(pr, 8), 0, 5, -3, 1e-12);
    pr.setPrismBottomRadius(6);
    ZV_EXPECT_VEC_NEAR(pos(pr, 2), 6, 0, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(pr, 3), 0, 6, 0, 1e-12);
    pr.setPrismHeight(7);
    ZV_EXPECT_VEC_NEAR(pos(pr, 6), 0, 0, -7, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(pr, 7), 5, 0, -7, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(pr, 1), 0, 0, 0, 0);
    expectOutward(pr);

    zv_Solid co;
    // Vertex 2 is the apex at z -2 and the ring of radius 1 starts at vertex 3, so setConeHeight
    // moves only the apex, to -5.
    co.makeCone(4, 1, 2);
    co.setConeRadius(3);
    ZV_EXPECT_VEC_NEAR(pos(co, 3), 3, 0, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(co, 4), 0, 3, 0, 1e-12);
    co.setConeHeight(5);
    ZV_EXPECT_VEC_NEAR(pos(co, 2), 0, 0, -5, 0);
    expectOutward(co);
}

TEST(SolidPrimitives, RedivideKeepsTheSize)
{
    zv_Solid c;
    c.makeCircle(2, 1.5);
    // The centre is raised to z 1 first; asking again for the division the circle already has
    // keeps it there, while division 3 rebuilds at radius 1.5 with 12 loops.
    c.moveVPosition(0, zv_Vector(0, 0, 1), 0);
    c.setCircleDivide(2);
    ZV_EXPECT_VEC_NEAR(pos(c, 1), 0, 0, 1, 0) << "same division: nothing rebuilt";
    c.setCircleDivide(3);
    EXPECT_EQ(c.getLNum(), 12);
    ZV_EXPECT_VEC_NEAR(pos(c, 2), 1.5, 0, 0, 1e-12);

    zv_Solid sp;
    sp.makeSphere(1, 2);
    // Division 2 gives the 26 vertices of the sphere 2 case and keeps radius 2 at the pole.
    sp.setSphereDivide(2);
    EXPECT_EQ(sp.getVNum(), 26);
    ZV_EXPECT_VEC_NEAR(pos(sp, 1), 0, 2, 0, 1e-12);

    zv_Solid pr;
    pr.makePrism(3, 1, 2, 3);
    // Five divisions give 2 centres plus 2 rings of 5, 12 vertices, keeping the bottom radius 2,
    // the top radius 1 and the height 3.
    pr.setPrismDivide(5);
    EXPECT_EQ(pr.getVNum(), 12);
    ZV_EXPECT_VEC_NEAR(pos(pr, 2), 2, 0, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(pos(pr, 8), 1, 0, -3, 1e-12);
    zv_Solid small;
    small.makeCone(3, 1, 1);
    // A cone of 3 divisions has only 5 vertices, so setPrismDivide leaves it unchanged.
    small.setPrismDivide(6);
    EXPECT_EQ(small.getVNum(), 5) << "fewer than 8 vertices: no prism";

    zv_Solid co;
    co.makeCone(4, 1, 2);
    // Six divisions give a ring of 6 plus the apex and the centre, 8 vertices, with the apex kept
    // at z -2 and the ring at radius 1.
    co.setConeDivide(6);
    EXPECT_EQ(co.getVNum(), 8);
    ZV_EXPECT_VEC_NEAR(pos(co, 2), 0, 0, -2, 0);
    ZV_EXPECT_VEC_NEAR(pos(co, 3), 1, 0, 0, 1e-12);
    EXPECT_TRUE(co.checkTopology());
}

} // namespace
