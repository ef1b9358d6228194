// Frame pacing with an injected clock: first frame, late frames, counters and
// the 32-bit wrap of the millisecond count.
#include "zv_frame_controller.h"
#include "zv_platform_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A clock that only moves when the paced loop sleeps or works.
class FakeClock
{
public:
    explicit FakeClock(uint32_t start) : now(start)
    {
        zv_SetClock([this] { return now; },
                    [this](unsigned ms) {
                        ++sleeps;
                        now += ms;
                        // A pacing fault would spin here for days of fake time.
                        if (sleeps > 1000000)
                            now += 1000000;
                    });
    }
    ~FakeClock() { zv_SetClock(nullptr, nullptr); }
    void work(uint32_t ms) { now += ms; }

    uint32_t now;
    long sleeps = 0;
};

// Runs turns of work ms each until the fake clock has advanced by duration
// ms; counts drawn and skipped turns.
struct LoopResult
{
    int drawn = 0;
    int skipped = 0;
    long sleeps = 0;
};

LoopResult runLoop(zv_FrameController& fc, FakeClock& clock, uint32_t duration, uint32_t work)
{
    LoopResult r;
    uint32_t start = clock.now;
    long sleeps0 = clock.sleeps;
    while (uint32_t(clock.now - start) < duration) {
        fc.waitFrame();
        (fc.getDrawFlag() ? r.drawn : r.skipped)++;
        clock.work(work);
    }
    r.sleeps = clock.sleeps - sleeps0;
    return r;
}

} // namespace

TEST(FrameController, FirstFrameAtOnceThenFramesOnTheirSlots)
{
    FakeClock clock(5000);
    zv_FrameController fc;
    EXPECT_FALSE(fc.getDrawFlag());
    fc.waitFrame();
    EXPECT_TRUE(fc.getDrawFlag());
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(clock.now, 5000u);
    // The first call counted one frame: the second is due at 2 x 16.67 ms
    // (33 ms, truncated), and the turn runs just past it.
    fc.waitFrame();
    EXPECT_TRUE(fc.getDrawFlag());
    EXPECT_EQ(clock.now, 5034u);
    fc.waitFrame();
    // The interval is the float just below 16 2/3: slot 3 truncates to 49 ms.
    EXPECT_EQ(clock.now, 5050u);
}

TEST(FrameController, LateTurnIsSkippedWithoutSleepingUntilItCatchesUp)
{
    FakeClock clock(100);
    zv_FrameController fc;
    fc.waitFrame();      // slots from 100
    clock.work(33 + 40); // 40 ms after the second slot
    fc.waitFrame();
    EXPECT_FALSE(fc.getDrawFlag());
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(fc.getSkipPerSecond(), 0) << "counters roll over only after a second";
    // Turns without work use up the slots they missed: slot 3 (50 ms) is
    // also past its end at 73 ms, slot 4 (66 ms) is not and draws at once.
    fc.waitFrame();
    EXPECT_FALSE(fc.getDrawFlag());
    fc.waitFrame();
    EXPECT_TRUE(fc.getDrawFlag());
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(clock.now, 173u);
    // Caught up: the next turn sleeps to slot 5 (83 ms).
    fc.waitFrame();
    EXPECT_TRUE(fc.getDrawFlag());
    EXPECT_EQ(clock.now, 184u);
    EXPECT_GT(clock.sleeps, 0);
}

TEST(FrameController, KeepingUpReportsSixtyFramesASecond)
{
    struct Case
    {
        uint32_t start;
        uint32_t work;
    } cases[] = {
        {1000, 0},
        {1000, 5},
        {1000, 15},
        // Across the wrap of the 32-bit count.
        {0xFFFFFFFFu - 1500, 5},
        {0xFFFFFFFFu - 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", work " << c.work);
        FakeClock clock(c.start);
        zv_FrameController fc;
        LoopResult r = runLoop(fc, clock, 3000, c.work);
        EXPECT_NEAR(fc.getFPS(), 60, 1);
        EXPECT_EQ(fc.getSkipPerSecond(), 0);
        EXPECT_EQ(r.skipped, 0);
        EXPECT_NEAR(r.drawn, 180, 3);
        // 1 ms sleeps fill the time left over: never more than the elapsed ms.
        EXPECT_LE(r.sleeps, 3000);
    }
}

// A waiting turn wakes a few times, not once a millisecond: wake-ups cost CPU at rest.
TEST(FrameController, WaitingTurnsWakeAFewTimesAFrame)
{
    for (uint32_t work : {0u, 5u, 15u}) {
        FakeClock clock(1000);
        zv_FrameController fc;
        LoopResult r = runLoop(fc, clock, 3000, work);
        EXPECT_EQ(r.skipped, 0) << "work " << work;
        EXPECT_NEAR(r.drawn, 180, 3) << "work " << work;
        EXPECT_LE(r.sleeps, 2 * r.drawn) << "work " << work;
    }
}

TEST(FrameController, SlowLoopSkipsDrawingButCountsEveryTurn)
{
    FakeClock clock(0xFFFFFFFFu - 700);
    zv_FrameController fc;
    LoopResult r = runLoop(fc, clock, 3000, 25);
    // 25 ms turns: 40 turns a second, a third of them behind by a whole slot.
    EXPECT_NEAR(fc.getFPS(), 40, 2);
    EXPECT_GT(fc.getSkipPerSecond(), 5);
    EXPECT_LT(fc.getSkipPerSecond(), fc.getFPS());
    EXPECT_GT(r.drawn, 0);
    EXPECT_GT(r.skipped, 0);
    EXPECT_LE(r.sleeps, 3000);
}

TEST(FrameController, DefaultIntervalAndTimerCalls)
{
    FakeClock clock(42);
    zv_FrameController fc;
    fc.setDefaultInterval();
    runLoop(fc, clock, 2100, 1);
    EXPECT_NEAR(fc.getFPS(), 60, 1);
    EXPECT_EQ(zv_GetTime(), clock.now);
    EXPECT_TRUE(zv_BeginTimerPeriod());
    EXPECT_TRUE(zv_EndTimerPeriod());
}

TEST(FrameController, LoadedMachineKeepsTheTurnsToTheSlots)
{
    // Turns of uneven work, as on a busy machine: mostly short, now and then a
    // stall of two or three slots, once in a while one of four.
    const uint32_t pattern[] = {2, 6, 1, 0, 40, 3, 9, 2, 45, 4, 1, 12, 0, 70, 5, 3};
    FakeClock clock(0xFFFFFFFFu - 400);
    zv_FrameController fc;
    const uint32_t start = clock.now;
    int turns = 0;
    int drawn = 0;
    while (uint32_t(clock.now - start) < 3000) {
        fc.waitFrame();
        ++turns;
        drawn += fc.getDrawFlag();
        clock.work(pattern[turns % (sizeof pattern / sizeof pattern[0])]);
    }
    // Stalled turns give up their drawing, but every turn takes one slot: no
    // more turns than slots, and the count of the last second stays near 60.
    EXPECT_GE(fc.getFPS(), 55);
    EXPECT_LE(fc.getFPS(), 61);
    EXPECT_LE(turns, 181);
    EXPECT_GT(fc.getSkipPerSecond(), 0);
    EXPECT_LT(drawn, turns);
    EXPECT_GE(drawn, turns / 2);
}
