/*
 * Plain integer size and rectangle value types whose setters overwrite fields in place; zv_Rect
 * keeps position and size apart, so a layout can size a box first, position it later, and read its
 * size back as a zv_Dimension.
 */
#pragma once

// An integer size.
struct zv_Dimension
{
    int w;
    int h;

    zv_Dimension(int w_ = 0, int h_ = 0) : w(w_), h(h_) {}
    void set(int w_, int h_)
    {
        w = w_;
        h = h_;
    }
};

// An integer rectangle: top-left corner and size.
struct zv_Rect
{
    int x;
    int y;
    int w;
    int h;

    zv_Rect(int x_ = 0, int y_ = 0, int w_ = 0, int h_ = 0) : x(x_), y(y_), w(w_), h(h_) {}
    void set(int x_, int y_, int w_, int h_)
    {
        x = x_;
        y = y_;
        w = w_;
        h = h_;
    }
    void setPosition(int x_, int y_)
    {
        x = x_;
        y = y_;
    }
    void setSize(int w_, int h_)
    {
        w = w_;
        h = h_;
    }
    zv_Dimension getSize() const { return zv_Dimension(w, h); }
};
