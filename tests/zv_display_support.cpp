#include "zv_display_support.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace zv_test {

bool displayAvailable()
{
    static const bool available = [] {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        XCloseDisplay(display);
        return true;
    }();
    return available;
}

std::string displayMissingReason()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "no X display: DISPLAY is not set (run under xvfb-run)";
    return std::string("no X display: cannot open \"") + name + "\" (run under xvfb-run)";
}

} // namespace zv_test
