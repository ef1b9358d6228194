/*
 * Puts an image on geometry in three ways. zv_Texture shows either an outside image or its own
 * image, passes image queries and fills to it, and keeps mode, quality and palette state. The
 * rectangle, single-triangle and triangle-list subclasses store their geometry with range-checked
 * setters. Mesh setters grow the triangle list on demand through entry(), putIndexFaceSet turns
 * the list into an index face set, and readMQOFile fills it from a Metasequoia file through the
 * sink that zv_SetMeshTexture installs on a parser.
 */
#include "zv_texture.h"

#include "zv_error.h"
#include "zv_index_face_set.h"
#include "zv_mqo_parser.h"

namespace {

// Texture coordinates are accepted from -1e-8 to 1.00000001, both ends included.
bool inCoordRange(double value)
{
    // The small tolerance lets values that rounding left just outside [0, 1] through. For example
    // 1.0 and -1e-9 pass, while 1.0000001 and -0.001 are rejected.
    return value >= -1e-8 && value <= 1.00000001;
}

// Corner and vertex ids index three-element storage, so only 0, 1 and 2 are valid.
bool isCorner(int corner)
{
    return corner >= 0 && corner <= 2;
}

// A triangle a mesh setter may fill (the count can grow to it) and a corner; otherwise the
// message is reported under the method with the code.
bool checkTriangle(int tri, int corner, const char* method, int code, const char* message)
{
    // The bound is maxTriangles, not the current count, because mesh setters raise the count to
    // reach tri. It also keeps tri * 3 + corner and tri + 1 from overflowing.
    if (tri >= 0 && tri < zv_MeshTexture::maxTriangles && isCorner(corner))
        return true;
    zv_PutError("zv_MeshTexture", method, code, message);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// zv_Texture

zv_Texture::zv_Texture(zv_Image* image)
    : zv_Shape(zv_OT_Texture), image(nullptr), textureMode(0), textureQuality(0)
{
    // The palette is registered with the shape before the reset, so the reset's material and
    // palette clearing works on this texture's own palette.
    setPaletteObject(&palette);
    resetTexture();
    // Assigned after resetTexture because the reset sets image to null and would otherwise discard
    // the constructor argument.
    this->image = image;
}

zv_Texture::~zv_Texture()
{
    resetTexture();
}

void zv_Texture::resetTexture()
{
    image = nullptr;
    clearMaterial();
    clearAllAttr();
    textureMode = 0;
    setMaterialMode(2);
    textureQuality = 0;
}

unsigned char* zv_Texture::getPixelBuffer() const
{
    // Each forwarder below checks image first, so a texture with no image shown answers null,
    // false or 0 instead of dereferencing.
    return image ? image->getPixelBuffer() : nullptr;
}

const zv_Dimension* zv_Texture::getImageSize() const
{
    return image ? image->getImageSize() : nullptr;
}

const zv_Dimension* zv_Texture::getBufferSize() const
{
    return image ? image->getBufferSize() : nullptr;
}

bool zv_Texture::getUpdateFlag() const
{
    return image ? image->getUpdateFlag() : false;
}

void zv_Texture::setUpdateFlag(bool flag)
{
    if (image)
        image->setUpdateFlag(flag);
}

int zv_Texture::getTextureID() const
{
    return image ? image->getTextureID() : 0;
}

void zv_Texture::setTextureID(int id)
{
    if (image)
        image->setTextureID(id);
}

void zv_Texture::clearTextureState(zv_Image* image)
{
    // Static, so it can clear an image no texture currently shows.
    if (!image)
        return;
    image->setUpdateFlag(false);
    image->setTextureID(0);
}

bool zv_Texture::readBMP(std::string fileName)
{
    // Switching first means any outside image shown before is left untouched and only ownImage is
    // written.
    useOwnImage();
    return ownImage.readBMP(fileName);
}

bool zv_Texture::readPNG(std::string fileName)
{
    useOwnImage();
    return ownImage.readPNG(fileName);
}

bool zv_Texture::readJPG(std::string fileName)
{
    useOwnImage();
    return ownImage.readJPG(fileName);
}

bool zv_Texture::readBMPData(const unsigned char* data, size_t length)
{
    useOwnImage();
    return ownImage.readBMPData(data, length);
}

bool zv_Texture::readPNGData(const unsigned char* data, size_t length)
{
    useOwnImage();
    return ownImage.readPNGData(data, length);
}

void zv_Texture::fillColor(const zv_Color& color)
{
    if (image)
        image->fillColor(color);
}

void zv_Texture::fillColor(int r, int g, int b, int a)
{
    if (image)
        image->fillColor(r, g, b, a);
}

// ---------------------------------------------------------------------------------------------
// zv_RectTexture

zv_RectTexture::zv_RectTexture(zv_Image* image)
    : zv_Texture(image), sizeW(2.0f), sizeH(2.0f), repeatMode(false), repeatS(1.0f), repeatT(1.0f),
      startS(0.0f), startT(0.0f), endS(1.0f), endT(1.0f)
{
    // The base constructor set zv_OT_Texture; this overrides it with the concrete type.
    setObjectType(zv_OT_RectTexture);
}

zv_RectTexture::~zv_RectTexture() = default;

void zv_RectTexture::init()
{
    // Drops the image shown; the rectangle's size, repeat and coordinate fields keep their values.
    resetTexture();
}

bool zv_RectTexture::setTextureSize(double w, double h)
{
    // Only a lower bound is checked, with the same -1e-8 tolerance, so zero and any large size are
    // accepted. Values are narrowed to float.
    if (w < -1e-8 || h < -1e-8)
        return false;
    sizeW = static_cast<float>(w);
    sizeH = static_cast<float>(h);
    return true;
}

void zv_RectTexture::setRepeatParam(double s, double t)
{
    // Unlike the coordinate setters, no range is checked here; negative or zero repeats are stored
    // as given.
    repeatS = static_cast<float>(s);
    repeatT = static_cast<float>(t);
}

bool zv_RectTexture::setTextureCoord(double ss, double st, double es, double et)
{
    if (!inCoordRange(ss) || !inCoordRange(st) || !inCoordRange(es) || !inCoordRange(et)) {
        zv_PutError("zv_RectTexture", "setTextureCoord", 1, "Texture Coord Error.");
        return false;
    }
    startS = static_cast<float>(ss);
    startT = static_cast<float>(st);
    endS = static_cast<float>(es);
    endT = static_cast<float>(et);
    return true;
}

bool zv_RectTexture::setTextureCoord(const zv_TexCoord& start, const zv_TexCoord& end)
{
    // The error code 2 tells this overload apart from the four-double form, which reports code 1.
    if (!inCoordRange(start.s) || !inCoordRange(start.t) || !inCoordRange(end.s) || !inCoordRange(end.t)) {
        zv_PutError("zv_RectTexture", "setTextureCoord", 2, "Texture Coord Error.");
        return false;
    }
    startS = start.s;
    startT = start.t;
    endS = end.s;
    endT = end.t;
    return true;
}

zv_TexCoord zv_RectTexture::getTextureCoord(int id) const
{
    if (id == 0)
        return zv_TexCoord(startS, startT);
    if (id == 1)
        return zv_TexCoord(endS, endT);
    zv_PutError("zv_RectTexture", "getTextureCoord", 1, "ID Error");
    return zv_TexCoord(0.0, 0.0);
}

// ---------------------------------------------------------------------------------------------
// zv_TriTexture

zv_TriTexture::zv_TriTexture(zv_Image* image) : zv_Texture(image)
{
    setObjectType(zv_OT_TriTexture);
}

zv_TriTexture::~zv_TriTexture() = default;

void zv_TriTexture::init()
{
    resetTexture();
}

bool zv_TriTexture::setVertexPos(int id, double x, double y, double z)
{
    if (!isCorner(id)) {
        zv_PutError("zv_TriTexture", "setVertexPos", 1, "ID Error.");
        return false;
    }
    // The fixed arrays need no growth, so isCorner is the only guard.
    positions[id].set(x, y, z);
    return true;
}

bool zv_TriTexture::setVertexPos(int id, const zv_Vector& position)
{
    if (!isCorner(id)) {
        zv_PutError("zv_TriTexture", "setVertexPos", 2, "ID Error.");
        return false;
    }
    positions[id] = position;
    return true;
}

bool zv_TriTexture::setTextureCoord(int id, double s, double t)
{
    if (!isCorner(id)) {
        zv_PutError("zv_TriTexture", "setTextureCoord", 1, "ID Error.");
        return false;
    }
    if (!inCoordRange(s) || !inCoordRange(t)) {
        zv_PutError("zv_TriTexture", "setTextureCoord", 2, "Texture Coord Error.");
        return false;
    }
    coords[id].set(s, t);
    return true;
}

bool zv_TriTexture::setTextureCoord(int id, const zv_TexCoord& coord)
{
    if (!isCorner(id)) {
        zv_PutError("zv_TriTexture", "setTextureCoord", 3, "ID Error.");
        return false;
    }
    if (!inCoordRange(coord.s) || !inCoordRange(coord.t)) {
        zv_PutError("zv_TriTexture", "setTextureCoord", 4, "Texture Coord Error.");
        return false;
    }
    coords[id] = coord;
    return true;
}

zv_Vector zv_TriTexture::getVertexPos(int id) const
{
    if (!isCorner(id)) {
        zv_PutError("zv_TriTexture", "getVertexPos", 1, "ID Error.");
        return zv_Vector(0.0, 0.0, 0.0);
    }
    return positions[id];
}

zv_TexCoord zv_TriTexture::getTextureCoord(int id) const
{
    if (!isCorner(id)) {
        zv_PutError("zv_TriTexture", "getTextureCoord", 1, "ID Error.");
        return zv_TexCoord(0.0, 0.0);
    }
    return coords[id];
}

// ---------------------------------------------------------------------------------------------
// zv_MeshTexture

zv_MeshTexture::zv_MeshTexture(zv_Image* image) : zv_Texture(image), triNum(0)
{
    setObjectType(zv_OT_MeshTexture);
}

zv_MeshTexture::~zv_MeshTexture() = default;

void zv_MeshTexture::init()
{
    resetTexture();
    // Unlike the other subclasses, init here also empties the geometry.
    triNum = 0;
    positions.clear();
    coords.clear();
}

void zv_MeshTexture::resizeTriangles(int n)
{
    // The product is taken in size_t so 3n cannot overflow int. For example, n = 2 gives 6 entries
    // in each vector; existing entries are kept and new ones are zero.
    const size_t entries = static_cast<size_t>(n) * 3;
    positions.resize(entries, zv_Vector(0.0, 0.0, 0.0));
    coords.resize(entries, zv_TexCoord(0.0, 0.0));
    triNum = n;
}

bool zv_MeshTexture::setTriNum(int n)
{
    // Counts above maxTriangles are rejected so the 3n entries stay addressable by int.
    if (n < 0 || n > maxTriangles) {
        zv_PutError("zv_MeshTexture", "setTriNum", 1, "Triangle Number Error.");
        return false;
    }
    if (n == 0) {
        positions.clear();
        coords.clear();
        triNum = 0;
        return true;
    }
    resizeTriangles(n);
    return true;
}

size_t zv_MeshTexture::entry(int tri, int corner)
{
    // Growth happens only when tri is at or above the count. With triNum 2 and tri 5, the mesh
    // grows to 6 triangles (18 entries) and corner 1 maps to 5 * 3 + 1 = 16. Callers must validate
    // tri and corner first.
    if (tri >= triNum)
        resizeTriangles(tri + 1);
    return static_cast<size_t>(tri) * 3 + static_cast<size_t>(corner);
}

bool zv_MeshTexture::setVertexPos(int tri, int corner, double x, double y, double z)
{
    if (!checkTriangle(tri, corner, "setVertexPos", 1, "ID Error."))
        return false;
    // checkTriangle runs before entry(), so an invalid id never grows the vectors.
    positions[entry(tri, corner)].set(x, y, z);
    return true;
}

bool zv_MeshTexture::setVertexPos(int tri, int corner, const zv_Vector& position)
{
    if (!checkTriangle(tri, corner, "setVertexPos", 2, "ID Error."))
        return false;
    positions[entry(tri, corner)] = position;
    return true;
}

bool zv_MeshTexture::setTriPos(int tri, const std::vector<zv_Vector>* corners)
{
    if (!checkTriangle(tri, 0, "setTriPos", 1, "ID Error."))
        return false;
    // The vector form checks the size, then delegates to the pointer form, which checks tri again
    // under code 3.
    if (!corners || corners->size() != 3) {
        zv_PutError("zv_MeshTexture", "setTriPos", 2, "Vertex Number Error.");
        return false;
    }
    return setTriPos(tri, corners->data());
}

bool zv_MeshTexture::setTriPos(int tri, const zv_Vector* corners)
{
    // A null array is turned into tri -1 so checkTriangle fails and reports it under code 3. A
    // non-null array must have three readable entries.
    if (!checkTriangle(corners ? tri : -1, 0, "setTriPos", 3, "Triangle ID Error."))
        return false;
    for (int k = 0; k < 3; ++k)
        positions[entry(tri, k)] = corners[k];
    return true;
}

bool zv_MeshTexture::setTextureCoord(int tri, int corner, double s, double t)
{
    if (!checkTriangle(tri, corner, "setTextureCoord", 1, "Triangle ID Error."))
        return false;
    // The coordinate check comes before entry(), so a rejected coordinate leaves the triangle
    // count unchanged.
    if (!inCoordRange(s) || !inCoordRange(t)) {
        zv_PutError("zv_MeshTexture", "setTextureCoord", 2, "Texture Coord Error.");
        return false;
    }
    coords[entry(tri, corner)].set(s, t);
    return true;
}

bool zv_MeshTexture::setTextureCoord(int tri, int corner, const zv_TexCoord& coord)
{
    if (!checkTriangle(tri, corner, "setTextureCoord", 3, "Triangle ID Error."))
        return false;
    if (!inCoordRange(coord.s) || !inCoordRange(coord.t)) {
        zv_PutError("zv_MeshTexture", "setTextureCoord", 4, "Texture Coord Error.");
        return false;
    }
    coords[entry(tri, corner)] = coord;
    return true;
}

bool zv_MeshTexture::setTriTextureCoord(int tri, const std::vector<zv_TexCoord>* triCoords)
{
    if (!checkTriangle(tri, 0, "setTriTextureCoord", 1, "Triangle ID Error."))
        return false;
    if (!triCoords || triCoords->size() != 3) {
        zv_PutError("zv_MeshTexture", "setTriTextureCoord", 2, "Vertex Number Error.");
        return false;
    }
    return setTriTextureCoord(tri, triCoords->data());
}

bool zv_MeshTexture::setTriTextureCoord(int tri, const zv_TexCoord* triCoords)
{
    // Null is routed into the failing check with -1, as in setTriPos.
    if (!checkTriangle(triCoords ? tri : -1, 0, "setTriTextureCoord", 3, "Triangle ID Error."))
        return false;
    for (int k = 0; k < 3; ++k)
        coords[entry(tri, k)] = triCoords[k];
    return true;
}

zv_Vector zv_MeshTexture::getVertexPos(int tri, int corner) const
{
    // Getters bound tri by the current count, not maxTriangles, and never grow the mesh.
    if (tri < 0 || tri >= triNum || !isCorner(corner)) {
        zv_PutError("zv_MeshTexture", "getVertexPos", 1, "Triangle ID Error.");
        return zv_Vector(0.0, 0.0, 0.0);
    }
    return positions[static_cast<size_t>(tri) * 3 + corner];
}

zv_TexCoord zv_MeshTexture::getTextureCoord(int tri, int corner) const
{
    if (tri < 0 || tri >= triNum || !isCorner(corner)) {
        zv_PutError("zv_MeshTexture", "getTextureCoord", 1, "Triangle ID Error.");
        return zv_TexCoord(0.0, 0.0);
    }
    return coords[static_cast<size_t>(tri) * 3 + corner];
}

void zv_MeshTexture::putIndexFaceSet(zv_IndexFaceSet* set) const
{
    if (!set || triNum <= 0)
        return;
    // Cannot overflow: triNum is at most maxTriangles.
    const int corners = triNum * 3;
    // The indices are the identity 0 to 3n-1, so each triangle gets its own three vertices and
    // none are shared. With two triangles, triangle 1 uses vertices 3, 4 and 5.
    std::vector<int> indices(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i)
        indices[static_cast<size_t>(i)] = i;
    set->buildFromArrays(triNum, 3, indices.data(), corners, positions.data(), 0);
}

bool zv_MeshTexture::readMQOFile(std::string fileName, std::string objectName, bool uvSplit)
{
    zv_MQOParser* parser = new zv_MQOParser();
    zv_SetMeshTexture(parser, this);
    parser->setUVSplitMode(uvSplit);
    // The result is kept before the parser is deleted. Material ID -1 and build flag 1 are passed
    // in the same argument positions zv_SolidMQOReader uses.
    const bool result = parser->readMQOFile(fileName, objectName, -1, 1);
    delete parser;
    return result;
}

void zv_SetMeshTexture(zv_MQOParser* parser, zv_MeshTexture* texture)
{
    if (!texture)
        return;
    // The parser's shape target is cleared, so the read data reaches the mesh only through the
    // sink.
    parser->setMeshData(nullptr);
    // The lambda holds the raw texture pointer, so the texture must outlive any read the parser
    // does with this sink.
    parser->setTextureSink([texture](const zv_MQOParser& reader) {
        // Triangles are counted by their material IDs. A count above maxTriangles makes setTriNum
        // fail, and the sink then reports failure.
        const int triangleCount = static_cast<int>(reader.getMaterialIDs().size());
        if (!texture->setTriNum(triangleCount))
            return false;
        const std::vector<zv_Vector>& usedVertices = reader.getUsedVertices();
        const std::vector<int>& triangles = reader.getTriangles();
        const std::vector<zv_TexCoord>& triangleCoords = reader.getTriangleCoords();
        for (int t = 0; t < triangleCount; ++t) {
            // Triangle entries are 1-based indices into the used vertices. Entries 1, 2, 3 pick
            // usedVertices[0], [1] and [2].
            const zv_Vector corners[3] = {usedVertices[static_cast<size_t>(triangles[3 * t] - 1)],
                                          usedVertices[static_cast<size_t>(triangles[3 * t + 1] - 1)],
                                          usedVertices[static_cast<size_t>(triangles[3 * t + 2] - 1)]};
            // setTriNum has already sized the mesh, so entry() does not grow it here. The
            // coordinates are taken three per triangle, starting at 3t.
            texture->setTriPos(t, corners);
            texture->setTriTextureCoord(t, &triangleCoords[3 * static_cast<size_t>(t)]);
        }
        return true;
    });
}
