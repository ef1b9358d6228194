// Keyframe tracks: interpolation types, locating frames, evaluation onto a model, lists.
#include "keyframe_track.h"

#include <cmath>

#include "zv_model.h"
#include "zv_test_support.h"

namespace {

const zv_Quaternion kIdentity(1, 0, 0, 0);

zv_Quaternion turnY(double radians)
{
    zv_Quaternion q;
    q.setRotate(radians, zv_Vector(0, 1, 0));
    return q;
}

// The expected result is wa·a + wb·b, so with a = (8, 0, 0) and b = (0, 8, 0) it is (8·wa, 8·wb,
// 0). Power at t 0.5 gives 0.5³ = 0.125 on b and RevPow gives 1 − 0.125. Sphere's 0.25 at t 1/3
// matches (1 − cos πt)/2. Freeze and Hide give b for any t, and types 6 and −1 give the zero
// vector.
TEST(Interpolation, VectorWeightsPerType)
{
    const zv_Vector a(8, 0, 0), b(0, 8, 0);
    struct Case
    {
        int type;
        double t, wa, wb;
    } cases[] = {
        {InterpolationLinear, 0.25, 0.75, 0.25},
        {InterpolationSphere, 0.5, 0.5, 0.5},
        {InterpolationSphere, 1.0 / 3, 0.75, 0.25},
        {InterpolationPower, 0.5, 0.875, 0.125},
        {InterpolationRevPow, 0.5, 0.125, 0.875},
        {InterpolationFreeze, 0.01, 0, 1},
        {InterpolationHide, 0.5, 0, 1},
        {6, 0.5, 0, 0},
        {-1, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(zv_test::vecNear(interpolateVector(c.type, c.t, a, b), 8 * c.wa, 8 * c.wb, 0, 1e-12));
    }
    // Equal ends give the start whatever the type.
    for (int type : {0, 3, 5, 9, -4})
        EXPECT_TRUE(zv_test::vecNear(interpolateVector(type, 0.3, a, a), a, 0));
}

// The angles are π/2 scaled by the same weights as the vector cases: Power at 0.5 gives π/2 ·
// 0.125 = π/16, and RevPow gives π/2 · 0.875 = 7π/16.
TEST(Interpolation, OrientationPerType)
{
    const zv_Quaternion a = kIdentity, b = turnY(M_PI / 2);
    struct Case
    {
        int type;
        double t, angle;
    } cases[] = {
        {InterpolationLinear, 0.5, M_PI / 4}, {InterpolationSphere, 0.5, M_PI / 4},
        {InterpolationPower, 0.5, M_PI / 16}, {InterpolationRevPow, 0.5, 7 * M_PI / 16},
        {InterpolationFreeze, 0.1, M_PI / 2}, {InterpolationHide, 0.1, M_PI / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(interpolateOrientation(c.type, c.t, a, b) == turnY(c.angle));
    }
    // An unknown type gives the all-zero quaternion, but when both ends are equal the end itself
    // comes back.
    const zv_Quaternion zero = interpolateOrientation(7, 0.5, a, b);
    EXPECT_EQ(zero.s, 0.0);
    EXPECT_TRUE(zero.v == zv_Vector(0, 0, 0));
    EXPECT_TRUE(interpolateOrientation(7, 0.5, b, b) == b);
}

// Each pair is (length, type); the keys stand at x 0, 10, 20 and so on, and index −1 appends.
KeyframeTrack track(std::initializer_list<std::pair<int, int>> keys)
{
    KeyframeTrack t;
    double x = 0;
    for (auto [length, type] : keys) {
        t.insertKey(kIdentity, zv_Vector(x, 0, 0), zv_Vector(1, 1, 1), length, type, -1);
        x += 10;
    }
    return t;
}

TEST(KeyframeTrack, EditsAndSums)
{
    KeyframeTrack t = track({{5, 0}, {10, 1}, {20, 2}});
    // sumLengths(i) adds the lengths of keys 0 to i, so 5 + 10 = 15 for index 1; −1 adds them all,
    // and other negatives give 0.
    EXPECT_EQ(t.sumLengths(-1), 35);
    EXPECT_EQ(t.sumLengths(0), 5);
    EXPECT_EQ(t.sumLengths(1), 15);
    EXPECT_EQ(t.sumLengths(-2), 0);
    EXPECT_EQ(KeyframeTrack().sumLengths(-1), 0);

    // Inserting at the count changes nothing; -1 appends.
    t.insertKey(kIdentity, zv_Vector(), zv_Vector(1, 1, 1), 1, 0, 3);
    EXPECT_EQ(t.getKeyCount(), 3);
    // Inserting at index 1 pushes the old key 1, with x 10, to index 2.
    t.insertKey(kIdentity, zv_Vector(99, 0, 0), zv_Vector(1, 1, 1), 7, 4, 1);
    ASSERT_EQ(t.getKeyCount(), 4);
    EXPECT_EQ(t.getLength(1), 7);
    EXPECT_EQ(t.getPosition(2).x, 10);

    // Four keys take indexes 0 to 3, so index 4 is refused.
    EXPECT_FALSE(t.setKey(4, kIdentity, zv_Vector(), zv_Vector(), 1, 0));
    EXPECT_TRUE(t.setKey(0, turnY(1), zv_Vector(1, 2, 3), zv_Vector(2, 2, 2), 9, 3));
    EXPECT_EQ(t.getType(0), 3);
    EXPECT_FALSE(t.deleteKey(-1));
    EXPECT_TRUE(t.deleteKey(1));
    EXPECT_EQ(t.getKeyCount(), 3);
    // After setKey gives key 0 length 9 and the key of length 7 is deleted, the sum is 9 + 10 + 20
    // = 39.
    EXPECT_EQ(t.sumLengths(-1), 39);

    // Each timeline entry is the pair (length, type) of one key.
    const auto& line = t.getKeyTimeline();
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], std::make_pair(9, 3));
    EXPECT_EQ(line[2], std::make_pair(20, 2));

    t.clear();
    EXPECT_EQ(t.getKeyCount(), 0);
}

TEST(KeyframeTrack, LocateSegments)
{
    // Lengths 0, 10 and 5 put keys at frames 0, 10 and 15. A frame falls in the segment of the key
    // that ends it, counted from the segment's start. A segment's end belongs to the next segment,
    // except the last, whose end frame 15 still counts.
    const KeyframeTrack t = track({{0, 0}, {10, 0}, {5, 0}});
    struct Case
    {
        int frame;
        bool found;
        int segment, offset;
    } cases[] = {
        {0, true, 1, 0},  {9, true, 1, 9},  {10, true, 2, 0},
        {14, true, 2, 4}, {15, true, 2, 5}, {16, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        int segment = -1, offset = -1;
        ASSERT_EQ(t.locate(c.frame, &segment, &offset), c.found);
        if (c.found) {
            EXPECT_EQ(segment, c.segment);
            EXPECT_EQ(offset, c.offset);
        }
    }
    int s, o;
    // A lone key has no segment, so no frame is found.
    EXPECT_FALSE(track({{0, 0}}).locate(0, &s, &o));
}

TEST(KeyframeTrack, EvaluatePlacesTheModel)
{
    KeyframeTrack t;
    t.insertKey(kIdentity, zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 0, InterpolationLinear, -1);
    t.insertKey(turnY(M_PI / 2), zv_Vector(10, 20, 0), zv_Vector(3, 1, 1), 10, InterpolationLinear, -1);
    zv_Model m;
    EXPECT_EQ(t.evaluate(0, &m), 1);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 0, 0, 0, 1e-12));
    // Halfway through the second segment, position, scale (1 to 3 gives 2) and the quarter turn
    // (giving π/4) are all blended linearly.
    EXPECT_EQ(t.evaluate(5, &m), 1);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 5, 10, 0, 1e-12));
    EXPECT_NEAR(m.getScale(0), 2.0, 1e-12);
    zv_Quaternion q;
    q.setAngle(m.getAngle());
    // q and −q give the same rotation, so either sign is accepted.
    EXPECT_TRUE(q == turnY(M_PI / 4) || q == -turnY(M_PI / 4));
    EXPECT_EQ(t.evaluate(10, &m), 1);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 10, 20, 0, 1e-12));
    // Past the end the model is untouched.
    m.glMoveTo(zv_Vector(-1, -1, -1));
    // Evaluation returns 0 past the last frame and leaves the model as it was.
    EXPECT_EQ(t.evaluate(11, &m), 0);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), -1, -1, -1, 0));
}

// The first key's segment starts from the model's current pose. At frame 5 of 10, t is 0.5, so 0
// moves to 5; at frame 5 again it moves from 5 to 7.5.
TEST(KeyframeTrack, FirstSegmentApproachesFromTheCurrentPose)
{
    KeyframeTrack t;
    t.insertKey(kIdentity, zv_Vector(10, 0, 0), zv_Vector(1, 1, 1), 10, InterpolationLinear, -1);
    zv_Model m;
    m.glMoveTo(zv_Vector(0, 0, 0));
    EXPECT_EQ(t.evaluate(5, &m), 1);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 5, 0, 0, 1e-12));
    // Each evaluation closes the fraction t of what remains.
    EXPECT_EQ(t.evaluate(5, &m), 1);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 7.5, 0, 0, 1e-12));
    EXPECT_EQ(t.evaluate(10, &m), 1);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 10, 0, 0, 1e-12));
    // A track of total length 0 never places the model.
    KeyframeTrack still = track({{0, 0}});
    m.glMoveTo(zv_Vector(3, 3, 3));
    EXPECT_EQ(still.evaluate(0, &m), 0);
    EXPECT_TRUE(zv_test::vecNear(m.getPosition(), 3, 3, 3, 0));
}

// Scales nearer zero than a joint takes (keys below 1e-8, and blends crossing zero) pose as
// the smallest one with their sign: a frame shows the same whichever frame came before, and
// nothing is reported.
TEST(KeyframeTrack, ScalesNearZeroPoseTheSameFromEveryFrame)
{
    // Each case is evaluated after each of five other frames, to show the pose does not depend on
    // the model's previous state.
    KeyframeTrack t;
    // Frames 0, 10 and 20: x from 1 to -1 through zero at frame 5, then tiny keys.
    t.insertKey(kIdentity, zv_Vector(0, 0, 0), zv_Vector(1, 2, 3), 0, InterpolationLinear, -1);
    t.insertKey(kIdentity, zv_Vector(0, 0, 0), zv_Vector(-1, 2, 3), 10, InterpolationLinear, -1);
    t.insertKey(kIdentity, zv_Vector(0, 0, 0), zv_Vector(1e-9, -1e-12, 0), 10, InterpolationFreeze, -1);
    struct Case
    {
        int frame;
        double x, y, z;
    } cases[] = {{5, 1e-8, 2, 3}, {3, 0.4, 2, 3}, {15, 1e-8, -1e-8, 1e-8}, {20, 1e-8, -1e-8, 1e-8}};
    const std::string reports = zv_test::captureReports([&] {
        for (const Case& c : cases) {
            for (int before : {0, 3, 10, 15, 20}) {
                SCOPED_TRACE(testing::Message() << "frame " << c.frame << " after " << before);
                zv_Model m;
                t.evaluate(before, &m);
                EXPECT_EQ(t.evaluate(c.frame, &m), 1);
                EXPECT_NEAR(m.getScale(0), c.x, 1e-15);
                EXPECT_NEAR(m.getScale(1), c.y, 1e-15);
                EXPECT_NEAR(m.getScale(2), c.z, 1e-15);
            }
        }
    });
    // captureReports gathers whatever is reported while the lambda runs; an empty string means
    // nothing was reported.
    EXPECT_EQ(reports, "");
}

TEST(KeyframeTrack, HideAndFreezeSegments)
{
    // Keyframes at frames 0, 10 (Hide), 15 (Freeze), 20 (Hide, last).
    const KeyframeTrack base = track({{0, 0}, {10, 5}, {5, 4}, {5, 5}});
    KeyframeTrack t = base;
    zv_Model m;
    struct Case
    {
        int frame, result;
        double x;
    } cases[] = {
        {0, -1, 0}, {9, -1, 10}, {10, 1, 10}, {11, 1, 20}, {15, -1, 20}, {16, -1, 30}, {20, -1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(t.evaluate(c.frame, &m), c.result);
        EXPECT_NEAR(m.getPosition().x, c.x, 1e-9);
    }
}

TEST(KeyframeTrack, KeyframeListText)
{
    KeyframeTrack t;
    t.insertKey(kIdentity, zv_Vector(1, 2, 3), zv_Vector(1, 1, 1), 20, InterpolationRevPow, -1);
    // Type 8 has no name, which leaves ",," in the text. The 1e300 coordinate is written out in
    // full, which pushes the list past 300 characters.
    t.insertKey(kIdentity, zv_Vector(-0.5, 0, 1e300), zv_Vector(1, 1, 1), 3, 8, -1);
    const std::string& list = t.formatKeyframeList();
    const std::string first = "20 frm, REV, pos(1.00, 2.00, 3.00), sc(1.00, 1.00, 1.00)\n";
    ASSERT_GT(list.size(), first.size());
    EXPECT_EQ(list.substr(0, first.size()), first);
    // Each line shows the length, the type name, and position and scale to two decimals, and ends
    // with a newline.
    EXPECT_EQ(list.substr(first.size(), 23), "3 frm,, pos(-0.50, 0.00");
    EXPECT_GT(list.size(), 300u);
    EXPECT_EQ(list.back(), '\n');
    EXPECT_EQ(KeyframeTrack().formatKeyframeList(), "");
}

} // namespace
