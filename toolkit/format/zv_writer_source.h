#pragma once

#include <string>
#include <vector>

#include "zv_vector.h"

// What the model writers read of a shape, so that they need nothing of the shape libraries.
// Vertices are numbered 0, 1, 2, ... in writing order; faces come in writing order with the
// numbers of their corners in the shape's own order. The shape libraries implement it over
// an index face set (zv_shape) and over a half-edge solid (zv_solid); a writer owns the
// source it is made with.
class zv_WriterSource
{
public:
    virtual ~zv_WriterSource();

    // True over a half-edge solid. Solids split quadrangles for VRML on request and write no
    // VRML face list when they have no vertex.
    virtual bool isSolid() const = 0;
    // False when the shape cannot be read at all (a solid without element store).
    virtual bool isReady() const = 0;
    // Takes the shape as it stands now; every write starts with it. False when the shape
    // cannot be read.
    virtual bool prepare() { return isReady(); }

    virtual int getVertexCount() const = 0;
    virtual zv_Vector getVertexPosition(int number) const = 0;
    virtual int getFaceCount() const = 0;
    // The corner numbers of a face; false when a corner has no number (a broken solid).
    virtual bool getFaceCorners(int face, std::vector<int>* corners) const = 0;
    // The facet normal: a solid loop's own normal, or the normalised cross product
    // (p1 - p0) x (p2 - p1) of a set's first three corners. False when it cannot be had.
    virtual bool getFaceNormal(int face, zv_Vector* normal) = 0;
    // The triangles of a face with more than four corners, three corner numbers each;
    // false when the face cannot be tessellated.
    virtual bool getFaceTriangles(int face, std::vector<int>* triangles) = 0;
};

// Appends printf-formatted text (any length) to out.
void zv_AppendFormat(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the file by text, opened for writing as text ("w"); false when it cannot be
// opened or not all of it reached the disk.
bool zv_WriteTextFile(const std::string& fileName, const std::string& text);
