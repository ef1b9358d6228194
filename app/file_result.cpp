/*
 * Gives each failure status its user-facing text, and gives each status a name for stream output.
 */
#include "file_result.h"

#include "slot_file_texts.h"

const char* FileResult::message() const
{
    switch (status) {
    case FileStatus::CannotOpen:
        return kFileCannotOpen;
    case FileStatus::CannotWrite:
        return kFileCannotWrite;
    case FileStatus::Truncated:
        return kFileTruncated;
    case FileStatus::WrongKind:
        return kFileWrongKind;
    case FileStatus::BadData:
        return kFileBadData;
    case FileStatus::WrongModel:
        return kFileWrongModel;
    case FileStatus::OutOfRange:
        return kFileOutOfRange;
    // Success shows nothing, and for NoModel the command's own message gives the reason.
    case FileStatus::Done:
    case FileStatus::NoModel:
        break;
    }
    return "";
}

std::ostream& operator<<(std::ostream& out, FileStatus status)
{
    static const char* const names[] = {"Done",    "CannotOpen", "CannotWrite", "Truncated", "WrongKind",
                                        "BadData", "WrongModel", "OutOfRange",  "NoModel"};
    // The names follow the enum's declared order, so the cast indexes them directly; any value
    // outside 0 to 8 prints "?".
    const int i = static_cast<int>(status);
    return out << (i >= 0 && i < 9 ? names[i] : "?");
}
