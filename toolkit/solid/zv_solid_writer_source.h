#pragma once

#include <unordered_map>
#include <vector>

#include "zv_writer_source.h"

class zv_DataAccess;
class zv_Loop;
class zv_Solid;
class zv_Vertex;

// A half-edge solid as the model writers read it: the existing vertices in ascending ID
// order numbered 0, 1, 2, ... (gaps of deleted IDs closed), the loops in ascending ID order
// with the vertices of their rings. Taken again at every write (prepare), so a writer may be
// kept while the solid changes. The solid (its access layer) is not owned.
class zv_SolidWriterSource : public zv_WriterSource
{
public:
    explicit zv_SolidWriterSource(zv_DataAccess* solid);
    ~zv_SolidWriterSource() override;

    bool isSolid() const override { return true; }
    bool isReady() const override;
    bool prepare() override;
    int getVertexCount() const override { return static_cast<int>(vertices.size()); }
    zv_Vector getVertexPosition(int number) const override;
    int getFaceCount() const override { return static_cast<int>(loops.size()); }
    bool getFaceCorners(int face, std::vector<int>* corners) const override;
    // The loop's own normal; false when it cannot be computed.
    bool getFaceNormal(int face, zv_Vector* normal) override;
    // The loop's tessellation, switched on for the call and set back afterwards.
    bool getFaceTriangles(int face, std::vector<int>* triangles) override;

private:
    // The vertex's number; -1 when it is not an existing vertex of the solid.
    int numberOf(const zv_Vertex* vertex) const;

    zv_DataAccess* solid;
    std::vector<zv_Vertex*> vertices;
    std::unordered_map<const zv_Vertex*, int> numbers;
    std::vector<zv_Loop*> loops;
};

// The solid as a writer's source, made on the heap for the writer to own (null for null):
// zv_STLWriter(zv_SourceOf(solid)).
zv_WriterSource* zv_SourceOf(zv_Solid* solid);
