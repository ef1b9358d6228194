/*
 * Tracks IDs with one flag per ID from minID to maxID and a list of erased IDs. createID reuses
 * the list's back before growing maxID, and eraseID clears the flag and appends the ID, so getSize
 * is the range size minus the list length.
 */
#include "zv_id_admin.h"

#include <algorithm>
#include <iterator>

zv_IDAdmin::zv_IDAdmin(int start)
{
    init(start);
}

void zv_IDAdmin::init(int start)
{
    minID = start;
    // With maxID one below minID the range is empty, so inRange fails for every ID until the first
    // createID.
    maxID = start - 1;
    freeList.clear();
    flags.clear();
}

int zv_IDAdmin::createID()
{
    if (!freeList.empty()) {
        const int id = freeList.back();
        freeList.pop_back();
        flags[static_cast<size_t>(id - minID)] = 1;
        return id;
    }
    ++maxID;
    flags.push_back(1);
    return maxID;
}

bool zv_IDAdmin::createID(int id)
{
    if (!inRange(id) || existID(id))
        return false;
    flags[static_cast<size_t>(id - minID)] = 1;
    // Undo revives the most recently erased IDs first: search from the back.
    auto it = std::find(freeList.rbegin(), freeList.rend(), id);
    if (it != freeList.rend())
        freeList.erase(std::next(it).base());
    return true;
}

bool zv_IDAdmin::eraseID(int id)
{
    if (!existID(id))
        return false;
    freeList.push_back(id);
    flags[static_cast<size_t>(id - minID)] = 0;
    return true;
}

bool zv_IDAdmin::appendFreeID(int id)
{
    return eraseID(id);
}

bool zv_IDAdmin::existID(int id) const
{
    return inRange(id) && flags[static_cast<size_t>(id - minID)] == 1;
}

int zv_IDAdmin::getSize() const
{
    // Example: start 1, three IDs created and ID 2 erased give 3 - 1 - 1 + 1 = 2.
    return maxID - static_cast<int>(freeList.size()) - minID + 1;
}

int zv_IDAdmin::getMaxID() const
{
    for (int id = maxID; id >= minID; --id) {
        if (flags[static_cast<size_t>(id - minID)] == 1)
            return id;
    }
    return minID - 1;
}

int zv_IDAdmin::getNext(int id) const
{
    const int last = getMaxID();
    // With no existing ID, last is minID - 1, so every id from there up answers none.
    if (id >= last)
        return minID - 1;
    for (int i = std::max(minID, id + 1); i <= last; ++i) {
        if (flags[static_cast<size_t>(i - minID)] == 1)
            return i;
    }
    return minID - 1;
}

int zv_IDAdmin::getNewID() const
{
    return freeList.empty() ? maxID + 1 : freeList.back();
}

void zv_IDAdmin::copy(const zv_IDAdmin& other)
{
    if (&other == this)
        return;
    minID = other.minID;
    maxID = other.maxID;
    freeList = other.freeList;
    flags = other.flags;
}

void zv_IDAdmin::fill(int count)
{
    init(minID);
    if (count <= 0)
        return;
    flags.assign(static_cast<size_t>(count), 1);
    maxID = minID + count - 1;
}
