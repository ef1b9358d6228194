// The far limit of a slot: whether every joint's and body's world matrix stays within
// kPlacementLimit whatever frame is shown, linked or not.
//
// Every interpolation blends two neighbouring values with weights in [0, 1], and the first
// segment starts from wherever the joint stands, so over all frames a joint's place is no
// longer than the longest of its keyframes' places and its own, and its scale lies between
// the smallest and the largest of theirs (a scale nearer zero poses as kSmallestScale). A
// world matrix is the parent's times the joint's own T(p) R S: its linear part is bounded by
// the product of the chain's largest scales, its place by the parent's bound plus the
// parent's linear bound times |p|. A body hangs on its joint with the placement the link gave
// it. Turns change none of these bounds.
//
// Unlinked, the joints stand alone in the world, and frames pose them there (the keyframes'
// places and scales taken as world ones). The link keeps each joint's world place: its own
// place becomes its offset from the parent divided by the parent's scale there, at most the
// two places' lengths over the chain's smallest scales, and a body's place on its joint the
// same. Unlinking takes the joints back, unturned and unscaled, to where the link found them
// (the root and the bodies to the origin). So the bound of every object covers the slot as it
// stands, every frame of it, and every link, unlink and link again with frames in between.

#include <algorithm>
#include <cmath>
#include <limits>

#include "character_slot.h"
#include "zv_model.h"

namespace {

// Rounding along a chain of products stays far below this fraction.
const double kRoundingMargin = 1.0 + 1e-9;

bool withinLimit(double v)
{
    // NaN fails too.
    return v * kRoundingMargin <= kPlacementLimit;
}

// A length divided by a chain's smallest scale, which a deep chain of tiny scales takes to zero.
double over(double length, double smallest)
{
    if (smallest > 0.0)
        return length / smallest;
    return length > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// What bounds one object's placements, before the chain.
struct HoldObject
{
    int parent = -1;
    // Longest own place linked (the current one and the keyframes'), and longest world place
    // unlinked (where it stands or unlinking puts it, and the keyframes').
    double linked = 0.0;
    double unlinked = 0.0;
    // Largest scale magnitude on an axis, linked or unlinked; smallest unlinked, at most 1.
    double scale = 1.0;
    double smallest = 1.0;
    // The body: its place on the joint while linked, its world place unlinked, its own scale.
    double bodyLinked = 0.0;
    double bodyUnlinked = 0.0;
    double bodyScale = 1.0;
};

struct ChainBound
{
    bool done = false;
    double linear = 1.0;   // largest stretch of the world matrix's linear part
    double place = 0.0;    // largest length of the world place
    double smallest = 1.0; // smallest stretch of an unlinked chain, at most 1
};

// Walks every chain from its root; false when a bound leaves the limit or a chain has a cycle.
bool chainsWithinLimit(const std::vector<HoldObject>& objects)
{
    const size_t n = objects.size();
    std::vector<ChainBound> bounds(n);
    std::vector<size_t> path;
    for (size_t i = 0; i < n; ++i) {
        path.clear();
        int j = static_cast<int>(i);
        while (j >= 0 && !bounds[static_cast<size_t>(j)].done) {
            path.push_back(static_cast<size_t>(j));
            if (path.size() > n)
                return false;
            j = objects[static_cast<size_t>(j)].parent;
        }
        ChainBound above = j >= 0 ? bounds[static_cast<size_t>(j)] : ChainBound();
        for (auto at = path.rbegin(); at != path.rend(); ++at) {
            const HoldObject& o = objects[*at];
            // Linked from any unlinked pose: the offset from the parent over its chain's scale.
            const double parentUnlinked =
                o.parent >= 0 ? objects[static_cast<size_t>(o.parent)].unlinked : 0.0;
            const double own = std::max(o.linked, over(o.unlinked + parentUnlinked, above.smallest));
            ChainBound b;
            b.done = true;
            b.place = above.place + above.linear * own;
            b.linear = above.linear * o.scale;
            b.smallest = above.smallest * o.smallest;
            const double bodyOwn = std::max(o.bodyLinked, over(o.bodyUnlinked + o.unlinked, b.smallest));
            if (!withinLimit(b.place) || !withinLimit(b.linear) || !withinLimit(b.linear * o.bodyScale) ||
                !withinLimit(b.place + b.linear * bodyOwn))
                return false;
            bounds[*at] = b;
            above = b;
        }
    }
    return true;
}

} // namespace

// Where a joint or a body stands: its own place and its scale magnitudes on the axes.
struct Stand
{
    zv_Vector position;
    double largest = 1.0;
    double smallest = 1.0;
    // The uniform scale, which multiplies what a keyframe's scale sets on the axes.
    double uniform = 1.0;
    // A negative axis, which frames may blend through zero.
    bool negative = false;

    void setScale(double u, const zv_Vector& axes)
    {
        uniform = std::fabs(u);
        largest = uniform * std::max({std::fabs(axes.x), std::fabs(axes.y), std::fabs(axes.z)});
        smallest = uniform * std::min({std::fabs(axes.x), std::fabs(axes.y), std::fabs(axes.z)});
        negative = axes.x < 0.0 || axes.y < 0.0 || axes.z < 0.0;
    }
    static Stand of(const zv_Model* m)
    {
        Stand s;
        s.position = m->getPosition();
        s.setScale(m->getScale(), zv_Vector(m->getScale(0), m->getScale(1), m->getScale(2)));
        return s;
    }
};

struct CharacterSlot::HoldState
{
    bool linked = false;
    // Per object; places are local while linked, world places while not.
    std::vector<Stand> joints;
    std::vector<Stand> bodies;
    // Linked: where unlinking puts each joint (its world place at the link, the root at the origin).
    std::vector<zv_Vector> rest;
    // Objects whose tracks are to gain a keyframe of the joint's current pose.
    std::vector<bool> keyed;
};

CharacterSlot::HoldState CharacterSlot::standingState() const
{
    HoldState state;
    state.linked = linked;
    for (int i = 0; i < objectCount; ++i) {
        state.joints.push_back(Stand::of(jointModels[static_cast<size_t>(i)]));
        state.bodies.push_back(Stand::of(bodyModels[static_cast<size_t>(i)]));
    }
    state.rest.assign(static_cast<size_t>(objectCount), zv_Vector(0, 0, 0));
    size_t k = 0;
    for (const auto& entry : parentTable) {
        if (k >= restPositions.size())
            break;
        if (entry.first >= 0 && entry.first < objectCount)
            state.rest[static_cast<size_t>(entry.first)] = restPositions[k];
        ++k;
    }
    state.keyed.assign(static_cast<size_t>(objectCount), false);
    return state;
}

CharacterSlot::HoldState CharacterSlot::setupState(const std::vector<zv_Vector>& places) const
{
    HoldState state;
    for (int i = 0; i < objectCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        Stand joint;
        joint.position = at < places.size() ? places[at] : zv_Vector(0, 0, 0);
        joint.setScale(jointModels[at]->getScale(), zv_Vector(1, 1, 1));
        state.joints.push_back(joint);
        Stand body = Stand::of(bodyModels[at]);
        body.position = zv_Vector(0, 0, 0);
        state.bodies.push_back(body);
    }
    state.keyed.assign(static_cast<size_t>(objectCount), false);
    return state;
}

bool CharacterSlot::holds(const HoldState& state, const std::map<int, int>& table,
                          const std::vector<KeyframeTrack>& motion) const
{
    const size_t n = static_cast<size_t>(objectCount);
    if (state.joints.size() != n || state.bodies.size() != n || motion.size() != n)
        return false;
    std::vector<HoldObject> objects(n);
    for (size_t c = 0; c < n; ++c) {
        HoldObject& o = objects[c];
        const auto entry = table.find(static_cast<int>(c));
        if (entry != table.end()) {
            if (entry->second < 0 || entry->second >= objectCount)
                return false;
            o.parent = entry->second;
        }
        const Stand& joint = state.joints[c];
        const Stand& body = state.bodies[c];
        const KeyframeTrack& track = motion[c];
        double keyPlace = track.largestPosition();
        double keyLargest = joint.uniform * track.largestScale();
        double keySmallest = joint.uniform * track.smallestScale();
        if (state.keyed[c]) {
            keyPlace = std::max(keyPlace, joint.position.dist());
            keyLargest = std::max(keyLargest, joint.largest);
            keySmallest = std::min(keySmallest,
                                   joint.negative ? joint.uniform * kSmallestScale
                                                  : std::max(joint.smallest, joint.uniform * kSmallestScale));
        }
        o.scale = std::max({1.0, keyLargest, joint.largest});
        o.smallest = std::min(1.0, keySmallest);
        o.bodyScale = body.largest;
        if (state.linked) {
            o.linked = std::max(joint.position.dist(), keyPlace);
            o.unlinked = std::max(state.rest[c].dist(), keyPlace);
            o.bodyLinked = body.position.dist();
        } else {
            o.unlinked = std::max(joint.position.dist(), keyPlace);
            o.linked = keyPlace;
            o.smallest =
                std::min(o.smallest, joint.negative ? joint.uniform * kSmallestScale : joint.smallest);
            o.bodyUnlinked = body.position.dist();
        }
    }
    return chainsWithinLimit(objects);
}

bool CharacterSlot::canHold() const
{
    return holds(standingState(), parentTable, tracks);
}

bool CharacterSlot::canHoldMotion(const std::vector<KeyframeTrack>& motion) const
{
    return holds(standingState(), parentTable, motion);
}

bool CharacterSlot::canHoldSetup(const std::map<int, int>& table, const std::vector<zv_Vector>& places) const
{
    return holds(setupState(places), table, tracks);
}

bool CharacterSlot::canHoldJoints(const std::vector<JointPlacement>& placements) const
{
    HoldState state = standingState();
    for (const JointPlacement& placement : placements) {
        if (placement.object < 0 || placement.object >= objectCount)
            continue;
        Stand& joint = state.joints[static_cast<size_t>(placement.object)];
        joint.position = placement.position;
        joint.setScale(jointModels[static_cast<size_t>(placement.object)]->getScale(), placement.scale);
    }
    return holds(state, parentTable, tracks);
}

bool CharacterSlot::canHoldJointAt(int object, const zv_Vector& position, const zv_Vector& scale) const
{
    return canHoldJoints({{object, position, scale}});
}

bool CharacterSlot::canHoldKeys(const std::vector<int>& objects) const
{
    HoldState state = standingState();
    for (int object : objects) {
        if (object >= 0 && object < objectCount)
            state.keyed[static_cast<size_t>(object)] = true;
    }
    return holds(state, parentTable, tracks);
}

bool CharacterSlot::canHoldParent(int child, int parent) const
{
    std::map<int, int> table = parentTable;
    table[child] = parent;
    return holds(standingState(), table, tracks);
}
