#pragma once

#include "zv_d3d9.h"
#include "zv_face_draw.h"
#include "zv_line_point_draw.h"
#include "zv_material.h"
#include "zv_model.h"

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

// Draws the points of index face sets and point sets (half-edge solids have no
// elements to draw yet) as unlit user-memory point lists in the colours the
// OpenGL drawer chooses; in pick mode the OpenGL selection geometry.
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

private:
    void drawArray();
    IDirect3DDevice9* device = nullptr;
    bool arrayMode = false;
    zv_PointDraw pickDraw;
};

// Draws the edges of index face sets as unlit line lists; each vertex carries
// the line width, which Direct3D does not use (lines are one pixel).
class zv_D3DLineDraw
{
public:
    void setDevice(IDirect3DDevice9* d) { device = d; }
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    void DrawLineObj(zv_Model* model, bool pickMode);
    void DrawIFSEdges(zv_Model* model, bool modelColour);

private:
    IDirect3DDevice9* device = nullptr;
    bool arrayMode = false;
    zv_LineDraw pickDraw;
};

// Draws the faces of index face sets with Direct3D materials: flat, smooth or
// per-face palette materials, culling from the draw-mode bits.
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
