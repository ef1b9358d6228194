// The Direct3D edition of the application through real loop turns: its title
// and About text, no settings file, a view drawn by the Direct3D-style engine
// that looks like the OpenGL engine's picture of the same scene, and
// snapshots and captures read as screen copies.
#include "app_edition.h"
#include "app_test_support.h"
#include "picture_output.h"
#include "zv_d3d_engine.h"
#include "zv_display_support.h"
#include "zv_graphics_engine.h"
#include "zv_image.h"
#include "zv_overlay_model.h"
#include "zv_platform_file.h"
#include "zv_window.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Two large coloured quads, so the view has plenty of shaded faces.
std::string panels()
{
    return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
           "Material 2 {\r\n\t\"red\" col(1 0 0 1) dif(0.8) amb(0.6) emi(0) spc(0) power(5)\r\n"
           "\t\"blue\" col(0.2 0.4 1 1) dif(0.8) amb(0.6) emi(0) spc(0) power(5)\r\n}\r\n"
           "Object \"front\" {\r\n\tvertex 4 {\r\n\t\t-30 0 0\r\n\t\t30 0 0\r\n\t\t30 50 0\r\n\t\t-30 50 "
           "0\r\n\t}\r\n"
           "\tface 1 {\r\n\t\t4 V(0 1 2 3) M(0)\r\n\t}\r\n}\r\n"
           "Object \"side\" {\r\n\tvertex 4 {\r\n\t\t0 0 -30\r\n\t\t0 0 30\r\n\t\t0 40 30\r\n\t\t0 40 "
           "-30\r\n\t}\r\n"
           "\tface 2 {\r\n\t\t4 V(0 1 2 3) M(1)\r\n\t\t4 V(3 2 1 0) M(1)\r\n\t}\r\n}\r\nEof\r\n";
}

class D3DEditionTest : public app_test::AppTest
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        // The Direct3D edition reads no settings file.
        ASSERT_TRUE(zv_test::writeFile("ZV_Pantomo.ini", "SnapMode=GL_FRONT\n"));
        ASSERT_EQ(mkdir("data", 0755), 0);
        ASSERT_TRUE(zv_test::writeFile("data/panels.mqo", panels()));
        startApp(true);
    }

    void command(int number, const std::string& name = std::string())
    {
        if (!name.empty())
            seams().fileAnswers.push_back({name});
        app->panel->pendingCommand = number;
        app->turn();
    }
};

// Pixels of two pictures of one size differing by more than 10 in a channel.
int differingPixels(const zv_Image& a, const zv_Image& b)
{
    int bad = 0;
    for (int y = 0; y < a.getHeight(); y++)
        for (int x = 0; x < a.getWidth(); x++)
            if (std::abs(a.getR(x, y) - b.getR(x, y)) > 10 || std::abs(a.getG(x, y) - b.getG(x, y)) > 10 ||
                std::abs(a.getB(x, y) - b.getB(x, y)) > 10)
                bad++;
    return bad;
}

// The share of pixels within tol of the background grey (128).
double greyShare(const zv_Image& image, int tol)
{
    int grey = 0;
    for (int y = 0; y < image.getHeight(); y++)
        for (int x = 0; x < image.getWidth(); x++)
            if (std::abs(image.getR(x, y) - 128) <= tol && std::abs(image.getG(x, y) - 128) <= tol &&
                std::abs(image.getB(x, y) - 128) <= tol)
                grey++;
    return double(grey) / (double(image.getWidth()) * image.getHeight());
}

} // namespace

TEST_F(D3DEditionTest, TitleAboutAndNoSettingsFile)
{
    EXPECT_TRUE(app->edition.direct3D);
    EXPECT_STREQ(app->mainWindow->label(), "ZV Pantomo Ver.3.7.1 [D3D] ");
    command(CmdAbout);
    ASSERT_EQ(seams().messages.size(), 1u);
    EXPECT_EQ(seams().messages[0], direct3DEdition().aboutText);
    EXPECT_EQ(seams().messages[0].rfind("ZV Pantomo (Gestura Ver.3.7.1) Direct3D Edition\n", 0), 0u);

    // The settings file asked for the front buffer: it was not read, and
    // pictures are screen copies whatever snapMode says.
    EXPECT_EQ(app->snapMode, SnapBackBuffer);
    EXPECT_EQ(app->pictureMode(), SnapScreenCopy);
    app->snapMode = SnapFrontBuffer;
    EXPECT_EQ(app->pictureMode(), SnapScreenCopy);

    // The view draws through the Direct3D-style engine: its device is set up
    // by the first draw.
    EXPECT_TRUE(app->view->testInitFlag());
    EXPECT_NE(zv_D3DGraphicsEngine::getDevice(), nullptr);
}

TEST_F(D3DEditionTest, TheViewLooksLikeTheOpenGLPictureAndSnapshotsAreScreenCopies)
{
    command(CmdModelOpen, "data/panels.mqo");
    ASSERT_EQ(app->slots[0].getObjectCount(), 3); // with the root
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->turn());

    // Snapshot: a screen copy of the view as a BMP.
    command(CmdSnap, "d3d.bmp");
    EXPECT_EQ(app->panel->status(), "スナップショットを保存しました。");
    zv_Image d3dShot;
    ASSERT_TRUE(d3dShot.readBMP("d3d.bmp"));
    ASSERT_EQ(d3dShot.getWidth(), 704);
    ASSERT_EQ(d3dShot.getHeight(), 672);
    EXPECT_GT(greyShare(d3dShot, 3), 0.3); // the background between the grid lines

    // The same scene in an OpenGL window of the view's size, read back.
    zv_Image glShot;
    {
        zv_UseGLRenderEngine();
        zv_OverlayModel::setDrawHooks(nullptr, nullptr);
        Fl_Window top(0, 0, 704, 672, "gl");
        zv_Window* glView = new zv_Window(0, 0, 704, 672, "ZV Window");
        top.end();
        glView->setScene(&app->scene);
        top.show();
        glView->show();
        for (int i = 0; i < 300 && !glView->getDrawStatus(); ++i)
            Fl::wait(0.01);
        ASSERT_TRUE(glView->getDrawStatus());
        glView->drawWindow(true);
        ASSERT_TRUE(glView->snapImage(&glShot, SnapBackBuffer));
        glView->setScene(nullptr);
        zv_TextureDraw::releaseAllTextures();
        zv_UseD3DRenderEngine();
    }
    ASSERT_EQ(glShot.getWidth(), 704);
    ASSERT_EQ(glShot.getHeight(), 672);
    // The model covers a good part of the view, and both pictures agree.
    int drawn = 0;
    for (int y = 0; y < d3dShot.getHeight(); y++)
        for (int x = 0; x < d3dShot.getWidth(); x++)
            if (std::abs(d3dShot.getR(x, y) - 128) > 20 || std::abs(d3dShot.getB(x, y) - 128) > 20)
                drawn++;
    EXPECT_GT(drawn, 704 * 672 / 50);
    EXPECT_LT(differingPixels(glShot, d3dShot), 704 * 672 / 100);

    // A capture of the still scene: two full-size screen copies.
    seams().askAnswers = {true, false};
    command(CmdCapture, "take");
    EXPECT_EQ(seams().messages, std::vector<std::string>{"出力が完了しました。"});
    for (int n = 0; n <= 1; ++n) {
        zv_Image picture;
        ASSERT_TRUE(picture.readJPG(capturePictureName("take", n))) << n;
        EXPECT_EQ(picture.getWidth(), 704);
        EXPECT_EQ(picture.getHeight(), 672);
        EXPECT_GT(greyShare(picture, 8), 0.3);
    }
}

// Snapshots are screen copies here: one of a view half off the screen holds
// the whole view, as one of a view on it does.
TEST_F(D3DEditionTest, SnapshotsHoldTheViewAlsoPartlyOffTheScreen)
{
    command(CmdModelOpen, "data/panels.mqo");
    ASSERT_EQ(app->slots[0].getObjectCount(), 3);
    app->scene.removeModel(&app->gridModel); // the floor grid reaches the corners
    for (int x : {0, Fl::w() - 256 - 704 / 2}) {
        SCOPED_TRACE(testing::Message() << "main window at x " << x);
        app->mainWindow->position(x, 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(app->turn());
        XSync(fl_display, False);
        zv_Image shown;
        ASSERT_TRUE(app->view->snapImage(&shown, SnapBackBuffer));
        seams().alerts.clear();
        command(CmdSnap, "half.bmp");
        EXPECT_EQ(app->panel->status(), "スナップショットを保存しました。");
        EXPECT_TRUE(seams().alerts.empty());
        zv_Image shot;
        ASSERT_TRUE(shot.readBMP("half.bmp"));
        ASSERT_EQ(shot.getWidth(), 704);
        ASSERT_EQ(shot.getHeight(), 672);
        EXPECT_LT(differingPixels(shot, shown), 704 * 672 / 200);
        EXPECT_NEAR(shot.getR(698, 666), 128, 3);
        std::remove("half.bmp");
    }
}
