/*
 * Holds pick hits as five parallel vectors that push always extends together, so one index reads
 * one hit from each vector.
 */
#include "zv_pick_data.h"

zv_Model* zv_PickData::getModel(int index) const
{
    // Indices are checked against the size of models; negative or too-large indices give the
    // defaults.
    return inRange(index) ? models[index] : nullptr;
}

int zv_PickData::getID(int index) const
{
    return inRange(index) ? ids[index] : -1;
}

int zv_PickData::getType(int index) const
{
    return inRange(index) ? types[index] : 0;
}

double zv_PickData::getMinDepth(int index) const
{
    return inRange(index) ? minDepths[index] : 0.0;
}

double zv_PickData::getMaxDepth(int index) const
{
    return inRange(index) ? maxDepths[index] : 0.0;
}

void zv_PickData::clear()
{
    models.clear();
    ids.clear();
    types.clear();
    minDepths.clear();
    maxDepths.clear();
}

void zv_PickData::push(zv_Model* model, int id, int type, double minDepth, double maxDepth)
{
    models.push_back(model);
    ids.push_back(id);
    types.push_back(type);
    minDepths.push_back(minDepth);
    maxDepths.push_back(maxDepth);
}
