// The Direct3D 9 layer: matrix helpers against independent computations,
// the state mappings as tables, device objects, and what DrawPrimitiveUP,
// Clear and the BMP save put in an OSMesa context.

#include "zv_d3d9.h"
#include "zv_d3d9_testing.h"
#include "zv_gl_test_support.h"
#include "zv_matrix.h"
#include "zv_spot_test_support.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

using zv_test::Pixel;

namespace {
// The OSMesa context and the fake window's client area are both W x H, so the default viewport and
// the automatic depth buffer come out 120 by 80, and pixel probes such as (W / 2, H / 4) land at
// (60, 20).
constexpr int W = 120;
constexpr int H = 80;
// Used to turn radians into degrees for glRotatef and to build angles for the rotation checks.
constexpr double pi = 3.14159265358979323846;

// p M for a row vector (x, y, z, 1).
void transform(const D3DMATRIX& m, double x, double y, double z, double out[4])
{
    // The fourth component is 1, so row 3 of the matrix (its translation) is added in; out[c] sums
    // in[r] * m[r][c] down column c.
    const double in[4] = {x, y, z, 1};
    for (int c = 0; c < 4; c++) {
        out[c] = 0;
        for (int r = 0; r < 4; r++)
            out[c] += in[r] * m.m[r][c];
    }
}

// Compares the 16 floats in memory order, row 0 first; a row-vector Direct3D matrix and OpenGL's
// column-major array for the same transform hold the same numbers in the same order, so no
// transposition is needed.
void expectMatrixNear(const D3DMATRIX& a, const float* b, double tol = 1e-5)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR((&a.m[0][0])[i], b[i], tol) << "element " << i;
}

class TestWindow : public zv_D3DWindow
{
public:
    void makeCurrent() override {}
    void getClientSize(int* w, int* h) override
    {
        *w = W;
        *h = H;
    }
    void present() override { presents++; }
    int presents = 0;
};

// One device on an OSMesa context of W x H.
class Device : public ::testing::Test
{
protected:
    // The GL context is checked before any Direct3D object is made, and the test switches are
    // reset first so a setting such as failPresents cannot carry over from an earlier test into
    // this device.
    void SetUp() override
    {
        ZV_REQUIRE_GL(ctx);
        zv_D3DTests() = zv_D3DTestSwitches{};
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.hDeviceWindow = &window;
        p.Windowed = 1;
        // An automatic D16 depth buffer is needed by the depth-test cases and by the checks that
        // read GetDepthStencilSurface.
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
    }
    // An ASSERT failing in SetUp returns early and can leave device or d3d null, hence the checks;
    // the device is released before the object that created it.
    void TearDown() override
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        zv_D3DTests() = zv_D3DTestSwitches{};
    }

    // Layout matches D3DFVF_XYZ | D3DFVF_DIFFUSE: three floats then a packed ARGB colour, giving a
    // 16-byte stride.
    struct ColourVertex
    {
        float x, y, z;
        D3DCOLOR c;
    };
    // A triangle list of two triangles covering the clip square at depth z.
    void drawSquare(float z, D3DCOLOR c, float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1)
    {
        // Two triangles, (x0,y0)(x1,y0)(x1,y1) and (x0,y0)(x1,y1)(x0,y1), together cover the
        // rectangle; with the default transforms the positions are clip coordinates.
        const ColourVertex v[6] = {{x0, y0, z, c}, {x1, y0, z, c}, {x1, y1, z, c},
                                   {x0, y0, z, c}, {x1, y1, z, c}, {x0, y1, z, c}};
        // The FVF is set on every call so drawSquare works after a test has switched to another
        // vertex format.
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ColourVertex)), D3D_OK);
    }

    // Members are destroyed only after TearDown runs, so the context is still alive while the
    // device is released.
    zv_test::GLContext ctx{W, H};
    TestWindow window;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};
} // namespace

TEST(D3DXMatrix, ProjectionsMapTheirVolumeOntoClipDepthZeroToOne)
{
    D3DXMATRIX m;
    double c[4];
    // Perspective: the near plane at depth 0, the far plane at 1, the edge of
    // the field of view at y = 1, x scaled by the aspect.
    const float fovy = 0.6981317f, aspect = 1.5f, zn = 1.0f, zf = 100.0f;
    // Right-handed: the camera looks down -z, so the near plane is at z = -zn and the far plane at
    // z = -zf.
    D3DXMatrixPerspectiveFovRH(&m, fovy, aspect, zn, zf);
    // t is the half-height of the view at distance 1; at distance 10 the top edge is y = 10t and
    // the right edge x = 10t * aspect, and both must map to 1 after the divide by w.
    const double t = std::tan(fovy / 2);
    transform(m, 0, 0, -zn, c);
    EXPECT_NEAR(c[2] / c[3], 0.0, 1e-6);
    transform(m, 0, 0, -zf, c);
    EXPECT_NEAR(c[2] / c[3], 1.0, 1e-5);
    transform(m, 10 * t * aspect, 10 * t, -10, c);
    EXPECT_NEAR(c[0] / c[3], 1.0, 1e-5);
    EXPECT_NEAR(c[1] / c[3], 1.0, 1e-5);

    // Off-centre perspective and ortho: the corners of the box.
    D3DXMatrixPerspectiveOffCenterRH(&m, -2, 1, -1, 3, 2, 50);
    // (-2, -1) at z = -2 is the lower-left corner of the near rectangle, which must land on (-1,
    // -1, 0).
    transform(m, -2, -1, -2, c);
    EXPECT_NEAR(c[0] / c[3], -1, 1e-6);
    EXPECT_NEAR(c[1] / c[3], -1, 1e-6);
    EXPECT_NEAR(c[2] / c[3], 0, 1e-6);
    // Scaling the near corner (1, 3) at distance 2 by 50 / 2 = 25 gives (25, 75, -50), the
    // upper-right far corner, which must land on (1, 1, 1).
    transform(m, 25, 75, -50, c); // (1, 3) on the near plane, scaled to the far one
    EXPECT_NEAR(c[0] / c[3], 1, 1e-5);
    EXPECT_NEAR(c[1] / c[3], 1, 1e-5);
    EXPECT_NEAR(c[2] / c[3], 1, 1e-5);
    // Box x -4..6, y -1..2, depth 1..11; an orthographic matrix keeps w at 1, so the components
    // are compared without dividing.
    D3DXMatrixOrthoOffCenterRH(&m, -4, 6, -1, 2, 1, 11);
    transform(m, -4, -1, -1, c);
    EXPECT_NEAR(c[0], -1, 1e-6);
    EXPECT_NEAR(c[1], -1, 1e-6);
    EXPECT_NEAR(c[2], 0, 1e-6);
    EXPECT_NEAR(c[3], 1, 1e-6);
    transform(m, 6, 2, -11, c);
    EXPECT_NEAR(c[0], 1, 1e-6);
    EXPECT_NEAR(c[1], 1, 1e-6);
    EXPECT_NEAR(c[2], 1, 1e-6);
}

TEST(D3DXMatrix, LookAtMovesTheEyeToTheOriginLookingDownMinusZ)
{
    const D3DXVECTOR3 eye(3, 4, 5), at(1, 0, -1), up(0, 1, 0);
    D3DXMATRIX m;
    D3DXMatrixLookAtRH(&m, &eye, &at, &up);
    double c[4];
    transform(m, 3, 4, 5, c);
    EXPECT_NEAR(c[0], 0, 1e-5);
    EXPECT_NEAR(c[1], 0, 1e-5);
    EXPECT_NEAR(c[2], 0, 1e-5);
    // d is the eye-to-target distance: (3-1, 4-0, 5+1) = (2, 4, 6), so d = sqrt(56), about 7.48.
    const double d = std::sqrt(4.0 + 16.0 + 36.0);
    transform(m, 1, 0, -1, c);
    EXPECT_NEAR(c[0], 0, 1e-5);
    EXPECT_NEAR(c[1], 0, 1e-5);
    EXPECT_NEAR(c[2], -d, 1e-5);
    // A point above the eye (world up) lands at positive y.
    transform(m, 3, 5, 5, c);
    // The world up is not perpendicular to the view direction (its forward y component is -4 /
    // 7.48 = -0.535), so a point one unit above the eye lands at y = sqrt(1 - 0.286), about 0.845,
    // hence the loose bound.
    EXPECT_GT(c[1], 0.5);
    // The same as gluLookAt, whose column-major array is the row-major one here.
    zv_test::GLContext ctx(8, 8);
    // Only the gluLookAt comparison needs GL; without a context the analytic checks above still
    // run.
    if (ctx.ok()) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(3, 4, 5, 1, 0, -1, 0, 1, 0);
        float gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        expectMatrixNear(m, gl);
    }
}

TEST(D3DXMatrix, RotationAxisIsTheToolkitRotationTransposed)
{
    // Axis rotations against zv_OrthoMatrix (column vectors): M_d3d = R^T.
    const D3DXVECTOR3 axes[3] = {D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1)};
    for (int axis = 0; axis < 3; axis++) {
        zv_OrthoMatrix r;
        r.makeRotation(0.7, axis);
        D3DXMATRIX m;
        D3DXMatrixRotationAxis(&m, &axes[axis], 0.7f);
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                EXPECT_NEAR(m.m[i][j], r.m[j * 4 + i], 1e-6) << "axis " << axis;
    }
    // An oblique, unnormalised axis: Rodrigues' formula on a point.
    const D3DXVECTOR3 axis(1, 2, 2);
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &axis, float(pi / 3));
    // The axis (1, 2, 2) has length 3, so k is its unit vector; the test expects
    // D3DXMatrixRotationAxis to normalise the axis itself.
    const double k[3] = {1 / 3.0, 2 / 3.0, 2 / 3.0}, v[3] = {1, 0, 0};
    const double c = std::cos(pi / 3), s = std::sin(pi / 3);
    const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    // With v = (1, 0, 0), k . v = 1/3 and k x v = (0, 2/3, -2/3); at 60 degrees (cos 0.5, sin
    // about 0.866) the expected point is about (0.556, 0.689, -0.466).
    const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    double out[4];
    transform(m, v[0], v[1], v[2], out);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(out[i], v[i] * c + kxv[i] * s + k[i] * kv * (1 - c), 1e-6);
}

TEST(D3DXMatrix, LocalStackOperationsComposeAsOpenGLMatrixCalls)
{
    zv_test::GLContext ctx(8, 8);
    ZV_REQUIRE_GL(ctx);
    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), D3D_OK);
    const D3DXVECTOR3 y(0, 1, 0), x(1, 0, 0);
    // The Local operations multiply on the side that matches OpenGL's right multiplication, so the
    // same call order on both sides must give the same matrix.
    stack->TranslateLocal(1, 2, 3);
    stack->RotateAxisLocal(&y, 0.5f);
    // Push duplicates the top; the rotation about x and the scale below it act only on the copy.
    stack->Push();
    stack->RotateAxisLocal(&x, -1.25f);
    stack->ScaleLocal(2, 3, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    // glRotatef takes degrees: 0.5 rad is about 28.65 degrees.
    glRotatef(float(0.5 * 180 / pi), 0, 1, 0);
    glPushMatrix();
    glRotatef(float(-1.25 * 180 / pi), 1, 0, 0);
    glScalef(2, 3, 4);
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    expectMatrixNear(*stack->GetTop(), gl);
    // After Pop the top must again be translate-then-rotate-about-y, as glPopMatrix restores.
    stack->Pop();
    glPopMatrix();
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    expectMatrixNear(*stack->GetTop(), gl);
    // Only one matrix is left, so a further Pop must fail rather than empty the stack.
    EXPECT_NE(stack->Pop(), D3D_OK); // the last matrix stays
    stack->Release();
}

// OpenGL's spot exponent for Direct3D's falloff band: cos^e over the outer
// cone sends the light the band sends, as Direct3D defines it.
TEST(D3DMappings, SpotBandsToOpenGLExponents)
{
    const struct
    {
        // theta is the inner and phi the outer cone, both full angles; falloff shapes the band
        // between them.
        float theta, phi, falloff;
    } bands[] = {{0.2f, 0.6f, 1.0f}, {0.0f, 0.6f, 1.0f},  {0.5f, 0.6f, 1.0f}, {0.0f, 1.2f, 3.0f},
                 {0.8f, 2.0f, 1.0f}, {0.0f, 2.5f, 20.0f}, {1.0f, 3.1f, 0.5f}};
    for (const auto& b : bands) {
        SCOPED_TRACE(testing::Message()
                     << "theta " << b.theta << ", phi " << b.phi << ", falloff " << b.falloff);
        // band is the light the Direct3D profile sends for these angles; gl below is the light
        // OpenGL's cos^e profile sends with the exponent the layer chose, and the two must agree
        // within 0.5 percent.
        const double band = zv_test::lightSent(
            [&](double a) { return zv_test::d3dSpotIntensity(a, b.theta, b.phi, b.falloff); });
        const float e = zv_D3DSpotExponent(b.theta, b.phi, b.falloff);
        // 128 is the largest spot exponent OpenGL accepts.
        EXPECT_GT(e, 0.0f);
        EXPECT_LE(e, 128.0f);
        const double gl =
            zv_test::lightSent([&](double a) { return zv_test::glSpotIntensity(a, b.phi / 2, e); });
        EXPECT_NEAR(gl, band, 0.005 * band);
    }
    // A band over the whole hemisphere is cos^falloff itself.
    EXPECT_NEAR(zv_D3DSpotExponent(0.0f, float(M_PI), 7.0f), 7.0f, 1e-3);
    // No band: full light up to the edge.
    EXPECT_EQ(zv_D3DSpotExponent(0.6f, 0.6f, 5.0f), 0.0f);
    // An inner cone wider than the outer one also counts as no band.
    EXPECT_EQ(zv_D3DSpotExponent(0.7f, 0.6f, 5.0f), 0.0f);
    // A narrow beam in a wide cone needs more than OpenGL allows.
    EXPECT_EQ(zv_D3DSpotExponent(0.0f, 3.0f, 1000.0f), 128.0f);
}

TEST(D3DMappings, RenderStateValuesToOpenGL)
{
    // One value column checks both mappings because the D3DCMP and D3DBLEND values run in step
    // from 1 to 8; DESTCOLOR and INVDESTCOLOR follow the eighth value and are checked separately
    // below.
    const struct
    {
        DWORD value;
        GLenum compare, blend;
    } table[] = {
        {D3DCMP_NEVER, GL_NEVER, GL_ZERO},
        {D3DCMP_LESS, GL_LESS, GL_ONE},
        {D3DCMP_EQUAL, GL_EQUAL, GL_SRC_COLOR},
        {D3DCMP_LESSEQUAL, GL_LEQUAL, GL_ONE_MINUS_SRC_COLOR},
        {D3DCMP_GREATER, GL_GREATER, GL_SRC_ALPHA},
        {D3DCMP_NOTEQUAL, GL_NOTEQUAL, GL_ONE_MINUS_SRC_ALPHA},
        {D3DCMP_GREATEREQUAL, GL_GEQUAL, GL_DST_ALPHA},
        {D3DCMP_ALWAYS, GL_ALWAYS, GL_ONE_MINUS_DST_ALPHA},
    };
    for (const auto& row : table) {
        EXPECT_EQ(zv_D3DCompareToGL(row.value), row.compare) << row.value;
        EXPECT_EQ(zv_D3DBlendToGL(row.value), row.blend) << row.value;
    }
    EXPECT_EQ(zv_D3DBlendToGL(D3DBLEND_DESTCOLOR), GLenum(GL_DST_COLOR));
    EXPECT_EQ(zv_D3DBlendToGL(D3DBLEND_INVDESTCOLOR), GLenum(GL_ONE_MINUS_DST_COLOR));

    const struct
    {
        D3DPRIMITIVETYPE type;
        GLenum mode;
        UINT verticesFor4;
    } primitives[] = {{D3DPT_POINTLIST, GL_POINTS, 4},
                      {D3DPT_LINELIST, GL_LINES, 8},
                      {D3DPT_LINESTRIP, GL_LINE_STRIP, 5},
                      {D3DPT_TRIANGLELIST, GL_TRIANGLES, 12},
                      {D3DPT_TRIANGLESTRIP, GL_TRIANGLE_STRIP, 6},
                      {D3DPT_TRIANGLEFAN, GL_TRIANGLE_FAN, 6}};
    for (const auto& row : primitives) {
        EXPECT_EQ(zv_D3DPrimitiveToGL(row.type), row.mode);
        EXPECT_EQ(zv_D3DVertexCount(row.type, 4), row.verticesFor4);
        // Zero primitives must give zero vertices even for strips and fans, where n + 1 or n + 2
        // would give 1 or 2.
        EXPECT_EQ(zv_D3DVertexCount(row.type, 0), 0u);
    }
}

TEST(D3DMappings, SamplerStatesToOpenGL)
{
    const struct
    {
        DWORD address;
        GLenum wrap;
    } addresses[] = {{D3DTADDRESS_WRAP, GL_REPEAT},
                     {D3DTADDRESS_MIRROR, 0x8370 /* GL_MIRRORED_REPEAT */},
                     {D3DTADDRESS_CLAMP, 0x812F /* GL_CLAMP_TO_EDGE */},
                     {D3DTADDRESS_BORDER, 0x812D /* GL_CLAMP_TO_BORDER */}};
    for (const auto& row : addresses)
        EXPECT_EQ(zv_D3DAddressToGL(row.address), row.wrap);
    // A mip filter of NONE selects the plain OpenGL filters; otherwise the name is built as texel
    // filter, then MIPMAP, then level filter.
    const struct
    {
        DWORD filter, mip;
        GLenum gl;
    } filters[] = {{D3DTEXF_POINT, D3DTEXF_NONE, GL_NEAREST},
                   {D3DTEXF_LINEAR, D3DTEXF_NONE, GL_LINEAR},
                   {D3DTEXF_POINT, D3DTEXF_POINT, GL_NEAREST_MIPMAP_NEAREST},
                   {D3DTEXF_LINEAR, D3DTEXF_POINT, GL_LINEAR_MIPMAP_NEAREST},
                   {D3DTEXF_POINT, D3DTEXF_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
                   {D3DTEXF_LINEAR, D3DTEXF_LINEAR, GL_LINEAR_MIPMAP_LINEAR}};
    for (const auto& row : filters)
        EXPECT_EQ(zv_D3DFilterToGL(row.filter, row.mip), row.gl) << row.filter << " " << row.mip;
}

TEST(D3DMappings, TextureStageOperationsToCombiners)
{
    constexpr GLenum REPLACE = GL_REPLACE, MODULATE = GL_MODULATE, ADD = GL_ADD, INTERPOLATE = 0x8575;
    constexpr GLenum PRIMARY = 0x8577, PREVIOUS = 0x8578, TEXTURE = GL_TEXTURE;
    const struct
    {
        DWORD op, arg1, arg2;
        bool alpha;
        // function is the combine function, s0 and s1 its first two sources, operand0 the operand
        // applied to source 0; alpha selects the alpha combiner, whose operands use GL_SRC_ALPHA.
        GLenum function, s0, s1, operand0;
    } table[] = {
        // The three texture modes of the drawer.
        {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, false, MODULATE, PRIMARY, TEXTURE, GL_SRC_COLOR},
        {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, true, MODULATE, PRIMARY, TEXTURE, GL_SRC_ALPHA},
        {D3DTOP_SELECTARG2, 0, D3DTA_TEXTURE, false, REPLACE, TEXTURE, TEXTURE, GL_SRC_COLOR},
        {D3DTOP_SELECTARG2, 0, D3DTA_DIFFUSE, true, REPLACE, PRIMARY, TEXTURE, GL_SRC_ALPHA},
        {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, false, INTERPOLATE, TEXTURE, PRIMARY,
         GL_SRC_COLOR},
        // Others.
        {D3DTOP_SELECTARG1, D3DTA_CURRENT, 0, false, REPLACE, PREVIOUS, TEXTURE, GL_SRC_COLOR},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, false, ADD, TEXTURE, PREVIOUS, GL_SRC_COLOR},
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, false, 0, PREVIOUS, TEXTURE, GL_SRC_COLOR},
    };
    for (const auto& row : table) {
        const zv_GLCombine c = zv_D3DStageToGL(row.op, row.arg1, row.arg2, row.alpha);
        EXPECT_EQ(c.function, row.function) << "op " << row.op;
        // DISABLE maps to function 0, and its sources are not checked.
        if (row.function == 0)
            continue;
        EXPECT_EQ(c.source[0], row.s0) << "op " << row.op;
        // REPLACE reads only source 0, so source 1 is not checked.
        if (row.function != REPLACE) {
            EXPECT_EQ(c.source[1], row.s1) << "op " << row.op;
        }
        EXPECT_EQ(c.operand[0], row.operand0) << "op " << row.op;
    }
    // Decal blends by the texture's alpha.
    const zv_GLCombine decal = zv_D3DStageToGL(D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, false);
    // INTERPOLATE computes source0 * source2 + source1 * (1 - source2); with texture, diffuse and
    // the texture's alpha this is tex * a + diffuse * (1 - a).
    EXPECT_EQ(decal.source[2], TEXTURE);
    EXPECT_EQ(decal.operand[2], GLenum(GL_SRC_ALPHA));
}

TEST_F(Device, StateComesBackUnchangedAndStartsAtDirect3DDefaults)
{
    DWORD v = 0;
    const struct
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } defaults[] = {{D3DRS_ZENABLE, D3DZB_TRUE},
                    {D3DRS_CULLMODE, D3DCULL_CCW},
                    {D3DRS_LIGHTING, 1},
                    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
                    {D3DRS_ALPHABLENDENABLE, 0},
                    {D3DRS_FOGENABLE, 0}};
    for (const auto& row : defaults) {
        ASSERT_EQ(device->GetRenderState(row.state, &v), D3D_OK);
        EXPECT_EQ(v, row.value) << row.state;
    }
    // Row-vector matrices are stored and returned as given.
    D3DXMATRIX m;
    // Fills -3, -2.5, ..., 4.5: all sixteen values differ, so a transposed or otherwise reordered
    // store would fail the bit-for-bit memcmp.
    for (int i = 0; i < 16; i++)
        (&m.m[0][0])[i] = float(i) * 0.5f - 3;
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
        D3DMATRIX back{};
        device->SetTransform(t, &m);
        device->GetTransform(t, &back);
        EXPECT_EQ(std::memcmp(&back, &m, sizeof back), 0);
    }
    // The viewport starts at the window's client size read through getClientSize.
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, DWORD(W));
    EXPECT_EQ(vp.Height, DWORD(H));
    EXPECT_EQ(vp.MaxZ, 1.0f);
    // The automatic depth buffer has the back buffer's size.
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    depth->GetDesc(&desc);
    // Width must equal the back buffer's, W = 120.
    EXPECT_EQ(desc.Width, UINT(W));
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    depth->Release();
}

TEST_F(Device, ClearFillsTheViewportWithABgraColour)
{
    // D3DCOLOR is ARGB, so the low byte of 0xFF0000FF is blue.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0); // blue
    // Fields are X, Y, Width, Height, MinZ, MaxZ: rows 0 to 39, counted from the top.
    D3DVIEWPORT9 top{0, 0, W, H / 2, 0, 1};
    device->SetViewport(&top);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 255, 0, 0), 1.0f, 0); // red, top half
    // The red top half is read at y = 20, so ctx.pixel counts y from the top as Direct3D does; the
    // lower probe at y = 60 must still be blue, showing Clear stayed inside the viewport.
    Pixel upper = ctx.pixel(W / 2, H / 4), lower = ctx.pixel(W / 2, 3 * H / 4);
    EXPECT_EQ(upper.r, 255);
    EXPECT_EQ(upper.b, 0);
    EXPECT_EQ(lower.r, 0);
    EXPECT_EQ(lower.b, 255);
}

TEST_F(Device, PointListsDrawAtTheRenderStatePointSize)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    const float five = 5.0f;
    DWORD bits;
    // D3DRS_POINTSIZE takes a float's bit pattern in its DWORD, so the bits are copied rather than
    // converted.
    std::memcpy(&bits, &five, sizeof bits);
    device->SetRenderState(D3DRS_POINTSIZE, bits);
    const ColourVertex centre{0, 0, 0.5f, 0xFFFFFF00u};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &centre, sizeof centre), D3D_OK);
    // Scans the 11 pixels from x = 55 to 65 on row 39, just above the centre; a 5-pixel point must
    // light exactly 5 of them with the yellow's red 255.
    int lit = 0;
    for (int x = W / 2 - 5; x <= W / 2 + 5; x++)
        lit += ctx.pixel(x, H / 2 - 1).r == 255 ? 1 : 0;
    EXPECT_EQ(lit, 5);
    // 7 lies beyond the six primitive types, which run from 1 to 6.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPRIMITIVETYPE(7), 1, &centre, sizeof centre), D3DERR_INVALIDCALL);
}

// Flat shading takes the first vertex of each triangle, and of a fan's
// triangles the first after the hub; Gouraud shading blends all three.
TEST_F(Device, FlatShadingTakesTheFirstVertexOfEachTriangle)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
    // A quadrangle over the clip square, (a, b, c, d) counter-clockwise from
    // the lower left, as the triangles (a, b, c) and (a, c, d).
    const ColourVertex a{-1, -1, 0.5f, red}, b{1, -1, 0.5f, green}, c{1, 1, 0.5f, blue},
        d{-1, 1, 0.5f, white};
    // In the list both triangles start with a, so flat shading colours both red.
    const ColourVertex list[6] = {a, b, c, a, c, d};
    // As a fan the triangles are (a, b, c) and (a, c, d); Direct3D's flat colour is then b (green)
    // and c (blue).
    const ColourVertex fan[4] = {a, b, c, d};
    const struct
    {
        const char* name;
        D3DPRIMITIVETYPE type;
        const ColourVertex* vertices;
        DWORD shading;
        D3DCOLOR lowerRight, upperLeft; // colour of the (a, b, c) and the (a, c, d) triangle
    } cases[] = {
        {"list, flat", D3DPT_TRIANGLELIST, list, D3DSHADE_FLAT, red, red},
        {"fan, flat", D3DPT_TRIANGLEFAN, fan, D3DSHADE_FLAT, green, blue},
    };
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    for (const auto& k : cases) {
        device->SetRenderState(D3DRS_SHADEMODE, k.shading);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        ASSERT_EQ(device->DrawPrimitiveUP(k.type, 2, k.vertices, sizeof(ColourVertex)), D3D_OK);
        for (const auto& [x, y, want] :
             {std::tuple{W * 3 / 4, H * 3 / 4, k.lowerRight}, std::tuple{W / 4, H / 4, k.upperLeft}}) {
            const Pixel p = ctx.pixel(x, y);
            // The expected colour is unpacked from ARGB: red is bits 16 to 23, green 8 to 15, blue
            // 0 to 7.
            EXPECT_EQ(p.r, int((want >> 16) & 0xff)) << k.name << " at " << x << " " << y;
            EXPECT_EQ(p.g, int((want >> 8) & 0xff)) << k.name << " at " << x << " " << y;
            EXPECT_EQ(p.b, int(want & 0xff)) << k.name << " at " << x << " " << y;
        }
    }
    // Gouraud: the middle of the (a, b, c) triangle mixes its three colours.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(ColourVertex)), D3D_OK);
    // At clip (0.5, -0.5) the weights of a, b, c are 0.25, 0.5, 0.25, giving roughly (64, 128,
    // 64); each channel must be well above zero.
    const Pixel p = ctx.pixel(W * 3 / 4, H * 3 / 4);
    EXPECT_GT(p.r, 20);
    EXPECT_GT(p.g, 20);
    EXPECT_GT(p.b, 20);
}

TEST_F(Device, ClipDepthRunsFromZeroToOne)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Depth test with less: the nearer square wins whatever the order.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // The near green square is drawn first, so the far red one drawn after must fail the LESS
    // test.
    drawSquare(0.2f, 0xFF00FF00u);
    drawSquare(0.8f, 0xFFFF0000u);
    Pixel p = ctx.pixel(W / 2, H / 2);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
    // Clip depth below 0 is outside the volume: nothing drawn there.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Clip depth -0.5 would be inside a volume running from -1, so a black pixel shows clipping at
    // 0.
    drawSquare(-0.5f, 0xFFFFFFFFu);
    p = ctx.pixel(W / 2, H / 2);
    EXPECT_EQ(p.r + p.g + p.b, 0);
    // The viewport's top half takes the whole clip square.
    D3DVIEWPORT9 top{0, 0, W, H / 2, 0, 1};
    device->SetViewport(&top);
    drawSquare(0.5f, 0xFFFFFF00u);
    EXPECT_EQ(ctx.pixel(W / 2, H / 4).r, 255);
    EXPECT_EQ(ctx.pixel(W / 2, 3 * H / 4).r, 0);
}

// Pixel fog under an affine projection follows the depth 0..1, whatever the
// eye distance; under a perspective projection the eye-relative depth.
TEST_F(Device, PixelFogFollowsTheDepthOfAnAffineProjection)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
    // FOGSTART, FOGEND and FOGDENSITY take float bit patterns in their DWORDs.
    auto bits = [](float f) {
        DWORD d;
        std::memcpy(&d, &f, sizeof d);
        return d;
    };
    // Under the ortho matrix depth = (distance - 1) / 10: distance 6 gives 0.5, and linear fog
    // (0.75 - 0.5) / (0.75 - 0.25) = 0.5; distance 8 gives 0.7 and 0.1; distance 2 gives 0.1,
    // below start, so 1.
    const float zn = 1.0f, zf = 11.0f;
    const struct
    {
        bool ortho;
        DWORD mode;
        float start, end, density; // depth units under ortho, eye units otherwise
        float eyeDistance;
        double fog; // the share of the object's colour
    } cases[] = {
        {true, D3DFOG_LINEAR, 0.25f, 0.75f, 0, 6.0f, 0.5},      // depth 0.5
        {true, D3DFOG_LINEAR, 0.25f, 0.75f, 0, 8.0f, 0.1},      // depth 0.7
        {true, D3DFOG_LINEAR, 0.25f, 0.75f, 0, 2.0f, 1.0},      // depth 0.1
        {true, D3DFOG_EXP, 0, 0, 2.0f, 6.0f, std::exp(-1.0)},   // depth 0.5
        {true, D3DFOG_EXP2, 0, 0, 2.0f, 4.0f, std::exp(-0.36)}, // depth 0.3
        {false, D3DFOG_LINEAR, 4.0f, 8.0f, 0, 6.0f, 0.5},
        {false, D3DFOG_EXP, 0, 0, 0.2f, 5.0f, std::exp(-1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ortho ? "ortho" : "perspective") << ", mode " << c.mode
                                        << ", distance " << c.eyeDistance);
        D3DXMATRIX proj;
        if (c.ortho)
            D3DXMatrixOrthoOffCenterRH(&proj, -1, 1, -1, 1, zn, zf);
        else
            D3DXMatrixPerspectiveFovRH(&proj, 1.0f, float(W) / H, zn, zf);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.mode);
        device->SetRenderState(D3DRS_FOGSTART, bits(c.start));
        device->SetRenderState(D3DRS_FOGEND, bits(c.end));
        device->SetRenderState(D3DRS_FOGDENSITY, bits(c.density));
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // A 10 by 10 square at z = -distance fills the view under both projections.
        drawSquare(-c.eyeDistance, 0xFF000000u, -5, -5, 5, 5);
        // Black under white fog: the pixel is the fog's share.
        const Pixel p = ctx.pixel(W / 2, H / 2);
        // Black blended with white fog gives 255 * (1 - fog), for example 127.5 for a share of
        // 0.5.
        EXPECT_NEAR(p.r, 255.0 * (1.0 - c.fog), 3);
    }
}

TEST_F(Device, LightsAreGivenInWorldSpace)
{
    // The camera looks at the origin from +x; the face is turned to face it.
    struct FaceVertex
    {
        float x, y, z, nx, ny, nz;
    };
    // The quad lies in the plane x = 0 with normals +x, towards the eye at (5, 0, 0).
    const FaceVertex quad[4] = {
        {0, -1, 1, 1, 0, 0}, {0, -1, -1, 1, 0, 0}, {0, 1, -1, 1, 0, 0}, {0, 1, 1, 1, 0, 0}};
    D3DXMATRIX view, proj;
    const D3DXVECTOR3 eye(5, 0, 0), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&proj, 1.0f, float(W) / H, 1, 100);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Zero ambient and a diffuse-only material leave a face the light does not reach black.
    device->SetRenderState(D3DRS_AMBIENT, 0);
    D3DMATERIAL9 m{};
    m.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device->SetMaterial(&m);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device->LightEnable(0, 1);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    const struct
    {
        D3DVECTOR direction;
        bool lit;
    } cases[] = {{{-1, 0, 0}, true}, {{0, 0, -1}, false}, {{1, 0, 0}, false}};
    for (const auto& c : cases) {
        light.Direction = c.direction;
        device->SetLight(0, &light);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(FaceVertex));
        const Pixel p = ctx.pixel(W / 2, H / 2);
        if (c.lit)
            EXPECT_GE(p.r, 250) << c.direction.x << " " << c.direction.z;
        else
            EXPECT_LE(p.r, 5) << c.direction.x << " " << c.direction.z;
    }
}

TEST_F(Device, TexturesSampleLevelZeroThroughTheStage)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 7u); // 64 down to 1
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // A8R8G8B8 is stored as B, G, R, A bytes; rows step by Pitch, which can exceed 64 * 4.
            unsigned char* p = static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch + x * 4;
            p[0] = 0; // blue
            p[1] = 128;
            p[2] = 255; // red
            p[3] = 255;
        }
    texture->UnlockRect(0);
    struct TexVertex
    {
        float x, y, z, u, v;
    };
    // v runs from 1 at the bottom to 0 at the top.
    const TexVertex quad[4] = {
        {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}, {-1, 1, 0.5f, 0, 0}};
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    const struct
    {
        DWORD op;
        int r, g;
    } cases[] = {{D3DTOP_SELECTARG2, 255, 128}, {D3DTOP_DISABLE, 255, 255}};
    for (const auto& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexVertex));
        const Pixel p = ctx.pixel(W / 2, H / 2);
        EXPECT_EQ(p.r, c.r) << c.op;
        // One step of tolerance for 128 passing through 8-bit conversions.
        EXPECT_NEAR(p.g, c.g, 1) << c.op;
    }
    // The texture is unbound before its Release so the live texture count can fall to zero.
    device->SetTexture(0, nullptr);
    texture->Release();
    EXPECT_EQ(zv_D3DLiveTextures(), 0);
}

TEST_F(Device, BackBufferSavesAsA24BitBmp)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 10, 20, 30), 1.0f, 0);
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ID3DXBuffer* file = nullptr;
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
    const auto* b = static_cast<const unsigned char*>(file->GetBufferPointer());
    // BMP rows are padded to 4 bytes; 120 * 3 = 360 already is, so the file is 54 + 360 * 80 =
    // 28854 bytes.
    const int row = (W * 3 + 3) & ~3;
    ASSERT_EQ(file->GetBufferSize(), DWORD(54 + row * H));
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // Byte 28 is the info header's bits-per-pixel field: 14 bytes of file header plus 14.
    EXPECT_EQ(b[28], 24); // bits per pixel: no alpha to read back as transparent
    // Pixel data starts at offset 54, stored blue, green, red; the fill is uniform, so row order
    // does not matter here.
    EXPECT_EQ(b[54], 30); // blue, green, red of the first pixel
    EXPECT_EQ(b[55], 20);
    EXPECT_EQ(b[56], 10);
    file->Release();
    back->Release();
    chain->Release();
    // A depth surface has no pixels to save.
    IDirect3DSurface9* depth = nullptr;
    device->GetDepthStencilSurface(&depth);
    // Only the save's result is checked; the depth surface is still released afterwards.
    EXPECT_NE(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_BMP, depth, nullptr, nullptr), D3D_OK);
    depth->Release();
}

TEST_F(Device, PresentFailsWhenForcedOrWhenANewerDeviceTookOver)
{
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
    // The first present succeeds and reaches the window once.
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(window.presents, 1);
    // The next two presents report a lost device, and the third succeeds again.
    zv_D3DTests().failPresents = 2;
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);

    D3DPRESENT_PARAMETERS p{};
    p.hDeviceWindow = &window;
    p.Windowed = 1;
    IDirect3DDevice9* newer = nullptr;
    // A second device created on the same window makes the first device's swap chain report a lost
    // device.
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, &window,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &newer),
              D3D_OK);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
    newer->Release();
    chain->Release();
}
