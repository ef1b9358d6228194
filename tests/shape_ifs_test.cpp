// Index face set: builds, edges, normals, refusals and incremental normal updates.

#include "zv_index_face_set.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Vector checks hold to this unless a check gives its own tolerance.
const double kTol = 1e-6;

using Faces = std::vector<std::vector<int>>;

// positions and face lists ready for buildFromFaceData with index base 1.
struct Mesh
{
    std::vector<zv_Vector> positions;
    Faces faces; // 1-based
};

// Unit square in z = 0 as two triangles.
Mesh twoTriangles()
{
    // After the base is taken off, the faces are (0,1,2) and (0,2,3), both counter-clockwise seen
    // from +z, so every normal is (0,0,1).
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 3, 4}}};
}

// An n x n grid of unit quads in z = 0, counter-clockwise seen from +z.
Mesh grid(int n)
{
    // Vertices are stored row by row, so vertex (i, j) sits at 0-based index j*(n+1)+i.
    Mesh m;
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
            m.positions.push_back(zv_Vector(i, j, 0));
    // The 1-based number of vertex (i, j). For n = 2, v(1,1) = 1*3+1+1 = 5, which is the centre
    // vertex at 0-based index 4.
    auto v = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            m.faces.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
    return m;
}

// Builds with index base 1, to match the 1-based face lists of Mesh. ids may be null.
bool build(zv_IndexFaceSet& set, const Mesh& m, const std::vector<int>* ids = nullptr)
{
    return set.buildFromFaceData(&m.positions, &m.faces, ids, 1);
}

// Everything an observer can see of a mesh, for "unchanged" checks.
struct Snapshot
{
    int posSize, faceSize, faceType;
    std::vector<float> positions, faceNormals, vertexNormals;
    std::vector<int> indices, edges, materialIDs;
    bool materialsUsed;

    // Flattens the float arrays so that operator== compares every component exactly. A NaN
    // component therefore makes two snapshots unequal, while -0 and +0 compare equal.
    explicit Snapshot(const zv_IndexFaceSet& s)
        : posSize(s.getPosSize()), faceSize(s.getFaceSize()), faceType(s.getFaceType()),
          indices(s.getIndexArray()), edges(s.getEdgeArray()), materialIDs(s.getFaceMaterialIDArray()),
          materialsUsed(s.isFaceMaterialUsed())
    {
        for (const zv_FVector& v : s.getPosArray())
            positions.insert(positions.end(), {v.x, v.y, v.z});
        for (const zv_FVector& v : s.getFaceNormalArray())
            faceNormals.insert(faceNormals.end(), {v.x, v.y, v.z});
        for (const zv_FVector& v : s.getVertexNormalArray())
            vertexNormals.insert(vertexNormals.end(), {v.x, v.y, v.z});
    }
    bool operator==(const Snapshot& o) const
    {
        return posSize == o.posSize && faceSize == o.faceSize && faceType == o.faceType &&
               positions == o.positions && faceNormals == o.faceNormals && vertexNormals == o.vertexNormals &&
               indices == o.indices && edges == o.edges && materialIDs == o.materialIDs &&
               materialsUsed == o.materialsUsed;
    }
};

} // namespace

TEST(IndexFaceSet, NewSetAnswersAsEmpty)
{
    zv_IndexFaceSet set;
    // The object type is compared against the value this class reports.
    EXPECT_EQ(set.getObjectType(), 16);
    EXPECT_EQ(set.getPosSize(), 0);
    EXPECT_EQ(set.getFaceSize(), 0);
    EXPECT_EQ(set.getFaceType(), 0);
    // Lookups outside the mesh answer -1 for a corner and an empty list for a face, and getPosVec
    // returns a zero vector.
    EXPECT_EQ(set.getFaceData(0, 0), -1);
    EXPECT_TRUE(set.getFaceData(0).empty());
    ZV_EXPECT_VEC_NEAR(set.getPosVec(0), 0, 0, 0, kTol);
    // A new set counts as modified before any build.
    EXPECT_TRUE(set.isModified());
    EXPECT_FALSE(set.isFaceMaterialUsed());
    // There is no vertex 0 yet, so the move is refused.
    EXPECT_FALSE(set.setPosVec(0, zv_Vector(1, 1, 1), 0));
    // Updating normals on an empty set must not fail and must leave the normal arrays empty.
    set.updateFaceNormals();
    set.updateVertexNormals();
    set.updateNormals();
    EXPECT_TRUE(set.getFaceNormalArray().empty());
    EXPECT_TRUE(set.getVertexNormalArray().empty());
    // -1 when no palette entry has been chosen.
    EXPECT_EQ(set.getPaletteObject()->getColorID(), -1);
}

TEST(IndexFaceSet, BuildFromOneBasedFaceLists)
{
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, twoTriangles()));
    EXPECT_EQ(set.getPosSize(), 4);
    EXPECT_EQ(set.getFaceSize(), 2);
    // Face type 1 stands for triangles here; grid's quadrangles give 2.
    EXPECT_EQ(set.getFaceType(), 1);
    EXPECT_EQ(set.getIndexArray(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Pairs (low, high) taken from faces (0,1,2) and (0,2,3): 0-1, 0-2, 0-3, 1-2, 2-3. The shared
    // diagonal 0-2 appears once.
    EXPECT_EQ(set.getEdgeArray(), (std::vector<int>{0, 1, 0, 2, 0, 3, 1, 2, 2, 3}));
    EXPECT_EQ(set.getFaceData(1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(set.getFaceData(1, 2), 3);
    // Index 3 is past the last corner of a triangle, index 2 is past the last face, and index -1
    // is below the first.
    EXPECT_EQ(set.getFaceData(1, 3), -1);
    EXPECT_EQ(set.getFaceData(2, 0), -1);
    EXPECT_EQ(set.getFaceData(-1, 0), -1);
    // Normals of both faces and all vertices come with the build.
    ASSERT_EQ(set.getFaceNormalArray().size(), 2u);
    ASSERT_EQ(set.getVertexNormalArray().size(), 4u);
    for (int f = 0; f < 2; f++)
        ZV_EXPECT_VEC_NEAR(set.getFaceNormal(f, 0), 0, 0, 1, kTol);
    for (int v = 0; v < 4; v++)
        ZV_EXPECT_VEC_NEAR(set.getVertexNormal(v, 0), 0, 0, 1, kTol);
    // A build computes the normals itself, so the set is left unmodified.
    EXPECT_FALSE(set.isModified());
    EXPECT_FALSE(set.isFaceMaterialUsed());
    // No material IDs were given, so each face answers -1.
    EXPECT_EQ(set.getFaceMaterialID(0), -1);
}

TEST(IndexFaceSet, EdgesOfAQuadGridAreListedOncePerLowVertex)
{
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, grid(2)));
    // Quadrangles give face type 2.
    EXPECT_EQ(set.getFaceType(), 2);
    // A 2 x 2 grid of 3 x 3 vertices has 12 edges; (low, high) ascending by low vertex,
    // highs in order of first appearance.
    const std::vector<int> expected = {0, 1, 0, 3, 1, 4, 1, 2, 2, 5, 3, 4,
                                       3, 6, 4, 5, 4, 7, 5, 8, 6, 7, 7, 8};
    EXPECT_EQ(set.getEdgeArray(), expected);
}

struct NormalCase
{
    const char* name;
    std::vector<zv_Vector> corners; // one face, corners in order
    zv_Vector normal;
};

class FaceNormal : public testing::TestWithParam<NormalCase>
{
};

// Builds one face numbered 1..n from the corners in order. Each vertex of a lone face must then
// carry the face's own normal.
TEST_P(FaceNormal, MatchesExpected)
{
    const NormalCase& c = GetParam();
    std::vector<int> face;
    for (size_t i = 0; i < c.corners.size(); i++)
        face.push_back(static_cast<int>(i) + 1);
    Faces faces = {face};
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.buildFromFaceData(&c.corners, &faces, nullptr, 1));
    ZV_EXPECT_VEC_NEAR(set.getFaceNormal(0, 0), c.normal.x, c.normal.y, c.normal.z, kTol);
    for (size_t v = 0; v < c.corners.size(); v++)
        ZV_EXPECT_VEC_NEAR(set.getVertexNormal(static_cast<int>(v), 0), c.normal.x, c.normal.y, c.normal.z,
                           kTol);
}

// Names become test names. For TriangleInXPlane, (p1-p0) × (p2-p1) = (0,2,0) × (0,-2,3) = (6,0,0),
// which normalises to (1,0,0). Faces of zero area keep a zero normal after normalisation.
INSTANTIATE_TEST_SUITE_P(
    IndexFaceSet, FaceNormal,
    testing::Values(
        NormalCase{"TriangleCounterClockwise", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        NormalCase{"TriangleReversed", {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}},
        NormalCase{"TriangleInXPlane", {{0, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {1, 0, 0}},
        NormalCase{"ConvexQuad", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        // Arrow head with its reflex corner at (0.5, 1): same direction as the convex one.
        NormalCase{"ConcaveQuad", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {0.5, 1, 0}}, {0, 0, 1}},
        NormalCase{"ConcaveQuadReversed", {{0.5, 1, 0}, {0, 2, 0}, {2, 1, 0}, {0, 0, 0}}, {0, 0, -1}},
        NormalCase{"TriangleWithTwoEqualCorners", {{1, 1, 1}, {1, 1, 1}, {2, 0, 0}}, {0, 0, 0}},
        // A quadrangle folded to a triangle faces as that triangle does.
        NormalCase{"QuadWithTwoEqualCorners", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        NormalCase{"QuadOnALine", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 0, 0}}),
    [](const testing::TestParamInfo<NormalCase>& info) { return std::string(info.param.name); });

// Face normals of many triangles, plain ones beside degenerate and tiny ones (left as they are
// by the normalisation), side by side in every order: each is the vector's own cross product
// and normalisation of the stored positions, bit for bit.
TEST(IndexFaceSet, FaceNormalsAreNormalisedCrossProductsBitForBit)
{
    std::vector<zv_Vector> positions;
    Faces faces;
    // Stores each corner rounded to float and returns its 1-based number, which is the vector's
    // size after the push.
    auto corner = [&positions](double x, double y, double z) {
        positions.push_back(zv_Vector(float(x), float(y), float(z)));
        return static_cast<int>(positions.size());
    };
    for (int f = 0; f < 601; f++) {
        const double a = 0.37 * f;
        // Every eleventh face gets x values scaled by 1e30, so normals are also checked with very
        // large coordinates.
        const double scale = f % 11 == 0 ? 1e30 : 1.0;
        const int first = corner(std::sin(a) * scale, std::cos(a), 0.1 * f);
        // The test for f % 5 comes first, so a face such as f = 35 repeats its corner and has no
        // area, not the tiny shape.
        if (f % 5 == 0) {
            faces.push_back({first, first, corner(1, 2, 3)}); // no area
        } else if (f % 7 == 0) {
            const zv_Vector& p = positions.back();
            faces.push_back({first, corner(p.x + 1e-7, p.y, p.z), corner(p.x, p.y + 1e-7, p.z)});
        } else {
            faces.push_back({first, corner(std::cos(a) * scale, 2, -1), corner(3, std::sin(2 * a), a)});
        }
    }
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.buildFromFaceData(&positions, &faces, nullptr, 1));
    ASSERT_EQ(set.getFaceNormalArray().size(), faces.size());
    for (size_t f = 0; f < faces.size(); f++) {
        // Subtracts the index base of 1 and reads the positions as stored by the set, not the
        // double values before rounding.
        const zv_Vector p0 = set.getPosVec(faces[f][0] - 1);
        const zv_Vector p1 = set.getPosVec(faces[f][1] - 1);
        const zv_Vector p2 = set.getPosVec(faces[f][2] - 1);
        // Cross product of the first edge and the second edge, in the same order the set is
        // expected to use.
        zv_Vector n = (p1 - p0) ^ (p2 - p1);
        n.normalize();
        const zv_FVector expected(n);
        const zv_FVector& got = set.getFaceNormalArray()[f];
        // memcmp compares bits, so even the sign of a zero component must match.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << "face " << f << ": " << got.x << " " << got.y << " " << got.z;
    }
}

TEST(IndexFaceSet, UnusedVertexHasZeroNormal)
{
    Mesh m = twoTriangles();
    m.positions.push_back(zv_Vector(5, 5, 5));
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, m));
    // Vertex 4 at (5,5,5) is in no face, so its normal sum stays zero.
    ZV_EXPECT_VEC_NEAR(set.getVertexNormal(4, 0), 0, 0, 0, kTol);
    // A vertex shared by a +z and a -x face gets the normalised sum.
    Mesh bent{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{1, 2, 3}, {1, 3, 4}}};
    ASSERT_TRUE(build(set, bent));
    const double s = 1 / std::sqrt(2.0);
    // Vertex 0 is in both faces: (-1,0,1) normalised is (-s, 0, s). Vertex 1 is only in the +z
    // face.
    ZV_EXPECT_VEC_NEAR(set.getVertexNormal(0, 0), -s, 0, s, kTol);
    ZV_EXPECT_VEC_NEAR(set.getVertexNormal(1, 0), 0, 0, 1, kTol);
}

// Every vertex normal is the sum of its faces' stored (float) normals in face order, from
// zero, normalised and stored as floats: bit for bit, for vertices of one face, of several
// and of none. The first triangle's normal is (0, -0, 1); its lone corners sum to +0.
TEST(IndexFaceSet, VertexNormalsAreNormalisedFaceSumsBitForBit)
{
    for (const Mesh& m :
         {Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0.5, 0.25}, {0.3, 2, -1}, {9, 9, 9}, {-1, -2, 0.7}},
               {{1, 2, 3}, {2, 4, 5}, {2, 5, 7}, {4, 7, 5}}},
          Mesh{{{0, 0, 0}, {1, 0, 0.1}, {1, 1, 0}, {0, 1, -0.2}, {2, 0, 0.3}, {2, 1, 0}, {3, 3, 3}},
               {{1, 2, 3, 4}, {2, 5, 6, 3}}},
          grid(3)}) {
        zv_IndexFaceSet set;
        ASSERT_TRUE(build(set, m));
        // 3 for triangle meshes, 4 for quadrangle meshes, so the loop visits every corner of each
        // face.
        const int c = set.getCornerCount();
        // Sums start at zero in double precision, for every vertex including those in no face.
        std::vector<zv_Vector> sums(m.positions.size(), zv_Vector(0, 0, 0));
        for (int f = 0; f < set.getFaceSize(); f++) {
            const zv_FVector& n = set.getFaceNormalArray()[f];
            for (int k = 0; k < c; k++) {
                // getFaceData gives the 0-based vertex index of corner k.
                zv_Vector& sum = sums[set.getFaceData(f, k)];
                sum.x += n.x;
                sum.y += n.y;
                sum.z += n.z;
            }
        }
        ASSERT_EQ(set.getVertexNormalArray().size(), sums.size());
        for (size_t v = 0; v < sums.size(); v++) {
            // A vertex in no face keeps a zero sum, and normalisation leaves it zero.
            sums[v].normalize();
            const zv_FVector expected(sums[v]);
            const zv_FVector& got = set.getVertexNormalArray()[v];
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << "vertex " << v << ": " << got.x << " " << got.y << " " << got.z;
        }
    }
    zv_IndexFaceSet set;
    // (1,0,0) × (-1,1,0) has y = 0*(-1) - 1*0 = -0 - 0 = -0. The vertex sums start from +0, and +0
    // + -0 = +0, so the face normal's y carries a sign bit while the vertex normals' y does not.
    ASSERT_TRUE(build(set, Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}}));
    EXPECT_TRUE(std::signbit(set.getFaceNormalArray()[0].y));
    EXPECT_FALSE(std::signbit(set.getVertexNormalArray()[0].y));
}

struct RefusedBuild
{
    const char* name;
    bool nullPositions;
    bool nullFaces;
    std::vector<zv_Vector> positions;
    Faces faces;
};

class RefusedFaceData : public testing::TestWithParam<RefusedBuild>
{
};

// The old mesh is built with material IDs {3,4}, so the snapshot also covers the material arrays.
TEST_P(RefusedFaceData, KeepsTheOldMesh)
{
    const RefusedBuild& c = GetParam();
    zv_IndexFaceSet set;
    std::vector<int> ids = {3, 4};
    ASSERT_TRUE(build(set, twoTriangles(), &ids));
    const Snapshot before(set);
    EXPECT_FALSE(set.buildFromFaceData(c.nullPositions ? nullptr : &c.positions,
                                       c.nullFaces ? nullptr : &c.faces, nullptr, 1));
    EXPECT_TRUE(Snapshot(set) == before);
}

const std::vector<zv_Vector> kFour = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// TwoPositions gives fewer than three positions. The vertex number cases use base 1: 0 is below
// it, 5 is past four positions, and -7 and 2147483647 lie far outside.
INSTANTIATE_TEST_SUITE_P(
    IndexFaceSet, RefusedFaceData,
    testing::Values(RefusedBuild{"NullPositions", true, false, {}, {{1, 2, 3}}},
                    RefusedBuild{"NullFaces", false, true, kFour, {}},
                    RefusedBuild{"TwoCorners", false, false, kFour, {{1, 2}}},
                    RefusedBuild{"FiveCorners", false, false, kFour, {{1, 2, 3, 4, 1}}},
                    RefusedBuild{"TriangleThenQuad", false, false, kFour, {{1, 2, 3}, {1, 2, 3, 4}}},
                    RefusedBuild{"QuadThenTriangle", false, false, kFour, {{1, 2, 3, 4}, {1, 2, 3}}},
                    RefusedBuild{"TwoPositions", false, false, {{0, 0, 0}, {1, 0, 0}}, {{1, 2, 1}}},
                    RefusedBuild{"VertexNumberZero", false, false, kFour, {{1, 2, 3}, {0, 1, 2}}},
                    RefusedBuild{"VertexNumberPastTheEnd", false, false, kFour, {{1, 2, 3}, {1, 3, 5}}},
                    RefusedBuild{"NegativeVertexNumber", false, false, kFour, {{1, 2, 3}, {-7, 1, 2}}},
                    RefusedBuild{"HugeVertexNumber", false, false, kFour, {{1, 2, 2147483647}}}),
    [](const testing::TestParamInfo<RefusedBuild>& info) { return std::string(info.param.name); });

// The same refusals through the flat corner lists, where the faces have one corner count.
TEST_P(RefusedFaceData, KeepsTheOldMeshFromCornerLists)
{
    const RefusedBuild& c = GetParam();
    // Cases with null or empty faces, or with faces of different corner counts, cannot be written
    // as one flat list. Returning ends that instance, and gtest counts it as passed.
    if (c.nullFaces || c.faces.empty())
        return;
    for (const std::vector<int>& face : c.faces)
        if (face.size() != c.faces.front().size())
            return;
    std::vector<int> corners;
    for (const std::vector<int>& face : c.faces)
        corners.insert(corners.end(), face.begin(), face.end());
    zv_IndexFaceSet set;
    std::vector<int> ids = {3, 4};
    ASSERT_TRUE(build(set, twoTriangles(), &ids));
    const Snapshot before(set);
    EXPECT_FALSE(set.buildFromCornerData(c.nullPositions ? nullptr : &c.positions, &corners,
                                         static_cast<int>(c.faces.front().size()), nullptr, 1));
    EXPECT_TRUE(Snapshot(set) == before);
}

// Corner lists the face lists cannot express: a count that does not divide the list, corner
// counts other than 3 and 4, numbers at the ends of the int range.
TEST(IndexFaceSet, RefusedCornerListsKeepTheOldMesh)
{
    // PartFace gives four numbers for a count of 3, so the list does not divide into whole faces.
    struct Case
    {
        const char* name;
        std::vector<int> corners;
        int cornerCount;
    };
    const Case cases[] = {
        {"PartFace", {1, 2, 3, 1}, 3},
        {"PartQuad", {1, 2, 3, 4, 1, 2}, 4},
        {"TwoCorners", {1, 2, 3, 4}, 2},
        {"FiveCorners", {1, 2, 3, 4, 1}, 5},
        {"ZeroCorners", {1, 2, 3}, 0},
        {"NegativeCorners", {1, 2, 3}, -3},
        {"LowestInt", {1, 2, -2147483647 - 1}, 3},
        {"HighestInt", {2147483647, 1, 2}, 3},
        {"Zero", {1, 2, 3, 4, 0, 1}, 3},
    };
    for (const Case& c : cases) {
        zv_IndexFaceSet set;
        std::vector<int> ids = {3, 4};
        ASSERT_TRUE(build(set, twoTriangles(), &ids));
        const Snapshot before(set);
        EXPECT_FALSE(set.buildFromCornerData(&kFour, &c.corners, c.cornerCount, nullptr, 1)) << c.name;
        EXPECT_TRUE(Snapshot(set) == before) << c.name;
    }
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, twoTriangles()));
    const Snapshot before(set);
    std::vector<int> corners = {1, 2, 3};
    EXPECT_FALSE(set.buildFromCornerData(&kFour, nullptr, 3, nullptr, 1));
    EXPECT_FALSE(set.buildFromCornerData(nullptr, &corners, 3, nullptr, 1));
    std::vector<int> none;
    // An empty corner list is accepted, as an empty face list is, and changes nothing.
    EXPECT_TRUE(set.buildFromCornerData(&kFour, &none, 3, nullptr, 1));
    EXPECT_TRUE(Snapshot(set) == before);
}

// Flat corner lists build exactly what the face lists build: positions, indices, edges,
// normals bit for bit, material IDs.
TEST(IndexFaceSet, CornerListsBuildWhatFaceListsBuild)
{
    // The sine bends the grid, so neighbouring quadrangles are not flat and their normals differ.
    Mesh bent = grid(4);
    for (size_t i = 0; i < bent.positions.size(); i++)
        bent.positions[i].z = std::sin(0.7 * double(i)) * 0.3;
    for (const Mesh& m : {twoTriangles(), grid(3), bent}) {
        for (bool withIDs : {false, true}) {
            std::vector<int> ids;
            // IDs cycle 0, 1, 2 across the faces.
            for (size_t f = 0; f < m.faces.size(); f++)
                ids.push_back(int(f % 3));
            std::vector<int> corners;
            for (const std::vector<int>& face : m.faces)
                corners.insert(corners.end(), face.begin(), face.end());
            zv_IndexFaceSet fromFaces;
            zv_IndexFaceSet fromCorners;
            ASSERT_TRUE(build(fromFaces, m, withIDs ? &ids : nullptr));
            // Over an earlier mesh, as a reload builds.
            ASSERT_TRUE(build(fromCorners, grid(2)));
            ASSERT_TRUE(fromCorners.buildFromCornerData(&m.positions, &corners,
                                                        static_cast<int>(m.faces.front().size()),
                                                        withIDs ? &ids : nullptr, 1));
            // Snapshot equality compares every float exactly, so the normals must match bit for
            // bit.
            EXPECT_TRUE(Snapshot(fromCorners) == Snapshot(fromFaces));
        }
    }
}

TEST(IndexFaceSet, EmptyFaceListIsAcceptedAndChangesNothing)
{
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, twoTriangles()));
    const Snapshot before(set);
    Faces none;
    std::vector<zv_Vector> other = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    // The empty face list is accepted, and the new positions are not taken: the old four vertices
    // stay.
    EXPECT_TRUE(set.buildFromFaceData(&other, &none, nullptr, 1));
    EXPECT_TRUE(Snapshot(set) == before);
}

TEST(IndexFaceSet, MaterialIDsAreTakenOnlyWithOnePerFace)
{
    zv_IndexFaceSet set;
    std::vector<int> exact = {2, 5};
    ASSERT_TRUE(build(set, twoTriangles(), &exact));
    EXPECT_TRUE(set.isFaceMaterialUsed());
    EXPECT_EQ(set.getFaceMaterialIDArray(), exact);

    std::vector<int> shortList = {7};
    // A list with fewer IDs than faces is ignored, so the faces fall back to -1 and material use
    // is off.
    ASSERT_TRUE(build(set, twoTriangles(), &shortList));
    EXPECT_FALSE(set.isFaceMaterialUsed());
    EXPECT_EQ(set.getFaceMaterialIDArray(), (std::vector<int>{-1, -1}));

    // Setting one face's ID turns material use on.
    EXPECT_TRUE(set.setFaceMaterialID(1, 42));
    EXPECT_TRUE(set.isFaceMaterialUsed());
    EXPECT_EQ(set.getFaceMaterialID(1), 42);
    // Face 2 does not exist, so the call is refused and lookups outside the mesh answer -1.
    EXPECT_FALSE(set.setFaceMaterialID(2, 1));
    EXPECT_EQ(set.getFaceMaterialID(2), -1);
    EXPECT_EQ(set.getFaceMaterialID(-1), -1);
}

struct RefusedArrays
{
    const char* name;
    int faceCount, cornerCount;
    std::vector<int> indices;
    int vertexCount;
    int indexBase;
    bool nullIndices, nullPositions;
};

class RefusedArrayBuild : public testing::TestWithParam<RefusedArrays>
{
};

// Every case must leave a snapshot equal to the old mesh, whether the call refuses the input or
// changes nothing.
TEST_P(RefusedArrayBuild, KeepsTheOldMesh)
{
    const RefusedArrays& c = GetParam();
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, twoTriangles()));
    const Snapshot before(set);
    // Five positions, so valid indices run 0..4 with base 0 and 1..5 with base 1.
    const zv_Vector pos[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    set.buildFromArrays(c.faceCount, c.cornerCount, c.nullIndices ? nullptr : c.indices.data(), c.vertexCount,
                        c.nullPositions ? nullptr : pos, c.indexBase);
    EXPECT_TRUE(Snapshot(set) == before);
}

// IndexPastTheEnd uses 5 with base 0, IndexBelowBase uses 0 with base 1, and
// OneBasedIndexPastTheEnd uses 6 with five vertices.
INSTANTIATE_TEST_SUITE_P(
    IndexFaceSet, RefusedArrayBuild,
    testing::Values(RefusedArrays{"IndexPastTheEnd", 1, 3, {0, 1, 5}, 5, 0, false, false},
                    RefusedArrays{"IndexBelowBase", 1, 3, {1, 2, 0}, 5, 1, false, false},
                    RefusedArrays{"OneBasedIndexPastTheEnd", 1, 4, {1, 2, 3, 6}, 5, 1, false, false},
                    RefusedArrays{"NoFaces", 0, 3, {0, 1, 2}, 5, 0, false, false},
                    RefusedArrays{"FiveCorners", 1, 5, {0, 1, 2, 3, 4}, 5, 0, false, false},
                    RefusedArrays{"TwoVertices", 1, 3, {0, 1, 1}, 2, 0, false, false},
                    RefusedArrays{"NullIndices", 1, 3, {0, 1, 2}, 5, 0, true, false},
                    RefusedArrays{"NullPositions", 1, 3, {0, 1, 2}, 5, 0, false, true}),
    [](const testing::TestParamInfo<RefusedArrays>& info) { return std::string(info.param.name); });

TEST(IndexFaceSet, BuildFromArraysLeavesNormalsToTheUpdates)
{
    const zv_Vector pos[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int quad[4] = {1, 2, 3, 4};
    zv_IndexFaceSet set;
    set.buildFromArrays(1, 4, quad, 4, pos, 1);
    EXPECT_EQ(set.getFaceType(), 2);
    // Base 1 is taken off the indices. The quadrangle's edges 0-1, 1-2, 2-3, 3-0 are stored with
    // the low vertex first and sorted by it.
    EXPECT_EQ(set.getIndexArray(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(set.getEdgeArray(), (std::vector<int>{0, 1, 0, 3, 1, 2, 2, 3}));
    EXPECT_TRUE(set.getFaceNormalArray().empty());
    EXPECT_TRUE(set.getVertexNormalArray().empty());

    // The first update after buildFromArrays computes only the face normals.
    set.updateNormals(); // face normals only
    ASSERT_EQ(set.getFaceNormalArray().size(), 1u);
    EXPECT_TRUE(set.getVertexNormalArray().empty());
    // The last argument is an index base, so face 1 with base 1 is face 0; likewise vertex 4 below
    // is vertex 3.
    ZV_EXPECT_VEC_NEAR(set.getFaceNormal(1, 1), 0, 0, 1, kTol);

    set.updateNormals(); // now the vertex normals
    ASSERT_EQ(set.getVertexNormalArray().size(), 4u);
    ZV_EXPECT_VEC_NEAR(set.getVertexNormal(4, 1), 0, 0, 1, kTol);
}

TEST(IndexFaceSet, SetPosVecTakesABase)
{
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, twoTriangles()));
    // Index 1 with base 1 is vertex 0.
    EXPECT_TRUE(set.setPosVec(1, zv_Vector(7, 8, 9), 1));
    ZV_EXPECT_VEC_NEAR(set.getPosVec(0), 7, 8, 9, kTol);
    EXPECT_TRUE(set.setPosVec(3, 1.5, 2.5, 3.5, 0));
    ZV_EXPECT_VEC_NEAR(set.getPosVec(3), 1.5, 2.5, 3.5, kTol);
    const double xyz[3] = {-1, -2, -3};
    EXPECT_TRUE(set.setPosVec(4, xyz, 1));
    ZV_EXPECT_VEC_NEAR(set.getPosVec(3), -1, -2, -3, kTol);
    // Index 4 with base 0 and index 0 with base 1 both fall outside the four vertices, and a null
    // xyz pointer is refused.
    EXPECT_FALSE(set.setPosVec(4, zv_Vector(1, 1, 1), 0));
    EXPECT_FALSE(set.setPosVec(0, zv_Vector(1, 1, 1), 1));
    EXPECT_FALSE(set.setPosVec(0, static_cast<const double*>(nullptr), 0));
    ZV_EXPECT_VEC_NEAR(set.getPosVec(4), 0, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(set.getPosVec(-1), 0, 0, 0, kTol);
    EXPECT_TRUE(set.isModified());
    // Vertex 3 was moved twice but is listed once, and vertices appear in the order they were
    // first moved.
    EXPECT_EQ(set.getMovedVertices(), (std::vector<int>{0, 3}));
}

TEST(IndexFaceSet, NormalAccessorsStoreWithoutFlags)
{
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, twoTriangles()));
    // Face 2 with base 1 is face 1. Index 2 with base 0 is past the two faces and is refused.
    EXPECT_TRUE(set.setFaceNormal(2, zv_Vector(1, 0, 0), 1));
    ZV_EXPECT_VEC_NEAR(set.getFaceNormal(1, 0), 1, 0, 0, kTol);
    EXPECT_FALSE(set.setFaceNormal(2, zv_Vector(1, 0, 0), 0));
    ZV_EXPECT_VEC_NEAR(set.getFaceNormal(2, 0), 0, 0, 0, kTol);
    EXPECT_TRUE(set.setVertexNormal(0, zv_Vector(0, 1, 0), 0));
    ZV_EXPECT_VEC_NEAR(set.getVertexNormal(1, 1), 0, 1, 0, kTol);
    // Index 0 with base 1 would be vertex -1, so the call is refused.
    EXPECT_FALSE(set.setVertexNormal(0, zv_Vector(0, 1, 0), 1));
    // Nothing moved, so an update keeps the stored values.
    set.updateVertexNormals();
    ZV_EXPECT_VEC_NEAR(set.getFaceNormal(1, 0), 1, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(set.getVertexNormal(0, 0), 0, 1, 0, kTol);
}

// Moving one vertex recomputes exactly the faces listed for it, straight after the build
// (the first incremental pass) and again in later passes.
TEST(IndexFaceSet, MovingOneVertexRecomputesOnlyItsFaces)
{
    const int n = 8;
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, grid(n)));
    // Not of unit length, so no normal computed by the set can equal it.
    const zv_Vector marker(0.25, 0.5, 0.75); // never a computed normal here
    // Vertex 40 is the centre of the 9 x 9 grid and lies in four faces; vertex 0 is a corner and
    // lies in one. Vertex 40 comes again to test a later pass.
    const int moved[] = {4 * (n + 1) + 4, 0, 4 * (n + 1) + 4};
    for (int vertex : moved) {
        // Every face normal is reset to the marker, so any face that is recomputed shows up.
        for (int f = 0; f < set.getFaceSize(); f++)
            set.setFaceNormal(f, marker, 0);
        zv_Vector p = set.getPosVec(vertex);
        p.z += 0.5;
        ASSERT_TRUE(set.setPosVec(vertex, p, 0));
        // A second move of the same vertex must not list it twice.
        ASSERT_TRUE(set.setPosVec(vertex, p, 0));
        EXPECT_EQ(set.getMovedVertices(), std::vector<int>{vertex});
        // The face pass clears both the modified flag and the moved-vertex list.
        set.updateFaceNormals();
        EXPECT_FALSE(set.isModified());
        EXPECT_TRUE(set.getMovedVertices().empty());

        // Faces around the vertex found independently from the face lists.
        int recomputed = 0;
        for (int f = 0; f < set.getFaceSize(); f++) {
            std::vector<int> corners = set.getFaceData(f);
            bool uses = false;
            for (int c : corners)
                uses = uses || c == vertex;
            zv_Vector got = set.getFaceNormal(f, 0);
            if (uses) {
                recomputed++;
                EXPECT_NE(got, marker) << "face " << f;
                EXPECT_NEAR(got.dist(), 1.0, 1e-6);
                // The moved vertex tilts each of its faces away from +z.
                EXPECT_LT(got.z, 0.999);
            } else {
                EXPECT_EQ(got, marker) << "face " << f;
            }
        }
        EXPECT_EQ(recomputed, vertex == 0 ? 1 : 4);
        // The set's own vertex-to-face table must list the same number of faces as were
        // recomputed.
        EXPECT_EQ(set.getVertexFaceTable()[vertex].size(), static_cast<size_t>(recomputed));
    }
}

TEST(IndexFaceSet, VertexNormalUpdateTouchesOnlyCornersOfRecomputedFaces)
{
    const int n = 6;
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, grid(n)));
    const zv_Vector marker(0.25, 0.5, 0.75);
    for (int v = 0; v < set.getPosSize(); v++)
        set.setVertexNormal(v, marker, 0);
    // Vertex 24 is the centre of the 7 x 7 grid. Its four faces have the 3 x 3 block of vertices
    // with i and j in 2..4 as corners.
    const int vertex = 3 * (n + 1) + 3;
    zv_Vector p = set.getPosVec(vertex);
    p.z = 1.0;
    set.setPosVec(vertex, p, 0);
    set.updateVertexNormals();

    // The result equals a fresh build of the moved geometry around the moved vertex.
    Mesh m = grid(n);
    m.positions[vertex] = p;
    zv_IndexFaceSet fresh;
    ASSERT_TRUE(build(fresh, m));
    for (int v = 0; v < set.getPosSize(); v++) {
        const int i = v % (n + 1), j = v / (n + 1);
        // Only corners of the recomputed faces may change; every other vertex keeps the marker.
        const bool corner = std::abs(i - 3) <= 1 && std::abs(j - 3) <= 1;
        if (corner) {
            zv_Vector got = set.getVertexNormal(v, 0), want = fresh.getVertexNormal(v, 0);
            ZV_EXPECT_VEC_NEAR(got, want.x, want.y, want.z, kTol);
        } else {
            EXPECT_EQ(set.getVertexNormal(v, 0), marker) << "vertex " << v;
        }
    }
}

TEST(IndexFaceSet, VertexNormalsAfterFaceOnlyUpdateSeeTheMovedVertex)
{
    Mesh m = grid(2);
    std::vector<int> flat;
    for (const auto& f : m.faces)
        flat.insert(flat.end(), f.begin(), f.end());
    zv_IndexFaceSet set;
    // buildFromArrays computes no normals; vertex 4 is the centre, shared by all four faces.
    set.buildFromArrays(4, 4, flat.data(), 9, m.positions.data(), 1);
    set.updateNormals(); // face normals only
    zv_Vector p = set.getPosVec(4);
    p.z = 2.0;
    set.setPosVec(4, p, 0);
    // The first vertex normal pass must use face normals that already include the move.
    set.updateNormals(); // first vertex normals, with the move already in

    m.positions[4] = p;
    zv_IndexFaceSet fresh;
    ASSERT_TRUE(build(fresh, m));
    for (int f = 0; f < 4; f++) {
        zv_Vector want = fresh.getFaceNormal(f, 0);
        ZV_EXPECT_VEC_NEAR(set.getFaceNormal(f, 0), want.x, want.y, want.z, kTol);
    }
    for (int v = 0; v < 9; v++) {
        zv_Vector want = fresh.getVertexNormal(v, 0);
        ZV_EXPECT_VEC_NEAR(set.getVertexNormal(v, 0), want.x, want.y, want.z, kTol);
    }
}

// A flat draw brings only the face normals up to date; a smooth draw of the same set
// afterwards must still see the move in its vertex normals.
TEST(IndexFaceSet, VertexNormalsFollowAMoveAfterAFaceOnlyPass)
{
    const int n = 4;
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, grid(n)));
    // Vertex 12 is the centre of the 5 x 5 grid.
    const int vertex = 2 * (n + 1) + 2;
    zv_Vector p = set.getPosVec(vertex);
    p.z = 1.5;
    set.setPosVec(vertex, p, 0);
    // The face-only pass clears the modified flag. The later vertex pass must still know which
    // vertices moved.
    set.updateFaceNormals();
    EXPECT_FALSE(set.isModified());
    set.updateVertexNormals();

    Mesh m = grid(n);
    m.positions[vertex] = p;
    zv_IndexFaceSet fresh;
    ASSERT_TRUE(build(fresh, m));
    for (int v = 0; v < set.getPosSize(); v++) {
        zv_Vector want = fresh.getVertexNormal(v, 0);
        ZV_EXPECT_VEC_NEAR(set.getVertexNormal(v, 0), want.x, want.y, want.z, kTol);
    }

    // Nothing is pending any more: a further pass keeps what is stored.
    const zv_Vector marker(0.25, 0.5, 0.75);
    // A hand-set vertex normal survives a further update once nothing is pending.
    set.setVertexNormal(vertex, marker, 0);
    set.updateVertexNormals();
    EXPECT_EQ(set.getVertexNormal(vertex, 0), marker);
}

TEST(IndexFaceSet, RebuildReplacesEverything)
{
    zv_IndexFaceSet set;
    ASSERT_TRUE(build(set, grid(3)));
    // A pending move on the old mesh, for the rebuild to discard.
    set.setPosVec(5, zv_Vector(0, 0, 3), 0);
    set.updateVertexNormals();
    ASSERT_TRUE(build(set, twoTriangles()));
    EXPECT_EQ(set.getPosSize(), 4);
    EXPECT_EQ(set.getFaceSize(), 2);
    EXPECT_EQ(set.getFaceType(), 1);
    EXPECT_EQ(set.getFaceNormalArray().size(), 2u);
    EXPECT_EQ(set.getVertexNormalArray().size(), 4u);
    // The rebuild drops the pending moves of the old mesh.
    EXPECT_TRUE(set.getMovedVertices().empty());
    // Moving a vertex of the new mesh updates its faces.
    set.setPosVec(2, zv_Vector(1, 1, 1), 0);
    set.updateVertexNormals();
    EXPECT_LT(set.getFaceNormal(0, 0).z, 0.99);
    EXPECT_LT(set.getFaceNormal(1, 0).z, 0.99);
    set.clearVertexNormalFlags();
}
