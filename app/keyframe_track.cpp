/*
 * Keeps one object's motion as five parallel vectors indexed by keyframe, and turns a frame number
 * into a pose on a zv_Model. locate sums segment lengths to find the segment that holds a frame.
 * evaluate then blends from the previous keyframe to that segment's key; in the first segment it
 * blends from the model's current pose instead. Every edit changes all five vectors at the same
 * index and clears the measured flag, so measure rebuilds the cached bounds on the next query.
 * getKeyTimeline and formatKeyframeList refill member buffers and return references to them, which
 * the next call overwrites.
 */
#include "keyframe_track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text_format.h"
#include "zv_model.h"

namespace {

const char* const kLabels[] = {"Linear", "Sphere", "Power", "Rev.Pow", "Freeze", "Hide"};
const char* const kListTexts[] = {" LIN", " SPH", " POW", " REV", " FRZ", " HID"};

bool validType(int type)
{
    // kLabels and kListTexts are indexed by these six enum values, so both arrays must keep the
    // enum's order.
    return type >= 0 && type <= 5;
}

// Blend weight of the end value for the eased types; Freeze and Hide jump to the end.
double endWeight(int type, double t)
{
    switch (type) {
    case InterpolationSphere: {
        const double s = std::sin(t * M_PI / 2.0);
        // sin² eases in and out: t = 0.5 gives weight 0.5, and t = 0.25 gives about 0.146.
        return s * s;
    }
    case InterpolationPower:
        // Power starts slowly, with weight 0.125 at t = 0.5; RevPow mirrors it, giving 0.875
        // there.
        return t * t * t;
    case InterpolationRevPow: {
        const double u = 1.0 - t;
        return 1.0 - u * u * u;
    }
    case InterpolationFreeze:
    case InterpolationHide:
        return 1.0;
    default:
        return t;
    }
}

// A scale too near zero for a joint (an interpolation crossing zero included) takes the
// smallest one with its sign, so that every frame shows what its keys say, whatever came before.
double usableScale(double s)
{
    // Example: 1e-12 becomes 1e-8, and -0.0 becomes -1e-8, because copysign keeps the sign of
    // zero.
    return std::fabs(s) < kSmallestScale ? std::copysign(kSmallestScale, s) : s;
}

} // namespace

const char* interpolationLabel(int type)
{
    return validType(type) ? kLabels[type] : nullptr;
}

zv_Vector interpolateVector(int type, double t, const zv_Vector& a, const zv_Vector& b)
{
    // The equality test runs before the type check, so equal ends give the start value even for an
    // invalid type.
    if (a == b)
        return a;
    if (!validType(type))
        return zv_Vector(0, 0, 0);
    if (type == InterpolationSphere) {
        const double w = t * M_PI / 2.0;
        const double c = std::cos(w), s = std::sin(w);
        // cos² + sin² = 1, so this is the same blend as the general path with endWeight's sin²
        // weight.
        return a * (c * c) + b * (s * s);
    }
    const double wb = endWeight(type, t);
    return a * (1.0 - wb) + b * wb;
}

zv_Quaternion interpolateOrientation(int type, double t, const zv_Quaternion& a, const zv_Quaternion& b)
{
    if (a == b)
        return a;
    if (!validType(type))
        return zv_Quaternion(0, 0, 0, 0);
    if (type == InterpolationFreeze || type == InterpolationHide)
        return b;
    // Sphere eases vectors only; orientations follow Linear.
    const double u = type == InterpolationSphere ? t : endWeight(type, t);
    return zv_SlerpQuaternion(a, b, u);
}

int KeyframeTrack::sumLengths(int n) const
{
    const int count = getKeyCount();
    if (n < -1)
        return 0;
    // An n past the last keyframe clamps to the total. With no keys, last is -1 and the sum stays
    // 0. Example: lengths 10, 5, 20 give sumLengths(1) = 15 and sumLengths(-1) = 35.
    const int last = (n == -1 || n >= count) ? count - 1 : n;
    int sum = 0;
    for (int k = 0; k <= last; ++k)
        sum += lengths[k];
    return sum;
}

void KeyframeTrack::insertKey(const zv_Quaternion& orientation, const zv_Vector& position,
                              const zv_Vector& scale, int length, int type, int index)
{
    const int count = getKeyCount();
    // Only -1 appends; an index equal to the count is out of range and is ignored.
    if (index == -1)
        index = count;
    else if (index < 0 || index >= count)
        return;
    // All five vectors get their element at the same index, because getKeyCount reads orientations
    // alone.
    orientations.insert(orientations.begin() + index, orientation);
    lengths.insert(lengths.begin() + index, length);
    types.insert(types.begin() + index, type);
    positions.insert(positions.begin() + index, position);
    scales.insert(scales.begin() + index, scale);
    measured = false;
}

void KeyframeTrack::appendKeyUnitScale(const zv_Quaternion& orientation, const zv_Vector& position,
                                       int length, int type)
{
    insertKey(orientation, position, zv_Vector(1, 1, 1), length, type, -1);
}

bool KeyframeTrack::setKey(int index, const zv_Quaternion& orientation, const zv_Vector& position,
                           const zv_Vector& scale, int length, int type)
{
    if (index < 0 || index >= getKeyCount())
        return false;
    orientations[index] = orientation;
    lengths[index] = length;
    types[index] = type;
    positions[index] = position;
    scales[index] = scale;
    measured = false;
    return true;
}

bool KeyframeTrack::deleteKey(int index)
{
    if (index < 0 || index >= getKeyCount())
        return false;
    orientations.erase(orientations.begin() + index);
    lengths.erase(lengths.begin() + index);
    types.erase(types.begin() + index);
    positions.erase(positions.begin() + index);
    scales.erase(scales.begin() + index);
    measured = false;
    return true;
}

void KeyframeTrack::clear()
{
    orientations.clear();
    lengths.clear();
    types.clear();
    positions.clear();
    scales.clear();
    measured = false;
}

double writtenLength(const zv_Vector& v)
{
    return zv_Vector(writtenValue(v.x), writtenValue(v.y), writtenValue(v.z)).dist();
}

double KeyframeTrack::largestPosition() const
{
    measure();
    return positionBound;
}

double KeyframeTrack::largestScale() const
{
    measure();
    return scaleBound;
}

void KeyframeTrack::measure() const
{
    if (measured)
        return;
    // Both bounds restart at 0, so an empty track reports 0.
    positionBound = 0.0;
    scaleBound = 0.0;
    for (size_t k = 0; k < positions.size(); ++k) {
        positionBound = std::max(positionBound, writtenLength(positions[k]));
        for (double s : {scales[k].x, scales[k].y, scales[k].z}) {
            // The absolute value makes negative scales count by their magnitude.
            scaleBound = std::max(scaleBound, std::fabs(s));
        }
    }
    measured = true;
}

bool KeyframeTrack::locate(int frame, int* segment, int* offset) const
{
    const int count = getKeyCount();
    const int total = sumLengths(-1);
    // Frames past the last key have no pose, and a track whose lengths are all zero has none
    // either.
    if (count == 0 || frame > total || total == 0)
        return false;
    int previous = 0, sum = 0, k = 0;
    for (; k < count; ++k) {
        sum += lengths[k];
        // A frame exactly on a keyframe does not break here, so it lands in the next segment with
        // offset 0. Example: lengths 10, 5 and frame 10 give segment 1, offset 0.
        if (sum > frame)
            break;
        if (k + 1 < count)
            previous = sum;
    }
    // Only the final frame runs off the end. With lengths 10, 5, 20 and frame 35, it becomes
    // segment 2, offset 20, because previous stopped at 15.
    if (k == count)
        k = count - 1;
    *segment = k;
    *offset = frame - previous;
    return true;
}

int KeyframeTrack::evaluate(int frame, zv_Model* model) const
{
    int k = 0, offset = 0;
    if (!model || !locate(frame, &k, &offset))
        return 0;

    zv_Quaternion orientation;
    zv_Vector position, scale;
    // Segment 0 is entered only when lengths[0] exceeds the frame, so the division is by a
    // positive length. It starts from the model's current pose; orientation and position blend
    // linearly here, while scale follows the key's type.
    if (k == 0) {
        const double t = static_cast<double>(frame) / lengths[0];
        zv_Quaternion start;
        start.setAngle(model->getAngle());
        const zv_Vector startScale(model->getScale(0), model->getScale(1), model->getScale(2));
        orientation = interpolateOrientation(InterpolationLinear, t, start, orientations[0]);
        position = interpolateVector(InterpolationLinear, t, model->getPosition(), positions[0]);
        scale = interpolateVector(types[0], t, startScale, scales[0]);
    } else if (offset == 0) {
        orientation = orientations[k - 1];
        position = positions[k - 1];
        scale = scales[k - 1];
    } else {
        const double t = static_cast<double>(offset) / lengths[k];
        orientation = interpolateOrientation(types[k], t, orientations[k - 1], orientations[k]);
        position = interpolateVector(types[k], t, positions[k - 1], positions[k]);
        scale = interpolateVector(types[k], t, scales[k - 1], scales[k]);
    }

    // The pose is set as a forward vector (-Z turned by the orientation), an up vector (+Y
    // turned), a position and a scale kept away from zero.
    model->glVec(orientation * zv_Vector(0, 0, -1));
    model->glUpvec(orientation * zv_Vector(0, 1, 0));
    model->glMoveTo(position);
    model->setScale(usableScale(scale.x), usableScale(scale.y), usableScale(scale.z));
    // Visibility follows segment k's type, so a frame lying exactly on keyframe k - 1 already
    // takes the hidden state of the segment after it.
    return types[k] == InterpolationHide ? -1 : 1;
}

const std::vector<std::pair<int, int>>& KeyframeTrack::getKeyTimeline()
{
    // Rebuilt on every call, so a reference kept from an earlier call sees the new contents.
    timeline.clear();
    for (int k = 0; k < getKeyCount(); ++k)
        timeline.emplace_back(lengths[k], types[k]);
    return timeline;
}

const std::string& KeyframeTrack::formatKeyframeList()
{
    listLines.clear();
    if (orientations.empty() || types.empty())
        return listLines;
    for (int k = 0; k < getKeyCount(); ++k) {
        const zv_Vector& p = positions[k];
        const zv_Vector& s = scales[k];
        const char* format = "%d frm,%s, pos(%.2f, %.2f, %.2f), sc(%.2f, %.2f, %.2f)\n";
        const char* typeText = validType(types[k]) ? kListTexts[types[k]] : "";
        // Huge values print hundreds of digits: size the line first.
        const int size =
            std::snprintf(nullptr, 0, format, lengths[k], typeText, p.x, p.y, p.z, s.x, s.y, s.z);
        std::string line(size > 0 ? size : 0, '\0');
        std::snprintf(&line[0], line.size() + 1, format, lengths[k], typeText, p.x, p.y, p.z, s.x, s.y, s.z);
        listLines += line;
    }
    return listLines;
}
