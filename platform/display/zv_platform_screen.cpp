/*
 * Copies a shown FLTK window's on-screen pixels into an RGBA buffer through Xlib.
 * zv_CopyWindowPixels clips the window's rectangle to the root window and fetches that part with
 * XGetImage under a temporary error handler. It then unpacks each pixel into 8-bit channels with
 * maskBits and channel, leaving off-screen parts black with alpha 255. The flag copyFailed is
 * shared with recordError, so that handler must stay installed from the first XSync to the second.
 */
#include "zv_platform_screen.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// Set by recordError while it is the installed X error handler and cleared before each copy, so a
// refused XGetImage shows up here instead of going to the previous handler.
bool copyFailed = false;

int recordError(Display*, XErrorEvent*)
{
    copyFailed = true;
    return 0;
}

// Position and width of a colour mask's bits.
void maskBits(unsigned long mask, int* shift, int* bits)
{
    *shift = 0;
    *bits = 0;
    if (!mask)
        return;
    // Example: the 16-bit red mask 0xF800 gives shift 11 and bits 5.
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

// Scales a field to 8 bits: wider fields keep their top 8 bits, and narrower ones are stretched so
// the largest value maps to 255; a 5-bit value of 31 gives 255, and 16 gives 16*255/31 = 131.
unsigned char channel(unsigned long pixel, int shift, int bits)
{
    if (bits <= 0)
        return 0;
    unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
    if (bits >= 8)
        return static_cast<unsigned char>(v >> (bits - 8));
    return static_cast<unsigned char>(v * 255 / ((1ul << bits) - 1));
}

} // namespace

bool zv_CopyWindowPixels(Fl_Window* window, int* width, int* height, std::vector<unsigned char>* rgba,
                         bool* whole)
{
    if (whole)
        *whole = false;
    if (!rgba || !width || !height)
        return false;
    rgba->clear();
    *width = *height = 0;
    if (!window || !window->shown() || !fl_display)
        return false;
    Window xid = fl_xid(window);
    int w = window->w(), h = window->h();
    if (!xid || w <= 0 || h <= 0)
        return false;

    // Flushes earlier requests first, so errors they raise reach the old handler and are not
    // charged to this copy.
    XSync(fl_display, False);
    copyFailed = false;
    XErrorHandler previous = XSetErrorHandler(recordError);
    // The server copies only what lies on the screen: the window's rectangle
    // clipped to the root window.
    XImage* image = nullptr;
    XWindowAttributes root;
    int rootX = 0, rootY = 0;
    Window child = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (XGetWindowAttributes(fl_display, RootWindow(fl_display, fl_screen), &root) &&
        XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), 0, 0, &rootX, &rootY,
                              &child)) {
        // Example: a 100-wide window at rootX -30 gives left 30 and right 100; at rootX 1900 on a
        // 1920-wide root, right is 20.
        left = std::max(0, -rootX);
        top = std::max(0, -rootY);
        right = std::min(w, root.width - rootX);
        bottom = std::min(h, root.height - rootY);
        if (left < right && top < bottom)
            image = XGetImage(fl_display, xid, left, top, unsigned(right - left), unsigned(bottom - top),
                              AllPlanes, ZPixmap);
    }
    // Waits for the reply and any error, so recordError has run before the old handler is put
    // back.
    XSync(fl_display, False);
    XSetErrorHandler(previous);
    if (!image)
        return false;
    // Without all three colour masks, maskBits and channel cannot unpack the pixels.
    if (copyFailed || !image->red_mask || !image->green_mask || !image->blue_mask) {
        XDestroyImage(image);
        return false;
    }

    int rs, rb, gs, gb, bs, bb;
    maskBits(image->red_mask, &rs, &rb);
    maskBits(image->green_mask, &gs, &gb);
    maskBits(image->blue_mask, &bs, &bb);
    // The buffer covers the whole window, so rows and columns outside the copied rectangle stay
    // 0,0,0,255.
    rgba->assign(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 3; i < rgba->size(); i += 4)
        (*rgba)[i] = 255;
    for (int y = top; y < bottom; ++y) {
        // Image pixel (x-left, y-top) lands at window pixel (x, y), which keeps the buffer in the
        // window's own coordinates.
        unsigned char* out = rgba->data() + (size_t(y) * size_t(w) + size_t(left)) * 4;
        for (int x = left; x < right; ++x) {
            unsigned long pixel = XGetPixel(image, x - left, y - top);
            *out++ = channel(pixel, rs, rb);
            *out++ = channel(pixel, gs, gb);
            *out++ = channel(pixel, bs, bb);
            *out++ = 255;
        }
    }
    XDestroyImage(image);
    *width = w;
    *height = h;
    if (whole)
        *whole = left == 0 && top == 0 && right == w && bottom == h;
    return true;
}
