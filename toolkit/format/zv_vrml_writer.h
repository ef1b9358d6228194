#pragma once

#include <string>
#include <vector>

#include "zv_material.h"
#include "zv_vector.h"

class zv_WriterSource;

// VRML 2.0 writer over a half-edge solid or an index face set (not owned; only read).
// Made on the heap over the shape, run once and deleted. A write answers false when the
// writer has no shape or the file cannot be written.
//
// This library knows no shape: a shape library turns its shape into the writer's source,
// zv_SourceOf(solid) (zv_solid) or zv_SourceOf(set) (zv_shape).
class zv_VRMLWriter
{
public:
    // Over the source of a shape; the writer owns it (null: no shape).
    explicit zv_VRMLWriter(zv_WriterSource* source);
    ~zv_VRMLWriter();
    zv_VRMLWriter(const zv_VRMLWriter&) = delete;
    zv_VRMLWriter& operator=(const zv_VRMLWriter&) = delete;

    // A directional light, navigation settings and one Shape with the material (none when
    // null) and an IndexedFaceSet. splitFlag (solids only) writes each quadrangle a b c d
    // as the triangles (a b d) and (d b c).
    bool writeVRMLFile(std::string fileName, const zv_Material* material, bool splitFlag);
    // The animated form: adds a CoordinateInterpolator CI (keys and key positions, the
    // positions of all vertices at every key, one key after the other, written as they
    // come), a TimeSensor TS and the ROUTEs between them and the coordinates. With either
    // list null there is no interpolator and so no ROUTE.
    bool writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                       const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                       bool splitFlag);

private:
    bool write(const std::string& fileName, bool animated, const std::vector<double>* keyTimes,
               const std::vector<zv_Vector>* keyPositions, const zv_Material* material, bool splitFlag);

    zv_WriterSource* source;
};
