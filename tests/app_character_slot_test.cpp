// Character slots: text helpers, loading Metasequoia characters, hierarchy, posing at a
// frame, playback steps and the camera rig.
#include "character_slot.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <sys/stat.h>

#include "app_slot_test_support.h"
#include "text_format.h"
#include "zv_display_list.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_model.h"
#include "zv_mqo_parser.h"
#include "zv_primitives.h"
#include "zv_quaternion.h"

namespace {

using zv_app_test::MqoObject;
using zv_app_test::mqoText;
using zv_app_test::RecordingSeams;

const char* const kWhite = "\"white\" shader(3) col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) "
                           "emi(0.000) spc(0.000) power(5.00)";

class MaterialsOnce : public testing::Environment
{
public:
    void SetUp() override { zv_InitMaterials(); }
};
const testing::Environment* const materialsOnce = testing::AddGlobalTestEnvironment(new MaterialsOnce);

TEST(TextFormat, SplitAndFormat)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"", {""}},
        {"1,2,", {"1", "2", ""}},
        {",", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitText(c.line, ","), c.pieces) << c.line;
    EXPECT_EQ(formatDouble(0.5), "0.5000000000000000");
    EXPECT_EQ(formatInt(-3), "-3");
    // Values beyond the old 64-character buffer come out whole.
    const std::string huge = formatDouble(-1e300);
    EXPECT_EQ(huge.size(), 1u + 301u + 17u);
    EXPECT_EQ(std::strtod(huge.c_str(), nullptr), -1e300);

    double v = 0;
    EXPECT_TRUE(parseFiniteField(" 1.5e3xyz", v));
    EXPECT_EQ(v, 1500.0);
    for (const char* bad : {"nan", "inf", "-inf", "1e309", "-1e400"})
        EXPECT_FALSE(parseFiniteField(bad, v)) << bad;
    // Every finite value reads, the largest included.
    for (double good : {1e13, -1e300, 1.7976931348623157e308}) {
        EXPECT_TRUE(parseFiniteField(formatDouble(good), v)) << good;
        EXPECT_EQ(v, good);
    }
    EXPECT_EQ(parseFieldInt("99999999999"), INT_MAX);
    EXPECT_EQ(parseFieldInt("  -12abc"), -12);
    EXPECT_EQ(parseFieldInt("x"), 0);
}

// A slot loaded from a generated document in a scratch folder.
struct Loaded
{
    RecordingSeams seams;
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    CharacterSlot slot;

    bool load(const std::string& text, const std::string& name = "chara.mqo")
    {
        EXPECT_TRUE(zv_test::writeFile(dir + name, text));
        return slot.loadMQO(dir + name);
    }
};

TEST(CharacterLoader, ObjectsMaterialsAndSharedTextures)
{
    Loaded t;
    zv_Image skin(0, 0);
    skin.create(4, 2, true);
    for (int x = 0; x < 4; ++x)
        skin.setRGBA(x, 0, 200, 100, 50, 255);
    ASSERT_TRUE(skin.writeBMP(t.dir + "skin.bmp", false));
    zv_Image alpha(0, 0);
    alpha.create(2, 2, true);
    alpha.setRGB(1, 0, 77, 0, 0);
    ASSERT_TRUE(alpha.writeBMP(t.dir + "skin_a.bmp", false));

    const std::string tex = std::string(kWhite) + " tex(\"skin.bmp\")";
    const std::string text = mqoText({kWhite, tex, tex + " aniso(1)"},
                                     {{"head", 1, 0}, {"arm r", 0, 2}, {"\x83\x72", 2, 4}, {"leg", -1, 6}});
    ASSERT_TRUE(t.load(text));
    CharacterSlot& s = t.slot;
    EXPECT_TRUE(t.seams.alerts.empty());

    const std::vector<std::string> names = {"<base>", "head", "arm r", "\x83\x72", "leg"};
    EXPECT_EQ(s.getObjectNames(), names);
    EXPECT_EQ(s.getObjectCount(), 5);
    EXPECT_EQ(s.getTargetMQO(), "chara.mqo");
    EXPECT_EQ(s.getMaterials().size(), 3u);
    EXPECT_EQ(s.getTextureFileNames(), std::vector<std::string>{"skin.bmp"});
    EXPECT_EQ(s.getMaterialTextures(), (std::vector<int>{-1, 0, 0}));
    // One entry per object, the object without M items included.
    EXPECT_EQ(s.getObjectMaterials(), (std::vector<int>{1, 0, 2, -1}));
    EXPECT_EQ(s.getParentTable(), (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_FALSE(s.isModified());

    EXPECT_EQ(s.getShape(0), nullptr);
    EXPECT_NE(dynamic_cast<zv_IFSTexture*>(s.getShape(1)), nullptr);
    EXPECT_EQ(dynamic_cast<zv_IFSTexture*>(s.getShape(2)), nullptr);
    EXPECT_EQ(static_cast<zv_IFSTexture*>(s.getShape(3))->getImage(), s.getTextures()[0]);
    EXPECT_EQ(static_cast<zv_IFSTexture*>(s.getShape(1))->getTextureQuality(), 1);
    EXPECT_EQ(s.getBodyModel(0)->getShape(), nullptr);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(s.getBodyModel(i)->getShape(), s.getShape(i));
        EXPECT_TRUE(s.getBodyModel(i)->getSmoothMode());
        EXPECT_TRUE(s.isBodyShown(i));
        EXPECT_EQ(s.getKeyframeCount(i), 0);
    }
    // Diffuse is colour times dif; the object without material gets the plain grey.
    EXPECT_NEAR(s.getBodyModel(2)->getMaterial()->getDiffuse()->getR(), 0.8, 1e-6);
    EXPECT_TRUE(*s.getBodyModel(4)->getMaterial() == zv_PredefinedMaterials[38]);

    // The alpha map's red channel inside its size, the BMP's own alpha outside.
    const zv_Image* image = s.getTextures()[0];
    EXPECT_EQ(image->getA(1, 0), 77);
    EXPECT_EQ(image->getA(0, 0), 0);
    EXPECT_EQ(image->getA(3, 0), 255);
}

TEST(CharacterLoader, MaterialLinesReadByPositionWithChecks)
{
    Loaded t;
    // A refused shininess keeps the one of the line before (17 for the first).
    const std::vector<std::string> good = {
        "\"a\" col(1.000 0.500 0.250 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(200.0)",
        "\"b\" col(1.000 1.000 1.000 1.000) dif(0.500) amb(0.600) emi(0.000) spc(0.000) power(9.00)",
        "\"v\" shader(3) vcol(1) col(0.500 0.500 0.500 1.000) dif(1.000) amb(0.600) emi(0.000) spc(0.000) "
        "power(5.00)",
    };
    ASSERT_TRUE(t.load(mqoText(good, {{"o", 1, 0}})));
    const std::vector<zv_Material>& m = t.slot.getMaterials();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[0].getShininess(), 17.0, 1e-6);
    EXPECT_NEAR(m[2].getDiffuse()->getR(), 0.5, 1e-6);
    EXPECT_NEAR(m[0].getDiffuse()->getG(), 0.4, 1e-6);
    EXPECT_NEAR(m[0].getAmbient()->getB(), 0.15, 1e-6);
    EXPECT_NEAR(m[1].getShininess(), 9.0, 1e-6);
    EXPECT_TRUE(*t.slot.getBodyModel(1)->getMaterial() == m[1]);

    // Short col lines, short tokens and values that are not numbers never read past the
    // line: what is missing counts as 0. (The toolkit's reader then refuses such a file.)
    const std::vector<std::string> broken = {
        "\"b\" col(1.000",
        "\"c\" col( 1 1 1 d a e s p",
        "\"d\" col(nan 1 1 1 dif(1.000) amb(1.000) emi(1.000) spc(1.000) power(9.00) tex(\"",
        "\"e\" no colour here",
    };
    CharacterSlot first;
    ASSERT_TRUE(zv_test::writeFile(t.dir + "broken.mqo", mqoText(broken, {{"o", 0, 0}})));
    ASSERT_TRUE(first.readMQOMaterials(t.dir + "broken.mqo"));
    const std::vector<zv_Material>& b = first.getMaterials();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_NEAR(b[0].getDiffuse()->getR(), 0.0, 1e-6);
    EXPECT_NEAR(b[2].getDiffuse()->getR(), 0.0, 1e-6);
    EXPECT_NEAR(b[2].getDiffuse()->getG(), 1.0, 1e-6);
    EXPECT_NEAR(b[2].getShininess(), 9.0, 1e-6);
    EXPECT_EQ(first.getMaterialTextures(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(first.getObjectMaterials(), std::vector<int>{0});
    EXPECT_FALSE(t.load(mqoText(broken, {{"o", 0, 0}})));
    EXPECT_EQ(t.slot.getObjectCount(), 2) << "the character loaded before stays";
}

TEST(CharacterLoader, TextureNamesListedOnceInOrderOfFirstMention)
{
    Loaded t;
    const std::string white = kWhite;
    const std::vector<std::string> lines = {
        white + " tex(\"b.png\")", white + " tex(\"a.bmp\")", white + " tex(\"b.png\")", white,
        white + " tex(\"a.bmp\")", white + " tex(\"c.jpg\")",
    };
    ASSERT_TRUE(zv_test::writeFile(t.dir + "names.mqo", mqoText(lines, {{"o", 0, 0}})));
    ASSERT_TRUE(t.slot.readMQOMaterials(t.dir + "names.mqo"));
    EXPECT_EQ(t.slot.getTextureFileNames(), (std::vector<std::string>{"b.png", "a.bmp", "c.jpg"}));
    EXPECT_EQ(t.slot.getMaterialTextures(), (std::vector<int>{0, 1, 0, -1, 1, 2}));
}

// A failed load leaves the slot as it was; the alert of the loader (or the reason the
// caller shows below its own alert) says why.
TEST(CharacterLoader, FailuresLeaveTheSlotAsItWas)
{
    const std::string header = "Metasequoia Document\nFormat Text Ver 1.0\n";
    const std::string square = "\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n";
    struct Case
    {
        const char* what;
        std::string text;
        const char* alert;  // the loader's own alert, or null
        const char* reason; // getLoadFailure(), or null for none
    } cases[] = {
        {"face line with M( and no )", header + "Object \"a\" {\n\t\t3 M(0 V(0 1 2\n}\n",
         "マテリアル指定の抽出に失敗しました。\n正しいMQOファイルでない可能性があります。", nullptr},
        {"missing texture", mqoText({std::string(kWhite) + " tex(\"none.png\")"}, {{"a", 0, 0}}),
         "テクスチャ画像(DIR/none.png)の読み込みに失敗しました。", nullptr},
        {"a picture named .mqo", std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14), nullptr,
         "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。"},
        {"another version", "Metasequoia Document\r\nFormat Text Ver 1.1\r\nObject \"a\" {\r\n}\r\n", nullptr,
         "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。\n"
         "ファイルの先頭: Metasequoia Document Format Text Ver 1.1"},
        {"empty file", "", nullptr,
         "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。"},
        {"no object", mqoText({kWhite}, {}), nullptr, "オブジェクトがありません。"},
        {"a vertex line that does not parse",
         header + "Object \"a\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 x 0\n\t\t0 1 0\n\t}\n}\n", nullptr,
         "オブジェクト(a): 6 行目のデータが読み取れません。"},
        {"a face of five corners",
         header + "Object \"a\" {\n" + square + "\tface 1 {\n\t\t5 V(0 1 2 0 1)\n\t}\n}\n", nullptr,
         "オブジェクト(a): 10 行目の面の頂点数が 3 か 4 ではありません。"},
        {"lines beside triangles",
         header + "Object \"a\" {\n" + square + "\tface 2 {\n\t\t3 V(0 1 2)\n\t\t2 V(0 1)\n\t}\n}\n", nullptr,
         "オブジェクト(a): 2 頂点の面(線)と 3・4 頂点の面が混じっています。"},
        {"chunks nested too deep",
         header + "Object \"a\" {\n" +
             [] {
                 std::string deep;
                 for (int i = 0; i < 64; ++i)
                     deep += "c {\n";
                 return deep;
             }(),
         nullptr, "オブジェクト(a): 67 行目のチャンクの入れ子が深すぎます。"},
        {"a chunk left open", header + "Object \"a\" {\n" + square, nullptr,
         "オブジェクト(a): ファイルが途中で終わっています(閉じていないチャンクがあります)。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded t;
        ASSERT_TRUE(t.load(mqoText({kWhite}, {{"old", 0, 0}}), "old.mqo"));
        zv_Model* joint = t.slot.getJointModel(1);
        t.slot.getTrack(1)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(), zv_Vector(1, 1, 1), 5, 0, -1);
        std::string printed;
        printed = zv_test::captureReports([&] { EXPECT_FALSE(t.load(c.text)); });
        EXPECT_EQ(t.slot.getObjectNames(), (std::vector<std::string>{"<base>", "old"}));
        EXPECT_EQ(t.slot.getJointModel(1), joint);
        EXPECT_EQ(t.slot.getTargetMQO(), "old.mqo");
        EXPECT_EQ(t.slot.getMaterials().size(), 1u);
        EXPECT_EQ(t.slot.getKeyframeCount(1), 1);
        ASSERT_NE(t.slot.getShape(1), nullptr);
        EXPECT_EQ(t.slot.getBodyModel(1)->getShape(), t.slot.getShape(1));
        if (c.alert) {
            std::string expected = c.alert;
            const size_t dir = expected.find("DIR/");
            if (dir != std::string::npos)
                expected.replace(dir, 4, t.dir);
            EXPECT_EQ(t.seams.alerts, std::vector<std::string>{expected});
        } else {
            EXPECT_TRUE(t.seams.alerts.empty());
        }
        EXPECT_EQ(t.slot.getLoadFailure(), c.reason ? c.reason : "");
        if (std::string(c.what) == "lines beside triangles") {
            EXPECT_NE(printed.find("のオブジェクト(a)の読み込みに失敗しました。"), std::string::npos)
                << printed;
        }
    }
    // A file that is not there, and a folder (which opens on Linux and used to be sized as
    // LONG_MAX bytes): the loader's "cannot open".
    for (const std::string& name : {std::string("absent.mqo"), std::string("folder.mqo")}) {
        Loaded t;
        ASSERT_EQ(mkdir((t.dir + "folder.mqo").c_str(), 0755) == 0 || errno == EEXIST, true);
        ASSERT_TRUE(t.load(mqoText({kWhite}, {{"old", 0, 0}}), "old.mqo"));
        EXPECT_FALSE(t.slot.loadMQO(t.dir + name));
        EXPECT_EQ(t.seams.alerts, std::vector<std::string>{"ファイルが開けません。"});
        EXPECT_EQ(t.slot.getObjectCount(), 2);
        EXPECT_EQ(t.slot.getLoadFailure(), "");
    }
}

// Many objects over many materials: every object's shape uses the one list of the file, so
// memory follows the file, not objects times materials.
TEST(CharacterLoader, ObjectsShareOnePalette)
{
    Loaded t;
    const std::string tex = std::string(kWhite) + " tex(\"skin.bmp\")";
    zv_Image skin(0, 0);
    skin.create(2, 2, true);
    ASSERT_TRUE(skin.writeBMP(t.dir + "skin.bmp", false));
    std::vector<std::string> manyMaterials(300, kWhite);
    manyMaterials[1] = tex;
    std::vector<MqoObject> manyObjects;
    for (int i = 0; i < 401; ++i)
        manyObjects.push_back({"o" + std::to_string(i), i % 2, 0});
    ASSERT_TRUE(t.load(mqoText(manyMaterials, manyObjects)));
    EXPECT_TRUE(t.seams.alerts.empty());
    ASSERT_EQ(t.slot.getObjectCount(), 402);
    const zv_Palette* shared = t.slot.getShape(1)->getPaletteObject();
    for (int i = 1; i <= 401; ++i) {
        const zv_Shape* shape = t.slot.getShape(i);
        if (const zv_IFSTexture* textured = dynamic_cast<const zv_IFSTexture*>(shape))
            shape = textured->getIFS();
        ASSERT_EQ(shape->getPaletteObject(), shared) << i;
    }
    ASSERT_EQ(shared->getMaterialVector()->size(), 300u);
    EXPECT_TRUE((*shared->getMaterialVector())[299] == t.slot.getMaterials()[299]);
    // A second load replaces the list.
    ASSERT_TRUE(t.load(mqoText({kWhite, kWhite}, {{"a", 1, 0}})));
    EXPECT_EQ(t.slot.getShape(1)->getPaletteObject()->getMaterialVector()->size(), 2u);
}

// Names that spell one file differently share one image; a picture too large for a texture
// is refused with a message that says so.
TEST(CharacterLoader, TexturesByResolvedPathAndTheirSize)
{
    Loaded t;
    zv_Image skin(0, 0);
    skin.create(4, 4, true);
    ASSERT_TRUE(skin.writePNG(t.dir + "big.png", false));
    std::vector<std::string> lines;
    for (const char* name : {"big.png", "./big.png", ".//big.png", "././big.png"})
        lines.push_back(std::string(kWhite) + " tex(\"" + name + "\")");
    ASSERT_TRUE(t.load(mqoText(lines, {{"a", 0, 0}, {"b", 1, 2}, {"c", 2, 4}, {"d", 3, 6}})));
    ASSERT_EQ(t.slot.getTextureFileNames().size(), 4u);
    ASSERT_EQ(t.slot.getTextures().size(), 4u);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(t.slot.getTextures()[static_cast<size_t>(k)], t.slot.getTextures()[0]);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(static_cast<zv_IFSTexture*>(t.slot.getShape(i))->getImage(), t.slot.getTextures()[0]);

    // A 1-bit grey PNG of 8193 x 8193 holds little data; its header says what it is.
    zv_Image wide(0, 0);
    wide.create(8193, 1, true);
    ASSERT_TRUE(wide.writePNG(t.dir + "wide.png", false));
    int w = 0, h = 0;
    ASSERT_TRUE(zv_ImageFileSize(t.dir + "wide.png", &w, &h));
    EXPECT_EQ(w, 8193);
    EXPECT_EQ(h, 1);
    EXPECT_FALSE(t.load(mqoText({std::string(kWhite) + " tex(\"wide.png\")"}, {{"a", 0, 0}})));
    ASSERT_EQ(t.seams.alerts.size(), 1u);
    EXPECT_EQ(t.seams.alerts[0], "テクスチャ画像(" + t.dir +
                                     "wide.png)の読み込みに失敗しました。\n画像の大きさ 8193 x 1 は一辺 8192 "
                                     "を超えています。これより大きい画像は多くのグラフィックスハードウェアで"
                                     "テクスチャにできません。");
}

TEST(CharacterLoader, MaterialIndexOutsideTheListFallsBackToPlainGrey)
{
    Loaded t;
    ASSERT_TRUE(t.load(mqoText({kWhite}, {{"a", 5, 0}, {"b", -1, 2}})));
    EXPECT_EQ(t.slot.getObjectMaterials(), (std::vector<int>{5, -1}));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(dynamic_cast<zv_IFSTexture*>(t.slot.getShape(i)), nullptr);
        EXPECT_TRUE(*t.slot.getBodyModel(i)->getMaterial() == zv_PredefinedMaterials[38]);
    }
}

TEST(CharacterLoader, UntexturedObjectHasNoSeamWhereCoordinatesAreCut)
{
    // Two faces folded at 90 degrees along the edge (0,0,0)-(1,0,0); the texture
    // coordinates are cut along that edge, so the reader splits its vertices.
    const std::string text = "Metasequoia Document\nFormat Text Ver 1.0\n"
                             "Object \"fold\" {\n\tvertex 4 {\n"
                             "\t\t0 0 0\n\t\t1 0 0\n\t\t1 1 0\n\t\t1 0 1\n\t}\n\tface 2 {\n"
                             "\t\t3 V(0 1 2) UV(0 0 1 0 1 1)\n"
                             "\t\t3 V(1 0 3) UV(0.5 0.5 0.2 0.2 0.9 0.9)\n\t}\n}\n";
    Loaded t;
    ASSERT_TRUE(t.load(text));
    const zv_IndexFaceSet* set = static_cast<zv_IndexFaceSet*>(t.slot.getShape(1));
    ASSERT_GT(set->getPosSize(), 4);
    int pairs = 0;
    for (int a = 0; a < set->getPosSize(); ++a) {
        for (int b = a + 1; b < set->getPosSize(); ++b) {
            if (!(set->getPosVec(a) == set->getPosVec(b)))
                continue;
            ++pairs;
            ZV_EXPECT_VEC_NEAR(set->getVertexNormal(a, 0), set->getVertexNormal(b, 0), 1e-6);
            EXPECT_NEAR(set->getVertexNormal(a, 0).dist(), 1.0, 1e-6);
        }
    }
    EXPECT_EQ(pairs, 2);
}

TEST(CharacterLoader, FixtureCharacters)
{
    ZV_REQUIRE_FIXTURES();
    const std::string dir = zv_test::fixturesDir() + "/mqo/lsbattle/";
    RecordingSeams seams;
    CharacterSlot slot;

    ASSERT_TRUE(slot.loadMQO(dir + "Phoenix.mqo"));
    EXPECT_EQ(slot.getObjectNames(), (std::vector<std::string>{"<base>", "bdef:body", "bdef:hane"}));
    EXPECT_EQ(slot.getMaterials().size(), 16u);
    EXPECT_EQ(slot.getTextureFileNames(), (std::vector<std::string>{"hane.png", "asi.jpg", "dou.png"}));
    EXPECT_EQ(slot.getTargetMQO(), "Phoenix.mqo");
    for (const zv_Image* image : slot.getTextures())
        EXPECT_GT(image->getWidth(), 0);
    for (int i = 1; i <= 2; ++i) {
        const zv_IFSTexture* body = dynamic_cast<zv_IFSTexture*>(slot.getBodyModel(i)->getShape());
        ASSERT_NE(body, nullptr) << i;
        EXPECT_GT(body->getIFS()->getFaceSize(), 0);
        EXPECT_NE(body->getImage(), nullptr);
    }
    EXPECT_TRUE(seams.alerts.empty());

    // Golem's second object is made of two-corner lines, which the reader refuses: it
    // becomes a joint without a body shape, and the character loads.
    const std::string printed =
        zv_test::captureReports([&] { EXPECT_TRUE(slot.loadMQO(dir + "Golem.mqo")); });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(slot.getObjectNames(), (std::vector<std::string>{"<base>", "obj1", "obj2"}));
    EXPECT_EQ(slot.getFacelessObjects(), std::vector<std::string>{"obj2"});
    EXPECT_NE(slot.getShape(1), nullptr);
    EXPECT_EQ(slot.getShape(2), nullptr);
    EXPECT_EQ(slot.getBodyModel(2)->getShape(), nullptr);
    EXPECT_EQ(slot.getParentTable(), (std::map<int, int>{{1, 0}, {2, 0}}));
    zv_MQOParser reader;
    zv_IndexFaceSet lines;
    reader.setMeshData(&lines);
    EXPECT_FALSE(reader.readMQOFile(dir + "Golem.mqo", "obj2", -1, 1)) << "the reader's answer stays";
    EXPECT_EQ(reader.getFailure(), zv_MQOFailure::LineFaces);
    EXPECT_EQ(reader.getLineFaceCount(), 38);

    // marisa.mqo is a Ver 1.1 document, which the reader refuses: Golem stays, and the
    // reason says what the file's header is.
    EXPECT_FALSE(slot.loadMQO(dir + "marisa.mqo"));
    EXPECT_EQ(slot.getObjectCount(), 3);
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_EQ(slot.getLoadFailure(),
              "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。\n"
              "ファイルの先頭: Metasequoia Document Format Text Ver 1.1");
}

// Objects that give the reader no triangle (lines only, no face chunk, an empty one)
// load as joints without a body shape; the display switches and frames leave them so.
TEST(CharacterLoader, ObjectsWithoutFacesAreJointsWithoutBodies)
{
    Loaded t;
    const std::string square = mqoText({kWhite}, {{"sq", 0, 0}});
    const std::string objects = "Object \"lines\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                                "\tface 2 {\n\t\t2 V(0 1) M(0)\n\t\t2 V(1 2)\n\t}\n}\n"
                                "Object \"bare\" {\n\tdepth 0\n}\n"
                                "Object \"\" {\n\tvertex 1 {\n\t\t0 0 0\n\t}\n\tface 0 {\n\t}\n}\n";
    // The generated square's document ends with "Eof": the other objects go before it.
    const std::string text = square.substr(0, square.rfind("Eof")) + objects + "Eof\n";
    std::string printed = zv_test::captureReports([&] { ASSERT_TRUE(t.load(text)); });
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(t.seams.alerts.empty());
    CharacterSlot& s = t.slot;
    // An empty quoted name is the name "", not the text after its first quote.
    EXPECT_EQ(s.getObjectNames(), (std::vector<std::string>{"<base>", "sq", "lines", "bare", ""}));
    EXPECT_EQ(s.getFacelessObjects(), (std::vector<std::string>{"lines", "bare", ""}));
    EXPECT_NE(s.getShape(1), nullptr);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(s.getShape(i), nullptr) << i;
        EXPECT_EQ(s.getBodyModel(i)->getShape(), nullptr) << i;
        EXPECT_EQ(s.getParentTable().at(i), 0);
    }
    s.setTexturedDisplay(false);
    s.setTexturedDisplay(true);
    for (int i = 0; i < s.getObjectCount(); ++i)
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(), zv_Vector(1, 1, 1), 2,
                                 InterpolationHide, -1);
    s.getTrack(2)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(), zv_Vector(1, 1, 1), 2,
                             InterpolationLinear, -1);
    s.updateLastFrame();
    for (int f = 0; f <= s.getLastFrame(); ++f)
        s.applyFrame(f);
    EXPECT_EQ(s.getBodyModel(3)->getShape(), nullptr);
    s.clear();
    EXPECT_TRUE(s.getFacelessObjects().empty());
}

// Textures named as Windows writes them: "\\" between folders, and a letter case other
// than the files on disk; the alpha map is found the same way.
TEST(CharacterLoader, TextureNamesFromWindows)
{
    Loaded t;
    ASSERT_EQ(mkdir((t.dir + "Tex").c_str(), 0755), 0);
    zv_Image skin(0, 0);
    skin.create(2, 2, true);
    skin.setRGBA(0, 0, 10, 20, 30, 255);
    ASSERT_TRUE(skin.writeBMP(t.dir + "Tex/skin.bmp", false));
    zv_Image alpha(0, 0);
    alpha.create(2, 2, true);
    alpha.setRGB(1, 1, 66, 0, 0);
    ASSERT_TRUE(alpha.writeBMP(t.dir + "Tex/Skin_A.BMP", false));
    zv_Image picture(0, 0);
    picture.create(2, 2, true);
    picture.setRGBA(1, 0, 0, 200, 0, 255);
    ASSERT_TRUE(picture.writePNG(t.dir + "face.png", false));

    const std::string white = kWhite;
    ASSERT_TRUE(t.load(mqoText({white + " tex(\"tex\\SKIN.bmp\")", white + " tex(\"FACE.png\")"},
                               {{"a", 0, 0}, {"b", 1, 2}})));
    EXPECT_TRUE(t.seams.alerts.empty());
    ASSERT_EQ(t.slot.getTextures().size(), 2u);
    const zv_Image* read = t.slot.getTextures()[0];
    EXPECT_EQ(read->getB(0, 0), 30);
    EXPECT_EQ(read->getA(1, 1), 66) << "alpha map of another letter case";
    EXPECT_EQ(t.slot.getTextures()[1]->getG(1, 0), 200);

    // Two files that differ only in case: neither is taken for a third spelling.
    ASSERT_TRUE(skin.writeBMP(t.dir + "Tex/SKIN.bmp", false));
    Loaded u;
    u.dir = t.dir;
    EXPECT_FALSE(u.load(mqoText({white + " tex(\"tex\\Skin.bmp\")"}, {{"a", 0, 0}})));
    EXPECT_EQ(u.seams.alerts.size(), 1u);
}

// A slot with a root and two children in a chain, joints placed apart, unlinked.
struct Chain
{
    CharacterSlot slot;
    RecordingSeams seams;
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();

    Chain()
    {
        EXPECT_TRUE(zv_test::writeFile(dir + "c.mqo", mqoText({kWhite}, {{"a", 0, 0}, {"b", 0, 2}})));
        EXPECT_TRUE(slot.loadMQO(dir + "c.mqo"));
        slot.getJointModel(1)->glMoveTo(1, 0, 0);
        slot.getJointModel(2)->glMoveTo(2, 0, 0);
        EXPECT_TRUE(slot.setParentOf(2, 1));
    }
};

TEST(CharacterSlot, ParentDesignationsThatMakeCyclesAreRefused)
{
    Chain c;
    CharacterSlot& s = c.slot;
    EXPECT_FALSE(s.setParentOf(1, 2)); // 2 already hangs under 1
    EXPECT_FALSE(s.setParentOf(1, 1));
    EXPECT_FALSE(s.setParentOf(0, 1));
    EXPECT_FALSE(s.setParentOf(3, 0));
    EXPECT_FALSE(s.setParentOf(1, -1));
    EXPECT_EQ(s.getParentTable(), (std::map<int, int>{{1, 0}, {2, 1}}));

    EXPECT_TRUE(CharacterSlot::isParentTableSound({}, 3));
    EXPECT_TRUE(CharacterSlot::isParentTableSound({{2, 1}}, 3));
    EXPECT_FALSE(CharacterSlot::isParentTableSound({{1, 2}, {2, 1}}, 3));
    EXPECT_FALSE(CharacterSlot::isParentTableSound({{1, 2}, {2, 3}, {3, 1}}, 4));

    // A chain of 200000 objects is checked in one walk (a walk per object up to the root took
    // minutes), and a cycle at its far end is still found.
    const int n = 200000;
    std::map<int, int> chain;
    for (int i = 1; i < n; ++i)
        chain[i] = i - 1;
    EXPECT_TRUE(CharacterSlot::isParentTableSound(chain, n));
    chain[1] = n - 1;
    EXPECT_FALSE(CharacterSlot::isParentTableSound(chain, n));
}

TEST(CharacterSlot, LinkTurnsChildrenWithTheirParentsAndUnlinkRestores)
{
    Chain c;
    CharacterSlot& s = c.slot;
    s.linkHierarchy();
    s.linkHierarchy();
    ASSERT_TRUE(s.isLinked());
    EXPECT_EQ(s.getJointModel(2)->getParent(), s.getJointModel(1));
    EXPECT_EQ(s.getBodyModel(2)->getParent(), s.getJointModel(2));

    // Turning joint 1 a quarter about y carries joint 2 from (2,0,0) to (1,0,-1).
    s.getJointModel(1)->glAngle(M_PI / 2, 0, 0);
    s.getJointModel(1)->setScale(2.0);
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getWorldPosition(),
                       zv_test::turn(M_PI / 2, 0, 0, zv_Vector(2, 0, 0)) + zv_Vector(1, 0, 0), 1e-9);

    s.unlinkHierarchy();
    EXPECT_FALSE(s.isLinked());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.getJointModel(i)->getParent(), nullptr);
        EXPECT_EQ(s.getBodyModel(i)->getParent(), nullptr);
        EXPECT_EQ(s.getJointModel(i)->getScale(0), 1.0);
        ZV_EXPECT_VEC_NEAR(s.getBodyModel(i)->getPosition(), 0, 0, 0, 1e-12);
    }
    ZV_EXPECT_VEC_NEAR(s.getJointModel(1)->getPosition(), 1, 0, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), 2, 0, 0, 1e-12);
}

// A uniform draw in (0, 1) by a formula of the test's own: mt19937's numbers are fixed by the
// standard, the library's distributions are not.
double draw(std::mt19937& rng)
{
    return (static_cast<double>(rng()) + 0.5) / 4294967296.0;
}

double drawBetween(std::mt19937& rng, double low, double high)
{
    return low + (high - low) * draw(rng);
}

// Turned any way, placed within 1e4 on each axis, scaled 0.1 to 10 on each (as likely below 1
// as above).
void drawPose(std::mt19937& rng, zv_Model* m)
{
    m->glAngle(drawBetween(rng, -M_PI, M_PI), drawBetween(rng, -M_PI / 2, M_PI / 2),
               drawBetween(rng, -M_PI, M_PI));
    m->glMoveTo(drawBetween(rng, -1e4, 1e4), drawBetween(rng, -1e4, 1e4), drawBetween(rng, -1e4, 1e4));
    m->setScale(std::pow(10.0, drawBetween(rng, -1, 1)), std::pow(10.0, drawBetween(rng, -1, 1)),
                std::pow(10.0, drawBetween(rng, -1, 1)));
}

zv_Vector worldPlace(const zv_Model* m)
{
    const zv_Matrix w = m->getWorldMatrix();
    return zv_Vector(w[0][3], w[1][3], w[2][3]);
}

double largestOf(const zv_Vector& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Every joint's and body's world matrix.
std::vector<zv_Matrix> worldMatrices(const CharacterSlot& s)
{
    std::vector<zv_Matrix> matrices;
    for (int i = 0; i < s.getObjectCount(); ++i) {
        matrices.push_back(s.getJointModel(i)->getWorldMatrix());
        matrices.push_back(s.getBodyModel(i)->getWorldMatrix());
    }
    return matrices;
}

// The place under a world matrix whose world place is target: solved in long double by
// elimination with partial pivoting, refined once, rounded to double.
zv_Vector solvedPlace(const zv_Matrix& w, const zv_Vector& target)
{
    using Real = long double;
    auto solve = [&](const Real(&b)[3], Real(&x)[3]) {
        Real a[3][4];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                a[r][c] = w[r][c];
            a[r][3] = b[r];
        }
        for (int c = 0; c < 3; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 3; ++r) {
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                    pivot = r;
            }
            std::swap(a[c], a[pivot]);
            for (int r = c + 1; r < 3; ++r) {
                const Real f = a[r][c] / a[c][c];
                for (int k = c; k < 4; ++k)
                    a[r][k] -= f * a[c][k];
            }
        }
        for (int r = 2; r >= 0; --r) {
            Real s = a[r][3];
            for (int c = r + 1; c < 3; ++c)
                s -= a[r][c] * x[c];
            x[r] = s / a[r][r];
        }
    };
    const Real b[3] = {Real(target.x) - w[0][3], Real(target.y) - w[1][3], Real(target.z) - w[2][3]};
    Real x[3], dx[3], residual[3];
    solve(b, x);
    for (int r = 0; r < 3; ++r)
        residual[r] = b[r] - (w[r][0] * x[0] + w[r][1] * x[1] + w[r][2] * x[2]);
    solve(residual, dx);
    return zv_Vector(static_cast<double>(x[0] + dx[0]), static_cast<double>(x[1] + dx[1]),
                     static_cast<double>(x[2] + dx[2]));
}

zv_Quaternion turnOf(const zv_Model* m)
{
    zv_Quaternion q;
    q.setAngle(m->getAngle());
    return q;
}

// The link of the unlinked slot (its table listing parents before children) done on models
// of the test's own, each place solved in long double along the chain and rounded: how far
// the furthest joint or body then lands from where it stands.
double longDoubleLinkMiss(const CharacterSlot& s)
{
    std::vector<std::unique_ptr<zv_Model>> joints, bodies;
    double miss = 0.0;
    auto copyScale = [](zv_Model* m, const zv_Model* from) {
        m->setScale(from->getScale(0), from->getScale(1), from->getScale(2));
        m->setScale(from->getScale());
    };
    auto hang = [&](zv_Model* m, zv_Model* parent, const zv_Model* stood, const zv_Model* parentStood) {
        m->setParent(parent, false);
        m->glAngle((turnOf(parentStood).getConj() * turnOf(stood)).getAngle());
        m->glMoveTo(solvedPlace(parent->getWorldMatrix(), worldPlace(stood)));
        copyScale(m, stood);
        miss = std::max(miss, largestOf(worldPlace(m) - worldPlace(stood)));
    };
    for (int i = 0; i < s.getObjectCount(); ++i) {
        const zv_Model* joint = s.getJointModel(i);
        joints.push_back(std::make_unique<zv_Model>());
        bodies.push_back(std::make_unique<zv_Model>());
        const auto parent = s.getParentTable().find(i);
        if (parent == s.getParentTable().end()) {
            joints.back()->glAngle(joint->getAngle());
            joints.back()->glMoveTo(joint->getPosition());
            copyScale(joints.back().get(), joint);
        } else {
            hang(joints.back().get(), joints[static_cast<size_t>(parent->second)].get(), joint,
                 s.getJointModel(parent->second));
        }
        hang(bodies.back().get(), joints.back().get(), s.getBodyModel(i), joint);
    }
    return miss;
}

// Rigs of a chain of the given depth with three branches, every joint and body posed unlinked
// at random, scaled differently on each axis. A link keeps every joint and body within a
// millionth of the slot's size of where it stood, as the models compose it. A link refused
// changes nothing, and is one where a single solve of each place in long double (down the
// chain, rounded to double) misses by more too: a check that refusals are rare and hard, not
// that no place could be found. Chains of up to ten joints are never refused; at twenty about
// a third of the rigs are.
TEST(CharacterSlot, ALinkOfScaledRigsKeepsEveryPlaceOrIsRefusedWhereALongDoubleSolveMissesToo)
{
    const int kRigs = 20;
    const int kBranches = 3;
    const struct
    {
        int depth;
        int refusedAtMost;
    } depths[] = {{1, 0}, {3, 0}, {6, 0}, {10, 0}, {20, kRigs / 2}, {30, kRigs}};
    const zv_test::ScratchDir scratch;
    std::mt19937 rng(20240611u);
    for (const auto& d : depths) {
        SCOPED_TRACE(d.depth);
        const int n = d.depth + 1 + kBranches;
        std::vector<MqoObject> objects;
        for (int i = 0; i < n; ++i)
            objects.push_back({"part" + std::to_string(i), 0, 2.0 * i});
        const std::string file = scratch.path() + "rig" + std::to_string(d.depth) + ".mqo";
        ASSERT_TRUE(zv_test::writeFile(file, mqoText({kWhite}, objects)));
        CharacterSlot s;
        ASSERT_TRUE(s.loadMQO(file));
        for (int i = 1; i <= d.depth; ++i)
            ASSERT_TRUE(s.setParentOf(i, i - 1));
        for (int i = d.depth + 1; i < n; ++i)
            ASSERT_TRUE(s.setParentOf(i, static_cast<int>(rng() % static_cast<unsigned>(d.depth))));
        int refused = 0;
        for (int rig = 0; rig < kRigs; ++rig) {
            SCOPED_TRACE(rig);
            for (int i = 0; i < n; ++i) {
                drawPose(rng, s.getJointModel(i));
                drawPose(rng, s.getBodyModel(i));
            }
            const std::vector<zv_Matrix> before = worldMatrices(s);
            double size = 1.0;
            for (const zv_Matrix& w : before)
                size = std::max({size, std::fabs(w[0][3]), std::fabs(w[1][3]), std::fabs(w[2][3])});
            if (!s.linkHierarchy()) {
                ++refused;
                EXPECT_FALSE(s.isLinked());
                EXPECT_EQ(worldMatrices(s), before);
                EXPECT_GT(longDoubleLinkMiss(s), 1e-6 * size);
                continue;
            }
            const std::vector<zv_Matrix> after = worldMatrices(s);
            for (size_t i = 0; i < before.size(); ++i) {
                for (int r = 0; r < 3; ++r)
                    EXPECT_NEAR(after[i][r][3], before[i][r][3], 1e-6 * size) << i;
            }
            s.unlinkHierarchy();
        }
        EXPECT_LE(refused, d.refusedAtMost);
    }
}

TEST(CharacterSlot, FramesHideAndShowBodies)
{
    Chain c;
    CharacterSlot& s = c.slot;
    const zv_Quaternion id(1, 0, 0, 0);
    const zv_Vector one(1, 1, 1);
    // Object 2: shown to frame 10, hidden over (10, 20], shown again up to 30.
    s.getTrack(2)->insertKey(id, zv_Vector(0, 0, 0), one, 0, InterpolationLinear, -1);
    s.getTrack(2)->insertKey(id, zv_Vector(10, 0, 0), one, 10, InterpolationLinear, -1);
    s.getTrack(2)->insertKey(id, zv_Vector(20, 0, 0), one, 10, InterpolationHide, -1);
    s.getTrack(2)->insertKey(id, zv_Vector(30, 0, 0), one, 10, InterpolationLinear, -1);
    // The root's Hide never hides it.
    s.getTrack(0)->insertKey(id, zv_Vector(0, 5, 0), one, 40, InterpolationHide, -1);
    EXPECT_EQ(s.updateLastFrame(), 40);
    EXPECT_EQ(s.getLastFrame(), 40);

    const int faces = s.getBodyModel(2)->getDrawMode();
    s.applyFrame(15);
    EXPECT_EQ(s.getBodyModel(2)->getDrawMode(), 0);
    EXPECT_FALSE(s.isBodyShown(2));
    EXPECT_TRUE(s.isBodyShown(0));
    s.setTexturedDisplay(false);
    EXPECT_EQ(s.getBodyModel(2)->getDrawMode(), 0);
    EXPECT_EQ(s.getBodyModel(1)->getDrawMode(), 2);
    s.applyFrame(25);
    EXPECT_EQ(s.getBodyModel(2)->getDrawMode(), 2);
    s.setTexturedDisplay(true);
    EXPECT_EQ(s.getBodyModel(2)->getDrawMode(), faces);
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), 25, 0, 0, 1e-9);

    // Beyond every track nothing moves.
    s.applyFrame(41);
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), 25, 0, 0, 1e-9);

    s.setCurrentFrame(45);
    EXPECT_EQ(s.getCurrentFrame(), 40);
    EXPECT_FALSE(s.advanceFrame());
    EXPECT_EQ(s.getCurrentFrame(), 0);
    EXPECT_TRUE(s.advanceFrame());
    EXPECT_EQ(s.getCurrentFrame(), 1);
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), 1, 0, 0, 1e-9);

    zv_Angle angle;
    zv_Vector position;
    s.getEndPose(angle, position);
    ZV_EXPECT_VEC_NEAR(position, 0, 5, 0, 1e-9);
    EXPECT_EQ(s.getCurrentFrame(), 1);

    s.clearMotion();
    EXPECT_EQ(s.getLastFrame(), 0);
    EXPECT_FALSE(s.advanceFrame());
    EXPECT_EQ(s.getCurrentFrame(), 0);
}

TEST(CharacterSlot, ModifiedWhileTheHistoryIndexDiffersFromTheSavedOne)
{
    Chain c;
    CharacterSlot& s = c.slot;
    EXPECT_FALSE(s.isModified());
    s.setRecordHistory(true);
    s.getHistory().Open(0);
    s.getHistory().PushInt(1);
    s.getHistory().Close();
    EXPECT_TRUE(s.isModified());
    s.getHistory().Undo();
    EXPECT_FALSE(s.isModified());
    s.getHistory().Redo();
    s.clearMotion();
    EXPECT_FALSE(s.isModified());
    s.setRecordHistory(false);
    EXPECT_EQ(s.getHistory().GetComIndex(), -1);
}

TEST(CharacterSlot, SceneEntryAndCameraRig)
{
    zv_DisplayList scene;
    CharacterSlot camera;
    zv_Prism cameraShape(4, 4.0, 8.0, 8.0);
    camera.setupCamera(&cameraShape);
    zv_Sphere* sphere =
        camera.getBodyModel(0)->getShape() == cameraTargetSphere() ? cameraTargetSphere() : nullptr;
    ASSERT_NE(sphere, nullptr);

    EXPECT_EQ(camera.getObjectNames(), (std::vector<std::string>{"<target>", "<camera>"}));
    EXPECT_TRUE(camera.isLinked());
    EXPECT_FALSE(camera.isModified());
    EXPECT_EQ(camera.updateLastFrame(), 0);
    EXPECT_EQ(camera.getBodyModel(1)->getShape(), &cameraShape);
    EXPECT_EQ(camera.getBodyModel(1)->getScale(), 0.1);
    EXPECT_TRUE(*camera.getBodyModel(1)->getMaterial() == zv_PredefinedMaterials[8]);
    EXPECT_TRUE(*camera.getBodyModel(0)->getMaterial() == zv_PredefinedMaterials[2]);
    EXPECT_EQ(camera.getJointModel(1)->getParent(), camera.getJointModel(0));
    EXPECT_FALSE(camera.isBodyShown(1));

    // Wire display leaves the rig as it is.
    camera.setTexturedDisplay(false);
    EXPECT_EQ(camera.getBodyDrawMode(), 32);

    // The first pose shows the camera body with faces.
    camera.getTrack(1)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(0, 0, 10), zv_Vector(1, 1, 1), 5, 0,
                                  -1);
    camera.getBodyModel(1)->setDrawMode(0);
    camera.applyFrame(5);
    EXPECT_EQ(camera.getBodyModel(1)->getDrawMode(), 4);

    camera.addToScene(&scene);
    EXPECT_EQ(scene.getModelList()->size(), 4u);
    camera.removeFromScene(&scene);
    EXPECT_TRUE(scene.getModelList()->empty());
    camera.setupCamera(&cameraShape);
    EXPECT_EQ(camera.getBodyModel(0)->getShape(), sphere);
}

} // namespace
