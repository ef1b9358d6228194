/*
 * Emulates part of the Direct3D 9 and D3DX interface on fixed-function OpenGL. Devices, swap
 * chains, surfaces and textures are plain objects that record what the Set calls give them. The
 * recorded state (viewport, matrices, lights, material, fog and texture stage 0) reaches the
 * current OpenGL context only through applyState, which Clear and DrawPrimitiveUP call before
 * drawing, partly through applyViewport. Reference counts tie the objects together: a device holds
 * its implicit swap chain, render target, depth surface and bound texture, and each additional
 * swap chain holds its device. File-scope counters, the device-attempt log and zv_D3DTestSwitches
 * let tests count live objects and force failures, and the enum mappings at the end are shared
 * with those tests.
 */
#include "zv_d3d9.h"
#include "zv_d3d9_testing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifndef GL_BGR
// Enum values that an older gl.h may not declare; each is guarded, so a header's own definition is
// used when present.
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif
#ifndef GL_MIRRORED_REPEAT
#define GL_MIRRORED_REPEAT 0x8370
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif
#ifndef GL_LIGHT_MODEL_COLOR_CONTROL
// Separate specular colour, chosen in applyState when D3DRS_SPECULARENABLE is set.
#define GL_LIGHT_MODEL_COLOR_CONTROL 0x81F8
#define GL_SINGLE_COLOR 0x81F9
#define GL_SEPARATE_SPECULAR_COLOR 0x81FA
#endif
#ifndef GL_FIRST_VERTEX_CONVENTION
// Provoking-vertex conventions, switched around glDrawArrays in DrawPrimitiveUP.
#define GL_FIRST_VERTEX_CONVENTION 0x8E4D
#define GL_LAST_VERTEX_CONVENTION 0x8E4E
#endif
// Core since OpenGL 3.2 and exported by Mesa's libraries, but declared only
// by the extension headers.
extern "C" void glProvokingVertex(GLenum mode);
#ifndef GL_FOG_COORD_SRC
// Fog-coordinate sources: per-vertex depths for depth fog, fragment depth otherwise.
#define GL_FOG_COORD_SRC 0x8450
#define GL_FOG_COORD 0x8451
#define GL_FRAGMENT_DEPTH 0x8452
#define GL_FOG_COORD_ARRAY 0x8457
#endif
// Core since OpenGL 1.4; declared only by the extension headers.
extern "C" void glFogCoordPointer(GLenum type, GLsizei stride, const void* pointer);
#ifndef GL_COMBINE
// Texture-environment combiner names used by applyTexture and zv_D3DStageToGL; the source and
// operand names of slots 1 and 2 follow slot 0 by one and two.
#define GL_COMBINE 0x8570
#define GL_COMBINE_RGB 0x8571
#define GL_COMBINE_ALPHA 0x8572
#define GL_RGB_SCALE 0x8573
#define GL_INTERPOLATE 0x8575
#define GL_PRIMARY_COLOR 0x8577
#define GL_PREVIOUS 0x8578
#define GL_SOURCE0_RGB 0x8580
#define GL_SOURCE0_ALPHA 0x8588
#define GL_OPERAND0_RGB 0x8590
#define GL_OPERAND0_ALPHA 0x8598
#endif

namespace {

// Default message handler: writes the caption and text to stderr and ignores the box type.
void stderrMessage(const char* text, const char* caption, UINT)
{
    // A null caption or text is printed as an empty string.
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}

// The handler MessageBoxA forwards to; zv_D3DSetMessageHandler replaces it and restores this
// default when given null.
zv_D3DMessageHandler messageHandler = &stderrMessage;
// Failure switches read by Direct3DCreate9, GetAdapterDisplayMode, CreateDevice,
// CreateAdditionalSwapChain, Present and D3DXCreateTexture.
zv_D3DTestSwitches testSwitches;
// One entry per CreateDevice call that passed the argument checks: 1 for HAL with hardware vertex
// processing, 2 for HAL otherwise, 4 for REF and 0 for any other device type.
std::vector<int> deviceAttempts;
// Devices not yet destroyed, in creation order; CreateDevice marks every one of them lost and each
// destructor removes its own entry.
std::vector<IDirect3DDevice9*> liveDevices;
// Raised in newChain and lowered in the swap chain destructor; liveTextures likewise pairs
// D3DXCreateTexture with the texture destructor.
int liveChains = 0;
int liveTextures = 0;

// Render states keep floats as their bit patterns in a DWORD; memcpy reinterprets the bits without
// an aliasing cast, and bitsOf does the reverse.
float floatOf(DWORD bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

DWORD bitsOf(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// D3DCOLOR is ARGB with alpha in the top byte; out is RGBA in 0..1, so 0x80FF0000 gives 1, 0, 0
// and 128/255 = 0.502.
void colourOf(D3DCOLOR c, float out[4])
{
    out[0] = float((c >> 16) & 0xff) / 255.0f;
    out[1] = float((c >> 8) & 0xff) / 255.0f;
    out[2] = float(c & 0xff) / 255.0f;
    out[3] = float((c >> 24) & 0xff) / 255.0f;
}

void setEnabled(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

D3DMATRIX identity()
{
    // Value-initialised to all zeros, then the diagonal is set to 1.
    D3DMATRIX m{};
    for (int i = 0; i < 4; i++)
        m.m[i][i] = 1.0f;
    return m;
}

// The render states a new device starts with.
void defaultStates(IDirect3DDevice9* d, bool autoDepth)
{
    // States not written here keep the values the device object already holds.
    DWORD* rs = d->renderStates;
    // Depth testing starts on only when the presentation parameters asked for an automatic depth
    // buffer.
    rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_ALPHATESTENABLE] = 0;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Fog start, end, density and point size are floats stored as bits, so GetRenderState returns
    // bit patterns.
    rs[D3DRS_FOGSTART] = bitsOf(0.0f);
    rs[D3DRS_FOGEND] = bitsOf(1.0f);
    rs[D3DRS_FOGDENSITY] = bitsOf(1.0f);
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = bitsOf(1.0f);
    // All three transforms start as identity, so positions pass straight through until set.
    d->world = d->view = d->projection = identity();
    // Stage 0 starts by modulating the texture with the current colour and taking alpha from the
    // texture alone.
    d->stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    d->stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    d->stageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    d->stageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    d->stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    d->stageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Wrap addressing and point filtering without mipmaps, matching what applyTexture can express.
    d->samplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    d->samplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    d->samplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    d->samplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    d->samplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
}

// Describes a surface as a default-pool resource; only newChain links a surface to a swap chain.
IDirect3DSurface9* newSurface(UINT w, UINT h, D3DFORMAT format, DWORD usage)
{
    auto* s = new IDirect3DSurface9;
    s->desc.Format = format;
    s->desc.Type = D3DRTYPE_SURFACE;
    s->desc.Usage = usage;
    s->desc.Pool = D3DPOOL_DEFAULT;
    s->desc.Width = w;
    s->desc.Height = h;
    return s;
}

// A swap chain on the window of the parameters (client size for 0 sizes).
IDirect3DSwapChain9* newChain(D3DPRESENT_PARAMETERS* params, HWND fallbackWindow)
{
    // Counted at creation; the swap chain destructor lowers the count.
    auto* chain = new IDirect3DSwapChain9;
    ++liveChains;
    // CreateDevice passes its focus window here; additional chains pass null, and
    // CreateAdditionalSwapChain already rejects a chain without a window.
    if (!params->hDeviceWindow)
        params->hDeviceWindow = fallbackWindow;
    // Each zero size is taken from the window's client area and kept at least 1, so a 0x0 client
    // area gives a 1x1 back buffer.
    if ((params->BackBufferWidth == 0 || params->BackBufferHeight == 0) && params->hDeviceWindow) {
        int w = 0, h = 0;
        params->hDeviceWindow->getClientSize(&w, &h);
        if (params->BackBufferWidth == 0)
            params->BackBufferWidth = static_cast<UINT>(std::max(w, 1));
        if (params->BackBufferHeight == 0)
            params->BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    }
    // An unknown back buffer format becomes X8R8G8B8.
    if (params->BackBufferFormat == D3DFMT_UNKNOWN)
        params->BackBufferFormat = D3DFMT_X8R8G8B8;
    // The defaults are written into the caller's parameters first, so the caller sees the sizes
    // chosen, and the chain keeps its own copy.
    chain->params = *params;
    chain->backBuffer = newSurface(params->BackBufferWidth, params->BackBufferHeight,
                                   params->BackBufferFormat, D3DUSAGE_RENDERTARGET);
    // The back buffer's link to its chain lets SetRenderTarget and D3DXSaveSurfaceToFileInMemory
    // find the window behind it.
    chain->backBuffer->chain = chain;
    return chain;
}

// Only the low four bits select the argument: texture gives GL_TEXTURE, current gives GL_PREVIOUS,
// and every other selector falls back to the primary (vertex) colour.
GLenum sourceOf(DWORD arg)
{
    switch (arg & 0xf) {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_CURRENT:
        return GL_PREVIOUS;
    default:
        return GL_PRIMARY_COLOR;
    }
}

// Height of the surface drawn into, for OpenGL's bottom-up viewport.
int targetHeight(IDirect3DDevice9* d)
{
    // Prefers the bound render target, then the implicit chain's back buffer, and last the
    // viewport's bottom edge, which maps the viewport onto the full height.
    if (d->renderTarget)
        return static_cast<int>(d->renderTarget->desc.Height);
    if (d->implicitChain)
        return static_cast<int>(d->implicitChain->params.BackBufferHeight);
    return static_cast<int>(d->viewport.Y + d->viewport.Height);
}

// Direct3D counts Y down from the top and OpenGL up from the bottom: on a 480-high target a
// viewport at Y 100 with height 200 becomes glViewport y = 480 - 100 - 200 = 180.
void applyViewport(IDirect3DDevice9* d)
{
    const D3DVIEWPORT9& v = d->viewport;
    const int y = targetHeight(d) - int(v.Y) - int(v.Height);
    glViewport(int(v.X), y, int(v.Width), int(v.Height));
    glDepthRange(v.MinZ, v.MaxZ);
}

// Binds and configures texture stage 0; texturing is off when no texture is bound, the FVF has no
// coordinates, the colour op is DISABLE or the texture has no levels.
void applyTexture(IDirect3DDevice9* d, bool hasCoords)
{
    IDirect3DTexture9* t = d->texture0;
    const DWORD* ts = d->stageStates;
    if (!t || !hasCoords || ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || t->levels.empty()) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // The OpenGL texture name is made on first use and marked dirty so level 0 is uploaded right
    // after.
    if (t->glName == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        t->glName = name;
        t->dirty = true;
    }
    glBindTexture(GL_TEXTURE_2D, t->glName);
    // Uploads only after creation or after UnlockRect of level 0; A8R8G8B8 pixels lie in memory as
    // B, G, R, A bytes, which is what GL_BGRA with unsigned bytes reads.
    if (t->dirty) {
        const IDirect3DTexture9::Level& l0 = t->levels[0];
        // Level rows are width * 4 bytes with no padding, so alignment 4 and row length 0 describe
        // them exactly.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(l0.width), GLsizei(l0.height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, l0.bytes.data());
        // Declares level 0 the only level, so the texture is complete without the smaller levels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        t->dirty = false;
    }
    // Addressing and filtering are set on every call, since sampler states can change while the
    // texture stays the same.
    const DWORD* ss = d->samplerStates;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(zv_D3DAddressToGL(ss[D3DSAMP_ADDRESSU])));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(zv_D3DAddressToGL(ss[D3DSAMP_ADDRESSV])));
    // Only level 0 is uploaded: the mip filter is not used.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(zv_D3DFilterToGL(ss[D3DSAMP_MAGFILTER], 0)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(zv_D3DFilterToGL(ss[D3DSAMP_MINFILTER], 0)));

    // Stage 0 becomes one OpenGL combiner, with colour and alpha translated separately.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    zv_GLCombine rgb = zv_D3DStageToGL(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false);
    zv_GLCombine alpha =
        zv_D3DStageToGL(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true);
    // A function of 0 means zv_D3DStageToGL has no mapping for the alpha op; the alpha of the
    // previous stage is then passed through unchanged.
    if (alpha.function == 0)
        alpha = zv_D3DStageToGL(D3DTOP_SELECTARG1, D3DTA_CURRENT, 0, true);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLint(rgb.function));
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GLint(alpha.function));
    // Three source and operand slots each for colour and alpha, addressed as offsets from slot 0.
    for (int i = 0; i < 3; i++) {
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB + i, GLint(rgb.source[i]));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, GLint(rgb.operand[i]));
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA + i, GLint(alpha.source[i]));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, GLint(alpha.operand[i]));
    }
    // MODULATE2X and MODULATE4X differ from MODULATE only by this scale, which applies to colour,
    // not alpha.
    const DWORD op = ts[D3DTSS_COLOROP];
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE,
              op == D3DTOP_MODULATE4X   ? 4.0f
              : op == D3DTOP_MODULATE2X ? 2.0f
                                        : 1.0f);
}

// Maps the eight Direct3D light slots onto GL_LIGHT0 to GL_LIGHT7.
void applyLights(IDirect3DDevice9* d)
{
    // Lights are given in world space: place them under the view transform.
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light's position and spot direction by the modelview matrix current at
    // glLight time, so only the view matrix is loaded here.
    glLoadMatrixf(&d->view.m[0][0]);
    for (int i = 0; i < 8; i++) {
        const GLenum id = GL_LIGHT0 + i;
        const D3DLIGHT9& l = d->lights[i];
        // Slots switched off, and lights of a type outside point to directional, are disabled.
        if (!d->lightOn[i] || l.Type < D3DLIGHT_POINT || l.Type > D3DLIGHT_DIRECTIONAL) {
            glDisable(id);
            continue;
        }
        glEnable(id);
        glLightfv(id, GL_DIFFUSE, &l.Diffuse.r);
        glLightfv(id, GL_SPECULAR, &l.Specular.r);
        glLightfv(id, GL_AMBIENT, &l.Ambient.r);
        float c = l.Attenuation0, lin = l.Attenuation1, q = l.Attenuation2;
        // All-zero attenuation is treated as constant 1, so OpenGL never divides by zero.
        if (c == 0.0f && lin == 0.0f && q == 0.0f)
            c = 1.0f;
        // A directional light becomes a position with w = 0 pointing towards the light, hence the
        // negated direction; cutoff and attenuation are reset because a slot may have held a spot
        // light before.
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            const float p[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(id, GL_POSITION, p);
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
            continue;
        }
        const float p[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        glLightfv(id, GL_POSITION, p);
        glLightf(id, GL_CONSTANT_ATTENUATION, c);
        glLightf(id, GL_LINEAR_ATTENUATION, lin);
        glLightf(id, GL_QUADRATIC_ATTENUATION, q);
        if (l.Type == D3DLIGHT_SPOT) {
            glLightfv(id, GL_SPOT_DIRECTION, &l.Direction.x);
            // Phi is the full outer cone angle in radians and OpenGL's cutoff a half angle in
            // degrees, clamped to 0..90: Phi 1.0 gives 0.5 * 57.29578 = 28.6 degrees.
            const float cutoff = std::min(90.0f, std::max(0.0f, l.Phi * 0.5f * 57.29578f));
            glLightf(id, GL_SPOT_CUTOFF, cutoff);
            // The exponent was worked out once in SetLight by zv_D3DSpotExponent.
            glLightf(id, GL_SPOT_EXPONENT, d->spotExponents[i]);
        } else {
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        }
    }
}

// Whether pixel fog follows the depth 0..1: table fog under an affine
// projection (fourth column 0, 0, 0, 1), where Direct3D has no eye-relative
// depth to use.
bool depthFog(const IDirect3DDevice9* d)
{
    const DWORD* rs = d->renderStates;
    const D3DMATRIX& p = d->projection;
    // The test is on the projection's fourth column: with 0, 0, 0, 1 every vertex keeps w = 1, so
    // the projected z is already the 0..1 depth.
    return rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE && p.m[0][3] == 0.0f &&
           p.m[1][3] == 0.0f && p.m[2][3] == 0.0f && p.m[3][3] == 1.0f;
}

// The whole device state into the current OpenGL context.
void applyState(IDirect3DDevice9* d, DWORD fvf)
{
    // Called with the current OpenGL context being the target's; every state is set on each call,
    // so nothing depends on what the previous draw left.
    const DWORD* rs = d->renderStates;
    applyViewport(d);

    // Direct3D's clip depth 0..w becomes OpenGL's -w..w: z' = 2z - w.
    static const float depthFix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(depthFix);
    // A Direct3D matrix, laid out for row vectors, reads as the same transform in OpenGL's
    // column-major order, so it is passed unchanged; the depth fix multiplies on the left and so
    // acts after it.
    glMultMatrixf(&d->projection.m[0][0]);

    const bool lighting = rs[D3DRS_LIGHTING] != 0;
    setEnabled(GL_LIGHTING, lighting);
    const bool specular = rs[D3DRS_SPECULARENABLE] != 0;
    // Lights, light model and material are sent only while lighting is on.
    if (lighting) {
        applyLights(d);
        float ambient[4];
        colourOf(rs[D3DRS_AMBIENT], ambient);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        // With specular enabled, OpenGL adds the specular term after texturing.
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        const D3DMATERIAL9& m = d->material;
        static const float none[4] = {0, 0, 0, 0};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
        // Specular material is black while specular is off, so lights add no highlights.
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &m.Specular.r : none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
        // Shininess is clamped to OpenGL's range 0..128.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, std::max(0.0f, m.Power)));
        // Vertex colour drives the material only when the FVF carries a diffuse colour and the
        // material source state selects COLOR1 for that term.
        const bool vertexColour = (fvf & D3DFVF_DIFFUSE) != 0;
        const bool diffuseFromVertex = vertexColour && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        const bool ambientFromVertex = vertexColour && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        if (diffuseFromVertex || ambientFromVertex) {
            glColorMaterial(GL_FRONT_AND_BACK, diffuseFromVertex && ambientFromVertex ? GL_AMBIENT_AND_DIFFUSE
                                               : diffuseFromVertex                    ? GL_DIFFUSE
                                                                                      : GL_AMBIENT);
            glEnable(GL_COLOR_MATERIAL);
        } else
            glDisable(GL_COLOR_MATERIAL);
    } else
        glDisable(GL_COLOR_MATERIAL);

    // OpenGL multiplies on the right, so loading view and then multiplying by world gives
    // Direct3D's world-times-view order.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&d->view.m[0][0]);
    glMultMatrixf(&d->world.m[0][0]);

    // Any Z enable other than D3DZB_FALSE turns depth testing on.
    setEnabled(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthFunc(zv_D3DCompareToGL(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    setEnabled(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
    // Only the low byte of the alpha reference counts, mapped to 0..1.
    glAlphaFunc(zv_D3DCompareToGL(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xff) / 255.0f);
    setEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    glBlendFunc(zv_D3DBlendToGL(rs[D3DRS_SRCBLEND]), zv_D3DBlendToGL(rs[D3DRS_DESTBLEND]));
    setEnabled(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
    // NONE turns culling off; CW culls OpenGL back faces and every other value, the default CCW
    // included, culls front faces, with counterclockwise as front in both cases.
    switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_NONE:
        glDisable(GL_CULL_FACE);
        break;
    case D3DCULL_CW:
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        break;
    default:
        glFrontFace(GL_CCW);
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        break;
    }
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POINT_SMOOTH);
    // The point size state is a float in bits, kept at 1 or more.
    glPointSize(std::max(1.0f, floatOf(rs[D3DRS_POINTSIZE])));
    glLineWidth(1.0f);
    setEnabled(GL_LINE_SMOOTH, rs[D3DRS_ANTIALIASEDLINEENABLE] != 0);

    // Table (pixel) fog mode takes precedence over vertex fog mode.
    const DWORD table =
        rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    // Fog is on only for the EXP, EXP2 and LINEAR modes.
    if (rs[D3DRS_FOGENABLE] && table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) {
        glEnable(GL_FOG);
        // Pixel fog of an affine projection follows the depth 0..1, handed
        // over per vertex by DrawPrimitiveUP; any other fog the eye distance.
        glFogi(GL_FOG_COORD_SRC, depthFog(d) ? GL_FOG_COORD : GL_FRAGMENT_DEPTH);
        glFogi(GL_FOG_MODE, table == D3DFOG_EXP ? GL_EXP : table == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
        glFogf(GL_FOG_START, floatOf(rs[D3DRS_FOGSTART]));
        glFogf(GL_FOG_END, floatOf(rs[D3DRS_FOGEND]));
        glFogf(GL_FOG_DENSITY, floatOf(rs[D3DRS_FOGDENSITY]));
        float fog[4];
        colourOf(rs[D3DRS_FOGCOLOR], fog);
        glFogfv(GL_FOG_COLOR, fog);
    } else
        glDisable(GL_FOG);

    // Texturing is set last, told whether the FVF carries texture coordinates.
    applyTexture(d, (fvf & D3DFVF_TEX1) != 0);
}

} // namespace

void zv_D3DSetMessageHandler(zv_D3DMessageHandler handler)
{
    // Null restores the stderr handler.
    messageHandler = handler ? handler : &stderrMessage;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type)
{
    // Every box goes to the handler, and the call returns 1 whatever the box type.
    messageHandler(text, caption, type);
    return 1;
}

zv_D3DTestSwitches& zv_D3DTests()
{
    return testSwitches;
}

std::vector<int>& zv_D3DDeviceAttempts()
{
    return deviceAttempts;
}

int zv_D3DLiveDevices()
{
    // Devices are counted from the live list; swap chains and textures from their counters.
    return static_cast<int>(liveDevices.size());
}

int zv_D3DLiveSwapChains()
{
    return liveChains;
}

int zv_D3DLiveTextures()
{
    return liveTextures;
}

// ---- surfaces, textures, swap chains ----

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* out)
{
    // Copies the stored description out; fails only on a null pointer.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
}

IDirect3DTexture9::~IDirect3DTexture9()
{
    // The OpenGL texture exists only if applyTexture ever made one.
    if (glName) {
        const GLuint name = glName;
        glDeleteTextures(1, &name);
    }
    // Pairs with the increment in D3DXCreateTexture.
    --liveTextures;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // Each level is reported as managed A8R8G8B8 with its own size, whatever format was given at
    // creation.
    if (!desc || level >= levels.size())
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = D3DPOOL_MANAGED;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (!locked || level >= levels.size())
        return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    // Pitch is width * 4, and a rectangle moves the start: with width 64, left 2 and top 3 the
    // offset is 3 * 256 + 2 * 4 = 776.
    locked->Pitch = static_cast<int>(l.width * 4);
    size_t offset = 0;
    if (rect)
        offset = size_t(rect->top) * l.width * 4 + size_t(rect->left) * 4;
    // The pointer is into the level's own bytes, so writes through it are written to the texture
    // directly; lock flags are ignored.
    locked->pBits = l.bytes.data() + offset;
    return D3D_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level)
{
    if (level >= levels.size())
        return D3DERR_INVALIDCALL;
    // Only level 0 marks the texture dirty, since applyTexture uploads level 0 alone.
    if (level == 0)
        dirty = true;
    return D3D_OK;
}

IDirect3DSwapChain9::~IDirect3DSwapChain9()
{
    if (backBuffer) {
        // The back buffer is unlinked before its release, so one still held as a render target no
        // longer points back to this chain.
        backBuffer->chain = nullptr;
        backBuffer->Release();
    }
    // Additional chains hold a reference to their device, taken in CreateAdditionalSwapChain; the
    // implicit chain holds none, so only other chains release it.
    if (device && device->implicitChain != this)
        device->Release();
    --liveChains;
}

HRESULT IDirect3DSwapChain9::Present(const RECT*, const RECT*, HWND destWindowOverride, const void*, DWORD)
{
    // Each forced failure consumes one call and reports the device lost.
    if (testSwitches.failPresents > 0) {
        --testSwitches.failPresents;
        return D3DERR_DEVICELOST;
    }
    // A chain without a device, or whose device a newer CreateDevice marked lost, cannot present.
    if (!device || device->lost)
        return D3DERR_DEVICELOST;
    // An override window takes precedence over the chain's own window; present is called on the
    // window.
    HWND window = destWindowOverride ? destWindowOverride : params.hDeviceWindow;
    if (window)
        window->present();
    return D3D_OK;
}

HRESULT IDirect3DSwapChain9::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    // Only back buffer 0 exists; the caller gets its own reference.
    if (!surface || index != 0 || !backBuffer)
        return D3DERR_INVALIDCALL;
    backBuffer->AddRef();
    *surface = backBuffer;
    return D3D_OK;
}

HRESULT IDirect3DSwapChain9::GetPresentParameters(D3DPRESENT_PARAMETERS* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = params;
    return D3D_OK;
}

// ---- the Direct3D object ----

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Returns null when failure is forced or the SDK version differs.
    if (testSwitches.failCreate || sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new IDirect3D9;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (!mode || adapter != D3DADAPTER_DEFAULT || testSwitches.failDisplayMode)
        return D3DERR_INVALIDCALL;
    // A fixed display mode, whatever the real display.
    mode->Width = 1280;
    mode->Height = 1024;
    mode->RefreshRate = 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out)
{
    if (!out || !params || adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The bit code is what deviceAttempts records and what failDevices masks: failDevices 2 fails
    // only HAL devices with software vertex processing.
    int bit = 0;
    if (type == D3DDEVTYPE_HAL)
        bit = (behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? 1 : 2;
    else if (type == D3DDEVTYPE_REF)
        bit = 4;
    // Recorded before the window check, so attempts that fail for want of a window are still
    // logged.
    deviceAttempts.push_back(bit);
    if (bit == 0 || (testSwitches.failDevices & unsigned(bit)))
        return D3DERR_NOTAVAILABLE;
    // A window is needed, from the parameters or the focus window.
    if (!params->hDeviceWindow && !focusWindow)
        return D3DERR_INVALIDCALL;

    // A new device on the display leaves the older ones lost.
    for (IDirect3DDevice9* older : liveDevices)
        older->lost = true;
    auto* d = new IDirect3DDevice9;
    liveDevices.push_back(d);
    d->focusWindow = focusWindow;
    d->deviceType = type;
    d->behaviour = behaviour;
    // newChain fills in the caller's parameters; the chain keeps no reference to its device.
    d->implicitChain = newChain(params, focusWindow);
    d->implicitChain->device = d;
    const D3DPRESENT_PARAMETERS& p = d->implicitChain->params;
    defaultStates(d, p.EnableAutoDepthStencil != 0);
    // The automatic depth surface has the back buffer's size and the requested format.
    if (p.EnableAutoDepthStencil)
        d->depthStencil = newSurface(p.BackBufferWidth, p.BackBufferHeight, p.AutoDepthStencilFormat,
                                     D3DUSAGE_DEPTHSTENCIL);
    // The render target holds its own reference to the back buffer, besides the chain's.
    d->renderTarget = d->implicitChain->backBuffer;
    d->renderTarget->AddRef();
    // The viewport covers the whole back buffer with depth 0..1.
    d->viewport = D3DVIEWPORT9{0, 0, p.BackBufferWidth, p.BackBufferHeight, 0.0f, 1.0f};
    *out = d;
    return D3D_OK;
}

// ---- the device ----

IDirect3DDevice9::~IDirect3DDevice9()
{
    // Taking itself out of the list keeps later CreateDevice calls from marking a destroyed
    // device.
    liveDevices.erase(std::remove(liveDevices.begin(), liveDevices.end(), this), liveDevices.end());
    if (texture0)
        texture0->Release();
    if (renderTarget)
        renderTarget->Release();
    if (depthStencil)
        depthStencil->Release();
    if (implicitChain) {
        // The chain is detached first, so its destructor neither presents through nor releases
        // this device.
        implicitChain->device = nullptr;
        implicitChain->Release();
    }
}

HRESULT IDirect3DDevice9::GetSwapChain(UINT index, IDirect3DSwapChain9** chain)
{
    // Only swap chain 0, the implicit one, can be fetched; the caller gets a reference.
    if (!chain || index != 0 || !implicitChain)
        return D3DERR_INVALIDCALL;
    implicitChain->AddRef();
    *chain = implicitChain;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params,
                                                    IDirect3DSwapChain9** chain)
{
    if (!chain || !params)
        return D3DERR_INVALIDCALL;
    *chain = nullptr;
    // An additional chain must name its own window, as newChain is given no fallback here.
    if (testSwitches.failSwapChain || !params->hDeviceWindow)
        return D3DERR_NOTAVAILABLE;
    IDirect3DSwapChain9* c = newChain(params, nullptr);
    c->device = this;
    // The chain's reference to the device, released in the swap chain destructor.
    AddRef();
    *chain = c;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = depthStencil;
    if (!depthStencil)
        return D3DERR_NOTAVAILABLE;
    depthStencil->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    // AddRef before Release keeps the surface alive when it is set again while already bound.
    if (surface)
        surface->AddRef();
    if (depthStencil)
        depthStencil->Release();
    depthStencil = surface;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                    IDirect3DSurface9** surface, void*)
{
    if (!surface || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    *surface = newSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // Same order as SetDepthStencilSurface, so rebinding the current target never frees it.
    surface->AddRef();
    if (renderTarget)
        renderTarget->Release();
    renderTarget = surface;
    // Drawing goes to the window of that back buffer.
    if (surface->chain && surface->chain->params.hDeviceWindow)
        surface->chain->params.hDeviceWindow->makeCurrent();
    // The viewport is reset to the full new target, so SetViewport must follow SetRenderTarget.
    viewport = D3DVIEWPORT9{0, 0, surface->desc.Width, surface->desc.Height, 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0 || !surface || !renderTarget)
        return D3DERR_INVALIDCALL;
    renderTarget->AddRef();
    *surface = renderTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Only states below zv_D3DRenderStateCount are stored.
    if (state < 0 || state >= zv_D3DRenderStateCount)
        return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state < 0 || state >= zv_D3DRenderStateCount)
        return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // Only world, view and projection are kept; other transform types fail.
    switch (state) {
    case D3DTS_WORLD:
        world = *matrix;
        return D3D_OK;
    case D3DTS_VIEW:
        view = *matrix;
        return D3D_OK;
    case D3DTS_PROJECTION:
        projection = *matrix;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        *matrix = world;
        return D3D_OK;
    case D3DTS_VIEW:
        *matrix = view;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = projection;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* v)
{
    if (!v)
        return D3DERR_INVALIDCALL;
    viewport = *v;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* v)
{
    if (!v)
        return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // Eight light slots, index 0..7.
    if (!light || index >= 8)
        return D3DERR_INVALIDCALL;
    lights[index] = *light;
    // The spot exponent is worked out once here; non-spot lights get 0.
    spotExponents[index] =
        light->Type == D3DLIGHT_SPOT ? zv_D3DSpotExponent(light->Theta, light->Phi, light->Falloff) : 0.0f;
    // Kept, but a light of no known type lights nothing.
    return light->Type >= D3DLIGHT_POINT && light->Type <= D3DLIGHT_DIRECTIONAL ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light)
{
    if (!light || index >= 8)
        return D3DERR_INVALIDCALL;
    *light = lights[index];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable)
{
    if (index >= 8)
        return D3DERR_INVALIDCALL;
    // Any non-zero BOOL enables the slot.
    lightOn[index] = enable != 0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= 8)
        return D3DERR_INVALIDCALL;
    *enable = lightOn[index] ? 1 : 0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* m)
{
    if (!m)
        return D3DERR_INVALIDCALL;
    material = *m;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* m)
{
    if (!m)
        return D3DERR_INVALIDCALL;
    *m = material;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    if (stage != 0)
        return D3DERR_INVALIDCALL;
    // AddRef before Release, so rebinding the same texture never frees it; null unbinds.
    if (texture)
        texture->AddRef();
    if (texture0)
        texture0->Release();
    texture0 = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTexture(DWORD stage, IDirect3DTexture9** texture)
{
    if (stage != 0 || !texture)
        return D3DERR_INVALIDCALL;
    // The caller gets a reference, or null when nothing is bound.
    if (texture0)
        texture0->AddRef();
    *texture = texture0;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // Only stage 0 and state types below 8 are stored.
    if (stage != 0 || type < 0 || type >= 8)
        return D3DERR_INVALIDCALL;
    stageStates[type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage != 0 || !value || type < 0 || type >= 8)
        return D3DERR_INVALIDCALL;
    *value = stageStates[type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // Only sampler 0 and state types below 8 are stored.
    if (sampler != 0 || type < 0 || type >= 8)
        return D3DERR_INVALIDCALL;
    samplerStates[type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler != 0 || !value || type < 0 || type >= 8)
        return D3DERR_INVALIDCALL;
    *value = samplerStates[type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD value)
{
    // Not checked here; DrawPrimitiveUP rejects an FVF without a position.
    fvf = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    *value = fvf;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene()
{
    // Scenes cannot nest; drawing does not check inScene.
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    // Flushes queued OpenGL commands at the end of each scene.
    glFlush();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD, const void*, DWORD flags, D3DCOLOR color, float z, DWORD)
{
    // Rectangles and stencil are ignored; the whole viewport is cleared, limited by a scissor with
    // the same bottom-up Y.
    applyViewport(this);
    const D3DVIEWPORT9& v = viewport;
    glScissor(int(v.X), targetHeight(this) - int(v.Y) - int(v.Height), int(v.Width), int(v.Height));
    glEnable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        colourOf(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // Colour and depth write masks are switched on for the buffers cleared and left on; the
        // next draw's applyState sets the depth mask again.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

// Draws straight from the caller's memory, laid out by the FVF as position, normal, point size,
// diffuse, specular and one texture coordinate pair.
HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                          UINT stride)
{
    const GLenum mode = zv_D3DPrimitiveToGL(type);
    const UINT count = zv_D3DVertexCount(type, primitiveCount);
    // GL_POINTS is 0: the type itself tells a known primitive.
    const bool known = type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
    // A stride under 12 cannot hold the three-float position.
    if (!vertices || !known || (fvf & D3DFVF_XYZ) == 0 || stride < 12)
        return D3DERR_INVALIDCALL;
    // Zero primitives draw nothing and still succeed.
    if (count == 0)
        return D3D_OK;
    applyState(this, fvf);

    const auto* base = static_cast<const unsigned char*>(vertices);
    // offset tracks the byte offset of the next FVF field within a vertex.
    size_t offset = 12;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, GLsizei(stride), base);
    if (fvf & D3DFVF_NORMAL) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, GLsizei(stride), base + offset);
        offset += 12;
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        // Without normals the current normal is zero.
        glNormal3f(0, 0, 0);
    }
    // Point size is skipped; only the render state sets point size.
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    // Colours are BGRA words; OpenGL gets them as floats. Without them the
    // vertex colour is opaque white.
    if (fvf & D3DFVF_DIFFUSE) {
        // scratch holds the converted colours packed four floats per vertex, hence stride 0 below;
        // it is reused across draws.
        scratch.resize(size_t(count) * 4);
        for (UINT i = 0; i < count; i++) {
            uint32_t c;
            std::memcpy(&c, base + size_t(i) * stride + offset, 4);
            colourOf(c, &scratch[size_t(i) * 4]);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, scratch.data());
        offset += 4;
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1, 1, 1, 1);
    }
    // Specular colour is skipped; it is not sent to OpenGL.
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    if (fvf & D3DFVF_TEX1) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Only the first coordinate set, two floats.
        glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), base + offset);
    } else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Depth fog: each vertex's depth after projection and viewport.
    const bool depthFogged = depthFog(this);
    // Depth fog needs each vertex's depth, from the combined world, view and projection matrices.
    if (depthFogged) {
        D3DXMATRIX m;
        const D3DXMATRIX w(world), v(view), p(projection);
        D3DXMatrixMultiply(&m, &w, &v);
        D3DXMatrixMultiply(&m, &m, &p);
        fogDepths.resize(count);
        for (UINT i = 0; i < count; i++) {
            float at[3];
            std::memcpy(at, base + size_t(i) * stride, sizeof at);
            // Only the z column is needed: depthFog guarantees w = 1, so this is already the 0..1
            // depth.
            const float z = at[0] * m.m[0][2] + at[1] * m.m[1][2] + at[2] * m.m[2][2] + m.m[3][2];
            // Mapped into the viewport's depth range: with MinZ 0, MaxZ 0.5 and z 0.4 the fog
            // coordinate is 0.2.
            fogDepths[i] = viewport.MinZ + z * (viewport.MaxZ - viewport.MinZ);
        }
        glEnableClientState(GL_FOG_COORD_ARRAY);
        glFogCoordPointer(GL_FLOAT, 0, fogDepths.data());
    }
    // Flat shading takes a triangle's first vertex (a fan's first after the
    // hub); OpenGL's own convention is given back for other drawing in the context.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDrawArrays(mode, 0, GLsizei(count));
    glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    // Every client array is switched off, so later OpenGL use never reads pointers into the
    // caller's memory.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_FOG_COORD_ARRAY);
    // The fog source goes back to fragment depth, the value applyState sets when depth fog is off.
    if (depthFogged)
        glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    return D3D_OK;
}

// ---- mappings ----

float zv_D3DSpotExponent(float theta, float phi, float falloff)
{
    // Light within the cone per unit of azimuth: the integral of the
    // intensity over cos(angle), from the outer cone's cosine up to 1.
    const double outer = std::cos(std::min(double(phi), 3.14159265358979323846) * 0.5);
    // Theta is the inner cone's full angle and phi the outer's, phi capped at pi; the cosines are
    // of the half angles.
    const double inner = std::cos(std::max(0.0, double(theta)) * 0.5);
    // Without a penumbra (theta not below phi) or with no falloff, no exponent is used.
    if (!(theta < phi) || !(falloff > 0.0f))
        return 0.0f;
    // Direct3D's light: full intensity from cos 1 down to the inner cone, and the penumbra up to
    // the outer cone weighted as 1 / (falloff + 1).
    const double band = (1.0 - inner) + (inner - outer) / (double(falloff) + 1.0);
    // OpenGL's light for exponent e: the integral of cos^e from the outer cosine to 1, which
    // shrinks as e grows.
    auto glLight = [outer](double e) { return (1.0 - std::pow(outer, e + 1.0)) / (e + 1.0); };
    // Light greater than exponent 0 can give maps to 0; less than exponent 128 can give maps to
    // 128.
    if (band >= glLight(0.0))
        return 0.0f;
    if (band <= glLight(128.0))
        return 128.0f;
    // Bisection on 0..128: where OpenGL's light is still above the target the exponent is raised;
    // 48 halvings leave an interval of 128 / 2^48.
    double low = 0.0, high = 128.0;
    for (int i = 0; i < 48; i++) {
        const double mid = 0.5 * (low + high);
        (glLight(mid) > band ? low : high) = mid;
    }
    return float(0.5 * (low + high));
}

unsigned int zv_D3DCompareToGL(DWORD func)
{
    static const GLenum table[] = {0,          GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Direct3D compare functions 1..8 index the table; anything else gives GL_ALWAYS.
    return func < 9 ? table[func] : GL_ALWAYS;
}

unsigned int zv_D3DBlendToGL(DWORD blend)
{
    static const GLenum table[] = {0,
                                   GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR};
    // Blend factors 1..10 index the table; anything else gives GL_ONE.
    return blend >= 1 && blend < 11 ? table[blend] : GL_ONE;
}

// Unknown types give 0, which equals GL_POINTS, so DrawPrimitiveUP checks the type itself.
unsigned int zv_D3DPrimitiveToGL(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return 0;
    }
}

UINT zv_D3DVertexCount(D3DPRIMITIVETYPE type, UINT n)
{
    if (n == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

unsigned int zv_D3DAddressToGL(DWORD address)
{
    // WRAP and any unknown mode repeat.
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

unsigned int zv_D3DFilterToGL(DWORD filter, DWORD mipFilter)
{
    // Any filter other than LINEAR, anisotropic included, counts as nearest; mip filter NONE
    // (applyTexture always passes 0) gives the non-mipmap filters.
    const bool linear = filter == D3DTEXF_LINEAR;
    if (mipFilter == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mipFilter == D3DTEXF_LINEAR)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

zv_GLCombine zv_D3DStageToGL(DWORD op, DWORD arg1, DWORD arg2, bool alpha)
{
    const GLenum operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    // Defaults: slot 0 the previous stage, slots 1 and 2 the texture, and slot 2 read as alpha,
    // the weight of GL_INTERPOLATE; function 0 marks an op with no mapping.
    zv_GLCombine c{0, {GL_PREVIOUS, GL_TEXTURE, GL_TEXTURE}, {operand, operand, GL_SRC_ALPHA}};
    switch (op) {
    case D3DTOP_SELECTARG1:
        c.function = GL_REPLACE;
        c.source[0] = sourceOf(arg1);
        break;
    case D3DTOP_SELECTARG2:
        c.function = GL_REPLACE;
        c.source[0] = sourceOf(arg2);
        break;
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
        c.function = GL_MODULATE;
        c.source[0] = sourceOf(arg1);
        c.source[1] = sourceOf(arg2);
        break;
    case D3DTOP_ADD:
        c.function = GL_ADD;
        c.source[0] = sourceOf(arg1);
        c.source[1] = sourceOf(arg2);
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
        // arg1 * texture alpha + arg2 * (1 - texture alpha)
        c.function = GL_INTERPOLATE;
        c.source[0] = sourceOf(arg1);
        c.source[1] = sourceOf(arg2);
        // The texture's alpha in slot 2 weights arg1 against arg2.
        c.source[2] = GL_TEXTURE;
        break;
    default:
        break;
    }
    return c;
}

// ---- D3DX ----

HRESULT ID3DXMatrixStack::Push()
{
    // The top is duplicated, so changes after Push leave the saved matrix alone until Pop.
    stack.push_back(stack.back());
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::Pop()
{
    // The bottom matrix is never popped.
    if (stack.size() <= 1)
        return D3DERR_INVALIDCALL;
    stack.pop_back();
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::LoadIdentity()
{
    D3DXMatrixIdentity(&stack.back());
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::LoadMatrix(const D3DXMATRIX* m)
{
    if (!m)
        return D3DERR_INVALIDCALL;
    stack.back() = *m;
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::MultMatrixLocal(const D3DXMATRIX* m)
{
    if (!m)
        return D3DERR_INVALIDCALL;
    // The top is copied first, as the product is written over it; new top = m times old top, so m
    // acts before the existing transform on row vectors.
    const D3DXMATRIX top = stack.back();
    D3DXMatrixMultiply(&stack.back(), m, &top);
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::TranslateLocal(float x, float y, float z)
{
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, x, y, z);
    return MultMatrixLocal(&t);
}

HRESULT ID3DXMatrixStack::RotateAxisLocal(const D3DXVECTOR3* axis, float angle)
{
    if (!axis)
        return D3DERR_INVALIDCALL;
    D3DXMATRIX r;
    D3DXMatrixRotationAxis(&r, axis, angle);
    return MultMatrixLocal(&r);
}

HRESULT ID3DXMatrixStack::ScaleLocal(float x, float y, float z)
{
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, x, y, z);
    return MultMatrixLocal(&s);
}

HRESULT D3DXCreateMatrixStack(DWORD, ID3DXMatrixStack** stack)
{
    if (!stack)
        return D3DERR_INVALIDCALL;
    *stack = new ID3DXMatrixStack;
    // The new stack's top starts as identity.
    D3DXMatrixIdentity((*stack)->GetTop());
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD,
                          D3DFORMAT format, D3DPOOL, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Sizes 1..8192 and only the two 32-bit formats are accepted; the pool and usage are ignored.
    if (!device || width == 0 || height == 0 || width > 8192 || height > 8192 || testSwitches.failTexture ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    auto* t = new IDirect3DTexture9;
    ++liveTextures;
    UINT w = width, h = height;
    // mipLevels 0 means the full chain down to 1x1, and a larger count also stops at 1x1: 8x2
    // gives 8x2, 4x1, 2x1 and 1x1.
    for (UINT level = 0; mipLevels == 0 || level < mipLevels; level++) {
        t->levels.push_back({w, h, std::vector<unsigned char>(size_t(w) * h * 4)});
        if (w == 1 && h == 1)
            break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    *texture = t;
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const void*, const RECT*)
{
    // Only BMP output, and only for surfaces that are a swap chain's back buffer.
    if (!buffer || !surface || format != D3DXIFF_BMP || !surface->chain)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    const UINT w = surface->desc.Width, h = surface->desc.Height;
    HWND window = surface->chain->params.hDeviceWindow;
    // Reads from that window's context, made current here.
    if (window)
        window->makeCurrent();
    // 24-bit rows, bottom-up, each padded to 4 bytes: OpenGL's BGR read-back
    // with pack alignment 4 is the BMP pixel array as it stands.
    const uint32_t row = (w * 3 + 3) & ~3u;
    const uint32_t pixelBytes = row * h;
    auto* b = new ID3DXBuffer;
    // 54 bytes of headers (a 14-byte file header and a 40-byte info header) come first; fields
    // left zero include compression.
    b->bytes.assign(54 + size_t(pixelBytes), 0);
    unsigned char* p = b->bytes.data();
    auto put16 = [](unsigned char* at, uint32_t v) {
        at[0] = v & 0xff;
        at[1] = (v >> 8) & 0xff;
    };
    auto put32 = [](unsigned char* at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            at[i] = (v >> (8 * i)) & 0xff;
    };
    p[0] = 'B';
    p[1] = 'M';
    // File size, pixel offset 54, info header size 40, width, then a positive height, which marks
    // the rows as bottom-up like OpenGL's.
    put32(p + 2, 54 + pixelBytes);
    put32(p + 10, 54);
    put32(p + 14, 40);
    put32(p + 18, w);
    put32(p + 22, h);
    // One plane, 24 bits per pixel, the pixel array size and the horizontal and vertical
    // resolution fields.
    put16(p + 26, 1);
    put16(p + 28, 24);
    put32(p + 34, pixelBytes);
    put32(p + 38, 2835);
    put32(p + 42, 2835);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Reads the back buffer of a double-buffered context, otherwise the front, from the lower-left
    // corner.
    GLboolean doubled = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    glReadBuffer(doubled ? GL_BACK : GL_FRONT);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGR, GL_UNSIGNED_BYTE, p + 54);
    *buffer = b;
    return D3D_OK;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(identity());
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // r is a temporary, so out may be a or b; each entry is row i of a times column j of b.
    D3DXMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += a->m[i][k] * b->m[k][j];
            r.m[i][j] = s;
        }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // The temporary lets out be the same matrix as m.
    D3DXMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    // Row vectors put the translation in the fourth row.
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    // A zero axis is left as it is instead of divided by zero.
    double x = axis->x, y = axis->y, z = axis->z;
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) {
        x /= len;
        y /= len;
        z /= len;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Row-vector form of the right-handed rotation by angle about the axis.
    D3DXMatrixIdentity(out);
    out->m[0][0] = float(t * x * x + c);
    out->m[0][1] = float(t * x * y + s * z);
    out->m[0][2] = float(t * x * z - s * y);
    out->m[1][0] = float(t * x * y - s * z);
    out->m[1][1] = float(t * y * y + c);
    out->m[1][2] = float(t * y * z + s * x);
    out->m[2][0] = float(t * x * z + s * y);
    out->m[2][1] = float(t * y * z - s * x);
    out->m[2][2] = float(t * z * z + c);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    // Right-handed: eye-space z = -zn maps to depth 0 and z = -zf to 1, with w = -z.
    const float yScale = 1.0f / std::tan(fovy / 2);
    *out = D3DXMATRIX();
    out->m[0][0] = yScale / aspect;
    out->m[1][1] = yScale;
    out->m[2][2] = zf / (zn - zf);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf)
{
    *out = D3DXMATRIX();
    // The off-centre form shifts x and y through the third row; depth is as in
    // D3DXMatrixPerspectiveFovRH.
    out->m[0][0] = 2 * zn / (r - l);
    out->m[1][1] = 2 * zn / (t - b);
    out->m[2][0] = (l + r) / (r - l);
    out->m[2][1] = (t + b) / (t - b);
    out->m[2][2] = zf / (zn - zf);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf)
{
    // Maps z = -zn to 0 and z = -zf to 1; the fourth column stays 0, 0, 0, 1, which is the affine
    // case depthFog looks for.
    D3DXMatrixIdentity(out);
    out->m[0][0] = 2 / (r - l);
    out->m[1][1] = 2 / (t - b);
    out->m[2][2] = 1 / (zn - zf);
    out->m[3][0] = (l + r) / (l - r);
    out->m[3][1] = (t + b) / (b - t);
    out->m[3][2] = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    auto sub = [](const D3DVECTOR& a, const D3DVECTOR& b) {
        return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z);
    };
    auto cross = [](const D3DVECTOR& a, const D3DVECTOR& b) {
        return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    auto dot = [](const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto unit = [&](D3DXVECTOR3 v) {
        const float l = std::sqrt(dot(v, v));
        return l > 0 ? D3DXVECTOR3(v.x / l, v.y / l, v.z / l) : v;
    };
    // The view z axis points from the target to the eye; x is up crossed with z and y completes
    // the basis.
    const D3DXVECTOR3 z = unit(sub(*eye, *at));
    const D3DXVECTOR3 x = unit(cross(*up, z));
    const D3DXVECTOR3 y = cross(z, x);
    D3DXMatrixIdentity(out);
    const D3DXVECTOR3 axes[3] = {x, y, z};
    // Columns hold the three axes and the last row moves the eye to the origin; if up is parallel
    // to the view direction, x comes out zero.
    for (int c = 0; c < 3; c++) {
        out->m[0][c] = axes[c].x;
        out->m[1][c] = axes[c].y;
        out->m[2][c] = axes[c].z;
        out->m[3][c] = -dot(axes[c], *eye);
    }
    return out;
}
