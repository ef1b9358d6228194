#pragma once

class zv_DisplayList;
class zv_Image;
class zv_PickData;
class zv_Plane;
class zv_Vector;
class zv_Window;

// What a 3D view window asks of its renderer. The window holds one engine
// made by zv_NewRenderEngine and is its only caller; every operation runs
// with the window's OpenGL context current. The OpenGL engine (render_gl)
// implements it; the window itself links no renderer.
class zv_RenderEngine
{
public:
    virtual ~zv_RenderEngine() = default;

    // Raises the process-wide engine counter; stores the window size; array
    // mode and the texture bind cache on.
    virtual void init(int width, int height) = 0;
    // The display list to draw; null draws an empty black frame.
    virtual void setScene(zv_DisplayList* scene) = 0;
    virtual void resize(int width, int height) = 0;
    // The fixed render state; once for each new OpenGL context.
    virtual void setDefaultRenderState() = 0;
    // One mono frame (the window passes false).
    virtual void drawScene(bool pickMode) = 0;
    // One stereo frame into the left and right back buffers.
    virtual void drawStereo(bool overlayMode) = 0;
    // Selection pass around window position (x, y), a square of size pixels;
    // clears and fills the pick data. Null pick data: nothing happens.
    virtual void pick(zv_PickData* pickData, int size, int x, int y) = 0;
    // Reads the frame into the image (mode 0 front buffer, else back buffer),
    // recreating it at the window size; false only for a null image.
    virtual bool snapImage(zv_Image* image, int mode) = 0;
    // Where the ray through window position (x, y) meets the plane; false
    // without a scene or when the ray is parallel to the plane.
    virtual bool screenToPlane(double x, double y, const zv_Plane& plane, zv_Vector* out) = 0;
    // The point at that distance from the camera along the ray through (x, y);
    // false without a scene.
    virtual bool screenToWorldAtDistance(double x, double y, double distance, zv_Vector* out) = 0;
    // Window position (x, y; y downward) and depth (0 near .. 1 far) of a
    // world point; false when its projected w is below 1e-8 in size.
    virtual bool worldToScreen(const zv_Vector& point, zv_Vector* out) = 0;
    // Drawers use client vertex arrays where they can.
    virtual void setArrayMode(bool on) = 0;
    virtual bool getArrayMode() const = 0;
    // The texture drawer binds a texture only when it differs from the last.
    virtual void setTextureCacheMode(bool on) = 0;
    virtual bool getTextureCacheMode() const = 0;
    // Deletes every texture object made and raises the engine counter.
    virtual void releaseAllTextures() = 0;
    // Bytes of texture storage in use.
    virtual int getTextureMemory() const = 0;

    // Renderers with a device of their own (the Direct3D-style one) set it up
    // on the window's first draw and on later shows, present after every
    // frame and draw no stereo frames.
    virtual bool hasOwnDevice() const { return false; }
    virtual void initDevice(zv_Window* window, bool showMessages)
    {
        (void)window;
        (void)showMessages;
    }
    virtual void present() {}
    virtual bool canStereo() const { return true; }
};

// The process-wide maker of render engines. A program sets it once before
// making windows (the OpenGL one with zv_UseGLRenderEngine of render_gl).
using zv_RenderEngineFactory = zv_RenderEngine* (*)();
void zv_SetRenderEngineFactory(zv_RenderEngine* (*factory)());
// A new engine from the factory, owned by the caller; null without one.
zv_RenderEngine* zv_NewRenderEngine();
