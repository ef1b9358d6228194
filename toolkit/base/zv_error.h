#pragma once
// The error channel: one global queue of reports and an output mode.
//   0 discard; 1/2 alert dialog; 3/4 standard error; 5/6 standard output;
//   7/8 the error window; 9 the log file. Odd modes show a report at once
//   (the oldest queued one first), even modes keep reports until
//   zv_ShowNextError; other values queue and never show.
// The alert dialog and the error window belong to a GUI library, which
// installs them with zv_SetErrorWindowHook (zv_UseErrorWindow of zv_scene,
// called by every 3D view); until then modes 1, 2, 7 and 8 write to standard
// error.

#include <cstdio>
#include <list>
#include <string>

// One queued report.
class zv_ErrorRecord
{
public:
    void set(const std::string& cls, const std::string& method, int code, const std::string& message);
    void set(const std::string& cls, const std::string& method, int code);
    void setMessageOnly(const std::string& message);

    void setCode(int c) { code = c; }
    int getCode() const { return code; }
    void setClassName(const std::string& s) { className = s; }
    const std::string& getClassName() const { return className; }
    void setMethodName(const std::string& s) { methodName = s; }
    const std::string& getMethodName() const { return methodName; }
    void setMessage(const std::string& s) { message = s; }
    const std::string& getMessage() const { return message; }
    bool hasLocation() const { return located; }

private:
    std::string className;
    std::string methodName;
    int code = -1;
    std::string message;
    bool located = true;
};

// The window modes' output: show puts a report up in the alert dialog (alert
// true: modes 1 and 2) or adds it to the error window (modes 7 and 8); close
// drops the window when the channel ends. Either may be null.
struct zv_ErrorWindowHook
{
    void (*show)(bool alert, const std::string& text) = nullptr;
    void (*close)() = nullptr;
};

// The reporter; exactly one global instance. Owns its records and the log file.
class zv_ErrorQueue
{
public:
    zv_ErrorQueue() = default;
    ~zv_ErrorQueue();
    zv_ErrorQueue(const zv_ErrorQueue&) = delete;
    zv_ErrorQueue& operator=(const zv_ErrorQueue&) = delete;

    void put(const std::string& cls, const std::string& method, int code, const std::string& message);
    void put(const std::string& cls, const std::string& method, int code);
    void putMessage(const std::string& message);
    bool showNext();
    void setMode(int m) { mode = m; }
    int getMode() const { return mode; }
    bool isEmpty() const { return records.empty(); }
    bool setLogFile(const std::string& fileName);
    void setWindowHook(const zv_ErrorWindowHook& hook) { windowHook = hook; }

    // Number of queued records.
    size_t size() const { return records.size(); }

private:
    void queue(zv_ErrorRecord* record);
    void showInWindow(bool alert, const std::string& text);

    std::list<zv_ErrorRecord*> records;
    int mode = 0;
    bool logOpen = false;
    FILE* logFile = nullptr;
    zv_ErrorWindowHook windowHook;
};

extern zv_ErrorQueue zv_errorQueue;

void zv_PutError(const std::string& cls, const std::string& method, int code, const std::string& message);
void zv_PutError(const std::string& cls, const std::string& method, int code);
void zv_PutMessage(const std::string& message);
// Formats like printf (at most 1023 characters), then reports as zv_PutMessage.
// The format must be the program's own text, never text from outside.
void zv_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats like printf into a string of at most 1023 characters; reports nothing.
std::string zv_StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void zv_SetErrorMode(int mode);
int zv_GetErrorMode();
bool zv_SetErrorFile(const std::string& fileName);
bool zv_ShowNextError();
// Installs the window modes' output (see zv_ErrorWindowHook).
void zv_SetErrorWindowHook(const zv_ErrorWindowHook& hook);
