#pragma once

#include <cstdint>
#include <vector>

#include "zv_vector.h"

// The vertex-merging point set of the model readers. Points are given IDs from 1 in the
// order they were first added; a point that compares equal to a stored one (every
// coordinate within 1e-12, see compare) gets that point's ID instead of a new one.
//
// Lookups go through a hash grid of cells a few tolerances wide, keyed by exact integer
// cell numbers, so each lookup costs a few hash probes whatever the number of points and
// no container ever sees the tolerant comparison. When a point lies within the tolerance of
// several stored points, the earliest of them wins. Coordinates that are not finite never
// compare equal, so such points are always new.
class zv_SortedPointSet
{
public:
    zv_SortedPointSet();
    ~zv_SortedPointSet();
    zv_SortedPointSet(const zv_SortedPointSet&) = delete;
    zv_SortedPointSet& operator=(const zv_SortedPointSet&) = delete;

    // The ID of the stored point equal to point, or the new ID given to a copy of it.
    int findOrAdd(const zv_Vector& point);
    // The readers' form: low and high name the whole set (0 and size() - 1, high -1 while the
    // set is empty). The lookup always covers the whole set.
    int findOrAdd(const zv_Vector& point, int low, int high);
    // -1 when point is less than stored, 1 when greater, 0 when every coordinate differs by
    // less than 1e-12 (the vector order of zv_Vector, x first).
    static int compare(const zv_Vector& point, const zv_Vector& stored);
    // Forgets every point; IDs start again from 1. The lists keep their room.
    void clear();
    void swap(zv_SortedPointSet& other);
    // Bytes of room the set's lists hold.
    size_t capacityBytes() const;
    int size() const { return static_cast<int>(points.size()); }
    // The point of ID id (1-based); (0, 0, 0) for an unknown ID.
    zv_Vector getPoint(int id) const;

private:
    struct CellKey
    {
        int64_t c[3];
        bool operator==(const CellKey& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
    };
    struct Slot
    {
        CellKey key;
        int first; // the latest ID of the cell; 0 for an empty slot
    };
    static size_t hashOf(const CellKey& k);
    // The slot of key: its own, or the empty slot where it would go.
    Slot& slotOf(const CellKey& key);
    void grow();

    std::vector<zv_Vector> points; // by ID - 1
    std::vector<int> nextInCell;   // by ID - 1: the next ID of the same cell, 0 at the end
    std::vector<Slot> slots;       // open addressing over cells, a power of two long
    std::vector<Slot> spareSlots;  // the table before the last growth, reused by the next
    size_t usedSlots = 0;
};
