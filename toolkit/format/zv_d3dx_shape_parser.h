#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include "zv_parser_base.h"
#include "zv_vector.h"

class zv_ParserData;
class zv_TreeData;

// A texture coordinate of the DirectX reader: two floats.
struct zv_D3DXTexCoord
{
    float s = 0.0f;
    float t = 0.0f;
};

// The mesh half of the DirectX text reader: reads the body of a Mesh template and of its
// MeshTextureCoords and MeshMaterialList children into raw lists, then builds a compact
// vertex list and triangles from them (optionally the faces of one material only) and keeps
// the map from the file's vertex numbers to the built ones for skinning.
//
// Each reader starts at the line after the template's opening brace, reads exactly what it
// expects and drops the rest of the last line it touched. Readers answer false on malformed
// data or the end of the file, keeping what they appended.
class zv_D3DXShapeParser : public zv_ParserBase
{
public:
    zv_D3DXShapeParser();
    ~zv_D3DXShapeParser() override;

    // Empties every list.
    void clear();
    // The vertex positions and faces of a Mesh template whose node lies inside another
    // template (the node's parent carries a record); false for a mesh at the top level.
    bool readMesh(zv_TreeData* meshNode, FILE* fp);
    // A counted list of positions, or of texture coordinates stored as (u, 1 - v).
    bool readVertexList(FILE* fp, bool texCoords);
    // A counted list of faces of 3 or 4 corners, written as 3;0,1,2;,
    bool readFaces(FILE* fp);
    // Material count, face index count and the face indices (each below the material count).
    bool readMaterialList(FILE* fp);

    // Builds the output lists; materialFilter -1 keeps every face, another value only the
    // faces of that material when every face has a material index. Quadrangles become two
    // triangles. False, with no built vertex, when a face names a vertex the mesh lacks.
    bool build(int materialFilter);
    // clearData, then buildFromFaceData (built vertices, triangles, no material IDs, flag);
    // answers the builder's result.
    bool sendToTarget(zv_ParserData* target, bool flag);
    // Hands the texture coordinate of every corner of every built triangle to sink.
    void
    setTextureCoords(const std::function<void(int face, int corner, const zv_D3DXTexCoord&)>& sink) const;

    // 0-based built vertex of a 0-based file vertex; -1 when it was dropped or does not exist.
    int getNewIndex(int fileVertex) const;
    int getVertexSize() const { return static_cast<int>(builtVertices.size()); }
    int getReadVertexSize() const { return static_cast<int>(readVertices.size()); }
    const std::vector<zv_Vector>& getBuiltVertices() const { return builtVertices; }
    const std::vector<std::vector<int>>& getBuiltFaces() const { return builtFaces; }
    const std::vector<zv_D3DXTexCoord>& getBuiltTexCoords() const { return builtTexCoords; }
    const std::vector<int>& getMaterialIndices() const { return materialIndices; }

    // Debugging dump through the message channel.
    void Print() const;

private:
    std::vector<zv_Vector> readVertices;
    std::vector<zv_Vector> builtVertices;
    // The read faces, flat: the corner count of each face, and the corners of all faces one
    // after the other (file vertex index plus 1).
    std::vector<unsigned char> readFaceSizes;
    std::vector<int> readCorners;
    std::vector<std::vector<int>> builtFaces;
    std::vector<zv_D3DXTexCoord> readTexCoords;
    std::vector<zv_D3DXTexCoord> builtTexCoords;
    std::vector<int> materialIndices;
    std::vector<int> vertexMap;
};
