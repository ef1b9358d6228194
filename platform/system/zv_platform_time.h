// Clock, sleep and timer resolution, in place of the multimedia timer and Sleep().
// Provides:
//  - zv_TimeMs: milliseconds of a monotonic clock, wrapping as an unsigned 32-bit count;
//  - zv_SleepMs: sleeps at least the given milliseconds;
//  - zv_SetClock: replaces both with a program's own (tests run pacing without waiting);
//  - the timer-period calls: accepted and answered with success; the clock is always 1 ms.
// Lacks: a system-wide timer resolution (Linux has none to raise).
#pragma once
#include <cstdint>
#include <functional>

uint32_t zv_TimeMs();
void zv_SleepMs(unsigned ms);

// Routes zv_TimeMs and zv_SleepMs through the given functions; an empty function
// restores the system's clock or sleep.
void zv_SetClock(std::function<uint32_t()> now, std::function<void(unsigned)> sleep);

// The timer device's capabilities: the smallest and largest period in ms.
struct zv_TimerCaps
{
    unsigned periodMin;
    unsigned periodMax;
};
// Always succeeds with a period range of 1 ms to 1,000,000 ms.
bool zv_TimerGetDevCaps(zv_TimerCaps* caps);
// Requests and releases a timer resolution; true for any period of at least 1 ms.
bool zv_TimerBeginPeriod(unsigned ms);
bool zv_TimerEndPeriod(unsigned ms);
