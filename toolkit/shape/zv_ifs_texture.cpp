/*
 * Implements the textured mesh: the texture owns an index face set and keeps one buffer-scaled
 * coordinate per vertex plus, per vertex, the list of its split copies. Readers are tied to it by
 * zv_SetIFSTexture, which makes the set the parser's target and routes every coordinate back
 * through setTextureCoord. readMQO and readD3DXFile each make a parser, bind it, read, and delete
 * it, so a binding lasts for one read only. The copy lists make moveVertex and
 * smoothDuplicateNormals treat a vertex and its copies as one, and cloneShape carries set, image,
 * coordinates and lists over from another texture.
 */
#include "zv_ifs_texture.h"

#include "zv_d3dx_parser.h"
#include "zv_d3dx_shape_parser.h"
#include "zv_error.h"
#include "zv_index_face_set.h"
#include "zv_mqo_parser.h"

zv_IFSTexture::zv_IFSTexture(zv_Image* image)
    : zv_Texture(image), set(new zv_IndexFaceSet()), normalSmoothing(true)
{
    setObjectType(zv_OT_IFSTexture);
}

zv_IFSTexture::~zv_IFSTexture()
{
    coords.clear();
    duplicates.clear();
    delete set;
}

void zv_IFSTexture::init()
{
    resetTexture();
    coords.clear();
    duplicates.clear();
}

void zv_IFSTexture::setTextureCoord(int face, int corner, const zv_TexCoord& coord)
{
    const zv_Image* image = getImage();
    if (!image)
        return;
    const zv_Dimension* size = image->getImageSize();
    const zv_Dimension* buffer = image->getBufferSize();
    if (buffer->w < 64 || buffer->h < 64)
        return;
    // The stored coordinate belongs to the vertex, not to the corner, so corners of different
    // faces that share a vertex overwrite each other and the last write wins.
    const int vertex = set->getFaceData(face, corner);
    if (vertex < 0)
        return;
    // Growing to vertex + 1 fills any skipped vertices with (0, 0); coordinates for vertices 0 to
    // 2, given before vertex 5, would leave vertices 3 and 4 at (0, 0).
    if (coords.size() <= static_cast<size_t>(vertex))
        coords.resize(static_cast<size_t>(vertex) + 1, zv_TexCoord(0.0, 0.0));
    // Example: an image of 100 x 50 in a 128 x 64 buffer gives rx = ry = 0.78125, so s = 1.0 is
    // stored as 0.78125.
    const float rx = static_cast<float>(static_cast<double>(size->w) / buffer->w);
    const float ry = static_cast<float>(static_cast<double>(size->h) / buffer->h);
    zv_TexCoord& stored = coords[static_cast<size_t>(vertex)];
    stored.s = coord.s * rx;
    stored.t = coord.t * ry;
}

zv_TexCoord zv_IFSTexture::getTextureCoord(int face, int corner) const
{
    // Face type 0 means no faces were built, which is answered without an error report.
    if (set->getFaceType() == 0)
        return zv_TexCoord(0.0, 0.0);
    const int vertex = set->getFaceData(face, corner);
    if (vertex < 0) {
        zv_PutError("zv_IFSTexture", "getTextureCoord", 1, "Face ID Error.");
        return zv_TexCoord(0.0, 0.0);
    }
    if (static_cast<size_t>(vertex) >= coords.size())
        return zv_TexCoord(0.0, 0.0);
    return coords[static_cast<size_t>(vertex)];
}

bool zv_IFSTexture::moveVertex(int vertex, const zv_Vector& position, int base)
{
    // Computed in long long so that vertex - base cannot overflow. The bound is the number of
    // duplicate lists, not of vertices, so after a read without the UV split every move fails.
    // Example: base 1 and vertex 1 give index 0.
    const long long index = static_cast<long long>(vertex) - base;
    if (index < 0 || index >= static_cast<long long>(duplicates.size()))
        return false;
    if (!set->setPosVec(static_cast<int>(index), position, 0))
        return false;
    // A copy that cannot be moved returns false after the vertex and the copies before it have
    // already moved.
    for (int copy : duplicates[static_cast<size_t>(index)]) {
        if (!set->setPosVec(copy, position, 0))
            return false;
    }
    return true;
}

bool zv_IFSTexture::moveVertex(int vertex, double x, double y, double z, int base)
{
    return moveVertex(vertex, zv_Vector(x, y, z), base);
}

bool zv_IFSTexture::moveVertex(int vertex, const double* xyz, int base)
{
    if (!xyz)
        return false;
    return moveVertex(vertex, zv_Vector(xyz[0], xyz[1], xyz[2]), base);
}

int zv_IFSTexture::smoothDuplicateNormals()
{
    return set->smoothCopyNormals(duplicates);
}

bool zv_IFSTexture::readMQO(const std::string* fileName, const char* text, const zv_MQODocument* document,
                            const std::string& objectName, int materialID, bool uvSplit)
{
    zv_MQOParser* parser = new zv_MQOParser();
    // Binding must come before the read, and the split mode must be set first, because the sink
    // asks the parser for it when choosing whether to keep the copy lists.
    zv_SetIFSTexture(parser, this);
    parser->setUVSplitMode(uvSplit);
    bool result = false;
    // A file name wins over a document, and a document over text.
    if (fileName)
        result = parser->readMQOFile(*fileName, objectName, materialID, 1);
    else if (document)
        result = parser->readMQODocument(*document, objectName, materialID, 1);
    else
        result = parser->readMQOData(text, objectName, materialID, 1);
    delete parser;
    // Smoothing runs only after a successful read; without copy lists it changes no normal.
    if (result && normalSmoothing)
        smoothDuplicateNormals();
    return result;
}

bool zv_IFSTexture::readMQOFile(std::string fileName, std::string objectName, int materialID, bool uvSplit)
{
    return readMQO(&fileName, nullptr, nullptr, objectName, materialID, uvSplit);
}

bool zv_IFSTexture::readMQOData(const char* text, std::string objectName, int materialID, bool uvSplit)
{
    return readMQO(nullptr, text, nullptr, objectName, materialID, uvSplit);
}

bool zv_IFSTexture::readMQODocument(const zv_MQODocument& document, const std::string& objectName,
                                    int materialID, bool uvSplit)
{
    return readMQO(nullptr, nullptr, &document, objectName, materialID, uvSplit);
}

void zv_SetIFSTexture(zv_D3DXParser* parser, zv_IFSTexture* texture)
{
    if (!texture || !texture->getIFS())
        return;
    zv_IndexFaceSet* set = texture->getIFS();
    parser->setMeshData(set);
    parser->setAnimation(set->getAnimation());
    // The sink captures the texture pointer, which stays valid because the parser is deleted
    // before the read returns.
    parser->setTextureSink([texture](int face, int corner, const zv_D3DXTexCoord& c) {
        texture->setTextureCoord(face, corner, zv_TexCoord(c.s, c.t));
    });
}

void zv_SetIFSTexture(zv_MQOParser* parser, zv_IFSTexture* texture)
{
    if (!texture)
        return;
    parser->setMeshData(texture->getIFS());
    parser->setTextureSink([texture](const zv_MQOParser& reader) {
        // Triangle t of the reader is addressed as face t of the set, and its three coordinates
        // sit at 3t to 3t + 2; for t = 2 that is entries 6, 7 and 8.
        const int triangleCount = static_cast<int>(reader.getMaterialIDs().size());
        const std::vector<zv_TexCoord>& triangleCoords = reader.getTriangleCoords();
        std::vector<zv_TexCoord>* coords = texture->getTextureCoordArray();
        // Cleared first so that coordinates of a previous mesh cannot survive into the new one.
        coords->clear();
        // Duplicate lists come only from the split; a read without it leaves none behind.
        std::vector<std::vector<int>>* duplicates = texture->getDuplicateLists();
        if (reader.getUVSplitMode())
            *duplicates = reader.getCopies();
        else
            duplicates->clear();
        for (int t = 0; t < triangleCount; ++t) {
            if (!reader.hasCoords(t))
                continue;
            for (int j = 0; j < 3; ++j)
                texture->setTextureCoord(t, j, triangleCoords[3 * static_cast<size_t>(t) + j]);
        }
        // Vertices that no coordinate was given for get (0, 0), so that the drawer finds one
        // coordinate per vertex whenever the texture can store coordinates at all.
        const zv_Image* image = texture->getImage();
        const size_t vertexCount = static_cast<size_t>(texture->getIFS()->getPosSize());
        if (image && image->getBufferSize()->w >= 64 && image->getBufferSize()->h >= 64 &&
            coords->size() < vertexCount)
            coords->resize(vertexCount, zv_TexCoord(0.0, 0.0));
        return true;
    });
}

bool zv_IFSTexture::readD3DXFile(std::string fileName, std::string meshName, int materialID)
{
    // A set that shares its source's animation reads into one of its own, or the read would
    // replace the source's skeleton and weights.
    if (set->sharesAnimation())
        set->makeOwnAnimation();
    zv_D3DXParser* parser = new zv_D3DXParser();
    zv_SetIFSTexture(parser, this);
    const bool result = parser->readD3DXFile(fileName, meshName, materialID, true);
    // Posing after a failed read would collapse the old mesh.
    if (result)
        set->setAnimationTime(-1.0);
    delete parser;
    return result;
}

void zv_IFSTexture::setAnimationTime(double t)
{
    set->setAnimationTime(t);
}

void zv_IFSTexture::setBVHMotion(zv_BVHMotion* motion)
{
    set->setBVHMotion(motion);
}

void zv_IFSTexture::cloneShape(const zv_IFSTexture* source)
{
    // A null source or the texture itself is ignored; cloning onto itself would clear what it
    // copies.
    if (!source || source == this)
        return;
    set->cloneShape(source->set);
    // An own image is copied, so the two textures never share it; an outside image is shared by
    // pointer.
    if (source->isOwnImage()) {
        useOwnImage();
        getOwnImage()->assign(*source->getOwnImage());
    } else {
        setImage(source->getImage());
    }
    // The coordinates are already scaled for the source's buffer, which stays valid because the
    // image is copied or shared along with them.
    coords = source->coords;
    duplicates = source->duplicates;
}
