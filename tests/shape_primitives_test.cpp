// Primitives: counts, key positions, outward normals and the size setters.

#include "zv_primitives.h"

#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Vector checks hold to this unless a check gives its own tolerance.
const double kTol = 1e-6;

// Pi to double precision, for the expected ring angles.
const double kPi = 3.14159265358979323846;

// The mean of a face's corner positions, a point on the face used below to tell which side its
// normal points to.
zv_Vector centroid(const zv_IndexFaceSet& s, int face)
{
    zv_Vector c;
    std::vector<int> corners = s.getFaceData(face);
    for (int v : corners)
        c += s.getPosVec(v);
    return c / static_cast<double>(corners.size());
}

// Every face normal is a unit vector pointing away from a point inside the (convex) shape.
void expectOutwardNormals(zv_IndexFaceSet& s, const zv_Vector& inside)
{
    // Face normals are recomputed first so those read below match the current positions, which the
    // setters may have moved.
    s.updateFaceNormals();
    for (int f = 0; f < s.getFaceSize(); f++) {
        zv_Vector n = s.getFaceNormal(f, 0);
        EXPECT_NEAR(n.dist(), 1.0, 1e-5) << "face " << f;
        // For a convex shape, the vector from an inside point to a face centroid points out of
        // that face, so a positive dot product means the normal faces outward; the 1e-9 floor also
        // rejects normals lying in the face plane.
        EXPECT_GT(n * (centroid(s, f) - inside), 1e-9) << "face " << f;
    }
}

// One primitive row: a factory returning a new shape, its expected object type, vertex count, face
// count and face type, and a point strictly inside it for the normal check.
struct PrimitiveCase
{
    const char* name;
    std::function<zv_IndexFaceSet*()> make;
    int objectType;
    int vertices;
    int faces;
    int faceType;
    zv_Vector inside;
};

class Primitive : public testing::TestWithParam<PrimitiveCase>
{
};

TEST_P(Primitive, CountsAndOutwardNormals)
{
    const PrimitiveCase& c = GetParam();
    // make returns a raw new shape; the unique_ptr deletes it at the end of the test.
    std::unique_ptr<zv_IndexFaceSet> s(c.make());
    EXPECT_EQ(s->getObjectType(), c.objectType);
    EXPECT_EQ(s->getPosSize(), c.vertices);
    EXPECT_EQ(s->getFaceSize(), c.faces);
    EXPECT_EQ(s->getFaceType(), c.faceType);
    // Every vertex is used and every edge joins two faces: a closed surface.
    const int edges = static_cast<int>(s->getEdgeArray().size()) / 2;
    // Type 16 is the disc row, which has a rim: for Disc2, 9 vertices, 16 edges and 8 faces give
    // 1, not 2, so the formula is skipped.
    if (c.objectType != 16) {
        // Euler's formula for a closed surface without holes: the block gives 8 - 12 + 6 = 2 and
        // Sphere1 gives 6 - 12 + 8 = 2.
        EXPECT_EQ(c.vertices - edges + c.faces, 2);
    }
    expectOutwardNormals(*s, c.inside);
}

// The counts follow from the division n. A sphere has 2n - 1 rings of 4n vertices plus two poles
// and 8n(2n - 1) triangles: n = 2 gives 3 * 8 + 2 = 26 and 48. A prism has 2n + 2 vertices and 4n
// faces, a cone n + 2 and 2n, a disc of division d 4d + 1 and 4d. The prism and cone inside points
// lie between z = 0 and z = -height, where those shapes are built.
INSTANTIATE_TEST_SUITE_P(
    Primitives, Primitive,
    testing::Values(
        PrimitiveCase{"Sphere1", [] { return new zv_Sphere(1, 1.0); }, 11, 6, 8, 1, {0, 0, 0}},
        PrimitiveCase{"Sphere2", [] { return new zv_Sphere(2, 3.0); }, 11, 26, 48, 1, {0, 0, 0}},
        PrimitiveCase{"Sphere4", [] { return new zv_Sphere(4, 1.0); }, 11, 114, 224, 1, {0, 0, 0}},
        PrimitiveCase{"Prism4", [] { return new zv_Prism(4, 1.0, 2.0, 3.0); }, 14, 10, 16, 1, {0, 0, -1.5}},
        PrimitiveCase{"Prism6", [] { return new zv_Prism(6, 2.0, 2.0, 1.0); }, 14, 14, 24, 1, {0, 0, -0.5}},
        PrimitiveCase{"Prism3", [] { return new zv_Prism(3, 0.5, 1.0, 2.0); }, 14, 8, 12, 1, {0, 0, -1}},
        PrimitiveCase{"Block", [] { return new zv_Block(2, 4, 6); }, 12, 8, 6, 2, {0, 0, 0}},
        PrimitiveCase{"Cone8", [] { return new zv_Cone(8, 1.0, 2.0); }, 15, 10, 16, 1, {0, 0, -0.5}},
        PrimitiveCase{"Cone3", [] { return new zv_Cone(3, 2.0, 0.5); }, 15, 5, 6, 1, {0, 0, -0.1}},
        PrimitiveCase{"Disc2",
                      [] {
                          // A disc is made by filling a plain set with makeCircle, and its object
                          // type then reads 16.
                          auto* s = new zv_IndexFaceSet();
                          s->makeCircle(2, 1.5);
                          return s;
                      },
                      16,
                      9,
                      8,
                      1,
                      {0, 0, -1}}),
    [](const testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

TEST(Primitives, SphereLayout)
{
    zv_Sphere one(1, 1.0);
    // At division 1 the poles sit on the y axis, vertex 0 at +y and the last vertex at -y, and the
    // single ring at y = 0 runs from +x toward +z.
    ZV_EXPECT_VEC_NEAR(one.getPosVec(0), 0, 1, 0, kTol);
    ZV_EXPECT_VEC_NEAR(one.getPosVec(1), 1, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(one.getPosVec(2), 0, 0, 1, kTol);
    ZV_EXPECT_VEC_NEAR(one.getPosVec(3), -1, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(one.getPosVec(5), 0, -1, 0, kTol);
    // North cap first: pole, next ring vertex, ring vertex.
    EXPECT_EQ(one.getFaceData(0), (std::vector<int>{0, 2, 1}));
    // South cap faces start at the south pole, vertex 5.
    EXPECT_EQ(one.getFaceData(4), (std::vector<int>{5, 1, 2}));

    zv_Sphere four(4, 2.5);
    // Every vertex lies on the radius, poles included.
    for (int v = 0; v < four.getPosSize(); v++)
        EXPECT_NEAR(four.getPosVec(v).dist(), 2.5, 1e-5) << "vertex " << v;
    // Ring 0 lies at theta = pi / 8; its vertex 4 (phi = pi / 2) is on the +z side.
    const double rho = 2.5 * std::sin(kPi / 8), y = 2.5 * std::cos(kPi / 8);
    // Vertex 1 is ring vertex 0 at phi = 0, on +x; vertex 113, the last of 114, is the south pole.
    ZV_EXPECT_VEC_NEAR(four.getPosVec(1), rho, y, 0, kTol);
    ZV_EXPECT_VEC_NEAR(four.getPosVec(5), 0, y, rho, kTol);
    ZV_EXPECT_VEC_NEAR(four.getPosVec(113), 0, -2.5, 0, kTol);

    // The application builds its sphere on a plain set.
    zv_IndexFaceSet plain;
    plain.makeSphere(4, 1.0);
    // The same division on a plain set gives the same counts as zv_Sphere(4, ...) but object type
    // 16 instead of 11.
    EXPECT_EQ(plain.getObjectType(), 16);
    EXPECT_EQ(plain.getPosSize(), 114);
    EXPECT_EQ(plain.getFaceSize(), 224);
}

TEST(Primitives, SphereSetters)
{
    zv_Sphere s(2, 1.0);
    // Kept to show the setters move vertices without changing the face indices.
    const std::vector<int> faces = s.getIndexArray();
    std::vector<zv_Vector> before;
    for (int v = 0; v < s.getPosSize(); v++)
        before.push_back(s.getPosVec(v));

    // setRadius scales every vertex about the origin by the new radius over the current one, here
    // 2 / 1.
    s.setRadius(2.0);
    EXPECT_EQ(s.getIndexArray(), faces);
    for (int v = 0; v < s.getPosSize(); v++)
        ZV_EXPECT_VEC_NEAR(s.getPosVec(v), 2 * before[v].x, 2 * before[v].y, 2 * before[v].z, kTol);
    expectOutwardNormals(s, zv_Vector(0, 0, 0));

    // setScale multiplies the current positions, so 0.5 undoes the doubling.
    s.setScale(0.5);
    for (int v = 0; v < s.getPosSize(); v++)
        ZV_EXPECT_VEC_NEAR(s.getPosVec(v), before[v].x, before[v].y, before[v].z, kTol);

    s.setDivide(3); // keeps the radius of vertex 0
    // Division 3 gives 5 rings of 12 vertices plus two poles, 62, and 8 * 3 * 5 = 120 triangles;
    // vertex 0 at (0, 1, 0) shows the radius 1 left by setScale.
    EXPECT_EQ(s.getPosSize(), 4 * 3 * 5 + 2);
    EXPECT_EQ(s.getFaceSize(), 8 * 3 * 5);
    ZV_EXPECT_VEC_NEAR(s.getPosVec(0), 0, 1, 0, kTol);
    // A division of 0 leaves the current mesh of 62 vertices in place.
    s.setDivide(0);
    EXPECT_EQ(s.getPosSize(), 62);
}

TEST(Primitives, DivisionBelowOneBuildsNothing)
{
    // A division below 1 sets the object type but builds no vertices and leaves the face type 0;
    // the cone and prism likewise stay empty.
    zv_Sphere s(0, 1.0);
    EXPECT_EQ(s.getObjectType(), 11);
    EXPECT_EQ(s.getPosSize(), 0);
    EXPECT_EQ(s.getFaceType(), 0);
    zv_Cone c(-2, 1.0, 1.0);
    EXPECT_EQ(c.getPosSize(), 0);
    zv_Prism p(0, 1.0, 1.0, 1.0);
    EXPECT_EQ(p.getPosSize(), 0);
    // Setters on an empty primitive do nothing.
    s.setRadius(2.0);
    s.setDivide(2);
    c.setDivide(4);
    c.setRadius(2.0);
    c.setHeight(1.0);
    p.setDivide(4);
    p.setHeight(2.0);
    EXPECT_EQ(s.getPosSize(), 0);
    EXPECT_EQ(c.getPosSize(), 0);
    EXPECT_EQ(p.getPosSize(), 0);
    // A built set keeps its mesh.
    zv_Cone built(4, 1.0, 1.0);
    built.makeCone(0, 2.0, 2.0);
    // makeCone with division 0 leaves the 4 + 2 = 6 vertices built at division 4.
    EXPECT_EQ(built.getPosSize(), 6);
}

TEST(Primitives, PrismLayoutAndSetters)
{
    zv_Prism p(4, 1.0, 2.0, 3.0);
    // Layout for division 4: vertex 0 is the centre at z = 0 with ring 1 to 4 at the third
    // argument's radius 2, and vertex 5 the centre at z = -height with ring 6 to 9 at radius 1;
    // rings start on +x and turn toward +y.
    ZV_EXPECT_VEC_NEAR(p.getPosVec(0), 0, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(1), 2, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(2), 0, 2, 0, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(5), 0, 0, -3, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(6), 1, 0, -3, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(7), 0, 1, -3, kTol);

    // setTopRadius moves the ring at z = -height, here vertex 7, and setBottomRadius the ring at z
    // = 0.
    p.setTopRadius(0.5);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(7), 0, 0.5, -3, kTol);
    p.setBottomRadius(4.0);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(3), -4, 0, 0, kTol);
    // setHeight moves the lower centre and ring to z = -1 and keeps both radii; the z = 0 ring,
    // vertex 2 at radius 4, stays.
    p.setHeight(1.0);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(5), 0, 0, -1, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(8), -0.5, 0, -1, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(2), 0, 4, 0, kTol);
    expectOutwardNormals(p, zv_Vector(0, 0, -0.5));

    p.setDivide(6); // rebuilt with the current radii and height
    EXPECT_EQ(p.getPosSize(), 14);
    EXPECT_EQ(p.getFaceSize(), 24);
    // The rebuild at division 6 uses the current radii 4 and 0.5 and height 1: vertex 1 starts the
    // z = 0 ring, and vertex 8 the z = -1 ring after the lower centre at 7.
    ZV_EXPECT_VEC_NEAR(p.getPosVec(1), 4, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(p.getPosVec(8), 0.5, 0, -1, kTol);

    zv_Prism two(2, 1.0, 1.0, 1.0);
    // Division 2 gives 2 * 2 + 2 = 6 vertices; setDivide(5) on this prism leaves it at 6, unlike
    // the division 4 prism above.
    ASSERT_EQ(two.getPosSize(), 6);
    two.setDivide(5);
    EXPECT_EQ(two.getPosSize(), 6);
}

TEST(Primitives, BlockLayoutAndSetters)
{
    zv_Block b(2, 4, 6);
    // The block is centred on the origin with half sizes 1, 2 and 3; vertex 0 is the (+, +, +)
    // corner and vertex 7 the (-, -, -) one, and face 0 has normal +z, face 1 -z.
    ZV_EXPECT_VEC_NEAR(b.getPosVec(0), 1, 2, 3, kTol);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(5), -1, 2, -3, kTol);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(7), -1, -2, -3, kTol);
    EXPECT_EQ(b.getFaceData(0), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(b.getFaceData(5), (std::vector<int>{2, 3, 7, 6}));
    b.updateFaceNormals();
    ZV_EXPECT_VEC_NEAR(b.getFaceNormal(0, 0), 0, 0, 1, kTol);
    ZV_EXPECT_VEC_NEAR(b.getFaceNormal(1, 0), 0, 0, -1, kTol);

    // setSize(length, axis) sets the full length along one axis, axis 1 being y, so the y halves
    // become 5 and the other axes stay.
    b.setSize(10, 1);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(0), 1, 5, 3, kTol);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(7), -1, -5, -3, kTol);
    b.setSize(99, 3); // no such axis
    ZV_EXPECT_VEC_NEAR(b.getPosVec(0), 1, 5, 3, kTol);
    // Three lengths set all axes at once: half sizes 2, 3 and 4.
    b.setSize(4, 6, 8);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(6), 2, -3, -4, kTol);
    // One factor scales all axes: (2, 3, 4) becomes (1, 1.5, 2).
    b.setScale(0.5);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(0), 1, 1.5, 2, kTol);
    // setScale(factor, axis) scales only x here: vertex 1 goes from x = -1 to -3.
    b.setScale(3, 0);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(1), -3, 1.5, 2, kTol);
    // Three factors scale each axis: (3, 1.5, 2) becomes (3, 3, 6).
    b.setScale(1, 2, 3);
    ZV_EXPECT_VEC_NEAR(b.getPosVec(0), 3, 3, 6, kTol);
    expectOutwardNormals(b, zv_Vector(0, 0, 0));

    // A set that is not an 8-vertex, 6-face mesh is left alone.
    zv_Cone notABlock(6, 1.0, 1.0);
    // The division 6 cone has 6 + 2 = 8 vertices, as a block does, but 12 faces, so only the face
    // count tells it apart.
    ASSERT_EQ(notABlock.getPosSize(), 8);
    notABlock.setBlockSize(5, 5, 5);
    notABlock.setBlockScale(2, 0);
    ZV_EXPECT_VEC_NEAR(notABlock.getPosVec(0), 0, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(notABlock.getPosVec(2), 1, 0, 0, kTol);
}

TEST(Primitives, ConeLayoutAndSetters)
{
    zv_Cone c(8, 1.0, 2.0);
    // Vertex 0 is the ring centre at the origin, vertex 1 the apex at z = -height, and the ring
    // starts at vertex 2 on +x; with 8 divisions vertex 3 is 45 degrees on, at (sqrt 0.5, sqrt
    // 0.5).
    ZV_EXPECT_VEC_NEAR(c.getPosVec(0), 0, 0, 0, kTol);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(1), 0, 0, -2, kTol);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(2), 1, 0, 0, kTol);
    const double s = std::sqrt(0.5);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(3), s, s, 0, kTol);

    // The new radius moves ring vertices only; vertex 4, at 90 degrees, ends at (0, 3, 0).
    c.setRadius(3.0);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(4), 0, 3, 0, kTol);
    c.setHeight(5.0);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(1), 0, 0, -5, kTol);
    expectOutwardNormals(c, zv_Vector(0, 0, -1));

    // The rebuild keeps radius 3 and height 5: 4 + 2 vertices, 2 * 4 faces, and vertex 3, ring
    // vertex 1, at 90 degrees.
    c.setDivide(4);
    EXPECT_EQ(c.getPosSize(), 6);
    EXPECT_EQ(c.getFaceSize(), 8);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(1), 0, 0, -5, kTol);
    ZV_EXPECT_VEC_NEAR(c.getPosVec(3), 0, 3, 0, kTol);
}

TEST(Primitives, DiscSetters)
{
    zv_IndexFaceSet d;
    // Division 1 gives a centre and a ring of four, 5 vertices, with vertex 1 on +x and vertex 2
    // on +y.
    d.makeCircle(1, 2.0);
    ASSERT_EQ(d.getPosSize(), 5);
    ZV_EXPECT_VEC_NEAR(d.getPosVec(2), 0, 2, 0, kTol);
    // setCircleRadius takes an absolute radius and setCircleScale multiplies the current one: 3 *
    // 2 = 6, so vertex 4 lands at (0, -6, 0).
    d.setCircleRadius(3.0);
    ZV_EXPECT_VEC_NEAR(d.getPosVec(3), -3, 0, 0, kTol);
    d.setCircleScale(2.0);
    ZV_EXPECT_VEC_NEAR(d.getPosVec(4), 0, -6, 0, kTol);
    // The rebuild keeps radius 6: 4 * 2 + 1 vertices and 8 faces, vertex 2 now 45 degrees from +x.
    d.setCircleDivide(2);
    EXPECT_EQ(d.getPosSize(), 9);
    EXPECT_EQ(d.getFaceSize(), 8);
    ZV_EXPECT_VEC_NEAR(d.getPosVec(2), 6 * std::cos(kPi / 4), 6 * std::sin(kPi / 4), 0, kTol);
}

// The radius setters scale by the new radius over the current one: at radius 0 they
// refuse with a report instead of dividing by zero.
TEST(Primitives, RadiusSettersRefuseRadiusZero)
{
    // At radius 0 all 26 vertices sit at the origin; the refused setRadius leaves them there and
    // records no moved vertex.
    zv_Sphere sphere(2, 0.0);
    ASSERT_EQ(sphere.getPosSize(), 26);
    std::string out = zv_test::captureReports([&] { sphere.setRadius(1.0); });
    EXPECT_EQ(out, "zv_IndexFaceSet::setSphereRadius -- ErrorCode 1\nRadius Value Error.\n");
    for (int v = 0; v < sphere.getPosSize(); v++)
        ZV_EXPECT_VEC_NEAR(sphere.getPosVec(v), 0, 0, 0, kTol);
    EXPECT_TRUE(sphere.getMovedVertices().empty());

    zv_IndexFaceSet disc;
    disc.makeCircle(2, 0.0);
    out = zv_test::captureReports([&] { disc.setCircleRadius(2.0); });
    EXPECT_EQ(out, "zv_IndexFaceSet::setCircleRadius -- ErrorCode 1\nRadius Value Error.\n");
    for (int v = 0; v < disc.getPosSize(); v++)
        ZV_EXPECT_VEC_NEAR(disc.getPosVec(v), 0, 0, 0, kTol);

    // A rebuild with a real radius makes the setters usable again.
    sphere.makeSphere(2, 1.0);
    out = zv_test::captureReports([&] { sphere.setRadius(3.0); });
    EXPECT_EQ(out, "");
    ZV_EXPECT_VEC_NEAR(sphere.getPosVec(0), 0, 3, 0, kTol);
}

} // namespace
