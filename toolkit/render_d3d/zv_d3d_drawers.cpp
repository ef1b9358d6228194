#include "zv_d3d_drawers.h"

#include <cstring>
#include <vector>

#include "zv_d3d_engine.h"
#include "zv_draw_support.h"
#include "zv_index_face_set.h"
#include "zv_point.h"

namespace {
// One growable array per drawer for the whole process, emptied per batch.
std::vector<zv_D3DPointVertex> pointArray;
std::vector<zv_D3DLineVertex> lineArray;
std::vector<zv_D3DFaceVertex> faceArray;

D3DCOLOR firstPaletteColour(const zv_Model* model)
{
    return zv_ToD3DColor(zv_FirstPaletteColour(model));
}

D3DCOLORVALUE valueOf(const zv_Color* c)
{
    return D3DCOLORVALUE{c->getR(), c->getG(), c->getB(), c->getA()};
}

DWORD floatBits(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void pushFace(const zv_FVector& p, const zv_FVector& n)
{
    faceArray.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
}

// Triangles of one face: a quadrangle (a, b, c, d) becomes (a, b, c), (a, c, d).
void pushCorners(const zv_IndexFaceSet* set, int face, const std::vector<zv_FVector>& normals, bool perVertex)
{
    const auto& pos = set->getPosArray();
    const int corners = set->getCornerCount();
    const int* f = &set->getIndexArray()[size_t(face) * corners];
    static const int tri[3] = {0, 1, 2};
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    const int* order = corners == 3 ? tri : quad;
    const int count = corners == 3 ? 3 : 6;
    for (int i = 0; i < count; i++) {
        const int v = f[order[i]];
        pushFace(pos[v], perVertex ? normals[v] : normals[face]);
    }
}
} // namespace

D3DLIGHT9 zv_D3DDefaultLight()
{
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
    m.Power = material.getShininess();
    return m;
}

// ---- points ----

void zv_D3DPointDraw::drawArray()
{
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
    device->SetRenderState(D3DRS_POINTSIZE, floatBits(float(model->getPointSize())));
    const int t = model->getShape()->getObjectType();
    const int path = zv_ColourPath(model);
    if (path == 1) {
        if (t == zv_OT_Point)
            DrawPalettePointSet(model);
        else if (zv_IsIFSType(t))
            DrawIFSVertices(model, true);
    } else if (path == 2 || path == 3) {
        if (t == zv_OT_Point)
            DrawMaterialPointSet(model, path == 2);
        else if (zv_IsIFSType(t))
            DrawIFSVertices(model, path == 2);
    }
}

void zv_D3DPointDraw::DrawPalettePointSet(zv_Model* model)
{
    const auto* set = static_cast<const zv_Point*>(model->getShape());
    const zv_IDAdmin* ids = set->getIDAdmin();
    const float* pos = set->getPosArray();
    const std::vector<zv_Material>& palette = *model->getShape()->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());
    const D3DCOLOR fallback = zv_ToD3DColor(zv_DefaultPointColor(model));
    pointArray.clear();
    for (int id = ids->getNext(-1); id >= 0; id = ids->getNext(id)) {
        if (!set->getDrawMode(id))
            continue;
        const int c = set->getColorID(id);
        const D3DCOLOR colour =
            c >= 0 && c < paletteSize ? zv_ToD3DColor(*palette[c].getAmbient()) : fallback;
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
    const D3DCOLOR colour =
        modelColour ? zv_ToD3DColor(zv_DefaultPointColor(model)) : firstPaletteColour(model);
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
    const D3DCOLOR colour =
        modelColour ? zv_ToD3DColor(zv_DefaultPointColor(model)) : firstPaletteColour(model);
    pointArray.clear();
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
    // Solid edges have nothing to draw until half-edge solids exist.
    if (path != 0 && zv_IsIFSType(t))
        DrawIFSEdges(model, path != 3);
}

void zv_D3DLineDraw::DrawIFSEdges(zv_Model* model, bool modelColour)
{
    const auto* set = static_cast<const zv_IndexFaceSet*>(model->getShape());
    const D3DCOLOR colour =
        modelColour ? zv_ToD3DColor(zv_DefaultLineColor(model)) : firstPaletteColour(model);
    const float width = float(model->getLineWidth());
    const auto& pos = set->getPosArray();
    const auto& edges = set->getEdgeArray();
    lineArray.clear();
    if (set->getFaceType() != 0)
        for (size_t i = 0; i + 1 < edges.size(); i += 2) {
            const int a = edges[i], b = edges[i + 1];
            if (a < 0 || b < 0 || size_t(a) >= pos.size() || size_t(b) >= pos.size())
                continue;
            lineArray.push_back({pos[a].x, pos[a].y, pos[a].z, width, colour});
            lineArray.push_back({pos[b].x, pos[b].y, pos[b].z, width, colour});
        }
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
    if (modelMaterial || !model->getShape())
        setMaterial(*model->getInheritedMaterial());
    else
        setMaterial(*model->getShape()->getMaterial(0));
}

void zv_D3DFaceDraw::lightingPreamble(bool lit)
{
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
    if ((drawMode & zv_DrawFaces) && (drawMode & zv_DrawBothFaces))
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    else if ((drawMode & zv_DrawFaces) && (drawMode & zv_DrawBackFaces))
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    else
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    const int path = zv_ColourPath(model);
    if (path == 1) {
        DrawPaletteFace(model, lit);
        return;
    }
    if (path == 0)
        return;
    const bool modelMaterial = path == 2;
    if (model->getSmoothMode())
        DrawSmoothFace(model, lit, modelMaterial);
    else
        DrawFlatFace(model, lit, modelMaterial);
}

void zv_D3DFaceDraw::DrawPaletteFace(zv_Model* model, bool lit)
{
    lightingPreamble(lit);
    if (zv_IsIFSType(model->getShape()->getObjectType()))
        DrawPaletteIFS(model);
}

void zv_D3DFaceDraw::DrawSmoothFace(zv_Model* model, bool lit, bool modelMaterial)
{
    lightingPreamble(lit);
    if (zv_IsIFSType(model->getShape()->getObjectType()))
        DrawSmoothIFS(model, modelMaterial);
}

void zv_D3DFaceDraw::DrawFlatFace(zv_Model* model, bool lit, bool modelMaterial)
{
    lightingPreamble(lit);
    if (zv_IsIFSType(model->getShape()->getObjectType()))
        DrawFlatIFS(model, modelMaterial);
}

void zv_D3DFaceDraw::DrawFlatIFS(zv_Model* model, bool modelMaterial)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    setModelMaterial(model, modelMaterial);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    set->updateFaceNormals();
    const auto& normals = set->getFaceNormalArray();
    const int faces = set->getFaceSize();
    if (normals.size() < size_t(faces))
        return;
    faceArray.clear();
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
    const bool perFace = set->isFaceMaterialUsed();
    const auto& ids = set->getFaceMaterialIDArray();
    const std::vector<zv_Material>& palette = *set->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());
    if (!perFace)
        setMaterial(inherited);
    device->SetFVF(zv_D3DFaceFVF);
    const bool triangles = set->getCornerCount() == 3;
    const auto& pos = set->getPosArray();
    int previous = -2;
    for (int f = 0; f < faces; f++) {
        if (perFace) {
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
        device->DrawPrimitiveUP(triangles ? D3DPT_TRIANGLELIST : D3DPT_TRIANGLEFAN, triangles ? 1 : 2,
                                faceArray.data(), sizeof(zv_D3DFaceVertex));
    }
}
