/*
 * Draws models through the Direct3D 9 fixed-function pipeline as points, edge lines or faces. Each
 * entry point (DrawPointObj, DrawLineObj, DrawFaceObj) hands pick mode to its pickDraw member and
 * returns when there is no device. It then chooses a branch from zv_ColourPath and the shape type:
 * solid, point set or index face set. Vertices are gathered into process-wide arrays shared by all
 * drawers and drawn with DrawPrimitiveUP, so one batch must be drawn before another drawer clears
 * the array. Palette drawing carries the last palette id from element to element, so the material
 * or colour changes only when the id does.
 */
#include "zv_d3d_drawers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zv_curve.h"
#include "zv_d3d_engine.h"
#include "zv_draw_support.h"
#include "zv_index_face_set.h"
#include "zv_point.h"
#include "zv_solid_draw_support.h"

namespace {
// One growable array per drawer for the whole process, emptied per batch.
std::vector<zv_D3DPointVertex> pointArray;
std::vector<zv_D3DLineVertex> lineArray;
std::vector<zv_D3DFaceVertex> faceArray;
// The line drawer's current width and its edge sample positions.
float lineWidth = 1.0f;
// Holds the samples of the curved edge drawn last; it is reassigned for each curved edge.
std::vector<zv_Vector> edgeSamples;

D3DCOLORVALUE valueOf(const zv_Color* c)
{
    // The colour is read without a null check, so each material colour must exist.
    return D3DCOLORVALUE{c->getR(), c->getG(), c->getB(), c->getA()};
}

DWORD floatBits(float f)
{
    // Float render states such as D3DRS_POINTSIZE take the float's raw bit pattern in a DWORD, and
    // memcpy gives those bits.
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void pushFace(const zv_FVector& p, const zv_FVector& n)
{
    // Vertex layout is position then normal. The double overload below narrows both to float.
    faceArray.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
}

void pushFace(const zv_Vector& p, const zv_Vector& n)
{
    faceArray.push_back({float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z)});
}

void pushLine(const zv_Vector& p, D3DCOLOR colour)
{
    // Each line vertex carries the current global lineWidth, so the width must be set before the
    // edge's vertices are pushed.
    lineArray.push_back({float(p.x), float(p.y), float(p.z), lineWidth, colour});
}

// One triangle fan over the start vertices of the loop's halves, each with the
// loop normal, or with its own vertex normal (vertices without one left out).
void pushRing(zv_Loop* l, const zv_Vector* loopNormal)
{
    zv_WalkRing(l->getOneHalf(), zv_NextInLoop, [&](zv_Half* h) {
        zv_Vertex* v = h->getVertex();
        // A given loop normal wins; otherwise each vertex uses its own normal. A vertex without a
        // normal drops out of the fan.
        const zv_Vector* n = loopNormal ? loopNormal : v ? v->getNormal() : nullptr;
        if (v && n)
            pushFace(*v->getPositionPtr(), *n);
        return true;
    });
}

// Triangles of one face: a quadrangle (a, b, c, d) becomes (a, b, c), (a, c, d).
void pushCorners(const zv_IndexFaceSet* set, int face, const std::vector<zv_FVector>& normals, bool perVertex)
{
    const auto& pos = set->getPosArray();
    const int corners = set->getCornerCount();
    // The index array holds cornerCount entries per face. Example: with 4 corners, face 2 starts
    // at entry 8, and the quad order pushes entries 8, 9, 10, 8, 10, 11.
    const int* f = &set->getIndexArray()[size_t(face) * corners];
    static const int tri[3] = {0, 1, 2};
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    // Any corner count other than 3 takes the quadrangle order.
    const int* order = corners == 3 ? tri : quad;
    const int count = corners == 3 ? 3 : 6;
    for (int i = 0; i < count; i++) {
        const int v = f[order[i]];
        // With perVertex the normal is looked up by vertex index; otherwise every corner gets the
        // face's normal.
        pushFace(pos[v], perVertex ? normals[v] : normals[face]);
    }
}
} // namespace

D3DLIGHT9 zv_D3DDefaultLight()
{
    // Only the type and the +z direction are set; all other members, colours included, stay zero.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = D3DVECTOR{0, 0, 1};
    return light;
}

D3DMATERIAL9 zv_ToD3DMaterial(const zv_Material& material)
{
    D3DMATERIAL9 m{};
    m.Diffuse = valueOf(material.getDiffuse());
    m.Ambient = valueOf(material.getAmbient());
    m.Specular = valueOf(material.getSpecular());
    m.Emissive = valueOf(material.getEmission());
    // Shininess becomes the specular power, and the four colours map one to one.
    m.Power = material.getShininess();
    return m;
}

// ---- points ----

void zv_D3DPointDraw::drawArray()
{
    // An empty batch makes no draw call.
    if (pointArray.empty())
        return;
    device->SetFVF(zv_D3DPointFVF);
    device->DrawPrimitiveUP(D3DPT_POINTLIST, UINT(pointArray.size()), pointArray.data(),
                            sizeof(zv_D3DPointVertex));
}

void zv_D3DPointDraw::DrawPointObj(zv_Model* model, bool pickMode)
{
    if (pickMode) {
        pickDraw.DrawPointObj(model, true);
        return;
    }
    if (!device)
        return;
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Point size is a render state, so every point of this model takes the same size.
    device->SetRenderState(D3DRS_POINTSIZE, floatBits(float(model->getPointSize())));
    const int t = model->getShape()->getObjectType();
    const int path = zv_ColourPath(model);
    // Path 1 uses palette colours for solids and point sets, but index face set vertices fall back
    // to the model colour. Any path outside 1 to 3 draws nothing, though lighting and size are
    // already set.
    if (path == 1) {
        if (zv_IsSolidType(t))
            DrawPaletteSolidVertices(model);
        else if (t == zv_OT_Point)
            DrawPalettePointSet(model);
        else if (zv_IsIFSType(t))
            DrawIFSVertices(model, true);
    } else if (path == 2 || path == 3) {
        // Paths 2 and 3 differ only in modelColour: true for path 2, false for path 3.
        if (zv_IsSolidType(t))
            DrawMaterialSolidVertices(model, path == 2);
        else if (t == zv_OT_Point)
            DrawMaterialPointSet(model, path == 2);
        else if (zv_IsIFSType(t))
            DrawIFSVertices(model, path == 2);
    }
}

void zv_D3DPointDraw::DrawVertex(zv_Vertex* v, double, D3DCOLOR colour)
{
    const zv_Vector& p = *v->getPositionPtr();
    const zv_D3DPointVertex point{float(p.x), float(p.y), float(p.z), colour};
    device->SetFVF(zv_D3DPointFVF);
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
}

int zv_D3DPointDraw::DrawPaletteVertex(zv_Vertex* v, int previousID, int paletteSize, double pointSize,
                                       const std::vector<zv_Material>& palette, const zv_Color& defaultColour)
{
    const int id = zv_ElementPaletteID(*v, paletteSize);
    // -3 draws nothing and hands back the previous id, so the running id of the caller's walk is
    // unchanged.
    if (id == -3)
        return previousID;
    DrawVertex(v, pointSize, zv_ToD3DColor(zv_ElementPaletteColour(id, palette, defaultColour)));
    return id;
}

void zv_D3DPointDraw::DrawPaletteSolidVertices(zv_Model* model)
{
    const zv_Color fallback = zv_DefaultPointColor(model);
    const double size = model->getPointSize();
    // The walker passes each drawn vertex with the running id, and the lambda answers the id to
    // carry on.
    zv_ForEachPaletteDrawn(
        model, zv_DrawnVertices,
        [&](zv_Vertex* v, int previous, int paletteSize, const std::vector<zv_Material>& palette) {
            return DrawPaletteVertex(v, previous, paletteSize, size, palette, fallback);
        });
}

void zv_D3DPointDraw::DrawMaterialSolidVertices(zv_Model* model, bool modelColour)
{
    const auto* vertices = zv_DrawnVertices(zv_DrawnSolid(model));
    // A solid with no drawn vertex list draws nothing.
    if (!vertices)
        return;
    const D3DCOLOR colour = zv_ToD3DColor(zv_PointColour(model, modelColour));
    const double size = model->getPointSize();
    zv_ForEachDrawn(*vertices, model, [&](zv_Vertex* v) { DrawVertex(v, size, colour); });
}

void zv_D3DPointDraw::DrawPalettePointSet(zv_Model* model)
{
    // The cast relies on the type test in DrawPointObj, which sends only zv_OT_Point shapes here.
    const auto* set = static_cast<const zv_Point*>(model->getShape());
    const zv_IDAdmin* ids = set->getIDAdmin();
    const float* pos = set->getPosArray();
    const std::vector<zv_Material>& palette = *model->getShape()->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());
    const D3DCOLOR fallback = zv_ToD3DColor(zv_DefaultPointColor(model));
    pointArray.clear();
    // Iteration starts from -1 and ends when getNext answers a negative id.
    for (int id = ids->getNext(-1); id >= 0; id = ids->getNext(id)) {
        if (!set->getDrawMode(id))
            continue;
        const int c = set->getColorID(id);
        // Example with a palette of 4: colour id 2 takes palette[2]'s ambient colour, while -1 or
        // 4 take the model's default point colour.
        const D3DCOLOR colour =
            c >= 0 && c < paletteSize ? zv_ToD3DColor(*palette[c].getAmbient()) : fallback;
        // Positions are three floats per id, so id 5 starts at float 15.
        const float* p = pos + size_t(id) * 3;
        pointArray.push_back({p[0], p[1], p[2], colour});
    }
    drawArray();
}

void zv_D3DPointDraw::DrawMaterialPointSet(zv_Model* model, bool modelColour)
{
    const auto* set = static_cast<const zv_Point*>(model->getShape());
    const zv_IDAdmin* ids = set->getIDAdmin();
    const float* pos = set->getPosArray();
    const D3DCOLOR colour = zv_ToD3DColor(zv_PointColour(model, modelColour));
    pointArray.clear();
    for (int id = ids->getNext(-1); id >= 0; id = ids->getNext(id)) {
        if (!set->getDrawMode(id))
            continue;
        const float* p = pos + size_t(id) * 3;
        pointArray.push_back({p[0], p[1], p[2], colour});
    }
    drawArray();
}

void zv_D3DPointDraw::DrawIFSVertices(zv_Model* model, bool modelColour)
{
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    const D3DCOLOR colour = zv_ToD3DColor(zv_PointColour(model, modelColour));
    pointArray.clear();
    // Face type 0 leaves the array empty, and drawArray then skips the call. Otherwise every
    // position is drawn, whether a face uses it or not.
    if (set->getFaceType() != 0)
        for (const zv_FVector& p : set->getPosArray())
            pointArray.push_back({p.x, p.y, p.z, colour});
    drawArray();
}

// ---- lines ----

void zv_D3DLineDraw::DrawLineObj(zv_Model* model, bool pickMode)
{
    if (pickMode) {
        pickDraw.DrawLineObj(model, true);
        return;
    }
    if (!device)
        return;
    device->SetRenderState(D3DRS_LIGHTING, 0);
    const int t = model->getShape()->getObjectType();
    const int path = zv_ColourPath(model);
    // Path 0 draws nothing, and lighting is already off.
    if (path == 0)
        return;
    if (zv_IsEdgeSolidType(t)) {
        if (path == 1)
            DrawPaletteSolidEdges(model);
        else
            DrawMaterialSolidEdges(model, path == 2);
    } else if (zv_IsIFSType(t)) {
        // Index face set edges have no palette branch: paths 1 and 2 use the model colour, and
        // only path 3 uses the other colour.
        DrawIFSEdges(model, path != 3);
    }
}

void zv_D3DLineDraw::DrawEdgeLine(zv_Edge* e, D3DCOLOR colour)
{
    lineArray.clear();
    D3DPRIMITIVETYPE type = D3DPT_LINELIST;
    if (zv_Curve* curve = e->getCurve()) {
        // The cache is rebuilt before it is read, so the samples match the current curve.
        curve->makeCache();
        const std::vector<zv_Vector>& cache = *curve->getPosCache();
        // The first div + 1 cached samples are used, but never more than the cache holds. Example:
        // div 8 with 20 cached samples gives 9 points and 8 strip segments. A negative div gives 0
        // points.
        const size_t count = std::min(cache.size(), static_cast<size_t>(std::max(curve->getDiv(), -1) + 1));
        edgeSamples.assign(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(count));
        for (const zv_Vector& p : edgeSamples)
            pushLine(p, colour);
        type = D3DPT_LINESTRIP;
    } else {
        // A straight edge runs from the right half's vertex to the left half's vertex; if either
        // is missing, nothing is drawn.
        zv_Half* r = e->getRightHalf();
        zv_Half* l = e->getLeftHalf();
        zv_Vertex* a = r ? r->getVertex() : nullptr;
        zv_Vertex* b = l ? l->getVertex() : nullptr;
        if (!a || !b)
            return;
        pushLine(*a->getPositionPtr(), colour);
        pushLine(*b->getPositionPtr(), colour);
    }
    // Fewer than two vertices, as from a curve with 0 or 1 samples, make no line.
    if (lineArray.size() < 2)
        return;
    // A strip of n points has n - 1 segments; the straight case is one line of two vertices.
    const UINT lines = type == D3DPT_LINESTRIP ? UINT(lineArray.size() - 1) : 1;
    device->SetFVF(zv_D3DLineFVF);
    device->DrawPrimitiveUP(type, lines, lineArray.data(), sizeof(zv_D3DLineVertex));
}

void zv_D3DLineDraw::DrawEdge(zv_Edge* e, double modelLineWidth, D3DCOLOR colour)
{
    const double width = e->getDrawWidth();
    // A negative edge width means the model's line width. The value goes into the global lineWidth
    // that pushLine reads.
    lineWidth = float(width < 0 ? modelLineWidth : width);
    DrawEdgeLine(e, colour);
}

int zv_D3DLineDraw::DrawPaletteEdge(zv_Edge* e, int previousID, int paletteSize, double modelLineWidth,
                                    const std::vector<zv_Material>& palette, const zv_Color& defaultColour)
{
    const int id = zv_ElementPaletteID(*e, paletteSize);
    // -3 skips the edge and keeps the running id, as for vertices.
    if (id == -3)
        return previousID;
    DrawEdge(e, modelLineWidth, zv_ToD3DColor(zv_ElementPaletteColour(id, palette, defaultColour)));
    return id;
}

void zv_D3DLineDraw::DrawPaletteSolidEdges(zv_Model* model)
{
    const zv_Color fallback = zv_DefaultLineColor(model);
    const double width = model->getLineWidth();
    zv_ForEachPaletteDrawn(
        model, zv_DrawnEdges,
        [&](zv_Edge* e, int previous, int paletteSize, const std::vector<zv_Material>& palette) {
            return DrawPaletteEdge(e, previous, paletteSize, width, palette, fallback);
        });
}

void zv_D3DLineDraw::DrawMaterialSolidEdges(zv_Model* model, bool modelColour)
{
    const auto* edges = zv_DrawnEdges(zv_DrawnSolid(model));
    // A solid with no drawn edge list draws nothing.
    if (!edges)
        return;
    const D3DCOLOR colour = zv_ToD3DColor(zv_LineColour(model, modelColour));
    const double width = model->getLineWidth();
    zv_ForEachDrawn(*edges, model, [&](zv_Edge* e) { DrawEdge(e, width, colour); });
}

void zv_D3DLineDraw::DrawIFSEdges(zv_Model* model, bool modelColour)
{
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    const D3DCOLOR colour = zv_ToD3DColor(zv_LineColour(model, modelColour));
    const float width = float(model->getLineWidth());
    const auto& pos = set->getPosArray();
    const auto& edges = set->getEdgeArray();
    lineArray.clear();
    // The edge array is read as index pairs, and pairs with an index outside the positions are
    // skipped. Example: edges {0, 1, 1, 5, 2} over 4 positions give one line; (1, 5) is skipped
    // and the lone 2 ignored.
    if (set->getFaceType() != 0)
        for (size_t i = 0; i + 1 < edges.size(); i += 2) {
            const int a = edges[i], b = edges[i + 1];
            if (a < 0 || b < 0 || size_t(a) >= pos.size() || size_t(b) >= pos.size())
                continue;
            lineArray.push_back({pos[a].x, pos[a].y, pos[a].z, width, colour});
            lineArray.push_back({pos[b].x, pos[b].y, pos[b].z, width, colour});
        }
    // No valid pair, or face type 0, makes no draw call.
    if (lineArray.empty())
        return;
    device->SetFVF(zv_D3DLineFVF);
    device->DrawPrimitiveUP(D3DPT_LINELIST, UINT(lineArray.size() / 2), lineArray.data(),
                            sizeof(zv_D3DLineVertex));
}

// ---- faces ----

void zv_D3DFaceDraw::setMaterial(const zv_Material& material)
{
    const D3DMATERIAL9 m = zv_ToD3DMaterial(material);
    device->SetMaterial(&m);
}

void zv_D3DFaceDraw::setModelMaterial(zv_Model* model, bool modelMaterial)
{
    // The shape's first material is used only when the model material is not requested and a shape
    // exists.
    if (modelMaterial || !model->getShape())
        setMaterial(*model->getInheritedMaterial());
    else
        setMaterial(*model->getShape()->getMaterial(0));
}

void zv_D3DFaceDraw::lightingPreamble(bool lit)
{
    // Lighting is always switched on for faces. Lit mode only sets a fixed ambient colour; unlit
    // mode sets full white ambient and enables the default directional light at index 0.
    device->SetRenderState(D3DRS_LIGHTING, 1);
    if (lit) {
        device->SetRenderState(D3DRS_AMBIENT, 0xFF323232u);
        return;
    }
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    const D3DLIGHT9 light = zv_D3DDefaultLight();
    device->SetLight(0, &light);
    device->LightEnable(0, 1);
}

void zv_D3DFaceDraw::DrawFaceObj(zv_Model* model, bool lit, int drawMode, bool pickMode)
{
    if (pickMode) {
        pickDraw.DrawFaceObj(model, lit, drawMode, true);
        return;
    }
    if (!device)
        return;
    // The both-faces and back-faces flags count only together with the faces flag. Both faces turn
    // culling off, back faces cull counter-clockwise triangles, and anything else culls clockwise
    // ones.
    if ((drawMode & zv_DrawFaces) && (drawMode & zv_DrawBothFaces))
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    else if ((drawMode & zv_DrawFaces) && (drawMode & zv_DrawBackFaces))
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    else
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    const int path = zv_ColourPath(model);
    // The palette path ignores smooth mode and always draws flat.
    if (path == 1) {
        DrawPaletteFace(model, lit);
        return;
    }
    if (path == 0)
        return;
    // Path 2 takes the model's inherited material; path 3 takes the shape's own first material.
    const bool modelMaterial = path == 2;
    if (model->getSmoothMode())
        DrawSmoothFace(model, lit, modelMaterial);
    else
        DrawFlatFace(model, lit, modelMaterial);
}

void zv_D3DFaceDraw::DrawPaletteFace(zv_Model* model, bool lit)
{
    lightingPreamble(lit);
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawPaletteSolid(model);
    else if (zv_IsIFSType(t))
        DrawPaletteIFS(model);
}

void zv_D3DFaceDraw::DrawSmoothFace(zv_Model* model, bool lit, bool modelMaterial)
{
    lightingPreamble(lit);
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawSmoothSolid(model, modelMaterial);
    else if (zv_IsIFSType(t))
        DrawSmoothIFS(model, modelMaterial);
}

void zv_D3DFaceDraw::DrawFlatFace(zv_Model* model, bool lit, bool modelMaterial)
{
    lightingPreamble(lit);
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawFlatSolid(model, modelMaterial);
    else if (zv_IsIFSType(t))
        DrawFlatIFS(model, modelMaterial);
}

void zv_D3DFaceDraw::DrawFlatIFS(zv_Model* model, bool modelMaterial)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    setModelMaterial(model, modelMaterial);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Normals are refreshed before they are read. Fewer normals than faces makes no draw call,
    // although the material and shade mode are already set.
    set->updateFaceNormals();
    const auto& normals = set->getFaceNormalArray();
    const int faces = set->getFaceSize();
    if (normals.size() < size_t(faces))
        return;
    faceArray.clear();
    // All faces go into one triangle list. A quadrangle adds 6 vertices, which make 2 triangles.
    for (int f = 0; f < faces; f++)
        pushCorners(set, f, normals, false);
    device->SetFVF(zv_D3DFaceFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(faceArray.size() / 3), faceArray.data(),
                            sizeof(zv_D3DFaceVertex));
}

void zv_D3DFaceDraw::DrawSmoothIFS(zv_Model* model, bool modelMaterial)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    setModelMaterial(model, modelMaterial);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    set->updateVertexNormals();
    const auto& normals = set->getVertexNormalArray();
    // Smooth shading needs a normal for every position, because pushCorners indexes normals by
    // vertex.
    if (normals.size() < set->getPosArray().size())
        return;
    faceArray.clear();
    for (int f = 0; f < set->getFaceSize(); f++)
        pushCorners(set, f, normals, true);
    device->SetFVF(zv_D3DFaceFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(faceArray.size() / 3), faceArray.data(),
                            sizeof(zv_D3DFaceVertex));
}

void zv_D3DFaceDraw::DrawPaletteIFS(zv_Model* model)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    set->updateFaceNormals();
    const auto& normals = set->getFaceNormalArray();
    const int faces = set->getFaceSize();
    if (normals.size() < size_t(faces))
        return;
    const zv_Material& inherited = *model->getInheritedMaterial();
    // Without per-face materials, one inherited material is set for all faces, and the loop below
    // changes nothing.
    const bool perFace = set->isFaceMaterialUsed();
    const auto& ids = set->getFaceMaterialIDArray();
    const std::vector<zv_Material>& palette = *set->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());
    if (!perFace)
        setMaterial(inherited);
    device->SetFVF(zv_D3DFaceFVF);
    const bool triangles = set->getCornerCount() == 3;
    const auto& pos = set->getPosArray();
    // -2 differs from every id the loop can produce, including -1, so the first face always sets
    // its material.
    int previous = -2;
    for (int f = 0; f < faces; f++) {
        if (perFace) {
            // A missing or out-of-range id becomes -1, meaning the inherited material. Example:
            // ids {0, 0, 7} with a palette of 3 set palette[0] on face 0, keep it on face 1, and
            // switch to the inherited material on face 2.
            int id = f < int(ids.size()) ? ids[f] : -1;
            if (id < 0 || id >= paletteSize)
                id = -1;
            if (id != previous) {
                setMaterial(id < 0 ? inherited : palette[id]);
                previous = id;
            }
        }
        // Each face its own call: a triangle, or a fan of 2 over the quadrangle.
        faceArray.clear();
        const int corners = set->getCornerCount();
        const int* face = &set->getIndexArray()[size_t(f) * corners];
        for (int c = 0; c < corners; c++)
            pushFace(pos[face[c]], normals[f]);
        // A triangle list of count 1 uses 3 vertices, and a fan of count 2 uses 4. Each face has
        // its own call, so a material set between faces takes effect.
        device->DrawPrimitiveUP(triangles ? D3DPT_TRIANGLELIST : D3DPT_TRIANGLEFAN, triangles ? 1 : 2,
                                faceArray.data(), sizeof(zv_D3DFaceVertex));
    }
}

void zv_D3DFaceDraw::DrawFlatLoop(zv_Loop* l)
{
    // Loops marked with a draw skip are not drawn, and a loop without a normal is skipped as well.
    if (l->getDrawSkip() != 0)
        return;
    const zv_Vector* n = l->getNormal();
    if (!n)
        return;
    faceArray.clear();
    if (l->isTesselated()) {
        const std::vector<zv_Vertex*>& verts = l->getTesselateVertex();
        const std::vector<int>& index = l->getTesselateIndex();
        auto vertexAt = [&](int k) -> zv_Vertex* {
            return k >= 0 && size_t(k) < verts.size() ? verts[size_t(k)] : nullptr;
        };
        // Tesselation indices are read in threes into the loop's vertex list. A triangle with an
        // index outside that list is skipped, and one or two leftover indices are ignored.
        for (size_t i = 0; i + 2 < index.size(); i += 3) {
            zv_Vertex* a = vertexAt(index[i]);
            zv_Vertex* b = vertexAt(index[i + 1]);
            zv_Vertex* c = vertexAt(index[i + 2]);
            if (!a || !b || !c)
                continue;
            for (zv_Vertex* v : {a, b, c})
                pushFace(*v->getPositionPtr(), *n);
        }
        if (faceArray.empty())
            return;
        device->SetFVF(zv_D3DFaceFVF);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(faceArray.size() / 3), faceArray.data(),
                                sizeof(zv_D3DFaceVertex));
        return;
    }
    pushRing(l, n);
    if (faceArray.size() < 3)
        return;
    device->SetFVF(zv_D3DFaceFVF);
    // A fan of n vertices is n - 2 triangles. Example: a ring of 5 vertices gives 3 triangles.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, UINT(faceArray.size() - 2), faceArray.data(),
                            sizeof(zv_D3DFaceVertex));
}

void zv_D3DFaceDraw::DrawSmoothLoop(zv_Loop* l)
{
    if (l->getDrawSkip() != 0)
        return;
    faceArray.clear();
    // Each vertex uses its own normal, so vertices lacking one drop out. A ring left with fewer
    // than 3 vertices is not drawn.
    pushRing(l, nullptr);
    if (faceArray.size() < 3)
        return;
    device->SetFVF(zv_D3DFaceFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, UINT(faceArray.size() - 2), faceArray.data(),
                            sizeof(zv_D3DFaceVertex));
}

int zv_D3DFaceDraw::DrawPaletteLoop(zv_Loop* l, zv_Model* model, int previousID, int paletteSize,
                                    const std::vector<zv_Material>& palette)
{
    const int id = zv_ElementPaletteID(*l, paletteSize);
    if (id == -3)
        return previousID;
    // The material changes only when the id differs from the previous element's id. A negative id
    // takes the model's inherited material.
    if (id != previousID)
        setMaterial(id < 0 ? *model->getInheritedMaterial() : palette[size_t(id)]);
    // Palette loops are always drawn flat with the loop normal.
    DrawFlatLoop(l);
    return id;
}

void zv_D3DFaceDraw::DrawFlatSolid(zv_Model* model, bool modelMaterial)
{
    const auto* loops = zv_DrawnLoops(zv_DrawnSolid(model));
    if (!loops)
        return;
    setModelMaterial(model, modelMaterial);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Material and flat shading are set once, before the walk over all drawn loops.
    zv_ForEachDrawn(*loops, model, [this](zv_Loop* l) { DrawFlatLoop(l); });
}

void zv_D3DFaceDraw::DrawSmoothSolid(zv_Model* model, bool modelMaterial)
{
    const auto* loops = zv_DrawnLoops(zv_DrawnSolid(model));
    if (!loops)
        return;
    setModelMaterial(model, modelMaterial);
    // Gouraud shading blends the per-vertex normals that DrawSmoothLoop passes.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    zv_ForEachDrawn(*loops, model, [this](zv_Loop* l) { DrawSmoothLoop(l); });
}

void zv_D3DFaceDraw::DrawPaletteSolid(zv_Model* model)
{
    // The material is chosen per loop inside DrawPaletteLoop, so only the shade mode is set here.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    zv_ForEachPaletteDrawn(
        model, zv_DrawnLoops,
        [&](zv_Loop* l, int previous, int paletteSize, const std::vector<zv_Material>& palette) {
            return DrawPaletteLoop(l, model, previous, paletteSize, palette);
        });
}
