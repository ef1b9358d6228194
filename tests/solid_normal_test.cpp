// Loop normals, vertex normals and the triangulation of loops.

#include "zv_operation.h"

#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using zv_test::captureReports;
using zv_test::reportText;
using zv_test::TestSolid;

namespace {

// A polygon loop through points given in the plane spanned by u and v.
zv_Loop* planarPolygon(TestSolid& s, const std::vector<std::pair<double, double>>& pts, const zv_Vector& u,
                       const zv_Vector& v)
{
    // Each point (x, y) becomes the vertex u*x + v*y. The IDs keep the list order, so polygon
    // builds the ring in that order, and its turn about u ^ v sets the normal's sign.
    std::vector<int> ids;
    for (auto p : pts) {
        ids.push_back(s.makeVertex(u * p.first + v * p.second)->getID());
    }
    return s.polygon(ids);
}

// Checks a triangulation: every corner used, every triangle turning with the
// normal, and the triangles' areas adding up to the polygon's area.
void expectTriangulation(zv_Loop* l, const zv_Vector& n, double area, size_t triangles)
{
    ASSERT_TRUE(l->isTesselated());
    const std::vector<zv_Vertex*>& vs = l->getTesselateVertex();
    const std::vector<int>& idx = l->getTesselateIndex();
    // A simple polygon of n corners is cut into n - 2 triangles of three indices each; every index
    // points into getTesselateVertex.
    ASSERT_EQ(idx.size(), 3 * triangles);
    double sum = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        zv_Vector a = vs.at(idx[t])->getPosition(), b = vs.at(idx[t + 1])->getPosition(),
                  c = vs.at(idx[t + 2])->getPosition();
        // The triple product is twice the triangle's area, signed along n. For a = (0,0,0), b =
        // (1,0,0), c = (0,1,0) and n = (0,0,1) it is 1, an area of 0.5; a triangle turning against
        // n gives a negative value.
        double twice = n * ((b - a) ^ (c - a));
        EXPECT_GT(twice, 0) << "triangle " << t / 3;
        sum += twice / 2;
    }
    // With every triangle positive, the areas can only add up to the polygon's area if the
    // triangles neither overlap nor leave gaps.
    EXPECT_NEAR(sum, area, 1e-12);
}

// The 2 x 2 square without its 1 x 1 corner beyond (1, 1), listed counterclockwise: area 3, with
// the reflex corner (1, 1) at list position 3.
const std::vector<std::pair<double, double>> lShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

} // namespace

TEST(SolidNormals, SquareNormalFollowsTheTurn)
{
    TestSolid s;
    zv_Loop* ccw = planarPolygon(s, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    // Counterclockwise in the (u, v) plane gives u ^ v = (0, 0, 1); the same square listed
    // clockwise gives the opposite.
    ZV_EXPECT_VEC_NEAR(*ccw->getNormal(), 0, 0, 1, 1e-15);
    zv_Loop* cw = planarPolygon(s, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    ZV_EXPECT_VEC_NEAR(*cw->getNormal(), 0, 0, -1, 1e-15);
    EXPECT_TRUE(ccw->isNormalValid());
}

TEST(SolidNormals, LShapedHexagonInTwoPlanes)
{
    // r3 and r2 are unit vectors with r3 * r2 = 0, so u ^ v stays a unit normal, here (1, 1, -2) /
    // sqrt(6), which lies off every axis.
    const zv_Vector r3 = zv_Vector(1, 1, 1) / std::sqrt(3.0), r2 = zv_Vector(1, -1, 0) / std::sqrt(2.0);
    struct
    {
        const char* name;
        zv_Vector u, v;
    } planes[] = {{"z = 0", zv_Vector(1, 0, 0), zv_Vector(0, 1, 0)}, {"containing (1, 1, 1)", r3, r2}};
    for (auto& p : planes) {
        SCOPED_TRACE(p.name);
        TestSolid s;
        zv_Loop* l = planarPolygon(s, lShape, p.u, p.v);
        // The convex square over the same outer corners must get the same normal, so the reflex
        // corner must not flip the L's normal.
        zv_Loop* hull = planarPolygon(s, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, p.u, p.v);
        zv_Vector n = p.u ^ p.v;
        ZV_EXPECT_VEC_NEAR(*l->getNormal(), n, 1e-12);
        ZV_EXPECT_VEC_NEAR(*hull->getNormal(), *l->getNormal(), 1e-12);
        expectTriangulation(l, n, 3.0, 4);
        // The reflex corner (list position 3) is in no triangle as an ear tip
        // cutting outside: every triangle's middle point lies in the L.
        const std::vector<zv_Vertex*>& vs = l->getTesselateVertex();
        const std::vector<int>& idx = l->getTesselateIndex();
        for (size_t t = 0; t < idx.size(); t += 3) {
            zv_Vector c =
                (vs[idx[t]]->getPosition() + vs[idx[t + 1]]->getPosition() + vs[idx[t + 2]]->getPosition()) /
                3.0;
            // Because u and v are orthonormal, the dot products give the centroid's plane
            // coordinates; the cut-out square is where x > 1 and y > 1.
            double x = c * p.u, y = c * p.v;
            EXPECT_FALSE(x > 1 && y > 1) << "triangle " << t / 3 << " lies outside the L";
        }
    }
}

TEST(SolidNormals, TriangulationOrder)
{
    TestSolid s;
    zv_Loop* tri = planarPolygon(s, {{0, 0}, {1, 0}, {0, 1}}, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    ASSERT_TRUE(tri->isTesselated());
    // getTesselateVertex holds the ring in order (IDs 1, 2, 3), so this triangle starts from the
    // last corner. The quad below becomes two triangles that both start from corner 3.
    EXPECT_EQ(tri->getTesselateIndex(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(zv_test::ringIDs(s, tri), (std::vector<int>{1, 2, 3}));
    std::vector<int> vertexIDs;
    for (zv_Vertex* v : tri->getTesselateVertex())
        vertexIDs.push_back(v->getID());
    EXPECT_EQ(vertexIDs, (std::vector<int>{1, 2, 3}));

    zv_Loop* quad =
        planarPolygon(s, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    ASSERT_TRUE(quad->isTesselated());
    EXPECT_EQ(quad->getTesselateIndex(), (std::vector<int>{3, 0, 1, 3, 1, 2}));

    // A concave polygon of many corners: a comb with five teeth.
    std::vector<std::pair<double, double>> comb = {{0, 0}, {10, 0}, {10, 3}};
    // k runs from 4 down to 0, so the top side is walked from x = 10 back toward x = 0. Each notch
    // goes down to y = 1 between x = 2k + 0.5 and x = 2k + 1.5. The 3 + 20 + 1 = 24 corners give
    // 22 triangles.
    for (int k = 4; k >= 0; --k) {
        comb.push_back({2.0 * k + 1.5, 3});
        comb.push_back({2.0 * k + 1.5, 1});
        comb.push_back({2.0 * k + 0.5, 1});
        comb.push_back({2.0 * k + 0.5, 3});
    }
    comb.push_back({0, 3});
    zv_Loop* c = planarPolygon(s, comb, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    // Area: the 10 x 3 block less five notches of 1 x 2.
    expectTriangulation(c, zv_Vector(0, 0, 1), 30 - 5 * 2, comb.size() - 2);
}

TEST(SolidNormals, CollinearLoopReportsOnceAndIsRebuiltAfterAReset)
{
    TestSolid s;
    zv_Loop* l = planarPolygon(s, {{0, 0}, {1, 0}, {0, 1}}, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    ASSERT_TRUE(l->isTesselated());
    ASSERT_EQ(l->getTesselateIndex().size(), 3u);

    // Moving the third corner onto the line of the others.
    s.moveVertex(s.V(3), zv_Vector(2, 0, 0));
    // The first request after the move reports from SetNormal and then from getNormal. The repeat
    // below returns null without a report, so the failure is remembered until the next reset.
    std::string out = captureReports([&] { EXPECT_EQ(l->getNormal(), nullptr); });
    EXPECT_EQ(out, reportText("zv_Loop", "SetNormal", 1, "Normal Undefined Error") +
                       reportText("zv_Loop", "getNormal", 1, "Normal Vector Error."));
    EXPECT_EQ(captureReports([&] { EXPECT_EQ(l->getNormal(), nullptr); }), "");
    // No triangles are left from before.
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(l->isTesselated()); }), "");
    EXPECT_TRUE(l->getTesselateIndex().empty());
    EXPECT_TRUE(l->getTesselateVertex().empty());
    EXPECT_EQ(s.V(1)->getNormal(), nullptr);

    // Moving it back: the normal and the triangles are made again.
    s.moveVertex(s.V(3), zv_Vector(0, 1, 0));
    // The move resets the remembered failure, so this request computes the normal and the
    // triangles again.
    ASSERT_NE(l->getNormal(), nullptr);
    ZV_EXPECT_VEC_NEAR(*l->getNormal(), 0, 0, 1, 1e-15);
    EXPECT_TRUE(l->isTesselated());
    EXPECT_EQ(l->getTesselateIndex().size(), 3u);
    ZV_EXPECT_VEC_NEAR(*s.V(1)->getNormal(), 0, 0, 1, 1e-15);
}

TEST(SolidNormals, NoEarReportsAndFallsBackToThePolygon)
{
    // A pentagram: its ring crosses itself and every diagonal is blocked.
    TestSolid s;
    std::vector<std::pair<double, double>> star;
    for (int k = 0; k < 5; ++k) {
        // Stepping the angle by 4*pi/5 (144 degrees) from the top visits every second corner of a
        // regular pentagon, so the ring crosses itself; k = 1 gives 234 degrees.
        double a = 3.141592653589793 / 2 + k * 4 * 3.141592653589793 / 5;
        star.push_back({std::cos(a), std::sin(a)});
    }
    zv_Loop* l = planarPolygon(s, star, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    ASSERT_NE(l->getNormal(), nullptr);
    std::string out = captureReports([&] { EXPECT_FALSE(l->isTesselated()); });
    EXPECT_EQ(out, reportText("zv_Loop", "MakeTesselateData", 1, "Tesselate Error"));
    // The failure turns the loop's tessellation switch off, which keeps the next isTesselated
    // silent. Switching it back on makes the loop try again and report again.
    EXPECT_FALSE(l->getTesselateMode());
    EXPECT_TRUE(l->getTesselateIndex().empty());
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(l->isTesselated()); }), "");
    l->setTesselateMode(true);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(l->isTesselated()); }),
              reportText("zv_Loop", "MakeTesselateData", 1, "Tesselate Error"));
}

TEST(SolidNormals, VertexNormals)
{
    // Two triangles folded along the edge 1-2: normals (0, 0, 1) and (0, 1, 0).
    TestSolid s;
    s.addVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    zv_Loop* a = s.polygon({1, 2, 3});
    s.connect(1, 4);
    s.connect(4, 2);
    zv_Loop* b = s.fill(2, 1);
    ZV_EXPECT_VEC_NEAR(*a->getNormal(), 0, 0, 1, 1e-15);
    ZV_EXPECT_VEC_NEAR(*b->getNormal(), 0, 1, 0, 1e-15);
    // Vertex 1 lies on both triangles, so its normal is the normalized sum (0, 1, 1) / sqrt(2).
    // Vertex 3 lies only on a and keeps (0, 0, 1).
    ZV_EXPECT_VEC_NEAR(*s.V(1)->getNormal(), 0, std::sqrt(0.5), std::sqrt(0.5), 1e-15);
    ZV_EXPECT_VEC_NEAR(s.V(3)->getNormalVec(), 0, 0, 1, 1e-15);
    // Status 3 means loops on both sides, as on the shared edge 1-2; status 2 means a loop on one
    // side only, as on 1-3.
    EXPECT_EQ(s.getEdgeStatus(s.getEdgesBetween(s.V(1), s.V(2)).front()), 3);
    EXPECT_EQ(s.getEdgeStatus(s.getEdgesBetween(s.V(1), s.V(3)).front()), 2);

    // An isolated vertex and the vertices of a lone edge have none.
    s.addVertices({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    s.makeEdge(s.V(6), s.V(7));
    for (int id : {5, 6}) {
        SCOPED_TRACE(id);
        zv_Vertex* v = s.V(id);
        EXPECT_EQ(v->getNormal(), nullptr);
        EXPECT_TRUE(v->isNormalFailed());
        // Without a normal, getNormalVec falls back to exactly (0, 0, 1); resetNormal then clears
        // the failed mark.
        ZV_EXPECT_VEC_NEAR(v->getNormalVec(), 0, 0, 1, 0);
        EXPECT_FALSE(v->isNormalValid());
        v->resetNormal();
        EXPECT_FALSE(v->isNormalFailed());
    }
    EXPECT_EQ(s.getEdgeStatus(s.getEdgesBetween(s.V(6), s.V(7)).front()), 1);

    // Storing a normal by hand.
    zv_Vertex* v = s.V(7);
    // A zero vector cannot be normalized, so it is refused and marks the vertex failed; (3, 0, 0)
    // is stored as the unit vector (1, 0, 0).
    EXPECT_FALSE(v->setNormal(zv_Vector()));
    EXPECT_TRUE(v->isNormalFailed());
    EXPECT_TRUE(v->setNormal(zv_Vector(3, 0, 0)));
    ZV_EXPECT_VEC_NEAR(*v->getNormal(), 1, 0, 0, 0);
}

TEST(SolidNormals, TwoHalfLoopHasNoNormal)
{
    // A square split from 2 to 3 beside its edge 2-3 leaves a loop of two halves.
    TestSolid s;
    zv_Loop* l = planarPolygon(s, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, zv_Vector(1, 0, 0), zv_Vector(0, 1, 0));
    ASSERT_NE(s.separateLoop(s.half(1, 2), s.half(3, 4)), nullptr);
    // The old loop keeps only two corners, which span no plane, so SetNormal cannot define a
    // normal.
    ASSERT_EQ(s.getLoopVertexNum(l), 2);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(l->SetNormal()); }),
              reportText("zv_Loop", "SetNormal", 1, "Normal Undefined Error"));
    // isTesselated first asks for the normal, so both normal reports come out before it returns
    // false.
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(l->isTesselated()); }),
              reportText("zv_Loop", "SetNormal", 1, "Normal Undefined Error") +
                  reportText("zv_Loop", "getNormal", 1, "Normal Vector Error."));
}
