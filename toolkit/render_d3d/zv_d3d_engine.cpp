/*
 * Draws a scene's display list with Direct3D 9 through the point, line, face and texture drawers,
 * and answers picks with OpenGL selection in the window's own GL context. All engines share one
 * Direct3D object, one device and one pick context at file scope. Each engine keeps its own
 * reference to the device, its own swap chain (the first engine uses the device's implicit chain,
 * later ones add chains), and world, view and projection matrix stacks. The call order is init,
 * then initDevice, then setDefaultRenderState, then per frame drawScene and present. A failed
 * present or a resize rebuilds the device, and the two counters below decide which engine drops
 * the shared device. Picking replays the model list in GL_SELECT mode with OpenGL matrices and
 * then sets the Direct3D view up again.
 */
#include "zv_d3d_engine.h"

#include <FL/fl_ask.H>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zv_d3d_drawers.h"
#include "zv_d3d_overlay.h"
#include "zv_d3d_texture_draw.h"
#include "zv_display_list.h"
#include "zv_draw_support.h"
#include "zv_geometry.h"
#include "zv_image.h"
#include "zv_light.h"
#include "zv_pick_data.h"
#include "zv_platform_time.h"
#include "zv_view_support.h"
#include "zv_window.h"

namespace {
// Created by the first initDevice and released only when the last counted engine is destroyed.
IDirect3D9* direct3D = nullptr;
// Each engine also holds its own reference through holdDevice, so releasing this pointer does not
// free the device while engines still hold it.
IDirect3DDevice9* sharedDevice = nullptr;
// The first engine's window, whose GL context serves selection for every engine.
HWND pickContext = nullptr;
// One more than the number of engines that ran init, so 2 means exactly one engine. The tests for
// more than 2 elsewhere mean another engine may have left its viewport and transforms on the
// shared device.
int engineCounter = 1;
// The number of engines still to rebuild after one of them dropped the shared device. For example,
// with three engines (counter 4), the first rebuild sets this to 3 and its own pass lowers it to
// 2, and the next two rebuilds bring it to 0. Only a rebuild that finds 0 drops the device again.
int rebuildCounter = 0;

const D3DXVECTOR3 axisX(1, 0, 0), axisY(0, 1, 0), axisZ(0, 0, 1);
const double kPi = 3.14159265358979323846;

// Direct3D's spot cone for OpenGL's cut-off c (half the cone) and exponent e.
// OpenGL lights the cone with cos^e of the angle and stops at its edge;
// Direct3D lights the inner cone (Theta) fully and fades over the band out
// to the outer cone (Phi, at most pi) as ((cos a - cos Phi/2) /
// (cos Theta/2 - cos Phi/2))^Falloff. The outer cone is OpenGL's cone, and
// the band carries as much light as OpenGL's falloff does (light integrated
// over the solid angle, which is the integral over cos a): with Falloff 1 the
// inner cone narrows as e grows, until it is empty; from there on the band
// spans the whole cone and Falloff grows (e itself for a cone of 90 degrees).
// Exponent 0 gives OpenGL's hard edge: Theta = Phi.
void spotCone(double cutOff, double exponent, D3DLIGHT9* light)
{
    // The cut-off is clamped to [0, pi/2], so Phi is at most pi.
    const double c = std::min(std::max(cutOff, 0.0), kPi / 2);
    // OpenGL takes exponents up to 128.
    const double e = std::min(std::max(exponent, 0.0), 128.0);
    const double outer = std::cos(c);
    light->Phi = float(2.0 * c);
    light->Theta = light->Phi;
    light->Falloff = 1.0f;
    // An exponent of 0, or a cut-off of 0 (the edge's cosine is 1), keeps the hard edge set just
    // above.
    if (e <= 0.0 || outer >= 1.0)
        return;
    // The integral of cos^e over cosines from the edge to 1. For example, a cut-off of pi/3 gives
    // an edge of 0.5, and with e = 1 this is (1 - 0.25) / 2 = 0.375.
    const double glLight = (1.0 - std::pow(outer, e + 1.0)) / (e + 1.0);
    // Theta 0 with Falloff 1 gives the band (1 - outer) / 2. If OpenGL carries at least that,
    // Falloff 1 is kept and the inner cone grows. In the example above, 0.375 >= 0.25, so Theta =
    // 2 acos(2 * 0.625 - 0.5) = 2 acos(0.75).
    if (glLight >= (1.0 - outer) / 2.0) {
        // 1 - (cos Theta/2 + outer) / 2 is the band's light.
        light->Theta = float(2.0 * std::acos(std::min(1.0, 2.0 * (1.0 - glLight) - outer)));
    } else {
        // (1 - outer) / (Falloff + 1) is the band's light.
        light->Theta = 0.0f;
        // For example, a cut-off of pi/2 (edge 0) with e = 3 gives 0.25 < 0.5, so Falloff = 1 /
        // 0.25 - 1 = 3.
        light->Falloff = float((1.0 - outer) / glLight - 1.0);
    }
}

// Render states take a DWORD, so the fog's float values are passed as their bit pattern, not as a
// converted integer.
DWORD floatBits(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Copies the four components unchanged; the pointer must not be null.
D3DCOLORVALUE valueOf(const zv_Color* c)
{
    return D3DCOLORVALUE{c->getR(), c->getG(), c->getB(), c->getA()};
}

// The 3D view window as the layer's native window: FLTK's GL window swaps its
// buffers itself when its draw returns, so presenting adds nothing. Frames go
// straight into the window, so its client size is the size the engine lays
// the view out for: a resize reaches the engine (and re-creates the device)
// before the native window takes the new size.
class ViewWindow : public zv_D3DWindow
{
public:
    ViewWindow(zv_Window* w, const zv_D3DGraphicsEngine* e) : window(w), engine(e) {}
    void makeCurrent() override
    {
        // make_current runs only once the window is shown.
        if (window->shown())
            window->make_current();
    }
    void getClientSize(int* w, int* h) override
    {
        *w = engine->getWidth();
        *h = engine->getHeight();
    }
    void present() override {}

private:
    zv_Window* window;
    const zv_D3DGraphicsEngine* engine;
};

// The factory that zv_UseD3DRenderEngine installs; the caller owns each engine it returns.
zv_RenderEngine* makeEngine()
{
    return new zv_D3DGraphicsEngine();
}

// The caption titles the alert, which shows the text as it stands.
void alertMessage(const char* text, const char* caption, UINT)
{
    // The style argument is ignored, and null text or caption show as empty.
    fl_message_title(caption ? caption : "");
    fl_alert("%s", text ? text : "");
}
} // namespace

// D3DCOLOR_COLORVALUE expects components in 0..1 and packs them into ARGB bytes.
D3DCOLOR zv_ToD3DColor(const zv_Color& c)
{
    return D3DCOLOR_COLORVALUE(c.getR(), c.getG(), c.getB(), c.getA());
}

// Must run before the toolkit asks the factory for engines, so that every engine made afterwards
// is this one.
void zv_UseD3DRenderEngine()
{
    zv_SetRenderEngineFactory(&makeEngine);
    zv_InstallD3DOverlayHooks();
    zv_SetPutStringLimit(1023);
    zv_D3DSetMessageHandler(&alertMessage);
}

// The engine owns the four drawers and deletes them in the destructor. They get a device only
// through holdDevice.
zv_D3DGraphicsEngine::zv_D3DGraphicsEngine()
    : pointDraw(new zv_D3DPointDraw), lineDraw(new zv_D3DLineDraw), faceDraw(new zv_D3DFaceDraw),
      textureDraw(new zv_D3DTextureDraw)
{
}

// Only an engine that ran init lowers the counter, so an engine that was never initialised leaves
// the count alone.
zv_D3DGraphicsEngine::~zv_D3DGraphicsEngine()
{
    if (counted)
        engineCounter--;
    delete pointDraw;
    delete lineDraw;
    delete faceDraw;
    delete textureDraw;
    // The matrix stacks and this engine's swap chain and device reference go before any shared
    // object.
    releaseStacks();
    if (swapChain)
        swapChain->Release();
    swapChain = nullptr;
    if (device)
        device->Release();
    device = nullptr;
    // After the decrement, 1 means no counted engine is left.
    if (engineCounter == 1) {
        // The last engine takes the shared objects with it.
        zv_D3DTextureDraw::releaseAllTextures();
        if (sharedDevice)
            sharedDevice->Release();
        sharedDevice = nullptr;
        if (direct3D)
            direct3D->Release();
        direct3D = nullptr;
        pickContext = nullptr;
        rebuildCounter = 0;
    }
    // The adapter exists only if the zv_Window overload of initDevice ran.
    delete windowAdapter;
}

// Each stack is nulled after release, so initDevice can call this again before recreating the
// stacks.
void zv_D3DGraphicsEngine::releaseStacks()
{
    for (ID3DXMatrixStack** s : {&worldStack, &viewStack, &projectionStack})
        if (*s) {
            (*s)->Release();
            *s = nullptr;
        }
}

IDirect3DDevice9* zv_D3DGraphicsEngine::getDevice()
{
    // The shared device, not this engine's reference; it is null while a rebuild has dropped it.
    return sharedDevice;
}

int zv_D3DGraphicsEngine::getEngineCounter()
{
    return engineCounter;
}

int zv_D3DGraphicsEngine::getRebuildCounter()
{
    return rebuildCounter;
}

void zv_D3DGraphicsEngine::init(int w, int h)
{
    // The counter is read before it is raised, so the first engine is number 1. The counted flag
    // keeps a second init from counting the same engine twice.
    engineNumber = engineCounter;
    if (!counted)
        engineCounter++;
    counted = true;
    // -1 makes the first prepareScene run setupView.
    lastSceneID = -1;
    lastChangeCount = -1;
    width = w;
    height = h;
    sizeChanged = false;
    textureEnabled = false;
    setArrayMode(true);
    textureDraw->setTextureCacheMode(true);
}

void zv_D3DGraphicsEngine::setScene(zv_DisplayList* s)
{
    scene = s;
}

void zv_D3DGraphicsEngine::setArrayMode(bool on)
{
    arrayMode = on;
    pointDraw->setArrayMode(on);
    lineDraw->setArrayMode(on);
    faceDraw->setArrayMode(on);
    textureDraw->setArrayMode(on);
}

void zv_D3DGraphicsEngine::setTextureCacheMode(bool on)
{
    textureDraw->setTextureCacheMode(on);
}

bool zv_D3DGraphicsEngine::getTextureCacheMode() const
{
    return textureDraw->getTextureCacheMode();
}

void zv_D3DGraphicsEngine::releaseAllTextures()
{
    zv_D3DTextureDraw::releaseAllTextures();
}

int zv_D3DGraphicsEngine::getTextureMemory() const
{
    return zv_D3DTextureDraw::getTextureMemory();
}

// ---- device ----

void zv_D3DGraphicsEngine::initDevice(zv_Window* w, bool showMessages)
{
    // The adapter is made once and reused on later calls.
    if (!windowAdapter)
        windowAdapter = new ViewWindow(w, this);
    initDevice(windowAdapter, showMessages);
}

HRESULT zv_D3DGraphicsEngine::initDevice(HWND w, bool showMessages)
{
    // Nothing is done when this engine already has a swap chain and the shared device exists.
    if (swapChain && sharedDevice)
        return D3D_OK;
    window = w;
    if (!direct3D) {
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!direct3D) {
            if (showMessages)
                MessageBoxA(window, "Direct3D の作成に失敗しました。", "ZV_D3D", MB_ICONERROR);
            return E_FAIL;
        }
    }
    D3DDISPLAYMODE mode{};
    if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        return E_FAIL;
    presentParams = D3DPRESENT_PARAMETERS{};
    // In windowed mode, a width and height of 0 leave the size to the window's client area, which
    // the adapter reports as the engine's size.
    presentParams.BackBufferWidth = 0;
    presentParams.BackBufferHeight = 0;
    presentParams.BackBufferFormat = mode.Format;
    presentParams.BackBufferCount = 1;
    presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParams.SwapEffect = D3DSWAPEFFECT_FLIP;
    presentParams.hDeviceWindow = window;
    presentParams.Windowed = 1;
    presentParams.EnableAutoDepthStencil = 1;
    presentParams.AutoDepthStencilFormat = D3DFMT_D16;
    presentParams.Flags = 0;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    // The first engine creates the device from hardware, then software vertex processing, then the
    // reference device. Later engines only add a swap chain to it.
    if (!sharedDevice) {
        static const struct
        {
            D3DDEVTYPE type;
            DWORD flags;
        } chain[3] = {{D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING},
                      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
                      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING}};
        // A reference device on the first pass is given back and the chain
        // run once more; the second pass keeps what it gets.
        for (int pass = 0; pass < 2 && !sharedDevice; pass++) {
            int got = -1;
            for (int i = 0; i < 3 && got < 0; i++) {
                // Each attempt gets a copy, because CreateDevice may rewrite the parameters; only
                // a successful attempt's values are kept.
                D3DPRESENT_PARAMETERS p = presentParams;
                if (SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, chain[i].type, window,
                                                     chain[i].flags, &p, &sharedDevice))) {
                    got = i;
                    presentParams = p;
                }
            }
            if (got < 0) {
                if (showMessages)
                    MessageBoxA(window, "Direct3D の初期化に失敗しました。", "ZV_D3D", MB_ICONERROR);
                return E_FAIL;
            }
            if (got == 2 && pass == 0) {
                sharedDevice->Release();
                sharedDevice = nullptr;
            }
        }
        // Adds this engine's own reference on top of the shared one.
        holdDevice(sharedDevice);
        if (swapChain)
            swapChain->Release();
        swapChain = nullptr;
        // The implicit chain's parameters are read back, so presentParams holds the sizes the
        // device actually chose.
        sharedDevice->GetSwapChain(0, &swapChain);
        swapChain->GetPresentParameters(&presentParams);
    } else {
        holdDevice(sharedDevice);
        if (swapChain)
            swapChain->Release();
        swapChain = nullptr;
        // Made on the device just held, which is the shared one.
        if (FAILED(device->CreateAdditionalSwapChain(&presentParams, &swapChain)))
            return E_FAIL;
        // The depth buffer was sized for the first chain, so a larger additional chain needs a
        // larger one.
        fitDepthBuffer();
    }
    // The stacks are recreated on every set-up, after a rebuild too.
    releaseStacks();
    D3DXCreateMatrixStack(0, &worldStack);
    D3DXCreateMatrixStack(0, &viewStack);
    D3DXCreateMatrixStack(0, &projectionStack);
    initPickContext();
    return D3D_OK;
}

void zv_D3DGraphicsEngine::holdDevice(IDirect3DDevice9* d)
{
    // The reference is added before the old one is released, so holding the same device again
    // never drops its count to zero. Null clears the device in this engine and in all four
    // drawers.
    if (d)
        d->AddRef();
    if (device)
        device->Release();
    device = d;
    faceDraw->setDevice(d);
    lineDraw->setDevice(d);
    pointDraw->setDevice(d);
    textureDraw->setDevice(d);
}

void zv_D3DGraphicsEngine::fitDepthBuffer()
{
    IDirect3DSurface9* current = nullptr;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(device->GetDepthStencilSurface(&current)) && current) {
        current->GetDesc(&desc);
        // A depth surface at least as large as this chain's back buffer is kept.
        if (desc.Width >= presentParams.BackBufferWidth && desc.Height >= presentParams.BackBufferHeight) {
            current->Release();
            return;
        }
    }
    IDirect3DSurface9* bigger = nullptr;
    if (SUCCEEDED(device->CreateDepthStencilSurface(presentParams.BackBufferWidth,
                                                    presentParams.BackBufferHeight, D3DFMT_D16,
                                                    D3DMULTISAMPLE_NONE, 0, 1, &bigger, nullptr))) {
        // The device takes its own reference, so the local one is released. If creation fails, the
        // old surface stays in use.
        device->SetDepthStencilSurface(bigger);
        bigger->Release();
    }
    if (current)
        current->Release();
}

bool zv_D3DGraphicsEngine::initPickContext()
{
    // The window's own OpenGL context serves the selection pass.
    if (!pickContext)
        pickContext = window;
    return pickContext != nullptr;
}

void zv_D3DGraphicsEngine::rebuild()
{
    // Forces setupView on the next drawScene.
    sizeChanged = true;
    // Textures belong to the device being dropped.
    zv_D3DTextureDraw::releaseAllTextures();
    if (swapChain)
        swapChain->Release();
    swapChain = nullptr;
    holdDevice(nullptr);
    // Only the first engine to rebuild drops the shared device. The others find it already
    // recreated, and initDevice then adds a swap chain to it.
    if (rebuildCounter == 0) {
        if (sharedDevice)
            sharedDevice->Release();
        sharedDevice = nullptr;
        rebuildCounter = engineCounter - 1;
    }
    // Bounded: without a device the frames are skipped and the next one tries again.
    for (int attempt = 0; attempt < rebuildAttempts; attempt++) {
        if (initDevice(window, false) == D3D_OK) {
            setDefaultRenderState();
            break;
        }
        zv_SleepMs(1);
    }
    // Counts this engine's rebuild as done.
    if (rebuildCounter > 0)
        rebuildCounter--;
}

void zv_D3DGraphicsEngine::resize(int w, int h)
{
    // An unchanged size does nothing. Before a device window exists, only the sizes are stored.
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    if (!window)
        return;
    rebuild();
}

void zv_D3DGraphicsEngine::present()
{
    // Without a swap chain nothing is shown.
    if (!swapChain) {
        // A set-up that failed earlier is tried once a frame.
        if (window && initDevice(window, false) == D3D_OK) {
            setDefaultRenderState();
            sizeChanged = true;
        }
        return;
    }
    // Any failed Present leads to a full rebuild.
    if (SUCCEEDED(swapChain->Present(nullptr, nullptr, window, nullptr, 0)))
        return;
    rebuild();
}

// ---- render state, view, lights, fog ----

void zv_D3DGraphicsEngine::setDefaultRenderState()
{
    if (!device)
        return;
    // Lighting with specular on, depth test LESS with writes, and normals normalised. Colours come
    // from the material, not the vertices. Culling is clockwise and shading flat. Blending stays
    // off until prepareScene turns it on. The alpha test with GREATER and a reference of 1 drops
    // pixels whose alpha is 0 or 1 out of 255.
    static const struct
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[22] = {{D3DRS_LIGHTING, 1},
                    {D3DRS_SPECULARENABLE, 1},
                    {D3DRS_AMBIENT, 0xFF323232u},
                    {D3DRS_ZENABLE, D3DZB_TRUE},
                    {D3DRS_ZFUNC, D3DCMP_LESS},
                    {D3DRS_ZWRITEENABLE, 1},
                    {D3DRS_ALPHATESTENABLE, 1},
                    {D3DRS_NORMALIZENORMALS, 1},
                    {D3DRS_POINTSCALEENABLE, 0},
                    {D3DRS_ANTIALIASEDLINEENABLE, 0},
                    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
                    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
                    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
                    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
                    {D3DRS_CULLMODE, D3DCULL_CW},
                    {D3DRS_SHADEMODE, D3DSHADE_FLAT},
                    {D3DRS_FILLMODE, D3DFILL_SOLID},
                    {D3DRS_ALPHABLENDENABLE, 0},
                    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
                    {D3DRS_ALPHAREF, 1}};
    for (const auto& s : states)
        device->SetRenderState(s.state, s.value);
}

double zv_D3DGraphicsEngine::aspect() const
{
    // A height of 0 counts as 1; for example, 640 by 0 gives 640.
    return double(width) / double(height > 0 ? height : 1);
}

void zv_D3DGraphicsEngine::setDefaultProjection()
{
    D3DXMATRIX m;
    // Right-handed, like OpenGL, with near 1 and far 6000.
    D3DXMatrixPerspectiveFovRH(&m, 0.6981317f, float(aspect()), 1.0f, 6000.0f);
    projectionStack->LoadMatrix(&m);
    device->SetTransform(D3DTS_PROJECTION, projectionStack->GetTop());
}

void zv_D3DGraphicsEngine::setProjection(const zv_Projection* projection)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // Mode 1 is perspective, 2 frustum and 3 ortho; the cast relies on the mode matching the
    // object's class. A null projection or another mode leaves the identity.
    switch (projection ? projection->getMode() : 0) {
    case 1: {
        const auto* p = static_cast<const zv_Perspective*>(projection);
        D3DXMatrixPerspectiveFovRH(&m, float(p->getFovy()), float(aspect()), float(p->getNear()),
                                   float(p->getFar()));
        break;
    }
    case 2: {
        const auto* p = static_cast<const zv_Frustum*>(projection);
        D3DXMatrixPerspectiveOffCenterRH(&m, float(p->getLeft()), float(p->getRight()), float(p->getBottom()),
                                         float(p->getTop()), float(p->getNear()), float(p->getFar()));
        break;
    }
    case 3: {
        const auto* p = static_cast<const zv_Ortho*>(projection);
        D3DXMatrixOrthoOffCenterRH(&m, float(p->getLeft()), float(p->getRight()), float(p->getBottom()),
                                   float(p->getTop()), float(p->getNear()), float(p->getFar()));
        break;
    }
    default:
        break;
    }
    projectionStack->LoadMatrix(&m);
    device->SetTransform(D3DTS_PROJECTION, projectionStack->GetTop());
}

void zv_D3DGraphicsEngine::setupView()
{
    if (!device || !swapChain)
        return;
    D3DVIEWPORT9 v{0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
    IDirect3DSurface9* back = nullptr;
    // The render target first: setting it resets the viewport.
    if (SUCCEEDED(swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        device->SetRenderTarget(0, back);
        back->Release();
    }
    // The viewport covers the engine's full size, with depth from 0 to 1.
    device->SetViewport(&v);
    if (scene)
        setProjection(scene->getProjection());
    else
        setDefaultProjection();
    // OpenGL's default eye: at the origin, looking down -Z with Y up. Cameras are applied on top
    // of this base.
    D3DXMATRIX look;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, -1), up(0, 1, 0);
    D3DXMatrixLookAtRH(&look, &eye, &at, &up);
    viewStack->LoadMatrix(&look);
    device->SetTransform(D3DTS_VIEW, viewStack->GetTop());
    worldStack->LoadIdentity();
    device->SetTransform(D3DTS_WORLD, worldStack->GetTop());
}

void zv_D3DGraphicsEngine::prepareScene(bool rerunView)
{
    // The clear colour stays black unless the scene is a zv_Scene.
    D3DCOLOR clear = 0xFF000000u;
    if (scene) {
        // The view is reset only when the scene or its projection change count differs from the
        // last frame, and only if rerunView is set.
        if (scene->getID() != lastSceneID || scene->getProjectionChangeCount() != lastChangeCount) {
            lastSceneID = scene->getID();
            lastChangeCount = scene->getProjectionChangeCount();
            if (rerunView)
                setupView();
        }
        if (scene->getObjectType() == zv_OT_Scene) {
            auto* sc = static_cast<zv_Scene*>(scene);
            sc->getFog()->checkChanged();
            // The scene's blend mode also switches antialiased lines.
            const DWORD blend = sc->getBlendMode() ? 1 : 0;
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
            device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, blend);
            setFog(sc);
            clear = zv_ToD3DColor(sc->getBackgroundColor());
        }
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
}

void zv_D3DGraphicsEngine::setFog(zv_Scene* sc)
{
    if (!sc || !device)
        return;
    const zv_Fog* fog = sc->getFog();
    const int mode = fog->getMode();
    // Mode 3 turns fog off. Mode 0 is linear with start and end; modes 1 and 2 are EXP and EXP2
    // with a density. Any other mode turns fog on with its colour but keeps the previous table
    // mode.
    if (mode == 3) {
        device->SetRenderState(D3DRS_FOGENABLE, 0);
        return;
    }
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGCOLOR, zv_ToD3DColor(fog->getColor()));
    if (mode == 0) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGSTART, floatBits(float(fog->getStart())));
        device->SetRenderState(D3DRS_FOGEND, floatBits(float(fog->getEnd())));
    } else if (mode == 1 || mode == 2) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, mode == 1 ? D3DFOG_EXP : D3DFOG_EXP2);
        device->SetRenderState(D3DRS_FOGDENSITY, floatBits(float(fog->getDensity())));
    }
}

bool zv_D3DGraphicsEngine::setupLights()
{
    // All eight slots are switched off each frame, so lights removed from the scene do not linger.
    for (DWORD i = 0; i < 8; i++)
        device->LightEnable(i, 0);
    // No lights returns false, and the drawers then take their unlit path.
    if (!scene || scene->getLightList()->empty())
        return false;
    DWORD slot = 0;
    for (zv_Model* model : *scene->getLightList()) {
        // Only the first eight lights are used.
        if (slot >= 8)
            break;
        D3DLIGHT9 light{};
        const zv_Material* m = model->getInheritedMaterial();
        light.Diffuse = valueOf(m->getDiffuse());
        light.Specular = valueOf(m->getSpecular());
        light.Ambient = valueOf(m->getAmbient());
        const zv_Shape* shape = model->getShape();
        const int type = (shape && shape->getObjectType() == zv_OT_Light)
                             ? static_cast<const zv_Light*>(shape)->getLightType()
                             : -1;
        const zv_HVector p = model->getWorldPosition();
        const zv_HVector d = model->getWorldVec();
        if (type == zv_PARALLEL_LIGHT) {
            light.Type = D3DLIGHT_DIRECTIONAL;
            light.Direction = D3DVECTOR{float(d.x), float(d.y), float(d.z)};
        } else if (type == zv_POINT_LIGHT || type == zv_SPOT_LIGHT) {
            const auto* l = static_cast<const zv_Light*>(shape);
            light.Type = type == zv_POINT_LIGHT ? D3DLIGHT_POINT : D3DLIGHT_SPOT;
            light.Position = D3DVECTOR{float(p.x), float(p.y), float(p.z)};
            // The constant term is fixed at 1; the light's two attenuations give the linear and
            // quadratic terms.
            light.Attenuation0 = 1.0f;
            light.Attenuation1 = float(l->getAttenuation(0));
            light.Attenuation2 = float(l->getAttenuation(1));
            light.Range = 6000.0f;
            if (type == zv_SPOT_LIGHT && l->getSpotCutOff() >= kPi) {
                // A cut-off of 180 degrees lights every direction in OpenGL.
                light.Type = D3DLIGHT_POINT;
            } else if (type == zv_SPOT_LIGHT) {
                light.Direction = D3DVECTOR{float(d.x), float(d.y), float(d.z)};
                spotCone(l->getSpotCutOff(), l->getSpotExponent(), &light);
            }
        }
        device->SetLight(slot, &light);
        device->LightEnable(slot, 1);
        slot++;
    }
    return true;
}

void zv_D3DGraphicsEngine::applyModelMatrix(const zv_Model* model, bool glPath)
{
    // Selection uses the OpenGL matrix stack instead.
    if (glPath) {
        zv_GLApplyModelMatrix(model);
        return;
    }
    if (!model)
        return;
    // The chain is composed in double precision and only the product goes to
    // float: a body brought back from a far parent cancels before the cast.
    const zv_Matrix world = model->getWorldMatrix();
    D3DXMATRIX m;
    // Row-vector form: the transpose of the column-vector matrix.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            m.m[r][c] = float(world.m[c * 4 + r]);
    // Multiplied on the local side of the top, which drawModel has just pushed.
    worldStack->MultMatrixLocal(&m);
}

void zv_D3DGraphicsEngine::applyCamera(const zv_Model* camera, bool glPath)
{
    if (glPath) {
        zv_GLApplyCamera(camera);
        return;
    }
    // Walks from the camera up through its parents. Each level applies, on the local side, its
    // angle's b about Z, its negated p about X, its h about Y, and then its negated position.
    for (const zv_Model* m = camera; m; m = m->getParent()) {
        const zv_Angle a = m->getAngle();
        const zv_Vector p = m->getPosition();
        viewStack->RotateAxisLocal(&axisZ, float(a.b));
        viewStack->RotateAxisLocal(&axisX, float(-a.p));
        viewStack->RotateAxisLocal(&axisY, float(a.h));
        viewStack->TranslateLocal(float(-p.x), float(-p.y), float(-p.z));
    }
}

void zv_D3DGraphicsEngine::applySceneCamera(bool glPath)
{
    if (!scene)
        return;
    applyCamera(scene->getCamera(), glPath);
    // Only the Direct3D path sends the view to the device. Callers push and pop the view stack
    // around this call.
    if (!glPath)
        device->SetTransform(D3DTS_VIEW, viewStack->GetTop());
}

zv_Matrix zv_D3DGraphicsEngine::getViewMatrix()
{
    zv_Matrix result;
    // Without a device or stack, a default-constructed matrix is returned.
    if (!device || !viewStack)
        return result;
    // The stack is popped again, but the device keeps the camera's view transform.
    viewStack->Push();
    applySceneCamera(false);
    device->SetTransform(D3DTS_VIEW, viewStack->GetTop());
    D3DVIEWPORT9 v{};
    device->GetViewport(&v);
    // The viewport and viewMatrix are kept in the engine for the ray and window conversions.
    viewport[0] = int(v.X);
    viewport[1] = int(v.Y);
    viewport[2] = int(v.Width);
    viewport[3] = int(v.Height);
    D3DMATRIX proj, view;
    device->GetTransform(D3DTS_PROJECTION, &proj);
    device->GetTransform(D3DTS_VIEW, &view);
    viewStack->Pop();
    // Row-vector matrices, transposed into column-vector form.
    zv_Matrix p;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            viewMatrix.m[r * 4 + c] = view.m[c][r];
            p.m[r * 4 + c] = proj.m[c][r];
        }
    // Projection times view, in column-vector form.
    return p * viewMatrix;
}

bool zv_D3DGraphicsEngine::screenToRay(double x, double y, zv_Vector* nearOut, zv_Vector* farOut)
{
    const zv_Matrix m = getViewMatrix();
    // Uses the viewport that getViewMatrix has just filled, and the height to flip the window's y.
    return zv_WindowToRay(m, viewport, height, x, y, nearOut, farOut);
}

bool zv_D3DGraphicsEngine::screenToPlane(double x, double y, const zv_Plane& plane, zv_Vector* out)
{
    if (!scene || !out || !device)
        return false;
    // With more than one engine, the shared device may hold another engine's viewport and
    // projection.
    if (engineCounter > 2)
        setupView();
    zv_Vector nearPoint, farPoint;
    if (!screenToRay(x, y, &nearPoint, &farPoint))
        return false;
    return plane.getCrossPoint(nearPoint, farPoint, *out);
}

bool zv_D3DGraphicsEngine::screenToWorldAtDistance(double x, double y, double distance, zv_Vector* out)
{
    if (!scene || !out || !device)
        return false;
    if (engineCounter > 2)
        setupView();
    zv_Vector nearPoint, farPoint;
    if (!screenToRay(x, y, &nearPoint, &farPoint))
        return false;
    *out = zv_PointAlongRay(scene->getCamera(), nearPoint, farPoint, distance);
    return true;
}

bool zv_D3DGraphicsEngine::worldToScreen(const zv_Vector& point, zv_Vector* out)
{
    if (!out || !device)
        return false;
    if (engineCounter > 2)
        setupView();
    const zv_Matrix m = getViewMatrix();
    return zv_WorldToWindow(m, viewport, height, point, out);
}

// ---- drawing ----

void zv_D3DGraphicsEngine::drawScene(bool pickMode)
{
    if (!device || !swapChain)
        return;
    // The same check as in screenToPlane: another engine may have changed the shared device's
    // view.
    if (sizeChanged || engineCounter > 2) {
        setupView();
        sizeChanged = false;
    }
    prepareScene(true);
    // The camera goes on a pushed copy, so it does not build up from frame to frame.
    viewStack->Push();
    if (scene)
        applyCamera(scene->getCamera(), false);
    device->SetTransform(D3DTS_VIEW, viewStack->GetTop());
    device->BeginScene();
    drawModelList(pickMode);
    device->EndScene();
    viewStack->Pop();
}

void zv_D3DGraphicsEngine::drawStereo(bool)
{
    // The stereo flag is ignored and one ordinary frame is drawn.
    drawScene(false);
}

void zv_D3DGraphicsEngine::drawModelList(bool pickMode)
{
    if (!scene)
        return;
    // Lights are set before any model, and their result chooses lit or unlit drawing.
    const bool lit = setupLights();
    if (pickMode)
        pickTable.clear();
    textureDraw->resetBindCache();
    for (zv_Model* model : *scene->getModelList())
        drawModel(model, lit, pickMode);
    // Overlays are drawn after the models with the depth test off, in OpenGL when picking, and the
    // test is restored afterwards.
    if (!scene->getOverlayList()->empty()) {
        if (pickMode)
            glDisable(GL_DEPTH_TEST);
        else
            device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        for (zv_Model* model : *scene->getOverlayList())
            drawModel(model, lit, pickMode);
        if (pickMode)
            glEnable(GL_DEPTH_TEST);
        else
            device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    }
}

void zv_D3DGraphicsEngine::drawModel(zv_Model* model, bool lit, bool pickMode)
{
    if (pickMode) {
        // Models with picking off are skipped before they take a name. A model without a shape
        // still takes one.
        if (!model->getPickMode())
            return;
        glLoadName(static_cast<GLuint>(pickTable.size()));
        pickTable.push_back(model);
    }
    zv_Shape* shape = model->getShape();
    if (!shape)
        return;
    if (pickMode) {
        glPushMatrix();
        applyModelMatrix(model, true);
    } else {
        worldStack->Push();
        applyModelMatrix(model, false);
        device->SetTransform(D3DTS_WORLD, worldStack->GetTop());
    }
    model->preDraw();
    if (zv_IsTextureType(shape->getObjectType())) {
        textureDraw->DrawTextureObj(model, lit, pickMode);
        // Remembered so that drawShape unbinds the texture before the next untextured shape.
        textureEnabled = true;
    } else
        drawShape(model, lit, pickMode);
    model->postDraw();
    if (pickMode)
        glPopMatrix();
    else
        worldStack->Pop();
}

void zv_D3DGraphicsEngine::drawShape(zv_Model* model, bool lit, bool pickMode)
{
    const int drawMode = model->getDrawMode();
    // A draw mode of 0 draws nothing.
    if (drawMode == 0)
        return;
    if (textureEnabled) {
        device->SetTexture(0, nullptr);
        textureEnabled = false;
    }
    // Faces, then points, then lines.
    if (drawMode & zv_DrawFaces)
        faceDraw->DrawFaceObj(model, lit, drawMode, pickMode);
    if (drawMode & zv_DrawPoints)
        pointDraw->DrawPointObj(model, pickMode);
    if (drawMode & zv_DrawLines)
        lineDraw->DrawLineObj(model, pickMode);
    // The point and line drawers turn lighting off, so the frame's setting is restored here.
    device->SetRenderState(D3DRS_LIGHTING, lit ? 1 : 0);
}

void zv_D3DGraphicsEngine::beginSelect(int size, int x, int y)
{
    if (!pickContext)
        return;
    if (window)
        window->makeCurrent();
    // The selection pass's own state, given back afterwards.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT, GL_FILL);
    glViewport(0, 0, width, height);
    glDepthRange(0, 1);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glSelectBuffer(selectBufferSize, selectBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // OpenGL counts y from the bottom; for example, with a height of 480, y = 100 becomes 380.
    gluPickMatrix(x, height - y, size, size, vp);
    if (scene)
        zv_GLApplyProjection(scene->getProjection(), aspect());
    else
        zv_GLApplyDefaultProjection(aspect());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The same base eye as setupView's look-at, so the pick matches the drawn view.
    gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
}

void zv_D3DGraphicsEngine::pick(zv_PickData* pickData, int size, int x, int y)
{
    if (!pickData)
        return;
    if (!pickContext || !device) {
        pickData->clear();
        return;
    }
    beginSelect(size, x, y);
    applySceneCamera(true);
    drawModelList(true);
    // Leaving select mode returns the hit count, which is read before the attributes are restored.
    const GLint hits = glRenderMode(GL_RENDER);
    glPopAttrib();
    zv_ReadPickRecords(selectBuffer, selectBufferSize, hits, pickTable, pickData);
    // The Direct3D viewport and transforms are set up again after the selection pass.
    setupView();
}

bool zv_D3DGraphicsEngine::snapImage(zv_Image* image, int)
{
    if (!image || !swapChain)
        return false;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return false;
    ID3DXBuffer* buffer = nullptr;
    // This engine's back buffer is encoded as an in-memory BMP and then parsed by the image. The
    // second argument is ignored, and any failed step returns false.
    const HRESULT hr = D3DXSaveSurfaceToFileInMemory(&buffer, D3DXIFF_BMP, back, nullptr, nullptr);
    back->Release();
    if (FAILED(hr) || !buffer)
        return false;
    const bool ok = image->readBMPData(static_cast<const unsigned char*>(buffer->GetBufferPointer()),
                                       buffer->GetBufferSize());
    buffer->Release();
    return ok;
}
