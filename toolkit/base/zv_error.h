#pragma once
// The error channel: one global queue of reports and an output mode.
//   0 discard; 1/2 alert dialog; 3/4 standard error; 5/6 standard output;
//   7/8 the error window; 9 the log file. Odd modes show a report at once
//   (the oldest queued one first), even modes keep reports until
//   zv_ShowNextError; other values queue and never show.

#include <cstdio>
#include <list>
#include <string>

class Fl_Window;
class Fl_Multi_Browser;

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

// The alert dialog of modes 1 and 2 and the error window of modes 7 and 8.
// The window and its browser are made at the first use and shared by all.
class zv_ErrorWindow
{
public:
    void alert(const std::string& text);
    void putText(const std::string& text);

    static Fl_Window* window;
    static Fl_Multi_Browser* browser;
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

    // Number of queued records.
    size_t size() const { return records.size(); }

private:
    void queue(zv_ErrorRecord* record);

    std::list<zv_ErrorRecord*> records;
    int mode = 0;
    bool logOpen = false;
    FILE* logFile = nullptr;
    zv_ErrorWindow window;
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
