#pragma once
// Frame pacing of a polling main loop at 60 frames per second, the millisecond
// clock, the timer-resolution calls and vertical-sync control.
// Times are milliseconds of the platform clock as unsigned 32-bit values; every
// comparison uses the time elapsed since a start, so the counter's wrap does no harm.

#include <cstdint>

// Paces one loop turn per call of waitFrame: sleeps in 1 ms steps until the
// turn's frame slot is due, or skips the drawing of a turn that arrives after
// the next slot has begun. Counts drawn and skipped frames per second.
// Holds a 1 ms timer resolution for its lifetime.
class zv_FrameController
{
public:
    zv_FrameController();
    ~zv_FrameController();
    zv_FrameController(const zv_FrameController&) = delete;
    zv_FrameController& operator=(const zv_FrameController&) = delete;

    // Called once per loop turn; sets the draw flag.
    void waitFrame();
    // Whether this turn draws.
    bool getDrawFlag() const { return drawFlag; }
    // Back to 1000 / 60 ms.
    void setDefaultInterval();

    // Frames counted in the last completed second, and those of them skipped.
    int getFPS() const { return fps; }
    int getSkipPerSecond() const { return skippedPerSecond; }

private:
    uint32_t startTime = 0;
    int fps = 0;
    int skippedPerSecond = 0;
    float interval;
    bool drawFlag = false;
    bool skipAllowed = true;
    bool firstCall = true;
    uint32_t frameCount = 0;
    uint32_t skipCount = 0;
};

// The clock's current time in milliseconds.
uint32_t zv_GetTime();
// Raise and lower the timer resolution to the device minimum; true on success.
bool zv_BeginTimerPeriod();
bool zv_EndTimerPeriod();

// With the OpenGL context of the shown 3D view current: true when its display
// offers a swap-control extension, whose swap-interval function is then loaded.
bool zv_InitVSyncControl();
// Sets the swap interval to 0 (no wait for the vertical retrace); only after
// zv_InitVSyncControl returned true. False when it could not be set.
bool zv_DisableVSync();
