// The material palette of a shape: storing rules, resizing and the debug dump.

#include "zv_palette.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a default material that differs only in shininess, so the list comparisons below can tell
// entries apart by one number.
zv_Material withShininess(float s)
{
    zv_Material m;
    m.setShininess(s);
    return m;
}

// Shininess of each entry; a default material has 17.
std::vector<float> shininessList(zv_Palette& p)
{
    // Reads through the pointer that getMaterialVector returns, so the result shows the palette's
    // current entries in storage order.
    std::vector<float> out;
    for (const zv_Material& m : *p.getMaterialVector())
        out.push_back(m.getShininess());
    return out;
}

// A fresh palette has colour id -1 and no entries; the object type is checked only as a literal.
TEST(Palette, NewPalette)
{
    zv_Palette p;
    EXPECT_EQ(p.getObjectType(), 34);
    EXPECT_EQ(p.getColorID(), -1);
    EXPECT_TRUE(p.getMaterialVector()->empty());
}

// One setPalette scenario: the shininess of the entries pushed first, the index passed, and the
// shininess list expected afterwards.
struct SetCase
{
    const char* name;
    std::vector<float> before; // shininess of the entries present
    int id;
    std::vector<float> after;
};

// Trace for PadOnEmpty: the list is empty and id is 3, so indices 0 to 2 are filled with default
// materials (17) and 50 lands at 3. An id equal to the size appends, an id below it replaces, and
// -1 leaves the list as it was.
const SetCase kSetCases[] = {
    {"NegativeIdIgnored", {1, 2}, -1, {1, 2}},
    {"ReplaceFirst", {1, 2}, 0, {50, 2}},
    {"ReplaceLast", {1, 2}, 1, {1, 50}},
    {"AppendAtSize", {1, 2}, 2, {1, 2, 50}},
    {"PadOnEmpty", {}, 3, {17, 17, 17, 50}},
    {"PadAfterEntries", {1}, 3, {1, 17, 17, 50}},
    {"AppendOnEmpty", {}, 0, {50}},
};

class PaletteSet : public testing::TestWithParam<SetCase>
{
};

TEST_P(PaletteSet, StoresAtTheIndex)
{
    const SetCase& c = GetParam();
    zv_Palette p;
    for (float s : c.before)
        p.pushPalette(withShininess(s));
    // The colour id is set before and checked after, which shows that setPalette never touches it.
    p.setColorID(5);
    p.setPalette(withShininess(50), c.id);
    EXPECT_EQ(shininessList(p), c.after);
    EXPECT_EQ(p.getColorID(), 5);
}

// The generator returns the case's name, so each instance reports as, for example,
// Cases/PaletteSet.PadOnEmpty; gtest needs these names to be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, PaletteSet, testing::ValuesIn(kSetCases),
                         [](const testing::TestParamInfo<SetCase>& info) {
                             return std::string(info.param.name);
                         });

// The padding is compared as whole default materials, not just by shininess, and the stored entry
// at index 2 has non-default diffuse and alpha values.
TEST(Palette, PaddingEntriesAreDefaultMaterials)
{
    zv_Palette p;
    zv_Material m;
    m.setDiffuse(0.5f, 0.25f, 0.0f);
    m.setAlpha(0.5f);
    p.setPalette(m, 2);
    ASSERT_EQ(p.getMaterialVector()->size(), 3u);
    EXPECT_TRUE((*p.getMaterialVector())[0] == zv_Material());
    EXPECT_TRUE((*p.getMaterialVector())[1] == zv_Material());
    EXPECT_TRUE((*p.getMaterialVector())[2] == m);
}

TEST(Palette, ClearAndResize)
{
    zv_Palette p;
    p.pushPalette(withShininess(1));
    p.pushPalette(withShininess(2));
    p.setColorID(2);
    // clearMaterial empties the list and also resets the colour id to -1.
    p.clearMaterial();
    EXPECT_TRUE(p.getMaterialVector()->empty());
    EXPECT_EQ(p.getColorID(), -1);

    p.pushPalette(withShininess(1));
    p.pushPalette(withShininess(2));
    p.pushPalette(withShininess(3));
    p.setColorID(1);
    // resize trims from the end and pads with default materials. It ignores a negative size and
    // never changes the colour id, which stays 1 even after the list becomes empty.
    p.resize(2);
    EXPECT_EQ(shininessList(p), (std::vector<float>{1, 2}));
    p.resize(4);
    EXPECT_EQ(shininessList(p), (std::vector<float>{1, 2, 17, 17}));
    p.resize(-1); // refused
    EXPECT_EQ(shininessList(p), (std::vector<float>{1, 2, 17, 17}));
    p.resize(0);
    EXPECT_TRUE(p.getMaterialVector()->empty());
    EXPECT_EQ(p.getColorID(), 1);
}

// The colour id is stored as given, with no check against the list size or its sign.
TEST(Palette, ColorIdIsNotRangeChecked)
{
    zv_Palette p;
    p.setColorID(99);
    EXPECT_EQ(p.getColorID(), 99);
    p.setColorID(-7);
    EXPECT_EQ(p.getColorID(), -7);
}

// The pointer gives the palette's own storage: a push through it and pushPalette both append to
// the same list, in call order.
TEST(Palette, MaterialVectorIsTheListItself)
{
    zv_Palette p;
    p.getMaterialVector()->push_back(withShininess(9));
    p.pushPalette(withShininess(10));
    EXPECT_EQ(shininessList(p), (std::vector<float>{9, 10}));
}

// With level 0 and an empty tag, the header is a bare "MatAdmin {" with no brackets or '='. The
// ColID block is printed even when it is empty.
TEST(Palette, PrintEmptyWithoutTag)
{
    zv_Palette p;
    std::string out = zv_test::captureReports([&] { p.Print(0, ""); });
    EXPECT_EQ(out, "MatAdmin {\n"
                   "\tthisColorID = -1;\n"
                   "\tColID = {\n"
                   "\t}\n"
                   "}\n");
}

// Level 1 adds one leading tab, and each nested block adds one more. Entries are labelled PAL
// followed by their index, so the default material's values appear in full.
TEST(Palette, PrintWithTagIndentAndMaterials)
{
    zv_Palette p;
    p.pushPalette(zv_Material());
    zv_Material red;
    red.setDiffuse(1.0f, 0.0f, 0.0f);
    red.setShininess(64.0f);
    p.pushPalette(red);
    p.setColorID(1);
    std::string out = zv_test::captureReports([&] { p.Print(1, "body"); });
    EXPECT_EQ(out, "\tMatAdmin[body] = {\n"
                   "\t\tthisColorID = 1;\n"
                   "\t\tMat[PAL0] = {\n"
                   "\t\t\talpha = 1;\n"
                   "\t\t\tamb = (0.3, 0.3, 0.3, 1);\n"
                   "\t\t\tdiff = (0, 0, 0, 1);\n"
                   "\t\t\tspec = (0.2, 0.2, 0.2, 1);\n"
                   "\t\t\temis = (0, 0, 0, 1);\n"
                   "\t\t\tshini = 17;\n"
                   "\t\t}\n"
                   "\t\tMat[PAL1] = {\n"
                   "\t\t\talpha = 1;\n"
                   "\t\t\tamb = (0.3, 0.3, 0.3, 1);\n"
                   "\t\t\tdiff = (1, 0, 0, 1);\n"
                   "\t\t\tspec = (0.2, 0.2, 0.2, 1);\n"
                   "\t\t\temis = (0, 0, 0, 1);\n"
                   "\t\t\tshini = 64;\n"
                   "\t\t}\n"
                   "\t\tColID = {\n"
                   "\t\t}\n"
                   "\t}\n");
}

// A tag holding printf directives appears verbatim, so the tag is never used as a format string.
TEST(Palette, PrintTagIsTakenLiterally)
{
    zv_Palette p;
    std::string out = zv_test::captureReports([&] { p.Print(0, "%s%d"); });
    // Only the header line is compared; the rest matches the untagged layout.
    EXPECT_EQ(out.substr(0, out.find('\n')), "MatAdmin[%s%d] = {");
}

} // namespace
