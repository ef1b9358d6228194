#pragma once
// The menu commands of the main loop's turn as one ordered table. A menu pick only stores
// its command number in the panel; at a few points of the next turn the loop walks the
// table's entries of that point in table order, and an entry whose command is pending
// takes it (the panel's pendingCommand back to 0) and runs its handler.

class PantomoApp;

// The points of a turn where commands are tested, in the turn's order.
enum class TurnPhase
{
    BeforeEditing,        // after the slot switch, before the view toggles
    MotionMakingStart,    // the first step of the motion-making block
    AfterKeyframeButtons, // in the motion-making block, after the keyframe buttons
    AfterModeBlock,       // after the block of the slot's mode, when the slot has objects
    AfterEditing          // after the picking step and the timeline
};

enum class CommandRun
{
    // Only in a walk that finds the command pending, which the entry takes first.
    WhenPicked,
    // In every walk, told whether the command was picked: the handler also answers its
    // shortcut keys held down, or reads a panel button in its place of the turn.
    EveryWalk
};

struct TurnCommand
{
    // The menu command; 0 for a step of the walk that answers no command (a panel button).
    int command;
    TurnPhase phase;
    CommandRun run;
    // Entries of one group (not 0) stand next to each other: once one of them ran, the
    // others wait for the next walk, even when a pick made during a dialog of the first
    // one is pending.
    int group;
    void (*handler)(PantomoApp& app, bool picked);
};
