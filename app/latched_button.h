#pragma once
// LatchedButton: a push button read by polling that remembers its press
// until the loop reads it. FLTK delivers a click's press and release in one
// event dispatch when they come close together (a tap); the button's value
// is then 0 again before the loop looks, and the click would be lost. The
// press is latched in handle() and readDown() reports it once.

#include <FL/Fl_Button.H>

class LatchedButton : public Fl_Button
{
public:
    LatchedButton(int x, int y, int w, int h, const char* label = nullptr) : Fl_Button(x, y, w, h, label) {}

    int handle(int event) override;

    // Held now, or pressed since the last reading; clears the remembered press.
    bool readDown();
    // Whether a press is remembered, without clearing it.
    bool pressLatched() const { return latched; }
    // Forgets a remembered press.
    void clearLatch() { latched = false; }

private:
    bool latched = false;
};
