#pragma once
// The main loop's state of pose editing in motion-making mode: the edit in
// progress (one undo step per drag or key stroke), the slider values of the
// previous turn and the reference axes of local turns.

#include "zv_angle.h"
#include "zv_vector.h"

class CharacterSlot;
class zv_Model;

struct PoseEditState
{
    bool editOpen = false;
    bool changed = false;
    // The slot and joint the open edit began on.
    int editSlot = -1;
    int editObject = -1;
    zv_Angle startAngle;
    zv_Vector startPosition;
    zv_Vector startScale;
    // Slider values at the end of the previous turn (taken at the block's first turn).
    bool started = false;
    double lastHead = 0.0, lastPitch = 0.0, lastBank = 0.0;
    // The joint's frame (parent coordinates) of the latest drag.
    zv_Vector refPosition, refUp, refDirection, refSide;
    bool leftWasDown = false;
    // The frame last reproduced from the frame slider.
    int sliderFrame = 0;
};

// What the steps of one turn of motion-making mode share: the current slot, its selected
// joint (null when none), whether the sliders turn in the joint's own axes, and the left
// mouse button as the turn began.
struct MotionTurn
{
    CharacterSlot& slot;
    zv_Model* joint;
    bool local;
    bool leftDown;
};
