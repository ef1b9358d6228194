#pragma once

#include <vector>

#include "zv_matrix.h"
#include "zv_vector.h"

class zv_Model;
class zv_PickData;
class zv_Projection;

// Pieces both draw engines share: the OpenGL selection pass's matrices and
// records, and the conversions between window and world coordinates through
// a projection x view matrix (column-vector form) and a viewport.

// Multiplies the model's world matrix (the placement of its parents and the
// model, with its scale, composed in double precision) onto the current
// OpenGL matrix.
void zv_GLApplyModelMatrix(const zv_Model* model);
// Multiplies the inverse placement of the camera and its parents onto the
// current OpenGL matrix.
void zv_GLApplyCamera(const zv_Model* camera);
// Multiplies a projection of kind 1..3 onto the current OpenGL matrix; null
// or another kind adds nothing.
void zv_GLApplyProjection(const zv_Projection* projection, double aspect);
// 40 degrees, the given aspect, near 1, far 6000.
void zv_GLApplyDefaultProjection(double aspect);

// Fills pickData from the selection records of a pass. A record is: name
// count, minimum depth, maximum depth, the names (the model's pick-table
// index, then the element's name). An overflowed buffer (hits -1) gives no
// hits; records without an element are skipped.
void zv_ReadPickRecords(const unsigned int* buffer, int bufferSize, int hits,
                        const std::vector<zv_Model*>& pickTable, zv_PickData* pickData);

// The near and far points of the ray through window position (x, y), y
// running down from the top of a window of the given height.
bool zv_WindowToRay(const zv_Matrix& viewProjection, const int viewport[4], int height, double x, double y,
                    zv_Vector* nearOut, zv_Vector* farOut);
// The window position of a world point, with its depth in 0..1 as z.
bool zv_WorldToWindow(const zv_Matrix& viewProjection, const int viewport[4], int height,
                      const zv_Vector& point, zv_Vector* out);
// The point at the distance from the camera's world position along the ray's
// direction.
zv_Vector zv_PointAlongRay(const zv_Model* camera, const zv_Vector& nearPoint, const zv_Vector& farPoint,
                           double distance);
