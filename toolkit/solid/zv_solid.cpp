/*
 * Builds a solid's element store from indexed face data and runs whole-solid clearing, copying,
 * comparing and checks. Every build path ends in buildFromFaceData, which refills the store,
 * rebuilds the draw caches and then hands material IDs to loops in face order. The other two
 * builders first move the caller's indices to a base of 1. A zv_Solid owns its store and its
 * palette and points its base at them for its whole life.
 */
#include "zv_solid.h"

#include "zv_ifset_handle.h"

#include <climits>

// ---------------------------------------------------------------------------
// zv_SolidBase

zv_SolidBase::~zv_SolidBase() = default;

bool zv_SolidBase::buildFromFaceData(const std::vector<zv_Vector>* positions,
                                     const std::vector<std::vector<int>>* faces,
                                     const std::vector<int>* materialIDs, int buildFlag)
{
    if (!checkDB())
        return false;
    zv_IFSetHandle handle(getDataBase());
    // The caches are dropped before the store is refilled; if the fill fails they stay empty.
    clearCache();
    if (!handle.SetIndexFaceData(positions, faces, buildFlag != 0))
        return false;
    makeAllCache();
    if (materialIDs && getPaletteSize() > 0) {
        for (size_t i = 0; i < materialIDs->size() && i < static_cast<size_t>(INT_MAX); ++i)
            if (zv_Loop* l = getLData(static_cast<int>(i) + 1))
                l->setMaterialID((*materialIDs)[i]);
    }
    return true;
}

void zv_SolidBase::clearData()
{
    AllClear();
}

bool zv_SolidBase::buildFromFaceIndex(const std::vector<zv_Vector>* positions,
                                      std::vector<std::vector<int>>* faces, int indexBase)
{
    if (faces) {
        // The shift moves indices to a base of 1: with indexBase 0, index 0 becomes 1. The sum is
        // taken in long long so it cannot overflow, and a result outside the int range becomes 0.
        // The caller's faces are rewritten in place.
        const long long shift = 1LL - indexBase;
        for (std::vector<int>& face : *faces)
            for (int& i : face) {
                const long long v = i + shift;
                i = v < INT_MIN || v > INT_MAX ? 0 : static_cast<int>(v);
            }
    }
    return buildFromFaceData(positions, faces, nullptr, 1);
}

void zv_SolidBase::buildFromArrays(int faceCount, int cornersPerFace, const int* indices, int vertexCount,
                                   const zv_Vector* positions, int indexBase)
{
    if (!indices || !positions || faceCount < 0 || cornersPerFace < 0 || vertexCount < 0)
        return;
    const std::vector<zv_Vector> pos(positions, positions + vertexCount);
    std::vector<std::vector<int>> faces(static_cast<size_t>(faceCount));
    const long long shift = 1LL - indexBase;
    for (size_t f = 0; f < faces.size(); ++f) {
        faces[f].resize(static_cast<size_t>(cornersPerFace));
        for (size_t c = 0; c < faces[f].size(); ++c) {
            // The corners of face f start at f*cornersPerFace in the flat array.
            const long long v = indices[f * static_cast<size_t>(cornersPerFace) + c] + shift;
            faces[f][c] = v < INT_MIN || v > INT_MAX ? 0 : static_cast<int>(v);
        }
    }
    buildFromFaceData(&pos, &faces, nullptr, 1);
}

// ---------------------------------------------------------------------------
// zv_Solid: construction and whole-solid operations (file fronts in
// zv_solid_files.cpp)

zv_Solid::zv_Solid() : store(std::make_unique<zv_DataBase>())
{
    setObjectType(zv_OT_Solid);
    setDataBase(store.get());
    setPaletteObject(&palette);
}

zv_Solid::~zv_Solid()
{
    // The caches are cleared while the store still exists, and the base is detached before the
    // store is freed.
    clearCache();
    setDataBase(nullptr);
    store.reset();
}

void zv_Solid::clearAll(bool withMaterial)
{
    if (store)
        store->AllClear();
    clearAllAttr();
    if (withMaterial)
        clearMaterial();
    clearCache();
}

bool zv_Solid::isEmpty() const
{
    // Without a database the solid reports that it is not empty; otherwise it is empty when there
    // is no first vertex.
    if (!checkDB())
        return false;
    return getNextVertex(nullptr) == nullptr;
}

void zv_Solid::cloneShape(zv_Solid* other)
{
    // Copying is skipped when both solids share one store, but the caches are cleared in every
    // case.
    if (other && other->store && store && other->store.get() != store.get())
        store->copy(*other->store);
    clearCache();
}

bool zv_Solid::compareShape(zv_Solid* other)
{
    if (!other || !store || !other->store)
        return false;
    const zv_DataBase& a = *store;
    const zv_DataBase& b = *other->store;
    return a.VCompare(b) && a.HCompare(b) && a.ECompare(b) && a.LCompare(b);
}

bool zv_Solid::checkTopology()
{
    return store && store->AllCheck();
}

void zv_Solid::printPalette(std::string tag)
{
    palette.Print(0, tag);
}
