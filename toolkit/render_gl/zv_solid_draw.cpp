// Drawing of half-edge solids (object types 6, 7, 8, 13, 46) by the face,
// point and line drawers. The solids library is not part of the toolkit yet,
// so these workers draw nothing; the drawers already route solids here.
#include "zv_face_draw.h"
#include "zv_line_point_draw.h"

void zv_FaceDraw::DrawPickSolidFace(zv_Model*) {}
void zv_FaceDraw::DrawPaletteSolidFace(zv_Model*, bool) {}
void zv_FaceDraw::DrawSmoothSolidFace(zv_Model*, bool, bool) {}
void zv_FaceDraw::DrawFlatSolidFace(zv_Model*, bool, bool) {}

void zv_PointDraw::DrawPickSolidVertices(zv_Model*) {}
void zv_PointDraw::DrawPaletteSolidVertices(zv_Model*) {}
void zv_PointDraw::DrawMaterialSolidVertices(zv_Model*, bool) {}

void zv_LineDraw::DrawPickSolidEdges(zv_Model*) {}
void zv_LineDraw::DrawPaletteSolidEdges(zv_Model*) {}
void zv_LineDraw::DrawMaterialSolidEdges(zv_Model*, bool) {}
