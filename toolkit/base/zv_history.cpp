/*
 * Records undoable commands as a command list plus five parallel value stacks. Each command stores
 * the stack sizes at its Open as its start indices, so its values are the contiguous run from its
 * start to the next command's start. Open drops the commands after current and their values before
 * appending. Close only ends the pushing phase, and Undo, Redo and moveTo only move current.
 * Pushes need an open command, while reads, marks and navigation need a closed one; each misuse is
 * reported and answered with a fallback value.
 */
#include "zv_history.h"

#include "zv_error.h"

#include <algorithm>

namespace {

// Class name passed with every error report of this file.
const char* const className = "zv_History";
const char* const openMessage = "Command Open Error.";

} // namespace

void zv_History::Clear()
{
    commands.clear();
    bools.clear();
    ints.clear();
    vecs.clear();
    doubles.clear();
    strs.clear();
    // -1 means no command is done; Undo stops here and Redo starts from it.
    current = -1;
    open = false;
}

bool zv_History::Open(int type)
{
    if (open)
        return false;
    // Commands from index current + 1 on are the undone ones and are discarded here. With current
    // = 1 and four commands, keep is 2, so commands 2 and 3 go.
    const size_t keep = static_cast<size_t>(current + 1);
    if (keep < commands.size()) {
        const zv_HistoryCommand& first = commands[keep];
        // The first dropped command's start indices equal the stack sizes at its Open, so resizing
        // to them cuts exactly its values and those of every later command.
        bools.resize(static_cast<size_t>(first.GetBoolIndex()));
        ints.resize(static_cast<size_t>(first.GetIntIndex()));
        vecs.resize(static_cast<size_t>(first.GetVecIndex()));
        doubles.resize(static_cast<size_t>(first.GetDoubleIndex()));
        strs.resize(static_cast<size_t>(first.GetStrIndex()));
        commands.resize(keep);
    }
    zv_HistoryCommand com(type);
    // The new command's values start at the current end of each stack, and the pushes append after
    // it.
    com.SetBoolIndex(static_cast<int>(bools.size()));
    com.SetIntIndex(static_cast<int>(ints.size()));
    com.SetVecIndex(static_cast<int>(vecs.size()));
    com.SetDoubleIndex(static_cast<int>(doubles.size()));
    com.SetStrIndex(static_cast<int>(strs.size()));
    commands.push_back(com);
    // After truncation the new command is the last one, so current becomes commands.size() - 1.
    ++current;
    open = true;
    return true;
}

bool zv_History::Close()
{
    if (!open)
        return false;
    // Nothing about the pushed values is recorded; the next command's start indices, or the stack
    // sizes, bound them later.
    open = false;
    return true;
}

bool zv_History::openError(const char* method, int code) const
{
    zv_PutError(className, method, code, openMessage);
    return false;
}

void zv_History::PushBool(bool b)
{
    if (!open) {
        openError("PushBool", 1);
        return;
    }
    // Stored as 1 or 0 in a char stack; GetBool compares with 1.
    bools.push_back(b ? 1 : 0);
}

void zv_History::PushInt(int i)
{
    if (!open) {
        openError("PushInt", 1);
        return;
    }
    ints.push_back(i);
}

void zv_History::PushVec(const zv_Vector& v)
{
    if (!open) {
        openError("PushVec", 1);
        return;
    }
    vecs.push_back(v);
}

void zv_History::PushDouble(double d)
{
    if (!open) {
        openError("PushDouble", 1);
        return;
    }
    doubles.push_back(d);
}

void zv_History::PushStr(const std::string& s)
{
    if (!open) {
        openError("PushStr", 1);
        return;
    }
    strs.push_back(s);
}

int zv_History::GetComIndex() const
{
    // While a command is open, current already names it, yet it is not answered.
    if (open) {
        openError("GetComIndex", 1);
        return -1;
    }
    return current;
}

zv_HistoryCommand zv_History::GetCom() const
{
    if (open) {
        openError("GetCom", 1);
        return zv_HistoryNoCommand;
    }
    if (current < 0) {
        zv_PutError(className, "GetCom", 2, "Stack Empty Error.");
        return zv_HistoryNoCommand;
    }
    return commands[static_cast<size_t>(current)];
}

zv_HistoryCommand zv_History::GetCom(int n) const
{
    if (open) {
        openError("GetCom", 3);
        return zv_HistoryNoCommand;
    }
    // Only done commands, 0 to current, are reachable; an undone command above current is refused.
    if (n < 0 || n > current) {
        zv_PutError(className, "GetCom", 4, "Stack OverFlow Error.");
        return zv_HistoryNoCommand;
    }
    return commands[static_cast<size_t>(n)];
}

template <class T> bool zv_History::outOfRange(const char* method, int i, const std::vector<T>& stack) const
{
    // openError always returns false, so this reports and answers true, which makes the caller
    // return its fallback.
    if (open)
        return !openError(method, 1);
    // The index is checked against the whole stack, not one command's range, so a value of any
    // command can be read.
    if (i < 0 || static_cast<size_t>(i) >= stack.size()) {
        zv_PutError(className, method, 2, "Stack OverFlow Error.");
        return true;
    }
    return false;
}

bool zv_History::GetBool(int i) const
{
    // The fallback here is true, the same answer as a stored true.
    if (outOfRange("GetBool", i, bools))
        return true;
    return bools[static_cast<size_t>(i)] == 1;
}

int zv_History::GetInt(int i) const
{
    if (outOfRange("GetInt", i, ints))
        return -1;
    return ints[static_cast<size_t>(i)];
}

zv_Vector zv_History::GetVec(int i) const
{
    if (outOfRange("GetVec", i, vecs))
        return zv_HistoryZeroVector;
    return vecs[static_cast<size_t>(i)];
}

double zv_History::GetDouble(int i) const
{
    if (outOfRange("GetDouble", i, doubles))
        return 0;
    return doubles[static_cast<size_t>(i)];
}

std::string zv_History::GetStr(int i) const
{
    if (outOfRange("GetStr", i, strs))
        return zv_HistoryEmptyString;
    return strs[static_cast<size_t>(i)];
}

void zv_History::SetMark(bool mark)
{
    if (open) {
        openError("SetMark", 1);
        return;
    }
    // With no done command, nothing is marked and nothing is reported.
    if (current >= 0)
        commands[static_cast<size_t>(current)].SetMark(mark);
}

bool zv_History::GetMarkStatus() const
{
    if (open)
        return openError("GetMarkStatus", 1);
    if (current < 0)
        return false;
    return commands[static_cast<size_t>(current)].GetMarkStatus();
}

bool zv_History::Undo()
{
    if (open)
        return openError("Undo", 1);
    // At -1 nothing is left to undo; false is answered without a report.
    if (current < 0)
        return false;
    --current;
    return true;
}

bool zv_History::Redo()
{
    if (open)
        return openError("Redo", 1);
    if (current + 1 >= static_cast<int>(commands.size()))
        return false;
    ++current;
    return true;
}

bool zv_History::Undo(int n)
{
    if (open)
        return openError("Undo", 2);
    // The difference is formed in long long so an extreme n cannot overflow int, and a negative n
    // moves forward. True is answered even when the clamp leaves current unchanged.
    moveTo(static_cast<long long>(current) - n);
    return true;
}

bool zv_History::Redo(int n)
{
    if (open)
        return openError("Redo", 2);
    moveTo(static_cast<long long>(current) + n);
    return true;
}

void zv_History::moveTo(long long target)
{
    const long long last = static_cast<long long>(commands.size()) - 1;
    // Example: with 3 commands (last index 2) and current 1, Redo(5) targets 6 and stops at 2,
    // while Undo(5) targets -4 and stops at -1.
    current = static_cast<int>(std::max(-1LL, std::min(target, last)));
}

int zv_History::valueEnd(size_t k, int stackSize, int (zv_HistoryCommand::*start)() const) const
{
    // The last command has no next start, so the stack's size ends its run; an open command, being
    // last, is bounded the same way.
    return k + 1 < commands.size() ? (commands[k + 1].*start)() : stackSize;
}

void zv_History::Print() const
{
    // Only done commands are listed; undone ones above current are skipped, though their values
    // are still stored.
    for (int k = 0; k <= current; ++k) {
        const size_t ck = static_cast<size_t>(k);
        const zv_HistoryCommand& c = commands[ck];
        zv_Printf("Com[%d] (%d) = ", k, c.GetCom());

        // The values of command k in one stack, formatted and separated by ", ".
        auto join = [&](const auto& stack, int (zv_HistoryCommand::*start)() const, auto format) {
            std::string text;
            const int end = valueEnd(ck, static_cast<int>(stack.size()), start);
            for (int i = (c.*start)(); i < end; ++i) {
                // A separator goes before every value except the command's first.
                if (i > (c.*start)())
                    text += ", ";
                text += format(stack[static_cast<size_t>(i)]);
            }
            return text;
        };
        zv_PutMessage("\tBool = (" +
                      join(bools, &zv_HistoryCommand::GetBoolIndex,
                           [](char b) { return std::string(b == 1 ? "t" : "f"); }) +
                      ")");
        zv_PutMessage(
            "\tInt = (" +
            join(ints, &zv_HistoryCommand::GetIntIndex, [](int i) { return zv_StrPrintf("%d", i); }) + ")");
        zv_PutMessage("\tVec = (" +
                      join(vecs, &zv_HistoryCommand::GetVecIndex,
                           [](const zv_Vector& v) { return zv_StrPrintf("(%g, %g, %g)", v.x, v.y, v.z); }) +
                      ");");
        zv_PutMessage("\tdouble = (" +
                      join(doubles, &zv_HistoryCommand::GetDoubleIndex,
                           [](double d) { return zv_StrPrintf("%f", d); }) +
                      ");");
        zv_PutMessage("\tString = (" +
                      join(strs, &zv_HistoryCommand::GetStrIndex, [](const std::string& s) { return s; }) +
                      ");");
    }
}

void zv_History::PrintSize() const
{
    // The double and string stack sizes are not reported.
    zv_Printf("ComSize = %d", static_cast<int>(commands.size()));
    zv_Printf("boolSize = %d", static_cast<int>(bools.size()));
    zv_Printf("intSize = %d", static_cast<int>(ints.size()));
    zv_Printf("vecSize = %d", static_cast<int>(vecs.size()));
}
