#include "zv_bvh_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zv_matrix.h"
#include "zv_model.h"
#include "zv_platform_file.h"
#include "zv_quaternion.h"

namespace {

const char* const kChannelNames[6] = {"Xposition", "Yposition", "Zposition",
                                      "Xrotation", "Yrotation", "Zrotation"};
const double kDegree = 3.14159265358979323846 / 180.0;

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// atof with tiny magnitudes made exactly 0.
double toValue(const char* text)
{
    double v = std::atof(text);
    return std::fabs(v) < 1e-8 ? 0.0 : v;
}

// The numbers of a line, words split at blanks, tabs, line ends and commas. Each word is
// converted where it starts, which reads exactly what atof of the word alone reads.
void splitNumbers(const std::string& line, std::vector<double>* out)
{
    out->clear();
    const char* p = line.c_str();
    const char* end = p + line.size();
    while (p < end) {
        while (p < end && isSeparator(*p))
            ++p;
        if (p >= end)
            break;
        const char* word = p;
        while (p < end && !isSeparator(*p))
            ++p;
        double v = std::strtod(word, nullptr);
        out->push_back(std::fabs(v) < 1e-8 ? 0.0 : v);
    }
}

// The text of line behind the first occurrence of key; empty when key is absent.
std::string after(const std::string& line, const char* key)
{
    size_t pos = line.find(key);
    if (pos == std::string::npos)
        return std::string();
    return line.substr(pos + std::strlen(key));
}

bool contains(const std::string& line, const char* key)
{
    return line.find(key) != std::string::npos;
}

// First line at or after from that contains key, -1 when none.
int findLine(const std::vector<std::string>& lines, int from, const char* key)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (contains(lines[static_cast<size_t>(i)], key))
            return i;
    }
    return -1;
}

// All lines of the file, each with its line break; a last line without one too.
bool readLines(FILE* fp, std::vector<std::string>* lines)
{
    std::string text;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), fp)) > 0)
        text.append(chunk, n);
    if (std::ferror(fp))
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t stop = nl == std::string::npos ? text.size() : nl + 1;
        lines->emplace_back(text, start, stop - start);
        start = stop;
    }
    return true;
}

} // namespace

zv_BVHMotion::zv_BVHMotion() : nowFrame(0), frameLength(0), frameTime(0.033)
{
    init();
}

zv_BVHMotion::~zv_BVHMotion()
{
    init();
}

void zv_BVHMotion::init()
{
    frameTime = 0.033;
    nowFrame = 0;
    frameLength = 0;
    // Children first, so no model outlives a parent link to a deleted one.
    for (size_t i = joints.size(); i-- > 0;)
        delete joints[i];
    joints.clear();
    names.clear();
    offsets.clear();
    kinds.clear();
    jointMap.clear();
    channels.clear();
    framePositions.clear();
    frameAngles.clear();
}

zv_Model* zv_BVHMotion::getJointModel(int index) const
{
    if (index < 0 || index >= getJointNum())
        return nullptr;
    return joints[static_cast<size_t>(index)];
}

std::string zv_BVHMotion::getJointName(int index) const
{
    if (index < 0 || index >= getJointNum())
        return std::string();
    return names[static_cast<size_t>(index)];
}

zv_Model* zv_BVHMotion::getJointModelByName(const std::string& name) const
{
    auto it = jointMap.find(name);
    return it == jointMap.end() ? nullptr : it->second;
}

int zv_BVHMotion::getJointKind(int index) const
{
    if (index < 0 || index >= getJointNum())
        return -1;
    return kinds[static_cast<size_t>(index)];
}

zv_Vector zv_BVHMotion::getJointOffset(int index) const
{
    if (index < 0 || index >= getJointNum())
        return zv_Vector(0, 0, 0);
    return offsets[static_cast<size_t>(index)];
}

const std::vector<zv_Vector>* zv_BVHMotion::getFramePositions(int joint) const
{
    if (joint < 0 || joint >= getJointNum())
        return nullptr;
    return &framePositions[static_cast<size_t>(joint)];
}

const std::vector<zv_Angle>* zv_BVHMotion::getFrameAngles(int joint) const
{
    if (joint < 0 || joint >= getJointNum())
        return nullptr;
    return &frameAngles[static_cast<size_t>(joint)];
}

bool zv_BVHMotion::readBVHFile(std::string fileName)
{
    FILE* fp = zv_OpenRegularFile(fileName, "r");
    if (!fp)
        return false;
    std::vector<std::string> lines;
    bool readOk = readLines(fp, &lines);
    std::fclose(fp);
    init();
    if (!readOk)
        return false;
    const int count = static_cast<int>(lines.size());
    for (int b = 0; b < count; ++b) {
        if (contains(lines[static_cast<size_t>(b)], "HIERARCHY")) {
            int r = readHierarchy(lines, b);
            if (r < 1) {
                init();
                return false;
            }
            b += r;
        }
        if (b < count && contains(lines[static_cast<size_t>(b)], "MOTION")) {
            int r = readMotion(lines, b);
            if (r < 1) {
                init();
                return false;
            }
            b += r;
        }
    }
    return true;
}

int zv_BVHMotion::addJoint(const std::string& name, int kind, zv_Model* parent)
{
    zv_Model* model = new zv_Model();
    if (parent)
        model->setParent(parent, false);
    joints.push_back(model);
    names.push_back(name);
    kinds.push_back(kind);
    offsets.push_back(zv_Vector(0, 0, 0));
    framePositions.emplace_back();
    frameAngles.emplace_back();
    if (kind != EndSite)
        jointMap[name] = model;
    return static_cast<int>(joints.size()) - 1;
}

int zv_BVHMotion::readHierarchy(const std::vector<std::string>& lines, int start)
{
    const int count = static_cast<int>(lines.size());
    std::vector<int> stack;
    std::vector<double> values;
    int i = start + 1;
    while (i < count) {
        const std::string& line = lines[static_cast<size_t>(i)];
        const bool isRoot = contains(line, "ROOT");
        const bool isJoint = !isRoot && contains(line, "JOINT");
        const bool isEnd = !isRoot && !isJoint && contains(line, "End");
        if (contains(line, "MOTION") && !isRoot && !isJoint && !isEnd)
            return i - 1 - start;
        if (!isRoot && !isJoint && !isEnd) {
            ++i;
            continue;
        }
        zv_Model* parent = nullptr;
        if (!isRoot) {
            if (stack.empty())
                return 0;
            parent = joints[static_cast<size_t>(stack.back())];
        }
        std::string name = "End Site";
        if (!isEnd) {
            std::string rest = after(line, isRoot ? "ROOT" : "JOINT");
            name = popWord(&rest, std::string());
        }
        const int joint = addJoint(name, isRoot ? Root : isJoint ? Joint : EndSite, parent);
        stack.push_back(joint);

        const int offsetLine = findLine(lines, i + 1, "OFFSET");
        if (offsetLine < 0)
            return 0;
        splitNumbers(after(lines[static_cast<size_t>(offsetLine)], "OFFSET"), &values);
        zv_Vector offset(0, 0, 0);
        if (values.size() > 0)
            offset.x = values[0];
        if (values.size() > 1)
            offset.y = values[1];
        if (values.size() > 2)
            offset.z = values[2];
        offsets[static_cast<size_t>(joint)] = offset;
        joints[static_cast<size_t>(joint)]->glMoveTo(offset);

        if (isEnd) {
            // The braces after an End Site close it and every branch that ends with it.
            int last = offsetLine;
            for (int k = offsetLine + 1; k < count && contains(lines[static_cast<size_t>(k)], "}"); ++k) {
                if (!stack.empty())
                    stack.pop_back();
                last = k;
            }
            i = last + 1;
            continue;
        }

        const int channelLine = findLine(lines, offsetLine + 1, "CHANNELS");
        if (channelLine < 0)
            return 0;
        const std::string& text = lines[static_cast<size_t>(channelLine)];
        size_t from = text.find("CHANNELS") + std::strlen("CHANNELS") + 1;
        // Words by position (a long line costs its length): the declared count, then names.
        const char* p = text.c_str() + std::min(from, text.size());
        const char* const stop = text.c_str() + text.size();
        bool first = true;
        while (p < stop) {
            while (p < stop && isSeparator(*p))
                ++p;
            const char* word = p;
            while (p < stop && !isSeparator(*p))
                ++p;
            if (word == p)
                break;
            if (first) {
                first = false; // the declared count
                continue;
            }
            for (int type = 0; type < 6; ++type) {
                if (static_cast<size_t>(p - word) == std::strlen(kChannelNames[type]) &&
                    std::memcmp(word, kChannelNames[type], static_cast<size_t>(p - word)) == 0) {
                    channels.emplace_back(joint, type);
                    break;
                }
            }
        }
        i = channelLine + 1;
    }
    // No motion section: the hierarchy ends with the file.
    return count - 1 - start;
}

int zv_BVHMotion::readMotion(const std::vector<std::string>& lines, int start)
{
    const int count = static_cast<int>(lines.size());
    const int framesLine = findLine(lines, start, "Frames");
    if (framesLine < 0)
        return 0;
    std::string text = after(lines[static_cast<size_t>(framesLine)], "Frames");
    const std::string colon(":"), blank(" ");
    replaceChars(&text, &colon, &blank);
    std::string word = popWord(&text, std::string());
    long declared = std::strtol(word.c_str(), nullptr, 10);

    const int timeLine = findLine(lines, framesLine, "Frame Time");
    if (timeLine < 0)
        return 0;
    text = after(lines[static_cast<size_t>(timeLine)], "Frame Time");
    replaceChars(&text, &colon, &blank);
    word = popWord(&text, std::string());
    frameTime = toValue(word.c_str());

    // The declared count is believed only as far as frame lines follow.
    const long present = count - 1 - timeLine;
    const int frames = static_cast<int>(std::max(0L, std::min(declared, present)));
    // Each joint holds a position and an angle per frame. A real file spends a few bytes per
    // joint and frame; refuse counts no file of this size can describe rather than claim
    // gigabytes for bare joints over empty frame lines.
    size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    const size_t jointCount = joints.size();
    if (frames > 0 && jointCount > (bytes * 8 + (size_t(1) << 20)) / static_cast<size_t>(frames))
        return 0;
    frameLength = frames;
    nowFrame = 0;
    for (size_t j = 0; j < jointCount; ++j) {
        framePositions[j].assign(static_cast<size_t>(frames), zv_Vector(0, 0, 0));
        frameAngles[j].assign(static_cast<size_t>(frames), zv_Angle());
    }

    // The channels in runs of one joint each, so that a frame line holding fewer numbers than
    // channels costs one step per joint beyond its numbers, not one per channel.
    struct Run
    {
        int joint;
        size_t begin, end;
    };
    std::vector<Run> runs;
    for (size_t k = 0; k < channels.size(); ++k) {
        if (runs.empty() || runs.back().joint != channels[k].first)
            runs.push_back({channels[k].first, k, k});
        runs.back().end = k + 1;
    }
    // R1 R2 R3 of the joint's rotation channels turns the rest direction and up.
    auto orientation = [](const zv_Matrix& rotation) {
        zv_Vector dir(0, 0, -1), up(0, 1, 0);
        dir *= rotation;
        up *= rotation;
        return zv_Quaternion::VectorToAngle(dir, up);
    };
    const zv_Angle unturned = orientation(zv_Matrix());

    std::vector<double> values;
    for (int f = 0; f < frames; ++f) {
        splitNumbers(lines[static_cast<size_t>(timeLine + 1 + f)], &values);
        for (size_t j = 0; j < jointCount; ++j)
            framePositions[j][static_cast<size_t>(f)] = offsets[j];

        for (const Run& run : runs) {
            zv_Angle& angle = frameAngles[static_cast<size_t>(run.joint)][static_cast<size_t>(f)];
            if (run.begin >= values.size()) {
                angle = unturned; // a short line leaves the rest at offset and unturned
                continue;
            }
            zv_Matrix rotation;
            zv_Vector& pos = framePositions[static_cast<size_t>(run.joint)][static_cast<size_t>(f)];
            for (size_t k = run.begin; k < run.end && k < values.size(); ++k) {
                const double v = values[k];
                const int type = channels[k].second;
                switch (type) {
                case Xposition:
                    pos.x = v;
                    break;
                case Yposition:
                    pos.y = v;
                    break;
                case Zposition:
                    pos.z = v;
                    break;
                default: {
                    zv_Matrix r;
                    r.makeRotation(v * kDegree, type - Xrotation);
                    rotation *= r;
                    break;
                }
                }
            }
            angle = orientation(rotation);
        }
    }
    return frames > 0 ? timeLine + frames - start : timeLine - start;
}

void zv_BVHMotion::placeJoints(int frame)
{
    for (size_t j = 0; j < joints.size(); ++j) {
        joints[j]->glMoveTo(framePositions[j][static_cast<size_t>(frame)]);
        joints[j]->glAngle(frameAngles[j][static_cast<size_t>(frame)]);
    }
}

void zv_BVHMotion::setNowFrame(int frame)
{
    if (frameLength <= 0)
        return;
    if (frame < 0)
        frame = 0;
    if (frame > frameLength - 1)
        frame = frameLength - 1;
    nowFrame = frame;
    placeJoints(frame);
}

int zv_BVHMotion::nextFrame()
{
    if (frameLength <= 0)
        return 0;
    placeJoints(nowFrame);
    nowFrame = nowFrame + 1 >= frameLength ? 0 : nowFrame + 1;
    return nowFrame;
}
