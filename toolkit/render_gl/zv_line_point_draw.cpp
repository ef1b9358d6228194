/*
 * Draws the vertices and edges of point sets and index face sets as unlit OpenGL points and lines,
 * handing half-edge solids to their own workers. DrawPointObj and DrawLineObj switch lighting off
 * and set the size or width, then take either the pick path or one of the colour paths picked by
 * zv_ColourPath, each of which dispatches on the shape's object type. Pick paths draw every
 * element inside its own name push and pop and skip elements the pick culler puts outside the pick
 * volume. Colour paths use vertex arrays when arrayMode is on and glBegin/glEnd otherwise.
 */
#include "zv_line_point_draw.h"

#include <GL/gl.h>

#include "zv_draw_support.h"
#include "zv_index_face_set.h"
#include "zv_pick_culler.h"
#include "zv_point.h"

namespace {
bool ifsHasVertices(const zv_IndexFaceSet* set)
{
    // Every face-set path returns early unless the face type is nonzero and the position array is
    // non-empty.
    return set->getFaceType() != 0 && !set->getPosArray().empty();
}
} // namespace

void zv_SendColor(const zv_Color& c)
{
    // Packs all four channels so one glColor4fv call sets both colour and alpha.
    const float v[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glColor4fv(v);
}

// ---- points ----

void zv_PointDraw::DrawPointObj(zv_Model* model, bool pickMode)
{
    // With lighting off the current glColor gives the point its colour directly.
    glDisable(GL_LIGHTING);
    glPointSize(static_cast<float>(model->getPointSize()));
    if (pickMode) {
        DrawPickPoint(model);
        return;
    }
    // 1 is the palette path, 2 and 3 the one-colour path with useModelColour true and false; any
    // other value draws nothing.
    switch (zv_ColourPath(model)) {
    case 1:
        DrawPalettePoint(model);
        break;
    case 2:
        DrawMaterialPoint(model, true);
        break;
    case 3:
        DrawMaterialPoint(model, false);
        break;
    default:
        break;
    }
}

void zv_PointDraw::DrawPickPoint(zv_Model* model)
{
    // Solid types are tested first, then point sets, then face sets; any other type draws nothing.
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawPickSolidVertices(model);
    else if (t == zv_OT_Point)
        DrawPickPointSet(model);
    else if (zv_IsIFSType(t))
        DrawPickIFSVertices(model);
}

void zv_PointDraw::DrawPalettePoint(zv_Model* model)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawPaletteSolidVertices(model);
    else if (t == zv_OT_Point)
        DrawPalettePointSet(model);
    else if (zv_IsIFSType(t))
        DrawIFSVertices(model, true);
}

void zv_PointDraw::DrawMaterialPoint(zv_Model* model, bool useModelColour)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawMaterialSolidVertices(model, useModelColour);
    else if (t == zv_OT_Point)
        DrawMaterialPointSet(model, useModelColour);
    else if (zv_IsIFSType(t))
        DrawIFSVertices(model, useModelColour);
}

void zv_PointDraw::DrawPickPointSet(zv_Model* model)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    const auto* set = static_cast<const zv_Point*>(model->getShape());
    const zv_IDAdmin* ids = set->getIDAdmin();
    const float* pos = set->getPosArray();
    // getNext(-1) gives the first ID and a negative result ends the walk; IDs may have gaps, so
    // positions are indexed by ID, three floats each (ID 4 reads pos[12..14]).
    for (int id = ids->getNext(-1); id >= 0; id = ids->getNext(id)) {
        if (!set->getDrawMode(id))
            continue;
        const float* p = pos + id * 3;
        // For a single point any outside bit means it cannot make a hit.
        if (pickCuller && pickCuller->outcode(p[0], p[1], p[2]))
            continue;
        // A name cannot change between glBegin and glEnd, so each point gets its own batch; the
        // name is ID x 3 + 2, so ID 5 becomes 17.
        glPushName(id * 3 + 2);
        glBegin(GL_POINTS);
        glVertex3fv(p);
        glEnd();
        glPopName();
    }
}

void zv_PointDraw::DrawPalettePointSet(zv_Model* model)
{
    const auto* set = static_cast<const zv_Point*>(model->getShape());
    const zv_IDAdmin* ids = set->getIDAdmin();
    const float* pos = set->getPosArray();
    const std::vector<zv_Material>& palette = *model->getShape()->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());
    const zv_Color fallback = zv_DefaultPointColor(model);
    // Colours are clamped to -1 or above, so -2 forces a colour on the first point; after that a
    // colour is sent only when it changes.
    int previous = -2;
    glBegin(GL_POINTS);
    for (int id = ids->getNext(-1); id >= 0; id = ids->getNext(id)) {
        if (!set->getDrawMode(id))
            continue;
        int colour = set->getColorID(id);
        // An ID outside the palette becomes -1 and draws in the fallback colour.
        if (colour < 0 || colour >= paletteSize)
            colour = -1;
        if (colour != previous) {
            zv_SendColor(colour < 0 ? fallback : *palette[colour].getAmbient());
            previous = colour;
        }
        glVertex3fv(pos + id * 3);
    }
    glEnd();
}

void zv_PointDraw::DrawMaterialPointSet(zv_Model* model, bool useModelColour)
{
    const auto* set = static_cast<const zv_Point*>(model->getShape());
    const zv_IDAdmin* ids = set->getIDAdmin();
    const float* pos = set->getPosArray();
    zv_SendColor(zv_PointColour(model, useModelColour));
    const int size = ids->getSize();
    // The colour is already sent, but an empty set draws nothing.
    if (size == 0)
        return;
    // size == maxID + 1 means IDs 0..size-1 are all present, so the position array can go out in
    // one call: IDs 0,1,2 give size 3 and maxID 2; IDs 0,1,3 give size 3 and maxID 3, which falls
    // back to the loop.
    if (arrayMode && size == ids->getMaxID() + 1 && set->isAllDrawn()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, pos);
        glDrawArrays(GL_POINTS, 0, size);
        return;
    }
    glBegin(GL_POINTS);
    for (int id = ids->getNext(-1); id >= 0; id = ids->getNext(id))
        if (set->getDrawMode(id))
            glVertex3fv(pos + id * 3);
    glEnd();
}

void zv_PointDraw::DrawPickIFSVertices(zv_Model* model)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    if (!ifsHasVertices(set))
        return;
    const auto& pos = set->getPosArray();
    const int count = static_cast<int>(pos.size());
    for (int i = 0; i < count; i++) {
        if (pickCuller && pickCuller->outcode(pos[i].x, pos[i].y, pos[i].z))
            continue;
        // The name uses the vertex's place in the position array.
        glPushName(i * 3 + 2);
        glBegin(GL_POINTS);
        glVertex3fv(&pos[i].x);
        glEnd();
        glPopName();
    }
}

void zv_PointDraw::DrawIFSVertices(zv_Model* model, bool useModelColour)
{
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    zv_SendColor(zv_PointColour(model, useModelColour));
    if (!ifsHasVertices(set))
        return;
    const auto& pos = set->getPosArray();
    const int count = static_cast<int>(pos.size());
    // One glDrawArrays sends every vertex of the position array.
    if (arrayMode) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, pos.data());
        glDrawArrays(GL_POINTS, 0, count);
        return;
    }
    glBegin(GL_POINTS);
    for (int i = 0; i < count; i++)
        glVertex3fv(&pos[i].x);
    glEnd();
}

// ---- lines ----

void zv_LineDraw::DrawLineObj(zv_Model* model, bool pickMode)
{
    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<float>(model->getLineWidth()));
    if (pickMode) {
        DrawPickLine(model);
        return;
    }
    switch (zv_ColourPath(model)) {
    case 1:
        DrawPaletteLine(model);
        break;
    case 2:
        DrawMaterialLine(model, true);
        break;
    case 3:
        DrawMaterialLine(model, false);
        break;
    default:
        break;
    }
}

void zv_LineDraw::DrawPickLine(zv_Model* model)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsEdgeSolidType(t))
        DrawPickSolidEdges(model);
    else if (zv_IsIFSType(t))
        DrawPickIFSEdges(model);
}

void zv_LineDraw::DrawPaletteLine(zv_Model* model)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsEdgeSolidType(t))
        DrawPaletteSolidEdges(model);
    else if (zv_IsIFSType(t))
        DrawIFSEdges(model, true);
}

void zv_LineDraw::DrawMaterialLine(zv_Model* model, bool useModelColour)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsEdgeSolidType(t))
        DrawMaterialSolidEdges(model, useModelColour);
    else if (zv_IsIFSType(t))
        DrawIFSEdges(model, useModelColour);
}

void zv_LineDraw::DrawPickIFSEdges(zv_Model* model)
{
    glLineWidth(static_cast<float>(model->getLineWidth()));
    glDisableClientState(GL_VERTEX_ARRAY);
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    if (!ifsHasVertices(set))
        return;
    const auto& pos = set->getPosArray();
    const auto& edges = set->getEdgeArray();
    // The edge list holds vertex index pairs, and a trailing odd entry is ignored: 7 entries make
    // 3 edges.
    const int count = static_cast<int>(edges.size() / 2);
    if (pickCuller)
        pickCuller->outcodes(&pos[0].x, static_cast<int>(pos.size()), codes);
    for (int i = 0; i < count; i++) {
        const int a = edges[i * 2];
        const int b = edges[i * 2 + 1];
        // An edge is skipped only when both ends lie beyond the same plane. Ends beyond different
        // planes may still cross the volume: bits 1 and 2 give 0, so that edge is kept.
        if (pickCuller && (codes[a] & codes[b]))
            continue;
        // Named by its place in the edge list, x 3 + 1.
        glPushName(i * 3 + 1);
        glBegin(GL_LINES);
        glVertex3fv(&pos[a].x);
        glVertex3fv(&pos[b].x);
        glEnd();
        glPopName();
    }
}

void zv_LineDraw::DrawIFSEdges(zv_Model* model, bool useModelColour)
{
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    zv_SendColor(zv_LineColour(model, useModelColour));
    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<float>(model->getLineWidth()));
    if (!ifsHasVertices(set))
        return;
    const auto& pos = set->getPosArray();
    const auto& edges = set->getEdgeArray();
    // This counts indices, rounded down to an even number: 7 entries give 6.
    const int count = static_cast<int>(edges.size() / 2) * 2;
    if (count == 0)
        return;
    if (arrayMode) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, pos.data());
        // The edge list is used directly as the index buffer, each consecutive pair making one
        // line.
        glDrawElements(GL_LINES, count, GL_UNSIGNED_INT, edges.data());
        return;
    }
    glBegin(GL_LINES);
    for (int i = 0; i < count; i++)
        glVertex3fv(&pos[edges[i]].x);
    glEnd();
}
