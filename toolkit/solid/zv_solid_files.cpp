// The solid's file fronts: the model readers and writers and the data file.

#include "zv_solid.h"

#include <memory>

#include "zv_d3dx_parser.h"
#include "zv_data_file.h"
#include "zv_dxf_parser.h"
#include "zv_dxf_writer.h"
#include "zv_hrc_parser.h"
#include "zv_mqo_parser.h"
#include "zv_mqo_writer.h"
#include "zv_rds_parser.h"
#include "zv_smf_parser.h"
#include "zv_solid_writer_source.h"
#include "zv_srf_parser.h"
#include "zv_stl_parser.h"
#include "zv_stl_writer.h"
#include "zv_vrml_parser.h"
#include "zv_vrml_writer.h"

namespace {

// Runs one read of a fresh reader bound to the solid, after emptying the
// draw lists; entry calls the reader's read.
template <class Reader, class Entry> bool runReader(zv_Solid* solid, Entry entry)
{
    // A fresh reader is made for each call and freed on return, so no reader state carries over
    // between reads; setMeshData makes this solid the target the reader builds into.
    std::unique_ptr<Reader> reader(new Reader());
    reader->setMeshData(solid);
    // The lists are emptied before the read starts, so lists of the previous shape are never kept,
    // whether the read succeeds or fails.
    solid->clearCache();
    return entry(*reader);
}

// Each call makes a new writer over a new source, and the writer is freed by the unique_ptr when
// the call returns.
template <class Writer, class Entry> bool runWriter(zv_Solid* solid, Entry entry)
{
    // zv_SourceOf makes a heap source for the writer to own; the solid is never null here, so the
    // writer always gets a source.
    std::unique_ptr<Writer> writer(new Writer(zv_SourceOf(solid)));
    return entry(*writer);
}

} // namespace

// --- readers ---

bool zv_Solid::readSMFFile(std::string fileName)
{
    // Every reader front below has the same shape: the lambda forwards the arguments to the one
    // read call of that format.
    return runReader<zv_SMFParser>(this, [&](zv_SMFParser& r) { return r.readSMFFile(fileName); });
}

bool zv_Solid::readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag)
{
    return runReader<zv_VRMLParser>(
        this, [&](zv_VRMLParser& r) { return r.readVRMLFile(fileName, paletteMode, buildFlag); });
}

bool zv_Solid::readSTLFile(std::string fileName, bool mergeFlag, double tolerance)
{
    return runReader<zv_STLParser>(
        this, [&](zv_STLParser& r) { return r.readSTLFile(fileName, mergeFlag, tolerance); });
}

bool zv_Solid::readHRCFile(std::string fileName)
{
    return runReader<zv_HRCParser>(this, [&](zv_HRCParser& r) { return r.readHRCFile(fileName); });
}

bool zv_Solid::readRDSFile(std::string fileName, bool flag)
{
    return runReader<zv_RDSParser>(this, [&](zv_RDSParser& r) { return r.readRDSFile(fileName, flag); });
}

bool zv_Solid::readDXFFile(std::string fileName, bool flag)
{
    return runReader<zv_DXFParser>(this, [&](zv_DXFParser& r) { return r.readDXFFile(fileName, flag); });
}

bool zv_Solid::readMQOFile(std::string fileName, std::string objectName, bool buildFlag, bool uvSplit,
                           bool paletteMode)
{
    // A materialID of -1 reads every face, so this overload is the all-materials case of the next
    // one.
    return readMQOFile(fileName, objectName, -1, buildFlag, uvSplit, paletteMode);
}

bool zv_Solid::readMQOFile(std::string fileName, std::string objectName, int materialID, bool buildFlag,
                           bool uvSplit, bool paletteMode)
{
    return runReader<zv_MQOParser>(this, [&](zv_MQOParser& r) {
        // The UV split and palette modes have no read parameter, so they are set on the fresh
        // reader before the read; the reader takes buildFlag as an int, 1 or 0.
        r.setUVSplitMode(uvSplit);
        r.setPaletteMode(paletteMode);
        return r.readMQOFile(fileName, objectName, materialID, buildFlag ? 1 : 0);
    });
}

bool zv_Solid::readSRFFile(std::string fileName)
{
    return runReader<zv_SRFParser>(this, [&](zv_SRFParser& r) { return r.readSRFFile(fileName); });
}

bool zv_Solid::readD3DXFile(std::string fileName, std::string meshName, bool buildFlag)
{
    // As with MQO, -1 means every material of the named mesh.
    return readD3DXFile(fileName, meshName, -1, buildFlag);
}

bool zv_Solid::readD3DXFile(std::string fileName, std::string meshName, int materialID, bool buildFlag)
{
    return runReader<zv_D3DXParser>(
        this, [&](zv_D3DXParser& r) { return r.readD3DXFile(fileName, meshName, materialID, buildFlag); });
}

// --- writers ---

bool zv_Solid::writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                             const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                             bool triangulate)
{
    // The overload with animation keys: key times and key positions are passed to the writer
    // unchanged.
    return runWriter<zv_VRMLWriter>(this, [&](zv_VRMLWriter& w) {
        return w.writeVRMLFile(fileName, keyTimes, keyPositions, material, triangulate);
    });
}

bool zv_Solid::writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate)
{
    // The overload without animation keys.
    return runWriter<zv_VRMLWriter>(
        this, [&](zv_VRMLWriter& w) { return w.writeVRMLFile(fileName, material, triangulate); });
}

bool zv_Solid::writeSTLFile(std::string fileName)
{
    return runWriter<zv_STLWriter>(this, [&](zv_STLWriter& w) { return w.writeSTLFile(fileName); });
}

bool zv_Solid::writeDXFFile(std::string fileName, bool flag)
{
    return runWriter<zv_DXFWriter>(this, [&](zv_DXFWriter& w) { return w.writeDXFFile(fileName, flag); });
}

bool zv_Solid::writeMQOFile(std::string fileName)
{
    return runWriter<zv_MQOWriter>(this, [&](zv_MQOWriter& w) { return w.writeMQOFile(fileName); });
}

// --- data file ---

bool zv_Solid::writeDataFile(std::string fileName, int mode)
{
    // The data file writes the element store directly instead of going through a writer source.
    zv_FileOutput out;
    out.setDataBase(store.get());
    return out.writeDataFile(fileName, mode);
}

bool zv_Solid::writeDataStream(FILE* fp, int mode)
{
    zv_FileOutput out;
    out.setDataBase(store.get());
    return out.writeDataStream(fp, mode);
}

bool zv_Solid::readDataFile(std::string fileName, char sizeMode)
{
    zv_FileInput in;
    in.setDataBase(store.get());
    in.setSizeMode(sizeMode);
    // The draw lists are emptied before the store is replaced, so they never describe records that
    // are no longer there.
    clearCache();
    if (in.readDataFile(fileName))
        return true;
    // A read that stops part way may already have added records; AllClear drops them.
    store->AllClear();
    return false;
}

bool zv_Solid::readDataStream(FILE* fp, int mode, char sizeMode)
{
    zv_FileInput in;
    in.setDataBase(store.get());
    in.setSizeMode(sizeMode);
    clearCache();
    // Unlike readDataFile, the stream read is given its text or binary mode by the caller.
    if (in.readDataStream(fp, mode))
        return true;
    store->AllClear();
    return false;
}
