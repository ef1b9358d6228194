// Swap control, in place of the WGL_EXT_swap_control extension.
// Provides: with a GLX context current, whether its display offers a swap-control
// extension that can switch vertical sync off (GLX_EXT_swap_control, else
// GLX_MESA_swap_control), decided from the display's extension string
// (glXQueryExtensionsString) alone, and setting the swap interval through it.
// Lacks: GLX_SGI_swap_control (it cannot set an interval of 0). Function
// pointers are never used to decide: GLX hands out pointers for extensions the
// display does not offer, and calling them raises X errors or crashes.
#pragma once

// True when the blank-separated list holds the name as a whole word.
bool zv_HasExtensionName(const char* extensions, const char* name);

// Probes the current context's display and loads the swap-interval function of
// the extension found; false without a current context or without the extension.
bool zv_GLXProbeSwapControl();
// Sets the swap interval of the current drawable (0: no wait for the retrace);
// false unless zv_GLXProbeSwapControl succeeded.
bool zv_GLXSetSwapInterval(int interval);
