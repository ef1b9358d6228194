/*
 * Finds and calls a GLX swap-interval function for the current context. zv_GLXProbeSwapControl
 * must run first, with a context current. It clears both pointers, checks the extension string
 * with zv_HasExtensionName, and loads at most one pointer, preferring EXT over MESA.
 * zv_GLXSetSwapInterval then calls whichever pointer was set.
 */
#include "zv_platform_swap.h"

#include <GL/glx.h>
#include <cstring>

namespace {

using SwapIntervalEXT = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMESA = int (*)(unsigned);

SwapIntervalEXT swapEXT = nullptr;
SwapIntervalMESA swapMESA = nullptr;

} // namespace

bool zv_HasExtensionName(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name)
        return false;
    size_t n = strlen(name);
    // A hit counts only when a blank or the end of the string bounds it on both sides;
    // "GLX_EXT_swap_control_tear" fails the end test for "GLX_EXT_swap_control", and the search
    // moves on.
    for (const char* p = extensions; (p = strstr(p, name)) != nullptr; p += n) {
        bool startOk = p == extensions || p[-1] == ' ';
        bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

bool zv_GLXProbeSwapControl()
{
    swapEXT = nullptr;
    swapMESA = nullptr;
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentContext())
        return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (zv_HasExtensionName(extensions, "GLX_EXT_swap_control"))
        swapEXT = reinterpret_cast<SwapIntervalEXT>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    else if (zv_HasExtensionName(extensions, "GLX_MESA_swap_control"))
        swapMESA = reinterpret_cast<SwapIntervalMESA>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    return swapEXT || swapMESA;
}

bool zv_GLXSetSwapInterval(int interval)
{
    if (interval < 0)
        return false;
    if (swapEXT) {
        Display* display = glXGetCurrentDisplay();
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (!display || !drawable)
            return false;
        swapEXT(display, drawable, interval);
        return true;
    }
    // MESA reports success as 0; the EXT call returns nothing, so success there only means that it
    // was made.
    if (swapMESA)
        return swapMESA(unsigned(interval)) == 0;
    return false;
}
