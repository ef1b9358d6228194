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

const char* const kSeparators = ";,";
const double kEps = 1e-8;

bool nextWord(zv_D3DXWords& words, zv_D3DXWord* word)
{
    return words.getWord(kSeparators, word);
}

bool integerWord(zv_D3DXWords& words, zv_D3DXWord* word)
{
    return nextWord(words, word) && word->isInteger();
}

bool numberWord(zv_D3DXWords& words, double* value)
{
    zv_D3DXWord word;
    if (!nextWord(words, &word) || !word.isNumeric())
        return false;
    *value = word.toDouble();
    return true;
}

// Sixteen numbers; the k-th goes to row k mod 4, column k div 4.
bool readMatrix(zv_D3DXWords& words, zv_Matrix* m)
{
    for (int k = 0; k < 16; ++k) {
        double v;
        if (!numberWord(words, &v))
            return false;
        m->set(k % 4, k / 4, v);
    }
    return true;
}

zv_D3DXNodeData* recordOf(const zv_TreeData* node)
{
    return node ? static_cast<zv_D3DXNodeData*>(node->getObject()) : nullptr;
}

// Lists taken from file counts grow with the data read, so a count larger than the file
// reserves nothing it cannot fill.
size_t reserveFor(int n)
{
    return static_cast<size_t>(std::min(std::max(n, 0), 4096));
}

} // namespace

// --- frames ---

void zv_D3DXFrame::update()
{
    if (skin)
        offset = skin->offsetMatrix;
    else
        offset.init();
    combined = parentCombined ? zv_Matrix(*parentCombined * local) : local;
    skinning = combined * offset;
}

void zv_D3DXFrame::setTime(double t)
{
    if (!track)
        return;
    const double start = track->getStartTime();
    if (start < -kEps || t < start - kEps) {
        update();
        return;
    }
    track->interpolate(t);
    combined = parentCombined ? zv_Matrix(*parentCombined * track->matrix) : track->matrix;
    skinning = combined * offset;
}

// --- skin weights ---

void zv_D3DXSkinWeights::resize(int n)
{
    if (n <= 0)
        return;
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
    if (i < 0 || i >= getCount() || static_cast<size_t>(i) >= weights.size())
        return -1;
    return weights[static_cast<size_t>(i)];
}

// --- tracks ---

void zv_D3DXTrack::findKey(double t, const std::vector<double>& times, int* index, double* fraction)
{
    *fraction = 0.0;
    if (times.empty()) {
        *index = -1;
        return;
    }
    const int last = static_cast<int>(times.size()) - 1;
    if (t < times.front() + kEps) {
        *index = 0;
        return;
    }
    if (t > times.back() - kEps) {
        *index = last;
        return;
    }
    // The first time above t; times that do not ascend end the search at the last key.
    auto it = std::upper_bound(times.begin() + 1, times.end(), t);
    if (it == times.end()) {
        *index = last;
        return;
    }
    const int j = static_cast<int>(it - times.begin());
    *index = j - 1;
    const double span = times[static_cast<size_t>(j)] - times[static_cast<size_t>(j - 1)];
    *fraction = span > 0 ? (t - times[static_cast<size_t>(j - 1)]) / span : 0.0;
}

namespace {

zv_Vector mixVectors(const std::vector<zv_Vector>& keys, int i, double f)
{
    if (i >= static_cast<int>(keys.size()) - 1)
        return keys[static_cast<size_t>(i)];
    return keys[static_cast<size_t>(i)] * (1.0 - f) + keys[static_cast<size_t>(i + 1)] * f;
}

} // namespace

void zv_D3DXTrack::interpolate(double t)
{
    int i;
    double f;
    zv_Matrix r, s, p;
    findKey(t, rotationTimes, &i, &f);
    if (i >= 0 && static_cast<size_t>(i) < rotationKeys.size()) {
        zv_Quaternion q = i >= static_cast<int>(rotationKeys.size()) - 1
                              ? rotationKeys[static_cast<size_t>(i)]
                              : zv_QuaternionSlerp(rotationKeys[static_cast<size_t>(i)],
                                                   rotationKeys[static_cast<size_t>(i + 1)], f);
        r.makeAngleRotation(q.getAngle());
    }
    findKey(t, scaleTimes, &i, &f);
    if (i >= 0 && static_cast<size_t>(i) < scaleKeys.size())
        s.makeScaling(mixVectors(scaleKeys, i, f));
    findKey(t, positionTimes, &i, &f);
    if (i >= 0 && static_cast<size_t>(i) < positionKeys.size())
        p.makeTranslation(mixVectors(positionKeys, i, f));
    matrix = (p * r) * s;
}

double zv_D3DXTrack::getStartTime() const
{
    const double r = rotationTimes.empty() ? -1.0 : rotationTimes.front();
    const double c = scaleTimes.empty() ? -1.0 : scaleTimes.front();
    const double p = positionTimes.empty() ? -1.0 : positionTimes.front();
    if (c + kEps < r || r < c - kEps || p + kEps < r || r < p - kEps)
        return -1.0;
    return r;
}

// --- animation ---

zv_D3DXAnimation::zv_D3DXAnimation() : nodeTree(nullptr) {}

zv_D3DXAnimation::~zv_D3DXAnimation()
{
    clear();
}

void zv_D3DXAnimation::clear()
{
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
    for (zv_D3DXFrame* f : frames)
        f->setTime(t);
}

zv_FVector zv_D3DXAnimation::getVertexPosition(int vertex, const zv_FVector& restPosition)
{
    const std::vector<zv_D3DXWeight>* list = getWeights(vertex);
    if (!list || list->empty())
        return restPosition;
    const zv_HVector rest(zv_Vector(restPosition), 1.0);
    zv_Vector sum(0, 0, 0);
    for (const zv_D3DXWeight& w : *list) {
        zv_HVector p = w.frame->skinning * rest;
        sum += zv_Vector(p.x, p.y, p.z) * w.weight;
    }
    return zv_FVector(sum);
}

bool zv_D3DXAnimation::readSkinWeights(FILE* fp)
{
    zv_D3DXSkinWeights* skin = new zv_D3DXSkinWeights();
    skins.push_back(skin);
    zv_D3DXWords words(fp);
    zv_D3DXWord word;
    if (!nextWord(words, &word))
        return false;
    std::string name = word.str();
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    skin->name = name;
    if (!integerWord(words, &word))
        return false;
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
    tracks.push_back(new zv_D3DXTrack());
}

void zv_D3DXAnimation::setTrackName(const std::string& line)
{
    std::string name = line;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '{' || c == '}'; }),
               name.end());
    trimSpace(&name);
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
    times.clear();
    times.reserve(reserveFor(n));
    if (type == 0)
        track->rotationKeys.clear();
    else
        (type == 1 ? track->scaleKeys : track->positionKeys).clear();
    for (int k = 0; k < n; ++k) {
        if (!integerWord(words, &word))
            return false;
        const double time = word.toDouble();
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
    zv_D3DXNodeData* record = recordOf(node);
    zv_D3DXFrame* frame = new zv_D3DXFrame();
    frames.push_back(frame);
    frame->name = record->name;
    record->frame = frame;
    frame->local = record->matrix;
    zv_D3DXNodeData* parent = recordOf(node->getParent());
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
        frame->update();
    }
}

void zv_D3DXAnimation::bindMeshToFrame(zv_TreeData* node, int n)
{
    zv_D3DXNodeData* record = recordOf(node);
    if (!record || !record->frame)
        return;
    zv_D3DXSkinWeights* skin = new zv_D3DXSkinWeights();
    skin->name = record->frame->name;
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
    if (vertexWeights.size() < n)
        vertexWeights.resize(n);
    for (zv_D3DXFrame* frame : frames) {
        const zv_D3DXSkinWeights* skin = frame->skin;
        if (!skin)
            continue;
        const size_t count = std::min(skin->vertexIndices.size(), skin->weights.size());
        for (size_t r = 0; r < count; ++r) {
            const int k = shape->getNewIndex(skin->vertexIndices[r]);
            if (k < 0 || static_cast<size_t>(k) >= n)
                continue;
            if (skin->weights[r] > kEps)
                vertexWeights[static_cast<size_t>(k)].push_back({frame, skin->weights[r]});
        }
    }
}

void zv_D3DXAnimation::setBVHMotion(zv_BVHMotion* motion)
{
    if (!motion)
        return;
    for (zv_D3DXFrame* f : frames)
        f->track = nullptr;
    for (zv_D3DXTrack* t : tracks)
        delete t;
    tracks.clear();

    // The first frame of each name.
    std::unordered_map<std::string, zv_D3DXFrame*> frameOf;
    for (zv_D3DXFrame* f : frames)
        frameOf.emplace(f->name, f);

    const double seconds = motion->getFrameTime() * 1000.0;
    const int32_t ms =
        std::isfinite(seconds) && std::fabs(seconds) < 2147483647.0 ? static_cast<int32_t>(seconds) : 0;
    for (int j = 0; j < motion->getJointNum(); ++j) {
        const std::string name = motion->getJointName(j);
        if (name == "End Site")
            continue;
        zv_D3DXTrack* track = new zv_D3DXTrack();
        track->name = name;
        tracks.push_back(track);
        const std::vector<zv_Vector>* positions = motion->getFramePositions(j);
        const std::vector<zv_Angle>* angles = motion->getFrameAngles(j);
        const size_t np = positions->size(), na = angles->size(), ns = std::max(np, na);
        auto keyTime = [ms](size_t k) {
            // The 32-bit product taken as unsigned, as the key times always were.
            return static_cast<double>(
                static_cast<uint32_t>(static_cast<uint32_t>(k + 1) * static_cast<uint32_t>(ms)));
        };
        for (size_t k = 0; k < np; ++k) {
            track->positionTimes.push_back(keyTime(k));
            track->positionKeys.push_back((*positions)[k]);
        }
        for (size_t k = 0; k < na; ++k) {
            zv_Quaternion q;
            q.setAngle((*angles)[k]);
            track->rotationTimes.push_back(keyTime(k));
            track->rotationKeys.push_back(q);
        }
        for (size_t k = 0; k < ns; ++k) {
            track->scaleTimes.push_back(keyTime(k));
            track->scaleKeys.push_back(zv_Vector(1, 1, 1));
        }
        const auto frame = frameOf.find(name);
        if (frame != frameOf.end()) {
            frame->second->track = track;
            frame->second->update();
        }
    }
}
