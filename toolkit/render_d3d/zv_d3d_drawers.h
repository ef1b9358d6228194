#pragma once

#include <vector>

#include "zv_d3d9.h"
#include "zv_face_draw.h"
#include "zv_line_point_draw.h"
#include "zv_material.h"
#include "zv_model.h"

class zv_Edge;
class zv_Loop;
class zv_Vertex;

// Vertex layouts of the drawers (little-endian 32-bit fields).
struct zv_D3DPointVertex
{
    float x, y, z;
    D3DCOLOR color;
};
struct zv_D3DLineVertex
{
    float x, y, z, size;
    D3DCOLOR color;
};
struct zv_D3DFaceVertex
{
    float x, y, z, nx, ny, nz;
};
constexpr DWORD zv_D3DPointFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD zv_D3DLineFVF = D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE;
constexpr DWORD zv_D3DFaceFVF = D3DFVF_XYZ | D3DFVF_NORMAL;

// The light that unlit faces are drawn with: directional, (0, 0, 1), black.
D3DLIGHT9 zv_D3DDefaultLight();
// A toolkit material as a Direct3D one (diffuse, ambient, specular, emissive,
// power = shininess).
D3DMATERIAL9 zv_ToD3DMaterial(const zv_Material& material);

// Draws the points of half-edge solids (one call a vertex), index face sets and
// point sets (one point list) unlit, in the colours the OpenGL drawer chooses;
// in pick mode the OpenGL selection geometry. All points take the device's
// point size.
class zv_D3DPointDraw
{
public:
    void setDevice(IDirect3DDevice9* d) { device = d; }
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    // Lighting off and the model's point size, then pick, palette or one colour.
    void DrawPointObj(zv_Model* model, bool pickMode);
    void DrawPalettePointSet(zv_Model* model);
    void DrawMaterialPointSet(zv_Model* model, bool modelColour);
    void DrawIFSVertices(zv_Model* model, bool modelColour);
    // Solid vertices: one in the given colour (the size is not used), one in
    // its palette colour (returns the colour ID for the next), all of a solid.
    void DrawVertex(zv_Vertex* v, double pointSize, D3DCOLOR colour);
    int DrawPaletteVertex(zv_Vertex* v, int previousID, int paletteSize, double pointSize,
                          const std::vector<zv_Material>& palette, const zv_Color& defaultColour);
    void DrawPaletteSolidVertices(zv_Model* model);
    void DrawMaterialSolidVertices(zv_Model* model, bool modelColour);

private:
    void drawArray();
    IDirect3DDevice9* device = nullptr;
    bool arrayMode = false;
    zv_PointDraw pickDraw;
};

// Draws the edges of half-edge solids (one call an edge, a curve as a strip of
// its samples) and index face sets (one line list) unlit; each vertex carries
// the line width, which Direct3D does not use (lines are one pixel).
class zv_D3DLineDraw
{
public:
    void setDevice(IDirect3DDevice9* d) { device = d; }
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    void DrawLineObj(zv_Model* model, bool pickMode);
    void DrawIFSEdges(zv_Model* model, bool modelColour);
    // Solid edges: one in the current width and the colour, one setting the
    // width first (the edge's own, else the model's), one in its palette
    // colour (returns the colour ID for the next), all of a solid.
    void DrawEdgeLine(zv_Edge* e, D3DCOLOR colour);
    void DrawEdge(zv_Edge* e, double modelLineWidth, D3DCOLOR colour);
    int DrawPaletteEdge(zv_Edge* e, int previousID, int paletteSize, double modelLineWidth,
                        const std::vector<zv_Material>& palette, const zv_Color& defaultColour);
    void DrawPaletteSolidEdges(zv_Model* model);
    void DrawMaterialSolidEdges(zv_Model* model, bool modelColour);

private:
    IDirect3DDevice9* device = nullptr;
    bool arrayMode = false;
    zv_LineDraw pickDraw;
};

// Draws the loops of half-edge solids (one call a loop) and the faces of index
// face sets with Direct3D materials: flat, smooth or per-element palette
// materials, culling from the draw-mode bits.
class zv_D3DFaceDraw
{
public:
    void setDevice(IDirect3DDevice9* d) { device = d; }
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    void DrawFaceObj(zv_Model* model, bool lit, int drawMode, bool pickMode);
    void DrawPaletteFace(zv_Model* model, bool lit);
    void DrawSmoothFace(zv_Model* model, bool lit, bool modelMaterial);
    void DrawFlatFace(zv_Model* model, bool lit, bool modelMaterial);
    void DrawPaletteIFS(zv_Model* model);
    void DrawSmoothIFS(zv_Model* model, bool modelMaterial);
    void DrawFlatIFS(zv_Model* model, bool modelMaterial);
    void DrawPaletteSolid(zv_Model* model);
    void DrawSmoothSolid(zv_Model* model, bool modelMaterial);
    void DrawFlatSolid(zv_Model* model, bool modelMaterial);
    // One loop; the palette one sets the material when its ID differs from
    // the previous loop's and returns the ID for the next.
    int DrawPaletteLoop(zv_Loop* l, zv_Model* model, int previousID, int paletteSize,
                        const std::vector<zv_Material>& palette);
    void DrawSmoothLoop(zv_Loop* l);
    void DrawFlatLoop(zv_Loop* l);
    void setMaterial(const zv_Material& material);
    // The model's inherited material (flag true or no shape), else palette material 0.
    void setModelMaterial(zv_Model* model, bool modelMaterial);
    // Lighting on; unlit, full white ambient and the black default light 0.
    void lightingPreamble(bool lit);

private:
    IDirect3DDevice9* device = nullptr;
    bool arrayMode = false;
    zv_FaceDraw pickDraw;
};
