/*
 * Adapts a half-edge solid to the writer source interface. prepare takes a snapshot of the
 * existing vertices and loops in the access layer's iteration order and numbers each vertex by its
 * place in that snapshot. The face queries then turn loop rings and tessellations into those
 * numbers. prepare has to run before the queries: until it does, or after it fails, both counts
 * are zero and every face query returns false.
 */
#include "zv_solid_writer_source.h"

#include "zv_data_access.h"
#include "zv_solid.h"

zv_WriterSource* zv_SourceOf(zv_Solid* solid)
{
    // A null solid gives a null source, so no source object is made for it.
    return solid ? new zv_SolidWriterSource(solid) : nullptr;
}

zv_SolidWriterSource::zv_SolidWriterSource(zv_DataAccess* solid) : solid(solid) {}

bool zv_SolidWriterSource::prepare()
{
    // The snapshot is cleared first, so a prepare that fails leaves zero vertices and faces
    // instead of stale pointers.
    vertices.clear();
    numbers.clear();
    loops.clear();
    if (!isReady())
        return false;
    for (zv_Vertex* v = solid->getNextVertex(nullptr); v; v = solid->getNextVertex(v)) {
        // The number is taken before push_back, so it equals the vertex's index:
        // vertices[numbers[v]] == v. For example, the third vertex met gets 2, whatever its ID.
        numbers[v] = static_cast<int>(vertices.size());
        vertices.push_back(v);
    }
    for (zv_Loop* l = solid->getNextLoop(nullptr); l; l = solid->getNextLoop(l))
        loops.push_back(l);
    return true;
}

zv_SolidWriterSource::~zv_SolidWriterSource() = default;

bool zv_SolidWriterSource::isReady() const
{
    return solid && solid->checkDB();
}

zv_Vector zv_SolidWriterSource::getVertexPosition(int number) const
{
    // A number out of range gives the origin rather than a failure.
    if (number < 0 || number >= getVertexCount())
        return zv_Vector(0, 0, 0);
    return vertices[static_cast<size_t>(number)]->getPosition();
}

int zv_SolidWriterSource::numberOf(const zv_Vertex* vertex) const
{
    auto it = numbers.find(vertex);
    return it == numbers.end() ? -1 : it->second;
}

bool zv_SolidWriterSource::getFaceCorners(int face, std::vector<int>* corners) const
{
    corners->clear();
    if (face < 0 || face >= getFaceCount())
        return false;
    // A ring vertex missing from the snapshot makes the face fail, for example after the solid
    // changed since prepare; corners then keeps the numbers pushed so far.
    for (const zv_Vertex* v : solid->getLoopVertices(loops[static_cast<size_t>(face)])) {
        const int n = numberOf(v);
        if (n < 0)
            return false;
        corners->push_back(n);
    }
    return true;
}

bool zv_SolidWriterSource::getFaceNormal(int face, zv_Vector* normal)
{
    if (face < 0 || face >= getFaceCount())
        return false;
    const zv_Vector* n = loops[static_cast<size_t>(face)]->getNormal();
    if (!n)
        return false;
    *normal = *n;
    return true;
}

bool zv_SolidWriterSource::getFaceTriangles(int face, std::vector<int>* triangles)
{
    triangles->clear();
    if (face < 0 || face >= getFaceCount())
        return false;
    zv_Loop* loop = loops[static_cast<size_t>(face)];
    const bool mode = loop->getTesselateMode();
    // Tessellation is forced on so that isTesselated builds and reports the triangles whatever the
    // loop's own drawing setting is.
    loop->setTesselateMode(true);
    bool ok = loop->isTesselated();
    if (ok) {
        const std::vector<zv_Vertex*>& corners = loop->getTesselateVertex();
        const std::vector<int>& index = loop->getTesselateIndex();
        // Indices are read in threes, and a trailing one or two are ignored. Each index is checked
        // against the corner list; a bad index or an unknown vertex pushes -1 and stops the loop.
        // For example, {0,1,2,0,2,3} over four corners gives two triangles.
        for (size_t i = 0; ok && i + 2 < index.size(); i += 3) {
            for (size_t j = i; ok && j < i + 3; j++) {
                const int at = index[j];
                const int n =
                    at >= 0 && static_cast<size_t>(at) < corners.size() ? numberOf(corners[at]) : -1;
                ok = n >= 0;
                triangles->push_back(n);
            }
        }
        // A loop without a single complete triangle fails.
        ok = ok && !triangles->empty();
    }
    // The loop's own switch is set back whatever the outcome.
    loop->setTesselateMode(mode);
    return ok;
}
