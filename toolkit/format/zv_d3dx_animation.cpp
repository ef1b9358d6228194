/*
 * Builds and evaluates the skeletal animation of a DirectX text mesh. While a file is read, the
 * reader passes SkinWeights and AnimationKey bodies in here; afterwards makeFrames turns each
 * Frame template of the node tree into a frame, linked by name to the first skin and the first
 * track of that name, and makeWeights turns the skins into one weight list per built vertex. At
 * run time setAnimationTime poses the frames in list order. Each frame reads its parent's combined
 * matrix through a pointer, so a parent must be posed before its children. getVertexPosition then
 * blends the skinning matrices of a vertex's weights. A BVH motion can replace the file's tracks;
 * those tracks read their keys from the motion's shared frames on demand.
 */
#include "zv_d3dx_animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "zv_bvh_motion.h"
#include "zv_d3dx_parser.h"
#include "zv_d3dx_shape_parser.h"
#include "zv_d3dx_words.h"
#include "zv_tree.h"

namespace {

// Words end at a semicolon or a comma.
const char* const kSeparators = ";,";
// Tolerance for comparing key times, and the smallest weight makeWeights keeps.
const double kEps = 1e-8;

bool nextWord(zv_D3DXWords& words, zv_D3DXWord* word)
{
    return words.getWord(kSeparators, word);
}

bool integerWord(zv_D3DXWords& words, zv_D3DXWord* word)
{
    return nextWord(words, word) && word->isInteger();
}

// Rejects words that are not numeric and values that are infinite or NaN; *value may already be
// written when false is returned.
bool numberWord(zv_D3DXWords& words, double* value)
{
    zv_D3DXWord word;
    if (!nextWord(words, &word) || !word.isNumeric())
        return false;
    *value = word.toDouble();
    return std::isfinite(*value);
}

// Sixteen numbers; the k-th goes to row k mod 4, column k div 4.
bool readMatrix(zv_D3DXWords& words, zv_Matrix* m)
{
    for (int k = 0; k < 16; ++k) {
        double v;
        if (!numberWord(words, &v))
            return false;
        // So the fifth number (k = 4) starts the second column, at row 0.
        m->set(k % 4, k / 4, v);
    }
    return true;
}

zv_D3DXNodeData* recordOf(const zv_TreeData* node)
{
    // Takes the tree node's attached object as the reader's record; a null node gives null.
    return node ? static_cast<zv_D3DXNodeData*>(node->getObject()) : nullptr;
}

// Lists taken from file counts grow with the data read, so a count larger than the file
// reserves nothing it cannot fill.
size_t reserveFor(int n)
{
    // For example, n = -3 reserves 0 and n = 100000 reserves 4096; only the reservation is capped,
    // and the loops still read all n words.
    return static_cast<size_t>(std::min(std::max(n, 0), 4096));
}

} // namespace

// --- frames ---

void zv_D3DXFrame::update()
{
    // Without a skin the offset is the identity, so skinning equals combined.
    if (skin)
        offset = skin->offsetMatrix;
    else
        offset.init();
    // parentCombined points into the parent frame's combined matrix, so it is only current if the
    // parent was updated first.
    combined = parentCombined ? zv_Matrix(*parentCombined * local) : local;
    skinning = combined * offset;
}

void zv_D3DXFrame::setTime(double t)
{
    if (!track)
        return;
    const double start = track->getStartTime();
    // A negative start time, including the -1 getStartTime gives for empty or mismatched channels,
    // or a time before the start falls back to the rest pose.
    if (start < -kEps || t < start - kEps) {
        update();
        return;
    }
    track->interpolate(t);
    // The track's matrix takes the place of the local matrix.
    combined = parentCombined ? zv_Matrix(*parentCombined * track->matrix) : track->matrix;
    skinning = combined * offset;
}

// --- skin weights ---

void zv_D3DXSkinWeights::resize(int n)
{
    if (n <= 0)
        return;
    // Growing fills indices with 0 and weights with 0.0; a smaller n truncates both lists.
    vertexIndices.resize(static_cast<size_t>(n), 0);
    weights.resize(static_cast<size_t>(n), 0.0);
}

int zv_D3DXSkinWeights::getIndex(int i) const
{
    if (i < 0 || i >= getCount())
        return -1;
    return vertexIndices[static_cast<size_t>(i)];
}

double zv_D3DXSkinWeights::getWeight(int i) const
{
    // weights can be shorter than vertexIndices, for example after readSkinWeights stopped
    // partway, so its size is checked as well.
    if (i < 0 || i >= getCount() || static_cast<size_t>(i) >= weights.size())
        return -1;
    return weights[static_cast<size_t>(i)];
}

// --- tracks ---

namespace {

// The key before t among count keys whose times timeAt gives, and the fraction towards the
// next one. The search is std::upper_bound's, so keys whose times do not ascend end where a
// search of the list itself would.
template <class TimeAt> void findKeyIn(double t, int count, TimeAt timeAt, int* index, double* fraction)
{
    *fraction = 0.0;
    if (count <= 0) {
        *index = -1;
        return;
    }
    const int last = count - 1;
    // At or just before the first time, the first key is held with fraction 0.
    if (t < timeAt(0) + kEps) {
        *index = 0;
        return;
    }
    // At or past the last time, the last key is held.
    if (t > timeAt(last) - kEps) {
        *index = last;
        return;
    }
    // The first time above t, from key 1 on.
    int first = 1, length = count - 1;
    // Binary search over keys 1 .. count - 1. Example: times {0, 10, 20} and t = 15 give first =
    // 2, so index 1 and fraction (15 - 10) / 10 = 0.5.
    while (length > 0) {
        const int half = length >> 1;
        if (t < timeAt(first + half)) {
            length = half;
        } else {
            first += half + 1;
            length -= half + 1;
        }
    }
    // Only reachable when no later key lies above t, which ascending times rule out.
    if (first == count) {
        *index = last;
        return;
    }
    *index = first - 1;
    const double before = timeAt(first - 1);
    // A zero or negative span gives fraction 0, so the earlier key is used unblended.
    const double span = timeAt(first) - before;
    *fraction = span > 0 ? (t - before) / span : 0.0;
}

} // namespace

void zv_D3DXTrack::findKey(double t, const std::vector<double>& times, int* index, double* fraction)
{
    findKeyIn(
        t, static_cast<int>(times.size()), [&times](int k) { return times[static_cast<size_t>(k)]; }, index,
        fraction);
}

// The key lists are emptied, so every accessor below takes its keys from bvhFrames.
void zv_D3DXTrack::setBVHKeys(std::shared_ptr<const zv_BVHFrames> frames, int joint, uint32_t step)
{
    rotationTimes.clear();
    scaleTimes.clear();
    positionTimes.clear();
    rotationKeys.clear();
    scaleKeys.clear();
    positionKeys.clear();
    bvhFrames = std::move(frames);
    bvhJoint = joint;
    bvhStep = step;
}

int zv_D3DXTrack::getKeyCount(int channel) const
{
    // In BVH mode every channel has one key per motion frame.
    if (bvhFrames)
        return bvhFrames->getFrameCount();
    const std::vector<double>& times = channel == Rotation ? rotationTimes
                                       : channel == Scale  ? scaleTimes
                                                           : positionTimes;
    return static_cast<int>(times.size());
}

double zv_D3DXTrack::getKeyTime(int channel, int k) const
{
    if (k < 0 || k >= getKeyCount(channel))
        return -1.0;
    // Example: step 33 puts key 0 at 33 and key 2 at 99, so no key sits at time 0.
    if (bvhFrames) {
        // The 32-bit product taken as unsigned, as the key times always were.
        return static_cast<double>(static_cast<uint32_t>(static_cast<uint32_t>(k + 1) * bvhStep));
    }
    const std::vector<double>& times = channel == Rotation ? rotationTimes
                                       : channel == Scale  ? scaleTimes
                                                           : positionTimes;
    return times[static_cast<size_t>(k)];
}

void zv_D3DXTrack::findChannelKey(double t, int channel, int* index, double* fraction) const
{
    // getKeyCount counts the times; the clamp below keeps the search within the key values too.
    int count = getKeyCount(channel);
    // Keys read from a file count as far as both lists go.
    if (!bvhFrames) {
        const size_t keys = channel == Rotation ? rotationKeys.size()
                            : channel == Scale  ? scaleKeys.size()
                                                : positionKeys.size();
        if (static_cast<size_t>(count) > keys)
            count = static_cast<int>(keys);
    }
    findKeyIn(
        t, count, [this, channel](int k) { return getKeyTime(channel, k); }, index, fraction);
}

zv_Quaternion zv_D3DXTrack::getRotationKey(int k) const
{
    // k is not checked here; callers pass an index that findChannelKey returned.
    if (!bvhFrames)
        return rotationKeys[static_cast<size_t>(k)];
    zv_Quaternion q;
    q.setAngle(bvhFrames->getAngle(bvhJoint, k));
    return q;
}

zv_Vector zv_D3DXTrack::getVectorKey(int channel, int k) const
{
    if (!bvhFrames)
        return (channel == Scale ? scaleKeys : positionKeys)[static_cast<size_t>(k)];
    // BVH tracks never scale: every scale key is (1, 1, 1).
    return channel == Scale ? zv_Vector(1, 1, 1) : bvhFrames->getPosition(bvhJoint, k);
}

void zv_D3DXTrack::interpolate(double t)
{
    int i;
    double f;
    zv_Matrix r, s, p;
    findChannelKey(t, Rotation, &i, &f);
    if (i >= 0) {
        // On the last key there is no next key to slerp towards.
        const bool lastKey = i >= getKeyCount(Rotation) - 1;
        zv_Quaternion q =
            lastKey ? getRotationKey(i) : zv_QuaternionSlerp(getRotationKey(i), getRotationKey(i + 1), f);
        r.makeAngleRotation(q.getAngle());
    }
    // Between two keys the vector is mixed; on the last key it is the key itself.
    auto mixed = [this, &i, &f](int channel) {
        if (i >= getKeyCount(channel) - 1)
            return getVectorKey(channel, i);
        // Example: f = 0.25 between (0, 0, 0) and (4, 0, 0) gives (1, 0, 0).
        return getVectorKey(channel, i) * (1.0 - f) + getVectorKey(channel, i + 1) * f;
    };
    findChannelKey(t, Scale, &i, &f);
    if (i >= 0)
        s.makeScaling(mixed(Scale));
    findChannelKey(t, Position, &i, &f);
    if (i >= 0)
        p.makeTranslation(mixed(Position));
    matrix = (p * r) * s;
}

double zv_D3DXTrack::getStartTime() const
{
    // An empty channel reports -1 here, so a single empty channel makes the times differ, and all
    // three empty gives -1.
    const double r = getKeyTime(Rotation, 0);
    const double c = getKeyTime(Scale, 0);
    const double p = getKeyTime(Position, 0);
    if (c + kEps < r || r < c - kEps || p + kEps < r || r < p - kEps)
        return -1.0;
    return r;
}

// --- animation ---

zv_D3DXAnimation::zv_D3DXAnimation() : nodeTree(nullptr) {}

zv_D3DXAnimation::~zv_D3DXAnimation()
{
    // Frees the owned frames, skins and tracks.
    clear();
}

void zv_D3DXAnimation::clear()
{
    // Only the owned objects are deleted; the node tree is just forgotten.
    for (zv_D3DXSkinWeights* s : skins)
        delete s;
    for (zv_D3DXFrame* f : frames)
        delete f;
    for (zv_D3DXTrack* t : tracks)
        delete t;
    skins.clear();
    frames.clear();
    tracks.clear();
    vertexWeights.clear();
    nodeTree = nullptr;
}

zv_D3DXFrame* zv_D3DXAnimation::getFrame(int i) const
{
    return i >= 0 && i < getFrameSize() ? frames[static_cast<size_t>(i)] : nullptr;
}

zv_D3DXFrame* zv_D3DXAnimation::findFrame(const std::string& name) const
{
    // Linear search; the first frame with the name wins when names repeat.
    for (zv_D3DXFrame* f : frames) {
        if (f->name == name)
            return f;
    }
    return nullptr;
}

zv_D3DXTrack* zv_D3DXAnimation::getTrack(int i) const
{
    return i >= 0 && i < getTrackSize() ? tracks[static_cast<size_t>(i)] : nullptr;
}

zv_D3DXSkinWeights* zv_D3DXAnimation::getSkin(int i) const
{
    return i >= 0 && i < getSkinSize() ? skins[static_cast<size_t>(i)] : nullptr;
}

const std::vector<zv_D3DXWeight>* zv_D3DXAnimation::getWeights(int vertex) const
{
    if (vertex < 0 || vertex >= getWeightListSize())
        return nullptr;
    return &vertexWeights[static_cast<size_t>(vertex)];
}

void zv_D3DXAnimation::setAnimationTime(double t)
{
    // Children read their parent's fresh combined matrix, which relies on parents preceding
    // children in the list.
    for (zv_D3DXFrame* f : frames)
        f->setTime(t);
}

zv_FVector zv_D3DXAnimation::getVertexPosition(int vertex, const zv_FVector& restPosition)
{
    const std::vector<zv_D3DXWeight>* list = getWeights(vertex);
    if (!list || list->empty())
        return restPosition;
    // A point, with w = 1, so translations apply.
    const zv_HVector rest(zv_Vector(restPosition), 1.0);
    zv_Vector sum(0, 0, 0);
    for (const zv_D3DXWeight& w : *list) {
        zv_HVector p = w.frame->skinning * rest;
        // The weights are summed as given, without rescaling them to a total of one.
        sum += zv_Vector(p.x, p.y, p.z) * w.weight;
    }
    return zv_FVector(sum);
}

bool zv_D3DXAnimation::readSkinWeights(FILE* fp)
{
    // The skin is stored before parsing, so it stays owned when the read fails; a failed read
    // leaves a partial skin in the list.
    zv_D3DXSkinWeights* skin = new zv_D3DXSkinWeights();
    skins.push_back(skin);
    zv_D3DXWords words(fp);
    zv_D3DXWord word;
    if (!nextWord(words, &word))
        return false;
    std::string name = word.str();
    // Quotes are stripped, so a quoted name matches the frame name.
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    skin->name = name;
    if (!integerWord(words, &word))
        return false;
    // A negative count reads no indices or weights, only the offset matrix.
    const int n = word.toInt();
    skin->vertexIndices.reserve(reserveFor(n));
    for (int i = 0; i < n; ++i) {
        if (!integerWord(words, &word))
            return false;
        skin->vertexIndices.push_back(word.toInt());
    }
    skin->weights.reserve(skin->vertexIndices.size());
    for (int i = 0; i < n; ++i) {
        double w;
        if (!numberWord(words, &w))
            return false;
        skin->weights.push_back(w);
    }
    return readMatrix(words, &skin->offsetMatrix);
}

void zv_D3DXAnimation::addTrack()
{
    // Later AnimationKey bodies and track names go to this newest track.
    tracks.push_back(new zv_D3DXTrack());
}

void zv_D3DXAnimation::setTrackName(const std::string& line)
{
    // Braces are removed and the rest trimmed: "{ Bip01 }" becomes "Bip01".
    std::string name = line;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '{' || c == '}'; }),
               name.end());
    trimSpace(&name);
    // An empty name or the absence of any track leaves everything unchanged.
    if (name.empty() || tracks.empty())
        return;
    tracks.back()->name = name;
}

bool zv_D3DXAnimation::readAnimationKey(FILE* fp)
{
    // A key block before the first Animation has no track to go to.
    if (tracks.empty())
        return false;
    zv_D3DXTrack* track = tracks.back();
    zv_D3DXWords words(fp);
    zv_D3DXWord word;
    if (!integerWord(words, &word))
        return false;
    const int type = word.toInt();
    // 0 is rotation, 1 is scale, 2 is position; any other type fails the read.
    if (type < 0 || type > 2)
        return false;
    if (!integerWord(words, &word))
        return false;
    const int n = word.toInt();
    const int valueCount = type == 0 ? 4 : 3;
    std::vector<double>& times = type == 0   ? track->rotationTimes
                                 : type == 1 ? track->scaleTimes
                                             : track->positionTimes;
    // A negative count leaves the channel as it was.
    if (n < 0)
        return true;
    // A second block for the same channel replaces the keys of the first.
    times.clear();
    times.reserve(reserveFor(n));
    if (type == 0)
        track->rotationKeys.clear();
    else
        (type == 1 ? track->scaleKeys : track->positionKeys).clear();
    for (int k = 0; k < n; ++k) {
        if (!integerWord(words, &word))
            return false;
        // Key times must be integer words.
        const double time = word.toDouble();
        // Each key declares its value count, which must be 4 for rotation and 3 otherwise.
        if (!integerWord(words, &word) || word.toInt() != valueCount)
            return false;
        double v[4];
        for (int i = 0; i < valueCount; ++i) {
            if (!numberWord(words, &v[i]))
                return false;
        }
        times.push_back(time);
        if (type == 0)
            track->rotationKeys.push_back(zv_Quaternion(-v[0], v[1], v[2], v[3]));
        else
            (type == 1 ? track->scaleKeys : track->positionKeys).push_back(zv_Vector(v[0], v[1], v[2]));
    }
    return true;
}

void zv_D3DXAnimation::makeFrame(zv_TreeData* node)
{
    // The record must be non-null; makeFrames checks this before calling.
    zv_D3DXNodeData* record = recordOf(node);
    zv_D3DXFrame* frame = new zv_D3DXFrame();
    frames.push_back(frame);
    frame->name = record->name;
    record->frame = frame;
    frame->local = record->matrix;
    zv_D3DXNodeData* parent = recordOf(node->getParent());
    // The parent only has a frame if it was made earlier in the walk; otherwise this frame is
    // posed as a top frame.
    if (parent && parent->frame)
        frame->parentCombined = &parent->frame->combined;
}

void zv_D3DXAnimation::makeFrames()
{
    if (!nodeTree)
        return;
    // The first skin and the first track of each name, so that a frame finds its own
    // without a search through every skin and track.
    std::unordered_map<std::string, zv_D3DXSkinWeights*> skinOf;
    std::unordered_map<std::string, zv_D3DXTrack*> trackOf;
    for (zv_D3DXSkinWeights* s : skins)
        skinOf.emplace(s->name, s);
    for (zv_D3DXTrack* t : tracks)
        trackOf.emplace(t->name, t);
    for (zv_TreeData* node = nodeTree->getNextNode(nullptr); node; node = nodeTree->getNextNode(node)) {
        zv_D3DXNodeData* record = recordOf(node);
        // The type is compared case-sensitively here, unlike the reader's lowered comparisons.
        if (!record || record->type != "Frame")
            continue;
        makeFrame(node);
        zv_D3DXFrame* frame = frames.back();
        const auto skin = skinOf.find(frame->name);
        if (skin != skinOf.end())
            frame->skin = skin->second;
        const auto track = trackOf.find(frame->name);
        if (track != trackOf.end())
            frame->track = track->second;
        // Called after the skin is linked, so the offset comes from that skin.
        frame->update();
    }
}

void zv_D3DXAnimation::bindMeshToFrame(zv_TreeData* node, int n)
{
    zv_D3DXNodeData* record = recordOf(node);
    if (!record || !record->frame)
        return;
    zv_D3DXSkinWeights* skin = new zv_D3DXSkinWeights();
    // Named after the frame, like a skin read from the file would be.
    skin->name = record->frame->name;
    // With n of 0 or less both lists stay empty, but the frame still gets the empty skin.
    skin->resize(n);
    for (int i = 0; i < n; ++i) {
        skin->vertexIndices[static_cast<size_t>(i)] = i;
        skin->weights[static_cast<size_t>(i)] = 1.0;
    }
    skins.push_back(skin);
    record->frame->skin = skin;
    record->frame->update();
}

void zv_D3DXAnimation::makeWeights(const zv_D3DXShapeParser* shape)
{
    if (!shape)
        return;
    const size_t n = static_cast<size_t>(shape->getVertexSize());
    // The list only grows here; clear empties it before each read.
    if (vertexWeights.size() < n)
        vertexWeights.resize(n);
    for (zv_D3DXFrame* frame : frames) {
        const zv_D3DXSkinWeights* skin = frame->skin;
        if (!skin)
            continue;
        // The shorter list bounds the loop, so unequal lengths never index past either list.
        const size_t count = std::min(skin->vertexIndices.size(), skin->weights.size());
        for (size_t r = 0; r < count; ++r) {
            // File vertex numbers are mapped to built vertices; vertices that do not map into the
            // built mesh are skipped.
            const int k = shape->getNewIndex(skin->vertexIndices[r]);
            if (k < 0 || static_cast<size_t>(k) >= n)
                continue;
            // Weights at or below kEps, negatives included, add nothing.
            if (skin->weights[r] > kEps)
                vertexWeights[static_cast<size_t>(k)].push_back({frame, skin->weights[r]});
        }
    }
}

void zv_D3DXAnimation::setBVHMotion(zv_BVHMotion* motion)
{
    if (!motion)
        return;
    // The frames' track pointers are cleared before the tracks are deleted, so none is left
    // pointing at a freed track.
    for (zv_D3DXFrame* f : frames)
        f->track = nullptr;
    for (zv_D3DXTrack* t : tracks)
        delete t;
    tracks.clear();

    // The first frame of each name.
    std::unordered_map<std::string, zv_D3DXFrame*> frameOf;
    for (zv_D3DXFrame* f : frames)
        frameOf.emplace(f->name, f);

    // The frame time scaled by 1000, to milliseconds; the cast below truncates it, so 0.0333
    // becomes 33.
    const double seconds = motion->getFrameTime() * 1000.0;
    const int32_t ms =
        std::isfinite(seconds) && std::fabs(seconds) < 2147483647.0 ? static_cast<int32_t>(seconds) : 0;
    for (int j = 0; j < motion->getJointNum(); ++j) {
        const std::string name = motion->getJointName(j);
        // End Site joints get no track.
        if (name == "End Site")
            continue;
        zv_D3DXTrack* track = new zv_D3DXTrack();
        track->name = name;
        tracks.push_back(track);
        // Every track shares the same motion frames and differs only in its joint index.
        track->setBVHKeys(motion->getFrames(), j, static_cast<uint32_t>(ms));
        const auto frame = frameOf.find(name);
        if (frame != frameOf.end()) {
            frame->second->track = track;
            // Recomputes the rest pose; the track only takes effect at the next setTime.
            frame->second->update();
        }
    }
}
