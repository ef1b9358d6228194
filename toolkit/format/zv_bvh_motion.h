#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zv_angle.h"
#include "zv_parser_base.h"
#include "zv_vector.h"

class zv_Model;

// The frame values of a motion and what turns them into joint placements: the offsets, each
// joint's run of channels and the numbers of every frame line (at most one per channel, so
// memory follows the numbers in the file). Read only once made; the motion and the
// animations it drives share it, so playing a motion copies no frame.
class zv_BVHFrames
{
public:
    int getFrameCount() const { return frameCount; }
    int getJointCount() const { return static_cast<int>(offsets.size()); }
    // The joint's position and angle in its parent's space at that frame: position channels
    // replace the offset's parts, rotation channels R1 R2 R3 turn it; a joint without channels
    // keeps its offset and the angle (0, 0, 0). Numbers a short frame line lacks count as
    // absent channels. (0, 0, 0) outside the joints; the offset outside the frames.
    zv_Vector getPosition(int joint, int frame) const;
    zv_Angle getAngle(int joint, int frame) const;

private:
    friend class zv_BVHMotion;
    // The numbers of frame f: [lineStart[f], lineStart[f + 1]) of values.
    size_t valueCount(int frame) const;

    int frameCount = 0;
    std::vector<zv_Vector> offsets;            // per joint
    std::vector<int> channelBegin, channelEnd; // per joint, into channelTypes
    std::vector<unsigned char> channelTypes;   // per channel, in file order
    std::vector<size_t> lineStart;             // frameCount + 1 entries
    std::vector<double> values;
};

// A BVH motion-capture file: the joint hierarchy (one zv_Model per ROOT, JOINT and End
// Site, linked as in the file and owned by the motion) and, per joint and frame, a position
// and an orientation in the parent's space. Positions are in file units, angles in radians.
// A failed read leaves the motion empty.
class zv_BVHMotion : public zv_ParserBase
{
public:
    // Joint kinds.
    enum
    {
        Root = 0,
        Joint = 1,
        EndSite = 2
    };
    // Channel types, in the order of their names in the file format.
    enum
    {
        Xposition = 0,
        Yposition,
        Zposition,
        Xrotation,
        Yrotation,
        Zrotation
    };

    zv_BVHMotion();
    ~zv_BVHMotion() override;
    zv_BVHMotion(const zv_BVHMotion&) = delete;
    zv_BVHMotion& operator=(const zv_BVHMotion&) = delete;

    // Empties everything and deletes the joint models; frame time 0.033 s.
    void init();
    // Replaces the motion by the file's. False when the file cannot be opened (nothing
    // changes), a section is broken or a number is not finite (the motion is left empty).
    // The sections may come in any order; the frame lines are read against every joint of
    // the whole file. The frame count is capped by the frame lines present.
    bool readBVHFile(std::string fileName);

    int getJointNum() const { return static_cast<int>(joints.size()); }
    // Null (empty) for an index outside the joints.
    zv_Model* getJointModel(int index) const;
    std::string getJointName(int index) const;
    // ROOT and JOINT names only; null when unknown.
    zv_Model* getJointModelByName(const std::string& name) const;
    // 0 ROOT, 1 JOINT, 2 End Site; -1 outside the joints.
    int getJointKind(int index) const;
    // The joint's OFFSET; (0, 0, 0) outside the joints.
    zv_Vector getJointOffset(int index) const;

    int getNowFrame() const { return nowFrame; }
    int getFrameLength() const { return frameLength; }
    // Seconds per frame.
    double getFrameTime() const { return frameTime; }
    // The joint's position and angle at a frame (zv_BVHFrames::getPosition, getAngle).
    zv_Vector getFramePosition(int joint, int frame) const;
    zv_Angle getFrameAngle(int joint, int frame) const;
    // The frame values, shared with whoever keeps them; never null.
    std::shared_ptr<const zv_BVHFrames> getFrames() const { return frames; }
    // (joint index, channel type) in file order over all joints.
    const std::vector<std::pair<int, int>>& getChannels() const { return channels; }

    // Clamps the frame to the frames present, makes it current and places every joint
    // there. Nothing happens without frames.
    void setNowFrame(int frame);
    // Places every joint at the current frame, then advances it (back to 0 after the last);
    // returns the new current frame. Without frames nothing is placed and 0 is returned.
    int nextFrame();

private:
    int readHierarchy(const std::vector<std::string>& lines, int start);
    int readMotion(const std::vector<std::string>& lines, int start);
    bool makeFrames(const std::vector<std::string>& lines);
    int addJoint(const std::string& name, int kind, zv_Model* parent);
    void placeJoints(int frame);

    std::vector<zv_Model*> joints;
    std::vector<std::string> names;
    std::vector<zv_Vector> offsets;
    std::vector<int> kinds;
    std::shared_ptr<const zv_BVHFrames> frames;
    std::map<std::string, zv_Model*> jointMap;
    std::vector<std::pair<int, int>> channels;
    int nowFrame;
    int frameLength;
    int firstFrameLine; // of the last motion section read
    double frameTime;
};
