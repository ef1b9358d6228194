#pragma once

#include <vector>

#include "zv_color.h"
#include "zv_material.h"
#include "zv_model.h"

class zv_PickCuller;
class zv_Vertex;
class zv_Edge;

// Draws the vertices of index face sets, the points of point sets (object
// type 9) and the vertices of half-edge solids as unlit OpenGL points, in
// the model's colour or per-point palette colours; in pick mode each point
// or vertex is named ID x 3 + 2. Keeps nothing between calls but the array
// mode and the pick culler.
class zv_PointDraw
{
public:
    // The entry: lighting off, the model's point size, then the pick, palette
    // or one-colour path. The model must have a shape.
    void DrawPointObj(zv_Model* model, bool pickMode);
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    void setPickCuller(const zv_PickCuller* culler) { pickCuller = culler; }

    void DrawPickPoint(zv_Model* model);
    void DrawPalettePoint(zv_Model* model);
    void DrawMaterialPoint(zv_Model* model, bool useModelColour);

private:
    void DrawPickPointSet(zv_Model* model);
    void DrawPalettePointSet(zv_Model* model);
    void DrawMaterialPointSet(zv_Model* model, bool useModelColour);
    void DrawPickIFSVertices(zv_Model* model);
    void DrawIFSVertices(zv_Model* model, bool useModelColour);

    // Workers for half-edge solids (zv_solid_draw.cpp).
    void DrawPickSolidVertices(zv_Model* model);
    void DrawPaletteSolidVertices(zv_Model* model);
    void DrawMaterialSolidVertices(zv_Model* model, bool useModelColour);
    // One vertex: named vertex ID x 3 + 2; at its own draw size (the model's
    // point size for a negative one); with the palette colour rule, returning
    // the material ID to pass on to the next vertex.
    void DrawPickVertex(zv_Vertex* v);
    void DrawVertex(zv_Vertex* v, double modelPointSize);
    int DrawPaletteVertex(zv_Vertex* v, int previousID, int paletteSize, double modelPointSize,
                          const std::vector<zv_Material>& materials, const zv_Color& defaultColour);

    bool arrayMode = false;
    const zv_PickCuller* pickCuller = nullptr;
    std::vector<unsigned char> codes;
};

// Draws the edges of index face sets and half-edge solids (and line shapes,
// object type 7) as unlit OpenGL lines; in pick mode each edge is named its
// ID (for a face set its place in the edge list) x 3 + 1.
class zv_LineDraw
{
public:
    // The entry: lighting off, the model's line width, then the pick,
    // palette or one-colour path. The model must have a shape.
    void DrawLineObj(zv_Model* model, bool pickMode);
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    void setPickCuller(const zv_PickCuller* culler) { pickCuller = culler; }

    void DrawPickLine(zv_Model* model);
    void DrawPaletteLine(zv_Model* model);
    void DrawMaterialLine(zv_Model* model, bool useModelColour);

private:
    void DrawPickIFSEdges(zv_Model* model);
    void DrawIFSEdges(zv_Model* model, bool useModelColour);

    // Workers for half-edge solids (zv_solid_draw.cpp).
    void DrawPickSolidEdges(zv_Model* model);
    void DrawPaletteSolidEdges(zv_Model* model);
    void DrawMaterialSolidEdges(zv_Model* model, bool useModelColour);
    // One edge: named edge ID x 3 + 1; at its own draw width (the model's line
    // width for a negative one); with the palette colour rule, returning the
    // material ID to pass on to the next edge.
    void DrawPickEdge(zv_Edge* e);
    void DrawEdge(zv_Edge* e, double modelLineWidth);
    int DrawPaletteEdge(zv_Edge* e, int previousID, int paletteSize, double modelLineWidth,
                        const std::vector<zv_Material>& materials, const zv_Color& defaultColour);
    // The edge's vertices: a curved edge as a line strip of its div + 1 cached
    // samples (closing and reopening the caller's GL_LINES batch unless
    // standalone), a straight one as two vertices (in a batch of its own when
    // standalone).
    void DrawEdgeLine(zv_Edge* e, bool standalone);

    bool arrayMode = false;
    const zv_PickCuller* pickCuller = nullptr;
    std::vector<unsigned char> codes;
};

// Sends a colour with glColor4fv.
void zv_SendColor(const zv_Color& color);
