// The VRML, STL, DXF and Metasequoia writers over index face sets: exact texts, failures,
// round trips through our own readers and counts from outside tools (assimp, admesh).

#include "zv_dxf_writer.h"
#include "zv_ifs_writer_source.h"
#include "zv_index_face_set.h"
#include "zv_mqo_writer.h"
#include "zv_stl_writer.h"
#include "zv_test_support.h"
#include "zv_vrml_writer.h"
#include "zv_writer_source.h"
#include "zv_written_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zv_test::readAll;

// Every test here names its output through this helper with the one prefix "zv_writers_"; several
// tests rewrite the same path more than once and read it back after each write.
std::string tempPath(const std::string& name)
{
    return zv_test::writtenFilePath("zv_writers_", name);
}

// Builds a set from 0-based faces of equal corner counts.
void build(zv_IndexFaceSet& set, const std::vector<zv_Vector>& pos,
           const std::vector<std::vector<int>>& faces)
{
    // The set is fed 1-based indices, so each index of a copy is raised by one; face {0, 1, 2}
    // goes in as {1, 2, 3}, while the writers' texts below show them 0-based again.
    std::vector<std::vector<int>> oneBased = faces;
    for (auto& f : oneBased)
        for (int& i : f)
            i++;
    // No material IDs are passed. ASSERT_TRUE inside a void helper returns only from build, so a
    // failed build does not stop the calling test.
    ASSERT_TRUE(set.buildFromFaceData(&pos, &oneBased, nullptr, 1));
}

void unitTriangle(zv_IndexFaceSet& set)
{
    // The corners run counter-clockwise seen from +z, which is why the STL text below expects the
    // normal (0, 0, 1).
    build(set, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
}

// A closed tetrahedron with outward faces.
void tetrahedron(zv_IndexFaceSet& set)
{
    // First face {0, 2, 1}: (0,1,0) x (1,0,0) = (0,0,-1), pointing away from the fourth vertex
    // (0,0,1); the enclosed volume is 1/6, the 0.166667 admesh must report.
    build(set, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
}

// A unit cube of six quadrangles.
void cube(zv_IndexFaceSet& set)
{
    // Bottom face {0, 3, 2, 1}: (p3 - p0) x (p2 - p3) = (0,1,0) x (1,0,0) = (0,0,-1), outward; the
    // MQO test expects this face reversed as V(1 2 3 0).
    build(set, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

// Opening text shared by every VRML file; the closing "\t]\n}\n" ends the children list and the
// Transform, and only the animated form adds ROUTE lines after it.
const char* const kVRMLHead = "#VRML V2.0 utf8\n\n"
                              "Transform {\n"
                              "\tchildren [\n"
                              "\t\tDirectionalLight {\n"
                              "\t\t\tambientIntensity 1.0\n"
                              "\t\t\tdirection -1.0 -1.0 1.0\n"
                              "\t\t}\n\n"
                              "\t\tNavigationInfo {\n"
                              "\t\t\tspeed 5.0\n"
                              "\t\t\ttype \"EXAMINE\"\n"
                              "\t\t}\n\n";

// The unitTriangle shape without appearance: coordinates with six decimals, indices 0-based and
// each face in coordIndex ended by -1.
const char* const kVRMLTriangleShape = "\t\tShape {\n"
                                       "\t\t\tgeometry IndexedFaceSet {\n"
                                       "\t\t\t\tcoord DEF C Coordinate {\n"
                                       "\t\t\t\t\tpoint [\n"
                                       "\t\t\t\t\t\t0.000000 0.000000 0.000000,\n"
                                       "\t\t\t\t\t\t1.000000 0.000000 0.000000,\n"
                                       "\t\t\t\t\t\t0.000000 1.000000 0.000000\n"
                                       "\t\t\t\t\t]\n"
                                       "\t\t\t\t}\n"
                                       "\t\t\t\tcoordIndex [\n"
                                       "\t\t\t\t\t\t0, 1, 2, -1\n"
                                       "\t\t\t\t]\n"
                                       "\t\t\t\tcolorPerVertex TRUE\n"
                                       "\t\t\t\tconvex TRUE\n"
                                       "\t\t\t}\n"
                                       "\t\t}\n";

TEST(VRMLWriter, TriangleWithoutMaterialIsExact)
{
    zv_IndexFaceSet set;
    unitTriangle(set);
    const std::string path = tempPath("tri.wrl");
    // The split flag does nothing for a set.
    for (bool split : {false, true}) {
        // The same path is rewritten on each pass, and the whole text must match both times.
        ASSERT_TRUE(set.writeVRMLFile(path, nullptr, split));
        EXPECT_EQ(readAll(path), std::string(kVRMLHead) + kVRMLTriangleShape + "\t]\n}\n");
    }
}

TEST(VRMLWriter, MaterialLines)
{
    zv_IndexFaceSet set;
    unitTriangle(set);
    // Only one substring is checked: the five material lines between the Shape opening and the
    // geometry. The ambient triple must come out as the single ambientIntensity 0.6 and shininess
    // 64 as 0.5.
    zv_Material m;
    m.setAmbient(0.3f, 0.6f, 0.9f);
    m.setDiffuse(0.25f, 0.5f, 1.0f);
    m.setSpecular(0.0f, 0.125f, 0.75f);
    m.setEmission(0.5f, 0.0f, 0.0f);
    m.setShininess(64.0f);
    const std::string path = tempPath("mat.wrl");
    ASSERT_TRUE(set.writeVRMLFile(path, &m, false));
    const std::string text = readAll(path);
    const std::string appearance = "\t\tShape {\n"
                                   "\t\t\tappearance Appearance {\n"
                                   "\t\t\t\tmaterial Material {\n"
                                   "\t\t\t\t\tambientIntensity\t0.600000\n"
                                   "\t\t\t\t\tdiffuseColor\t0.250000 0.500000 1.000000\n"
                                   "\t\t\t\t\tspecularColor\t0.000000 0.125000 0.750000\n"
                                   "\t\t\t\t\temissiveColor\t0.500000 0.000000 0.000000\n"
                                   "\t\t\t\t\tshininess\t0.500000\n"
                                   "\t\t\t\t}\n\t\t\t}\n"
                                   "\t\t\tgeometry IndexedFaceSet {\n";
    EXPECT_NE(text.find(appearance), std::string::npos) << text;
}

TEST(VRMLWriter, AnimatedForm)
{
    zv_IndexFaceSet set;
    unitTriangle(set);
    // Two key times and one position per vertex per key, key-major: key k gives vertex v the
    // position (v, k, 0.5), six vectors in all, printed in the same order in keyValue.
    const std::vector<double> times = {0.0, 1.0};
    std::vector<zv_Vector> keys;
    for (int k = 0; k < 2; k++)
        for (int v = 0; v < 3; v++)
            keys.push_back(zv_Vector(v, k, 0.5));
    const std::string path = tempPath("anim.wrl");
    ASSERT_TRUE(set.writeVRMLFile(path, &times, &keys, nullptr, false));
    const std::string interpolator = "\t\tDEF CI CoordinateInterpolator {\n"
                                     "\t\t\tkey [\n"
                                     "\t\t\t\t0.000000,\n"
                                     "\t\t\t\t1.000000\n"
                                     "\t\t\t]\n"
                                     "\t\t\tkeyValue [\n"
                                     "\t\t\t\t0.000000 0.000000 0.500000,\n"
                                     "\t\t\t\t1.000000 0.000000 0.500000,\n"
                                     "\t\t\t\t2.000000 0.000000 0.500000,\n"
                                     "\t\t\t\t0.000000 1.000000 0.500000,\n"
                                     "\t\t\t\t1.000000 1.000000 0.500000,\n"
                                     "\t\t\t\t2.000000 1.000000 0.500000\n"
                                     "\t\t\t]\n"
                                     "\t\t}\n";
    const std::string sensor = "\t\tDEF TS TimeSensor {\n"
                               "\t\t\tcycleInterval 5.0\n"
                               "\t\t\tloop TRUE\n"
                               "\t\t}\n";
    const std::string routes = "ROUTE CI.value_changed TO C.point\n"
                               "ROUTE TS.fraction_changed TO CI.set_fraction\n";
    // Order in the file: head, interpolator, the shape, the time sensor, the closing brackets,
    // then the two routes outside the Transform.
    EXPECT_EQ(readAll(path),
              std::string(kVRMLHead) + interpolator + kVRMLTriangleShape + sensor + "\t]\n}\n" + routes);

    // Without either list there is no interpolator, so no ROUTE may name it; the time
    // sensor stays.
    for (int missing = 0; missing < 2; missing++) {
        // missing 0 drops the times and missing 1 drops the keys; either way the expected text has
        // no interpolator and no ROUTE.
        ASSERT_TRUE(set.writeVRMLFile(path, missing == 0 ? nullptr : &times, missing == 1 ? nullptr : &keys,
                                      nullptr, false));
        EXPECT_EQ(readAll(path), std::string(kVRMLHead) + kVRMLTriangleShape + sensor + "\t]\n}\n")
            << missing;
    }
}

TEST(STLWriter, TriangleAndQuadrangleTexts)
{
    zv_IndexFaceSet set;
    unitTriangle(set);
    const std::string path = tempPath("tri.stl");
    // The triangle gives one facet whose vertex lines follow the face's corner order, all numbers
    // in %e form.
    ASSERT_TRUE(set.writeSTLFile(path));
    EXPECT_EQ(readAll(path), "solid design\n"
                             // (1, 0, 0) x (-1, 1, 0): the y term is 0 * -1 - 1 * 0.
                             " facet normal 0.000000e+00 -0.000000e+00 1.000000e+00\n"
                             "  outer loop\n"
                             "   vertex 0.000000e+00 0.000000e+00 0.000000e+00\n"
                             "   vertex 1.000000e+00 0.000000e+00 0.000000e+00\n"
                             "   vertex 0.000000e+00 1.000000e+00 0.000000e+00\n"
                             "  endloop\n"
                             " endfacet\n"
                             "endsolid design\n");

    // A quadrangle is one facet of four vertex lines; the normal comes from its first
    // three corners ((p1 - p0) x (p2 - p1), normalised).
    zv_IndexFaceSet quad;
    // Here (p1 - p0) = (0,2,0) and (p2 - p1) = (0,0,2), whose cross product (4,0,0) normalises to
    // (1,0,0); the y term 0*0 - 0*2 is a plain zero, unlike the triangle's -0.
    build(quad, {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(quad.writeSTLFile(path));
    EXPECT_EQ(readAll(path), "solid design\n"
                             " facet normal 1.000000e+00 0.000000e+00 0.000000e+00\n"
                             "  outer loop\n"
                             "   vertex 0.000000e+00 0.000000e+00 0.000000e+00\n"
                             "   vertex 0.000000e+00 2.000000e+00 0.000000e+00\n"
                             "   vertex 0.000000e+00 2.000000e+00 2.000000e+00\n"
                             "   vertex 0.000000e+00 0.000000e+00 2.000000e+00\n"
                             "  endloop\n"
                             " endfacet\n"
                             "endsolid design\n");

    zv_IndexFaceSet empty;
    // A set with no faces still succeeds and writes just the solid and endsolid lines.
    ASSERT_TRUE(empty.writeSTLFile(path));
    EXPECT_EQ(readAll(path), "solid design\nendsolid design\n");
}

// Corner k's x, y and z take group codes 10+k, 20+k and 30+k: " 1%d" with k = 2 prints " 12".
// Values use %f, six decimals, as the writer is expected to print them.
std::string dxfCorner(int k, double x, double y, double z)
{
    char buf[160];
    snprintf(buf, sizeof(buf), " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", k, x, k, y, k, z);
    return buf;
}

// Every file opens an ENTITIES section with a 999 comment line and closes it before EOF; every
// face is a 3DFACE on layer "layer1".
const char* const kDXFHeader = " 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Quorvane ToolKit\n";
const char* const kDXFTrailer = " 0\nENDSEC\n 0\nEOF\n";
const char* const kDXFFace = " 0\n3DFACE\n 8\nlayer1\n";

TEST(DXFWriter, TriangleQuadrangleAndEmptyTexts)
{
    zv_IndexFaceSet set;
    unitTriangle(set);
    const std::string path = tempPath("tri.dxf");
    const std::string corners = dxfCorner(0, 0, 0, 0) + dxfCorner(1, 1, 0, 0) + dxfCorner(2, 0, 1, 0);
    // With true a triangle keeps three corners; with false a fourth corner (code 13, 23, 33)
    // repeats the third, (0, 1, 0).
    ASSERT_TRUE(set.writeDXFFile(path, true));
    EXPECT_EQ(readAll(path), std::string(kDXFHeader) + kDXFFace + corners + kDXFTrailer);
    ASSERT_TRUE(set.writeDXFFile(path, false));
    EXPECT_EQ(readAll(path),
              std::string(kDXFHeader) + kDXFFace + corners + dxfCorner(3, 0, 1, 0) + kDXFTrailer);

    zv_IndexFaceSet quad;
    build(quad, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}}, {{0, 1, 2, 3}});
    const std::string quadText = std::string(kDXFHeader) + kDXFFace + dxfCorner(0, 0, 0, 0) +
                                 dxfCorner(1, 1, 0, 0) + dxfCorner(2, 1, 1, 0.5) + dxfCorner(3, 0, 1, 0) +
                                 kDXFTrailer;
    // A quadrangle fills all four corners itself, so both flag values must give the same text.
    for (bool flag : {false, true}) {
        ASSERT_TRUE(quad.writeDXFFile(path, flag));
        EXPECT_EQ(readAll(path), quadText) << flag;
    }

    zv_IndexFaceSet empty;
    ASSERT_TRUE(empty.writeDXFFile(path, false));
    // No faces leaves just the header and trailer.
    EXPECT_EQ(readAll(path), std::string(kDXFHeader) + kDXFTrailer);
}

// Every face, the tenth as the first, uses the group codes 10 to 32.
TEST(DXFWriter, EveryFaceCountsCornersFromZero)
{
    zv_IndexFaceSet set;
    std::vector<zv_Vector> pos;
    std::vector<std::vector<int>> faces;
    // Triangle i lies at x = i over positions 3i to 3i+2, so the expected corners can be written
    // straight from i.
    for (int i = 0; i < 12; i++) {
        pos.push_back(zv_Vector(i, 0, 0));
        pos.push_back(zv_Vector(i, 1, 0));
        pos.push_back(zv_Vector(i, 0, 1));
        faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    build(set, pos, faces);
    const std::string path = tempPath("twelve.dxf");
    ASSERT_TRUE(set.writeDXFFile(path, true));
    const std::string text = readAll(path);
    // The same codes 10 to 32 repeat for each of the twelve faces, so corner numbers must restart
    // per face; a running count would print three-digit codes such as " 130" from the fifth face
    // on.
    std::string expected = kDXFHeader;
    for (int i = 0; i < 12; i++)
        expected +=
            std::string(kDXFFace) + dxfCorner(0, i, 0, 0) + dxfCorner(1, i, 1, 0) + dxfCorner(2, i, 0, 1);
    EXPECT_EQ(text, expected + kDXFTrailer);
}

TEST(MQOWriter, TriangleAndQuadrangleAreReversed)
{
    zv_IndexFaceSet set;
    // The odd coordinates check the four-decimal rounding: 1.23456 becomes 1.2346 and -2.71828
    // becomes -2.7183.
    build(set, {{0, 0, 0}, {1.23456, 0, 0}, {0, -2.71828, 0}}, {{0, 1, 2}});
    const std::string path = tempPath("tri.mqo");
    ASSERT_TRUE(set.writeMQOFile(path));
    // Indices are 0-based and reversed ({0, 1, 2} as V(2 1 0)), and M(-1) stands for a face with
    // no material ID.
    EXPECT_EQ(readAll(path), "Metasequoia Document\n"
                             "Format Text Ver 1.0\n\n"
                             "Object \"obj1\" {\n"
                             "\tvertex 3 {\n"
                             "\t\t0.0000 0.0000 0.0000\n"
                             "\t\t1.2346 0.0000 0.0000\n"
                             "\t\t0.0000 -2.7183 0.0000\n"
                             "\t}\n"
                             "\tface 1 {\n"
                             "\t\t3 V(2 1 0) M(-1)\n"
                             "\t}\n"
                             "}\n"
                             "Eof\n");

    zv_IndexFaceSet quads;
    cube(quads);
    ASSERT_TRUE(quads.writeMQOFile(path));
    const std::string text = readAll(path);
    // The cube's first two faces {0, 3, 2, 1} and {4, 5, 6, 7} must appear reversed, as V(1 2 3 0)
    // and V(7 6 5 4), right after "face 6".
    EXPECT_NE(text.find("\tface 6 {\n\t\t4 V(1 2 3 0) M(-1)\n\t\t4 V(7 6 5 4) M(-1)\n"), std::string::npos)
        << text;
}

// A writer without a shape fails and leaves whatever file was there untouched.
TEST(MQOWriter, NoShapeKeepsAnExistingFile)
{
    const std::string path = tempPath("keep.mqo");
    ASSERT_TRUE(zv_test::writeFile(path, "precious"));
    // A default-built writer and one given a null set must both fail before opening the file,
    // since "precious" has to survive.
    EXPECT_FALSE(zv_MQOWriter().writeMQOFile(path));
    zv_IndexFaceSet* none = nullptr;
    zv_MQOWriter writer(zv_SourceOf(none));
    EXPECT_FALSE(writer.writeMQOFile(path));
    EXPECT_EQ(readAll(path), "precious");

    // Given a set afterwards, the same writer writes.
    zv_IndexFaceSet set;
    unitTriangle(set);
    // setSource on the writer that failed is enough to make the next write succeed on the same
    // path.
    writer.setSource(zv_SourceOf(&set));
    EXPECT_TRUE(writer.writeMQOFile(path));
    EXPECT_NE(readAll(path).find("3 V(2 1 0) M(-1)"), std::string::npos);
}

// A file that cannot be created: every writer answers false.
TEST(Writers, UnwritablePathFails)
{
    zv_IndexFaceSet set;
    unitTriangle(set);
    // The parent folder does not exist, so opening the file fails. The animated call gets one key
    // time and three zero keys, enough for one key of the triangle's three vertices.
    const std::string path = "/nonexistent-dir/zv-out";
    const std::vector<double> times = {0.0};
    const std::vector<zv_Vector> keys(3);
    EXPECT_FALSE(set.writeVRMLFile(path, nullptr, false));
    EXPECT_FALSE(set.writeVRMLFile(path, &times, &keys, nullptr, false));
    EXPECT_FALSE(set.writeSTLFile(path));
    EXPECT_FALSE(set.writeDXFFile(path, true));
    EXPECT_FALSE(set.writeMQOFile(path));
}

// Positions and faces of a set, faces as 0-based lists.
struct Mesh
{
    std::vector<zv_Vector> positions;
    std::vector<std::vector<int>> faces;
};

// Copies by index through the set's getters; the result has no link back to the set.
Mesh meshOf(const zv_IndexFaceSet& set)
{
    Mesh m;
    for (int i = 0; i < set.getPosSize(); i++)
        m.positions.push_back(set.getPosVec(i));
    for (int f = 0; f < set.getFaceSize(); f++)
        m.faces.push_back(set.getFaceData(f));
    return m;
}

// The corners of every face as positions, rotated so each face starts at its smallest
// corner, sorted: compares geometry whatever the vertex numbering.
std::vector<std::vector<std::vector<long>>> faceGeometry(const Mesh& m, double scale)
{
    // Each corner is rounded to long after scaling, so a scale of 1e5 treats positions within
    // about 1e-5 as equal and hides the writers' decimal rounding.
    std::vector<std::vector<std::vector<long>>> out;
    for (const auto& f : m.faces) {
        std::vector<std::vector<long>> corners;
        for (int i : f) {
            const zv_Vector& p = m.positions[i];
            corners.push_back({std::lround(p.x * scale), std::lround(p.y * scale), std::lround(p.z * scale)});
        }
        // Rotating to the first smallest corner keeps the cyclic order, so a reversed face still
        // differs: (1,0,0), (0,0,0), (0,1,0) becomes (0,0,0), (0,1,0), (1,0,0).
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
        out.push_back(corners);
    }
    // Sorting the faces makes the comparison ignore face order and vertex numbering.
    std::sort(out.begin(), out.end());
    return out;
}

// The Metasequoia reader reads back the written file: same positions, and every face with
// its corners in the set's own order (the writer reverses them, the reader turns them back).
TEST(MQOWriter, RoundTripThroughTheReader)
{
    zv_IndexFaceSet source;
    // The coordinates are exact in four decimals, matching the four the writer prints, so rounding
    // at 1e4 compares them without loss.
    build(source, {{0.5, 0, 0}, {1, 0.25, 0}, {0, 1, -0.125}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}});
    const std::string path = tempPath("round.mqo");
    ASSERT_TRUE(source.writeMQOFile(path));
    zv_IndexFaceSet back;
    // "obj1" is the object name the writer puts in its Object line.
    ASSERT_TRUE(back.readMQOFile(path, "obj1", true, false, false));
    EXPECT_EQ(faceGeometry(meshOf(back), 1e4), faceGeometry(meshOf(source), 1e4));
}

// Written files read back through our own readers give the same faces at the same places
// (corner order kept, numbering free), within the precision of the written numbers.
TEST(Writers, RoundTripsThroughOurReaders)
{
    struct Case
    {
        const char* name;
        std::function<bool(zv_IndexFaceSet&, const std::string&)> write, read;
        // Each case pairs a writer call with the reader of the same format.
        double scale; // 1 / the precision of the written numbers
    } cases[] = {
        {"VRML", [](zv_IndexFaceSet& s, const std::string& p) { return s.writeVRMLFile(p, nullptr, false); },
         [](zv_IndexFaceSet& s, const std::string& p) { return s.readVRMLFile(p, false, true); }, 1e5},
        {"STL", [](zv_IndexFaceSet& s, const std::string& p) { return s.writeSTLFile(p); },
         [](zv_IndexFaceSet& s, const std::string& p) { return s.readSTLFile(p, true, 0.0); }, 1e5},
        {"DXF with repeated corners",
         [](zv_IndexFaceSet& s, const std::string& p) { return s.writeDXFFile(p, false); },
         [](zv_IndexFaceSet& s, const std::string& p) { return s.readDXFFile(p, true); }, 1e5},
        {"DXF", [](zv_IndexFaceSet& s, const std::string& p) { return s.writeDXFFile(p, true); },
         [](zv_IndexFaceSet& s, const std::string& p) { return s.readDXFFile(p, true); }, 1e5},
        {"Metasequoia", [](zv_IndexFaceSet& s, const std::string& p) { return s.writeMQOFile(p); },
         [](zv_IndexFaceSet& s, const std::string& p) {
             return s.readMQOFile(p, "obj1", true, false, false);
         },
         1e3},
    };
    for (const Case& c : cases) {
        for (int shape = 0; shape < 2; shape++) {
            zv_IndexFaceSet source;
            if (shape == 0)
                tetrahedron(source);
            else
                cube(source);
            for (int i = 0; i < source.getPosSize(); i++)
                source.setPosVec(i, source.getPosVec(i) * 1.75 + zv_Vector(-0.5, 2.25, 0.125), 0);
            // One path serves every case; each write replaces the previous file before its read.
            const std::string path = tempPath("round");
            ASSERT_TRUE(c.write(source, path)) << c.name;
            zv_IndexFaceSet back;
            ASSERT_TRUE(c.read(back, path)) << c.name << " " << shape;
            // The cube came back as triangles, so per-face geometry cannot match the quadrangles;
            // only Metasequoia may take this path.
            if (shape == 1 && back.getCornerCount() == 3) {
                // A reader that splits quadrangles (Metasequoia): twelve triangles over the
                // cube's own vertices.
                EXPECT_STREQ(c.name, "Metasequoia");
                // Six quadrangles split in two give twelve triangles.
                EXPECT_EQ(back.getFaceSize(), 12) << c.name;
                // Flattening, sorting and removing duplicates turns both sides into the set of
                // distinct corner positions, which must be the cube's eight.
                std::vector<std::vector<long>> want, got;
                for (const auto& f : faceGeometry(meshOf(source), c.scale))
                    want.insert(want.end(), f.begin(), f.end());
                for (const auto& f : faceGeometry(meshOf(back), c.scale))
                    got.insert(got.end(), f.begin(), f.end());
                std::sort(want.begin(), want.end());
                want.erase(std::unique(want.begin(), want.end()), want.end());
                std::sort(got.begin(), got.end());
                got.erase(std::unique(got.begin(), got.end()), got.end());
                EXPECT_EQ(got, want);
                continue;
            }
            // For every other case, faces must match one to one, corner order included.
            EXPECT_EQ(faceGeometry(meshOf(back), c.scale), faceGeometry(meshOf(source), c.scale))
                << c.name << " " << shape;
        }
    }
}

// --- outside tools ---

bool haveTool(const char* name)
{
    // "command -v" exits with 0 only when the name resolves; its output is discarded, and system's
    // result is compared with 0 as a whole.
    return system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string runTool(const std::string& command)
{
    std::string out;
    // stderr is merged into the captured text. A failed popen gives an empty string, and the
    // tool's exit status is ignored, so tests judge only the text.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The first integer after the pattern in text; -1 when absent.
long numberAfter(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    // The pattern is itself a regex, so callers write "\\s*" where the tool pads with spaces; only
    // the first match counts, and a leading minus sign is kept.
    if (!std::regex_search(text, m, std::regex(pattern + R"(\s*(-?\d+))")))
        return -1;
    return std::stol(m[1]);
}

// GTEST_SKIP returns from the test body, so later checks never run without the tool; the do-while
// makes the macro one statement.
#define ZV_REQUIRE_TOOL(name)                                                                                \
    do {                                                                                                     \
        if (!haveTool(name))                                                                                 \
            GTEST_SKIP() << name << " is not installed (scripts/setup.sh installs it)";                      \
    } while (0)

TEST(OutsideTools, AssimpAndAdmeshCountTheSTLFacets)
{
    ZV_REQUIRE_TOOL("assimp");
    ZV_REQUIRE_TOOL("admesh");
    zv_IndexFaceSet set;
    tetrahedron(set);
    const std::string path = tempPath("tetra.stl");
    ASSERT_TRUE(set.writeSTLFile(path));
    // The path is single-quoted for the shell that popen starts.
    const std::string info = runTool("assimp info '" + path + "'");
    EXPECT_EQ(numberAfter(info, "Faces:"), 4) << info;
    // The bounding box's upper corner is the componentwise maximum of (1,0,0), (0,1,0) and
    // (0,0,1).
    EXPECT_NE(info.find("Maximum point      (1.000000 1.000000 1.000000)"), std::string::npos) << info;
    const std::string report = runTool("admesh '" + path + "'");
    EXPECT_EQ(numberAfter(report, "Number of facets\\s*:"), 4) << report;
    // Outward normals and a closed surface: admesh finds nothing to mend.
    EXPECT_EQ(numberAfter(report, "Normals fixed\\s*:"), 0) << report;
    EXPECT_EQ(numberAfter(report, "Facets reversed\\s*:"), 0) << report;
    EXPECT_NE(report.find("Volume   :  0.166667"), std::string::npos) << report;
}

TEST(OutsideTools, AssimpCountsTheDXFFaces)
{
    ZV_REQUIRE_TOOL("assimp");
    // assimp splits every quadrangle into two triangles and turns DXF's z-up axes to y-up.
    zv_IndexFaceSet set;
    cube(set);
    const std::string path = tempPath("cube.dxf");
    // Both flag values are tried: quadrangles have four corners either way, and the counts must
    // stay 12 faces and 8 vertices.
    for (bool flag : {false, true}) {
        ASSERT_TRUE(set.writeDXFFile(path, flag));
        const std::string info = runTool("assimp info '" + path + "'");
        EXPECT_EQ(numberAfter(info, "Faces:"), 12) << info;
        EXPECT_EQ(numberAfter(info, "Vertices:"), 8) << info;
    }
    // A triangle written with its third corner repeated is still one triangle.
    zv_IndexFaceSet tetra;
    tetrahedron(tetra);
    // With false every triangle carries a repeated fourth corner, which must still count as one
    // triangle: four faces over four vertices.
    for (bool flag : {false, true}) {
        ASSERT_TRUE(tetra.writeDXFFile(path, flag));
        const std::string info = runTool("assimp info '" + path + "'");
        EXPECT_EQ(numberAfter(info, "Faces:"), 4) << info;
        EXPECT_EQ(numberAfter(info, "Vertices:"), 4) << info;
    }
}

} // namespace
