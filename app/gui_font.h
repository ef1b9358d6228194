#pragma once
// The interface font of the program's widgets: the Windows fonts when a
// Windows font folder is named by SystemRoot and holds them, else the
// Japanese font fontconfig finds. FLTK gets it as font 0 by its family name
// behind a leading blank (without it a leading "I" reads as "italic").

#include <string>

// The FLTK font name to use ("" keeps FLTK's own). systemRoot may be null.
std::string chooseGuiFontName(const char* systemRoot);
// Sets FLTK's font 0 to the name (kept for the whole run); "" does nothing.
void applyGuiFont(const std::string& fltkName);
