#include "zv_sorted_point_set.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

const double kTolerance = 1e-12;
// Cells are four tolerances wide: a point's neighbourhood spans at most two cells per axis,
// and points that stay apart can crowd a cell only so far.
const double kCellSize = 4e-12;
// Beyond this magnitude neighbouring doubles lie more than the tolerance apart, so only an
// exactly equal coordinate can match; such coordinates are their own cell.
const double kSmallLimit = 16384.0;

bool isSmall(double v)
{
    return std::fabs(v) < kSmallLimit;
}

int64_t smallCell(double v)
{
    return static_cast<int64_t>(std::floor(v / kCellSize));
}

int64_t exactCell(double v)
{
    int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

size_t zv_SortedPointSet::hashOf(const CellKey& k)
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int64_t c : k.c) {
        h ^= static_cast<uint64_t>(c) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    }
    return static_cast<size_t>(h ^ (h >> 31));
}

zv_SortedPointSet::Slot& zv_SortedPointSet::slotOf(const CellKey& key)
{
    const size_t mask = slots.size() - 1;
    for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.first == 0 || slot.key == key)
            return slot;
    }
}

void zv_SortedPointSet::grow()
{
    // The two tables take turns, so that growing reuses the room of an earlier table.
    slots.swap(spareSlots);
    slots.assign(spareSlots.empty() ? 64 : spareSlots.size() * 2, Slot{{{0, 0, 0}}, 0});
    for (const Slot& slot : spareSlots)
        if (slot.first != 0)
            slotOf(slot.key) = slot;
    spareSlots.clear();
}

zv_SortedPointSet::zv_SortedPointSet() = default;

zv_SortedPointSet::~zv_SortedPointSet() = default;

int zv_SortedPointSet::compare(const zv_Vector& point, const zv_Vector& stored)
{
    if (point < stored)
        return -1;
    if (point > stored)
        return 1;
    return 0;
}

void zv_SortedPointSet::clear()
{
    points.clear();
    nextInCell.clear();
    slots.clear();
    spareSlots.clear();
    usedSlots = 0;
}

void zv_SortedPointSet::swap(zv_SortedPointSet& other)
{
    points.swap(other.points);
    nextInCell.swap(other.nextInCell);
    slots.swap(other.slots);
    spareSlots.swap(other.spareSlots);
    std::swap(usedSlots, other.usedSlots);
}

size_t zv_SortedPointSet::capacityBytes() const
{
    return points.capacity() * sizeof(zv_Vector) + nextInCell.capacity() * sizeof(int) +
           (slots.capacity() + spareSlots.capacity()) * sizeof(Slot);
}

zv_Vector zv_SortedPointSet::getPoint(int id) const
{
    if (id < 1 || id > size())
        return zv_Vector(0.0, 0.0, 0.0);
    return points[id - 1];
}

int zv_SortedPointSet::findOrAdd(const zv_Vector& point, int /*low*/, int /*high*/)
{
    return findOrAdd(point);
}

int zv_SortedPointSet::findOrAdd(const zv_Vector& point)
{
    const double v[3] = {point.x, point.y, point.z};
    const bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    CellKey own;
    if (finite) {
        // The cells that can hold a point within the tolerance: per axis the cells of
        // v - tolerance and v + tolerance (rounding is monotone, so nothing lies outside).
        int64_t lo[3], hi[3];
        for (int a = 0; a < 3; a++) {
            if (isSmall(v[a])) {
                own.c[a] = smallCell(v[a]);
                lo[a] = smallCell(v[a] - kTolerance);
                hi[a] = smallCell(v[a] + kTolerance);
            } else {
                own.c[a] = lo[a] = hi[a] = exactCell(v[a]);
            }
        }
        if (slots.empty())
            grow();
        // A repeated point, the common case, is found in its own cell: an exactly equal
        // stored point is also the earliest within the tolerance (a later one would have
        // merged into the earlier).
        const int ownFirst = slotOf(own).first;
        for (int id = ownFirst; id != 0; id = nextInCell[id - 1]) {
            const zv_Vector& q = points[id - 1];
            if (q.x == point.x && q.y == point.y && q.z == point.z)
                return id;
        }
        int best = 0;
        CellKey key;
        for (key.c[0] = lo[0]; key.c[0] <= hi[0]; key.c[0]++)
            for (key.c[1] = lo[1]; key.c[1] <= hi[1]; key.c[1]++)
                for (key.c[2] = lo[2]; key.c[2] <= hi[2]; key.c[2]++) {
                    const int first = key == own ? ownFirst : slotOf(key).first;
                    for (int id = first; id != 0; id = nextInCell[id - 1]) {
                        if ((best == 0 || id < best) && compare(point, points[id - 1]) == 0)
                            best = id;
                    }
                }
        if (best != 0)
            return best;
    }

    points.push_back(point);
    nextInCell.push_back(0);
    const int id = size();
    if (finite) {
        // Kept at most half full so that probes stay short.
        if (2 * (usedSlots + 1) > slots.size())
            grow();
        Slot& slot = slotOf(own);
        if (slot.first == 0) {
            slot.key = own;
            usedSlots++;
        }
        nextInCell[id - 1] = slot.first;
        slot.first = id;
    }
    return id;
}
