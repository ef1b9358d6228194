// The application as a whole: start-up, real loop turns with scripted keys,
// mouse and dialogs, every menu command reaching its handler, slot switches,
// view toggles, layout on resize, camera work, the camera model and its
// stand-in, and closing.
#include "app_character_support.h"
#include "app_edition.h"
#include "app_test_support.h"
#include "zv_display_support.h"
#include "zv_platform_screen.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

using app_test::pick;
using app_test::ScriptedSeams;

namespace {

const char* const kLoadModelText = "MQO Open でモデルデータを読み込んでください。";
const char* const kCameraAlert = "カメラモデルが読み込めませんでした。\n"
                                 "実行ファイルとzvp_camera.datを同じフォルダに置いて起動してください。";
const char* const kCloseQuestion = "終了してもよろしいですか？";

bool contains(const zv_DisplayList::ModelList* list, const zv_Model* m)
{
    return std::find(list->begin(), list->end(), m) != list->end();
}

class AppLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        app.reset(new PantomoApp(openGLEdition()));
        app->startUp();
        app_test::turnUntilDrawn(*app);
        ASSERT_TRUE(app->view->getDrawStatus());
    }
    void TearDown() override { app.reset(); }

    app_test::ScriptedSeams& seams() { return guard.seams; }
    std::string title() const { return app->mainWindow->label() ? app->mainWindow->label() : ""; }

    app_test::SeamsGuard guard;
    app_test::FakeClock clock;
    app_test::WorkDir dir;
    std::unique_ptr<PantomoApp> app;
};

} // namespace

TEST_F(AppLoopTest, StartUpShowsTheWindowSceneAndCameraRig)
{
    EXPECT_EQ(title(), "ZV Pantomo Ver.3.7.1 [GL] ");
    EXPECT_EQ(app->mainWindow->w(), 960);
    EXPECT_EQ(app->mainWindow->h(), 720);
    EXPECT_TRUE(app->mainWindow->shown());
    EXPECT_EQ(app->view->x(), 256);
    EXPECT_EQ(app->view->y(), 24);
    EXPECT_EQ(app->view->w(), 704);
    EXPECT_EQ(app->view->h(), 672);
    EXPECT_EQ(app->panel->status(), kLoadModelText);
    EXPECT_TRUE(seams().alerts.empty());
    EXPECT_TRUE(app->cameraModelRead);

    // The scene: blending, grey background, the view camera, one light, then
    // the joint links, the three axes and the grid in that order.
    EXPECT_TRUE(app->scene.getBlendMode());
    zv_Color bg = app->scene.getBackgroundColor();
    EXPECT_FLOAT_EQ(bg.getR(), 0.5f);
    EXPECT_FLOAT_EQ(bg.getG(), 0.5f);
    EXPECT_FLOAT_EQ(bg.getB(), 0.5f);
    EXPECT_EQ(app->scene.getCamera(), &app->viewCamera);
    ASSERT_EQ(app->scene.getLightList()->size(), 1u);
    EXPECT_EQ(app->scene.getLightList()->front(), &app->lightModel);
    std::vector<zv_Model*> models(app->scene.getModelList()->begin(), app->scene.getModelList()->end());
    std::vector<zv_Model*> want = {&app->jointLinkModel, &app->axisModels[0], &app->axisModels[1],
                                   &app->axisModels[2], &app->gridModel};
    EXPECT_EQ(models, want);
    for (const zv_Model& axis : app->axisModels)
        EXPECT_DOUBLE_EQ(axis.getLineWidth(), 3.0);
    // Each axis runs from 250 along it to the origin.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app->axisModels[i].getShape(), &app->axisLines[i]);
        zv_Vector end;
        (&end.x)[i] = 250.0;
        EXPECT_TRUE(zv_test::vecNear(app->axisLines[i].getVData(1)->getPosition(), end, 0));
        EXPECT_TRUE(zv_test::vecNear(app->axisLines[i].getVData(2)->getPosition(), 0, 0, 0, 0));
    }
    // The grid: 51 pairs of segments 10 apart, the second of each pair running
    // from x 250 to -250 with z going from 250 down.
    EXPECT_EQ(app->gridModel.getShape(), &app->gridLines);
    EXPECT_DOUBLE_EQ(app->gridModel.getLineWidth(), 1.0);
    struct GridPoint
    {
        int id;
        double x, z;
    };
    for (const GridPoint& g : {GridPoint{1, -250, -250}, GridPoint{2, -250, 250}, GridPoint{3, 250, 250},
                               GridPoint{4, -250, 250}, GridPoint{7, 250, 240}, GridPoint{201, 250, -250},
                               GridPoint{203, 250, -250}, GridPoint{204, -250, -250}})
        EXPECT_TRUE(zv_test::vecNear(app->gridLines.getVData(g.id)->getPosition(), g.x, 0, g.z, 0)) << g.id;
    EXPECT_EQ(app->gridLines.getVData(205), nullptr);
    EXPECT_EQ(app->jointLinkModel.getShape(), &app->jointLinkLines);
    EXPECT_FLOAT_EQ(app->jointLinkModel.getLineColor()->getG(), 1.0f);
    EXPECT_DOUBLE_EQ(app->jointLinkModel.getLineWidth(), 3.0);

    // The light shines along (-1, -1, -1); the view camera looks at the origin
    // from (100 cos 135°, 66, 100 sin 135°).
    zv_Vector lightDir = app->lightModel.getVec();
    EXPECT_TRUE(
        zv_test::vecNear(lightDir, -1 / std::sqrt(3.0), -1 / std::sqrt(3.0), -1 / std::sqrt(3.0), 1e-9));
    EXPECT_TRUE(zv_test::vecNear(app->viewCamera.getPosition(), -70.710678, 66.0, 70.710678, 1e-5));
    zv_Vector toOrigin = zv_Vector(0, 0, 0) - app->viewCamera.getPosition();
    toOrigin.normalize();
    EXPECT_TRUE(zv_test::vecNear(app->viewCamera.getVec(), toOrigin, 1e-9));

    // The camera rig: two objects, the camera model on the second body.
    const CharacterSlot& rig = app->slots[PantomoApp::kCameraSlot];
    ASSERT_EQ(rig.getObjectCount(), 2);
    EXPECT_EQ(rig.getObjectNames()[0], "<target>");
    EXPECT_EQ(rig.getObjectNames()[1], "<camera>");
    EXPECT_EQ(rig.getBodyModel(1)->getShape(), &app->cameraShape);
    EXPECT_GT(app->cameraShape.getFaceSize(), 0);
    EXPECT_EQ(app->slotInfos[PantomoApp::kCameraSlot].mode, ModeMotionMaking);
    EXPECT_TRUE(rig.getRecordHistory());
    for (int i = 0; i < PantomoApp::kCameraSlot; ++i)
        EXPECT_EQ(app->slotInfos[i].mode, ModeJointPosition);
    EXPECT_GT(app->markerSphere.getFaceSize(), 0);

    // At start the pose widgets wait for the lock; the parent button does not.
    EXPECT_FALSE(app->panel->poseGroup->active());
    EXPECT_TRUE(app->panel->parentSetButton->active());
}

TEST_F(AppLoopTest, TheViewIsDrawnInTheScenesBackground)
{
    // The floor grid reaches the top of the view: without it the corner shows the background.
    app->scene.removeModel(&app->gridModel);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->turn());
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(zv_CopyWindowPixels(app->view.get(), &w, &h, &rgba));
    ASSERT_EQ(w, 704);
    ASSERT_EQ(h, 672);
    // A corner of the view: the background (0.5 grey).
    const unsigned char* p = &rgba[(size_t(5) * w + 5) * 4];
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_NEAR(p[2], 128, 2);
}

// Pixel counts of one drawn frame of the view.
struct ViewPixels
{
    int red = 0, green = 0, blue = 0; // pure axis colours
    int notGrey = 0;                  // anything off the 0.5 grey background
};

ViewPixels drawnPixels(PantomoApp& app)
{
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(app.turn());
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ViewPixels n;
    EXPECT_TRUE(zv_CopyWindowPixels(app.view.get(), &w, &h, &rgba));
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        n.red += r > 200 && g < 60 && b < 60;
        n.green += g > 200 && r < 60 && b < 60;
        n.blue += b > 200 && r < 60 && g < 60;
        n.notGrey += std::abs(r - 128) > 16 || std::abs(g - 128) > 16 || std::abs(b - 128) > 16;
    }
    return n;
}

TEST_F(AppLoopTest, GridAndAxesAreDrawnAndFollowTheirToggles)
{
    const ViewPixels all = drawnPixels(*app);
    // Each axis is a 3-pixel line well over a hundred pixels long on screen.
    EXPECT_GT(all.red, 150);
    EXPECT_GT(all.green, 150);
    EXPECT_GT(all.blue, 150);

    pick(*app, CmdGrid);
    const ViewPixels noGrid = drawnPixels(*app);
    EXPECT_GT(noGrid.red, 150);
    // 102 grid lines across the floor.
    EXPECT_GT(all.notGrey - noGrid.notGrey, 2000) << all.notGrey << " " << noGrid.notGrey;

    pick(*app, CmdAxis);
    const ViewPixels none = drawnPixels(*app);
    EXPECT_EQ(none.red, 0);
    EXPECT_EQ(none.green, 0);
    EXPECT_EQ(none.blue, 0);
}

TEST_F(AppLoopTest, EveryMenuCommandReachesItsHandler)
{
    // The menu settles the slot choice and the view toggles itself; every other command has
    // one entry in the turn's table.
    auto settledByMenu = [](int c) {
        return (c >= CmdSlotFirst && c <= CmdSlotLast) || (c >= CmdWire && c <= CmdCameraWork);
    };
    std::map<int, int> entries;
    for (const TurnCommand& entry : PantomoApp::commandTable()) {
        if (entry.command != 0)
            ++entries[entry.command];
    }
    for (int command = 1; command <= 40; ++command)
        EXPECT_EQ(entries[command], settledByMenu(command) ? 0 : 1) << "command " << command;

    for (int command = 1; command <= 40; ++command) {
        if (!settledByMenu(command))
            continue;
        SCOPED_TRACE("command " + std::to_string(command));
        pick(*app, command);
        ASSERT_TRUE(app->turn());
        // The number stays until the next pick; no handler takes it.
        EXPECT_EQ(app->panel->pendingCommand, command);
    }

    // The camera slot is in motion-making mode, so the edit commands run on it; its target
    // stands away from where the view looks.
    pick(*app, CmdSlotLast);
    ASSERT_TRUE(app->turn());
    ASSERT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
    app->slots[PantomoApp::kCameraSlot].getJointModel(0)->glMoveTo(40, 10, -20);

    // What each handler shows on the camera slot, with every question answered No and every
    // dialog cancelled: a message, question, file dialog title, prompt or status text.
    const std::map<int, std::string> shown = {
        {CmdNewScene, "現在編集中のシーンを消去して、新しいシーンの作成を始めます。\nよろしいですか？"},
        {CmdSceneOpen, "読み込むシーンファイルを指定してください"},
        {CmdSceneSave, "シーンデータを保存するファイル名を指定してください"},
        {CmdLightDiffuse, "Diffuse Color"},
        {CmdLightAmbient, "Ambient Color"},
        {CmdLightEmission, "Emission Color"},
        {CmdLightSpecular, "Specular Color"},
        {CmdLightShininess, "Shininess"},
        {CmdExit, kCloseQuestion},
        {CmdModelOpen, "モデルを読み込む時は親子関係のロックを外して下さい。"},
        {CmdSetupOpen, "カメラにセットアップデータは必要ありません。"},
        {CmdMotionOpen, "読み込むモーションデータのファイルを指定してください"},
        {CmdMotionAdd, "読み込むモーションデータのファイルを指定してください"},
        {CmdSetupSave, "カメラにセットアップデータは必要ありません。"},
        {CmdMotionSave,
         "キーが登録されていません。最低でも1フレーム以上のキーを登録してから保存してください"},
        {CmdSnap, "保存するスナップショットのファイル名を指定してください"},
        {CmdCapture, "出力する連番ファイルの場所と名前を指定してください"},
        {CmdUndo, "アンドゥしました。"},
        {CmdRedo, "リドゥしました。"},
        {CmdCopy, "現在のポーズをコピーしました。"},
        {CmdPaste, "ポーズをペーストしました。キーフレームへの反映はしていませんので注意してください。"},
        {CmdMotionClear, "現在編集中のモーションを消去します。\nよろしいですか？"},
        {CmdSlotInit, "カメラを消去することはできません。"},
        {CmdAbout, openGLEdition().aboutText},
    };
    // In table order, so Copy comes before Paste.
    for (const TurnCommand& entry : PantomoApp::commandTable()) {
        if (entry.command == 0)
            continue;
        SCOPED_TRACE("command " + std::to_string(entry.command));
        ScriptedSeams& s = seams();
        s.messages.clear();
        s.questions.clear();
        s.prompts.clear();
        s.fileRequests.clear();
        app->panel->setStatus("");
        pick(*app, entry.command);
        ASSERT_TRUE(app->turn());
        EXPECT_EQ(app->panel->pendingCommand, 0);
        if (entry.command == CmdViewPoint) {
            EXPECT_TRUE(zv_test::vecNear(app->viewController.getFocus(), 40, 10, -20, 1e-9));
            continue;
        }
        std::vector<std::string> texts = s.messages;
        texts.insert(texts.end(), s.questions.begin(), s.questions.end());
        texts.insert(texts.end(), s.prompts.begin(), s.prompts.end());
        for (const FileDialogRequest& r : s.fileRequests)
            texts.push_back(r.title);
        texts.push_back(app->panel->status());
        ASSERT_EQ(shown.count(entry.command), 1u);
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown.at(entry.command)), texts.end());
        if (entry.command == CmdAbout) {
            EXPECT_EQ(s.messages.at(0).rfind("ZV Pantomo (Gestura Ver.3.7.1) OpenGL Edition\n", 0), 0u);
        }
    }
    EXPECT_TRUE(seams().exits.empty());
}

TEST_F(AppLoopTest, PicksMadeInADialogWaitForTheirPlaceInTheTurn)
{
    // Seams that pick a command while the file dialog is open, as a click on the menu bar
    // behind the dialog does.
    struct PickingSeams : ScriptedSeams
    {
        std::function<void()> during;
        std::vector<std::string> runFileDialog(const FileDialogRequest& request) override
        {
            if (during)
                std::exchange(during, nullptr)();
            return ScriptedSeams::runFileDialog(request);
        }
    } s;
    setAppSeams(&s);

    // One scene or file command a turn: Motion Open picked in Scene Open's dialog waits.
    s.during = [&] { pick(*app, CmdMotionOpen); };
    pick(*app, CmdSceneOpen);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(s.fileRequests.size(), 1u);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(app->panel->pendingCommand, CmdMotionOpen);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->panel->pendingCommand, 0);
    EXPECT_EQ(s.messages,
              std::vector<std::string>{
                  "モーションデータを読み込む前にモデルとセットアップデータを読み込んでください。"});

    // A command tested later in the turn runs in the same turn.
    s.messages.clear();
    s.during = [&] { pick(*app, CmdAbout); };
    pick(*app, CmdSceneSave);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(s.fileRequests.size(), 2u);
    EXPECT_EQ(s.messages, std::vector<std::string>{openGLEdition().aboutText});
    EXPECT_EQ(app->panel->pendingCommand, 0);
    setAppSeams(&seams());
}

TEST_F(AppLoopTest, OnlyTheLastOfTwoPicksInOneDispatchIsHandled)
{
    pick(*app, CmdMotionOpen);
    pick(*app, CmdAbout);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(seams().messages.size(), 1u);
    EXPECT_EQ(app->panel->status(), kLoadModelText);
    // The same command twice in a row is handled twice.
    pick(*app, CmdAbout);
    ASSERT_TRUE(app->turn());
    pick(*app, CmdAbout);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(seams().messages.size(), 3u);
}

TEST_F(AppLoopTest, ViewTogglesFlipAndReportTheirEdgesOnce)
{
    ControlPanel& panel = *app->panel;
    // The loop has read them already: start states are plain on or off.
    EXPECT_EQ(panel.wireToggleEdge(), EdgeStaysOff);
    EXPECT_EQ(panel.jointToggleEdge(), EdgeStaysOn);
    struct Case
    {
        int command;
        int* toggle;
        EdgeState (ControlPanel::*edge)();
        bool startsOn;
    };
    const Case cases[] = {
        {CmdWire, &panel.toggles.wire, &ControlPanel::wireToggleEdge, false},
        {CmdJoint, &panel.toggles.jointMarkers, &ControlPanel::jointToggleEdge, true},
        {CmdAxis, &panel.toggles.axes, &ControlPanel::axisToggleEdge, true},
        {CmdGrid, &panel.toggles.grid, &ControlPanel::gridToggleEdge, true},
        {CmdRing, &panel.toggles.ring, &ControlPanel::ringToggleEdge, true},
        {CmdCameraWork, &panel.toggles.cameraWork, &ControlPanel::cameraWorkToggleEdge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        EXPECT_EQ(*c.toggle != 0, c.startsOn);
        EXPECT_EQ((panel.*c.edge)(), c.startsOn ? EdgeStaysOn : EdgeStaysOff);
        pick(*app, c.command);
        EXPECT_EQ(*c.toggle, c.startsOn ? 0 : FL_MENU_VALUE);
        EXPECT_EQ((panel.*c.edge)(), c.startsOn ? EdgeTurnsOff : EdgeTurnsOn);
        EXPECT_EQ((panel.*c.edge)(), c.startsOn ? EdgeStaysOff : EdgeStaysOn);
        pick(*app, c.command);
        EXPECT_EQ(*c.toggle != 0, c.startsOn);
        EXPECT_EQ((panel.*c.edge)(), c.startsOn ? EdgeTurnsOn : EdgeTurnsOff);
        EXPECT_EQ((panel.*c.edge)(), c.startsOn ? EdgeStaysOn : EdgeStaysOff);
    }
}

TEST_F(AppLoopTest, SlotChoiceSwitchesSlots)
{
    // The camera slot: its two objects are listed and it is in motion-making mode.
    pick(*app, CmdSlotLast);
    EXPECT_EQ(app->panel->selectedSlot, 8);
    int checked = 0;
    for (int command = CmdSlotFirst; command <= CmdSlotLast; ++command)
        checked += app_test::commandItem(*app, command)->value() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.currentSlot, 8);
    EXPECT_EQ(app->panel->slotChoice->value(), 8);
    ASSERT_EQ(app->panel->objectBrowser->size(), 2);
    EXPECT_STREQ(app->panel->objectBrowser->text(1), "<target>");
    EXPECT_STREQ(app->panel->objectBrowser->text(2), "<camera>");
    EXPECT_EQ(app->panel->objectBrowser->selected(1), 1);
    EXPECT_EQ(app->selection.object, 0);
    // The picking step of the same turn took the reset of the keyframe list.
    EXPECT_FALSE(app->selection.keyframeListReset);
    EXPECT_EQ(app->selection.keyframe, -1);
    EXPECT_EQ(app->panel->lockButton->value(), 1);
    EXPECT_EQ(title(), "ZV Pantomo Ver.3.7.1 [GL]  - ");
    EXPECT_EQ(app->panel->status().rfind("モーション作成モードです。", 0), 0u);
    const CharacterSlot& rig = app->slots[8];
    EXPECT_TRUE(contains(app->scene.getModelList(), rig.getJointModel(0)));
    EXPECT_TRUE(contains(app->scene.getModelList(), rig.getBodyModel(1)));
    EXPECT_EQ(rig.getJointModel(1)->getShape(), &app->markerSphere);
    EXPECT_TRUE(rig.getJointModel(1)->getSmoothMode());

    // An empty slot: empty lists, the request to load a model, the title kept.
    pick(*app, CmdSlotFirst + 2);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.currentSlot, 2);
    EXPECT_EQ(app->panel->objectBrowser->size(), 0);
    EXPECT_EQ(app->panel->keyframeBrowser->size(), 0);
    EXPECT_EQ(app->selection.object, -1);
    EXPECT_EQ(app->panel->status(), kLoadModelText);
    EXPECT_EQ(title(), "ZV Pantomo Ver.3.7.1 [GL]  - ");
    EXPECT_EQ(app->panel->lockButton->value(), 0);

    // While the current slot plays, a pick waits until playback stops.
    app->slotInfos[2].mode = ModePlaying;
    pick(*app, CmdSlotFirst + 5);
    ASSERT_TRUE(app->turn());
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.currentSlot, 2);
    EXPECT_EQ(app->panel->slotChoice->value(), 2);
    app->slotInfos[2].mode = ModeJointPosition;
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.currentSlot, 5);
    EXPECT_EQ(app->panel->slotChoice->value(), 5);

    // A value picked in the choice itself is only a display: the next turn
    // shows the menu's slot again.
    app->panel->slotChoice->value(1);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.currentSlot, 5);
    EXPECT_EQ(app->panel->slotChoice->value(), 5);
}

TEST_F(AppLoopTest, ResizeLaysOutTheViewAndThePanel)
{
    app->mainWindow->resize(app->mainWindow->x(), app->mainWindow->y(), 1200, 900);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->view->x(), 256);
    EXPECT_EQ(app->view->y(), 24);
    EXPECT_EQ(app->view->w(), 944);
    EXPECT_EQ(app->view->h(), 852);
    EXPECT_EQ(zv_PixelSurface::getScreenWidth(), 944);
    EXPECT_EQ(zv_PixelSurface::getScreenHeight(), 852);
    EXPECT_EQ(app->panel->menuBar->w(), 1200);
    EXPECT_EQ(app->panel->statusLine->y(), 876);
    EXPECT_EQ(app->panel->statusLine->w(), 1200);
    EXPECT_EQ(app->panel->objectBrowser->h(), 468);
    EXPECT_EQ(app->panel->keyframeBrowser->h(), 468);
    EXPECT_EQ(app->panel->keyframeBrowser->x(), 128);
    // The rest of the panel stays.
    EXPECT_EQ(app->panel->lockButton->y(), 296);
    EXPECT_EQ(app->panel->slotChoice->y(), 348);
}

TEST_F(AppLoopTest, CtrlTabTogglesLocalModeOnceAndCtrlGreysThePanel)
{
    seams().flKeys.insert(FL_Control_L);
    seams().specialKeys.insert(zv_KeyTab);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->panel->localCheck->value(), 1);
    EXPECT_FALSE(app->panel->panelGroup->active());
    EXPECT_TRUE(app->panel->menuBar->active());
    seams().specialKeys.clear();
    ASSERT_TRUE(app->turn());
    seams().flKeys = {FL_Control_R};
    seams().specialKeys.insert(zv_KeyTab);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->panel->localCheck->value(), 0);
    // Tab alone does nothing; releasing Ctrl makes the panel usable again.
    seams().flKeys.clear();
    seams().specialKeys.clear();
    ASSERT_TRUE(app->turn());
    seams().specialKeys.insert(zv_KeyTab);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->panel->localCheck->value(), 0);
    EXPECT_TRUE(app->panel->panelGroup->active());
}

TEST_F(AppLoopTest, CameraWorkViewsThroughTheRigAndShowsThePicture)
{
    const CharacterSlot& rig = app->slots[8];
    pick(*app, CmdCameraWork);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->scene.getCamera(), rig.getJointModel(1));
    EXPECT_TRUE(contains(app->scene.getOverlayList(), &app->cameraOverlay));
    EXPECT_FALSE(contains(app->scene.getModelList(), rig.getBodyModel(1)));
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->scene.getCamera(), rig.getJointModel(1));

    pick(*app, CmdCameraWork);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->scene.getCamera(), &app->viewCamera);
    EXPECT_FALSE(contains(app->scene.getOverlayList(), &app->cameraOverlay));
    EXPECT_TRUE(contains(app->scene.getModelList(), rig.getJointModel(0)));
    EXPECT_TRUE(contains(app->scene.getModelList(), rig.getBodyModel(1)));
}

TEST_F(AppLoopTest, ClosingAsksAndEndsOnlyOnYes)
{
    seams().askAnswers = {false};
    app->mainWindow->do_callback();
    ASSERT_EQ(seams().questions.size(), 1u);
    EXPECT_EQ(seams().questions[0], kCloseQuestion);
    EXPECT_TRUE(seams().exits.empty());
    EXPECT_TRUE(app->turn());
    EXPECT_TRUE(app->mainWindow->shown());

    seams().askAnswers = {true};
    app->mainWindow->do_callback();
    EXPECT_EQ(seams().exits, std::vector<int>{0});
    EXPECT_FALSE(app->turn());
}

TEST_F(AppLoopTest, ExitCommandLeavesTheLoopOnlyOnYes)
{
    seams().askAnswers = {false, true};
    pick(*app, CmdExit);
    EXPECT_TRUE(app->turn());
    pick(*app, CmdExit);
    EXPECT_FALSE(app->turn());
    EXPECT_EQ(seams().questions.size(), 2u);
    // An orderly end: no process exit.
    EXPECT_TRUE(seams().exits.empty());
}

TEST_F(AppLoopTest, TheLoopRunsSixtyTurnsASecond)
{
    // The fake clock moves only while the loop sleeps for its frame slot:
    // two seconds of turns.
    uint32_t start = clock.now;
    int turns = 0;
    while (uint32_t(clock.now - start) < 2000) {
        ASSERT_TRUE(app->turn());
        ++turns;
    }
    EXPECT_NEAR(turns, 120, 2);
    EXPECT_NEAR(app->frameController.getFPS(), 60, 1);
    EXPECT_EQ(app->frameController.getSkipPerSecond(), 0);
}

TEST_F(AppLoopTest, KeyDeselectButtonClearsTheKeySelection)
{
    ASSERT_TRUE(app->turn());
    app->selection.keyframe = 3;
    app->selection.keyframeListReset = false;
    app->panel->keyDeselectButton->value(1);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.keyframe, -1);
    EXPECT_TRUE(app->selection.keyframeListReset);
    // Held: no second edge.
    app->selection.keyframe = 2;
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(app->selection.keyframe, 2);
}

// A missing camera model or picture: the alert, and the prism in its place.
class AppCameraFilesTest : public testing::TestWithParam<std::pair<bool, bool>>
{
};

TEST_P(AppCameraFilesTest, MissingCameraFilesGiveTheAlertAndThePrism)
{
    ZV_REQUIRE_DISPLAY();
    app_test::SeamsGuard guard;
    app_test::FakeClock clock;
    app_test::WorkDir dir(GetParam().first, GetParam().second);
    PantomoApp app(openGLEdition());
    app.startUp();
    ASSERT_EQ(guard.seams.alerts.size(), 1u);
    EXPECT_EQ(guard.seams.alerts[0], kCameraAlert);
    EXPECT_FALSE(app.cameraModelRead);
    const CharacterSlot& rig = app.slots[PantomoApp::kCameraSlot];
    ASSERT_EQ(rig.getObjectCount(), 2);
    EXPECT_EQ(rig.getBodyModel(1)->getShape(), &app.cameraFallbackShape);
    EXPECT_GT(app.cameraFallbackShape.getFaceSize(), 0);
    app_test::turnUntilDrawn(app);
    EXPECT_TRUE(app.turn());
}

INSTANTIATE_TEST_SUITE_P(Files, AppCameraFilesTest,
                         testing::Values(std::make_pair(false, true), std::make_pair(true, false),
                                         std::make_pair(false, false)));

namespace {

// A key press as FLTK delivers it to the main window: the 3D view has the
// focus, and a key it does not use goes to the menu bar as a shortcut.
void pressKey(PantomoApp& app, int key, int state, const char* text, Fl_Widget* focus = nullptr)
{
    static std::string buffer;
    buffer = text;
    Fl::e_keysym = key;
    Fl::e_original_keysym = key;
    Fl::e_state = state;
    Fl::e_text = &buffer[0];
    Fl::e_length = static_cast<int>(buffer.size());
    if (focus)
        Fl::focus(focus);
    else
        app.view->take_focus();
    Fl::handle(FL_KEYBOARD, app.mainWindow.get());
}

} // namespace

TEST_F(AppLoopTest, MenuShortcutsReachTheirCommandsFromTheView)
{
    struct Case
    {
        int key;
        int state;
        const char* text; // what the keyboard types with it
        int command;
    };
    const Case cases[] = {
        {'n', FL_CTRL, "\x0e", CmdMotionClear}, {'n', FL_CTRL | FL_SHIFT, "\x0e", CmdNewScene},
        {'o', FL_CTRL, "\x0f", CmdMotionOpen},  {'z', FL_CTRL, "\x1a", CmdUndo},
        {FL_F + 9, 0, "", CmdSlotLast},         {'1', FL_ALT, "1", CmdWire},
        {'0', FL_ALT, "0", CmdViewPoint},       {FL_F + 10, 0, "", CmdCameraWork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        app->panel->pendingCommand = 0;
        pressKey(*app, c.key, c.state, c.text);
        EXPECT_EQ(app->panel->pendingCommand, c.command);
    }
    EXPECT_EQ(app->panel->selectedSlot, 8);
    EXPECT_NE(app->panel->toggles.wire, 0);
    EXPECT_NE(app->panel->toggles.cameraWork, 0);
}

// A text field keeps some control keys as edits; the menu takes them first.
TEST_F(AppLoopTest, MenuShortcutsReachTheirCommandsFromATextField)
{
    const struct
    {
        int key;
        const char* text;
        int command;
    } cases[] = {{'i', "\t", CmdSlotInit},
                 {'j', "\n", CmdCapture},
                 {'m', "\r", CmdMotionAdd},
                 {'z', "\x1a", CmdUndo},
                 {'v', "\x16", CmdPaste}};
    Fl_Input* field = app->panel->posXInput;
    for (const auto& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        app->panel->pendingCommand = 0;
        pressKey(*app, c.key, FL_CTRL, c.text, field);
        EXPECT_EQ(app->panel->pendingCommand, c.command);
        EXPECT_STREQ(field->value(), "0.0");
    }
    // Other keys are the field's.
    app->panel->pendingCommand = 0;
    pressKey(*app, '5', 0, "5", field);
    EXPECT_EQ(app->panel->pendingCommand, 0);
    EXPECT_NE(std::string(field->value()).find('5'), std::string::npos);
}

TEST_F(AppLoopTest, TheTitleShowsAShiftJISMotionNameAsText)
{
    // A motion name read from a scene file written on Windows: "歩く.zvm" in Shift-JIS.
    app->slotInfos[PantomoApp::kCameraSlot].motionFile = "\x95\xe0\x82\xad.zvm";
    pick(*app, CmdSlotLast);
    ASSERT_TRUE(app->turn());
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - 歩く.zvm");
    // With changes not saved, marked.
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    camera.getHistory().Open(0);
    camera.getHistory().Close();
    ASSERT_TRUE(camera.isModified());
    app->setTitle(app->slotInfos[PantomoApp::kCameraSlot].motionFile);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - 歩く.zvm*");
}

TEST_F(AppLoopTest, SwitchingBackListsShiftJISObjectNamesAsText)
{
    // Object names of a Metasequoia file are Shift-JIS: "胴体" and "頭".
    app_test::writeCharacterMQO("sjis.mqo", {{"\x93\xb7\x91\xcc", zv_Vector(0, 15, 0), zv_Vector(8, 12, 4)},
                                             {"\x93\xaa", zv_Vector(0, 25, 0), zv_Vector(5, 6, 5)}});
    seams().fileAnswers.push_back({"sjis.mqo"});
    app->panel->pendingCommand = CmdModelOpen;
    ASSERT_TRUE(app->turn());
    ASSERT_EQ(app->slots[0].getObjectCount(), 3);
    for (int slot : {1, 0}) {
        pick(*app, CmdSlotFirst + slot);
        ASSERT_TRUE(app->turn());
    }
    ASSERT_EQ(app->selection.currentSlot, 0);
    ASSERT_EQ(app->panel->objectBrowser->size(), 3);
    EXPECT_STREQ(app->panel->objectBrowser->text(1), "<base>");
    EXPECT_STREQ(app->panel->objectBrowser->text(2), "胴体");
    EXPECT_STREQ(app->panel->objectBrowser->text(3), "頭");
}

// The view at rest: turns with nothing changed draw nothing, and each kind of change the
// picture depends on draws once more.
TEST_F(AppLoopTest, TheViewDrawsOnlyWhenThePictureChanges)
{
    // A character in the scene, and the timeline shown over the view.
    app_test::writeCharacterMQO("rest.mqo", {{"body", zv_Vector(0, 15, 0), zv_Vector(8, 12, 4)},
                                             {"head", zv_Vector(0, 25, 0), zv_Vector(5, 6, 5)}});
    seams().fileAnswers.push_back({"rest.mqo"});
    app->panel->pendingCommand = CmdModelOpen;
    ASSERT_TRUE(app->turn());
    ASSERT_EQ(app->slots[0].getObjectCount(), 3);
    app->timeline.show();
    // Turns until the picture settles.
    auto turns = [&](int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(app->turn());
    };
    turns(10);

    struct Change
    {
        const char* what;
        std::function<void(PantomoApp&)> apply;
    };
    const Change changes[] = {
        {"model", [](PantomoApp& a) { a.slots[0].getJointModel(1)->glMoveTo(3.0, 15.0, 0.0); }},
        {"material", [](PantomoApp& a) { a.gridModel.setLineColor(0.9f, 0.2f, 0.2f); }},
        {"light",
         [](PantomoApp& a) {
             zv_Material m = *a.lightModel.getInheritedMaterial();
             m.setDiffuse(0.3, 0.3, 0.3);
             a.lightModel.setMaterial(m);
         }},
        {"camera", [](PantomoApp& a) { a.viewCamera.glMoveTo(-60.0, 70.0, 80.0); }},
        {"overlay", [](PantomoApp& a) { a.scene.addOverlayModel(&a.cameraOverlay); }},
        {"timeline",
         [](PantomoApp& a) {
             a.timeline.setCurrentFrame(40);
             a.timeline.update(false);
         }},
        {"window size", [](PantomoApp& a) { a.mainWindow->size(1000, 760); }},
        {"expose", [](PantomoApp& a) { a.view->damage(FL_DAMAGE_EXPOSE); }},
    };
    for (const Change& change : changes) {
        const int before = app->view->getDrawCount();
        turns(5);
        EXPECT_EQ(app->view->getDrawCount(), before)
            << "turns at rest before the " << change.what << " change";
        EXPECT_FALSE(app->view->pictureChanged()) << change.what;
        change.apply(*app);
        turns(2);
        EXPECT_GT(app->view->getDrawCount(), before) << "the " << change.what << " change drew nothing";
        // The X server may answer a change (a resize's expose) a few turns later: the view
        // must come to rest within a few draws all the same.
        int after = app->view->getDrawCount();
        for (int settle = 0; settle < 10; ++settle) {
            turns(5);
            if (app->view->getDrawCount() == after)
                break;
            after = app->view->getDrawCount();
        }
        EXPECT_LE(after, before + 4) << "the " << change.what << " change kept drawing";
        turns(5);
        EXPECT_EQ(app->view->getDrawCount(), after) << "turns at rest after the " << change.what << " change";
    }
}
