// The Euler operators of half-edge solids.

#include "zv_operation.h"

#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

using zv_test::captureReports;
using zv_test::expectConsistent;
using zv_test::reportText;
using zv_test::sameStore;
using zv_test::TestSolid;

namespace {

std::string opReport(const std::string& method, int code, const std::string& message)
{
    return reportText("zv_Operation", method, code, message);
}

// The normal of a polygon by Newell's method, worked out apart from the code under test.
zv_Vector newellNormal(const std::vector<zv_Vertex*>& ring)
{
    zv_Vector n;
    for (size_t i = 0; i < ring.size(); ++i) {
        zv_Vector a = ring[i]->getPosition(), b = ring[(i + 1) % ring.size()]->getPosition();
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    n.normalize();
    return n;
}

struct Step
{
    char kind; // 'c' connect, 'f' fill
    int a, b;
};

struct SolidCase
{
    const char* name;
    std::vector<zv_Vector> positions;
    std::vector<Step> script;
    int edges, loops;
    bool closed;
};

const SolidCase solids[] = {
    {"triangle",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
     {{'c', 1, 2}, {'c', 2, 3}, {'c', 3, 1}, {'f', 1, 2}},
     3,
     1,
     false},
    {"square",
     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
     {{'c', 1, 2}, {'c', 2, 3}, {'c', 3, 4}, {'c', 4, 1}, {'f', 1, 2}},
     4,
     1,
     false},
    {"tetrahedron",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
     {{'c', 1, 2},
      {'c', 2, 3},
      {'c', 3, 1},
      {'f', 1, 3},
      {'c', 1, 4},
      {'c', 4, 2},
      {'f', 1, 2},
      {'c', 4, 3},
      {'f', 1, 4},
      {'f', 4, 2}},
     6,
     4,
     true},
    {"octahedron",
     {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
     {{'c', 1, 2}, {'c', 2, 5}, {'c', 5, 1}, {'f', 1, 2}, {'c', 2, 3}, {'c', 3, 5}, {'f', 2, 3},
      {'c', 3, 4}, {'c', 4, 5}, {'f', 3, 4}, {'c', 4, 1}, {'f', 4, 1}, {'c', 1, 6}, {'c', 6, 2},
      {'f', 2, 1}, {'c', 6, 3}, {'f', 3, 2}, {'c', 6, 4}, {'f', 4, 3}, {'f', 1, 4}},
     12,
     8,
     true},
};

void build(TestSolid& s, const SolidCase& c)
{
    s.addVertices(c.positions);
    for (const Step& st : c.script) {
        if (st.kind == 'c')
            s.connect(st.a, st.b);
        else
            s.fill(st.a, st.b);
    }
}

// Square 1-2-3-4 with a loop on its ring 1 -> 2 -> 3 -> 4 that also runs out
// to vertex 5 and back (a slit, both halves of the edge 1-5), made by hand as
// a damaged file may give it; the operators make no such loop.
zv_Loop* slitSquare(TestSolid& t)
{
    t.addVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}});
    for (int i = 1; i <= 4; ++i)
        t.connect(i, i % 4 + 1);
    zv_Half* in = t.half(1, 2);
    t.makeEdge(t.V(1), t.V(5), in->getPrevHalf(), in);
    zv_Loop* l = t.newLoop();
    zv_Half* h = in;
    do {
        h->setParentLoop(l);
        h = h->getNextHalf();
    } while (h != in);
    l->setOneHalf(in);
    return l;
}

zv_Vector centroid(const std::vector<zv_Vertex*>& vs)
{
    zv_Vector c;
    for (zv_Vertex* v : vs)
        c += v->getPosition();
    return c / static_cast<double>(vs.size());
}

} // namespace

TEST(SolidOperators, SmallSolidsPassEveryCheck)
{
    for (const SolidCase& c : solids) {
        SCOPED_TRACE(c.name);
        TestSolid s;
        std::string out = captureReports([&] { build(s, c); });
        EXPECT_EQ(out, "");
        expectConsistent(s);
        const int vNum = static_cast<int>(c.positions.size());
        EXPECT_EQ(s.getVNum(), vNum);
        EXPECT_EQ(s.getENum(), c.edges);
        EXPECT_EQ(s.getHNum(), 2 * c.edges);
        EXPECT_EQ(s.getLNum(), c.loops);
        if (c.closed) {
            EXPECT_EQ(vNum - c.edges + c.loops, 2);
        }

        // Edge status: every edge of a closed solid has loops on both sides;
        // a single polygon has its loop on one side.
        for (zv_Edge* e = s.getNextEdge(nullptr); e; e = s.getNextEdge(e))
            EXPECT_EQ(s.getEdgeStatus(e), c.closed ? 3 : 2);

        // Neighbours: about every vertex as many vertices as edges, each loop
        // meets one loop across each of its edges (none for a single polygon).
        std::vector<zv_Vector> all;
        for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v)) {
            std::vector<zv_Vertex*> nb = s.getVertexNeighbours(v);
            EXPECT_EQ(static_cast<int>(nb.size()), s.getVertexEdgeNum(v));
            for (zv_Vertex* w : nb)
                EXPECT_EQ(s.getEdgesBetween(v, w).size(), 1u);
            all.push_back(v->getPosition());
        }
        for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l)) {
            std::vector<zv_Vertex*> ring = s.getLoopVertices(l);
            EXPECT_EQ(s.getLoopNeighbours(l).size(), c.closed ? ring.size() : 0u);

            // Loop normals agree with Newell's and face outward.
            zv_Vector* n = l->getNormal();
            ASSERT_NE(n, nullptr);
            ZV_EXPECT_VEC_NEAR(*n, newellNormal(ring), 1e-12);
            if (c.closed) {
                zv_Vector mid;
                for (const zv_Vector& p : all)
                    mid += p;
                mid /= static_cast<double>(all.size());
                EXPECT_GT(*n * (centroid(ring) - mid), 0);
            }
            ASSERT_TRUE(l->isTesselated());
            EXPECT_EQ(l->getTesselateIndex().size(), 3 * (ring.size() - 2));
        }
        // Vertex normals of a closed solid point away from its middle.
        if (c.closed) {
            zv_Vector mid;
            for (const zv_Vector& p : all)
                mid += p;
            mid /= static_cast<double>(all.size());
            for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v)) {
                zv_Vector* n = v->getNormal();
                ASSERT_NE(n, nullptr);
                EXPECT_NEAR(n->dist(), 1.0, 1e-12);
                EXPECT_GT(*n * (v->getPosition() - mid), 0);
            }
        }
    }
    // The octahedron's apex normal is the mean of its four faces.
    TestSolid oct;
    build(oct, solids[3]);
    ZV_EXPECT_VEC_NEAR(*oct.V(5)->getNormal(), 0, 0, 1, 1e-12);
}

TEST(SolidOperators, SplitAndJoinRoundTripsGiveTheSolidBack)
{
    for (const SolidCase& c : solids) {
        SCOPED_TRACE(c.name);
        TestSolid s;
        build(s, c);
        zv_DataBase start;
        start.copy(s.db());

        // A vertex on every edge, then removed again where both sides have loops.
        std::vector<zv_Edge*> edges;
        for (zv_Edge* e = s.getNextEdge(nullptr); e; e = s.getNextEdge(e))
            edges.push_back(e);
        for (zv_Edge* e : edges) {
            zv_Vertex* a = s.getEdgeRightVertex(e);
            zv_Vertex* b = s.getEdgeLeftVertex(e);
            zv_Vertex* v = s.separateEdge(e);
            ASSERT_NE(v, nullptr);
            expectConsistent(s);
            ZV_EXPECT_VEC_NEAR(v->getPosition(), (a->getPosition() + b->getPosition()) / 2.0, 1e-15);
            EXPECT_EQ(s.getVertexEdgeNum(v), 2);
            if (s.getEdgeStatus(e) == 3) {
                EXPECT_TRUE(s.uniteEdge(v));
                expectConsistent(s);
                EXPECT_TRUE(sameStore(s.db(), start));
            } else {
                // A side without a loop: the vertex stays.
                EXPECT_EQ(captureReports([&] { EXPECT_FALSE(s.uniteEdge(v)); }),
                          opReport("uniteEdge", 2, "Polygon Size Error."));
            }
        }
        if (!c.closed)
            continue;

        // Every loop split by a new edge and joined again; the right loop survives.
        for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l)) {
            zv_Half* h1 = l->getOneHalf();
            zv_Half* h2 = h1->getPrevHalf();
            const int n = s.getLoopVertexNum(l);
            zv_Edge* e = s.separateLoop(h1, h2);
            ASSERT_NE(e, nullptr);
            expectConsistent(s);
            EXPECT_EQ(s.getEdgeRightLoop(e), l);
            EXPECT_EQ(s.getLoopVertexNum(l) + s.getLoopVertexNum(s.getEdgeLeftLoop(e)), n + 2);
            EXPECT_TRUE(s.uniteLoop(e, h1));
            expectConsistent(s);
            EXPECT_EQ(s.getLoopVertexNum(l), n);
            EXPECT_TRUE(sameStore(s.db(), start));
        }

        // Reversing twice gives the first links back; once flips every normal.
        std::map<int, zv_Vector> normals;
        for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
            normals[l->getID()] = *l->getNormal();
        s.reverseLoops();
        expectConsistent(s);
        for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
            ZV_EXPECT_VEC_NEAR(*l->getNormal(), -normals[l->getID()], 1e-12);
        EXPECT_FALSE(sameStore(s.db(), start));
        s.reverseLoops();
        EXPECT_TRUE(sameStore(s.db(), start));
    }
}

TEST(SolidOperators, LoneEdgeAndChains)
{
    TestSolid s;
    s.addVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    zv_Edge* e = s.makeEdge(s.V(1), s.V(2));
    ASSERT_NE(e, nullptr);
    zv_Half* hL = e->getLeftHalf();
    zv_Half* hR = e->getRightHalf();
    EXPECT_EQ(hL->getVertex(), s.V(1));
    EXPECT_EQ(hL->getNextHalf(), hR);
    EXPECT_EQ(hL->getPrevHalf(), hR);
    EXPECT_EQ(hR->getNextHalf(), hL);
    EXPECT_EQ(hL->getParentLoop(), nullptr);
    EXPECT_EQ(s.getEdgeStatus(e), 1);
    expectConsistent(s);

    // A chain 1-2-3 through MakeEdge2, sides swapped.
    zv_Edge* e2 = s.MakeEdge2(s.V(2), s.V(3), hL, hR, false, true);
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e2->getLeftHalf()->getVertex(), s.V(3)); // swapped: the half from 3 is left
    EXPECT_EQ(s.V(2)->getOneHalf(), e2->getRightHalf());
    expectConsistent(s);
    EXPECT_EQ(s.getVertexEdgeNum(s.V(2)), 2);
    EXPECT_EQ(s.getVertexEdges(s.V(2)).front(), e2); // its one half's edge first

    // Deleting the end edge (the dangling form), then the lone one.
    EXPECT_TRUE(s.deleteEdge(e2));
    EXPECT_EQ(s.V(3)->getOneHalf(), nullptr);
    expectConsistent(s);
    EXPECT_TRUE(s.deleteEdge(e));
    EXPECT_EQ(s.V(1)->getOneHalf(), nullptr);
    EXPECT_EQ(s.V(2)->getOneHalf(), nullptr);
    EXPECT_EQ(s.getENum(), 0);
    EXPECT_EQ(s.getHNum(), 0);
    EXPECT_TRUE(s.checkEdgeCache());
    EXPECT_TRUE(s.getEdgeCache().empty());

    // A vertex on a lone edge: the ring hA, p, q, hB stays closed.
    e = s.makeEdge(s.V(1), s.V(2));
    zv_Vector at(0.25, 0, 0);
    zv_Vertex* v = s.separateEdge(e, true, true, false, false, &at);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->getPosition() == at);
    expectConsistent(s);
    EXPECT_EQ(s.getVertexEdgeNum(v), 2);
    EXPECT_EQ(s.getVertexEdgeNum(s.V(1)), 1);
    EXPECT_EQ(s.getVertexEdgeNum(s.V(2)), 1);

    // Deleting the middle edge of a chain of three (both ends keep edges).
    TestSolid c;
    c.addVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    c.connect(1, 2);
    c.connect(2, 3);
    c.connect(3, 4);
    zv_Edge* mid = c.getEdgesBetween(c.V(2), c.V(3)).front();
    EXPECT_TRUE(c.deleteEdge(mid));
    expectConsistent(c);
    EXPECT_EQ(c.getVertexEdgeNum(c.V(2)), 1);
    EXPECT_EQ(c.getVertexEdgeNum(c.V(3)), 1);
}

TEST(SolidOperators, SquareSplitsIntoTrianglesOrASquareAndADigon)
{
    TestSolid s;
    build(s, solids[1]);
    zv_Loop* l = s.getLData(1);
    zv_Half* h1 = s.half(1, 2);
    // h2 the previous half of h1: two triangles.
    zv_Edge* e = s.separateLoop(h1, s.half(4, 1));
    ASSERT_NE(e, nullptr);
    expectConsistent(s);
    EXPECT_EQ(s.getLNum(), 2);
    EXPECT_EQ(s.getLoopVertexNum(l), 3);
    EXPECT_EQ(s.getLoopVertexNum(s.getEdgeLeftLoop(e)), 3);
    EXPECT_EQ(s.getLoopNeighbours(l), std::vector<zv_Loop*>{s.getEdgeLeftLoop(e)});
    EXPECT_TRUE(s.uniteLoop(e));
    expectConsistent(s);
    EXPECT_EQ(s.getLNum(), 1);
    EXPECT_EQ(s.getNextLoop(nullptr), l); // the right half's loop survives
    EXPECT_EQ(s.getLoopVertexNum(l), 4);

    // h2 the half after h1's next: the new loop takes four halves, the old one two.
    e = s.separateLoop(h1, s.half(3, 4));
    ASSERT_NE(e, nullptr);
    expectConsistent(s);
    EXPECT_EQ(s.getLoopVertexNum(s.getEdgeLeftLoop(e)), 4);
    EXPECT_EQ(s.getLoopVertexNum(l), 2);
}

TEST(SolidOperators, DeletedLoopComesBackOnItsRing)
{
    TestSolid s;
    build(s, solids[2]);
    zv_Loop* l = s.getLData(2);
    zv_Half* one = l->getOneHalf();
    std::vector<int> ring = zv_test::ringIDs(s, l);
    EXPECT_TRUE(s.deleteLoop(l));
    EXPECT_EQ(s.getLNum(), 3);
    EXPECT_EQ(one->getParentLoop(), nullptr);
    EXPECT_EQ(s.getEdgeStatus(one->getParentEdge()), 2);
    EXPECT_TRUE(s.checkAll());
    zv_Loop* back = s.makeLoop(one);
    EXPECT_EQ(back, l); // the most recently erased ID, in its record
    EXPECT_EQ(back->getID(), 2);
    EXPECT_EQ(zv_test::ringIDs(s, back), ring);
    expectConsistent(s);
}

TEST(SolidOperators, RefusedArgumentsChangeNothing)
{
    TestSolid s;
    build(s, solids[2]); // tetrahedron: vertices 1-4, four loops
    s.addVertices({{5, 5, 5}, {6, 6, 6}});
    s.addVertices({{7, 0, 0}, {8, 0, 0}});
    zv_Edge* lone = s.makeEdge(s.V(7), s.V(8));
    zv_Edge* closedEdge = s.getEdgesBetween(s.V(1), s.V(2)).front();
    zv_Half* h12 = s.half(1, 2);
    zv_Half* h24 = s.half(2, 4);
    zv_Loop* lA = h12->getParentLoop();
    s.setHistoryMode(true);

    struct Case
    {
        const char* name;
        std::function<bool()> call;
        std::string report;
    } cases[] = {
        {"delete a vertex with edges", [&] { return s.DeleteVertex(s.V(1)); },
         opReport("DeleteVertex", 1, "Vertex Connection Error.")},
        {"MakeEdge1 from a connected vertex", [&] { return s.MakeEdge1(s.V(1), s.V(5)) != nullptr; },
         opReport("MakeEdge1", 1, "Vertex Topology Error.")},
        {"MakeEdge2 to a connected vertex",
         [&] { return s.MakeEdge2(s.V(7), s.V(1), lone->getRightHalf(), lone->getLeftHalf(), true, false); },
         opReport("MakeEdge2", 1, "Vertex Topology Error.")},
        {"MakeEdge2 without halves",
         [&] { return s.MakeEdge2(s.V(7), s.V(5), nullptr, nullptr, true, false); },
         opReport("MakeEdge2", 2, "Half Edge Null Pointer Error.")},
        {"MakeEdge2 with halves that do not follow each other",
         [&] { return s.MakeEdge2(s.V(7), s.V(5), lone->getLeftHalf(), lone->getLeftHalf(), true, false); },
         opReport("MakeEdge2", 3, "Half Edge Topology Error.")},
        {"MakeEdge2 into a loop",
         [&] { return s.MakeEdge2(s.V(2), s.V(5), h12, h12->getNextHalf(), true, false); },
         opReport("MakeEdge2", 4, "Half Edge Has Loop Error.")},
        {"MakeEdge3 to an isolated vertex",
         [&] { return s.MakeEdge3(s.V(7), s.V(5), nullptr, nullptr, nullptr, nullptr, false, false); },
         opReport("MakeEdge3", 1, "Vertex Topology Error.")},
        {"MakeEdge3 without halves",
         [&] { return s.MakeEdge3(s.V(7), s.V(1), nullptr, nullptr, nullptr, nullptr, false, false); },
         opReport("MakeEdge3", 2, "Half Edge Null Pointer Error.")},
        {"MakeEdge3 with a pair that does not follow each other",
         [&] {
             zv_Half* r = lone->getRightHalf();
             return s.MakeEdge3(s.V(7), s.V(2), r, r->getNextHalf(), h12, s.half(2, 3), false, false);
         },
         opReport("MakeEdge3", 3, "Half Edge Topology Error.")},
        {"MakeEdge3 into a loop",
         [&] {
             zv_Half* r = lone->getRightHalf();
             return s.MakeEdge3(s.V(7), s.V(2), r, r->getNextHalf(), h12, h24, false, false);
         },
         opReport("MakeEdge3", 4, "Half Edge Has Loop Error.")},
        {"delete an edge between loops", [&] { return s.deleteEdge(closedEdge); },
         opReport("deleteEdge", 1, "No UndefEdge Error.")},
        {"delete a null edge", [&] { return s.deleteEdge(nullptr); },
         opReport("deleteEdge", 1, "No UndefEdge Error.")},
        {"loop on a half that has one", [&] { return s.makeLoop(h12) != nullptr; },
         opReport("SetLoop", 1, "Loop Definition Error.")},
        {"split across two loops", [&] { return s.separateLoop(h12, s.half(2, 1)) != nullptr; },
         opReport("separateLoop", 1, "Illegal Loop Error.")},
        {"split at consecutive halves", [&] { return s.separateLoop(h12, h12->getNextHalf()) != nullptr; },
         opReport("separateLoop", 2, "Illegal Connection Error.")},
        {"join over a lone edge", [&] { return s.uniteLoop(lone); },
         opReport("uniteLoop", 1, "No BothDefEdge Error.")},
        {"remove a vertex of three edges", [&] { return s.uniteEdge(s.V(1)); },
         opReport("uniteEdge", 1, "Connect Edge Number Error.")},
        {"remove an isolated vertex", [&] { return s.uniteEdge(s.V(5)); },
         opReport("uniteEdge", 1, "Connect Edge Number Error.")},
    };
    for (Case& c : cases) {
        zv_DataBase before;
        before.copy(s.db());
        std::string history = captureReports([&] { s.printHistorySize(); });
        bool result = true;
        std::string out = captureReports([&] { result = c.call(); });
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(out, c.report) << c.name;
        EXPECT_TRUE(sameStore(s.db(), before)) << c.name;
        EXPECT_EQ(captureReports([&] { s.printHistorySize(); }), history) << c.name;
        EXPECT_EQ(lA, h12->getParentLoop());
    }
    // Nothing recorded at all.
    EXPECT_FALSE(s.undoOperation());
}

TEST(SolidOperators, JoinOrSplitThatCouldNotTakeALoopIsRefusedWhole)
{
    // Two squares on the two sides of one ring: joining them over one edge
    // would leave both halves of the other three edges on one loop.
    TestSolid s;
    build(s, solids[1]);
    s.fill(1, 4);
    expectConsistent(s);
    zv_DataBase before;
    before.copy(s.db());
    zv_Edge* e = s.getEdgesBetween(s.V(1), s.V(2)).front();
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(s.uniteLoop(e)); }),
              opReport("uniteLoop", 4, "Set Loop Error."));
    EXPECT_TRUE(sameStore(s.db(), before));
    expectConsistent(s);

    // A loop whose ring holds a slit (both halves of the edge 1-5), as a
    // damaged file may give; splitting off the part with the slit is refused.
    TestSolid t;
    zv_Loop* l = slitSquare(t);
    zv_Half* in = t.half(1, 2);
    ASSERT_EQ(t.getLoopVertexNum(l), 6);
    zv_DataBase tBefore;
    tBefore.copy(t.db());
    // The new ring runs from the new edge through h2 to h1: from 4->1 over
    // the slit to 1->2 it holds the slit and is refused; from 1->2 to 2->3 it
    // does not, and the slit stays on the old loop.
    zv_Half* h23 = t.half(2, 3);
    zv_Half* h41 = t.half(4, 1);
    EXPECT_EQ(captureReports([&] { EXPECT_EQ(t.separateLoop(in, h41), nullptr); }),
              opReport("separateLoop", 3, "Set Loop Error."));
    EXPECT_TRUE(sameStore(t.db(), tBefore));
    zv_Edge* cut = nullptr;
    EXPECT_EQ(captureReports([&] { cut = t.separateLoop(h23, in); }), "");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(t.getLoopVertexNum(t.getEdgeLeftLoop(cut)), 3);
    EXPECT_EQ(t.getLoopVertexNum(l), 5);
    EXPECT_TRUE(t.checkAll());
}

TEST(SolidOperators, DeleteLoopWithAStrayHalfIsRefusedWhole)
{
    TestSolid s;
    build(s, solids[2]);
    zv_Loop* l = s.getLData(1);
    zv_Loop* other = s.getLData(2);
    std::vector<zv_Half*> ring = s.getLoopHalves(l);
    ring[2]->setParentLoop(other);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(s.deleteLoop(l)); }),
              opReport("deleteLoop", 1, "Parent Loop Error."));
    EXPECT_EQ(ring[1]->getParentLoop(), l); // halves before the stray one keep their loop
    EXPECT_EQ(ring[0]->getParentLoop(), l);
    EXPECT_TRUE(s.existLoop(l));
    ring[2]->setParentLoop(l);
    ring[0]->setParentLoop(other);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(s.deleteLoop(l)); }),
              opReport("deleteLoop", 2, "Parent Loop Error."));
    EXPECT_EQ(ring[1]->getParentLoop(), l);
}

TEST(SolidOperators, BrokenRingsStopSetLoopAndTheQueries)
{
    TestSolid s;
    s.addVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    for (int i = 1; i <= 4; ++i)
        s.connect(i, i % 4 + 1);
    zv_Half* h12 = s.half(1, 2);
    zv_Half* h23 = s.half(2, 3);
    zv_Half* h34 = s.half(3, 4);
    // The ring 1-2-3-4 runs into 2-3-4-2 and never comes back to 1->2.
    h34->getNextHalf()->setPrevHalf(nullptr);
    h34->setNextHalf(h23);
    const int loops = s.getLNum();
    std::string out = captureReports([&] { EXPECT_EQ(s.makeLoop(h12), nullptr); });
    EXPECT_EQ(out, opReport("SetLoop", 3, "Half Edge Connection Error."));
    EXPECT_EQ(s.getLNum(), loops);
    EXPECT_EQ(h23->getParentLoop(), nullptr); // changes taken back

    // A loop on that ring, made by hand: the walks end.
    zv_Loop* l = s.newLoop();
    l->setOneHalf(h12);
    for (zv_Half* h : {h12, h23, h34})
        h->setParentLoop(l);
    EXPECT_LE(s.getLoopVertexNum(l), 8);
    EXPECT_LE(s.getLoopVertices(l).size(), 8u);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(s.deleteLoop(l)); }),
              opReport("deleteLoop", 1, "Parent Loop Error."));
    std::string normalOut = captureReports([&] { EXPECT_EQ(l->getNormal(), nullptr); });
    EXPECT_EQ(normalOut, reportText("zv_Loop", "getNormal", 1, "Normal Vector Error."));
    EXPECT_FALSE(l->isTesselated());
    EXPECT_EQ(s.V(2)->getNormal(), nullptr);

    // A null next half.
    h23->setNextHalf(nullptr);
    EXPECT_EQ(s.getLoopVertexNum(l), 2);
    EXPECT_LE(s.getVertexEdgeNum(s.V(3)), 2);
    l->resetCache();
    EXPECT_EQ(captureReports([&] { EXPECT_EQ(l->getNormal(), nullptr); }),
              reportText("zv_Loop", "getNormal", 1, "Normal Vector Error."));
    EXPECT_FALSE(l->isTesselated());
}

TEST(SolidOperators, MovingAVertexResetsTheLoopsAndNormalsAboutIt)
{
    TestSolid s;
    build(s, solids[2]);
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
        ASSERT_TRUE(l->isTesselated());
    for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v))
        ASSERT_NE(v->getNormal(), nullptr);
    EXPECT_FALSE(s.moveVertex(nullptr, zv_Vector()));
    EXPECT_TRUE(s.moveVertex(s.V(4), zv_Vector(0, 0, 2)));
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l)) {
        bool touches = false;
        for (zv_Vertex* v : s.getLoopVertices(l))
            touches = touches || v == s.V(4);
        EXPECT_EQ(l->isNormalValid(), !touches);
        EXPECT_EQ(l->isTesselateValid(), !touches);
    }
    for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v))
        EXPECT_FALSE(v->isNormalValid()); // every vertex shares a loop with vertex 4
}

TEST(SolidOperators, TessellationSwitchOfTheSolid)
{
    TestSolid s;
    build(s, solids[3]);
    EXPECT_FALSE(s.getTesselateMode());
    s.setTesselateMode(true);
    EXPECT_TRUE(s.getTesselateMode());
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l)) {
        EXPECT_TRUE(l->getTesselateMode());
        EXPECT_TRUE(l->isTesselateValid()); // built at once
    }
    s.setTesselateMode(false);
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
        EXPECT_FALSE(l->isTesselated());

    // A new operator layer over an existing store turns every loop's switch off.
    zv_Operation other(&s.db());
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
        EXPECT_FALSE(l->getTesselateMode());
    EXPECT_FALSE(other.getHistoryMode());
}

TEST(SolidOperators, WithoutAStoreNothingIsMade)
{
    zv_Operation op;
    zv_Vertex v(1);
    EXPECT_EQ(op.makeVertex(zv_Vector()), nullptr);
    EXPECT_FALSE(op.DeleteVertex(&v));
    EXPECT_EQ(op.makeEdge(&v, &v), nullptr);
    EXPECT_EQ(op.MakeEdge1(&v, &v), nullptr);
    EXPECT_FALSE(op.deleteEdge(nullptr));
    EXPECT_EQ(op.makeLoop(nullptr), nullptr);
    EXPECT_FALSE(op.uniteEdge(&v));
    op.reverseLoops();
    EXPECT_EQ(op.getVNum(), -1);
}

TEST(SolidOperators, RingsWithBothHalvesOfAnEdge)
{
    // A lone edge's ring takes no loop: its two halves belong to one edge.
    TestSolid s;
    s.addVertices({{0, 0, 0}, {1, 0, 0}});
    zv_Edge* e = s.makeEdge(s.V(1), s.V(2));
    EXPECT_EQ(captureReports([&] { EXPECT_EQ(s.makeLoop(e->getLeftHalf()), nullptr); }), "");
    EXPECT_EQ(s.getLNum(), 0);
    EXPECT_EQ(e->getLeftHalf()->getParentLoop(), nullptr);
    EXPECT_EQ(e->getRightHalf()->getParentLoop(), nullptr);

    // A loop with a slit to the dangling vertex 5, as a damaged file may give:
    // a vertex put on the slit and taken off again leaves the ring as it was.
    TestSolid t;
    zv_Loop* l = slitSquare(t);
    zv_Edge* slit = t.getEdgesBetween(t.V(1), t.V(5)).front();
    for (bool useLeft : {false, true}) {
        zv_DataBase before;
        before.copy(t.db());
        zv_Vertex* v = t.separateEdge(slit, useLeft);
        ASSERT_NE(v, nullptr);
        expectConsistent(t);
        EXPECT_EQ(t.getLoopVertexNum(l), 8);
        EXPECT_TRUE(t.uniteEdge(v));
        expectConsistent(t);
        EXPECT_TRUE(sameStore(t.db(), before)) << "useLeft " << useLeft;
    }
}
