#pragma once
// Builds half-edge topology in a zv_DataBase from an indexed face set: vertex
// positions and faces as lists of 1-based vertex numbers (number i is the
// vertex made from positions[i - 1]). Works on the store directly: records
// nothing in an operator history and leaves the draw lists to the caller.
//
// With the build flag true the faces share their edges (a side from a to b
// takes the half from a to b of the edge an earlier face made from b to a)
// and every open boundary is closed into a ring without a loop; with it
// false every face gets edges of its own and an outer ring without a loop.
// A refused build empties the store and reports on the error channel (class
// "zv_IFSetHandle").

#include "zv_database.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class zv_IFSetHandle
{
public:
    // The edges made by one build, found by their two end vertex IDs.
    class VertexIndex
    {
    public:
        void enter(int a, int b, zv_Edge* e) { edges.emplace(key(a, b), e); }
        zv_Edge* find(int a, int b) const
        {
            auto it = edges.find(key(a, b));
            return it == edges.end() ? nullptr : it->second;
        }
        void clear() { edges.clear(); }

    private:
        static uint64_t key(int a, int b)
        {
            const uint32_t lo = static_cast<uint32_t>(a < b ? a : b);
            const uint32_t hi = static_cast<uint32_t>(a < b ? b : a);
            return (uint64_t(hi) << 32) | lo;
        }
        // The first edge made between two vertices (a flag-true build makes one).
        std::unordered_map<uint64_t, zv_Edge*> edges;
    };

    explicit zv_IFSetHandle(zv_DataBase* db = nullptr) : dataBase(db) {}
    zv_IFSetHandle(const zv_IFSetHandle&) = delete;
    zv_IFSetHandle& operator=(const zv_IFSetHandle&) = delete;

    void SetDataBase(zv_DataBase* db)
    {
        dataBase = db;
        edgeCount.clear();
    }
    void Clear() { SetDataBase(nullptr); }
    zv_DataBase* GetDataBase() const { return dataBase; }
    bool ExistDataBase() const { return dataBase != nullptr; }
    // How many faces of the builds so far used the edge; 0 for one never used.
    int GetEdgeCount(const zv_Edge* e) const;

    // The build. False without a store or lists, and (store emptied, report
    // made) for a face of fewer than two numbers, a number outside the
    // positions, a third face on one edge, two faces running the same way
    // along their shared edge, a boundary that cannot be closed into rings,
    // or a failed store check.
    bool SetIndexFaceData(const std::vector<zv_Vector>* positions, const std::vector<std::vector<int>>* faces,
                          bool flag);

    // One face: its sides in order, then its ring with a new loop (and, with
    // the flag false, the outer ring).
    bool DefineNewLoop(const std::vector<int>& face, VertexIndex& index, bool flag);
    // Provides the half from vertex number a to vertex number b for a face.
    bool DefineNewEH(int a, int b, VertexIndex& index, std::vector<zv_Half*>& faceHalves,
                     std::vector<zv_Half*>& outerHalves, bool flag);
    // A new edge between the vertices; its right half runs from a to b.
    zv_Half* MakeNewEH(zv_Vertex* a, zv_Vertex* b, VertexIndex& index);
    // The edge between the vertex IDs a and b made earlier in this build.
    zv_Edge* SearchEdge(int a, int b, const VertexIndex& index) const { return index.find(a, b); }
    // Links the halves into a ring in their order, with a new loop or none.
    void SetLoopRing(const std::vector<zv_Half*>& halves, bool withLoop);
    // Closes every half without a next half into a boundary ring.
    bool SearchAllUndefLoop();
    // Closes the boundary ring through start.
    bool SearchUndefLoop(zv_Half* start);

private:
    // The halves of one vertex that have no previous half yet, by half ID.
    using OpenHalves = std::map<int, zv_Half*>;
    zv_Vertex* vertexOf(int number) const;
    void indexOpenHalves();
    void fail();

    zv_DataBase* dataBase;
    std::unordered_map<const zv_Edge*, int> edgeCount;
    // During one build: the vertex made from positions[i] at entry i.
    std::vector<zv_Vertex*> made;
    // While closing boundaries: the halves without a previous half by start vertex.
    std::unordered_map<const zv_Vertex*, OpenHalves> openHalves;
    bool openIndexed = false;
};
