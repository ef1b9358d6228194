/*
 * Implements the four element records of the half-edge solid: construction and reuse through init,
 * link setters that return the replaced link, the vertex normal averaged from the loops around it,
 * comparison and the self-checks that report broken links. Comparison goes by the IDs of linked
 * records, not their addresses, so two stores built alike compare equal. Vertex normals are cached
 * behind a valid flag and a failed flag, and makeNormal computes at most once until a reset clears
 * both.
 */
#include "zv_topology.h"

#include "zv_error.h"

namespace {

// -1 for null is also the ID of a free record, so a missing link and a link to a freed record look
// alike here.
int idOf(const zv_TopologyElement* e)
{
    return e ? e->getID() : -1;
}

// Equal when both are null, or both present with equal IDs.
bool sameID(const zv_TopologyElement* a, const zv_TopologyElement* b)
{
    if (!a || !b)
        return !a && !b;
    return a->getID() == b->getID();
}

// Both present with equal IDs (a missing link compares by ID -1).
bool linkID(const zv_TopologyElement* a, const zv_TopologyElement* b)
{
    // Unlike sameID, a null link and a link to a free record (ID -1) count as equal here.
    return idOf(a) == idOf(b);
}

} // namespace

zv_Half* zv_MateOf(const zv_Half* h)
{
    // A half without an edge has no mate.
    if (!h || !h->getParentEdge())
        return nullptr;
    zv_Edge* e = h->getParentEdge();
    // A half the edge does not list as its right half, including one it does not list at all, gets
    // the edge's right half.
    return e->getRightHalf() == h ? e->getLeftHalf() : e->getRightHalf();
}

// ---------------------------------------------------------------------------
// Common base

zv_TopologyElement::zv_TopologyElement(char k) : zv_BaseObject(zv_OT_Default), kind(k) {}

void zv_TopologyElement::initElement(int newID)
{
    // Attributes and flag are cleared, then setID stores newID or -1, so init with 0 or less gives
    // a free record.
    id = -1;
    clearAllAttr();
    flag = 0;
    setID(newID);
}

bool zv_TopologyElement::copyID(const zv_TopologyElement& other)
{
    // The raw ID is copied, bypassing setID's check.
    id = other.id;
    flag = other.flag;
    return id != -1;
}

void zv_TopologyElement::reset()
{
    // Same clearing as initElement but without a new ID; the links are untouched, so pointers
    // through this record stay as they were.
    id = -1;
    clearAllAttr();
    flag = 0;
}

// ---------------------------------------------------------------------------
// Vertex

zv_Vertex::zv_Vertex(int newID) : zv_TopologyElement(zv_EK_Vertex)
{
    init(newID);
}

void zv_Vertex::init(int newID)
{
    initElement(newID);
    // The normal object is dropped, so getNormal returns null until a normal is set or computed.
    drawSize = -1.0;
    oneHalf = nullptr;
    normal.reset();
    normalValid = 0;
    normalFailed = 0;
}

bool zv_Vertex::resetNormal()
{
    normalValid = 0;
    normalFailed = 0;
    return false;
}

bool zv_Vertex::setNormal(const zv_Vector& n)
{
    normalValid = 0;
    normalFailed = 0;
    if (!normal)
        normal = std::make_unique<zv_Vector>();
    *normal = n;
    // On failure normalFailed is set, so makeNormal will not try to compute a normal until
    // resetNormal or another setNormal clears it.
    bool ok = normal->normalize();
    if (ok)
        normalValid = 1;
    else
        normalFailed = 1;
    return ok;
}

void zv_Vertex::failNormal()
{
    normalValid = 0;
    normalFailed = 1;
    // The object is only overwritten, never made here, so a vertex without a normal object keeps
    // none.
    if (normal)
        normal->set(0, 0, 1);
}

void zv_Vertex::makeNormal()
{
    // Either flag stops a new computation; only resetNormal or setNormal clears them.
    if (normalValid || normalFailed)
        return;
    if (!oneHalf) {
        failNormal();
        return;
    }
    zv_Vector sum;
    int count = 0;
    bool loopFailed = false, openSide = false;
    // The step goes from h to the next half of its mate. The mate runs back to h's vertex, so each
    // half visited starts at this vertex.
    bool closed = zv_WalkRing(oneHalf, zv_NextAboutVertex, [&](zv_Half* h) {
        // Loop normals are summed without weights. For example, (0,0,1) and (1,0,0) give (1,0,1),
        // which normalises to about (0.707, 0, 0.707). A half without a loop adds nothing, and the
        // walk goes on.
        if (zv_Loop* l = h->getParentLoop()) {
            zv_Vector* n = l->getNormal();
            if (!n) {
                loopFailed = true;
                return false;
            }
            sum += *n;
            ++count;
        }
        zv_Half* m = zv_MateOf(h);
        // Without a mate, or with a mate that has no next half, the fan around the vertex is open,
        // so the walk stops.
        if (!m || !m->getNextHalf()) {
            openSide = true;
            return false;
        }
        return true;
    });
    // Any loop whose normal cannot be made fails the vertex, which then holds (0,0,1).
    if (loopFailed) {
        failNormal();
        return;
    }
    if (openSide || !closed) {
        // A side without a next half or a broken ring: failed, the object keeps its value.
        normalValid = 0;
        normalFailed = 1;
        return;
    }
    // No half around the vertex had a loop.
    if (count == 0) {
        failNormal();
        return;
    }
    // The loop normals may cancel; for example, two opposite normals sum to zero.
    if (!sum.normalize()) {
        failNormal();
        return;
    }
    if (!normal)
        normal = std::make_unique<zv_Vector>();
    *normal = sum;
    normalValid = 1;
    normalFailed = 0;
}

zv_Vector* zv_Vertex::getNormal()
{
    makeNormal();
    return normal.get();
}

zv_Vector zv_Vertex::getNormalVec()
{
    makeNormal();
    // When the vertex owned no normal object, even after a failed computation, one holding (0,0,1)
    // is made here, while the flags stay unchanged.
    if (!normal)
        normal = std::make_unique<zv_Vector>(0, 0, 1);
    return *normal;
}

void zv_Vertex::copyNormal(const zv_Vertex& other)
{
    // The object is copied deeply, so the two vertices never share one normal.
    normalValid = other.normalValid;
    normalFailed = other.normalFailed;
    if (other.normal)
        normal = std::make_unique<zv_Vector>(*other.normal);
    else
        normal.reset();
}

bool zv_Vertex::operator==(const zv_Vertex* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (getID() != other->getID())
        return false;
    // Two free records are equal whatever they still hold.
    if (getID() == -1)
        return true;
    // The one half is compared by ID, so vertices of different stores can match.
    return position == other->position && sameID(oneHalf, other->oneHalf);
}

bool zv_Vertex::Check() const
{
    // Only a vertex that has a one half is checked; a null one half passes.
    if (oneHalf && oneHalf->getVertex() != this) {
        zv_PutError("zv_Vertex", "Check", 1,
                    zv_StrPrintf("Vertex[%d] ... Half[%d] ERROR", getID(), oneHalf->getID()));
        return false;
    }
    return true;
}

void zv_Vertex::Print() const
{
    zv_Printf("Vertex[%d] = {", getID());
    zv_Printf("\tpos = (%g, %g, %g)", position.x, position.y, position.z);
    // Only a valid normal is printed, so a failed (0,0,1) shows as NULL.
    if (normalValid == 1 && normal)
        zv_Printf("\tnorm = (%g, %g, %g)", normal->x, normal->y, normal->z);
    else
        zv_PutMessage("\tnorm = (NULL)");
    if (oneHalf)
        zv_Printf("\toneH = %d", oneHalf->getID());
    else
        zv_PutMessage("\toneH = NULL");
    zv_PutMessage("}");
}

// ---------------------------------------------------------------------------
// Half

zv_Half::zv_Half(int newID) : zv_TopologyElement(zv_EK_Half)
{
    init(newID);
}

void zv_Half::init(int newID)
{
    initElement(newID);
    vertex = nullptr;
    next = prev = nullptr;
    edge = nullptr;
    loop = nullptr;
}

zv_Half& zv_Half::operator=(const zv_Half& other)
{
    if (&other == this)
        return *this;
    // The links are copied as pointers, so they still point at the records the other half links
    // to.
    copyID(other);
    vertex = other.vertex;
    next = other.next;
    prev = other.prev;
    edge = other.edge;
    loop = other.loop;
    return *this;
}

zv_Vertex* zv_Half::setVertex(zv_Vertex* v)
{
    zv_Vertex* old = vertex;
    vertex = v;
    return old;
}

zv_Half* zv_Half::setNextHalf(zv_Half* h)
{
    zv_Half* old = next;
    next = h;
    return old;
}

zv_Half* zv_Half::setPrevHalf(zv_Half* h)
{
    zv_Half* old = prev;
    prev = h;
    return old;
}

zv_Edge* zv_Half::setParentEdge(zv_Edge* e)
{
    zv_Edge* old = edge;
    edge = e;
    return old;
}

zv_Loop* zv_Half::setParentLoop(zv_Loop* l)
{
    zv_Loop* old = loop;
    loop = l;
    return old;
}

bool zv_Half::isLeft() const
{
    return edge && edge->getLeftHalf() == this;
}

bool zv_Half::isRight() const
{
    return edge && edge->getRightHalf() == this;
}

bool zv_Half::operator==(const zv_Half* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (getID() != other->getID())
        return false;
    if (getID() == -1)
        return true;
    // Four links compare by linkID but the loop by sameID: a null loop matches only a null loop,
    // while a null vertex also matches a free one.
    return linkID(vertex, other->vertex) && linkID(next, other->next) && linkID(prev, other->prev) &&
           linkID(edge, other->edge) && sameID(loop, other->loop);
}

bool zv_Half::Check() const
{
    bool ok = true;
    // Only links that are present are checked. Both directions are reported, with code 1 for next
    // and code 2 for prev, before the result is returned.
    if (next && next->getPrevHalf() != this) {
        zv_PutError("zv_Half", "Check", 1,
                    zv_StrPrintf("Half[%d] ... next[%d] ERROR!!", getID(), next->getID()));
        ok = false;
    }
    if (prev && prev->getNextHalf() != this) {
        zv_PutError("zv_Half", "Check", 2,
                    zv_StrPrintf("Half[%d] ... prev[%d] ERROR!!", getID(), prev->getID()));
        ok = false;
    }
    return ok;
}

void zv_Half::Print() const
{
    zv_Printf("Half[%d] = {", getID());
    zv_Printf("\tv = %d", idOf(vertex));
    if (next)
        zv_Printf("\tnH = %d", next->getID());
    else
        zv_PutMessage("\tnH = NULL");
    if (prev)
        zv_Printf("\tpH = %d", prev->getID());
    else
        zv_PutMessage("\tpH = NULL");
    zv_Printf("\tpE = %d", idOf(edge));
    if (loop)
        zv_Printf("\tpL = %d", loop->getID());
    else
        zv_PutMessage("\tpL = NULL");
    zv_PutMessage("}");
}

// ---------------------------------------------------------------------------
// Edge

zv_Edge::zv_Edge(int newID) : zv_TopologyElement(zv_EK_Edge)
{
    init(newID);
}

void zv_Edge::init(int newID)
{
    initElement(newID);
    drawWidth = -1.0;
    left = right = nullptr;
    curve = nullptr;
}

zv_Half* zv_Edge::setLeftHalf(zv_Half* h)
{
    zv_Half* old = left;
    left = h;
    return old;
}

zv_Half* zv_Edge::setRightHalf(zv_Half* h)
{
    zv_Half* old = right;
    right = h;
    return old;
}

zv_Curve* zv_Edge::setCurve(zv_Curve* c)
{
    zv_Curve* old = curve;
    curve = c;
    return old;
}

void zv_Edge::swapHalf()
{
    // Only the edge's two pointers swap; the halves and their links are left unchanged.
    std::swap(left, right);
}

bool zv_Edge::operator==(const zv_Edge* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (getID() != other->getID())
        return false;
    if (getID() == -1)
        return true;
    // Only the halves' IDs are compared; curve, material and draw width are not.
    return linkID(left, other->left) && linkID(right, other->right);
}

bool zv_Edge::Check() const
{
    bool ok = true;
    // Code 1 reports the left half and code 2 the right half; both are checked before returning.
    if (left && left->getParentEdge() != this) {
        zv_PutError("zv_Edge", "Check", 1,
                    zv_StrPrintf("Edge[%d] ... leftH[%d] ERROR!!", getID(), left->getID()));
        ok = false;
    }
    if (right && right->getParentEdge() != this) {
        zv_PutError("zv_Edge", "Check", 2,
                    zv_StrPrintf("Edge[%d] ... rightH[%d] ERROR!!", getID(), right->getID()));
        ok = false;
    }
    return ok;
}

void zv_Edge::Print() const
{
    zv_Printf("Edge[%d] = {", getID());
    zv_Printf("\tlH = %d", idOf(left));
    zv_Printf("\trH = %d", idOf(right));
    zv_PutMessage("}");
}

// ---------------------------------------------------------------------------
// Loop (normals and tessellation are in zv_loop_normal.cpp)

zv_Loop::zv_Loop(int newID) : zv_TopologyElement(zv_EK_Loop)
{
    init(newID);
}

void zv_Loop::init(int newID)
{
    initElement(newID);
    oneHalf = nullptr;
    // Reuse clears the cached normal and triangulation, switches tessellation on and sets the
    // spare value to -1.
    normal.set(0, 0, 0);
    normalValid = 0;
    normalFailed = 0;
    tessValid = 0;
    tessMode = 1;
    drawSkip = 0;
    tessVertices.clear();
    tessIndices.clear();
    spare = -1;
}

zv_Half* zv_Loop::setOneHalf(zv_Half* h)
{
    zv_Half* old = oneHalf;
    oneHalf = h;
    return old;
}

bool zv_Loop::resetCache()
{
    normalValid = 0;
    normalFailed = 0;
    // Only the valid flag is cleared; the triangle lists stay until clearTesselation or a rebuild.
    tessValid = 0;
    return false;
}

void zv_Loop::clearTesselation()
{
    tessVertices.clear();
    tessIndices.clear();
}

bool zv_Loop::operator==(const zv_Loop* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (getID() != other->getID())
        return false;
    if (getID() == -1)
        return true;
    // Loops compare only by the ID of their one half.
    return sameID(oneHalf, other->oneHalf);
}

bool zv_Loop::Check() const
{
    auto fail = [this](int code, const zv_Half* h) {
        zv_PutError("zv_Loop", "Check", code, zv_StrPrintf("Loop[%d] ... Half[%d] ERROR", getID(), idOf(h)));
        return false;
    };
    // Code 1 means there is no one half, or the one half belongs to another loop.
    if (!oneHalf || oneHalf->getParentLoop() != this)
        return fail(1, oneHalf);
    zv_Half* h = oneHalf->getNextHalf();
    // Code 2 means a broken link right after the one half: no next half, or a next half whose
    // previous half is not the one half.
    if (!h)
        return fail(2, oneHalf);
    if (h->getPrevHalf() != oneHalf)
        return fail(2, h);
    // Every half met has its predecessor as previous half, so no half is met
    // twice before the walk is back: the walk ends within the ring's length.
    while (h != oneHalf) {
        // Code 3 means a half in the ring belongs to another loop; code 4 means a broken next or
        // previous link further along.
        if (h->getParentLoop() != this)
            return fail(3, h);
        zv_Half* n = h->getNextHalf();
        if (!n)
            return fail(4, h);
        if (n->getPrevHalf() != h)
            return fail(4, n);
        h = n;
    }
    return true;
}

void zv_Loop::Print() const
{
    zv_Printf("Loop[%d] = {", getID());
    if (oneHalf)
        zv_Printf("\t1H = %d", oneHalf->getID());
    else
        zv_PutMessage("\t1H = NULL");
    zv_PutMessage("}");
}
