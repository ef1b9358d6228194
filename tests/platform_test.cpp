// The platform layer: clock, sleep, timer calls, file tests, font lookup,
// swap-control decision and the screen copy of a window.
#include "zv_display_support.h"
#include "zv_platform_file.h"
#include "zv_platform_font.h"
#include "zv_platform_screen.h"
#include "zv_platform_swap.h"
#include "zv_platform_time.h"

#include "zv_test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// A file name in the temporary folder that no other test process uses.
std::string tempPath(const std::string& name)
{
    // The process id in the name keeps parallel test processes from sharing a file; the name is
    // appended directly to the folder name, so the folder name must end with a separator.
    return testing::TempDir() + "zv" + std::to_string(getpid()) + "_" + name;
}

// Restores the system clock when a test ends.
struct ClockGuard
{
    // A null clock and a null sleep put the system functions back; as a destructor this also runs
    // when an assertion leaves the test early.
    ~ClockGuard() { zv_SetClock(nullptr, nullptr); }
};

} // namespace

TEST(PlatformTime, ClockIsMonotonicAndSleepWaitsAtLeastItsTime)
{
    uint32_t start = zv_TimeMs();
    uint32_t last = start;
    for (int i = 0; i < 5; ++i) {
        zv_SleepMs(2);
        uint32_t now = zv_TimeMs();
        // The difference is taken as unsigned 32-bit, so a clock that stepped backwards wraps to a
        // huge value and fails the 1000 ms bound.
        EXPECT_LE(uint32_t(now - last), 1000u) << "clock went backwards or jumped";
        last = now;
    }
    // Five sleeps of 2 ms: at least 10 ms apart, with room for a loaded machine.
    EXPECT_GE(uint32_t(last - start), 10u);
    // The upper bound catches a sleep or clock running far longer than asked.
    EXPECT_LT(uint32_t(last - start), 2000u);
}

TEST(PlatformTime, InjectedClockAndSleepReplaceTheSystemOnes)
{
    ClockGuard guard;
    // Starting 16 ms below the 32-bit wrap makes the 21 ms of sleeps cross zero: 0xFFFFFFF0 + 21
    // wraps to 5.
    uint32_t fake = 0xFFFFFFF0u;
    std::vector<unsigned> sleeps;
    // The fake sleep records each request and advances the fake clock by it, so the injected time
    // and sleep agree with each other.
    zv_SetClock([&] { return fake; },
                [&](unsigned ms) {
                    sleeps.push_back(ms);
                    fake += ms;
                });
    EXPECT_EQ(zv_TimeMs(), 0xFFFFFFF0u);
    zv_SleepMs(1);
    zv_SleepMs(20);
    // The count wraps as an unsigned 32-bit value; elapsed time stays right.
    EXPECT_EQ(zv_TimeMs(), 5u);
    // Unsigned subtraction undoes the wrap: 5 - 0xFFFFFFF0 is 21 modulo 2^32.
    EXPECT_EQ(uint32_t(zv_TimeMs() - 0xFFFFFFF0u), 21u);
    EXPECT_EQ(sleeps, (std::vector<unsigned>{1, 20}));

    zv_SetClock(nullptr, nullptr);
    uint32_t a = zv_TimeMs();
    zv_SleepMs(1);
    EXPECT_GE(uint32_t(zv_TimeMs() - a), 1u) << "the system sleep is back";
}

TEST(PlatformTime, TimerPeriodCallsAnswerSuccess)
{
    // Zeroed caps mean a call that reports success without filling them still fails the checks
    // below.
    zv_TimerCaps caps{0, 0};
    ASSERT_TRUE(zv_TimerGetDevCaps(&caps));
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_GE(caps.periodMax, caps.periodMin);
    // A null caps pointer and a zero period are refused rather than accepted.
    EXPECT_FALSE(zv_TimerGetDevCaps(nullptr));
    EXPECT_TRUE(zv_TimerBeginPeriod(caps.periodMin));
    EXPECT_TRUE(zv_TimerEndPeriod(caps.periodMin));
    EXPECT_FALSE(zv_TimerBeginPeriod(0));
}

TEST(PlatformFile, ExistsOnlyForRegularFiles)
{
    std::string path = tempPath("exists.txt");
    ASSERT_TRUE(zv_test::writeFile(path, "x"));
    EXPECT_TRUE(zv_FileExists(path));
    EXPECT_FALSE(zv_FileExists(testing::TempDir())) << "a directory is not a file";
    EXPECT_FALSE(zv_FileExists(path + ".missing"));
    EXPECT_FALSE(zv_FileExists(""));
    remove(path.c_str());
}

TEST(PlatformFile, ReadersOpenAndSizeRegularFilesOnly)
{
    std::string path = tempPath("whole.txt");
    // The length-4 constructor keeps the embedded zero byte, so the reader must not stop at it.
    ASSERT_TRUE(zv_test::writeFile(path, std::string("ab\0c", 4)));
    std::unique_ptr<char[]> data;
    // A nonzero starting size shows that the call overwrites it.
    size_t size = 99;
    ASSERT_TRUE(zv_ReadWholeFile(path, data, size));
    ASSERT_EQ(size, 4u);
    // Five bytes are compared: the four read plus a zero byte placed after them.
    EXPECT_EQ(std::string(data.get(), 5), std::string("ab\0c\0", 5)) << "ended by a zero byte";
    FILE* fp = zv_OpenRegularFile(path);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(zv_OpenFileSize(fp), 4);
    fclose(fp);

    std::string empty = tempPath("empty.txt");
    ASSERT_TRUE(zv_test::writeFile(empty, ""));
    ASSERT_TRUE(zv_ReadWholeFile(empty, data, size));
    EXPECT_EQ(size, 0u);
    // Even an empty file gets a buffer that holds the single terminating zero.
    EXPECT_EQ(data[0], '\0');

    // A folder opens with fopen and tells LONG_MAX as its end; a device never ends.
    for (const std::string& refused : {testing::TempDir(), std::string("/dev/zero"), path + ".missing"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(zv_OpenRegularFile(refused), nullptr);
        EXPECT_EQ(zv_OpenRegularFile(refused, "r"), nullptr);
        // A size of 7 beforehand shows that a refused path resets the size to 0 and the buffer to
        // null.
        size = 7;
        EXPECT_FALSE(zv_ReadWholeFile(refused, data, size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
    // Opened with fopen directly because zv_OpenRegularFile refuses the device; a device with no
    // end gets a size of -1.
    fp = fopen("/dev/zero", "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(zv_OpenFileSize(fp), -1);
    fclose(fp);
    remove(path.c_str());
    remove(empty.c_str());
}

TEST(PlatformFont, JapaneseFontIsAnExistingFile)
{
    std::string font = zv_FindJapaneseFont();
    // The font search returns an empty string when no font is found.
    if (font.empty())
        GTEST_SKIP() << "no installed font covers Japanese (fonts-ipafont-gothic)";
    EXPECT_TRUE(zv_FileExists(font)) << font;
}

TEST(PlatformSwap, ExtensionNamesMatchWholeWordsOnly)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GLX_EXT_swap_control GLX_ARB_multisample", "GLX_EXT_swap_control", true},
        {"GLX_ARB_multisample GLX_EXT_swap_control", "GLX_EXT_swap_control", true},
        {"GLX_EXT_swap_control_tear", "GLX_EXT_swap_control", false},
        {"GLX_EXT_swap_control_tear GLX_EXT_swap_control", "GLX_EXT_swap_control", true},
        {"XGLX_EXT_swap_control", "GLX_EXT_swap_control", false},
        {"", "GLX_EXT_swap_control", false},
        {nullptr, "GLX_EXT_swap_control", false},
        {"GLX_EXT_swap_control", "", false},
    };
    // Each case pairs a list with a name; a name that only appears as a prefix or suffix of a
    // longer name must not count.
    for (const Case& c : cases)
        EXPECT_EQ(zv_HasExtensionName(c.list, c.name), c.found)
            << (c.list ? c.list : "(null)") << " / " << c.name;
}

TEST(PlatformSwap, NothingWithoutACurrentContext)
{
    // No GL context is current in this test, so the probe and the interval call both report
    // failure.
    EXPECT_FALSE(zv_GLXProbeSwapControl());
    EXPECT_FALSE(zv_GLXSetSwapInterval(0));
}

TEST(PlatformScreen, CopiesTheWindowsPixels)
{
    ZV_REQUIRE_DISPLAY();
    // The buffer starts non-empty so that a failed copy can be seen clearing it.
    std::vector<unsigned char> rgba{1, 2, 3};
    int w = -1, h = -1;
    // The window is 96 by 64, with a red left half and a blue right half, and its child boxes fill
    // it exactly.
    Fl_Window window(40, 30, 96, 64);
    Fl_Box left(0, 0, 48, 64);
    left.box(FL_FLAT_BOX);
    left.color(fl_rgb_color(255, 0, 0));
    Fl_Box right(48, 0, 48, 64);
    right.box(FL_FLAT_BOX);
    right.color(fl_rgb_color(0, 0, 255));
    window.end();
    EXPECT_FALSE(zv_CopyWindowPixels(&window, &w, &h, &rgba)) << "not shown yet";
    EXPECT_TRUE(rgba.empty());

    window.show();
    // This waits up to 50 rounds of 10 ms for the window to map, then runs ten more rounds so it
    // has drawn before the copy.
    for (int i = 0; i < 50 && !window.visible(); ++i)
        Fl::wait(0.01);
    for (int i = 0; i < 10; ++i)
        Fl::wait(0.01);
    ASSERT_TRUE(zv_CopyWindowPixels(&window, &w, &h, &rgba));
    ASSERT_EQ(w, 96);
    ASSERT_EQ(h, 64);
    ASSERT_EQ(rgba.size(), size_t(96 * 64 * 4));
    auto px = [&](int x, int y) {
        // Pixels are stored in rows of 96, four bytes each, top row first.
        const unsigned char* p = &rgba[(size_t(y) * 96 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(47, 63), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(px(48, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(px(95, 63), (std::vector<int>{0, 0, 255, 255}));
    bool whole = false;
    // The optional last argument reports whether the whole window lay on the screen.
    ASSERT_TRUE(zv_CopyWindowPixels(&window, &w, &h, &rgba, &whole));
    EXPECT_TRUE(whole);

    // Partly off the screen: the part on it, black for the rest.
    const struct
    {
        int x, y;
        std::vector<int> topLeft, bottomRight;
    } places[] = {
        {Fl::w() - 48, 30, {255, 0, 0, 255}, {0, 0, 0, 255}}, // the blue half off the right
        {-48, 30, {0, 0, 0, 255}, {0, 0, 255, 255}},          // the red half off the left
        {40, Fl::h() - 32, {255, 0, 0, 255}, {0, 0, 0, 255}}, // the bottom half off
    };
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
        window.position(p.x, p.y);
        for (int i = 0; i < 10; ++i)
            Fl::wait(0.01);
        // Set before each copy so the test can see the copy clear it.
        whole = true;
        ASSERT_TRUE(zv_CopyWindowPixels(&window, &w, &h, &rgba, &whole));
        EXPECT_FALSE(whole);
        ASSERT_EQ(rgba.size(), size_t(96 * 64 * 4));
        EXPECT_EQ(px(0, 0), p.topLeft);
        EXPECT_EQ(px(95, 63), p.bottomRight);
    }
    // At x = -200 the window's 96 columns end at -104, so none of it is on the screen.
    window.position(-200, 30);
    for (int i = 0; i < 10; ++i)
        Fl::wait(0.01);
    EXPECT_FALSE(zv_CopyWindowPixels(&window, &w, &h, &rgba, &whole)) << "nothing on the screen";
    EXPECT_FALSE(whole);

    EXPECT_FALSE(zv_CopyWindowPixels(nullptr, &w, &h, &rgba));
    window.hide();
    // Fl::check lets the hide take effect before the window is destroyed.
    Fl::check();
}
