// Screen copy of a window, in place of the Win32 GDI BitBlt snapshot.
// Provides: the pixels a shown FLTK window has on the screen (XGetImage of its
// X window), for TrueColor visuals of any depth; of a window partly off the
// screen, the part on it.
// Lacks: copies of windows that are not shown or not viewable, and the pixels
// of the part of a window that lies off the screen (the X server has none).
#pragma once
#include <vector>

class Fl_Window;

// Copies the window's current width() x height() pixels into rgba (4 bytes a
// pixel, top row first, alpha 255) and sets *width and *height. Where the
// window lies off the screen the copy is black; *whole (when given) tells
// whether all of the window was on the screen. False, with rgba emptied and
// *whole false, when the window is not shown, no part of it is on the
// screen, or the server refuses the copy.
bool zv_CopyWindowPixels(Fl_Window* window, int* width, int* height, std::vector<unsigned char>* rgba,
                         bool* whole = nullptr);
