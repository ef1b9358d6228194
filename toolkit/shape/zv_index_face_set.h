#pragma once

#include <list>
#include <string>
#include <vector>

#include "zv_palette.h"
#include "zv_parser_data.h"
#include "zv_vector.h"

class zv_D3DXAnimation;
class zv_BVHMotion;
class zv_MQODocument;
class zv_Solid;

// The toolkit's polygon mesh: vertex positions and faces that all have three corners
// (face type 1) or all four (face type 2), each corner a 0-based vertex index. Keeps a unit
// normal per face and per vertex, computed on first demand and afterwards only where moved
// vertices touch; per-face palette material IDs; an edge list for wire drawing.
//
// The set owns its arrays and its embedded palette. Animation: a set owns the
// zv_D3DXAnimation it made, or shares the one of the set it was cloned from (cloneShape);
// an owner that goes away leaves its sharers without animation but with their geometry.
// Sets are not copyable; cloneShape copies the mesh.
class zv_IndexFaceSet : public zv_ParserData
{
public:
    zv_IndexFaceSet();
    ~zv_IndexFaceSet() override;
    zv_IndexFaceSet(const zv_IndexFaceSet&) = delete;
    zv_IndexFaceSet& operator=(const zv_IndexFaceSet&) = delete;

    // --- zv_ParserData, in interface order ---

    // Replaces the mesh by the given vertices and 1-based face lists. False, with the old
    // mesh kept, for null lists, a first face of other than 3 or 4 corners, faces of mixed
    // corner counts, fewer than 3 vertices or a vertex number outside the list. An empty
    // face list answers true and changes nothing. Material IDs are taken only when there is
    // exactly one per face. Computes all normals. buildFlag is not used.
    bool buildFromFaceData(const std::vector<zv_Vector>* positions,
                           const std::vector<std::vector<int>>* faces, const std::vector<int>* materialIDs,
                           int buildFlag) override;
    // The same from flat corner lists, without a list per face.
    bool buildFromCornerData(const std::vector<zv_Vector>* positions, const std::vector<int>* corners,
                             int cornerCount, const std::vector<int>* materialIDs, int buildFlag) override;
    // Does nothing: a build replaces everything, and a failed read keeps the old mesh.
    void clearData() override;

    // File fronts: each runs one reader or writer of the format on this set and answers
    // its result.
    bool readSMFFile(std::string fileName) override;
    bool readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag) override;
    bool readSTLFile(std::string fileName, bool mergeFlag, double tolerance) override;
    bool readHRCFile(std::string fileName) override;
    bool readRDSFile(std::string fileName, bool flag) override;
    bool readDXFFile(std::string fileName, bool flag) override;
    // All faces of the named object (material selector -1).
    bool readMQOFile(std::string fileName, std::string objectName, bool buildFlag, bool uvSplit,
                     bool paletteMode) override;
    bool writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                       const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                       bool triangulate) override;
    bool writeVRMLFile(std::string fileName, const zv_Material* material, bool triangulate) override;
    bool writeSTLFile(std::string fileName) override;
    bool writeDXFFile(std::string fileName, bool flag) override;

    // Metasequoia and DirectX fronts outside the interface. materialID -1 reads all faces,
    // another value only the faces of that material.
    bool readMQOFile(std::string fileName, std::string objectName, int materialID, bool buildFlag,
                     bool uvSplit, bool paletteMode);
    bool readMQOData(const char* text, std::string objectName, bool buildFlag, bool uvSplit,
                     bool paletteMode);
    bool readMQOData(const char* text, std::string objectName, int materialID, bool buildFlag, bool uvSplit,
                     bool paletteMode);
    // An object of a Metasequoia document loaded once for several reads.
    bool readMQODocument(const zv_MQODocument& document, const std::string& objectName, int materialID,
                         bool buildFlag, bool uvSplit, bool paletteMode);
    // Gives the set an animation of its own (ending any sharing), reads mesh and skeleton,
    // then poses the set at time -1; a failed read leaves the mesh unposed.
    bool readD3DXFile(std::string fileName, std::string meshName, bool buildFlag);
    bool readD3DXFile(std::string fileName, std::string meshName, int materialID, bool buildFlag);
    bool writeMQOFile(std::string fileName);

    // --- animation ---

    // The animation; a new one owned by the set is made when there is none.
    zv_D3DXAnimation* getAnimation();
    // Poses every vertex from the rest pose (taken from the positions on first use after a
    // build and whenever the vertex count changed). Nothing without animation.
    void setAnimationTime(double t);
    // Gives the set an animation of its own when it has none or shares one, then hands it
    // the motion. The pose follows at the next setAnimationTime.
    void setBVHMotion(zv_BVHMotion* motion);
    // Copies the source's palette and mesh (not the shape part) and shares its animation.
    // An animation this set owned is deleted first, a shared one is left; sets that used
    // the old animation through this one lose it.
    void cloneShape(const zv_IndexFaceSet* source);
    bool sharesAnimation() const { return sharing; }
    const zv_IndexFaceSet* getAnimationOwner() const { return animationOwner; }
    const std::list<zv_IndexFaceSet*>& getAnimationSharers() const { return sharers; }

    // --- mesh ---

    // Builds from plain arrays: indices holds faceCount x cornerCount vertex numbers counted
    // from indexBase. Nothing happens for null arrays, bad counts or a number outside
    // 0 .. vertexCount - 1 after subtracting indexBase. Normals follow at the next update.
    void buildFromArrays(int faceCount, int cornerCount, const int* indices, int vertexCount,
                         const zv_Vector* positions, int indexBase);

    // Adds the set's faces to the solid (built with shared edges, vertex numbers from 0);
    // nothing for a null solid or a set without data.
    void putSolid(zv_Solid* solid) const;

    // Counts are 0 while the set holds no data.
    int getPosSize() const;
    int getFaceSize() const;
    // 0 no data, 1 triangles, 2 quadrangles.
    int getFaceType() const { return faceType; }
    // Corners per face: 3, 4, or 0 without data.
    int getCornerCount() const;
    // (0, 0, 0) outside the vertex range.
    zv_Vector getPosVec(int vertex) const;
    // The vertex index at a corner; -1 for a face or corner that does not exist.
    int getFaceData(int face, int corner) const;
    // The face's vertex indices; empty for a face that does not exist.
    std::vector<int> getFaceData(int face) const;

    // Move vertex (vertex - base); false outside the vertex range. Normals around the moved
    // vertex are recomputed by the next update.
    bool setPosVec(int vertex, const zv_Vector& value, int base);
    bool setPosVec(int vertex, double x, double y, double z, int base);
    bool setPosVec(int vertex, const double xyz[3], int base);

    // Stored normals as they stand (no update is made); (0, 0, 0) or false outside the array.
    zv_Vector getFaceNormal(int face, int base) const;
    bool setFaceNormal(int face, const zv_Vector& normal, int base);
    zv_Vector getVertexNormal(int vertex, int base) const;
    bool setVertexNormal(int vertex, const zv_Vector& normal, int base);
    // Gives every vertex that has copies, and its copies, one normal: the normalised sum of
    // their normals (copies[v] lists the copies of vertex v). Returns the number of lists.
    int smoothCopyNormals(const std::vector<std::vector<int>>& copies);

    // Stores the face's palette index (unchecked) and marks the faces as carrying IDs.
    bool setFaceMaterialID(int face, int id);
    // -1 outside the face range.
    int getFaceMaterialID(int face) const;

    // Brings the face normals up to date: all of them the first time, afterwards only the
    // faces around vertices moved since the last pass.
    void updateFaceNormals();
    // Brings the vertex normals (and first the face normals) up to date, including vertices
    // of faces that an earlier updateFaceNormals recomputed.
    void updateVertexNormals();
    // Face normals while there are none, otherwise vertex normals.
    void updateNormals();
    void clearVertexNormalFlags();

    // Read access for the drawers, which index these arrays directly. Positions and normals
    // are tightly packed float triples; indices holds getCornerCount() entries per face;
    // edges holds (low, high) vertex pairs.
    const std::vector<zv_FVector>& getPosArray() const { return positions; }
    const std::vector<zv_FVector>& getVertexNormalArray() const { return vertexNormals; }
    const std::vector<zv_FVector>& getFaceNormalArray() const { return faceNormals; }
    const std::vector<int>& getIndexArray() const { return indices; }
    const std::vector<int>& getEdgeArray() const { return edges; }
    const std::vector<int>& getFaceMaterialIDArray() const { return faceMaterialIDs; }
    const std::vector<zv_FVector>& getRestPosArray() const { return restPositions; }
    // Per vertex, the faces that use it (built on first need by the normal updates).
    const std::vector<std::vector<int>>& getVertexFaceTable() const { return vertexFaces; }
    // Vertices moved since the last update pass, each once.
    const std::vector<int>& getMovedVertices() const { return movedVertices; }
    bool isFaceMaterialUsed() const { return faceMaterialsUsed; }
    // A vertex moved since the face normals were last brought up to date.
    bool isModified() const { return modified; }

    // --- primitives (the layouts of zv_Sphere, zv_Prism, zv_Block, zv_Cone and a disc) ---

    // Sphere around the origin with poles on the y axis; 4 div(2 div - 1) + 2 vertices.
    void makeSphere(int div, double radius);
    // Rebuilds with the radius read from vertex 0.
    void setSphereDivide(int div);
    // Scales every vertex by r / (y of vertex 0); refused with a report at radius 0.
    void setSphereRadius(double r);
    void setSphereScale(double s);

    // Prism from the bottom ring at z = 0 to the top ring at z = -height.
    void makePrism(int div, double topRadius, double bottomRadius, double height);
    // Rebuilds with the current radii and height; nothing when the current division is below 3.
    void setPrismDivide(int div);
    void setPrismTopRadius(double r);
    void setPrismBottomRadius(double r);
    void setPrismHeight(double h);

    // Box of the given side lengths centred on the origin (quadrangles).
    void makeBlock(double x, double y, double z);
    // The block setters do nothing on a set that is not 8 vertices and 6 faces; axis 0 x,
    // 1 y, 2 z, any other value keeps all lengths.
    void setBlockSize(double x, double y, double z);
    void setBlockSize(double length, int axis);
    void setBlockScale(double sx, double sy, double sz);
    void setBlockScale(double s, int axis);

    // Cone with its base ring at z = 0 and its apex at (0, 0, -height).
    void makeCone(int div, double radius, double height);
    // Rebuilds with the radius (x of vertex 2) and height (minus z of vertex 1).
    void setConeDivide(int div);
    void setConeRadius(double r);
    void setConeHeight(double h);

    // Disc at z = 0 facing +z; 4 div + 1 vertices.
    void makeCircle(int div, double radius);
    // Rebuilds with the radius read from x of vertex 1.
    void setCircleDivide(int div);
    // Scales the ring by r / (x of vertex 1); refused with a report at radius 0.
    void setCircleRadius(double r);
    void setCircleScale(double s);

private:
    bool allocate(int faceCount, int cornerCount, int vertexCount);
    // The end of both face data builds: newIndices holds the checked 0-based corners.
    bool buildFromCheckedIndices(const std::vector<zv_Vector>& positions, std::vector<int>& newIndices,
                                 int cornerCount, const std::vector<int>* materialIDs);
    bool hasData() const { return faceType != 0; }
    void buildEdges();
    void buildVertexFaces();
    zv_Vector computeNormalOf(int face) const;
    // The face's normal before normalising, as x, y, z.
    void rawNormalOf(int face, double* out) const;
    void computeFaceNormal(int face);
    void computeAllFaceNormals();
    void computeAllVertexNormals();
    void applyBlockSize(double x, double y, double z);
    // Animation sharing.
    friend class zv_IFSTexture; // its DirectX read front, like this set's own
    void makeOwnAnimation();
    void leaveOwner();
    void detachSharers();

    zv_Palette palette;
    std::vector<zv_FVector> positions;
    std::vector<zv_FVector> restPositions;
    std::vector<zv_FVector> vertexNormals;
    std::vector<zv_FVector> faceNormals;
    std::vector<int> indices;
    std::vector<int> edges;
    std::vector<std::vector<int>> vertexFaces;
    bool modified;
    std::vector<char> vertexNormalFlags;
    // Some vertex flag is 1: a face pass recomputed faces whose corners still wait for
    // their vertex normals, even when modified is already cleared.
    bool vertexNormalsPending;
    std::vector<char> faceFlags;
    std::vector<int> movedVertices;
    // Per vertex: 1 while it is listed in movedVertices (keeps the listing constant time).
    std::vector<char> movedMarks;
    std::vector<int> faceMaterialIDs;
    bool faceMaterialsUsed;
    zv_D3DXAnimation* animation;
    int vertexCount;
    int faceCount;
    int faceType;
    bool sharing;
    std::list<zv_IndexFaceSet*> sharers;
    zv_IndexFaceSet* animationOwner;
};
