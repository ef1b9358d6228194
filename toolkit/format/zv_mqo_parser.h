#pragma once

// The Metasequoia reader: one object of a document into a shape, with its materials and
// texture coordinates.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "zv_material.h"
#include "zv_mqo_document.h"
#include "zv_parser_base.h"
#include "zv_tex_coord.h"
#include "zv_vector.h"

class zv_MQOParser;
class zv_Palette;
class zv_Tree;

// What a textured target takes from a read besides the geometry of the shape target: called
// once the read has built into the shape target (or, without one, in its place) with the
// reader, whose results it reads; false fails the read (Build). The texture shapes make
// theirs (zv_SetMeshTexture, zv_SetIFSTexture).
using zv_MQOTextureSink = std::function<bool(const zv_MQOParser& reader)>;

// Reader of one object of a Metasequoia text model (.mqo, "Ver 1.0") into a shape: any
// zv_ParserData (bound with setMeshData) and, through a texture sink, a texture shape (a
// zv_MeshTexture or a zv_IFSTexture, bound by zv_SetMeshTexture or zv_SetIFSTexture). It reads
// the file's materials into the target's palette, the vertices and faces of the object
// selected by name, per-face material numbers and per-corner texture coordinates; it turns
// quads into triangles, drops vertices no face uses and, in UV split mode, duplicates vertices
// whose corners carry different texture coordinates.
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

    // The sink that hands a read's texture coordinates to a texture shape; an empty one
    // hands them to nothing.
    void setTextureSink(zv_MQOTextureSink sink);
    // Duplicate vertices whose corners carry different texture coordinates (on at first).
    void setUVSplitMode(bool mode) { uvSplit = mode; }
    bool getUVSplitMode() const { return uvSplit; }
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
    // After a read of a document, the document's list: valid while the document lives.
    const std::vector<zv_Material>& getMaterials() const { return *materialList; }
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
    // The target's palette becomes the materials read: the shared palette of the document
    // read, or else its own palette filled with them.
    void fillPalette();
    // Copy lists of the last read, emptied, into spareCopyLists.
    void recycleCopies();

    zv_MQOTextureSink textureSink;
    zv_Tree* chunkTree;
    std::vector<zv_Vector> vertices;
    std::vector<zv_Vector> usedVertices;
    // Three corners per triangle: 0-based vertex numbers while reading, 1-based afterwards.
    std::vector<int> triangles;
    std::vector<zv_TexCoord> triangleCoords;
    std::vector<char> triangleHasCoords;
    std::vector<zv_Material> materials;
    // The materials of the read: materials, or the list of the document read.
    const std::vector<zv_Material>* materialList;
    // The shared palette of the document read; null for other reads.
    zv_Palette* palette;
    std::vector<int> materialIDs;
    // Per vertex of usedVertices before splitting: the copies the split made, in order.
    std::vector<std::vector<int>> copies;
    // Emptied copy lists that keep their room for the next split.
    std::vector<std::vector<int>> spareCopyLists;
    bool uvSplit;
    bool paletteMode;
    zv_MQOFailure failure;
    int failureLine;
    int lineFaces;
    // The lists came from the thread's spare lists and go back there.
    bool holdsSpare;
};
