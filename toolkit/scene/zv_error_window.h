#pragma once
// The window side of the error channel: the alert box of modes 1 and 2 and the
// error window of modes 7 and 8, which the channel (zv_base, free of any GUI)
// reaches through the hook that zv_UseErrorWindow installs. Every zv_Window
// installs it when made.

#include <string>

class Fl_Window;
class Fl_Multi_Browser;

// The alert dialog and the error window. The window and its browser are made
// at the first use and shared by all.
class zv_ErrorWindow
{
public:
    void alert(const std::string& text);
    void putText(const std::string& text);

    static Fl_Window* window;
    static Fl_Multi_Browser* browser;
};

// Routes the error channel's window modes to zv_ErrorWindow.
void zv_UseErrorWindow();
