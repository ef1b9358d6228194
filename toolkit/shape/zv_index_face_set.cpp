#include "zv_index_face_set.h"

#include "zv_solid.h"

#include <algorithm>
#include <climits>

static_assert(sizeof(zv_FVector) == 3 * sizeof(float), "drawers read positions as packed float triples");
static_assert(sizeof(int) == sizeof(unsigned int), "drawers read indices as unsigned ints");

namespace {

// Index (number - base) into an array of the given size, or -1 outside it.
long long arrayIndex(int number, int base, size_t size)
{
    const long long i = static_cast<long long>(number) - base;
    return i >= 0 && i < static_cast<long long>(size) ? i : -1;
}

} // namespace

zv_IndexFaceSet::zv_IndexFaceSet()
    : zv_ParserData(zv_OT_Shape), modified(true), vertexNormalsPending(false), faceMaterialsUsed(false),
      animation(nullptr), vertexCount(-1), faceCount(-1), faceType(0), sharing(false), animationOwner(nullptr)
{
    setObjectType(zv_OT_IndexFaceSet);
    setPaletteObject(&palette);
}

// The animation side of the destructor lives with the animation code.

void zv_IndexFaceSet::clearData() {}

int zv_IndexFaceSet::getPosSize() const
{
    return vertexCount < 0 ? 0 : vertexCount;
}

int zv_IndexFaceSet::getFaceSize() const
{
    return faceCount < 0 ? 0 : faceCount;
}

int zv_IndexFaceSet::getCornerCount() const
{
    return faceType == 1 ? 3 : faceType == 2 ? 4 : 0;
}

bool zv_IndexFaceSet::allocate(int nFaces, int nCorners, int nVertices)
{
    if (nFaces < 1 || (nCorners != 3 && nCorners != 4) || nVertices < 3)
        return false;
    if (nFaces > INT_MAX / nCorners)
        return false;
    positions.clear();
    // A new mesh is its own rest pose: the next posing takes it, even at the same vertex
    // count, instead of deforming the old mesh's rest pose.
    restPositions.clear();
    vertexNormals.clear();
    faceNormals.clear();
    indices.clear();
    edges.clear();
    vertexFaces.clear();
    vertexNormalFlags.clear();
    vertexNormalsPending = false;
    faceFlags.clear();
    movedVertices.clear();
    faceMaterialIDs.clear();

    positions.assign(nVertices, zv_FVector(zv_Vector(0, 0, 0)));
    movedMarks.assign(nVertices, 0);
    indices.assign(static_cast<size_t>(nFaces) * nCorners, 0);
    faceType = nCorners == 3 ? 1 : 2;
    vertexCount = nVertices;
    faceCount = nFaces;
    faceMaterialIDs.assign(nFaces, -1);
    faceMaterialsUsed = false;
    return true;
}

bool zv_IndexFaceSet::buildFromFaceData(const std::vector<zv_Vector>* pos,
                                        const std::vector<std::vector<int>>* faces,
                                        const std::vector<int>* materialIDs, int /*buildFlag*/)
{
    if (!pos || !faces)
        return false;
    if (faces->empty())
        return true;
    const size_t c = faces->front().size();
    if (c != 3 && c != 4)
        return false;
    if (faces->size() > static_cast<size_t>(INT_MAX / 4) || pos->size() > static_cast<size_t>(INT_MAX))
        return false;
    const int nVertices = static_cast<int>(pos->size());
    // Every face must have the first face's corner count and name existing vertices;
    // the numbers come from files.
    for (const std::vector<int>& face : *faces) {
        if (face.size() != c)
            return false;
        for (int number : face)
            if (number < 1 || number > nVertices)
                return false;
    }
    const int nFaces = static_cast<int>(faces->size());
    if (!allocate(nFaces, static_cast<int>(c), nVertices))
        return false;

    for (int i = 0; i < nVertices; i++)
        positions[i] = (*pos)[i];
    for (int f = 0; f < nFaces; f++)
        for (size_t k = 0; k < c; k++)
            indices[f * c + k] = (*faces)[f][k] - 1;
    buildEdges();
    updateVertexNormals();

    if (materialIDs && materialIDs->size() == faces->size()) {
        faceMaterialIDs = *materialIDs;
        faceMaterialsUsed = true;
    }
    return true;
}

void zv_IndexFaceSet::buildFromArrays(int nFaces, int nCorners, const int* given, int nVertices,
                                      const zv_Vector* pos, int indexBase)
{
    if (!given || !pos)
        return;
    if (nFaces < 1 || (nCorners != 3 && nCorners != 4) || nVertices < 3 || nFaces > INT_MAX / nCorners)
        return;
    const int n = nFaces * nCorners;
    for (int i = 0; i < n; i++) {
        const long long index = static_cast<long long>(given[i]) - indexBase;
        if (index < 0 || index >= nVertices)
            return;
    }
    if (!allocate(nFaces, nCorners, nVertices))
        return;
    for (int i = 0; i < nVertices; i++)
        positions[i] = pos[i];
    for (int i = 0; i < n; i++)
        indices[i] = given[i] - indexBase;
    buildEdges();
}

void zv_IndexFaceSet::buildEdges()
{
    edges.clear();
    const int c = getCornerCount();
    if (c == 0 || vertexCount <= 0 || faceCount <= 0)
        return;
    const size_t corners = static_cast<size_t>(faceCount) * c;
    // Every face side as (low, high), grouped by low vertex in the order the sides come;
    // within a group the first appearance of each high vertex is kept.
    std::vector<int> start(static_cast<size_t>(vertexCount) + 1, 0);
    for (size_t i = 0; i < corners; i++) {
        const size_t next = i % c + 1 == static_cast<size_t>(c) ? i + 1 - c : i + 1;
        ++start[std::min(indices[i], indices[next]) + 1];
    }
    for (int v = 0; v < vertexCount; v++)
        start[v + 1] += start[v];
    std::vector<int> highs(corners);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < corners; i++) {
        const size_t next = i % c + 1 == static_cast<size_t>(c) ? i + 1 - c : i + 1;
        const int a = indices[i], b = indices[next];
        highs[fill[std::min(a, b)]++] = std::max(a, b);
    }
    // seen[high] == low + 1 once the side (low, high) is listed.
    std::vector<int> seen(vertexCount, 0);
    edges.reserve(corners);
    for (int low = 0; low < vertexCount; low++) {
        for (int k = start[low]; k < start[low + 1]; k++) {
            const int high = highs[k];
            if (seen[high] == low + 1)
                continue;
            seen[high] = low + 1;
            edges.push_back(low);
            edges.push_back(high);
        }
    }
}

void zv_IndexFaceSet::buildVertexFaces()
{
    vertexFaces.assign(vertexCount, std::vector<int>());
    const int c = getCornerCount();
    for (int f = 0; f < faceCount; f++)
        for (int k = 0; k < c; k++)
            vertexFaces[indices[f * c + k]].push_back(f);
}

zv_Vector zv_IndexFaceSet::getPosVec(int vertex) const
{
    if (vertex < 0 || vertex >= vertexCount)
        return zv_Vector(0, 0, 0);
    return zv_Vector(positions[vertex]);
}

int zv_IndexFaceSet::getFaceData(int face, int corner) const
{
    const int c = getCornerCount();
    if (c == 0 || face < 0 || face >= faceCount || corner < 0 || corner >= c)
        return -1;
    return indices[face * c + corner];
}

std::vector<int> zv_IndexFaceSet::getFaceData(int face) const
{
    const int c = getCornerCount();
    if (c == 0 || face < 0 || face >= faceCount)
        return std::vector<int>();
    return std::vector<int>(indices.begin() + face * c, indices.begin() + (face + 1) * c);
}

bool zv_IndexFaceSet::setPosVec(int vertex, const zv_Vector& value, int base)
{
    const long long i = arrayIndex(vertex, base, positions.size());
    if (i < 0)
        return false;
    positions[i] = value;
    modified = true;
    if (!movedMarks[i]) {
        movedMarks[i] = 1;
        movedVertices.push_back(static_cast<int>(i));
    }
    return true;
}

bool zv_IndexFaceSet::setPosVec(int vertex, double x, double y, double z, int base)
{
    return setPosVec(vertex, zv_Vector(x, y, z), base);
}

bool zv_IndexFaceSet::setPosVec(int vertex, const double xyz[3], int base)
{
    if (!xyz)
        return false;
    return setPosVec(vertex, zv_Vector(xyz[0], xyz[1], xyz[2]), base);
}

zv_Vector zv_IndexFaceSet::getFaceNormal(int face, int base) const
{
    const long long i = arrayIndex(face, base, faceNormals.size());
    return i < 0 ? zv_Vector(0, 0, 0) : zv_Vector(faceNormals[i]);
}

bool zv_IndexFaceSet::setFaceNormal(int face, const zv_Vector& normal, int base)
{
    const long long i = arrayIndex(face, base, faceNormals.size());
    if (i < 0)
        return false;
    faceNormals[i] = normal;
    return true;
}

zv_Vector zv_IndexFaceSet::getVertexNormal(int vertex, int base) const
{
    const long long i = arrayIndex(vertex, base, vertexNormals.size());
    return i < 0 ? zv_Vector(0, 0, 0) : zv_Vector(vertexNormals[i]);
}

bool zv_IndexFaceSet::setVertexNormal(int vertex, const zv_Vector& normal, int base)
{
    const long long i = arrayIndex(vertex, base, vertexNormals.size());
    if (i < 0)
        return false;
    vertexNormals[i] = normal;
    return true;
}

int zv_IndexFaceSet::smoothCopyNormals(const std::vector<std::vector<int>>& copies)
{
    for (size_t v = 0; v < copies.size(); ++v) {
        const std::vector<int>& list = copies[v];
        if (list.empty())
            continue;
        zv_Vector sum = getVertexNormal(static_cast<int>(v), 0);
        for (int copy : list)
            sum += getVertexNormal(copy, 0);
        sum.normalize();
        setVertexNormal(static_cast<int>(v), sum, 0);
        for (int copy : list)
            setVertexNormal(copy, sum, 0);
    }
    return static_cast<int>(copies.size());
}

bool zv_IndexFaceSet::setFaceMaterialID(int face, int id)
{
    if (face < 0 || face >= static_cast<int>(faceMaterialIDs.size()))
        return false;
    faceMaterialIDs[face] = id;
    faceMaterialsUsed = true;
    return true;
}

int zv_IndexFaceSet::getFaceMaterialID(int face) const
{
    if (face < 0 || face >= static_cast<int>(faceMaterialIDs.size()))
        return -1;
    return faceMaterialIDs[face];
}

zv_Vector zv_IndexFaceSet::computeNormalOf(int face) const
{
    const int c = getCornerCount();
    zv_Vector p[4];
    for (int k = 0; k < c; k++)
        p[k] = zv_Vector(positions[indices[face * c + k]]);
    zv_Vector n;
    if (c == 3) {
        n = (p[1] - p[0]) ^ (p[2] - p[1]);
    } else {
        // Corner vectors that disagree with their sum (the concave corner) are turned round,
        // so a concave quadrangle faces the same way as a convex one.
        zv_Vector corner[4];
        zv_Vector sum;
        for (int e = 0; e < 4; e++) {
            corner[e] = (p[(e + 1) % 4] - p[e]) ^ (p[(e + 2) % 4] - p[(e + 1) % 4]);
            sum += corner[e];
        }
        for (int e = 0; e < 4; e++) {
            if (corner[e] * sum < 0)
                corner[e] = corner[e] * -1.0;
            n += corner[e];
        }
    }
    n.normalize();
    return n;
}

void zv_IndexFaceSet::computeFaceNormal(int face)
{
    if (!faceFlags[face])
        return;
    faceNormals[face] = computeNormalOf(face);
    faceFlags[face] = 0;
    if (!vertexNormals.empty()) {
        const int c = getCornerCount();
        for (int k = 0; k < c; k++)
            vertexNormalFlags[indices[face * c + k]] = 1;
        vertexNormalsPending = true;
    }
}

void zv_IndexFaceSet::computeAllFaceNormals()
{
    if (!hasData())
        return;
    faceNormals.assign(faceCount, zv_FVector(zv_Vector(0, 0, 0)));
    faceFlags.assign(faceCount, 1);
    for (int f = 0; f < faceCount; f++)
        computeFaceNormal(f);
    // Ready for the next incremental pass, as that pass leaves them.
    faceFlags.assign(faceCount, 1);
    modified = false;
}

void zv_IndexFaceSet::updateFaceNormals()
{
    if (!hasData())
        return;
    if (faceNormals.empty()) {
        computeAllFaceNormals();
        return;
    }
    if (!modified)
        return;
    if (vertexFaces.empty())
        buildVertexFaces();
    for (int v : movedVertices)
        for (int f : vertexFaces[v])
            computeFaceNormal(f);
    faceFlags.assign(faceCount, 1);
    for (int v : movedVertices)
        movedMarks[v] = 0;
    movedVertices.clear();
    modified = false;
}

void zv_IndexFaceSet::computeAllVertexNormals()
{
    if (!hasData())
        return;
    if (faceNormals.empty())
        computeAllFaceNormals();
    else
        updateFaceNormals(); // faces around moved vertices first, so no stale normal is summed
    std::vector<zv_Vector> sums(vertexCount);
    const int c = getCornerCount();
    for (int f = 0; f < faceCount; f++) {
        const zv_Vector n(faceNormals[f]);
        for (int k = 0; k < c; k++)
            sums[indices[f * c + k]] += n;
    }
    vertexNormals.resize(vertexCount);
    for (int i = 0; i < vertexCount; i++) {
        sums[i].normalize();
        vertexNormals[i] = sums[i];
    }
    vertexNormalFlags.assign(vertexCount, 0);
    vertexNormalsPending = false;
}

void zv_IndexFaceSet::updateVertexNormals()
{
    if (!hasData())
        return;
    if (vertexNormals.empty()) {
        computeAllVertexNormals();
        return;
    }
    if (modified)
        updateFaceNormals();
    // A face-only pass may have cleared modified and left its corners flagged.
    if (!vertexNormalsPending)
        return;
    if (vertexFaces.empty())
        buildVertexFaces();
    for (int i = 0; i < vertexCount; i++) {
        if (!vertexNormalFlags[i])
            continue;
        zv_Vector sum;
        for (int f : vertexFaces[i])
            sum += zv_Vector(faceNormals[f]);
        sum.normalize();
        vertexNormals[i] = sum;
        vertexNormalFlags[i] = 0;
    }
    vertexNormalsPending = false;
}

void zv_IndexFaceSet::updateNormals()
{
    if (faceNormals.empty())
        updateFaceNormals();
    else
        updateVertexNormals();
}

void zv_IndexFaceSet::clearVertexNormalFlags()
{
    for (char& flag : vertexNormalFlags)
        flag = 0;
    vertexNormalsPending = false;
}

void zv_IndexFaceSet::putSolid(zv_Solid* solid) const
{
    if (!solid || !hasData())
        return;
    std::vector<zv_Vector> pos;
    pos.reserve(positions.size());
    for (const zv_FVector& p : positions)
        pos.emplace_back(p.x, p.y, p.z);
    solid->buildFromArrays(faceCount, getCornerCount(), indices.data(), static_cast<int>(pos.size()),
                           pos.data(), 0);
}
