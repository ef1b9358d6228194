#pragma once
// CharacterSlot: one loaded character, or the camera rig of the ninth slot. Per object it
// keeps a joint model (what motions pose), a body model (the object's shape and material,
// attached to the joint while the hierarchy is built), a name and a keyframe track; besides
// that the materials and textures of the Metasequoia file, the parent table, the frame
// counters and the undo history of motion edits with the index last saved.
//
// The slot owns its models, shapes and texture images and deletes them in clear(); the
// scene only refers to the models, so take them out of it (removeFromScene) before clearing
// or reloading. Object names are bytes as the model file holds them (usually Shift-JIS).
// The setup and motion readers and writers touch no widget and show nothing: they return
// what they came to, and the commands show it. The model loader shows its alerts itself.

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "file_result.h"
#include "keyframe_track.h"
#include "zv_history.h"
#include "zv_material.h"
#include "zv_palette.h"
#include "zv_vector.h"

class TimelineView;
class zv_HistoryCommand;
class zv_DisplayList;
class zv_Image;
class zv_Model;
class zv_MQODocument;
class zv_Shape;
class zv_Sphere;

// The largest magnitude an entry of a joint's or a body's world matrix may reach, at any frame
// of the motion and in the current pose. It stays well inside the float range in which OpenGL
// and the Direct3D layer keep matrices, leaving room for the view and projection products,
// the models' own coordinates and the control ring's distance arithmetic (squares of it).
constexpr double kPlacementLimit = 1e30;

class CharacterSlot
{
public:
    CharacterSlot();
    ~CharacterSlot();
    CharacterSlot(const CharacterSlot&) = delete;
    CharacterSlot& operator=(const CharacterSlot&) = delete;

    // Deletes models, shapes and images and empties everything; the history too.
    void clear();

    // --- queries ---

    // The history's index differs from the one last saved, loaded or cleared.
    bool isModified() const;
    int getObjectCount() const { return objectCount; }
    const std::vector<std::string>& getObjectNames() const { return objectNames; }
    const std::map<int, int>& getParentTable() const { return parentTable; }
    int getCurrentFrame() const { return currentFrame; }
    int getLastFrame() const { return lastFrame; }
    bool isLinked() const { return linked; }
    bool getRecordHistory() const { return recordHistory; }
    int getSavedIndex() const { return savedIndex; }
    const std::string& getTargetMQO() const { return targetMQO; }
    // 0 outside the objects.
    int getKeyframeCount(int object) const;
    // Null outside the objects.
    zv_Model* getJointModel(int object) const;
    zv_Model* getBodyModel(int object) const;
    KeyframeTrack* getTrack(int object);
    const KeyframeTrack* getTrack(int object) const;
    // The shape of object i (from 1); null for object 0, an object without faces and outside.
    zv_Shape* getShape(int object) const;
    const std::vector<zv_Material>& getMaterials() const { return materials; }
    const std::vector<int>& getObjectMaterials() const { return objectMaterials; }
    const std::vector<std::string>& getTextureFileNames() const { return textureFileNames; }
    const std::vector<zv_Image*>& getTextures() const { return textures; }
    const std::vector<int>& getMaterialTextures() const { return materialTextures; }
    bool isBodyShown(int object) const;
    int getBodyDrawMode() const { return bodyDrawMode; }
    zv_History& getHistory() { return history; }
    const zv_History& getHistory() const { return history; }

    // --- settings ---

    // Stored, but not above the last frame.
    void setCurrentFrame(int frame);
    // Switching recording off empties the history.
    void setRecordHistory(bool on);
    // Every joint model shows the marker with the joint-marker material.
    void setJointMarkers(zv_Shape* marker);
    // true: bodies drawn as their shapes are; false: wire frames. Not on the camera rig.
    void setTexturedDisplay(bool textured);
    // The body's material alpha; in wire display its lines take the alpha too.
    void setBodyAlpha(int object, double alpha);
    // Gives child the parent in the parent table. False, with nothing changed, for an
    // object outside 1 .. n-1 as child, a parent outside 0 .. n-1, the child itself, or a
    // parent that descends from the child (the table would hold a cycle).
    bool setParentOf(int child, int parent);
    // True when every chain of the table ends at object 0 without passing an object twice,
    // and no entry names object 0 as child or an object outside 0 .. count-1.
    static bool isParentTableSound(const std::map<int, int>& table, int count);

    // --- far limit (slot_limits.cpp) ---
    // Whether every joint's and body's world matrix stays within kPlacementLimit, at every
    // frame of the motion and in the current pose, as the slot stands (linked or not), and
    // unlinked again. Bounded per object from its largest place and scale over its keyframes
    // and its current pose, carried down the parent chain while linked: linear in objects and
    // keyframes. The readers refuse, and the edits and links do not make, a state that fails
    // it; a keyframe of the current pose never does.
    bool canHold() const;
    // A joint at a place of its own (the parent's coordinates while linked, the world's while
    // not) with a scale per axis.
    struct JointPlacement
    {
        int object;
        zv_Vector position;
        zv_Vector scale;
    };
    // canHold with the joints placed so (objects outside the slot ignored).
    bool canHoldJoints(const std::vector<JointPlacement>& placements) const;
    bool canHoldJointAt(int object, const zv_Vector& position, const zv_Vector& scale) const;

    // --- scene ---

    void addToScene(zv_DisplayList* scene);
    void removeFromScene(zv_DisplayList* scene);

    // --- hierarchy ---

    // Hangs every joint of the parent table on its parent and every body on its joint, parents
    // before children, each left where it stands in the world, with its own scale and with the
    // turn that keeps its orientation relative to the parent's chain of turns: within 1e-6 of
    // the slot's size (its largest place coordinate, at least 1), as the models compose it.
    // False, with nothing changed, when the linked slot would leave the far limit or a place
    // cannot be kept so near (a chain squashed nearly flat); true when already linked.
    bool linkHierarchy();
    void unlinkHierarchy();

    // --- motion ---

    // Poses every object at the frame (currentFrame unchanged).
    void applyFrame(int frame);
    // One playback step: false when there is no motion or it has just ended (then at 0).
    bool advanceFrame();
    int updateLastFrame();
    // Empties every track and the history; the slot counts as saved.
    void clearMotion();
    // Angle and position of object 0 at the last frame; needs objects. The slot stays posed
    // as it is.
    void getEndPose(zv_Angle& angle, zv_Vector& position) const;

    // --- editing (slot_editing.cpp) ---
    // Motion edits, each recorded for undo while recordHistory is on (one
    // command per keyframe or pose change, mark cleared); the caller ends the
    // user action's group with markGroupEnd and refreshes what shows the
    // tracks. Objects outside the slot and indexes outside the track change
    // nothing. global repeats the edit on every other object's keyframe that
    // starts (and for change and delete, ends) at the same frame.

    // Adds the object's current joint pose before keyframe index (-1 appends).
    void setKeyframe(int object, int length, int type, int index, bool global);
    // Extends the track to the frame with a Freeze keyframe repeating its last
    // pose; its length, or 0 when the frame does not lie beyond the track.
    int insertKeyframe(int object, int frame);
    // Replaces keyframe index by the current joint pose with length and type.
    void changeKeyframe(int object, int length, int type, int index, bool global);
    void deleteKeyframe(int object, int index, bool global);
    // Records a pose edit already made on the joint, given its pose before.
    void recordPoseEdit(int object, const zv_Angle& oldAngle, const zv_Vector& oldPosition,
                        const zv_Vector& oldScale);
    void markGroupEnd();
    // Whole groups back or forth; false when there is nothing to undo or redo.
    bool undo();
    bool redo();
    // Poses the slot at keyframe k of the object (k = -1: the track's end).
    void jumpToKeyframe(int object, int k);
    // The object's timeline row gets one block per keyframe.
    void fillTimelineRow(TimelineView* timeline, int object);

    // --- files ---

    // Loads a Metasequoia file as the slot's character. A file that is not a Metasequoia
    // text document, holds no object or has an object the toolkit's reader refuses is a
    // failed load: the slot keeps what it had, and getLoadFailure() tells why (empty when
    // an alert already said it). Objects without faces, or with lines (2-corner faces)
    // only, become joints without a body shape; getFacelessObjects() names them.
    bool loadMQO(const std::string& fileName);
    const std::string& getLoadFailure() const { return loadFailure; }
    const std::vector<std::string>& getFacelessObjects() const { return facelessObjects; }
    // The first pass of loadMQO: materials, textures, object names, material per object.
    bool readMQOMaterials(const std::string& fileName);
    // The setup file (setup_file.cpp): replaces the parent table and places the joints,
    // unlinked, only when the whole file is good; otherwise the slot stays as it was. A file
    // is opened first (CannotOpen), then a slot without objects answers NoModel.
    // link: the joints are linked at once, and a setup whose link is refused (linkHierarchy)
    // is refused (OutOfRange) as one beyond the far limit is, with the slot put back as it was.
    FileResult readSetup(const std::string& fileName, bool link = false);
    FileResult readSetup(std::istream& in, bool link = false);
    FileResult writeSetup(const std::string& fileName);
    FileResult writeSetup(std::ostream& out);
    // The motion file (motion_file.cpp): versions 0.31, 0.3 and 0.2 read, 0.31 written. A read
    // changes the tracks only when the whole file is good, and then empties the history; the
    // slot counts as saved, as after a write, unless the keys were appended (that motion is in
    // no file). A read that fails leaves the slot as it was, its pose included. append:
    // keyframes added after the current motion; connect: the root's appended keys continue
    // from the pose the current motion ends in.
    FileResult readMotion(const std::string& fileName, bool append, bool connect);
    FileResult readMotion(std::istream& in, bool append, bool connect);
    // One version only: another magic is WrongKind.
    FileResult readMotion031(const std::string& fileName, bool append, bool connect);
    FileResult readMotion03(const std::string& fileName, bool append, bool connect);
    FileResult writeMotion(const std::string& fileName);
    FileResult writeMotion(std::ostream& out);

    // --- camera ---

    // Rebuilds the slot as the camera rig: "<target>" with a shared small sphere and
    // "<camera>" with the given shape (not owned); whether it is linked (linkHierarchy).
    bool setupCamera(zv_Shape* cameraShape);

private:
    // loadMQO's work on an empty slot; false with loadFailure set (or an alert shown).
    bool readCharacter(const std::string& fileName);
    bool readMaterialLines(const std::vector<std::string>& lines);
    bool readMQOLines(const std::vector<std::string>& lines);
    bool loadTextures(const std::string& directory);
    // Points the shape at sharedPalette (filled from the first shape) and frees its own copy.
    void shareLoadedPalette(zv_Shape* shape);
    bool loadObjects(const std::string& fileName, const zv_MQODocument& document);
    // The motion body of every version after its magic line into result.
    FileResult readMotionBody(std::istream& in, int version, bool append, bool connect,
                              std::vector<KeyframeTrack>& result);
    // The body read, and applied when it was good.
    FileResult readMotionAfterMagic(std::istream& in, int version, bool append, bool connect);
    FileResult readMotionVersion(const std::string& fileName, int version, bool append, bool connect);
    bool writeMotionLines(std::ostream& out) const;
    void showBody(int object);
    // Joints and bodies back to the loader's placement, unlinked (setup_file.cpp).
    void resetPlacements();
    // Where every joint and body hangs and stands, and what the link keeps: what readSetup
    // changes, kept to be put back.
    struct Placement
    {
        zv_Model* parent;
        zv_Angle angle;
        zv_Vector position;
        zv_Vector scale;
    };
    struct Placements
    {
        std::map<int, int> parentTable;
        std::vector<zv_Vector> restPositions;
        bool linked = false;
        std::vector<Placement> joints, bodies;
        std::vector<bool> bodyShown;
    };
    Placements keepPlacements() const;
    void restorePlacements(const Placements& kept);
    // Editing helpers (slot_editing.cpp).
    void readJointPose(int object, zv_Quaternion& orientation, zv_Vector& position, zv_Vector& scale) const;
    void beginRecord(int code);
    void recordKey(int code, int object, int length, int type, int index, const zv_Quaternion& q,
                   const zv_Vector& position, const zv_Vector& scale);
    // Keyframe of the object whose segment starts at the frame; -1 when none.
    int matchKeyframe(int object, int startFrame) const;
    // edit(i, k) for every other object's keyframe k that starts at startFrame and is
    // length frames long.
    void forEachMatchingKeyframe(int object, int startFrame, int length,
                                 const std::function<void(int, int)>& edit);
    void replay(const zv_HistoryCommand& command, bool forward);
    // What a link gives each joint and body (linkHierarchy): its place and turn under its
    // parent, parents listed before children; finite false when a place overflows or misses
    // by more than the link keeps.
    struct LinkPlan
    {
        std::vector<int> order;
        std::vector<int> parents;
        std::vector<zv_Vector> jointPlaces;
        std::vector<zv_Quaternion> jointTurns;
        std::vector<zv_Vector> bodyPlaces;
        std::vector<zv_Quaternion> bodyTurns;
        bool finite = true;
    };
    // The objects of a table of count objects, each listed after its parent (objects on a
    // cycle left out), and into parents each object's parent (-1 for none).
    static std::vector<int> parentsFirst(const std::map<int, int>& table, int count,
                                         std::vector<int>* parents);
    // The far limit's view of the slot (slot_limits.cpp): where every joint and body stands.
    struct HoldState;
    // The link of the slot as it stands into plan; whether the linked slot would hold.
    bool planLink(LinkPlan& plan) const;
    // The link of an unlinked state with the table, and the linked state it leaves.
    LinkPlan planFrom(const HoldState& unlinked, const std::map<int, int>& table) const;
    HoldState linkedState(const HoldState& unlinked, const std::map<int, int>& table,
                          const LinkPlan& plan) const;
    bool linkHolds(const HoldState& unlinked, const std::map<int, int>& table, const LinkPlan& plan) const;
    HoldState standingState() const;
    // The joints of a setup just read: unlinked at the places, unscaled, bodies at rest.
    HoldState setupState(const std::vector<zv_Vector>& places) const;
    bool holds(const HoldState& state, const std::map<int, int>& table,
               const std::vector<KeyframeTrack>& motion) const;
    // canHold with the tracks replaced; with a setup just read (its table and joint places).
    bool canHoldMotion(const std::vector<KeyframeTrack>& motion) const;
    // link: and linked at once, as a scene's slots are.
    bool canHoldSetup(const std::map<int, int>& table, const std::vector<zv_Vector>& places) const;

    std::vector<zv_Model*> jointModels;
    std::vector<zv_Shape*> shapes;
    std::vector<zv_Model*> bodyModels;
    std::vector<zv_Material> materials;
    std::vector<int> objectMaterials;
    // Parallel to textureFileNames; names of one file share one image.
    std::vector<zv_Image*> textures;
    std::vector<std::string> textureFileNames;
    // The file's material list, which every object's shape uses instead of a copy of its own.
    zv_Palette sharedPalette;
    std::vector<int> materialTextures;
    std::string targetMQO;
    int objectCount;
    std::vector<std::string> objectNames;
    std::map<int, int> parentTable;
    bool linked;
    std::vector<KeyframeTrack> tracks;
    int currentFrame;
    int lastFrame;
    std::vector<bool> bodyShown;
    int bodyDrawMode;
    std::vector<zv_Vector> restPositions;
    zv_History history;
    bool recordHistory;
    int savedIndex;
    // What the last loadMQO found: why it failed, and the objects without faces.
    std::string loadFailure;
    std::vector<std::string> facelessObjects;
};

// The camera rig's target sphere, made by the first setupCamera and kept for the run.
zv_Sphere* cameraTargetSphere();
