#pragma once
// What a read or write of one of the application's own files (setup, motion, scene,
// settings) came to: done, or why not. The readers and writers show nothing and touch no
// widget; the commands show the reason's text and then their own message.

#include <ostream>

enum class FileStatus
{
    Done,
    CannotOpen,  // a missing file, a folder or a device
    CannotWrite, // not created, or a write failed
    Truncated,   // the file ends before a line or a tag it needs
    WrongKind,   // the first line holds no magic of the format
    BadData,     // a line's fields are too few or out of range, or a parent table that cannot be built
    WrongModel,  // a setup naming an object the slot does not have
    OutOfRange,  // joints that, linked and posed, would leave the slot's far limit
    NoModel      // the slot has no objects to read into; the caller's message says it
};

struct [[nodiscard]] FileResult
{
    FileStatus status = FileStatus::Done;

    FileResult() = default;
    FileResult(FileStatus status) : status(status) {}
    bool ok() const { return status == FileStatus::Done; }
    explicit operator bool() const { return ok(); }
    // The text the user is shown for the reason; empty for Done and NoModel.
    const char* message() const;
};

// The status's name ("Truncated"), for test output.
std::ostream& operator<<(std::ostream& out, FileStatus status);
