// The image library's globals, defined here in the order they must be
// constructed; they are destroyed in reverse order at exit. They carry init
// priority 300, so they are built after the toolkit foundation's globals
// (priority 200, zv_globals.cpp) and before every object of default priority.

#include "zv_font_cache.h"
#include "zv_string_converter.h"

#define ZV_IMAGE_GLOBAL __attribute__((init_priority(300)))

// The FreeType library handle, opened here for the whole run, with the face cache.
zv_FaceCache zv_faceCache ZV_IMAGE_GLOBAL;

// Rendered glyphs shared by every text image.
zv_GlyphCache zv_glyphCache ZV_IMAGE_GLOBAL;

// The converter object: twelve pipelines built on first use, and their output buffer.
zv_StringConverter zv_stringConverter ZV_IMAGE_GLOBAL;

// The interned strings of zv_GetUTF8String and zv_GetSJISString.
zv_InternedStrings zv_internedStrings ZV_IMAGE_GLOBAL;
