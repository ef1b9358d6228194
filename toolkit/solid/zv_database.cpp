/*
 * Implements the element store as four tables, each pairing an ID allocator with a vector of owned
 * records, where the record of ID i sits at entry i - 1. The allocator alone decides which IDs
 * exist. A record whose ID was erased stays in its entry, reset, and the next create of that kind
 * can reuse it, so a table can be longer than its live count. The per-kind V/H/E/L methods forward
 * to the matching Table member. copy rebuilds the tables and allocators before resolving any link
 * by ID, and compare walks two tables side by side in ID order.
 */
#include "zv_database.h"

#include "zv_error.h"

namespace {
const char* const className = "zv_DataBase";
} // namespace

// ---------------------------------------------------------------------------
// One table

template <class T> void zv_DataBase::Table<T>::clear()
{
    // Restarts the allocator at 1 and then destroys every record, so any pointer taken from the
    // store dangles afterwards.
    admin.init(1);
    while (!records.empty())
        records.pop_back();
}

// Takes the allocator's next ID. An ID that already has an entry reuses that entry's record.
// Otherwise the table grows. Example: with 3 entries and the allocator giving ID 5, index 3 is
// padded with a record of ID -1, and the new record of ID 5 lands at index 4.
template <class T> T* zv_DataBase::Table<T>::create()
{
    const int id = admin.createID();
    const size_t index = static_cast<size_t>(id - 1);
    if (index < records.size()) {
        records[index]->init(id);
        return records[index].get();
    }
    // Keeps the table as long as the largest ID even if the allocator ran ahead.
    while (records.size() < index)
        records.push_back(std::make_unique<T>(-1));
    records.push_back(std::make_unique<T>(id));
    return records.back().get();
}

template <class T> T* zv_DataBase::Table<T>::create(int id)
{
    // Revives only an ID that has an entry and that the allocator accepts again. The old record is
    // reinitialised in place, so pointers kept to it now point at the revived element.
    if (id < 1 || static_cast<size_t>(id) > records.size() || !admin.createID(id))
        return nullptr;
    T* r = records[static_cast<size_t>(id - 1)].get();
    r->init(id);
    return r;
}

template <class T> bool zv_DataBase::Table<T>::erase(int id)
{
    // Refuses an ID that does not exist or has no entry. Otherwise the ID goes back to the
    // allocator and the record is reset but kept, so its memory serves the next create.
    if (!admin.existID(id) || static_cast<size_t>(id) > records.size())
        return false;
    admin.eraseID(id);
    records[static_cast<size_t>(id - 1)]->reset();
    return true;
}

template <class T> T* zv_DataBase::Table<T>::get(int id) const
{
    if (!admin.existID(id))
        return nullptr;
    // Existence comes from the allocator; at() still returns null for an ID past the table's end.
    return at(id - 1);
}

template <class T> bool zv_DataBase::Table<T>::exists(const T* r) const
{
    return r && admin.existID(r->getID()) && at(r->getID() - 1) == r;
}

template <class T> T* zv_DataBase::Table<T>::next(const T* r) const
{
    // Scans the table from the record's ID on: an entry is live exactly when
    // its ID exists, so this is the allocator's next ID without its search for
    // the largest one at every step.
    int from = r ? r->getID() : 0;
    // A reset record carries ID -1, so passing one restarts the scan at the first entry, as null
    // does.
    if (from < 0)
        from = 0;
    // Entry i holds ID i + 1, so the scan starts just after r. Example: r of ID 3 starts the scan
    // at index 3, which is ID 4.
    for (size_t i = static_cast<size_t>(from); i < records.size(); ++i) {
        if (admin.existID(static_cast<int>(i) + 1))
            return records[i].get();
    }
    return nullptr;
}

template <class T> T* zv_DataBase::Table<T>::last() const
{
    // The allocator's largest ID, looked up through get, so it is null whenever get refuses that
    // ID.
    return get(admin.getMaxID());
}

template <class T> void zv_DataBase::Table<T>::resize(int count)
{
    const size_t n = static_cast<size_t>(count);
    // New entries take consecutive IDs from the table length + 1, and shrinking drops records from
    // the tail. fill(count) then hands the allocator the count, and the caller must fill the
    // records.
    while (records.size() < n)
        records.push_back(std::make_unique<T>(static_cast<int>(records.size()) + 1));
    while (records.size() > n)
        records.pop_back();
    admin.fill(count);
}

template <class T> bool zv_DataBase::Table<T>::check(int id, const char* method, const char* message) const
{
    // With -1, every record whose ID is not -1 is checked. A failure does not stop the loop, so
    // each bad record gets its own Check call.
    if (id == -1) {
        bool ok = true;
        for (const auto& r : records) {
            if (r->getID() != -1 && !r->Check())
                ok = false;
        }
        return ok;
    }
    if (T* r = get(id))
        return r->Check();
    // An ID that does not exist is reported as an admin error with code 1 instead of being
    // checked.
    zv_PutError(className, method, 1, message);
    return false;
}

template <class T> void zv_DataBase::Table<T>::print(int id, const char* method, const char* message) const
{
    // With -1, every record with an ID other than -1 is printed. Any other ID prints that record
    // or reports an admin error.
    if (id == -1) {
        for (const auto& r : records) {
            if (r->getID() != -1)
                r->Print();
        }
        return;
    }
    if (T* r = get(id)) {
        r->Print();
        return;
    }
    zv_PutError(className, method, 1, message);
}

template <class T> bool zv_DataBase::compare(const Table<T>& a, const Table<T>& b) const
{
    const T* x = a.next(nullptr);
    const T* y = b.next(nullptr);
    // Both walks advance together in ID order. The record comparison gets y even after b has run
    // out, when y is null. The result is true only if b also has no record left when a ends.
    while (x) {
        if (!(*x == y))
            return false;
        x = a.next(x);
        y = b.next(y);
    }
    return y == nullptr;
}

// ---------------------------------------------------------------------------
// The store

zv_DataBase::zv_DataBase()
{
    // Starts the four allocators at 1 with empty tables.
    AllClear();
}

zv_DataBase::~zv_DataBase()
{
    AllClear();
}

void zv_DataBase::AllClear()
{
    vTable.clear();
    hTable.clear();
    eTable.clear();
    lTable.clear();
}

zv_Vertex* zv_DataBase::VNew()
{
    return vTable.create();
}
zv_Half* zv_DataBase::HNew()
{
    return hTable.create();
}
zv_Edge* zv_DataBase::ENew()
{
    return eTable.create();
}
zv_Loop* zv_DataBase::LNew()
{
    return lTable.create();
}
zv_Vertex* zv_DataBase::VNew(int id)
{
    return vTable.create(id);
}
zv_Half* zv_DataBase::HNew(int id)
{
    return hTable.create(id);
}
zv_Edge* zv_DataBase::ENew(int id)
{
    return eTable.create(id);
}
zv_Loop* zv_DataBase::LNew(int id)
{
    return lTable.create(id);
}

bool zv_DataBase::VDelete(int id)
{
    return vTable.erase(id);
}
bool zv_DataBase::HDelete(int id)
{
    return hTable.erase(id);
}
bool zv_DataBase::EDelete(int id)
{
    return eTable.erase(id);
}
bool zv_DataBase::LDelete(int id)
{
    return lTable.erase(id);
}

zv_Vertex* zv_DataBase::VGet(int id) const
{
    return vTable.get(id);
}
zv_Half* zv_DataBase::HGet(int id) const
{
    return hTable.get(id);
}
zv_Edge* zv_DataBase::EGet(int id) const
{
    return eTable.get(id);
}
zv_Loop* zv_DataBase::LGet(int id) const
{
    return lTable.get(id);
}

bool zv_DataBase::VExist(int id) const
{
    return vTable.admin.existID(id);
}
bool zv_DataBase::HExist(int id) const
{
    return hTable.admin.existID(id);
}
bool zv_DataBase::EExist(int id) const
{
    return eTable.admin.existID(id);
}
bool zv_DataBase::LExist(int id) const
{
    return lTable.admin.existID(id);
}
bool zv_DataBase::VExist(const zv_Vertex* v) const
{
    return vTable.exists(v);
}
bool zv_DataBase::HExist(const zv_Half* h) const
{
    return hTable.exists(h);
}
bool zv_DataBase::EExist(const zv_Edge* e) const
{
    return eTable.exists(e);
}
bool zv_DataBase::LExist(const zv_Loop* l) const
{
    return lTable.exists(l);
}

zv_Vertex* zv_DataBase::VNext(const zv_Vertex* v) const
{
    return vTable.next(v);
}
zv_Half* zv_DataBase::HNext(const zv_Half* h) const
{
    return hTable.next(h);
}
zv_Edge* zv_DataBase::ENext(const zv_Edge* e) const
{
    return eTable.next(e);
}
zv_Loop* zv_DataBase::LNext(const zv_Loop* l) const
{
    return lTable.next(l);
}
zv_Vertex* zv_DataBase::VLast() const
{
    return vTable.last();
}
zv_Half* zv_DataBase::HLast() const
{
    return hTable.last();
}
zv_Edge* zv_DataBase::ELast() const
{
    return eTable.last();
}
zv_Loop* zv_DataBase::LLast() const
{
    return lTable.last();
}

int zv_DataBase::VSize() const
{
    return vTable.admin.getSize();
}
int zv_DataBase::HSize() const
{
    return hTable.admin.getSize();
}
int zv_DataBase::ESize() const
{
    return eTable.admin.getSize();
}
int zv_DataBase::LSize() const
{
    return lTable.admin.getSize();
}

void zv_DataBase::VPrint(int id) const
{
    vTable.print(id, "VPrint", "Vertex Admin Error.");
}
void zv_DataBase::HPrint(int id) const
{
    hTable.print(id, "HPrint", "Half Edge Admin Error.");
}
void zv_DataBase::EPrint(int id) const
{
    eTable.print(id, "EPrint", "Edge Admin Error.");
}
void zv_DataBase::LPrint(int id) const
{
    lTable.print(id, "LPrint", "Loop Admin Error.");
}
bool zv_DataBase::VCheck(int id) const
{
    return vTable.check(id, "VCheck", "Vertex Admin Error.");
}
bool zv_DataBase::HCheck(int id) const
{
    return hTable.check(id, "HCheck", "Half Edge Admin Error.");
}
bool zv_DataBase::ECheck(int id) const
{
    return eTable.check(id, "ECheck", "Edge Admin Error.");
}
bool zv_DataBase::LCheck(int id) const
{
    return lTable.check(id, "LCheck", "Loop Admin Error");
}

void zv_DataBase::AllPrint() const
{
    VPrint(-1);
    HPrint(-1);
    EPrint(-1);
    LPrint(-1);
}

bool zv_DataBase::AllCheck() const
{
    // All four checks run without short-circuiting, so every kind reports its own bad records.
    bool v = VCheck(-1);
    bool h = HCheck(-1);
    bool e = ECheck(-1);
    bool l = LCheck(-1);
    return v && h && e && l;
}

bool zv_DataBase::Resize(int vNum, int hNum, int eNum, int lNum)
{
    // Every count is checked before any table changes, so a refused call leaves the store
    // untouched. Example: (10, 40, 20, -1) is reported and nothing is resized.
    for (int n : {vNum, hNum, eNum, lNum}) {
        if (n < 0 || n > maxResizeCount) {
            zv_PutError(className, "Resize", 1,
                        zv_StrPrintf("Element Count Error. (%d, %d, %d, %d)", vNum, hNum, eNum, lNum));
            return false;
        }
    }
    vTable.resize(vNum);
    hTable.resize(hNum);
    eTable.resize(eNum);
    lTable.resize(lNum);
    return true;
}

void zv_DataBase::copy(const zv_DataBase& other)
{
    if (&other == this)
        return;
    // The tables take other's full lengths, free entries included. The allocators are copied
    // before any link is resolved, because the V/H/E/L lambdas below look IDs up through this
    // store's allocators. That way a link to a later entry, or to a kind copied later, already
    // resolves.
    vTable.resize(other.getVertexTableSize());
    hTable.resize(other.getHalfTableSize());
    eTable.resize(other.getEdgeTableSize());
    lTable.resize(other.getLoopTableSize());
    vTable.admin.copy(other.vTable.admin);
    hTable.admin.copy(other.hTable.admin);
    eTable.admin.copy(other.eTable.admin);
    lTable.admin.copy(other.lTable.admin);

    // A link is carried over by ID: this store's record of that ID, or null.
    auto V = [this](const zv_Vertex* r) { return r ? VGet(r->getID()) : nullptr; };
    auto H = [this](const zv_Half* r) { return r ? HGet(r->getID()) : nullptr; };
    auto E = [this](const zv_Edge* r) { return r ? EGet(r->getID()) : nullptr; };
    auto L = [this](const zv_Loop* r) { return r ? LGet(r->getID()) : nullptr; };

    for (size_t i = 0; i < vTable.records.size(); ++i) {
        zv_Vertex* d = vTable.records[i].get();
        const zv_Vertex* s = other.vTable.records[i].get();
        // Entries for which copyID returns false keep their state. All other entries get the
        // source's fields, with each link remapped to this store's record of the same ID.
        if (!d->copyID(*s))
            continue;
        d->zv_ElementMaterial::copy(*s);
        d->setPosition(s->getPosition());
        d->copyNormal(*s);
        d->setOneHalf(H(s->getOneHalf()));
    }
    for (size_t i = 0; i < hTable.records.size(); ++i) {
        zv_Half* d = hTable.records[i].get();
        const zv_Half* s = other.hTable.records[i].get();
        if (!d->copyID(*s))
            continue;
        d->setVertex(V(s->getVertex()));
        d->setNextHalf(H(s->getNextHalf()));
        d->setPrevHalf(H(s->getPrevHalf()));
        d->setParentEdge(E(s->getParentEdge()));
        d->setParentLoop(L(s->getParentLoop()));
    }
    for (size_t i = 0; i < eTable.records.size(); ++i) {
        zv_Edge* d = eTable.records[i].get();
        const zv_Edge* s = other.eTable.records[i].get();
        if (!d->copyID(*s))
            continue;
        d->zv_ElementMaterial::copy(*s);
        d->setRightHalf(H(s->getRightHalf()));
        d->setLeftHalf(H(s->getLeftHalf()));
    }
    for (size_t i = 0; i < lTable.records.size(); ++i) {
        zv_Loop* d = lTable.records[i].get();
        const zv_Loop* s = other.lTable.records[i].get();
        if (!d->copyID(*s))
            continue;
        d->zv_ElementMaterial::copy(*s);
        d->setOneHalf(H(s->getOneHalf()));
        // The loop's normal and its validity flag are copied as they are.
        d->normal = s->normal;
        d->normalValid = s->normalValid;
        // The triangles of a reused record belong to its former ring.
        d->tessValid = 0;
    }
}

bool zv_DataBase::VCompare(const zv_DataBase& other) const
{
    return compare(vTable, other.vTable);
}
bool zv_DataBase::HCompare(const zv_DataBase& other) const
{
    return compare(hTable, other.hTable);
}
bool zv_DataBase::ECompare(const zv_DataBase& other) const
{
    return compare(eTable, other.eTable);
}
bool zv_DataBase::LCompare(const zv_DataBase& other) const
{
    return compare(lTable, other.lTable);
}
