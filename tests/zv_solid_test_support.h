#pragma once
// Builders and checks shared by the half-edge solid tests: a solid made of
// the operator layer over its own store, small polygons and polyhedra built
// with the Euler operators, and a full consistency check of the links.

#include "zv_curve.h"
#include "zv_operation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace zv_test {

// A half circle of radius r from (-r, 0, 0) over (0, r, 0) to (r, 0, 0).
class Arc : public zv_Curve
{
public:
    explicit Arc(double r) : r(r) {}
    zv_Vector getPos(double t) override
    {
        return zv_Vector(-r * std::cos(t * M_PI), r * std::sin(t * M_PI), 0);
    }
    zv_Vector getDiff(double t) override { return zv_Vector(std::sin(t * M_PI), std::cos(t * M_PI), 0); }

private:
    double r;
};

// The operator layer over a store of its own.
class TestSolid : public zv_Operation
{
public:
    TestSolid() : zv_Operation(nullptr), store(std::make_unique<zv_DataBase>()) { setDataBase(store.get()); }

    zv_DataBase& db() { return *store; }

    // Vertices at the given positions; their IDs are 1, 2, ... in a new solid.
    void addVertices(const std::vector<zv_Vector>& positions)
    {
        for (const zv_Vector& p : positions)
            makeVertex(p);
    }
    zv_Vertex* V(int id) { return getVData(id); }

    // The half from vertex a to vertex b, or null.
    zv_Half* half(int a, int b)
    {
        for (zv_Half* h : getVertexHalves(V(a))) {
            zv_Half* m = getHalfMate(h);
            if (m && m->getVertex() == V(b))
                return h;
        }
        return nullptr;
    }

    // The one loop-less half that starts at v (fails the test when there are several).
    zv_Half* freeHalf(zv_Vertex* v)
    {
        zv_Half* found = nullptr;
        for (zv_Half* h : getVertexHalves(v)) {
            if (!h->getParentLoop()) {
                EXPECT_EQ(found, nullptr) << "several open sides at vertex " << v->getID();
                found = h;
            }
        }
        return found;
    }

    // An edge from a to b through the open side at each connected end.
    zv_Edge* connect(int a, int b)
    {
        zv_Vertex* va = V(a);
        zv_Vertex* vb = V(b);
        zv_Half* h2 = va->getOneHalf() ? freeHalf(va) : nullptr;
        zv_Half* h4 = vb->getOneHalf() ? freeHalf(vb) : nullptr;
        zv_Edge* e;
        if (!h2 && !h4)
            e = makeEdge(va, vb);
        else if (h2 && !h4)
            e = makeEdge(va, vb, h2->getPrevHalf(), h2);
        else if (!h2 && h4)
            e = makeEdge(vb, va, h4->getPrevHalf(), h4);
        else
            e = makeEdge(va, vb, h2->getPrevHalf(), h2, h4->getPrevHalf(), h4);
        EXPECT_NE(e, nullptr) << "edge " << a << "-" << b;
        return e;
    }

    // A loop on the ring of the half from a to b.
    zv_Loop* fill(int a, int b)
    {
        zv_Loop* l = makeLoop(half(a, b));
        EXPECT_NE(l, nullptr) << "loop at " << a << "-" << b;
        return l;
    }

    // A closed chain of the given vertex IDs with one loop on the side that
    // runs in the given order.
    zv_Loop* polygon(const std::vector<int>& ids)
    {
        for (size_t i = 0; i < ids.size(); ++i)
            connect(ids[i], ids[(i + 1) % ids.size()]);
        return fill(ids[0], ids[1]);
    }

private:
    std::unique_ptr<zv_DataBase> store;
};

// Every link of the solid is consistent: rings closed both ways, halves on
// their edges, vertices' one halves starting at them, loops named by every
// half of their ring; and the store's own check passes.
template <class Solid> void expectConsistent(Solid& s)
{
    for (zv_Half* h = s.getNextHalf(nullptr); h; h = s.getNextHalf(h)) {
        ASSERT_NE(h->getNextHalf(), nullptr) << "half " << h->getID();
        ASSERT_NE(h->getPrevHalf(), nullptr) << "half " << h->getID();
        EXPECT_EQ(h->getNextHalf()->getPrevHalf(), h) << "half " << h->getID();
        EXPECT_EQ(h->getPrevHalf()->getNextHalf(), h) << "half " << h->getID();
        ASSERT_NE(h->getParentEdge(), nullptr) << "half " << h->getID();
        EXPECT_TRUE(h->isLeft() || h->isRight()) << "half " << h->getID();
        EXPECT_TRUE(s.existHalf(h->getNextHalf()));
        EXPECT_TRUE(s.existVertex(h->getVertex()));
        // The mate ends where the half starts.
        EXPECT_EQ(s.getHalfMate(h)->getNextHalf()->getVertex(), h->getVertex()) << "half " << h->getID();
        EXPECT_EQ(h->getNextHalf()->getVertex(), s.getHalfMate(h)->getVertex()) << "half " << h->getID();
        EXPECT_TRUE(!h->getParentLoop() || s.existLoop(h->getParentLoop())) << "half " << h->getID();
    }
    for (zv_Edge* e = s.getNextEdge(nullptr); e; e = s.getNextEdge(e)) {
        EXPECT_TRUE(s.existHalf(e->getLeftHalf()));
        EXPECT_TRUE(s.existHalf(e->getRightHalf()));
        EXPECT_NE(e->getLeftHalf(), e->getRightHalf());
    }
    for (zv_Vertex* v = s.getNextVertex(nullptr); v; v = s.getNextVertex(v)) {
        EXPECT_TRUE(!v->getOneHalf() || s.existHalf(v->getOneHalf())) << "vertex " << v->getID();
    }
    for (zv_Loop* l = s.getNextLoop(nullptr); l; l = s.getNextLoop(l)) {
        ASSERT_TRUE(s.existHalf(l->getOneHalf())) << "loop " << l->getID();
        for (zv_Half* h : s.getLoopHalves(l))
            EXPECT_EQ(h->getParentLoop(), l) << "loop " << l->getID();
    }
    EXPECT_TRUE(s.checkAll());
}

// Whether two stores hold equal elements of all four kinds.
inline bool sameStore(const zv_DataBase& a, const zv_DataBase& b)
{
    return a.VCompare(b) && a.HCompare(b) && a.ECompare(b) && a.LCompare(b);
}

// The IDs of a loop's vertices in ring order from its one half.
template <class Solid> std::vector<int> ringIDs(Solid& s, zv_Loop* l)
{
    std::vector<int> out;
    for (zv_Vertex* v : s.getLoopVertices(l))
        out.push_back(v ? v->getID() : -1);
    return out;
}

} // namespace zv_test
