/*
 * Wraps an FLTK OpenGL window around a pluggable render engine and routes drawing, picking,
 * coordinate conversion, textures and snapshots to it, making the context current first where
 * needed. Drawing runs draw → renderFrame, which sets the render state once per new context (or
 * once per device for engines that have their own). It then draws and records a picture key, so
 * pictureChanged can tell whether the next frame would differ. drawWindow paces redraws under the
 * frame-mode bits. Input queries read FLTK's latest event state, clipped to the stored window
 * rectangle. The file also holds the process-wide text output, whose browser window and file are
 * freed when the last window goes.
 */
#include "zv_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "zv_error_window.h"
#include "zv_frame_controller.h"
#include "zv_picture_key.h"
#include "zv_platform_screen.h"
#include "zv_platform_time.h"
#include "zv_render_engine.h"

namespace {

// Count of constructed, not yet destroyed windows; the last destructor frees the shared text
// output.
int liveWindows = 0;
int putStrMode = 3;
Fl_Window* putStrWindow = nullptr;
Fl_Multi_Browser* putStrBrowser = nullptr;
FILE* putStrFile = nullptr;
// Most characters zv_PutStringF writes in one call; vsnprintf cuts longer text.
int putStringLimit = 65535;

// FLTK key of each special-key code.
const int specialKeys[32] = {
    FL_Shift_R, FL_Shift_L,   FL_Control_R, FL_Control_L, FL_Alt_R,     FL_Alt_L,  FL_Enter,  FL_BackSpace,
    FL_Delete,  FL_Caps_Lock, FL_Tab,       FL_Page_Up,   FL_Page_Down, FL_Home,   FL_End,    FL_Insert,
    FL_Left,    FL_Right,     FL_Up,        FL_Down,      FL_F + 1,     FL_F + 2,  FL_F + 3,  FL_F + 4,
    FL_F + 5,   FL_F + 6,     FL_F + 7,     FL_F + 8,     FL_F + 9,     FL_F + 10, FL_F + 11, FL_F + 12,
};

} // namespace

// The engine is null when no factory is set, and every engine call below checks for that; the mode
// asks for RGB, double buffering and a depth buffer.
zv_Window::zv_Window(int x, int y, int w, int h, const std::string& label)
    : Fl_Gl_Window(x, y, w, h), zv_BaseObject(zv_OT_Window), engine(zv_NewRenderEngine()), width(w),
      height(h), posX(x), posY(y)
{
    copy_label(label.c_str());
    mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    zv_UseErrorWindow();
    if (engine)
        engine->init(w, h);
    ++liveWindows;
}

zv_Window::~zv_Window()
{
    snapPicture.init();
    if (engine) {
        // Textures belong to the window's context, so the context is made current, when the window
        // is shown, before the textures are deleted.
        if (shown())
            make_current();
        engine->releaseAllTextures();
        delete engine;
    }
    // The browser pointer is only cleared because the browser is a child of the deleted window,
    // which deletes it.
    if (--liveWindows == 0) {
        delete putStrWindow;
        putStrWindow = nullptr;
        putStrBrowser = nullptr;
        if (putStrFile)
            fclose(putStrFile);
        putStrFile = nullptr;
    }
}

void zv_Window::followDrawableSize()
{
    // Mesa's software drivers size a window's buffers again only after a swap: the first
    // frame drawn after a resize would go into buffers of the old size and be cut off or
    // leave part of the view undrawn. An empty frame swapped first takes the new size.
    if (drawn && (w() != frameWidth || h() != frameHeight) && shown()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swap_buffers();
    }
    // Stored on every call, so the next size change is measured against the size of the last
    // frame.
    frameWidth = w();
    frameHeight = h();
}

void zv_Window::renderFrame()
{
    followDrawableSize();
    // For engines with their own device, setupDone alone decides the one-time setup; setup is
    // marked done before the shown check, so a draw while hidden draws nothing and does not retry
    // the setup.
    if (engine && engine->hasOwnDevice()) {
        // The renderer sets its device up on the first draw, then presents
        // every frame.
        if (!setupDone) {
            setupDone = true;
            if (!shown())
                return;
            engine->initDevice(this, true);
            preInit();
            engine->setDefaultRenderState();
            postInit();
        }
        preDraw();
        engine->drawScene(false);
        postDraw();
        engine->present();
        frameDrawn();
        return;
    }
    // valid() is false for a new or recreated OpenGL context; the default state is set once for
    // each, between preInit and postInit.
    if (!valid()) {
        preInit();
        if (engine)
            engine->setDefaultRenderState();
        postInit();
    }
    preDraw();
    // Without an engine the hooks still run, but nothing is drawn between them.
    if (engine) {
        if (stereo)
            engine->drawStereo(stereoOverlay);
        else
            engine->drawScene(false);
    }
    postDraw();
    frameDrawn();
}

// Mixes the scene's key with the window size and both stereo flags, so a resize or a stereo change
// counts as a new picture; each value is xored in, multiplied by an odd constant and offset, and
// the sizes go through uint32_t so that negatives do not sign-extend.
uint64_t zv_Window::pictureKey() const
{
    uint64_t key = zv_PictureKey(scene);
    for (uint64_t v :
         {uint64_t(uint32_t(w())), uint64_t(uint32_t(h())), uint64_t(stereo), uint64_t(stereoOverlay)})
        key = (key ^ v) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    return key;
}

void zv_Window::frameDrawn()
{
    // Taken after drawing: drawing uploads changed images, which clears their update flags.
    drawnKey = pictureKey();
    drawn = true;
    ++drawCount;
}

// True before the first frame, and afterwards whenever the key differs from the one taken after
// the last frame.
bool zv_Window::pictureChanged() const
{
    return !drawn || pictureKey() != drawnKey;
}

void zv_Window::draw()
{
    renderFrame();
}

int zv_Window::handle(int event)
{
    // FLTK keeps event_dy after a notch: count the events themselves.
    if (event == FL_MOUSEWHEEL) {
        // Summed until getMouseWheelStatus reads and clears it; returning 1 marks the event as
        // used, so FLTK does not handle it further.
        wheelAmount += Fl::event_dy();
        return 1;
    }
    return Fl_Gl_Window::handle(event);
}

void zv_Window::show()
{
    // An already shown window with its own device has that device set up again before FLTK raises
    // the window.
    if (engine && engine->hasOwnDevice() && shown())
        engine->initDevice(this, true);
    Fl_Gl_Window::show();
}

bool zv_Window::initDevice()
{
    if (!shown())
        return false;
    if (engine)
        engine->initDevice(this, true);
    return true;
}

// Marks setup as done and returns the old flag, so the first caller gets false and every later
// caller gets true.
bool zv_Window::testInitFlag()
{
    const bool was = setupDone;
    setupDone = true;
    return was;
}

// A hidden window has no context to make current.
bool zv_Window::makeCurrent()
{
    if (!shown())
        return false;
    make_current();
    return true;
}

void zv_Window::setScene(zv_DisplayList* list)
{
    // Also kept here for the picture key; the window never deletes the list.
    scene = list;
    if (engine)
        engine->setScene(list);
}

void zv_Window::resizeWindow(int x, int y, int w, int h)
{
    // Goes through the override, so the engine learns the size as well.
    resize(x, y, w, h);
}

void zv_Window::resize(int x, int y, int w, int h)
{
    // Every resize, by the program or by FLTK's layout, reaches the renderer before the
    // next frame, so the view is laid out for the window's size.
    posX = x;
    posY = y;
    width = w;
    height = h;
    if (engine)
        engine->resize(w, h);
    Fl_Gl_Window::resize(x, y, w, h);
}

bool zv_Window::drawWindow(bool drawFlag)
{
    // False only without a parent; a false drawFlag succeeds without drawing.
    if (!parent())
        return false;
    if (!drawFlag)
        return true;
    if (frameMode) {
        // Elapsed times since the last frame, so the clock's wrap does no harm.
        lastTime = zv_GetTime();
        // Bit 2 drops frames while elapsed > interval·skipCount: with interval 33, an elapsed time
        // of 50 drops the frame (skipCount 2), 70 drops it (3), and 90 ≤ 99 draws and resets
        // skipCount to 1.
        if (frameMode & 2) {
            if (int64_t(uint32_t(lastTime - startTime)) > int64_t(interval) * skipCount) {
                ++skipCount;
                return true;
            }
            skipCount = 1;
        }
        // Bit 1 waits, while still handling events, until the elapsed time reaches interval − 25
        // ms: with interval 100 and elapsed 40, it waits 35 ms and checks again.
        if (frameMode & 1) {
            int64_t left;
            while ((left = int64_t(interval) - int64_t(uint32_t(lastTime - startTime)) - 25) > 0) {
                Fl::wait(double(left) / 1000.0);
                lastTime = zv_GetTime();
            }
        }
    }
    // redraw only schedules the draw for FLTK's next event turn.
    redraw();
    // Moves only when a frame is requested, so dropped frames keep counting from the last
    // requested one.
    if (frameMode)
        startTime = lastTime;
    return true;
}

void zv_Window::setFrameMode(int bits)
{
    frameMode = bits;
    // Starts the clock so the first elapsed time counts from the mode change.
    if (bits)
        startTime = zv_GetTime();
}

void zv_Window::setFrameInterval(int ms)
{
    // Negative intervals are ignored.
    if (ms >= 0)
        interval = ms;
}

bool zv_Window::isMouseInside() const
{
    // Screen coordinates minus the top window's position, compared with the stored rectangle,
    // whose right and bottom edges lie outside: with posX 10 and width 100, x = 10..109 is inside.
    int px = 0, py = 0;
    Fl::get_mouse(px, py);
    const Fl_Window* top = top_window();
    if (top) {
        px -= top->x();
        py -= top->y();
    }
    return posX <= px && px < posX + width && posY <= py && py < posY + height;
}

bool zv_Window::getMouseStatus(int button, bool insideOnly) const
{
    if (insideOnly && !isMouseInside())
        return false;
    // Button 0 is left, 1 middle and 2 right; the state is FLTK's latest event state, not a fresh
    // read of the device.
    switch (button) {
    case 0:
        return Fl::event_state(FL_BUTTON1) != 0;
    case 1:
        return Fl::event_state(FL_BUTTON2) != 0;
    case 2:
        return Fl::event_state(FL_BUTTON3) != 0;
    default:
        return false;
    }
}

int zv_Window::getMouseWheelStatus()
{
    int amount = wheelAmount;
    wheelAmount = 0;
    return amount;
}

void zv_Window::getMousePosition(int* x, int* y, bool insideOnly) const
{
    // Stays (−1, −1) when insideOnly is set and the mouse is outside; either pointer may be null.
    int px = -1, py = -1;
    if (!insideOnly || isMouseInside()) {
        px = Fl::event_x() - posX;
        py = Fl::event_y() - posY;
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
}

bool zv_Window::getKeyStatus(char key, bool insideOnly) const
{
    if (insideOnly && !isMouseInside())
        return false;
    // The cast keeps characters above 127 from becoming negative key codes.
    return Fl::get_key(static_cast<unsigned char>(key)) != 0;
}

bool zv_Window::getSpecialKeyStatus(int code, bool insideOnly) const
{
    // Codes 0..31 index specialKeys; any other code gives false.
    if (code < 0 || code > 31)
        return false;
    if (insideOnly && !isMouseInside())
        return false;
    return Fl::get_key(specialKeys[code]) != 0;
}

char zv_Window::getLastKey()
{
    // Updated only while the top window has focus, keeping only the low byte of FLTK's key;
    // otherwise the stored key is returned again.
    if (Fl::focus() && Fl::focus() == top_window())
        lastKey = static_cast<char>(Fl::event_key() & 0xff);
    return lastKey;
}

void zv_Window::pick(zv_PickData* data, int size, int x, int y)
{
    // Null pick data is left to the engine, which then does nothing.
    if (!engine)
        return;
    makeCurrent();
    engine->pick(data, size, x, y);
}

void zv_Window::pick(zv_PickData* data, int size)
{
    int x = -1, y = -1;
    waitMouseClick(&x, &y);
    pick(data, size, x, y);
}

void zv_Window::pick(bool waitClick, zv_PickData* data, int size, int x, int y)
{
    if (waitClick)
        waitMouseClick(&x, &y);
    pick(data, size, x, y);
}

void zv_Window::waitMouseClick(int* x, int* y)
{
    int px = -1, py = -1;
    // Ends on a left click inside, on a middle or right click inside, or when Fl::check reports no
    // shown window. The position is read each turn only once a frame has been drawn, so the result
    // is where the mouse was on the last turn before the press, or −1.
    while (!getMouseStatus(0, true)) {
        if (getMouseStatus(1, true) || getMouseStatus(2, true))
            break;
        if (!Fl::check())
            break;
        if (drawn)
            getMousePosition(&px, &py, true);
        zv_SleepMs(1);
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
}

bool zv_Window::screenToPlane(double x, double y, const zv_Plane& plane, zv_Vector* out)
{
    // Each conversion fails without an engine; otherwise it returns the engine's result, with the
    // context made current when the window is shown.
    if (!engine)
        return false;
    makeCurrent();
    return engine->screenToPlane(x, y, plane, out);
}

bool zv_Window::screenToWorldAtDistance(double x, double y, double distance, zv_Vector* out)
{
    if (!engine)
        return false;
    makeCurrent();
    return engine->screenToWorldAtDistance(x, y, distance, out);
}

bool zv_Window::worldToScreen(const zv_Vector& point, zv_Vector* out)
{
    if (!engine)
        return false;
    makeCurrent();
    return engine->worldToScreen(point, out);
}

void zv_Window::setArrayMode(bool on)
{
    if (engine)
        engine->setArrayMode(on);
}

bool zv_Window::getArrayMode() const
{
    // Without an engine the getters report false and the setters are dropped.
    return engine && engine->getArrayMode();
}

void zv_Window::setTextureCacheMode(bool on)
{
    if (engine)
        engine->setTextureCacheMode(on);
}

bool zv_Window::getTextureCacheMode() const
{
    return engine && engine->getTextureCacheMode();
}

void zv_Window::releaseAllTextures()
{
    if (!engine)
        return;
    makeCurrent();
    engine->releaseAllTextures();
}

int zv_Window::getTextureMemory() const
{
    // Zero without an engine.
    return engine ? engine->getTextureMemory() : 0;
}

void zv_Window::setStereoOverlayMode(bool on)
{
    // Always off when the engine cannot draw stereo; without an engine the request is kept.
    stereoOverlay = on && (!engine || engine->canStereo());
}

void zv_Window::setStereoMode(bool on)
{
    // An engine without stereo turns it off and leaves the context alone.
    if (engine && !engine->canStereo()) {
        stereo = false;
        return;
    }
    bool wasShown = shown();
    // The context is about to be replaced: its textures go with it.
    releaseAllTextures();
    if (on) {
        Fl_Window* top = top_window();
        if (!top)
            return;
        // Without a stereo visual FLTK would hide the window trying to make one.
        if (Fl_Gl_Window::can_do(mode() | FL_STEREO)) {
            top->show();
            mode(mode() | FL_STEREO);
            // Lets FLTK remake the window before the query.
            Fl::check();
            GLboolean granted = GL_FALSE;
            if (makeCurrent())
                glGetBooleanv(GL_STEREO, &granted);
            if (granted) {
                stereo = true;
                return;
            }
        }
    }
    mode(mode() & ~FL_STEREO);
    // Shows the window again if the mode change hid it.
    if (wasShown && !shown())
        show();
    Fl::check();
    stereo = false;
}

bool zv_Window::snapImage(zv_Image* image, int mode)
{
    if (!image)
        return false;
    // redraw schedules a frame; for screen snaps, flush draws it now and glFinish waits for it
    // before the screen is read.
    redraw();
    if (mode == zv_SnapScreen) {
        // A fresh frame on the screen first.
        if (shown()) {
            flush();
            glFinish();
        }
        return snapImageGDI(image);
    }
    // The front buffer promises nothing after a swap (Mesa's llvmpipe reads
    // it black), and the back buffer holds nothing reliable then either: both
    // modes draw the frame and read it before the swap, which is the picture
    // the swap shows.
    return snapDrawnFrame(image);
}

bool zv_Window::snapDrawnFrame(zv_Image* image)
{
    if (!image || !engine || !makeCurrent())
        return false;
    renderFrame();
    // The state was just set if needed, so valid(1) spares FLTK's next draw from setting it again;
    // glFinish waits for the drawing before the back buffer is read, before any swap.
    valid(1);
    glFinish();
    return engine->snapImage(image, zv_SnapBack);
}

bool zv_Window::snapImage(const std::string& fileName, int type, int mode)
{
    // The picture stays in snapPicture between calls; any type other than PNG or JPEG writes BMP.
    if (!snapImage(&snapPicture, mode))
        return false;
    switch (type) {
    case zv_SnapPNG:
        return snapPicture.writePNG(fileName, false);
    case zv_SnapJPEG:
        return snapPicture.writeJPG(fileName, 80);
    default:
        return snapPicture.writeBMP(fileName, false);
    }
}

bool zv_Window::snapImageGDI(zv_Image* image)
{
    if (!image)
        return false;
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    bool whole = false;
    const bool copied = zv_CopyWindowPixels(this, &w, &h, &rgba, &whole);
    // The screen has no pixels for the part of a view that lies off it: the
    // frame is drawn and read instead (the part on the screen where it cannot).
    if (!whole && snapDrawnFrame(image))
        return true;
    if (!copied)
        return false;
    image->create(w, h, true);
    const unsigned char* p = rgba.data();
    // Four bytes per pixel, with x changing fastest: pixel (1, 0) starts at byte 4 and (0, 1) at
    // byte 4·w.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4)
            image->setRGBA(x, y, p[0], p[1], p[2], p[3]);
    return true;
}

void zv_SetPutStrMode(int mode)
{
    putStrMode = mode;
}

int zv_GetPutStrMode()
{
    return putStrMode;
}

bool zv_SetPutStrFile(const std::string& fileName)
{
    if (putStrFile)
        fclose(putStrFile);
    // Opens for appending; the old file is closed even when the new one fails to open, which
    // leaves mode 4 writing nowhere.
    putStrFile = fopen(fileName.c_str(), "a");
    return putStrFile != nullptr;
}

void zv_ClearPutStrBrowser()
{
    if (putStrBrowser)
        putStrBrowser->clear();
}

void zv_PutString(const std::string& text)
{
    // Mode 1 writes to stdout and 2 to stderr, flushing each line; 3 writes to the browser window;
    // 4 writes to the file if one is open; any other mode discards the text.
    switch (putStrMode) {
    case 1:
    case 2: {
        FILE* stream = putStrMode == 1 ? stdout : stderr;
        fputs(text.c_str(), stream);
        fputc('\n', stream);
        fflush(stream);
        break;
    }
    case 3:
        zv_PutStrToBrowser(text);
        break;
    case 4:
        if (putStrFile)
            fprintf(putStrFile, "%s\n", text.c_str());
        break;
    default:
        break;
    }
}

void zv_PutStringF(const char* format, ...)
{
    // Room for putStringLimit characters plus the terminator.
    std::vector<char> buffer(size_t(putStringLimit) + 1);
    va_list args;
    va_start(args, format);
    vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    zv_PutString(buffer.data());
}

void zv_SetPutStringLimit(int characters)
{
    // Values outside 1..65535 are ignored.
    if (characters >= 1 && characters <= 65535)
        putStringLimit = characters;
}

void zv_PutStrToBrowser(const std::string& text)
{
    if (!putStrWindow) {
        // The window is built outside any group under construction, so it does not become that
        // group's child, and the current group is restored afterwards.
        Fl_Group* current = Fl_Group::current();
        Fl_Group::current(nullptr);
        putStrWindow = new Fl_Window(320, 520, "ZV PutStr Window");
        putStrBrowser = new Fl_Multi_Browser(10, 10, 300, 500);
        putStrWindow->end();
        putStrWindow->size_range(320, 520);
        putStrWindow->resizable(putStrBrowser);
        putStrWindow->show();
        Fl_Group::current(current);
    }
    const std::string tail = "\t\t\t ";
    size_t start = 0;
    // Each text line becomes one browser line with the tab tail; a trailing newline adds no empty
    // line, so "a\nb\n" gives two lines, and the view then scrolls to the last line.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        putStrBrowser->add((text.substr(start, nl - start) + tail).c_str());
    if (start < text.size())
        putStrBrowser->add((text.substr(start) + tail).c_str());
    putStrBrowser->bottomline(putStrBrowser->size());
}
