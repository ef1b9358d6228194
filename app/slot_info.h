#pragma once
// SlotInfo: the main loop's record of one slot: its mode and the names of
// the files loaded into it or saved from it.

#include <string>

// Slot modes.
enum SlotMode
{
    ModeJointPosition = 0, // hierarchy unlinked: joints are placed
    ModeMotionMaking = 1,  // hierarchy linked: poses are edited and recorded
    ModePlaying = 2
};

struct SlotInfo
{
    int mode = ModeJointPosition;
    std::string motionFile;
    std::string setupFile;
    std::string modelFile;
    // Whether the slot has keyframes; set by the scene save.
    bool hasMotion = false;
};
