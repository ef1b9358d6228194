// The file commands driven through real loop turns: checks, questions, file dialogs,
// messages, the status line, the slot choice and the window title.
#include "app_edition.h"
#include "app_test_support.h"
#include "zv_model.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include <sys/stat.h>

namespace {

const char* const kJointModeText =
    "各オブジェクトの関節位置を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでマーカーを移動させてください。";
const char* const kUnsavedLost = "モーションデータが保存されていません。\n\nこのまま読み込むと編集中のデータ"
                                 "は失われますがよろしいですか？";
const char* const kConnectQuestion =
    "現在のモーションの末尾における<base>に対して、\n位置と向きが繋がるように設定しますか？";
const int kCtrlLeft = 0xffe3;

std::string robot()
{
    return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
           "Material 1 {\r\n\t\"m\" col(1 1 1 1) dif(0.8) amb(0.6) emi(0) spc(0) power(5)\r\n}\r\n"
           "Object \"body\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
           "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n"
           "Object \"\x98\x72\" {\r\n\tvertex 3 {\r\n\t\t0 0 1\r\n\t\t1 0 1\r\n\t\t0 1 1\r\n\t}\r\n"
           "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
}

class FileCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        app.reset(new PantomoApp(openGLEdition()));
        app->startUp();
        app_test::turnUntilDrawn(*app);
        ASSERT_TRUE(app->view->getDrawStatus());
        mkdir("data", 0755);
        ASSERT_TRUE(zv_test::writeFile("data/robo.mqo", robot()));
    }
    void TearDown() override { app.reset(); }

    app_test::ScriptedSeams& seams() { return guard.seams; }
    std::string title() const { return app->mainWindow->label() ? app->mainWindow->label() : ""; }
    // Runs the command in the next turn, the file dialog answering name ("" cancels).
    void command(int number, const std::string& name = std::string())
    {
        if (!name.empty())
            seams().fileAnswers.push_back({name});
        app->panel->pendingCommand = number;
        app->turn();
        EXPECT_EQ(app->panel->pendingCommand, 0);
    }
    // Switches the parent lock and lets a turn pass, so that it is held.
    void lock(bool on)
    {
        app->panel->lockButton->value(on ? 1 : 0);
        app->turn();
    }
    void selectSlot(int slot)
    {
        app->panel->selectedSlot = slot;
        app->turn();
        ASSERT_EQ(app->currentSlot, slot);
    }
    void modify(CharacterSlot& slot)
    {
        slot.setRecordHistory(true);
        slot.getHistory().Open(0);
        slot.getHistory().Close();
        ASSERT_TRUE(slot.isModified());
    }
    void clearSeams()
    {
        seams().messages.clear();
        seams().alerts.clear();
        seams().questions.clear();
        seams().fileRequests.clear();
    }

    app_test::SeamsGuard guard;
    app_test::FakeClock clock;
    app_test::WorkDir dir;
    std::unique_ptr<PantomoApp> app;
};

TEST_F(FileCommandTest, ModelOpen)
{
    // Locked: refused before any dialog.
    lock(true);
    command(CmdModelOpen, "data/robo.mqo");
    const std::string lockText = "モデルを読み込む時は親子関係のロックを外して下さい。";
    EXPECT_EQ(seams().messages, std::vector<std::string>{lockText});
    EXPECT_EQ(app->panel->status(), lockText);
    EXPECT_TRUE(seams().fileRequests.empty());
    seams().fileAnswers.clear();
    lock(false);

    // The camera slot switches the lock on (motion-making mode); with it off, the camera
    // itself refuses.
    selectSlot(PantomoApp::kCameraSlot);
    lock(false);
    clearSeams();
    command(CmdModelOpen, "data/robo.mqo");
    EXPECT_EQ(seams().messages, std::vector<std::string>{"カメラにモデルを読み込むことはできません。"});
    EXPECT_TRUE(seams().fileRequests.empty());
    seams().fileAnswers.clear();

    selectSlot(1);
    clearSeams();
    command(CmdModelOpen, "data/robo.mqo");
    EXPECT_TRUE(seams().alerts.empty());
    ASSERT_EQ(seams().fileRequests.size(), 1u);
    EXPECT_EQ(seams().fileRequests[0].title, "読み込むメタセコイア形式のファイルを指定してください");
    EXPECT_EQ(seams().fileRequests[0].pattern, "*.mqo");
    EXPECT_EQ(seams().fileRequests[0].type, 0);

    CharacterSlot& s = app->slots[1];
    ASSERT_EQ(s.getObjectCount(), 3);
    ASSERT_EQ(app->panel->objectBrowser->size(), 3);
    EXPECT_STREQ(app->panel->objectBrowser->text(3), "腕");
    EXPECT_TRUE(app->panel->objectBrowser->selected(1));
    EXPECT_EQ(app->selectedObject, 0);
    EXPECT_EQ(app->slotInfos[1].mode, ModeJointPosition);
    EXPECT_EQ(app->slotInfos[1].modelFile, "data/robo.mqo");
    EXPECT_EQ(title(), openGLEdition().windowTitle);
    EXPECT_EQ(app->panel->status(), kJointModeText);
    EXPECT_STREQ(app->panel->slotChoice->text(1), "#2:robo");
    EXPECT_STREQ(app->panel->slotChoice->text(0), "#1:");
    EXPECT_STREQ(app->panel->slotChoice->text(8), "camera");
    EXPECT_EQ(app->panel->slotChoice->value(), 1);
    const zv_DisplayList::ModelList* models = app->scene.getModelList();
    EXPECT_NE(std::find(models->begin(), models->end(), s.getBodyModel(2)), models->end());
    EXPECT_EQ(s.getJointModel(1)->getShape(), &app->markerSphere);

    // A modified motion is not dropped without asking.
    modify(s);
    clearSeams();
    command(CmdModelOpen, "data/robo.mqo");
    EXPECT_EQ(seams().questions, std::vector<std::string>{kUnsavedLost});
    EXPECT_TRUE(seams().fileRequests.empty());
    seams().fileAnswers.clear();

    // A file that does not open: the reader's alert, then the command's.
    s.clearMotion();
    clearSeams();
    command(CmdModelOpen, "data/none.mqo");
    EXPECT_EQ(seams().alerts, (std::vector<std::string>{"ファイルが開けません。",
                                                        "data/none.mqo の読み込みに失敗しました。"}));
    EXPECT_EQ(s.getObjectCount(), 0);
    EXPECT_EQ(std::find(models->begin(), models->end(), s.getBodyModel(2)), models->end());
    EXPECT_EQ(title(), openGLEdition().windowTitle);
}

TEST_F(FileCommandTest, ModelOpenFollowsTheWireAndJointToggles)
{
    // Wire frames on and joint markers off before the model comes: the toggles' own steps
    // have run and saw no model, so only the open can apply them.
    app->panel->showWire = 1;
    app->panel->showJointMarkers = 0;
    app->turn();
    app->turn();
    command(CmdModelOpen, "data/robo.mqo");
    CharacterSlot& s = app->slots[0];
    ASSERT_EQ(s.getObjectCount(), 3);
    const zv_DisplayList::ModelList* models = app->scene.getModelList();
    auto inScene = [&](zv_Model* m) { return std::find(models->begin(), models->end(), m) != models->end(); };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(inScene(s.getBodyModel(i)));
        EXPECT_FALSE(inScene(s.getJointModel(i)));
    }
    EXPECT_FALSE(inScene(&app->jointLinkModel));
    EXPECT_EQ(s.getBodyModel(1)->getDrawMode(), 2);
    EXPECT_EQ(s.getBodyModel(2)->getDrawMode(), 2);
}

TEST_F(FileCommandTest, SetupAndMotion)
{
    CharacterSlot& s = app->slots[0];
    // Nothing loaded yet.
    command(CmdSetupOpen, "a.zvc");
    EXPECT_EQ(seams().messages,
              std::vector<std::string>{"セットアップデータを読み込む前にモデルを読み込んでください。"});
    command(CmdMotionOpen, "m.zvm");
    EXPECT_EQ(app->panel->status(),
              "モーションデータを読み込む前にモデルとセットアップデータを読み込んでください。");
    EXPECT_TRUE(seams().fileRequests.empty());
    seams().fileAnswers.clear();

    command(CmdModelOpen, "data/robo.mqo");
    ASSERT_EQ(s.getObjectCount(), 3);
    clearSeams();
    command(CmdMotionAdd, "m.zvm");
    EXPECT_EQ(
        seams().messages,
        std::vector<std::string>{"モーションデータを読み込む前にセットアップデータを読み込んでください。"});
    seams().fileAnswers.clear();

    // Setup save asks first; No ends it.
    clearSeams();
    command(CmdSetupSave, "a");
    EXPECT_EQ(seams().questions.size(), 1u);
    EXPECT_TRUE(seams().fileRequests.empty());
    seams().fileAnswers.clear();
    s.getJointModel(2)->glMoveTo(0, 3, 0);
    ASSERT_TRUE(s.setParentOf(2, 1));
    seams().askAnswers.push_back(true);
    command(CmdSetupSave, "a");
    ASSERT_EQ(seams().fileRequests.size(), 1u);
    EXPECT_EQ(seams().fileRequests[0].type, 2);
    EXPECT_EQ(app->panel->status(), "a.zvc にセットアップデータを保存しました。");
    EXPECT_EQ(app->slotInfos[0].setupFile, "a.zvc");

    s.getJointModel(2)->glMoveTo(9, 9, 9);
    command(CmdSetupOpen, "a.zvc");
    EXPECT_EQ(app->panel->lockButton->value(), 1);
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), 0, 3, 0, 0);
    EXPECT_EQ(s.getParentTable().at(2), 1);
    app->turn();

    // No keys: nothing to save.
    clearSeams();
    command(CmdMotionSave, "m");
    EXPECT_EQ(seams().messages,
              std::vector<std::string>{
                  "キーが登録されていません。最低でも1フレーム以上のキーを登録してから保存してください"});
    seams().fileAnswers.clear();

    s.getTrack(1)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(1, 2, 3), zv_Vector(1, 1, 1), 12, 0, -1);
    modify(s);
    command(CmdMotionSave, "m");
    EXPECT_EQ(app->panel->status(), "m.zvm にモーションデータを保存しました。");
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - m.zvm");
    EXPECT_EQ(app->slotInfos[0].motionFile, "m.zvm");
    EXPECT_FALSE(s.isModified());

    // Ctrl+S saves under the slot's name without a dialog.
    clearSeams();
    seams().flKeys.insert(kCtrlLeft);
    command(CmdMotionSave);
    seams().flKeys.clear();
    EXPECT_TRUE(seams().fileRequests.empty());
    EXPECT_EQ(app->panel->status(), "m.zvm にモーションデータを保存しました。");

    // Open on a modified slot asks; No leaves everything as it was.
    s.clearMotion();
    modify(s);
    clearSeams();
    command(CmdMotionOpen, "m.zvm");
    EXPECT_EQ(seams().questions, std::vector<std::string>{kUnsavedLost});
    EXPECT_EQ(s.getKeyframeCount(1), 0);
    seams().fileAnswers.clear();
    seams().askAnswers.push_back(true);
    command(CmdMotionOpen, "m.zvm");
    EXPECT_EQ(s.getKeyframeCount(1), 1);
    EXPECT_EQ(s.getLastFrame(), 12);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - m.zvm");
    EXPECT_EQ(app->panel->keyframeBrowser->size(), 0); // object 0 has no keys

    // Add: the connect question; the title names the added file, the slot keeps its name.
    ASSERT_TRUE(zv_test::writeFile("more.zvm", "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                               "0,0,0,0,0,0,5,0,1,1,1\n[PARENT OBJECT KEYFRAME DATA END]\n"
                                               "[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
                                               "[CHILD OBJECT KEYFRAME DATA END]\n"));
    clearSeams();
    command(CmdMotionAdd, "more.zvm");
    EXPECT_EQ(seams().questions, std::vector<std::string>{kConnectQuestion});
    EXPECT_EQ(s.getKeyframeCount(0), 1);
    EXPECT_EQ(s.getKeyframeCount(1), 1);
    EXPECT_EQ(app->panel->keyframeBrowser->size(), 1);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - more.zvm");
    EXPECT_EQ(app->slotInfos[0].motionFile, "m.zvm");

    // A broken file: the reader's alert and the command's; title and status unchanged.
    ASSERT_TRUE(zv_test::writeFile("bad.zvm", "ZVC_HEADER_0.2\n"));
    const std::string status = app->panel->status();
    clearSeams();
    command(CmdMotionOpen, "bad.zvm");
    EXPECT_EQ(seams().alerts, (std::vector<std::string>{"違う種類のファイルを読み込もうとしました。",
                                                        "bad.zvm の読み込みに失敗しました。"}));
    EXPECT_EQ(s.getKeyframeCount(0), 1);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - more.zvm");
    EXPECT_EQ(app->panel->status(), status);

    // Setup open while locked is refused.
    clearSeams();
    command(CmdSetupOpen, "a.zvc");
    EXPECT_EQ(seams().messages,
              std::vector<std::string>{"セットアップデータを読み込む時は親子関係のロックを外してください。"});
    seams().fileAnswers.clear();
}

TEST_F(FileCommandTest, MotionOpenAndAddRefreshTheFrameSliderTimelineAndScales)
{
    command(CmdModelOpen, "data/robo.mqo");
    CharacterSlot& s = app->slots[0];
    ASSERT_EQ(app->timeline.getRowCount(), 3);
    lock(true);
    ASSERT_TRUE(zv_test::writeFile("walk.zvm",
                                   "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                   "0,0,0,0,0,0,0,0,1,1,1\n0,0,0,0,0,0,40,1,1,1,1\n"
                                   "[PARENT OBJECT KEYFRAME DATA END]\n"
                                   "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[OBJECT 1 BEGIN]\n[OBJECT 1 END]\n"
                                   "[OBJECT 2 BEGIN]\n0,0,0,0,0,0,25,2,1,1,1\n[OBJECT 2 END]\n"
                                   "[CHILD OBJECT KEYFRAME DATA END]\n"));
    app->panel->objectBrowser->deselect();
    app->panel->objectBrowser->select(3);
    app->turn();
    app->turn();
    ASSERT_EQ(app->selectedObject, 2);
    s.getJointModel(2)->setScale(2.0, 0.5, 3.0);
    command(CmdMotionOpen, "walk.zvm");
    ASSERT_TRUE(seams().alerts.empty());
    EXPECT_EQ(s.getLastFrame(), 40);
    EXPECT_DOUBLE_EQ(app->panel->frameSlider->maximum(), 0.4);
    // Every object's row shows its keys; the selected object's keys are listed.
    ASSERT_EQ(app->timeline.getRowCount(), 3);
    EXPECT_EQ(app->timeline.getKeyCount(0), 2);
    EXPECT_EQ(app->timeline.getKeyCount(1), 0);
    ASSERT_EQ(app->timeline.getKeyCount(2), 1);
    EXPECT_EQ(app->timeline.getKeyLength(2, 0), 25);
    EXPECT_EQ(app->panel->keyframeBrowser->size(), 1);
    EXPECT_EQ(app->selectedKeyframe, -1);
    EXPECT_DOUBLE_EQ(app->panel->scaleSliders[0]->value(), 2.0);
    EXPECT_DOUBLE_EQ(app->panel->scaleSliders[1]->value(), 0.5);
    EXPECT_DOUBLE_EQ(app->panel->scaleSliders[2]->value(), 3.0);

    // Add: the same refresh of slider and rows, but the scale sliders keep what they show.
    s.getJointModel(2)->setScale(1.0);
    seams().askAnswers.push_back(false);
    command(CmdMotionAdd, "walk.zvm");
    ASSERT_TRUE(seams().alerts.empty());
    EXPECT_EQ(s.getLastFrame(), 80);
    EXPECT_DOUBLE_EQ(app->panel->frameSlider->maximum(), 0.8);
    EXPECT_EQ(app->timeline.getKeyCount(0), 4);
    EXPECT_EQ(app->timeline.getKeyCount(2), 2);
    EXPECT_EQ(app->panel->keyframeBrowser->size(), 2);
    EXPECT_DOUBLE_EQ(app->panel->scaleSliders[0]->value(), 2.0);
}

TEST_F(FileCommandTest, CameraSlotNeedsNoSetup)
{
    selectSlot(PantomoApp::kCameraSlot);
    const std::string status = app->panel->status();
    for (int number : {CmdSetupOpen, CmdSetupSave}) {
        clearSeams();
        command(number, "a.zvc");
        EXPECT_EQ(seams().messages, std::vector<std::string>{"カメラにセットアップデータは必要ありません。"});
        EXPECT_EQ(app->panel->status(), status);
        EXPECT_TRUE(seams().fileRequests.empty());
        seams().fileAnswers.clear();
    }
    // The camera's motion opens like any other (its lock is on in motion-making mode).
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    camera.getTrack(1)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(0, 0, 50), zv_Vector(1, 1, 1), 30, 0,
                                  -1);
    command(CmdMotionSave, "cam");
    lock(true);
    camera.clearMotion();
    command(CmdMotionOpen, "cam.zvm");
    EXPECT_EQ(camera.getKeyframeCount(1), 1);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - cam.zvm");
}

} // namespace
