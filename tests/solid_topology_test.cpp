// Element records and the element store of half-edge solids.

#include "zv_database.h"

#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using zv_test::captureReports;
using zv_test::reportText;

// Checks which fields survive reset and init: position, material ID and material mode survive,
// while the ID, attributes, draw size and normal object do not all survive both steps.
TEST(SolidRecords, InitKeepsPositionAndMaterialButDropsTheNormal)
{
    // A fresh vertex has object type 0, material ID -1, material mode 1 and draw size -1. A draw
    // size of -1 means the default.
    zv_Vertex v(3);
    EXPECT_EQ(v.getID(), 3);
    EXPECT_EQ(v.getElementType(), zv_EK_Vertex);
    EXPECT_EQ(v.getObjectType(), 0);
    EXPECT_EQ(v.getMaterialID(), -1);
    EXPECT_EQ(v.getMaterialMode(), 1);
    EXPECT_EQ(v.getDrawSize(), -1.0);
    v.setPosition(zv_Vector(1, 2, 3));
    v.setMaterialID(4);
    v.setMaterialMode(2);
    v.setDrawSize(2.5);
    // setNormal stores the normal scaled to unit length, so (0, 0, 2) reads back as (0, 0, 1).
    EXPECT_TRUE(v.setNormal(zv_Vector(0, 0, 2)));
    ZV_EXPECT_VEC_NEAR(*v.getNormal(), 0, 0, 1, 1e-12);
    v.setAttrII(1, 5);

    // reset frees the record. The ID becomes -1 and attributes are dropped, but the normal object
    // is still held.
    v.reset();
    EXPECT_EQ(v.getID(), -1);
    EXPECT_FALSE(v.existAttrII(1));
    EXPECT_TRUE(v.hasNormalObject()); // a deleted record keeps its contents

    v.init(0); // IDs of 0 or less become -1
    EXPECT_EQ(v.getID(), -1);
    // init with a positive ID keeps the position and material set before reset. It puts the draw
    // size back to -1 and drops the normal object.
    v.init(7);
    EXPECT_EQ(v.getID(), 7);
    EXPECT_TRUE(v.getPosition() == zv_Vector(1, 2, 3));
    EXPECT_EQ(v.getMaterialID(), 4);
    EXPECT_EQ(v.getMaterialMode(), 2);
    EXPECT_EQ(v.getDrawSize(), -1.0);
    EXPECT_FALSE(v.hasNormalObject());
    EXPECT_EQ(v.getNormal(), nullptr); // isolated: fails, owns no normal

    // Negative sizes and widths mean the default.
    struct
    {
        double given, stored;
    } sizes[] = {{-0.5, -1.0}, {0.0, 0.0}, {3.0, 3.0}, {-7.0, -1.0}};
    zv_Edge e(1);
    // Each pair is the value given and the value stored. Here -0.5 and -7.0 become -1.0, while 0.0
    // and 3.0 are kept. A vertex's draw size and an edge's draw width follow the same rule.
    for (auto c : sizes) {
        v.setDrawSize(c.given);
        e.setDrawWidth(c.given);
        EXPECT_EQ(v.getDrawSize(), c.stored);
        EXPECT_EQ(e.getDrawWidth(), c.stored);
    }
}

// The half setters return the link they replace: null on the first call, then b when c takes b's
// place.
TEST(SolidRecords, SettersReturnTheReplacedLinkAndHalfCopyCarriesLinks)
{
    zv_Half a(1), b(2), c(3);
    zv_Edge e(1);
    zv_Loop l(1);
    zv_Vertex v(1);
    EXPECT_EQ(a.setNextHalf(&b), nullptr);
    EXPECT_EQ(a.setNextHalf(&c), &b);
    EXPECT_EQ(a.setPrevHalf(&b), nullptr);
    EXPECT_EQ(a.setVertex(&v), nullptr);
    EXPECT_EQ(a.setParentEdge(&e), nullptr);
    EXPECT_EQ(a.setParentLoop(&l), nullptr);
    // Unlike the other setters, the vertex's setOneHalf returns the new link.
    EXPECT_EQ(v.setOneHalf(&a), &a); // the vertex's setter returns the new value
    EXPECT_EQ(e.setLeftHalf(&a), nullptr);
    EXPECT_EQ(e.setRightHalf(&b), nullptr);
    EXPECT_EQ(l.setOneHalf(&a), nullptr);
    // isLeft and isRight ask the half's parent edge which side it is on. c has no parent edge, so
    // both are false.
    EXPECT_TRUE(a.isLeft());
    EXPECT_FALSE(a.isRight());
    EXPECT_FALSE(c.isLeft() || c.isRight());
    // swapHalf exchanges the edge's two halves, so a, once left, is now right.
    e.swapHalf();
    EXPECT_TRUE(a.isRight());

    // Assignment takes the ID and all five links from a. The copy points at the same b, c, v, e
    // and l records as a does.
    zv_Half d(9);
    d = a;
    EXPECT_EQ(d.getID(), 1);
    EXPECT_EQ(d.getNextHalf(), &c);
    EXPECT_EQ(d.getPrevHalf(), &b);
    EXPECT_EQ(d.getVertex(), &v);
    EXPECT_EQ(d.getParentEdge(), &e);
    EXPECT_EQ(d.getParentLoop(), &l);
}

// Equality compares ID, position and links. Freed records are equal to one another whatever they
// hold.
TEST(SolidRecords, Equality)
{
    zv_Vertex a(1), b(1), c(2);
    // Comparison with a pointer: the record itself is equal, and null is not.
    EXPECT_TRUE(a == &a);
    EXPECT_FALSE(a == nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c); // other ID
    b.setPosition(zv_Vector(1, 0, 0));
    EXPECT_FALSE(a == b);
    // Free records are equal whatever they hold.
    a.reset();
    c.reset();
    c.setPosition(zv_Vector(5, 5, 5));
    EXPECT_TRUE(a == c);

    zv_Half h1(1), h2(2), h3(2);
    b.setPosition(zv_Vector());
    b.setOneHalf(&h2);
    zv_Vertex b2(1);
    EXPECT_FALSE(b == b2); // one half present on one side only
    b2.setOneHalf(&h3);    // another record with the same ID
    // Linked records are compared by ID, so h2 and h3, both ID 2, count as the same one half.
    EXPECT_TRUE(b == b2);

    zv_Loop l1(1), l2(1), l3(3);
    EXPECT_TRUE(l1 == l2);
    l1.setOneHalf(&h1);
    EXPECT_FALSE(l1 == l2);
    l2.setOneHalf(&h1);
    EXPECT_TRUE(l1 == l2);
    // A half's parent loop is also compared by ID. l1 and l2 are both ID 1, while l3 is ID 3.
    zv_Half x(5), y(5);
    EXPECT_TRUE(x == y);
    x.setParentLoop(&l1);
    EXPECT_FALSE(x == y);
    y.setParentLoop(&l2);
    EXPECT_TRUE(x == y);
    y.setParentLoop(&l3);
    EXPECT_FALSE(x == y);
}

// A half's Check tests that its next half points back as prev and its prev half points back as
// next. Each failure has its own code, 1 for next and 2 for prev, and any failure makes Check
// return false.
TEST(SolidRecords, ChecksReportEachFault)
{
    zv_Half a(1), b(2), c(3);
    EXPECT_EQ(captureReports([&] { EXPECT_TRUE(a.Check()); }), ""); // no links at all
    a.setNextHalf(&b);                                              // b does not point back
    a.setPrevHalf(&c);                                              // neither does c
    std::string out = captureReports([&] { EXPECT_FALSE(a.Check()); });
    EXPECT_EQ(out, reportText("zv_Half", "Check", 1, "Half[1] ... next[2] ERROR!!") +
                       reportText("zv_Half", "Check", 2, "Half[1] ... prev[3] ERROR!!"));

    // v names a as its one half, but a names no vertex, so the vertex check fails with code 1.
    zv_Vertex v(4);
    v.setOneHalf(&a);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(v.Check()); }),
              reportText("zv_Vertex", "Check", 1, "Vertex[4] ... Half[1] ERROR"));

    // Neither a nor b names e as its parent edge. The edge check reports the left half (code 1),
    // then the right half (code 2).
    zv_Edge e(6);
    e.setLeftHalf(&a);
    e.setRightHalf(&b);
    EXPECT_EQ(captureReports([&] { EXPECT_FALSE(e.Check()); }),
              reportText("zv_Edge", "Check", 1, "Edge[6] ... leftH[1] ERROR!!") +
                  reportText("zv_Edge", "Check", 2, "Edge[6] ... rightH[2] ERROR!!"));
}

// The loop check walks the ring from the loop's one half and gives a single report for the first
// fault it meets. The code and half ID in that report place the fault.
TEST(SolidRecords, LoopCheckStopsAtTheFirstFaultAndAtBrokenLinks)
{
    // A ring of four halves, all on loop 7.
    zv_Half h[4] = {zv_Half(1), zv_Half(2), zv_Half(3), zv_Half(4)};
    zv_Loop l(7);
    // ring resets every link and parent loop, so the damage from one case never carries into the
    // next.
    auto ring = [&] {
        for (int i = 0; i < 4; ++i) {
            h[i].setNextHalf(&h[(i + 1) % 4]);
            h[(i + 1) % 4].setPrevHalf(&h[i]);
            h[i].setParentLoop(&l);
        }
        l.setOneHalf(&h[0]);
    };
    ring();
    EXPECT_EQ(captureReports([&] { EXPECT_TRUE(l.Check()); }), "");

    struct Case
    {
        const char* name;
        void (*damage)(zv_Half*, zv_Loop&);
        // code is the expected error code, and halfID is the half named in the message, -1 when
        // the loop has no one half.
        int code, halfID;
    } cases[] = {
        {"one half on another loop", [](zv_Half* h, zv_Loop&) { h[0].setParentLoop(nullptr); }, 1, 1},
        {"second half does not point back", [](zv_Half* h, zv_Loop&) { h[1].setPrevHalf(&h[3]); }, 2, 2},
        {"third half on no loop", [](zv_Half* h, zv_Loop&) { h[2].setParentLoop(nullptr); }, 3, 3},
        {"fourth half does not point back", [](zv_Half* h, zv_Loop&) { h[3].setPrevHalf(&h[0]); }, 4, 4},
        // A ring that runs into a cycle without the one half and a missing next half.
        {"ring closes past the one half", [](zv_Half* h, zv_Loop&) { h[3].setNextHalf(&h[1]); }, 4, 2},
        {"missing next half", [](zv_Half* h, zv_Loop&) { h[2].setNextHalf(nullptr); }, 4, 3},
        {"no one half", [](zv_Half*, zv_Loop& l) { l.setOneHalf(nullptr); }, 1, -1},
    };
    for (const Case& c : cases) {
        ring();
        c.damage(h, l);
        std::string out = captureReports([&] { EXPECT_FALSE(l.Check()) << c.name; });
        EXPECT_EQ(out, reportText("zv_Loop", "Check", c.code,
                                  "Loop[7] ... Half[" + std::to_string(c.halfID) + "] ERROR"))
            << c.name;
    }
}

// Print writes each link as the linked record's ID, or NULL when the link is absent. The single
// edge from V1 to V2 has halves 1 and 2, and each is the other's next and prev. Neither half lies
// on a loop (pL = NULL).
TEST(SolidRecords, Dumps)
{
    zv_test::TestSolid s;
    s.addVertices({zv_Vector(1, 2, 3), zv_Vector(4, 5, 6)});
    zv_Edge* e = s.makeEdge(s.V(1), s.V(2));
    std::string out = captureReports([&] {
        s.V(1)->Print();
        e->getLeftHalf()->Print();
        e->Print();
    });
    EXPECT_EQ(out, "Vertex[1] = {\n\tpos = (1, 2, 3)\n\tnorm = (NULL)\n\toneH = 1\n}\n"
                   "Half[1] = {\n\tv = 1\n\tnH = 2\n\tpH = 2\n\tpE = 1\n\tpL = NULL\n}\n"
                   "Edge[1] = {\n\tlH = 1\n\trH = 2\n}\n");
    zv_Loop l(3);
    EXPECT_EQ(captureReports([&] { l.Print(); }), "Loop[3] = {\n\t1H = NULL\n}\n");
}

// ---------------------------------------------------------------------------
// The store

TEST(SolidStore, IDsAreReusedNewestFirstInTheSameRecords)
{
    // VDelete frees a record but keeps it and its contents. Deleting an ID that is already free
    // returns false, and VSize counts only live records: 3 minus 2 gives 1.
    zv_DataBase db;
    zv_Vertex* v1 = db.VNew();
    zv_Vertex* v2 = db.VNew();
    zv_Vertex* v3 = db.VNew();
    EXPECT_EQ(v3->getID(), 3);
    v2->setPosition(zv_Vector(2, 0, 0));
    EXPECT_TRUE(db.VDelete(2));
    EXPECT_TRUE(db.VDelete(1));
    EXPECT_FALSE(db.VDelete(1));
    EXPECT_EQ(db.VGet(2), nullptr);
    EXPECT_FALSE(db.VExist(v2));
    EXPECT_EQ(db.VSize(), 1);
    EXPECT_TRUE(v2->getPosition() == zv_Vector(2, 0, 0)); // the record keeps its contents

    // Freed IDs are reused before new ones, last freed first. ID 1 was freed after ID 2, so VNew
    // returns v1, then v2, then a new record with ID 4.
    EXPECT_EQ(db.VNew(), v1);
    EXPECT_EQ(v1->getID(), 1);
    EXPECT_EQ(db.VNew(), v2);
    EXPECT_EQ(v2->getID(), 2);
    EXPECT_EQ(db.VNew()->getID(), 4);

    // Reviving by ID: only erased IDs within the range given.
    EXPECT_EQ(db.VNew(5), nullptr);
    EXPECT_EQ(db.VNew(3), nullptr); // live
    EXPECT_EQ(db.VSize(), 4);
    db.VDelete(3);
    EXPECT_EQ(db.VNew(3), v3);
    EXPECT_EQ(v3->getID(), 3);
}

TEST(SolidStore, WalksInIDOrder)
{
    zv_DataBase db;
    // An empty store has no first and no last record.
    EXPECT_EQ(db.VNext(nullptr), nullptr);
    EXPECT_EQ(db.VLast(), nullptr);
    for (int i = 0; i < 6; ++i)
        db.HNew();
    db.HDelete(1);
    db.HDelete(4);
    db.HDelete(6);
    std::vector<int> ids;
    // HNext(nullptr) starts at the first live half, and each call skips freed slots.
    for (zv_Half* h = db.HNext(nullptr); h; h = db.HNext(h))
        ids.push_back(h->getID());
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(db.HLast()->getID(), 5);
    EXPECT_EQ(db.HNext(db.HLast()), nullptr);
    // The table size counts every slot, freed ones included, so it stays at 6 while only three
    // halves are live.
    EXPECT_EQ(db.getHalfTableSize(), 6);
}

// Print and Check report code 1 for an ID that names no live record. Examples are ID 9 past the
// tables, ID 0 in the empty edge table and vertex ID 2, which was never made.
TEST(SolidStore, AdminErrorsOfPrintAndCheck)
{
    zv_DataBase db;
    db.VNew();
    struct
    {
        std::function<void()> call;
        const char* method;
        const char* message;
    } cases[] = {
        {[&] { db.VPrint(9); }, "VPrint", "Vertex Admin Error."},
        {[&] { db.HPrint(9); }, "HPrint", "Half Edge Admin Error."},
        {[&] { db.EPrint(0); }, "EPrint", "Edge Admin Error."},
        {[&] { db.LPrint(9); }, "LPrint", "Loop Admin Error."},
        {[&] { EXPECT_FALSE(db.VCheck(2)); }, "VCheck", "Vertex Admin Error."},
        {[&] { EXPECT_FALSE(db.HCheck(9)); }, "HCheck", "Half Edge Admin Error."},
        {[&] { EXPECT_FALSE(db.ECheck(9)); }, "ECheck", "Edge Admin Error."},
        {[&] { EXPECT_FALSE(db.LCheck(9)); }, "LCheck", "Loop Admin Error"},
    };
    for (auto& c : cases)
        EXPECT_EQ(captureReports(c.call), reportText("zv_DataBase", c.method, 1, c.message)) << c.method;
    // A check of a live vertex passes without a report.
    EXPECT_EQ(captureReports([&] { EXPECT_TRUE(db.VCheck(1)); }), "");
    EXPECT_EQ(captureReports([&] { EXPECT_TRUE(db.LCheck(-1)); }), ""); // empty table
}

// AllCheck returns false when any record check fails, and each failing class's Check leaves its
// own report.
TEST(SolidStore, AllCheckRunsEveryCheck)
{
    zv_test::TestSolid s;
    s.addVertices({zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(0, 1, 0)});
    zv_Loop* l = s.polygon({1, 2, 3});
    EXPECT_TRUE(s.db().AllCheck());
    zv_Half* h = l->getOneHalf();
    // The one half's prev now equals its next. This breaks the half's back-link test and also the
    // loop's walk.
    h->setPrevHalf(h->getNextHalf()); // breaks a half and the loop ring
    std::string out = captureReports([&] { EXPECT_FALSE(s.db().AllCheck()); });
    EXPECT_NE(out.find("zv_Half::Check"), std::string::npos) << out;
    EXPECT_NE(out.find("zv_Loop::Check"), std::string::npos) << out;
}

// copy replaces the store's earlier contents. It rebuilds every link onto the copy's own records
// by ID and keeps freed slots and the next free ID.
TEST(SolidStore, CopyCarriesLinksByIDAndOwnsItsNormals)
{
    auto src = std::make_unique<zv_test::TestSolid>();
    src->addVertices(
        {zv_Vector(0, 0, 0), zv_Vector(1, 0, 0), zv_Vector(1, 1, 0), zv_Vector(0, 1, 0), zv_Vector(5, 5, 5)});
    zv_Loop* l = src->polygon({1, 2, 3, 4});
    l->setMaterialID(3);
    src->DeleteVertex(src->V(5));
    ASSERT_NE(src->V(1)->getNormal(), nullptr);

    zv_DataBase copy;
    copy.VNew(); // contents to be replaced
    copy.copy(src->db());
    EXPECT_TRUE(zv_test::sameStore(copy, src->db()));
    EXPECT_FALSE(copy.VExist(5));
    // Freed vertex 5 is revived in both stores, so the two next IDs agree.
    EXPECT_EQ(copy.VNew()->getID(), src->db().VNew()->getID()); // same next IDs
    EXPECT_EQ(copy.LGet(1)->getMaterialID(), 3);
    zv_Half* h = copy.LGet(1)->getOneHalf();
    EXPECT_EQ(h, copy.HGet(h->getID())); // a record of the copy, not of the source
    EXPECT_EQ(h->getParentLoop(), copy.LGet(1));

    // The source is destroyed, yet the copy's vertex still has its unit normal, so the copy holds
    // its own normal objects.
    src.reset();
    ASSERT_TRUE(copy.VGet(1)->hasNormalObject());
    ZV_EXPECT_VEC_NEAR(*copy.VGet(1)->getNormal(), 0, 0, 1, 1e-12);

    // Comparison sees a moved vertex.
    zv_DataBase other;
    other.copy(copy);
    EXPECT_TRUE(zv_test::sameStore(other, copy));
    other.VGet(2)->setPosition(zv_Vector(9, 9, 9));
    // VCompare compares only vertices, so moving one makes it fail while HCompare still passes.
    EXPECT_FALSE(other.VCompare(copy));
    EXPECT_TRUE(other.HCompare(copy));
    other.VNew();
    other.VGet(2)->setPosition(copy.VGet(2)->getPosition());
    // With the position restored, the stores still differ by one vertex, and the comparison fails
    // from either side.
    EXPECT_FALSE(other.VCompare(copy)); // one vertex more
    EXPECT_FALSE(copy.VCompare(other));
}

TEST(SolidStore, ResizeMakesRecordsAndRefusesBadCounts)
{
    zv_DataBase db;
    db.VNew()->setPosition(zv_Vector(7, 0, 0));
    // Resize sets each table to the given count. It keeps the existing records and gives the new
    // ones the next IDs, so the next VNew gets ID 4.
    EXPECT_TRUE(db.Resize(3, 4, 2, 1));
    EXPECT_EQ(db.VSize(), 3);
    EXPECT_EQ(db.HSize(), 4);
    EXPECT_EQ(db.ESize(), 2);
    EXPECT_EQ(db.LSize(), 1);
    EXPECT_TRUE(db.VGet(1)->getPosition() == zv_Vector(7, 0, 0)); // kept
    EXPECT_EQ(db.VGet(3)->getID(), 3);
    EXPECT_EQ(db.VNew()->getID(), 4);

    struct
    {
        int v, h, e, l;
    } bad[] = {
        {-1, 0, 0, 0}, {0, -5, 0, 0}, {0, 0, zv_DataBase::maxResizeCount + 1, 0}, {0, 0, 0, 2147483647}};
    // A negative count, or one above maxResizeCount (2147483647 included), is refused with code 1.
    // All tables are then left as they were.
    for (auto c : bad) {
        std::string out = captureReports([&] { EXPECT_FALSE(db.Resize(c.v, c.h, c.e, c.l)); });
        EXPECT_NE(out.find("zv_DataBase::Resize -- ErrorCode 1"), std::string::npos) << out;
        EXPECT_EQ(db.getVertexTableSize(), 4); // nothing changed
        EXPECT_EQ(db.HSize(), 4);
    }
    // Resizing to zero leaves the vertex walk with nothing to find.
    EXPECT_TRUE(db.Resize(0, 0, 0, 0));
    EXPECT_EQ(db.VNext(nullptr), nullptr);
}
