/*
 * Checks zv_Color and zv_Material against exact float values, range limits and the report texts
 * they emit. Colour components are accepted from -eps to 1 + eps and shininess up to 128 + eps. A
 * refused value leaves the object as it was and writes a report, which zv_test::captureReports
 * returns as a string. Every colour a material holds carries the material's alpha. The predefined
 * materials are process-wide, so a single test checks them both before and after zv_InitMaterials.
 */
#include "zv_material.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Tolerance is the float 0.0001 widened to double; the range cases sit at multiples of it on
// either side of the limits.
const double eps = double(0.0001f);

void expectColor(const zv_Color& c, float r, float g, float b, float a)
{
    EXPECT_EQ(c.getR(), r);
    EXPECT_EQ(c.getG(), g);
    EXPECT_EQ(c.getB(), b);
    EXPECT_EQ(c.getA(), a);
}

// Report written for each refused colour; captured output is compared whole, so a call that
// refuses two colours yields this text twice.
const char* colorError = "zv_Color::init -- ErrorCode 1\nColor Value Error,\n";

// The predefined table is checked before and after zv_InitMaterials in one
// test, since the materials are process-wide.
struct Row
{
    // Index into zv_PredefinedMaterials; the table lists 0 to 39 in order.
    int no;
    // An N in the first element of amb or specular, or in shin, means the default is expected;
    // only that first element is read, and the other elements stay zero.
    double amb[3];
    double diff[3];
    double specular[3];
    double shin;
};

const double N = -1; // keeps the default

const Row rows[40] = {
    {0, {0.1, 0.1, 0.4}, {0, 0, 0.25}, {N}, N},
    {1, {0.1, 0.4, 0.1}, {0, 0.2, 0}, {N}, N},
    {2, {N}, {0, 0.5, 0}, {N}, N},
    {3, {0.2, 0.2, 0.2}, {0.4, 0.4, 0.4}, {0.01, 0.01, 0.01}, 10},
    {4, {N}, {0.2, 0.2, 0.2}, {0.1, 0.1, 0.1}, N},
    {5, {0.2, 0.1, 0}, {0.35, 0.15, 0}, {N}, N},
    {6, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, N},
    {7, {N}, {0.6, 0.6, 0.6}, {0.1, 0.1, 0.1}, N},
    {8, {N}, {0.8, 0.6, 0}, {N}, N},
    {9, {0.14, 0, 0}, {0.62, 0, 0}, {1, 0.46, 0.46}, 18},
    {10, {0.01, 0.03, 0.21}, {0.07, 0.12, 0.49}, {0.53, 0.52, 0.91}, 11},
    {11, {N}, {0.8, 0.3, 0}, {0.2, 0.2, 0.2}, N},
    {12, {N}, {0.04, 0.04, 0.04}, {N}, N},
    {13, {N}, {0.4, 0.3, 0}, {N}, N},
    {14, {N}, {0.4, 0, 0.8}, {N}, N},
    {15, {N}, {0.8, 0.6, 0.4}, {N}, N},
    {16, {0.5, 0.3, 0.4}, {0.9, 0.5, 0.7}, {N}, N},
    {17, {0.15, 0.28, 0.23}, {0.23, 0.47, 0.19}, {0.37, 0.68, 0.28}, 20},
    {18, {0, 0.1, 0}, {0, 0.7, 0}, {0.47, 0.98, 0.49}, N},
    {19, {0.1, 0.2, 0.2}, {0, 0.5, 0.5}, {0.2, 0.2, 0.2}, 60},
    {20, {N}, {0.5, 0.7, 0.7}, {N}, N},
    {21, {0.36, 0.28, 0.18}, {0.56, 0.52, 0.29}, {0.72, 0.45, 0.4}, 33},
    {22, {0.6, 0.2, 0.3}, {0.9, 0.55, 0.55}, {N}, N},
    {23, {0.18, 0.14, 0}, {0.84, 0.86, 0.07}, {0.92, 0.82, 0.49}, N},
    {24, {0.2, 0, 0}, {0.4, 0, 0}, {N}, N},
    {25, {0.01, 0.22, 0.4}, {0.2, 0.66, 0.92}, {0.47, 0.74, 0.74}, N},
    {26, {N}, {0.7, 0, 0.7}, {N}, N},
    {27, {0.3, 0.1, 0.3}, {0.3, 0, 0.3}, {N}, N},
    {28, {N}, {0, 0, 0.7}, {N}, N},
    {29, {0.1, 0.07, 0.07}, {0.44, 0.17, 0.1}, {0.6, 0.39, 0.1}, 16},
    {30, {N}, {0.8, 0.7, 0.6}, {N}, N},
    {31, {0.32, 0.29, 0.18}, {0.64, 0.61, 0.5}, {0.4, 0.29, 0.17}, 15},
    {32, {0.21, 0.09, 0.23}, {0.64, 0.54, 0.6}, {0.4, 0.26, 0.37}, 15},
    {33, {N}, {0.5, 0.4, 0.9}, {N}, N},
    {34, {0.04, 0.11, 0.07}, {0.09, 0.39, 0.18}, {0.08, 0.67, 0.1}, 14},
    {35, {N}, {0, 0.6, 0.6}, {N}, N},
    {36, {N}, {0.4, 0.4, 0.9}, {N}, N},
    {37, {N}, {0.7, 0, 0}, {N}, N},
    {38, {N}, {0.8, 0.8, 0.8}, {0.1, 0.1, 0.1}, N},
    {39, {N}, {0.5, 0.7, 0.3}, {N}, N},
};

void expectRow(const Row& row)
{
    // Names the row in failure messages, since every material runs through the same checks in a
    // loop.
    SCOPED_TRACE("predefined material " + std::to_string(row.no));
    const zv_Material& m = zv_PredefinedMaterials[row.no];
    const double defAmb[3] = {0.3, 0.3, 0.3}, defSpecular[3] = {0.2, 0.2, 0.2};
    const double* amb = row.amb[0] < 0 ? defAmb : row.amb;
    const double* specular = row.specular[0] < 0 ? defSpecular : row.specular;
    // Expected values are narrowed to float because EXPECT_EQ compares the stored floats exactly,
    // so 0.1 must match float(0.1), not the double.
    expectColor(*m.getAmbient(), float(amb[0]), float(amb[1]), float(amb[2]), 1.0f);
    expectColor(*m.getDiffuse(), float(row.diff[0]), float(row.diff[1]), float(row.diff[2]), 1.0f);
    expectColor(*m.getSpecular(), float(specular[0]), float(specular[1]), float(specular[2]), 1.0f);
    // Emission and alpha are not in the table: each material is expected to have black emission
    // and to be opaque on every colour.
    expectColor(*m.getEmission(), 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(m.getAlpha(), 1.0f);
    EXPECT_EQ(m.getShininess(), float(row.shin < 0 ? 17.0 : row.shin));
}

} // namespace

TEST(PredefinedMaterials, DefaultUntilInitThenTableAndInitRestores)
{
    // Until zv_InitMaterials runs, each predefined material must equal a default one; this holds
    // only if nothing else in the process has called it first.
    const zv_Material def;
    for (int i = 0; i < zv_PredefinedMaterialCount; ++i)
        EXPECT_TRUE(zv_PredefinedMaterials[i] == def) << "material " << i;

    std::string out = zv_test::captureReports([] { zv_InitMaterials(); });
    EXPECT_EQ(out, "");
    for (const Row& row : rows)
        expectRow(row);

    // A second call resets every material before setting it.
    zv_PredefinedMaterials[8].setAlpha(0.5);
    zv_PredefinedMaterials[8].setShininess(100.0);
    zv_PredefinedMaterials[6].setEmission(1.0, 1.0, 1.0);
    zv_InitMaterials();
    for (const Row& row : rows)
        expectRow(row);
}

TEST(Color, DefaultsAndConstructors)
{
    zv_Color def;
    expectColor(def, 0.2f, 0.2f, 0.2f, 1.0f);
    // Object type numbers are exact: 32 for colours, 33 for materials.
    EXPECT_EQ(def.getObjectType(), 32);
    expectColor(zv_Color(0.1f, 0.2f, 0.3f), 0.1f, 0.2f, 0.3f, 1.0f);
    expectColor(zv_Color(0.1, 0.2, 0.3), 0.1f, 0.2f, 0.3f, 1.0f);
    zv_Color c(0.5, 0.6, 0.7);
    // init without arguments sets black with alpha 1, discarding the values given to the
    // constructor.
    c.init();
    expectColor(c, 0.0f, 0.0f, 0.0f, 1.0f);
    c.setA(0.25f);
    zv_Color copy(c);
    expectColor(copy, 0.0f, 0.0f, 0.0f, 0.25f);
    zv_Color assigned;
    assigned = c;
    expectColor(assigned, 0.0f, 0.0f, 0.0f, 0.25f);
}

TEST(Color, RangeEdges)
{
    // Accepted values are stored without clamping, as the nearest float that
    // is still in range (1 + eps is no float; the one above it is refused).
    struct Case
    {
        double value;
        bool accepted;
        float stored;
    };
    // Each case runs on every channel, alpha included; the rows straddle both limits at a half,
    // one and two eps, plus the float nearest 1.0001, NaN and infinity.
    const Case cases[] = {
        {1.0 + eps / 2, true, float(1.0 + eps / 2)},
        {-eps / 2, true, float(-eps / 2)},
        {1.0 + eps, true, 1.0000999f},
        {-eps, true, -0.0001f},
        {1.0 + 2 * eps, false, 0},
        {-2 * eps, false, 0},
        {double(1.0001f), false, 0}, // the float nearest 1 + 0.0001 is above 1 + eps
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        for (int channel = 0; channel < 4; ++channel) {
            zv_Color c(0.25, 0.5, 0.75);
            double v[4] = {0.25, 0.5, 0.75, 1.0};
            v[channel] = k.value;
            // Only the tested channel is out of range, yet on refusal all four channels are
            // expected to keep their prior values.
            std::string out = zv_test::captureReports([&] { c.init(v[0], v[1], v[2], v[3]); });
            if (k.accepted) {
                EXPECT_EQ(out, "");
                float want[4] = {0.25f, 0.5f, 0.75f, 1.0f};
                want[channel] = k.stored;
                expectColor(c, want[0], want[1], want[2], want[3]);
            } else {
                EXPECT_EQ(out, colorError);
                expectColor(c, 0.25f, 0.5f, 0.75f, 1.0f);
            }
        }
    }
    // 1.0000999f is the largest float not above 1 + eps, because the next float up is past the
    // limit; that is why 1 + eps is stored as 1.0000999f.
    EXPECT_LT(double(1.0000999f), 1.0 + eps);
    EXPECT_GT(double(std::nextafter(1.0000999f, 2.0f)), 1.0 + eps);

    // Float overloads and the one-component setters go through the same test.
    zv_Color c(0.25, 0.5, 0.75);
    EXPECT_EQ(zv_test::captureReports([&] { c.setR(1.0001f); }), colorError);
    EXPECT_EQ(zv_test::captureReports([&] { c.setG(-0.5); }), colorError);
    EXPECT_EQ(zv_test::captureReports([&] { c.set(0.1f, 0.2f, 0.3f, 2.0f); }), colorError);
    expectColor(c, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(zv_test::captureReports([&] { c.setB(1.0f); }), "");
    expectColor(c, 0.25f, 0.5f, 1.0f, 1.0f);
    // A rejected constructor value leaves the default colour.
    EXPECT_EQ(zv_test::captureReports([] { expectColor(zv_Color(2.0, 0.0, 0.0), 0.2f, 0.2f, 0.2f, 1.0f); }),
              colorError);
}

// Doubles just below 1 + eps (or 128 + eps) are accepted although the nearest
// float lies above the limit; what is stored must pass the range test again.
TEST(Color, AcceptedUpperEndsStayAcceptedAfterNarrowing)
{
    const double highs[] = {1.0 + eps, 1.0 + eps - 2e-9};
    for (double high : highs) {
        SCOPED_TRACE(high);
        // Guards the premise: if float(high) were at or below the limit, the case would test
        // nothing.
        ASSERT_GT(double(float(high)), 1.0 + eps); // the case this is about
        zv_Color c(0.5, 0.5, 0.5);
        EXPECT_EQ(zv_test::captureReports([&] { c.init(high, 0.0, high, high); }), "");
        EXPECT_LE(double(c.getR()), 1.0 + eps);
        // Within two float steps of 1.0001, so the stored value is the nearest float inside the
        // range.
        EXPECT_NEAR(c.getR(), 1.0001, 2e-7);
        zv_Color copy;
        EXPECT_EQ(zv_test::captureReports([&] {
                      copy = c;
                      zv_Color constructed(c);
                      EXPECT_TRUE(constructed == c);
                  }),
                  "");
        EXPECT_TRUE(copy == c);

        zv_Material m;
        EXPECT_EQ(zv_test::captureReports([&] {
                      // Alpha is set first, so the diffuse set next and the ambient copied from c
                      // both take it, whatever alpha c has.
                      m.setAlpha(high);
                      m.setDiffuse(0.1, 0.2, 0.3);
                      m.setAmbient(c);
                  }),
                  "");
        EXPECT_NEAR(m.getAlpha(), 1.0001, 2e-7);
        for (const zv_Color* k : {m.getAmbient(), m.getDiffuse(), m.getEmission(), m.getSpecular()})
            EXPECT_EQ(k->getA(), m.getAlpha());
        const zv_Material copied(m);
        EXPECT_TRUE(copied == m);
    }

    zv_Material m;
    const double shiny = 128.0 + eps;
    // Likewise 128 + eps rounds up as a float; feeding the stored shininess back in must not
    // report.
    ASSERT_GT(double(float(shiny)), shiny);
    EXPECT_EQ(zv_test::captureReports([&] {
                  m.setShininess(shiny);
                  m.setShininess(double(m.getShininess()));
              }),
              "");
    EXPECT_NEAR(m.getShininess(), 128.0001, 2e-5);
}

TEST(Color, EqualityTolerance)
{
    // b differs by 0.00005 and c by 0.0002, bracketing the tolerance that equality allows per
    // component; alpha is compared the same way.
    zv_Color a(0.5, 0.5, 0.5), b(0.5 + 0.00005, 0.5, 0.5), c(0.5 + 0.0002, 0.5, 0.5);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    zv_Color d(0.5, 0.5, 0.5);
    d.setA(1.0 - 0.0002);
    EXPECT_FALSE(a == d);
}

TEST(Material, Defaults)
{
    zv_Material m;
    EXPECT_EQ(m.getObjectType(), 33);
    EXPECT_EQ(m.getAlpha(), 1.0f);
    expectColor(*m.getAmbient(), 0.3f, 0.3f, 0.3f, 1.0f);
    expectColor(*m.getDiffuse(), 0.0f, 0.0f, 0.0f, 1.0f);
    expectColor(*m.getEmission(), 0.0f, 0.0f, 0.0f, 1.0f);
    expectColor(*m.getSpecular(), 0.2f, 0.2f, 0.2f, 1.0f);
    EXPECT_EQ(m.getShininess(), 17.0f);
}

TEST(Material, ColourSettersTakeTheMaterialsAlpha)
{
    zv_Material m;
    m.setAlpha(0.7);
    zv_Color red(1.0, 0.0, 0.0);
    red.setA(0.3);
    // red's own alpha of 0.3 is replaced by the material's 0.7.
    m.setDiffuse(red);
    expectColor(*m.getDiffuse(), 1.0f, 0.0f, 0.0f, 0.7f);
    m.setAmbient(0.1f, 0.2f, 0.3f);
    expectColor(*m.getAmbient(), 0.1f, 0.2f, 0.3f, 0.7f);
    m.setEmission(0.4, 0.5, 0.6);
    expectColor(*m.getEmission(), 0.4f, 0.5f, 0.6f, 0.7f);
    m.setSpecular(zv_Color(0.9, 0.8, 0.7));
    expectColor(*m.getSpecular(), 0.9f, 0.8f, 0.7f, 0.7f);
    m.setAmbDiff(0.25, 0.5, 0.75);
    expectColor(*m.getAmbient(), 0.25f, 0.5f, 0.75f, 0.7f);
    expectColor(*m.getDiffuse(), 0.25f, 0.5f, 0.75f, 0.7f);

    // Changing alpha afterwards rewrites the alpha of all four colours.
    m.setAlpha(0.5f);
    EXPECT_EQ(m.getAlpha(), 0.5f);
    for (const zv_Color* c : {m.getAmbient(), m.getDiffuse(), m.getEmission(), m.getSpecular()})
        EXPECT_EQ(c->getA(), 0.5f);
}

TEST(Material, RangeChecksReportAndKeepValues)
{
    zv_Material m;
    m.setAlpha(0.6);
    m.setShininess(40.0);
    // Snapshot used to show that each refused call changes nothing, compared both through the
    // tolerant == and exactly on alpha and shininess.
    const zv_Material before(m);

    struct Case
    {
        const char* what;
        void (*apply)(zv_Material&);
        const char* report;
    };
    // The float overloads are covered by the alpha-below and shininess-above cases; -10 eps falls
    // below the shininess range.
    const Case cases[] = {
        {"alpha above", [](zv_Material& x) { x.setAlpha(1.0 + 2 * eps); },
         "zv_Material::setAlpha -- ErrorCode 1\nAlpha Value Error.\n"},
        {"alpha below (float)", [](zv_Material& x) { x.setAlpha(-0.01f); },
         "zv_Material::setAlpha -- ErrorCode 1\nAlpha Value Error.\n"},
        {"shininess below", [](zv_Material& x) { x.setShininess(-10 * eps); },
         "zv_Material::setShininess -- ErrorCode 1\nShininess Value Error.\n"},
        {"shininess above (float)", [](zv_Material& x) { x.setShininess(129.0f); },
         "zv_Material::setShininess -- ErrorCode 1\nShininess Value Error.\n"},
        {"diffuse component", [](zv_Material& x) { x.setDiffuse(0.5, 1.5, 0.5); }, colorError},
        {"ambdiff component", [](zv_Material& x) { x.setAmbDiff(-1.0f, 0.0f, 0.0f); },
         // ambient and diffuse are both refused
         "zv_Color::init -- ErrorCode 1\nColor Value Error,\n"
         "zv_Color::init -- ErrorCode 1\nColor Value Error,\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(zv_test::captureReports([&] { k.apply(m); }), k.report);
        EXPECT_TRUE(m == before);
        EXPECT_EQ(m.getAlpha(), 0.6f);
        EXPECT_EQ(m.getShininess(), 40.0f);
    }

    // Half an eps over 128 is still accepted and is stored as its float.
    EXPECT_EQ(zv_test::captureReports([&] { m.setShininess(128.0 + eps / 2); }), "");
    EXPECT_EQ(m.getShininess(), float(128.0 + eps / 2));
}

TEST(Material, CopyAndEquality)
{
    zv_Material a;
    a.setAlpha(0.4);
    a.setDiffuse(0.1, 0.2, 0.3);
    a.setShininess(64.0);
    zv_Material b(a);
    EXPECT_TRUE(a == b);
    zv_Material c;
    c = a;
    EXPECT_TRUE(c == a);
    expectColor(*c.getDiffuse(), 0.1f, 0.2f, 0.3f, 0.4f);

    // Shininess uses the same tolerance as colours: 0.00005 apart is equal, 0.0002 apart is not.
    c.setShininess(64.0 + 0.00005);
    EXPECT_TRUE(c == a);
    c.setShininess(64.0 + 0.0002);
    EXPECT_FALSE(c == a);
    c = a;
    // getSpecular returns a colour that can be changed; changing c's colour leaves a's alone, so
    // assignment gave c its own colours.
    c.getSpecular()->setG(0.5);
    EXPECT_FALSE(c == a);
}

TEST(Material, PrintWritesEightIndentedLines)
{
    zv_Material m;
    // Indent 1 puts one tab before the header and closing brace and two before each field; an
    // empty name drops the brackets.
    std::string out = zv_test::captureReports([&] { m.Print(1, ""); });
    EXPECT_EQ(out, "\tMat = {\n"
                   "\t\talpha = 1;\n"
                   "\t\tamb = (0.3, 0.3, 0.3, 1);\n"
                   "\t\tdiff = (0, 0, 0, 1);\n"
                   "\t\tspec = (0.2, 0.2, 0.2, 1);\n"
                   "\t\temis = (0, 0, 0, 1);\n"
                   "\t\tshini = 17;\n"
                   "\t}\n");
    out = zv_test::captureReports([&] { m.Print(0, "skin"); });
    EXPECT_EQ(out.substr(0, out.find('\n')), "Mat[skin] = {");
}
