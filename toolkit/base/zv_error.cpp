#include "zv_error.h"

#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstdarg>

namespace {

const size_t formatBufferSize = 1024;

std::string formatV(const char* format, va_list args)
{
    char buffer[formatBufferSize];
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

// ---- zv_ErrorWindow

Fl_Window* zv_ErrorWindow::window = nullptr;
Fl_Multi_Browser* zv_ErrorWindow::browser = nullptr;

void zv_ErrorWindow::alert(const std::string& text)
{
    fl_alert("%s", text.c_str());
}

void zv_ErrorWindow::putText(const std::string& text)
{
    static const char suffix[] = "\t\t\t ";
    if (!window) {
        window = new Fl_Window(320, 520, "ZV Error Window");
        browser = new Fl_Multi_Browser(10, 10, 300, 500);
        browser->format_char(0);
        window->size_range(320, 520);
        window->resizable(browser);
        window->end();
        window->show();
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start) + suffix;
        browser->add(line.c_str());
        start = end + 1;
    }
    browser->bottomline(99999999);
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
    delete zv_ErrorWindow::window;
    zv_ErrorWindow::window = nullptr;
    zv_ErrorWindow::browser = nullptr;
}

void zv_ErrorQueue::queue(zv_ErrorRecord* record)
{
    records.push_back(record);
    if (mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 9)
        showNext();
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
    if (mode == 0 || records.empty())
        return false;
    zv_ErrorRecord* r = records.front();
    records.pop_front();

    std::string text;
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
        window.alert(text);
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
        window.putText(text);
        break;
    case 9:
        if (logOpen && logFile) {
            fputs(text.c_str(), logFile);
            fputc('\n', logFile);
            fflush(logFile);
        }
        break;
    default:
        break;
    }
    return true;
}

bool zv_ErrorQueue::setLogFile(const std::string& fileName)
{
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
