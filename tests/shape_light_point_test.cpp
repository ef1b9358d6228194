// Light parameters, point sets with reused IDs, and curve sample caches.

#include "zv_curve.h"
#include "zv_light.h"
#include "zv_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Serves both as the clamp bound in the expected values and for converting the stored radian
// cut-off back to degrees.
const double kPi = 3.14159265358979323846;

// --- light ---

TEST(Light, Defaults)
{
    zv_Light light;
    EXPECT_EQ(light.getObjectType(), 17);
    EXPECT_EQ(light.getLightType(), 0);
    EXPECT_EQ(light.getAttenuation(0), 0.0);
    EXPECT_EQ(light.getAttenuation(1), 0.0);
    EXPECT_EQ(light.getAttenuation(2), 1.0);
    EXPECT_EQ(light.getAttenuation(3), 0.0);
    // An index outside 0..2, whether 3 or negative, reads as 0 rather than failing.
    EXPECT_EQ(light.getAttenuation(-1), 0.0);
    EXPECT_EQ(light.getSpotExponent(), 0.0);
    EXPECT_DOUBLE_EQ(light.getSpotCutOff(), 0.19634954084936207);
    ASSERT_NE(light.getPaletteObject(), nullptr);
    EXPECT_EQ(light.getPaletteSize(), 0);

    zv_Light spot(zv_SPOT_LIGHT);
    EXPECT_EQ(spot.getLightType(), 2);
    // setLightType stores any int without a range check, so the read back returns 7 as given.
    spot.setLightType(7); // unchecked
    EXPECT_EQ(spot.getLightType(), 7);
}

// Attenuation and spot exponent setters store negatives and values at or below 1e-9 as 0. Values
// of 1e-8 and up pass unchanged, so the cut to zero lies between those two magnitudes.
TEST(Light, SmallValuesBecomeZero)
{
    struct Case
    {
        double in, stored;
    } cases[] = {{-1, 0}, {0.5, 0.5}, {1e-9, 0}, {1e-8, 1e-8}, {0, 0}, {3, 3}};
    for (const Case& c : cases) {
        zv_Light light;
        // All three slots get the same input so the inner loop can check each against one expected
        // value.
        light.setAttenuation(c.in, c.in, c.in);
        light.setSpotExponent(c.in);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(light.getAttenuation(i), c.stored) << c.in;
        EXPECT_EQ(light.getSpotExponent(), c.stored) << c.in;
    }
    zv_Light light;
    // Mixed inputs show each slot is filtered on its own: -1 becomes 0, 0.5 is kept, 1e-9 becomes
    // 0.
    light.setAttenuation(-1, 0.5, 1e-9);
    EXPECT_EQ(light.getAttenuation(0), 0.0);
    EXPECT_EQ(light.getAttenuation(1), 0.5);
    EXPECT_EQ(light.getAttenuation(2), 0.0);
}

// The engine hands the cut-off to OpenGL in degrees, which takes 0 to 90 or exactly 180.
TEST(Light, SpotCutOffStaysWithinWhatOpenGLTakes)
{
    struct Case
    {
        double in, stored;
    } cases[] = {
        {kPi / 2, kPi / 2},
        {1.5707963267948966, 1.5707963267948966},
        {-0.1, 0},
        {1e-9, 0},
        {1e-8, 1e-8},
        {0.3, 0.3},
        {kPi / 2 + 1e-6, kPi / 2},
        {2.0, kPi / 2},
        {kPi, kPi},
        {4.0, kPi / 2},
        {100.0, kPi / 2},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Each case checks the clamp. Above pi/2 goes to pi/2, except exactly pi, which is kept.
    // Negatives, tiny values and NaN go to 0. For example, 2.0 and 4.0 both store pi/2, while pi
    // stays pi.
    for (const Case& c : cases) {
        zv_Light light(zv_SPOT_LIGHT);
        light.setSpotCutOff(c.in);
        EXPECT_EQ(light.getSpotCutOff(), c.stored) << c.in;
        // pi/2 converts to 90 and pi to 180. The 1e-9 slack absorbs rounding in the multiply and
        // divide.
        const double degrees = light.getSpotCutOff() * 180.0 / kPi;
        EXPECT_TRUE((degrees >= 0 && degrees <= 90.0 + 1e-9) || std::fabs(degrees - 180.0) < 1e-9) << c.in;
    }
}

// --- point set ---

std::vector<int> pushN(zv_Point& p, int n)
{
    // Point i gets coordinates (i, 10i, 100i), so later checks can tell which push a stored value
    // came from. The returned IDs are in push order, and on a fresh set they are 0..n-1.
    std::vector<int> ids;
    for (int i = 0; i < n; i++)
        ids.push_back(p.pushVertex(zv_Vector(i, 10 * i, 100 * i)));
    return ids;
}

// Removed IDs are handed out again in reverse order of removal, before any fresh ID. Once they run
// out, the next ID equals the original count. In "three removed", removing 4, 0, 2 makes pushes
// return 2, 0, 4, then 5.
TEST(PointSet, IdsAreReusedLastInFirstOut)
{
    struct Case
    {
        const char* name;
        int initial;
        std::vector<int> removed;
        std::vector<int> nextPushes;
    } cases[] = {
        {"one removed", 3, {1}, {1, 3}},
        {"two removed", 3, {1, 0}, {0, 1, 3}},
        {"last removed", 3, {2}, {2, 3}},
        {"three removed", 5, {4, 0, 2}, {2, 0, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Point p;
        std::vector<int> first = pushN(p, c.initial);
        for (int i = 0; i < c.initial; i++)
            EXPECT_EQ(first[i], i);
        for (int id : c.removed)
            EXPECT_TRUE(p.removeVertex(id));
        EXPECT_EQ(p.getSize(), c.initial - static_cast<int>(c.removed.size()));
        for (int expected : c.nextPushes) {
            EXPECT_EQ(p.pushVertex(zv_Vector(-1, -2, -3)), expected);
            // A reused ID starts with default state: drawn, colour -1, and the new coordinates
            // rather than the removed point's.
            EXPECT_TRUE(p.getDrawMode(expected));
            EXPECT_EQ(p.getColorID(expected), -1);
            const float* f = p.getVertex(expected);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f[0], -1.0f);
            EXPECT_EQ(f[2], -3.0f);
        }
    }
}

TEST(PointSet, ErasedIdsAnswerAsMissing)
{
    zv_Point p;
    pushN(p, 3);
    p.setColorID(1, 4);
    ASSERT_TRUE(p.removeVertex(1));
    EXPECT_FALSE(p.removeVertex(1));
    // A missing ID answers -2 for its colour, which differs from the default colour -1 of a live
    // point.
    EXPECT_EQ(p.getColorID(1), -2);
    EXPECT_FALSE(p.getDrawMode(1));
    EXPECT_EQ(p.getVertex(1), nullptr);
    EXPECT_FALSE(p.setVertex(1, zv_Vector(1, 1, 1)));
    EXPECT_EQ(p.getColorID(9), -2);
    EXPECT_EQ(p.getColorID(-1), -2);
    EXPECT_TRUE(p.isAllDefaultColor());
    p.setDrawMode(1, false); // nothing for a missing ID
    EXPECT_TRUE(p.isAllDrawn());

    // The drawers walk the existing IDs in ascending order.
    std::vector<int> walked;
    // getNext(-1) starts the walk at the lowest live ID, and a return of -1 ends it.
    for (int id = p.getIDAdmin()->getNext(-1); id != -1; id = p.getIDAdmin()->getNext(id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<int>{0, 2}));
    // The position array is indexed by ID times three, so ID 2's y value (10 * 2 = 20) stays at
    // offset 7 after ID 1 is removed.
    EXPECT_EQ(p.getPosArray()[3 * 2 + 1], 20.0f);
}

TEST(PointSet, HiddenAndColouredCounts)
{
    zv_Point p;
    pushN(p, 3);
    p.setDrawMode(0, false);
    // Hiding the same point twice is undone by a single show below, so repeated calls do not
    // stack.
    p.setDrawMode(0, false);
    EXPECT_FALSE(p.isAllDrawn());
    p.setDrawMode(0, true);
    EXPECT_TRUE(p.isAllDrawn());

    p.setColorID(2, 3);
    p.setColorID(2, 5);
    EXPECT_EQ(p.getColorID(2), 5);
    EXPECT_FALSE(p.isAllDefaultColor());
    // A negative colour ID is stored as -1, the default, so the point no longer counts as
    // coloured.
    p.setColorID(2, -7);
    EXPECT_EQ(p.getColorID(2), -1);
    EXPECT_TRUE(p.isAllDefaultColor());

    // Removing a hidden, coloured point takes it out of both counts; its reused ID starts clean.
    p.setDrawMode(1, false);
    // Colour 0 counts as non-default; only -1 is the default.
    p.setColorID(1, 0);
    ASSERT_TRUE(p.removeVertex(1));
    EXPECT_TRUE(p.isAllDrawn());
    EXPECT_TRUE(p.isAllDefaultColor());
    EXPECT_EQ(p.pushVertex(zv_Vector()), 1);
    EXPECT_TRUE(p.isAllDrawn());
    EXPECT_TRUE(p.getDrawMode(1));
    EXPECT_EQ(p.getColorID(1), -1);
}

TEST(PointSet, ReplaceAllForms)
{
    zv_Point p;
    pushN(p, 4);
    const zv_Vector arr[2] = {{1, 2, 3}, {4, 5, 6}};
    // The first argument is a count. A negative count is refused and leaves all four points in
    // place.
    EXPECT_FALSE(p.setVertex(-1, arr));
    EXPECT_EQ(p.getSize(), 4);
    EXPECT_TRUE(p.setVertex(3, static_cast<const zv_Vector*>(nullptr)));
    EXPECT_EQ(p.getSize(), 4);

    p.setDrawMode(3, false);
    p.setColorID(2, 1);
    // Replacing with two points clears the earlier hidden and colour flags and renumbers from 0.
    // ID 2 is therefore missing and is the next ID pushed.
    EXPECT_TRUE(p.setVertex(2, arr));
    EXPECT_EQ(p.getSize(), 2);
    EXPECT_TRUE(p.isAllDrawn());
    EXPECT_TRUE(p.isAllDefaultColor());
    EXPECT_EQ(p.getVertex(1)[1], 5.0f);
    EXPECT_EQ(p.getVertex(2), nullptr);
    EXPECT_EQ(p.pushVertex(zv_Vector()), 2);

    std::vector<zv_Vector> list = {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}};
    EXPECT_TRUE(p.setVertex(&list));
    EXPECT_EQ(p.getSize(), 3);
    EXPECT_EQ(p.getVertex(2)[0], 9.0f);
    // A null vector empties the set and still returns true, and IDs restart at 0.
    EXPECT_TRUE(p.setVertex(static_cast<std::vector<zv_Vector>*>(nullptr)));
    EXPECT_EQ(p.getSize(), 0);
    EXPECT_EQ(p.pushVertex(zv_Vector()), 0);

    zv_Point fromList(&list);
    // The list constructor fills points the same way as setVertex with a vector.
    EXPECT_EQ(fromList.getObjectType(), 9);
    EXPECT_EQ(fromList.getSize(), 3);
    EXPECT_EQ(fromList.getVertex(0)[0], 7.0f);
}

TEST(PointSet, StorageGrowsByDoublingAndKeepsPoints)
{
    zv_Point p;
    EXPECT_EQ(p.getCapacity(), 0);
    // Capacity starts at 1 and doubles whenever a push finds storage full. The ninth push moves it
    // from 8 to 16, and earlier points keep their values.
    const int expectedCapacity[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; i++) {
        p.pushVertex(zv_Vector(i, -i, 0.5 * i));
        EXPECT_EQ(p.getCapacity(), expectedCapacity[i]);
    }
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(p.getVertex(i)[0], static_cast<float>(i));
        EXPECT_EQ(p.getVertex(i)[2], static_cast<float>(0.5 * i));
    }
    // allClear drops points and IDs but keeps the allocated storage, so the next ID restarts at 0.
    p.allClear(false);
    EXPECT_EQ(p.getSize(), 0);
    EXPECT_EQ(p.getCapacity(), 16); // only grows
    EXPECT_EQ(p.pushVertex(zv_Vector()), 0);
}

TEST(PointSet, AllClearWithOrWithoutPalette)
{
    zv_Material m;
    zv_Point p;
    p.pushPalette(m);
    p.pushPalette(m);
    pushN(p, 2);
    p.setDrawMode(0, false);
    // Without the palette flag, allClear keeps both palette entries while resetting draw flags and
    // points. With the flag set, the palette is emptied and the material ID becomes -1.
    p.allClear(false);
    EXPECT_EQ(p.getPaletteSize(), 2);
    EXPECT_TRUE(p.isAllDrawn());
    EXPECT_EQ(p.getSize(), 0);
    p.allClear(true);
    EXPECT_EQ(p.getPaletteSize(), 0);
    EXPECT_EQ(p.getMaterialID(), -1);
}

// --- curve ---

// A straight line from a to b, counting its evaluations.
class LineCurve : public zv_Curve
{
public:
    // Along this line x = 1 + 4t and z = 3 - 4t. calls counts getPos evaluations so the test can
    // tell when makeCache resamples.
    zv_Vector a{1, 2, 3}, b{5, 2, -1};
    int calls = 0;
    zv_Vector getPos(double t) override
    {
        calls++;
        return a + (b - a) * t;
    }
    // Returning t in x lets the derivative cache expose the sample parameters directly.
    zv_Vector getDiff(double t) override { return zv_Vector(t, 0, 0); }
};

TEST(Curve, CachesDivPlusOneSamples)
{
    LineCurve c;
    EXPECT_EQ(c.getObjectType(), 0);
    EXPECT_EQ(c.getDiv(), -1);
    EXPECT_TRUE(c.isCacheDirty());
    // With the division still at -1, makeCache produces no samples and evaluates nothing.
    c.makeCache(); // no division yet
    EXPECT_TRUE(c.getPosCache()->empty());
    EXPECT_EQ(c.calls, 0);

    c.setDiv(4);
    // makeCache samples t = i / div for i = 0..div, giving div + 1 entries. At t = 0.75, x = 1 + 4
    // * 0.75 = 4.
    c.makeCache();
    ASSERT_EQ(c.getPosCache()->size(), 5u);
    ASSERT_EQ(c.getDiffCache()->size(), 5u);
    const double ts[] = {0, 0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ((*c.getDiffCache())[i].x, ts[i]);
        EXPECT_NEAR((*c.getPosCache())[i].x, 1 + 4 * ts[i], 1e-12);
        EXPECT_NEAR((*c.getPosCache())[i].z, 3 - 4 * ts[i], 1e-12);
    }
    EXPECT_FALSE(c.isCacheDirty());

    struct DivChange
    {
        int div;
        int expectedDiv;
        bool dirty;
    } changes[] = {{4, 4, false}, {0, 4, false}, {-3, 4, false}, {2, 2, true}};
    for (const DivChange& s : changes) {
        c.setDiv(s.div);
        EXPECT_EQ(c.getDiv(), s.expectedDiv) << s.div;
        EXPECT_EQ(c.isCacheDirty(), s.dirty) << s.div;
    }
    const int before = c.calls;
    c.makeCache();
    EXPECT_EQ(c.getPosCache()->size(), 3u);
    // Resampling with div 2 takes exactly three getPos calls, one per sample.
    EXPECT_EQ(c.calls, before + 3);
    c.makeCache(); // up to date: no evaluation
    EXPECT_EQ(c.calls, before + 3);
}

} // namespace
