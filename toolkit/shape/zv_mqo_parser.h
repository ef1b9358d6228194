#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zv_material.h"
#include "zv_parser_base.h"
#include "zv_texture.h"
#include "zv_vector.h"

class zv_Tree;
class zv_MeshTexture;
class zv_IFSTexture;

// What the chunk tree of the Metasequoia reader carries per chunk: the chunk's name (the
// first word before its "{") and its argument (the second word, quotes removed).
struct zv_MQOChunk
{
    std::string name;
    std::string argument;
};

// Why a read of the Metasequoia reader answered false.
enum class zv_MQOFailure
{
    None,
    NoTarget,     // neither a shape nor a mesh-texture target
    CannotOpen,   // the file does not open, is not a regular file or cannot be read whole
    Header,       // the first words are not "Metasequoia Document Format Text Ver 1.0"
    Structure,    // a chunk still open at the end, or chunks nested deeper than 64
    BadLine,      // a vertex, face or material line (or a count) that does not parse
    FaceCorners,  // a face whose corner count is not 2, 3 or 4
    LineFaces,    // faces of 2 corners (lines): the reader takes triangles and quads only
    VertexCount,  // a vertex chunk holding another number of vertices than it declares
    NoObject,     // no object of the requested name
    NoFaces,      // the object has no face (of the requested material)
    VertexNumber, // a face names a vertex the object does not have
    Build         // the target refused the faces
};

// A Metasequoia text file read into memory once and indexed by its chunks, so that several
// objects can be read from it (zv_MQOParser::readMQODocument) without reading and scanning
// the whole file each time. Every read gives the shape and the result that readMQOFile on
// the same file gives.
class zv_MQODocument
{
public:
    zv_MQODocument();
    ~zv_MQODocument();
    zv_MQODocument(const zv_MQODocument&) = delete;
    zv_MQODocument& operator=(const zv_MQODocument&) = delete;

    // False when the file cannot be opened or read (a folder, a device, a size memory cannot
    // hold). A file with a bad header or chunk structure loads, and every object read from
    // it fails.
    bool load(const std::string& fileName);
    // What makes every object read fail: None, Header or Structure (after a load).
    zv_MQOFailure getProblem() const { return problem; }
    // The 1-based line the problem was found on; 0 when it is not tied to a line.
    int getProblemLine() const { return problemLine; }
    // The file's bytes as read (size() of them, followed by a zero byte).
    const char* data() const { return bytes.get(); }
    size_t size() const { return length; }

private:
    friend class zv_MQOParser;
    struct Range
    {
        size_t begin;
        size_t end;
    };

    std::unique_ptr<char[]> bytes;
    size_t length;
    // Header and chunk structure good: objects can be read.
    bool usable;
    zv_MQOFailure problem;
    int problemLine;
    // Lines of the outermost "Material" chunks, and of the first "Object" chunk of each
    // name, from the opening line through the closing one.
    std::vector<Range> materialRanges;
    std::map<std::string, Range> objects;
};

// Reader of one object of a Metasequoia text model (.mqo, "Ver 1.0") into a shape: any
// zv_ParserData (bound with setMeshData), a zv_MeshTexture or a zv_IFSTexture. It reads the
// file's materials into the target's palette, the vertices and faces of the object selected
// by name, per-face material numbers and per-corner texture coordinates; it turns quads into
// triangles, drops vertices no face uses and, in UV split mode, duplicates vertices whose
// corners carry different texture coordinates.
//
// Names are byte strings (usually Shift-JIS) compared byte for byte; bytes between double
// quotes are never structure. A reader is made for one read; targets are not owned. Reads
// report nothing and answer false on any failure.
class zv_MQOParser : public zv_ParserBase
{
public:
    zv_MQOParser();
    ~zv_MQOParser() override;
    zv_MQOParser(const zv_MQOParser&) = delete;
    zv_MQOParser& operator=(const zv_MQOParser&) = delete;

    // Targets a mesh texture; the shape and index-face-set-texture targets are dropped.
    void setMeshTexture(zv_MeshTexture* texture);
    // Targets the texture's own index face set (geometry and palette) and the texture
    // (coordinates, duplicate lists); the mesh-texture target is dropped.
    void setIFSTexture(zv_IFSTexture* texture);
    // Duplicate vertices whose corners carry different texture coordinates (on at first).
    void setUVSplitMode(bool mode) { uvSplit = mode; }
    // Material mode 2 for a target whose palette is not empty after the read (off at first).
    void setPaletteMode(bool mode) { paletteMode = mode; }

    // Reads the object named objectName. materialID: a negative value reads every face,
    // another value only the faces whose M item equals it. buildFlag goes to
    // zv_ParserData::buildFromFaceData unchanged. False without a target, for a file that
    // does not open or whose header is not "Metasequoia Document Format Text Ver 1.0", for
    // malformed or truncated content, for chunks nested deeper than 64, when the object or any
    // face of it is missing, and when the build fails.
    bool readMQOFile(std::string fileName, std::string objectName, int materialID, int buildFlag);
    // The same for a document held in memory (ended by a zero byte), without the header check.
    bool readMQOData(const char* text, std::string objectName, int materialID, int buildFlag);
    // The same for a document of the given length (zero bytes are plain bytes there).
    bool readMQOData(const char* text, size_t length, std::string objectName, int materialID, int buildFlag);

    // The same for an object of a loaded document; the chunk tree then holds the chunks of
    // the material chunks and of that object only.
    bool readMQODocument(const zv_MQODocument& document, const std::string& objectName, int materialID,
                         int buildFlag);

    // Why the last read answered false (None after a read that succeeded), and the 1-based
    // line of the document where it was found (0 when the failure is not tied to a line).
    // A read that fails with LineFaces has read every face line of the object:
    // getLineFaceCount() of them had 2 corners, and getTriangles() holds the triangles of the
    // others (0-based corners), empty when every face was a line.
    zv_MQOFailure getFailure() const { return failure; }
    int getFailureLine() const { return failureLine; }
    int getLineFaceCount() const { return lineFaces; }

    // The chunks met by the last read, under the root "_MQOParser_root"; each node carries a
    // zv_MQOChunk.
    const zv_Tree* getChunkTree() const { return chunkTree; }
    // What the last read gave the target: vertices after compaction and splitting, and the
    // triangles' 1-based corners, per-triangle material numbers and per-corner coordinates
    // (three per triangle; a triangle without coordinates has three (0, 0)).
    const std::vector<zv_Vector>& getUsedVertices() const { return usedVertices; }
    const std::vector<int>& getTriangles() const { return triangles; }
    const std::vector<int>& getMaterialIDs() const { return materialIDs; }
    const std::vector<zv_TexCoord>& getTriangleCoords() const { return triangleCoords; }
    // Per triangle, whether its face gave texture coordinates.
    bool hasCoords(int triangle) const;
    const std::vector<zv_Material>& getMaterials() const { return materials; }
    // Per vertex before splitting, the vertices the UV split made as its copies.
    const std::vector<std::vector<int>>& getCopies() const { return copies; }

private:
    class Document;

    // base: the start of the whole text, where line numbers count from.
    bool readDocument(const char* base, const char* begin, const char* end, const std::string& objectName,
                      int materialID, int buildFlag);
    void resetRead();
    bool finishRead(bool objectFound, int buildFlag);
    // Records the failure and answers false.
    bool failWith(zv_MQOFailure reason, int line = 0);
    bool prepare();
    void compact();
    void splitByCoords();
    bool fillTargets(int buildFlag);

    zv_MeshTexture* meshTexture;
    zv_IFSTexture* ifsTexture;
    zv_Tree* chunkTree;
    std::vector<zv_Vector> vertices;
    std::vector<zv_Vector> usedVertices;
    // Three corners per triangle: 0-based vertex numbers while reading, 1-based afterwards.
    std::vector<int> triangles;
    std::vector<zv_TexCoord> triangleCoords;
    std::vector<char> triangleHasCoords;
    std::vector<zv_Material> materials;
    std::vector<int> materialIDs;
    // Per vertex of usedVertices before splitting: the copies the split made, in order.
    std::vector<std::vector<int>> copies;
    bool uvSplit;
    bool paletteMode;
    zv_MQOFailure failure;
    int failureLine;
    int lineFaces;
};
