#include "zv_display_support.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace zv_test {

bool displayAvailable()
{
    // The connection stays open until the program ends: closed at once, it could be the
    // server's last client, and an X server that resets then refuses the toolkit's own
    // connection a moment later ("Can't open display").
    static Display* const display = XOpenDisplay(nullptr);
    return display != nullptr;
}

std::string displayMissingReason()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "no X display: DISPLAY is not set (run under xvfb-run)";
    return std::string("no X display: cannot open \"") + name + "\" (run under xvfb-run)";
}

} // namespace zv_test
