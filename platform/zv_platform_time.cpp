/*
 * Provides a monotonic millisecond clock that wraps as a 32-bit count, and a sleep that resumes
 * after signal interruptions.
 */
#include "zv_platform_time.h"

#include <cerrno>
#include <ctime>

uint32_t zv_TimeMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

void zv_SleepMs(unsigned ms)
{
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}
