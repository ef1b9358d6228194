/*
 * Keeps loose points in one float array indexed by ID (three floats per ID), with a drawn flag and
 * a palette index per ID in parallel vectors. IDs come from the ID allocator. pushVertex grows the
 * float array by doubling a capacity and never shrinks it, so slots of erased IDs stay in place.
 * hiddenCount and coloredCount follow every change to the flags, so isAllDrawn and
 * isAllDefaultColor answer without a walk. Each per-ID method first checks that the ID exists.
 */
#include "zv_point.h"

zv_Point::zv_Point(std::vector<zv_Vector>* points)
    : zv_Shape(zv_OT_Shape), capacity(0), ids(0), hiddenCount(0), coloredCount(0)
{
    setObjectType(zv_OT_Point);
    setPaletteObject(&palette);
    if (points)
        setVertex(points);
}

zv_Point::~zv_Point() = default;

int zv_Point::pushVertex(const zv_Vector& position)
{
    const int id = ids.createID();
    if (capacity == 0)
        capacity = 1;
    // Capacity doubles until it exceeds the ID: with capacity 4 and ID 5 it becomes 8, and the
    // array is sized to 24 floats.
    while (id >= capacity)
        capacity *= 2;
    if (positions.size() < static_cast<size_t>(capacity) * 3)
        positions.resize(static_cast<size_t>(capacity) * 3, 0.0f);
    positions[3 * id] = static_cast<float>(position.x);
    positions[3 * id + 1] = static_cast<float>(position.y);
    positions[3 * id + 2] = static_cast<float>(position.z);
    // A reused ID already has slots in drawFlags and colorIDs, and only a new ID at the end
    // appends. Either way the point starts drawn and uncoloured, so the counters need no change.
    if (id == static_cast<int>(drawFlags.size())) {
        drawFlags.push_back(1);
        colorIDs.push_back(-1);
    } else {
        drawFlags[id] = 1;
        colorIDs[id] = -1;
    }
    return id;
}

bool zv_Point::setVertex(int id, const zv_Vector& position)
{
    if (!ids.existID(id))
        return false;
    positions[3 * id] = static_cast<float>(position.x);
    positions[3 * id + 1] = static_cast<float>(position.y);
    positions[3 * id + 2] = static_cast<float>(position.z);
    return true;
}

void zv_Point::resetPoints()
{
    // Positions and capacity are left as they are, so the float array keeps its size across a
    // reset.
    ids.init(0);
    drawFlags.clear();
    colorIDs.clear();
    hiddenCount = 0;
    coloredCount = 0;
}

bool zv_Point::setVertex(int count, const zv_Vector* array)
{
    if (count < 0)
        return false;
    // A null array returns before the reset, so the existing points stay.
    if (!array)
        return true;
    resetPoints();
    for (int i = 0; i < count; i++)
        pushVertex(array[i]);
    return true;
}

bool zv_Point::setVertex(std::vector<zv_Vector>* points)
{
    resetPoints();
    if (points)
        for (const zv_Vector& p : *points)
            pushVertex(p);
    return true;
}

bool zv_Point::removeVertex(int id)
{
    if (!ids.existID(id))
        return false;
    // The counters drop while the ID still exists, so they count only existing points.
    if (drawFlags[id] == 0)
        hiddenCount--;
    if (colorIDs[id] != -1)
        coloredCount--;
    ids.eraseID(id);
    return true;
}

float* zv_Point::getVertex(int id)
{
    return ids.existID(id) ? &positions[3 * id] : nullptr;
}

const float* zv_Point::getVertex(int id) const
{
    return ids.existID(id) ? &positions[3 * id] : nullptr;
}

void zv_Point::setDrawMode(int id, bool drawn)
{
    if (!ids.existID(id))
        return;
    // Counting only when the state changes keeps hiddenCount equal to the number of hidden points
    // even when a call repeats.
    if (!drawn && drawFlags[id] == 1) {
        drawFlags[id] = 0;
        hiddenCount++;
    } else if (drawn && drawFlags[id] == 0) {
        drawFlags[id] = 1;
        hiddenCount--;
    }
}

bool zv_Point::getDrawMode(int id) const
{
    return ids.existID(id) && drawFlags[id] == 1;
}

void zv_Point::setColorID(int id, int colorID)
{
    if (!ids.existID(id))
        return;
    // The same change-only counting as for the drawn flag; any negative value counts as none.
    if (colorID >= 0 && colorIDs[id] == -1)
        coloredCount++;
    else if (colorID < 0 && colorIDs[id] != -1)
        coloredCount--;
    colorIDs[id] = colorID < 0 ? -1 : colorID;
}

int zv_Point::getColorID(int id) const
{
    return ids.existID(id) ? colorIDs[id] : -2;
}

void zv_Point::allClear(bool withMaterial)
{
    resetPoints();
    if (withMaterial)
        clearMaterial();
}
