// Undo and redo of the Euler operators through the solid's history.

#include "zv_operation.h"

#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using zv_test::captureReports;
using zv_test::expectConsistent;
using zv_test::sameStore;
using zv_test::TestSolid;

namespace {

// The octahedron, built without history.
void octahedron(TestSolid& s)
{
    s.addVertices({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
    // Each row is run in order: a 'c' row calls connect with its two vertex numbers and a row with
    // any other letter calls fill, so the order of the rows is the order of the calls on the
    // solid.
    const int script[][3] = {{'c', 1, 2}, {'c', 2, 5}, {'c', 5, 1}, {'f', 1, 2}, {'c', 2, 3},
                             {'c', 3, 5}, {'f', 2, 3}, {'c', 3, 4}, {'c', 4, 5}, {'f', 3, 4},
                             {'c', 4, 1}, {'f', 4, 1}, {'c', 1, 6}, {'c', 6, 2}, {'f', 2, 1},
                             {'c', 6, 3}, {'f', 3, 2}, {'c', 6, 4}, {'f', 4, 3}, {'f', 1, 4}};
    for (auto& st : script) {
        if (st[0] == 'c')
            s.connect(st[1], st[2]);
        else
            s.fill(st[1], st[2]);
    }
}

std::string historySize(TestSolid& s)
{
    // The history size is taken as the text that printHistorySize reports, so two readings can be
    // compared as strings to show that undoing or redoing added no entries.
    return captureReports([&] { s.printHistorySize(); });
}

// Undoes (or redoes) every step; the number of steps taken.
int undoAll(TestSolid& s)
{
    int n = 0;
    // The cap of 10000 ends the loop even if undoOperation kept returning true; normally it stops
    // at the first call that finds nothing left to undo, and n counts the steps taken.
    while (n < 10000 && s.undoOperation())
        ++n;
    return n;
}

int redoAll(TestSolid& s)
{
    int n = 0;
    // Same as undoAll, but walking forward with redoOperation until nothing is left to redo or the
    // cap is reached.
    while (n < 10000 && s.redoOperation())
        ++n;
    return n;
}

} // namespace

TEST(SolidHistory, StepOfTwoVerticesAndAnEdge)
{
    TestSolid s;
    // The history is on before the first operator, so both vertices and the edge fall into the one
    // step that the mark then closes.
    s.setHistoryMode(true);
    zv_Vertex* a = s.makeVertex(zv_Vector(1, 0, 0));
    zv_Vertex* b = s.makeVertex(zv_Vector(2, 0, 0));
    zv_Edge* e = s.makeEdge(a, b);
    s.setHistoryMark();
    // One undo takes back the whole step: vertices, edges and halves all drop to zero, and a
    // second undo finds nothing.
    EXPECT_TRUE(s.undoOperation());
    EXPECT_EQ(s.getVNum(), 0);
    EXPECT_EQ(s.getENum(), 0);
    EXPECT_EQ(s.getHNum(), 0);
    EXPECT_FALSE(s.undoOperation());
    // Redo brings back the very same objects under IDs 1 and 2 and edge 1, so pointers taken
    // before the undo compare equal again, and the edge keeps a as its left vertex.
    EXPECT_TRUE(s.redoOperation());
    EXPECT_EQ(s.getVData(1), a);
    EXPECT_EQ(s.getVData(2), b);
    EXPECT_EQ(s.getEData(1), e);
    EXPECT_TRUE(b->getPosition() == zv_Vector(2, 0, 0));
    EXPECT_EQ(s.getEdgeLeftVertex(e), a);
    expectConsistent(s);
    // The one step has been redone, so nothing is left and a further redo fails.
    EXPECT_FALSE(s.redoOperation());
}

TEST(SolidHistory, MarksCloseSteps)
{
    TestSolid s;
    s.setHistoryMode(true);
    s.makeVertex(zv_Vector(1, 0, 0));
    s.makeVertex(zv_Vector(2, 0, 0));
    s.setHistoryMark();
    s.makeVertex(zv_Vector(3, 0, 0));
    s.makeVertex(zv_Vector(4, 0, 0));
    s.setHistoryMark();
    // Undo still takes back this unmarked vertex as a step of its own, which is why the first undo
    // leaves 4, then 2, then 0.
    s.makeVertex(zv_Vector(5, 0, 0)); // an open step
    const int counts[] = {4, 2, 0};
    for (int want : counts) {
        EXPECT_TRUE(s.undoOperation());
        EXPECT_EQ(s.getVNum(), want);
    }
    EXPECT_FALSE(s.undoOperation());
    // Redo replays the steps in the reverse order of the undos: 2, then 4, then the open step's
    // fifth vertex.
    const int redone[] = {2, 4, 5};
    for (int want : redone) {
        EXPECT_TRUE(s.redoOperation());
        EXPECT_EQ(s.getVNum(), want);
    }

    // Without marks one undo takes everything back.
    TestSolid t;
    t.setHistoryMode(true);
    for (int i = 0; i < 5; ++i)
        t.makeVertex(zv_Vector(i, 0, 0));
    // No mark was ever set, so the five makeVertex calls form a single step.
    EXPECT_TRUE(t.undoOperation());
    EXPECT_EQ(t.getVNum(), 0);

    // Switching the history off empties it.
    t.redoOperation();
    // After redo restores all five vertices, turning the history off leaves nothing to undo or
    // redo but keeps the solid as it is.
    t.setHistoryMode(false);
    EXPECT_FALSE(t.undoOperation());
    EXPECT_FALSE(t.redoOperation());
    EXPECT_EQ(t.getVNum(), 5);
}

TEST(SolidHistory, SingleOperatorsComeBackUnderTheirIDs)
{
    TestSolid s;
    // The octahedron is built before the history is on, so its construction can never be undone,
    // and every undo below stops at it.
    octahedron(s);
    s.setHistoryMode(true);
    // start is the store right after the history is switched on; each undo that follows is checked
    // against it with sameStore.
    zv_DataBase start;
    start.copy(s.db());

    // Moving a vertex.
    s.moveVertex(s.V(5), zv_Vector(0, 0, 3));
    s.setHistoryMark();
    // The move leaves loop 1 with a normal; after undo the loop must report its normal as not
    // valid rather than hold a normal for the old position.
    ASSERT_NE(s.getLData(1)->getNormal(), nullptr);
    s.undoOperation();
    EXPECT_TRUE(s.V(5)->getPosition() == zv_Vector(0, 0, 1));
    EXPECT_FALSE(s.getLData(1)->isNormalValid()); // reset again
    EXPECT_TRUE(sameStore(s.db(), start));
    s.redoOperation();
    EXPECT_TRUE(s.V(5)->getPosition() == zv_Vector(0, 0, 3));
    // The move is undone once more so that the next edit starts from the octahedron, keeping start
    // valid for the check after it.
    s.undoOperation();

    // A vertex on an edge between two triangles, and off again.
    zv_Edge* e = s.getEdgesBetween(s.V(1), s.V(2)).front();
    zv_Vertex* v = s.separateEdge(e);
    s.setHistoryMark();
    // The new vertex's ID is saved before the undo, since after the undo it must be looked up only
    // through existVertex.
    const int vid = v->getID();
    s.undoOperation();
    EXPECT_FALSE(s.existVertex(vid));
    EXPECT_TRUE(sameStore(s.db(), start));
    s.redoOperation();
    ASSERT_TRUE(s.existVertex(vid));
    EXPECT_EQ(s.getVData(vid), v);
    // Vertices 1 and 2 sit at (1,0,0) and (0,1,0), so the new vertex at their midpoint is (0.5,
    // 0.5, 0).
    ZV_EXPECT_VEC_NEAR(v->getPosition(), 0.5, 0.5, 0, 1e-15);
    expectConsistent(s);

    // Removing it again with uniteEdge, undone: back with its ID and position.
    zv_DataBase split;
    // split is the store holding the extra vertex, the state that the undo of uniteEdge must
    // return to.
    split.copy(s.db());
    // The IDs of v's two edges are compared as a sum, so the check holds whichever order
    // getVertexEdges lists them in after the undo.
    std::vector<int> edgesAt = {s.getVertexEdges(v)[0]->getID(), s.getVertexEdges(v)[1]->getID()};
    EXPECT_TRUE(s.uniteEdge(v));
    s.setHistoryMark();
    s.undoOperation();
    EXPECT_TRUE(sameStore(s.db(), split));
    EXPECT_EQ(s.getVData(vid), v);
    EXPECT_EQ(s.getVertexEdges(v)[0]->getID() + s.getVertexEdges(v)[1]->getID(), edgesAt[0] + edgesAt[1]);

    // Deleting a loop, undone: same ID, same ring, same one half.
    zv_Loop* l = s.getLData(3);
    // The loop's one half is kept so that the undo is shown to restore the same starting half of
    // the ring, not only an equal ring.
    zv_Half* one = l->getOneHalf();
    s.deleteLoop(l);
    s.setHistoryMark();
    s.undoOperation();
    EXPECT_EQ(s.getLData(3), l);
    EXPECT_EQ(l->getOneHalf(), one);
    EXPECT_TRUE(sameStore(s.db(), split));
}

TEST(SolidHistory, ReplayingRecordsNothing)
{
    TestSolid s;
    octahedron(s);
    s.setHistoryMode(true);
    // Three operators follow; the last has no mark after it, yet undo counts it as its own step,
    // so undoAll and redoAll each take 3.
    s.separateLoop(s.half(1, 2), s.half(5, 1));
    s.setHistoryMark();
    s.reverseLoops();
    s.setHistoryMark();
    s.uniteLoop(s.getLastEdge());
    // The size is read once after all edits; replaying must push no entries, so the text stays the
    // same after undoing and after redoing everything.
    const std::string size = historySize(s);
    EXPECT_EQ(undoAll(s), 3);
    EXPECT_EQ(historySize(s), size);
    EXPECT_EQ(redoAll(s), 3);
    EXPECT_EQ(historySize(s), size);
    EXPECT_TRUE(s.getHistoryMode());

    // A new operator after an undo drops what could have been redone.
    s.undoOperation();
    s.makeVertex(zv_Vector(9, 9, 9));
    EXPECT_FALSE(s.redoOperation());
}

namespace {

// Random legal edits of a solid, so that each can be undone.
class RandomEditor
{
public:
    // The seed fixes the whole sequence of draws, so a failing seed repeats the same edits when
    // run again.
    RandomEditor(TestSolid& solid, unsigned seed) : s(solid), rng(seed) {}

    // One operator; true when it was applied (a refused one changes nothing).
    // kind receives the number of the edit tried.
    bool step(int* kind = nullptr)
    {
        // Draws 0 to 13: cases 0 to 12 are the edits, with 3 and 4 sharing one so it comes up
        // twice as often, and 13 falls to default, reversing the loops.
        const int k = below(14);
        if (kind)
            *kind = k;
        switch (k) {
        case 0:
            // any returns null on an empty list, so a solid without vertices makes this edit
            // refuse rather than crash.
            if (auto* v = any(vertices()))
                return s.moveVertex(v, point());
            return false;
        case 1: {
            // Only edges whose getEdgeStatus is 3 and whose left and right loops both have at
            // least three vertices are candidates.
            std::vector<zv_Edge*> inner;
            // Loops of three halves or more on both sides, so that the
            // vertex can be taken off again (uniteEdge needs four).
            for (zv_Edge* e : edges())
                if (s.getEdgeStatus(e) == 3 && s.getLoopVertexNum(s.getEdgeLeftLoop(e)) >= 3 &&
                    s.getLoopVertexNum(s.getEdgeRightLoop(e)) >= 3)
                    inner.push_back(e);
            if (inner.empty())
                return false;
            zv_Vector p = point();
            // Three coins pass random flags, and the third decides whether point p is given or a
            // null pointer is passed, so both forms are exercised.
            return s.separateEdge(any(inner), coin(), coin(), false, false, coin() ? &p : nullptr) != nullptr;
        }
        case 2: {
            std::vector<zv_Vertex*> mids;
            for (zv_Vertex* v : vertices()) {
                // A vertex with two edges whose loops on both sides of its one half have more than
                // three vertices still leaves loops of three or more once it is taken off.
                zv_Half* r = v->getOneHalf();
                if (s.getVertexEdgeNum(v) == 2 && s.getLoopVertexNum(s.getHalfLoop(r)) > 3 &&
                    s.getLoopVertexNum(s.getHalfLoop(s.getHalfMate(r))) > 3)
                    mids.push_back(v);
            }
            return !mids.empty() && s.uniteEdge(any(mids));
        }
        case 3:
        case 4: {
            zv_Loop* l = any(loops());
            if (!l)
                return false;
            std::vector<zv_Half*> ring = s.getLoopHalves(l);
            zv_Half* h1 = any(ring);
            zv_Half* h2 = any(ring);
            // With h2 right after h1 the old part would be empty, so that draw is refused.
            if (h2 == h1->getNextHalf())
                return false;
            // One halves from the right parts, or none.
            std::vector<zv_Half*> newPart, oldPart;
            // newPart runs from h2 around the ring to h1 inclusive and oldPart holds the halves
            // strictly between h1 and h2; for ring a,b,c,d with h1 = a and h2 = c, newPart is
            // c,d,a and oldPart is b.
            for (zv_Half* h = h2;; h = h->getNextHalf()) {
                newPart.push_back(h);
                if (h == h1)
                    break;
            }
            for (zv_Half* h = h1->getNextHalf(); h != h2; h = h->getNextHalf())
                oldPart.push_back(h);
            // Each one half is drawn from its own part or left null on a coin, so both the given
            // and the omitted forms of separateLoop are tried.
            zv_Half* o1 = coin() ? any(newPart) : nullptr;
            zv_Half* o2 = coin() ? any(oldPart) : nullptr;
            return s.separateLoop(h1, h2, o1, o2, false, false) != nullptr;
        }
        case 5: {
            std::vector<zv_Edge*> between;
            for (zv_Edge* e : edges())
                if (s.getEdgeStatus(e) == 3 && s.getEdgeLeftLoop(e) != s.getEdgeRightLoop(e))
                    between.push_back(e);
            if (between.empty())
                return false;
            zv_Edge* e = any(between);
            zv_Half* one = nullptr;
            if (coin()) {
                // The optional one half is drawn from the left loop's ring after the edge's own
                // left half has been erased from it.
                std::vector<zv_Half*> ring = s.getLoopHalves(s.getEdgeLeftLoop(e));
                ring.erase(std::find(ring.begin(), ring.end(), e->getLeftHalf()));
                one = any(ring);
            }
            return s.uniteLoop(e, one);
        }
        case 6:
            if (auto* l = any(loops()))
                return s.deleteLoop(l);
            return false;
        case 7: {
            std::vector<zv_Half*> open;
            // Halves with no parent loop are the only candidates for makeLoop.
            for (zv_Half* h : halves())
                if (!h->getParentLoop())
                    open.push_back(h);
            return !open.empty() && s.makeLoop(any(open)) != nullptr;
        }
        case 8:
            return s.makeVertex(point()) != nullptr;
        case 9:
            if (auto* v = any(isolated()))
                return s.DeleteVertex(v);
            return false;
        case 10: {
            std::vector<zv_Vertex*> iso = isolated();
            zv_Vertex* b = any(iso);
            if (!b)
                return false;
            std::vector<zv_Half*> open = openHalves();
            // With no open halves, or on a coin, an edge joins two isolated vertices, and drawing
            // the same vertex twice is refused; otherwise MakeEdge2 hangs b off an open half's
            // vertex, between that half and its previous one.
            if (open.empty() || coin()) {
                zv_Vertex* a = any(iso);
                return a != b && s.makeEdge(a, b) != nullptr;
            }
            zv_Half* h2 = any(open);
            return s.MakeEdge2(h2->getVertex(), b, h2->getPrevHalf(), h2, coin(), false) != nullptr;
        }
        case 11: {
            std::vector<zv_Half*> open = openHalves();
            if (open.size() < 2)
                return false;
            zv_Half* h2 = any(open);
            zv_Half* h4 = any(open);
            // Two open halves at the same vertex are refused; otherwise MakeEdge3 joins their two
            // vertices, each edge end placed between an open half and its previous half.
            if (h2->getVertex() == h4->getVertex())
                return false;
            return s.MakeEdge3(h2->getVertex(), h4->getVertex(), h2->getPrevHalf(), h2, h4->getPrevHalf(), h4,
                               false, false) != nullptr;
        }
        case 12: {
            std::vector<zv_Edge*> bare;
            for (zv_Edge* e : edges())
                if (s.getEdgeStatus(e) == 1)
                    bare.push_back(e);
            return !bare.empty() && s.deleteEdge(any(bare));
        }
        default:
            // Reversing every loop has no condition to fail, so this case always reports the edit
            // as applied.
            s.reverseLoops();
            return true;
        }
    }

private:
    // Draws evenly from 0 to n-1; any checks for an empty list first, so it never asks for a range
    // of 0.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool coin() { return below(2) == 1; }
    // Each coordinate is a whole number from -4 to 4.
    zv_Vector point() { return zv_Vector(below(9) - 4, below(9) - 4, below(9) - 4); }
    template <class T> T* any(const std::vector<T*>& v)
    {
        return v.empty() ? nullptr : v[below(static_cast<int>(v.size()))];
    }

    // Every existing element of one kind, in ID order.
    template <class T> std::vector<T*> walk(T* (zv_DataAccess::*next)(const T*) const)
    {
        std::vector<T*> out;
        // A null argument yields the first element, and the walk ends when next returns null.
        for (T* x = (s.*next)(nullptr); x; x = (s.*next)(x))
            out.push_back(x);
        return out;
    }
    std::vector<zv_Vertex*> vertices() { return walk(&zv_DataAccess::getNextVertex); }
    std::vector<zv_Half*> halves() { return walk(&zv_DataAccess::getNextHalf); }
    std::vector<zv_Edge*> edges() { return walk(&zv_DataAccess::getNextEdge); }
    std::vector<zv_Loop*> loops() { return walk(&zv_DataAccess::getNextLoop); }
    std::vector<zv_Vertex*> isolated()
    {
        std::vector<zv_Vertex*> out;
        for (zv_Vertex* v : vertices())
            if (!v->getOneHalf())
                out.push_back(v);
        return out;
    }
    // Loop-less halves whose previous half is loop-less too.
    std::vector<zv_Half*> openHalves()
    {
        std::vector<zv_Half*> out;
        for (zv_Half* h : halves())
            if (!h->getParentLoop() && !h->getPrevHalf()->getParentLoop())
                out.push_back(h);
        return out;
    }

    TestSolid& s;
    std::mt19937 rng;
};

// The solid the random edits start from: an octahedron and three isolated
// vertices, with the history on.
void startRandomEdits(TestSolid& s)
{
    octahedron(s);
    // Three isolated vertices give cases 9 and 10 something to act on from the very first step,
    // before any makeVertex.
    s.addVertices({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    s.setHistoryMode(true);
}

} // namespace

TEST(SolidHistory, EachRandomEditIsUndoneAndRedoneAlone)
{
    // Forty seeds of 80 tries each; every applied edit is undone and redone on its own, right
    // after it is made.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestSolid s;
        startRandomEdits(s);
        RandomEditor edit(s, seed);
        for (int i = 0; i < 80; ++i) {
            // before is copied ahead of each try and after right after it; a refused edit is
            // skipped, as it changed nothing.
            zv_DataBase before;
            before.copy(s.db());
            int kind = -1;
            if (!edit.step(&kind))
                continue;
            zv_DataBase after;
            after.copy(s.db());
            // The mark closes this edit as its own step, so one undo and one redo cover exactly
            // it.
            s.setHistoryMark();
            // Reports printed during the replay are captured; only those that mention zv_Operation
            // fail the check below.
            std::string out = captureReports([&] {
                EXPECT_TRUE(s.undoOperation());
                EXPECT_TRUE(sameStore(s.db(), before)) << "undo of edit " << kind << " at step " << i;
                EXPECT_TRUE(s.redoOperation());
                EXPECT_TRUE(sameStore(s.db(), after)) << "redo of edit " << kind << " at step " << i;
            });
            // Replays may only report what the loops' normals say of odd shapes.
            EXPECT_EQ(out.find("zv_Operation"), std::string::npos) << out;
            // The test stops at the first failure, since later edits would build on a wrong state
            // and only repeat it.
            if (testing::Test::HasFailure())
                return;
        }
    }
}

TEST(SolidHistory, RandomEditsUndoAndRedoExactly)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestSolid s;
        startRandomEdits(s);
        zv_DataBase start;
        start.copy(s.db());

        RandomEditor edit(s, seed);
        // Marks come from a second generator derived from the seed, so about one step in three
        // gets a mark, and several edits often share one step.
        std::mt19937 marks(seed * 7919u);
        int applied = 0;
        for (int i = 0; i < 80; ++i) {
            if (edit.step())
                ++applied;
            if (marks() % 3 == 0)
                s.setHistoryMark();
            expectConsistent(s);
            if (testing::Test::HasFailure())
                return;
        }
        // More than 20 of the 80 tries must be applied, so a run of refusals cannot pass on an
        // almost empty history.
        EXPECT_GT(applied, 20);
        s.setTesselateMode(true); // triangles on whatever the edits left
        zv_DataBase end;
        end.copy(s.db());
        const std::string size = historySize(s);

        // Undoing everything must return exactly to start, the state when the history was switched
        // on, and leave the history size unchanged.
        EXPECT_GT(undoAll(s), 0);
        expectConsistent(s);
        EXPECT_TRUE(sameStore(s.db(), start));
        EXPECT_EQ(historySize(s), size);

        // Redoing everything must reach end, the state copied after all edits, again without
        // growing the history.
        EXPECT_GT(redoAll(s), 0);
        expectConsistent(s);
        EXPECT_TRUE(sameStore(s.db(), end));
        EXPECT_EQ(historySize(s), size);
        if (testing::Test::HasFailure())
            return;
    }
}
