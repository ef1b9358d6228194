#pragma once

#include <vector>

#include "zv_id_admin.h"
#include "zv_palette.h"
#include "zv_shape.h"
#include "zv_vector.h"

// A shape of loose points. Each point has an ID (from 0; IDs of removed points are reused
// last in, first out), a position, a drawn flag and an optional palette index. Positions
// live in one float array indexed by ID (three floats per ID) that only grows, so the point
// drawers read it directly while walking the existing IDs. Owns its arrays and its embedded
// palette.
class zv_Point : public zv_Shape
{
public:
    // An empty set, then the list's points, if any, with IDs 0, 1, ...
    explicit zv_Point(std::vector<zv_Vector>* points = nullptr);
    ~zv_Point() override;
    zv_Point(const zv_Point&) = delete;
    zv_Point& operator=(const zv_Point&) = delete;

    // Adds a drawn point without palette index and returns its ID.
    int pushVertex(const zv_Vector& position);
    // Moves an existing point; false for an ID that does not exist.
    bool setVertex(int id, const zv_Vector& position);
    // Replaces all points by the count points of the array (IDs 0 .. count - 1). False for a
    // negative count; a null array answers true and changes nothing.
    bool setVertex(int count, const zv_Vector* array);
    // Replaces all points by the list's points (none for a null list); true.
    bool setVertex(std::vector<zv_Vector>* points);
    // False for an ID that does not exist.
    bool removeVertex(int id);
    // The point's three floats; null for an ID that does not exist.
    float* getVertex(int id);
    const float* getVertex(int id) const;
    // Number of existing points.
    int getSize() const { return ids.getSize(); }

    // Shows or hides an existing point.
    void setDrawMode(int id, bool drawn);
    // True when the ID exists and the point is drawn.
    bool getDrawMode(int id) const;
    // Palette index of an existing point; a negative value stores -1 (none).
    void setColorID(int id, int colorID);
    // The palette index, -1 for none, -2 for an ID that does not exist.
    int getColorID(int id) const;
    bool isAllDrawn() const { return hiddenCount == 0; }
    bool isAllDefaultColor() const { return coloredCount == 0; }
    // Removes all points and restarts the IDs at 0; with withMaterial also empties the palette.
    void allClear(bool withMaterial);

    // For the drawers: the float array (three floats at 3 x ID) and the ID allocator.
    const float* getPosArray() const { return positions.data(); }
    const zv_IDAdmin* getIDAdmin() const { return &ids; }
    // Number of IDs the float array has room for.
    int getCapacity() const { return capacity; }

private:
    void resetPoints();

    zv_Palette palette;
    std::vector<float> positions;
    int capacity;
    zv_IDAdmin ids;
    std::vector<char> drawFlags;
    int hiddenCount;
    std::vector<int> colorIDs;
    int coloredCount;
};
