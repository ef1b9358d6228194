// Topology queries, store access and the draw lists of half-edge solids.

#include "zv_data_access.h"

#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zv_test::captureReports;
using zv_test::TestSolid;

namespace {

// Maps each record to its ID so lists of pointers compare as plain integer vectors; a null entry
// becomes 0, so a hole in a draw list shows up as a 0 in the expected vector.
template <class T> std::vector<int> idsOf(const T& list)
{
    std::vector<int> out;
    for (auto* r : list)
        out.push_back(r ? r->getID() : 0);
    return out;
}

// Square 1-2-3-4 with loops on both sides: two loops sharing four edges.
void pillow(TestSolid& s)
{
    // Four vertices get IDs 1 to 4 in this order; the loops made below get IDs 1 and 2, which
    // NeighbourLoops and the draw-list test rely on.
    s.addVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    s.polygon({1, 2, 3, 4});
    // Fills the ring that starts with the half from vertex 1 to vertex 4, the side opposite the
    // polygon's 4 to 1 half, so every edge ends up with a loop on both sides.
    s.fill(1, 4);
}

// Empty subclass that lets a test build the store-access layer on its own, with no solid around
// it, and attach a store or leave none.
class QueryAccess : public zv_DrawCache
{
};

} // namespace

// A query object with no solid behind it: every query given null must answer null, zero or an
// empty list rather than follow the pointer.
TEST(SolidQueries, NullArgumentsGiveNothing)
{
    zv_ReferenceL3 q;
    EXPECT_EQ(q.getVertexOneHalf(nullptr), nullptr);
    EXPECT_EQ(q.getVertexOneEdge(nullptr), nullptr);
    EXPECT_EQ(q.getHalfMate(nullptr), nullptr);
    EXPECT_EQ(q.getEdgeRightVertex(nullptr), nullptr);
    EXPECT_EQ(q.getEdgeLeftLoop(nullptr), nullptr);
    EXPECT_EQ(q.getEdgeStatus(nullptr), 0);
    EXPECT_EQ(q.getLoopOneVertex(nullptr), nullptr);
    EXPECT_EQ(q.getLoopOneEdge(nullptr), nullptr);
    EXPECT_TRUE(q.getVertexHalves(nullptr).empty());
    EXPECT_EQ(q.getVertexEdgeNum(nullptr), 0);
    EXPECT_EQ(q.getLoopVertexNum(nullptr), 0);
    EXPECT_TRUE(q.getLoopVertices(nullptr).empty());
    EXPECT_EQ(q.getLoopNeighbourByHalf(nullptr, nullptr), nullptr);
    EXPECT_EQ(q.getLoopOneNeighbour(nullptr), nullptr);
    EXPECT_EQ(q.getLoopNeighbourByEdge(nullptr, nullptr), nullptr);
    EXPECT_EQ(q.getVertexOneLoop(nullptr), nullptr);
    EXPECT_TRUE(q.getEdgesBetween(nullptr, nullptr).empty());
    EXPECT_TRUE(q.getLoopNeighbours(nullptr).empty());
    EXPECT_TRUE(q.getVertexNeighbours(nullptr).empty());
}

TEST(SolidQueries, AboutAVertexAndAlongALoop)
{
    TestSolid s;
    // Vertex 5 is never used by the polygon, so it stays isolated and serves the empty cases
    // below.
    s.addVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 3, 3}});
    zv_Loop* l = s.polygon({1, 2, 3, 4});
    zv_Vertex* v1 = s.V(1);
    zv_Edge* oneEdge = s.getVertexOneEdge(v1);
    ASSERT_NE(oneEdge, nullptr);
    std::vector<zv_Edge*> edges = s.getVertexEdges(v1);
    ASSERT_EQ(edges.size(), 2u);
    // The edge list starts with the same edge the single-edge query returns, so either call can be
    // used to seed a walk around the vertex.
    EXPECT_EQ(edges.front(), oneEdge);
    EXPECT_EQ(s.getVertexEdgeNum(v1), 2);
    EXPECT_EQ(s.getVertexHalves(v1).front(), v1->getOneHalf());
    EXPECT_EQ(s.getVertexLoops(v1), std::vector<zv_Loop*>{l});
    EXPECT_EQ(s.getVertexOneLoop(v1), l);
    EXPECT_EQ(idsOf(s.getVertexNeighbours(v1)).size(), 2u);
    // The single neighbour is the start vertex of the mate of the vertex's one half, which is the
    // far end of that half's edge.
    EXPECT_EQ(s.getVertexOneNeighbour(v1), s.getHalfVertex(s.getHalfMate(v1->getOneHalf())));

    // An isolated vertex.
    EXPECT_TRUE(s.getVertexEdges(s.V(5)).empty());
    EXPECT_EQ(s.getVertexEdgeNum(s.V(5)), 0);
    EXPECT_EQ(s.getVertexOneNeighbour(s.V(5)), nullptr);

    // Along the loop from its one half (1->2).
    EXPECT_EQ(zv_test::ringIDs(s, l), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(s.getLoopVertexNum(l), 4);
    std::vector<zv_Half*> halves = s.getLoopHalves(l);
    std::vector<zv_Edge*> loopEdges = s.getLoopEdges(l);
    ASSERT_EQ(halves.size(), 4u);
    // Halves and edges come back in the same order, and each half's next link points at the
    // following entry; (i + 1) % 4 wraps the last half back to the first.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(halves[i]->getParentEdge(), loopEdges[i]);
        EXPECT_EQ(halves[(i + 1) % 4], halves[i]->getNextHalf());
    }
    EXPECT_EQ(s.getLoopOneVertex(l), v1);
    EXPECT_EQ(s.getLoopOneEdge(l), halves[0]->getParentEdge());

    // Edge ends, sides and status.
    zv_Edge* e12 = s.getEdgesBetween(s.V(1), s.V(2)).front();
    // The search ignores argument order, so 2,1 finds the same edge as 1,2.
    EXPECT_EQ(s.getEdgesBetween(s.V(2), s.V(1)).front(), e12);
    // Vertices 1 and 3 are opposite corners of the square, and vertex 5 is isolated, so neither
    // pair has an edge between them.
    EXPECT_TRUE(s.getEdgesBetween(s.V(1), s.V(3)).empty());
    EXPECT_TRUE(s.getEdgesBetween(s.V(1), s.V(5)).empty());
    EXPECT_EQ(s.getEdgeStatus(e12), 2);
    zv_Half* inner = s.half(1, 2);
    EXPECT_EQ(s.getHalfLoop(inner), l);
    // Only one polygon was built, so the mate on the outer side carries no loop.
    EXPECT_EQ(s.getHalfLoop(s.getHalfMate(inner)), nullptr);
    EXPECT_EQ(s.getHalfMate(s.getHalfMate(inner)), inner);
    EXPECT_EQ(s.getEdgeRightVertex(e12), s.getHalfVertex(s.getEdgeRightHalf(e12)));
    // Written as an equivalence so it holds whichever side of edge 1-2 the store calls left.
    EXPECT_EQ(s.getEdgeLeftLoop(e12) == l, s.getEdgeLeftHalf(e12) == inner);
}

TEST(SolidQueries, NeighbourLoops)
{
    TestSolid s;
    pillow(s);
    zv_Loop* a = s.getLData(1);
    zv_Loop* b = s.getLData(2);
    // b shares all four edges with a: listed once.
    EXPECT_EQ(s.getLoopNeighbours(a), std::vector<zv_Loop*>{b});
    EXPECT_EQ(s.getLoopNeighbours(b), std::vector<zv_Loop*>{a});
    zv_Half* h = a->getOneHalf();
    EXPECT_EQ(s.getLoopNeighbourByHalf(a, h), b);
    // h lies on loop a, so asking from b gives null rather than a.
    EXPECT_EQ(s.getLoopNeighbourByHalf(b, h), nullptr); // h does not lie on b
    EXPECT_EQ(s.getLoopNeighbourByEdge(a, h->getParentEdge()), b);
    // The edge form works from either loop, unlike the half form above.
    EXPECT_EQ(s.getLoopNeighbourByEdge(b, h->getParentEdge()), a);
    // The first neighbour lies across the one half itself.
    EXPECT_EQ(s.getLoopOneNeighbour(a), nullptr);

    // A triangle fan: the first neighbour of the middle loop past its one half.
    TestSolid f;
    f.addVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    zv_Loop* t1 = f.polygon({1, 2, 3});
    // Adds edges 3-4 and 4-1, so the new ring meets the triangle only along edge 1-3.
    f.connect(3, 4);
    f.connect(4, 1);
    zv_Loop* t2 = f.fill(3, 4); // ring 3 -> 4 -> 1, the shared edge is 1 -> 3
    EXPECT_EQ(f.getLoopOneNeighbour(t2), t1);
    EXPECT_EQ(f.getLoopNeighbours(t2), std::vector<zv_Loop*>{t1});
    // Edge 1-2 borders the first triangle only, so no loop lies across it.
    EXPECT_EQ(f.getLoopNeighbourByEdge(t1, f.getEdgesBetween(f.V(1), f.V(2)).front()), nullptr);
}

TEST(SolidAccess, WithoutAStoreEverythingIsNeutral)
{
    // No setDataBase call, so every forwarder sees no store.
    QueryAccess a;
    EXPECT_FALSE(a.checkDB());
    // Counts are -1 without a store, unlike 0 for an attached empty store at the end of
    // ForwardsToTheStore.
    EXPECT_EQ(a.getVNum(), -1);
    EXPECT_EQ(a.getLNum(), -1);
    EXPECT_EQ(a.getNextVertex(nullptr), nullptr);
    EXPECT_EQ(a.getLastEdge(), nullptr);
    EXPECT_EQ(a.makeVertexData(), nullptr);
    EXPECT_EQ(a.newLoop(), nullptr);
    EXPECT_FALSE(a.existVertex(1));
    EXPECT_FALSE(a.delVertex(1));
    EXPECT_FALSE(a.checkAll());
    EXPECT_EQ(captureReports([&] { a.printAll(); }), "");
    // With no store there are no vertices to list, so the vertex list counts as up to date.
    EXPECT_TRUE(a.checkVertexCache());
    a.AllClear();
}

TEST(SolidAccess, ForwardsToTheStore)
{
    zv_DataBase db;
    QueryAccess a;
    a.setDataBase(&db);
    EXPECT_EQ(a.getDataBase(), &db);
    zv_Vertex* v = a.makeVertexData();
    zv_Half* h = a.makeHalfData();
    zv_Edge* e = a.makeEdgeData();
    zv_Loop* l = a.makeLoopData();
    // One record of each kind, so the four counts add up to 4.
    EXPECT_EQ(a.getVNum() + a.getHNum() + a.getENum() + a.getLNum(), 4);
    EXPECT_TRUE(a.existVertex(v) && a.existHalf(h) && a.existEdge(e) && a.existLoop(l));
    // IDs start at 1: the first vertex made is vertex 1.
    EXPECT_EQ(a.getVData(1), v);
    EXPECT_EQ(a.getLastLoop(), l);
    EXPECT_TRUE(a.deleteHalfData(h));
    EXPECT_FALSE(a.existHalf(1));
    // Deleting frees ID 1, and asking for that ID again brings back the same record object h.
    EXPECT_EQ(a.makeHalfData(1), h);
    // An ID that is in use is refused with null.
    EXPECT_EQ(a.makeHalfData(1), nullptr); // live
    std::string dump = captureReports([&] { a.printAll(); });
    EXPECT_NE(dump.find("Vertex[1] = {"), std::string::npos);
    EXPECT_NE(dump.find("Loop[1] = {"), std::string::npos);
    // Clearing keeps the store attached, so the count is 0 rather than the -1 seen with no store.
    a.clearAllData();
    EXPECT_EQ(a.getVNum(), 0);
}

TEST(SolidDrawCache, ListsFollowTheOperators)
{
    TestSolid s;
    pillow(s);
    EXPECT_EQ(idsOf(s.getVertexCache()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(idsOf(s.getEdgeCache()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(idsOf(s.getLoopCache()), (std::vector<int>{1, 2}));

    // Deleting drops a record; reviving its ID appends it at the end.
    s.separateEdge(s.getEData(1));
    EXPECT_EQ(idsOf(s.getEdgeCache()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(idsOf(s.getVertexCache()), (std::vector<int>{1, 2, 3, 4, 5}));
    // Uniting at vertex 5 undoes the split and removes both the vertex and the edge from the
    // lists.
    EXPECT_TRUE(s.uniteEdge(s.getVData(5)));
    EXPECT_EQ(idsOf(s.getEdgeCache()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(idsOf(s.getVertexCache()), (std::vector<int>{1, 2, 3, 4}));
    // Keeps loop 1's half so the loop can be rebuilt on the same ring after it is deleted.
    zv_Half* one = s.getLData(1)->getOneHalf();
    s.deleteLoop(s.getLData(1));
    EXPECT_EQ(idsOf(s.getLoopCache()), (std::vector<int>{2}));
    s.makeLoop(one);
    // The revived loop 1 is appended after 2: list order follows insertion, not ID.
    EXPECT_EQ(idsOf(s.getLoopCache()), (std::vector<int>{2, 1}));
    s.deleteLoop(s.getLData(1));
    s.deleteLoop(s.getLData(2));
    EXPECT_TRUE(s.getLoopCache().empty());
    EXPECT_TRUE(s.checkLoopCache()); // no loop: nothing to rebuild
    // Puts loop 1 back so the store holds a loop again before the lists are dropped and rebuilt.
    s.makeLoop(one);

    // Records made behind the lists' back show after a rebuild, in ID order.
    s.clearCache();
    EXPECT_FALSE(s.checkVertexCache());
    EXPECT_FALSE(s.checkEdgeCache());
    EXPECT_FALSE(s.checkLoopCache());
    // Made straight in the store, so no list hears of it; only the rebuild below picks it up as
    // vertex 5.
    s.db().VNew();
    s.makeAllCache();
    EXPECT_EQ(idsOf(s.getVertexCache()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(s.checkVertexCache());

    // The last edge deleted: an empty list that needs no rebuild.
    TestSolid t;
    t.addVertices({{0, 0, 0}, {1, 0, 0}});
    zv_Edge* e = t.makeEdge(t.V(1), t.V(2));
    EXPECT_TRUE(t.delEdge(e));
    EXPECT_TRUE(t.getEdgeCache().empty());
    EXPECT_TRUE(t.checkEdgeCache());
    // The edge is already deleted, so a second delete reports failure.
    EXPECT_FALSE(t.delEdge(e)); // already gone
}

TEST(SolidDrawCache, PositionArrayGrowsToTheVertexID)
{
    TestSolid s;
    // Vertex i gets the position (i, i, i), so each slot of the position array can be matched to
    // its ID.
    for (int i = 1; i <= 7; ++i)
        s.db().VNew()->setPosition(zv_Vector(i, i, i));
    for (int id = 4; id <= 7; ++id)
        s.db().VDelete(id);
    // After deleting IDs 4 to 7 the highest live ID is 3, so the rebuilt array holds 3 positions.
    s.makeVertexCache();
    ASSERT_EQ(s.getPositionArray().size(), 3u);
    EXPECT_EQ(captureReports([&] { s.printCacheSize(); }), "(vSize, lSize) = 3, 0\n");
    zv_Vertex* v = s.newVertex(7);
    ASSERT_NE(v, nullptr);
    const std::vector<zv_Vector>& pos = s.getPositionArray();
    // Reviving ID 7 grows the array to 7 slots, one per ID from 1, with slot ID - 1.
    ASSERT_EQ(pos.size(), 7u);
    // Slots 3 to 5 belong to IDs 4 to 6, which are still deleted, and hold default vectors.
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(pos[i] == zv_Vector()) << i;
    // Slot 6 holds (7, 7, 7), the position vertex 7 had before it was deleted.
    EXPECT_TRUE(pos[6] == zv_Vector(7, 7, 7));
    EXPECT_TRUE(pos[0] == zv_Vector(1, 1, 1));
    // The revived vertex 7 is appended after 1, 2 and 3.
    EXPECT_EQ(idsOf(s.getVertexCache()), (std::vector<int>{1, 2, 3, 7}));
    // Deleting keeps the array.
    EXPECT_TRUE(s.delVertex(7));
    EXPECT_EQ(s.getPositionArray().size(), 7u);
    s.AllClear();
    EXPECT_EQ(s.getVNum(), 0);
    // A full clear drops the position array as well as the records.
    EXPECT_TRUE(s.getPositionArray().empty());
}
