#pragma once

#include <vector>

#include "zv_display_list.h"
#include "zv_face_draw.h"
#include "zv_line_point_draw.h"
#include "zv_matrix.h"
#include "zv_pick_culler.h"
#include "zv_render_engine.h"
#include "zv_texture_draw.h"

class zv_Scene;

// Turns a display list into OpenGL calls: render state, viewport and
// projection, camera, fog, up to 8 lights, the model pass (faces, then
// points, then lines, with the model's hooks around them) and the overlay
// pass with the depth test off; mono and stereo frames, the selection pass
// that fills a zv_PickData, read-back snapshots and conversions between
// window and world coordinates. Owns its four drawers; refers to the scene.
// Every call needs the window's OpenGL context current.
//
// A process-wide engine counter rises with every init and every
// releaseAllTextures; while it is above 2 the view is set up again on every
// frame and before every coordinate conversion.
class zv_GraphicsEngine : public zv_RenderEngine
{
public:
    // The size of the selection buffer in words.
    static constexpr int selectBufferSize = 2560;

    zv_GraphicsEngine();
    ~zv_GraphicsEngine() override;
    zv_GraphicsEngine(const zv_GraphicsEngine&) = delete;
    zv_GraphicsEngine& operator=(const zv_GraphicsEngine&) = delete;

    // --- called by the window ---
    void init(int width, int height) override;
    void setScene(zv_DisplayList* scene) override;
    void resize(int width, int height) override;
    void setDefaultRenderState() override;
    void drawScene(bool pickMode) override;
    void drawStereo(bool overlayMode) override;
    void pick(zv_PickData* pickData, int size, int x, int y) override;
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

    // --- the steps of a frame ---
    void setupView();
    // Applies a projection of kind 1..3 onto the current matrix.
    void setProjection(const zv_Projection* projection);
    // 40 degrees, the window's aspect, near 1, far 6000.
    void setDefaultProjection();
    // The inverse placement of the camera and its parents.
    void applyCamera(const zv_Model* camera);
    void applySceneCamera();
    // The placement of the model's parents and the model, with its scale.
    void applyModelMatrix(const zv_Model* model);
    void prepareScene(bool doSetupView);
    void setFog(zv_Scene* scene);
    // True when the scene has at least one light.
    bool setupLights();
    void drawModelList(bool pickMode);
    void drawModel(zv_Model* model, bool lightsOn, bool pickMode);
    void drawShape(zv_Model* model, bool lightsOn, bool pickMode);
    void beginSelect(int size, int x, int y);
    // Projection times model-view with the scene's camera, row-major.
    void getViewMatrix(zv_Matrix* out);
    // The near and far points of the ray through window position (x, y).
    bool screenToRay(double x, double y, zv_Vector* nearOut, zv_Vector* farOut);
    void setupStereoView(int eye);
    void applyStereoCamera(int eye);
    void drawModelListStereo(bool pickMode, bool overlayMode);

    zv_DisplayList* getScene() const { return scene; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    zv_PointDraw* getPointDraw() const { return pointDraw; }
    zv_LineDraw* getLineDraw() const { return lineDraw; }
    zv_FaceDraw* getFaceDraw() const { return faceDraw; }
    zv_TextureDraw* getTextureDraw() const { return textureDraw; }
    // The process-wide engine counter.
    static int getEngineCounter();

private:
    double aspect() const;
    void lookAtDefault();
    void setCullers(const zv_PickCuller* culler);
    // The model pass, then the overlays (with the mono view and camera first
    // when monoOverlays).
    void drawLists(bool pickMode, bool monoOverlays);

    zv_PointDraw* pointDraw;
    zv_LineDraw* lineDraw;
    zv_FaceDraw* faceDraw;
    zv_TextureDraw* textureDraw;
    zv_DisplayList* scene = nullptr;
    int lastChangeCount = -1;
    int lastSceneID = -1;
    int width = 0;
    int height = 0;
    unsigned int selectBuffer[selectBufferSize];
    bool arrayMode = true;
    bool sizeChanged = false;
    bool textureOn = false;
    std::vector<zv_Model*> pickTable;
    int viewport[4] = {0, 0, 0, 0};
    std::vector<unsigned char> snapBuffer;
    zv_PickCuller pickCuller;
};

// Makes zv_NewRenderEngine build OpenGL engines. Programs call it before
// making their first window.
void zv_UseGLRenderEngine();
