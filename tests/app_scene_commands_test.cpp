// The scene-wide commands through real loop turns: scene open and save with
// the scene dialog, snapshots and picture sequences read from the view, the
// settings file, New Scene, Motion Clear, Slot Init and the light's material.
#include "app_edition.h"
#include "app_test_support.h"
#include "picture_output.h"
#include "scene_file.h"
#include "zv_display_support.h"
#include "zv_model.h"
#include "zv_platform_file.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

const char* const kLoadModelText = "MQO Open でモデルデータを読み込んでください。";
const char* const kMotionModeText =
    "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでオブジェクトが移動できます。";
const char* const kCaptureStart = "_0000.jpg という形式の名前で画像を出力します。\n"
                                  "画像が大量に出力されますので、出力先をよく確認してください。\n"
                                  "保存中は再生画面のまま、操作をしないでお待ちください。\n"
                                  "出力を開始してもよろしいですか？";
const char* const kCropQuestion = "画像サイズを強制的に4:3にしますか？\n"
                                  "(カメラアングルによっては見切れが発生するかもしれません)";

std::string robot()
{
    return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
           "Material 1 {\r\n\t\"m\" col(1 0 0 1) dif(0.8) amb(0.6) emi(0) spc(0) power(5)\r\n}\r\n"
           "Object \"body\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t10 0 0\r\n\t\t0 10 0\r\n\t}\r\n"
           "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n"
           "Object \"arm\" {\r\n\tvertex 3 {\r\n\t\t0 0 1\r\n\t\t10 0 1\r\n\t\t0 10 1\r\n\t}\r\n"
           "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
}

// A two-key motion of `frames` frames on every object of the slot.
void giveMotion(CharacterSlot& s, int frames)
{
    for (int i = 0; i < s.getObjectCount(); ++i) {
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 0, 0, -1);
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(i, 1, 0), zv_Vector(1, 1, 1), frames, 0,
                                 -1);
    }
    s.updateLastFrame();
}

// A motion whose first key (of length 0) holds object 0 at `at` from frame 0 on, then rises
// by one unit over `frames` frames; the other objects keep their places.
void giveStepMotion(CharacterSlot& s, const zv_Vector& at, int frames)
{
    for (int i = 0; i < s.getObjectCount(); ++i) {
        const zv_Vector p = i == 0 ? at : s.getJointModel(i)->getPosition();
        const zv_Vector rise = i == 0 ? zv_Vector(0, 1, 0) : zv_Vector(0, 0, 0);
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), p, zv_Vector(1, 1, 1), 0, 0, -1);
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), p + rise, zv_Vector(1, 1, 1), frames, 0, -1);
    }
    s.updateLastFrame();
}

zv_Vector worldPosition(const zv_Model* m)
{
    const zv_HVector h = m->getWorldPosition();
    return zv_Vector(h.x, h.y, h.z);
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool inScene(const zv_Scene& scene, const zv_Model* m)
{
    const zv_DisplayList::ModelList* list = scene.getModelList();
    return std::find(list->begin(), list->end(), m) != list->end();
}

// Seams whose colour chooser answers from a queue (empty: Cancel).
class ColourSeams : public app_test::ScriptedSeams
{
public:
    std::deque<std::array<double, 3>> colours;
    std::vector<std::array<double, 3>> offered;
    bool chooseColor(const std::string& title, double* r, double* g, double* b) override
    {
        prompts.push_back(title);
        offered.push_back({*r, *g, *b});
        if (colours.empty())
            return false;
        *r = colours.front()[0];
        *g = colours.front()[1];
        *b = colours.front()[2];
        colours.pop_front();
        return true;
    }
};

class SceneCommandTest : public testing::Test
{
protected:
    SceneCommandTest() { setAppSeams(&seams); }
    ~SceneCommandTest() override { setAppSeams(nullptr); }

    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        if (!settings.empty()) {
            ASSERT_TRUE(zv_test::writeFile("ZV_Pantomo.ini", settings));
        }
        ASSERT_EQ(mkdir("data", 0755), 0);
        ASSERT_TRUE(zv_test::writeFile("data/robo.mqo", robot()));
        // The setup and a 5-frame motion of the model, and a camera work.
        CharacterSlot s;
        ASSERT_TRUE(s.loadMQO("data/robo.mqo"));
        ASSERT_TRUE(s.writeSetup("data/robo.zvc"));
        giveMotion(s, 5);
        ASSERT_TRUE(s.writeMotion("data/walk.zvm"));

        app.reset(new PantomoApp(openGLEdition()));
        app->startUp();
        app_test::turnUntilDrawn(*app);
        ASSERT_TRUE(app->view->getDrawStatus());
        CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
        giveMotion(camera, 3);
        ASSERT_TRUE(camera.writeMotion("data/cam.zvm"));
        camera.clearMotion();
        camera.updateLastFrame();

        // The dialog runs the queued steps, one per event; then it is cancelled.
        app->sceneDialog->waitEvent = [this] {
            if (steps.empty()) {
                app->panel->sceneCancelButton->value(1);
            } else {
                std::function<void()> step = steps.front();
                steps.pop_front();
                step();
            }
            ++waits;
            return 1;
        };
    }
    void TearDown() override { app.reset(); }

    // Runs the command in the next turn, the file dialog answering name.
    void command(int number, const std::string& name = std::string())
    {
        if (!name.empty())
            seams.fileAnswers.push_back({name});
        app->panel->pendingCommand = number;
        app->turn();
        EXPECT_EQ(app->panel->pendingCommand, 0);
    }
    void press(Fl_Button* b)
    {
        steps.push_back([b] { b->value(1); });
    }
    void pressOk() { press(app->panel->sceneOkButton); }
    std::string input(int row) const { return app->panel->sceneFileInputs[size_t(row)]->value(); }
    std::string title() const { return app->mainWindow->label() ? app->mainWindow->label() : ""; }
    void clearSeams()
    {
        seams.messages.clear();
        seams.alerts.clear();
        seams.questions.clear();
        seams.prompts.clear();
        seams.fileRequests.clear();
    }
    // A scene naming slot 1 fully, slot 3's model only and the camera work.
    std::string writeScene(const std::string& path)
    {
        SceneNames names;
        names[0] = "data/robo.mqo";
        names[1] = "data/robo.zvc";
        names[2] = "data/walk.zvm";
        names[6] = "data/robo.mqo";
        names[kSceneCameraRow] = "data/cam.zvm";
        EXPECT_TRUE(writeSceneFile(path, names, 7));
        return path;
    }
    void openScene(const std::string& path)
    {
        pressOk();
        command(CmdSceneOpen, path);
    }

    std::string settings;
    ColourSeams seams;
    app_test::FakeClock clock;
    app_test::WorkDir dir;
    std::unique_ptr<PantomoApp> app;
    std::deque<std::function<void()>> steps;
    int waits = 0;
};

TEST_F(SceneCommandTest, OpenLoadsEverySlotAndShowsTheCamera)
{
    openScene(writeScene("a.zvs"));
    EXPECT_TRUE(seams.alerts.empty());
    ASSERT_EQ(seams.fileRequests.size(), 1u);
    EXPECT_EQ(seams.fileRequests[0].title, "読み込むシーンファイルを指定してください");
    EXPECT_EQ(seams.fileRequests[0].pattern, "*.zvs");
    EXPECT_EQ(seams.fileRequests[0].type, 0);
    EXPECT_STREQ(app->panel->sceneDialogWindow->label(),
                 "以下のファイルを読み込みます。ファイル名を確認してください。");
    EXPECT_FALSE(app->panel->sceneDialogWindow->visible());

    CharacterSlot& one = app->slots[0];
    ASSERT_EQ(one.getObjectCount(), 3);
    EXPECT_EQ(one.updateLastFrame(), 5);
    EXPECT_TRUE(one.isLinked());
    EXPECT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    EXPECT_EQ(app->slotInfos[0].motionFile, "data/walk.zvm");
    EXPECT_EQ(app->slots[2].getObjectCount(), 3);
    EXPECT_EQ(app->slotInfos[2].mode, ModeJointPosition);
    EXPECT_TRUE(inScene(app->scene, app->slots[2].getBodyModel(1)));
    EXPECT_EQ(app->slots[PantomoApp::kCameraSlot].updateLastFrame(), 3);

    // Every slot's joint markers are drawn smooth, as a switch to the slot draws them.
    for (int k : {0, 2, PantomoApp::kCameraSlot}) {
        for (int i = 0; i < app->slots[k].getObjectCount(); ++i)
            EXPECT_TRUE(app->slots[k].getJointModel(i)->getSmoothMode()) << k << " " << i;
    }

    // The camera slot is current everywhere.
    EXPECT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
    EXPECT_EQ(app->panel->selectedSlot, PantomoApp::kCameraSlot);
    EXPECT_EQ(app->panel->slotChoice->value(), PantomoApp::kCameraSlot);
    EXPECT_STREQ(app->panel->slotChoice->text(0), "#1:robo");
    EXPECT_STREQ(app->panel->slotChoice->text(1), "#2:");
    EXPECT_STREQ(app->panel->slotChoice->text(2), "#3:robo");
    EXPECT_TRUE(app->panel->lockButton->value());
    EXPECT_EQ(app->panel->objectBrowser->size(), 2);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - data/cam.zvm");
    EXPECT_EQ(app->panel->status(), kMotionModeText);
    const Fl_Menu_Item* cameraItem = app_test::commandItem(*app, CmdSlotLast);
    ASSERT_NE(cameraItem, nullptr);
    EXPECT_TRUE(cameraItem->value());
    // The loop carries on with the camera slot.
    app->turn();
    EXPECT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
}

// After a scene open the characters of the other slots draw as they do after a switch to
// them and back (their joint markers smooth-shaded, not faceted).
TEST_F(SceneCommandTest, AfterAnOpenTheCharactersDrawAsAfterASlotSwitch)
{
    openScene(writeScene("a.zvs"));
    // The view close to slot 1's joint markers, which stand at the model's origin, with the
    // camera rig moved out of the way.
    app->slots[PantomoApp::kCameraSlot].getJointModel(0)->glMoveTo(200.0, 0.0, 0.0);
    for (int i = 0; i < app->slots[2].getObjectCount(); ++i)
        app->slots[2].getJointModel(i)->glMoveTo(-200.0, 0.0, 0.0);
    app->viewCamera.glMoveTo(-2.0, 2.5, -3.0);
    app->viewCamera.glFocus(0.0, 0.0, 0.0);
    app->turn();
    zv_Image opened;
    ASSERT_TRUE(app->view->snapImage(&opened, 1));
    app->panel->selectedSlot = 0;
    app->turn();
    app->turn();
    app->panel->selectedSlot = PantomoApp::kCameraSlot;
    app->turn();
    // Slot 1 keeps the colour of its selected joint from its turns as the current slot.
    app->slots[0].setJointMarkers(&app->markerSphere);
    app->turn();
    zv_Image switched;
    ASSERT_TRUE(app->view->snapImage(&switched, 1));
    ASSERT_EQ(opened.getWidth(), switched.getWidth());
    ASSERT_EQ(opened.getHeight(), switched.getHeight());
    int differing = 0;
    for (int y = 0; y < opened.getHeight(); ++y) {
        for (int x = 0; x < opened.getWidth(); ++x) {
            if (std::abs(opened.getR(x, y) - switched.getR(x, y)) > 2 ||
                std::abs(opened.getG(x, y) - switched.getG(x, y)) > 2 ||
                std::abs(opened.getB(x, y) - switched.getB(x, y)) > 2)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SceneCommandTest, SaveWritesTheSceneAndTheMotionsAndOpensItAgain)
{
    openScene(writeScene("a.zvs"));
    std::string walkBefore = fileText("data/walk.zvm");
    ASSERT_EQ(std::remove("data/walk.zvm"), 0);
    ASSERT_EQ(std::remove("data/cam.zvm"), 0);

    clearSeams();
    pressOk();
    clock.now = 987654;
    command(CmdSceneSave, "b"); // the chooser appends .zvs
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_EQ(seams.fileRequests[0].title, "シーンデータを保存するファイル名を指定してください");
    EXPECT_EQ(seams.fileRequests[0].type, 2);
    EXPECT_STREQ(app->panel->sceneDialogWindow->label(),
                 "以下のファイルを保存します。ファイル名を確認してください。");
    EXPECT_EQ(app->panel->status(), "全てのデータの保存処理を終了しました。");
    EXPECT_TRUE(app->slotInfos[0].hasMotion);
    EXPECT_FALSE(app->slotInfos[3].hasMotion);

    SceneNames rows;
    rows[0] = "data/robo.mqo";
    rows[1] = "data/robo.zvc";
    rows[2] = "data/walk.zvm";
    rows[6] = "data/robo.mqo";
    rows[kSceneCameraRow] = "data/cam.zvm";
    std::string expected = "ZVS Type-1\r\n987654\r\n";
    for (const std::string& row : rows)
        expected += row + "\r\n";
    EXPECT_EQ(fileText("b.zvs"), expected);
    EXPECT_EQ(fileText("data/walk.zvm").substr(0, 16), walkBefore.substr(0, 16));
    EXPECT_TRUE(zv_FileExists("data/cam.zvm"));

    // New Scene, then the saved scene brings the slots back.
    seams.askAnswers = {true};
    command(CmdNewScene);
    ASSERT_EQ(app->slots[0].getObjectCount(), 0);
    ASSERT_TRUE(writeSceneFile(
        "b.zvs",
        [] {
            SceneNames n;
            n[0] = "data/robo.mqo";
            n[1] = "data/robo.zvc";
            n[2] = "data/walk.zvm";
            n[kSceneCameraRow] = "data/cam.zvm";
            return n;
        }(),
        1));
    clearSeams();
    openScene("b.zvs");
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_EQ(app->slots[0].updateLastFrame(), 5);
    EXPECT_EQ(app->slots[PantomoApp::kCameraSlot].updateLastFrame(), 3);
}

// The save writes the current slot's motion: the title drops its mark, and shows the name
// the dialog gave.
TEST_F(SceneCommandTest, SaveShowsTheWrittenMotionInTheTitle)
{
    openScene(writeScene("a.zvs"));
    const std::string base = std::string(openGLEdition().windowTitle) + " - ";
    const CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    auto addKeyframe = [&] {
        app->panel->frameCountInput->value("4");
        app->panel->keyButtons[0]->value(1);
        app->turn();
        app->panel->keyButtons[0]->value(0);
        app->turn();
        ASSERT_TRUE(camera.isModified());
    };
    addKeyframe();
    EXPECT_EQ(title(), base + "data/cam.zvm*");
    pressOk();
    command(CmdSceneSave, "b.zvs");
    EXPECT_FALSE(camera.isModified());
    EXPECT_EQ(title(), base + "data/cam.zvm");

    addKeyframe();
    steps.push_back([this] { app->panel->sceneFileInputs[kSceneCameraRow]->value("data/cam2.zvm"); });
    pressOk();
    command(CmdSceneSave, "b.zvs");
    EXPECT_TRUE(zv_FileExists("data/cam2.zvm"));
    EXPECT_EQ(title(), base + "data/cam2.zvm");
}

TEST_F(SceneCommandTest, SaveWritesAPoseOfKeyframesAtFrameZero)
{
    // A pose: one keyframe per object at frame 0, so the last frame is 0.
    openScene(writeScene("a.zvs"));
    CharacterSlot& s = app->slots[0];
    s.clearMotion();
    for (int i = 0; i < s.getObjectCount(); ++i)
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(i, 7, 0), zv_Vector(1, 1, 1), 0, 0, -1);
    ASSERT_EQ(s.updateLastFrame(), 0);
    app->slotInfos[0].motionFile = "data/pose.zvm";

    clearSeams();
    pressOk();
    command(CmdSceneSave, "p.zvs");
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_TRUE(seams.questions.empty());
    ASSERT_TRUE(zv_FileExists("data/pose.zvm")) << "the pose was not written";

    CharacterSlot back;
    ASSERT_TRUE(back.loadMQO("data/robo.mqo"));
    ASSERT_TRUE(back.readSetup("data/robo.zvc"));
    ASSERT_TRUE(back.readMotion("data/pose.zvm", false, false));
    ASSERT_EQ(back.getKeyframeCount(2), 1);
    EXPECT_EQ(back.getTrack(2)->getPosition(0).y, 7.0);
}

TEST_F(SceneCommandTest, CancelAndUnreadableFilesKeepTheSlots)
{
    openScene(writeScene("a.zvs"));
    ASSERT_EQ(app->slots[0].getObjectCount(), 3);
    // Cancel in the dialog: nothing is lost.
    clearSeams();
    press(app->panel->sceneCancelButton);
    command(CmdSceneOpen, "a.zvs");
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    EXPECT_EQ(app->slotInfos[0].modelFile, "data/robo.mqo");
    EXPECT_FALSE(app->panel->sceneDialogWindow->visible());
    // The window closed by the window manager counts as Cancel.
    steps.push_back([this] { app->panel->sceneDialogWindow->hide(); });
    command(CmdSceneOpen, "a.zvs");
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    // A file that does not open: its alert, no dialog.
    clearSeams();
    waits = 0;
    command(CmdSceneOpen, "nothing.zvs");
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    ASSERT_EQ(seams.alerts.size(), 1u);
    EXPECT_NE(seams.alerts[0].find("nothing.zvs の読み込みに失敗しました。\nファイルが開けません。"),
              std::string::npos);
    // An empty file and one of another kind: the alert says so, then the dialog shows the
    // names of its last use and Cancel keeps the slots.
    for (const char* text : {"", "ZVM_HEADER_0.31\n"}) {
        ASSERT_TRUE(zv_test::writeFile("other.zvs", text));
        clearSeams();
        press(app->panel->sceneCancelButton);
        command(CmdSceneOpen, "other.zvs");
        ASSERT_EQ(seams.alerts.size(), 1u) << text;
        EXPECT_NE(seams.alerts[0].find("違う種類のファイルを読み込もうとしました。"), std::string::npos);
        EXPECT_EQ(input(0), "data/robo.mqo");
        EXPECT_EQ(app->slots[0].getObjectCount(), 3);
        EXPECT_EQ(app->slotInfos[0].modelFile, "data/robo.mqo");
    }
    // Unsaved work: the question first; No ends before the dialog.
    CharacterSlot& s = app->slots[0];
    s.getHistory().Open(0);
    s.getHistory().Close();
    ASSERT_TRUE(s.isModified());
    clearSeams();
    waits = 0;
    seams.askAnswers = {false};
    command(CmdSceneOpen, "a.zvs");
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(s.isModified());
    // Yes, then OK: the scene is read again.
    seams.askAnswers = {true};
    openScene("a.zvs");
    EXPECT_FALSE(app->slots[0].isModified());
    EXPECT_EQ(app->slots[0].updateLastFrame(), 5);
}

TEST_F(SceneCommandTest, DialogRowsChecksAndSelectButtons)
{
    openScene(writeScene("a.zvs"));
    // A different first line keeps the names of the last use; OK loads them.
    ASSERT_TRUE(zv_test::writeFile("other.zvs", "ZVM Type-1\r\n1\r\nx.mqo\r\n"));
    seams.askAnswers = {true};
    openScene("other.zvs");
    EXPECT_EQ(input(0), "data/robo.mqo");
    EXPECT_EQ(app->slots[0].updateLastFrame(), 5);

    // A scene without its final line break: the rows after its end are empty.
    ASSERT_TRUE(zv_test::writeFile("short.zvs", "ZVS Type-1\n1\ndata/robo.mqo"));
    openScene("short.zvs");
    EXPECT_EQ(input(0), "data/robo.mqo");
    for (int row = 1; row < kSceneNameCount; ++row)
        EXPECT_EQ(input(row), "") << row;
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    EXPECT_EQ(app->slots[2].getObjectCount(), 0);
    EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);

    // A missing motion: the alert, and the dialog stays until the row is fixed.
    ASSERT_TRUE(zv_test::writeFile("miss.zvs", "ZVS Type-1\n1\ndata/robo.mqo\n\ngone.zvm\n"));
    clearSeams();
    pressOk();
    steps.push_back([this] {
        EXPECT_TRUE(app->panel->sceneDialogWindow->visible());
        EXPECT_STREQ(app->panel->sceneFileButtons[2]->label(), "Select*");
        EXPECT_STREQ(app->panel->sceneFileButtons[0]->label(), "Select");
        app->panel->sceneFileInputs[2]->value("data/walk.zvm");
    });
    pressOk();
    command(CmdSceneOpen, "miss.zvs");
    EXPECT_EQ(seams.alerts, std::vector<std::string>{"gone.zvm は見つかりません。選択し直してください。"});
    EXPECT_EQ(app->slots[0].updateLastFrame(), 5);

    // Select: the chooser fills the row; cancelling empties it.
    clearSeams();
    seams.fileAnswers = {{"miss.zvs"}, {"data/new.mqo"}, {}};
    press(app->panel->sceneFileButtons[3]);
    steps.push_back([this] {
        EXPECT_EQ(input(3), "data/new.mqo");
        EXPECT_STREQ(app->panel->sceneFileButtons[3]->label(), "Select*");
    });
    press(app->panel->sceneFileButtons[kSceneCameraRow]);
    steps.push_back([this] { EXPECT_EQ(input(kSceneCameraRow), ""); });
    app->panel->pendingCommand = CmdSceneOpen;
    app->turn();
    ASSERT_EQ(seams.fileRequests.size(), 3u);
    EXPECT_EQ(seams.fileRequests[1].title, "モデルデータのファイル名を指定");
    EXPECT_EQ(seams.fileRequests[1].pattern, "*.mqo");
    EXPECT_EQ(seams.fileRequests[1].type, 0);
    EXPECT_EQ(seams.fileRequests[2].title, "モーションデータのファイル名を指定");
    EXPECT_EQ(seams.fileRequests[2].pattern, "*.zvm");
    EXPECT_EQ(app->slots[0].getObjectCount(), 3) << "cancelled at the end";
}

// A row's button follows every change of the row's text (what typing, pasting and cutting
// do to the field) by the rule that sets it when the rows are filled.
TEST_F(SceneCommandTest, SelectButtonsFollowEditedRows)
{
    const struct
    {
        const char* what;
        int row;
        std::function<void(Fl_Input*)> edit;
        const char* text;
        const char* label;
    } cases[] = {
        {"a missing name typed", 5, [](Fl_Input* in) { in->insert("gone.zvm"); }, "gone.zvm", "Select*"},
        {"cleared", 5, [](Fl_Input* in) { in->cut(0, in->size()); }, "", "Select"},
        {"an existing name pasted", 5, [](Fl_Input* in) { in->insert("data/walk.zvm"); }, "data/walk.zvm",
         "Select"},
        {"cut short", 5, [](Fl_Input* in) { in->cut(in->size() - 4, in->size()); }, "data/walk", "Select*"},
        {"replaced by an existing name", 5, [](Fl_Input* in) { in->replace(0, in->size(), "data/robo.mqo"); },
         "data/robo.mqo", "Select"},
        {"a missing model typed", 0, [](Fl_Input* in) { in->insert("x.mqo"); }, "x.mqo", "Select*"},
        {"the camera work's row typed", kSceneCameraRow, [](Fl_Input* in) { in->insert("c.zvm"); }, "c.zvm",
         "Select*"},
        {"and emptied by a cut", kSceneCameraRow, [](Fl_Input* in) { in->cut(0, in->size()); }, "", "Select"},
    };
    for (const auto& c : cases) {
        steps.push_back([this, &c] {
            SCOPED_TRACE(c.what);
            Fl_Input* in = app->panel->sceneFileInputs[size_t(c.row)];
            c.edit(in);
            EXPECT_EQ(input(c.row), c.text);
            EXPECT_STREQ(app->panel->sceneFileButtons[size_t(c.row)]->label(), c.label);
        });
    }
    command(CmdSceneSave, "s.zvs");
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(zv_FileExists("s.zvs")) << "cancelled";
}

TEST_F(SceneCommandTest, SaveDialogQuestionsAndNamesItCannotStore)
{
    openScene(writeScene("a.zvs"));
    // Slot 1 has keyframes but no name: the question; No stays in the dialog.
    app->slotInfos[0].motionFile.clear();
    clearSeams();
    seams.askAnswers = {false};
    pressOk();
    steps.push_back([this] { EXPECT_TRUE(app->panel->sceneDialogWindow->visible()); });
    command(CmdSceneSave, "s.zvs");
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(seams.questions[0], "1 番のモーションデータに名前がついていません。\n"
                                  "このままでは保存されませんがよろしいですか？");
    EXPECT_FALSE(zv_FileExists("s.zvs"));

    // The camera work unnamed too: both questions, Yes to both saves.
    app->slotInfos[PantomoApp::kCameraSlot].motionFile.clear();
    clearSeams();
    seams.askAnswers = {true, true};
    pressOk();
    command(CmdSceneSave, "s.zvs");
    ASSERT_EQ(seams.questions.size(), 2u);
    EXPECT_EQ(seams.questions[1], "カメラワークデータに名前がついていません。\n"
                                  "このままでは保存されませんがよろしいですか？");
    EXPECT_TRUE(zv_FileExists("s.zvs"));

    // A name with a line break is refused in the dialog; nothing is written.
    std::remove("s.zvs");
    app->slotInfos[0].motionFile = "data/a\nb.zvm";
    clearSeams();
    pressOk();
    steps.push_back([this] { EXPECT_TRUE(app->panel->sceneDialogWindow->visible()); });
    command(CmdSceneSave, "s.zvs");
    ASSERT_EQ(seams.alerts.size(), 1u);
    EXPECT_NE(seams.alerts[0].find("改行"), std::string::npos);
    EXPECT_FALSE(zv_FileExists("s.zvs"));
    EXPECT_FALSE(zv_FileExists("data/a\nb.zvm"));

    // A scene file that cannot be created.
    app->slotInfos[0].motionFile = "data/walk.zvm";
    app->slotInfos[PantomoApp::kCameraSlot].motionFile = "data/cam.zvm";
    clearSeams();
    pressOk();
    command(CmdSceneSave, "no/such/dir/s.zvs");
    EXPECT_EQ(seams.alerts, std::vector<std::string>{"保存に失敗しました"});
}

TEST_F(SceneCommandTest, AFailedLoadStopsTheCharactersButNotTheCameraWork)
{
    SceneNames names;
    names[0] = "data/robo.mqo";
    names[3] = "data/absent.mqo";
    names[6] = "data/robo.mqo";
    names[7] = "data/absent.zvc";
    names[kSceneCameraRow] = "data/cam.zvm";
    ASSERT_TRUE(writeSceneFile("f.zvs", names, 1));
    // The files that do not exist are marked in the dialog of the open.
    auto labels = [this] {
        std::vector<std::string> shown;
        for (int row = 0; row < kSceneNameCount; ++row)
            shown.push_back(app->panel->sceneFileButtons[size_t(row)]->label());
        return shown;
    };
    std::vector<std::string> opened, saved;
    steps.push_back([&] { opened = labels(); });
    openScene("f.zvs");
    ASSERT_EQ(opened.size(), size_t(kSceneNameCount));
    for (int row = 0; row < kSceneNameCount; ++row)
        EXPECT_EQ(opened[size_t(row)], row == 3 || row == 7 ? "Select*" : "Select") << row;
    ASSERT_FALSE(seams.alerts.empty());
    EXPECT_EQ(seams.alerts.back(), "読み込みに失敗しました(data/absent.mqo)");
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    EXPECT_EQ(app->slots[1].getObjectCount(), 0);
    EXPECT_EQ(app->slots[2].getObjectCount(), 0);
    EXPECT_EQ(app->slots[PantomoApp::kCameraSlot].updateLastFrame(), 3);
    EXPECT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);

    // The failure emptied those rows: the save dialog marks no row, as none holds the name
    // of a missing file now.
    app->turn();
    steps.push_back([&] { saved = labels(); });
    command(CmdSceneSave, "g.zvs");
    ASSERT_EQ(saved.size(), size_t(kSceneNameCount));
    for (int row = 0; row < kSceneNameCount; ++row)
        EXPECT_EQ(saved[size_t(row)], "Select") << row << ": " << input(row);
}

// A setup whose joints no renderer could hold once linked (a child 2e308 from its parent, a
// root at 1e39) stops the open with the reader's reason: the slot keeps its model unlinked,
// every joint where the model put it, and the slots after it stay empty.
TEST_F(SceneCommandTest, ASetupBeyondTheFarLimitStopsTheOpen)
{
    const char* const setups[] = {"1,2\n[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n"
                                  "0,0,0\n-1e308,0,0\n1e308,0,0\n",
                                  "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n1e39,0,0\n"};
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        ASSERT_TRUE(
            zv_test::writeFile("data/far.zvc", std::string("ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n") +
                                                   setup + "[ENUM JOINT POSITION END]\n"));
        SceneNames names;
        names[0] = "data/robo.mqo";
        names[1] = "data/far.zvc";
        names[2] = "data/walk.zvm";
        names[3] = "data/robo.mqo";
        ASSERT_TRUE(writeSceneFile("far.zvs", names, 1));
        seams.alerts.clear();
        openScene("far.zvs");
        EXPECT_EQ(seams.alerts, (std::vector<std::string>{
                                    "関節の位置や大きさが扱える値の範囲を超えるため、読み込めません。",
                                    "読み込みに失敗しました(data/far.zvc)"}));
        CharacterSlot& s = app->slots[0];
        ASSERT_EQ(s.getObjectCount(), 3);
        EXPECT_FALSE(s.isLinked());
        EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
        for (int i = 0; i < s.getObjectCount(); ++i)
            ZV_EXPECT_VEC_NEAR(worldPosition(s.getJointModel(i)), 0, 0, 0, 0);
        EXPECT_EQ(s.getKeyframeCount(1), 0);
        EXPECT_EQ(app->slots[1].getObjectCount(), 0);
        app->turn();
    }
}

// A scene row naming a folder (which opens on Linux and used to be sized as LONG_MAX bytes)
// fails as a file that does not open: the slots before it stay loaded, the camera work is
// read, the slot choice names only what the slots hold, and a scene save writes the names of
// what the slots hold without touching the motions the open never read.
TEST_F(SceneCommandTest, AFolderAsModelFailsCleanlyAndDropsTheRowsItStopped)
{
    ASSERT_EQ(mkdir("data/dir.mqo", 0755), 0);
    ASSERT_TRUE(zv_test::writeFile("data/later.zvm", "the later slot's motion"));
    SceneNames names;
    names[0] = "data/robo.mqo";
    names[1] = "data/robo.zvc";
    names[2] = "data/walk.zvm";
    names[3] = "data/dir.mqo";
    names[6] = "data/robo.mqo";
    names[8] = "data/later.zvm";
    names[kSceneCameraRow] = "data/cam.zvm";
    ASSERT_TRUE(writeSceneFile("f.zvs", names, 1));
    openScene("f.zvs");
    EXPECT_EQ(seams.alerts,
              (std::vector<std::string>{"ファイルが開けません。", "読み込みに失敗しました(data/dir.mqo)"}));
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    EXPECT_EQ(app->slots[0].updateLastFrame(), 5);
    EXPECT_EQ(app->slots[1].getObjectCount(), 0);
    EXPECT_EQ(app->slots[2].getObjectCount(), 0);
    EXPECT_EQ(app->slots[PantomoApp::kCameraSlot].updateLastFrame(), 3);
    EXPECT_STREQ(app->panel->slotChoice->text(0), "#1:robo");
    EXPECT_STREQ(app->panel->slotChoice->text(1), "#2:");
    EXPECT_STREQ(app->panel->slotChoice->text(2), "#3:");
    app->turn();

    clearSeams();
    pressOk();
    command(CmdSceneSave, "g.zvs");
    EXPECT_TRUE(seams.alerts.empty());
    SceneNames read;
    ASSERT_EQ(readSceneFile("g.zvs", read).status, FileStatus::Done);
    SceneNames held = names;
    for (int row = 3; row < kSceneCameraRow; ++row)
        held[size_t(row)].clear();
    EXPECT_EQ(read, held);
    EXPECT_EQ(fileText("data/later.zvm"), "the later slot's motion");
    CharacterSlot check;
    ASSERT_TRUE(check.loadMQO("data/robo.mqo"));
    ASSERT_TRUE(check.readMotion("data/walk.zvm", false, false));
    EXPECT_EQ(check.updateLastFrame(), 5) << "the loaded slot's motion is written as it stands";

    // A model the reader refuses: the reason below the alert's first line.
    std::string v11 = robot();
    v11.replace(v11.find("Ver 1.0"), 7, "Ver 1.1");
    ASSERT_TRUE(zv_test::writeFile("data/v11.mqo", v11));
    names[3] = "data/v11.mqo";
    ASSERT_TRUE(writeSceneFile("f.zvs", names, 1));
    clearSeams();
    openScene("f.zvs");
    EXPECT_EQ(seams.alerts,
              std::vector<std::string>{
                  "読み込みに失敗しました(data/v11.mqo)\n"
                  "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。\n"
                  "ファイルの先頭: Metasequoia Document Format Text Ver 1.1"});
}

// A scene open that stops at a failure keeps only the names of what the slots hold: the
// failed file's name, the names after it in its row and every later row go. The save
// dialog shows those names and the saved scene lists them alone; the files of the rows
// dropped are left as they were.
TEST_F(SceneCommandTest, AnOpenThatStopsKeepsOnlyTheNamesOfWhatTheSlotsHold)
{
    ZV_REQUIRE_FIXTURES();
    // A picture under a model's name, a setup and a motion of nonsense.
    app_test::copyFile(zv_test::fixturesDir() + "/mqo/lsbattle/G.png", "data/picture.mqo");
    ASSERT_TRUE(zv_test::writeFile("data/bad.zvc", "ZVC_HEADER_0.2\r\nnonsense\r\n"));
    ASSERT_TRUE(zv_test::writeFile("data/bad.zvm", "ZVM_HEADER_0.31\r\nnonsense\r\n"));
    app_test::copyFile("data/walk.zvm", "data/later.zvm");
    const std::string laterBytes = fileText("data/later.zvm");

    // Slot 1 as the case has it; slot 2 and 3 real, the camera work real or not.
    struct Case
    {
        const char* what;
        SceneNames rows;
        SceneNames held;
        std::string failed;
    };
    auto sceneOf = [](const std::string& model, const std::string& setup, const std::string& motion,
                      const std::string& camera) {
        SceneNames n;
        n[0] = model;
        n[1] = setup;
        n[2] = motion;
        n[3] = "data/robo.mqo";
        n[4] = "data/robo.zvc";
        n[5] = "data/walk.zvm";
        n[6] = "data/robo.mqo";
        n[8] = "data/later.zvm";
        n[kSceneCameraRow] = camera;
        return n;
    };
    auto keep = [](SceneNames n, std::initializer_list<int> rows) {
        SceneNames kept;
        for (int row : rows)
            kept[size_t(row)] = n[size_t(row)];
        return kept;
    };
    const SceneNames pictureFirst = sceneOf("data/picture.mqo", "", "", "data/cam.zvm");
    const SceneNames badSetup = sceneOf("data/robo.mqo", "data/bad.zvc", "data/walk.zvm", "data/cam.zvm");
    const SceneNames badMotion = sceneOf("data/robo.mqo", "data/robo.zvc", "data/bad.zvm", "data/cam.zvm");
    const SceneNames badCamera = sceneOf("data/robo.mqo", "data/robo.zvc", "data/walk.zvm", "data/bad.zvm");
    const Case cases[] = {
        {"model", pictureFirst, keep(pictureFirst, {kSceneCameraRow}), "data/picture.mqo"},
        {"setup", badSetup, keep(badSetup, {0, kSceneCameraRow}), "data/bad.zvc"},
        {"motion", badMotion, keep(badMotion, {0, 1, kSceneCameraRow}), "data/bad.zvm"},
        {"camera work", badCamera, keep(badCamera, {0, 1, 2, 3, 4, 5, 6, 8}), "data/bad.zvm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeSceneFile("s.zvs", c.rows, 1));
        clearSeams();
        openScene("s.zvs");
        ASSERT_FALSE(seams.alerts.empty());
        EXPECT_EQ(seams.alerts.back().rfind("読み込みに失敗しました(" + c.failed + ")", 0), 0u)
            << seams.alerts.back();
        for (int k = 0; k < PantomoApp::kCameraSlot; ++k) {
            const SlotInfo& info = app->slotInfos[size_t(k)];
            EXPECT_EQ(info.modelFile, c.held[size_t(3 * k)]) << "slot " << k + 1;
            EXPECT_EQ(info.setupFile, c.held[size_t(3 * k + 1)]) << "slot " << k + 1;
            EXPECT_EQ(info.motionFile, c.held[size_t(3 * k + 2)]) << "slot " << k + 1;
            EXPECT_EQ(app->slots[size_t(k)].getObjectCount() > 0, !info.modelFile.empty())
                << "slot " << k + 1;
        }
        EXPECT_EQ(app->slotInfos[PantomoApp::kCameraSlot].motionFile, c.held[kSceneCameraRow]);
        EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - " + c.held[kSceneCameraRow]);
        app->turn();

        // The save dialog shows the names held; the scene lists them alone.
        clearSeams();
        SceneNames shown;
        steps.push_back([&] {
            for (int row = 0; row < kSceneNameCount; ++row)
                shown[size_t(row)] = input(row);
            app->panel->sceneOkButton->value(1);
        });
        command(CmdSceneSave, "saved.zvs");
        EXPECT_TRUE(seams.alerts.empty());
        EXPECT_TRUE(seams.questions.empty());
        EXPECT_EQ(shown, c.held);
        SceneNames read;
        ASSERT_EQ(readSceneFile("saved.zvs", read).status, FileStatus::Done);
        EXPECT_EQ(read, c.held);
        if (c.held[8].empty()) {
            EXPECT_EQ(fileText("data/later.zvm"), laterBytes);
        }
        EXPECT_EQ(fileText("data/bad.zvm"), "ZVM_HEADER_0.31\r\nnonsense\r\n");
        std::remove("saved.zvs");
    }
}

// After a scene open every slot stands in its pose at the slider's frame, as after a move
// of the slider away and back: the characters and the camera rig where their frame-0 keys
// put them, not at rest at the origin.
TEST_F(SceneCommandTest, AfterAnOpenEverySlotStandsInItsPoseAtTheFrame)
{
    {
        CharacterSlot s;
        ASSERT_TRUE(s.loadMQO("data/robo.mqo"));
        ASSERT_TRUE(s.readSetup("data/robo.zvc"));
        s.linkHierarchy();
        giveStepMotion(s, zv_Vector(3, 4, 5), 5);
        ASSERT_TRUE(s.writeMotion("data/step.zvm"));
    }
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    giveStepMotion(camera, zv_Vector(0, 2, -6), 3);
    ASSERT_TRUE(camera.writeMotion("data/camstep.zvm"));
    camera.clearMotion();
    SceneNames names;
    names[0] = names[6] = "data/robo.mqo";
    names[1] = names[7] = "data/robo.zvc";
    names[2] = names[8] = "data/step.zvm";
    names[kSceneCameraRow] = "data/camstep.zvm";
    ASSERT_TRUE(writeSceneFile("step.zvs", names, 1));
    openScene("step.zvs");
    ASSERT_TRUE(seams.alerts.empty());
    app->turn();

    // Every joint and body of the slots with a motion, in the world.
    auto placements = [this] {
        std::vector<zv_Vector> all;
        for (int k : {0, 2, PantomoApp::kCameraSlot}) {
            const CharacterSlot& s = app->slots[size_t(k)];
            for (int i = 0; i < s.getObjectCount(); ++i) {
                all.push_back(worldPosition(s.getJointModel(i)));
                all.push_back(worldPosition(s.getBodyModel(i)));
            }
        }
        return all;
    };
    const std::vector<zv_Vector> opened = placements();
    ASSERT_EQ(opened.size(), 2u * (3 + 3 + 2));
    for (int k : {0, 2}) {
        ZV_EXPECT_VEC_NEAR(worldPosition(app->slots[size_t(k)].getJointModel(0)), 3, 4, 5, 1e-9);
        ZV_EXPECT_VEC_NEAR(worldPosition(app->slots[size_t(k)].getBodyModel(2)), 3, 4, 5, 1e-9);
    }
    ZV_EXPECT_VEC_NEAR(worldPosition(camera.getJointModel(0)), 0, 2, -6, 1e-9);

    app->panel->frameSlider->value(0.03);
    app->turn();
    ZV_EXPECT_VEC_NEAR(worldPosition(app->slots[0].getJointModel(0)), 3, 4.6, 5, 1e-9);
    app->panel->frameSlider->value(0.0);
    app->turn();
    const std::vector<zv_Vector> reproduced = placements();
    ASSERT_EQ(reproduced.size(), opened.size());
    for (size_t i = 0; i < opened.size(); ++i)
        ZV_EXPECT_VEC_NEAR(opened[i], reproduced[i], 1e-9);
}

// A slot whose keyframes were all deleted is saved with no keys: reopening the scene does
// not bring them back.
TEST_F(SceneCommandTest, SaveWritesAMotionWhoseKeysWereAllDeleted)
{
    openScene(writeScene("a.zvs"));
    CharacterSlot& one = app->slots[0];
    ASSERT_EQ(one.updateLastFrame(), 5);
    app->panel->selectedSlot = 0;
    app->turn();
    ASSERT_EQ(app->selection.currentSlot, 0);
    for (int i = 0; i < one.getObjectCount(); ++i) {
        while (one.getKeyframeCount(i) > 0)
            one.deleteKeyframe(i, 0, false);
    }
    one.markGroupEnd();
    ASSERT_EQ(one.updateLastFrame(), 0);

    clearSeams();
    pressOk();
    command(CmdSceneSave, "a.zvs");
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_EQ(app->panel->status(), "全てのデータの保存処理を終了しました。");
    CharacterSlot check;
    ASSERT_TRUE(check.loadMQO("data/robo.mqo"));
    ASSERT_TRUE(check.readMotion("data/walk.zvm", false, false));
    EXPECT_EQ(check.updateLastFrame(), 0);

    openScene("a.zvs");
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);
    EXPECT_EQ(app->slots[0].updateLastFrame(), 0);
    EXPECT_EQ(app->slotInfos[0].motionFile, "data/walk.zvm");
}

TEST_F(SceneCommandTest, SnapWritesTheViewAsBmp)
{
    app->scene.removeModel(&app->gridModel); // the floor grid reaches the corner
    command(CmdSnap, "shot");
    ASSERT_EQ(seams.fileRequests.size(), 1u);
    EXPECT_EQ(seams.fileRequests[0].title, "保存するスナップショットのファイル名を指定してください");
    EXPECT_EQ(seams.fileRequests[0].pattern, "*.bmp");
    EXPECT_EQ(app->panel->status(), "スナップショットを保存しました。");
    zv_Image shot;
    ASSERT_TRUE(shot.readBMP("shot.bmp"));
    EXPECT_EQ(shot.getWidth(), 704);
    EXPECT_EQ(shot.getHeight(), 672);
    EXPECT_NEAR(shot.getR(5, 5), 128, 3); // the grey background in a corner

    command(CmdSnap);
    EXPECT_EQ(app->panel->status(), "キャンセルしました。");
    clearSeams();
    command(CmdSnap, "no/such/dir/shot.bmp");
    EXPECT_EQ(app->panel->status(), "スナップショットを保存できませんでした。");
    EXPECT_EQ(seams.alerts.size(), 1u);
}

// The view made 1000 x 600 by the main window's size.
void viewOf1000x600(PantomoApp& app)
{
    app.mainWindow->resize(app.mainWindow->x(), app.mainWindow->y(), 1256, 648);
    app.turn();
    app.turn();
    ASSERT_EQ(app.view->w(), 1000);
    ASSERT_EQ(app.view->h(), 600);
}

TEST_F(SceneCommandTest, CaptureWritesEveryFrameCroppedTo4by3)
{
    ASSERT_NO_FATAL_FAILURE(viewOf1000x600(*app));
    openScene(writeScene("a.zvs"));
    clearSeams();
    seams.askAnswers = {true, true};
    ASSERT_EQ(mkdir("out.v2", 0755), 0);
    command(CmdCapture, "out.v2/take.001.jpg");
    ASSERT_EQ(seams.questions.size(), 2u);
    EXPECT_EQ(seams.questions[0], std::string("out.v2/take.001") + kCaptureStart);
    EXPECT_EQ(seams.questions[1], kCropQuestion);
    EXPECT_EQ(seams.fileRequests[0].title, "出力する連番ファイルの場所と名前を指定してください");
    EXPECT_EQ(seams.fileRequests[0].pattern, "*");
    EXPECT_EQ(seams.messages, std::vector<std::string>{"出力が完了しました。"});
    EXPECT_TRUE(seams.alerts.empty());
    // Frames 0 to 5 of the longest motion, then the last frame once more.
    for (int n = 0; n <= 6; ++n) {
        zv_Image picture;
        ASSERT_TRUE(picture.readJPG(capturePictureName("out.v2/take.001", n))) << n;
        EXPECT_EQ(picture.getWidth(), 800);
        EXPECT_EQ(picture.getHeight(), 600);
    }
    EXPECT_FALSE(zv_FileExists("out.v2/take.001_0007.jpg"));
    // The editing aids are back.
    EXPECT_TRUE(inScene(app->scene, app->slots[0].getJointModel(1)));
    EXPECT_TRUE(inScene(app->scene, &app->jointLinkModel));
    EXPECT_EQ(app->panel->status(),
              "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
              "キーを押しながら左クリックもしくはカーソルキーでオブジェクトを移動できます。");

    // Without crop: full-size pictures; Space stops after the first, then one more.
    clearSeams();
    seams.askAnswers = {true, false};
    seams.charKeys = {' '};
    command(CmdCapture, "full");
    seams.charKeys.clear();
    zv_Image picture;
    ASSERT_TRUE(picture.readJPG("full_0001.jpg"));
    EXPECT_EQ(picture.getWidth(), 1000);
    EXPECT_EQ(picture.getHeight(), 600);
    EXPECT_FALSE(zv_FileExists("full_0002.jpg"));
}

// After a capture the status line names the state the current slot is left in.
TEST_F(SceneCommandTest, CaptureEndsWithTheStatusOfTheSlotsMode)
{
    openScene(writeScene("a.zvs"));
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        const char* status;
    } cases[] = {
        {"the camera making motion", [] {},
         "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
         "キーを押しながら左クリックもしくはカーソルキーでオブジェクトを移動できます。"},
        {"the camera placing joints",
         [&] {
             app->panel->lockButton->value(0);
             app->turn();
             app->turn();
             ASSERT_EQ(app->slotInfos[PantomoApp::kCameraSlot].mode, ModeJointPosition);
         },
         "各オブジェクトの関節位置を指定します。CTRL "
         "キーを押しながら左クリックもしくはカーソルキーでマーカーを移動させてください。"},
        {"an empty slot",
         [&] {
             app_test::pick(*app, CmdSlotFirst + 1);
             for (int i = 0; i < 3; ++i)
                 app->turn();
             ASSERT_EQ(app->selection.currentSlot, 1);
         },
         "MQO Open でモデルデータを読み込んでください。"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        seams.askAnswers = {true, false};
        seams.charKeys = {' '};
        const std::string name = "c" + std::to_string(n++);
        command(CmdCapture, name);
        seams.charKeys.clear();
        EXPECT_TRUE(zv_FileExists(name + "_0000.jpg"));
        EXPECT_EQ(app->panel->status(), c.status);
    }
}

TEST_F(SceneCommandTest, CaptureStopsOnCancelAndCountsPicturesItCouldNotWrite)
{
    command(CmdCapture);
    EXPECT_EQ(app->panel->status(), "中止しました。");
    EXPECT_TRUE(seams.questions.empty());
    app->panel->setStatus("");
    seams.askAnswers = {false};
    command(CmdCapture, "x");
    EXPECT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(app->panel->status(), "中止しました。");
    EXPECT_FALSE(zv_FileExists("x_0000.jpg"));

    // Nothing plays: one picture of frame 0 and the last one, neither written.
    clearSeams();
    seams.askAnswers = {true, false};
    command(CmdCapture, "no/such/dir/x");
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(seams.alerts, std::vector<std::string>{"2 枚のうち 2 枚の画像を保存できませんでした。"});
}

class SettingsScreenCopyTest : public SceneCommandTest
{
protected:
    SettingsScreenCopyTest() { settings = "SnapMode=WIN32_GDI\r\n"; }
};

TEST_F(SettingsScreenCopyTest, TheSettingsFileChoosesTheScreenCopy)
{
    EXPECT_EQ(app->snapMode, SnapScreenCopy);
    app->scene.removeModel(&app->gridModel); // the floor grid reaches the corner
    app->turn();
    command(CmdSnap, "screen.bmp");
    EXPECT_EQ(app->panel->status(), "スナップショットを保存しました。");
    zv_Image shot;
    ASSERT_TRUE(shot.readBMP("screen.bmp"));
    EXPECT_EQ(shot.getWidth(), 704);
    EXPECT_EQ(shot.getHeight(), 672);
    EXPECT_NEAR(shot.getR(5, 5), 128, 3);
}

class SettingsFrontTest : public SceneCommandTest
{
protected:
    SettingsFrontTest() { settings = "SnapMode=GL_FRONT\n"; }
};

TEST_F(SettingsFrontTest, FrontBufferMode)
{
    EXPECT_EQ(app->snapMode, SnapFrontBuffer);
}

// Every snapshot mode holds what the view shows, also with half the view off
// the screen (the X server copies only what lies on it).
TEST_F(SceneCommandTest, EverySnapshotModeHoldsTheViewAlsoPartlyOffTheScreen)
{
    app->scene.removeModel(&app->gridModel); // the floor grid reaches the corners
    const int halfOff = Fl::w() - 256 - 704 / 2;
    for (int mode : {SnapFrontBuffer, SnapBackBuffer, SnapScreenCopy}) {
        for (int x : {0, halfOff}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", main window at x " << x);
            app->snapMode = mode;
            app->mainWindow->position(x, 0);
            app->turn();
            app->turn();
            XSync(fl_display, False);
            zv_Image shown;
            ASSERT_TRUE(app->view->snapImage(&shown, SnapBackBuffer));
            clearSeams();
            command(CmdSnap, "mode.bmp");
            EXPECT_EQ(app->panel->status(), "スナップショットを保存しました。");
            EXPECT_TRUE(seams.alerts.empty());
            zv_Image shot;
            ASSERT_TRUE(shot.readBMP("mode.bmp"));
            ASSERT_EQ(shot.getWidth(), 704);
            ASSERT_EQ(shot.getHeight(), 672);
            int differing = 0;
            for (int y = 0; y < 672; ++y)
                for (int i = 0; i < 704; ++i)
                    differing += std::abs(shot.getR(i, y) - shown.getR(i, y)) > 8 ||
                                 std::abs(shot.getB(i, y) - shown.getB(i, y)) > 8;
            EXPECT_LT(differing, 704 * 672 / 200);
            for (int corner : {5, 698}) // with half the view off the screen, the right one is off it
                EXPECT_NEAR(shot.getR(corner, 666), 128, 3);
            std::remove("mode.bmp");
        }
    }
}

TEST_F(SceneCommandTest, WithoutSettingsTheBackBufferIsRead)
{
    EXPECT_EQ(app->snapMode, SnapBackBuffer);
}

TEST_F(SceneCommandTest, NewSceneEmptiesEverySlotButTheCameraRig)
{
    openScene(writeScene("a.zvs"));
    clearSeams();
    seams.askAnswers = {false};
    command(CmdNewScene);
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(seams.questions[0],
              "現在編集中のシーンを消去して、新しいシーンの作成を始めます。\nよろしいですか？");
    EXPECT_EQ(app->slots[0].getObjectCount(), 3);

    seams.askAnswers = {true};
    command(CmdNewScene);
    for (int i = 0; i < PantomoApp::kCameraSlot; ++i) {
        EXPECT_EQ(app->slots[size_t(i)].getObjectCount(), 0) << i;
        EXPECT_EQ(app->slotInfos[size_t(i)].modelFile, "") << i;
        EXPECT_EQ(app->slotInfos[size_t(i)].mode, ModeJointPosition) << i;
    }
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    EXPECT_EQ(camera.getObjectCount(), 2);
    EXPECT_EQ(camera.getLastFrame(), 0);
    EXPECT_EQ(app->slotInfos[PantomoApp::kCameraSlot].motionFile, "");
    // The camera is current: its objects stay listed.
    EXPECT_EQ(app->panel->objectBrowser->size(), 2);
    EXPECT_EQ(app->panel->status(), kLoadModelText);
    EXPECT_EQ(app->panel->slotChoice->size(), 10); // 9 items and the end mark
    EXPECT_STREQ(app->panel->slotChoice->text(0), "#1:");
    EXPECT_STREQ(app->panel->slotChoice->text(8), "camera");
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - ");
    EXPECT_FALSE(inScene(app->scene, app->slots[0].getBodyModel(0)));
}

TEST_F(SceneCommandTest, MotionClearNeedsTheLock)
{
    openScene(writeScene("a.zvs"));
    app->panel->selectedSlot = 0;
    app->turn();
    ASSERT_EQ(app->selection.currentSlot, 0);
    app->turn();
    CharacterSlot& s = app->slots[0];
    ASSERT_EQ(s.updateLastFrame(), 5);

    // Lock off: dropped without a word.
    app->panel->lockButton->value(0);
    app->turn();
    app->slotInfos[0].mode = ModeJointPosition;
    clearSeams();
    command(CmdMotionClear);
    EXPECT_TRUE(seams.questions.empty());
    EXPECT_EQ(s.updateLastFrame(), 5);

    app->panel->lockButton->value(1);
    app->turn();
    app->turn();
    seams.askAnswers = {false};
    command(CmdMotionClear);
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(seams.questions[0], "現在編集中のモーションを消去します。\nよろしいですか？");
    EXPECT_EQ(s.updateLastFrame(), 5);
    seams.askAnswers = {true};
    command(CmdMotionClear);
    EXPECT_EQ(s.updateLastFrame(), 0);
    EXPECT_TRUE(s.isLinked());
    EXPECT_EQ(s.getObjectCount(), 3);
    EXPECT_EQ(app->slotInfos[0].motionFile, "");
    EXPECT_EQ(app->slotInfos[0].setupFile, "data/robo.zvc");
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - ");
    EXPECT_EQ(app->timeline.getRowCount(), 3);
}

TEST_F(SceneCommandTest, SlotInitRefusesTheCameraAndEmptySlots)
{
    // Empty slot 1: nothing at all.
    command(CmdSlotInit);
    EXPECT_TRUE(seams.questions.empty());

    openScene(writeScene("a.zvs"));
    clearSeams();
    command(CmdSlotInit);
    EXPECT_TRUE(seams.questions.empty());
    EXPECT_EQ(app->panel->status(), "カメラを消去することはできません。");
    EXPECT_EQ(app->slots[PantomoApp::kCameraSlot].getObjectCount(), 2);

    app->panel->selectedSlot = 0;
    app->turn();
    ASSERT_EQ(app->selection.currentSlot, 0);
    seams.askAnswers = {true};
    command(CmdSlotInit);
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(seams.questions[0], "現在編集中のスロットを初期化します。\nよろしいですか？");
    EXPECT_EQ(app->slots[0].getObjectCount(), 0);
    EXPECT_EQ(app->slotInfos[0].modelFile, "");
    EXPECT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    EXPECT_FALSE(app->panel->lockButton->value());
    EXPECT_EQ(app->panel->objectBrowser->size(), 0);
    EXPECT_EQ(app->panel->status(), kLoadModelText);
    EXPECT_STREQ(app->panel->slotChoice->text(0), "#1:");
    EXPECT_STREQ(app->panel->slotChoice->text(2), "#3:robo");
    EXPECT_EQ(app->slots[2].getObjectCount(), 3);
}

TEST_F(SceneCommandTest, LightMaterial)
{
    zv_Material* m = app->lightModel.getMaterial();
    const float before = m->getShininess();
    const struct
    {
        bool ok;
        const char* text;
        float expected;
    } inputs[] = {{true, "64", 64.0f},
                  {true, "0.5", 64.0f},
                  {true, "200", 64.0f},
                  {false, "", 64.0f},
                  {true, "1", 1.0f}};
    ASSERT_NE(before, 64.0f);
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.text);
        seams.inputAnswers.push_back({in.ok, in.text});
        command(CmdLightShininess);
        EXPECT_EQ(seams.prompts.back(), "Shininess");
        EXPECT_FLOAT_EQ(m->getShininess(), in.expected);
    }

    const struct
    {
        int command;
        const char* title;
        zv_Color* colour;
    } colours[] = {{CmdLightDiffuse, "Diffuse Color", m->getDiffuse()},
                   {CmdLightAmbient, "Ambient Color", m->getAmbient()},
                   {CmdLightEmission, "Emission Color", m->getEmission()},
                   {CmdLightSpecular, "Specular Color", m->getSpecular()}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.title);
        const float r = c.colour->getR();
        command(c.command); // cancelled
        EXPECT_EQ(seams.prompts.back(), c.title);
        EXPECT_FLOAT_EQ(c.colour->getR(), r);
        EXPECT_DOUBLE_EQ(seams.offered.back()[0], r);
        seams.colours.push_back({0.25, 0.5, 0.75});
        command(c.command);
        EXPECT_FLOAT_EQ(c.colour->getR(), 0.25f);
        EXPECT_FLOAT_EQ(c.colour->getG(), 0.5f);
        EXPECT_FLOAT_EQ(c.colour->getB(), 0.75f);
        EXPECT_FLOAT_EQ(c.colour->getA(), m->getAlpha());
    }
}

// Read with the camera unlocked, a camera work that its link cannot hold (the target scaled
// 1e20 with the camera 1e11 from it) leaves the camera unlinked: the lock shows off, the slot
// places joints, and the status line says why, as the lock button does; the lock is refused
// again, and no slot is left making motion unlinked.
TEST_F(SceneCommandTest, ACameraLinkRefusedAtOpenIsShown)
{
    const char* const kFarLink = "そのポーズでは関節や形が扱える値の範囲を超えるため、ロックできません。";
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    auto motionMakingIsLinked = [&] {
        for (int i = 0; i < PantomoApp::kSlotCount; ++i) {
            SCOPED_TRACE(i);
            if (app->slotInfos[size_t(i)].mode == ModeMotionMaking) {
                EXPECT_TRUE(app->slots[size_t(i)].isLinked());
            }
        }
    };
    app_test::pick(*app, CmdSlotLast);
    for (int i = 0; i < 3; ++i)
        app->turn();
    ASSERT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
    app->panel->lockButton->value(0);
    app->turn();
    app->turn();
    ASSERT_EQ(app->slotInfos[PantomoApp::kCameraSlot].mode, ModeJointPosition);
    ASSERT_FALSE(camera.isLinked());

    const zv_Quaternion still(1, 0, 0, 0);
    for (int length : {0, 4}) {
        camera.getTrack(0)->insertKey(still, zv_Vector(0, 0, 0), zv_Vector(1e20, 1e20, 1e20), length, 0, -1);
        camera.getTrack(1)->insertKey(still, zv_Vector(1e11, 0, 0), zv_Vector(1, 1, 1), length, 0, -1);
    }
    camera.updateLastFrame();
    ASSERT_TRUE(camera.writeMotion("data/far.zvm"));
    camera.clearMotion();
    camera.updateLastFrame();
    SceneNames names;
    names[kSceneCameraRow] = "data/far.zvm";
    ASSERT_TRUE(writeSceneFile("far.zvs", names, 7));

    openScene("far.zvs");
    EXPECT_TRUE(seams.alerts.empty());
    EXPECT_EQ(camera.getKeyframeCount(0), 2) << "the camera work was read";
    EXPECT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
    EXPECT_EQ(app->panel->lockButton->value(), 0);
    EXPECT_EQ(app->slotInfos[PantomoApp::kCameraSlot].mode, ModeJointPosition);
    EXPECT_FALSE(camera.isLinked());
    EXPECT_EQ(app->panel->status(), kFarLink);
    motionMakingIsLinked();
    for (int i = 0; i < 3; ++i)
        app->turn();
    EXPECT_EQ(app->panel->status(), kFarLink);
    EXPECT_EQ(app->slotInfos[PantomoApp::kCameraSlot].mode, ModeJointPosition);

    // The lock says the same.
    app->panel->lockButton->value(1);
    app->turn();
    app->turn();
    EXPECT_EQ(app->panel->lockButton->value(), 0);
    EXPECT_EQ(app->panel->status(), kFarLink);
    EXPECT_FALSE(camera.isLinked());
    motionMakingIsLinked();
}

} // namespace
