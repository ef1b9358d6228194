/*
 * Reports flow from the free functions into the one global queue. put or putMessage builds a heap
 * record, and queue appends it. In an odd mode, showNext then takes the oldest record off the
 * front, formats it, frees it and writes it where the mode says. The queue owns each record until
 * showNext deletes it or the destructor sweeps the rest, and it owns the log file opened for
 * appending.
 */
#include "zv_error.h"

#include <cstdarg>

namespace {

const size_t formatBufferSize = 1024;

std::string formatV(const char* format, va_list args)
{
    char buffer[formatBufferSize];
    // vsnprintf writes at most 1023 characters plus the terminator, so longer output is cut. A
    // negative result (a formatting failure) yields an empty string.
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

} // namespace

// ---- zv_ErrorRecord

void zv_ErrorRecord::set(const std::string& cls, const std::string& method, int c, const std::string& msg)
{
    className = cls;
    methodName = method;
    code = c;
    message = msg;
    located = true;
}

void zv_ErrorRecord::set(const std::string& cls, const std::string& method, int c)
{
    set(cls, method, c, std::string());
}

void zv_ErrorRecord::setMessageOnly(const std::string& msg)
{
    message = msg;
    located = false;
}

// ---- zv_ErrorQueue

zv_ErrorQueue::~zv_ErrorQueue()
{
    for (zv_ErrorRecord* r : records)
        delete r;
    records.clear();
    if (logFile)
        fclose(logFile);
    logFile = nullptr;
    logOpen = false;
    if (windowHook.close)
        windowHook.close();
}

void zv_ErrorQueue::queue(zv_ErrorRecord* record)
{
    records.push_back(record);
    // The record shown is the front of the list, not necessarily the one just added. Reports left
    // from an even mode come out first, one per new report.
    if (mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 9)
        showNext();
}

void zv_ErrorQueue::showInWindow(bool alert, const std::string& text)
{
    if (windowHook.show) {
        windowHook.show(alert, text);
        return;
    }
    fputs(text.c_str(), stderr);
    fputc('\n', stderr);
}

void zv_ErrorQueue::put(const std::string& cls, const std::string& method, int code,
                        const std::string& message)
{
    if (mode == 0)
        return;
    zv_ErrorRecord* r = new zv_ErrorRecord;
    r->set(cls, method, code, message);
    queue(r);
}

void zv_ErrorQueue::put(const std::string& cls, const std::string& method, int code)
{
    put(cls, method, code, std::string());
}

void zv_ErrorQueue::putMessage(const std::string& message)
{
    if (mode == 0)
        return;
    zv_ErrorRecord* r = new zv_ErrorRecord;
    r->setMessageOnly(message);
    queue(r);
}

bool zv_ErrorQueue::showNext()
{
    // Records queued before the mode became 0 stay queued, and they stay unreachable until the
    // mode changes.
    if (mode == 0 || records.empty())
        return false;
    zv_ErrorRecord* r = records.front();
    records.pop_front();

    std::string text;
    // Records from putMessage print without a header. Others get "class::method -- ErrorCode n" on
    // a line of its own, and a header longer than 63 characters is cut.
    if (r->hasLocation()) {
        char head[64];
        snprintf(head, sizeof head, "%s::%s -- ErrorCode %d\n", r->getClassName().c_str(),
                 r->getMethodName().c_str(), r->getCode());
        text = head;
    }
    text += r->getMessage();
    delete r;

    switch (mode) {
    case 1:
    case 2:
        showInWindow(true, text);
        break;
    case 3:
    case 4:
        fputs(text.c_str(), stderr);
        fputc('\n', stderr);
        break;
    case 5:
    case 6:
        fputs(text.c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
        break;
    case 7:
    case 8:
        showInWindow(false, text);
        break;
    case 9:
        // Without an open log file the record is still removed and freed, and showNext still
        // answers true.
        if (logOpen && logFile) {
            fputs(text.c_str(), logFile);
            fputc('\n', logFile);
            fflush(logFile);
        }
        break;
    // Any other mode removes and frees the record with no output.
    default:
        break;
    }
    return true;
}

bool zv_ErrorQueue::setLogFile(const std::string& fileName)
{
    // The previous file is closed before the new one is opened. If fopen fails, logOpen becomes
    // false and mode 9 output is dropped.
    if (logFile)
        fclose(logFile);
    logFile = fopen(fileName.c_str(), "a");
    logOpen = logFile != nullptr;
    return logOpen;
}

// ---- free functions

void zv_PutError(const std::string& cls, const std::string& method, int code, const std::string& message)
{
    zv_errorQueue.put(cls, method, code, message);
}

void zv_PutError(const std::string& cls, const std::string& method, int code)
{
    zv_errorQueue.put(cls, method, code);
}

void zv_PutMessage(const std::string& message)
{
    zv_errorQueue.putMessage(message);
}

void zv_Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    zv_errorQueue.putMessage(text);
}

std::string zv_StrPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    return text;
}

void zv_SetErrorMode(int mode)
{
    zv_errorQueue.setMode(mode);
}

int zv_GetErrorMode()
{
    return zv_errorQueue.getMode();
}

bool zv_SetErrorFile(const std::string& fileName)
{
    return zv_errorQueue.setLogFile(fileName);
}

bool zv_ShowNextError()
{
    return zv_errorQueue.showNext();
}

void zv_SetErrorWindowHook(const zv_ErrorWindowHook& hook)
{
    zv_errorQueue.setWindowHook(hook);
}
