#pragma once
// What makes an edition of the program: its texts, its renderer and the
// services it has. main chooses one and hands it to PantomoApp; tests take the
// OpenGL edition unless they ask for the Direct3D one.

struct AppEdition
{
    // The base of every window title, with its trailing blank.
    const char* windowTitle;
    // The About box; its first line names the edition.
    const char* aboutText;
    // Installs the edition's render engine; called before any window is made.
    void (*useRenderer)();
    // True in the Direct3D edition: no vertical-sync control, no settings file,
    // every snapshot and capture a screen copy.
    bool direct3D;
};

// The OpenGL edition (ZV_Pantomo), app/edition_gl.cpp.
const AppEdition& openGLEdition();
// The Direct3D edition (ZV_Pantomo_D3D), app/edition_d3d.cpp.
const AppEdition& direct3DEdition();
