// The error channel's window (zv_scene): a 3D view installs it, and mode 7 shows
// each report line by line in its browser.
#include "zv_display_support.h"
#include "zv_error.h"
#include "zv_error_window.h"
#include "zv_render_engine.h"
#include "zv_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A window installs the error channel's window: mode 7 adds each line of a report to its
// browser, with the tab suffix, and shows browser formatting characters as they are.
TEST(ErrorWindow, AWindowInstallsItAndItShowsReportsLineByLine)
{
    ZV_REQUIRE_DISPLAY();
    zv_SetRenderEngineFactory(nullptr);
    std::unique_ptr<Fl_Window> top(new Fl_Window(10, 20, 320, 240, "test"));
    new zv_Window(0, 0, 320, 240, "ZV Window");
    top->end();

    zv_SetErrorMode(7);
    zv_PutMessage("a\n\nb\n");
    ASSERT_NE(zv_ErrorWindow::browser, nullptr);
    Fl_Multi_Browser* b = zv_ErrorWindow::browser;
    ASSERT_EQ(b->size(), 3);
    EXPECT_STREQ(b->text(1), "a\t\t\t ");
    EXPECT_STREQ(b->text(2), "\t\t\t ");
    EXPECT_STREQ(b->text(3), "b\t\t\t ");

    zv_PutError("zv_Model", "setParent", 2, "@b not bold");
    ASSERT_EQ(b->size(), 5);
    EXPECT_STREQ(b->text(4), "zv_Model::setParent -- ErrorCode 2\t\t\t ");
    EXPECT_STREQ(b->text(5), "@b not bold\t\t\t ");
    zv_SetErrorMode(0);
}
