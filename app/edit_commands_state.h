#pragma once
// Loop state of the edit commands and of the picking step: the auto-repeat
// gates of Undo and Redo, and what the hover pick and the selection keys
// remember from one turn to the next.

#include <cstdint>

// Auto-repeat of a held shortcut: acts at once, again after 500 ms, then
// whenever more than 25 ms have passed since the last action.
struct RepeatGate
{
    bool ready = true;
    bool repeating = false;
    bool started = false;
    uint32_t time = 0;
    // Called once a turn; true when the command runs in this turn.
    bool step(bool triggered, uint32_t now);
};

struct PickingState
{
    bool pickedOnce = false;
    int lastPickX = 0, lastPickY = 0;
    bool insertWasDown = false;
    bool deleteWasDown = false;
    // Selection passes run by the hover picks so far.
    long pickPasses = 0;
};
