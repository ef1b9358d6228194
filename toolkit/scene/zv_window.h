#pragma once
// zv_Window: the 3D view, an FLTK OpenGL window that draws a display list
// through the render engine it owns (made by zv_NewRenderEngine). It offers
// level polling of mouse buttons, wheel, pointer position and keys, an optional
// frame-rate control for redraw requests, picking, conversions between window
// and world coordinates, stereo display and snapshots into an image or a file.
// The same file holds the put-string output (zv_PutString and its companions).

#include <FL/Fl_Gl_Window.H>

#include <cstdint>
#include <string>

#include "zv_image.h"
#include "zv_object.h"

class zv_DisplayList;
class zv_PickData;
class zv_Plane;
class zv_RenderEngine;
class zv_Vector;

// Codes of zv_Window::getSpecialKeyStatus. Codes 20 to 31 are F1 to F12.
enum zv_SpecialKey
{
    zv_KeyShiftR = 0,
    zv_KeyShiftL = 1,
    zv_KeyControlR = 2,
    zv_KeyControlL = 3,
    zv_KeyAltR = 4,
    zv_KeyAltL = 5,
    zv_KeyEnter = 6,
    zv_KeyBackSpace = 7,
    zv_KeyDelete = 8,
    zv_KeyCapsLock = 9,
    zv_KeyTab = 10,
    zv_KeyPageUp = 11,
    zv_KeyPageDown = 12,
    zv_KeyHome = 13,
    zv_KeyEnd = 14,
    zv_KeyInsert = 15,
    zv_KeyLeft = 16,
    zv_KeyRight = 17,
    zv_KeyUp = 18,
    zv_KeyDown = 19,
    zv_KeyF1 = 20,
    zv_KeyF12 = 31
};

// Snapshot modes and image file types.
enum zv_SnapMode
{
    zv_SnapFront = 0,
    zv_SnapBack = 1,
    zv_SnapScreen = 2
};
enum zv_SnapFileType
{
    zv_SnapBMP = 0,
    zv_SnapPNG = 1,
    zv_SnapJPEG = 2
};

class zv_Window : public Fl_Gl_Window, public zv_BaseObject
{
public:
    // The window keeps its own copy of the label.
    zv_Window(int x, int y, int w, int h, const std::string& label);
    ~zv_Window() override;
    zv_Window(const zv_Window&) = delete;
    zv_Window& operator=(const zv_Window&) = delete;

    // Called by FLTK with the context current: render state for a new
    // context, then one frame.
    void draw() override;
    // Counts wheel notches; everything else goes to FLTK.
    int handle(int event) override;
    // With a renderer that has its own device, sets the device up again when
    // the native window exists already; then FLTK's show.
    void show() override;
    // The renderer's device set-up (messages on); false while the native
    // window does not exist.
    bool initDevice();
    // The device set-up flag, which this call sets.
    bool testInitFlag();

    // Hooks for subclasses around the render state set-up and each frame.
    virtual void preInit() {}
    virtual void postInit() {}
    virtual void preDraw() {}
    virtual void postDraw() {}

    void setScene(zv_DisplayList* scene);
    // Position relative to the top-level window, and size.
    void resizeWindow(int x, int y, int w, int h);
    // FLTK's resize (as a parent's layout calls it), which the renderer follows.
    void resize(int x, int y, int w, int h) override;
    // True once the window has been drawn.
    bool getDrawStatus() const { return drawn; }
    // Frames drawn so far (by request or by the system, as after an expose).
    int getDrawCount() const { return drawCount; }
    // Whether a frame drawn now would differ from the last one drawn: the scene's picture
    // (zv_PictureKey), the window's size or the stereo settings changed since. True before
    // the first frame.
    bool pictureChanged() const;
    // Asks FLTK for a redraw under the frame-rate control; false only when the
    // window has no parent widget. drawFlag false does nothing and answers true.
    bool drawWindow(bool drawFlag);

    // Frame-rate control bits: 1 wait for the frame time, 2 skip late requests.
    void setFrameMode(int bits);
    int getFrameMode() const { return frameMode; }
    // Frame interval in ms; negative values are ignored.
    void setFrameInterval(int ms);
    int getFrameInterval() const { return interval; }
    // Redraw requests skipped in a row.
    int getSkipFrame() const { return skipCount - 1; }

    // Input, read as levels on demand. With insideOnly the answers are false
    // (or -1, -1) while the pointer is outside the window.
    bool isMouseInside() const;
    // Button 0 left, 1 middle, 2 right.
    bool getMouseStatus(int button, bool insideOnly) const;
    // Wheel notches since the last call (FLTK's sign: positive is down).
    int getMouseWheelStatus();
    // Pointer position of the last event, in window pixels.
    void getMousePosition(int* x, int* y, bool insideOnly) const;
    bool getKeyStatus(char key, bool insideOnly) const;
    // A zv_SpecialKey code; false for codes outside 0 to 31.
    bool getSpecialKeyStatus(int code, bool insideOnly) const;
    // The low byte of FLTK's last key while the top-level window holds the
    // keyboard focus, else the value seen last (0 at first).
    char getLastKey();

    // Picks around window position (x, y) with a square of size pixels.
    void pick(zv_PickData* data, int size, int x, int y);
    // Picks where waitMouseClick says.
    void pick(zv_PickData* data, int size);
    void pick(bool waitClick, zv_PickData* data, int size, int x, int y);
    // Runs FLTK's event processing until a left click inside the window (or
    // a middle or right one, or until no window is left); the position last
    // read inside the window, (-1, -1) when none was read.
    void waitMouseClick(int* x, int* y);

    bool screenToPlane(double x, double y, const zv_Plane& plane, zv_Vector* out);
    bool screenToWorldAtDistance(double x, double y, double distance, zv_Vector* out);
    bool worldToScreen(const zv_Vector& point, zv_Vector* out);

    void setArrayMode(bool on);
    bool getArrayMode() const;
    void setTextureCacheMode(bool on);
    bool getTextureCacheMode() const;
    void releaseAllTextures();
    int getTextureMemory() const;

    // Stereo stays off where no stereo visual or context is granted.
    void setStereoMode(bool on);
    bool getStereoMode() const { return stereo; }
    // In stereo, overlay models use the mono projection and camera.
    void setStereoOverlayMode(bool on);
    bool getStereoOverlayMode() const { return stereoOverlay; }

    // The view into the image (recreated at the view's size): mode 2 a copy
    // of the window's pixels on the screen, any other mode (the front buffer
    // 0 and the back buffer 1 alike) a fresh frame read from the back buffer
    // before it is swapped. False for a null image or a window not shown.
    bool snapImage(zv_Image* image, int mode);
    // The same into a file: type 1 PNG, 2 JPEG at quality 80, other BMP.
    bool snapImage(const std::string& fileName, int type, int mode);
    // Copy of the window's pixels on the screen; of a window partly off the
    // screen a fresh frame read back instead. False when neither can be made.
    bool snapImageGDI(zv_Image* image);

private:
    uint64_t pictureKey() const;
    void frameDrawn();

    bool makeCurrent();
    // With the window's context current, before a frame: the drawable's buffers take the
    // window's size when it changed since the last frame.
    void followDrawableSize();
    void renderFrame();
    // A fresh frame read from the back buffer before it is swapped.
    bool snapDrawnFrame(zv_Image* image);

    zv_RenderEngine* engine;
    zv_Image snapPicture;
    bool drawn = false;
    int drawCount = 0;
    zv_DisplayList* scene = nullptr; // as given to setScene
    uint64_t drawnKey = 0;           // the picture of the last frame drawn
    int width, height;
    int posX, posY;
    int frameWidth = 0, frameHeight = 0; // the window's size at the last frame drawn
    char lastKey = 0;
    int frameMode = 0;
    uint32_t lastTime = 0;
    uint32_t startTime = 0;
    int interval = 16;
    int skipCount = 1;
    bool stereo = false;
    bool stereoOverlay = false;
    bool setupDone = false;
    int wheelAmount = 0;
};

// Put-string output: 1 standard output, 2 standard error, 3 the put-string
// window, 4 the put-string file; any other mode discards. 3 at first.
void zv_SetPutStrMode(int mode);
int zv_GetPutStrMode();
// Closes the previous file and opens this one for appending; true when it opened.
bool zv_SetPutStrFile(const std::string& fileName);
void zv_ClearPutStrBrowser();
// One text line to the current output.
void zv_PutString(const std::string& text);
// printf-style, cut at the put-string limit (65535 characters unless set).
// The format must be the program's own.
void zv_PutStringF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The most characters zv_PutStringF writes (1 to 65535).
void zv_SetPutStringLimit(int characters);
// Adds the text to the put-string window (made and shown at first use), one
// browser line per line of text.
void zv_PutStrToBrowser(const std::string& text);
