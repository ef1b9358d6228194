#pragma once
// The store-facing layers of a half-edge solid: zv_DataAccess forwards to the
// solid's zv_DataBase (not owned; every call answers null, false or -1 while
// none is attached), and zv_DrawCache keeps the vertex, edge and loop lists
// that the drawers walk, following every element made or deleted through it.

#include "zv_database.h"
#include "zv_reference.h"

#include <list>
#include <unordered_map>
#include <vector>

class zv_DataAccess : public zv_ReferenceL3
{
public:
    void setDataBase(zv_DataBase* db) { dataBase = db; }
    zv_DataBase* getDataBase() const { return dataBase; }
    bool checkDB() const { return dataBase != nullptr; }

    // New elements: a new ID, or the erased ID id revived.
    zv_Vertex* makeVertexData();
    zv_Vertex* makeVertexData(int id);
    zv_Half* makeHalfData();
    zv_Half* makeHalfData(int id);
    zv_Edge* makeEdgeData();
    zv_Edge* makeEdgeData(int id);
    zv_Loop* makeLoopData();
    zv_Loop* makeLoopData(int id);

    // Deletes the element of the record's ID.
    bool deleteVertexData(zv_Vertex* v);
    bool deleteHalfData(zv_Half* h);
    bool deleteEdgeData(zv_Edge* e);
    bool deleteLoopData(zv_Loop* l);
    void clearAllData();

    bool existVertex(int id) const;
    bool existHalf(int id) const;
    bool existEdge(int id) const;
    bool existLoop(int id) const;
    bool existVertex(const zv_Vertex* v) const;
    bool existHalf(const zv_Half* h) const;
    bool existEdge(const zv_Edge* e) const;
    bool existLoop(const zv_Loop* l) const;

    zv_Vertex* getVData(int id) const;
    zv_Half* getHData(int id) const;
    zv_Edge* getEData(int id) const;
    zv_Loop* getLData(int id) const;

    // Walks in ID order: the first element for null, null after the last.
    zv_Vertex* getNextVertex(const zv_Vertex* v) const;
    zv_Half* getNextHalf(const zv_Half* h) const;
    zv_Edge* getNextEdge(const zv_Edge* e) const;
    zv_Loop* getNextLoop(const zv_Loop* l) const;
    zv_Vertex* getLastVertex() const;
    zv_Half* getLastHalf() const;
    zv_Edge* getLastEdge() const;
    zv_Loop* getLastLoop() const;

    // Counts; -1 without a store.
    int getVNum() const;
    int getHNum() const;
    int getENum() const;
    int getLNum() const;

    void printAll() const;
    bool checkAll() const;

protected:
    zv_DataAccess() = default;

private:
    zv_DataBase* dataBase = nullptr;
};

// A list of element records in draw order with a lookup of each record's
// place, so entering and removing a record costs the same at any size. A
// record appears at most once.
template <class T> class zv_CacheList
{
public:
    const std::list<T*>& items() const { return list; }
    // Moves the record to the end (appends it when absent).
    void touch(T* r)
    {
        remove(r);
        list.push_back(r);
        where[r] = std::prev(list.end());
    }
    void remove(T* r)
    {
        auto it = where.find(r);
        if (it == where.end())
            return;
        list.erase(it->second);
        where.erase(it);
    }
    void clear()
    {
        list.clear();
        where.clear();
    }
    bool empty() const { return list.empty(); }

private:
    std::list<T*> list;
    std::unordered_map<T*, typename std::list<T*>::iterator> where;
};

class zv_DrawCache : public zv_DataAccess
{
public:
    zv_DrawCache();
    ~zv_DrawCache();
    zv_DrawCache(const zv_DrawCache&) = delete;
    zv_DrawCache& operator=(const zv_DrawCache&) = delete;

    // Make an element and append it to its list (vertices also store their
    // position in the position array).
    zv_Vertex* newVertex(int id = -1);
    zv_Half* newHalf(int id = -1);
    zv_Edge* newEdge(int id = -1);
    zv_Loop* newLoop(int id = -1);
    // Delete an element and, when that succeeded, drop it from its list.
    bool delVertex(zv_Vertex* v);
    bool delVertex(int id);
    bool delHalf(zv_Half* h);
    bool delHalf(int id);
    bool delEdge(zv_Edge* e);
    bool delEdge(int id);
    bool delLoop(zv_Loop* l);
    bool delLoop(int id);

    const std::list<zv_Vertex*>& getVertexCache() const { return vertexCache.items(); }
    const std::list<zv_Edge*>& getEdgeCache() const { return edgeCache.items(); }
    const std::list<zv_Loop*>& getLoopCache() const { return loopCache.items(); }
    // True when the list can be drawn as it is: not empty, or the solid has
    // no element of that kind.
    bool checkVertexCache() const;
    bool checkEdgeCache() const;
    bool checkLoopCache() const;
    // Rebuild one list in ID order.
    void makeVertexCache();
    void makeEdgeCache();
    void makeLoopCache();
    void makeAllCache();
    void addEdgeCache(zv_Edge* e) { edgeCache.touch(e); }
    void addLoopCache(zv_Loop* l) { loopCache.touch(l); }
    void clearVertexCache() { vertexCache.clear(); }
    void clearEdgeCache() { edgeCache.clear(); }
    void clearLoopCache() { loopCache.clear(); }
    // Empties the three lists, the position array and the integer vector.
    void clearCache();
    // Empties the store, then the lists.
    void AllClear();
    // Message-only report of the position array and integer vector sizes.
    void printCacheSize() const;
    const std::vector<zv_Vector>& getPositionArray() const { return positions; }

private:
    void storePosition(const zv_Vertex* v);

    zv_CacheList<zv_Vertex> vertexCache;
    zv_CacheList<zv_Edge> edgeCache;
    zv_CacheList<zv_Loop> loopCache;
    std::vector<zv_Vector> positions;
    std::vector<int> indexSpare;
};
