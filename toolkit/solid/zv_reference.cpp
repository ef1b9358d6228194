/*
 * Answers topology questions about a half-edge solid by following stored links only. Layer 1 reads
 * single links. Layer 2 collects the ring about a vertex and the ring along a loop through two
 * local walkers. Layer 3 combines those rings. Each layer inherits the one below and calls its
 * queries, so a null argument falls through to a null, zero or empty answer. Results are new
 * vectors returned by value.
 */
#include "zv_reference.h"

#include <algorithm>

namespace {

// Halves of the walk about v (those that start at it).
template <class Visit> void walkVertex(const zv_Vertex* v, Visit visit)
{
    if (!v)
        return;
    // The callback returns true for each half, so the walk goes on until the ring closes or a link
    // breaks.
    zv_WalkRing(v->getOneHalf(), zv_NextAboutVertex, [&](zv_Half* h) {
        visit(h);
        return true;
    });
}

// Halves of l's ring from its one half.
template <class Visit> void walkLoop(const zv_Loop* l, Visit visit)
{
    if (!l)
        return;
    zv_WalkRing(l->getOneHalf(), zv_NextInLoop, [&](zv_Half* h) {
        visit(h);
        return true;
    });
}

} // namespace

// ---------------------------------------------------------------------------
// Layer 1

zv_Half* zv_ReferenceL1::getVertexOneHalf(const zv_Vertex* v) const
{
    return v ? v->getOneHalf() : nullptr;
}

zv_Edge* zv_ReferenceL1::getVertexOneEdge(const zv_Vertex* v) const
{
    // An isolated vertex has no one half, so the edge lookup is skipped.
    return v && v->getOneHalf() ? v->getOneHalf()->getParentEdge() : nullptr;
}

zv_Vertex* zv_ReferenceL1::getHalfVertex(const zv_Half* h) const
{
    return h ? h->getVertex() : nullptr;
}

zv_Half* zv_ReferenceL1::getHalfMate(const zv_Half* h) const
{
    return zv_MateOf(h);
}

zv_Edge* zv_ReferenceL1::getHalfEdge(const zv_Half* h) const
{
    return h ? h->getParentEdge() : nullptr;
}

zv_Loop* zv_ReferenceL1::getHalfLoop(const zv_Half* h) const
{
    return h ? h->getParentLoop() : nullptr;
}

zv_Vertex* zv_ReferenceL1::getEdgeRightVertex(const zv_Edge* e) const
{
    return getHalfVertex(getEdgeRightHalf(e));
}

zv_Vertex* zv_ReferenceL1::getEdgeLeftVertex(const zv_Edge* e) const
{
    return getHalfVertex(getEdgeLeftHalf(e));
}

zv_Half* zv_ReferenceL1::getEdgeRightHalf(const zv_Edge* e) const
{
    return e ? e->getRightHalf() : nullptr;
}

zv_Half* zv_ReferenceL1::getEdgeLeftHalf(const zv_Edge* e) const
{
    return e ? e->getLeftHalf() : nullptr;
}

zv_Loop* zv_ReferenceL1::getEdgeRightLoop(const zv_Edge* e) const
{
    return getHalfLoop(getEdgeRightHalf(e));
}

zv_Loop* zv_ReferenceL1::getEdgeLeftLoop(const zv_Edge* e) const
{
    return getHalfLoop(getEdgeLeftHalf(e));
}

int zv_ReferenceL1::getEdgeStatus(const zv_Edge* e) const
{
    if (!e)
        return 0;
    // Counts one for the edge and one for each side with a loop; an edge with a loop only on its
    // right gives 1+1+0 = 2.
    return 1 + (getEdgeRightLoop(e) ? 1 : 0) + (getEdgeLeftLoop(e) ? 1 : 0);
}

zv_Half* zv_ReferenceL1::getLoopOneHalf(const zv_Loop* l) const
{
    return l ? l->getOneHalf() : nullptr;
}

zv_Vertex* zv_ReferenceL1::getLoopOneVertex(const zv_Loop* l) const
{
    return getHalfVertex(getLoopOneHalf(l));
}

zv_Edge* zv_ReferenceL1::getLoopOneEdge(const zv_Loop* l) const
{
    return getHalfEdge(getLoopOneHalf(l));
}

// ---------------------------------------------------------------------------
// Layer 2

std::vector<zv_Half*> zv_ReferenceL2::getVertexHalves(const zv_Vertex* v) const
{
    std::vector<zv_Half*> out;
    walkVertex(v, [&](zv_Half* h) { out.push_back(h); });
    return out;
}

std::vector<zv_Edge*> zv_ReferenceL2::getVertexEdges(const zv_Vertex* v) const
{
    std::vector<zv_Edge*> out;
    walkVertex(v, [&](zv_Half* h) { out.push_back(h->getParentEdge()); });
    return out;
}

std::vector<zv_Loop*> zv_ReferenceL2::getVertexLoops(const zv_Vertex* v) const
{
    std::vector<zv_Loop*> out;
    walkVertex(v, [&](zv_Half* h) {
        // Halves without a loop are dropped; a loop with two halves starting at v is listed twice.
        if (h->getParentLoop())
            out.push_back(h->getParentLoop());
    });
    return out;
}

int zv_ReferenceL2::getVertexEdgeNum(const zv_Vertex* v) const
{
    int n = 0;
    walkVertex(v, [&](zv_Half*) { ++n; });
    return n;
}

zv_Vertex* zv_ReferenceL2::getVertexOneNeighbour(const zv_Vertex* v) const
{
    // The mate of the one half runs back from the other end, so its start vertex is the neighbour;
    // the answer is null for an isolated vertex.
    return getHalfVertex(getHalfMate(getVertexOneHalf(v)));
}

std::vector<zv_Vertex*> zv_ReferenceL2::getLoopVertices(const zv_Loop* l) const
{
    std::vector<zv_Vertex*> out;
    walkLoop(l, [&](zv_Half* h) { out.push_back(h->getVertex()); });
    return out;
}

std::vector<zv_Half*> zv_ReferenceL2::getLoopHalves(const zv_Loop* l) const
{
    std::vector<zv_Half*> out;
    walkLoop(l, [&](zv_Half* h) { out.push_back(h); });
    return out;
}

std::vector<zv_Edge*> zv_ReferenceL2::getLoopEdges(const zv_Loop* l) const
{
    std::vector<zv_Edge*> out;
    walkLoop(l, [&](zv_Half* h) { out.push_back(h->getParentEdge()); });
    return out;
}

int zv_ReferenceL2::getLoopVertexNum(const zv_Loop* l) const
{
    int n = 0;
    walkLoop(l, [&](zv_Half*) { ++n; });
    return n;
}

zv_Loop* zv_ReferenceL2::getLoopNeighbourByHalf(const zv_Loop* l, const zv_Half* h) const
{
    if (!l || !h || h->getParentLoop() != l)
        return nullptr;
    zv_Loop* other = getHalfLoop(getHalfMate(h));
    // An edge with l on both sides gives l back, and that case is reported as null.
    return other != l ? other : nullptr;
}

zv_Loop* zv_ReferenceL2::getLoopOneNeighbour(const zv_Loop* l) const
{
    if (!l)
        return nullptr;
    zv_Loop* found = nullptr;
    bool atOneHalf = false;
    // Stops at the first half whose mate lies on another loop, and notes whether that half is the
    // one half.
    zv_WalkRing(l->getOneHalf(), zv_NextInLoop, [&](zv_Half* h) {
        zv_Loop* other = getHalfLoop(getHalfMate(h));
        if (other && other != l) {
            found = other;
            atOneHalf = h == l->getOneHalf();
            return false;
        }
        return true;
    });
    // Example: when the mate of the one half lies on loop M, the walk stops at once and the answer
    // is null, even though M borders l.
    return atOneHalf ? nullptr : found;
}

// ---------------------------------------------------------------------------
// Layer 3

zv_Loop* zv_ReferenceL3::getLoopNeighbourByEdge(const zv_Loop* l, const zv_Edge* e) const
{
    if (!l || !e)
        return nullptr;
    // The right half is tried first, so an edge with l on both sides yields null through the
    // neighbour-by-half check.
    if (getEdgeRightLoop(e) == l)
        return getLoopNeighbourByHalf(l, e->getRightHalf());
    if (getEdgeLeftLoop(e) == l)
        return getLoopNeighbourByHalf(l, e->getLeftHalf());
    return nullptr;
}

zv_Loop* zv_ReferenceL3::getVertexOneLoop(const zv_Vertex* v) const
{
    // Builds the whole loop list to take its first entry, which is the loop of the first half
    // about v that has a loop.
    std::vector<zv_Loop*> loops = getVertexLoops(v);
    return loops.empty() ? nullptr : loops.front();
}

std::vector<zv_Edge*> zv_ReferenceL3::getEdgesBetween(const zv_Vertex* a, const zv_Vertex* b) const
{
    std::vector<zv_Edge*> out;
    if (!a || !b)
        return out;
    for (zv_Edge* e : getVertexEdges(a)) {
        const zv_Vertex* r = getEdgeRightVertex(e);
        const zv_Vertex* l = getEdgeLeftVertex(e);
        // Both orientations match, so edges from a to b and from b to a are returned, parallel
        // ones included.
        if ((r == a && l == b) || (r == b && l == a))
            out.push_back(e);
    }
    return out;
}

std::vector<zv_Loop*> zv_ReferenceL3::getLoopNeighbours(const zv_Loop* l) const
{
    std::vector<zv_Loop*> out;
    walkLoop(l, [&](zv_Half* h) {
        zv_Loop* n = getLoopNeighbourByHalf(l, h);
        // The linear search keeps each loop once, at its first appearance; the cost grows with the
        // square of the neighbour count.
        if (n && n != l && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    });
    return out;
}

std::vector<zv_Vertex*> zv_ReferenceL3::getVertexNeighbours(const zv_Vertex* v) const
{
    std::vector<zv_Vertex*> out;
    // Two edges to the same vertex put that vertex in the list twice.
    walkVertex(v, [&](zv_Half* h) { out.push_back(getHalfVertex(getHalfMate(h))); });
    return out;
}
