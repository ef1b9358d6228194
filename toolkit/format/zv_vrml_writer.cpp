#include "zv_vrml_writer.h"

zv_VRMLWriter::zv_VRMLWriter(zv_Solid* solid) : solid(solid), indexFaceSet(nullptr) {}

zv_VRMLWriter::zv_VRMLWriter(zv_IndexFaceSet* indexFaceSet) : solid(nullptr), indexFaceSet(indexFaceSet) {}

zv_VRMLWriter::~zv_VRMLWriter() = default;

bool zv_VRMLWriter::writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate)
{
    (void)fileName;
    (void)material;
    (void)triangulate;
    if (!solid && !indexFaceSet)
        return false;
    // The format is not written yet.
    return false;
}

bool zv_VRMLWriter::writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                                  const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                                  bool triangulate)
{
    (void)fileName;
    (void)keyTimes;
    (void)keyPositions;
    (void)material;
    (void)triangulate;
    if (!solid && !indexFaceSet)
        return false;
    // The format is not written yet.
    return false;
}
