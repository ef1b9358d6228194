// Texture shapes and the index face set texture.

#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_texture.h"

#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs fn and expects exactly one report, or none for an empty expectation.
void expectReport(const std::function<void()>& fn, const std::string& expected)
{
    // captureReports runs fn and returns the report text written meanwhile, so an empty
    // expectation also checks that fn reported nothing.
    EXPECT_EQ(zv_test::captureReports(fn), expected);
}

TEST(TexCoord, NarrowsToFloatAndComparesWithTolerance)
{
    // zv_TexCoord stores s and t as float, so the double arguments are narrowed and compare equal
    // to their float casts.
    const zv_TexCoord c(0.1, 1.0 / 3.0);
    EXPECT_EQ(c.s, 0.1f);
    EXPECT_EQ(c.t, static_cast<float>(1.0 / 3.0));
    // == allows a small tolerance: a 5e-7 difference still compares equal, 2e-6 does not.
    EXPECT_EQ(zv_TexCoord(0.5, 0.5), zv_TexCoord(0.5 + 5e-7, 0.5));
    EXPECT_NE(zv_TexCoord(0.5, 0.5), zv_TexCoord(0.5 + 2e-6, 0.5));
    zv_TexCoord d;
    EXPECT_EQ(d, zv_TexCoord(0, 0));
    d.set(0.25, 0.75);
    EXPECT_EQ(d, zv_TexCoord(0.25, 0.75));
}

// ---------------------------------------------------------------------------------------------
// The texture base, through the rectangle.

TEST(Texture, ConstructionAndObjectTypes)
{
    // Construction defaults: a rectangle given an image points at it without owning it, a triangle
    // made without one has no image, the modes read 2, 0 and 0 with no palette, and the index face
    // set texture has its set from the start with normal smoothing on.
    zv_Image image(10, 10);
    zv_RectTexture rect(&image);
    zv_TriTexture tri;
    zv_MeshTexture mesh;
    zv_IFSTexture ifs;
    EXPECT_EQ(rect.getObjectType(), 25);
    EXPECT_EQ(tri.getObjectType(), 26);
    EXPECT_EQ(mesh.getObjectType(), 27);
    EXPECT_EQ(ifs.getObjectType(), 28);
    EXPECT_EQ(rect.getImage(), &image);
    EXPECT_FALSE(rect.isOwnImage());
    EXPECT_EQ(tri.getImage(), nullptr);
    EXPECT_EQ(rect.getMaterialMode(), 2);
    EXPECT_EQ(rect.getTextureMode(), 0);
    EXPECT_EQ(rect.getTextureQuality(), 0);
    EXPECT_EQ(rect.getPaletteSize(), 0);
    ASSERT_NE(ifs.getIFS(), nullptr);
    EXPECT_TRUE(ifs.getNormalSmoothing());
}

TEST(Texture, ForwardersWithAndWithoutImage)
{
    // With no image, the getters answer null, false or 0 and the setters and fillColor do nothing,
    // as the texture ID read afterwards shows.
    zv_RectTexture none;
    EXPECT_EQ(none.getPixelBuffer(), nullptr);
    EXPECT_EQ(none.getImageSize(), nullptr);
    EXPECT_EQ(none.getBufferSize(), nullptr);
    EXPECT_FALSE(none.getUpdateFlag());
    EXPECT_EQ(none.getTextureID(), 0);
    none.setTextureID(5);
    none.setUpdateFlag(true);
    none.fillColor(1, 2, 3, 4);
    EXPECT_EQ(none.getTextureID(), 0);

    // 100 by 50 pixels give a 128 by 64 buffer, here the smallest powers of two that hold each
    // side.
    zv_Image image(100, 50);
    zv_RectTexture rect(&image);
    EXPECT_EQ(rect.getPixelBuffer(), image.getPixelBuffer());
    EXPECT_EQ(rect.getImageSize()->w, 100);
    EXPECT_EQ(rect.getBufferSize()->w, 128);
    EXPECT_EQ(rect.getBufferSize()->h, 64);
    // The ID and update flag setters write through to the image itself.
    rect.setTextureID(7);
    EXPECT_EQ(image.getTextureID(), 7);
    rect.setUpdateFlag(false);
    EXPECT_FALSE(image.getUpdateFlag());
    // fillColor paints the image up to its far corner (99, 49) and raises the update flag; the
    // float overload maps 1.0 to 255.
    rect.fillColor(10, 20, 30, 40);
    EXPECT_EQ(image.getB(99, 49), 30);
    EXPECT_TRUE(rect.getUpdateFlag());
    rect.fillColor(zv_Color(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(image.getR(0, 0), 255);

    // The static clearTextureState resets an image's texture ID to 0 and clears its update flag,
    // and accepts null.
    zv_Texture::clearTextureState(&image);
    EXPECT_EQ(image.getTextureID(), 0);
    EXPECT_FALSE(image.getUpdateFlag());
    zv_Texture::clearTextureState(nullptr);
}

TEST(Texture, ReadingSwitchesToTheOwnImageEvenWhenItFails)
{
    zv_Image outside(8, 8);
    zv_RectTexture rect(&outside);
    // readPNG switches to the texture's own image before reading, so after a failed read the
    // outside image is no longer shown.
    EXPECT_FALSE(rect.readPNG("/nonexistent-dir/none.png"));
    EXPECT_TRUE(rect.isOwnImage());
    EXPECT_NE(rect.getImage(), &outside);

    // setImage goes back to an outside image, and useOwnImage returns to the own one without
    // reading anything.
    rect.setImage(&outside);
    EXPECT_FALSE(rect.isOwnImage());
    rect.useOwnImage();
    EXPECT_TRUE(rect.isOwnImage());
}

TEST(Texture, ReadsPublicImagesIntoItsOwnImage)
{
    ZV_REQUIRE_FIXTURES();
    const std::string dir = zv_test::fixturesDir() + "/mqo/lsbattle/";
    zv_RectTexture rect;
    ASSERT_TRUE(rect.readPNG(dir + "G.png"));
    EXPECT_TRUE(rect.isOwnImage());
    EXPECT_GT(rect.getImageSize()->w, 0);
    zv_TriTexture tri;
    ASSERT_TRUE(tri.readJPG(dir + "asi.jpg"));
    EXPECT_GT(tri.getImageSize()->h, 0);
}

std::vector<unsigned char> fileBytes(const std::string& path)
{
    // Reads the whole file as bytes; the extra parentheses keep the first iterator from being
    // parsed as a function declaration, and a file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Texture, ReadsImagesFromMemoryWithinTheGivenLength)
{
    ZV_REQUIRE_FIXTURES();
    struct Case
    {
        std::string path;
        bool png;
    };
    // A PNG and a BMP, each read from memory and checked against the size of the same file read
    // from disk.
    const Case cases[] = {{zv_test::fixturesDir() + "/mqo/lsbattle/G.png", true},
                          {zv_test::fixturesDir() + "/bmp/bmpsuite_via_pillow/g/rgb24.bmp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<unsigned char> bytes = fileBytes(c.path);
        ASSERT_GT(bytes.size(), 64u);
        zv_Image fromFile;
        ASSERT_TRUE(c.png ? fromFile.readPNG(c.path) : fromFile.readBMP(c.path));

        zv_Image outside(8, 8);
        zv_RectTexture rect(&outside);
        // The data readers take an explicit length and, like readPNG, switch to the own image.
        ASSERT_TRUE(c.png ? rect.readPNGData(bytes.data(), bytes.size())
                          : rect.readBMPData(bytes.data(), bytes.size()));
        EXPECT_TRUE(rect.isOwnImage());
        EXPECT_EQ(rect.getImageSize()->w, fromFile.getWidth());
        EXPECT_EQ(rect.getImageSize()->h, fromFile.getHeight());

        // The same bytes cut short are refused; the own image is still the one shown.
        rect.setImage(&outside);
        // Half the bytes must be refused, so the decoders stay within the given length instead of
        // reading on; the failed read still leaves the own image shown, as with readPNG.
        const size_t half = bytes.size() / 2;
        EXPECT_FALSE(c.png ? rect.readPNGData(bytes.data(), half) : rect.readBMPData(bytes.data(), half));
        EXPECT_TRUE(rect.isOwnImage());
    }
}

TEST(Texture, InitClearsAttributesPaletteAndImage)
{
    zv_Image image(4, 4);
    zv_RectTexture rect(&image);
    // Each kind of state is set away from its default so that init's reset of it is visible.
    rect.setAttrII(1, 2);
    rect.setAttrSS("a", "b");
    rect.pushPalette(zv_Material());
    rect.setMaterialMode(1);
    rect.setTextureMode(2);
    rect.setTextureQuality(1);
    ASSERT_TRUE(rect.setTextureSize(3, 4));
    rect.init();
    // init drops the image pointer, attributes and palette and restores the construction modes 2,
    // 0 and 0.
    EXPECT_EQ(rect.getImage(), nullptr);
    EXPECT_FALSE(rect.existAttrII(1));
    EXPECT_FALSE(rect.existAttrSS("a"));
    EXPECT_EQ(rect.getPaletteSize(), 0);
    EXPECT_EQ(rect.getMaterialMode(), 2);
    EXPECT_EQ(rect.getTextureMode(), 0);
    EXPECT_EQ(rect.getTextureQuality(), 0);
    // The rectangle keeps its size.
    EXPECT_FLOAT_EQ(rect.getTextureSize().s, 3.0f);
}

// ---------------------------------------------------------------------------------------------
// Rectangle.

TEST(RectTexture, DefaultsAndSize)
{
    // A new rectangle is 2 by 2, not repeating, repeat factor 1, with corner coordinates (0, 0)
    // and (1, 1).
    zv_RectTexture rect;
    EXPECT_FLOAT_EQ(rect.getTextureSize().s, 2.0f);
    EXPECT_FLOAT_EQ(rect.getTextureSize().t, 2.0f);
    EXPECT_FALSE(rect.getRepeatMode());
    EXPECT_FLOAT_EQ(rect.getRepeatParam().s, 1.0f);
    EXPECT_EQ(rect.getTextureCoord(0), zv_TexCoord(0, 0));
    EXPECT_EQ(rect.getTextureCoord(1), zv_TexCoord(1, 1));

    // setTextureSize accepts zero and negatives as small as -1e-9 but refuses -0.5 and keeps the
    // size it had, 0 by 0 from the call before.
    EXPECT_TRUE(rect.setTextureSize(0, 0));
    EXPECT_FALSE(rect.setTextureSize(-0.5, 1));
    EXPECT_FLOAT_EQ(rect.getTextureSize().t, 0.0f);
    EXPECT_TRUE(rect.setTextureSize(-1e-9, 5));
    rect.setRepeatMode(true);
    rect.setRepeatParam(3, 4);
    EXPECT_TRUE(rect.getRepeatMode());
    EXPECT_FLOAT_EQ(rect.getRepeatParam().t, 4.0f);
}

TEST(RectTexture, CoordinateRangeAndReports)
{
    zv_RectTexture rect;
    // setTextureCoord accepts values a hair outside 0 to 1, here -1e-8 and 1.00000001, without a
    // report. Each overload reports its own code on a value clearly outside, 1 for the double form
    // and 2 for the zv_TexCoord form, and a refused call leaves both stored corners as they were.
    expectReport([&] { EXPECT_TRUE(rect.setTextureCoord(-1e-8, 0.25, 1.000000005, 1.00000001)); }, "");
    EXPECT_EQ(rect.getTextureCoord(0), zv_TexCoord(-1e-8, 0.25));
    expectReport([&] { EXPECT_FALSE(rect.setTextureCoord(0, 0, 1.5, 1)); },
                 zv_test::reportText("zv_RectTexture", "setTextureCoord", 1, "Texture Coord Error."));
    expectReport([&] { EXPECT_FALSE(rect.setTextureCoord(zv_TexCoord(0, -0.1), zv_TexCoord(1, 1))); },
                 zv_test::reportText("zv_RectTexture", "setTextureCoord", 2, "Texture Coord Error."));
    EXPECT_EQ(rect.getTextureCoord(0), zv_TexCoord(-1e-8, 0.25));
    EXPECT_EQ(rect.getTextureCoord(1), zv_TexCoord(1.000000005, 1.00000001));
    EXPECT_TRUE(rect.setTextureCoord(zv_TexCoord(0.1, 0.2), zv_TexCoord(0.3, 0.4)));
    EXPECT_EQ(rect.getTextureCoord(1), zv_TexCoord(0.3, 0.4));
    // "ID Error" without a full stop.
    zv_TexCoord bad(9, 9);
    // Only corners 0 and 1 exist; index 2 reports and gives (0, 0).
    expectReport([&] { bad = rect.getTextureCoord(2); },
                 zv_test::reportText("zv_RectTexture", "getTextureCoord", 1, "ID Error"));
    EXPECT_EQ(bad, zv_TexCoord(0, 0));
}

// ---------------------------------------------------------------------------------------------
// Triangle.

struct ReportCase
{
    // One triangle call, run on a fresh zv_TriTexture, with its expected result and report text.
    const char* name;
    std::function<bool(zv_TriTexture&)> call;
    bool result;
    std::string report;
};

class TriTextureReports : public testing::TestWithParam<ReportCase>
{
};

TEST_P(TriTextureReports, ChecksIdThenRange)
{
    zv_TriTexture tri;
    // Starting from the opposite of the expected result makes the check fail if the call never
    // assigns.
    bool result = !GetParam().result;
    expectReport([&] { result = GetParam().call(tri); }, GetParam().report);
    EXPECT_EQ(result, GetParam().result);
}

// Shared report text for an out-of-range corner in the double setTextureCoord.
const std::string kTriID1 = zv_test::reportText("zv_TriTexture", "setTextureCoord", 1, "ID Error.");

// Valid corner indices are 0 to 2, and each overload has its own error code: setVertexPos 1 and 2,
// setTextureCoord 1 to 4. When index and range are both bad, as in (3, 5.0, 5.0), only the ID
// error is reported. A getter with a bad index reports and returns zero, so the GetPos and
// GetCoord calls give true.
INSTANTIATE_TEST_SUITE_P(
    Calls, TriTextureReports,
    testing::Values(
        ReportCase{"PosDoubles", [](zv_TriTexture& t) { return t.setVertexPos(3, 1, 2, 3); }, false,
                   zv_test::reportText("zv_TriTexture", "setVertexPos", 1, "ID Error.")},
        ReportCase{"PosVector", [](zv_TriTexture& t) { return t.setVertexPos(-1, zv_Vector(1, 2, 3)); },
                   false, zv_test::reportText("zv_TriTexture", "setVertexPos", 2, "ID Error.")},
        ReportCase{"PosGood", [](zv_TriTexture& t) { return t.setVertexPos(2, 1, 2, 3); }, true, ""},
        ReportCase{"CoordIdFirst", [](zv_TriTexture& t) { return t.setTextureCoord(3, 5.0, 5.0); }, false,
                   kTriID1},
        ReportCase{"CoordRange", [](zv_TriTexture& t) { return t.setTextureCoord(0, 0.5, 1.1); }, false,
                   zv_test::reportText("zv_TriTexture", "setTextureCoord", 2, "Texture Coord Error.")},
        ReportCase{"TexCoordIdFirst",
                   [](zv_TriTexture& t) { return t.setTextureCoord(-1, zv_TexCoord(5, 5)); }, false,
                   zv_test::reportText("zv_TriTexture", "setTextureCoord", 3, "ID Error.")},
        ReportCase{"TexCoordRange",
                   [](zv_TriTexture& t) { return t.setTextureCoord(1, zv_TexCoord(-0.5, 0)); }, false,
                   zv_test::reportText("zv_TriTexture", "setTextureCoord", 4, "Texture Coord Error.")},
        ReportCase{"CoordGood", [](zv_TriTexture& t) { return t.setTextureCoord(1, 1.00000001, 0); }, true,
                   ""},
        ReportCase{"GetPos", [](zv_TriTexture& t) { return t.getVertexPos(3) == zv_Vector(0, 0, 0); }, true,
                   zv_test::reportText("zv_TriTexture", "getVertexPos", 1, "ID Error.")},
        ReportCase{"GetCoord", [](zv_TriTexture& t) { return t.getTextureCoord(-2) == zv_TexCoord(0, 0); },
                   true, zv_test::reportText("zv_TriTexture", "getTextureCoord", 1, "ID Error.")}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(TriTexture, CornersAndCoordinates)
{
    // A new triangle has every corner at the origin with coordinate (0, 0).
    zv_TriTexture tri;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tri.getVertexPos(i), zv_Vector(0, 0, 0));
        EXPECT_EQ(tri.getTextureCoord(i), zv_TexCoord(0, 0));
    }
    ASSERT_TRUE(tri.setVertexPos(0, 1, 2, 3));
    ASSERT_TRUE(tri.setVertexPos(1, zv_Vector(4, 5, 6)));
    ASSERT_TRUE(tri.setTextureCoord(2, 0.5, 0.25));
    ASSERT_TRUE(tri.setTextureCoord(0, zv_TexCoord(1, 0)));
    EXPECT_EQ(tri.getVertexPosArray()[1], zv_Vector(4, 5, 6));
    EXPECT_EQ(tri.getTextureCoordArray()[2], zv_TexCoord(0.5, 0.25));
    EXPECT_EQ(tri.getTextureCoord(0), zv_TexCoord(1, 0));
    // init leaves the corner positions as set.
    tri.init();
    EXPECT_EQ(tri.getVertexPos(0), zv_Vector(1, 2, 3));
}

// ---------------------------------------------------------------------------------------------
// Triangle mesh.

TEST(MeshTexture, SettersRaiseTheCount)
{
    zv_MeshTexture mesh;
    EXPECT_EQ(mesh.getTriNum(), 0);
    // A setter aimed past the last triangle raises the count to that index plus one, filling the
    // new triangles with zeros; the arrays hold three entries per triangle, so 6 triangles give
    // 18.
    ASSERT_TRUE(mesh.setVertexPos(5, 1, 7, 8, 9));
    EXPECT_EQ(mesh.getTriNum(), 6);
    ASSERT_EQ(mesh.getVertexPosArray()->size(), 18u);
    ASSERT_EQ(mesh.getTextureCoordArray()->size(), 18u);
    for (int t = 0; t < 5; ++t) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mesh.getVertexPos(t, c), zv_Vector(0, 0, 0));
    }
    EXPECT_EQ(mesh.getVertexPos(5, 1), zv_Vector(7, 8, 9));

    // Triangle 7 raises the count to 8, setTriPos on 9 to 10, and setTriTextureCoord on 10 to 11.
    ASSERT_TRUE(mesh.setTextureCoord(7, 2, 0.5, 0.5));
    EXPECT_EQ(mesh.getTriNum(), 8);
    const std::vector<zv_Vector> corners = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_TRUE(mesh.setTriPos(9, &corners));
    EXPECT_EQ(mesh.getTriNum(), 10);
    const zv_TexCoord coords[3] = {zv_TexCoord(0, 0), zv_TexCoord(2, 0), zv_TexCoord(0, -3)};
    // Stored without the range check.
    ASSERT_TRUE(mesh.setTriTextureCoord(10, coords));
    EXPECT_EQ(mesh.getTriNum(), 11);
    EXPECT_EQ(mesh.getTextureCoord(10, 2), zv_TexCoord(0, -3));
    EXPECT_EQ(mesh.getVertexPos(9, 2), zv_Vector(0, 0, 1));
}

TEST(MeshTexture, ShrinkingKeepsTheFirstTriangles)
{
    zv_MeshTexture mesh;
    // setTriNum sizes both arrays to three entries per triangle; shrinking keeps the leading
    // triangles and their values, and 0 empties them.
    ASSERT_TRUE(mesh.setTriNum(4));
    ASSERT_TRUE(mesh.setVertexPos(1, 2, zv_Vector(1, 2, 3)));
    ASSERT_TRUE(mesh.setTextureCoord(0, 1, zv_TexCoord(0.5, 0.75)));
    ASSERT_TRUE(mesh.setTriNum(2));
    EXPECT_EQ(mesh.getTriNum(), 2);
    EXPECT_EQ(mesh.getVertexPosArray()->size(), 6u);
    EXPECT_EQ(mesh.getVertexPos(1, 2), zv_Vector(1, 2, 3));
    EXPECT_EQ(mesh.getTextureCoord(0, 1), zv_TexCoord(0.5, 0.75));
    ASSERT_TRUE(mesh.setTriNum(0));
    EXPECT_TRUE(mesh.getVertexPosArray()->empty());
    ASSERT_TRUE(mesh.setTriNum(3));
    // init brings the count back to 0 and empties the arrays.
    mesh.init();
    EXPECT_EQ(mesh.getTriNum(), 0);
    EXPECT_TRUE(mesh.getTextureCoordArray()->empty());
}

struct MeshReportCase
{
    // A call expected to fail on a 3-triangle mesh, with its report text.
    const char* name;
    std::function<bool(zv_MeshTexture&)> call;
    std::string report;
};

class MeshTextureReports : public testing::TestWithParam<MeshReportCase>
{
};

TEST_P(MeshTextureReports, FailsWithTheReportAndChangesNothing)
{
    zv_MeshTexture mesh;
    ASSERT_TRUE(mesh.setTriNum(3));
    bool result = true;
    // result starts true, so a call that never assigns fails the check.
    expectReport([&] { result = GetParam().call(mesh); }, GetParam().report);
    EXPECT_FALSE(result);
    // A refused call leaves the three triangles and their nine positions.
    EXPECT_EQ(mesh.getTriNum(), 3);
    EXPECT_EQ(mesh.getVertexPosArray()->size(), 9u);
}

// Two corners are one short of a triangle and four coordinates one too many; the two arrays hold
// three default values for the pointer overloads.
const std::vector<zv_Vector> kTwoCorners = {{0, 0, 0}, {1, 0, 0}};
const std::vector<zv_TexCoord> kFourCoords(4);
const zv_Vector kThreeCorners[3];
const zv_TexCoord kThreeCoords[3];

// Report text for a zv_MeshTexture method, built by zv_test::reportText.
std::string meshReport(const std::string& method, int code, const std::string& message)
{
    return zv_test::reportText("zv_MeshTexture", method, code, message);
}

// Indices are checked before sizes and ranges: a negative triangle, a corner outside 0 to 2 and a
// count that overflows fail as IDs, while a triangle past the count is allowed for setters, so
// setTriPos(7, ...) fails only on its two corners and setTextureCoord(8, ...) on its 2.0. Getters
// need an existing triangle, so triangle 3 of 3 is refused. Each overload reports its own code.
INSTANTIATE_TEST_SUITE_P(
    Calls, MeshTextureReports,
    testing::Values(
        MeshReportCase{"TriNumNegative", [](zv_MeshTexture& m) { return m.setTriNum(-1); },
                       meshReport("setTriNum", 1, "Triangle Number Error.")},
        MeshReportCase{"PosDoubles", [](zv_MeshTexture& m) { return m.setVertexPos(-1, 0, 1, 2, 3); },
                       meshReport("setVertexPos", 1, "ID Error.")},
        MeshReportCase{"PosDoublesCorner", [](zv_MeshTexture& m) { return m.setVertexPos(0, 3, 1, 2, 3); },
                       meshReport("setVertexPos", 1, "ID Error.")},
        MeshReportCase{"PosVector", [](zv_MeshTexture& m) { return m.setVertexPos(0, -1, zv_Vector()); },
                       meshReport("setVertexPos", 2, "ID Error.")},
        MeshReportCase{"TriPosVectorId", [](zv_MeshTexture& m) { return m.setTriPos(-1, &kTwoCorners); },
                       meshReport("setTriPos", 1, "ID Error.")},
        MeshReportCase{"TriPosVectorSize", [](zv_MeshTexture& m) { return m.setTriPos(7, &kTwoCorners); },
                       meshReport("setTriPos", 2, "Vertex Number Error.")},
        MeshReportCase{"TriPosArray", [](zv_MeshTexture& m) { return m.setTriPos(-5, kThreeCorners); },
                       meshReport("setTriPos", 3, "Triangle ID Error.")},
        MeshReportCase{"CoordDoublesId", [](zv_MeshTexture& m) { return m.setTextureCoord(0, 4, 9.0, 9.0); },
                       meshReport("setTextureCoord", 1, "Triangle ID Error.")},
        MeshReportCase{"CoordDoublesRange",
                       [](zv_MeshTexture& m) { return m.setTextureCoord(8, 0, 0.5, 2.0); },
                       meshReport("setTextureCoord", 2, "Texture Coord Error.")},
        MeshReportCase{"CoordId",
                       [](zv_MeshTexture& m) { return m.setTextureCoord(-1, 0, zv_TexCoord(9, 9)); },
                       meshReport("setTextureCoord", 3, "Triangle ID Error.")},
        MeshReportCase{"CoordRange",
                       [](zv_MeshTexture& m) { return m.setTextureCoord(1, 1, zv_TexCoord(-1, 0)); },
                       meshReport("setTextureCoord", 4, "Texture Coord Error.")},
        MeshReportCase{"TriCoordVectorId",
                       [](zv_MeshTexture& m) { return m.setTriTextureCoord(-1, &kFourCoords); },
                       meshReport("setTriTextureCoord", 1, "Triangle ID Error.")},
        MeshReportCase{"TriCoordVectorSize",
                       [](zv_MeshTexture& m) { return m.setTriTextureCoord(5, &kFourCoords); },
                       meshReport("setTriTextureCoord", 2, "Vertex Number Error.")},
        MeshReportCase{"TriCoordArray",
                       [](zv_MeshTexture& m) { return m.setTriTextureCoord(-1, kThreeCoords); },
                       meshReport("setTriTextureCoord", 3, "Triangle ID Error.")},
        MeshReportCase{"GetPos",
                       [](zv_MeshTexture& m) { return !(m.getVertexPos(3, 0) == zv_Vector(0, 0, 0)); },
                       meshReport("getVertexPos", 1, "Triangle ID Error.")},
        MeshReportCase{"GetCoord",
                       [](zv_MeshTexture& m) { return !(m.getTextureCoord(0, 3) == zv_TexCoord(0, 0)); },
                       meshReport("getTextureCoord", 1, "Triangle ID Error.")},
        // Triangle numbers whose three entries would not fit an int are refused.
        MeshReportCase{"PosHugeTriangle",
                       [](zv_MeshTexture& m) { return m.setVertexPos(0x7fffffff, 0, 1, 2, 3); },
                       meshReport("setVertexPos", 1, "ID Error.")},
        MeshReportCase{"TriNumHuge", [](zv_MeshTexture& m) { return m.setTriNum(0x7fffffff); },
                       meshReport("setTriNum", 1, "Triangle Number Error.")}),
    [](const testing::TestParamInfo<MeshReportCase>& info) { return info.param.name; });

TEST(MeshTexture, PutIndexFaceSetCopiesTheCorners)
{
    zv_MeshTexture mesh;
    const zv_Vector a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const zv_Vector b[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    // Two triangles given as arrays of three corners raise the count to 2.
    ASSERT_TRUE(mesh.setTriPos(0, a));
    ASSERT_TRUE(mesh.setTriPos(1, b));
    zv_IndexFaceSet set;
    // putIndexFaceSet gives each triangle three vertices of its own, shared with no other, so two
    // triangles make 6 vertices and face 1 is {3, 4, 5}.
    mesh.putIndexFaceSet(&set);
    ASSERT_EQ(set.getFaceSize(), 2);
    ASSERT_EQ(set.getPosSize(), 6);
    EXPECT_EQ(set.getFaceData(1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(set.getPosVec(4), zv_Vector(1, 0, 1));
    zv_MeshTexture empty;
    // An empty mesh leaves the target as it was, still two faces, and a null target is accepted.
    empty.putIndexFaceSet(&set);
    EXPECT_EQ(set.getFaceSize(), 2);
    mesh.putIndexFaceSet(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Index face set texture.

// A set of two triangles over four vertices.
void buildSquare(zv_IFSTexture& texture)
{
    // Face indices here count from 1: face {1, 3, 4} uses vertices 0, 2 and 3.
    std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<std::vector<int>> faces = {{1, 2, 3}, {1, 3, 4}};
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on even
    // if the build fails.
    ASSERT_TRUE(texture.getIFS()->buildFromFaceData(&pos, &faces, nullptr, 1));
}

TEST(IFSTexture, CoordinatesAreScaledToTheBuffer)
{
    // setTextureCoord stores a coordinate scaled by image size over buffer size, so (1, 1) with
    // 100 by 50 in 128 by 64 becomes (0.78125, 0.78125). Values are kept per vertex of the set,
    // not per face corner: face 0 corner 0 is vertex 0, giving one entry.
    zv_Image image(100, 50); // buffer 128 x 64
    zv_IFSTexture texture(&image);
    buildSquare(texture);
    texture.setTextureCoord(0, 0, zv_TexCoord(1, 1));
    ASSERT_EQ(texture.getTextureCoordArray()->size(), 1u);
    EXPECT_FLOAT_EQ((*texture.getTextureCoordArray())[0].s, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ((*texture.getTextureCoordArray())[0].t, 50.0f / 64.0f);
    // Face 1 corner 2 is vertex 3: the vector grows to 4 entries, the gap (0, 0).
    texture.setTextureCoord(1, 2, zv_TexCoord(0.5, 2.0));
    ASSERT_EQ(texture.getTextureCoordArray()->size(), 4u);
    EXPECT_EQ((*texture.getTextureCoordArray())[2], zv_TexCoord(0, 0));
    // getTextureCoord answers the stored, buffer-relative value.
    EXPECT_EQ(texture.getTextureCoord(1, 2), zv_TexCoord(0.5 * 100 / 128, 2.0 * 50 / 64));
    EXPECT_EQ(texture.getTextureCoord(0, 0), zv_TexCoord(100.0 / 128, 50.0 / 64));
    // Corners that do not exist store nothing.
    texture.setTextureCoord(2, 0, zv_TexCoord(1, 1));
    // Face 2 does not exist and a triangle has no corner 3.
    texture.setTextureCoord(0, 3, zv_TexCoord(1, 1));
    EXPECT_EQ(texture.getTextureCoordArray()->size(), 4u);
}

TEST(IFSTexture, NothingIsStoredWithoutAUsableImage)
{
    // Without an image, or with an image of no pixels, setTextureCoord stores nothing and the
    // getter answers (0, 0).
    zv_IFSTexture none;
    buildSquare(none);
    none.setTextureCoord(0, 0, zv_TexCoord(1, 1));
    EXPECT_TRUE(none.getTextureCoordArray()->empty());
    EXPECT_EQ(none.getTextureCoord(0, 0), zv_TexCoord(0, 0));

    zv_Image empty;
    zv_IFSTexture emptyImage(&empty);
    buildSquare(emptyImage);
    emptyImage.setTextureCoord(0, 0, zv_TexCoord(1, 1));
    EXPECT_TRUE(emptyImage.getTextureCoordArray()->empty());
}

TEST(IFSTexture, GetTextureCoordReportsMissingFaces)
{
    zv_Image image(64, 64);
    zv_IFSTexture texture(&image);
    // A set without faces answers (0, 0) without a report.
    expectReport([&] { EXPECT_EQ(texture.getTextureCoord(0, 0), zv_TexCoord(0, 0)); }, "");
    buildSquare(texture);
    // A face past the end and a corner past a triangle's three both report code 1 and answer (0,
    // 0).
    expectReport([&] { EXPECT_EQ(texture.getTextureCoord(9999, 0), zv_TexCoord(0, 0)); },
                 zv_test::reportText("zv_IFSTexture", "getTextureCoord", 1, "Face ID Error."));
    expectReport([&] { EXPECT_EQ(texture.getTextureCoord(0, 3), zv_TexCoord(0, 0)); },
                 zv_test::reportText("zv_IFSTexture", "getTextureCoord", 1, "Face ID Error."));
}

TEST(IFSTexture, MoveVertexNeedsDuplicateLists)
{
    zv_IFSTexture texture;
    buildSquare(texture);
    // Without duplicate lists moveVertex fails for every vertex and smoothDuplicateNormals returns
    // 0.
    for (int v = 0; v < 4; ++v)
        EXPECT_FALSE(texture.moveVertex(v, zv_Vector(1, 1, 1), 0));
    EXPECT_EQ(texture.smoothDuplicateNormals(), 0);

    // Vertex 3 is a copy of vertex 0.
    *texture.getDuplicateLists() = {{3}, {}, {}, {}};
    // The last argument is subtracted from the index: (1, ..., 1) moves vertex 0, and its copy,
    // vertex 3, moves with it.
    EXPECT_TRUE(texture.moveVertex(1, 5, 6, 7, 1));
    EXPECT_EQ(texture.getIFS()->getPosVec(0), zv_Vector(5, 6, 7));
    EXPECT_EQ(texture.getIFS()->getPosVec(3), zv_Vector(5, 6, 7));
    const double xyz[3] = {1, 2, 3};
    // With an offset of 0 the index is used as it is; 4 with 0 and 0 with 1 fall outside 0 to 3
    // and fail.
    EXPECT_TRUE(texture.moveVertex(2, xyz, 0));
    EXPECT_EQ(texture.getIFS()->getPosVec(2), zv_Vector(1, 2, 3));
    EXPECT_FALSE(texture.moveVertex(4, xyz, 0));
    EXPECT_FALSE(texture.moveVertex(0, xyz, 1));
    // A copy outside the set ends the move with false.
    *texture.getDuplicateLists() = {{9}, {}, {}, {}};
    EXPECT_FALSE(texture.moveVertex(0, zv_Vector(0, 0, 0), 0));
}

TEST(IFSTexture, SmoothingSharesOneNormal)
{
    zv_IFSTexture texture;
    // Two triangles folded along the edge 1-2; vertex 4 is a copy of vertex 1.
    std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    // The second face, {5, 4, 3} counted from 1, is vertices 4, 3 and 2 and slants out of the z =
    // 0 plane of the first.
    std::vector<std::vector<int>> faces = {{1, 2, 3}, {5, 4, 3}};
    ASSERT_TRUE(texture.getIFS()->buildFromFaceData(&pos, &faces, nullptr, 1));
    zv_IndexFaceSet* set = texture.getIFS();
    // Vertex 1 lies only on the flat face, so its normal starts as +z.
    ASSERT_EQ(set->getVertexNormal(1, 0), zv_Vector(0, 0, 1));
    *texture.getDuplicateLists() = {{}, {4}, {}, {}, {}};
    // Vertex 4 lies only on the slanted face; its normal is taken before smoothing to build the
    // expected unit sum of both.
    const zv_Vector other = set->getVertexNormal(4, 0);
    zv_Vector expected = zv_Vector(0, 0, 1) + other;
    expected.normalize();
    // Both copies end with the same normal, the normalized sum of the two they had.
    EXPECT_EQ(texture.smoothDuplicateNormals(), 5);
    EXPECT_EQ(set->getVertexNormal(1, 0), expected);
    EXPECT_EQ(set->getVertexNormal(4, 0), expected);
    // Vertices without copies keep theirs.
    EXPECT_EQ(set->getVertexNormal(0, 0), zv_Vector(0, 0, 1));
}

TEST(IFSTexture, CloneCopiesImageCoordinatesAndDuplicates)
{
    zv_Image outside(64, 64);
    zv_IFSTexture source(&outside);
    buildSquare(source);
    source.setTextureCoord(0, 1, zv_TexCoord(0.5, 0.5));
    *source.getDuplicateLists() = {{}, {}, {}, {}};
    source.setTextureMode(2);

    zv_IFSTexture copy;
    // cloneShape copies the mesh, the scaled coordinates and the duplicate lists, points the copy
    // at the same outside image rather than copying it, and links the copy's set to the source's
    // for animation; the texture mode is not carried, reading 0 instead of 2.
    copy.cloneShape(&source);
    EXPECT_EQ(copy.getImage(), &outside);
    EXPECT_EQ(copy.getIFS()->getFaceSize(), 2);
    EXPECT_EQ(copy.getTextureCoord(0, 1), zv_TexCoord(0.5, 0.5));
    EXPECT_EQ(copy.getDuplicateLists()->size(), 4u);
    EXPECT_EQ(copy.getTextureMode(), 0);
    EXPECT_TRUE(copy.getIFS()->sharesAnimation());
    EXPECT_EQ(copy.getIFS()->getAnimationOwner(), source.getIFS());

    // A source that shows its own image gives the copy a copy of that image.
    zv_IFSTexture own;
    // useOwnImage makes the source show its own image.
    own.useOwnImage();
    zv_IFSTexture ownCopy;
    ownCopy.cloneShape(&own);
    EXPECT_TRUE(ownCopy.isOwnImage());
    // Cloning itself or null leaves the copy's two faces.
    copy.cloneShape(&copy);
    copy.cloneShape(nullptr);
    EXPECT_EQ(copy.getIFS()->getFaceSize(), 2);
}

TEST(IFSTexture, InitEmptiesCoordinatesAndKeepsTheMesh)
{
    zv_Image image(64, 64);
    zv_IFSTexture texture(&image);
    buildSquare(texture);
    texture.setTextureCoord(0, 0, zv_TexCoord(1, 1));
    *texture.getDuplicateLists() = {{}, {}, {}, {}};
    // init empties the coordinates and duplicate lists and drops the image pointer, but the set
    // keeps its faces.
    texture.init();
    EXPECT_TRUE(texture.getTextureCoordArray()->empty());
    EXPECT_TRUE(texture.getDuplicateLists()->empty());
    EXPECT_EQ(texture.getImage(), nullptr);
    EXPECT_EQ(texture.getIFS()->getFaceSize(), 2);
}

TEST(IFSTexture, MissingFilesFail)
{
    zv_IFSTexture texture;
    buildSquare(texture);
    // Reads from a missing file or from null data fail and leave the square's positions.
    EXPECT_FALSE(texture.readMQOFile("/nonexistent-dir/none.mqo", "obj1", -1, true));
    EXPECT_FALSE(texture.readMQOData(nullptr, "obj1", -1, true));
    EXPECT_EQ(texture.getIFS()->getPosVec(2), zv_Vector(1, 1, 0));
    zv_MeshTexture mesh;
    // The mesh texture's failed read leaves it with no triangles.
    EXPECT_FALSE(mesh.readMQOFile("/nonexistent-dir/none.mqo", "obj1", true));
    EXPECT_EQ(mesh.getTriNum(), 0);
    // A failed DirectX read leaves the mesh where it was.
    EXPECT_FALSE(texture.readD3DXFile("/nonexistent-dir/none.x", "mesh", -1));
    EXPECT_EQ(texture.getIFS()->getFaceSize(), 2);
    EXPECT_EQ(texture.getIFS()->getPosVec(2), zv_Vector(1, 1, 0));
}

} // namespace
