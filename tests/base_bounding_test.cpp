// Bounding spheres: touching now, touching on the way, time of first contact.

#include "zv_bounding.h"
#include "zv_model.h"

#include <gtest/gtest.h>

namespace {

// Builds a volume moving from from to to. Passing the same point twice gives a sphere at rest,
// which is what the touching-now cases use.
zv_BoundingVolume sphere(double r, const zv_Vector& from, const zv_Vector& to)
{
    zv_BoundingVolume v;
    v.setRadius(r);
    v.setStartPos(from);
    v.setEndPos(to);
    return v;
}

// Places a model for a move: snapshot at from, then moved to to.
void move(zv_Model& m, const zv_Vector& from, const zv_Vector& to)
{
    // The snapshot keeps the start of the move and the position after the second move is its end;
    // the moving checks read both.
    m.glMoveTo(from);
    m.takeSnapshot();
    m.glMoveTo(to);
}

} // namespace

TEST(Bounding, RadiusRules)
{
    zv_BoundingVolume v;
    EXPECT_EQ(v.getRadius(), 0);
    EXPECT_TRUE(v.getStartPos() == zv_Vector());
    EXPECT_TRUE(v.getEndPos() == zv_Vector());
    // A radius of -1 is refused and the radius stays 0, while -1e-9 is kept as set.
    v.setRadius(-1);
    EXPECT_EQ(v.getRadius(), 0);
    v.setRadius(-1e-9);
    EXPECT_EQ(v.getRadius(), -1e-9);
    v.setRadius(2);
    EXPECT_EQ(v.getRadius(), 2);

    zv_Model m;
    m.setBoundRadius(3);
    // For a model, neither -1 nor 0 replaces the bound radius of 3.
    m.setBoundRadius(-1);
    m.setBoundRadius(0);
    EXPECT_EQ(m.getBoundRadius(), 3);
}

TEST(Bounding, SpheresTouchingNow)
{
    struct Case
    {
        double ra, rb;
        zv_Vector a, b;
        bool touch;
    } cases[] = {
        {1, 1, {0, 0, 0}, {2, 0, 0}, true}, // touching counts
        {1, 1, {0, 0, 0}, {2.001, 0, 0}, false}, {1, 1, {0, 0, 0}, {1, 1, 1}, true},
        {0.5, 2, {1, 1, 1}, {1, 3.4, 1}, true},  {0.5, 2, {1, 1, 1}, {1, 3.6, 1}, false},
        {0, 0, {1, 1, 1}, {1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << " " << c.b.y << " " << c.b.z);
        // Spheres touch when the centre distance is at most the radius sum. (1, 1, 1) lies √3 ≈
        // 1.73 from the origin, under 2. y 3.4 lies 2.4 from 1, under 2.5, while 3.6 gives 2.6.
        EXPECT_EQ(sphere(c.ra, c.a, c.a).isInterSphere(sphere(c.rb, c.b, c.b)), c.touch);
        zv_Model ma, mb;
        ma.setBoundRadius(c.ra);
        mb.setBoundRadius(c.rb);
        ma.glMoveTo(c.a);
        mb.glMoveTo(c.b);
        // Both orders of the pair must give the same answer.
        EXPECT_EQ(ma.isInter(&mb), c.touch);
        EXPECT_EQ(mb.isInter(&ma), c.touch);
    }
    zv_Model m;
    // A null partner never touches.
    EXPECT_FALSE(m.isInter(nullptr));
}

// Radius 1 each; A and B move from their start to their end positions.
TEST(Bounding, MovingSpheres)
{
    struct Case
    {
        const char* what;
        zv_Vector a0, a1, b0, b1;
        bool touch;
        // The earlier of the two times at which the centre distance equals 2, with the lines of
        // motion extended past the move. It is 0 when the distance never reaches 2.
        double time;
    } cases[] = {
        {"B passes through A", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {-10, 0, 0}, true, 0.4},
        {"B passes 5 above", {0, 0, 0}, {0, 0, 0}, {10, 5, 0}, {-10, 5, 0}, false, 0},
        // Never nearer than 10: the line of motion, extended backward, would
        // pass through A at time -1.2.
        {"B moves away", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, false, -1.2},
        {"B stops short", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}, false, 8.0 / 7.0},
        {"B stops at contact", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {2, 0, 0}, true, 1},
        {"both move, meet halfway", {-5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {-5, 0, 0}, true, 0.4},
        {"move together, apart", {0, 0, 0}, {4, 4, 4}, {3, 0, 0}, {7, 4, 4}, false, 0},
        {"touching at the start", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {9, 0, 0}, true, -0.375},
        {"unmoved and apart", {0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, false, 0},
        {"grazing passage", {0, 0, 0}, {0, 0, 0}, {-3, 2, 0}, {3, 2, 0}, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B passes through A: relative x 10 - 20t = 2 gives t = 0.4. B moves away: 10 + 10t = -2
        // gives the earlier root, t = -1.2. Touching at the start: 1 + 8t = -2 gives -0.375.
        zv_BoundingVolume a = sphere(1, c.a0, c.a1), b = sphere(1, c.b0, c.b1);
        EXPECT_EQ(a.isInterMove(b), c.touch);
        EXPECT_NEAR(a.getInterTime(b), c.time, 1e-9);

        zv_Model ma, mb;
        ma.setBoundRadius(1);
        mb.setBoundRadius(1);
        move(ma, c.a0, c.a1);
        move(mb, c.b0, c.b1);
        // Models moved by move must give the same answers as the bare volumes.
        EXPECT_EQ(ma.isInterMove(&mb), c.touch);
        EXPECT_NEAR(ma.getInterTime(&mb), c.time, 1e-9);
    }
}

TEST(Bounding, ModelsWithoutSnapshots)
{
    zv_Model a, b;
    a.setBoundRadius(1);
    b.setBoundRadius(1);
    b.glMoveTo(1, 0, 0);
    EXPECT_TRUE(a.isInter(&b));
    // Without snapshots there is no move to test, and the time is 0. isInter needs no snapshot.
    EXPECT_FALSE(a.isInterMove(&b));
    EXPECT_EQ(a.getInterTime(&b), 0);
    a.takeSnapshot();
    EXPECT_FALSE(a.isInterMove(&b));
    EXPECT_EQ(a.getInterTime(&b), 0);
    // Only once both models have snapshots does the move count. Both are at rest 1 apart, so they
    // touch.
    b.takeSnapshot();
    EXPECT_TRUE(a.isInterMove(&b));
    EXPECT_FALSE(a.isInterMove(nullptr));
    EXPECT_EQ(a.getInterTime(nullptr), 0);
}

// World positions count: a child moves with its parent.
TEST(Bounding, ContactTimeRestoresTheMoment)
{
    zv_Model base, a, b;
    a.setParent(&base, false);
    base.glMoveTo(0, 0, 10);
    a.setBoundRadius(1);
    b.setBoundRadius(1);
    a.takeSnapshot();
    b.glMoveTo(10, 0, 10);
    b.takeSnapshot();
    b.glMoveTo(-10, 0, 10);
    base.glMoveTo(0, 0, 10); // the parent stays where it was
    ASSERT_TRUE(a.isInterMove(&b));
    double t = a.getInterTime(&b);
    EXPECT_NEAR(t, 0.4, 1e-9);
    // Restoring b to t = 0.4 places it at x = 10 - 20 × 0.4 = 2. That is exactly the radius sum
    // from a, whose world position (0, 0, 10) comes from its parent.
    ASSERT_TRUE(b.restoreSnapshot(t));
    EXPECT_NEAR(b.getPosition().x, 2, 1e-9);
    EXPECT_TRUE(a.isInter(&b));
}
