/*
 * Builds a half-edge solid in the store from an indexed face set: one vertex per position, then
 * one loop per face, whose corner numbers are 1-based positions in that list. With flag set, an
 * edge already made by an earlier face is found through the VertexIndex and its left half is
 * taken. Halves that no face took are linked afterwards into rings without a loop. Without flag,
 * every face edge is new and its mates form a reversed ring without a loop right away. made maps
 * corner numbers to vertices during a build, edgeCount counts faces per edge, openHalves indexes
 * halves lacking a previous half by start vertex, and any failure clears the whole store.
 */
#include "zv_ifset_handle.h"

#include "zv_error.h"

namespace {

const char* const className = "zv_IFSetHandle";

// The edge's ID, its halves' start vertex IDs and positions, as the refusals
// of a shared edge report them.
std::string edgeDetails(const zv_Edge* e)
{
    // A missing half or vertex is printed as ID -1 with a default vector.
    const zv_Vertex* r = e->getRightHalf() ? e->getRightHalf()->getVertex() : nullptr;
    const zv_Vertex* l = e->getLeftHalf() ? e->getLeftHalf()->getVertex() : nullptr;
    const zv_Vector rp = r ? r->getPosition() : zv_Vector();
    const zv_Vector lp = l ? l->getPosition() : zv_Vector();
    return zv_StrPrintf("Edge ID ... %d\n", e->getID()) +
           zv_StrPrintf("VID ... %d, %d\n", r ? r->getID() : -1, l ? l->getID() : -1) +
           zv_StrPrintf("RPosition ... (%g, %g, %g), ", rp.x, rp.y, rp.z) +
           zv_StrPrintf("LPosition ... (%g, %g, %g), ", lp.x, lp.y, lp.z);
}

} // namespace

int zv_IFSetHandle::GetEdgeCount(const zv_Edge* e) const
{
    auto it = edgeCount.find(e);
    // 0 for an edge that no face has used.
    return it == edgeCount.end() ? 0 : it->second;
}

zv_Vertex* zv_IFSetHandle::vertexOf(int number) const
{
    // Corner numbers are 1-based, so 1 is the first vertex made. 0, negative numbers and numbers
    // past the position count give null.
    if (number < 1 || static_cast<size_t>(number) > made.size())
        return nullptr;
    return made[static_cast<size_t>(number) - 1];
}

void zv_IFSetHandle::fail()
{
    // Clears the whole store, not only what this build added, and drops the build's vertex list
    // and open-half index.
    dataBase->AllClear();
    made.clear();
    openHalves.clear();
    openIndexed = false;
}

bool zv_IFSetHandle::SetIndexFaceData(const std::vector<zv_Vector>* positions,
                                      const std::vector<std::vector<int>>* faces, bool flag)
{
    if (!dataBase || !positions || !faces)
        return false;
    // One vertex per position, in order, so corner number k names the vertex of the k-th position.
    made.clear();
    made.reserve(positions->size());
    for (const zv_Vector& p : *positions) {
        zv_Vertex* v = dataBase->VNew();
        v->setPosition(p);
        made.push_back(v);
    }
    VertexIndex index;
    for (const std::vector<int>& face : *faces) {
        if (!DefineNewLoop(face, index, flag)) {
            fail();
            return false;
        }
    }
    // Only the shared build leaves halves without ring links. Those are closed into rings first,
    // and then the whole store is checked.
    if (flag) {
        if (!SearchAllUndefLoop() || !dataBase->AllCheck()) {
            fail();
            return false;
        }
    }
    // The vertex list only serves corner lookup while building.
    made.clear();
    return true;
}

bool zv_IFSetHandle::DefineNewLoop(const std::vector<int>& face, VertexIndex& index, bool flag)
{
    // A face of fewer than 2 corners is refused. A face of n corners gives n directed edges with
    // wraparound: [1, 2, 3] gives 1 to 2, 2 to 3 and 3 to 1.
    if (face.size() < 2) {
        zv_PutError(className, "DefineNewLoop", 1, "Face Size Error.");
        return false;
    }
    std::vector<zv_Half*> faceHalves, outerHalves;
    faceHalves.reserve(face.size());
    for (size_t i = 0; i < face.size(); ++i) {
        const int a = face[i];
        const int b = face[i + 1 < face.size() ? i + 1 : 0];
        if (!DefineNewEH(a, b, index, faceHalves, outerHalves, flag))
            return false;
    }
    SetLoopRing(faceHalves, true);
    if (!flag) {
        // The mates run backwards, so reversing their order makes each one end where the next
        // starts. For [1, 2, 3] the outer ring is 1 to 3, 3 to 2, 2 to 1.
        std::vector<zv_Half*> outer(outerHalves.rbegin(), outerHalves.rend());
        SetLoopRing(outer, false);
    }
    return true;
}

bool zv_IFSetHandle::DefineNewEH(int a, int b, VertexIndex& index, std::vector<zv_Half*>& faceHalves,
                                 std::vector<zv_Half*>& outerHalves, bool flag)
{
    zv_Vertex* va = vertexOf(a);
    zv_Vertex* vb = vertexOf(b);
    if (!va || !vb) {
        zv_PutError(className, "DefineNewEH", 1, "No Exist Vertex Error.");
        return false;
    }
    if (flag) {
        if (zv_Edge* e = SearchEdge(va->getID(), vb->getID(), index)) {
            // A third face on the same edge is refused with code 2.
            int& count = edgeCount[e];
            ++count;
            if (count > 2) {
                zv_PutError(className, "DefineNewEH", 2, edgeDetails(e));
                return false;
            }
            // The earlier face ran from b to a, so the free left half runs from
            // a to b; a face running the same way would take a half of the
            // wrong direction and break both rings.
            if (e->getLeftHalf()->getVertex() != va) {
                zv_PutError(className, "DefineNewEH", 3, "Edge Direction Error.\n" + edgeDetails(e));
                return false;
            }
            faceHalves.push_back(e->getLeftHalf());
            return true;
        }
    }
    // New edge: its right half runs from a to b and belongs to this face. Without flag, its left
    // half goes to the outer ring.
    zv_Half* h = MakeNewEH(va, vb, index);
    faceHalves.push_back(h);
    if (!flag)
        outerHalves.push_back(zv_MateOf(h));
    edgeCount[h->getParentEdge()] = 1;
    return true;
}

zv_Half* zv_IFSetHandle::MakeNewEH(zv_Vertex* a, zv_Vertex* b, VertexIndex& index)
{
    zv_Edge* e = dataBase->ENew();
    zv_Half* h1 = dataBase->HNew();
    zv_Half* h2 = dataBase->HNew();
    e->setRightHalf(h1);
    e->setLeftHalf(h2);
    h1->setParentEdge(e);
    h2->setParentEdge(e);
    h1->setVertex(a);
    h2->setVertex(b);
    // Each vertex's one-half becomes the latest half starting there. The index keeps only the
    // first edge entered between a and b, so a later duplicate, possible without flag, is not
    // entered.
    a->setOneHalf(h1);
    b->setOneHalf(h2);
    if (!index.find(a->getID(), b->getID()))
        index.enter(a->getID(), b->getID(), e);
    return h1;
}

void zv_IFSetHandle::SetLoopRing(const std::vector<zv_Half*>& halves, bool withLoop)
{
    if (halves.empty())
        return;
    // A face ring gets a new loop, while an outer ring gets null as its parent loop. A single half
    // becomes its own previous and next half.
    zv_Loop* loop = withLoop ? dataBase->LNew() : nullptr;
    for (size_t i = 1; i < halves.size(); ++i) {
        halves[i]->setPrevHalf(halves[i - 1]);
        halves[i - 1]->setNextHalf(halves[i]);
        halves[i]->setParentLoop(loop);
    }
    halves.front()->setPrevHalf(halves.back());
    halves.back()->setNextHalf(halves.front());
    halves.front()->setParentLoop(loop);
    if (loop)
        loop->setOneHalf(halves.front());
}

void zv_IFSetHandle::indexOpenHalves()
{
    openHalves.clear();
    // Each start vertex maps to its halves without a previous half, ordered by ID.
    for (zv_Half* h = dataBase->HNext(nullptr); h; h = dataBase->HNext(h))
        if (!h->getPrevHalf())
            openHalves[h->getVertex()].emplace(h->getID(), h);
    openIndexed = true;
}

bool zv_IFSetHandle::SearchAllUndefLoop()
{
    if (!dataBase)
        return false;
    indexOpenHalves();
    bool ok = true;
    // Halves linked by an earlier walk already have a next half and are skipped. The first failed
    // walk ends the scan.
    for (zv_Half* h = dataBase->HNext(nullptr); h && ok; h = dataBase->HNext(h))
        if (!h->getNextHalf())
            ok = SearchUndefLoop(h);
    openHalves.clear();
    openIndexed = false;
    return ok;
}

bool zv_IFSetHandle::SearchUndefLoop(zv_Half* start)
{
    if (!start)
        return true;
    if (!dataBase)
        return false;
    // Called alone, it builds and drops its own index. Under SearchAllUndefLoop it shares that
    // call's index, where buckets emptied by earlier walks stay empty.
    const bool ownIndex = !openIndexed;
    if (ownIndex)
        indexOpenHalves();
    bool ok = false;
    // Every step takes a half that had no previous half, so the walk ends
    // after at most as many steps as there were such halves.
    for (zv_Half* c = start;;) {
        zv_Half* mate = zv_MateOf(c);
        // The next half must start where c ends, which is its mate's vertex, and exactly one open
        // half may start there; none or several is reported. Example: c runs from 2 to 5, so the
        // single open half starting at 5 is taken.
        auto it = mate ? openHalves.find(mate->getVertex()) : openHalves.end();
        if (it == openHalves.end() || it->second.size() != 1) {
            zv_PutError(className, "SearchUndefLoop", 1, "Half Edge Count Error.");
            break;
        }
        zv_Half* candidate = it->second.rbegin()->second;
        // Emptying the bucket keeps the same half from being taken twice.
        it->second.clear();
        c->setNextHalf(candidate);
        candidate->setPrevHalf(c);
        if (candidate == start) {
            ok = true;
            break;
        }
        if (candidate->getNextHalf()) {
            // Only the start of the ring being closed has a next half but no
            // previous one; any other such half belongs to a broken store.
            zv_PutError(className, "SearchUndefLoop", 1, "Half Edge Count Error.");
            break;
        }
        c = candidate;
    }
    if (ownIndex) {
        openHalves.clear();
        openIndexed = false;
    }
    return ok;
}
