/*
 * Supplies the default corner-data build: it splits a flat list of 1-based corner numbers into one
 * list per face and hands them to buildFromFaceData.
 */
#include "zv_parser_data.h"

zv_ParserData::~zv_ParserData() = default;

bool zv_ParserData::buildFromCornerData(const std::vector<zv_Vector>* positions,
                                        const std::vector<int>* corners, int cornerCount,
                                        const std::vector<int>* materialIDs, int buildFlag)
{
    // Example: 12 corners with cornerCount 4 make three faces. 10 corners, or a null list, answer
    // false with no build.
    if (!corners || cornerCount < 1 || corners->size() % static_cast<size_t>(cornerCount) != 0)
        return false;
    std::vector<std::vector<int>> faces;
    faces.reserve(corners->size() / static_cast<size_t>(cornerCount));
    for (auto corner = corners->begin(); corner != corners->end(); corner += cornerCount)
        faces.emplace_back(corner, corner + cornerCount);
    return buildFromFaceData(positions, &faces, materialIDs, buildFlag);
}
