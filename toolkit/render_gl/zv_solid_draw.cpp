// Drawing of half-edge solids (object types 6, 7, 8, 13, 46) by the face,
// point and line drawers: loops as polygons or their tessellated triangles,
// edges as lines (curved edges as line strips of their samples), vertices as
// points, each with its own pick name.
#include <GL/gl.h>

#include <algorithm>

#include "zv_curve.h"
#include "zv_draw_support.h"
#include "zv_face_draw.h"
#include "zv_line_point_draw.h"
#include "zv_solid.h"
#include "zv_solid_draw_support.h"

namespace {

// The positions of the ring walk, one glVertex each (inside a batch).
void sendRing(zv_Loop* l)
{
    // Walks the loop's halves in loop order, starting from the one half the loop stores. A half
    // without a vertex sends no glVertex, so such a ring sends fewer positions than it has halves.
    zv_WalkRing(l->getOneHalf(), zv_NextInLoop, [](zv_Half* h) {
        if (zv_Vertex* v = h->getVertex())
            glVertex3dv(&v->getPositionPtr()->x);
        return true;
    });
}

// The loop's triangles when it is tessellated, else its ring as one polygon;
// with the normal first when given.
void sendLoop(zv_Loop* l, const zv_Vector* normal)
{
    // A tessellated loop is sent as triangles. Each entry of the index list picks a vertex from
    // the tessellation vertices. Negative or out-of-range indices and null vertices are dropped.
    // Because GL_TRIANGLES groups every three positions, one dropped entry changes how every later
    // triple is grouped.
    if (l->isTesselated()) {
        const std::vector<zv_Vertex*>& verts = l->getTesselateVertex();
        const std::vector<int>& index = l->getTesselateIndex();
        glBegin(GL_TRIANGLES);
        // The normal is sent once, before any vertex, so it holds for every triangle of the loop.
        // With no normal, the current GL normal is left as it was.
        if (normal)
            glNormal3dv(&normal->x);
        for (int k : index)
            if (k >= 0 && static_cast<size_t>(k) < verts.size() && verts[static_cast<size_t>(k)])
                glVertex3dv(&verts[static_cast<size_t>(k)]->getPositionPtr()->x);
        glEnd();
        return;
    }
    // Without tessellation, the ring goes out as one GL_POLYGON in walk order.
    glBegin(GL_POLYGON);
    if (normal)
        glNormal3dv(&normal->x);
    sendRing(l);
    glEnd();
}

// The flat path of one loop: nothing for a skipped loop or one without a normal.
void drawFlatLoop(zv_Loop* l)
{
    if (l->getDrawSkip() != 0)
        return;
    const zv_Vector* n = l->getNormal();
    if (n)
        sendLoop(l, n);
}

} // namespace

// ---------------------------------------------------------------------------
// Faces

void zv_FaceDraw::DrawFlatSolidFace(zv_Model* model, bool lit, bool useModelMaterial)
{
    // When the model yields no solid or no loop list, nothing is drawn and no material or shade
    // state is changed.
    const auto* loops = zv_DrawnLoops(zv_DrawnSolid(model));
    if (!loops)
        return;
    // The material and flat shading are set once for the whole pass, not per loop.
    ApplyModelMaterial(model, lit, useModelMaterial);
    glShadeModel(GL_FLAT);
    zv_ForEachDrawn(*loops, model, drawFlatLoop);
}

// Smooth shading uses per-vertex normals. Unlike the flat path, tessellation is never used here:
// each loop is always sent as one polygon of its ring.
void zv_FaceDraw::DrawSmoothSolidFace(zv_Model* model, bool lit, bool useModelMaterial)
{
    const auto* loops = zv_DrawnLoops(zv_DrawnSolid(model));
    if (!loops)
        return;
    ApplyModelMaterial(model, lit, useModelMaterial);
    glShadeModel(GL_SMOOTH);
    zv_ForEachDrawn(*loops, model, [](zv_Loop* l) {
        if (l->getDrawSkip() != 0)
            return;
        glBegin(GL_POLYGON);
        zv_WalkRing(l->getOneHalf(), zv_NextInLoop, [](zv_Half* h) {
            zv_Vertex* v = h->getVertex();
            const zv_Vector* n = v ? v->getNormal() : nullptr;
            // A corner whose vertex has no normal is left out entirely, both its normal and its
            // position, so the polygon loses that corner rather than taking a stale normal.
            if (n) {
                glNormal3dv(&n->x);
                glVertex3dv(&v->getPositionPtr()->x);
            }
            return true;
        });
        glEnd();
    });
}

// Materials change only when the palette ID differs from the one last applied. For example, loops
// with IDs 2, 2, -3, 2 apply palette[2] once. The -3 loop is neither drawn nor counted.
void zv_FaceDraw::DrawPaletteSolidFace(zv_Model* model, bool lit)
{
    glShadeModel(GL_FLAT);
    zv_ForEachPaletteDrawn(
        model, zv_DrawnLoops,
        [&](zv_Loop* l, int previous, int paletteSize, const std::vector<zv_Material>& palette) {
            const int id = zv_ElementPaletteID(*l, paletteSize);
            // Returning the previous ID keeps the comparison tied to the material that is actually
            // current.
            if (id == -3)
                return previous;
            if (id != previous) {
                // Negative IDs other than -3 fall back to the model's own material.
                if (id < 0)
                    ApplyModelMaterial(model, lit, true);
                else
                    ApplyMaterial(palette[static_cast<size_t>(id)], lit);
            }
            // drawFlatLoop may still draw nothing for a loop with a draw skip or without a normal,
            // even after its material was applied.
            drawFlatLoop(l);
            return id;
        });
}

void zv_FaceDraw::DrawPickSolidFace(zv_Model* model)
{
    // The loops are sent with glBegin/glEnd, so vertex, normal and texture arrays left enabled by
    // other drawing are switched off first.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    const auto* loops = zv_DrawnLoops(zv_DrawnSolid(model));
    if (!loops)
        return;
    zv_ForEachDrawn(*loops, model, [](zv_Loop* l) {
        // Pick names encode the element kind in the remainder mod 3 and the ID in the quotient.
        // The remainder is 0 for loops, 1 for edges and 2 for vertices. For ID 5 that gives 15 for
        // the loop, 16 for the edge and 17 for the vertex.
        glPushName(static_cast<GLuint>(l->getID() * 3));
        sendLoop(l, nullptr);
        glPopName();
    });
}

// ---------------------------------------------------------------------------
// Vertices

void zv_PointDraw::DrawPickVertex(zv_Vertex* v)
{
    glPushName(static_cast<GLuint>(v->getID() * 3 + 2));
    glBegin(GL_POINTS);
    glVertex3dv(&v->getPositionPtr()->x);
    glEnd();
    glPopName();
}

void zv_PointDraw::DrawVertex(zv_Vertex* v, double modelPointSize)
{
    // A negative per-vertex size means the model's point size is used. For example, -1 with a
    // model size of 4 draws a 4-pixel point.
    const double size = v->getDrawSize();
    glPointSize(static_cast<float>(size < 0 ? modelPointSize : size));
    glBegin(GL_POINTS);
    glVertex3dv(&v->getPositionPtr()->x);
    glEnd();
}

// The same palette rule as faces applies. The colour is sent only when the ID changes, and the
// returned ID is passed into the next call.
int zv_PointDraw::DrawPaletteVertex(zv_Vertex* v, int previousID, int paletteSize, double modelPointSize,
                                    const std::vector<zv_Material>& materials, const zv_Color& defaultColour)
{
    const int id = zv_ElementPaletteID(*v, paletteSize);
    if (id == -3)
        return previousID;
    if (id != previousID)
        zv_SendColor(zv_ElementPaletteColour(id, materials, defaultColour));
    DrawVertex(v, modelPointSize);
    return id;
}

void zv_PointDraw::DrawPickSolidVertices(zv_Model* model)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    const auto* vertices = zv_DrawnVertices(zv_DrawnSolid(model));
    if (!vertices)
        return;
    zv_ForEachDrawn(*vertices, model, [this](zv_Vertex* v) { DrawPickVertex(v); });
}

void zv_PointDraw::DrawPaletteSolidVertices(zv_Model* model)
{
    // The fallback colour and point size are read once, before the palette walk.
    const zv_Color fallback = zv_DefaultPointColor(model);
    const double size = model->getPointSize();
    zv_ForEachPaletteDrawn(
        model, zv_DrawnVertices,
        [&](zv_Vertex* v, int previous, int paletteSize, const std::vector<zv_Material>& palette) {
            return DrawPaletteVertex(v, previous, paletteSize, size, palette, fallback);
        });
}

void zv_PointDraw::DrawMaterialSolidVertices(zv_Model* model, bool useModelColour)
{
    const auto* vertices = zv_DrawnVertices(zv_DrawnSolid(model));
    if (!vertices)
        return;
    // One colour covers every vertex. Only the point size can vary, per vertex.
    zv_SendColor(zv_PointColour(model, useModelColour));
    const double size = model->getPointSize();
    zv_ForEachDrawn(*vertices, model, [&](zv_Vertex* v) { DrawVertex(v, size); });
}

// ---------------------------------------------------------------------------
// Edges

void zv_LineDraw::DrawEdgeLine(zv_Edge* e, bool standalone)
{
    // A curved edge is drawn as a strip of its cached samples. When not standalone, the caller has
    // a GL_LINES batch open, so it is closed here and reopened afterwards; the caller's glEnd then
    // still has a matching glBegin.
    if (zv_Curve* curve = e->getCurve()) {
        curve->makeCache();
        if (!standalone)
            glEnd();
        const std::vector<zv_Vector>& samples = *curve->getPosCache();
        // The strip uses div + 1 samples, capped by the cache size; a div below -1 counts as -1,
        // giving no samples. For example, div 8 with 20 cached samples draws 9 points, that is 8
        // segments.
        const size_t count = std::min(samples.size(), static_cast<size_t>(std::max(curve->getDiv(), -1) + 1));
        glBegin(GL_LINE_STRIP);
        for (size_t i = 0; i < count; ++i)
            glVertex3dv(&samples[i].x);
        glEnd();
        if (!standalone)
            glBegin(GL_LINES);
        return;
    }
    // A straight edge runs from the right half's vertex to the left half's vertex. If either is
    // missing, nothing is drawn.
    zv_Half* r = e->getRightHalf();
    zv_Half* l = e->getLeftHalf();
    zv_Vertex* a = r ? r->getVertex() : nullptr;
    zv_Vertex* b = l ? l->getVertex() : nullptr;
    if (!a || !b)
        return;
    if (standalone)
        glBegin(GL_LINES);
    glVertex3dv(&a->getPositionPtr()->x);
    glVertex3dv(&b->getPositionPtr()->x);
    if (standalone)
        glEnd();
}

void zv_LineDraw::DrawPickEdge(zv_Edge* e)
{
    glPushName(static_cast<GLuint>(e->getID() * 3 + 1));
    DrawEdgeLine(e, true);
    glPopName();
}

void zv_LineDraw::DrawEdge(zv_Edge* e, double modelLineWidth)
{
    const double width = e->getDrawWidth();
    glLineWidth(static_cast<float>(width < 0 ? modelLineWidth : width));
    // The batch opened here may be closed and reopened inside DrawEdgeLine for a curved edge.
    glBegin(GL_LINES);
    DrawEdgeLine(e, false);
    glEnd();
}

int zv_LineDraw::DrawPaletteEdge(zv_Edge* e, int previousID, int paletteSize, double modelLineWidth,
                                 const std::vector<zv_Material>& materials, const zv_Color& defaultColour)
{
    const int id = zv_ElementPaletteID(*e, paletteSize);
    if (id == -3)
        return previousID;
    if (id != previousID)
        zv_SendColor(zv_ElementPaletteColour(id, materials, defaultColour));
    DrawEdge(e, modelLineWidth);
    return id;
}

void zv_LineDraw::DrawPickSolidEdges(zv_Model* model)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    // In pick mode every edge uses the model's line width. Per-edge draw widths are not read.
    glLineWidth(static_cast<float>(model->getLineWidth()));
    const auto* edges = zv_DrawnEdges(zv_DrawnSolid(model));
    if (!edges)
        return;
    zv_ForEachDrawn(*edges, model, [this](zv_Edge* e) { DrawPickEdge(e); });
}

void zv_LineDraw::DrawPaletteSolidEdges(zv_Model* model)
{
    const zv_Color fallback = zv_DefaultLineColor(model);
    const double width = model->getLineWidth();
    zv_ForEachPaletteDrawn(
        model, zv_DrawnEdges,
        [&](zv_Edge* e, int previous, int paletteSize, const std::vector<zv_Material>& palette) {
            return DrawPaletteEdge(e, previous, paletteSize, width, palette, fallback);
        });
}

void zv_LineDraw::DrawMaterialSolidEdges(zv_Model* model, bool useModelColour)
{
    const auto* edges = zv_DrawnEdges(zv_DrawnSolid(model));
    if (!edges)
        return;
    // Lighting is switched off so that the colour sent next is drawn as it is. It is not switched
    // back on here.
    glDisable(GL_LIGHTING);
    const double width = model->getLineWidth();
    glLineWidth(static_cast<float>(width));
    zv_SendColor(zv_LineColour(model, useModelColour));
    zv_ForEachDrawn(*edges, model, [&](zv_Edge* e) { DrawEdge(e, width); });
}
