// The BVH motion reader, and BVH motion driving a skinned mesh.

#include "zv_bvh_motion.h"
#include "zv_d3dx_animation.h"
#include "zv_index_face_set.h"
#include "zv_model.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zv_test::vecNear;

const double kDeg = M_PI / 180.0;

std::string writeBVH(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "zv_bvh_" + name;
    EXPECT_TRUE(zv_test::writeFile(path, text));
    return path;
}

// v turned by R1 R2 R3 of the rotation channels in the order given ("ZXY": Rz Rx Ry).
zv_Vector turnByChannels(const std::string& order, const double* degrees, zv_Vector v)
{
    for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
        const double a = degrees[i] * kDeg, c = std::cos(a), s = std::sin(a);
        const zv_Vector p = v;
        if (order[static_cast<size_t>(i)] == 'X')
            v = zv_Vector(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
        else if (order[static_cast<size_t>(i)] == 'Y')
            v = zv_Vector(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
        else
            v = zv_Vector(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
    }
    return v;
}

// The joint's orientation is the turn of its channels: the angle maps the rest direction and
// up vector where the channels do.
testing::AssertionResult sameTurn(const zv_Angle& angle, const std::string& order, const double* degrees)
{
    for (const zv_Vector& v : {zv_Vector(0, 0, -1), zv_Vector(0, 1, 0), zv_Vector(1, 0, 0)}) {
        testing::AssertionResult r =
            vecNear(zv_test::turn(angle, v), turnByChannels(order, degrees, v), 1e-9);
        if (!r)
            return r;
    }
    return testing::AssertionSuccess();
}

const char* const kSmall = "HIERARCHY\n"
                           "ROOT Hips\n"
                           "{\n"
                           "  OFFSET 1 2 3\n"
                           "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                           "  JOINT Chest\n"
                           "  {\n"
                           "    OFFSET 0 5 0\n"
                           "    CHANNELS 3 Yrotation xrotation Xrotation\n"
                           "    End Site\n"
                           "    {\n"
                           "      OFFSET 0 2 0\n"
                           "    }\n"
                           "  }\n"
                           "  JOINT Leg\n"
                           "  {\n"
                           "    OFFSET 1 -4 0\n"
                           "    CHANNELS 0\n"
                           "    End Site\n"
                           "    {\n"
                           "      OFFSET 0 -3 0\n"
                           "    }\n"
                           "  }\n"
                           "}\n"
                           "MOTION\n"
                           "Frames: 3\n"
                           "Frame Time: 0.25\n"
                           "10 20 30 90 0 0 45 5e-9\n"
                           "11 21 31 0 30 60 -45 10\n"
                           "12 22 32\n";

TEST(BVHMotion, SmallFileHierarchyChannelsAndFrames)
{
    zv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(writeBVH("small.bvh", kSmall)));
    ASSERT_EQ(motion.getJointNum(), 5);
    const char* names[] = {"Hips", "Chest", "End Site", "Leg", "End Site"};
    const int kinds[] = {0, 1, 2, 1, 2};
    const int parents[] = {-1, 0, 1, 0, 3};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(motion.getJointName(j), names[j]);
        EXPECT_EQ(motion.getJointKind(j), kinds[j]);
        zv_Model* parent = parents[j] < 0 ? nullptr : motion.getJointModel(parents[j]);
        EXPECT_EQ(motion.getJointModel(j)->getParent(), parent) << j;
    }
    EXPECT_EQ(motion.getJointModelByName("Leg"), motion.getJointModel(3));
    EXPECT_EQ(motion.getJointModelByName("End Site"), nullptr);
    EXPECT_EQ(motion.getJointModel(5), nullptr);
    EXPECT_EQ(motion.getJointName(-1), "");
    // "xrotation" is no channel name: Chest has two channels.
    EXPECT_EQ(motion.getChannels().size(), 8u);
    EXPECT_EQ(motion.getFrameLength(), 3);
    EXPECT_DOUBLE_EQ(motion.getFrameTime(), 0.25);

    // Frame 0: positions replace the offset, Hips turns Rz(90) Rx(0) Ry(0).
    EXPECT_TRUE(vecNear(motion.getFramePosition(0, 0), 10, 20, 30, 1e-12));
    const double hips0[] = {90, 0, 0};
    EXPECT_TRUE(sameTurn(motion.getFrameAngle(0, 0), "ZXY", hips0));
    // Chest: Y 45, X 5e-9 (read as 0); keeps its offset.
    const double chest0[] = {45, 0};
    EXPECT_TRUE(sameTurn(motion.getFrameAngle(1, 0), "YX", chest0));
    EXPECT_TRUE(vecNear(motion.getFramePosition(1, 0), 0, 5, 0, 1e-12));
    const double chest1[] = {-45, 10};
    EXPECT_TRUE(sameTurn(motion.getFrameAngle(1, 1), "YX", chest1));
    const double hips1[] = {0, 30, 60};
    EXPECT_TRUE(sameTurn(motion.getFrameAngle(0, 1), "ZXY", hips1));
    // A joint without channels, and a short frame line, keep offset and zero turn.
    EXPECT_TRUE(vecNear(motion.getFramePosition(3, 1), 1, -4, 0, 1e-12));
    const double none[] = {0, 0, 0};
    EXPECT_TRUE(sameTurn(motion.getFrameAngle(0, 2), "ZXY", none));
    EXPECT_TRUE(vecNear(motion.getFramePosition(0, 2), 12, 22, 32, 1e-12));

    // Placing and stepping.
    motion.setNowFrame(99);
    EXPECT_EQ(motion.getNowFrame(), 2);
    EXPECT_TRUE(vecNear(motion.getJointModel(0)->getPosition(), 12, 22, 32, 1e-12));
    motion.setNowFrame(-4);
    EXPECT_EQ(motion.getNowFrame(), 0);
    EXPECT_TRUE(vecNear(motion.getJointModel(0)->getPosition(), 10, 20, 30, 1e-12));
    EXPECT_EQ(motion.nextFrame(), 1);
    EXPECT_EQ(motion.nextFrame(), 2);
    EXPECT_EQ(motion.nextFrame(), 0);
    EXPECT_TRUE(vecNear(motion.getJointModel(0)->getPosition(), 12, 22, 32, 1e-12));
}

TEST(BVHMotion, BrokenAndOddFiles)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
        int joints;
        int frames;
    };
    const std::string hierarchy = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 1 Xposition\n"
                                  "End Site\n{\nOFFSET 0 1 0\n}\n}\n";
    const Case cases[] = {
        {"no sections", "just text\n", true, 0, 0},
        {"motion right after hierarchy", "HIERARCHY\nMOTION\nFrames: 1\nFrame Time: 0.1\n1\n", false, 0, 0},
        {"frame count beyond the lines", hierarchy + "MOTION\nFrames: 2000000000\nFrame Time: 0.1\n1\n2\n",
         true, 2, 2},
        {"negative frame count", hierarchy + "MOTION\nFrames: -3\nFrame Time: 0.1\n1\n", true, 2, 0},
        {"no frame time", hierarchy + "MOTION\nFrames: 2\n1\n2\n", false, 0, 0},
        {"no frames line", hierarchy + "MOTION\nFrame Time: 0.1\n1\n", false, 0, 0},
        {"root without offset", "HIERARCHY\nROOT A\n{\n}\nMOTION\nFrames: 0\nFrame Time: 0.1\n", false, 0, 0},
        {"joint without channels line", "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\n}\n", false, 0, 0},
        {"hierarchy without motion", hierarchy, true, 2, 0},
        {"joint before any root", "HIERARCHY\nJOINT A\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\n", false, 0,
         0},
    };
    for (const Case& c : cases) {
        zv_BVHMotion motion;
        EXPECT_EQ(motion.readBVHFile(writeBVH("broken.bvh", c.text)), c.ok) << c.name;
        EXPECT_EQ(motion.getJointNum(), c.joints) << c.name;
        EXPECT_EQ(motion.getFrameLength(), c.frames) << c.name;
        // Stepping a motion without frames reads no frame data.
        motion.setNowFrame(3);
        EXPECT_EQ(motion.nextFrame(), 0) << c.name;
    }
    zv_BVHMotion motion;
    EXPECT_FALSE(motion.readBVHFile(testing::TempDir() + "zv_bvh_no_such_file.bvh"));
    // A failed read empties a motion that held one.
    ASSERT_TRUE(motion.readBVHFile(writeBVH("small.bvh", kSmall)));
    EXPECT_FALSE(motion.readBVHFile(writeBVH("bad.bvh", cases[1].text)));
    EXPECT_EQ(motion.getJointNum(), 0);
    EXPECT_DOUBLE_EQ(motion.getFrameTime(), 0.033);
}

// The sections may come in any order, and a file may hold a second hierarchy after its motion
// (two files glued together): every joint of the whole file gets frame values, so placing,
// stepping and skinning read only frames that exist.
TEST(BVHMotion, SectionsInAnyOrderPlaySafely)
{
    const std::string hierarchy = "HIERARCHY\nROOT A\n{\nOFFSET 1 2 3\nCHANNELS 2 Xposition Zrotation\n"
                                  "End Site\n{\nOFFSET 0 1 0\n}\n}\n";
    const std::string second = "HIERARCHY\nROOT B\n{\nOFFSET 4 5 6\nCHANNELS 1 Yposition\n"
                               "End Site\n{\nOFFSET 0 1 0\n}\n}\n";
    const std::string motion = "MOTION\nFrames: 2\nFrame Time: 0.5\n10 90 20\n11 0\n";
    struct Case
    {
        const char* name;
        std::string text;
        int joints;
        zv_Vector rootAt1; // joint 0 at frame 1
        zv_Vector lastAt0; // the last ROOT at frame 0
    };
    const Case cases[] = {
        {"motion first", motion + hierarchy, 2, zv_Vector(11, 2, 3), zv_Vector(10, 2, 3)},
        {"second hierarchy after the motion", hierarchy + motion + second, 4, zv_Vector(11, 2, 3),
         zv_Vector(4, 20, 6)},
        {"motion between two hierarchies", hierarchy + second + motion, 4, zv_Vector(11, 2, 3),
         zv_Vector(4, 20, 6)},
    };
    const std::string x = "xof 0303txt 0032\nFrame A {\nFrame B {\nMesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n"
                          "1;\n3;0,1,2;;\n}\n}\n}\n";
    for (const Case& c : cases) {
        zv_BVHMotion bvh;
        ASSERT_TRUE(bvh.readBVHFile(writeBVH("order.bvh", c.text))) << c.name;
        ASSERT_EQ(bvh.getJointNum(), c.joints) << c.name;
        ASSERT_EQ(bvh.getFrameLength(), 2) << c.name;
        EXPECT_TRUE(vecNear(bvh.getFramePosition(0, 1), c.rootAt1, 1e-12)) << c.name;
        EXPECT_TRUE(vecNear(bvh.getFramePosition(c.joints - 2, 0), c.lastAt0, 1e-12)) << c.name;
        for (int f : {-1, 0, 1, 5}) {
            bvh.setNowFrame(f);
            bvh.nextFrame();
        }
        EXPECT_TRUE(vecNear(bvh.getJointModel(c.joints - 2)->getPosition(),
                            bvh.getFramePosition(c.joints - 2, 1), 1e-12))
            << c.name;

        zv_IndexFaceSet set;
        ASSERT_TRUE(set.readD3DXFile(writeBVH("order.x", x), "", true));
        set.setBVHMotion(&bvh);
        for (double t : {-1.0, 0.0, 500.0, 750.0, 1000.0, 1e9})
            set.setAnimationTime(t);
        EXPECT_TRUE(std::isfinite(set.getPosVec(1).x)) << c.name;
    }
}

// A number that is not finite is refused wherever it stands, leaving the motion empty.
TEST(BVHMotion, NonFiniteNumbersAreRefused)
{
    const std::string head = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yrotation Zrotation\n"
                             "End Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: 2\n";
    const std::string good = head + "Frame Time: 0.1\n1 2 3\n4 5 6\n";
    const std::pair<std::string, std::string> edits[] = {
        {"OFFSET 0 0 0", "OFFSET 0 inf 0"},
        {"OFFSET 0 1 0", "OFFSET nan 1 0"},
        {"0.1", "1e999"},
        {"4 5 6", "4 -inf 6"},
        {"1 2 3", "1 2 NAN"},
        {"1 2 3", "1e400 2 3"},
    };
    zv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(writeBVH("finite.bvh", good)));
    EXPECT_EQ(motion.getFrameLength(), 2);
    for (const auto& edit : edits) {
        std::string text = good;
        text.replace(text.find(edit.first), edit.first.size(), edit.second);
        ASSERT_TRUE(motion.readBVHFile(writeBVH("finite.bvh", good)));
        EXPECT_FALSE(motion.readBVHFile(writeBVH("nonfinite.bvh", text))) << edit.second;
        EXPECT_EQ(motion.getJointNum(), 0) << edit.second;
        EXPECT_EQ(motion.getFrameLength(), 0) << edit.second;
    }
    // Numbers beyond the channels are not read.
    EXPECT_TRUE(motion.readBVHFile(writeBVH("extra.bvh", head + "Frame Time: 0.1\n1 2 3 nan\n4 5 6\n")));
}

// Frames cost the numbers their lines hold, not joints times frames: thousands of bare joints
// over thousands of empty frame lines read at once and play.
TEST(BVHMotion, ManyJointsOverManyEmptyFrameLinesRead)
{
    std::string text = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 1 Xposition\n";
    for (int j = 0; j < 3000; ++j)
        text += "JOINT J" + std::to_string(j) + "\n{\nOFFSET 0 " + std::to_string(j) + " 0\nCHANNELS 0\n";
    text += "MOTION\nFrames: 3000\nFrame Time: 0.1\n7\n" + std::string(2999, '\n');
    zv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(writeBVH("wide.bvh", text)));
    EXPECT_EQ(motion.getJointNum(), 3001);
    EXPECT_EQ(motion.getFrameLength(), 3000);
    EXPECT_TRUE(vecNear(motion.getFramePosition(0, 0), 7, 0, 0, 1e-12));
    EXPECT_TRUE(vecNear(motion.getFramePosition(0, 2999), 0, 0, 0, 1e-12));
    EXPECT_TRUE(vecNear(motion.getFramePosition(3000, 1500), 0, 2999, 0, 1e-12));
    motion.setNowFrame(0);
    EXPECT_TRUE(vecNear(motion.getJointModel(0)->getPosition(), 7, 0, 0, 1e-12));
    EXPECT_EQ(motion.nextFrame(), 1);
}

// Short frame lines cost what they hold: a joint with many channels over many empty frame
// lines reads at once, each frame at the offset and unturned.
TEST(BVHMotion, ShortFrameLinesCostWhatTheyHold)
{
    std::string text = "HIERARCHY\nROOT R\n{\nOFFSET 1 2 3\nCHANNELS 0";
    for (int c = 0; c < 20000; ++c)
        text += c % 2 ? " Zrotation" : " Xposition";
    text += "\nMOTION\nFrames: 20000\nFrame Time: 0.1\n5 90\n" + std::string(19999, '\n');
    zv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(writeBVH("short.bvh", text)));
    ASSERT_EQ(motion.getFrameLength(), 20000);
    const zv_Angle turned = motion.getFrameAngle(0, 0);
    EXPECT_TRUE(vecNear(motion.getFramePosition(0, 0), 5, 2, 3, 1e-12));
    EXPECT_GT(std::fabs(turned.h) + std::fabs(turned.p) + std::fabs(turned.b), 1.0);
    const zv_Angle rest = motion.getFrameAngle(0, 19999);
    EXPECT_TRUE(vecNear(motion.getFramePosition(0, 19999), 1, 2, 3, 1e-12));
    EXPECT_NEAR(rest.h, 0, 1e-12);
    EXPECT_NEAR(rest.p, 0, 1e-12);
    EXPECT_NEAR(rest.b, 0, 1e-12);
}

// --- public samples ---

struct Sample
{
    const char* file;
    int joints; // ROOT, JOINT and End Site
    int frames;
    double frameTime;
    const char* order; // of the first JOINT's rotation channels
};

std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(BVHMotion, SamplesWithThreeChannelOrders)
{
    ZV_REQUIRE_FIXTURES();
    const std::string dir = zv_test::fixturesDir();
    const Sample samples[] = {
        {"assimp/01_01.bvh", 38, 2752, 0.0083333, "ZYX"},
        {"assimp/Boxing_Toes.bvh", 26, 3069, 0.01, "ZXY"},
        {"bvhpython/test_freebvh.bvh", 70, 69, 0.0333333, "ZYX"},
        {"bvhpython/test_mocapbank.bvh", 24, 455, 0.033333, "ZXY"},
        {"pymo/AV_8Walk_Meredith_HVHA_Rep1.bvh", 30, 1064, 0.008333, "XYZ"},
    };
    for (const Sample& s : samples) {
        const std::string path = dir + "/bvh/" + s.file;
        zv_BVHMotion motion;
        ASSERT_TRUE(motion.readBVHFile(path)) << s.file;
        EXPECT_EQ(motion.getJointNum(), s.joints) << s.file;
        EXPECT_EQ(motion.getFrameLength(), s.frames) << s.file;
        EXPECT_DOUBLE_EQ(motion.getFrameTime(), s.frameTime) << s.file;

        // The root has six channels and the first JOINT (joint 1) three: its values of frame f
        // are numbers 6, 7 and 8 of frame line f.
        const std::vector<std::string> lines = linesOf(path);
        size_t timeLine = 0;
        while (timeLine < lines.size() && lines[timeLine].find("Frame Time") == std::string::npos)
            ++timeLine;
        for (int f : {0, s.frames / 2}) {
            std::istringstream values(lines[timeLine + 1 + static_cast<size_t>(f)]);
            std::vector<double> v;
            for (double x; values >> x;)
                v.push_back(x);
            ASSERT_GE(v.size(), 9u);
            EXPECT_TRUE(sameTurn(motion.getFrameAngle(1, f), s.order, &v[6])) << s.file << " frame " << f;
            EXPECT_TRUE(vecNear(motion.getFramePosition(0, f), v[0], v[1], v[2], 1e-9)) << s.file;
        }
    }
}

// --- driving a mesh ---

std::vector<double> keyTimes(const zv_D3DXTrack& track, int channel)
{
    std::vector<double> times;
    for (int k = 0; k < track.getKeyCount(channel); ++k)
        times.push_back(track.getKeyTime(channel, k));
    return times;
}

TEST(BVHMotion, MotionDrivesTheFrameNamedAfterItsJoint)
{
    const std::string x = "xof 0303txt 0032\nFrame Hips {\nMesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n"
                          "3;0,1,2;;\n}\n}\n";
    const std::string xPath = writeBVH("driven.x", x);
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(xPath, "", true));
    zv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(writeBVH("small.bvh", kSmall)));
    set.setBVHMotion(&motion);
    zv_D3DXAnimation* anim = set.getAnimation();
    // One track per ROOT and JOINT; End Sites get none.
    ASSERT_EQ(anim->getTrackSize(), 3);
    // 0.25 s per frame: motion frame k is keyed at (k + 1) x 250 ms.
    EXPECT_EQ(keyTimes(*anim->getTrack(0), zv_D3DXTrack::Rotation), (std::vector<double>{250, 500, 750}));

    set.setAnimationTime(100.0); // before the first key: rest pose
    EXPECT_TRUE(vecNear(set.getPosVec(1), 1, 0, 0, 1e-6));
    set.setAnimationTime(500.0); // motion frame 1
    const double hips1[] = {0, 30, 60};
    const zv_Vector want = turnByChannels("ZXY", hips1, zv_Vector(1, 0, 0)) + zv_Vector(11, 21, 31);
    EXPECT_TRUE(vecNear(set.getPosVec(1), want, 1e-5));

    // A frame time of 1/30 s keys at whole milliseconds: 33, 66, ...
    std::string thirty = kSmall;
    thirty.replace(thirty.find("0.25"), 4, "0.0333333");
    ASSERT_TRUE(motion.readBVHFile(writeBVH("thirty.bvh", thirty)));
    set.setBVHMotion(&motion);
    EXPECT_EQ(keyTimes(*anim->getTrack(0), zv_D3DXTrack::Position), (std::vector<double>{33, 66, 99}));

    // The tracks keep the frames they play: a later read or the end of the motion leaves
    // them as they were.
    set.setAnimationTime(66.0);
    const zv_Vector posed = set.getPosVec(1);
    {
        zv_BVHMotion gone;
        ASSERT_TRUE(gone.readBVHFile(writeBVH("small.bvh", kSmall)));
        set.setBVHMotion(&gone);
        ASSERT_TRUE(motion.readBVHFile(writeBVH("thirty.bvh", thirty)));
        set.setBVHMotion(&motion);
        ASSERT_TRUE(motion.readBVHFile(writeBVH("small.bvh", kSmall)));
    }
    set.setAnimationTime(66.0);
    EXPECT_TRUE(vecNear(set.getPosVec(1), posed, 1e-6));
    motion.init();
    set.setAnimationTime(99.0);
    set.setAnimationTime(66.0);
    EXPECT_TRUE(vecNear(set.getPosVec(1), posed, 1e-6));
}

} // namespace
