// The 3D view window over a stand-in engine that paints a fixed picture with
// real OpenGL: drawing on request, frame-rate control, input polling driven by
// real X events and by FLTK's event state, picking hand-over, snapshots in the
// three read-back modes and into files, stereo refusal, put-string output.
#include "zv_display_support.h"
#include "zv_frame_controller.h"
#include "zv_pick_data.h"
#include "zv_platform_swap.h"
#include "zv_platform_time.h"
#include "zv_render_engine.h"
#include "zv_window.h"

#include "zv_test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <FL/x.H>
#include <GL/glx.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A file name in the temporary folder that no other test process uses.
std::string tempPath(const std::string& name)
{
    // The process id in the name keeps test processes running in parallel from writing to each
    // other's files; the name is appended directly to the result of TempDir.
    return testing::TempDir() + "zv" + std::to_string(getpid()) + "_" + name;
}

// Paints the frame: left half red, bottom-right quarter blue, the rest grey;
// reads it back like the OpenGL engine does.
class PaintEngine : public zv_RenderEngine
{
public:
    // init stores the size and counts its calls; the first test expects exactly one call from
    // building a window.
    void init(int w, int h) override
    {
        width = w;
        height = h;
        ++inits;
    }
    void setScene(zv_DisplayList* s) override { scene = s; }
    void resize(int w, int h) override
    {
        width = w;
        height = h;
    }
    // Counted so the tests can check that the render state is set once for each new OpenGL
    // context.
    void setDefaultRenderState() override { ++renderStates; }
    void drawScene(bool) override
    {
        ++frames;
        paint();
    }
    void drawStereo(bool) override
    {
        ++stereoFrames;
        paint();
    }
    // Records every pick request and clears the result, so the window always gets back an empty
    // pick list.
    void pick(zv_PickData* data, int size, int x, int y) override
    {
        picks.push_back({size, x, y});
        if (data)
            data->clear();
    }
    // Reads back like the OpenGL engine: the image is recreated at the engine's size, mode 0 reads
    // the front buffer and any other mode the back. Pack alignment 1 keeps rows at exactly width x
    // 3 bytes (703 pixels gives 2109 bytes, not 2112 padded to 4). OpenGL rows start at the
    // bottom, so row i is stored as image row height - 1 - i.
    bool snapImage(zv_Image* image, int mode) override
    {
        if (!image)
            return false;
        if (image->getWidth() != width || image->getHeight() != height)
            image->create(width, height, true);
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        glReadBuffer(mode == 0 ? GL_FRONT : GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (int i = 0; i < height; ++i)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &rgb[(size_t(i) * width + x) * 3];
                image->setRGB(x, height - 1 - i, p[0], p[1], p[2]);
            }
        return true;
    }
    // These report success only after a scene has been set, so the window's calls can be told
    // apart from calls made with no scene.
    bool screenToPlane(double, double, const zv_Plane&, zv_Vector*) override { return scene != nullptr; }
    bool screenToWorldAtDistance(double, double, double, zv_Vector*) override { return scene != nullptr; }
    bool worldToScreen(const zv_Vector&, zv_Vector*) override { return true; }
    void setArrayMode(bool on) override { arrayMode = on; }
    bool getArrayMode() const override { return arrayMode; }
    void setTextureCacheMode(bool on) override { cacheMode = on; }
    bool getTextureCacheMode() const override { return cacheMode; }
    void releaseAllTextures() override { ++releases; }
    // A fixed value lets the window's getTextureMemory be checked as a plain pass-through.
    int getTextureMemory() const override { return 4096; }

    struct Pick
    {
        int size, x, y;
    };
    int width = 0, height = 0;
    int inits = 0, renderStates = 0, frames = 0, stereoFrames = 0, releases = 0;
    bool arrayMode = true, cacheMode = true;
    zv_DisplayList* scene = nullptr;
    std::vector<Pick> picks;

private:
    // The scissor test is turned off first so that the full grey clear is not clipped by a scissor
    // left from earlier. In OpenGL coordinates y = 0 is the bottom row, so the blue clear of y 0
    // to height / 2 fills the lower right quarter; at 704 x 672 red spans x 0 to 351 and blue x
    // 352 to 703, y 0 to 335.
    void paint()
    {
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width / 2, height);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(width / 2, 0, width - width / 2, height / 2);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

// Set by the factory on each call, so the fixture can reach the engine that the newest window made
// for itself.
PaintEngine* lastEngine = nullptr;

zv_RenderEngine* makePaintEngine()
{
    lastEngine = new PaintEngine;
    return lastEngine;
}

// Each Fl::wait handles pending events and returns after at most 20 ms, so the default five turns
// give the windows up to about 100 ms.
void pump(int turns = 5)
{
    for (int i = 0; i < turns; ++i)
        Fl::wait(0.02);
}

// Runs an xdotool command line; false when it fails.
bool xdotool(const std::string& args)
{
    // system returns 0 only when the command exits successfully; its output is discarded so it
    // does not mix with the test log.
    return system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readFileBytes(const std::string& path)
{
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main window at (10, 20) with the view inside at (256, 24), as the
// application lays them out.
class WindowTest : public testing::Test
{
protected:
    static constexpr int topX = 10, topY = 20, viewX = 256, viewY = 24, viewW = 704, viewH = 672;

    // The factory has to be installed before the zv_Window is built: the window takes its engine
    // while being constructed, which is why lastEngine can be read right afterwards and shows one
    // init.
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        zv_SetRenderEngineFactory(makePaintEngine);
        top = new Fl_Window(topX, topY, 960, 720, "test");
        view = new zv_Window(viewX, viewY, viewW, viewH, "ZV Window");
        top->end();
        engine = lastEngine;
    }

    // Deleting top also deletes the view, its child; Fl::check then handles the events of the
    // closed windows before the global clock and factory are reset for the next test.
    void TearDown() override
    {
        zv_SetClock(nullptr, nullptr);
        delete top;
        Fl::check();
        zv_SetRenderEngineFactory(nullptr);
    }

    // Shows the windows and waits for the first frame.
    void showView()
    {
        top->show();
        view->show();
        // Waits up to 300 turns of 10 ms for the first frame before failing.
        for (int i = 0; i < 300 && !view->getDrawStatus(); ++i)
            Fl::wait(0.01);
        ASSERT_TRUE(view->getDrawStatus());
        pump(2);
    }

    // Puts the pointer at a position of the main window.
    void pointerAt(int x, int y)
    {
        // The pointer is moved to absolute root coordinates, so a position in the main window is
        // turned into a screen position by adding topX and topY; XSync makes the server apply the
        // move before the next query.
        XWarpPointer(fl_display, None, RootWindow(fl_display, fl_screen), 0, 0, 0, 0, topX + x, topY + y);
        XSync(fl_display, False);
    }

    Fl_Window* top = nullptr;
    zv_Window* view = nullptr;
    PaintEngine* engine = nullptr;
};

// Expects the painted picture in an image of the view's size.
void expectPainted(const zv_Image& img, int w, int h)
{
    // Image rows run top down here: red holds the whole left half, (w / 2, 0) to (w - 1, h / 2 -
    // 1) is grey and the lower right quarter is blue. The probes take the corner pixels of each
    // region so that a shift by one row or column fails, and the tolerance of 1 accepts 127 or 128
    // for the grey of 0.5.
    ASSERT_EQ(img.getWidth(), w);
    ASSERT_EQ(img.getHeight(), h);
    struct Probe
    {
        int x, y, r, g, b;
    } probes[] = {
        {0, 0, 255, 0, 0},         {w / 2 - 1, h - 1, 255, 0, 0},
        {w / 2, 0, 128, 128, 128}, {w - 1, h / 2 - 1, 128, 128, 128},
        {w / 2, h / 2, 0, 0, 255}, {w - 1, h - 1, 0, 0, 255},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "pixel (" << p.x << ", " << p.y << ")");
        EXPECT_NEAR(img.getR(p.x, p.y), p.r, 1);
        EXPECT_NEAR(img.getG(p.x, p.y), p.g, 1);
        EXPECT_NEAR(img.getB(p.x, p.y), p.b, 1);
    }
}

} // namespace

TEST_F(WindowTest, ConstructionDrawingAndEngineHandOver)
{
    EXPECT_EQ(view->getObjectType(), zv_OT_Window);
    EXPECT_STREQ(view->label(), "ZV Window");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->inits, 1);
    EXPECT_EQ(engine->width, viewW);
    EXPECT_FALSE(view->getDrawStatus());
    EXPECT_EQ(view->getFrameMode(), 0);
    EXPECT_EQ(view->getSkipFrame(), 0);

    showView();
    EXPECT_EQ(engine->renderStates, 1) << "render state once for the new context";
    int frames = engine->frames;
    EXPECT_GE(frames, 1);

    view->clear_damage();
    EXPECT_TRUE(view->drawWindow(false));
    EXPECT_EQ(view->damage(), 0) << "no redraw for drawFlag false";
    EXPECT_TRUE(view->drawWindow(true));
    EXPECT_NE(view->damage(), 0);
    pump();
    EXPECT_GT(engine->frames, frames);
    EXPECT_EQ(engine->renderStates, 1);

    view->resizeWindow(256, 24, 600, 500);
    EXPECT_EQ(engine->width, 600);
    EXPECT_EQ(view->w(), 600);
    EXPECT_EQ(view->h(), 500);

    view->setArrayMode(false);
    EXPECT_FALSE(view->getArrayMode());
    view->setTextureCacheMode(false);
    EXPECT_FALSE(view->getTextureCacheMode());
    EXPECT_EQ(view->getTextureMemory(), 4096);
    view->releaseAllTextures();
    EXPECT_EQ(engine->releases, 1);
}

// A resize of the main window by the X server, passed on to the view by FLTK's layout,
// reaches the engine, and the first frame drawn after it fills the view on the screen,
// even after OpenGL work between frames (as a pick does) at the old size.
TEST_F(WindowTest, AResizeFillsTheViewFromTheFirstFrameAfterIt)
{
    // With the view as the resizable child, FLTK's layout gives all of the main window's change in
    // size to the view.
    top->resizable(view);
    showView();
    struct Size
    {
        int w, h;
    };
    for (const Size& size : {Size{1100, 800}, Size{1200, 900}, Size{960, 720}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        pump(3); // the frames of the last resize drawn
        // OpenGL work in the view's context at the old size, finished before the resize, as a pick
        // does between frames.
        view->make_current();
        glClear(GL_DEPTH_BUFFER_BIT);
        glFinish();
        const int frames = engine->frames;
        ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(fl_xid(top)) + " " +
                            std::to_string(size.w) + " " + std::to_string(size.h)));
        XSync(fl_display, False);
        for (int i = 0; i < 300 && engine->frames == frames; ++i)
            Fl::wait(0.01);
        ASSERT_GT(engine->frames, frames);
        // The view grows by what the main window grew: 1100 x 800 gives 704 + 140 by 672 + 80,
        // that is 844 x 752.
        const int w = viewW + size.w - 960, h = viewH + size.h - 720;
        ASSERT_EQ(view->w(), w);
        ASSERT_EQ(view->h(), h);
        EXPECT_EQ(engine->width, w);
        EXPECT_EQ(engine->height, h);
        XSync(fl_display, False);
        zv_Image shown;
        // The copy is taken from the screen, so it shows what the first frame after the resize put
        // there, not a buffer the engine read.
        ASSERT_TRUE(view->snapImageGDI(&shown));
        expectPainted(shown, w, h);
    }
}

TEST_F(WindowTest, DrawWindowNeedsAParent)
{
    // Built outside any window, this view has no parent, and drawWindow refuses in both draw
    // modes.
    zv_Window alone(0, 0, 64, 64, "alone");
    EXPECT_FALSE(alone.drawWindow(true));
    EXPECT_FALSE(alone.drawWindow(false));
}

TEST_F(WindowTest, FrameModeSkipsLateRequestsOnElapsedTime)
{
    showView();
    // The second base lies 20 ms before the 32-bit wrap, so base + 40 wraps to 19 and the same
    // late and on-time answers have to come out.
    for (uint32_t base : {1000u, 0xFFFFFFFFu - 20}) {
        SCOPED_TRACE(testing::Message() << "clock from " << base);
        uint32_t now = base;
        zv_SetClock([&] { return now; }, [&](unsigned ms) { now += ms; });
        view->setFrameInterval(16);
        // A negative interval is refused and the 16 set just before stays.
        view->setFrameInterval(-5);
        EXPECT_EQ(view->getFrameInterval(), 16);
        view->setFrameMode(3); // frame slots from base
        EXPECT_EQ(view->getFrameMode(), 3);

        // 40 ms is past 2 x 16 = 32, so the request is counted as skipped and no redraw is asked
        // for.
        now = base + 40; // 40 ms after the last frame: late
        view->clear_damage();
        EXPECT_TRUE(view->drawWindow(true));
        EXPECT_EQ(view->damage(), 0);
        EXPECT_EQ(view->getSkipFrame(), 1);
        EXPECT_TRUE(view->drawWindow(true)); // 40 > 2 x 16: late again
        EXPECT_EQ(view->getSkipFrame(), 2);
        // 45 ms is within 3 x 16 = 48, so this request draws and the skip count goes back to 0.
        now = base + 45; // within 3 x 16: draws (no wait, the frame time has passed)
        EXPECT_TRUE(view->drawWindow(true));
        EXPECT_NE(view->damage(), 0);
        EXPECT_EQ(view->getSkipFrame(), 0);
        now += 10; // the next frame counts from the last one drawn
        view->clear_damage();
        EXPECT_TRUE(view->drawWindow(true));
        EXPECT_NE(view->damage(), 0);
        view->setFrameMode(0);
    }
}

TEST_F(WindowTest, FrameModeWaitsUntilShortlyBeforeTheFrameTime)
{
    showView();
    // Every reading of the clock moves it 5 ms on; the window's wait must end
    // 25 ms before the frame time of 100 ms.
    uint32_t now = 0xFFFFFFF0u;
    int reads = 0;
    zv_SetClock(
        [&] {
            ++reads;
            return now += 5;
        },
        [&](unsigned ms) { now += ms; });
    view->setFrameInterval(100);
    view->setFrameMode(1);
    // start is taken after setFrameMode, whose own clock reads must not count against the wait
    // measured below.
    uint32_t start = now;
    EXPECT_TRUE(view->drawWindow(true));
    // Every read adds 5 ms, so with an interval of 100 the wait may end 20 to 25 ms before the
    // frame time; fewer than 30 reads shows that it sleeps between checks rather than reading the
    // clock without pause.
    EXPECT_GE(uint32_t(now - start), 75u);
    EXPECT_LE(uint32_t(now - start), 80u);
    EXPECT_LT(reads, 30);
}

TEST_F(WindowTest, MouseButtonsAndPositionFollowRealEvents)
{
    showView();
    // Inside the view: a left press is held and read at its position.
    pointerAt(viewX + 100, viewY + 50);
    pump();
    EXPECT_TRUE(view->isMouseInside());
    ASSERT_TRUE(xdotool("mousedown 1"));
    pump();
    EXPECT_TRUE(view->getMouseStatus(0, true));
    EXPECT_FALSE(view->getMouseStatus(1, true));
    EXPECT_FALSE(view->getMouseStatus(3, false));
    int x = 0, y = 0;
    // The position is given relative to the view, so a pointer at viewX + 100 reads as x 100.
    view->getMousePosition(&x, &y, true);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    // Dragged outside while held: only the unrestricted reading sees it.
    pointerAt(viewX - 30, viewY + 50);
    pump();
    EXPECT_FALSE(view->isMouseInside());
    EXPECT_FALSE(view->getMouseStatus(0, true));
    EXPECT_TRUE(view->getMouseStatus(0, false));
    view->getMousePosition(&x, &y, true);
    // The inside-only reading gives -1, -1 for a pointer outside the view, while the unrestricted
    // reading below gives the view-relative position even when it is negative.
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    view->getMousePosition(&x, &y, false);
    EXPECT_EQ(x, -30);
    EXPECT_EQ(y, 50);

    ASSERT_TRUE(xdotool("mouseup 1"));
    pump();
    EXPECT_FALSE(view->getMouseStatus(0, false));
}

TEST_F(WindowTest, InsideRuleUsesTheStoredRectangle)
{
    showView();
    struct Case
    {
        int x, y;
        bool inside;
    } cases[] = {
        {viewX, viewY, true},           {viewX + viewW - 1, viewY + viewH - 1, true},
        {viewX - 1, viewY + 10, false}, {viewX + viewW, viewY + 10, false},
        {viewX + 10, viewY - 1, false}, {viewX + 10, viewY + viewH, false},
    };
    // Button 3 is faked through FLTK's event state and read as index 2, so index 0 is the left
    // button. No events are handled between a pointer move and its checks, and the cases show the
    // rule: the left and top edges count as inside, x = viewX + viewW and y = viewY + viewH do
    // not.
    Fl::e_state = FL_BUTTON3;
    for (const Case& c : cases) {
        pointerAt(c.x, c.y);
        EXPECT_EQ(view->isMouseInside(), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(view->getMouseStatus(2, true), c.inside) << c.x << ", " << c.y;
        EXPECT_TRUE(view->getMouseStatus(2, false));
    }
    Fl::e_state = 0;
}

TEST_F(WindowTest, OneWheelNotchIsReadOnce)
{
    showView();
    pointerAt(viewX + 200, viewY + 200);
    pump();
    // X reports a wheel step down as button 5 and one up as button 4; each notch is counted once
    // and the count is cleared when it is read.
    ASSERT_TRUE(xdotool("click 5")); // one notch down
    pump();
    EXPECT_EQ(view->getMouseWheelStatus(), 1);
    EXPECT_EQ(view->getMouseWheelStatus(), 0) << "FLTK keeps event_dy; the window must not";
    ASSERT_TRUE(xdotool("click 4 click 4")); // two notches up
    pump();
    EXPECT_EQ(view->getMouseWheelStatus(), -2);
    EXPECT_EQ(view->getMouseWheelStatus(), 0);

    // The count is of wheel events, not of FLTK's stale amount.
    Fl::e_dy = 3;
    view->handle(FL_MOUSEWHEEL);
    view->handle(FL_MOUSEWHEEL);
    EXPECT_EQ(view->getMouseWheelStatus(), 6);
    EXPECT_EQ(view->getMouseWheelStatus(), 0);
}

TEST_F(WindowTest, KeysAndSpecialKeysAreHeldLevels)
{
    showView();
    pointerAt(viewX + 10, viewY + 10);
    struct Case
    {
        int code;
        const char* key;
    } cases[] = {
        {zv_KeyShiftL, "Shift_L"}, {zv_KeyControlR, "Control_R"},
        {zv_KeyTab, "Tab"},        {zv_KeyPageDown, "Next"},
        {zv_KeyHome, "Home"},      {zv_KeyDown, "Down"},
        {zv_KeyF1, "F1"},          {zv_KeyF12, "F12"},
        {zv_KeyDelete, "Delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(view->getSpecialKeyStatus(c.code, false));
        // No events are handled between the key press and the checks: the held state is read at
        // once. The inside-only reading also needs the pointer inside the view.
        ASSERT_TRUE(xdotool(std::string("keydown ") + c.key));
        EXPECT_TRUE(view->getSpecialKeyStatus(c.code, false));
        EXPECT_TRUE(view->getSpecialKeyStatus(c.code, true));
        pointerAt(viewX - 10, viewY + 10);
        EXPECT_FALSE(view->getSpecialKeyStatus(c.code, true)) << "pointer outside";
        EXPECT_TRUE(view->getSpecialKeyStatus(c.code, false));
        pointerAt(viewX + 10, viewY + 10);
        ASSERT_TRUE(xdotool(std::string("keyup ") + c.key));
        EXPECT_FALSE(view->getSpecialKeyStatus(c.code, false));
    }
    // 32 and -1 are not special-key codes and read as not held.
    EXPECT_FALSE(view->getSpecialKeyStatus(32, false));
    EXPECT_FALSE(view->getSpecialKeyStatus(-1, false));

    ASSERT_TRUE(xdotool("keydown a"));
    EXPECT_TRUE(view->getKeyStatus('a', true));
    EXPECT_FALSE(view->getKeyStatus('b', true));
    ASSERT_TRUE(xdotool("keyup a"));
    EXPECT_FALSE(view->getKeyStatus('a', true));
    pump();
}

TEST_F(WindowTest, LastKeyFollowsTheTopLevelFocus)
{
    showView();
    EXPECT_EQ(view->getLastKey(), 0);
    // The last key follows FLTK's event_keysym while the main window has the focus; a key above
    // 255, such as FL_F + 1, is reported by its low byte.
    Fl::focus(top);
    Fl::e_keysym = 'q';
    EXPECT_EQ(view->getLastKey(), 'q');
    Fl::e_keysym = FL_F + 1; // the low byte only
    EXPECT_EQ(view->getLastKey(), char((FL_F + 1) & 0xff));
    Fl::e_keysym = 'z';
    Fl::focus(nullptr);
    EXPECT_EQ(view->getLastKey(), char((FL_F + 1) & 0xff)) << "kept while the focus is elsewhere";
}

namespace {

// Presses a button at view position (x, y) from inside FLTK's event check.
struct Press
{
    int state, x, y;
};

// Run by an FLTK timeout while a pick waits: sets the button state and a pointer position in main
// window coordinates (256 and 24 are the view's offsets), so that the waiting pick sees a press at
// view position (x, y).
void pressLater(void* data)
{
    const Press* p = static_cast<const Press*>(data);
    Fl::e_state = p->state;
    Fl::e_x = 256 + p->x;
    Fl::e_y = 24 + p->y;
}

} // namespace

TEST_F(WindowTest, WaitMouseClickAndPickAtTheClick)
{
    showView();
    pointerAt(viewX + 40, viewY + 60);
    Press left{FL_BUTTON1, 40, 60};
    Fl::e_state = 0;
    // The timeout fires 50 ms later, inside the wait of the pick below, which then picks at the
    // press position of (40, 60) with a size of 5.
    Fl::add_timeout(0.05, pressLater, &left);
    zv_PickData data;
    view->pick(&data, 5);
    ASSERT_EQ(engine->picks.size(), 1u);
    EXPECT_EQ(engine->picks[0].size, 5);
    EXPECT_EQ(engine->picks[0].x, 40);
    EXPECT_EQ(engine->picks[0].y, 60);

    // A middle click ends the wait before any position was read.
    Fl::e_state = FL_BUTTON2;
    // The middle button is already down when the wait starts, so it ends at once and the engine
    // gets -1, -1 as the position.
    view->pick(true, &data, 7, 3, 4);
    ASSERT_EQ(engine->picks.size(), 2u);
    EXPECT_EQ(engine->picks[1].x, -1);
    EXPECT_EQ(engine->picks[1].y, -1);

    Fl::e_state = 0;
    // With false no click is awaited and the given position (3, 4) is passed on unchanged.
    view->pick(false, &data, 9, 3, 4);
    ASSERT_EQ(engine->picks.size(), 3u);
    EXPECT_EQ(engine->picks[2].x, 3);
    EXPECT_EQ(engine->picks[2].size, 9);
    Fl::e_state = 0;
}

TEST_F(WindowTest, BackBufferSnapshotRendersAndReadsBeforeTheSwap)
{
    zv_Image img;
    // Before the window is shown there is no OpenGL context, so the snapshot is refused; a null
    // image is refused too.
    EXPECT_FALSE(view->snapImage(&img, zv_SnapBack)) << "no context before the window is shown";
    EXPECT_FALSE(view->snapImage(nullptr, zv_SnapBack));
    showView();
    for (int mode : {1, 5}) {
        SCOPED_TRACE(mode);
        int frames = engine->frames;
        ASSERT_TRUE(view->snapImage(&img, mode));
        // Each mode draws one new frame and reads it back before the swap.
        EXPECT_EQ(engine->frames, frames + 1) << "a fresh frame is drawn for the read";
        expectPainted(img, viewW, viewH);
    }
}

TEST_F(WindowTest, ScreenCopySnapshot)
{
    zv_Image img;
    // Before the window is shown there is nothing on the screen to copy, so the screen copy fails.
    EXPECT_FALSE(view->snapImageGDI(&img)) << "nothing on the screen yet";
    showView();
    EXPECT_FALSE(view->snapImageGDI(nullptr));
    const int frames = engine->frames;
    ASSERT_TRUE(view->snapImage(&img, zv_SnapScreen));
    expectPainted(img, viewW, viewH);
    EXPECT_EQ(engine->frames, frames + 1) << "one frame for the screen, none read back";
}

// The X server refuses to copy what lies off the screen: a view partly off
// it is drawn and read back whole, by the screen copy's callers too.
TEST_F(WindowTest, ScreenCopyOfAViewPartlyOffTheScreen)
{
    showView();
    // The first x leaves only about viewW / 3 + topX = 244 pixels of the view on the screen at the
    // right edge; the second moves the view's left half, 352 pixels, past the left edge.
    for (int x : {Fl::w() - topX - viewX - viewW / 3, -viewX - viewW / 2}) {
        SCOPED_TRACE(testing::Message() << "main window at x " << x);
        top->position(x, topY);
        pump(3);
        XSync(fl_display, False);
        zv_Image img;
        ASSERT_TRUE(view->snapImage(&img, zv_SnapScreen));
        expectPainted(img, viewW, viewH);
        zv_Image direct;
        ASSERT_TRUE(view->snapImageGDI(&direct));
        expectPainted(direct, viewW, viewH);
    }
}

// Reading the front buffer after a swap gives black on Mesa's default
// driver: the front-buffer mode reads a fresh frame on every driver.
TEST_F(WindowTest, FrontBufferSnapshot)
{
    showView();
    zv_Image img;
    const int frames = engine->frames;
    // The front-buffer mode draws one new frame for the read, checked by the frame count.
    ASSERT_TRUE(view->snapImage(&img, zv_SnapFront));
    expectPainted(img, viewW, viewH);
    EXPECT_EQ(engine->frames, frames + 1);
}

TEST_F(WindowTest, FileSnapshotsByType)
{
    showView();
    std::string dir = testing::TempDir();
    // BMP for type 0 and any unknown type: 54-byte header and 704 x 672 x 3.
    for (int type : {0, 7}) {
        std::string path = tempPath("snap_" + std::to_string(type) + ".bmp");
        ASSERT_TRUE(view->snapImage(path, type, zv_SnapBack));
        EXPECT_EQ(readFileBytes(path).size(), 1419318u);
        zv_Image back;
        ASSERT_TRUE(back.readBMP(path));
        expectPainted(back, viewW, viewH);
        remove(path.c_str());
    }
    std::string png = tempPath("snap.png");
    ASSERT_TRUE(view->snapImage(png, zv_SnapPNG, zv_SnapScreen));
    // The PNG signature starts with one byte followed by the letters PNG, so bytes 1 to 3 identify
    // the format.
    EXPECT_EQ(readFileBytes(png).substr(1, 3), "PNG");
    zv_Image back;
    ASSERT_TRUE(back.readPNG(png));
    expectPainted(back, viewW, viewH);
    remove(png.c_str());

    // JPEG at quality 80: the luminance table starts 6 4 5 6 5 4 6 6 (zig-zag).
    std::string jpg = tempPath("snap.jpg");
    ASSERT_TRUE(view->snapImage(jpg, zv_SnapJPEG, zv_SnapBack));
    std::string bytes = readFileBytes(jpg);
    // After the two marker bytes come a two-byte length and a byte of precision and table number,
    // so the first table entry is at dqt + 5 and the eight entries end before dqt + 13.
    size_t dqt = bytes.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    std::vector<int> table;
    for (size_t i = dqt + 5; i < dqt + 13 && i < bytes.size(); ++i)
        table.push_back((unsigned char)bytes[i]);
    EXPECT_EQ(table, (std::vector<int>{6, 4, 5, 6, 5, 4, 6, 6}));
    remove(jpg.c_str());

    // A file in a folder that does not exist cannot be written and the snapshot reports failure.
    EXPECT_FALSE(view->snapImage(dir + "no/such/dir/x.bmp", zv_SnapBMP, zv_SnapBack));
}

TEST_F(WindowTest, StereoIsRefusedWithoutAStereoVisualAndTheViewKeepsDrawing)
{
    showView();
    view->setStereoOverlayMode(true);
    EXPECT_TRUE(view->getStereoOverlayMode());
    int releases = engine->releases;
    // Changing the stereo mode releases the engine's textures together with the old context.
    view->setStereoMode(true);
    EXPECT_GT(engine->releases, releases) << "textures go with the old context";
    if (view->getStereoMode())
        GTEST_SKIP() << "this display grants stereo";
    EXPECT_TRUE(view->shown());
    int frames = engine->frames;
    view->redraw();
    pump();
    EXPECT_GT(engine->frames, frames);
    EXPECT_EQ(engine->stereoFrames, 0);
    view->setStereoMode(false);
    EXPECT_FALSE(view->getStereoMode());
}

TEST_F(WindowTest, VSyncControlFollowsTheDisplaysExtensionString)
{
    showView();
    view->make_current();
    Display* display = glXGetCurrentDisplay();
    ASSERT_NE(display, nullptr);
    const char* ext = glXQueryExtensionsString(display, DefaultScreen(display));
    // zv_HasExtensionName looks for a whole name in GLX's space-separated list; either
    // swap-control extension counts as vsync control on offer.
    bool offered =
        zv_HasExtensionName(ext, "GLX_EXT_swap_control") || zv_HasExtensionName(ext, "GLX_MESA_swap_control");
    EXPECT_EQ(zv_InitVSyncControl(), offered);
    EXPECT_EQ(zv_DisableVSync(), offered);
    view->redraw();
    pump();
}

namespace {

// Finds the put-string window by its label and takes its first child as the browser; null when
// that window is not open.
Fl_Browser* putStrBrowser()
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == "ZV PutStr Window")
            return static_cast<Fl_Browser*>(w->child(0));
    return nullptr;
}

} // namespace

TEST_F(WindowTest, PutStringOutputs)
{
    EXPECT_EQ(zv_GetPutStrMode(), 3);
    // Mode 1 writes each string to stdout with a newline added; mode 2 below writes to stderr.
    zv_SetPutStrMode(1);
    testing::internal::CaptureStdout();
    zv_PutString("line one");
    zv_PutStringF("%d-%s", 7, "x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line one\n7-x\n");

    // Cut at 65535 characters.
    std::string big(70000, 'a');
    testing::internal::CaptureStdout();
    // A formatted string is cut at 65535 characters before the newline is added.
    zv_PutStringF("%s", big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(65535, 'a') + "\n");

    zv_SetPutStrMode(2);
    testing::internal::CaptureStderr();
    zv_PutString("to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");

    std::string path = tempPath("putstr.txt");
    remove(path.c_str());
    // Mode 4 writes to the put-string file; with none opened yet the string is dropped. A path
    // that cannot be opened returns false.
    zv_SetPutStrMode(4);
    zv_PutString("dropped: no file yet");
    EXPECT_FALSE(zv_SetPutStrFile(testing::TempDir() + "no/such/dir/f.txt"));
    ASSERT_TRUE(zv_SetPutStrFile(path));
    zv_PutString("first");
    ASSERT_TRUE(zv_SetPutStrFile(path)); // reopened for appending
    zv_PutString("second");
    // Mode 9 writes nothing; opening the file again flushes what was written, so the contents can
    // be read back.
    zv_SetPutStrMode(9);
    zv_PutString("discarded");
    ASSERT_TRUE(zv_SetPutStrFile(path)); // flushes what was written
    EXPECT_EQ(readFileBytes(path), "first\nsecond\n");

    zv_SetPutStrMode(3);
    // In the browser each line becomes an entry with the tab suffix: "a\n\nb\n" gives three
    // entries (a final newline adds none), "c\n" and "d" one each, five in all.
    zv_PutString("a\n\nb\n");
    zv_PutString("c\n");
    zv_PutString("d");
    Fl_Browser* browser = putStrBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->size(), 5);
    const char* want[] = {"a\t\t\t ", "\t\t\t ", "b\t\t\t ", "c\t\t\t ", "d\t\t\t "};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(browser->text(i + 1), want[i]);
    zv_ClearPutStrBrowser();
    EXPECT_EQ(browser->size(), 0);

    // The last window closes the put-string window and file.
    delete top;
    top = nullptr;
    EXPECT_EQ(putStrBrowser(), nullptr);
    zv_SetPutStrMode(4);
    zv_PutString("after the last window");
    EXPECT_EQ(readFileBytes(path), "first\nsecond\n");
    zv_SetPutStrMode(3);
    remove(path.c_str());
}
