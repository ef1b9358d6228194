// Clock and sleep, in place of the multimedia timer and Sleep().
//  - zv_TimeMs: milliseconds of a monotonic clock, wrapping as an unsigned 32-bit count.
//  - zv_SleepMs: sleeps at least the given milliseconds.
//  - timer resolution requests are accepted and ignored: the clock is always 1 ms.
#pragma once
#include <cstdint>

uint32_t zv_TimeMs();
void zv_SleepMs(unsigned ms);
