#pragma once

#include <string>
#include <vector>

#include "zv_material.h"
#include "zv_vector.h"

class zv_Solid;
class zv_IndexFaceSet;

// VRML 2.0 writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be opened for writing.
class zv_VRMLWriter
{
public:
    explicit zv_VRMLWriter(zv_Solid* solid);
    explicit zv_VRMLWriter(zv_IndexFaceSet* indexFaceSet);
    ~zv_VRMLWriter();

    // A light, navigation information and one shape with the material and an indexed face
    // set of the shape's faces; triangulate splits each quadrangle into two triangles.
    bool writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate);
    // The same with a time sensor and a coordinate interpolator; keyPositions holds the
    // positions of all vertices at every key, one key after the other.
    bool writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                       const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                       bool triangulate);

private:
    zv_Solid* solid;
    zv_IndexFaceSet* indexFaceSet;
};
