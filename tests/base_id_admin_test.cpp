/*
 * Exercises zv_IDAdmin, which hands out integer IDs upward from a start ID and keeps erased ones
 * on a free list for reuse. The free list acts as a stack: eraseID and appendFreeID push on its
 * back, getNewID peeks at the back and createID pops from it. Only when the list is empty does
 * createID extend the range by one. walk lists the existing IDs through getNext, which returns the
 * next existing ID above its argument, or start - 1 when none is left.
 */
#include "zv_id_admin.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace {

// The existing IDs by the documented walk from start - 1.
std::vector<int> walk(const zv_IDAdmin& ids)
{
    std::vector<int> out;
    // start - 1 is both the first argument and the end marker, since getNext returns it when no
    // higher ID exists; with start 1 the walk begins at 0 and stops at 0.
    const int none = ids.getMinID() - 1;
    for (int id = ids.getNext(none); id != none; id = ids.getNext(id))
        out.push_back(id);
    return out;
}

// Gives the free list as a std::list so expectations also compare order; its last element is the
// next ID getNewID offers.
std::list<int> freeIDs(const zv_IDAdmin& ids)
{
    return ids.getFreeList();
}

} // namespace

TEST(IDAdmin, ReusesErasedIDsLastInFirstOut)
{
    zv_IDAdmin ids(1);
    EXPECT_EQ(ids.getNewID(), 1);
    EXPECT_EQ(ids.createID(), 1);
    EXPECT_EQ(ids.createID(), 2);
    EXPECT_EQ(ids.createID(), 3);
    EXPECT_TRUE(ids.eraseID(2));
    EXPECT_TRUE(ids.eraseID(3));
    // Erasing appends, so the last erased ID, 3, sits at the back and is reused first.
    EXPECT_EQ(freeIDs(ids), (std::list<int>{2, 3}));
    EXPECT_EQ(ids.getSize(), 1);

    EXPECT_EQ(ids.getNewID(), 3);
    EXPECT_EQ(ids.getNewID(), 3); // asking changes nothing
    EXPECT_EQ(ids.createID(), 3);
    EXPECT_EQ(ids.getNewID(), 2);
    EXPECT_EQ(ids.createID(), 2);
    // With the free list empty the new ID is one past the range, 4, which grows getFlagSize from 3
    // to 4.
    EXPECT_EQ(ids.getNewID(), 4);
    EXPECT_EQ(ids.createID(), 4);
    EXPECT_EQ(ids.getSize(), 4);
    EXPECT_TRUE(ids.getFreeList().empty());
    EXPECT_EQ(ids.getFlagSize(), 4);
}

TEST(IDAdmin, QueriesOnEmptyAndPartlyErasedRanges)
{
    zv_IDAdmin zero(0);
    EXPECT_EQ(zero.getMaxID(), -1);
    EXPECT_EQ(zero.getNext(-1), -1);
    EXPECT_EQ(zero.getSize(), 0);
    EXPECT_FALSE(zero.existID(0));
    EXPECT_EQ(zero.getNewID(), 0);

    zv_IDAdmin ids(1);
    ids.createID();
    ids.createID();
    ids.createID();
    ids.eraseID(3);
    // getMaxID follows the highest existing ID, not the range end: erasing 3 drops it to 2 while
    // the range still spans 1 to 3.
    EXPECT_EQ(ids.getMaxID(), 2);
    EXPECT_EQ(ids.getNext(1), 2);
    EXPECT_EQ(ids.getNext(2), 0);
    EXPECT_EQ(ids.getNext(7), 0);
    EXPECT_EQ(ids.getNext(-50), 1);
    EXPECT_EQ(ids.getSize(), 2);
    EXPECT_TRUE(ids.existID(2));
    EXPECT_FALSE(ids.existID(3));
    EXPECT_FALSE(ids.existID(0));
    EXPECT_FALSE(ids.existID(4));

    // A gap in the middle is skipped by the walk.
    ids.eraseID(1);
    ids.createID(); // takes 1 back
    // With 2 and 3 both erased, the maximum scans down to 1; erasing 1 as well leaves start - 1,
    // which is 0.
    ids.eraseID(2);
    EXPECT_EQ(walk(ids), std::vector<int>{1});
    EXPECT_EQ(ids.getMaxID(), 1);
    ids.eraseID(1);
    EXPECT_EQ(ids.getMaxID(), 0);
    EXPECT_EQ(walk(ids), std::vector<int>{});
}

TEST(IDAdmin, RevivesOnlyErasedIDsInsideTheRange)
{
    zv_IDAdmin ids(1);
    for (int i = 0; i < 5; ++i)
        ids.createID();
    ids.eraseID(2);
    ids.eraseID(4);
    ids.eraseID(3);
    EXPECT_EQ(freeIDs(ids), (std::list<int>{2, 4, 3}));

    // createID with an argument revives that erased ID and removes it from the middle of the free
    // list, so {2, 4, 3} becomes {2, 3}.
    EXPECT_TRUE(ids.createID(4));
    EXPECT_TRUE(ids.existID(4));
    EXPECT_EQ(freeIDs(ids), (std::list<int>{2, 3}));
    EXPECT_FALSE(ids.createID(4)); // exists already
    EXPECT_FALSE(ids.createID(9)); // beyond the range
    EXPECT_FALSE(ids.createID(6)); // never extends the range
    EXPECT_FALSE(ids.createID(0)); // below the start
    EXPECT_EQ(ids.getNewID(), 3);
    EXPECT_EQ(ids.getFlagSize(), 5);

    // Erasing an ID that never existed or was erased already changes nothing.
    EXPECT_FALSE(ids.eraseID(3));
    EXPECT_FALSE(ids.eraseID(6));
    EXPECT_FALSE(ids.eraseID(0));
    EXPECT_EQ(freeIDs(ids), (std::list<int>{2, 3}));
    EXPECT_EQ(ids.getSize(), 3);
    EXPECT_EQ(walk(ids), (std::vector<int>{1, 4, 5}));
}

TEST(IDAdmin, FillAndInit)
{
    zv_IDAdmin ids(1);
    ids.createID();
    ids.createID();
    ids.eraseID(1);
    // fill makes every ID from the start up to the count exist and empties the free list, whatever
    // was erased before, so the next new ID is 6.
    ids.fill(5);
    EXPECT_EQ(walk(ids), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids.getSize(), 5);
    EXPECT_TRUE(ids.getFreeList().empty());
    EXPECT_EQ(ids.getNewID(), 6);

    // A zero or negative count leaves an empty range at the same start, so createID starts over at
    // 1.
    for (int count : {0, -3}) {
        ids.fill(count);
        EXPECT_EQ(ids.getSize(), 0) << count;
        EXPECT_EQ(ids.getFlagSize(), 0) << count;
        EXPECT_EQ(ids.getMaxID(), 0) << count;
        EXPECT_EQ(ids.createID(), 1) << count;
    }

    // init moves the start to 10 and clears the range; the later fill(2) replaces the ID created
    // meanwhile rather than adding to it.
    ids.init(10);
    EXPECT_EQ(ids.getMinID(), 10);
    EXPECT_EQ(ids.getSize(), 0);
    EXPECT_EQ(ids.getMaxID(), 9);
    EXPECT_EQ(ids.createID(), 10);
    ids.fill(2);
    EXPECT_EQ(walk(ids), (std::vector<int>{10, 11}));
}

TEST(IDAdmin, CopiesAreIndependent)
{
    zv_IDAdmin a(1);
    for (int i = 0; i < 4; ++i)
        a.createID();
    a.eraseID(3);
    a.eraseID(1);

    zv_IDAdmin viaCopy(7);
    // copy, the copy constructor and assignment all take the source's start ID too, replacing 7
    // and 0.
    viaCopy.copy(a);
    zv_IDAdmin constructed(a);
    zv_IDAdmin assigned(0);
    assigned = a;
    for (const zv_IDAdmin* c : {&viaCopy, &constructed, &assigned}) {
        EXPECT_EQ(c->getMinID(), 1);
        EXPECT_EQ(c->getFreeList(), (std::list<int>{3, 1}));
        EXPECT_EQ(c->getFlagSize(), 4);
        EXPECT_EQ(walk(*c), (std::vector<int>{2, 4}));
        EXPECT_EQ(c->getNewID(), 1);
    }

    // Changing a copy leaves the original alone, and the other way round.
    EXPECT_EQ(viaCopy.createID(), 1);
    EXPECT_EQ(constructed.createID(), 1);
    // Once the copied free list is used up, the next ID extends that copy's range to 5, while the
    // original keeps a flag size of 4.
    EXPECT_EQ(constructed.createID(), 3);
    EXPECT_EQ(constructed.createID(), 5);
    a.eraseID(4);
    EXPECT_EQ(a.getFreeList(), (std::list<int>{3, 1, 4}));
    EXPECT_EQ(assigned.getFreeList(), (std::list<int>{3, 1}));
    EXPECT_EQ(viaCopy.getFreeList(), (std::list<int>{3}));
    EXPECT_EQ(a.getFlagSize(), 4);
    EXPECT_EQ(constructed.getFlagSize(), 5);

    a.copy(a);
    EXPECT_EQ(a.getFreeList(), (std::list<int>{3, 1, 4}));
}

TEST(IDAdmin, AppendFreeIDMarksTheIDErased)
{
    // As the data-file reader restores a store: fill the range, then append
    // the erased IDs in file order.
    zv_IDAdmin ids(1);
    ids.fill(6);
    // appendFreeID needs the ID to be in use: it clears the flag, lowers getSize and pushes the ID
    // on the back of the free list.
    EXPECT_TRUE(ids.appendFreeID(5));
    EXPECT_TRUE(ids.appendFreeID(2));
    EXPECT_EQ(freeIDs(ids), (std::list<int>{5, 2}));
    EXPECT_FALSE(ids.existID(5));
    EXPECT_FALSE(ids.existID(2));
    EXPECT_EQ(ids.getSize(), 4);
    EXPECT_EQ(walk(ids), (std::vector<int>{1, 3, 4, 6}));

    // Duplicates and IDs outside the range are refused: no ID can be both
    // free and in use, nor handed out twice.
    EXPECT_FALSE(ids.appendFreeID(2));
    EXPECT_FALSE(ids.appendFreeID(7));
    EXPECT_FALSE(ids.appendFreeID(0));
    EXPECT_EQ(freeIDs(ids), (std::list<int>{5, 2}));

    std::vector<int> handedOut;
    for (int i = 0; i < 3; ++i)
        handedOut.push_back(ids.createID());
    // The last appended ID, 2, is handed out first, then 5; only after that does createID extend
    // the range to 7.
    EXPECT_EQ(handedOut, (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(ids.getSize(), 7);
}
