#pragma once

#include <vector>

#include "zv_color.h"
#include "zv_d3d9.h"
#include "zv_matrix.h"
#include "zv_render_engine.h"

class zv_D3DPointDraw;
class zv_D3DLineDraw;
class zv_D3DFaceDraw;
class zv_D3DTextureDraw;
class zv_Model;
class zv_Projection;
class zv_Scene;

// zv_Color to a 0xAARRGGBB word: each component times 255, truncated, low 8
// bits kept (1.5 gives 0x7E).
D3DCOLOR zv_ToD3DColor(const zv_Color& color);

// The Direct3D-style draw engine of a 3D view window: the window's operation
// list of every engine, drawn through the Direct3D 9 layer, plus device set-up
// and presentation. All engines share one Direct3D object and one device; the
// first window's device has the implicit swap chain, every further window an
// additional one. A failed present or a size change re-creates the device
// (never Reset) and the textures, which live in the texture drawer's
// process-wide table. Picking runs OpenGL selection in the window's context.
//
// Process-wide counters: the engine counter (1 + live engines; above 2 the
// view is set up on every frame) and the rebuild counter (engines still to
// rebuild their swap chain after the device was released).
class zv_D3DGraphicsEngine : public zv_RenderEngine
{
public:
    static constexpr int selectBufferSize = 2560;
    // Set-up attempts of one rebuild before the engine waits for the next frame.
    static constexpr int rebuildAttempts = 20;

    zv_D3DGraphicsEngine();
    ~zv_D3DGraphicsEngine() override;
    zv_D3DGraphicsEngine(const zv_D3DGraphicsEngine&) = delete;
    zv_D3DGraphicsEngine& operator=(const zv_D3DGraphicsEngine&) = delete;

    // --- the window's operation list ---
    void init(int width, int height) override;
    void setScene(zv_DisplayList* scene) override;
    void resize(int width, int height) override;
    void setDefaultRenderState() override;
    // One frame without presenting; skipped while there is no device.
    void drawScene(bool pickMode) override;
    // No stereo here: a mono frame.
    void drawStereo(bool overlayMode) override;
    void pick(zv_PickData* pickData, int size, int x, int y) override;
    // Back buffer 0 through a BMP in memory; the mode is ignored.
    bool snapImage(zv_Image* image, int mode) override;
    bool screenToPlane(double x, double y, const zv_Plane& plane, zv_Vector* out) override;
    bool screenToWorldAtDistance(double x, double y, double distance, zv_Vector* out) override;
    bool worldToScreen(const zv_Vector& point, zv_Vector* out) override;
    void setArrayMode(bool on) override;
    bool getArrayMode() const override { return arrayMode; }
    void setTextureCacheMode(bool on) override;
    bool getTextureCacheMode() const override;
    void releaseAllTextures() override;
    int getTextureMemory() const override;
    bool hasOwnDevice() const override { return true; }
    void initDevice(zv_Window* window, bool showMessages) override;
    void present() override;
    bool canStereo() const override { return false; }

    // --- device ---
    // 0, or E_FAIL when the Direct3D object, the display mode, every device
    // type or the additional swap chain fails.
    HRESULT initDevice(HWND window, bool showMessages);
    // Grows the device's depth buffer to this engine's back buffer.
    void fitDepthBuffer();
    bool initPickContext();
    static IDirect3DDevice9* getDevice();
    IDirect3DSwapChain9* getSwapChain() const { return swapChain; }
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParams; }
    int getEngineNumber() const { return engineNumber; }
    // The size given to init or resize.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    static int getEngineCounter();
    static int getRebuildCounter();

    // --- render state, view, lights, fog ---
    void setDefaultProjection();
    void setProjection(const zv_Projection* projection);
    void setupView();
    void prepareScene(bool rerunView);
    void setFog(zv_Scene* scene);
    bool setupLights();
    // glPath: multiply onto the current OpenGL matrix (picking) instead of
    // the world or view stack.
    void applyModelMatrix(const zv_Model* model, bool glPath);
    void applyCamera(const zv_Model* camera, bool glPath);
    void applySceneCamera(bool glPath);
    // Projection x view of the scene's camera as a column-vector matrix;
    // stores the view matrix and the viewport.
    zv_Matrix getViewMatrix();
    bool screenToRay(double x, double y, zv_Vector* nearOut, zv_Vector* farOut);

    // --- drawing ---
    void drawModelList(bool pickMode);
    void drawModel(zv_Model* model, bool lit, bool pickMode);
    void drawShape(zv_Model* model, bool lit, bool pickMode);
    void beginSelect(int size, int x, int y);

    ID3DXMatrixStack* getWorldStack() const { return worldStack; }
    ID3DXMatrixStack* getViewStack() const { return viewStack; }
    ID3DXMatrixStack* getProjectionStack() const { return projectionStack; }
    zv_D3DTextureDraw* getTextureDraw() const { return textureDraw; }
    const zv_Matrix& getStoredViewMatrix() const { return viewMatrix; }

private:
    // Released swap chain (and, for the first engine to get there, device);
    // set-up repeated a bounded number of times.
    void rebuild();
    void releaseStacks();
    // Takes a counted reference to the device (or drops it for null) and
    // passes it to the drawers.
    void holdDevice(IDirect3DDevice9* d);
    double aspect() const;

    IDirect3DDevice9* device = nullptr;
    IDirect3DSwapChain9* swapChain = nullptr;
    D3DPRESENT_PARAMETERS presentParams{};
    HWND window = nullptr;
    ID3DXMatrixStack* worldStack = nullptr;
    ID3DXMatrixStack* viewStack = nullptr;
    ID3DXMatrixStack* projectionStack = nullptr;
    zv_D3DPointDraw* pointDraw;
    zv_D3DLineDraw* lineDraw;
    zv_D3DFaceDraw* faceDraw;
    zv_D3DTextureDraw* textureDraw;
    int engineNumber = 0;
    zv_DisplayList* scene = nullptr;
    int lastSceneID = -1;
    int lastChangeCount = -1;
    int width = 0;
    int height = 0;
    unsigned int selectBuffer[selectBufferSize];
    bool arrayMode = true;
    bool sizeChanged = false;
    bool textureEnabled = false;
    bool counted = false;
    std::vector<zv_Model*> pickTable;
    zv_Matrix viewMatrix;
    int viewport[4] = {0, 0, 0, 0};
    // Adapter of the window given through the zv_RenderEngine call.
    zv_D3DWindow* windowAdapter = nullptr;
};

// Makes zv_NewRenderEngine build Direct3D-style engines, overlay models save
// and restore the device transforms, printf-style put-strings stop at 1023
// characters and device set-up messages show in an alert. Programs call it
// before making their first window.
void zv_UseD3DRenderEngine();
