/*
 * Gives a monotonic millisecond clock and a sleep, each routed through a replaceable std::function
 * kept in a function-local static. zv_SetClock replaces both hooks at once. The timer-period calls
 * only check their argument.
 */
#include "zv_platform_time.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace {

std::function<uint32_t()>& clockHook()
{
    static std::function<uint32_t()> hook;
    return hook;
}

std::function<void(unsigned)>& sleepHook()
{
    static std::function<void(unsigned)> hook;
    return hook;
}

} // namespace

uint32_t zv_TimeMs()
{
    if (clockHook())
        return clockHook()();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Cutting to 32 bits makes the count wrap every 2^32 ms, about 49.7 days.
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

void zv_SleepMs(unsigned ms)
{
    if (sleepHook()) {
        sleepHook()(ms);
        return;
    }
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // When a signal interrupts the sleep, clock_nanosleep writes the time left into ts, so the
    // loop resumes with only the remainder.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}

void zv_SetClock(std::function<uint32_t()> now, std::function<void(unsigned)> sleep)
{
    clockHook() = std::move(now);
    sleepHook() = std::move(sleep);
}

bool zv_TimerGetDevCaps(zv_TimerCaps* caps)
{
    if (!caps)
        return false;
    caps->periodMin = 1;
    caps->periodMax = 1000000;
    return true;
}

bool zv_TimerBeginPeriod(unsigned ms)
{
    return ms >= 1;
}

bool zv_TimerEndPeriod(unsigned ms)
{
    return ms >= 1;
}
