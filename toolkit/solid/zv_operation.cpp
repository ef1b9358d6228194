/*
 * Topological operators over a half-edge solid in the database. Each edge is a pair of mate halves
 * linked into rings by next and prev, and each loop owns one closed ring of halves. An operator
 * checks its inputs, makes or deletes records through the database, and relinks halves with link
 * so that next and prev stay mutual. It then resets loop caches and vertex normals around the
 * change. Operators come in inverse pairs (MakeEdge1/DeleteEdge1, MakeEdge3/DeleteEdge3,
 * separateLoop/uniteLoop, separateEdge/uniteEdge), and when historyMode is on each success writes
 * the IDs and flags it used to history. The loop operators test the ring they would form with
 * collectRun and ringAcceptsLoop, so those refusals come before any change.
 */
#include "zv_operation.h"

#include "zv_error.h"

#include <unordered_set>

namespace {

const char* const className = "zv_Operation";

// -1 stands for a null element in history records, such as a half without a vertex or an unset
// oneHalf.
int idOf(const zv_TopologyElement* e)
{
    return e ? e->getID() : -1;
}

// Every relink in this file goes through here, keeping from->next and to->prev in agreement.
void link(zv_Half* from, zv_Half* to)
{
    from->setNextHalf(to);
    to->setPrevHalf(from);
}

// The halves from first along next links up to and including last, when
// every link on the way is consistent (each next half has the half as its
// previous half); false for a null link, a broken link or a ring that never
// reaches last.
bool collectRun(zv_Half* first, zv_Half* last, std::vector<zv_Half*>& out)
{
    // out is appended to and never cleared; uniteLoop relies on this to gather two runs into one
    // vector.
    bool reached = false;
    zv_WalkRing(first, zv_NextInLoop, [&](zv_Half* h) {
        out.push_back(h);
        if (h == last) {
            reached = true;
            // Returning false ends the walk once last is reached.
            return false;
        }
        return h->getNextHalf() && h->getNextHalf()->getPrevHalf() == h;
    });
    return reached;
}

// Whether the ring from start has more than n halves; walks at most n + 1
// of them, so the test costs the same on a loop of any size.
bool ringLongerThan(zv_Half* start, int n)
{
    int count = 0;
    zv_WalkRing(start, zv_NextInLoop, [&](zv_Half*) { return ++count <= n; });
    // For n = 3, a triangle's walk ends after 3 halves and gives false, while a quad's stops at
    // its fourth half and gives true.
    return count > n;
}

} // namespace

zv_Operation::zv_Operation(zv_DataBase* db)
{
    setDataBase(db);
    // History starts empty and switched off, so record writes nothing until historyMode is set.
    history.Clear();
    historyMode = false;
    tessMode = false;
    // Loops already in the database are switched out of tessellate mode to match tessMode.
    for (zv_Loop* l = getNextLoop(nullptr); l; l = getNextLoop(l))
        l->setTesselateMode(false);
}

zv_Operation::~zv_Operation()
{
    history.Clear();
}

void zv_Operation::record(int code, std::initializer_list<int> ints, std::initializer_list<bool> bools,
                          std::initializer_list<zv_Vector> vecs)
{
    // When on, the code goes first, then the ints, bools and vectors in that order; any reader of
    // the history must follow the same order.
    if (!historyMode)
        return;
    history.Open(code);
    for (int i : ints)
        history.PushInt(i);
    for (bool b : bools)
        history.PushBool(b);
    for (const zv_Vector& v : vecs)
        history.PushVec(v);
    history.Close();
}

void zv_Operation::resetVertexNormals(zv_Vertex* v)
{
    // Resets every vertex of each loop that meets v, not only v itself.
    for (zv_Loop* l : getVertexLoops(v)) {
        for (zv_Vertex* w : getLoopVertices(l)) {
            if (w)
                w->resetNormal();
        }
    }
}

// ---------------------------------------------------------------------------
// Vertices

zv_Vertex* zv_Operation::makeVertex(const zv_Vector& position, int vertexID)
{
    if (!checkDB())
        return nullptr;
    zv_Vertex* v = newVertex(vertexID);
    if (!v)
        return nullptr;
    v->setPosition(position);
    // The record holds the new vertex's ID and its position.
    record(zv_OC_MakeVertex, {v->getID()}, {}, {position});
    return v;
}

bool zv_Operation::DeleteVertex(zv_Vertex* v)
{
    if (!checkDB() || !v)
        return false;
    // Only an isolated vertex, one with no half, may be deleted.
    if (v->getOneHalf()) {
        zv_PutError(className, "DeleteVertex", 1, "Vertex Connection Error.");
        return false;
    }
    // The ID and position are read before delVertex, after which v is not used.
    const int id = v->getID();
    const zv_Vector position = v->getPosition();
    if (!delVertex(v))
        return false;
    record(zv_OC_DeleteVertex, {id}, {}, {position});
    return true;
}

bool zv_Operation::moveVertex(zv_Vertex* v, const zv_Vector& position)
{
    // No checkDB here; only a null vertex is refused. The caches of all loops at v are reset, and
    // both the old and new positions are recorded.
    if (!v)
        return false;
    const zv_Vector old = v->getPosition();
    v->setPosition(position);
    for (zv_Loop* l : getVertexLoops(v))
        l->resetCache();
    resetVertexNormals(v);
    record(zv_OC_MoveVertex, {v->getID()}, {}, {old, position});
    return true;
}

// ---------------------------------------------------------------------------
// Edges

bool zv_Operation::makeEdgeRecords(int edgeID, int halfID1, int halfID2, zv_Edge*& e, zv_Half*& hA,
                                   zv_Half*& hB)
{
    // Each record is made only if the one before it succeeded, so a failure leaves at most the
    // earlier ones to take back.
    e = newEdge(edgeID);
    hA = e ? newHalf(halfID1) : nullptr;
    hB = hA ? newHalf(halfID2) : nullptr;
    if (hB)
        return true;
    // An ID that cannot be revived: take back what was made.
    if (hA)
        delHalf(hA);
    if (e)
        delEdge(e);
    return false;
}

zv_Edge* zv_Operation::MakeEdge1(zv_Vertex* vA, zv_Vertex* vB, int edgeID, int halfID1, int halfID2)
{
    if (!checkDB() || !vA || !vB)
        return nullptr;
    // Both ends must be isolated vertices.
    if (vA->getOneHalf() || vB->getOneHalf()) {
        zv_PutError(className, "MakeEdge1", 1, "Vertex Topology Error.");
        return nullptr;
    }
    zv_Edge* e;
    zv_Half *hA, *hB;
    if (!makeEdgeRecords(edgeID, halfID1, halfID2, e, hA, hB))
        return nullptr;
    e->setLeftHalf(hA);
    e->setRightHalf(hB);
    hA->setVertex(vA);
    hB->setVertex(vB);
    hA->setParentEdge(e);
    hB->setParentEdge(e);
    // The two halves form a ring of two (hA to hB and back) on no loop. Each vertex points at the
    // half that leaves it.
    link(hA, hB);
    link(hB, hA);
    hA->setParentLoop(nullptr);
    hB->setParentLoop(nullptr);
    vA->setOneHalf(hA);
    vB->setOneHalf(hB);
    record(zv_OC_MakeEdge1, {vA->getID(), vB->getID(), e->getID(), hA->getID(), hB->getID()});
    return e;
}

zv_Edge* zv_Operation::MakeEdge2(zv_Vertex* vA, zv_Vertex* vB, zv_Half* h1, zv_Half* h2, bool keepSides,
                                 bool moveOneHalf, int edgeID, int halfID1, int halfID2)
{
    if (!checkDB() || !vA || !vB)
        return nullptr;
    // vA must already have edges and vB must have none; the new edge hangs vB off vA.
    if (!vA->getOneHalf() || vB->getOneHalf()) {
        zv_PutError(className, "MakeEdge2", 1, "Vertex Topology Error.");
        return nullptr;
    }
    if (!h1 || !h2) {
        zv_PutError(className, "MakeEdge2", 2, "Half Edge Null Pointer Error.");
        return nullptr;
    }
    // h1 and h2 must be consecutive at vA, with h1 ending where h2 starts.
    if (h1->getNextHalf() != h2 || h2->getPrevHalf() != h1 || h2->getVertex() != vA) {
        zv_PutError(className, "MakeEdge2", 3, "Half Edge Topology Error.");
        return nullptr;
    }
    if (h1->getParentLoop() || h2->getParentLoop()) {
        zv_PutError(className, "MakeEdge2", 4, "Half Edge Has Loop Error.");
        return nullptr;
    }
    zv_Edge* e;
    zv_Half *hA, *hB;
    if (!makeEdgeRecords(edgeID, halfID1, halfID2, e, hA, hB))
        return nullptr;
    e->setLeftHalf(hA);
    e->setRightHalf(hB);
    hA->setParentEdge(e);
    hB->setParentEdge(e);
    hA->setVertex(vA);
    hB->setVertex(vB);
    hA->setParentLoop(nullptr);
    hB->setParentLoop(nullptr);
    // The ring becomes h1, hA, hB, h2: hA runs from vA out to vB and hB runs back.
    link(h1, hA);
    link(hA, hB);
    link(hB, h2);
    vB->setOneHalf(hB);
    // With keepSides false, hB becomes the left half instead of hA.
    if (!keepSides)
        e->swapHalf();
    if (moveOneHalf)
        vA->setOneHalf(hA);
    record(zv_OC_MakeEdge2, {vB->getID(), h1->getID(), e->getID(), hA->getID(), hB->getID()},
           {keepSides, moveOneHalf});
    return e;
}

zv_Edge* zv_Operation::MakeEdge3(zv_Vertex* vA, zv_Vertex* vB, zv_Half* h1, zv_Half* h2, zv_Half* h3,
                                 zv_Half* h4, bool moveOneHalfA, bool moveOneHalfB, int edgeID, int halfID1,
                                 int halfID2)
{
    if (!checkDB() || !vA || !vB)
        return nullptr;
    // Both ends must already have edges. h1->h2 is a corner at vA and h3->h4 a corner at vB.
    if (!vA->getOneHalf() || !vB->getOneHalf()) {
        zv_PutError(className, "MakeEdge3", 1, "Vertex Topology Error.");
        return nullptr;
    }
    if (!h1 || !h2 || !h3 || !h4) {
        zv_PutError(className, "MakeEdge3", 2, "Half Edge Null Pointer Error.");
        return nullptr;
    }
    if (h1->getNextHalf() != h2 || h2->getPrevHalf() != h1 || h2->getVertex() != vA ||
        h3->getNextHalf() != h4 || h4->getPrevHalf() != h3 || h4->getVertex() != vB) {
        zv_PutError(className, "MakeEdge3", 3, "Half Edge Topology Error.");
        return nullptr;
    }
    if (h1->getParentLoop() || h2->getParentLoop() || h3->getParentLoop() || h4->getParentLoop()) {
        zv_PutError(className, "MakeEdge3", 4, "Half Edge Has Loop Error.");
        return nullptr;
    }
    zv_Edge* e;
    zv_Half *hA, *hB;
    if (!makeEdgeRecords(edgeID, halfID1, halfID2, e, hA, hB))
        return nullptr;
    e->setLeftHalf(hA);
    e->setRightHalf(hB);
    hA->setParentEdge(e);
    hB->setParentEdge(e);
    hA->setVertex(vA);
    hB->setVertex(vB);
    hA->setParentLoop(nullptr);
    hB->setParentLoop(nullptr);
    // The result is h1, hA, h4 and h3, hB, h2. If the two corners lie on different rings they join
    // into one; if on the same ring, it is cut in two.
    link(h1, hA);
    link(hA, h4);
    link(h3, hB);
    link(hB, h2);
    if (moveOneHalfA)
        vA->setOneHalf(hA);
    if (moveOneHalfB)
        vB->setOneHalf(hB);
    record(zv_OC_MakeEdge3, {h1->getID(), h3->getID(), e->getID(), hA->getID(), hB->getID()},
           {moveOneHalfA, moveOneHalfB});
    return e;
}

zv_Edge* zv_Operation::makeEdge(zv_Vertex* vA, zv_Vertex* vB, zv_Half* h1, zv_Half* h2, zv_Half* h3,
                                zv_Half* h4)
{
    if (!checkDB() || !vA || !vB)
        return nullptr;
    // If only h1 or h2 is given, MakeEdge2 runs with hA as left half and oneHalf unmoved. If no
    // corner half is given, MakeEdge1 runs. Any other mix goes to MakeEdge3, which refuses a
    // missing half.
    if ((h1 || h2) && !h3 && !h4)
        return MakeEdge2(vA, vB, h1, h2, true, false);
    if (!h1 && !h2 && !h3 && !h4)
        return MakeEdge1(vA, vB);
    return MakeEdge3(vA, vB, h1, h2, h3, h4, false, false);
}

bool zv_Operation::DeleteEdge1(zv_Edge* e)
{
    if (!checkDB() || !e || !e->getLeftHalf() || !e->getRightHalf())
        return false;
    zv_Half* hL = e->getLeftHalf();
    zv_Half* hR = e->getRightHalf();
    zv_Vertex* vL = hL->getVertex();
    zv_Vertex* vR = hR->getVertex();
    // Both vertices become isolated again.
    if (vL)
        vL->setOneHalf(nullptr);
    if (vR)
        vR->setOneHalf(nullptr);
    // IDs are taken now, because the records are gone after deletion.
    const int ids[5] = {idOf(vL), idOf(vR), e->getID(), hL->getID(), hR->getID()};
    if (!delEdge(e) || !delHalf(hL) || !delHalf(hR)) {
        zv_PutError(className, "DeleteEdge1", 1, "DataBase Error.");
        return false;
    }
    record(zv_OC_DeleteEdge1, {ids[0], ids[1], ids[2], ids[3], ids[4]});
    return true;
}

bool zv_Operation::DeleteEdge2(zv_Half* h)
{
    if (!checkDB() || !h)
        return false;
    zv_Edge* e = h->getParentEdge();
    zv_Half* m = zv_MateOf(h);
    // Not tested here: h->next must be its mate m, so vE has no other edge. deleteEdge calls this
    // only in that case.
    if (!e || !m || !h->getPrevHalf() || !m->getNextHalf())
        return false;
    zv_Vertex* vS = h->getVertex();
    zv_Vertex* vE = m->getVertex();
    zv_Half* hp = h->getPrevHalf();
    zv_Half* mn = m->getNextHalf();
    const bool wasLeft = e->getLeftHalf() == h;
    if (vE)
        vE->setOneHalf(nullptr);
    // Closes the ring over the removed spur: hp, which ends at vS, now runs straight into mn,
    // which leaves vS.
    link(hp, mn);
    bool moved = false;
    // vS keeps a valid half by moving to mn, while vE has become isolated.
    if (vS && vS->getOneHalf() == h) {
        vS->setOneHalf(mn);
        moved = true;
    }
    const int ids[5] = {idOf(vE), hp->getID(), e->getID(), h->getID(), m->getID()};
    if (!delEdge(e) || !delHalf(h) || !delHalf(m)) {
        zv_PutError(className, "DeleteEdge2", 1, "DataBase Error.");
        return false;
    }
    record(zv_OC_DeleteEdge2, {ids[0], ids[1], ids[2], ids[3], ids[4]}, {wasLeft, moved});
    return true;
}

bool zv_Operation::DeleteEdge3(zv_Edge* e)
{
    if (!checkDB() || !e)
        return false;
    zv_Half* hL = e->getLeftHalf();
    zv_Half* hR = e->getRightHalf();
    if (!hL || !hR || !hL->getPrevHalf() || !hL->getNextHalf() || !hR->getPrevHalf() || !hR->getNextHalf())
        return false;
    zv_Vertex* vL = hL->getVertex();
    zv_Vertex* vR = hR->getVertex();
    // a ends at vL and b leaves vL; c ends at vR and d leaves vR. Linking a to b and c to d undoes
    // MakeEdge3.
    zv_Half* a = hL->getPrevHalf();
    zv_Half* b = hR->getNextHalf();
    zv_Half* c = hR->getPrevHalf();
    zv_Half* d = hL->getNextHalf();
    link(a, b);
    bool movedL = false, movedR = false;
    if (vL && vL->getOneHalf() == hL) {
        vL->setOneHalf(b);
        movedL = true;
    }
    link(c, d);
    if (vR && vR->getOneHalf() == hR) {
        vR->setOneHalf(d);
        movedR = true;
    }
    const int ids[5] = {a->getID(), c->getID(), e->getID(), hL->getID(), hR->getID()};
    if (!delEdge(e) || !delHalf(hL) || !delHalf(hR)) {
        zv_PutError(className, "DeleteEdge3", 1, "DataBase Error.");
        return false;
    }
    record(zv_OC_DeleteEdge3, {ids[0], ids[1], ids[2], ids[3], ids[4]}, {movedL, movedR});
    return true;
}

bool zv_Operation::deleteEdge(zv_Edge* e)
{
    if (!checkDB())
        return false;
    // Only edges whose getEdgeStatus is 1 are deleted here.
    if (getEdgeStatus(e) != 1) {
        zv_PutError(className, "deleteEdge", 1, "No UndefEdge Error.");
        return false;
    }
    zv_Half* hL = e->getLeftHalf();
    zv_Half* hR = e->getRightHalf();
    if (!hL || !hR)
        return false;
    // The ring shape picks the inverse. A ring of two is tested first, since hL->next == hR holds
    // there as well. A half turning straight into its mate marks a dangling end. Anything else has
    // a corner at both ends.
    if (hR->getNextHalf() == hL && hR->getPrevHalf() == hL)
        return DeleteEdge1(e);
    if (hL->getNextHalf() == hR)
        return DeleteEdge2(hL);
    if (hR->getNextHalf() == hL)
        return DeleteEdge2(hR);
    return DeleteEdge3(e);
}

// ---------------------------------------------------------------------------
// Loops

zv_Loop* zv_Operation::SetLoop(zv_Half* h, bool makeNew, zv_Loop* loop, int loopID)
{
    if (!checkDB() || !h)
        return nullptr;
    if (makeNew && h->getParentLoop()) {
        zv_PutError(className, "SetLoop", 1, "Loop Definition Error.");
        return nullptr;
    }
    // A fresh loop is made when asked for or when none is given; restore deletes only a fresh one.
    const bool created = makeNew || !loop;
    zv_Loop* l = created ? newLoop(loopID) : loop;
    if (!l)
        return nullptr;
    std::vector<std::pair<zv_Half*, zv_Loop*>> changed;
    // restore puts each changed half's former loop back in reverse order, deletes a fresh loop and
    // returns null.
    auto restore = [&]() {
        for (auto it = changed.rbegin(); it != changed.rend(); ++it)
            it->first->setParentLoop(it->second);
        if (created)
            delLoop(l);
        return nullptr;
    };
    // Each half met has its predecessor as previous half (tested below), so
    // the walk meets no half twice and ends within the ring's length.
    for (zv_Half* x = h->getNextHalf(); x != h; x = x->getNextHalf()) {
        if (!x) {
            zv_PutError(className, "SetLoop", 3, "Half Edge Connection Error.");
            return restore();
        }
        // With makeNew, every half of the ring must be free of loops.
        if (makeNew && x->getParentLoop()) {
            restore();
            zv_PutError(className, "SetLoop", 2, "Loop Definition Error.");
            return nullptr;
        }
        // Both halves of one edge cannot lie on the loop; the start half
        // counts as on it already, though it takes the loop last.
        zv_Half* m = zv_MateOf(x);
        // This refusal reports no error.
        if (m && (m->getParentLoop() == l || m == h))
            return restore();
        // setParentLoop's result is kept as the half's former loop for restore.
        changed.emplace_back(x, x->setParentLoop(l));
        if (!x->getNextHalf() || x->getNextHalf()->getPrevHalf() != x) {
            restore();
            zv_PutError(className, "SetLoop", 3, "Half Edge Connection Error.");
            return nullptr;
        }
    }
    // The start half takes the loop last and becomes its oneHalf; every failure above leaves it
    // unchanged.
    h->setParentLoop(l);
    l->setOneHalf(h);
    l->resetCache();
    return l;
}

bool zv_Operation::ringAcceptsLoop(const std::vector<zv_Half*>& ring, const zv_Loop* loop) const
{
    // What SetLoop meets: the halves after the start take the loop in ring
    // order, and a half whose mate carries the loop by then stops it. A null
    // loop stands for a new one, which no half carries yet.
    std::unordered_set<const zv_Half*> done;
    // Index 0 stands for the start half and is skipped; separateLoop leaves it null for a half not
    // made yet.
    for (size_t i = 1; i < ring.size(); ++i) {
        const zv_Half* m = zv_MateOf(ring[i]);
        if (m && (done.count(m) || (loop && m->getParentLoop() == loop)))
            return false;
        done.insert(ring[i]);
    }
    return true;
}

zv_Loop* zv_Operation::makeLoop(zv_Half* h, int loopID)
{
    // With makeNew, h and every half of its ring must carry no loop yet.
    zv_Loop* l = SetLoop(h, true, nullptr, loopID);
    if (!l)
        return nullptr;
    zv_WalkRing(h, zv_NextInLoop, [](zv_Half* x) {
        if (x->getVertex())
            x->getVertex()->resetNormal();
        return true;
    });
    record(zv_OC_MakeLoop, {l->getID(), h->getID()});
    return l;
}

bool zv_Operation::deleteLoop(zv_Loop* l)
{
    if (!checkDB() || !l)
        return false;
    zv_Half* one = l->getOneHalf();
    if (!one) {
        zv_PutError(className, "deleteLoop", 2, "Parent Loop Error.");
        return false;
    }
    // Every half of the ring must name the loop before any is changed.
    std::vector<zv_Half*> ring;
    bool named = true;
    // The walk stops at the first half not naming l; closed tells whether it got back to one.
    const bool closed = zv_WalkRing(one, zv_NextInLoop, [&](zv_Half* x) {
        ring.push_back(x);
        if (x != one && x->getParentLoop() != l)
            named = false;
        return named;
    });
    if (!named || !closed) {
        zv_PutError(className, "deleteLoop", 1, "Parent Loop Error.");
        return false;
    }
    // one is tested on its own, with its own error code.
    if (one->getParentLoop() != l) {
        zv_PutError(className, "deleteLoop", 2, "Parent Loop Error.");
        return false;
    }
    // Changes start only here, after both checks have passed.
    for (zv_Half* x : ring) {
        x->setParentLoop(nullptr);
        if (x->getVertex())
            x->getVertex()->resetNormal();
    }
    const int loopIDValue = l->getID();
    if (!delLoop(l)) {
        zv_PutError(className, "deleteLoop", 3, "Delete Loop Error.");
        return false;
    }
    record(zv_OC_DeleteLoop, {loopIDValue, one->getID()});
    return true;
}

zv_Edge* zv_Operation::separateLoop(zv_Half* h1, zv_Half* h2, zv_Half* oneHalf1, zv_Half* oneHalf2,
                                    bool moveOneHalfA, bool moveOneHalfB, int edgeID, int halfID1,
                                    int halfID2, int loopID)
{
    if (!checkDB())
        return nullptr;
    // Both halves must lie on the same loop, and h2 must not directly follow h1.
    if (!h1 || !h2 || !h1->getParentLoop() || h2->getParentLoop() != h1->getParentLoop()) {
        zv_PutError(className, "separateLoop", 1, "Illegal Loop Error.");
        return nullptr;
    }
    if (h1->getNextHalf() == h2) {
        zv_PutError(className, "separateLoop", 2, "Illegal Connection Error.");
        return nullptr;
    }
    // The new edge runs from vA, where h1 ends, to vB, where h2 starts. hA closes the ring hA, h2,
    // ..., h1, which takes the new loop. hB closes hB, hN, ..., p2, which keeps L.
    zv_Loop* L = h1->getParentLoop();
    zv_Half* hN = h1->getNextHalf();
    zv_Half* p2 = h2->getPrevHalf();
    // The new ring hA, h2, ..., h1 must take a loop: refuse before any change
    // when it cannot (a broken ring, or both halves of an edge on it).
    std::vector<zv_Half*> ring(1, nullptr);
    if (!hN || !p2 || !collectRun(h2, h1, ring) || !ringAcceptsLoop(ring, nullptr)) {
        zv_PutError(className, "separateLoop", 3, "Set Loop Error.");
        return nullptr;
    }
    zv_Vertex* vA = hN->getVertex();
    zv_Vertex* vB = h2->getVertex();
    zv_Edge* e;
    zv_Half *hA, *hB;
    if (!makeEdgeRecords(edgeID, halfID1, halfID2, e, hA, hB))
        return nullptr;
    zv_Loop* newL = newLoop(loopID);
    // If the loop cannot be made, the three new records are deleted directly.
    if (!newL) {
        delHalf(hB);
        delHalf(hA);
        delEdge(e);
        return nullptr;
    }
    e->setLeftHalf(hA);
    e->setRightHalf(hB);
    hA->setParentEdge(e);
    hB->setParentEdge(e);
    hA->setVertex(vA);
    hB->setVertex(vB);
    hA->setParentLoop(nullptr);
    hB->setParentLoop(L);
    link(h1, hA);
    link(hA, h2);
    link(p2, hB);
    link(hB, hN);
    if (moveOneHalfA && vA)
        vA->setOneHalf(hA);
    if (moveOneHalfB && vB)
        vB->setOneHalf(hB);
    const int formerOneHalf = idOf(L->getOneHalf());
    // L's old oneHalf may now lie on the cut-off ring, so it is set to oneHalf2 or to hB, which
    // stays on L. The former one is recorded.
    L->setOneHalf(oneHalf2 ? oneHalf2 : hB);
    L->resetCache();
    // The ring was checked above. SetLoop makes hA the new loop's oneHalf unless oneHalf1
    // overrides it.
    SetLoop(hA, false, newL, loopID);
    if (oneHalf1)
        newL->setOneHalf(oneHalf1);
    resetVertexNormals(vA);
    resetVertexNormals(vB);
    record(zv_OC_SeparateLoop,
           {h1->getID(), h2->getID(), e->getID(), hA->getID(), hB->getID(), newL->getID(), idOf(oneHalf1),
            idOf(oneHalf2), formerOneHalf},
           {moveOneHalfA, moveOneHalfB});
    return e;
}

bool zv_Operation::uniteLoop(zv_Edge* e, zv_Half* oneHalf)
{
    if (!checkDB())
        return false;
    // e's halves must lie on two different loops; LR survives and LL is deleted.
    zv_Half* hL = e ? e->getLeftHalf() : nullptr;
    zv_Half* hR = e ? e->getRightHalf() : nullptr;
    zv_Loop* LL = hL ? hL->getParentLoop() : nullptr;
    zv_Loop* LR = hR ? hR->getParentLoop() : nullptr;
    if (!LL || !LR) {
        zv_PutError(className, "uniteLoop", 1, "No BothDefEdge Error.");
        return false;
    }
    if (LL == LR) {
        zv_PutError(className, "uniteLoop", 2, "Half Edge Connection Error.");
        return false;
    }
    zv_Vertex* vL = hL->getVertex();
    zv_Vertex* vR = hR->getVertex();
    zv_Half* pL = hL->getPrevHalf();
    zv_Half* nL = hL->getNextHalf();
    zv_Half* pR = hR->getPrevHalf();
    zv_Half* nR = hR->getNextHalf();
    // The joined ring nR ... pR, nL ... pL must take the right loop: refuse
    // before any change when it cannot (a broken ring, or both halves of
    // another edge on it).
    std::vector<zv_Half*> joined;
    // A half whose next is itself is refused. The joined ring is nR..pR followed by nL..pL, the
    // order the two links below produce.
    bool ok = pL && nL && pR && nR && nL != hL && nR != hR && collectRun(nR, pR, joined) &&
              collectRun(nL, pL, joined);
    // SetLoop starts from LR's oneHalf, or from nR when that oneHalf is hR, which is about to be
    // deleted.
    zv_Half* start = LR->getOneHalf() == hR ? nR : LR->getOneHalf();
    std::vector<zv_Half*> ring;
    if (ok) {
        // The ring is rotated to begin at start, the order in which SetLoop visits it; start must
        // be found on it.
        size_t at = joined.size();
        for (size_t i = 0; i < joined.size(); ++i) {
            if (joined[i] == start)
                at = i;
        }
        ok = at < joined.size();
        for (size_t i = 0; ok && i < joined.size(); ++i)
            ring.push_back(joined[(at + i) % joined.size()]);
        ok = ok && ringAcceptsLoop(ring, LR);
    }
    if (!ok) {
        zv_PutError(className, "uniteLoop", 4, "Set Loop Error.");
        return false;
    }
    // pL ends at vL, where nR starts, and pR ends at vR, where nL starts.
    link(pL, nR);
    link(pR, nL);
    bool movedL = false, movedR = false;
    if (vL && vL->getOneHalf() == hL) {
        vL->setOneHalf(nR);
        movedL = true;
    }
    if (vR && vR->getOneHalf() == hR) {
        vR->setOneHalf(nL);
        movedR = true;
    }
    // -1 marks a oneHalf that was the removed half itself.
    const int leftOneHalf = LL->getOneHalf() == hL ? -1 : idOf(LL->getOneHalf());
    const int rightOneHalf = LR->getOneHalf() == hR ? -1 : idOf(LR->getOneHalf());
    // Every half of the joined ring, LL's included, now takes LR.
    SetLoop(start, false, LR);
    if (oneHalf)
        LR->setOneHalf(oneHalf);
    const int afterOneHalf = idOf(LR->getOneHalf());
    const int ids[6] = {pL->getID(), nL->getID(), e->getID(), hL->getID(), hR->getID(), LL->getID()};
    if (!delEdge(e) || !delHalf(hL) || !delHalf(hR) || !delLoop(LL)) {
        zv_PutError(className, "uniteLoop", 3, "Delete Elements Error.");
        return false;
    }
    resetVertexNormals(vL);
    resetVertexNormals(vR);
    record(zv_OC_UniteLoop,
           {ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], leftOneHalf, rightOneHalf, afterOneHalf},
           {movedL, movedR});
    return true;
}

// ---------------------------------------------------------------------------
// Splitting and joining edges

zv_Vertex* zv_Operation::separateEdge(zv_Edge* e, bool useLeft, bool newLeft, bool moveLoopHalf1,
                                      bool moveLoopHalf2, const zv_Vector* position, int vertexID, int edgeID,
                                      int halfID1, int halfID2)
{
    if (!checkDB() || !e)
        return nullptr;
    // p runs from vS to vE and q runs back. Afterwards p and q keep e between the new vertex v and
    // vE, and the new edge e2 spans vS to v, with hA before p and hB after q.
    zv_Half* p = useLeft ? e->getLeftHalf() : e->getRightHalf();
    zv_Half* q = useLeft ? e->getRightHalf() : e->getLeftHalf();
    if (!p || !q || !p->getPrevHalf() || !q->getNextHalf())
        return nullptr;
    zv_Vertex* vS = p->getVertex();
    zv_Vertex* vE = q->getVertex();
    if (!vS || !vE)
        return nullptr;
    zv_Loop* Lp = p->getParentLoop();
    zv_Loop* Lq = q->getParentLoop();
    zv_Vertex* v = newVertex(vertexID);
    if (!v)
        return nullptr;
    zv_Edge* e2;
    zv_Half *hA, *hB;
    if (!makeEdgeRecords(edgeID, halfID1, halfID2, e2, hA, hB)) {
        delVertex(v);
        return nullptr;
    }
    // newLeft picks which new half is e2's left one.
    e2->setLeftHalf(newLeft ? hA : hB);
    e2->setRightHalf(newLeft ? hB : hA);
    hA->setVertex(vS);
    hA->setParentEdge(e2);
    hA->setParentLoop(Lp);
    hB->setVertex(v);
    hB->setParentEdge(e2);
    hB->setParentLoop(Lq);
    // hA goes in before p, then hB after q; one after the other, so that an
    // end without other edges (where q runs into p) is linked right too.
    link(p->getPrevHalf(), hA);
    link(hA, p);
    link(hB, q->getNextHalf());
    link(q, hB);
    p->setVertex(v);
    // Without a position the midpoint is used: (0,0,0) and (2,0,0) give (1,0,0).
    const zv_Vector pos = position ? *position : (vS->getPosition() + vE->getPosition()) / 2.0;
    v->setPosition(pos);
    v->setOneHalf(p);
    // p no longer leaves vS, so a oneHalf pointing at it moves to hA.
    if (vS->getOneHalf() == p)
        vS->setOneHalf(hA);
    vS->resetNormal();
    vE->resetNormal();
    if (moveLoopHalf1 && Lp)
        Lp->setOneHalf(hA);
    if (moveLoopHalf2 && Lq)
        Lq->setOneHalf(hB);
    if (Lp)
        Lp->resetCache();
    if (Lq)
        Lq->resetCache();
    record(zv_OC_SeparateEdge, {e->getID(), v->getID(), e2->getID(), hA->getID(), hB->getID()},
           {useLeft, newLeft, moveLoopHalf1, moveLoopHalf2}, {pos});
    return v;
}

bool zv_Operation::uniteEdge(zv_Vertex* v)
{
    if (!checkDB())
        return false;
    // Only a vertex with exactly two edges is removed. r leaves v, and p2 arrives at v from w on
    // the other edge; p3, sitting after s, must be p2's mate.
    zv_Half* r = v && getVertexEdgeNum(v) == 2 ? v->getOneHalf() : nullptr;
    zv_Half* s = zv_MateOf(r);
    zv_Half* p2 = r ? r->getPrevHalf() : nullptr;
    zv_Half* p3 = s ? s->getNextHalf() : nullptr;
    if (!r || !s || !p2 || !p3 || zv_MateOf(p2) != p3 || !p2->getPrevHalf() || !p3->getNextHalf()) {
        zv_PutError(className, "uniteEdge", 1, "Connect Edge Number Error.");
        return false;
    }
    zv_Edge* e1 = r->getParentEdge();
    zv_Edge* e2 = p2->getParentEdge();
    zv_Vertex* w = p2->getVertex();
    zv_Half* a = p2->getPrevHalf();
    zv_Half* b = p3->getNextHalf();
    zv_Loop* L1 = r->getParentLoop();
    zv_Loop* L2 = s->getParentLoop();
    // Both sides need loops of more than three halves, so neither drops below a triangle.
    if (!L1 || !L2 || !ringLongerThan(L1->getOneHalf(), 3) || !ringLongerThan(L2->getOneHalf(), 3)) {
        zv_PutError(className, "uniteEdge", 2, "Polygon Size Error.");
        return false;
    }
    const zv_Vector position = v->getPosition();
    const bool rLeft = e1->getLeftHalf() == r;
    const bool p2Left = e2->getLeftHalf() == p2;
    bool moved1 = false, moved2 = false;
    // A loop whose oneHalf is about to be deleted moves to the surviving half on the same side.
    if (L1->getOneHalf() == p2) {
        L1->setOneHalf(r);
        moved1 = true;
    }
    if (L2->getOneHalf() == p3) {
        L2->setOneHalf(s);
        moved2 = true;
    }
    if (a == p3) {
        // w has no other edge: the ring turns at w from s straight into r.
        link(s, r);
    } else {
        link(a, r);
        link(s, b);
    }
    // r now starts at w, so e1 spans w to s's vertex, and e2 and v can go.
    r->setVertex(w);
    if (w && w->getOneHalf() == p2)
        w->setOneHalf(r);
    const int ids[5] = {e1->getID(), v->getID(), e2->getID(), p2->getID(), p3->getID()};
    if (!delEdge(e2) || !delHalf(p2) || !delHalf(p3) || !delVertex(v)) {
        zv_PutError(className, "uniteEdge", 3, "Delete Elements Error.");
        return false;
    }
    L1->resetCache();
    L2->resetCache();
    resetVertexNormals(w);
    resetVertexNormals(s->getVertex());
    record(zv_OC_UniteEdge, {ids[0], ids[1], ids[2], ids[3], ids[4]}, {rLeft, p2Left, moved1, moved2},
           {position});
    return true;
}

void zv_Operation::reverseLoops()
{
    if (!checkDB())
        return;
    struct Around
    {
        zv_Edge* e;
        zv_Half *lPrev, *lNext, *rPrev, *rNext;
    };
    // A first pass saves the mates of the halves around each edge, because rewriting in the same
    // pass would read links already changed.
    std::vector<Around> edges;
    for (zv_Edge* e = getNextEdge(nullptr); e; e = getNextEdge(e)) {
        zv_Half* hL = e->getLeftHalf();
        zv_Half* hR = e->getRightHalf();
        // Edges lacking a half are left as they are.
        if (!hL || !hR)
            continue;
        edges.push_back({e, zv_MateOf(hL->getPrevHalf()), zv_MateOf(hL->getNextHalf()),
                         zv_MateOf(hR->getPrevHalf()), zv_MateOf(hR->getNextHalf())});
    }
    for (const Around& a : edges) {
        zv_Half* hL = a.e->getLeftHalf();
        zv_Half* hR = a.e->getRightHalf();
        // Each half now runs the other way: hR's new next is the mate of hL's old previous half,
        // and likewise for the rest. The two halves also swap loops.
        hR->setNextHalf(a.lPrev);
        hR->setPrevHalf(a.lNext);
        hL->setNextHalf(a.rPrev);
        hL->setPrevHalf(a.rNext);
        zv_Loop* l = hL->getParentLoop();
        hL->setParentLoop(hR->getParentLoop());
        hR->setParentLoop(l);
    }
    // After the swap each loop is carried by the mates of its old halves, so its oneHalf becomes
    // that half's mate.
    for (zv_Loop* l = getNextLoop(nullptr); l; l = getNextLoop(l))
        l->setOneHalf(zv_MateOf(l->getOneHalf()));
    for (zv_Loop* l = getNextLoop(nullptr); l; l = getNextLoop(l))
        l->resetCache();
    for (zv_Vertex* v = getNextVertex(nullptr); v; v = getNextVertex(v))
        v->resetNormal();
    record(zv_OC_ReverseLoops, {});
}

void zv_Operation::setTesselateMode(bool on)
{
    tessMode = on;
    for (zv_Loop* l = getNextLoop(nullptr); l; l = getNextLoop(l)) {
        l->setTesselateMode(on);
        // Switching on also calls isTesselated on each loop.
        if (on)
            l->isTesselated();
    }
}
