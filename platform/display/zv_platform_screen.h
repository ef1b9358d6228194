// Screen copy of a window, in place of the Win32 GDI BitBlt snapshot.
// Provides: the pixels a shown FLTK window has on the screen (XGetImage of its
// X window), for TrueColor visuals of any depth.
// Lacks: copies of windows that are not shown, not viewable or partly off the
// screen (the X server refuses them); the copy then fails.
#pragma once
#include <vector>

class Fl_Window;

// Copies the window's current width() x height() pixels into rgba (4 bytes a
// pixel, top row first, alpha 255) and sets *width and *height. False, with
// rgba emptied, when the window is not shown or the server refuses the copy.
bool zv_CopyWindowPixels(Fl_Window* window, int* width, int* height, std::vector<unsigned char>* rgba);
