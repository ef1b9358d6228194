/*
 * Gives each zv_Attribute six optional key/value tables (int or string keys mapped to int, double
 * or string values), kept in a zv_AttributeStore that is made on the first set call. Each table is
 * a pair of parallel vectors that stays null until its first entry. Deleting an entry only
 * overwrites its key with a free marker, and a later set fills the first such slot before the
 * vectors grow. Copies are deep; moves hand the store over and leave the source with none.
 */
#include "zv_attribute.h"

#include "zv_error.h"

#include <utility>

namespace {

// Negative int keys and empty string keys mark free slots, so they can never be used as real keys.
bool isFreeKey(int key)
{
    return key < 0;
}

bool isFreeKey(const std::string& key)
{
    return key.empty();
}

// The argument only chooses the overload that matches the key type; its value is ignored.
int freeKey(int)
{
    return -1;
}

std::string freeKey(const std::string&)
{
    return std::string();
}

// A null table stays null in the copy, so a table that was never used is not created by copying.
template <class T> std::vector<T>* copyVector(const std::vector<T>* v)
{
    return v ? new std::vector<T>(*v) : nullptr;
}

// Nulling the pointer lets clear run again, as the destructor does after clearAllAttr, without a
// double delete.
template <class T> void deleteVector(std::vector<T>*& v)
{
    delete v;
    v = nullptr;
}

// Index of the first entry with this key, -1 when absent. Free slots never match.
template <class K> int findKey(const std::vector<K>* keys, const K& key)
{
    if (!keys || isFreeKey(key))
        return -1;
    // setEntry replaces an existing key before it adds anything, so each live key is stored once
    // and the first match is the only one.
    for (size_t i = 0; i < keys->size(); ++i) {
        if ((*keys)[i] == key)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns true only when the key was already present and its value was replaced; a new entry
// returns false, and so does a free key, which is also reported as code 1 under the method's name.
// For example, setAttrII(5, 7) on an empty table returns false, then setAttrII(5, 8) returns true.
template <class K, class V>
bool setEntry(std::vector<K>*& keys, std::vector<V>*& values, const K& key, const V& value,
              const char* method)
{
    if (isFreeKey(key)) {
        zv_PutError("zv_Attribute", method, 1, "Key Value Error.");
        return false;
    }
    int i = findKey(keys, key);
    if (i >= 0) {
        (*values)[i] = value;
        return true;
    }
    // The key and value vectors are created together and always grow together, so every key index
    // is also valid in values.
    if (!keys) {
        keys = new std::vector<K>();
        values = new std::vector<V>();
    }
    // Reuses the first freed slot. For example, keys {3, -1, 9} become {3, 4, 9} when key 4 is
    // set, and the old value in that slot is overwritten.
    for (size_t s = 0; s < keys->size(); ++s) {
        if (isFreeKey((*keys)[s])) {
            (*keys)[s] = key;
            (*values)[s] = value;
            return false;
        }
    }
    keys->push_back(key);
    values->push_back(value);
    return false;
}

// A missing key gives a value-initialized V, which is 0, 0.0 or an empty string.
template <class K, class V> V getEntry(const std::vector<K>* keys, const std::vector<V>* values, const K& key)
{
    int i = findKey(keys, key);
    return i >= 0 ? (*values)[i] : V();
}

// Only the key is marked free. The stale value stays in place until the slot is reused, and
// neither vector ever shrinks.
template <class K> bool deleteEntry(std::vector<K>* keys, const K& key)
{
    int i = findKey(keys, key);
    if (i < 0)
        return false;
    (*keys)[i] = freeKey(key);
    return true;
}

} // namespace

zv_AttributeStore::zv_AttributeStore()
    : iiKeys(nullptr), iiValues(nullptr), idKeys(nullptr), idValues(nullptr), isKeys(nullptr),
      isValues(nullptr), siKeys(nullptr), siValues(nullptr), sdKeys(nullptr), sdValues(nullptr),
      ssKeys(nullptr), ssValues(nullptr)
{
}

zv_AttributeStore::zv_AttributeStore(const zv_AttributeStore& other)
    : iiKeys(copyVector(other.iiKeys)), iiValues(copyVector(other.iiValues)),
      idKeys(copyVector(other.idKeys)), idValues(copyVector(other.idValues)),
      isKeys(copyVector(other.isKeys)), isValues(copyVector(other.isValues)),
      siKeys(copyVector(other.siKeys)), siValues(copyVector(other.siValues)),
      sdKeys(copyVector(other.sdKeys)), sdValues(copyVector(other.sdValues)),
      ssKeys(copyVector(other.ssKeys)), ssValues(copyVector(other.ssValues))
{
}

// Copying into a local first leaves this object unchanged if an allocation throws. After clear()
// this object's pointers are null, so the swaps hand those nulls to copy, and its destructor then
// has nothing to free.
zv_AttributeStore& zv_AttributeStore::operator=(const zv_AttributeStore& other)
{
    if (this != &other) {
        zv_AttributeStore copy(other);
        clear();
        std::swap(iiKeys, copy.iiKeys);
        std::swap(iiValues, copy.iiValues);
        std::swap(idKeys, copy.idKeys);
        std::swap(idValues, copy.idValues);
        std::swap(isKeys, copy.isKeys);
        std::swap(isValues, copy.isValues);
        std::swap(siKeys, copy.siKeys);
        std::swap(siValues, copy.siValues);
        std::swap(sdKeys, copy.sdKeys);
        std::swap(sdValues, copy.sdValues);
        std::swap(ssKeys, copy.ssKeys);
        std::swap(ssValues, copy.ssValues);
    }
    return *this;
}

zv_AttributeStore::~zv_AttributeStore()
{
    clear();
}

void zv_AttributeStore::clear()
{
    deleteVector(iiKeys);
    deleteVector(iiValues);
    deleteVector(idKeys);
    deleteVector(idValues);
    deleteVector(isKeys);
    deleteVector(isValues);
    deleteVector(siKeys);
    deleteVector(siValues);
    deleteVector(sdKeys);
    deleteVector(sdValues);
    deleteVector(ssKeys);
    deleteVector(ssValues);
}

zv_Attribute::zv_Attribute() : store(nullptr) {}

// The store is copied deeply, and a null store stays null.
zv_Attribute::zv_Attribute(const zv_Attribute& other)
    : store(other.store ? new zv_AttributeStore(*other.store) : nullptr)
{
}

zv_Attribute& zv_Attribute::operator=(const zv_Attribute& other)
{
    if (this != &other) {
        // The copy is built before the old store is deleted, so a failed allocation leaves this
        // object intact.
        zv_AttributeStore* copy = other.store ? new zv_AttributeStore(*other.store) : nullptr;
        delete store;
        store = copy;
    }
    return *this;
}

// The source is left without a store: its getters return defaults and its next setter makes a new
// store.
zv_Attribute::zv_Attribute(zv_Attribute&& other) noexcept : store(other.store)
{
    other.store = nullptr;
}

zv_Attribute& zv_Attribute::operator=(zv_Attribute&& other) noexcept
{
    if (this != &other) {
        delete store;
        store = other.store;
        other.store = nullptr;
    }
    return *this;
}

zv_Attribute::~zv_Attribute()
{
    delete store;
}

// Only the setters call this, so reading or deleting never allocates a store.
zv_AttributeStore& zv_Attribute::tables()
{
    if (!store)
        store = new zv_AttributeStore();
    return *store;
}

bool zv_Attribute::setAttrII(int key, int value)
{
    zv_AttributeStore& t = tables();
    // tables() runs before setEntry checks the key, so even a rejected key leaves a store in
    // place.
    return setEntry(t.iiKeys, t.iiValues, key, value, "setAttrII");
}

bool zv_Attribute::setAttrID(int key, double value)
{
    zv_AttributeStore& t = tables();
    return setEntry(t.idKeys, t.idValues, key, value, "setAttrID");
}

bool zv_Attribute::setAttrIS(int key, const std::string& value)
{
    zv_AttributeStore& t = tables();
    return setEntry(t.isKeys, t.isValues, key, value, "setAttrIS");
}

bool zv_Attribute::setAttrSI(const std::string& key, int value)
{
    zv_AttributeStore& t = tables();
    return setEntry(t.siKeys, t.siValues, key, value, "setAttrSI");
}

bool zv_Attribute::setAttrSD(const std::string& key, double value)
{
    zv_AttributeStore& t = tables();
    return setEntry(t.sdKeys, t.sdValues, key, value, "setAttrSD");
}

bool zv_Attribute::setAttrSS(const std::string& key, const std::string& value)
{
    zv_AttributeStore& t = tables();
    return setEntry(t.ssKeys, t.ssValues, key, value, "setAttrSS");
}

int zv_Attribute::getAttrII(int key) const
{
    // With no store, the getters return the same defaults as a missing key.
    return store ? getEntry(store->iiKeys, store->iiValues, key) : 0;
}

double zv_Attribute::getAttrID(int key) const
{
    return store ? getEntry(store->idKeys, store->idValues, key) : 0.0;
}

std::string zv_Attribute::getAttrIS(int key) const
{
    return store ? getEntry(store->isKeys, store->isValues, key) : std::string();
}

int zv_Attribute::getAttrSI(const std::string& key) const
{
    return store ? getEntry(store->siKeys, store->siValues, key) : 0;
}

double zv_Attribute::getAttrSD(const std::string& key) const
{
    return store ? getEntry(store->sdKeys, store->sdValues, key) : 0.0;
}

std::string zv_Attribute::getAttrSS(const std::string& key) const
{
    return store ? getEntry(store->ssKeys, store->ssValues, key) : std::string();
}

bool zv_Attribute::existAttrII(int key) const
{
    return store && findKey(store->iiKeys, key) >= 0;
}

bool zv_Attribute::existAttrID(int key) const
{
    return store && findKey(store->idKeys, key) >= 0;
}

bool zv_Attribute::existAttrIS(int key) const
{
    return store && findKey(store->isKeys, key) >= 0;
}

bool zv_Attribute::existAttrSI(const std::string& key) const
{
    return store && findKey(store->siKeys, key) >= 0;
}

bool zv_Attribute::existAttrSD(const std::string& key) const
{
    return store && findKey(store->sdKeys, key) >= 0;
}

bool zv_Attribute::existAttrSS(const std::string& key) const
{
    return store && findKey(store->ssKeys, key) >= 0;
}

bool zv_Attribute::deleteAttrII(int key)
{
    // Returns false when there is no store or the key is missing.
    return store && deleteEntry(store->iiKeys, key);
}

bool zv_Attribute::deleteAttrID(int key)
{
    return store && deleteEntry(store->idKeys, key);
}

bool zv_Attribute::deleteAttrIS(int key)
{
    return store && deleteEntry(store->isKeys, key);
}

bool zv_Attribute::deleteAttrSI(const std::string& key)
{
    return store && deleteEntry(store->siKeys, key);
}

bool zv_Attribute::deleteAttrSD(const std::string& key)
{
    return store && deleteEntry(store->sdKeys, key);
}

bool zv_Attribute::deleteAttrSS(const std::string& key)
{
    return store && deleteEntry(store->ssKeys, key);
}

// Frees every table but keeps the store itself, so hasAttrTable still returns true afterwards.
void zv_Attribute::clearAllAttr()
{
    if (store)
        store->clear();
}

// True from the first set call, whether it succeeded or not, until a copy or move assignment
// installs a null store.
bool zv_Attribute::hasAttrTable() const
{
    return store != nullptr;
}
