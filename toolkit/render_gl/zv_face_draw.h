#pragma once

#include <vector>

#include "zv_material.h"
#include "zv_model.h"

class zv_IndexFaceSet;
class zv_PickCuller;

// Draws the faces of one model's shape into the current OpenGL context: in
// colour with materials and normals, or in pick mode as selection geometry
// with one name per face (face index x 3). Index face sets and their
// primitives (object types 16, 11, 12, 14, 15) are drawn here; half-edge
// solids (6, 8, 13, 46) go to the solid workers; other shapes get no faces.
// Keeps nothing between calls but the array mode and the pick culler.
class zv_FaceDraw
{
public:
    // The entry: culling and fill from the draw-mode bits, then the path
    // chosen by pick mode and the model's and shape's material modes. The
    // model must have a shape.
    void DrawFaceObj(zv_Model* model, bool lit, int drawMode, bool pickMode);
    // Smooth-shaded index face sets go through client vertex arrays.
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    // While set, pick paths leave out faces that cannot reach the pick volume.
    void setPickCuller(const zv_PickCuller* culler) { pickCuller = culler; }

    // Dispatchers by the shape's object type.
    void DrawPickFace(zv_Model* model);
    void DrawPaletteFace(zv_Model* model, bool lit);
    void DrawSmoothFace(zv_Model* model, bool lit, bool useModelMaterial);
    void DrawFlatFace(zv_Model* model, bool lit, bool useModelMaterial);

private:
    void DrawPickIFSFace(zv_Model* model);
    void DrawPaletteIFSFace(zv_Model* model, bool lit);
    void DrawSmoothIFSFace(zv_Model* model, bool lit, bool useModelMaterial);
    void DrawFlatIFSFace(zv_Model* model, bool lit, bool useModelMaterial);

    // Workers for half-edge solids (zv_solid_draw.cpp).
    void DrawPickSolidFace(zv_Model* model);
    void DrawPaletteSolidFace(zv_Model* model, bool lit);
    void DrawSmoothSolidFace(zv_Model* model, bool lit, bool useModelMaterial);
    void DrawFlatSolidFace(zv_Model* model, bool lit, bool useModelMaterial);

    bool arrayMode = false;
    const zv_PickCuller* pickCuller = nullptr;
    std::vector<unsigned char> codes;
};

// Sends a material: lit, the front material values with lighting on;
// unlit, lighting off and the ambient colour as the current colour.
void ApplyMaterial(const zv_Material& material, bool lit);
// The first palette material of the model's shape when useModelMaterial is
// false (the model's inherited material when that palette is empty), else the
// model's inherited material.
void ApplyModelMaterial(zv_Model* model, bool lit, bool useModelMaterial);

// Selection geometry of a face set: each face as one polygon named
// face index x 3. With a culler, faces wholly outside the pick volume are
// left out; codes is scratch space for the vertices' outside bits.
void zv_DrawPickFaces(const zv_IndexFaceSet* set, const zv_PickCuller* culler,
                      std::vector<unsigned char>& codes);
