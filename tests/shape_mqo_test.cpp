// The Metasequoia reader: format, targets, refusals and the public sample models.

#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_mqo_parser.h"
#include "zv_palette.h"
#include "zv_texture.h"
#include "zv_tree.h"

#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Exercises the Metasequoia text reader through each of its targets: the parser itself, the index
// face set, the mesh texture, the indexed texture and the loaded document. Documents are assembled
// in memory from kHeader, object, materials, join and repeat. They are then passed as text or
// written to a TempFile, and the triangles, positions, palettes and texture coordinates each
// target ends with are checked. Refusal cases first fill the target with fillSet, so any change a
// failed read makes shows up. Fixture tests, guarded by ZV_REQUIRE_FIXTURES, compare reads against
// an independent line scan (scanObjects, textureNames). Document tests require a read from a
// loaded zv_MQODocument to match a read of the same file, result for result.
const std::string kHeader = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";

// A temporary file holding text, removed when the holder goes.
class TempFile
{
public:
    // Builds a path from the running test's suite and test names plus the shared counter, so
    // several files in one test never collide, then writes the text. A failed write is reported
    // without ending the test, and the read that follows then fails on its own.
    explicit TempFile(const std::string& text)
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised suite and test names contain '/', which would make the path point into a
        // subdirectory; each one becomes '_' so the file stays directly in the temporary
        // directory.
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        // The counter grows across all tests, so even two holders made in the same test with the
        // same name get distinct paths, e.g. ..._0.mqo and ..._1.mqo.
        path = testing::TempDir() + "zv_mqo_" + name + "_" + std::to_string(counter++) + ".mqo";
        EXPECT_TRUE(zv_test::writeFile(path, text));
    }
    // Removes the file when the holder leaves scope; the result of std::remove is ignored, so a
    // file that is already gone is no error.
    ~TempFile() { std::remove(path.c_str()); }
    const std::string& name() const { return path; }

private:
    // Shared by every TempFile in the run and never reset.
    static int counter;
    std::string path;
};
int TempFile::counter = 0;

// Indents each line by two tabs and ends it with CRLF, the nesting of lines inside a chunk of an
// Object chunk; an empty list gives an empty string, so the chunk body has no lines.
std::string join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "\t\t" + line + "\r\n";
    return out;
}

// An object chunk; declared < 0 declares the number of vertex lines.
std::string object(const std::string& name, const std::vector<std::string>& vertexLines,
                   const std::vector<std::string>& faceLines, int declared = -1)
{
    // With the default, the declared vertex count matches the lines given; the face count is
    // always the number of face lines, so only the vertex count can be made to disagree.
    if (declared < 0)
        declared = static_cast<int>(vertexLines.size());
    // For example object("o", {"0 0 0"}, {"3 V(0 0 0)"}) gives Object "o" { with depth 0 and
    // shading 1, then vertex 1 { holding one indented line, closed by a tab and brace, then face 1
    // { likewise, then the closing brace, every line ending in CRLF.
    return "Object \"" + name + "\" {\r\n\tdepth 0\r\n\tshading 1\r\n\tvertex " + std::to_string(declared) +
           " {\r\n" + join(vertexLines) + "\t}\r\n\tface " + std::to_string(faceLines.size()) + " {\r\n" +
           join(faceLines) + "\t}\r\n}\r\n";
}

// The declared count is the number of lines passed, blank ones included; LineBreaksAndEmptyLines
// declares 4 this way while only 2 lines are materials.
std::string materials(const std::vector<std::string>& lines)
{
    return "Material " + std::to_string(lines.size()) + " {\r\n" + join(lines) + "}\r\n";
}

std::string repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The unit square's corners and a fifth point.
const std::vector<std::string> kSquare = {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "5 5 5"};

// Copies every position in index order, so a whole mesh can be compared against a list with one
// expectation.
std::vector<zv_Vector> positionsOf(const zv_IndexFaceSet& set)
{
    std::vector<zv_Vector> out;
    for (int i = 0; i < set.getPosSize(); ++i)
        out.push_back(set.getPosVec(i));
    return out;
}

// A set with a mesh and a palette of its own, to see whether a failed read touched it.
void fillSet(zv_IndexFaceSet& set)
{
    // The face lists the corners as 1, 2, 3; these three positions are exactly what the refusal
    // tests expect to find afterwards.
    std::vector<zv_Vector> pos = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    std::vector<std::vector<int>> faces = {{1, 2, 3}};
    // ASSERT here ends only fillSet, not the calling test, which then goes on with whatever the
    // set holds.
    ASSERT_TRUE(set.buildFromFaceData(&pos, &faces, nullptr, 1));
    zv_Material m;
    // Shininess 99, a palette holding only this material, and material mode 2 are the three
    // markers that show whether a failed read replaced the palette or the mode.
    m.setShininess(99.0);
    set.clearMaterial();
    set.pushPalette(m);
    set.setMaterialMode(2);
}

// Checks the count first and stops on a mismatch so the loop never indexes past either vector;
// each corner then compares s and t with float tolerance and names its index on failure.
void expectTexCoords(const std::vector<zv_TexCoord>& actual,
                     const std::vector<std::pair<float, float>>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(actual[i].s, expected[i].first) << "corner " << i;
        EXPECT_FLOAT_EQ(actual[i].t, expected[i].second) << "corner " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Faces: corner order, v flipped, quads split.

struct FaceCase
{
    // Becomes the suffix of the generated test name, so it must be a valid identifier.
    const char* name;
    std::string face;
    // Corner numbers as getTriangles returns them, three per triangle.
    std::vector<int> triangles; // 1-based
    // Expected value of hasCoords for every triangle of the face.
    bool hasCoords;
    // One (s, t) pair per triangle corner, in the order of triangles; left empty when hasCoords is
    // false.
    std::vector<std::pair<float, float>> coords;
};

class FaceOrder : public testing::TestWithParam<FaceCase>
{
};

// Reads a four-vertex object holding the one face of the case, with UV splitting off so no copies
// renumber the vertices and the corner numbers stay the file's own, plus one.
TEST_P(FaceOrder, CornersAreReversedAndQuadsSplit)
{
    const FaceCase& c = GetParam();
    const std::string text =
        kHeader + object("obj1", {"0 0 0", "1 0 0", "1 1 0", "0 1 0"}, {c.face}) + "Eof\r\n";
    TempFile file(text);
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    parser.setUVSplitMode(false);
    ASSERT_TRUE(parser.readMQOFile(file.name(), "obj1", -1, 1));

    // getTriangles is 1-based, while the set's face data below is 0-based, hence the subtraction
    // at the end.
    EXPECT_EQ(parser.getTriangles(), c.triangles);
    // A quad gives two triangles, and both must report the same hasCoords, since the face carries
    // or lacks UV as a whole.
    for (size_t t = 0; t < c.triangles.size() / 3; ++t)
        EXPECT_EQ(parser.hasCoords(static_cast<int>(t)), c.hasCoords);
    if (c.hasCoords)
        expectTexCoords(parser.getTriangleCoords(), c.coords);

    // The set holds the same corners, 0-based.
    ASSERT_EQ(set.getFaceType(), 1);
    // Face type 1 has been checked above; the set holds one face per three triangle corners, e.g.
    // 2 faces for the quad's 6 corners.
    ASSERT_EQ(set.getFaceSize(), static_cast<int>(c.triangles.size() / 3));
    for (size_t i = 0; i < c.triangles.size(); ++i)
        EXPECT_EQ(set.getFaceData(static_cast<int>(i / 3), static_cast<int>(i % 3)), c.triangles[i] - 1);
}

// The second case traced: V(2 0 1) reversed is 1 0 2, which is 2 1 3 in 1-based numbers. Its UVs
// (0.25 0.5), (0.5 0.25), (0.75 1) are reversed too, and v becomes 1 - v, giving (0.75, 0), (0.5,
// 0.75), (0.25, 0.5). The quad case splits c b a d into (3 2 1) and (3 1 4). The last case shows
// COL and X being skipped, whatever the order of the items.
INSTANTIATE_TEST_SUITE_P(
    Faces, FaceOrder,
    testing::Values(
        // a b c becomes c b a; (u, v) becomes (u, 1 - v).
        FaceCase{"TriangleWithUV", "3 V(0 1 2) UV(0 0 1 0 1 1)", {3, 2, 1}, true, {{1, 0}, {1, 1}, {0, 1}}},
        FaceCase{"TriangleOtherOrder",
                 "3 V(2 0 1) M(0) UV(0.25 0.5 0.5 0.25 0.75 1)",
                 {2, 1, 3},
                 true,
                 {{0.75f, 0}, {0.5f, 0.75f}, {0.25f, 0.5f}}},
        // a b c d becomes c b a d, split into (c b a) and (c a d).
        FaceCase{"QuadWithUV",
                 "4 V(0 1 2 3) UV(0 0 1 0 1 1 0 1)",
                 {3, 2, 1, 3, 1, 4},
                 true,
                 {{1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 1}, {0, 0}}},
        FaceCase{"QuadWithoutUV", "4 V(0 1 2 3) M(0)", {3, 2, 1, 3, 1, 4}, false, {}},
        // Items in another order, colours and other words skipped.
        FaceCase{"ItemsInAnyOrder",
                 "3 COL(4294967295 4294967295 4294967295) UV(0 0 1 0 1 1) M(2) V(0 1 2) X(1)",
                 {3, 2, 1},
                 true,
                 {{1, 0}, {1, 1}, {0, 1}}}),
    [](const testing::TestParamInfo<FaceCase>& info) { return info.param.name; });

// Six vertices on the x axis, of which the face uses only 5, 1 and 3; the memory reader is given
// the text directly.
TEST(MQOReader, UnusedVerticesAreDroppedInFileOrder)
{
    const std::string text =
        kHeader + object("obj1", {"0 0 0", "1 0 0", "2 0 0", "3 0 0", "4 0 0", "5 0 0"}, {"3 V(5 1 3)"});
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1));
    // Vertices 1, 3, 5 remain, in file order; the corners 3 1 5 become 2 1 3.
    EXPECT_EQ(positionsOf(set), (std::vector<zv_Vector>{{1, 0, 0}, {3, 0, 0}, {5, 0, 0}}));
    // Renumbering keeps file order: 1 becomes 0, 3 becomes 1 and 5 becomes 2. The corners reversed
    // are 3 1 5, which is 1 0 2 in the new numbers and 2 1 3 in 1-based ones.
    EXPECT_EQ(parser.getTriangles(), (std::vector<int>{2, 1, 3}));
}

// ---------------------------------------------------------------------------------------------
// Material selector.

struct SelectorCase
{
    // -1 reads faces of every material; any other value keeps only faces whose M() matches it.
    int selector;
    // Whether the read succeeds; when it does not, the other fields are not checked.
    bool ok;
    int faces;
    // Material ID of each triangle kept, in file order.
    std::vector<int> ids;
};

class MaterialSelector : public testing::TestWithParam<SelectorCase>
{
};

// The four faces are a triangle with M(0), a triangle with M(1), a triangle with no M and a quad
// with M(1). Reading everything gives 5 triangles with IDs 0, 1, -1, 1, 1. Selector 1 keeps the
// triangle and both halves of the quad (3), and selector 0 keeps one. The face without M gets -1
// and is kept only by the -1 selection.
TEST_P(MaterialSelector, PicksTheFacesOfOneMaterial)
{
    const SelectorCase& c = GetParam();
    const std::string text =
        kHeader + materials({"\"a\" col(1 0 0 1)", "\"b\" col(0 1 0 1)"}) +
        object("obj1", kSquare, {"3 V(0 1 2) M(0)", "3 V(0 2 3) M(1)", "3 V(1 2 3)", "4 V(0 1 2 3) M(1)"});
    TempFile file(text);
    zv_IndexFaceSet set;
    // The last argument is false here; the palette is still checked for both of the file's
    // materials below.
    EXPECT_EQ(set.readMQOFile(file.name(), "obj1", c.selector, true, true, false), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(set.getFaceSize(), c.faces);
    EXPECT_EQ(set.getFaceMaterialIDArray(), c.ids);
    // The palette gets every material of the file, whatever the selector.
    EXPECT_EQ(set.getPaletteSize(), 2);
}

// Selector 2 names a material that exists in no face, so nothing is left to build and the read
// fails.
INSTANTIATE_TEST_SUITE_P(Selectors, MaterialSelector,
                         testing::Values(SelectorCase{-1, true, 5, {0, 1, -1, 1, 1}},
                                         SelectorCase{1, true, 3, {1, 1, 1}}, SelectorCase{0, true, 1, {0}},
                                         // No face of material 2: nothing to build.
                                         SelectorCase{2, false, 0, {}}));

// ---------------------------------------------------------------------------------------------
// UV splitting.

// A unit cube whose 24 face corners all carry different texture coordinates.
std::string cubeDocument()
{
    // The eight corners of the unit cube; each is shared by exactly three of the six quads.
    const std::vector<std::string> vertices = {"0 0 0", "1 0 0", "1 1 0", "0 1 0",
                                               "0 0 1", "1 0 1", "1 1 1", "0 1 1"};
    // Corner numbers of the six quads, one row per side of the cube.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<std::string> faces;
    // Corner k of quad f gets u = (f*4 + k)/32 and v = (k + 1)/8; u is distinct for all 24
    // corners, e.g. f = 5, k = 3 gives (23/32, 0.5), so no vertex carries the same coordinate
    // twice.
    for (int f = 0; f < 6; ++f) {
        std::ostringstream line;
        line << "4 V(" << quads[f][0] << " " << quads[f][1] << " " << quads[f][2] << " " << quads[f][3]
             << ") M(0) UV(";
        for (int k = 0; k < 4; ++k)
            line << (k ? " " : "") << (f * 4 + k) / 32.0 << " " << (k + 1) / 8.0;
        line << ")";
        faces.push_back(line.str());
    }
    // One material, used by every face through M(0).
    return kHeader + materials({"\"m\" col(1 1 1 1) dif(1)"}) + object("cube", vertices, faces);
}

// With the split each of the 8 vertices, used by three faces with three different coordinates,
// becomes three, giving 24; without it the 8 stay. Either way the 6 quads give 12 triangles.
TEST(MQOReader, UVSplitGivesEachCornerCoordinateItsOwnVertex)
{
    const std::string text = cubeDocument();
    zv_IndexFaceSet split;
    ASSERT_TRUE(split.readMQOData(text.c_str(), "cube", true, true, false));
    EXPECT_EQ(split.getPosSize(), 24);
    EXPECT_EQ(split.getFaceSize(), 12);
    zv_IndexFaceSet whole;
    ASSERT_TRUE(whole.readMQOData(text.c_str(), "cube", true, false, false));
    EXPECT_EQ(whole.getPosSize(), 8);
    EXPECT_EQ(whole.getFaceSize(), 12);
}

TEST(MQOReader, UVSplitKeepsSharedCoordinatesAndTheFirstCorner)
{
    // Two triangles share the edge 0-2: vertex 0 has the same coordinate in both, vertex 2
    // a different one. Only vertex 2 gets a copy, appended after the file's vertices.
    const std::string text =
        kHeader + object("obj1", kSquare, {"3 V(0 1 2) UV(0 0 1 0 1 1)", "3 V(0 2 3) UV(0 0 0.5 0.5 0 1)"});
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1));
    // Vertex 4 of kSquare is unused and dropped, leaving 4 vertices; one copy of vertex 2 is added
    // as number 4.
    ASSERT_EQ(set.getPosSize(), 5);
    EXPECT_EQ(set.getPosVec(4), zv_Vector(1, 1, 0));
    // Triangle 1 (c b a) = (3 2 1); triangle 2 = (4, copy of 3, 1).
    EXPECT_EQ(parser.getTriangles(), (std::vector<int>{3, 2, 1, 4, 5, 1}));
}

// ---------------------------------------------------------------------------------------------
// Refusals: each document fails, and the target keeps its mesh and palette.

struct RefusalCase
{
    // Test-name suffix; must be a valid identifier.
    const char* name;
    std::string text;
};

class Refusal : public testing::TestWithParam<RefusalCase>
{
};

// Fills the set with its own mesh and palette, reads the case's document with the palette flag on,
// and checks that positions, the single material's shininess 99 and mode 2 all survive.
TEST_P(Refusal, FailsAndLeavesTheTarget)
{
    TempFile file(GetParam().text);
    zv_IndexFaceSet set;
    fillSet(set);
    EXPECT_FALSE(set.readMQOFile(file.name(), "obj1", true, true, true));
    EXPECT_EQ(positionsOf(set), (std::vector<zv_Vector>{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}));
    ASSERT_EQ(set.getPaletteSize(), 1);
    EXPECT_FLOAT_EQ(set.getMaterial(0)->getShininess(), 99.0f);
    EXPECT_EQ(set.getMaterialMode(), 2);
}

// A valid triangle, used so that each refusal comes from the one fault the case adds.
const std::string kGoodFace = "3 V(0 1 2) M(0) UV(0 0 1 0 1 1)";

// The cases cover the header (version 1.1, binary, none, empty file), vertex counts that disagree
// with the lines, negative counts, and faces of 2 or 5 corners. They also cover vertex numbers out
// of range, negative, huge or not integer, wrong counts of V or UV numbers, malformed vertex and
// material words, a missing or faceless object, chunks never closed, and 65 levels of nesting. A
// leading plus sign, as in "+1 0 0", is refused here even though atof would accept it.
INSTANTIATE_TEST_SUITE_P(
    Documents, Refusal,
    testing::Values(
        RefusalCase{"Version11",
                    "Metasequoia Document\r\nFormat Text Ver 1.1\r\n" + object("obj1", kSquare, {kGoodFace})},
        RefusalCase{"BinaryFormat", "Metasequoia Document\r\nFormat Binary Ver 1.0\r\n" +
                                        object("obj1", kSquare, {kGoodFace})},
        RefusalCase{"NoHeader", object("obj1", kSquare, {kGoodFace})}, RefusalCase{"EmptyFile", ""},
        RefusalCase{"FewerVerticesThanDeclared", kHeader + object("obj1", kSquare, {kGoodFace}, 8)},
        RefusalCase{"MoreVerticesThanDeclared", kHeader + object("obj1", kSquare, {kGoodFace}, 3)},
        // A huge declared count reserves no more than the document can hold.
        RefusalCase{"HugeVertexCount", kHeader + object("obj1", kSquare, {kGoodFace}, 2000000000)},
        RefusalCase{"NegativeVertexCount", kHeader + "Object \"obj1\" {\r\n\tvertex -1 {\r\n\t}\r\n}\r\n"},
        RefusalCase{"NegativeFaceCount",
                    kHeader + "Object \"obj1\" {\r\n\tvertex 0 {\r\n\t}\r\n\tface -2 {\r\n\t}\r\n}\r\n"},
        RefusalCase{"FaceOfTwoCorners", kHeader + object("obj1", kSquare, {kGoodFace, "2 V(0 1) M(0)"})},
        RefusalCase{"FaceOfFiveCorners", kHeader + object("obj1", kSquare, {"5 V(0 1 2 3 4)"})},
        RefusalCase{"VertexOutOfRange", kHeader + object("obj1", kSquare, {"3 V(0 1 5)"})},
        RefusalCase{"NegativeVertexNumber", kHeader + object("obj1", kSquare, {"3 V(0 -1 2)"})},
        RefusalCase{"HugeVertexNumber", kHeader + object("obj1", kSquare, {"3 V(0 1 99999999999999999999)"})},
        RefusalCase{"FaceWithoutV", kHeader + object("obj1", kSquare, {"3 M(0) UV(0 0 1 0 1 1)"})},
        RefusalCase{"VertexNumberNotInteger", kHeader + object("obj1", kSquare, {"3 V(0 1.5 2)"})},
        RefusalCase{"TooFewVertexNumbers", kHeader + object("obj1", kSquare, {"3 V(0 1)"})},
        RefusalCase{"TooManyVertexNumbers", kHeader + object("obj1", kSquare, {"3 V(0 1 2 3)"})},
        RefusalCase{"VWithoutParenthesis", kHeader + object("obj1", kSquare, {"3 V 0 1 2"})},
        RefusalCase{"TooFewUVNumbers", kHeader + object("obj1", kSquare, {"3 V(0 1 2) UV(0 0 1 0 1)"})},
        RefusalCase{"CornerCountNotANumber", kHeader + object("obj1", kSquare, {"three V(0 1 2)"})},
        RefusalCase{"VertexWordNotNumeric",
                    kHeader + object("obj1", {"0 0 0", "1 x 0", "1 1 0"}, {"3 V(0 1 2)"})},
        RefusalCase{"VertexWithPlusSign",
                    kHeader + object("obj1", {"0 0 0", "+1 0 0", "1 1 0"}, {"3 V(0 1 2)"})},
        RefusalCase{"VertexOfTwoNumbers",
                    kHeader + object("obj1", {"0 0 0", "1 0", "1 1 0"}, {"3 V(0 1 2)"})},
        RefusalCase{"MaterialColourShort",
                    kHeader + materials({"\"a\" col(1 0 0) dif(1)"}) + object("obj1", kSquare, {kGoodFace})},
        RefusalCase{"MaterialNumberNotNumeric", kHeader + materials({"\"a\" col(1 0 0 1) dif(x)"}) +
                                                    object("obj1", kSquare, {kGoodFace})},
        RefusalCase{"NoSuchObject", kHeader + object("other", kSquare, {kGoodFace})},
        RefusalCase{"ObjectWithoutFaces", kHeader + object("obj1", kSquare, {})},
        RefusalCase{"ObjectWithoutChunks", kHeader + "Object \"obj1\" {\r\n\tdepth 0\r\n}\r\n"},
        // Truncated files: the chunks are never closed.
        RefusalCase{
            "TruncatedInFaces",
            kHeader +
                "Object \"obj1\" {\r\n\tvertex 3 {\r\n0 0 0\r\n1 0 0\r\n1 1 0\r\n\t}\r\n\tface 1 {\r\n" +
                kGoodFace + "\r\n"},
        RefusalCase{"TruncatedInVertices", kHeader + "Object \"obj1\" {\r\n\tface 1 {\r\n" + kGoodFace +
                                               "\r\n\t}\r\n\tvertex 3 {\r\n0 0 0\r\n1 0 0\r\n"},
        RefusalCase{"TruncatedAfterObject",
                    kHeader + object("obj1", kSquare, {kGoodFace}) + "Object \"obj2\" {\r\n"},
        // 65 open chunks: deeper than any real document nests.
        RefusalCase{"NestedDeeperThan64", kHeader + repeat("Scene {\r\n", 65) + repeat("}\r\n", 65) +
                                              object("obj1", kSquare, {kGoodFace})}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A file that cannot be opened fails and leaves the 3 positions fillSet gave the set.
TEST(MQOReader, MissingFileAndMissingTargetFail)
{
    zv_IndexFaceSet set;
    fillSet(set);
    EXPECT_FALSE(set.readMQOFile("/nonexistent-dir/zv-no-such.mqo", "obj1", true, true, false));
    EXPECT_EQ(set.getPosSize(), 3);

    const std::string text = kHeader + object("obj1", kSquare, {kGoodFace});
    zv_MQOParser noTarget;
    // This parser was never given a mesh target with setMeshData, so both the memory and the file
    // read fail even on a valid document.
    EXPECT_FALSE(noTarget.readMQOData(text.c_str(), "obj1", -1, 1));
    TempFile file(text);
    EXPECT_FALSE(noTarget.readMQOFile(file.name(), "obj1", -1, 1));
    zv_MQOParser nullText;
    nullText.setMeshData(&set);
    // A null text pointer fails instead of being read.
    EXPECT_FALSE(nullText.readMQOData(nullptr, "obj1", -1, 1));
}

// ---------------------------------------------------------------------------------------------
// Names are bytes: Shift-JIS second bytes 0x7B and 0x7D inside quotes are no braces.

TEST(MQOReader, ShiftJISNamesWithBraceBytes)
{
    // The second byte of this name is the brace-open byte named above.
    const std::string body = "\x83\x7B\x83\x66\x83\x42";                         // ボディ: 83 7B ...
    // Here the second byte is the brace-close byte; the texture name below holds it too, inside
    // tex("...").
    const std::string material = "\x83\x7D\x83\x65\x83\x8A\x83\x41\x83\x8B\x31"; // マテリアル1: 83 7D ...
    // A first object whose whole name is the two bytes 0x83 0x7B comes before the one under test,
    // so a prefix match would pick the wrong object.
    const std::string text = kHeader +
                             materials({"\"" + material + "\" col(1 0 0 1) dif(0.5) tex(\"\x83\x7D.png\")",
                                        "\"b\" col(0 0 1 1) dif(1)"}) +
                             object("\x83\x7B", {"9 9 9", "8 8 8", "7 7 7"}, {"3 V(0 1 2) M(0)"}) +
                             object(body, kSquare, {"3 V(0 1 2) M(1)", "3 V(0 2 3) M(0)"}) + "Eof\r\n";
    TempFile file(text);
    zv_IndexFaceSet set;
    // The second object's faces use vertices 0 to 3, so the unused fifth is dropped; its faces
    // carry M(1) then M(0), giving the IDs 1, 0.
    ASSERT_TRUE(set.readMQOFile(file.name(), body, true, false, true));
    EXPECT_EQ(set.getPosSize(), 4);
    EXPECT_EQ(set.getFaceSize(), 2);
    EXPECT_EQ(set.getFaceMaterialIDArray(), (std::vector<int>{1, 0}));
    // Both materials read, in order.
    ASSERT_EQ(set.getPaletteSize(), 2);
    // Material 0 is col(1 0 0 1) times dif(0.5), so its diffuse red is 0.5; material 1 is blue
    // with dif(1).
    EXPECT_FLOAT_EQ(set.getMaterial(0)->getDiffuse()->getR(), 0.5f);
    EXPECT_FLOAT_EQ(set.getMaterial(1)->getDiffuse()->getB(), 1.0f);

    // A name is compared as a whole: its first bytes do not select it.
    zv_IndexFaceSet prefix;
    // The exact two-byte name selects the first object, whose first vertex is (9, 9, 9); the
    // single byte 0x83 matches no name at all.
    ASSERT_TRUE(prefix.readMQOFile(file.name(), "\x83\x7B", true, false, false));
    EXPECT_EQ(prefix.getPosVec(0), zv_Vector(9, 9, 9));
    zv_IndexFaceSet none;
    EXPECT_FALSE(none.readMQOFile(file.name(), "\x83", true, false, false));
}

// The name "my obj" contains a blank, so only the whole quoted text counts; "my" picks the second
// object, and of the two objects named "my obj" the first is read.
TEST(MQOReader, QuotedNamesKeepBlanksAndTheFirstObjectWins)
{
    const std::string text =
        kHeader + object("my obj", {"1 0 0", "0 1 0", "0 0 1"}, {"3 V(0 1 2)"}) +
        object("my", {"2 0 0", "0 2 0", "0 0 2"}, {"3 V(0 1 2)"}) +
        object("my obj", {"3 0 0", "0 3 0", "0 0 3", "4 4 4"}, {"3 V(0 1 2)", "3 V(1 2 3)"});
    zv_IndexFaceSet whole;
    ASSERT_TRUE(whole.readMQOData(text.c_str(), "my obj", true, false, false));
    EXPECT_EQ(positionsOf(whole), (std::vector<zv_Vector>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    zv_IndexFaceSet part;
    ASSERT_TRUE(part.readMQOData(text.c_str(), "my", true, false, false));
    EXPECT_EQ(part.getPosVec(0), zv_Vector(2, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Materials.

struct MaterialCase
{
    // Test-name suffix; must be a valid identifier.
    const char* name;
    // One line of a Material chunk.
    std::string line;
    // Expected alpha, also expected in the A channel of every colour.
    float alpha;
    // The colour arrays are expected R, G, B, each the col() colour scaled by the factor of that
    // attribute.
    float ambient[3];
    float diffuse[3];
    float emission[3];
    float specular[3];
    float shininess;
};

class MaterialLine : public testing::TestWithParam<MaterialCase>
{
};

// Reads a one-material document with the palette flag on, which gives material mode 2, then
// compares alpha, the four colours and shininess within small tolerances.
TEST_P(MaterialLine, BuildsTheMaterial)
{
    const MaterialCase& c = GetParam();
    const std::string text = kHeader + materials({c.line}) + object("obj1", kSquare, {"3 V(0 1 2) M(0)"});
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readMQOData(text.c_str(), "obj1", true, false, true));
    ASSERT_EQ(set.getPaletteSize(), 1);
    EXPECT_EQ(set.getMaterialMode(), 2);
    const zv_Material* m = set.getMaterial(0);
    EXPECT_NEAR(m->getAlpha(), c.alpha, 1e-6);
    const zv_Color* colours[4] = {m->getAmbient(), m->getDiffuse(), m->getEmission(), m->getSpecular()};
    const float* expected[4] = {c.ambient, c.diffuse, c.emission, c.specular};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(colours[i]->getR(), expected[i][0], 1e-6) << "colour " << i;
        EXPECT_NEAR(colours[i]->getG(), expected[i][1], 1e-6) << "colour " << i;
        EXPECT_NEAR(colours[i]->getB(), expected[i][2], 1e-6) << "colour " << i;
        EXPECT_NEAR(colours[i]->getA(), c.alpha, 1e-6) << "colour " << i;
    }
    EXPECT_NEAR(m->getShininess(), c.shininess, 1e-5);
}

// Everything traced: col(1 0.5 0.25 0.8) times amb(0.6) gives (0.6, 0.3, 0.15), and times emi(0.1)
// gives (0.1, 0.05, 0.025); power(30) becomes shininess 30. ColourOnly and NameOnly have no
// factors, so every colour is zero and alpha is 1. DiffuseOnly has dif(0.5) on the 0.2 grey,
// giving 0.1. In QuotedKeyword the name "col" and the text "dif" set nothing, while power(7) still
// applies. AttributesInAnyOrder shows amb before col still scaling col's green.
INSTANTIATE_TEST_SUITE_P(
    Lines, MaterialLine,
    testing::Values(
        MaterialCase{"ColourOnly", "\"a\" col(1 0 0 1)", 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        MaterialCase{"Everything",
                     "\"b\" shader(3) col(1 0.5 0.25 0.8) dif(0.8) amb(0.6) emi(0.1) spc(0.2) power(30) "
                     "tex(\"a.png\")",
                     0.8f,
                     {0.6f, 0.3f, 0.15f},
                     {0.8f, 0.4f, 0.2f},
                     {0.1f, 0.05f, 0.025f},
                     {0.2f, 0.1f, 0.05f},
                     30},
        // Without col the base colour is 0.2 grey.
        MaterialCase{
            "DiffuseOnly", "\"c\" dif(0.5)", 1, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, {0, 0, 0}, {0, 0, 0}, 0},
        MaterialCase{"NameOnly", "\"d\"", 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        // Keywords between quotes are names, not keywords.
        MaterialCase{"QuotedKeyword",
                     "\"col\" vcol(1) power(7) tex(\"dif\")",
                     1,
                     {0, 0, 0},
                     {0, 0, 0},
                     {0, 0, 0},
                     {0, 0, 0},
                     7},
        MaterialCase{"AttributesInAnyOrder",
                     "\"e\" amb(1) col(0 1 0 0.5) spc(0.5)",
                     0.5f,
                     {0, 1, 0},
                     {0, 0, 0},
                     {0, 0, 0},
                     {0, 0.5f, 0},
                     0}),
    [](const testing::TestParamInfo<MaterialCase>& info) { return info.param.name; });

// power(200) is passed to the material, which reports error code 1; the read itself still
// succeeds, and shininess ends at 17 instead of being clamped.
TEST(MQOReader, PowerAbove128IsRefusedByTheMaterial)
{
    const std::string text =
        kHeader + materials({"\"a\" col(1 1 1 1) power(200)"}) + object("obj1", kSquare, {"3 V(0 1 2) M(0)"});
    zv_IndexFaceSet set;
    bool ok = false;
    // captureReports gathers the messages reported while the lambda runs, so the exact report text
    // can be compared.
    const std::string reports =
        zv_test::captureReports([&] { ok = set.readMQOData(text.c_str(), "obj1", true, false, false); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(reports, "zv_Material::setShininess -- ErrorCode 1\nShininess Value Error.\n");
    ASSERT_EQ(set.getPaletteSize(), 1);
    EXPECT_FLOAT_EQ(set.getMaterial(0)->getShininess(), 17.0f);
    // Palette mode off: one material for the whole shape.
    EXPECT_EQ(set.getMaterialMode(), 1);
}

// Each long item sits inside one line: a 1500-byte material name, a vertex line with a 2000-digit
// fourth word, and a face line followed by a COL list of 100 numbers. None of them may spill into
// a following line.
TEST(MQOReader, LongLinesAreReadWhole)
{
    // A material name and face items far beyond 511 bytes do not split lines: material
    // indices stay in place and long face lines read.
    const std::string longName(1500, 'x');
    std::string colours = " COL(";
    for (int i = 0; i < 100; ++i)
        colours += " 4294967295";
    colours += ")";
    const std::string text =
        kHeader + materials({"\"" + longName + "\" col(1 0 0 1) dif(1)", "\"b\" col(0 1 0 1) dif(1)"}) +
        object("obj1", {"0 0 0 " + std::string(2000, '9'), "1 0 0", "1 1 0", "0 1 0"},
               {"4 V(0 1 2 3) M(1) UV(0 0 1 0 1 1 0 1)" + colours});
    TempFile file(text);
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readMQOFile(file.name(), "obj1", true, false, true));
    ASSERT_EQ(set.getPaletteSize(), 2);
    // Material 0 is red and material 1 green, so neither line was cut into extra materials.
    EXPECT_FLOAT_EQ(set.getMaterial(0)->getDiffuse()->getR(), 1.0f);
    EXPECT_FLOAT_EQ(set.getMaterial(1)->getDiffuse()->getG(), 1.0f);
    // The quad with M(1) gives two triangles that both keep ID 1.
    EXPECT_EQ(set.getFaceMaterialIDArray(), (std::vector<int>{1, 1}));
    // The fourth word of the vertex line plays no part; the position is the first three numbers.
    EXPECT_EQ(set.getPosVec(0), zv_Vector(0, 0, 0));
}

TEST(MQOReader, NumbersReadAsAtof)
{
    // Read in pairs as x and y: "1e" gives 1, "1-2" gives 1, "e5" and "-" give 0, "1.2.3" gives
    // 1.2 and "00012.5E-1" gives 1.25, exactly as atof reads them; 3e38 is still inside the float
    // range.
    const std::vector<std::string> words = {"1.e5",   "-.5",       "1e", "0.1", "-0", "12345678901234567890",
                                            "1e-320", "3e38",      "7.", "1-2", "e5", "-",
                                            "1.2.3",  "00012.5E-1"};
    std::vector<std::string> lines;
    // Fourteen words make seven vertex lines, each with z = 0.
    for (size_t i = 0; i < words.size(); i += 2)
        lines.push_back(words[i] + " " + words[i + 1] + " 0");
    std::vector<std::string> faces;
    // Five triangles over consecutive vertices, i, i+1, i+2 for i from 0 to 4, so all seven
    // vertices are used and none is dropped.
    for (size_t i = 0; i + 2 < lines.size(); ++i)
        faces.push_back("3 V(" + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                        std::to_string(i + 2) + ")");
    const std::string text = kHeader + object("obj1", lines, faces);
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    // No split, so getUsedVertices lists the seven lines in file order, one for one.
    parser.setUVSplitMode(false);
    ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1));
    const std::vector<zv_Vector>& v = parser.getUsedVertices();
    ASSERT_EQ(v.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(v[i].x, std::atof(words[2 * i].c_str())) << words[2 * i];
        EXPECT_EQ(v[i].y, std::atof(words[2 * i + 1].c_str())) << words[2 * i + 1];
    }

    // A coordinate that atof makes infinite or NaN, or that no float holds, fails the read.
    for (const char* bad : {"1e400", "-inf", "nan", "4e38"}) {
        std::vector<std::string> badLines = lines;
        badLines[1] = std::string("0 ") + bad + " 0";
        const std::string badText = kHeader + object("obj1", badLines, faces);
        zv_IndexFaceSet target;
        zv_MQOParser reader;
        reader.setMeshData(&target);
        EXPECT_FALSE(reader.readMQOData(badText.c_str(), "obj1", -1, 1)) << bad;
        EXPECT_EQ(target.getPosSize(), 0) << bad;
    }
}

// ---------------------------------------------------------------------------------------------
// Lines and memory.

TEST(MQOReader, LineBreaksAndEmptyLines)
{
    // No header, which the memory reader does not need. The Material chunk declares 4 lines but
    // only 2 are materials, and the face chunk declares 3 lines but holds one face, with blank and
    // blank-only lines in between. The reads still give 3 vertices, 2 materials and ID 1.
    const std::string body =
        materials({"\"a\" col(1 0 0 1)", "", "  \t", "\"b\" col(0 1 0 1)"}) +
        object("obj1", {"0 0 0", "", "1 0 0", "   ", "1 1 0"}, {"3 V(0 1 2) M(1)", "", "\t"}, 3);
    // Every LF becomes CR, so lines end in a bare CR.
    std::string crOnly = body;
    for (char& c : crOnly) {
        if (c == '\n')
            c = '\r';
    }
    // Drops every CR, leaving bare LF endings.
    std::string lfOnly;
    for (char c : body) {
        if (c != '\r')
            lfOnly += c;
    }
    // The closing brace without a line break still closes the object.
    lfOnly.pop_back();

    // Each of the three endings must give the same mesh and palette through the memory reader.
    for (const std::string& text : {body, crOnly, lfOnly}) {
        zv_IndexFaceSet set;
        ASSERT_TRUE(set.readMQOData(text.c_str(), "obj1", true, false, false));
        EXPECT_EQ(set.getPosSize(), 3);
        EXPECT_EQ(set.getPaletteSize(), 2);
        EXPECT_EQ(set.getFaceMaterialIDArray(), (std::vector<int>{1}));
    }
    // The file reader treats the lines alike, the last one without a line break too.
    for (const std::string& text : {body, lfOnly}) {
        TempFile file(kHeader + text);
        zv_IndexFaceSet set;
        ASSERT_TRUE(set.readMQOFile(file.name(), "obj1", true, false, false));
        EXPECT_EQ(set.getPosSize(), 3);
        EXPECT_EQ(set.getPaletteSize(), 2);
    }
}

// Neither text has a header; the second read must replace the quad's mesh and triangles
// completely, leaving nothing of the first.
TEST(MQOReader, AParserReadsAgainFromScratch)
{
    const std::string first = object("obj1", {"0 0 0", "1 0 0", "1 1 0", "0 1 0"}, {"4 V(0 1 2 3)"});
    const std::string second = object("obj1", {"5 0 0", "6 0 0", "6 1 0"}, {"3 V(0 1 2)"});
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    ASSERT_TRUE(parser.readMQOData(first.c_str(), "obj1", -1, 1));
    ASSERT_TRUE(parser.readMQOData(second.c_str(), "obj1", -1, 1));
    EXPECT_EQ(positionsOf(set), (std::vector<zv_Vector>{{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}));
    // The second object's one triangle reversed: V(0 1 2) becomes 3 2 1.
    EXPECT_EQ(parser.getTriangles(), (std::vector<int>{3, 2, 1}));
}

// The memory read accepts the version 1.1 header, and only the three vertices kGoodFace uses are
// kept.
TEST(MQOReader, MemoryReaderSkipsTheHeaderCheck)
{
    const std::string body = object("obj1", kSquare, {kGoodFace});
    const std::string v11 = "Metasequoia Document\r\nFormat Text Ver 1.1\r\n" + body;
    zv_IndexFaceSet set;
    EXPECT_TRUE(set.readMQOData(v11.c_str(), "obj1", true, true, false));
    EXPECT_EQ(set.getPosSize(), 3);
    TempFile file(v11);
    zv_IndexFaceSet fromFile;
    // The same text from a file is refused because of its header.
    EXPECT_FALSE(fromFile.readMQOFile(file.name(), "obj1", true, true, false));
    // The six header words may share one line.
    TempFile oneLine("Metasequoia Document Format Text Ver 1.0\r\n\r\n" + body);
    EXPECT_TRUE(fromFile.readMQOFile(oneLine.name(), "obj1", true, true, false));
}

// Walks the tree in order from getNextNode(nullptr), which starts at the root. A node's name is
// the chunk's header text before its brace, quotes kept, while the chunk record splits it into
// name and argument with the quotes dropped. The root carries no record and appears as "-".
TEST(MQOReader, ChunkTreeRecordsEveryChunk)
{
    const std::string text = kHeader + "Scene {\r\n\tdirlights 1 {\r\n\t\tlight {\r\n\t\t}\r\n\t}\r\n}\r\n" +
                             materials({"\"a\" col(1 1 1 1)"}) + object("obj1", kSquare, {kGoodFace});
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1));
    const zv_Tree* tree = parser.getChunkTree();
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> names;
    std::vector<std::string> args;
    std::vector<int> depths;
    for (zv_TreeData* n = tree->getNextNode(nullptr); n; n = tree->getNextNode(n)) {
        names.push_back(n->getName());
        depths.push_back(n->getDepth());
        const zv_MQOChunk* chunk = static_cast<const zv_MQOChunk*>(n->getObject());
        args.push_back(chunk ? chunk->name + "|" + chunk->argument : "-");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"_MQOParser_root", "Scene", "dirlights 1", "light",
                                               "Material 1", "Object \"obj1\"", "vertex 5", "face 1"}));
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 3, 1, 1, 2, 2}));
    EXPECT_EQ(args, (std::vector<std::string>{"-", "Scene|", "dirlights|1", "light|", "Material|1",
                                              "Object|obj1", "vertex|5", "face|1"}));
}

// Nesting up to 64 chunks is read; the object itself may sit that deep.
TEST(MQOReader, NestingOf64IsRead)
{
    // 64 nested Scene chunks, then 62 wrap chunks around the object, whose vertex and face chunks
    // therefore sit at depth 62 + 1 + 1 = 64, the root being depth 0.
    const std::string text = kHeader + repeat("Scene {\r\n", 64) + repeat("}\r\n", 64) +
                             repeat("wrap {\r\n", 62) + object("obj1", kSquare, {kGoodFace}) +
                             repeat("}\r\n", 62);
    zv_IndexFaceSet set;
    zv_MQOParser parser;
    parser.setMeshData(&set);
    ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1));
    EXPECT_EQ(parser.getChunkTree()->getRoot()->getMaxDepth(), 64);
    EXPECT_EQ(set.getPosSize(), 3);
}

// Hostile documents as the character loader meets them, through the file front of the index
// face set: tens of thousands of flat chunks are read, a nest 100,000 deep is refused. Both
// take one pass over the bytes (bench/bench_model_tree shows the speed).
TEST(MQOReader, HostileChunkStructures)
{
    // 37,000 sibling chunks, each opened and closed at once, followed by the object.
    const int flat = 37000;
    TempFile flatFile(kHeader + repeat("c {\r\n}\r\n", flat) + object("obj1", kSquare, {kGoodFace}));
    // 100,000 anonymous chunks nested inside each other, with LF endings.
    TempFile deepFile(kHeader + repeat("{\n", 100000) + repeat("}\n", 100000) +
                      object("obj1", kSquare, {kGoodFace}));

    zv_IndexFaceSet set;
    EXPECT_TRUE(set.readMQOFile(flatFile.name(), "obj1", false, false, false));
    EXPECT_EQ(set.getPosSize(), 3);

    zv_MQOParser parser;
    parser.setMeshData(&set);
    // The same bytes read through the overload that takes a pointer and a length.
    std::ifstream in(flatFile.name(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(parser.readMQOData(bytes.data(), bytes.size(), "obj1", -1, 1));
    const zv_TreeData* root = parser.getChunkTree()->getRoot();
    // The root holds the 37,000 flat chunks plus the Object chunk; the deepest nodes are the
    // Object's vertex and face chunks, at depth 2.
    EXPECT_EQ(root->getChildrenSize(), flat + 1);
    EXPECT_EQ(root->getMaxDepth(), 2);

    // Refills the set already used above, so the refused deep read can be seen to leave its mesh
    // and palette in place.
    fillSet(set);
    EXPECT_FALSE(set.readMQOFile(deepFile.name(), "obj1", false, false, false));
    EXPECT_EQ(positionsOf(set), (std::vector<zv_Vector>{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}));
    EXPECT_FLOAT_EQ(set.getMaterial(0)->getShininess(), 99.0f);
}

// ---------------------------------------------------------------------------------------------
// Texture targets.

TEST(MQOReader, MeshTextureTarget)
{
    const std::string text =
        kHeader + object("obj1", kSquare, {"4 V(0 1 2 3) UV(0 0 1 0 1 1 0 1)", "3 V(1 4 2)"});
    TempFile file(text);
    zv_MeshTexture mesh;
    ASSERT_TRUE(mesh.readMQOFile(file.name(), "obj1", true));
    ASSERT_EQ(mesh.getTriNum(), 3);
    // (c b a) and (c a d) of the quad, then the triangle (c b a).
    const std::vector<zv_Vector> corners = {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 0},
                                            {0, 1, 0}, {1, 1, 0}, {5, 5, 5}, {1, 0, 0}};
    // The triangle V(1 4 2) reversed is 2 4 1, giving the positions (1,1,0), (5,5,5), (1,0,0) as
    // the last three corners.
    EXPECT_EQ(*mesh.getVertexPosArray(), corners);
    // The triangle without UV gets zero coordinates.
    expectTexCoords(*mesh.getTextureCoordArray(),
                    {{1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // A mesh texture has no palette of the file's and needs no shape target.
    EXPECT_EQ(mesh.getPaletteSize(), 0);
}

TEST(MQOReader, IFSTextureTargetStoresScaledCoordinatesAndSkipsFacesWithoutUV)
{
    // zv_Image is passed 100 x 50; the buffer size of 128 x 64 is what the scaling below divides
    // by.
    zv_Image image(100, 50); // buffer 128 x 64
    // Vertex 4 is used only by a face without UV.
    const std::string text = kHeader + materials({"\"a\" col(1 1 1 1)"}) +
                             object("obj1", kSquare, {"3 V(0 1 2) UV(0 0 1 0 1 1)", "3 V(1 4 2)"});
    // Material selector -1; the set the texture builds keeps the file's one material, while the
    // texture's own palette stays empty.
    zv_IFSTexture texture(&image);
    ASSERT_TRUE(texture.readMQOData(text.c_str(), "obj1", -1, true));
    zv_IndexFaceSet* set = texture.getIFS();
    // Vertices 0, 1, 2 and 4 are used; vertex 3 is dropped.
    ASSERT_EQ(set->getPosSize(), 4);
    EXPECT_EQ(set->getPaletteSize(), 1);
    EXPECT_EQ(texture.getPaletteSize(), 0);
    const std::vector<zv_TexCoord>& coords = *texture.getTextureCoordArray();
    ASSERT_EQ(coords.size(), 4u);
    // rx = 0.78125 and ry = 0.78125: the part of the buffer the image fills.
    const float rx = 100.0f / 128.0f;
    const float ry = 50.0f / 64.0f;
    // File vertex v keeps number v; its UV (u, v) is stored as (u rx, (1 - v) ry).
    expectTexCoords(coords, {{0, ry}, {rx, ry}, {rx, 0}, {0, 0}});
    // One duplicate list per vertex of the set.
    EXPECT_EQ(texture.getDuplicateLists()->size(), 4u);
}

// The cube with the split through the indexed texture: 24 positions, and one duplicate list for
// each of the 8 original vertices, naming its two copies.
TEST(MQOReader, IFSTextureDuplicateListsAndSmoothing)
{
    zv_Image image(64, 64);
    const std::string text = cubeDocument();
    zv_IFSTexture smooth(&image);
    ASSERT_TRUE(smooth.readMQOData(text.c_str(), "cube", -1, true));
    zv_IndexFaceSet* set = smooth.getIFS();
    ASSERT_EQ(set->getPosSize(), 24);
    const std::vector<std::vector<int>>& lists = *smooth.getDuplicateLists();
    ASSERT_EQ(lists.size(), 8u);
    for (size_t v = 0; v < lists.size(); ++v) {
        ASSERT_EQ(lists[v].size(), 2u) << v;
        for (int copy : lists[v]) {
            // Copies are appended after the 8 originals and share the original's position and,
            // with smoothing, its normal.
            EXPECT_GE(copy, 8);
            EXPECT_EQ(set->getPosVec(copy), set->getPosVec(static_cast<int>(v)));
            EXPECT_EQ(set->getVertexNormal(copy, 0), set->getVertexNormal(static_cast<int>(v), 0));
        }
        // A cube corner's three faces average to the diagonal direction.
        const zv_Vector n = set->getVertexNormal(static_cast<int>(v), 0);
        // Each component of the averaged normal has magnitude 1/sqrt(3), about 0.57735; only x is
        // checked.
        EXPECT_NEAR(std::fabs(n.x), 1 / std::sqrt(3.0), 1e-6);
    }
    // Moving a vertex moves its copies.
    ASSERT_TRUE(smooth.moveVertex(1, zv_Vector(7, 7, 7), 1));
    for (int copy : lists[0])
        EXPECT_EQ(set->getPosVec(copy), zv_Vector(7, 7, 7));

    zv_IFSTexture sharp(&image);
    // Without smoothing, a copy keeps a normal of its own that differs from the original's.
    sharp.setNormalSmoothing(false);
    ASSERT_TRUE(sharp.readMQOData(text.c_str(), "cube", -1, true));
    const std::vector<std::vector<int>>& sharpLists = *sharp.getDuplicateLists();
    EXPECT_NE(sharp.getIFS()->getVertexNormal(sharpLists[0][0], 0), sharp.getIFS()->getVertexNormal(0, 0));
}

// A split read of the cube followed by a read of a one-triangle object must leave only the second
// read's positions, coordinates and duplicate lists.
TEST(MQOReader, ReadingAgainReplacesCoordinatesAndDuplicates)
{
    zv_Image image(64, 64);
    zv_IFSTexture texture(&image);
    ASSERT_TRUE(texture.readMQOData(cubeDocument().c_str(), "cube", -1, true));
    const std::string small = object("obj1", kSquare, {"3 V(0 1 2) UV(0 0 1 0 1 1)"});
    // This text has no header; its triangle uses vertices 0 to 2 of kSquare, so 3 vertices remain.
    ASSERT_TRUE(texture.readMQOData(small.c_str(), "obj1", -1, true));
    EXPECT_EQ(texture.getIFS()->getPosSize(), 3);
    EXPECT_EQ(texture.getTextureCoordArray()->size(), 3u);
    EXPECT_EQ(texture.getDuplicateLists()->size(), 3u);
}

TEST(MQOReader, IFSTextureWithoutSplitHasNoDuplicateLists)
{
    // Duplicate lists come only from the split: a read without it leaves none, not even
    // those of an earlier split read, so moveVertex has nothing to move.
    zv_Image image(64, 64);
    zv_IFSTexture texture(&image);
    ASSERT_TRUE(texture.readMQOData(cubeDocument().c_str(), "cube", -1, true));
    ASSERT_EQ(texture.getDuplicateLists()->size(), 8u);
    // Same cube without the split: 8 vertices, one coordinate each, and an empty list of
    // duplicates.
    ASSERT_TRUE(texture.readMQOData(cubeDocument().c_str(), "cube", -1, false));
    EXPECT_EQ(texture.getIFS()->getPosSize(), 8);
    EXPECT_TRUE(texture.getDuplicateLists()->empty());
    // With no duplicate lists, smoothDuplicateNormals reports 0, and moveVertex returns false,
    // leaving the position where it was.
    EXPECT_EQ(texture.smoothDuplicateNormals(), 0);
    EXPECT_FALSE(texture.moveVertex(0, zv_Vector(7, 7, 7), 0));
    EXPECT_EQ(texture.getIFS()->getPosVec(0), zv_Vector(0, 0, 0));
    // Every vertex still has one coordinate.
    EXPECT_EQ(texture.getTextureCoordArray()->size(), 8u);
}

// ---------------------------------------------------------------------------------------------
// Public sample models.

struct FaceRecord
{
    // -1 when the face line has no M(...).
    int material = -1;
    // The face's UV pairs in file order, one per corner, kept in double precision.
    std::vector<std::pair<double, double>> uvs;
};

struct ObjectCounts
{
    std::string name;
    int declaredVertices = 0;
    int vertexLines = 0;
    int declaredFaces = 0;
    int faceLines = 0;
    // Such faces are counted as lines but never enter triangles, used, uvs or faces.
    bool hasOtherFaces = false; // faces of other than 3 or 4 corners
    int triangles = 0;
    // Vertex numbers used by faces of 3 or 4 corners.
    std::set<int> used;
    // Distinct coordinates each used vertex carries, rounded to float as the reader stores them.
    std::map<int, std::set<std::pair<float, float>>> uvs;
    std::vector<FaceRecord> faces; // faces of 3 or 4 corners

    // The vertex count a split read should give: each used vertex counts once per distinct
    // coordinate, or once if no face gives it one; the cube gives 8 x 3 = 24.
    int splitVertices() const
    {
        int n = 0;
        for (int v : used) {
            auto it = uvs.find(v);
            n += it == uvs.end() ? 1 : static_cast<int>(it->second.size());
        }
        return n;
    }
};

// Counts each object's vertices and faces with a scan of its own.
std::vector<ObjectCounts> scanObjects(const std::string& path)
{
    // Reads line by line in binary mode and strips a trailing CR, so CRLF and LF files scan alike;
    // leading blanks and tabs are skipped and blank lines ignored.
    std::vector<ObjectCounts> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inFace = false;
    bool inVertex = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const std::string s = line.substr(start);
        // An object's name runs from just after its opening quote to the last quote on the line.
        if (s.compare(0, 8, "Object \"") == 0) {
            out.emplace_back();
            out.back().name = s.substr(8, s.rfind('"') - 8);
        } else if (!out.empty() && s.compare(0, 7, "vertex ") == 0) {
            out.back().declaredVertices = std::atoi(s.c_str() + 7);
            inVertex = true;
        } else if (!out.empty() && s.compare(0, 5, "face ") == 0) {
            out.back().declaredFaces = std::atoi(s.c_str() + 5);
            inFace = true;
        } else if ((inFace || inVertex) && s[0] == '}') {
            inFace = false;
            inVertex = false;
        } else if (inVertex) {
            ++out.back().vertexLines;
        } else if (inFace) {
            ObjectCounts& o = out.back();
            ++o.faceLines;
            // atoi reads the corner count at the start of the face line; counts other than 3 or 4
            // only mark the object.
            const int n = std::atoi(s.c_str());
            if (n != 3 && n != 4) {
                o.hasOtherFaces = true;
                continue;
            }
            // A triangle adds 1 and a quad 2.
            o.triangles += n - 2;
            o.faces.emplace_back();
            const char* m = std::strstr(s.c_str(), "M(");
            if (m)
                o.faces.back().material = std::atoi(m + 2);
            const char* v = std::strstr(s.c_str(), "V(") + 2;
            int corners[4];
            // strtol parses the corner numbers one after another, each starting where the last
            // ended.
            for (int k = 0; k < n; ++k) {
                char* end = nullptr;
                corners[k] = static_cast<int>(std::strtol(v, &end, 10));
                v = end;
                o.used.insert(corners[k]);
            }
            // Faces without UV keep their corners in used but add no coordinates.
            const char* uv = std::strstr(s.c_str(), "UV(");
            if (!uv)
                continue;
            uv += 3;
            for (int k = 0; k < n; ++k) {
                char* end = nullptr;
                const double u = std::strtod(uv, &end);
                // u and v are parsed as two consecutive numbers; each pair goes into the vertex's
                // set of coordinates and into the face record.
                const double w = std::strtod(end, &end);
                uv = end;
                o.uvs[corners[k]].insert({static_cast<float>(u), static_cast<float>(w)});
                o.faces.back().uvs.push_back({u, w});
            }
        }
    }
    return out;
}

// Fixture files lie under the mqo directory of the test fixtures.
std::string fixture(const std::string& relative)
{
    return zv_test::fixturesDir() + "/mqo/" + relative;
}

class LSBattleModel : public testing::TestWithParam<const char*>
{
};

// For every scanned object, the declared counts must match the line counts. A whole read must give
// the triangles and the used vertices, and a split read the triangles and splitVertices. The mesh
// texture must give the same triangles. Objects with faces of other sizes are refused by both set
// reads.
TEST_P(LSBattleModel, EveryObjectReadsWithItsCounts)
{
    ZV_REQUIRE_FIXTURES();
    const std::string path = fixture(std::string("lsbattle/") + GetParam());
    const std::vector<ObjectCounts> objects = scanObjects(path);
    ASSERT_FALSE(objects.empty());
    int read = 0;
    for (const ObjectCounts& o : objects) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.vertexLines, o.declaredVertices);
        EXPECT_EQ(o.faceLines, o.declaredFaces);
        zv_IndexFaceSet whole;
        zv_IndexFaceSet split;
        const bool wholeOk = whole.readMQOFile(path, o.name, true, false, false);
        const bool splitOk = split.readMQOFile(path, o.name, true, true, false);
        if (o.hasOtherFaces) {
            // Objects holding edges (faces of 2 corners) are refused.
            EXPECT_FALSE(wholeOk);
            EXPECT_FALSE(splitOk);
            continue;
        }
        ASSERT_TRUE(wholeOk);
        ASSERT_TRUE(splitOk);
        EXPECT_EQ(whole.getFaceSize(), o.triangles);
        EXPECT_EQ(whole.getPosSize(), static_cast<int>(o.used.size()));
        EXPECT_LE(whole.getPosSize(), o.declaredVertices);
        EXPECT_EQ(split.getFaceSize(), o.triangles);
        EXPECT_EQ(split.getPosSize(), o.splitVertices());
        zv_MeshTexture mesh;
        ASSERT_TRUE(mesh.readMQOFile(path, o.name, true));
        EXPECT_EQ(mesh.getTriNum(), o.triangles);
        ++read;
    }
    // At least one object of each model must actually be read, so a file whose objects were all
    // refused does not pass.
    EXPECT_GT(read, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, LSBattleModel, testing::Values("Golem.mqo", "Phoenix.mqo"));

// Reads every texture named by the file's materials, as the character loader does.
std::map<std::string, std::string> textureNames(const std::string& path)
{
    std::map<std::string, std::string> out; // material index -> texture name
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int index = -1;
    while (std::getline(in, line)) {
        if (line.compare(0, 9, "Material ") == 0) {
            index = 0;
            continue;
        }
        if (index < 0)
            continue;
        if (line.find('}') == 0)
            break;
        const size_t tex = line.find("tex(\"");
        if (tex != std::string::npos)
            out[std::to_string(index)] = line.substr(tex + 5, line.find('"', tex + 5) - tex - 5);
        ++index;
    }
    return out;
}

// For each textured material, loads its image as JPEG or PNG by file name. Every object without
// faces of other sizes is then read into an indexed texture with that material as selector, and
// the same read into a plain set. When the plain set has no face of the material, the texture read
// must fail too.
TEST(LSBattleTextures, TexturedObjectsGetCoordinatesForEveryVertex)
{
    ZV_REQUIRE_FIXTURES();
    int texturedObjects = 0;
    for (const char* model : {"Golem.mqo", "Phoenix.mqo"}) {
        const std::string path = fixture(std::string("lsbattle/") + model);
        const std::map<std::string, std::string> textures = textureNames(path);
        ASSERT_FALSE(textures.empty()) << model;
        for (const auto& entry : textures) {
            zv_Image image;
            const std::string file = fixture("lsbattle/" + entry.second);
            const bool jpeg = file.find(".jpg") != std::string::npos;
            ASSERT_TRUE(jpeg ? image.readJPG(file) : image.readPNG(file)) << file;
            ASSERT_GT(image.getWidth(), 0);
            for (const ObjectCounts& o : scanObjects(path)) {
                if (o.hasOtherFaces)
                    continue;
                SCOPED_TRACE(o.name + " / " + entry.second);
                const int material = std::atoi(entry.first.c_str());
                zv_IFSTexture texture(&image);
                texture.setTextureQuality(1);
                const bool ok = texture.readMQOFile(path, o.name, material, true);
                zv_IndexFaceSet plain;
                if (!plain.readMQOFile(path, o.name, material, true, true, false)) {
                    EXPECT_FALSE(ok); // no face of that material in this object
                    continue;
                }
                ASSERT_TRUE(ok);
                ++texturedObjects;
                const int vertices = texture.getIFS()->getPosSize();
                EXPECT_EQ(vertices, plain.getPosSize());
                ASSERT_EQ(texture.getTextureCoordArray()->size(), static_cast<size_t>(vertices));
                // The stored coordinates are the file's (u, 1 - v) of the faces read, scaled to
                // the part of the buffer the image fills; a vertex without any gets (0, 0).
                const float rx = static_cast<float>(double(image.getWidth()) / image.getBufferSize()->w);
                const float ry = static_cast<float>(double(image.getHeight()) / image.getBufferSize()->h);
                // The coordinates the file gives the faces of this material, flipped to 1 - v and
                // scaled.
                std::set<std::pair<float, float>> expected;
                for (const FaceRecord& f : o.faces) {
                    if (f.material != material)
                        continue;
                    for (const std::pair<double, double>& uv : f.uvs)
                        expected.insert(
                            {static_cast<float>(uv.first) * rx, static_cast<float>(1.0 - uv.second) * ry});
                }
                std::set<std::pair<float, float>> stored;
                for (const zv_TexCoord& c : *texture.getTextureCoordArray())
                    stored.insert({c.s, c.t});
                std::set<std::pair<float, float>> extra;
                std::set_difference(stored.begin(), stored.end(), expected.begin(), expected.end(),
                                    std::inserter(extra, extra.begin()));
                // (0, 0) is allowed as an extra, being what a vertex gets when no face gives it a
                // coordinate.
                extra.erase({0.0f, 0.0f});
                EXPECT_TRUE(extra.empty()) << extra.size() << " coordinates not in the file";
                // Every coordinate from the file must appear among those stored.
                EXPECT_TRUE(std::includes(stored.begin(), stored.end(), expected.begin(), expected.end()));
            }
        }
    }
    // Across both models, at least three object and material pairs must have been read with
    // textures.
    EXPECT_GE(texturedObjects, 3);
}

// Fixtures whose files the reader refuses, each with a version 1.1 header.
const char* const kVersion11Files[] = {"lsbattle/marisa.mqo",
                                       "blendermqo/mirrored_multiple_axes.mqo",
                                       "blendermqo/multiple_objects.mqo",
                                       "blendermqo/scene.mqo",
                                       "blendermqo/simple.mqo",
                                       "blendermqo/single_material_with_materialex2.mqo",
                                       "blendermqo/single_object_with_bvertex.mqo",
                                       "blendermqo/single_object_with_edge.mqo",
                                       "blendermqo/texture.mqo"};

// Every object of these files is refused from the file, and the set is left with no positions.
TEST(MQOFixtures, Version11FilesAreRefused)
{
    ZV_REQUIRE_FIXTURES();
    for (const char* name : kVersion11Files) {
        const std::string path = fixture(name);
        for (const ObjectCounts& o : scanObjects(path)) {
            zv_IndexFaceSet set;
            EXPECT_FALSE(set.readMQOFile(path, o.name, true, true, false)) << name << " " << o.name;
            EXPECT_EQ(set.getPosSize(), 0);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A document loaded once: every object read from it gives what a read of the file gives.

namespace {

// What a read left in a set: its vertices, faces, palette and normals, as text.
std::string setText(const zv_IndexFaceSet& set)
{
    // Puts positions and first normals, each face's corners and material ID, and the palette size
    // and mode into one string, so two whole results compare in one expectation.
    std::ostringstream out;
    for (int i = 0; i < set.getPosSize(); ++i) {
        const zv_Vector p = set.getPosVec(i);
        const zv_Vector n = set.getVertexNormal(i, 0);
        out << p.x << " " << p.y << " " << p.z << " / " << n.x << " " << n.y << " " << n.z << ";";
    }
    for (int f = 0; f < set.getFaceSize(); ++f) {
        for (int v : set.getFaceData(f))
            out << v << ",";
        out << set.getFaceMaterialID(f) << ";";
    }
    out << "palette " << set.getPaletteSize() << " mode " << int(set.getMaterialMode());
    return out.str();
}

TEST(MQODocument, ObjectReadsMatchFileReads)
{
    const std::string good = materials({"\"m\" col(1 0 0 1) dif(0.8) amb(0.6) emi(0) spc(0) power(5)"});
    // An object with a vertex line that is no numbers and a face of 9 corners naming one vertex,
    // so any read of "bad" fails.
    const std::string bad =
        "Object \"bad\" {\r\n\tvertex 1 {\r\n\t\tx y\r\n\t}\r\n\tface 1 {\r\n\t\t9 V(0)\r\n\t}\r\n}\r\n";
    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"materials after the objects",
         kHeader + object("a", kSquare, {kGoodFace}) + object("b", kSquare, {"4 V(0 1 2 3)"}) + good},
        {"an object nested in another chunk, a second of the same name, a broken one",
         kHeader + good + "Scene {\r\n" + object("a", kSquare, {"3 V(0 1 2)"}) + "}\r\n" +
             object("a", kSquare, {"3 V(1 2 3)"}) + bad},
        {"a material chunk inside an object",
         kHeader + "Object \"a\" {\r\n" + good +
             "\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
             "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n"},
        {"a chunk left open", kHeader + object("a", kSquare, {kGoodFace}) + "Object \"b\" {\r\n"},
        {"nesting too deep",
         kHeader + object("a", kSquare, {kGoodFace}) + repeat("{\n", 65) + repeat("}\n", 65)},
        {"a broken material line",
         kHeader + object("a", kSquare, {kGoodFace}) + materials({"\"m\" col(1 0"})},
        {"a wrong header",
         "Metasequoia Document\r\nFormat Text Ver 1.1\r\n" + object("a", kSquare, {kGoodFace})},
        {"Shift-JIS names", kHeader + object("\x83\x7b\x83\x66\x83\x42", kSquare, {kGoodFace}) +
                                object("\x95\x5c \x7b", kSquare, {kGoodFace})},
        {"too few vertices", kHeader + object("a", kSquare, {kGoodFace}, 9)},
    };
    // Names present in some cases and absent in others, including one in no case and two Shift-JIS
    // names, one of them with a blank and a brace byte.
    const std::vector<std::string> names = {
        "a", "b", "bad", "missing", "\x83\x7b\x83\x66\x83\x42", "\x95\x5c \x7b"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(c.text);
        zv_MQODocument document;
        // Loading succeeds whatever the content, and the document holds the file's bytes exactly.
        ASSERT_TRUE(document.load(file.name()));
        EXPECT_EQ(std::string(document.data(), document.size()), c.text);
        for (const std::string& name : names) {
            for (bool uvSplit : {false, true}) {
                zv_IndexFaceSet fromFile, fromDocument;
                // Each name is read from the file and from the document, with and without the
                // split, and the answers and whole results must agree.
                const bool a = fromFile.readMQOFile(file.name(), name, -1, true, uvSplit, true);
                const bool b = fromDocument.readMQODocument(document, name, -1, true, uvSplit, true);
                EXPECT_EQ(a, b) << name;
                EXPECT_EQ(setText(fromFile), setText(fromDocument)) << name;
                // Made empty, then given a 64 x 64 buffer with create.
                zv_Image image(0, 0);
                image.create(64, 64, true);
                zv_IFSTexture textureFromFile(&image), textureFromDocument(&image);
                // The same comparison through indexed textures with material selector 0, duplicate
                // lists included.
                EXPECT_EQ(textureFromFile.readMQOFile(file.name(), name, 0, uvSplit),
                          textureFromDocument.readMQODocument(document, name, 0, uvSplit));
                EXPECT_EQ(setText(*textureFromFile.getIFS()), setText(*textureFromDocument.getIFS()));
                EXPECT_EQ(*textureFromFile.getDuplicateLists(), *textureFromDocument.getDuplicateLists());
            }
        }
    }
    // A file that cannot be opened does not load, and a read from the unloaded document fails.
    zv_MQODocument absent;
    EXPECT_FALSE(absent.load(testing::TempDir() + "no_such_file.mqo"));
    zv_IndexFaceSet set;
    EXPECT_FALSE(set.readMQODocument(absent, "a", -1, true, true, false));
}

// The chunk tree of a read as text: each node's parent, name and chunk record.
std::string chunkText(const zv_Tree* tree)
{
    // Starts at the root itself and follows getNextNode. Each line shows the parent's name, or "-"
    // for the root, then the node's name and any chunk record.
    std::string out;
    for (zv_TreeData* node = tree->getRoot(); node; node = tree->getNextNode(node)) {
        out += (node->getParent() ? node->getParent()->getName() : std::string("-")) + ">" + node->getName();
        if (const zv_MQOChunk* chunk = static_cast<const zv_MQOChunk*>(node->getObject()))
            out += "[" + chunk->name + "|" + chunk->argument + "]";
        out += "\n";
    }
    return out;
}

// The reader itself, file against document: answer, failure and its line, chunk tree,
// materials and the palette the set got, around material chunks before, after and inside the
// object, chunks inside material chunks, and material lines that do not parse.
TEST(MQODocument, ReaderResultsMatchFileReads)
{
    const std::string red = "\"red\" col(1 0 0 1) dif(0.8) amb(0.6) emi(0.1) spc(0.2) power(5)";
    // Braces inside the quoted name must not open or close chunks.
    const std::string blue = "\"bl{ue}\" col(0 0 1 0.5) dif(0.5) amb(0.25) emi(0) spc(0.5) power(30)";
    // Uses material 1, so the palette order matters to the result.
    const std::string face = "3 V(0 1 2) M(1) UV(0 0 1 0 1 1)";
    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"materials before", kHeader + materials({red, blue}) + object("a", kSquare, {face})},
        {"material chunks on both sides",
         kHeader + materials({red}) + object("a", kSquare, {face}) + materials({blue, red})},
        {"blank and separator lines, a line closing the chunk", kHeader + "Material 3 {\r\n\r\n\t" + red +
                                                                    "\r\n\t , \r\n\t" + blue + " }\r\n" +
                                                                    object("a", kSquare, {face})},
        {"a chunk inside the material chunk", kHeader + "Material 2 {\r\n\t" + red + "\r\n\tTex {\r\n\t\t" +
                                                  blue + "\r\n\t}\r\n\t" + blue + "\r\n}\r\n" +
                                                  object("a", kSquare, {face})},
        {"a material chunk inside the object",
         kHeader + materials({blue}) + "Object \"a\" {\r\n" + materials({red}) +
             "\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
             "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n"},
        {"a broken material line after a broken object",
         kHeader + object("a", kSquare, {"3 V(0 1"}) + materials({red, "\"m\" col(1 0"})},
        {"a broken object between material chunks",
         kHeader + materials({red, blue}) + object("a", kSquare, {"3 V(0 1"}) + materials({blue})},
        {"a broken material line before the object",
         kHeader + materials({red, "\"m\" dif(x)"}) + object("a", kSquare, {face})},
        {"no materials", kHeader + object("a", kSquare, {face})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(c.text);
        zv_MQODocument document;
        ASSERT_TRUE(document.load(file.name()));
        zv_IndexFaceSet fromFile, fromDocument;
        zv_MQOParser fileReader, documentReader;
        fileReader.setMeshData(&fromFile);
        documentReader.setMeshData(&fromDocument);
        // Compares the answer, the failure and its line, the chunk tree, the materials the reader
        // collected, the palette each set got and the sets themselves, between the file and the
        // document read.
        EXPECT_EQ(fileReader.readMQOFile(file.name(), "a", -1, 1),
                  documentReader.readMQODocument(document, "a", -1, 1));
        EXPECT_EQ(fileReader.getFailure(), documentReader.getFailure());
        EXPECT_EQ(fileReader.getFailureLine(), documentReader.getFailureLine());
        EXPECT_EQ(chunkText(fileReader.getChunkTree()), chunkText(documentReader.getChunkTree()));
        EXPECT_EQ(fileReader.getMaterials(), documentReader.getMaterials());
        EXPECT_EQ(*fromFile.getPaletteObject()->getMaterialVector(),
                  *fromDocument.getPaletteObject()->getMaterialVector());
        EXPECT_EQ(setText(fromFile), setText(fromDocument));
    }
}

// Shapes read from a document with a shared palette point at it, filled once with the file's
// materials; a palette holding another number of materials is left alone and the shape gets
// its own.
TEST(MQODocument, SharedPaletteHoldsTheFileMaterials)
{
    const std::string red = "\"red\" col(1 0 0 1) dif(0.8) amb(0.6) emi(0.1) spc(0.2) power(5)";
    const std::string blue = "\"blue\" col(0 0 1 0.5) dif(0.5) amb(0.25) emi(0) spc(0.5) power(30)";
    TempFile file(kHeader + materials({red, blue}) + object("a", kSquare, {"3 V(0 1 2) M(1)"}) +
                  object("b", kSquare, {"4 V(0 1 2 3) M(0)"}));
    zv_IndexFaceSet reference;
    // A plain file read of object a, whose own palette gives the file's two materials to compare
    // against.
    ASSERT_TRUE(reference.readMQOFile(file.name(), "a", -1, true, true, false));
    const std::vector<zv_Material> fileMaterials = *reference.getPaletteObject()->getMaterialVector();
    ASSERT_EQ(fileMaterials.size(), 2u);

    zv_MQODocument document;
    ASSERT_TRUE(document.load(file.name()));
    zv_Palette shared;
    // Starts with color ID 3; after the reads the shared palette is expected at -1.
    shared.setColorID(3);
    document.setSharedPalette(&shared);
    zv_IndexFaceSet a, b;
    zv_Image image(0, 0);
    image.create(64, 64, true);
    zv_IFSTexture textured(&image);
    // Set a is read with the palette flag off and b with it on, so their modes are 1 and 2 while
    // both point at the shared palette.
    ASSERT_TRUE(a.readMQODocument(document, "a", -1, true, true, false));
    ASSERT_TRUE(b.readMQODocument(document, "b", -1, true, true, true));
    ASSERT_TRUE(textured.readMQODocument(document, "b", -1, true));
    for (zv_Shape* shape :
         {static_cast<zv_Shape*>(&a), static_cast<zv_Shape*>(&b), static_cast<zv_Shape*>(textured.getIFS())})
        EXPECT_EQ(shape->getPaletteObject(), &shared);
    EXPECT_EQ(*shared.getMaterialVector(), fileMaterials);
    EXPECT_EQ(shared.getColorID(), -1);
    EXPECT_EQ(a.getMaterialMode(), 1);
    EXPECT_EQ(b.getMaterialMode(), 2);
    // Apart from where the palette lives, a's result equals the plain file read.
    EXPECT_EQ(setText(a), setText(reference));

    zv_Palette other;
    // This palette holds 1 material while the file declares 2, so it is not used: the shape gets
    // its own palette with the file's materials, and this one keeps its single entry.
    other.pushPalette(fileMaterials[0]);
    document.setSharedPalette(&other);
    zv_IndexFaceSet own;
    ASSERT_TRUE(own.readMQODocument(document, "a", -1, true, true, false));
    EXPECT_NE(own.getPaletteObject(), &other);
    EXPECT_EQ(*own.getPaletteObject()->getMaterialVector(), fileMaterials);
    EXPECT_EQ(other.getMaterialVector()->size(), 1u);
}

TEST(MQODocument, FixtureObjectsMatchFileReads)
{
    ZV_REQUIRE_FIXTURES();
    // The same object names are tried in every model; names a model lacks must fail alike from the
    // file and from the document.
    const std::string dir = zv_test::fixturesDir() + "/mqo/lsbattle/";
    for (const char* file : {"Golem.mqo", "Phoenix.mqo", "marisa.mqo"}) {
        zv_MQODocument document;
        ASSERT_TRUE(document.load(dir + file));
        for (const char* name : {"obj1", "obj2", "bdef:body", "bdef:hane"}) {
            zv_IndexFaceSet fromFile, fromDocument;
            EXPECT_EQ(fromFile.readMQOFile(dir + file, name, -1, true, true, false),
                      fromDocument.readMQODocument(document, name, -1, true, true, false))
                << file << " " << name;
            EXPECT_EQ(setText(fromFile), setText(fromDocument)) << file << " " << name;
        }
    }
}

// A plain set read with the UV split gives a vertex and its copies one normal.
// The number a file's Material chunk declares; 0 without one.
int declaredMaterials(const std::string& text)
{
    // Looks for "Material " at the start of a line, after a newline, and reads the count that
    // follows with atoi.
    const size_t at = text.find("\nMaterial ");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 10);
}

// Every fixture through every target kind and read form, from the file and from its text.
// An object gives its scanned counts and the file's palette; an object holding edges, one
// without faces or without a text vertex chunk (binary "BVertex") and a name that is not
// there are refused and leave the target empty. A
// version 1.1 file is refused, but its text is read (the header is checked on files only).
// The sanitizer build checks the reads themselves.
TEST(MQOFixtures, EveryFixtureThroughEveryTarget)
{
    ZV_REQUIRE_FIXTURES();
    struct File
    {
        std::string name;
        // True for files with a version 1.0 header; the file reader refuses the others.
        bool version10;
    };
    std::vector<File> files = {{"lsbattle/Golem.mqo", true}, {"lsbattle/Phoenix.mqo", true}};
    for (const char* name : kVersion11Files)
        files.push_back({name, false});
    zv_Image image(256, 256);
    int fileReads = 0, textReads = 0;
    for (const File& file : files) {
        const std::string path = fixture(file.name);
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << path;
        // The palette size every successful read should give.
        const int materials = declaredMaterials(text);
        std::vector<ObjectCounts> objects = scanObjects(path); // none in scene.mqo
        // A name in no file, with zero counts, so every read of it must fail.
        objects.emplace_back();
        objects.back().name = "no such object";
        for (const ObjectCounts& o : objects) {
            // A read should succeed only for an object declaring both text vertices and faces and
            // holding no faces of other sizes; from a file it also needs the version 1.0 header.
            const bool fromText = o.declaredFaces > 0 && o.declaredVertices > 0 && !o.hasOtherFaces;
            const bool fromFile = fromText && file.version10;
            fileReads += fromFile;
            textReads += fromText;
            for (bool split : {false, true}) {
                SCOPED_TRACE(file.name + " / " + o.name + (split ? " split" : ""));
                // Without the split a read keeps the used vertices; with it, splitVertices.
                const int vertices = split ? o.splitVertices() : static_cast<int>(o.used.size());
                // What a read that gives the object leaves, or an empty target.
                auto expectSet = [&](const zv_IndexFaceSet& set, bool read, int palette) {
                    EXPECT_EQ(set.getFaceSize(), read ? o.triangles : 0);
                    EXPECT_EQ(set.getPosSize(), read ? vertices : 0);
                    EXPECT_EQ(set.getPaletteSize(), read ? palette : 0);
                };
                zv_IndexFaceSet set, setFromText;
                EXPECT_EQ(set.readMQOFile(path, o.name, true, split, true), fromFile);
                EXPECT_EQ(setFromText.readMQOData(text.c_str(), o.name, true, split, true), fromText);
                expectSet(set, fromFile, materials);
                expectSet(setFromText, fromText, materials);
                // Only when both reads succeed are their whole results compared.
                if (fromFile) {
                    EXPECT_EQ(setText(setFromText), setText(set));
                }

                zv_MeshTexture mesh;
                EXPECT_EQ(mesh.readMQOFile(path, o.name, split), fromFile);
                EXPECT_EQ(mesh.getTriNum(), fromFile ? o.triangles : 0);

                zv_IFSTexture texture(&image), textureFromText(&image);
                EXPECT_EQ(texture.readMQOFile(path, o.name, -1, split), fromFile);
                EXPECT_EQ(textureFromText.readMQOData(text.c_str(), o.name, -1, split), fromText);
                expectSet(*texture.getIFS(), fromFile, materials);
                expectSet(*textureFromText.getIFS(), fromText, materials);
                // The indexed texture stores one coordinate per vertex of its set, or none after a
                // failed read.
                EXPECT_EQ(texture.getTextureCoordArray()->size(),
                          static_cast<size_t>(fromFile ? vertices : 0));
                EXPECT_EQ(textureFromText.getTextureCoordArray()->size(),
                          static_cast<size_t>(fromText ? vertices : 0));
                if (fromFile) {
                    EXPECT_EQ(setText(*textureFromText.getIFS()), setText(*texture.getIFS()));
                }
            }
        }
    }
    // Only the objects of the two version 1.0 models are read from files; the text reads add those
    // of the version 1.1 files.
    EXPECT_GE(fileReads, 3); // the objects of the two version 1.0 models
    EXPECT_GT(textReads, fileReads);
}

TEST(MQODocument, PlainSetSmoothsAcrossSplitCopies)
{
    // Two triangles in different planes share the edge 0-1 with different coordinates at both
    // ends. Vertex 0 has (0,0) and (0.2,0.2), vertex 1 has (1,0) and (0.5,0.5), so the split adds
    // two copies: 4 + 2 = 6 vertices.
    TempFile file(kHeader + "Object \"fold\" {\r\n\tvertex 4 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t1 1 0\r\n"
                            "\t\t1 0 1\r\n\t}\r\n\tface 2 {\r\n\t\t3 V(0 1 2) UV(0 0 1 0 1 1)\r\n"
                            "\t\t3 V(1 0 3) UV(0.5 0.5 0.2 0.2 0.9 0.9)\r\n\t}\r\n}\r\n");
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readMQOFile(file.name(), "fold", true, true, false));
    ASSERT_EQ(set.getPosSize(), 6);
    for (int a = 0; a < 6; ++a) {
        for (int b = a + 1; b < 6; ++b) {
            // Every pair at one position, an original and its copy, must carry the same normal
            // within 1e-6.
            if (set.getPosVec(a) == set.getPosVec(b)) {
                ZV_EXPECT_VEC_NEAR(set.getVertexNormal(a, 0), set.getVertexNormal(b, 0), 1e-6);
            }
        }
    }
}

// Everything a reader hands out after a read, as text.
std::string readerText(const zv_MQOParser& parser)
{
    // Lists used vertices, triangle corners, material IDs, per-triangle hasCoords, corner
    // coordinates and copy lists in one string, so two readers compare in one expectation.
    std::ostringstream out;
    for (const zv_Vector& v : parser.getUsedVertices())
        out << v.x << " " << v.y << " " << v.z << ";";
    out << "|";
    for (int v : parser.getTriangles())
        out << v << ",";
    out << "|";
    for (int m : parser.getMaterialIDs())
        out << m << ",";
    out << "|";
    // hasCoords is asked once per triangle, there being one material ID per triangle.
    for (size_t t = 0; t < parser.getMaterialIDs().size(); ++t)
        out << parser.hasCoords(static_cast<int>(t));
    out << "|";
    for (const zv_TexCoord& c : parser.getTriangleCoords())
        out << c.s << " " << c.t << ";";
    out << "|" << parser.getCopies().size() << ":";
    for (const std::vector<int>& list : parser.getCopies()) {
        for (int v : list)
            out << v << ",";
        out << ";";
    }
    return out.str();
}

// Readers keep their lists for the next reader of the thread: a reader that takes the lists a
// larger split left behind, or reads again itself, gives what a reader made from nothing gives.
TEST(MQOReader, KeptListsLeaveNothingOfEarlierReads)
{
    // The cube, whose split leaves large lists, against a small object with a shared edge, a
    // triangle without UV and a triangle with no M.
    const std::string large = cubeDocument();
    const std::string small =
        kHeader + object("cube", kSquare,
                         {"3 V(0 1 2) M(0) UV(0 0 1 0 1 1)", "3 V(0 2 3) UV(0 0 0.5 0.5 0 1)", "3 V(3 2 1)"});
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "no split");
        std::string expectedReader;
        std::string expectedSet;
        {
            // The first reader holds the thread's lists, so the second starts from nothing.
            zv_IndexFaceSet first;
            // Kept alive until the end of this block, so the fresh reader below gets nothing it
            // left.
            zv_MQOParser holder;
            holder.setMeshData(&first);
            ASSERT_TRUE(holder.readMQOData(large.c_str(), "cube", -1, 1));
            zv_IndexFaceSet set;
            zv_MQOParser fresh;
            fresh.setUVSplitMode(split);
            fresh.setMeshData(&set);
            ASSERT_TRUE(fresh.readMQOData(small.c_str(), "cube", -1, 1));
            expectedReader = readerText(fresh);
            expectedSet = setText(set);
        }
        {
            // Takes the lists the large split left.
            zv_IndexFaceSet set;
            // The holder above is gone, so this reader may take the lists its large split left,
            // and must still match the fresh reader.
            zv_MQOParser kept;
            kept.setUVSplitMode(split);
            kept.setMeshData(&set);
            ASSERT_TRUE(kept.readMQOData(small.c_str(), "cube", -1, 1));
            EXPECT_EQ(readerText(kept), expectedReader);
            EXPECT_EQ(setText(set), expectedSet);
        }
        {
            // Reads the large object, then the small one again.
            zv_IndexFaceSet set;
            zv_MQOParser again;
            again.setMeshData(&set);
            // The same reader reads the large cube with its initial split mode, then the small
            // object in the mode under test.
            ASSERT_TRUE(again.readMQOData(large.c_str(), "cube", -1, 1));
            again.setUVSplitMode(split);
            ASSERT_TRUE(again.readMQOData(small.c_str(), "cube", -1, 1));
            EXPECT_EQ(readerText(again), expectedReader);
            EXPECT_EQ(setText(set), expectedSet);
        }
    }
}

} // namespace
