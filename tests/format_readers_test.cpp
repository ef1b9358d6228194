// The model readers on small files written for each rule, and the vertex-merging point set.

#include "format_test_support.h"
#include "zv_dxf_parser.h"
#include "zv_hrc_parser.h"
#include "zv_index_face_set.h"
#include "zv_rds_parser.h"
#include "zv_reader_support.h"
#include "zv_smf_parser.h"
#include "zv_sorted_point_set.h"
#include "zv_srf_parser.h"
#include "zv_stl_parser.h"
#include "zv_vrml_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zv_test::RecordingTarget;
using Faces = std::vector<std::vector<int>>;

// Writes text to a file and runs entry(reader, path) on a reader bound to target.
template <class Reader, class Entry>
bool readText(RecordingTarget& target, const std::string& text, Entry entry)
{
    const std::string path = zv_test::tempFile("reader.txt", text);
    Reader reader;
    reader.setMeshData(&target);
    return entry(reader, path);
}

bool readSMF(RecordingTarget& t, const std::string& text)
{
    return readText<zv_SMFParser>(t, text,
                                  [](zv_SMFParser& r, const std::string& p) { return r.readSMFFile(p); });
}

bool readSTL(RecordingTarget& t, const std::string& text, bool merge)
{
    return readText<zv_STLParser>(
        t, text, [merge](zv_STLParser& r, const std::string& p) { return r.readSTLFile(p, merge, 0.5); });
}

bool readHRC(RecordingTarget& t, const std::string& text)
{
    return readText<zv_HRCParser>(t, text,
                                  [](zv_HRCParser& r, const std::string& p) { return r.readHRCFile(p); });
}

bool readRDS(RecordingTarget& t, const std::string& text, bool merge)
{
    return readText<zv_RDSParser>(
        t, text, [merge](zv_RDSParser& r, const std::string& p) { return r.readRDSFile(p, merge); });
}

bool readDXF(RecordingTarget& t, const std::string& text, bool merge)
{
    return readText<zv_DXFParser>(
        t, text, [merge](zv_DXFParser& r, const std::string& p) { return r.readDXFFile(p, merge); });
}

bool readSRF(RecordingTarget& t, const std::string& text)
{
    return readText<zv_SRFParser>(t, text,
                                  [](zv_SRFParser& r, const std::string& p) { return r.readSRFFile(p); });
}

bool readVRML(RecordingTarget& t, const std::string& text, bool palette, bool merge)
{
    return readText<zv_VRMLParser>(
        t, text, [=](zv_VRMLParser& r, const std::string& p) { return r.readVRMLFile(p, palette, merge); });
}

// --- the point set ---

TEST(SortedPointSet, MergesWithinTheToleranceAndNumbersByFirstAppearance)
{
    zv_SortedPointSet set;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Step
    {
        zv_Vector p;
        int id;
    } steps[] = {
        {{1, 2, 3}, 1},
        {{0, 0, 0}, 2},
        {{1 + 1e-13, 2 - 1e-13, 3}, 1},
        {{1e-11, 0, 0}, 3},
        {{-1e-13, 1e-13, -0.0}, 2},
        {{0, 0, 9e-13}, 2},
        {{0, 0, 1.1e-12}, 4},
        {{1e6, -5e7, 3e300}, 5},
        {{1e6, -5e7, 3e300}, 5},
        {{1e6, -5e7 + 1e-8, 3e300}, 6},
        {{nan, 0, 0}, 7},
        {{nan, 0, 0}, 8},
        {{inf, 0, 0}, 9},
        {{inf, 0, 0}, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.p.x << " " << s.p.y << " " << s.p.z);
        EXPECT_EQ(set.findOrAdd(s.p, 0, set.size() - 1), s.id);
    }
    EXPECT_EQ(set.size(), 10);
    ZV_EXPECT_VEC_NEAR(set.getPoint(4), 0, 0, 1.1e-12, 0);
    set.clear();
    EXPECT_EQ(set.size(), 0);
    EXPECT_EQ(set.findOrAdd(zv_Vector(1e-11, 0, 0)), 1);
}

TEST(SortedPointSet, CompareIsTheTolerantVectorOrder)
{
    struct Case
    {
        zv_Vector a, b;
        int want;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0}, {{0, 0, 0}, {5e-13, -5e-13, 5e-13}, 0}, {{0, 9, 9}, {1, 0, 0}, -1},
        {{1, 0, 0}, {0, 9, 9}, 1}, {{1, 1e-13, 5}, {1, 0, 4}, 1},          {{1, 2, 3}, {1, 2, 3 + 2e-12}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zv_SortedPointSet::compare(c.a, c.b), c.want) << c.a.x << " " << c.a.y << " " << c.a.z;
}

// Crowded points, a few tolerances apart, against a plain search: each point gets the earliest
// stored point within the tolerance, else a new ID.
TEST(SortedPointSet, AgreesWithAPlainSearchOnCrowdedPoints)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-6, 6);
    const double bases[] = {0.0, 1.0, -3.25, 8191.9999999};
    zv_SortedPointSet set;
    std::vector<zv_Vector> stored;
    for (int i = 0; i < 3000; i++) {
        const double b = bases[i % 4];
        const zv_Vector p(b + step(random) * 0.7e-12, b + step(random) * 0.45e-12, step(random) * 0.9e-12);
        int want = 0;
        for (size_t k = 0; k < stored.size() && want == 0; k++)
            if (zv_SortedPointSet::compare(p, stored[k]) == 0)
                want = static_cast<int>(k) + 1;
        if (want == 0) {
            stored.push_back(p);
            want = static_cast<int>(stored.size());
        }
        ASSERT_EQ(set.findOrAdd(p), want) << "point " << i;
    }
    EXPECT_GT(stored.size(), 300u);
}

// --- SMF ---

std::string smfWithFaceLine(const std::string& faceLine)
{
    return "#$SMF 1.0\n#$vertices 4\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n" + faceLine;
}

TEST(SMFReader, FaceLines)
{
    struct Case
    {
        const char* line;
        std::vector<int> face; // empty: the read fails
    } cases[] = {
        {"f 1 2 3\n", {3, 2, 1}},
        {"f 4 3 2 1\n", {1, 2, 3, 4}},
        {"f 1/1 2/2 3/3\n", {3, 2, 1}},
        {"  \tf 1 2 3 \r\n", {3, 2, 1}},
        {"f 0 1 2\n", {3, 2, 1}},
        {"face -1 2 3\n", {3, 2, 1}},
        {"f 1 2 3", {3, 2, 1}}, // last line without a line break
        {"f 1 2 3 4, 9 9\n", {4, 3, 2, 1}},
        {"f 1,2,3\n", {}}, // one corner: no face
        {"f 1 2 5\n", {}}, // no vertex 5
        {"f 1 2 99999999999\n", {}},
        {"foo\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingTarget target;
        const bool ok = readSMF(target, smfWithFaceLine(c.line));
        EXPECT_EQ(ok, !c.face.empty());
        if (ok) {
            EXPECT_EQ(target.faces, Faces{c.face});
            EXPECT_EQ(target.events, "CB");
            EXPECT_EQ(target.buildFlag, 1);
            EXPECT_FALSE(target.hadMaterialIDs);
        } else {
            EXPECT_EQ(target.events, "C");
        }
    }
}

TEST(SMFReader, CountsVerticesAndFaces)
{
    RecordingTarget target;
    // More vertex lines than counted are kept, faces beyond the count are not read; the
    // count lines may come anywhere and the last one counts.
    ASSERT_TRUE(readSMF(target, "v 0 0 0\nv 1 0 0\n#$faces 9\nv 1 1 0\nv 0 1 0\nv 5 5 5\n#$vertices 4\n"
                                "#$faces 2\nf 1 2 3\n# f 9 9 9\nf 1 3 4\nf 2 3 4\n"));
    EXPECT_EQ(target.positions.size(), 5u);
    ZV_EXPECT_VEC_NEAR(target.positions[4], 5, 5, 5, 0);
    EXPECT_EQ(target.faces, (Faces{{3, 2, 1}, {4, 3, 1}}));

    const char* refused[] = {
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n",                            // no count lines
        "# #$vertices 3\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n", // count not first word
        "#$vertices 0\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n",   // zero vertices
        "#$vertices 4\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n",   // a vertex short
        "#$vertices 3\n#$faces 2\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n",   // a face short
    };
    for (const char* text : refused) {
        RecordingTarget t;
        EXPECT_FALSE(readSMF(t, text)) << text;
        EXPECT_EQ(t.events, "C");
    }
}

// --- STL ---

// The twelve triangles of the unit cube as an ASCII STL text; keywords in the given case.
std::string stlCube(bool capitals)
{
    const int corners[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    std::string text = capitals ? "SOLID cube\r\n" : "solid cube\n";
    for (const auto& tri : corners) {
        text += capitals ? "  Facet Normal 0 0 0\r\n    OUTER LOOP\r\n" : "facet normal 0 0 0\nouter loop\n";
        for (int k : tri) {
            text += capitals ? "      Vertex " : "vertex ";
            text += std::to_string(k & 1) + " " + std::to_string((k >> 1) & 1) + " " + std::to_string(k >> 2);
            text += capitals ? "\r\n" : "\n";
        }
        text += capitals ? "    EndLoop\r\n  EndFacet\r\n" : "endloop\nendfacet\n";
    }
    return text + "endsolid cube\n";
}

TEST(STLReader, CubeMergedAndUnmerged)
{
    for (bool capitals : {false, true}) {
        RecordingTarget target;
        ASSERT_TRUE(readSTL(target, stlCube(capitals), true));
        EXPECT_EQ(target.positions.size(), 8u);
        ASSERT_EQ(target.faces.size(), 12u);
        EXPECT_EQ(target.faces[0], (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(target.faces[1], (std::vector<int>{1, 3, 4}));
        ZV_EXPECT_VEC_NEAR(target.positions[2], 1, 1, 0, 0);
        EXPECT_EQ(target.buildFlag, 1);
        EXPECT_EQ(target.events, "CB");

        ASSERT_TRUE(readSTL(target, stlCube(capitals), false));
        EXPECT_EQ(target.positions.size(), 36u);
        EXPECT_EQ(target.faces[11], (std::vector<int>{34, 35, 36}));
        EXPECT_EQ(target.buildFlag, 0);
    }

    zv_IndexFaceSet set;
    const std::string path = zv_test::tempFile("cube.stl", stlCube(false));
    ASSERT_TRUE(set.readSTLFile(path, true, 0.0));
    EXPECT_EQ(set.getPosSize(), 8);
    EXPECT_EQ(set.getFaceSize(), 12);
}

// The start of a binary STL whose 80-byte header begins with "solid": one facet.
const std::string kBinarySTL = std::string("solid made by a binary exporter") + std::string(49, ' ') +
                               std::string("\x01\0\0\0", 4) + std::string(50, '\0');

TEST(STLReader, FacetsAndRefusals)
{
    const std::string quad = "solid q\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
                             "endloop\n";
    RecordingTarget target;
    ASSERT_TRUE(readSTL(target, quad, false));
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3, 4}}));

    // A last "endloop" without a line break still closes its loop.
    ASSERT_TRUE(readSTL(target, quad.substr(0, quad.size() - 1), false));
    EXPECT_EQ(target.faces.size(), 1u);

    // A two-corner loop is dropped, the triangle kept.
    ASSERT_TRUE(
        readSTL(target, "solid\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n" + quad.substr(8), true));
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3, 4}}));

    const std::string refused[] = {
        "cube\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nendloop\n", // no "solid"
        "solid\nouter loop\nvertex 0 0 0\nouter loop\nendloop\n",                // loop in a loop
        "solid\nendloop\n",                                                      // endloop outside
        "solid\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n",         // open at the end
        "solid empty\nendsolid empty\n",                                         // no facet
        kBinarySTL,                                                              // binary
    };
    for (const std::string& text : refused) {
        RecordingTarget t;
        EXPECT_FALSE(readSTL(t, text, true)) << text;
        EXPECT_EQ(t.events, "C");
    }
}

// Keywords anywhere in a line and in any case, by the first rule that applies ("outer",
// then "endloop", then "vertex"), and numbers as strtod reads the words after "vertex".
TEST(STLReader, KeywordsAnywhereAndNumbersAsStrtod)
{
    struct Case
    {
        const char* lines; // after "vertex 0 0 0" and "vertex 1 0 0" in a loop
        bool closes;       // the lines close the loop themselves
        bool ok;
        double x, y, z; // the third vertex
    };
    const Case cases[] = {
        {"vertex 1 2 3", false, true, 1, 2, 3},
        {"  VERTEX\t-.5,+2,3e1 more words", false, true, -0.5, 2, 30},
        {"vertex 0x10 1.5abc 2", false, true, 16, 1.5, 2},
        {"vertex 1e-400 7", false, true, 0, 7, 0},
        {"vertexo 4 5 6", false, true, 4, 5, 6},      // "vertex" and one letter, then the numbers
        {"facet vertex 4 5 6", false, true, 4, 5, 6}, // not the first word
        {"vertex 1 2 3\nvertex 4 5 6 EndLoop", true, true, 1, 2, 3},
        {"vertex 1 2 3\nvertex 4 5 6 xendloopx", true, true, 1, 2, 3},
        {"vertex 1 2 3 outer", false, false, 0, 0, 0}, // an "outer" line inside a loop
        {"vertex 1 2 3 OuTeR", false, false, 0, 0, 0},
        {"vertexouter 1 2 3", false, false, 0, 0, 0},
        {"vertex 1 2 3 endloop", true, false, 0, 0, 0}, // two corners: no face is left
        {"vertex 1e999 0 0", false, false, 0, 0, 0},    // beyond the float range
        {"vertex nan 0 0", false, false, 0, 0, 0},
        {"\t \t        \t vertex 7 8 9", false, true, 7, 8, 9}, // a long run of blanks and tabs
        {"                   vertex 1 2 3 and a long tail, then OUTER", false, false, 0, 0, 0},
        {"                   some words, not a keyword, then VeRtEx 4 5 6", false, true, 4, 5, 6},
        // The usual lines of a facet with more words after their keywords.
        {"vertex 1 2 3\n  endloop Outer", false, false, 0, 0, 0},
        {"vertex 1 2 3\n  endloop vertex 9 9 9", true, true, 1, 2, 3},
        {"  endfacet vertex 4 5 6", false, true, 4, 5, 6},
        {"  endfacet outer", false, false, 0, 0, 0},
        {"  facet normal 0 0 1 vertex 4 5 6", false, true, 4, 5, 6},
        {"vertex 1 2 3\n  facet normal 0 0 1 EndLoop", true, true, 1, 2, 3},
        {"  facet normal 0 0 1 OUTER", false, false, 0, 0, 0},
        {"  facet normal 0 0 1\nvertex 4 5 6", false, true, 4, 5, 6},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        const std::string text = std::string("solid t\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n") + c.lines +
                                 (c.closes ? "\n" : "\nendloop\n");
        ASSERT_EQ(readSTL(target, text, false), c.ok) << c.lines;
        if (!c.ok)
            continue;
        ASSERT_EQ(target.faces, (Faces{{1, 2, 3}})) << c.lines;
        ZV_EXPECT_VEC_NEAR(target.positions[2], c.x, c.y, c.z, 0) << c.lines;
    }
}

// --- HRC ---

const char* const kHRCHeader = "HRCH: Softimage 4D Creative Environment v3.00\n\n";

std::string hrcCube(const std::string& polygonsExtra = "")
{
    std::string text =
        std::string(kHRCHeader) + "model\n{\n  name \"cube\"\n  mesh\n  {\n    vertices  8\n    {\n";
    for (int i = 0; i < 8; i++)
        text += "      [" + std::to_string(i) + "] position  " + std::to_string(i & 1) + " " +
                std::to_string((i >> 1) & 1) + " " + std::to_string(i >> 2) + "\n";
    text += "    }\n\n    polygons  6\n    {\n";
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; f++) {
        text += "      [" + std::to_string(f) + "] nodes  4\n      {\n";
        for (int k = 0; k < 4; k++)
            text += "        [" + std::to_string(k) + "] vertex  " + std::to_string(quads[f][k]) +
                    "\n            normal  0 0 1\n            vertexColor 255 255 255 255\n";
        text += "      }\n";
    }
    return text + polygonsExtra + "    }\n  }\n}\n";
}

TEST(HRCReader, Cube)
{
    RecordingTarget target;
    ASSERT_TRUE(readHRC(target, hrcCube()));
    ASSERT_EQ(target.positions.size(), 8u);
    ZV_EXPECT_VEC_NEAR(target.positions[6], 0, 1, 1, 0);
    ASSERT_EQ(target.faces.size(), 6u);
    EXPECT_EQ(target.faces[0], (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(target.faces[5], (std::vector<int>{2, 4, 8, 6}));
    EXPECT_EQ(target.events, "CB");
    EXPECT_EQ(target.buildFlag, 1);

    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readHRCFile(zv_test::tempFile("cube.hrc", hrcCube())));
    EXPECT_EQ(set.getFaceSize(), 6);
}

TEST(HRCReader, Refusals)
{
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string cube = hrcCube();
    const std::string cases[] = {
        " " + cube,                                      // header not at the start
        replace(cube, "vertices  8", "vertices  9"),     // vertex count
        replace(cube, "[0] nodes  4", "[0] nodes  5"),   // corner count
        replace(cube, "polygons  6", "polygons  7"),     // polygon count
        replace(cube, "[1] vertex  2", "[1] vertex  8"), // no vertex 8
        replace(cube, "[1] vertex  2", "[1] vertex  -1"),
        cube.substr(0, cube.find("polygons")),                         // no polygons: no face
        cube.substr(0, cube.find("[2] vertex  3")),                    // ends inside a polygon
        replace(cube, "    }\n\n    polygons", "    }\n    polygons"), // polygons line passed over
    };
    for (const std::string& text : cases) {
        RecordingTarget target;
        EXPECT_FALSE(readHRC(target, text)) << text.substr(0, 400);
        EXPECT_EQ(target.events, "");
    }
}

// --- RDS ---

std::string rdsCube(const std::string& vertexExtra = "", const std::string& polygonLines = "")
{
    std::string text = "3DC 1.0\nObj {\n  Vrts {\n    VerS {\n";
    for (int i = 0; i < 8; i++)
        text += "      Posn " + std::to_string(i & 1) + ", " + std::to_string((i >> 1) & 1) + ", " +
                std::to_string(i >> 2) + "\n";
    text += vertexExtra + "    }\n  }\n  Pgns {\n";
    if (polygonLines.empty()) {
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads)
            text += "    PgSz 4\n    Pgon " + std::to_string(q[0]) + ", " + std::to_string(q[1]) + ", " +
                    std::to_string(q[2]) + ", " + std::to_string(q[3]) + "\n";
    }
    return text + polygonLines + "  }\n}\n";
}

TEST(RDSReader, CubeAndMerging)
{
    RecordingTarget target;
    ASSERT_TRUE(readRDS(target, rdsCube(), false));
    EXPECT_EQ(target.positions.size(), 8u);
    ASSERT_EQ(target.faces.size(), 6u);
    EXPECT_EQ(target.faces[0], (std::vector<int>{1, 3, 4, 2}));
    ZV_EXPECT_VEC_NEAR(target.positions[5], 1, 0, 1, 0);
    EXPECT_EQ(target.events, "CB");
    EXPECT_EQ(target.buildFlag, 0);

    // A ninth Posn repeating vertex 0, used by one polygon.
    const std::string repeat = "      Posn 0, 0, 0\n";
    const std::string tri = "    PgSz 3\n    Pgon 8, 1, 2\n";
    ASSERT_TRUE(readRDS(target, rdsCube(repeat, tri), true));
    EXPECT_EQ(target.positions.size(), 8u);
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3}}));
    EXPECT_EQ(target.buildFlag, 1);
    ASSERT_TRUE(readRDS(target, rdsCube(repeat, tri), false));
    EXPECT_EQ(target.faces, (Faces{{9, 2, 3}}));

    // A "vmda" line between two chunks keeps their points apart.
    const std::string twoChunks = "3DC\nVrts {\n Posn 0 0 0\n Posn 1 0 0\n Posn 0 1 0\n}\nvmda\nVrts {\n"
                                  " Posn 0 0 0\n Posn 1 0 0\n Posn 0 0 0\n}\nPgns {\n PgSz 3\n Pgon 0,1,2\n"
                                  " Pgon 3, 4, 1\n Pgon 5,4,2\n}\n";
    ASSERT_TRUE(readRDS(target, twoChunks, true));
    EXPECT_EQ(target.positions.size(), 5u);
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3}, {4, 5, 2}, {4, 5, 3}}));
}

TEST(RDSReader, Refusals)
{
    const std::string cases[] = {
        "3dc\n" + rdsCube().substr(8),                 // header
        rdsCube("", "    Pgon 0, 1, 2\n"),             // no PgSz yet
        rdsCube("", "    PgSz 3\n    Pgon 0, 1, 8\n"), // 8 Posn lines: 8 is outside
        rdsCube("", "    PgSz 3\n    Pgon 0, -1, 2\n"),
        rdsCube("", "    PgSz 4\n    Pgon 0, 1, 2\n"), // size differs
        rdsCube("", "    PgSz 2\n    Pgon 0, 1\n"),    // two corners: no face
    };
    for (const std::string& text : cases) {
        RecordingTarget target;
        EXPECT_FALSE(readRDS(target, text, true)) << text;
        EXPECT_EQ(target.events, "");
    }
}

// --- DXF ---

// A 3DFACE entity with the given group codes and values.
std::string dxfFace(const std::vector<std::pair<int, double>>& codes)
{
    std::string text = "  0\n3DFACE\n  8\nLayer1\n";
    for (const auto& c : codes) {
        char value[64];
        std::snprintf(value, sizeof value, "%g", c.second);
        text += " " + std::to_string(c.first) + "\n" + value + "\n";
    }
    return text;
}

std::string dxfFile(const std::string& entities)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

TEST(DXFReader, FacesFromGroupCodes)
{
    const std::vector<std::pair<int, double>> tri = {{10, 0}, {20, 0}, {30, 0}, {11, 1}, {21, 0},
                                                     {31, 0}, {12, 1}, {22, 1}, {32, 5}};
    auto withFourth = [&](double x, double y, double z) {
        auto codes = tri;
        codes.insert(codes.end(), {{13, x}, {23, y}, {33, z}});
        return codes;
    };
    RecordingTarget target;
    // Fourth corner equal to the third: a triangle; different: a quadrangle. A LINE between
    // them is passed over; the third face omits code 32 and keeps z 5.
    const std::string line = "  0\nLINE\n 10\n7\n 20\n7\n 30\n7\n 11\n8\n 21\n8\n 31\n8\n";
    const std::string text =
        dxfFile(dxfFace(withFourth(1, 1, 5)) + line + dxfFace(withFourth(0, 1, 0)) +
                dxfFace({{10, 2}, {20, 0}, {30, 0}, {11, 3}, {21, 0}, {31, 0}, {12, 3}, {22, 1}}));
    ASSERT_TRUE(readDXF(target, text, false));
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}}));
    ZV_EXPECT_VEC_NEAR(target.positions[9], 3, 1, 5, 0);
    EXPECT_EQ(target.events, "CB");
    EXPECT_EQ(target.buildFlag, 0);

    // Two triangles on a shared edge: 4 positions merged, 6 apart. Mixed case is accepted.
    std::string pair =
        dxfFile(dxfFace(tri) +
                dxfFace({{10, 0}, {20, 0}, {30, 0}, {11, 1}, {21, 1}, {31, 5}, {12, 0}, {22, 1}, {32, 0}}));
    pair.replace(pair.find("3DFACE"), 6, "3DFace");
    ASSERT_TRUE(readDXF(target, pair, true));
    EXPECT_EQ(target.positions.size(), 4u);
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3}, {1, 3, 4}}));
    EXPECT_EQ(target.buildFlag, 1);
    ASSERT_TRUE(readDXF(target, pair, false));
    EXPECT_EQ(target.positions.size(), 6u);

    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readDXFFile(zv_test::tempFile("pair.dxf", pair), true));
    EXPECT_EQ(set.getPosSize(), 4);
}

TEST(DXFReader, Refusals)
{
    const std::string cases[] = {
        dxfFile("  0\nLINE\n 10\n7\n 20\n7\n 30\n7\n"),   // no 3DFACE
        dxfFile("  0\n3DFACE\n 10\n1\n 30\n1\n 20\n1\n"), // 20 not after 10
        dxfFile("  0\n3DFACE\n 10\n1\n 20\n1\n"),         // ends in the head test
        "  0\n3DFACE\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n",  // face open at the end
    };
    for (const std::string& text : cases) {
        RecordingTarget target;
        EXPECT_FALSE(readDXF(target, text, true)) << text;
        EXPECT_EQ(target.events, "");
    }
}

// --- SRF ---

const char* const kSRFVertices = "SURF\nV 0 0 0\nV 1 0 0\nV 1 1 0\nV 0 1 0\n";

TEST(SRFReader, Faces)
{
    struct Case
    {
        std::string faces;
        Faces want;
    } cases[] = {
        {"F\nV 0 1 2\nE\nF\nV 0 2 3\nE\n", {{1, 2, 3}, {1, 3, 4}}},
        {"F\nC 1\nV 0\nV 1\nN 0 0 0 0 0 1\nV 2\nE\nE\nV 3\n", {{1, 2, 3}}},
        {"F\nV 0 1 2\nE\nF\nV 1 2\nE\nF\nE\n", {{1, 2, 3}}}, // short faces dropped
        {"F\nV 0 1 2\nE\nF\nV 0 2 3\n", {{1, 2, 3}}},        // open at the end: dropped
        {"F\nV 0 1 2\nE", {{1, 2, 3}}},                      // last line without a line break
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        ASSERT_TRUE(readSRF(target, kSRFVertices + c.faces)) << c.faces;
        EXPECT_EQ(target.faces, c.want) << c.faces;
        EXPECT_EQ(target.positions.size(), 4u);
        EXPECT_EQ(target.events, "CB");
        EXPECT_EQ(target.buildFlag, 1);
    }
}

TEST(SRFReader, Refusals)
{
    struct Case
    {
        std::string text;
        bool reports;
    } cases[] = {
        {"Surf\nV 0 0 0\nF\nV 0 0 0\nE\n", false},
        {std::string(kSRFVertices) + "\nF\nV 0 1 2\nE\n", false}, // section not ended by F
        {std::string(kSRFVertices), false},                       // no face section
        {std::string(kSRFVertices) + "F\nV 0 1 4\nE\n", false},   // no vertex 4
        {std::string(kSRFVertices) + "F\nV 0 -1 2\nE\n", false},
        {std::string(kSRFVertices) + "F\nV 0 1 2\nF\nE\n", true}, // F inside a face
        {std::string(kSRFVertices) + "M 1\n", false},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        bool ok = true;
        const std::string out = zv_test::captureReports([&] { ok = readSRF(target, c.text); });
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(out, c.reports ? "Error Code 1\n" : "") << c.text;
        EXPECT_EQ(target.events, "C");
    }
}

// --- VRML ---

const char* const kVRMLCube = R"(#VRML V2.0 utf8
# a cube
Transform { children [
  Shape {
    appearance Appearance {
      material Material {
        diffuseColor 0.5 0.25 1
        ambientIntensity 0.4
        specularColor 0.1 0.1 0.1 # shiny
        emissiveColor 0 0.5 0
        shininess 1
      }
    }
    geometry IndexedFaceSet {
      coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1 ] }
      coordIndex [ 0 2 3 1 -1, 4 5 7 6 -1, 0 1 5 4 -1,
                   2 6 7 3 -1, 0 4 6 2 -1, 1 3 7 5 -1 ]
    }
  }
] }
)";

TEST(VRMLReader, CubeWithMaterial)
{
    RecordingTarget target;
    ASSERT_TRUE(readVRML(target, kVRMLCube, true, false));
    EXPECT_EQ(target.positions.size(), 8u);
    ASSERT_EQ(target.faces.size(), 6u);
    EXPECT_EQ(target.faces[0], (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(target.materialIDs, std::vector<int>(6, 0));
    EXPECT_EQ(target.events, "CB");
    EXPECT_EQ(target.buildFlag, 0);
    EXPECT_EQ(target.getMaterialMode(), 2);
    ASSERT_EQ(target.getPaletteSize(), 1);
    const zv_Material* m = target.getMaterial(0);
    EXPECT_FLOAT_EQ(m->getDiffuse()->getG(), 0.25f);
    EXPECT_FLOAT_EQ(m->getAmbient()->getR(), 0.4f);
    EXPECT_FLOAT_EQ(m->getSpecular()->getB(), 0.1f);
    EXPECT_FLOAT_EQ(m->getEmission()->getG(), 0.5f);
    EXPECT_FLOAT_EQ(m->getShininess(), 1.0f);

    // The points one per line, without commas, read the same; the palette flag off gives
    // material mode 1.
    std::string lines = kVRMLCube;
    const size_t pointsAt = lines.find("point [") + 7;
    lines.replace(pointsAt, lines.find(" ]", pointsAt) - pointsAt,
                  "\n 0 0 0\n 1 0 0\n 0 1 0\n 1 1 0\n\t0 0 1\n 1 0 1\n 0 1 1\n 1 1 1\n");
    RecordingTarget second;
    ASSERT_TRUE(readVRML(second, lines, false, false));
    EXPECT_EQ(second.faces, target.faces);
    EXPECT_EQ(second.getMaterialMode(), 1);
    ASSERT_EQ(second.positions.size(), 8u);
    for (size_t i = 0; i < 8; i++)
        ZV_EXPECT_VEC_NEAR(second.positions[i], target.positions[i], 0);

    // A comment right after a number ends the line, not the number's word.
    std::string commented = kVRMLCube;
    commented.replace(pointsAt, commented.find(" ]", pointsAt) - pointsAt,
                      "\n0 0 0#1\n1 0 0\n0 1 0#3\n1 1 0\n0 0 1#5\n1 0 1\n0 1 1\n1 1 1#8\n");
    RecordingTarget third;
    ASSERT_TRUE(readVRML(third, commented, false, false));
    EXPECT_EQ(third.faces, target.faces);
    ASSERT_EQ(third.positions.size(), 8u);
    for (size_t i = 0; i < 8; i++)
        ZV_EXPECT_VEC_NEAR(third.positions[i], target.positions[i], 0);

    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readVRMLFile(zv_test::tempFile("cube.wrl", kVRMLCube), true, true));
    EXPECT_EQ(set.getFaceSize(), 6);
    EXPECT_EQ(set.getPaletteSize(), 1);
    EXPECT_EQ(set.getMaterialMode(), 2);
}

TEST(VRMLReader, NodesMaterialsAndIndices)
{
    const std::string text = R"(#VRML V2.0 utf8
Shape { geometry IndexedFaceSet {
  coord Coordinate { point [ 0 0 0 1 0 0 1 1 0 0 1 0 ] }
  coordIndex [ 0, 1, 2, -1, -1, 0 1 -1 2 3 0 ] } }
Shape { appearance Appearance { material Material { diffuseColor 0.5 } }
  geometry IndexedFaceSet {
  coord Coordinate { point [ 1 1 0, 5 5 5, 0 0 0, 7 ] }
  coordIndex [ 0 1 2 -1 0 1 3 -1 2 1 0 ] } }
)";
    // Second node: its face 0 1 3 names a point it does not have (the 7 alone is none).
    RecordingTarget target;
    ASSERT_TRUE(readVRML(target, text, true, true));
    EXPECT_EQ(target.positions.size(), 5u);
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3}, {3, 4, 1}, {3, 5, 1}, {1, 5, 3}}));
    EXPECT_EQ(target.materialIDs, (std::vector<int>{-1, -1, 0, 0}));
    ASSERT_EQ(target.getPaletteSize(), 1);
    const zv_Color* diffuse = target.getMaterial(0)->getDiffuse();
    EXPECT_FLOAT_EQ(diffuse->getR(), 0.5f);
    EXPECT_FLOAT_EQ(diffuse->getG(), 0.0f);
    EXPECT_FLOAT_EQ(diffuse->getB(), 0.0f);

    ASSERT_TRUE(readVRML(target, text, true, false));
    EXPECT_EQ(target.positions.size(), 7u);
    EXPECT_EQ(target.faces, (Faces{{1, 2, 3}, {3, 4, 1}, {5, 6, 7}, {7, 6, 5}}));

    // No Material anywhere: mode 1 even with the palette flag.
    std::string plain = text.substr(0, text.find("Shape { appearance"));
    ASSERT_TRUE(readVRML(target, plain, true, false));
    EXPECT_EQ(target.materialIDs, (std::vector<int>{-1, -1}));
    EXPECT_EQ(target.getPaletteSize(), 0);
    EXPECT_EQ(target.getMaterialMode(), 1);
}

TEST(VRMLReader, Refusals)
{
    const std::string cases[] = {
        "#VRML V1.0 ascii\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 ] }"
        " coordIndex [ 0 1 2 ] } }\n",
        " #VRML V2.0 utf8\n",
        "#VRML V2.0 utf8\n",
        "#VRML V2.0 utf8\nShape { geometry Sphere { } }\n",
        "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coordIndex [ 0 1 2 -1 ] } }\n",
        "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 ] }"
        " coordIndex [ -1, -1 ] } }\n",
        "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { } }\n",
    };
    for (const std::string& text : cases) {
        RecordingTarget target;
        target.pushPalette(zv_Material());
        EXPECT_FALSE(readVRML(target, text, true, true)) << text;
        EXPECT_EQ(target.events, "");
        EXPECT_EQ(target.getPaletteSize(), 1);
        EXPECT_EQ(target.getMaterialMode(), 2);
    }
}

} // namespace

// --- numbers that do not fit a position ---

// Every reader refuses a coordinate that is not finite or too large for the shapes' float
// positions, with its usual failure and without building; the same file with a plain number
// reads.
TEST(ModelReaders, NonFiniteCoordinatesAreRefused)
{
    struct Case
    {
        const char* reader;
        std::string text;
        const char* needle; // a vertex line, replaced by pattern with a number at its '#'
        const char* pattern;
        std::function<bool(RecordingTarget&, const std::string&)> read;
    };
    const Case cases[] = {
        {"SMF", smfWithFaceLine("f 1 2 3\n"), "v 1 0 0", "v # 0 0", readSMF},
        {"STL", stlCube(false), "vertex 1 1 0", "vertex # 1 0",
         [](RecordingTarget& t, const std::string& s) { return readSTL(t, s, true); }},
        {"HRC", hrcCube(), "position  1 0 0", "position  # 0 0", readHRC},
        // RDS reads from the first digit, sign or point of the line: the number goes second.
        {"RDS", rdsCube(), "Posn 1, 0, 0", "Posn 1, #, 0",
         [](RecordingTarget& t, const std::string& s) { return readRDS(t, s, false); }},
        {"DXF",
         dxfFile(dxfFace({{10, 0}, {20, 0}, {30, 0}, {11, 1}, {21, 0}, {31, 0}, {12, 1}, {22, 1}, {32, 5}})),
         " 11\n1\n", " 11\n#\n",
         [](RecordingTarget& t, const std::string& s) { return readDXF(t, s, true); }},
        {"SRF", std::string(kSRFVertices) + "F\nV 0 1 2\nE\n", "V 1 0 0", "V # 0 0", readSRF},
        {"VRML", kVRMLCube, "1 0 0,", "# 0 0,",
         [](RecordingTarget& t, const std::string& s) { return readVRML(t, s, true, true); }},
    };
    for (const Case& c : cases) {
        RecordingTarget good;
        ASSERT_TRUE(c.read(good, c.text)) << c.reader;
        for (const char* number : {"1e308", "-1e39", "inf", "-INF", "nan", "1e400"}) {
            std::string text = c.text;
            const size_t at = text.find(c.needle);
            ASSERT_NE(at, std::string::npos) << c.reader;
            std::string edited = c.pattern;
            edited.replace(edited.find('#'), 1, number);
            text.replace(at, std::strlen(c.needle), edited);
            RecordingTarget target;
            EXPECT_FALSE(c.read(target, text)) << c.reader << " " << number;
            EXPECT_EQ(target.events.find('B'), std::string::npos) << c.reader << " " << number;
        }
    }
}

// ---------------------------------------------------------------- the shared line reader

namespace {

// The lines a reader takes from text, read one character at a time: pieces of at most
// maxLength characters (0: no limit), each ending after a line break or at the limit.
std::vector<std::string> linesByCharacter(const std::string& text, size_t maxLength)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        line.push_back(c);
        if (c == '\n' || (maxLength > 0 && line.size() == maxLength)) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

// Lines come out as a reader of single characters gives them, whatever the line lengths,
// limits, zero bytes and block boundaries (the file is read in blocks of
// zv_ReaderFile::blockSize bytes, grown for a longer line).
TEST(ReaderFile, LinesAsReadCharacterByCharacter)
{
    const size_t blockSize = zv_ReaderFile::blockSize;
    // Longer than two blocks: the block grows twice.
    const std::string longLine(2 * blockSize + 300, 'x');
    const std::string block(blockSize, 'y');
    // Short lines that fill the first block exactly, the last break its last byte.
    std::string shortLines;
    while (shortLines.size() + 100 <= blockSize)
        shortLines += std::string(99, 's') + "\n";
    shortLines += std::string(blockSize - shortLines.size() - 1, 't') + "\n";
    const std::string texts[] = {
        "",
        "one line without a break",
        "a\nb\r\nc\r\n\n\nlast",
        std::string("zero\0byte\n\0\n", 12),
        longLine + "\nshort\n" + longLine,
        // A break as the last byte of the first block, then as the first byte read after a block.
        block.substr(1) + "\n" + block + "\nz",
        shortLines + "after the block\n" + std::string(blockSize - 1, 'u') + "\nend",
        std::string(509, 'a') + "\n" + std::string(510, 'b') + "\n" + std::string(511, 'c') + "\n",
    };
    for (const std::string& text : texts) {
        const std::string path = zv_test::tempFile("lines.txt", text);
        for (int maxLength : {0, 1, 254, 510, 4096}) {
            if (maxLength == 1 && text.size() > 4096)
                continue; // a line per character: small texts show it
            const std::vector<std::string> expected = linesByCharacter(text, static_cast<size_t>(maxLength));
            for (int pass = 0; pass < 2; ++pass) {
                zv_ReaderFile file(path);
                ASSERT_TRUE(file.isOpen());
                std::vector<std::string> got;
                std::string line;
                std::string_view view;
                // Both forms, taken in turns; a second pass after rewinding.
                for (int i = 0;; ++i) {
                    if (i % 2 == 0 ? !file.readLine(&line, maxLength) : !file.nextLine(&view, maxLength))
                        break;
                    got.push_back(i % 2 == 0 ? line : std::string(view));
                }
                ASSERT_EQ(got.size(), expected.size())
                    << "limit " << maxLength << ", text of " << text.size();
                for (size_t k = 0; k < got.size(); ++k)
                    ASSERT_EQ(got[k], expected[k]) << "line " << k << ", limit " << maxLength;
                file.rewind();
                ASSERT_TRUE(text.empty() || file.readLine(&line, maxLength));
                if (!text.empty()) {
                    EXPECT_EQ(line, expected.front());
                }
            }
        }
    }
}

// Numbers read as strtod and strtol read the same characters, bit for bit.
TEST(ReaderNumbers, AsStrtodAndStrtol)
{
    const char* const words[] = {
        "0",
        "-0",
        "1",
        "-2.5",
        "+3.25",
        ".5",
        "-.5e-3",
        "5.",
        "1e5",
        "1E+05",
        "1e",
        "1e+",
        "0x1p3",
        "0X10",
        "10x5",
        "inf",
        "-Infinity",
        "nan",
        "NaN(1)",
        "1e400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "1.5abc",
        "--1",
        "-",
        ".",
        "",
        " 7",
        "\t-7",
        "9.9.9",
        "0.1000000000000000055511151231257827",
        "123456789012345678901234567890",
        "2147483647",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "00012.50",
        "1,5",
        "e5",
        "-e5",
        "0e0",
        "3.4028234663852886e38",
        "3.5e38",
    };
    for (const char* w : words) {
        const std::string word(w);
        const char* begin = word.data();
        const char* end = begin + word.size();
        const double d = std::strtod(word.c_str(), nullptr);
        const double got = zv_ToDouble(begin, end);
        if (std::isnan(d))
            EXPECT_TRUE(std::isnan(got)) << w;
        else
            EXPECT_EQ(std::memcmp(&d, &got, sizeof d), 0) << w << ": " << got << " for " << d;
        const long l = std::strtol(word.c_str(), nullptr, 10);
        const int expected = static_cast<int>(l < INT_MIN ? INT_MIN : l > INT_MAX ? INT_MAX : l);
        EXPECT_EQ(zv_ToInt(begin, end), expected) << w;
    }
    // A word is read only up to its end, even when a digit follows in memory.
    const std::string text = "12345";
    EXPECT_EQ(zv_ToDouble(text.data(), text.data() + 2), 12.0);
    EXPECT_EQ(zv_ToInt(text.data(), text.data() + 3), 123);
}

// Generated decimals of every length and exponent, around the limits of exact arithmetic
// (2^53 in the digits, 10^22): read bit for bit as strtod reads them, alone and in a line of
// three words.
TEST(ReaderNumbers, GeneratedDecimalsAsStrtod)
{
    std::vector<std::string> words = {"9007199254740992",
                                      "9007199254740993",
                                      "9007199254740991e-22",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "4503599627370497.5",
                                      "0.30000000000000004",
                                      "-0.0e5",
                                      "000000000000000000000123.5",
                                      "12345678901234567e-5",
                                      "1e00022",
                                      "1e-000022",
                                      "0e123456",
                                      "1.5e+0000000000001",
                                      "7E5x"};
    std::mt19937 random(33);
    auto digits = [&](int n) {
        std::string d;
        for (int i = 0; i < n; ++i)
            d += static_cast<char>('0' + random() % 10);
        return d;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string w = random() % 4 == 0 ? "-" : "";
        w += digits(static_cast<int>(random() % 12));
        if (random() % 3 != 0)
            w += "." + digits(static_cast<int>(random() % 14));
        if (w.find_first_of("0123456789") == std::string::npos)
            w += "0";
        if (random() % 2 == 0) {
            const int exponent = static_cast<int>(random() % 61) - 30;
            w += (random() % 2 ? "e" : "E") + std::string(exponent >= 0 && random() % 2 ? "+" : "") +
                 std::to_string(exponent);
        }
        words.push_back(w);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const double expected = std::strtod(w.c_str(), nullptr);
        const double got = zv_ToDouble(w.data(), w.data() + w.size());
        ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << w << ": " << got << " for " << expected;

        const std::string& next = words[(i + 1) % words.size()];
        const std::string line = "  " + w + " " + next + ",-1.25\r\n";
        const zv_Vector general = zv_ReadVector(std::string_view(line), 0);
        zv_Vector plain;
        const char* rest = nullptr;
        if (zv_ReadPlainVector(line, 0, &plain, &rest)) {
            EXPECT_EQ(std::memcmp(&plain.x, &general.x, sizeof(double) * 3), 0) << line;
            EXPECT_EQ(std::string(rest), "\r\n") << line;
        }
        EXPECT_EQ(std::memcmp(&general.x, &expected, sizeof expected), 0) << line;
    }
}

namespace {

// Each word read bit for bit as strtod reads it: alone, at the end of a line and followed by
// more words.
void expectReadAsStrtod(const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const double expected = std::strtod(w.c_str(), nullptr);
        const double got = zv_ToDouble(w.data(), w.data() + w.size());
        ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << w << ": " << got << " for " << expected;

        // Last on the line, and first before two more words.
        const std::string last = "1 2 " + w;
        const std::string first = w + " " + words[(i + 1) % words.size()] + " 7\n";
        for (const std::string* line : {&last, &first}) {
            const zv_Vector general = zv_ReadVector(std::string_view(*line), 0);
            zv_Vector plain;
            const char* rest = nullptr;
            if (zv_ReadPlainVector(*line, 0, &plain, &rest)) {
                EXPECT_EQ(std::memcmp(&plain.x, &general.x, sizeof(double) * 3), 0) << *line;
            }
            const double& read = line == &last ? general.z : general.x;
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof expected), 0) << *line;
        }
    }
}

} // namespace

// What printf's "%e" writes (one digit, a point, six digits, a two-digit power), and words a
// byte away from that shape.
TEST(ReaderNumbers, ScientificWordsAsStrtod)
{
    std::vector<std::string> words = {
        "1.250000e-01", "1.250000E+01",  "-0.000000e+00", "0.000000e+99",   "9.999999e+22",  "9.999999e+23",
        "1.000000e-23", "1.000000e-16",  "1.000000e-17",  "4.940656e-99",   "1.250000e-015", "1.250000e-0",
        "1.25000e-01",  "1.2500000e-01", "12.50000e-01",  "1.250000e-01x",  "1.250000x-01",  "1.250000e*01",
        "1.250000e-0x", "1,250000e-01",  "1.2500a0e-01",  "1.250000e+1",    ".1250000e-01",  "1.250000ee01",
        "1.250000e--1", "1.25/000e-01",  "1.25:000e-01",  "1.250000e-01.5", "1.250000e-012", "-9.999999E-99"};
    std::mt19937 random(61);
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::ldexp(static_cast<double>(random()), -32) * 10.0;
        const int exponent = static_cast<int>(random() % 80) - 40;
        const double v = (random() % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
        std::snprintf(buffer, sizeof buffer, random() % 2 ? "%e" : "%E", v);
        words.push_back(buffer);
    }
    expectReadAsStrtod(words);
}

// What printf's "%f" writes (digits, a point, digits), and words a byte away from that shape.
TEST(ReaderNumbers, FixedPointWordsAsStrtod)
{
    std::vector<std::string> words = {
        "0.907128",   "14.000000",  "-2.480000", "1.0",       "1.50000",   "0.00000001", "12345678.5",
        "1234567.8",  "99999999.9", "9999999.9", ".5",        "1.",        "1.5e",       "1.5ex",
        "1.5E3",      "1.5e+3",     "1.2.3",     "-0.000000", "00.5",      "1.5x",       "12.345/67",
        "12.345:67",  "1.23456789", "1.2345678", "123456.7",  "1234567.",  "1.5,2",      "0.9071280",
        "14.0000000", "7.5 ",       "7.5\t",     "7.5\r\n",   "12.50000e", "1.000000E"};
    std::mt19937 random(62);
    char buffer[64];
    const char* formats[] = {"%f", "%.1f", "%.3f", "%.5f", "%.7f", "%.8f"};
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::ldexp(static_cast<double>(random()), -32);
        const double v =
            (random() % 2 ? -1 : 1) * mantissa * std::pow(10.0, static_cast<int>(random() % 10) - 2);
        std::snprintf(buffer, sizeof buffer, formats[random() % 6], v);
        words.push_back(buffer);
    }
    expectReadAsStrtod(words);
}
