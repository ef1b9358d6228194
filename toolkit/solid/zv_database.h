#pragma once
// The element store of one half-edge solid. Owns every vertex, half, edge and
// loop record, hands out IDs through four allocators and keeps the record of
// a deleted element (ID -1) in its table for the next element of its kind, so
// record pointers stay valid until AllClear or a shrinking Resize. The record
// of ID i is entry i - 1 of its table.

#include "zv_id_admin.h"
#include "zv_topology.h"

#include <memory>
#include <vector>

class zv_DataBase
{
public:
    // Largest count per kind that Resize accepts.
    static constexpr int maxResizeCount = 1 << 22;

    zv_DataBase();
    ~zv_DataBase();
    zv_DataBase(const zv_DataBase&) = delete;
    zv_DataBase& operator=(const zv_DataBase&) = delete;

    // Restarts the allocators at 1 and frees every record.
    void AllClear();

    // New element: the most recently erased ID (its record reinitialised) or
    // the next ID (a new record).
    zv_Vertex* VNew();
    zv_Half* HNew();
    zv_Edge* ENew();
    zv_Loop* LNew();
    // Revives the erased ID id in its old record; null when id is not erased.
    zv_Vertex* VNew(int id);
    zv_Half* HNew(int id);
    zv_Edge* ENew(int id);
    zv_Loop* LNew(int id);

    // Erases the ID and resets the record; false when the ID does not exist.
    bool VDelete(int id);
    bool HDelete(int id);
    bool EDelete(int id);
    bool LDelete(int id);

    zv_Vertex* VGet(int id) const;
    zv_Half* HGet(int id) const;
    zv_Edge* EGet(int id) const;
    zv_Loop* LGet(int id) const;

    bool VExist(int id) const;
    bool HExist(int id) const;
    bool EExist(int id) const;
    bool LExist(int id) const;
    // True when the record is live and is the table's record of its ID.
    bool VExist(const zv_Vertex* v) const;
    bool HExist(const zv_Half* h) const;
    bool EExist(const zv_Edge* e) const;
    bool LExist(const zv_Loop* l) const;

    // The existing element with the next higher ID; the first for null.
    zv_Vertex* VNext(const zv_Vertex* v) const;
    zv_Half* HNext(const zv_Half* h) const;
    zv_Edge* ENext(const zv_Edge* e) const;
    zv_Loop* LNext(const zv_Loop* l) const;
    zv_Vertex* VLast() const;
    zv_Half* HLast() const;
    zv_Edge* ELast() const;
    zv_Loop* LLast() const;

    // Number of existing elements.
    int VSize() const;
    int HSize() const;
    int ESize() const;
    int LSize() const;

    // -1 dumps (checks) every live record; an existing ID that record; any
    // other ID reports an admin error.
    void VPrint(int id) const;
    void HPrint(int id) const;
    void EPrint(int id) const;
    void LPrint(int id) const;
    bool VCheck(int id) const;
    bool HCheck(int id) const;
    bool ECheck(int id) const;
    bool LCheck(int id) const;
    void AllPrint() const;
    bool AllCheck() const;

    // Makes the tables exactly vNum, hNum, eNum and lNum records long (new
    // records take ID table length + 1) with IDs 1 .. count all existing; the
    // caller fills the records. A negative count or one above maxResizeCount
    // is refused: reported, nothing changed, false.
    bool Resize(int vNum, int hNum, int eNum, int lNum);
    // Becomes a copy of other: same IDs, erased IDs and links carried over by ID.
    void copy(const zv_DataBase& other);

    // Records pairwise equal in ID order.
    bool VCompare(const zv_DataBase& other) const;
    bool HCompare(const zv_DataBase& other) const;
    bool ECompare(const zv_DataBase& other) const;
    bool LCompare(const zv_DataBase& other) const;

    // The allocators, for the data-file reader and writer.
    zv_IDAdmin& getVertexAdmin() { return vTable.admin; }
    zv_IDAdmin& getHalfAdmin() { return hTable.admin; }
    zv_IDAdmin& getEdgeAdmin() { return eTable.admin; }
    zv_IDAdmin& getLoopAdmin() { return lTable.admin; }
    // Table lengths (live and free records).
    int getVertexTableSize() const { return static_cast<int>(vTable.records.size()); }
    int getHalfTableSize() const { return static_cast<int>(hTable.records.size()); }
    int getEdgeTableSize() const { return static_cast<int>(eTable.records.size()); }
    int getLoopTableSize() const { return static_cast<int>(lTable.records.size()); }
    // The record at table entry i (0-based), live or free; null outside the table.
    zv_Vertex* getVertexRecord(int i) const { return vTable.at(i); }
    zv_Half* getHalfRecord(int i) const { return hTable.at(i); }
    zv_Edge* getEdgeRecord(int i) const { return eTable.at(i); }
    zv_Loop* getLoopRecord(int i) const { return lTable.at(i); }

private:
    // One allocator and its table of records.
    template <class T> struct Table
    {
        zv_IDAdmin admin{1};
        std::vector<std::unique_ptr<T>> records;

        T* at(int i) const
        {
            return i >= 0 && static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)].get()
                                                                     : nullptr;
        }
        void clear();
        T* create();
        T* create(int id);
        bool erase(int id);
        T* get(int id) const;
        bool exists(const T* r) const;
        T* next(const T* r) const;
        T* last() const;
        void resize(int count);
        bool check(int id, const char* method, const char* message) const;
        void print(int id, const char* method, const char* message) const;
    };

    template <class T> bool compare(const Table<T>& a, const Table<T>& b) const;

    Table<zv_Vertex> vTable;
    Table<zv_Half> hTable;
    Table<zv_Edge> eTable;
    Table<zv_Loop> lTable;
};
