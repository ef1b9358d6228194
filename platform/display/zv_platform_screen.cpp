#include "zv_platform_screen.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xutil.h>

namespace {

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
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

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

bool zv_CopyWindowPixels(Fl_Window* window, int* width, int* height, std::vector<unsigned char>* rgba)
{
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

    XSync(fl_display, False);
    copyFailed = false;
    XErrorHandler previous = XSetErrorHandler(recordError);
    XImage* image = XGetImage(fl_display, xid, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    XSync(fl_display, False);
    XSetErrorHandler(previous);
    if (!image)
        return false;
    if (copyFailed || !image->red_mask || !image->green_mask || !image->blue_mask) {
        XDestroyImage(image);
        return false;
    }

    int rs, rb, gs, gb, bs, bb;
    maskBits(image->red_mask, &rs, &rb);
    maskBits(image->green_mask, &gs, &gb);
    maskBits(image->blue_mask, &bs, &bb);
    rgba->resize(size_t(w) * size_t(h) * 4);
    unsigned char* out = rgba->data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            *out++ = channel(pixel, rs, rb);
            *out++ = channel(pixel, gs, gb);
            *out++ = channel(pixel, bs, bb);
            *out++ = 255;
        }
    }
    XDestroyImage(image);
    *width = w;
    *height = h;
    return true;
}
