/*
 * Shows error text in an FLTK alert box, or appends it line by line to a browser in one shared
 * window made at the first putText. zv_UseErrorWindow hands showReport and closeWindow to the
 * error channel.
 */
#include "zv_error_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "zv_error.h"

Fl_Window* zv_ErrorWindow::window = nullptr;
Fl_Multi_Browser* zv_ErrorWindow::browser = nullptr;

void zv_ErrorWindow::alert(const std::string& text)
{
    // The text goes through "%s", so any % in it is printed as it stands.
    fl_alert("%s", text.c_str());
}

void zv_ErrorWindow::putText(const std::string& text)
{
    static const char suffix[] = "\t\t\t ";
    if (!window) {
        window = new Fl_Window(320, 520, "ZV Error Window");
        browser = new Fl_Multi_Browser(10, 10, 300, 500);
        // 0 turns off FLTK's format characters, so each line shows literally.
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
        // A final newline adds no empty line, while two newlines in a row add one.
        start = end + 1;
    }
    browser->bottomline(99999999);
}

namespace {

void showReport(bool alert, const std::string& text)
{
    zv_ErrorWindow window;
    if (alert)
        window.alert(text);
    else
        window.putText(text);
}

void closeWindow()
{
    // Deleting the window also deletes the browser it holds, so only the browser pointer is reset.
    delete zv_ErrorWindow::window;
    zv_ErrorWindow::window = nullptr;
    zv_ErrorWindow::browser = nullptr;
}

} // namespace

void zv_UseErrorWindow()
{
    zv_ErrorWindowHook hook;
    hook.show = &showReport;
    hook.close = &closeWindow;
    zv_SetErrorWindowHook(hook);
}
