/*
 * Sends the faces of one model's shape to the current OpenGL context, in colour or as pick
 * geometry. DrawFaceObj sets culling and fill from the draw-mode bits, then picks one of four
 * dispatchers (pick, palette, smooth, flat). Each dispatcher sends half-edge solids to the solid
 * workers and index face sets to the workers here. Every face-set colour worker takes its set from
 * zv_DrawableFaceSet, refreshes the normals it needs, and draws nothing when that normal array is
 * too short. Materials go through sendMaterial, which is legal inside a glBegin batch, so the
 * palette path can switch material face by face.
 */
#include "zv_face_draw.h"

#include <GL/gl.h>

#include "zv_draw_support.h"
#include "zv_index_face_set.h"
#include "zv_pick_culler.h"

namespace {
// Copies the colour into RGBA order for glMaterialfv or glColor4fv; c must not be null.
void colorOf(const zv_Color* c, float out[4])
{
    out[0] = c->getR();
    out[1] = c->getG();
    out[2] = c->getB();
    out[3] = c->getA();
}

// Material values only, inside or outside a glBegin batch.
void sendMaterial(const zv_Material& material, bool lit)
{
    float v[4];
    // Unlit, only the ambient colour is used, as the current colour; diffuse, specular, emission
    // and shininess are not sent.
    if (lit) {
        colorOf(material.getAmbient(), v);
        glMaterialfv(GL_FRONT, GL_AMBIENT, v);
        colorOf(material.getDiffuse(), v);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, v);
        colorOf(material.getSpecular(), v);
        glMaterialfv(GL_FRONT, GL_SPECULAR, v);
        colorOf(material.getEmission(), v);
        glMaterialfv(GL_FRONT, GL_EMISSION, v);
        glMaterialf(GL_FRONT, GL_SHININESS, material.getShininess());
    } else {
        colorOf(material.getAmbient(), v);
        glColor4fv(v);
    }
}

// Face type 1 draws triangles; every other value draws quads, which relies on zv_DrawableFaceSet
// having matched the arrays to the face kind.
GLenum batchMode(const zv_IndexFaceSet* set)
{
    return set->getFaceType() == 1 ? GL_TRIANGLES : GL_QUADS;
}
} // namespace

void ApplyMaterial(const zv_Material& material, bool lit)
{
    // Lighting follows lit on every call, so an unlit material also turns off lighting left on by
    // an earlier lit one.
    if (lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    sendMaterial(material, lit);
}

void ApplyModelMaterial(zv_Model* model, bool lit, bool useModelMaterial)
{
    zv_Shape* shape = model->getShape();
    // Colour path 2 passes true and always gets the inherited material; path 3 passes false and
    // gets palette entry 0.
    if (!useModelMaterial && shape && shape->getPaletteSize() > 0)
        ApplyMaterial((*shape->getMaterialVector())[0], lit);
    else
        ApplyMaterial(*model->getInheritedMaterial(), lit);
}

void zv_FaceDraw::DrawFaceObj(zv_Model* model, bool lit, int drawMode, bool pickMode)
{
    // Both-faces wins when both face bits are set. Faces plus back bits cull GL_FRONT and fill
    // only back faces; any other combination fills front faces only.
    if ((drawMode & zv_DrawBothFaces) && (drawMode & zv_DrawFaces)) {
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    } else if ((drawMode & zv_DrawBackFaces) && (drawMode & zv_DrawFaces)) {
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_BACK, GL_FILL);
    } else {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT, GL_FILL);
    }

    // Pick geometry carries no colour, so lit and the colour path are ignored.
    if (pickMode) {
        DrawPickFace(model);
        return;
    }
    // Path 1 changes material per face; path 0 draws nothing; paths 2 and 3 draw with a single
    // material, from the model (2) or the shape's palette (3).
    const int path = zv_ColourPath(model);
    if (path == 1) {
        DrawPaletteFace(model, lit);
        return;
    }
    if (path == 0)
        return;
    const bool useModelMaterial = path == 2;
    if (model->getSmoothMode())
        DrawSmoothFace(model, lit, useModelMaterial);
    else
        DrawFlatFace(model, lit, useModelMaterial);
}

void zv_FaceDraw::DrawPickFace(zv_Model* model)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawPickSolidFace(model);
    else if (zv_IsIFSType(t))
        DrawPickIFSFace(model);
}

void zv_FaceDraw::DrawPaletteFace(zv_Model* model, bool lit)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawPaletteSolidFace(model, lit);
    else if (zv_IsIFSType(t))
        DrawPaletteIFSFace(model, lit);
}

void zv_FaceDraw::DrawSmoothFace(zv_Model* model, bool lit, bool useModelMaterial)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawSmoothSolidFace(model, lit, useModelMaterial);
    else if (zv_IsIFSType(t))
        DrawSmoothIFSFace(model, lit, useModelMaterial);
}

void zv_FaceDraw::DrawFlatFace(zv_Model* model, bool lit, bool useModelMaterial)
{
    const int t = model->getShape()->getObjectType();
    if (zv_IsSolidType(t))
        DrawFlatSolidFace(model, lit, useModelMaterial);
    else if (zv_IsIFSType(t))
        DrawFlatIFSFace(model, lit, useModelMaterial);
}

void zv_FaceDraw::DrawFlatIFSFace(zv_Model* model, bool lit, bool useModelMaterial)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    ApplyModelMaterial(model, lit, useModelMaterial);
    glShadeModel(GL_FLAT);
    // Face normals are refreshed first; one normal per face is needed, checked below.
    set->updateFaceNormals();
    const auto& pos = set->getPosArray();
    const auto& normals = set->getFaceNormalArray();
    const auto& idx = set->getIndexArray();
    const int corners = set->getCornerCount();
    const int faces = set->getFaceSize();
    if (normals.size() < size_t(faces))
        return;
    glBegin(batchMode(set));
    // Face f uses indices f * corners to f * corners + corners - 1; with quads, face 2 uses
    // indices 8 to 11.
    for (int f = 0; f < faces; f++) {
        glNormal3fv(&normals[f].x);
        for (int c = 0; c < corners; c++)
            glVertex3fv(&pos[idx[f * corners + c]].x);
    }
    glEnd();
}

void zv_FaceDraw::DrawSmoothIFSFace(zv_Model* model, bool lit, bool useModelMaterial)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    ApplyModelMaterial(model, lit, useModelMaterial);
    glShadeModel(GL_SMOOTH);
    // Vertex normals share the position indices, so one is needed per position.
    set->updateVertexNormals();
    const auto& pos = set->getPosArray();
    const auto& normals = set->getVertexNormalArray();
    const auto& idx = set->getIndexArray();
    const int corners = set->getCornerCount();
    const int faces = set->getFaceSize();
    if (normals.size() < pos.size())
        return;
    // Array mode draws the whole set in one glDrawElements call. The vertex and normal arrays stay
    // enabled on return; the pick path turns them off again.
    if (arrayMode) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, pos.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        // The index count is corners * faces; 10 triangles send 30 indices.
        glDrawElements(batchMode(set), corners * faces, GL_UNSIGNED_INT, idx.data());
        return;
    }
    glBegin(batchMode(set));
    for (int i = 0; i < corners * faces; i++) {
        glNormal3fv(&normals[idx[i]].x);
        glVertex3fv(&pos[idx[i]].x);
    }
    glEnd();
}

void zv_FaceDraw::DrawPaletteIFSFace(zv_Model* model, bool lit)
{
    zv_IndexFaceSet* set = zv_DrawableFaceSet(model);
    if (!set)
        return;
    // Lighting is set here rather than through ApplyMaterial, because the material may change
    // between faces inside the batch.
    glShadeModel(GL_FLAT);
    set->updateFaceNormals();
    if (lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    const auto& pos = set->getPosArray();
    const auto& normals = set->getFaceNormalArray();
    const auto& idx = set->getIndexArray();
    const int corners = set->getCornerCount();
    const int faces = set->getFaceSize();
    if (normals.size() < size_t(faces))
        return;
    const zv_Material& inherited = *model->getInheritedMaterial();
    const bool perFace = set->isFaceMaterialUsed();
    const auto& ids = set->getFaceMaterialIDArray();
    const std::vector<zv_Material>& palette = *set->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());

    glBegin(batchMode(set));
    // Without per-face materials, the inherited material is sent once for the whole batch.
    if (!perFace)
        sendMaterial(inherited, lit);
    // -2 is never a face's id, so the first face always sends its material.
    int previous = -2;
    for (int f = 0; f < faces; f++) {
        if (perFace) {
            // A face past the end of the id array, or whose id is outside the palette, uses the
            // inherited material (id -1). With a palette of 3 and ids {0, 5, 0}, face 0 gets
            // palette[0], face 1 gets the inherited material, and face 2 resends palette[0].
            int id = f < int(ids.size()) ? ids[f] : -1;
            if (id < 0 || id >= paletteSize)
                id = -1;
            // Runs of faces with the same id send their material only once.
            if (id != previous) {
                sendMaterial(id < 0 ? inherited : palette[id], lit);
                previous = id;
            }
        }
        glNormal3fv(&normals[f].x);
        for (int c = 0; c < corners; c++)
            glVertex3fv(&pos[idx[f * corners + c]].x);
    }
    glEnd();
}

void zv_DrawPickFaces(const zv_IndexFaceSet* set, const zv_PickCuller* culler,
                      std::vector<unsigned char>& codes)
{
    const auto& pos = set->getPosArray();
    const auto& idx = set->getIndexArray();
    const int corners = set->getCornerCount();
    const int faces = set->getFaceSize();
    // Only triangles or quads with enough indices for every face are drawn; otherwise nothing is
    // drawn.
    if ((corners != 3 && corners != 4) || pos.empty() || idx.size() < size_t(corners) * faces)
        return;
    // codes receives one byte of outside bits per position, indexed like pos.
    if (culler)
        culler->outcodes(&pos[0].x, static_cast<int>(pos.size()), codes);
    for (int f = 0; f < faces; f++) {
        const int* face = &idx[f * corners];
        if (culler) {
            // The corner codes are ANDed together. A non-zero result means one outside bit is set
            // on every corner, and the face is skipped: 0x01, 0x03 and 0x01 give 0x01 (skipped),
            // while 0x01, 0x02 and 0x01 give 0 (drawn).
            unsigned int all = 0xff;
            for (int c = 0; c < corners; c++)
                all &= codes[face[c]];
            if (all)
                continue;
        }
        // Each face goes in its own primitive because OpenGL forbids name-stack changes inside
        // glBegin. The face name sits under the model's name loaded by the engine, so a hit names
        // both the model and the face.
        glPushName(f * 3);
        glBegin(GL_POLYGON);
        for (int c = 0; c < corners; c++)
            glVertex3fv(&pos[face[c]].x);
        glEnd();
        glPopName();
    }
}

void zv_FaceDraw::DrawPickIFSFace(zv_Model* model)
{
    // Turns off client arrays that array-mode drawing may have left on.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // The cast relies on DrawPickFace having checked the object type; zv_DrawPickFaces checks the
    // arrays itself.
    zv_DrawPickFaces(static_cast<const zv_IndexFaceSet*>(model->getShape()), pickCuller, codes);
}
