#pragma once
// Texts that name this edition of the program.

// The base of every window title, with its trailing blank.
extern const char* const windowTitle;
// The About box; its first line names the edition.
extern const char* const aboutText;
