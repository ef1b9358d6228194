#pragma once
// What makes this edition of the program: its texts, its renderer and the
// services it has. app/edition_gl.cpp (ZV_Pantomo and the tests) and
// app/edition_d3d.cpp (ZV_Pantomo_D3D) each define all of them; a program
// links exactly one.

// The base of every window title, with its trailing blank.
extern const char* const windowTitle;
// The About box; its first line names the edition.
extern const char* const aboutText;
// True in the Direct3D edition: no vertical-sync control, no settings file,
// every snapshot and capture a screen copy.
extern const bool appDirect3D;
// Installs the edition's render engine; called before any window is made.
void appUseRenderer();
