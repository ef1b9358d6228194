// The index face set's file fronts and its skeletal-animation hook.

#include "zv_index_face_set.h"

#include <memory>

#include "zv_d3dx_animation.h"
#include "zv_d3dx_parser.h"
#include "zv_dxf_parser.h"
#include "zv_dxf_writer.h"
#include "zv_hrc_parser.h"
#include "zv_ifs_writer_source.h"
#include "zv_mqo_parser.h"
#include "zv_mqo_writer.h"
#include "zv_rds_parser.h"
#include "zv_smf_parser.h"
#include "zv_stl_parser.h"
#include "zv_stl_writer.h"
#include "zv_vrml_parser.h"
#include "zv_vrml_writer.h"

namespace {

// The one place where a set meets the Metasequoia reader: reads the named object of the
// file (fileName), of the document text (text) or of the loaded document (document). The
// copies the UV split made share one normal with their vertex, as in a textured set, so
// that a plain set shows no seams where the texture coordinates are cut.
bool runMQOReader(zv_IndexFaceSet* set, const std::string* fileName, const char* text,
                  const zv_MQODocument* document, const std::string& objectName, int materialID,
                  bool buildFlag, bool uvSplit, bool paletteMode)
{
    std::unique_ptr<zv_MQOParser> parser(new zv_MQOParser());
    parser->setMeshData(set);
    parser->setUVSplitMode(uvSplit);
    parser->setPaletteMode(paletteMode);
    const int flag = buildFlag ? 1 : 0;
    bool result = false;
    if (fileName)
        result = parser->readMQOFile(*fileName, objectName, materialID, flag);
    else if (document)
        result = parser->readMQODocument(*document, objectName, materialID, flag);
    else
        result = parser->readMQOData(text, objectName, materialID, flag);
    if (result && uvSplit)
        set->smoothCopyNormals(parser->getCopies());
    return result;
}

// Runs one read of a fresh reader bound to the set; entry calls the reader's read.
template <class Reader, class Entry> bool runReader(zv_IndexFaceSet* set, Entry entry)
{
    std::unique_ptr<Reader> reader(new Reader());
    reader->setMeshData(set);
    return entry(*reader);
}

// Runs one write of a fresh writer over the set; entry calls the writer's write.
template <class Writer, class Entry> bool runWriter(zv_IndexFaceSet* set, Entry entry)
{
    std::unique_ptr<Writer> writer(new Writer(zv_SourceOf(set)));
    return entry(*writer);
}

} // namespace

zv_IndexFaceSet::~zv_IndexFaceSet()
{
    if (sharing)
        leaveOwner();
    else
        delete animation;
    animation = nullptr;
    detachSharers();
}

// --- readers ---

bool zv_IndexFaceSet::readSMFFile(std::string fileName)
{
    return runReader<zv_SMFParser>(this, [&](zv_SMFParser& r) { return r.readSMFFile(fileName); });
}

bool zv_IndexFaceSet::readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag)
{
    return runReader<zv_VRMLParser>(
        this, [&](zv_VRMLParser& r) { return r.readVRMLFile(fileName, paletteMode, buildFlag); });
}

bool zv_IndexFaceSet::readSTLFile(std::string fileName, bool mergeFlag, double tolerance)
{
    return runReader<zv_STLParser>(
        this, [&](zv_STLParser& r) { return r.readSTLFile(fileName, mergeFlag, tolerance); });
}

bool zv_IndexFaceSet::readHRCFile(std::string fileName)
{
    return runReader<zv_HRCParser>(this, [&](zv_HRCParser& r) { return r.readHRCFile(fileName); });
}

bool zv_IndexFaceSet::readRDSFile(std::string fileName, bool flag)
{
    return runReader<zv_RDSParser>(this, [&](zv_RDSParser& r) { return r.readRDSFile(fileName, flag); });
}

bool zv_IndexFaceSet::readDXFFile(std::string fileName, bool flag)
{
    return runReader<zv_DXFParser>(this, [&](zv_DXFParser& r) { return r.readDXFFile(fileName, flag); });
}

bool zv_IndexFaceSet::readMQOFile(std::string fileName, std::string objectName, bool buildFlag, bool uvSplit,
                                  bool paletteMode)
{
    return readMQOFile(fileName, objectName, -1, buildFlag, uvSplit, paletteMode);
}

bool zv_IndexFaceSet::readMQOFile(std::string fileName, std::string objectName, int materialID,
                                  bool buildFlag, bool uvSplit, bool paletteMode)
{
    return runMQOReader(this, &fileName, nullptr, nullptr, objectName, materialID, buildFlag, uvSplit,
                        paletteMode);
}

bool zv_IndexFaceSet::readMQOData(const char* text, std::string objectName, bool buildFlag, bool uvSplit,
                                  bool paletteMode)
{
    return readMQOData(text, objectName, -1, buildFlag, uvSplit, paletteMode);
}

bool zv_IndexFaceSet::readMQOData(const char* text, std::string objectName, int materialID, bool buildFlag,
                                  bool uvSplit, bool paletteMode)
{
    if (!text)
        return false;
    return runMQOReader(this, nullptr, text, nullptr, objectName, materialID, buildFlag, uvSplit,
                        paletteMode);
}

bool zv_IndexFaceSet::readMQODocument(const zv_MQODocument& document, const std::string& objectName,
                                      int materialID, bool buildFlag, bool uvSplit, bool paletteMode)
{
    return runMQOReader(this, nullptr, nullptr, &document, objectName, materialID, buildFlag, uvSplit,
                        paletteMode);
}

bool zv_IndexFaceSet::readD3DXFile(std::string fileName, std::string meshName, bool buildFlag)
{
    return readD3DXFile(fileName, meshName, -1, buildFlag);
}

bool zv_IndexFaceSet::readD3DXFile(std::string fileName, std::string meshName, int materialID, bool buildFlag)
{
    zv_D3DXParser* parser = new zv_D3DXParser();
    if (!animation || sharing)
        makeOwnAnimation();
    parser->setMeshData(this);
    parser->setAnimation(animation);
    bool result = parser->readD3DXFile(fileName, meshName, materialID, buildFlag);
    // A failed read leaves the animation without weights; posing would then
    // collapse the old mesh to the origin.
    if (result)
        setAnimationTime(-1.0);
    delete parser;
    return result;
}

// --- writers ---

bool zv_IndexFaceSet::writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                                    const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                                    bool triangulate)
{
    return runWriter<zv_VRMLWriter>(this, [&](zv_VRMLWriter& w) {
        return w.writeVRMLFile(fileName, keyTimes, keyPositions, material, triangulate);
    });
}

bool zv_IndexFaceSet::writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate)
{
    return runWriter<zv_VRMLWriter>(
        this, [&](zv_VRMLWriter& w) { return w.writeVRMLFile(fileName, material, triangulate); });
}

bool zv_IndexFaceSet::writeSTLFile(std::string fileName)
{
    return runWriter<zv_STLWriter>(this, [&](zv_STLWriter& w) { return w.writeSTLFile(fileName); });
}

bool zv_IndexFaceSet::writeDXFFile(std::string fileName, bool flag)
{
    return runWriter<zv_DXFWriter>(this, [&](zv_DXFWriter& w) { return w.writeDXFFile(fileName, flag); });
}

bool zv_IndexFaceSet::writeMQOFile(std::string fileName)
{
    return runWriter<zv_MQOWriter>(this, [&](zv_MQOWriter& w) { return w.writeMQOFile(fileName); });
}

// --- animation ---

void zv_IndexFaceSet::leaveOwner()
{
    if (sharing && animationOwner)
        animationOwner->sharers.remove(this);
    sharing = false;
    animationOwner = nullptr;
}

void zv_IndexFaceSet::detachSharers()
{
    // Every set that used the animation through this one loses it and keeps its geometry.
    std::list<zv_IndexFaceSet*> list;
    list.swap(sharers);
    for (zv_IndexFaceSet* set : list) {
        set->animation = nullptr;
        set->sharing = false;
        set->animationOwner = nullptr;
        set->detachSharers();
    }
}

void zv_IndexFaceSet::makeOwnAnimation()
{
    if (sharing) {
        // The shared animation is not this set's to keep: its sharers used it through this
        // set and would keep a pointer the owner may delete.
        leaveOwner();
        detachSharers();
        animation = nullptr;
    }
    if (!animation)
        animation = new zv_D3DXAnimation();
}

zv_D3DXAnimation* zv_IndexFaceSet::getAnimation()
{
    if (!animation)
        makeOwnAnimation();
    return animation;
}

void zv_IndexFaceSet::setAnimationTime(double t)
{
    if (!animation)
        return;
    if (restPositions.size() != positions.size())
        restPositions = positions;
    animation->setAnimationTime(t);
    const int n = static_cast<int>(restPositions.size());
    for (int i = 0; i < n; i++)
        setPosVec(i, zv_Vector(animation->getVertexPosition(i, restPositions[i])), 0);
}

void zv_IndexFaceSet::setBVHMotion(zv_BVHMotion* motion)
{
    if (!animation || sharing)
        makeOwnAnimation();
    animation->setBVHMotion(motion);
}

void zv_IndexFaceSet::cloneShape(const zv_IndexFaceSet* source)
{
    if (!source || source == this)
        return;
    // Give up the current animation first: an owned one is freed, a shared one left, and
    // the sets that used it through this one lose it.
    if (sharing)
        leaveOwner();
    else
        delete animation;
    animation = nullptr;
    detachSharers();

    palette.setColorID(source->palette.getColorID());
    *palette.getMaterialVector() = *source->palette.getMaterialVector();
    positions = source->positions;
    restPositions = source->restPositions;
    vertexNormals = source->vertexNormals;
    faceNormals = source->faceNormals;
    indices = source->indices;
    edges = source->edges;
    vertexFaces = source->vertexFaces;
    modified = source->modified;
    vertexNormalFlags = source->vertexNormalFlags;
    vertexNormalsPending = source->vertexNormalsPending;
    faceFlags = source->faceFlags;
    movedVertices = source->movedVertices;
    movedMarks = source->movedMarks;
    faceMaterialIDs = source->faceMaterialIDs;
    faceMaterialsUsed = source->faceMaterialsUsed;
    vertexCount = source->vertexCount;
    faceCount = source->faceCount;
    faceType = source->faceType;

    animation = source->animation;
    animationOwner = const_cast<zv_IndexFaceSet*>(source);
    sharing = true;
    animationOwner->sharers.push_back(this);
}
