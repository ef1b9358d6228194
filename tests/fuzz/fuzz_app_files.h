#pragma once
// Shared parts of the fuzz targets of the application's own files (setup, motion, scene,
// settings): a check that stops the run when a property of a read fails, seams that stop it
// when a reader shows a dialog, a loaded character to read setups and motions into, and the
// check of what a read lets the slot show.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_seams.h"
#include "character_slot.h"
#include "fuzz_temp_file.h"
#include "zv_error.h"
#include "zv_model.h"

// Stops the run (a crash for the fuzzer) when cond is false.
#define ZV_FUZZ_CHECK(cond)                                                                                  \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// The readers show nothing: any dialog stops the run.
class zv_FuzzNoDialogs : public AppSeams
{
public:
    void message(const std::string& text) override { stop("message", text); }
    void alert(const std::string& text) override { stop("alert", text); }
    bool ask(const std::string& text) override
    {
        stop("question", text);
        return false;
    }

private:
    static void stop(const char* kind, const std::string& text)
    {
        std::fprintf(stderr, "a reader showed a %s: %s\n", kind, text.c_str());
        std::abort();
    }
};

// The input as text (an empty input may come as a null pointer).
inline std::string zv_FuzzText(const uint8_t* data, size_t size)
{
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Error channel quiet, dialogs forbidden; once per run.
inline void zv_FuzzAppSetUp()
{
    static zv_FuzzNoDialogs seams;
    static const bool done = (zv_SetErrorMode(0), setAppSeams(&seams), true);
    (void)done;
}

// A character of "<base>" and three objects (one named in Shift-JIS), loaded once, linked:
// setups and motions of four objects fit it.
inline CharacterSlot& zv_FuzzCharacter()
{
    static CharacterSlot* slot = [] {
        const std::string text =
            "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
            "Object \"body\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t2 0 0\r\n\t\t0 4 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
            "Object \"\x93\xaa\" {\r\n\tvertex 3 {\r\n\t\t0 4 0\r\n\t\t1 4 0\r\n\t\t0 6 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
            "Object \"arm\" {\r\n\tvertex 3 {\r\n\t\t2 3 0\r\n\t\t4 3 0\r\n\t\t2 4 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\nEof\r\n";
        const zv_FuzzTempFile file(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ".mqo");
        CharacterSlot* s = new CharacterSlot;
        ZV_FUZZ_CHECK(file.ok() && s->loadMQO(file.name()) && s->getObjectCount() == 4);
        return s;
    }();
    return *slot;
}

// Every joint's and body's world matrix.
inline std::vector<zv_Matrix> zv_FuzzWorldMatrices(const CharacterSlot& slot)
{
    std::vector<zv_Matrix> matrices;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        matrices.push_back(slot.getJointModel(i)->getWorldMatrix());
        matrices.push_back(slot.getBodyModel(i)->getWorldMatrix());
    }
    return matrices;
}

// Every input starts from the loader's placement: unlinked, joints unturned and unscaled at
// the origin, bodies at rest, no motion.
inline void zv_FuzzResetCharacter(CharacterSlot& slot)
{
    slot.unlinkHierarchy();
    slot.clearMotion();
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        zv_Model* joint = slot.getJointModel(i);
        joint->glAngle(0.0, 0.0, 0.0);
        joint->glMoveTo(0.0, 0.0, 0.0);
        joint->setScale(1.0, 1.0, 1.0);
    }
}

// Whether every joint's and body's world matrix is finite and within the far limit.
inline bool zv_FuzzWithinLimit(const CharacterSlot& slot)
{
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        for (const zv_Model* m : {slot.getJointModel(i), slot.getBodyModel(i)}) {
            const zv_Matrix w = m->getWorldMatrix();
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    if (!(std::fabs(w[r][c]) <= kPlacementLimit)) {
                        std::fprintf(stderr, "object %d: entry (%d, %d) is %g\n", i, r, c, w[r][c]);
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Where the slot stands: every joint's and body's world matrix and draw mode.
inline std::vector<double> zv_FuzzStanding(const CharacterSlot& slot)
{
    std::vector<double> standing;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        for (const zv_Model* m : {slot.getJointModel(i), slot.getBodyModel(i)}) {
            const zv_Matrix w = m->getWorldMatrix();
            standing.insert(standing.end(), w.m, w.m + 16);
            standing.push_back(m->getDrawMode());
        }
    }
    return standing;
}

// The frames a check poses: every frame of a motion up to 2000 frames long; of a longer one
// each keyframe's frame, the frames beside it and the middle of its segment.
inline std::vector<int> zv_FuzzFrames(CharacterSlot& slot)
{
    const int last = slot.updateLastFrame();
    std::vector<int> frames;
    if (last <= 2000) {
        for (int f = 0; f <= last; ++f)
            frames.push_back(f);
        return frames;
    }
    frames.push_back(0);
    frames.push_back(last);
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        const KeyframeTrack* track = slot.getTrack(i);
        long long start = 0;
        for (int k = 0; k < track->getKeyCount(); ++k) {
            const long long end = start + track->getLength(k);
            for (long long f : {start + (end - start) / 2, end - 1, end, end + 1}) {
                if (f >= 0 && f <= last)
                    frames.push_back(static_cast<int>(f));
            }
            start = end;
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// Links the slot as it stands, with nothing reported on the error channel: a link taken leaves
// every joint and body, as its model composes its world matrix, within 1e-6 of the slot's size
// of where it stood, and the slot within the far limit; a link refused changes nothing.
inline void zv_FuzzCheckLink(CharacterSlot& slot)
{
    const std::vector<zv_Matrix> before = zv_FuzzWorldMatrices(slot);
    zv_SetErrorMode(10); // queued, never shown
    const size_t reports = zv_errorQueue.size();
    const bool linked = slot.linkHierarchy();
    ZV_FUZZ_CHECK(zv_errorQueue.size() == reports);
    while (zv_ShowNextError()) {
    }
    zv_SetErrorMode(0);
    ZV_FUZZ_CHECK(slot.isLinked() == linked);
    const std::vector<zv_Matrix> after = zv_FuzzWorldMatrices(slot);
    if (!linked) {
        ZV_FUZZ_CHECK(after == before);
        return;
    }
    ZV_FUZZ_CHECK(slot.canHold());
    ZV_FUZZ_CHECK(zv_FuzzWithinLimit(slot));
    // The slot's size: its largest place coordinate, at least 1.
    double size = 1.0;
    for (const zv_Matrix& w : before) {
        for (int r = 0; r < 3; ++r)
            size = std::max(size, std::fabs(w[r][3]));
    }
    for (size_t i = 0; i < before.size(); ++i) {
        for (int r = 0; r < 3; ++r) {
            if (!(std::fabs(after[i][r][3] - before[i][r][3]) <= 1e-6 * size)) {
                std::fprintf(stderr, "model %zu moved by the link: %g to %g (size %g)\n", i, before[i][r][3],
                             after[i][r][3], size);
                std::abort();
            }
        }
    }
}

// Poses the slot at those frames, forward and back, and checks every joint's and body's
// matrices at each, with nothing reported on the error channel on the way.
inline void zv_FuzzCheckPoses(CharacterSlot& slot)
{
    const std::vector<int> frames = zv_FuzzFrames(slot);
    zv_SetErrorMode(10); // queued, never shown
    const size_t reports = zv_errorQueue.size();
    ZV_FUZZ_CHECK(zv_FuzzWithinLimit(slot));
    for (int f : frames) {
        slot.applyFrame(f);
        ZV_FUZZ_CHECK(zv_FuzzWithinLimit(slot));
    }
    for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
        slot.applyFrame(*f);
        ZV_FUZZ_CHECK(zv_FuzzWithinLimit(slot));
    }
    ZV_FUZZ_CHECK(zv_errorQueue.size() == reports);
    while (zv_ShowNextError()) {
    }
    zv_SetErrorMode(0);
}
