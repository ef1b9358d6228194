// The far limit of a slot: whether every joint's and body's world matrix stays within
// kPlacementLimit whatever frame is shown, in the state the slot is in (linked or not).
//
// Every interpolation blends two neighbouring values with weights in [0, 1], and the first
// segment starts from wherever the joint stands, so over all frames a joint's place is no
// longer than the longest of its keyframes' places and its own, and its scale lies between
// the smallest and the largest of theirs. Turns change none of these bounds.
//
// Unlinked, every joint and body stands alone in the world, and frames pose the joints there
// (the keyframes' places and scales taken as world ones): each value on its own must lie within
// the limit. Linked, a world matrix is the parent's times the joint's own T(p) R S: its linear
// part is bounded by the product of the chain's largest scales (at least 1), its place by the
// parent's bound plus the parent's linear bound times |p|; a body hangs on its joint with the
// place the link gave it. Unlinking puts the joints back where the link found them, unscaled.
//
// A link moves no joint or body by more than kLinkKept of the slot's size, but the places it
// gives them under their parents depend on the pose it finds, so a link is judged on what it
// makes (linkHierarchy) rather than bounded ahead.
//
// Places enter the bounds as the files write them (writtenLength), so a state and the files
// written of it are judged alike; from a magnitude of 0.5 up the files keep every digit.

#include <algorithm>
#include <cmath>
#include <limits>

#include "character_slot.h"
#include "zv_matrix_admin.h"
#include "zv_model.h"

namespace {

// Rounding along a chain of products stays far below this fraction.
const double kRoundingMargin = 1.0 + 1e-9;

// How far a link may leave a joint or a body from where it stood, per coordinate, as a
// fraction of the slot's size (the largest coordinate of any joint or body place, at least
// 1): a micrometre on a figure a metre tall. Rounding stays far below it, unless a chain
// squashed nearly flat by scales that differ per axis magnifies it; then the corrections may
// still miss it, and the link is refused (a finer search could find a place for a few such
// rigs, about 2% of those refused at depths of 15 and more).
const double kLinkKept = 1e-6;

// Tries of a place under its parent at most, each composed, checked and corrected by its miss.
const int kLinkPasses = 16;

bool withinLimit(double v)
{
    // NaN fails too.
    return v * kRoundingMargin <= kPlacementLimit;
}

// What bounds one linked object's placements, before the chain.
struct HoldObject
{
    int parent = -1;
    // Longest own place (the current one and the keyframes').
    double place = 0.0;
    // Largest scale magnitude on an axis, at least 1.
    double scale = 1.0;
    // The body: its place on the joint and its scale.
    double bodyPlace = 0.0;
    double bodyScale = 1.0;
};

struct ChainBound
{
    bool done = false;
    double linear = 1.0; // largest stretch of the world matrix's linear part
    double place = 0.0;  // largest length of the world place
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
            ChainBound b;
            b.done = true;
            b.place = above.place + above.linear * o.place;
            b.linear = above.linear * o.scale;
            if (!withinLimit(b.place) || !withinLimit(b.linear) || !withinLimit(b.linear * o.bodyScale) ||
                !withinLimit(b.place + b.linear * o.bodyPlace))
                return false;
            bounds[*at] = b;
            above = b;
        }
    }
    return true;
}

} // namespace

// Where a joint or a body stands: its own place, turn and scale.
struct Stand
{
    zv_Vector position;
    // The model's own angle, which a root keeps through a link, and the turn it makes.
    zv_Angle angle = zv_Angle(0, 0, 0);
    zv_Quaternion turn = zv_Quaternion(1, 0, 0, 0);
    // The uniform scale's magnitude, which multiplies what a keyframe's scale sets on the axes.
    double uniform = 1.0;
    // The largest scale magnitude on an axis.
    double largest = 1.0;
    // The model's own scales, and their product on each axis, signs included.
    double signedUniform = 1.0;
    zv_Vector axes = zv_Vector(1, 1, 1);
    zv_Vector scale = zv_Vector(1, 1, 1);

    void setScale(double u, const zv_Vector& a)
    {
        signedUniform = u;
        axes = a;
        uniform = std::fabs(u);
        largest = uniform * std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
        scale = u * a;
    }
    static Stand of(const zv_Model* m)
    {
        Stand s;
        s.position = m->getPosition();
        s.angle = m->getAngle();
        s.turn.setAngle(s.angle);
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
    // Linked: where unlinking puts each joint.
    std::vector<zv_Vector> rest;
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
        body.angle = zv_Angle(0, 0, 0);
        body.turn = zv_Quaternion(1, 0, 0, 0);
        state.bodies.push_back(body);
    }
    return state;
}

namespace {

// The inverse of a world matrix's linear part, as three columns.
struct InverseLinear
{
    zv_Vector column[3] = {zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(0, 0, 1)};

    // Terms of zero weight are left out: a column overflowed to infinity gives no NaN there.
    zv_Vector apply(const zv_Vector& v) const
    {
        zv_Vector r(0, 0, 0);
        const double weights[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            if (weights[a] != 0.0)
                r += column[a] * weights[a];
        }
        return r;
    }
    // The inverse under a child given a turn of its own and a scale on its axes.
    InverseLinear under(const zv_Quaternion& turn, const zv_Vector& scale) const
    {
        const zv_Quaternion back = turn.getConj();
        InverseLinear r;
        for (int a = 0; a < 3; ++a) {
            const zv_Vector c = back * column[a];
            r.column[a] = zv_Vector(c.x / scale.x, c.y / scale.y, c.z / scale.z);
        }
        return r;
    }
};

bool isFinite(const zv_Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double largestOf(const zv_Vector& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The world place of a model at place under a parent's world matrix, as the models compose it:
// the last column of parent * getMatrix(), which only the model's place enters.
zv_Vector composedPlace(const zv_Matrix& parent, const zv_Vector& place)
{
    zv_Matrix local;
    local.makeTranslation(place);
    const zv_Matrix world = parent * local;
    return zv_Vector(world[0][3], world[1][3], world[2][3]);
}

} // namespace

std::vector<int> CharacterSlot::parentsFirst(const std::map<int, int>& table, int count,
                                             std::vector<int>* parents)
{
    const size_t n = static_cast<size_t>(std::max(count, 0));
    std::vector<int> parentOf(n, -1);
    std::vector<std::vector<int>> children(n);
    for (const auto& [child, parent] : table) {
        if (child > 0 && child < count && parent >= 0 && parent < count && child != parent) {
            parentOf[static_cast<size_t>(child)] = parent;
            children[static_cast<size_t>(parent)].push_back(child);
        }
    }
    std::vector<int> order;
    for (size_t i = 0; i < n; ++i) {
        if (parentOf[i] < 0)
            order.push_back(static_cast<int>(i));
    }
    for (size_t k = 0; k < order.size(); ++k) {
        for (int c : children[static_cast<size_t>(order[k])])
            order.push_back(c);
    }
    if (parents)
        parents->swap(parentOf);
    return order;
}

CharacterSlot::LinkPlan CharacterSlot::planFrom(const HoldState& unlinked,
                                                const std::map<int, int>& table) const
{
    const size_t n = unlinked.joints.size();
    LinkPlan plan;
    plan.jointPlaces.resize(n);
    plan.jointTurns.resize(n);
    plan.bodyPlaces.resize(n);
    plan.bodyTurns.resize(n);
    // Parents before children: each child's place is taken under its parent as linked.
    plan.order = parentsFirst(table, static_cast<int>(n), &plan.parents);
    const std::vector<int>& parentOf = plan.parents;
    // A cycle leaves objects out of the order.
    if (plan.order.size() != n) {
        plan.finite = false;
        return plan;
    }
    // The size of the slot, against which what a link keeps is measured.
    double size = 1.0;
    for (size_t i = 0; i < n; ++i) {
        size = std::max({size, std::fabs(unlinked.joints[i].position.x),
                         std::fabs(unlinked.joints[i].position.y), std::fabs(unlinked.joints[i].position.z),
                         std::fabs(unlinked.bodies[i].position.x), std::fabs(unlinked.bodies[i].position.y),
                         std::fabs(unlinked.bodies[i].position.z)});
    }
    std::vector<InverseLinear> inverses(n);
    // The world matrices the models will compose, linked as planned.
    std::vector<zv_Matrix> worlds(n);
    // The own place under a parent's world matrix whose world place is target, checked against
    // what the parent's matrix composes of it. The inverse's answer is corrected by the miss
    // the composed place shows, a few times, and the best kept: under a chain squashed nearly
    // flat the inverse itself is inexact, and the rounding it magnifies may leave the best
    // place found further off than kLinkKept.
    auto placeUnder = [&](const zv_Matrix& parent, const InverseLinear& inverse, const zv_Vector& from,
                          const zv_Vector& target) {
        const double kept = kLinkKept * size;
        zv_Vector place = inverse.apply(target - from);
        zv_Vector best = place;
        double bestMiss = std::numeric_limits<double>::infinity();
        for (int pass = 0; pass < kLinkPasses; ++pass) {
            const zv_Vector miss = target - composedPlace(parent, place);
            const double off = largestOf(miss);
            if (off < bestMiss) {
                best = place;
                bestMiss = off;
            } else if (bestMiss <= kept) {
                break;
            }
            if (off == 0.0)
                break;
            place += inverse.apply(miss);
        }
        if (!isFinite(best) || !(bestMiss <= kept))
            plan.finite = false;
        return best;
    };
    // What a model placed so adds to its parent's world matrix, composed as the models do.
    auto localMatrix = [](const zv_Vector& place, const zv_Angle& angle, const Stand& stand) {
        zv_MatrixAdmin m;
        m.glAngle(angle);
        m.glMoveTo(place);
        m.setScale(stand.axes.x, stand.axes.y, stand.axes.z);
        m.setScale(stand.signedUniform);
        return m.getMatrix();
    };
    for (int j : plan.order) {
        if (!plan.finite)
            break;
        const size_t at = static_cast<size_t>(j);
        const Stand& joint = unlinked.joints[at];
        const int p = parentOf[at];
        if (p < 0) {
            // A root keeps its own angle, place and scale.
            plan.jointPlaces[at] = joint.position;
            plan.jointTurns[at] = joint.turn;
            inverses[at] = InverseLinear().under(joint.turn, joint.scale);
            worlds[at] = localMatrix(joint.position, joint.angle, joint);
        } else {
            const size_t up = static_cast<size_t>(p);
            const Stand& parent = unlinked.joints[up];
            plan.jointPlaces[at] = placeUnder(worlds[up], inverses[up], parent.position, joint.position);
            if (!plan.finite)
                break;
            plan.jointTurns[at] = parent.turn.getConj() * joint.turn;
            inverses[at] = inverses[up].under(plan.jointTurns[at], joint.scale);
            worlds[at] =
                worlds[up] * localMatrix(plan.jointPlaces[at], plan.jointTurns[at].getAngle(), joint);
        }
        const Stand& body = unlinked.bodies[at];
        plan.bodyPlaces[at] = placeUnder(worlds[at], inverses[at], joint.position, body.position);
        plan.bodyTurns[at] = joint.turn.getConj() * body.turn;
    }
    return plan;
}

CharacterSlot::HoldState CharacterSlot::linkedState(const HoldState& unlinked,
                                                    const std::map<int, int>& table,
                                                    const LinkPlan& plan) const
{
    HoldState state = unlinked;
    state.linked = true;
    for (size_t i = 0; i < state.joints.size(); ++i) {
        state.joints[i].position = plan.jointPlaces[i];
        state.bodies[i].position = plan.bodyPlaces[i];
    }
    state.rest.assign(state.joints.size(), zv_Vector(0, 0, 0));
    for (const auto& entry : table) {
        if (entry.first > 0 && entry.first < static_cast<int>(state.joints.size()))
            state.rest[static_cast<size_t>(entry.first)] =
                unlinked.joints[static_cast<size_t>(entry.first)].position;
    }
    return state;
}

bool CharacterSlot::linkHolds(const HoldState& unlinked, const std::map<int, int>& table,
                              const LinkPlan& plan) const
{
    return plan.finite && holds(linkedState(unlinked, table, plan), table, tracks);
}

bool CharacterSlot::planLink(LinkPlan& plan) const
{
    const HoldState unlinked = standingState();
    plan = planFrom(unlinked, parentTable);
    return linkHolds(unlinked, parentTable, plan);
}

bool CharacterSlot::holds(const HoldState& state, const std::map<int, int>& table,
                          const std::vector<KeyframeTrack>& motion) const
{
    const size_t n = static_cast<size_t>(objectCount);
    if (state.joints.size() != n || state.bodies.size() != n || motion.size() != n)
        return false;
    std::vector<HoldObject> objects(state.linked ? n : 0);
    for (size_t c = 0; c < n; ++c) {
        const Stand& joint = state.joints[c];
        const Stand& body = state.bodies[c];
        const KeyframeTrack& track = motion[c];
        const double keyPlace = track.largestPosition();
        const double scale = std::max(joint.largest, joint.uniform * track.largestScale());
        // The keyframes pose an unlinked joint in the world; unlinking puts it at its rest.
        if (!withinLimit(keyPlace) || !withinLimit(scale) || !withinLimit(body.largest))
            return false;
        if (!state.linked) {
            if (!withinLimit(writtenLength(joint.position)) || !withinLimit(writtenLength(body.position)))
                return false;
            continue;
        }
        if (!withinLimit(writtenLength(state.rest[c])))
            return false;
        HoldObject& o = objects[c];
        const auto entry = table.find(static_cast<int>(c));
        if (entry != table.end()) {
            if (entry->second < 0 || entry->second >= objectCount)
                return false;
            o.parent = entry->second;
        }
        o.place = std::max(writtenLength(joint.position), keyPlace);
        o.scale = std::max(1.0, scale);
        o.bodyPlace = writtenLength(body.position);
        o.bodyScale = body.largest;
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
