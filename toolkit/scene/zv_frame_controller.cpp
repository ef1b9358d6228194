#include "zv_frame_controller.h"

#include "zv_platform_swap.h"
#include "zv_platform_time.h"

namespace {

constexpr float defaultInterval = 1000.0f / 60.0f;

// Milliseconds from start to now, across the counter's wrap.
uint32_t elapsedSince(uint32_t start)
{
    return uint32_t(zv_TimeMs() - start);
}

} // namespace

zv_FrameController::zv_FrameController() : interval(defaultInterval)
{
    zv_TimerBeginPeriod(1);
}

zv_FrameController::~zv_FrameController()
{
    zv_TimerEndPeriod(1);
}

void zv_FrameController::setDefaultInterval()
{
    interval = defaultInterval;
}

void zv_FrameController::waitFrame()
{
    ++frameCount;
    if (firstCall) {
        startTime = zv_TimeMs();
        drawFlag = true;
        firstCall = false;
        return;
    }
    // Slot offsets from the start of the current second, truncated to whole ms.
    bool late = false;
    if (skipAllowed) {
        uint32_t limit = uint32_t(double(interval) * double(frameCount + 1));
        if (elapsedSince(startTime) > limit) {
            ++skipCount;
            drawFlag = false;
            late = true;
        }
    }
    if (!late) {
        uint32_t target = uint32_t(double(interval) * double(frameCount));
        // One sleep to the last millisecond before the slot, then 1 ms steps: the frame
        // starts as close to its slot as with 1 ms steps alone, with a few wake-ups a frame
        // instead of one a millisecond (they cost CPU while the program rests).
        for (uint32_t elapsed; (elapsed = elapsedSince(startTime)) <= target;)
            zv_SleepMs(target - elapsed >= 2 ? target - elapsed : 1);
        drawFlag = true;
    }
    if (elapsedSince(startTime) >= 1000) {
        startTime = zv_TimeMs();
        fps = int(frameCount);
        skippedPerSecond = int(skipCount);
        frameCount = 0;
        skipCount = 0;
    }
}

uint32_t zv_GetTime()
{
    return zv_TimeMs();
}

bool zv_BeginTimerPeriod()
{
    zv_TimerCaps caps;
    return zv_TimerGetDevCaps(&caps) && zv_TimerBeginPeriod(caps.periodMin);
}

bool zv_EndTimerPeriod()
{
    zv_TimerCaps caps;
    return zv_TimerGetDevCaps(&caps) && zv_TimerEndPeriod(caps.periodMin);
}

bool zv_InitVSyncControl()
{
    return zv_GLXProbeSwapControl();
}

bool zv_DisableVSync()
{
    return zv_GLXSetSwapInterval(0);
}
