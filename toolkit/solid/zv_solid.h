#pragma once
// The half-edge solid as a drawable shape and reader target.
//
// zv_SolidBase joins the editing chain (zv_Modify down to zv_ReferenceL1)
// with the shape side (zv_ParserData, hence zv_Shape) and implements the two
// building operations every reader calls. zv_Solid owns its element store
// and its palette and offers the toolkit's readers and writers, copying,
// comparison and the integrity check.
//
// Builds do not empty the store first; readers and primitive builders empty
// it themselves. A failed build leaves the store empty with the builder's
// report. Draw lists are rebuilt after a successful build and emptied by
// every reader before it runs; the drawers rebuild empty lists on demand.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zv_modify.h"
#include "zv_palette.h"
#include "zv_parser_data.h"

class zv_SolidBase : public zv_Modify, public zv_ParserData
{
public:
    zv_SolidBase() : zv_Modify(nullptr), zv_ParserData(zv_OT_Shape) {}
    ~zv_SolidBase() override;
    zv_SolidBase(const zv_SolidBase&) = delete;
    zv_SolidBase& operator=(const zv_SolidBase&) = delete;

    // Adds the faces (1-based vertex numbers into positions) through a
    // zv_IFSetHandle with the flag, then rebuilds the draw lists; loop i + 1
    // takes materialIDs[i] when IDs are given and the palette is not empty.
    bool buildFromFaceData(const std::vector<zv_Vector>* positions,
                           const std::vector<std::vector<int>>* faces, const std::vector<int>* materialIDs,
                           int buildFlag) override;
    // Empties the store and the draw lists.
    void clearData() override;
    // Shifts every index of the caller's faces from base to 1-based in place,
    // then builds with the flag true.
    bool buildFromFaceIndex(const std::vector<zv_Vector>* positions, std::vector<std::vector<int>>* faces,
                            int indexBase);
    // Faces of cornersPerFace indices each, from base; built with the flag true.
    void buildFromArrays(int faceCount, int cornersPerFace, const int* indices, int vertexCount,
                         const zv_Vector* positions, int indexBase);
};

class zv_Solid : public zv_SolidBase
{
public:
    zv_Solid();
    ~zv_Solid() override;

    // --- readers: each runs one reader of its format with this solid as target ---
    bool readSMFFile(std::string fileName) override;
    bool readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag) override;
    bool readSTLFile(std::string fileName, bool mergeFlag, double tolerance) override;
    bool readHRCFile(std::string fileName) override;
    bool readRDSFile(std::string fileName, bool flag) override;
    bool readDXFFile(std::string fileName, bool flag) override;
    // Every face of the named object.
    bool readMQOFile(std::string fileName, std::string objectName, bool buildFlag, bool uvSplit,
                     bool paletteMode) override;
    // materialID -1 reads every face, another value only the faces of that material.
    bool readMQOFile(std::string fileName, std::string objectName, int materialID, bool buildFlag,
                     bool uvSplit, bool paletteMode);
    bool readSRFFile(std::string fileName);
    bool readD3DXFile(std::string fileName, std::string meshName, bool buildFlag);
    bool readD3DXFile(std::string fileName, std::string meshName, int materialID, bool buildFlag);

    // --- writers: each runs one writer of its format over this solid ---
    bool writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                       const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                       bool triangulate) override;
    bool writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate) override;
    bool writeSTLFile(std::string fileName) override;
    bool writeDXFFile(std::string fileName, bool flag) override;
    bool writeMQOFile(std::string fileName);

    // --- the toolkit's data file of the element store ---
    // mode 0 text, 1 binary.
    bool writeDataFile(std::string fileName, int mode);
    bool writeDataStream(FILE* fp, int mode);
    // sizeMode must match the writer's (1: draw sizes and widths present). A
    // failed read empties the store.
    bool readDataFile(std::string fileName, char sizeMode);
    bool readDataStream(FILE* fp, int mode, char sizeMode);

    // --- whole solid ---
    // Empties the store, removes the attributes, with withMaterial the
    // palette too, and empties the draw lists.
    void clearAll(bool withMaterial);
    bool isEmpty() const;
    // This store becomes a copy of the other's (palette and attributes stay);
    // the draw lists are emptied.
    void cloneShape(zv_Solid* other);
    // The four record tables compared pairwise in ID order.
    bool compareShape(zv_Solid* other);
    // Every element's checks; each failure reports.
    bool checkTopology();
    void printPalette(std::string tag);

    zv_Palette* getPalette() { return &palette; }

private:
    std::unique_ptr<zv_DataBase> store;
    zv_Palette palette;
};
