#pragma once
// Typed undo/redo history. The client opens a command with a type of its own,
// pushes the values it needs to undo or redo it onto five typed stacks and
// closes it; undo and redo only move the current index, and the next Open
// drops the commands after it. Misuse is reported on the error channel and
// answered with a neutral value.

#include "zv_vector.h"

#include <string>
#include <vector>

// One recorded command: its type and where its values start in each stack.
class zv_HistoryCommand
{
public:
    explicit zv_HistoryCommand(int type = -1) : com(type) {}

    int GetCom() const { return com; }
    void SetCom(int type) { com = type; }
    int GetBoolIndex() const { return boolIndex; }
    void SetBoolIndex(int i) { boolIndex = i; }
    int GetIntIndex() const { return intIndex; }
    void SetIntIndex(int i) { intIndex = i; }
    int GetVecIndex() const { return vecIndex; }
    void SetVecIndex(int i) { vecIndex = i; }
    int GetDoubleIndex() const { return doubleIndex; }
    void SetDoubleIndex(int i) { doubleIndex = i; }
    int GetStrIndex() const { return strIndex; }
    void SetStrIndex(int i) { strIndex = i; }
    bool GetMarkStatus() const { return mark; }
    void SetMark(bool m) { mark = m; }

private:
    int com;
    int boolIndex = 0;
    int intIndex = 0;
    int vecIndex = 0;
    int doubleIndex = 0;
    int strIndex = 0;
    bool mark = false;
};

// Answers of the getters on error (defined with the toolkit's globals).
extern const zv_HistoryCommand zv_HistoryNoCommand;
extern const zv_Vector zv_HistoryZeroVector;
extern const std::string zv_HistoryEmptyString;

// The history of one owner (a solid's operators, a character slot). Values are
// held by value; stack getters take absolute indices (a command's start plus
// 0, 1, ...). Reads, marks, undo and redo need a closed history, pushes an
// open one.
class zv_History
{
public:
    zv_History() = default;

    void Clear();
    // Drops the commands after the current one and starts a new command;
    // false (no report) when a command is open already.
    bool Open(int type);
    bool Close();

    void PushBool(bool b);
    void PushInt(int i);
    void PushVec(const zv_Vector& v);
    void PushDouble(double d);
    void PushStr(const std::string& s);

    // Index of the last done command, -1 for none (and while open).
    int GetComIndex() const;
    // Copy of the current command; the fallback command on error.
    zv_HistoryCommand GetCom() const;
    // Copy of command n, 0 <= n <= current index; the fallback on error.
    zv_HistoryCommand GetCom(int n) const;
    // Stack values; on error true, -1, the zero vector, 0 and "".
    bool GetBool(int i) const;
    int GetInt(int i) const;
    zv_Vector GetVec(int i) const;
    double GetDouble(int i) const;
    std::string GetStr(int i) const;

    // Mark of the current command; nothing (false) when there is none.
    void SetMark(bool mark);
    bool GetMarkStatus() const;

    // One step back or forward; false at the ends of the list.
    bool Undo();
    bool Redo();
    // n steps back or forward, stopping at -1 and at the last command.
    bool Undo(int n);
    bool Redo(int n);

    // Message-only dump of the done commands and their values.
    void Print() const;
    // Message-only reports of the sizes of the command list and three stacks.
    void PrintSize() const;

private:
    // Moves the current index to target kept within [-1, last command].
    void moveTo(long long target);
    bool openError(const char* method, int code) const;
    template <class T> bool outOfRange(const char* method, int i, const std::vector<T>& stack) const;
    // End of command k's values in a stack: the next command's start, or the
    // stack's size for the last command.
    int valueEnd(size_t k, int stackSize, int (zv_HistoryCommand::*start)() const) const;

    std::vector<zv_HistoryCommand> commands;
    std::vector<char> bools;
    std::vector<int> ints;
    std::vector<zv_Vector> vecs;
    std::vector<double> doubles;
    std::vector<std::string> strs;
    int current = -1;
    bool open = false;
};
