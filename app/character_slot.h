#pragma once
// CharacterSlot: one character or the camera rig, with a joint model and a
// body model per object. This is the part the main loop needs: objects,
// models, scene entry and the camera rig. Loading, motion and undo come with
// the character files.

#include <memory>
#include <string>
#include <vector>

#include "zv_display_list.h"
#include "zv_history.h"
#include "zv_material.h"
#include "zv_model.h"
#include "zv_primitives.h"

class Fl_Browser;

class CharacterSlot
{
public:
    CharacterSlot() = default;
    ~CharacterSlot() { clear(); }
    CharacterSlot(const CharacterSlot&) = delete;
    CharacterSlot& operator=(const CharacterSlot&) = delete;

    // Deletes the models; the caller takes them out of the scene first.
    void clear()
    {
        for (zv_Model* m : bodyModels)
            delete m;
        for (zv_Model* m : jointModels)
            delete m;
        bodyModels.clear();
        jointModels.clear();
        objectNames.clear();
        objectCount = 0;
        linked = false;
        lastFrame = 0;
        currentFrame = 0;
    }

    int getObjectCount() const { return objectCount; }
    const std::vector<std::string>& getObjectNames() const { return objectNames; }
    int getCurrentFrame() const { return currentFrame; }
    int getLastFrame() const { return lastFrame; }
    int getKeyframeCount(int) const { return 0; }
    bool isModified() const { return false; }
    bool isLinked() const { return linked; }
    zv_Model* getJointModel(int i) const
    {
        return i >= 0 && i < objectCount ? jointModels[static_cast<size_t>(i)] : nullptr;
    }
    zv_Model* getBodyModel(int i) const
    {
        return i >= 0 && i < objectCount ? bodyModels[static_cast<size_t>(i)] : nullptr;
    }

    void setRecordHistory(bool on) { recordHistory = on; }
    bool getRecordHistory() const { return recordHistory; }

    void setJointMarkers(zv_Shape* marker)
    {
        for (zv_Model* m : jointModels) {
            m->setShape(marker);
            m->setMaterial(zv_PredefinedMaterials[8]);
        }
    }
    void setTexturedDisplay(bool) {}

    void addToScene(zv_DisplayList* scene)
    {
        for (int i = 0; i < objectCount; ++i) {
            scene->addModel(jointModels[static_cast<size_t>(i)]);
            scene->addModel(bodyModels[static_cast<size_t>(i)]);
        }
    }
    void removeFromScene(zv_DisplayList* scene)
    {
        for (int i = 0; i < objectCount; ++i) {
            scene->removeModel(bodyModels[static_cast<size_t>(i)]);
            scene->removeModel(jointModels[static_cast<size_t>(i)]);
        }
    }

    void linkHierarchy() { linked = true; }
    void unlinkHierarchy() { linked = false; }
    int updateLastFrame() { return lastFrame; }
    void fillKeyframeBrowser(Fl_Browser*, int) {}

    // The camera rig: "<target>" with a small sphere and "<camera>" with the
    // camera shape, linked.
    void setupCamera(zv_Shape* cameraShape)
    {
        clear();
        static zv_Sphere* targetSphere = new zv_Sphere(2, 1.0);
        const char* const names[2] = {"<target>", "<camera>"};
        zv_Shape* shapes[2] = {targetSphere, cameraShape};
        const int materials[2] = {2, 8};
        const double scales[2] = {1.0, 0.1};
        for (int i = 0; i < 2; ++i) {
            jointModels.push_back(new zv_Model(nullptr));
            zv_Model* body = new zv_Model(shapes[i]);
            body->setMaterial(zv_PredefinedMaterials[materials[i]]);
            body->setScale(scales[i]);
            body->setSmoothMode(true);
            bodyModels.push_back(body);
            objectNames.push_back(names[i]);
        }
        objectCount = 2;
        bodyModels[1]->setParent(jointModels[1], true);
        jointModels[1]->setParent(jointModels[0], true);
        linkHierarchy();
    }

private:
    std::vector<zv_Model*> jointModels;
    std::vector<zv_Model*> bodyModels;
    std::vector<std::string> objectNames;
    int objectCount = 0;
    int currentFrame = 0;
    int lastFrame = 0;
    bool linked = false;
    bool recordHistory = false;
};
