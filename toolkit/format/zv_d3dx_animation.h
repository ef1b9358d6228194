#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zv_matrix.h"
#include "zv_parser_base.h"
#include "zv_quaternion.h"
#include "zv_vector.h"

class zv_BVHFrames;
class zv_BVHMotion;
class zv_D3DXShapeParser;
class zv_Tree;
class zv_TreeData;
struct zv_D3DXSkinWeights;
class zv_D3DXTrack;

// One frame of a skeleton (a Frame template, or a joint a BVH motion drives). Matrices map
// into the mesh's space; the skinning matrix is what the vertices weighted to the frame get.
class zv_D3DXFrame
{
public:
    std::string name;
    zv_D3DXSkinWeights* skin = nullptr;        // not owned; null without skin
    zv_D3DXTrack* track = nullptr;             // not owned; null when the frame is not animated
    zv_Matrix local;                           // the FrameTransformMatrix
    zv_Matrix offset;                          // the skin's offset matrix
    zv_Matrix combined;                        // parent combined x local (or x track matrix)
    zv_Matrix skinning;                        // combined x offset
    const zv_Matrix* parentCombined = nullptr; // of the enclosing Frame; null at the top

    // Rest pose: offset from the skin, combined from local.
    void update();
    // Pose at time t from the track; the rest pose before the track starts. A frame without
    // track keeps the matrices of its last rest-pose update.
    void setTime(double t);
};

// The vertices of the mesh one frame moves, with their weights and the offset matrix.
struct zv_D3DXSkinWeights
{
    std::string name;
    std::vector<int> vertexIndices; // 0-based vertex numbers of the file
    std::vector<double> weights;
    zv_Matrix offsetMatrix;

    int getCount() const { return static_cast<int>(vertexIndices.size()); }
    // Sets both lists to n entries; n of 0 or less changes nothing.
    void resize(int n);
    // -1 outside 0 .. count - 1.
    int getIndex(int i) const;
    double getWeight(int i) const;
};

// The keys that move one frame: rotation, scale and position channels, each with its times.
// Keys read from a file live in the lists; a track made from a BVH joint reads its keys from
// the motion's shared frames instead (the lists stay empty): motion frame k is key k of every
// channel at (k + 1) x step, scale (1, 1, 1).
class zv_D3DXTrack
{
public:
    enum
    {
        Rotation = 0,
        Scale = 1,
        Position = 2
    };

    std::string name;
    std::vector<double> rotationTimes, scaleTimes, positionTimes;
    std::vector<zv_Quaternion> rotationKeys;
    std::vector<zv_Vector> scaleKeys, positionKeys;
    zv_Matrix matrix; // local matrix of the last interpolation

    // Takes the keys of a joint of BVH frames, keyed every step (milliseconds).
    void setBVHKeys(std::shared_ptr<const zv_BVHFrames> frames, int joint, uint32_t step);
    // Keys of a channel, and the time of key k (-1 outside the channel).
    int getKeyCount(int channel) const;
    double getKeyTime(int channel, int k) const;

    // Computes matrix = T x R x S at time t; a channel without keys contributes the identity,
    // and a channel holds its first key before it and its last key after it.
    void interpolate(double t);
    // The common time of the three channels' first keys; -1 when a channel is empty or they
    // differ (such a track never animates its frame).
    double getStartTime() const;
    // The key before t in times and the fraction towards the next one; index -1 without keys.
    static void findKey(double t, const std::vector<double>& times, int* index, double* fraction);

private:
    void findChannelKey(double t, int channel, int* index, double* fraction) const;
    zv_Quaternion getRotationKey(int k) const;
    zv_Vector getVectorKey(int channel, int k) const;

    std::shared_ptr<const zv_BVHFrames> bvhFrames;
    int bvhJoint = -1;
    uint32_t bvhStep = 0;
};

// A weight of one vertex: the frame and how much it counts.
struct zv_D3DXWeight
{
    zv_D3DXFrame* frame;
    double weight;
};

// The skeletal animation of an index face set: frames with their matrices, the skin weights
// that tie the mesh's vertices to them and the tracks that move them over time. Filled by
// the DirectX text reader (or its tracks by a BVH motion); gives the skinned position of
// every vertex at any time. Owns its frames, skins and tracks.
class zv_D3DXAnimation : public zv_ParserBase
{
public:
    zv_D3DXAnimation();
    ~zv_D3DXAnimation() override;
    zv_D3DXAnimation(const zv_D3DXAnimation&) = delete;
    zv_D3DXAnimation& operator=(const zv_D3DXAnimation&) = delete;

    // Forgets every frame, skin, track and vertex weight (the node tree too).
    void clear();

    // Poses every frame at time t, in frame order (parents first).
    void setAnimationTime(double t);
    // The skinned position of a vertex: the sum of weight x skinning matrix x rest position
    // over its weights. A vertex without weights stays at its rest position.
    zv_FVector getVertexPosition(int vertex, const zv_FVector& restPosition);
    // Replaces the tracks by one per joint of the motion (End Sites excepted), keyed in
    // milliseconds: motion frame k at (k + 1) x frame time. Frames named after a joint follow
    // it. The tracks share the motion's frame values (no copy), which stay alive with them
    // when the motion is read again or destroyed. A null motion changes nothing.
    void setBVHMotion(zv_BVHMotion* motion);

    // --- used by the DirectX reader during one read ---
    // The reader's template tree, walked when the frames are made; not owned.
    void setNodeTree(zv_Tree* tree) { nodeTree = tree; }
    zv_Tree* getNodeTree() const { return nodeTree; }
    // A SkinWeights body: name, count, indices, weights, offset matrix.
    bool readSkinWeights(FILE* fp);
    void addTrack();
    // The frame name of a "{ name }" line names the last track.
    void setTrackName(const std::string& line);
    // An AnimationKey body into the last track; false without a track.
    bool readAnimationKey(FILE* fp);
    // One frame per Frame template of the node tree, linked to its skin and track.
    void makeFrames();
    // Binds vertices 0 .. n - 1 with weight 1 to the frame of the node, when it has one.
    void bindMeshToFrame(zv_TreeData* node, int n);
    // The weight list of every built vertex of the mesh.
    void makeWeights(const zv_D3DXShapeParser* shape);

    int getFrameSize() const { return static_cast<int>(frames.size()); }
    zv_D3DXFrame* getFrame(int i) const;
    zv_D3DXFrame* findFrame(const std::string& name) const;
    int getTrackSize() const { return static_cast<int>(tracks.size()); }
    zv_D3DXTrack* getTrack(int i) const;
    int getSkinSize() const { return static_cast<int>(skins.size()); }
    zv_D3DXSkinWeights* getSkin(int i) const;
    int getWeightListSize() const { return static_cast<int>(vertexWeights.size()); }
    // Null outside the lists.
    const std::vector<zv_D3DXWeight>* getWeights(int vertex) const;

private:
    void makeFrame(zv_TreeData* node);

    zv_Tree* nodeTree;
    std::vector<zv_D3DXSkinWeights*> skins;
    std::vector<zv_D3DXFrame*> frames;
    std::vector<zv_D3DXTrack*> tracks;
    std::vector<std::vector<zv_D3DXWeight>> vertexWeights;
};
