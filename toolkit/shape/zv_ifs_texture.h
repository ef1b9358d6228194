#pragma once

#include <string>
#include <vector>

#include "zv_texture.h"

class zv_BVHMotion;
class zv_D3DXParser;
class zv_MQODocument;
class zv_MQOParser;

// The textured polygon mesh: an index face set that the texture owns (never null), one
// texture coordinate per vertex and the image of the texture part.
// Coordinates are stored relative to the image's buffer: a coordinate given for a corner is
// scaled by image size over buffer size, so the drawer hands the array to the renderer as it
// stands. The Metasequoia reader's UV split makes copies of vertices that carry several
// coordinates; the texture keeps, per vertex, the list of its copies, so that moves and
// normals can treat a vertex and its copies as one.
class zv_IFSTexture : public zv_Texture
{
public:
    explicit zv_IFSTexture(zv_Image* image = nullptr);
    ~zv_IFSTexture() override;

    // The texture's base reset; both coordinate and duplicate lists emptied, the set's mesh
    // kept.
    void init() override;

    zv_IndexFaceSet* getIFS() const { return set; }

    void setNormalSmoothing(bool smoothing) { normalSmoothing = smoothing; }
    bool getNormalSmoothing() const { return normalSmoothing; }

    // Stores the coordinate of the vertex at that corner, scaled to the buffer. Nothing
    // without an image, with a buffer side below 64, or for a face or corner that does not
    // exist.
    void setTextureCoord(int face, int corner, const zv_TexCoord& coord);
    // The stored (buffer-relative) coordinate of the vertex at that corner; (0, 0) for a set
    // without faces or a vertex without coordinate; a missing face or corner is reported.
    zv_TexCoord getTextureCoord(int face, int corner) const;

    // Moves vertex (vertex - base) and then its copies; false when the vertex has no
    // duplicate list or a move fails.
    bool moveVertex(int vertex, const zv_Vector& position, int base);
    bool moveVertex(int vertex, double x, double y, double z, int base);
    bool moveVertex(int vertex, const double* xyz, int base);
    // Gives every vertex that has copies and its copies one normal, the normalised sum of
    // their normals. Returns the number of duplicate lists.
    int smoothDuplicateNormals();

    // Read the named Metasequoia object into the set with its coordinates and duplicate
    // lists (materialID -1 for all faces); the image must be set first or no coordinate is
    // stored. On success, with normal smoothing on, smooths the normals of split vertices.
    bool readMQOFile(std::string fileName, std::string objectName, int materialID, bool uvSplit);
    bool readMQOData(const char* text, std::string objectName, int materialID, bool uvSplit);
    bool readMQODocument(const zv_MQODocument& document, const std::string& objectName, int materialID,
                         bool uvSplit);
    // Reads a DirectX mesh with its skeleton into the set, then poses it at time -1;
    // a failed read leaves the mesh unposed.
    bool readD3DXFile(std::string fileName, std::string meshName, int materialID);
    void setAnimationTime(double t);
    void setBVHMotion(zv_BVHMotion* motion);

    // Copies the source's set (sharing its animation), its image (a copy of its own image
    // when it shows that one, else the same outside image), coordinates and duplicate lists.
    // Mode, quality and palette are not copied.
    void cloneShape(const zv_IFSTexture* source);

    // Per-vertex coordinates, buffer-relative, for the drawer. The vector may be shorter than
    // the set's vertex count (no image, or vertices no coordinate was given for).
    const std::vector<zv_TexCoord>* getTextureCoordArray() const { return &coords; }
    std::vector<zv_TexCoord>* getTextureCoordArray() { return &coords; }
    // Per vertex, the indices of its copies; filled by the Metasequoia reader.
    const std::vector<std::vector<int>>* getDuplicateLists() const { return &duplicates; }
    std::vector<std::vector<int>>* getDuplicateLists() { return &duplicates; }

private:
    // Runs the Metasequoia reader on the file, the document text or the loaded document
    // (whichever is not null).
    bool readMQO(const std::string* fileName, const char* text, const zv_MQODocument* document,
                 const std::string& objectName, int materialID, bool uvSplit);

    zv_IndexFaceSet* set;
    std::vector<zv_TexCoord> coords;
    std::vector<std::vector<int>> duplicates;
    bool normalSmoothing;
};

// Binds a DirectX reader to the texture: the texture's index face set becomes its target,
// that set's animation (made on first use) the one to fill, and the texture receives the
// texture coordinates. A null texture binds nothing.
void zv_SetIFSTexture(zv_D3DXParser* parser, zv_IFSTexture* texture);
// Binds a Metasequoia reader to the texture: the texture's index face set becomes its target
// (geometry and palette), and the texture receives the texture coordinates and, from a read
// with the UV split, the duplicate lists. A null texture binds nothing.
void zv_SetIFSTexture(zv_MQOParser* parser, zv_IFSTexture* texture);
