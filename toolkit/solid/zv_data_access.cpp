/*
 * Bridges a half-edge solid to its element store. Each zv_DataAccess method forwards one call to
 * the attached zv_DataBase and guards it with a null check. zv_DrawCache wraps the make and delete
 * calls so that its vertex, edge and loop lists and its per-ID position array stay in step with
 * the store. Its make*Cache methods rebuild a list from scratch by walking the store in ID order.
 * Halves are made and deleted through it but appear in no list.
 */
#include "zv_data_access.h"

#include "zv_error.h"

// ---------------------------------------------------------------------------
// Data access

zv_Vertex* zv_DataAccess::makeVertexData()
{
    return dataBase ? dataBase->VNew() : nullptr;
}
zv_Vertex* zv_DataAccess::makeVertexData(int id)
{
    return dataBase ? dataBase->VNew(id) : nullptr;
}
zv_Half* zv_DataAccess::makeHalfData()
{
    return dataBase ? dataBase->HNew() : nullptr;
}
zv_Half* zv_DataAccess::makeHalfData(int id)
{
    return dataBase ? dataBase->HNew(id) : nullptr;
}
zv_Edge* zv_DataAccess::makeEdgeData()
{
    return dataBase ? dataBase->ENew() : nullptr;
}
zv_Edge* zv_DataAccess::makeEdgeData(int id)
{
    return dataBase ? dataBase->ENew(id) : nullptr;
}
zv_Loop* zv_DataAccess::makeLoopData()
{
    return dataBase ? dataBase->LNew() : nullptr;
}
zv_Loop* zv_DataAccess::makeLoopData(int id)
{
    return dataBase ? dataBase->LNew(id) : nullptr;
}

bool zv_DataAccess::deleteVertexData(zv_Vertex* v)
{
    // The record's ID is read only after the null check, and the store's answer decides the
    // result.
    return dataBase && v && dataBase->VDelete(v->getID());
}
bool zv_DataAccess::deleteHalfData(zv_Half* h)
{
    return dataBase && h && dataBase->HDelete(h->getID());
}
bool zv_DataAccess::deleteEdgeData(zv_Edge* e)
{
    return dataBase && e && dataBase->EDelete(e->getID());
}
bool zv_DataAccess::deleteLoopData(zv_Loop* l)
{
    return dataBase && l && dataBase->LDelete(l->getID());
}

void zv_DataAccess::clearAllData()
{
    if (dataBase)
        dataBase->AllClear();
}

bool zv_DataAccess::existVertex(int id) const
{
    return dataBase && dataBase->VExist(id);
}
bool zv_DataAccess::existHalf(int id) const
{
    return dataBase && dataBase->HExist(id);
}
bool zv_DataAccess::existEdge(int id) const
{
    return dataBase && dataBase->EExist(id);
}
bool zv_DataAccess::existLoop(int id) const
{
    return dataBase && dataBase->LExist(id);
}
bool zv_DataAccess::existVertex(const zv_Vertex* v) const
{
    return dataBase && dataBase->VExist(v);
}
bool zv_DataAccess::existHalf(const zv_Half* h) const
{
    return dataBase && dataBase->HExist(h);
}
bool zv_DataAccess::existEdge(const zv_Edge* e) const
{
    return dataBase && dataBase->EExist(e);
}
bool zv_DataAccess::existLoop(const zv_Loop* l) const
{
    return dataBase && dataBase->LExist(l);
}

zv_Vertex* zv_DataAccess::getVData(int id) const
{
    return dataBase ? dataBase->VGet(id) : nullptr;
}
zv_Half* zv_DataAccess::getHData(int id) const
{
    return dataBase ? dataBase->HGet(id) : nullptr;
}
zv_Edge* zv_DataAccess::getEData(int id) const
{
    return dataBase ? dataBase->EGet(id) : nullptr;
}
zv_Loop* zv_DataAccess::getLData(int id) const
{
    return dataBase ? dataBase->LGet(id) : nullptr;
}

zv_Vertex* zv_DataAccess::getNextVertex(const zv_Vertex* v) const
{
    return dataBase ? dataBase->VNext(v) : nullptr;
}
zv_Half* zv_DataAccess::getNextHalf(const zv_Half* h) const
{
    return dataBase ? dataBase->HNext(h) : nullptr;
}
zv_Edge* zv_DataAccess::getNextEdge(const zv_Edge* e) const
{
    return dataBase ? dataBase->ENext(e) : nullptr;
}
zv_Loop* zv_DataAccess::getNextLoop(const zv_Loop* l) const
{
    return dataBase ? dataBase->LNext(l) : nullptr;
}
zv_Vertex* zv_DataAccess::getLastVertex() const
{
    return dataBase ? dataBase->VLast() : nullptr;
}
zv_Half* zv_DataAccess::getLastHalf() const
{
    return dataBase ? dataBase->HLast() : nullptr;
}
zv_Edge* zv_DataAccess::getLastEdge() const
{
    return dataBase ? dataBase->ELast() : nullptr;
}
zv_Loop* zv_DataAccess::getLastLoop() const
{
    return dataBase ? dataBase->LLast() : nullptr;
}

int zv_DataAccess::getVNum() const
{
    // -1 rather than 0 lets callers tell a missing store from an empty one; the check*Cache
    // methods treat both as nothing to draw.
    return dataBase ? dataBase->VSize() : -1;
}
int zv_DataAccess::getHNum() const
{
    return dataBase ? dataBase->HSize() : -1;
}
int zv_DataAccess::getENum() const
{
    return dataBase ? dataBase->ESize() : -1;
}
int zv_DataAccess::getLNum() const
{
    return dataBase ? dataBase->LSize() : -1;
}

void zv_DataAccess::printAll() const
{
    if (dataBase)
        dataBase->AllPrint();
}

bool zv_DataAccess::checkAll() const
{
    // Without a store the check fails rather than passing vacuously.
    return dataBase && dataBase->AllCheck();
}

// ---------------------------------------------------------------------------
// Draw cache

zv_DrawCache::zv_DrawCache()
{
    clearCache();
}

zv_DrawCache::~zv_DrawCache()
{
    // Only the lists and arrays are emptied; the element records themselves are left to the store.
    clearCache();
}

void zv_DrawCache::storePosition(const zv_Vertex* v)
{
    const int id = v->getID();
    // IDs below 1 have no slot, because slot id - 1 would be negative.
    if (id < 1)
        return;
    // The array grows to exactly id entries and fills gaps with default vectors; for example,
    // storing ID 5 into a 2-entry array resizes it to 5, writes slot 4 and leaves slots 2 and 3
    // default.
    if (positions.size() < static_cast<size_t>(id))
        positions.resize(static_cast<size_t>(id), zv_Vector());
    positions[static_cast<size_t>(id - 1)] = v->getPosition();
}

zv_Vertex* zv_DrawCache::newVertex(int id)
{
    // -1 asks the store for a fresh ID; any other value is passed to the ID-taking maker.
    zv_Vertex* v = id == -1 ? makeVertexData() : makeVertexData(id);
    if (v) {
        // The vertex is listed first, then its position is stored; if the record was already
        // listed, touch moves it to the end.
        vertexCache.touch(v);
        storePosition(v);
    }
    return v;
}

zv_Half* zv_DrawCache::newHalf(int id)
{
    // Halves have no list here, so there is nothing to keep in step.
    return id == -1 ? makeHalfData() : makeHalfData(id);
}

zv_Edge* zv_DrawCache::newEdge(int id)
{
    zv_Edge* e = id == -1 ? makeEdgeData() : makeEdgeData(id);
    if (e)
        edgeCache.touch(e);
    return e;
}

zv_Loop* zv_DrawCache::newLoop(int id)
{
    zv_Loop* l = id == -1 ? makeLoopData() : makeLoopData(id);
    if (l)
        loopCache.touch(l);
    return l;
}

bool zv_DrawCache::delVertex(zv_Vertex* v)
{
    if (!deleteVertexData(v))
        return false;
    // The list changes only after the store accepted the delete, so a failed delete leaves it
    // untouched; the vertex's slot in the position array keeps its last value.
    vertexCache.remove(v);
    return true;
}

bool zv_DrawCache::delVertex(int id)
{
    // A lookup that yields null makes deleteVertexData refuse, so an unknown ID answers false.
    return delVertex(getVData(id));
}

bool zv_DrawCache::delHalf(zv_Half* h)
{
    return deleteHalfData(h);
}

bool zv_DrawCache::delHalf(int id)
{
    return delHalf(getHData(id));
}

bool zv_DrawCache::delEdge(zv_Edge* e)
{
    if (!deleteEdgeData(e))
        return false;
    edgeCache.remove(e);
    return true;
}

bool zv_DrawCache::delEdge(int id)
{
    return delEdge(getEData(id));
}

bool zv_DrawCache::delLoop(zv_Loop* l)
{
    if (!deleteLoopData(l))
        return false;
    loopCache.remove(l);
    return true;
}

bool zv_DrawCache::delLoop(int id)
{
    return delLoop(getLData(id));
}

bool zv_DrawCache::checkVertexCache() const
{
    // An empty list with 3 vertices in the store gives false, which tells the caller to rebuild;
    // an empty list with a count of 0, or -1 without a store, gives true.
    return !vertexCache.empty() || getVNum() <= 0;
}

bool zv_DrawCache::checkEdgeCache() const
{
    return !edgeCache.empty() || getENum() <= 0;
}

bool zv_DrawCache::checkLoopCache() const
{
    return !loopCache.empty() || getLNum() <= 0;
}

void zv_DrawCache::makeVertexCache()
{
    // Clearing first drops records of deleted elements. The position array is not cleared, so
    // slots of vanished IDs keep their old values.
    vertexCache.clear();
    // The walk starts at the first element when given null and stops when it yields null.
    for (zv_Vertex* v = getNextVertex(nullptr); v; v = getNextVertex(v)) {
        vertexCache.touch(v);
        storePosition(v);
    }
}

void zv_DrawCache::makeEdgeCache()
{
    edgeCache.clear();
    for (zv_Edge* e = getNextEdge(nullptr); e; e = getNextEdge(e))
        edgeCache.touch(e);
}

void zv_DrawCache::makeLoopCache()
{
    loopCache.clear();
    for (zv_Loop* l = getNextLoop(nullptr); l; l = getNextLoop(l))
        loopCache.touch(l);
}

void zv_DrawCache::makeAllCache()
{
    makeVertexCache();
    makeEdgeCache();
    makeLoopCache();
}

void zv_DrawCache::clearCache()
{
    vertexCache.clear();
    edgeCache.clear();
    loopCache.clear();
    positions.clear();
    indexSpare.clear();
}

void zv_DrawCache::AllClear()
{
    // The lists are emptied as well, so they do not keep records of the cleared store.
    clearAllData();
    clearCache();
}

void zv_DrawCache::printCacheSize() const
{
    // The two numbers printed are the position array size and the integer vector size, whatever
    // the labels say.
    zv_Printf("(vSize, lSize) = %d, %d", static_cast<int>(positions.size()),
              static_cast<int>(indexSpare.size()));
}
