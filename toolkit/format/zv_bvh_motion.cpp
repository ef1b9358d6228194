/*
 * Reads a BVH motion-capture file into a tree of joint models and a shared block of frame values,
 * and places the joints at a chosen frame. readBVHFile loads every line. readHierarchy builds the
 * joints, offsets and (joint, channel) pairs, and readMotion notes the frame count and where the
 * frame lines start. makeFrames then packs the numbers into a zv_BVHFrames once every joint is
 * known. setNowFrame and nextFrame move each joint model to the position and angle that block
 * gives. init runs before each read and after any failure.
 */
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

// Indexed by channel type, position 0 to 2 and rotation 3 to 5. readHierarchy matches CHANNELS
// words against these names exactly.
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
    // atof gives 0 for text that is not a number, so an empty Frame Time word reads as 0.
    double v = std::atof(text);
    return std::fabs(v) < 1e-8 ? 0.0 : v;
}

// The numbers of a line, words split at blanks, tabs, line ends and commas, at most limit of
// them. Each word is converted where it starts, which reads exactly what atof of the word
// alone reads. False when a number taken is not finite.
bool splitNumbers(const std::string& line, std::vector<double>* out, size_t limit = ~size_t(0))
{
    out->clear();
    const char* p = line.c_str();
    const char* end = p + line.size();
    // The limit stops the scan, so numbers past the channel count on a frame line are never
    // parsed.
    while (p < end && out->size() < limit) {
        while (p < end && isSeparator(*p))
            ++p;
        if (p >= end)
            break;
        const char* word = p;
        while (p < end && !isSeparator(*p))
            ++p;
        // strtod stops at a comma or any other non-numeric character, so "1.5," reads 1.5 and a
        // non-numeric word reads 0. Words such as "inf" or "nan" fail the whole line.
        double v = std::strtod(word, nullptr);
        if (!std::isfinite(v))
            return false;
        out->push_back(std::fabs(v) < 1e-8 ? 0.0 : v);
    }
    return true;
}

// R1 R2 R3 of a joint's rotation channels turns the rest direction and up.
zv_Angle orientation(const zv_Matrix& rotation)
{
    // The rest pose looks along -z with +y up. The identity rotation therefore yields the angle of
    // that unturned pair.
    zv_Vector dir(0, 0, -1), up(0, 1, 0);
    dir *= rotation;
    up *= rotation;
    return zv_Quaternion::VectorToAngle(dir, up);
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
    // ferror then tells a read failure apart from the end of the file.
    while ((n = std::fread(chunk, 1, sizeof(chunk), fp)) > 0)
        text.append(chunk, n);
    if (std::ferror(fp))
        return false;
    size_t start = 0;
    while (start < text.size()) {
        // Each line keeps its '\n', so "a\nb" gives "a\n" and "b". An empty file gives no lines.
        size_t nl = text.find('\n', start);
        size_t stop = nl == std::string::npos ? text.size() : nl + 1;
        lines->emplace_back(text, start, stop - start);
        start = stop;
    }
    return true;
}

} // namespace

size_t zv_BVHFrames::valueCount(int frame) const
{
    // lineStart has frameCount + 1 entries, so frame + 1 is valid for every frame the callers let
    // through.
    return lineStart[static_cast<size_t>(frame) + 1] - lineStart[static_cast<size_t>(frame)];
}

zv_Vector zv_BVHFrames::getPosition(int joint, int frame) const
{
    if (joint < 0 || joint >= getJointCount())
        return zv_Vector(0, 0, 0);
    zv_Vector pos = offsets[static_cast<size_t>(joint)];
    if (frame < 0 || frame >= frameCount)
        return pos;
    const double* line = values.data() + lineStart[static_cast<size_t>(frame)];
    const size_t present = valueCount(frame);
    // k indexes the frame line directly because channelTypes and each frame line's numbers both
    // follow file order. A line shorter than k leaves that part of the offset unchanged.
    for (int k = channelBegin[static_cast<size_t>(joint)]; k < channelEnd[static_cast<size_t>(joint)]; ++k) {
        if (static_cast<size_t>(k) >= present)
            break;
        const int type = channelTypes[static_cast<size_t>(k)];
        if (type == zv_BVHMotion::Xposition)
            pos.x = line[k];
        else if (type == zv_BVHMotion::Yposition)
            pos.y = line[k];
        else if (type == zv_BVHMotion::Zposition)
            pos.z = line[k];
    }
    return pos;
}

zv_Angle zv_BVHFrames::getAngle(int joint, int frame) const
{
    if (joint < 0 || joint >= getJointCount())
        return zv_Angle();
    const int begin = channelBegin[static_cast<size_t>(joint)];
    const int end = channelEnd[static_cast<size_t>(joint)];
    if (begin == end)
        return zv_Angle();
    zv_Matrix rotation;
    // Outside the frames the rotation stays identity, so a joint with channels gets the rest
    // angle.
    if (frame >= 0 && frame < frameCount) {
        const double* line = values.data() + lineStart[static_cast<size_t>(frame)];
        const size_t present = valueCount(frame);
        for (int k = begin; k < end && static_cast<size_t>(k) < present; ++k) {
            const int type = channelTypes[static_cast<size_t>(k)];
            if (type >= zv_BVHMotion::Xrotation) {
                zv_Matrix r;
                // Matrices multiply on the right in channel order, so Zrotation Xrotation
                // Yrotation gives Rz Rx Ry. Degrees become radians, and the axis passed is 0, 1 or
                // 2 for X, Y, Z.
                r.makeRotation(line[k] * kDegree, type - zv_BVHMotion::Xrotation);
                rotation *= r;
            }
        }
    }
    return orientation(rotation);
}

zv_BVHMotion::zv_BVHMotion() : nowFrame(0), frameLength(0), firstFrameLine(0), frameTime(0.033)
{
    // init allocates the empty frame block, so getFrames is non-null from construction on.
    init();
}

zv_BVHMotion::~zv_BVHMotion()
{
    // Deletes the joint models the motion owns.
    init();
}

void zv_BVHMotion::init()
{
    frameTime = 0.033;
    nowFrame = 0;
    frameLength = 0;
    firstFrameLine = 0;
    // Animations still holding the old block keep it alive; only this motion's reference moves.
    frames = std::make_shared<zv_BVHFrames>();
    // Children first, so no model outlives a parent link to a deleted one.
    for (size_t i = joints.size(); i-- > 0;)
        delete joints[i];
    joints.clear();
    names.clear();
    offsets.clear();
    kinds.clear();
    jointMap.clear();
    channels.clear();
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

zv_Vector zv_BVHMotion::getFramePosition(int joint, int frame) const
{
    return frames->getPosition(joint, frame);
}

zv_Angle zv_BVHMotion::getFrameAngle(int joint, int frame) const
{
    return frames->getAngle(joint, frame);
}

bool zv_BVHMotion::readBVHFile(std::string fileName)
{
    FILE* fp = zv_OpenRegularFile(fileName, "r");
    if (!fp)
        return false;
    std::vector<std::string> lines;
    bool readOk = readLines(fp, &lines);
    std::fclose(fp);
    // init runs after the file is closed, so an unopenable file changes nothing, while a read
    // error leaves the motion empty.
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
    // The frame lines are read once the whole hierarchy is known, whatever came first.
    if (!makeFrames(lines)) {
        init();
        return false;
    }
    return true;
}

bool zv_BVHMotion::makeFrames(const std::vector<std::string>& lines)
{
    auto made = std::make_shared<zv_BVHFrames>();
    made->offsets = offsets;
    made->channelBegin.assign(joints.size(), 0);
    made->channelEnd.assign(joints.size(), 0);
    made->channelTypes.reserve(channels.size());
    // Each joint's channels come from its one CHANNELS line, so they follow each other.
    for (size_t k = 0; k < channels.size(); ++k) {
        const size_t j = static_cast<size_t>(channels[k].first);
        // Equal begin and end mark a joint not yet seen. Channels (0,Xposition), (0,Yposition),
        // (1,Zrotation) give joint 0 the run [0,2) and joint 1 the run [2,3).
        if (made->channelBegin[j] == made->channelEnd[j])
            made->channelBegin[j] = static_cast<int>(k);
        made->channelEnd[j] = static_cast<int>(k) + 1;
        made->channelTypes.push_back(static_cast<unsigned char>(channels[k].second));
    }
    made->frameCount = frameLength;
    made->lineStart.reserve(static_cast<size_t>(frameLength) + 1);
    made->lineStart.push_back(0);
    std::vector<double> numbers;
    for (int f = 0; f < frameLength; ++f) {
        // readMotion capped frameLength to the lines after Frame Time, so the index stays inside
        // lines. Lines of 6 and 4 numbers give lineStart 0, 6, 10.
        if (!splitNumbers(lines[static_cast<size_t>(firstFrameLine + f)], &numbers, channels.size()))
            return false;
        made->values.insert(made->values.end(), numbers.begin(), numbers.end());
        made->lineStart.push_back(made->values.size());
    }
    made->values.shrink_to_fit();
    frames = std::move(made);
    return true;
}

int zv_BVHMotion::addJoint(const std::string& name, int kind, zv_Model* parent)
{
    // The model is owned by joints and deleted in init, last first.
    zv_Model* model = new zv_Model();
    if (parent)
        model->setParent(parent, false);
    joints.push_back(model);
    names.push_back(name);
    kinds.push_back(kind);
    offsets.push_back(zv_Vector(0, 0, 0));
    // Every End Site is named "End Site", so End Sites stay out of the map. A repeated ROOT or
    // JOINT name maps to the joint added last.
    if (kind != EndSite)
        jointMap[name] = model;
    return static_cast<int>(joints.size()) - 1;
}

int zv_BVHMotion::readHierarchy(const std::vector<std::string>& lines, int start)
{
    const int count = static_cast<int>(lines.size());
    std::vector<int> stack;
    std::vector<double> values;
    // stack holds the indices of open entries; a JOINT or End Site takes the top one as its
    // parent.
    int i = start + 1;
    while (i < count) {
        const std::string& line = lines[static_cast<size_t>(i)];
        const bool isRoot = contains(line, "ROOT");
        const bool isJoint = !isRoot && contains(line, "JOINT");
        const bool isEnd = !isRoot && !isJoint && contains(line, "End");
        // Returning i - 1 - start puts the caller on the line before MOTION.
        if (contains(line, "MOTION") && !isRoot && !isJoint && !isEnd)
            return i - 1 - start;
        if (!isRoot && !isJoint && !isEnd) {
            ++i;
            continue;
        }
        zv_Model* parent = nullptr;
        if (!isRoot) {
            // A JOINT or End Site with no open parent is a broken hierarchy.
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
        // At most three numbers are read and missing ones stay 0, so "OFFSET 1.5" gives (1.5, 0,
        // 0).
        if (!splitNumbers(after(lines[static_cast<size_t>(offsetLine)], "OFFSET"), &values, 3))
            return 0;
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
            // Only consecutive lines holding "}" count. An End Site followed by three such lines
            // closes the End Site and its two enclosing joints.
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
        // The min keeps p inside the string when the line ends right after the keyword.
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
            // Only whole words equal to a channel name are kept. Unknown words are skipped, and
            // the declared count is never compared with the names found.
            for (int type = 0; type < 6; ++type) {
                if (static_cast<size_t>(p - word) == std::strlen(kChannelNames[type]) &&
                    std::memcmp(word, kChannelNames[type], static_cast<size_t>(p - word)) == 0) {
                    channels.emplace_back(joint, type);
                    break;
                }
            }
        }
        // The search for the next joint resumes after the CHANNELS line.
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
    // strtol gives 0 for a non-numeric word, which leaves no frames.
    long declared = std::strtol(word.c_str(), nullptr, 10);

    const int timeLine = findLine(lines, framesLine, "Frame Time");
    if (timeLine < 0)
        return 0;
    text = after(lines[static_cast<size_t>(timeLine)], "Frame Time");
    replaceChars(&text, &colon, &blank);
    word = popWord(&text, std::string());
    frameTime = toValue(word.c_str());
    if (!std::isfinite(frameTime))
        return 0;

    // The declared count is believed only as far as frame lines follow. The lines are read
    // after the whole file, against every joint (a hierarchy may follow the motion).
    const long present = count - 1 - timeLine;
    const int taken = static_cast<int>(std::max(0L, std::min(declared, present)));
    frameLength = taken;
    firstFrameLine = timeLine + 1;
    nowFrame = 0;
    return taken > 0 ? timeLine + taken - start : timeLine - start;
}

void zv_BVHMotion::placeJoints(int frame)
{
    for (size_t j = 0; j < joints.size(); ++j) {
        // Every joint, End Sites included, is placed from the shared block.
        joints[j]->glMoveTo(frames->getPosition(static_cast<int>(j), frame));
        joints[j]->glAngle(frames->getAngle(static_cast<int>(j), frame));
    }
}

void zv_BVHMotion::setNowFrame(int frame)
{
    if (frameLength <= 0)
        return;
    if (frame < 0)
        frame = 0;
    // With 120 frames, a request for frame 500 places frame 119.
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
    // Because the current frame is placed before it advances, the returned frame is the one the
    // next call places. With 3 frames, successive calls return 1, 2, 0.
    nowFrame = nowFrame + 1 >= frameLength ? 0 : nowFrame + 1;
    return nowFrame;
}
