// The face-set builder behind every bulk build of a solid: shared edges,
// closed boundary rings, separate faces, material IDs, the index-shifting
// fronts, and the refusals that leave an empty store with a report.

#include "zv_ifset_handle.h"
#include "zv_solid.h"
#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using zv_test::captureReports;
using zv_test::expectConsistent;
using zv_test::reportText;
using Faces = std::vector<std::vector<int>>;

namespace {

// Corners of a unit tetrahedron. The face lists number them from 1, so vertex 1 is the origin and
// vertex 4 is the tip on the z axis.
const std::vector<zv_Vector> tetraPos = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Outward faces of the tetrahedron above.
const Faces tetraFaces = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}};

// Unit cube corners: 1 to 4 go round the z = 0 floor starting at the origin, and 5 to 8 sit
// straight above them at z = 1.
const std::vector<zv_Vector> cubePos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Each quad is ordered so its right-hand normal points outward. For example, {1, 4, 3, 2} on the
// floor gives (0,1,0) x (1,1,0) = (0,0,-1). The last quad is the x = 0 side, which the open box
// leaves out.
const Faces cubeFaces = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};

// Counts halves without a parent loop, which are the halves on open boundaries. Passing nullptr to
// getNextHalf starts the walk, and a nullptr result ends it. A lone triangle gives 3 and a closed
// tetrahedron gives 0.
int loopless(zv_Solid& s)
{
    int n = 0;
    for (zv_Half* h = s.getNextHalf(nullptr); h; h = s.getNextHalf(h))
        if (!h->getParentLoop())
            ++n;
    return n;
}

// Vertex IDs of the ring through h, in next order.
std::vector<int> ringOf(zv_Half* h)
{
    std::vector<int> ids;
    // The walk follows zv_NextInLoop from h. This visitor always returns true, so it never asks to
    // stop.
    zv_WalkRing(h, zv_NextInLoop, [&](zv_Half* x) {
        ids.push_back(x->getVertex()->getID());
        return true;
    });
    return ids;
}

// Distinct loop-less rings, each as its vertex IDs from its lowest half ID.
std::vector<std::vector<int>> outerRings(zv_Solid& s)
{
    std::vector<std::vector<int>> rings;
    // Marks every half of a ring already taken, so each ring is pushed once, by the first of its
    // halves that the walk reaches.
    std::set<zv_Half*> seen;
    for (zv_Half* h = s.getNextHalf(nullptr); h; h = s.getNextHalf(h)) {
        if (h->getParentLoop() || seen.count(h))
            continue;
        zv_WalkRing(h, zv_NextInLoop, [&](zv_Half* x) { return seen.insert(x).second; });
        rings.push_back(ringOf(h));
    }
    return rings;
}

// Expected counts of vertices, edges, loops, loop-less halves and boundary rings. For example, two
// triangles on a quad share edge 1-3, giving 3 + 3 - 1 = 5 edges and one boundary ring of 4
// halves. The open box keeps all 12 cube edges but has 4 loop-less halves.
TEST(SolidBuilder, SharedEdgesAndClosedBoundaries)
{
    struct Case
    {
        const char* name;
        std::vector<zv_Vector> pos;
        Faces faces;
        int v, e, l, looplessHalves, rings;
    };
    const std::vector<zv_Vector> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Case cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, 3, 3, 1, 3, 1},
        {"two triangles", quad, {{1, 2, 3}, {1, 3, 4}}, 4, 5, 2, 4, 1},
        {"tetrahedron", tetraPos, tetraFaces, 4, 6, 4, 0, 0},
        {"cube of quads", cubePos, cubeFaces, 8, 12, 6, 0, 0},
        {"open box", cubePos, Faces(cubeFaces.begin(), cubeFaces.begin() + 5), 8, 12, 5, 4, 1},
        {"two triangles apart",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
         {{1, 2, 3}, {4, 5, 6}},
         6,
         6,
         2,
         6,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid s;
        // With the last argument 1, faces that meet on two vertices share one edge. The test with
        // 0 below keeps each face's edges apart.
        ASSERT_TRUE(s.buildFromFaceData(&c.pos, &c.faces, nullptr, 1));
        EXPECT_EQ(s.getVNum(), c.v);
        EXPECT_EQ(s.getENum(), c.e);
        EXPECT_EQ(s.getLNum(), c.l);
        EXPECT_EQ(loopless(s), c.looplessHalves);
        EXPECT_EQ(outerRings(s).size(), size_t(c.rings));
        expectConsistent(s);
        EXPECT_TRUE(s.checkTopology());
        // Loop i + 1 is face i, its ring the face's vertices in order.
        for (size_t f = 0; f < c.faces.size(); ++f) {
            // Loop IDs start at 1.
            zv_Loop* l = s.getLData(static_cast<int>(f) + 1);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(ringOf(l->getOneHalf()), c.faces[f]);
        }
        // The draw lists were rebuilt.
        EXPECT_EQ(s.getLoopCache().size(), size_t(c.l));
        EXPECT_EQ(s.getEdgeCache().size(), size_t(c.e));
    }
}

// Of a lone triangle 1, 2, 3, the boundary ring visits the vertices in the reverse order of the
// face.
TEST(SolidBuilder, BoundaryOfOneTriangleRunsBackwards)
{
    zv_Solid s;
    const std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Faces faces = {{1, 2, 3}};
    ASSERT_TRUE(s.buildFromFaceData(&pos, &faces, nullptr, 1));
    const auto rings = outerRings(s);
    ASSERT_EQ(rings.size(), 1u);
    // 1 -> 3 -> 2 -> 1, starting wherever the ring's lowest half starts.
    std::vector<int> r = rings[0];
    // Rotating until vertex 1 leads makes the check independent of where the ring starts. Vertex 1
    // is in the ring, so this stops within two turns.
    while (r[0] != 1)
        std::rotate(r.begin(), r.begin() + 1, r.end());
    EXPECT_EQ(r, (std::vector<int>{1, 3, 2}));
}

TEST(SolidBuilder, SeparateFacesGetOuterRingsOfTheirOwn)
{
    zv_Solid s;
    const std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Faces faces = {{1, 2, 3}, {1, 3, 4}};
    // With 0, each triangle keeps its own three edges, giving 6 edges and two outer rings of 3.
    // This holds even though the triangles share vertices 1 and 3.
    ASSERT_TRUE(s.buildFromFaceData(&pos, &faces, nullptr, 0));
    EXPECT_EQ(s.getENum(), 6);
    EXPECT_EQ(s.getLNum(), 2);
    const auto rings = outerRings(s);
    ASSERT_EQ(rings.size(), 2u);
    for (const auto& r : rings)
        EXPECT_EQ(r.size(), 3u);
    expectConsistent(s);
    // Even a face running the same way as its neighbour is fine here.
    zv_Solid t;
    // Both faces run 1 to 2. Under sharing, this is the "neighbours running the same way" refusal
    // below.
    const Faces same = {{1, 2, 3}, {1, 2, 4}};
    EXPECT_TRUE(t.buildFromFaceData(&pos, &same, nullptr, 0));
    expectConsistent(t);
}

TEST(SolidBuilder, RefusalsLeaveAnEmptyStoreAndAReport)
{
    // Six positions, so vertex numbers 1 to 6 exist, 7 is past the end, and 0 is never valid with
    // base 1.
    const std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2}, {1, 1, 1}};
    // Each store holds a block first (8 vertices, 12 edges), so the build's
    // first edge is edge 13 between vertices 9 and 10.
    const std::string thirdFace =
        "Edge ID ... 13\nVID ... 9, 10\nRPosition ... (0, 0, 0), LPosition ... (1, 0, 0), ";
    struct Case
    {
        const char* name;
        Faces faces;
        std::string method;
        int code;
        std::string message;
    };
    // Each case gives the faces, the method named in the report, its code and the message text.
    // Edge 1-2 appears in three faces in the first case. Vertex 1 alone is shared in the second.
    const Case cases[] = {
        {"third face on an edge", {{1, 2, 3}, {2, 1, 4}, {1, 2, 5}}, "DefineNewEH", 2, thirdFace},
        {"faces touching at one vertex",
         {{1, 2, 3}, {1, 4, 5}},
         "SearchUndefLoop",
         1,
         "Half Edge Count Error."},
        {"neighbours running the same way",
         {{1, 2, 3}, {1, 2, 4}},
         "DefineNewEH",
         3,
         "Edge Direction Error.\n" + thirdFace},
        {"vertex number 0", {{0, 1, 2}}, "DefineNewEH", 1, "No Exist Vertex Error."},
        {"vertex number past the positions", {{1, 2, 7}}, "DefineNewEH", 1, "No Exist Vertex Error."},
        {"empty face", {{1, 2, 3}, {}}, "DefineNewLoop", 1, "Face Size Error."},
        {"face of one number", {{4}}, "DefineNewLoop", 1, "Face Size Error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid s;
        // The block makes the store non-empty first, so the checks below show that a refused build
        // also clears what was there before.
        s.makeBlock(1, 1, 1);
        // Setting ok to true first means EXPECT_FALSE can only pass if the build really returned
        // false.
        bool ok = true;
        const std::string out = captureReports([&] { ok = s.buildFromFaceData(&pos, &c.faces, nullptr, 1); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(out, reportText("zv_IFSetHandle", c.method, c.code, c.message));
        EXPECT_TRUE(s.isEmpty());
        EXPECT_EQ(s.getHNum(), 0);
        EXPECT_EQ(s.getENum(), 0);
        EXPECT_EQ(s.getLNum(), 0);
        EXPECT_TRUE(s.getLoopCache().empty());
    }
}

TEST(SolidBuilder, WithoutStoreOrListsNothingIsBuilt)
{
    // A handle made without a store has no database and refuses to build.
    zv_IFSetHandle handle;
    EXPECT_FALSE(handle.ExistDataBase());
    const Faces faces = {{1, 2, 3}};
    EXPECT_FALSE(handle.SetIndexFaceData(&tetraPos, &faces, true));
    zv_Solid s;
    // A null position list or a null face list each make the build fail and leave the solid empty.
    EXPECT_FALSE(s.buildFromFaceData(nullptr, &faces, nullptr, 1));
    EXPECT_FALSE(s.buildFromFaceData(&tetraPos, nullptr, nullptr, 1));
    EXPECT_TRUE(s.isEmpty());
}

TEST(SolidBuilder, EdgeUseCountsOfOneBuild)
{
    zv_DataBase db;
    zv_IFSetHandle handle(&db);
    const std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Faces faces = {{1, 2, 3}, {1, 3, 4}};
    ASSERT_TRUE(handle.SetIndexFaceData(&pos, &faces, true));
    // Diagonal 1-3 is used by both triangles, giving a count of 2. The four outer edges are each
    // used once.
    int shared = 0, single = 0;
    for (zv_Edge* e = db.ENext(nullptr); e; e = db.ENext(e))
        (handle.GetEdgeCount(e) == 2 ? shared : single)++;
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(single, 4);
    // Clear drops the handle's store and its counts, so an edge of db, which still exists, now
    // reads 0.
    handle.Clear();
    EXPECT_EQ(handle.GetDataBase(), nullptr);
    EXPECT_EQ(handle.GetEdgeCount(db.ENext(nullptr)), 0);
}

TEST(SolidBuilder, MaterialIDsNeedAPalette)
{
    // IDs go to the faces in order. With no palette, every loop gets -1.
    const std::vector<int> ids = {3, 0, 1, 2};
    zv_Solid s;
    ASSERT_TRUE(s.buildFromFaceData(&tetraPos, &tetraFaces, &ids, 1));
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l))
        EXPECT_EQ(l->getMaterialID(), -1);

    s.clearData();
    s.pushPalette(zv_Material());
    // With a palette of one material, ID 3 is still kept, so the IDs are not checked against the
    // palette's size.
    ASSERT_TRUE(s.buildFromFaceData(&tetraPos, &tetraFaces, &ids, 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.getLData(i + 1)->getMaterialID(), ids[size_t(i)]);
}

TEST(SolidBuilder, IndexFrontsShiftFromTheirBase)
{
    zv_Solid s;
    // The same tetrahedron numbered from 0. Base 0 makes the build add 1 to every number in the
    // caller's vector.
    Faces faces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    ASSERT_TRUE(s.buildFromFaceIndex(&tetraPos, &faces, 0));
    EXPECT_EQ(faces, tetraFaces) << "the caller's lists are shifted in place";
    EXPECT_EQ(s.getLNum(), 4);

    // One quadrangle from a 0-based array: one loop, four edges, a loop-less ring of four.
    zv_Solid q;
    const zv_Vector pos[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int idx[4] = {0, 1, 2, 3};
    // With base 0, the numbers 0 to 3 name the four positions, forming one open quad whose
    // boundary is a single ring of 4.
    q.buildFromArrays(1, 4, idx, 4, pos, 0);
    EXPECT_EQ(q.getLNum(), 1);
    EXPECT_EQ(q.getENum(), 4);
    EXPECT_EQ(loopless(q), 4);
    ASSERT_EQ(outerRings(q).size(), 1u);
    // A base of 1 with the same numbers names vertex 0: refused.
    zv_Solid bad;
    // Base 1 turns index 0 into vertex 0, which is refused. The captured report text is not
    // checked here.
    captureReports([&] { bad.buildFromArrays(1, 4, idx, 4, pos, 1); });
    EXPECT_TRUE(bad.isEmpty());
}

TEST(SolidBuilder, BuiltSolidsTakeTheOperators)
{
    // A cube from quads is split, its faces cut and joined again by the
    // operators; every step leaves consistent links.
    zv_Solid s;
    ASSERT_TRUE(s.buildFromFaceData(&cubePos, &cubeFaces, nullptr, 1));
    // History mode records each operator below so that undoOperation can reverse it.
    s.setHistoryMode(true);
    zv_Edge* e = s.getEData(1);
    zv_Vertex* mid = s.separateEdge(e);
    ASSERT_NE(mid, nullptr);
    expectConsistent(s);
    zv_Loop* l = s.getLData(1);
    zv_Half* h = l->getOneHalf();
    // Cuts loop 1 between h and the half three steps further on, adding one edge and one loop.
    zv_Edge* cut = s.separateLoop(h, h->getNextHalf()->getNextHalf()->getNextHalf());
    ASSERT_NE(cut, nullptr);
    expectConsistent(s);
    // Euler check: splitting an edge gives 9 vertices and 13 edges, and cutting the loop gives 14
    // edges and 7 loops, so 9 - 14 + 7 = 2.
    EXPECT_EQ(s.getVNum() - s.getENum() + s.getLNum(), 2);
    EXPECT_TRUE(s.uniteLoop(cut));
    EXPECT_TRUE(s.uniteEdge(mid));
    expectConsistent(s);
    // Undoes every recorded step until none is left. The result must then match a freshly built
    // cube.
    while (s.undoOperation()) {
    }
    zv_Solid fresh;
    ASSERT_TRUE(fresh.buildFromFaceData(&cubePos, &cubeFaces, nullptr, 1));
    EXPECT_TRUE(s.compareShape(&fresh));
}

} // namespace
