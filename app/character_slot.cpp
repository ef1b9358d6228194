// The character slot: life, queries, scene entry, hierarchy, posing and the camera rig.
// The model loader, the setup file and the motion file live in files of their own.

#include "character_slot.h"

#include <algorithm>
#include <cmath>

#include "zv_display_list.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_model.h"
#include "zv_primitives.h"

namespace {

// Predefined materials the slot gives its models.
const int kJointMarkerMaterial = 8; // diffuse (0.8, 0.6, 0.0)
const int kTargetMaterial = 2;      // diffuse (0.0, 0.5, 0.0)

} // namespace

// The sphere is built on the first call only. setupCamera gives it to a body without adding it to
// shapes, so clear never deletes it.
zv_Sphere* cameraTargetSphere()
{
    // Shared by every camera rig for the whole run; never deleted with a slot.
    static zv_Sphere* sphere = new zv_Sphere(2, 1.0);
    return sphere;
}

CharacterSlot::CharacterSlot()
    : objectCount(0), linked(false), currentFrame(0), lastFrame(0), bodyDrawMode(32), recordHistory(false),
      savedIndex(-1)
{
    // clear also records the history index as saved, so a new slot starts unmodified.
    clear();
}

CharacterSlot::~CharacterSlot()
{
    clear();
}

void CharacterSlot::clear()
{
    for (zv_Model* m : bodyModels)
        delete m;
    for (zv_Model* m : jointModels)
        delete m;
    for (zv_Shape* s : shapes)
        delete s;
    // Names of one file share an image: each image goes once.
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    for (zv_Image* image : textures)
        delete image;
    sharedPalette.clearMaterial();
    // Swapping with an empty vector releases the palette's storage, not only its elements.
    std::vector<zv_Material>().swap(*sharedPalette.getMaterialVector());
    bodyModels.clear();
    jointModels.clear();
    shapes.clear();
    textures.clear();

    objectNames.clear();
    textureFileNames.clear();
    materialTextures.clear();
    objectMaterials.clear();
    materials.clear();
    parentTable.clear();
    tracks.clear();
    targetMQO.clear();

    objectCount = 0;
    linked = false;
    bodyShown.clear();
    bodyDrawMode = 32;
    currentFrame = 0;
    lastFrame = 0;
    restPositions.clear();
    facelessObjects.clear();

    history.Clear();
    recordHistory = false;
    // Taken after history.Clear, so isModified answers false until the next recorded change.
    savedIndex = history.GetComIndex();
}

bool CharacterSlot::isModified() const
{
    return history.GetComIndex() != savedIndex;
}

int CharacterSlot::getKeyframeCount(int object) const
{
    const KeyframeTrack* track = getTrack(object);
    return track ? track->getKeyCount() : 0;
}

zv_Model* CharacterSlot::getJointModel(int object) const
{
    return object >= 0 && object < objectCount ? jointModels[static_cast<size_t>(object)] : nullptr;
}

zv_Model* CharacterSlot::getBodyModel(int object) const
{
    return object >= 0 && object < objectCount ? bodyModels[static_cast<size_t>(object)] : nullptr;
}

KeyframeTrack* CharacterSlot::getTrack(int object)
{
    return object >= 0 && object < objectCount ? &tracks[static_cast<size_t>(object)] : nullptr;
}

const KeyframeTrack* CharacterSlot::getTrack(int object) const
{
    return object >= 0 && object < objectCount ? &tracks[static_cast<size_t>(object)] : nullptr;
}

zv_Shape* CharacterSlot::getShape(int object) const
{
    // shapes has no entry for object 0, so object i reads shapes[i - 1]; an entry is null for an
    // object loaded without faces.
    return object >= 1 && static_cast<size_t>(object) <= shapes.size()
               ? shapes[static_cast<size_t>(object) - 1]
               : nullptr;
}

bool CharacterSlot::isBodyShown(int object) const
{
    return object >= 0 && static_cast<size_t>(object) < bodyShown.size() &&
           bodyShown[static_cast<size_t>(object)];
}

void CharacterSlot::setCurrentFrame(int frame)
{
    // Only the upper bound is applied: with lastFrame 120, a frame of 150 is stored as 120.
    currentFrame = frame > lastFrame ? lastFrame : frame;
}

void CharacterSlot::setRecordHistory(bool on)
{
    recordHistory = on;
    if (!on)
        history.Clear();
}

void CharacterSlot::setJointMarkers(zv_Shape* marker)
{
    // Every joint gets the marker, the base joint and a camera rig's joints included.
    for (zv_Model* m : jointModels) {
        m->setShape(marker);
        m->setMaterial(zv_PredefinedMaterials[kJointMarkerMaterial]);
    }
}

void CharacterSlot::setTexturedDisplay(bool textured)
{
    // An empty slot or a camera rig (first name "<target>") keeps its display. bodyDrawMode is 32
    // with textures and 2 without, which showBody reads back.
    if (objectNames.empty() || objectNames[0] == "<target>")
        return;
    bodyDrawMode = textured ? 32 : 2;
    for (int i = 1; i < objectCount; ++i) {
        zv_Model* body = bodyModels[static_cast<size_t>(i)];
        zv_Shape* shape = getShape(i);
        if (textured) {
            // Puts back the slot's own shape, which the untextured branch may have swapped for the
            // texture's plain face set, and drops the wire line colour.
            body->setShape(nullptr);
            body->setShape(shape);
            body->clearLineColor();
        } else {
            // objectMaterials has no entry for the base object, so object i reads entry i - 1.
            const size_t entry = static_cast<size_t>(i) - 1;
            const int material = entry < objectMaterials.size() ? objectMaterials[entry] : -1;
            const bool hasTexture = material >= 0 &&
                                    static_cast<size_t>(material) < materialTextures.size() &&
                                    materialTextures[static_cast<size_t>(material)] != -1;
            zv_IFSTexture* texture = dynamic_cast<zv_IFSTexture*>(shape);
            // A textured body shows its wires through the texture's untextured face set.
            if (hasTexture && texture)
                body->setShape(texture->getIFS());
            body->setDrawMode(2);
            // Lines go unlit in the line colour, by default the material's ambient colour:
            // the shade of the body's dark side, often the view's own grey (a texture's
            // white at amb(0.5) is exactly the background). The diffuse colour is the
            // colour the body's lit side shows. The alpha is the material's, as the posing
            // modes fade it (setBodyAlpha).
            const zv_Color* diffuse = body->getMaterial()->getDiffuse();
            body->setLineColor(diffuse->getR(), diffuse->getG(), diffuse->getB());
            body->getLineColor()->setA(diffuse->getA());
        }
        // A body inside a Hide segment stays hidden until its track shows it again.
        if (!bodyShown[static_cast<size_t>(i)])
            body->setDrawMode(0);
    }
}

void CharacterSlot::setBodyAlpha(int object, double alpha)
{
    zv_Model* body = getBodyModel(object);
    if (!body)
        return;
    zv_Material* material = body->getMaterial();
    // The line's alpha is read back from the material after setting, so the wires fade exactly as
    // the material stored the value.
    material->setAlpha(alpha);
    // Only wire display gives a body a line colour of its own.
    if (zv_Color* line = body->getLineColor())
        line->setA(material->getAlpha());
}

bool CharacterSlot::isParentTableSound(const std::map<int, int>& table, int count)
{
    for (const auto& [child, parent] : table) {
        // The base object 0 can never be a child, and every parent must be an existing object.
        if (child < 1 || child >= count || parent < 0 || parent >= count)
            return false;
    }
    // Every chain must end at an object without an entry. Each walk stops at an object known to
    // end well, so every object is walked once; meeting one of the walk itself closes a cycle.
    enum Walked : char
    {
        Unknown,
        OnThisWalk,
        EndsWell
    };
    std::vector<char> walked(static_cast<size_t>(count), Unknown);
    std::vector<int> walk;
    for (const auto& entry : table) {
        walk.clear();
        // For example, {1:2, 2:1} with count 3 marks 1 and then 2, comes back to 1 while it is
        // still on this walk, and is refused. {1:0, 2:1} walks 1 then 0, which has no entry, and
        // marks both as ending well; the walk from 2 then stops at 1.
        for (int object = entry.first; walked[static_cast<size_t>(object)] != EndsWell;) {
            if (walked[static_cast<size_t>(object)] == OnThisWalk)
                return false;
            walked[static_cast<size_t>(object)] = OnThisWalk;
            walk.push_back(object);
            const auto up = table.find(object);
            if (up == table.end())
                break;
            object = up->second;
        }
        for (int object : walk)
            walked[static_cast<size_t>(object)] = EndsWell;
    }
    return true;
}

bool CharacterSlot::setParentOf(int child, int parent)
{
    // The change is tested on a copy, so a refused parent leaves parentTable exactly as it was; a
    // child already listed gets its parent replaced.
    std::map<int, int> table = parentTable;
    table[child] = parent;
    if (!isParentTableSound(table, objectCount))
        return false;
    parentTable.swap(table);
    return true;
}

void CharacterSlot::addToScene(zv_DisplayList* scene)
{
    if (!scene)
        return;
    for (int i = 0; i < objectCount; ++i) {
        scene->addModel(jointModels[static_cast<size_t>(i)]);
        // Joint then body for each object; removeFromScene takes each pair out in the opposite
        // order.
        scene->addModel(bodyModels[static_cast<size_t>(i)]);
    }
}

void CharacterSlot::removeFromScene(zv_DisplayList* scene)
{
    if (!scene)
        return;
    for (int i = 0; i < objectCount; ++i) {
        scene->removeModel(bodyModels[static_cast<size_t>(i)]);
        scene->removeModel(jointModels[static_cast<size_t>(i)]);
    }
}

bool CharacterSlot::linkHierarchy()
{
    // An already linked or empty slot counts as linked without planning again.
    if (linked || objectCount == 0)
        return true;
    LinkPlan plan;
    if (!planLink(plan))
        return false;
    // One rest position is stored per table child, in the map's key order. unlinkHierarchy pairs
    // them back by walking the same map, so parentTable must not change between link and unlink.
    restPositions.clear();
    for (const auto& entry : parentTable) {
        const zv_Model* joint = getJointModel(entry.first);
        restPositions.push_back(joint ? joint->getPosition() : zv_Vector());
    }
    auto place = [](zv_Model* m, zv_Model* parent, const zv_Vector& p, const zv_Quaternion& turn) {
        // The model is hung on its parent first, then given its angle and position.
        m->setParent(parent, false);
        m->glAngle(turn.getAngle());
        m->glMoveTo(p);
    };
    // Roots stay as they stand.
    for (int j : plan.order) {
        const size_t at = static_cast<size_t>(j);
        if (plan.parents[at] >= 0)
            place(jointModels[at], jointModels[static_cast<size_t>(plan.parents[at])], plan.jointPlaces[at],
                  plan.jointTurns[at]);
    }
    // Each body, the base object's included, hangs on the joint of its own index.
    for (size_t i = 0; i < bodyModels.size(); ++i)
        place(bodyModels[i], jointModels[i], plan.bodyPlaces[i], plan.bodyTurns[i]);
    linked = true;
    return true;
}

void CharacterSlot::unlinkHierarchy()
{
    if (objectCount == 0 || !linked)
        return;
    zv_Model* root = jointModels[0];
    // The root joint goes back to the origin with no turn and unit scale; it has no rest entry and
    // is handled here alone.
    root->glMoveTo(0.0, 0.0, 0.0);
    root->glAngle(0.0, 0.0, 0.0);
    root->setScale(1.0, 1.0, 1.0);
    for (zv_Model* body : bodyModels) {
        body->glAngle(0.0, 0.0, 0.0);
        body->glMoveTo(0.0, 0.0, 0.0);
        body->removeParent(false);
    }
    // Children before parents: a joint taken down has nothing hanging on it, whatever the depth.
    std::vector<const zv_Vector*> rests(static_cast<size_t>(objectCount), nullptr);
    size_t k = 0;
    for (const auto& entry : parentTable) {
        // k counts map entries in the same order linkHierarchy used, so the k-th entry gets the
        // k-th stored position.
        if (entry.first >= 0 && entry.first < objectCount && k < restPositions.size())
            rests[static_cast<size_t>(entry.first)] = &restPositions[k];
        ++k;
    }
    const std::vector<int> order = parentsFirst(parentTable, objectCount, nullptr);
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        zv_Model* joint = jointModels[static_cast<size_t>(*at)];
        // Only joints that were table children have a rest and are detached; any other joint stays
        // where it is.
        if (const zv_Vector* rest = rests[static_cast<size_t>(*at)]) {
            joint->glAngle(0.0, 0.0, 0.0);
            joint->glMoveTo(*rest);
            joint->setScale(1.0, 1.0, 1.0);
            joint->removeParent(false);
        }
    }
    restPositions.clear();
    linked = false;
}

void CharacterSlot::showBody(int object)
{
    zv_Model* body = bodyModels[static_cast<size_t>(object)];
    // In wire display the body stays in wire; otherwise it takes its shape back, and an object
    // without a shape gets draw mode 4.
    if (bodyDrawMode == 2) {
        body->setDrawMode(2);
    } else if (zv_Shape* shape = getShape(object)) {
        body->setShape(nullptr);
        body->setShape(shape);
    } else {
        body->setDrawMode(4);
    }
}

void CharacterSlot::applyFrame(int frame)
{
    for (int i = 0; i < objectCount; ++i) {
        // The track poses the joint and returns 1 to show the body, -1 to hide it, and anything
        // else to leave it. The base object's result is ignored.
        const int r = tracks[static_cast<size_t>(i)].evaluate(frame, jointModels[static_cast<size_t>(i)]);
        if (i == 0)
            continue;
        const size_t at = static_cast<size_t>(i);
        // bodyShown holds the current state, so the draw mode is touched only when visibility
        // really changes.
        if (r == 1 && !bodyShown[at]) {
            showBody(i);
            bodyShown[at] = true;
        } else if (r == -1 && bodyShown[at]) {
            bodyModels[at]->setDrawMode(0);
            bodyShown[at] = false;
        }
    }
}

bool CharacterSlot::advanceFrame()
{
    if (lastFrame == 0)
        return false;
    ++currentFrame;
    // For example, with lastFrame 3 a call at frame 3 moves to 4, wraps to 0 and returns false
    // without applying frame 0.
    if (currentFrame > lastFrame) {
        currentFrame = 0;
        return false;
    }
    applyFrame(currentFrame);
    return true;
}

int CharacterSlot::updateLastFrame()
{
    int longest = 0;
    for (const KeyframeTrack& track : tracks) {
        // The last frame is the longest track's total length; with no keys in any track it is 0,
        // and advanceFrame then stops at once.
        const int total = track.sumLengths(-1);
        if (total > longest)
            longest = total;
    }
    lastFrame = longest;
    return lastFrame;
}

void CharacterSlot::clearMotion()
{
    for (KeyframeTrack& track : tracks)
        track.clear();
    history.Clear();
    // Clearing the motion also marks the slot as saved. Body visibility is left as the last
    // applied frame set it.
    savedIndex = history.GetComIndex();
    lastFrame = 0;
    currentFrame = 0;
}

void CharacterSlot::getEndPose(zv_Angle& angle, zv_Vector& position) const
{
    // With no objects the two outputs are left as the caller passed them.
    if (objectCount == 0)
        return;
    int end = 0;
    for (const KeyframeTrack& track : tracks)
        end = std::max(end, track.sumLengths(-1));
    // Played on a stand-in that starts where the root stands, as the first segment does: the
    // slot's joints and bodies are not touched.
    const zv_Model* root = jointModels[0];
    zv_Model standIn(nullptr);
    standIn.glMoveTo(root->getPosition());
    standIn.glAngle(root->getAngle());
    standIn.setScale(root->getScale(0), root->getScale(1), root->getScale(2));
    tracks[0].evaluate(end, &standIn);
    position = standIn.getPosition();
    angle = standIn.getAngle();
}

bool CharacterSlot::setupCamera(zv_Shape* cameraShape)
{
    clear();
    // A camera rig is two objects: the target at index 0 as root and the camera at index 1 as its
    // child. Both bodies start with bodyShown false.
    objectCount = 2;
    tracks.assign(2, KeyframeTrack());
    bodyShown.assign(2, false);

    zv_Shape* bodyShapes[2] = {cameraTargetSphere(), cameraShape};
    const int bodyMaterials[2] = {kTargetMaterial, kJointMarkerMaterial};
    const double bodyScales[2] = {1.0, 0.1};
    const char* const names[2] = {"<target>", "<camera>"};
    for (int i = 0; i < 2; ++i) {
        jointModels.push_back(new zv_Model(nullptr));
        zv_Model* body = new zv_Model(nullptr);
        // These shapes are never added to shapes, so clearing or destroying the rig does not
        // delete the shared sphere or the caller's camera shape.
        body->setShape(bodyShapes[i]);
        body->setMaterial(zv_PredefinedMaterials[bodyMaterials[i]]);
        body->setScale(bodyScales[i]);
        body->setSmoothMode(true);
        bodyModels.push_back(body);
        objectNames.push_back(names[i]);
    }
    parentTable[1] = 0;
    // The rig counts as set up only if its one-link hierarchy links.
    return linkHierarchy();
}
