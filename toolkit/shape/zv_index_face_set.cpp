#include "zv_index_face_set.h"

#include "zv_solid.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(sizeof(zv_FVector) == 3 * sizeof(float), "drawers read positions as packed float triples");
static_assert(sizeof(int) == sizeof(unsigned int), "drawers read indices as unsigned ints");

namespace {

// Index (number - base) into an array of the given size, or -1 outside it.
long long arrayIndex(int number, int base, size_t size)
{
    const long long i = static_cast<long long>(number) - base;
    return i >= 0 && i < static_cast<long long>(size) ? i : -1;
}

// Working lists of the builds on one thread, kept from build to build: fresh memory costs a
// page fault per page, which for a large mesh costs more than the build's arithmetic. Lists
// that grew beyond kKeptScratchBytes are let go after the build that needed them.
struct BuildScratch
{
    std::vector<int> groupStart; // edges: where each low vertex's sides begin
    std::vector<int> highs;      // edges: the high vertex of every side, grouped by low vertex
    std::vector<int> seen;       // edges: low + 1 of the last group that listed a high vertex;
                                 // vertex normals and vertex-face lists: faces per vertex
    std::vector<double> sums;    // vertex normals: x, y, z sums per vertex

    void release()
    {
        const size_t bytes = (groupStart.capacity() + highs.capacity() + seen.capacity()) * sizeof(int) +
                             sums.capacity() * sizeof(double);
        if (bytes > kKeptScratchBytes)
            *this = BuildScratch();
    }

    static constexpr size_t kKeptScratchBytes = size_t(32) << 20;
};

thread_local BuildScratch scratch;

// fn(a, b) for every side of every face in order: corner k to corner k + 1, the last corner
// to the first. C corners per face, known when compiled, so the loop unrolls.
template <int C, class Fn> void forEachSide(const int* corner, int faceCount, Fn fn)
{
    for (int f = 0; f < faceCount; f++, corner += C)
        for (int k = 0; k < C; k++)
            fn(corner[k], corner[(k + 1) % C]);
}

template <class Fn> void forEachSide(int cornerCount, const int* corner, int faceCount, Fn fn)
{
    if (cornerCount == 3)
        forEachSide<3>(corner, faceCount, fn);
    else
        forEachSide<4>(corner, faceCount, fn);
}

// zv_Vector::normalize on three doubles, the same arithmetic in the same order, inline.
inline void normalizeInPlace(double& x, double& y, double& z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    double d2 = x * x + y * y + z * z;
    if (d2 < 1e-12)
        return;
    if (!std::isfinite(d2)) {
        const double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
        x /= m;
        y /= m;
        z /= m;
        d2 = x * x + y * y + z * z;
    }
    const double length = std::sqrt(d2);
    x /= length;
    y /= length;
    z /= length;
}

// normalizeInPlace of n triples kept apart (x[i], y[i], z[i]), with the same results: two
// triples at a time where both square sums are finite and at least 1e-12 (then every
// component is finite, and the square root and divisions round as the scalar ones do), the
// others one by one.
void normalizeBlock(double* x, double* y, double* z, int n)
{
    int i = 0;
#ifdef __SSE2__
    const __m128d smallest = _mm_set1_pd(1e-12);
    const __m128d largest = _mm_set1_pd(DBL_MAX);
    for (; i + 2 <= n; i += 2) {
        const __m128d vx = _mm_loadu_pd(x + i);
        const __m128d vy = _mm_loadu_pd(y + i);
        const __m128d vz = _mm_loadu_pd(z + i);
        const __m128d d2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, vx), _mm_mul_pd(vy, vy)), _mm_mul_pd(vz, vz));
        const __m128d plain = _mm_and_pd(_mm_cmpge_pd(d2, smallest), _mm_cmple_pd(d2, largest));
        if (_mm_movemask_pd(plain) != 3) {
            normalizeInPlace(x[i], y[i], z[i]);
            normalizeInPlace(x[i + 1], y[i + 1], z[i + 1]);
            continue;
        }
        const __m128d length = _mm_sqrt_pd(d2);
        _mm_storeu_pd(x + i, _mm_div_pd(vx, length));
        _mm_storeu_pd(y + i, _mm_div_pd(vy, length));
        _mm_storeu_pd(z + i, _mm_div_pd(vz, length));
    }
#endif
    for (; i < n; i++)
        normalizeInPlace(x[i], y[i], z[i]);
}

// Triples are normalised in blocks of this many.
constexpr int kNormalBlock = 256;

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
    // Made by the first move.
    movedMarks.clear();

    // The builders fill positions and indices.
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
    if (nVertices < 3)
        return false;
    // Every face must have the first face's corner count and name existing vertices (the
    // numbers come from files). The corners are checked as they are copied, into a list
    // that replaces the set's only when all of them were good.
    std::vector<int> newIndices;
    newIndices.reserve(faces->size() * c);
    for (const std::vector<int>& face : *faces) {
        if (face.size() != c)
            return false;
        for (int number : face) {
            if (number < 1 || number > nVertices)
                return false;
            newIndices.push_back(number - 1);
        }
    }
    return buildFromCheckedIndices(*pos, newIndices, static_cast<int>(c), materialIDs);
}

bool zv_IndexFaceSet::buildFromCornerData(const std::vector<zv_Vector>* pos, const std::vector<int>* corners,
                                          int cornerCount, const std::vector<int>* materialIDs,
                                          int /*buildFlag*/)
{
    if (!pos || !corners)
        return false;
    if (corners->empty())
        return true;
    if (cornerCount != 3 && cornerCount != 4)
        return false;
    if (corners->size() % static_cast<size_t>(cornerCount) != 0)
        return false;
    if (corners->size() / cornerCount > static_cast<size_t>(INT_MAX / 4) ||
        pos->size() > static_cast<size_t>(INT_MAX))
        return false;
    const int nVertices = static_cast<int>(pos->size());
    if (nVertices < 3)
        return false;
    std::vector<int> newIndices(corners->size());
    const int* from = corners->data();
    int* to = newIndices.data();
    const size_t n = corners->size();
    // Every corner checked as it is copied; the unsigned test takes numbers below 1 too.
    bool good = true;
    for (size_t i = 0; i < n; i++) {
        const unsigned number = static_cast<unsigned>(from[i]) - 1u;
        good &= number < static_cast<unsigned>(nVertices);
        to[i] = static_cast<int>(number);
    }
    if (!good)
        return false;
    return buildFromCheckedIndices(*pos, newIndices, cornerCount, materialIDs);
}

bool zv_IndexFaceSet::buildFromCheckedIndices(const std::vector<zv_Vector>& pos, std::vector<int>& newIndices,
                                              int cornerCount, const std::vector<int>* materialIDs)
{
    const int nFaces = static_cast<int>(newIndices.size() / cornerCount);
    if (!allocate(nFaces, cornerCount, static_cast<int>(pos.size())))
        return false;
    indices.swap(newIndices);
    positions.reserve(pos.size());
    for (const zv_Vector& p : pos)
        positions.emplace_back(p);
    buildEdges();
    updateVertexNormals();

    if (materialIDs && materialIDs->size() == static_cast<size_t>(nFaces)) {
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
    positions.assign(pos, pos + nVertices);
    indices.reserve(n);
    for (int i = 0; i < n; i++)
        indices.push_back(given[i] - indexBase);
    buildEdges();
}

void zv_IndexFaceSet::buildEdges()
{
    edges.clear();
    const int c = getCornerCount();
    if (c == 0 || vertexCount <= 0 || faceCount <= 0)
        return;
    const int corners = faceCount * c;
    // Every face side as (low, high), grouped by low vertex in the order the sides come;
    // within a group the first appearance of each high vertex is kept. The groups are
    // counted into start[low + 2], so that placing the sides moves each group's running
    // end into start[low + 1], where the next group begins.
    std::vector<int>& start = scratch.groupStart;
    std::vector<int>& highs = scratch.highs;
    std::vector<int>& seen = scratch.seen;
    start.assign(static_cast<size_t>(vertexCount) + 2, 0);
    int* groups = start.data();
    forEachSide(c, indices.data(), faceCount, [groups](int a, int b) { ++groups[std::min(a, b) + 2]; });
    for (int v = 1; v <= vertexCount; v++)
        start[v + 1] += start[v];
    highs.resize(corners);
    int* placed = highs.data();
    forEachSide(c, indices.data(), faceCount,
                [groups, placed](int a, int b) { placed[groups[std::min(a, b) + 1]++] = std::max(a, b); });
    // Keep the first appearance of each high vertex per group, in place; start[low] becomes
    // the kept group's start.
    seen.assign(vertexCount, 0);
    int kept = 0;
    int from = 0;
    for (int low = 0; low < vertexCount; low++) {
        const int end = start[low + 1];
        start[low] = kept;
        for (int k = from; k < end; k++) {
            const int high = highs[k];
            if (seen[high] != low + 1) {
                seen[high] = low + 1;
                highs[kept++] = high;
            }
        }
        from = end;
    }
    start[vertexCount] = kept;
    edges.resize(static_cast<size_t>(kept) * 2);
    int* out = edges.data();
    for (int low = 0; low < vertexCount; low++)
        for (int k = start[low]; k < start[low + 1]; k++) {
            *out++ = low;
            *out++ = highs[k];
        }
    scratch.release();
}

void zv_IndexFaceSet::buildVertexFaces()
{
    // Each list gets its exact room first, so it is allocated once.
    std::vector<int>& counts = scratch.seen;
    counts.assign(vertexCount, 0);
    for (int v : indices)
        ++counts[v];
    vertexFaces.assign(vertexCount, std::vector<int>());
    for (int v = 0; v < vertexCount; v++)
        vertexFaces[v].reserve(counts[v]);
    const int c = getCornerCount();
    for (int f = 0; f < faceCount; f++)
        for (int k = 0; k < c; k++)
            vertexFaces[indices[f * c + k]].push_back(f);
    scratch.release();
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
    if (movedMarks.size() != positions.size())
        movedMarks.assign(positions.size(), 0);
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
    double n[3];
    rawNormalOf(face, n);
    normalizeInPlace(n[0], n[1], n[2]);
    return zv_Vector(n[0], n[1], n[2]);
}

void zv_IndexFaceSet::rawNormalOf(int face, double* out) const
{
    // The arithmetic of zv_Vector's difference, cross and dot products, written out so that
    // it needs no calls.
    struct D3
    {
        double x, y, z;
    };
    auto sub = [](const D3& a, const D3& b) { return D3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto cross = [](const D3& a, const D3& b) {
        return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const int c = getCornerCount();
    D3 p[4];
    for (int k = 0; k < c; k++) {
        const zv_FVector& q = positions[indices[face * c + k]];
        p[k] = D3{q.x, q.y, q.z};
    }
    D3 n{0, 0, 0};
    if (c == 3) {
        n = cross(sub(p[1], p[0]), sub(p[2], p[1]));
    } else {
        // Corner vectors that disagree with their sum (the concave corner) are turned round,
        // so a concave quadrangle faces the same way as a convex one.
        D3 corner[4];
        D3 sum{0, 0, 0};
        for (int e = 0; e < 4; e++) {
            corner[e] = cross(sub(p[(e + 1) % 4], p[e]), sub(p[(e + 2) % 4], p[(e + 1) % 4]));
            sum = D3{sum.x + corner[e].x, sum.y + corner[e].y, sum.z + corner[e].z};
        }
        for (int e = 0; e < 4; e++) {
            D3 k = corner[e];
            if (k.x * sum.x + k.y * sum.y + k.z * sum.z < 0)
                k = D3{k.x * -1.0, k.y * -1.0, k.z * -1.0};
            n = D3{n.x + k.x, n.y + k.y, n.z + k.z};
        }
    }
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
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
    faceNormals.resize(faceCount);
    faceFlags.assign(faceCount, 1);
    double x[kNormalBlock];
    double y[kNormalBlock];
    double z[kNormalBlock];
    for (int first = 0; first < faceCount; first += kNormalBlock) {
        const int n = std::min(kNormalBlock, faceCount - first);
        if (getCornerCount() == 3) {
            // rawNormalOf's triangle arithmetic, inline.
            const int* corner = indices.data() + static_cast<size_t>(first) * 3;
            for (int i = 0; i < n; i++, corner += 3) {
                const zv_FVector& a = positions[corner[0]];
                const zv_FVector& b = positions[corner[1]];
                const zv_FVector& c = positions[corner[2]];
                const double ux = double(b.x) - double(a.x);
                const double uy = double(b.y) - double(a.y);
                const double uz = double(b.z) - double(a.z);
                const double vx = double(c.x) - double(b.x);
                const double vy = double(c.y) - double(b.y);
                const double vz = double(c.z) - double(b.z);
                x[i] = uy * vz - uz * vy;
                y[i] = uz * vx - ux * vz;
                z[i] = ux * vy - uy * vx;
            }
        } else {
            for (int i = 0; i < n; i++) {
                double raw[3];
                rawNormalOf(first + i, raw);
                x[i] = raw[0];
                y[i] = raw[1];
                z[i] = raw[2];
            }
        }
        normalizeBlock(x, y, z, n);
        for (int i = 0; i < n; i++)
            faceNormals[first + i] = zv_Vector(x[i], y[i], z[i]);
    }
    if (!vertexNormals.empty()) {
        for (int v : indices)
            vertexNormalFlags[v] = 1;
        vertexNormalsPending = true;
    }
    // The flags stay 1, ready for the next incremental pass, as that pass leaves them.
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
    // Each vertex sums the stored (float) normals of its faces in face order. (A separate
    // pass: GCC 12 folds the float rounding away when the sum follows the store.) A vertex
    // of one face has that face's sum, so the face's corners of one face each share one
    // normalisation, made once per face.
    std::vector<int>& faceCounts = scratch.seen;
    faceCounts.assign(vertexCount, 0);
    for (int v : indices)
        ++faceCounts[v];
    std::vector<double>& sums = scratch.sums;
    sums.assign(static_cast<size_t>(vertexCount) * 3, 0.0);
    vertexNormals.resize(vertexCount);
    // Faces with a corner of its own, normalised in blocks.
    int face[kNormalBlock];
    double x[kNormalBlock];
    double y[kNormalBlock];
    double z[kNormalBlock];
    int n = 0;
    auto addNormals = [&](auto cornerCount) {
        constexpr int c = decltype(cornerCount)::value;
        const int* corner = indices.data();
        const int* counts = faceCounts.data();
        auto flush = [&]() {
            normalizeBlock(x, y, z, n);
            for (int i = 0; i < n; i++) {
                const zv_FVector normal(zv_Vector(x[i], y[i], z[i]));
                const int* own = indices.data() + static_cast<size_t>(face[i]) * c;
                for (int k = 0; k < c; k++)
                    if (counts[own[k]] == 1)
                        vertexNormals[own[k]] = normal;
            }
            n = 0;
        };
        for (int f = 0; f < faceCount; f++, corner += c) {
            const zv_FVector& normal = faceNormals[f];
            bool alone = false;
            for (int k = 0; k < c; k++) {
                if (counts[corner[k]] == 1) {
                    alone = true;
                    continue;
                }
                double* sum = &sums[static_cast<size_t>(corner[k]) * 3];
                sum[0] += normal.x;
                sum[1] += normal.y;
                sum[2] += normal.z;
            }
            if (!alone)
                continue;
            // A sum of one: 0 + the normal (which makes -0 +0, as the sums do).
            face[n] = f;
            x[n] = 0.0;
            y[n] = 0.0;
            z[n] = 0.0;
            x[n] += normal.x;
            y[n] += normal.y;
            z[n] += normal.z;
            if (++n == kNormalBlock)
                flush();
        }
        flush();
    };
    if (getCornerCount() == 3)
        addNormals(std::integral_constant<int, 3>());
    else
        addNormals(std::integral_constant<int, 4>());
    // The sums normalised in blocks of the vertices that have them.
    int* vertex = face;
    auto flush = [&]() {
        normalizeBlock(x, y, z, n);
        for (int k = 0; k < n; k++)
            vertexNormals[vertex[k]] = zv_FVector(zv_Vector(x[k], y[k], z[k]));
        n = 0;
    };
    for (int i = 0; i < vertexCount; i++) {
        if (faceCounts[i] == 1)
            continue;
        const double* s = &sums[static_cast<size_t>(i) * 3];
        vertex[n] = i;
        x[n] = s[0];
        y[n] = s[1];
        z[n] = s[2];
        if (++n == kNormalBlock)
            flush();
    }
    flush();
    vertexNormalFlags.assign(vertexCount, 0);
    vertexNormalsPending = false;
    scratch.release();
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
