// A small Direct3D 9 / D3DX 9 layer of our own, drawn through OpenGL fixed
// function in whatever context is current (GLX or OSMesa).
// Provides, with Direct3D's meaning: the Direct3D object, one device per
// window set with implicit and additional swap chains, back-buffer and
// depth-stencil surfaces, render states, row-vector transforms returned
// unchanged by GetTransform, viewports with clip depth 0..1, 8 lights given in
// world space, materials, managed A8R8G8B8 textures with level 0 sampled,
// texture stage 0 and sampler 0 state, DrawPrimitiveUP of the XYZ, NORMAL,
// PSIZE, DIFFUSE (BGRA D3DCOLOR) and TEX1 vertex formats, Clear, Present,
// matrix stacks and the matrix helpers, and saving a surface as a 24-bit BMP
// file in memory. Pixel fog follows the eye-relative depth under a
// perspective projection and the depth 0..1 under an affine one (a fourth
// projection column of 0, 0, 0, 1), as Direct3D chooses.
// Lacks: stages above 0, vertex and index buffers, shaders, stencil, fullscreen
// modes, point sprites and wide lines (lines are one pixel), Range of lights,
// and the exact spot falloff curve: the outer cone is kept, and the band
// between the cones becomes the OpenGL spot exponent whose falloff over the
// outer cone gives as much light (zv_D3DSpotExponent). Device loss never
// happens by itself: the test switches of zv_d3d9_testing.h make it happen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef int32_t HRESULT;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int BOOL;
typedef uint32_t D3DCOLOR;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
inline bool FAILED(HRESULT hr)
{
    return hr < 0;
}
inline bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// The native window a device or swap chain draws into: it makes its OpenGL
// context current, tells its client size and shows a finished frame.
class zv_D3DWindow
{
public:
    virtual ~zv_D3DWindow() = default;
    virtual void makeCurrent() = 0;
    virtual void getClientSize(int* width, int* height) = 0;
    virtual void present() = 0;
};
typedef zv_D3DWindow* HWND;

// Message boxes go to a handler (standard error by default).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
using zv_D3DMessageHandler = void (*)(const char* text, const char* caption, UINT type);
void zv_D3DSetMessageHandler(zv_D3DMessageHandler handler);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

inline D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return ((a & 0xffu) << 24) | ((r & 0xffu) << 16) | ((g & 0xffu) << 8) | (b & 0xffu);
}
// Each component times 255, truncated, low 8 bits kept.
inline D3DCOLOR D3DCOLOR_COLORVALUE(float r, float g, float b, float a)
{
    return D3DCOLOR_ARGB(static_cast<unsigned>(static_cast<int64_t>(a * 255.0f)),
                         static_cast<unsigned>(static_cast<int64_t>(r * 255.0f)),
                         static_cast<unsigned>(static_cast<int64_t>(g * 255.0f)),
                         static_cast<unsigned>(static_cast<int64_t>(b * 255.0f)));
}

enum D3DFORMAT
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_D16 = 80
};
enum D3DDEVTYPE
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2
};
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
enum D3DMULTISAMPLE_TYPE
{
    D3DMULTISAMPLE_NONE = 0
};
enum D3DSWAPEFFECT
{
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3
};
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
enum D3DPOOL
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1
};
enum D3DBACKBUFFER_TYPE
{
    D3DBACKBUFFER_TYPE_MONO = 0
};
enum D3DRESOURCETYPE
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3
};
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;

struct D3DDISPLAYMODE
{
    UINT Width, Height, RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DLOCKED_RECT
{
    int Pitch;
    void* pBits;
};

struct RECT
{
    long left, top, right, bottom;
};

struct D3DVIEWPORT9
{
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DVECTOR
{
    float x, y, z;
};

struct D3DCOLORVALUE
{
    float r, g, b, a;
};

// Row-major, points as row vectors: p' = p M.
struct D3DMATRIX
{
    float m[4][4];
};

struct D3DXVECTOR3 : D3DVECTOR
{
    D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
    D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
};

struct D3DXMATRIX : D3DMATRIX
{
    D3DXMATRIX() : D3DMATRIX{} {}
    D3DXMATRIX(const D3DMATRIX& m_) : D3DMATRIX(m_) {}
    float& operator()(int r, int c) { return m[r][c]; }
    float operator()(int r, int c) const { return m[r][c]; }
    operator float*() { return &m[0][0]; }
    operator const float*() const { return &m[0][0]; }
};

enum D3DLIGHTTYPE
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3
};

struct D3DLIGHT9
{
    int Type; // a D3DLIGHTTYPE, 0 for none
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DMATERIAL9
{
    D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
    float Power;
};

enum D3DTRANSFORMSTATETYPE
{
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256
};

enum D3DRENDERSTATETYPE
{
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_ANTIALIASEDLINEENABLE = 176
};
constexpr int zv_D3DRenderStateCount = 256;

enum D3DZBUFFERTYPE
{
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1
};
enum D3DFILLMODE
{
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3
};
enum D3DSHADEMODE
{
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2
};
enum D3DCULL
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3
};
enum D3DCMPFUNC
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8
};
enum D3DBLEND
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10
};
enum D3DMATERIALCOLORSOURCE
{
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2
};
enum D3DFOGMODE
{
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3
};

enum D3DTEXTURESTAGESTATETYPE
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6
};
enum D3DTEXTUREOP
{
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_BLENDTEXTUREALPHA = 13
};
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;

enum D3DSAMPLERSTATETYPE
{
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7
};
enum D3DTEXTUREADDRESS
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4
};
enum D3DTEXTUREFILTERTYPE
{
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2
};

constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;

enum D3DPRIMITIVETYPE
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6
};

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Reference counting as COM does it: an object is deleted at its last Release.
class zv_D3DUnknown
{
public:
    virtual ~zv_D3DUnknown() = default;
    UINT AddRef() { return ++refs; }
    UINT Release()
    {
        const UINT left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    UINT refs = 1;
};

class IDirect3DDevice9;
class IDirect3DSwapChain9;

class IDirect3DSurface9 : public zv_D3DUnknown
{
public:
    HRESULT GetDesc(D3DSURFACE_DESC* desc);

    // Layer side: a back buffer reads its window's pixels, a depth surface
    // only describes itself.
    D3DSURFACE_DESC desc{};
    IDirect3DSwapChain9* chain = nullptr; // not counted: a back buffer lives in its chain
};

class IDirect3DTexture9 : public zv_D3DUnknown
{
public:
    ~IDirect3DTexture9() override;
    UINT GetLevelCount() const { return static_cast<UINT>(levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    // Layer side: the levels' bytes (B, G, R, A per pixel) and the OpenGL
    // texture made from level 0, uploaded again after every unlock of it.
    struct Level
    {
        UINT width, height;
        std::vector<unsigned char> bytes;
    };
    std::vector<Level> levels;
    unsigned int glName = 0;
    bool dirty = true;
};

class IDirect3DSwapChain9 : public zv_D3DUnknown
{
public:
    ~IDirect3DSwapChain9() override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride, const void* dirtyRegion,
                    DWORD flags);
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface);
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params);

    // Layer side.
    IDirect3DDevice9* device = nullptr; // counted reference
    D3DPRESENT_PARAMETERS params{};
    IDirect3DSurface9* backBuffer = nullptr;
};

class IDirect3DDevice9 : public zv_D3DUnknown
{
public:
    ~IDirect3DDevice9() override;
    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** chain);
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain9** chain);
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, void* shared);
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light);
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable);
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material);
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
    HRESULT GetTexture(DWORD stage, IDirect3DTexture9** texture);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value);
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf);

    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);

    // Layer side.
    HWND focusWindow = nullptr;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    DWORD behaviour = 0;
    bool lost = false;
    bool inScene = false;
    IDirect3DSwapChain9* implicitChain = nullptr; // owned
    IDirect3DSurface9* depthStencil = nullptr;    // counted
    IDirect3DSurface9* renderTarget = nullptr;    // counted
    DWORD renderStates[zv_D3DRenderStateCount] = {};
    D3DMATRIX world{}, view{}, projection{};
    D3DVIEWPORT9 viewport{};
    D3DLIGHT9 lights[8] = {};
    bool lightOn[8] = {};
    float spotExponents[8] = {}; // OpenGL's stand-in for each spot light's falloff band
    D3DMATERIAL9 material{};
    IDirect3DTexture9* texture0 = nullptr; // counted
    DWORD stageStates[8] = {};
    DWORD samplerStates[8] = {};
    DWORD fvf = 0;
    std::vector<float> scratch;
    std::vector<float> fogDepths; // per vertex, for depth fog
};

class IDirect3D9 : public zv_D3DUnknown
{
public:
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);
};

IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// ---- D3DX ----

class ID3DXBuffer : public zv_D3DUnknown
{
public:
    void* GetBufferPointer() { return bytes.data(); }
    DWORD GetBufferSize() const { return static_cast<DWORD>(bytes.size()); }
    std::vector<unsigned char> bytes;
};

class ID3DXMatrixStack : public zv_D3DUnknown
{
public:
    HRESULT Push();
    HRESULT Pop();
    HRESULT LoadIdentity();
    HRESULT LoadMatrix(const D3DXMATRIX* matrix);
    HRESULT MultMatrixLocal(const D3DXMATRIX* matrix);
    HRESULT TranslateLocal(float x, float y, float z);
    HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, float angle);
    HRESULT ScaleLocal(float x, float y, float z);
    D3DXMATRIX* GetTop() { return &stack.back(); }

    std::vector<D3DXMATRIX> stack = std::vector<D3DXMATRIX>(1);
};
HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);

enum D3DXIMAGE_FILEFORMAT
{
    D3DXIFF_BMP = 0
};
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
// Whole surface, no palette: a 24-bit bottom-up BMP file.
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const void* palette, const RECT* rect);

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);

// ---- OpenGL mappings (for tests; 0 where a value has no mapping) ----

// The OpenGL enum of a compare function, blend factor or primitive type.
unsigned int zv_D3DCompareToGL(DWORD func);
unsigned int zv_D3DBlendToGL(DWORD blend);
unsigned int zv_D3DPrimitiveToGL(D3DPRIMITIVETYPE type);
// The OpenGL spot exponent (0 to 128) for a spot light of inner cone theta,
// outer cone phi (whole angles in radians) and falloff: over the outer cone
// cos^e carries as much light as Direct3D's band does. 0 when the band is
// empty (theta >= phi): full light within the cone, none outside.
float zv_D3DSpotExponent(float theta, float phi, float falloff);
// Vertices drawn for primitiveCount primitives.
UINT zv_D3DVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);
// Sampler: address mode to wrap mode; filters to the minifying filter.
unsigned int zv_D3DAddressToGL(DWORD address);
unsigned int zv_D3DFilterToGL(DWORD filter, DWORD mipFilter);
// Stage 0 in OpenGL's combiner terms: the combine function and, for the
// arguments used, the sources (GL_PRIMARY_COLOR, GL_TEXTURE, GL_PREVIOUS)
// and operands. An op of D3DTOP_DISABLE gives function 0.
struct zv_GLCombine
{
    unsigned int function;
    unsigned int source[3];
    unsigned int operand[3];
};
zv_GLCombine zv_D3DStageToGL(DWORD op, DWORD arg1, DWORD arg2, bool alpha);
