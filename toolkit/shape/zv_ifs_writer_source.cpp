// An index face set as the model writers read it (the format library knows no shape).

#include "zv_ifs_writer_source.h"

#include "zv_index_face_set.h"
#include "zv_writer_source.h"

namespace {

// Vertices 0 .. getPosSize - 1 and faces 0 .. getFaceSize - 1 of the set as they stand.
class IFSWriterSource : public zv_WriterSource
{
public:
    explicit IFSWriterSource(const zv_IndexFaceSet* set) : set(set) {}

    bool isSolid() const override { return false; }
    bool isReady() const override { return true; }
    int getVertexCount() const override { return set->getPosSize(); }
    zv_Vector getVertexPosition(int number) const override { return set->getPosVec(number); }
    int getFaceCount() const override { return set->getFaceSize(); }
    bool getFaceCorners(int face, std::vector<int>* corners) const override
    {
        *corners = set->getFaceData(face);
        return true;
    }
    bool getFaceNormal(int face, zv_Vector* normal) override
    {
        const std::vector<int> c = set->getFaceData(face);
        if (c.size() < 3) {
            normal->set(0, 0, 0);
            return true;
        }
        const zv_Vector p0 = set->getPosVec(c[0]), p1 = set->getPosVec(c[1]), p2 = set->getPosVec(c[2]);
        *normal = (p1 - p0) ^ (p2 - p1);
        // A degenerate face keeps its near-zero vector.
        normal->normalize();
        return true;
    }
    // A set holds only triangles or quadrangles; anything else is left out.
    bool getFaceTriangles(int, std::vector<int>* triangles) override
    {
        triangles->clear();
        return true;
    }

private:
    const zv_IndexFaceSet* set;
};

} // namespace

zv_WriterSource* zv_SourceOf(const zv_IndexFaceSet* set)
{
    return set ? new IFSWriterSource(set) : nullptr;
}
