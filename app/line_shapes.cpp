/*
 * Builds index face sets from point arrays through buildFromArrays: each segment becomes a face of
 * three corners whose last two coincide, and the unit square becomes one face of four corners.
 */
#include "line_shapes.h"

void buildSegmentShape(zv_IndexFaceSet& set, const std::vector<zv_Segment>& segments)
{
    // An empty list returns before building, so the set keeps whatever it held.
    if (segments.empty())
        return;
    std::vector<zv_Vector> points;
    std::vector<int> indices;
    points.reserve(segments.size() * 3);
    indices.reserve(segments.size() * 3);
    for (const zv_Segment& s : segments) {
        int base = static_cast<int>(points.size());
        points.push_back(s.first);
        points.push_back(s.second);
        points.push_back(s.second);
        indices.push_back(base);
        indices.push_back(base + 1);
        indices.push_back(base + 2);
    }
    set.buildFromArrays(static_cast<int>(segments.size()), 3, indices.data(), static_cast<int>(points.size()),
                        points.data(), 0);
}

void buildUnitSquare(zv_IndexFaceSet& set)
{
    const zv_Vector corners[4] = {zv_Vector(0, 0, 0), zv_Vector(0, -1, 0), zv_Vector(1, -1, 0),
                                  zv_Vector(1, 0, 0)};
    const int indices[4] = {0, 1, 2, 3};
    set.buildFromArrays(1, 4, indices, 4, corners, 0);
}
