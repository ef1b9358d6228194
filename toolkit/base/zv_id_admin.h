#pragma once
// Integer identifier allocator: hands out IDs from a start value upward and
// reuses erased ones last in, first out. start - 1 stands for "no ID".

#include <list>
#include <vector>

// Keeps one existence flag per ID from the start value to the largest ID
// given, and the erased IDs in the order of erasure. Copies are deep.
class zv_IDAdmin
{
public:
    explicit zv_IDAdmin(int start);

    // Empties the allocator and restarts it at start.
    void init(int start);
    // The most recently erased ID, else the largest ID plus 1.
    int createID();
    // Revives the erased ID id; false when id is outside the range given so
    // far or exists already. Never extends the range.
    bool createID(int id);
    bool eraseID(int id);
    bool existID(int id) const;
    // Number of existing IDs.
    int getSize() const;
    // Largest existing ID; start - 1 when none exists.
    int getMaxID() const;
    // Smallest existing ID above id; start - 1 when there is none.
    int getNext(int id) const;
    // What createID() would return now, without creating it.
    int getNewID() const;
    int getMinID() const { return minID; }
    void copy(const zv_IDAdmin& other);
    // Restarts at the same start value with count IDs all existing.
    void fill(int count);

    // Erased IDs in the order of erasure (the last one is reused first).
    const std::list<int>& getFreeList() const { return freeList; }
    int getFreeSize() const { return static_cast<int>(freeList.size()); }
    // Number of existence flags: the size of the range given so far.
    int getFlagSize() const { return static_cast<int>(flags.size()); }
    // Appends an existing ID to the end of the free list and marks it erased,
    // as the data-file reader restores erased IDs after filling the range.
    // False when id is outside the range or already erased.
    bool appendFreeID(int id);

private:
    bool inRange(int id) const { return id >= minID && id <= maxID; }

    int minID;
    int maxID;
    std::list<int> freeList;
    std::vector<char> flags;
};

// The process-wide allocator of display-list identifiers, starting at 1.
extern zv_IDAdmin zv_DisplayListIDAdmin;
