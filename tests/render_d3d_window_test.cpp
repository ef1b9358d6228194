// The 3D view window with the Direct3D-style engine under X: the device set
// up on the first draw, one present a frame, the same picture and picks as
// with the OpenGL engine, no stereo, printf-style put-strings cut at 1023
// characters, and a frame after a forced device loss.
#include "zv_d3d9_testing.h"
#include "zv_d3d_engine.h"
#include "zv_display_list.h"
#include "zv_display_support.h"
#include "zv_graphics_engine.h"
#include "zv_overlay_model.h"
#include "zv_pick_data.h"
#include "zv_primitives.h"
#include "zv_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
struct Shown
{
    std::unique_ptr<Fl_Window> top;
    zv_Window* view = nullptr;
    zv_Scene scene;
    zv_Sphere ball{3, 2.0};
    zv_Model model{&ball};

    Shown()
    {
        scene.setBackgroundColor(0.1f, 0.2f, 0.3f);
        zv_Material m;
        m.setAmbDiff(0.9f, 0.3f, 0.1f);
        model.setMaterial(m);
        model.glMoveTo(0, 0, -10);
        model.setPickMode(true);
        scene.addModel(&model);
        top = std::make_unique<Fl_Window>(0, 0, 300, 240, "d3d");
        view = new zv_Window(20, 20, 240, 200, "ZV Window");
        top->end();
        view->setScene(&scene);
        top->show();
        view->show();
        for (int i = 0; i < 300 && !view->getDrawStatus(); ++i)
            Fl::wait(0.01);
    }
    void frame()
    {
        view->redraw();
        view->flush();
    }
};

void quiet(const char*, const char*, UINT) {}
} // namespace

TEST(D3DWindow, DrawsPicksAndSnapsAsTheOpenGLWindow)
{
    ZV_REQUIRE_DISPLAY();
    zv_Image glShot, d3dShot;
    zv_PickData glPick, d3dPick;
    {
        zv_UseGLRenderEngine();
        Shown s;
        ASSERT_TRUE(s.view->getDrawStatus());
        ASSERT_TRUE(s.view->snapImage(&glShot, 1));
        s.view->pick(&glPick, 3, 120, 100);
        zv_TextureDraw::releaseAllTextures();
    }
    {
        zv_UseD3DRenderEngine();
        zv_D3DSetMessageHandler(&quiet);
        Shown s;
        ASSERT_TRUE(s.view->getDrawStatus());
        EXPECT_TRUE(s.view->testInitFlag()); // set by the first draw
        ASSERT_NE(zv_D3DGraphicsEngine::getDevice(), nullptr);
        ASSERT_TRUE(s.view->snapImage(&d3dShot, 1));
        s.view->pick(&d3dPick, 3, 120, 100);
        // No stereo in this build.
        s.view->setStereoMode(true);
        EXPECT_FALSE(s.view->getStereoMode());
        s.view->setStereoOverlayMode(true);
        EXPECT_FALSE(s.view->getStereoOverlayMode());
        // A forced device loss: the next frames come from a new device.
        zv_D3DTests().failPresents = 1;
        s.frame();
        s.frame();
        zv_Image again;
        ASSERT_TRUE(s.view->snapImage(&again, 1));
        EXPECT_EQ(again.getR(120, 100), d3dShot.getR(120, 100));
        EXPECT_EQ(again.getB(5, 5), d3dShot.getB(5, 5));
        zv_D3DTests() = zv_D3DTestSwitches{};
    }
    zv_OverlayModel::setDrawHooks(nullptr, nullptr);
    zv_D3DSetMessageHandler(nullptr);

    ASSERT_EQ(glShot.getWidth(), d3dShot.getWidth());
    ASSERT_EQ(glShot.getHeight(), d3dShot.getHeight());
    int bad = 0;
    for (int y = 0; y < glShot.getHeight(); y++)
        for (int x = 0; x < glShot.getWidth(); x++)
            if (std::abs(glShot.getR(x, y) - d3dShot.getR(x, y)) > 10 ||
                std::abs(glShot.getG(x, y) - d3dShot.getG(x, y)) > 10 ||
                std::abs(glShot.getB(x, y) - d3dShot.getB(x, y)) > 10)
                bad++;
    EXPECT_LT(bad, glShot.getWidth() * glShot.getHeight() / 100);
    ASSERT_EQ(glPick.getSize(), d3dPick.getSize());
    ASSERT_GT(d3dPick.getSize(), 0);
    for (int i = 0; i < d3dPick.getSize(); i++) {
        EXPECT_EQ(glPick.getID(i), d3dPick.getID(i));
        EXPECT_EQ(glPick.getType(i), d3dPick.getType(i));
    }
}

TEST(D3DWindow, AfterAResizeTheViewFillsTheWindowAtItsNewSize)
{
    ZV_REQUIRE_DISPLAY();
    zv_UseD3DRenderEngine();
    zv_D3DSetMessageHandler(&quiet);
    {
        Shown s;
        ASSERT_TRUE(s.view->getDrawStatus());
        // The application lays the view out like this: the engine hears of
        // the new size before the native window takes it.
        s.view->resizeWindow(10, 10, 280, 220);
        s.frame();
        s.frame();
        zv_Image back, screen;
        ASSERT_TRUE(s.view->snapImage(&back, 1));
        EXPECT_EQ(back.getWidth(), 280);
        EXPECT_EQ(back.getHeight(), 220);
        ASSERT_TRUE(s.view->snapImage(&screen, 2));
        ASSERT_EQ(screen.getWidth(), 280);
        ASSERT_EQ(screen.getHeight(), 220);
        // Background in every corner, the ball in the middle.
        for (const auto& at : {std::pair{2, 2}, std::pair{277, 2}, std::pair{2, 217}, std::pair{277, 217}}) {
            EXPECT_NEAR(screen.getR(at.first, at.second), 26, 3) << at.first << " " << at.second;
            EXPECT_NEAR(screen.getB(at.first, at.second), 77, 3) << at.first << " " << at.second;
        }
        EXPECT_GT(screen.getR(140, 110), 100);
    }
    zv_OverlayModel::setDrawHooks(nullptr, nullptr);
    zv_D3DSetMessageHandler(nullptr);
}

namespace {
// What the modal dialogs showed (the first draw and a show of the shown view
// each set the device up): the last one's title and the labels of its
// parts, and how many were closed.
struct DialogSeen
{
    std::string title;
    std::vector<std::string> labels;
    int closed = 0;
};
DialogSeen dialogSeen;

void closeDialog(void*)
{
    Fl::repeat_timeout(0.05, &closeDialog);
    Fl_Window* dialog = Fl::modal();
    if (!dialog)
        return;
    dialogSeen.title = dialog->label() ? dialog->label() : "";
    for (int i = 0; i < dialog->children(); i++)
        if (const char* label = dialog->child(i)->label())
            dialogSeen.labels.push_back(label);
    dialogSeen.closed++;
    dialog->hide();
}
} // namespace

TEST(D3DWindow, AFailedSetUpAlertsWithTheTextUnderTheCaption)
{
    ZV_REQUIRE_DISPLAY();
    zv_UseD3DRenderEngine();
    zv_D3DTests().failDevices = 7;
    dialogSeen = DialogSeen{};
    Fl::add_timeout(0.05, &closeDialog);
    {
        Shown s; // the first draw sets the device up, with messages
        EXPECT_TRUE(s.view->getDrawStatus());
    }
    Fl::remove_timeout(&closeDialog);
    zv_D3DTests() = zv_D3DTestSwitches{};
    zv_OverlayModel::setDrawHooks(nullptr, nullptr);
    zv_D3DSetMessageHandler(nullptr);
    EXPECT_GE(dialogSeen.closed, 1);
    EXPECT_EQ(dialogSeen.title, "ZV_D3D");
    EXPECT_NE(
        std::find(dialogSeen.labels.begin(), dialogSeen.labels.end(), "Direct3D の初期化に失敗しました。"),
        dialogSeen.labels.end());
}

TEST(D3DWindow, PrintfPutStringsStopAt1023Characters)
{
    zv_UseD3DRenderEngine();
    const std::string path = testing::TempDir() + "zv" + std::to_string(getpid()) + "_putstr.txt";
    std::remove(path.c_str());
    ASSERT_TRUE(zv_SetPutStrFile(path));
    zv_SetPutStrMode(4);
    zv_PutStringF("%s", std::string(2000, 'x').c_str());
    ASSERT_TRUE(zv_SetPutStrFile(path)); // closes and flushes the first
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[4096] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    EXPECT_EQ(std::string(line), std::string(1023, 'x') + "\n");
    zv_SetPutStringLimit(65535);
    zv_SetPutStrMode(3);
    zv_OverlayModel::setDrawHooks(nullptr, nullptr);
    std::remove(path.c_str());
}
