#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zv_quaternion.h"
#include "zv_vector.h"

class zv_Model;

// How a pose is approached over the segment that ends at a keyframe.
enum InterpolationType
{
    InterpolationLinear = 0,
    InterpolationSphere = 1,
    InterpolationPower = 2,
    InterpolationRevPow = 3,
    InterpolationFreeze = 4,
    InterpolationHide = 5,
};

// Label of a type in the panel's choice ("Linear" ...), null for values outside 0 to 5.
const char* interpolationLabel(int type);

// The smallest scale magnitude a joint takes (below it the toolkit refuses the scale); a posed
// scale nearer zero takes this magnitude with its own sign.
constexpr double kSmallestScale = 1e-8;

// The length of v with each coordinate as a file write and read gives it back
// (writtenValue), so that a bound on it holds the same for what the files keep.
double writtenLength(const zv_Vector& v);

// Interpolation of one segment's end values at t in [0, 1]. Equal ends give the start;
// a type outside 0 to 5 gives zero.
zv_Vector interpolateVector(int type, double t, const zv_Vector& a, const zv_Vector& b);
zv_Quaternion interpolateOrientation(int type, double t, const zv_Quaternion& a, const zv_Quaternion& b);

// The motion of one object of a character slot: keyframes, each a pose (orientation,
// position, scale) reached after a number of frames with an interpolation type. Keyframe k
// lies at frame lengths[0] + ... + lengths[k]. A track is a value.
class KeyframeTrack
{
public:
    int getKeyCount() const { return static_cast<int>(orientations.size()); }
    // Frame of keyframe n (sum of lengths 0..n); -1 gives the total length; other
    // negatives give 0.
    int sumLengths(int n) const;

    // Index -1 appends; 0 to count - 1 inserts before that keyframe; others change nothing.
    void insertKey(const zv_Quaternion& orientation, const zv_Vector& position, const zv_Vector& scale,
                   int length, int type, int index);
    void appendKeyUnitScale(const zv_Quaternion& orientation, const zv_Vector& position, int length,
                            int type);
    bool setKey(int index, const zv_Quaternion& orientation, const zv_Vector& position,
                const zv_Vector& scale, int length, int type);
    bool deleteKey(int index);
    void clear();

    // Segment and offset within it of frame f; false where the track has no pose.
    bool locate(int frame, int* segment, int* offset) const;
    // Places the model at the pose of the frame: 1 shown, -1 hidden, 0 no pose (untouched).
    int evaluate(int frame, zv_Model* model) const;

    // (length, type) of every keyframe, in order.
    const std::vector<std::pair<int, int>>& getKeyTimeline();
    // One line per keyframe: length, type, position and scale.
    const std::string& formatKeyframeList();

    const zv_Quaternion& getOrientation(int index) const { return orientations[index]; }
    int getLength(int index) const { return lengths[index]; }
    int getType(int index) const { return types[index]; }
    const zv_Vector& getPosition(int index) const { return positions[index]; }
    const zv_Vector& getScale(int index) const { return scales[index]; }

    // The largest length of a keyframe's position, as a file write and read gives the
    // position back, and the largest magnitude of a keyframe's scale on any axis (0 without
    // keyframes). Kept until the keyframes change.
    double largestPosition() const;
    double largestScale() const;

private:
    // Works out the three values again when a keyframe changed since.
    void measure() const;

    std::vector<zv_Quaternion> orientations;
    std::vector<int> lengths;
    std::vector<int> types;
    std::vector<zv_Vector> positions;
    std::vector<zv_Vector> scales;
    std::string listLines;
    std::vector<std::pair<int, int>> timeline;
    mutable bool measured = false;
    mutable double positionBound = 0.0;
    mutable double scaleBound = 0.0;
};
