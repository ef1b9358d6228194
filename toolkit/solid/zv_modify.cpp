/*
 * Implements the zv_Modify shape builders on the Euler operators of zv_Operation: point and line
 * sets, polygons, index-based vertex moves and edge contraction. A polygon is built as a chain of
 * edges, each attached to the previous one, and is closed by one more edge and a loop. Index-based
 * calls turn their arguments into vertex IDs, 2 line + end + 1 or index - order + 1, computed in
 * long long so that overflow gives -1 or a refusal. Contraction checks the edge, unites the loops
 * across it and removes the dropped vertex, leaving one loop. It then splits that loop again at
 * the dropped vertex's former neighbours and moves the kept vertex.
 */
#include "zv_modify.h"

#include "zv_error.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

const char* const className = "zv_Modify";

// The vertex ID 2 line + end + 1 as an int, or -1 when it falls outside.
int segmentVertexID(int line, long long end)
{
    const long long id = 2LL * line + end + 1;
    return id >= 1 && id <= INT_MAX ? static_cast<int>(id) : -1;
}

// The half of e that starts at v, or null.
zv_Half* halfFrom(const zv_Edge* e, const zv_Vertex* v)
{
    if (!e)
        return nullptr;
    if (e->getLeftHalf() && e->getLeftHalf()->getVertex() == v)
        return e->getLeftHalf();
    if (e->getRightHalf() && e->getRightHalf()->getVertex() == v)
        return e->getRightHalf();
    return nullptr;
}

zv_Vertex* startOf(const zv_Half* h)
{
    return h ? h->getVertex() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Points and lines

void zv_Modify::makePoint(int count, const zv_Vector* positions)
{
    if (!checkDB())
        return;
    // The store is cleared before the null check, so null positions leave an empty solid; the
    // vector form returns first instead.
    AllClear();
    if (!positions)
        return;
    for (int i = 0; i < count; ++i)
        makeVertex(positions[i]);
}

void zv_Modify::makePoint(const std::vector<zv_Vector>* positions)
{
    if (!checkDB() || !positions)
        return;
    AllClear();
    for (const zv_Vector& p : *positions)
        makeVertex(p);
}

zv_Vertex* zv_Modify::pushPoint(const zv_Vector& position)
{
    if (!checkDB())
        return nullptr;
    return makeVertex(position);
}

void zv_Modify::makeLines(int count, const zv_Vector* pairs)
{
    if (!checkDB() || !pairs)
        return;
    AllClear();
    // count counts pairs, so 2 count vectors are read.
    for (int i = 0; i < count; ++i)
        makeLine(pairs[2 * i], pairs[2 * i + 1]);
}

void zv_Modify::makeLines(const std::vector<zv_Vector>* points)
{
    if (!checkDB() || !points)
        return;
    AllClear();
    // The i + 1 bound skips an odd last point.
    for (size_t i = 0; i + 1 < points->size(); i += 2)
        makeLine((*points)[i], (*points)[i + 1]);
}

zv_Edge* zv_Modify::makeLine(const zv_Vector& start, const zv_Vector& end)
{
    if (!checkDB())
        return nullptr;
    // Each segment gets two fresh vertices and shares none. In a cleared store this gives segment
    // k the IDs 2k + 1 and 2k + 2.
    zv_Vertex* a = makeVertex(start);
    zv_Vertex* b = makeVertex(end);
    return makeEdge(a, b);
}

bool zv_Modify::changeLine(int line, const zv_Vector& start, const zv_Vector& end)
{
    if (!checkDB())
        return false;
    zv_Vertex* a = getVData(segmentVertexID(line, 0));
    zv_Vertex* b = getVData(segmentVertexID(line, 1));
    if (!a || !b)
        return false;
    // Both moves are tried even when the first one fails, so the start may move while the result
    // is false.
    const bool movedA = moveVertex(a, start);
    const bool movedB = moveVertex(b, end);
    return movedA && movedB;
}

bool zv_Modify::setLinePos(int line, int end, const zv_Vector& position)
{
    if (!checkDB())
        return false;
    zv_Vertex* v = getVData(segmentVertexID(line, end));
    return v && moveVertex(v, position);
}

bool zv_Modify::setLinePos(int end, const zv_Vector& position)
{
    if (end != 0 && end != 1)
        return false;
    return setLinePos(0, end, position);
}

// ---------------------------------------------------------------------------
// Polygons

zv_Loop* zv_Modify::makePolygon(const std::vector<zv_Vector>* points, bool open, bool clearFirst)
{
    // Too few points return before anything is cleared, so the existing shape stays.
    if (!points || points->size() < 3 || !checkDB())
        return nullptr;
    if (clearFirst)
        AllClear();
    // A failure clears the whole solid, including any shape kept with clearFirst false.
    auto failure = [this](int code, const char* message) -> zv_Loop* {
        zv_PutError(className, "makePolygon", code, message);
        AllClear();
        return nullptr;
    };
    std::vector<zv_Vertex*> p;
    p.reserve(points->size());
    for (const zv_Vector& q : *points) {
        zv_Vertex* v = makeVertex(q);
        if (!v)
            return failure(1, "Make Edge Error.");
        p.push_back(v);
    }
    const size_t n = p.size();
    // The chain grows from p[1]–p[0]. For three points, p[1]–p[2] is added next, and the closing
    // edge p[2]–p[0] follows below.
    zv_Edge* e = makeEdge(p[1], p[0]);
    if (!e)
        return failure(1, "Make Edge Error.");
    for (size_t i = 2; i < n; ++i) {
        // Each new edge is attached at p[i - 1] beside the previous edge, using that edge's half
        // starting at p[i - 1] and its mate.
        zv_Half* b = halfFrom(e, p[i - 1]);
        zv_Half* a = zv_MateOf(b);
        e = b ? makeEdge(p[i - 1], p[i], a, b) : nullptr;
        if (!e)
            return failure(2, "Make Edge Error.");
    }
    if (open)
        return nullptr;
    // Both chain ends have exactly one edge here. The closing edge joins them, and the loop is
    // made from the mate side.
    zv_Half* a = p[n - 1]->getOneHalf();
    zv_Half* b = p[0]->getOneHalf();
    zv_Half* am = zv_MateOf(a);
    zv_Half* bm = zv_MateOf(b);
    if (!am || !bm || !makeEdge(p[n - 1], p[0], am, a, bm, b))
        return failure(3, "Make Edge Error.");
    zv_Loop* loop = makeLoop(am);
    if (!loop)
        return failure(4, "Make Loop Error.");
    return loop;
}

zv_Loop* zv_Modify::makePolygon(int count, const zv_Vector* points, bool open, bool clearFirst)
{
    if (!points || count < 0)
        return nullptr;
    const std::vector<zv_Vector> copy(points, points + count);
    return makePolygon(&copy, open, clearFirst);
}

void zv_Modify::pushPolygonVertex(const zv_Vector& position, bool open)
{
    if (!checkDB())
        return;
    // With 0 vertices a lone vertex is made; with 1, an edge is made to it. A closed shape of 2
    // vertices is rebuilt from 3 points into the first triangle.
    const int n = getVNum();
    if (n == 0) {
        makeVertex(position);
        return;
    }
    if (n == 1) {
        zv_Vertex* old = getNextVertex(nullptr);
        zv_Vertex* v = makeVertex(position);
        makeEdge(v, old);
        return;
    }
    if (open) {
        zv_Vertex* v = getLastVertex();
        // Only a chain end, with exactly one edge, is extended; otherwise nothing happens.
        if (getVertexEdgeNum(v) != 1)
            return;
        zv_Half* h = v->getOneHalf();
        zv_Vertex* w = makeVertex(position);
        makeEdge(v, w, zv_MateOf(h), h);
        return;
    }
    std::vector<zv_Vector> points;
    points.reserve(static_cast<size_t>(n) + 1);
    for (zv_Vertex* v = getNextVertex(nullptr); v; v = getNextVertex(v))
        points.push_back(v->getPosition());
    points.push_back(position);
    AllClear();
    makePolygon(&points, false, true);
}

// ---------------------------------------------------------------------------
// Vertices by index

bool zv_Modify::moveVPosition(int index, const zv_Vector& position, int order)
{
    if (!checkDB())
        return false;
    // Index 5 gives ID 5 with order 1 and ID 6 with order 0.
    const long long id = static_cast<long long>(index) - order + 1;
    if (id < 1 || id > INT_MAX)
        return false;
    zv_Vertex* v = getVData(static_cast<int>(id));
    return v && moveVertex(v, position);
}

bool zv_Modify::moveVPosition(int index, double x, double y, double z, int order)
{
    return moveVPosition(index, zv_Vector(x, y, z), order);
}

bool zv_Modify::moveVPosition(int index, const double* xyz, int order)
{
    if (!xyz)
        return false;
    // xyz must point to three doubles.
    return moveVPosition(index, zv_Vector(xyz[0], xyz[1], xyz[2]), order);
}

// ---------------------------------------------------------------------------
// Edge contraction

namespace {

// Whether contracting the edge of h keeps the faces across h's neighbours
// apart: false for a loop of two halves and when the loops across the next
// and the previous half meet in one edge at the far corner.
bool sideTest(const zv_Half* h)
{
    if (!h)
        return false;
    zv_Half* nx = h->getNextHalf();
    zv_Half* pv = h->getPrevHalf();
    if (!nx || !pv || nx == pv)
        return false;
    zv_Half* a = zv_MateOf(pv);
    zv_Half* b = zv_MateOf(nx);
    a = a ? a->getNextHalf() : nullptr;
    b = b ? b->getPrevHalf() : nullptr;
    if (!a || !b)
        return false;
    return a->getParentEdge() != b->getParentEdge();
}

} // namespace

bool zv_Modify::checkContract(zv_Edge* edge)
{
    if (!edge)
        return false;
    zv_Half* r = edge->getRightHalf();
    zv_Half* l = edge->getLeftHalf();
    if (!r || !l)
        return false;
    // Only the sides that have a loop are tested.
    if (r->getParentLoop() && !sideTest(r))
        return false;
    if (l->getParentLoop() && !sideTest(l))
        return false;
    // Both ends need more than two edges.
    return getVertexEdgeNum(r->getVertex()) > 2 && getVertexEdgeNum(l->getVertex()) > 2;
}

zv_Loop* zv_Modify::removeVertexInLoop(zv_Vertex* v)
{
    if (!checkDB() || !v || !existVertex(v) || !v->getOneHalf())
        return nullptr;
    // Removing v takes an edge from each neighbour, so a neighbour with fewer than 3 edges is
    // refused.
    for (zv_Vertex* n : getVertexNeighbours(v))
        if (getVertexEdgeNum(n) < 3)
            return nullptr;
    const std::vector<zv_Edge*> edges = getVertexEdges(v);
    std::vector<zv_Loop*> loops;
    std::unordered_set<zv_Loop*> seen;
    // A loop met more than once around v is listed only once, so it is deleted only once.
    for (zv_Loop* l : getVertexLoops(v))
        if (seen.insert(l).second)
            loops.push_back(l);
    // r starts at a neighbour and lies on the outer ring that remains once v's edges are gone. It
    // is taken before the deletions and later gets the new loop.
    zv_Half* r = v->getOneHalf()->getNextHalf();
    for (zv_Loop* l : loops)
        if (!deleteLoop(l))
            return nullptr;
    for (zv_Edge* e : edges)
        if (!deleteEdge(e))
            return nullptr;
    if (!DeleteVertex(v))
        return nullptr;
    return makeLoop(r);
}

bool zv_Modify::ContractEdge(zv_Edge* edge, const zv_Vector& position, bool right)
{
    if (!checkDB() || !edge || !existEdge(edge))
        return false;
    zv_Half* rh = edge->getRightHalf();
    zv_Half* lh = edge->getLeftHalf();
    if (!rh || !lh || !rh->getParentLoop() || !lh->getParentLoop() || !checkContract(edge))
        return false;
    zv_Half* keepSide = right ? rh : lh;
    zv_Half* dropSide = right ? lh : rh;
    // keepSide runs from x to k, so h starts at k. w1 and w2 are the far corners of the two faces
    // beside the edge, which stay neighbours of k without a cut.
    zv_Vertex* k = startOf(keepSide);
    zv_Vertex* x = startOf(dropSide);
    zv_Half* h = dropSide->getNextHalf();
    zv_Vertex* w1 = startOf(h ? h->getNextHalf() : nullptr);
    zv_Vertex* w2 = startOf(keepSide->getPrevHalf());
    if (!k || !x || !h)
        return false;

    if (!uniteLoop(edge))
        return false;
    // x's neighbours must be read before removeVertexInLoop deletes its edges.
    const std::vector<zv_Vertex*> neighbours = getVertexNeighbours(x);
    const std::unordered_set<const zv_Vertex*> near(neighbours.begin(), neighbours.end());
    zv_Loop* merged = removeVertexInLoop(x);
    // The single remaining ring must be the one that holds h, or the contraction is refused with a
    // report.
    if (!merged || merged != h->getParentLoop()) {
        zv_PutError(className, "ContractEdge", 1, "Illegal Loop Error.");
        return false;
    }
    std::vector<zv_Half*> cuts;
    // The walk goes once around the merged ring from h's next half back to h. Each former
    // neighbour of x, other than w1 and w2, marks a cut at the half before it.
    zv_WalkRing(h->getNextHalf(), zv_NextInLoop, [&](zv_Half* d) {
        if (d == h)
            return false;
        zv_Vertex* s = d->getVertex();
        if (near.count(s) && s != w1 && s != w2)
            cuts.push_back(d->getPrevHalf());
        return true;
    });
    zv_Half* to = h;
    for (zv_Half* c : cuts) {
        // Each split adds an edge from k through to. to then becomes that edge's half starting at
        // k, so the next split is made from k again.
        zv_Edge* e = separateLoop(c, to);
        if (!e)
            return false;
        to = halfFrom(e, k);
        if (!to)
            return false;
    }
    // The kept vertex moves last, after the topology has been rebuilt.
    return moveVertex(k, position);
}

bool zv_Modify::ContractEdge(zv_Edge* edge, bool right)
{
    if (!checkDB() || !edge || !existEdge(edge))
        return false;
    zv_Vertex* a = startOf(edge->getRightHalf());
    zv_Vertex* b = startOf(edge->getLeftHalf());
    if (!a || !b)
        return false;
    const zv_Vector pa = a->getPosition();
    const zv_Vector pb = b->getPosition();
    // The kept end moves to the midpoint of the two ends.
    const zv_Vector mid((pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2);
    return ContractEdge(edge, mid, right);
}
