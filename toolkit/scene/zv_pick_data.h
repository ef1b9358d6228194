#pragma once

#include <vector>

#include "zv_object.h"

class zv_Model;

// Element types of a pick hit.
enum zv_PickType
{
    zv_PickVertex = 42,
    zv_PickEdge = 44,
    zv_PickFace = 45
};

// The hits of one pick, in the order of the selection records (not sorted by
// depth): the model, the element index within its shape, the element type
// (zv_PickType) and the depth range of the hit in 0 (near) .. 1 (far).
// Refers to the models; owns nothing. Out-of-range indices give null, -1, 0
// and 0.0.
class zv_PickData : public zv_BaseObject
{
public:
    zv_PickData() : zv_BaseObject(zv_OT_PickData) {}
    zv_PickData(const zv_PickData& other) = default;
    zv_PickData& operator=(const zv_PickData& other) = default;

    int getSize() const { return static_cast<int>(models.size()); }
    zv_Model* getModel(int index) const;
    int getID(int index) const;
    int getType(int index) const;
    double getMinDepth(int index) const;
    double getMaxDepth(int index) const;

    void clear();
    void push(zv_Model* model, int id, int type, double minDepth, double maxDepth);

private:
    bool inRange(int index) const { return index >= 0 && index < getSize(); }

    std::vector<zv_Model*> models;
    std::vector<int> ids;
    std::vector<int> types;
    std::vector<double> minDepths;
    std::vector<double> maxDepths;
};
