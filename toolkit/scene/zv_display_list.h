#pragma once

#include <list>
#include <unordered_map>

#include "zv_color.h"
#include "zv_model.h"
#include "zv_object.h"
#include "zv_projection.h"

// What a window draws: the models of the model pass in list order, the light
// models (shapes of object type 17, never drawn themselves), the overlay
// models drawn last with the depth test off, the camera and the projection,
// with a camera and a projection per eye for stereo. Refers to models only;
// never owns, copies or frees them. Each list holds a model at most once.
// Projections given to it are copied into its own members.
class zv_DisplayList : public zv_BaseObject
{
public:
    using ModelList = std::list<zv_Model*>;

    zv_DisplayList();
    ~zv_DisplayList();
    zv_DisplayList(const zv_DisplayList&) = delete;
    zv_DisplayList& operator=(const zv_DisplayList&) = delete;

    // Appends the model (a light model to the light list), moving it to the
    // end when it is already there. Null is ignored.
    void addModel(zv_Model* model);
    // Takes the model out of the model and light lists.
    void removeModel(zv_Model* model);
    // Null and light models are ignored.
    void addOverlayModel(zv_Model* model);
    void removeOverlayModel(zv_Model* model);
    void clearModel();
    void clearOverlayModel();
    // Empties all lists and restores the default camera, the perspective and
    // mono stereo settings (the members keep their values).
    void clearDisplayList();
    const ModelList* getModelList() const { return &modelList.list; }
    const ModelList* getLightList() const { return &lightList.list; }
    const ModelList* getOverlayList() const { return &overlayList.list; }
    int getID() const { return id; }

    // Null makes the built-in default camera current.
    void setCamera(zv_Model* camera);
    zv_Model* getCamera() const { return camera; }
    // Copies a projection of kind 1..3 into the member of its kind, which
    // becomes current; every non-null call raises the change count. The
    // object's class must match its kind.
    void setProjection(const zv_Projection* projection);
    zv_Projection* getProjection() const { return projection; }
    int getProjectionChangeCount() const { return projectionChangeCount; }

    // Eyes 0 (left) and 1 (right); other eyes are ignored or give null.
    // A null camera means the eye uses the main camera.
    void setStereoCamera(int eye, zv_Model* camera);
    zv_Model* getStereoCamera(int eye) const;
    // Null makes the eye share the current main projection member.
    void setStereoProjection(int eye, const zv_Projection* projection);
    zv_Projection* getStereoProjection(int eye) const;
    void clearStereo();

private:
    // A list with an index of where each model sits, so moving and removing
    // a model does not walk the list.
    struct IndexedList
    {
        ModelList list;
        std::unordered_map<zv_Model*, ModelList::iterator> where;
        void append(zv_Model* m);
        void remove(zv_Model* m);
        void clear();
    };

    IndexedList modelList;
    IndexedList lightList;
    IndexedList overlayList;
    int id;
    zv_Model defaultCamera;
    zv_Model* camera;
    zv_Projection* projection;
    zv_Perspective perspective;
    zv_Frustum frustum;
    zv_Ortho ortho;
    int projectionChangeCount = 0;
    zv_Model* stereoCamera[2] = {nullptr, nullptr};
    zv_Projection* stereoProjection[2];
    zv_Perspective stereoPerspective[2];
    zv_Frustum stereoFrustum[2];
    zv_Ortho stereoOrtho[2];
};

// A display list with the frame's background colour (drawn with alpha 1),
// the blending switch and the fog.
class zv_Scene : public zv_DisplayList
{
public:
    zv_Scene();

    void setBackgroundColor(float r, float g, float b);
    void setBackgroundColor(const zv_Color& color);
    zv_Color getBackgroundColor() const { return backgroundColor; }
    void setBlendMode(bool on) { blendMode = on; }
    bool getBlendMode() const { return blendMode; }
    // The scene's fog, read by the renderer every frame.
    zv_Fog* getFog() { return &fog; }
    const zv_Fog* getFog() const { return &fog; }

private:
    zv_Fog fog;
    zv_Color backgroundColor;
    bool blendMode = false;
};
