#include "latched_button.h"

#include <FL/Fl.H>

int LatchedButton::handle(int event)
{
    const bool wasDown = value() != 0;
    const int used = Fl_Button::handle(event);
    // A drag back onto the button goes on with the press it began.
    if (!wasDown && value() != 0 && event != FL_DRAG)
        latched = true;
    return used;
}

bool LatchedButton::readDown()
{
    const bool clicked = latched;
    latched = false;
    return clicked || value() != 0;
}
