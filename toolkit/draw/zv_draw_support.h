#pragma once

class zv_Color;
class zv_Image;
class zv_IndexFaceSet;
class zv_Model;
class zv_Vector;

// What either renderer decides before it draws: the kind of shape, which
// colour path and colours a model takes, and whether a face set or a texture
// image can be drawn. The renderers keep only their own drawing calls.

// Object-type families the drawers tell apart: the four texture shapes; index
// face sets and their primitives (16, 11, 12, 14, 15); half-edge solids (6, 8,
// 13, 46); the shapes with solid edges, which are those and the line shape (7).
bool zv_IsTextureType(int objectType);
bool zv_IsIFSType(int objectType);
bool zv_IsSolidType(int objectType);
bool zv_IsEdgeSolidType(int objectType);

// The colour of an entry's points, lines or faces: 0 nothing, 1 the shape's
// palette, 2 one colour of the model, 3 one colour of the shape's first
// palette material.
int zv_ColourPath(const zv_Model* model);
// The colour of the shape's first palette material (the shared default
// material when the palette is empty).
zv_Color zv_FirstPaletteColour(const zv_Model* model);
// The default colour of a model's points or lines: its inherited point or
// line colour, else the ambient colour of its inherited material.
zv_Color zv_DefaultPointColor(const zv_Model* model);
zv_Color zv_DefaultLineColor(const zv_Model* model);
// The one colour of a single-colour batch of points or lines: the model's
// default colour on path 2 (useModelColour), the first palette colour on path 3.
zv_Color zv_PointColour(const zv_Model* model, bool useModelColour);
zv_Color zv_LineColour(const zv_Model* model, bool useModelColour);

// The model's face set when its arrays hold what its face kind promises
// (triangles or quads), else null.
zv_IndexFaceSet* zv_DrawableFaceSet(zv_Model* model);

// A texture image is drawn when its buffer is at least 64 x 64.
bool zv_TextureBufferDrawable(const zv_Image* image);
// The share of the buffer the image fills, across and down.
void zv_TextureImageRatio(const zv_Image* image, float& rx, float& ry);
// The unit normal of triangle p0 p1 p2; false for a degenerate one.
bool zv_TriangleNormal(const zv_Vector& p0, const zv_Vector& p1, const zv_Vector& p2, zv_Vector& n);
