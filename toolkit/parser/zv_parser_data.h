#pragma once

#include <string>
#include <vector>

#include "zv_material.h"
#include "zv_shape.h"
#include "zv_vector.h"

// The interface through which every model reader fills a shape and through which a mesh
// shape offers its file readers and writers. Readers only call buildFromFaceData and
// clearData on their target; the shapes implement all of it. Holds no data.
//
// Reader contract on a target: a reader without a target answers false and touches
// nothing; it calls clearData exactly once, before buildFromFaceData (or
// buildFromCornerData), which it calls once with 1-based face lists, and it answers that
// call's result.
class zv_ParserData : public zv_Shape
{
public:
    explicit zv_ParserData(int objectType = zv_OT_Shape) : zv_Shape(objectType) {}
    ~zv_ParserData() override;

    // Replaces the shape's geometry. positions: vertex i is number i + 1 in the face lists;
    // faces: one list of 1-based vertex numbers per face, in the file's corner order;
    // materialIDs: one palette index per face, or null. The meaning of buildFlag belongs to
    // the implementer. False, with the previous geometry kept, for unusable input.
    virtual bool buildFromFaceData(const std::vector<zv_Vector>* positions,
                                   const std::vector<std::vector<int>>* faces,
                                   const std::vector<int>* materialIDs, int buildFlag) = 0;
    // The same build from faces of cornerCount corners each, their 1-based vertex numbers one
    // face after another in corners (a size that is not a multiple of cornerCount is unusable
    // input). The shapes that keep flat index lists take them as they are; the default makes
    // one list per face and calls buildFromFaceData.
    virtual bool buildFromCornerData(const std::vector<zv_Vector>* positions, const std::vector<int>* corners,
                                     int cornerCount, const std::vector<int>* materialIDs, int buildFlag);
    // Prepares the shape for a new build.
    virtual void clearData() = 0;

    // Each reader makes a fresh reader of its format bound to this shape and answers its result.
    virtual bool readSMFFile(std::string fileName) = 0;
    virtual bool readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag) = 0;
    virtual bool readSTLFile(std::string fileName, bool mergeFlag, double tolerance) = 0;
    virtual bool readHRCFile(std::string fileName) = 0;
    virtual bool readRDSFile(std::string fileName, bool flag) = 0;
    virtual bool readDXFFile(std::string fileName, bool flag) = 0;
    virtual bool readMQOFile(std::string fileName, std::string objectName, bool buildFlag, bool uvSplit,
                             bool paletteMode) = 0;

    // Each writer makes a writer of its format over this shape and answers its result.
    // Animated form: keyPositions holds all vertices of every key, one key after the other.
    virtual bool writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                               const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                               bool triangulate) = 0;
    virtual bool writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate) = 0;
    virtual bool writeSTLFile(std::string fileName) = 0;
    virtual bool writeDXFFile(std::string fileName, bool flag) = 0;
};
