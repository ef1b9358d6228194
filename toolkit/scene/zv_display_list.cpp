/*
 * Keeps the three model lists, each a std::list paired with a map from a model to its position,
 * plus the camera and the projections. Projections handed in are copied into members of their
 * kind, and the current pointers aim at those members, so a caller's object need not outlive the
 * call. Each stereo eye holds its own copy or shares the main member.
 */
#include "zv_display_list.h"

#include "zv_id_admin.h"

namespace {
bool isLightModel(const zv_Model* m)
{
    return m->getShape() && m->getShape()->getObjectType() == zv_OT_Light;
}
} // namespace

// Removing first makes a repeated add move the model to the end. std::list iterators stay valid
// when other elements are inserted or erased, so the stored positions do not go stale.
void zv_DisplayList::IndexedList::append(zv_Model* m)
{
    remove(m);
    where[m] = list.insert(list.end(), m);
}

void zv_DisplayList::IndexedList::remove(zv_Model* m)
{
    auto it = where.find(m);
    if (it == where.end())
        return;
    list.erase(it->second);
    where.erase(it);
}

void zv_DisplayList::IndexedList::clear()
{
    list.clear();
    where.clear();
}

zv_DisplayList::zv_DisplayList()
    : zv_BaseObject(zv_OT_DisplayList), id(zv_DisplayListIDAdmin.createID()), camera(&defaultCamera),
      projection(&perspective)
{
    stereoProjection[0] = &perspective;
    stereoProjection[1] = &perspective;
}

zv_DisplayList::~zv_DisplayList()
{
    zv_DisplayListIDAdmin.eraseID(id);
}

void zv_DisplayList::addModel(zv_Model* model)
{
    if (!model)
        return;
    // The list is chosen by the shape the model has when it is added; a later change of shape does
    // not move the model.
    if (isLightModel(model))
        lightList.append(model);
    else
        modelList.append(model);
}

void zv_DisplayList::removeModel(zv_Model* model)
{
    // Both lists are tried, since either may hold the model; a model in neither list is a no-op.
    lightList.remove(model);
    modelList.remove(model);
}

void zv_DisplayList::addOverlayModel(zv_Model* model)
{
    if (!model || isLightModel(model))
        return;
    overlayList.append(model);
}

void zv_DisplayList::removeOverlayModel(zv_Model* model)
{
    overlayList.remove(model);
}

void zv_DisplayList::clearModel()
{
    modelList.clear();
    lightList.clear();
}

void zv_DisplayList::clearOverlayModel()
{
    overlayList.clear();
}

void zv_DisplayList::clearDisplayList()
{
    modelList.clear();
    lightList.clear();
    overlayList.clear();
    // Raised even though the projection members keep their values, so that readers of the count
    // see the pointer go back to the perspective member.
    projectionChangeCount++;
    camera = &defaultCamera;
    projection = &perspective;
    for (int eye = 0; eye < 2; eye++) {
        stereoCamera[eye] = nullptr;
        stereoProjection[eye] = &perspective;
    }
}

void zv_DisplayList::setCamera(zv_Model* c)
{
    camera = c ? c : &defaultCamera;
}

void zv_DisplayList::setProjection(const zv_Projection* p)
{
    if (!p)
        return;
    switch (p->getMode()) {
    case 1:
        perspective = *static_cast<const zv_Perspective*>(p);
        projection = &perspective;
        break;
    case 2:
        frustum = *static_cast<const zv_Frustum*>(p);
        projection = &frustum;
        break;
    case 3:
        ortho = *static_cast<const zv_Ortho*>(p);
        projection = &ortho;
        break;
    default:
        break;
    }
    // Also raised for an unknown mode, which leaves the current projection as it was.
    projectionChangeCount++;
}

void zv_DisplayList::setStereoCamera(int eye, zv_Model* c)
{
    if (eye == 0 || eye == 1)
        stereoCamera[eye] = c;
}

zv_Model* zv_DisplayList::getStereoCamera(int eye) const
{
    return (eye == 0 || eye == 1) ? stereoCamera[eye] : nullptr;
}

void zv_DisplayList::setStereoProjection(int eye, const zv_Projection* p)
{
    if (eye != 0 && eye != 1)
        return;
    // Shares the pointer that is current now. With the perspective current, a null here followed
    // by a setProjection of an ortho leaves this eye on the perspective member.
    if (!p) {
        stereoProjection[eye] = projection;
        return;
    }
    switch (p->getMode()) {
    case 1:
        stereoPerspective[eye] = *static_cast<const zv_Perspective*>(p);
        stereoProjection[eye] = &stereoPerspective[eye];
        break;
    case 2:
        stereoFrustum[eye] = *static_cast<const zv_Frustum*>(p);
        stereoProjection[eye] = &stereoFrustum[eye];
        break;
    case 3:
        stereoOrtho[eye] = *static_cast<const zv_Ortho*>(p);
        stereoProjection[eye] = &stereoOrtho[eye];
        break;
    default:
        break;
    }
}

zv_Projection* zv_DisplayList::getStereoProjection(int eye) const
{
    return (eye == 0 || eye == 1) ? stereoProjection[eye] : nullptr;
}

void zv_DisplayList::clearStereo()
{
    for (int eye = 0; eye < 2; eye++) {
        stereoCamera[eye] = nullptr;
        stereoProjection[eye] = projection;
    }
}

zv_Scene::zv_Scene() : backgroundColor(0.0f, 0.0f, 0.0f)
{
    setObjectType(zv_OT_Scene);
}

void zv_Scene::setBackgroundColor(float r, float g, float b)
{
    // Alpha is forced to 1; the zv_Color overload keeps whatever alpha it is given.
    backgroundColor.set(r, g, b, 1.0f);
}

void zv_Scene::setBackgroundColor(const zv_Color& c)
{
    backgroundColor = c;
}
