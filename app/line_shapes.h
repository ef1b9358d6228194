#pragma once
// Line and flat shapes of the overlays and the gizmo, built as index face
// sets: a segment is a degenerate triangle whose edges the line drawer draws
// (faces are never drawn for them), and the unit square is one quadrangle.

#include <utility>
#include <vector>

#include "zv_index_face_set.h"
#include "zv_vector.h"

using zv_Segment = std::pair<zv_Vector, zv_Vector>;

// The set holds exactly the given segments (an empty list empties nothing).
void buildSegmentShape(zv_IndexFaceSet& set, const std::vector<zv_Segment>& segments);
// The closed square through (0, 0, 0), (0, -1, 0), (1, -1, 0), (1, 0, 0),
// facing +z: hangs down and to the right from its placement.
void buildUnitSquare(zv_IndexFaceSet& set);
