#pragma once

class zv_Color;
class zv_Image;
class zv_IndexFaceSet;
class zv_Model;
class zv_Vector;

// Choices both renderers' drawers make the same way.

// True for the four texture shape types.
bool zv_IsTextureType(int objectType);

// The colour of an entry's points, lines or faces: 0 nothing, 1 the shape's
// palette, 2 one colour of the model, 3 one colour of the shape's first
// palette material.
int zv_ColourPath(const zv_Model* model);
// The colour of the shape's first palette material (the shared default
// material when the palette is empty).
zv_Color zv_FirstPaletteColour(const zv_Model* model);

// The model's face set when its arrays hold what its face kind promises
// (triangles or quads), else null.
zv_IndexFaceSet* zv_DrawableFaceSet(zv_Model* model);

// A texture image is drawn when its buffer is at least 64 x 64.
bool zv_TextureBufferDrawable(const zv_Image* image);
// The share of the buffer the image fills, across and down.
void zv_TextureImageRatio(const zv_Image* image, float& rx, float& ry);
// The unit normal of triangle p0 p1 p2; false for a degenerate one.
bool zv_TriangleNormal(const zv_Vector& p0, const zv_Vector& p1, const zv_Vector& p2, zv_Vector& n);
