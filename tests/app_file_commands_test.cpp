// The file commands driven through real loop turns: checks, questions, file dialogs,
// messages, the status line, the slot choice and the window title.
#include "app_edition.h"
#include "app_test_support.h"
#include "zv_display_support.h"
#include "zv_model.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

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
        ZV_REQUIRE_DISPLAY();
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
        ASSERT_EQ(app->selection.currentSlot, slot);
    }
    void modify(CharacterSlot& slot)
    {
        slot.setRecordHistory(true);
        slot.getHistory().Open(0);
        slot.getHistory().Close();
        ASSERT_TRUE(slot.isModified());
    }
    // Selects the object through its line in the object list.
    void selectObject(int object)
    {
        app->panel->objectBrowser->deselect();
        app->panel->objectBrowser->select(object + 1);
        app->turn();
        app->turn();
        ASSERT_EQ(app->selection.object, object);
    }
    // Types the three coordinates and holds the move button for a turn.
    void typePosition(const char* x, const char* y, const char* z)
    {
        app->panel->posXInput->value(x);
        app->panel->posYInput->value(y);
        app->panel->posZInput->value(z);
        app->panel->moveButton->value(1);
        app->turn();
        app->panel->moveButton->value(0);
        app->turn();
    }
    // A click on a prompt's button, the prompt answered with the text.
    void answerPrompt(Fl_Button* button, const char* text)
    {
        app_test::answerPrompt(*app, seams(), button, text);
    }
    void pressKeyButton(int index)
    {
        app->panel->keyButtons[index]->value(1);
        app->turn();
        app->panel->keyButtons[index]->value(0);
        app->turn();
    }
    // The robot in slot 0, locked by its setup (data/robo.zvc), and a motion of one key on
    // object 1 saved and opened (data/walk.zvm).
    void openRobotWithMotion()
    {
        CharacterSlot& s = app->slots[0];
        command(CmdModelOpen, "data/robo.mqo");
        ASSERT_TRUE(s.writeSetup("data/robo.zvc"));
        command(CmdSetupOpen, "data/robo.zvc");
        app->turn();
        s.getTrack(1)->insertKey(zv_Quaternion(1, 0, 0, 0), zv_Vector(1, 2, 3), zv_Vector(1, 1, 1), 12, 0,
                                 -1);
        ASSERT_TRUE(s.writeMotion("data/walk.zvm"));
        command(CmdMotionOpen, "data/walk.zvm");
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
    EXPECT_EQ(app->selection.object, 0);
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
    EXPECT_EQ(s.getObjectCount(), 3) << "the slot keeps its character";
    EXPECT_NE(std::find(models->begin(), models->end(), s.getBodyModel(2)), models->end());
    EXPECT_EQ(title(), openGLEdition().windowTitle);
}

TEST_F(FileCommandTest, ModelOpenFollowsTheWireAndJointToggles)
{
    // Wire frames on and joint markers off before the model comes: the toggles' own steps
    // have run and saw no model, so only the open can apply them.
    app->panel->toggles.wire = 1;
    app->panel->toggles.jointMarkers = 0;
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

// What of the open work a failed model open must leave as it was.
struct OpenWork
{
    std::vector<std::string> names;
    std::vector<std::string> browserLines;
    std::string slotChoice;
    std::string title;
    std::string modelFile, setupFile, motionFile;
    int mode = -1;
    int keys = -1;
    bool bodyInScene = false;
    bool operator==(const OpenWork& o) const
    {
        return names == o.names && browserLines == o.browserLines && slotChoice == o.slotChoice &&
               title == o.title && modelFile == o.modelFile && setupFile == o.setupFile &&
               motionFile == o.motionFile && mode == o.mode && keys == o.keys && bodyInScene == o.bodyInScene;
    }
};

std::ostream& operator<<(std::ostream& out, const OpenWork& w)
{
    out << w.names.size() << " objects, choice " << w.slotChoice << ", title " << w.title << ", files "
        << w.modelFile << " " << w.setupFile << " " << w.motionFile << ", mode " << w.mode << ", keys "
        << w.keys << ", body in scene " << w.bodyInScene;
    return out;
}

OpenWork openWork(PantomoApp& app)
{
    OpenWork w;
    CharacterSlot& s = app.slots[0];
    w.names = s.getObjectNames();
    for (int i = 1; i <= app.panel->objectBrowser->size(); ++i)
        w.browserLines.push_back(app.panel->objectBrowser->text(i));
    w.slotChoice = app.panel->slotChoice->text(0);
    w.title = app.mainWindow->label();
    w.modelFile = app.slotInfos[0].modelFile;
    w.setupFile = app.slotInfos[0].setupFile;
    w.motionFile = app.slotInfos[0].motionFile;
    w.mode = app.slotInfos[0].mode;
    w.keys = s.getKeyframeCount(1);
    const zv_DisplayList::ModelList* models = app.scene.getModelList();
    w.bodyInScene = std::find(models->begin(), models->end(), s.getBodyModel(2)) != models->end();
    return w;
}

// A model open that fails (a folder, an empty file, a picture renamed .mqo, another
// version, a file cut short) keeps the character, its setup and motion, the names, the
// lists and the title; the alert's first line is the command's, the reason below it.
TEST_F(FileCommandTest, AFailedModelOpenKeepsTheOpenWork)
{
    CharacterSlot& s = app->slots[0];
    ASSERT_NO_FATAL_FAILURE(openRobotWithMotion());
    lock(false);
    app->turn();
    const OpenWork before = openWork(*app);
    ASSERT_EQ(before.names.size(), 3u);
    ASSERT_EQ(before.keys, 1);
    ASSERT_EQ(before.mode, ModeJointPosition);
    ASSERT_TRUE(before.bodyInScene);
    ASSERT_EQ(before.slotChoice, "#1:robo");

    ASSERT_EQ(mkdir("data/folder.mqo", 0755), 0);
    const std::string notMqo =
        "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。";
    const std::string text = robot();
    struct Case
    {
        const char* file;
        std::string bytes; // written unless the file is the folder
        std::vector<std::string> alerts;
    } cases[] = {
        {"data/folder.mqo", "", {"ファイルが開けません。", "data/folder.mqo の読み込みに失敗しました。"}},
        {"data/empty.mqo", "", {"data/empty.mqo の読み込みに失敗しました。\n" + notMqo}},
        {"data/picture.mqo",
         std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0(\0\0\0", 18),
         {"data/picture.mqo の読み込みに失敗しました。\n" + notMqo}},
        {"data/v11.mqo",
         "Metasequoia Document\r\nFormat Text Ver 1.1\r\n" + text.substr(text.find("Material")),
         {"data/v11.mqo の読み込みに失敗しました。\n" + notMqo +
          "\nファイルの先頭: Metasequoia Document Format Text Ver 1.1"}},
        {"data/cut.mqo",
         text.substr(0, text.find("\tface 1")),
         {"data/cut.mqo の読み込みに失敗しました。\n"
          "オブジェクト(body): ファイルが途中で終わっています(閉じていないチャンクがあります)。"}},
        {"data/noobject.mqo",
         text.substr(0, text.find("Object")) + "Eof\r\n",
         {"data/noobject.mqo の読み込みに失敗しました。\nオブジェクトがありません。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string(c.file) != "data/folder.mqo") {
            ASSERT_TRUE(zv_test::writeFile(c.file, c.bytes));
        }
        clearSeams();
        command(CmdModelOpen, c.file);
        EXPECT_EQ(seams().alerts, c.alerts);
        app->turn();
        EXPECT_EQ(openWork(*app), before);
    }
    // The work goes on: lock, and the motion plays from the slot.
    lock(true);
    app->turn();
    EXPECT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    EXPECT_EQ(s.updateLastFrame(), 12);
}

// The public characters Golem (an object of lines only) and Phoenix load through the
// command; the status line names the object without faces; the view draws them.
TEST_F(FileCommandTest, PublicCharactersLoad)
{
    ZV_REQUIRE_FIXTURES();
    const std::string dir = zv_test::fixturesDir() + "/mqo/lsbattle/";
    CharacterSlot& s = app->slots[0];
    command(CmdModelOpen, dir + "Golem.mqo");
    EXPECT_TRUE(seams().alerts.empty());
    ASSERT_EQ(s.getObjectCount(), 3);
    EXPECT_EQ(app->slotInfos[0].modelFile, dir + "Golem.mqo");
    EXPECT_EQ(app->panel->status(),
              std::string("面のないオブジェクト(obj2)は形のない関節として読み込みました。 ") +
                  kJointModeText);
    EXPECT_STREQ(app->panel->slotChoice->text(0), "#1:Golem");
    // Joint-position work, locking and drawing with the body-less joint selected.
    app->panel->objectBrowser->select(3);
    app->turn();
    EXPECT_EQ(app->selection.object, 2);
    lock(true);
    app->view->drawWindow(true);
    app->turn();
    EXPECT_EQ(app->slotInfos[0].mode, ModeMotionMaking);

    lock(false);
    app->turn();
    command(CmdModelOpen, dir + "Phoenix.mqo");
    EXPECT_TRUE(seams().alerts.empty());
    EXPECT_EQ(s.getObjectNames(), (std::vector<std::string>{"<base>", "bdef:body", "bdef:hane"}));
    EXPECT_EQ(app->panel->status(), kJointModeText);
    app->view->drawWindow(true);
    app->turn();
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

    // Add: the connect question; the title names the added file, marked as not saved, and the
    // slot keeps its name.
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
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - more.zvm*");
    EXPECT_EQ(app->slotInfos[0].motionFile, "m.zvm");

    // A broken file: the reader's alert and the command's; title and status unchanged.
    ASSERT_TRUE(zv_test::writeFile("bad.zvm", "ZVC_HEADER_0.2\n"));
    const std::string status = app->panel->status();
    clearSeams();
    seams().askAnswers.push_back(true);
    command(CmdMotionOpen, "bad.zvm");
    EXPECT_EQ(seams().alerts, (std::vector<std::string>{"違う種類のファイルを読み込もうとしました。",
                                                        "bad.zvm の読み込みに失敗しました。"}));
    EXPECT_EQ(s.getKeyframeCount(0), 1);
    EXPECT_EQ(title(), std::string(openGLEdition().windowTitle) + " - more.zvm*");
    EXPECT_EQ(app->panel->status(), status);

    // Setup open while locked is refused.
    clearSeams();
    command(CmdSetupOpen, "a.zvc");
    EXPECT_EQ(seams().messages,
              std::vector<std::string>{"セットアップデータを読み込む時は親子関係のロックを外してください。"});
    seams().fileAnswers.clear();
}

// The title marks the current slot's unsaved changes with "*" after every command that
// sets it, a switch back to the slot included.
TEST_F(FileCommandTest, TheTitleMarksUnsavedChangesAfterEverySwitch)
{
    const std::string base = std::string(openGLEdition().windowTitle) + " - ";
    CharacterSlot& s = app->slots[0];
    ASSERT_NO_FATAL_FAILURE(openRobotWithMotion());
    EXPECT_EQ(title(), base + "data/walk.zvm");
    selectObject(1);
    pressKeyButton(0);
    ASSERT_EQ(s.getKeyframeCount(1), 2);
    EXPECT_EQ(title(), base + "data/walk.zvm*");

    // An empty slot leaves the title as it was; back on slot 1 the mark is still there.
    selectSlot(1);
    EXPECT_EQ(title(), base + "data/walk.zvm*");
    selectSlot(0);
    EXPECT_EQ(title(), base + "data/walk.zvm*");

    // A character without changes shows none, the camera neither; slot 1 its own again.
    selectSlot(1);
    command(CmdModelOpen, "data/robo.mqo");
    command(CmdSetupOpen, "data/robo.zvc");
    app->turn();
    ASSERT_EQ(app->slotInfos[1].mode, ModeMotionMaking);
    selectSlot(0);
    EXPECT_EQ(title(), base + "data/walk.zvm*");
    selectSlot(1);
    EXPECT_EQ(title(), base);
    selectSlot(PantomoApp::kCameraSlot);
    EXPECT_EQ(title(), base);
    selectSlot(0);
    EXPECT_EQ(title(), base + "data/walk.zvm*");

    // Undone back to the saved motion there is nothing to mark, after a switch as well;
    // redone, the mark is back; saved, it goes.
    auto awayAndBack = [&](int away, const std::string& expected) {
        selectSlot(away);
        selectSlot(0);
        EXPECT_EQ(title(), expected) << "after slot " << away;
    };
    app->panel->pendingCommand = CmdUndo;
    app->turn();
    ASSERT_FALSE(s.isModified());
    EXPECT_EQ(title(), base + "data/walk.zvm");
    awayAndBack(PantomoApp::kCameraSlot, base + "data/walk.zvm");
    app->panel->pendingCommand = CmdRedo;
    app->turn();
    ASSERT_TRUE(s.isModified());
    EXPECT_EQ(title(), base + "data/walk.zvm*");
    awayAndBack(1, base + "data/walk.zvm*");
    command(CmdMotionSave, "data/walk");
    EXPECT_EQ(title(), base + "data/walk.zvm");
    awayAndBack(1, base + "data/walk.zvm");
}

// The world matrices of the joints and bodies of slot 1 as they stand.
std::vector<double> poseNow(const PantomoApp& app)
{
    std::vector<double> pose;
    const CharacterSlot& s = app.slots[0];
    for (int i = 0; i < s.getObjectCount(); ++i) {
        for (const zv_Model* m : {s.getJointModel(i), s.getBodyModel(i)}) {
            const zv_Matrix world = m->getWorldMatrix();
            pose.insert(pose.end(), world.m, world.m + 16);
        }
    }
    return pose;
}

// Every joint's world matrix and every body's, at the frame the slider shows.
std::vector<double> poseAt(PantomoApp& app, int frame)
{
    app.panel->frameSlider->maximum(1.0);
    app.panel->frameSlider->value(frame == 0 ? 0.01 : 0.0); // a change the block sees first
    app.turn();
    app.panel->frameSlider->value(frame / 100.0);
    app.turn();
    return poseNow(app);
}

// A setup of another character is taken (its table and places fit the slot's objects),
// and plays the motion wrongly; opening the right setup again gives exactly the pose the
// first opening gave: nothing of the other setup or of its playback stays on the joints.
TEST_F(FileCommandTest, ReopeningTheRightSetupRepairsPlayback)
{
    CharacterSlot& s = app->slots[0];
    command(CmdModelOpen, "data/robo.mqo");
    ASSERT_EQ(s.getObjectCount(), 3);
    s.getJointModel(1)->glMoveTo(0, 1, 0);
    s.getJointModel(2)->glMoveTo(1, 1, 0);
    ASSERT_TRUE(s.setParentOf(2, 1));
    ASSERT_TRUE(s.writeSetup("data/robo.zvc"));
    // From frame 1 on, object 1 turns and object 2 turns and grows on it, over 20 frames.
    zv_Quaternion rest(1, 0, 0, 0), turned, bent;
    turned.setAngle(0.9, 0.3, -0.4);
    bent.setAngle(-0.5, 1.1, 0.2);
    s.getTrack(0)->insertKey(rest, zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 21, 0, -1);
    s.getTrack(1)->insertKey(rest, zv_Vector(0, 1, 0), zv_Vector(1, 1, 1), 1, 0, -1);
    s.getTrack(1)->insertKey(turned, zv_Vector(0, 1, 0), zv_Vector(1, 1, 1), 20, 0, -1);
    s.getTrack(2)->insertKey(rest, zv_Vector(1, 0, 0), zv_Vector(1, 1, 1), 1, 0, -1);
    s.getTrack(2)->insertKey(bent, zv_Vector(1, 0, 0), zv_Vector(1, 2, 1), 20, 0, -1);
    ASSERT_TRUE(s.writeMotion("data/bend.zvm"));
    s.clearMotion();
    // Another character's setup: one joint in its table, two places.
    ASSERT_TRUE(zv_test::writeFile("data/other.zvc", "ZVC_HEADER_0.2\r\n1\r\nTargetMQO=other.mqo\r\n"
                                                     "[ENUM OBJECT NAME BEGIN]\r\n<base>\r\nx\r\n"
                                                     "[ENUM OBJECT NAME END]\r\n[ENUM PARENT TABLE BEGIN]\r\n"
                                                     "1,0\r\n[ENUM PARENT TABLE END]\r\n"
                                                     "[ENUM JOINT POSITION BEGIN]\r\n0,0,0\r\n5,5,5\r\n"
                                                     "[ENUM JOINT POSITION END]\r\n"));

    command(CmdSetupOpen, "data/robo.zvc");
    app->turn();
    command(CmdMotionOpen, "data/bend.zvm");
    ASSERT_EQ(s.updateLastFrame(), 21);
    const std::vector<double> start = poseAt(*app, 1);
    const std::vector<double> end = poseAt(*app, 21);

    lock(false);
    command(CmdSetupOpen, "data/other.zvc");
    app->turn();
    EXPECT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    const std::vector<double> scrambled = poseAt(*app, 21);
    EXPECT_NE(scrambled, end);

    lock(false);
    command(CmdSetupOpen, "data/robo.zvc");
    app->turn();
    EXPECT_EQ(s.getParentTable(), (std::map<int, int>{{1, 0}, {2, 1}}));
    const std::vector<double> again = poseAt(*app, 21);
    ASSERT_EQ(again.size(), end.size());
    for (size_t k = 0; k < end.size(); ++k)
        EXPECT_NEAR(again[k], end[k], 1e-9) << "matrix entry " << k;
    const std::vector<double> startAgain = poseAt(*app, 1);
    for (size_t k = 0; k < start.size(); ++k)
        EXPECT_NEAR(startAgain[k], start[k], 1e-9) << "matrix entry " << k;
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
    ASSERT_EQ(app->selection.object, 2);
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
    EXPECT_EQ(app->selection.keyframe, -1);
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

// A motion open shows the slot in the motion's pose at the slider's frame, and so does a
// setup open that takes the slot back into motion-making mode: as a move of the slider
// shows it, not at rest where the setup places the joints.
TEST_F(FileCommandTest, MotionAndSetupOpenShowThePoseAtTheSliderFrame)
{
    command(CmdModelOpen, "data/robo.mqo");
    CharacterSlot& s = app->slots[0];
    ASSERT_TRUE(s.writeSetup("data/robo.zvc"));
    command(CmdSetupOpen, "data/robo.zvc");
    app->turn();
    ASSERT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
    // Object 0 stands at (3, 4, 5) from frame 0 on, then rises over 10 frames.
    for (int i = 0; i < s.getObjectCount(); ++i) {
        const zv_Vector p = i == 0 ? zv_Vector(3, 4, 5) : s.getJointModel(i)->getPosition();
        const zv_Vector rise = i == 0 ? zv_Vector(0, 2, 0) : zv_Vector(0, 0, 0);
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), p, zv_Vector(1, 1, 1), 0, 0, -1);
        s.getTrack(i)->insertKey(zv_Quaternion(1, 0, 0, 0), p + rise, zv_Vector(1, 1, 1), 10, 0, -1);
    }
    ASSERT_TRUE(s.writeMotion("data/step.zvm"));
    s.clearMotion();
    ZV_EXPECT_VEC_NEAR(s.getJointModel(0)->getPosition(), 0, 0, 0, 0);

    // At frame 0 and at frame 5, each pose as the slider reproduces it.
    for (int frame : {0, 5}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        app->panel->frameSlider->maximum(0.1);
        app->panel->frameSlider->value(frame / 100.0);
        app->turn();
        s.clearMotion();
        s.unlinkHierarchy();
        s.linkHierarchy();
        ZV_EXPECT_VEC_NEAR(s.getJointModel(0)->getPosition(), 0, 0, 0, 0);
        clearSeams();
        command(CmdMotionOpen, "data/step.zvm");
        ASSERT_TRUE(seams().alerts.empty());
        app->turn();
        const zv_HVector root = s.getJointModel(0)->getWorldPosition();
        EXPECT_EQ(root.x, 3.0);
        EXPECT_EQ(root.z, 5.0);
        if (frame == 0)
            EXPECT_EQ(root.y, 4.0);
        else
            EXPECT_GT(root.y, 4.0);
        const std::vector<double> opened = poseNow(*app);
        const std::vector<double> reproduced = poseAt(*app, frame);
        ASSERT_EQ(opened.size(), reproduced.size());
        for (size_t k = 0; k < opened.size(); ++k)
            EXPECT_NEAR(opened[k], reproduced[k], 1e-9) << "matrix entry " << k;

        // Unlocked the joints stand at rest; the setup open locks, and the pose is back.
        lock(false);
        ZV_EXPECT_VEC_NEAR(s.getJointModel(0)->getPosition(), 0, 0, 0, 0);
        command(CmdSetupOpen, "data/robo.zvc");
        app->turn();
        ASSERT_EQ(app->slotInfos[0].mode, ModeMotionMaking);
        const std::vector<double> relocked = poseNow(*app);
        ASSERT_EQ(relocked.size(), reproduced.size());
        for (size_t k = 0; k < relocked.size(); ++k)
            EXPECT_NEAR(relocked[k], reproduced[k], 1e-9) << "matrix entry " << k;
    }
}

// Values far beyond a million million, typed where a user types them, go into the files the
// program saves and come back from them exactly: a joint's place in the setup, a keyframe's
// scale in the motion, up to the largest the far limit lets the character reach (the joint's
// body can turn twice as far out).
const char* const kFarTexts[] = {"1e12", "1000000000000.5", "2e12", "1e13", "4.9e29"};

TEST_F(FileCommandTest, FarValuesTypedInReadBackFromTheSavedFiles)
{
    CharacterSlot& s = app->slots[0];
    command(CmdModelOpen, "data/robo.mqo");
    ASSERT_EQ(s.getObjectCount(), 3);
    selectObject(2);
    for (const char* text : kFarTexts) {
        SCOPED_TRACE(text);
        const double v = std::strtod(text, nullptr);
        typePosition(text, "0.5", "-3");
        ASSERT_EQ(s.getJointModel(2)->getPosition().x, v);
        clearSeams();
        seams().askAnswers.push_back(true);
        command(CmdSetupSave, "far");
        EXPECT_EQ(app->panel->status(), "far.zvc にセットアップデータを保存しました。");
        s.getJointModel(2)->glMoveTo(9, 9, 9);
        command(CmdSetupOpen, "far.zvc");
        EXPECT_EQ(seams().alerts, std::vector<std::string>{});
        ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), v, 0.5, -3, 0);
        lock(false);
        // The fields show the place with every digit: Move as shown leaves the joint there.
        s.getJointModel(2)->glMoveTo(1, 1, 1);
        app->turn();
        s.getJointModel(2)->glMoveTo(v, 0.5, -3);
        app->turn();
        const std::string shown = app->panel->posXInput->value();
        typePosition(shown.c_str(), "0.5", "-3");
        EXPECT_EQ(s.getJointModel(2)->getPosition().x, v);
    }

    // The scale prompt takes the values from 0.01 up; each one a keyframe of its own.
    lock(true);
    selectObject(1);
    app->panel->frameCountInput->value("10");
    for (const char* text : kFarTexts) {
        SCOPED_TRACE(text);
        if (*text == '-')
            continue;
        const int keys = s.getKeyframeCount(1);
        answerPrompt(app->panel->scaleEnterButtons[0], text);
        ASSERT_EQ(s.getJointModel(1)->getScale(0), std::strtod(text, nullptr));
        // A drag on the slider afterwards stays within the doubles.
        EXPECT_TRUE(std::isfinite(app->panel->scaleSliders[0]->maximum()));
        pressKeyButton(0);
        ASSERT_EQ(s.getKeyframeCount(1), keys + 1);
    }
    std::vector<double> scales;
    for (int k = 0; k < s.getKeyframeCount(1); ++k)
        scales.push_back(s.getTrack(1)->getScale(k).x);
    clearSeams();
    command(CmdMotionSave, "far");
    EXPECT_EQ(app->panel->status(), "far.zvm にモーションデータを保存しました。");
    s.clearMotion();
    command(CmdMotionOpen, "far.zvm");
    EXPECT_EQ(seams().alerts, std::vector<std::string>{});
    std::vector<double> read;
    for (int k = 0; k < s.getKeyframeCount(1); ++k)
        read.push_back(s.getTrack(1)->getScale(k).x);
    EXPECT_EQ(read, scales);
}

// Beyond the far limit, values are refused where they are typed (with a word in the status
// line, and nothing on the error channel however long the button is held) and where they are
// read (with the reader's alert); the slot keeps what it had.
TEST_F(FileCommandTest, ValuesBeyondTheFarLimitAreRefusedWhereTypedAndWhereRead)
{
    const std::string farPlace = "その位置では関節や形が扱える値の範囲を超えるため、移動できません。";
    const std::string farScale = "その大きさでは関節や形が扱える値の範囲を超えるため、変更できません。";
    const char* const kBeyond[] = {"1e160", "-4.5e200", "1.7976931348623157e308", "1.1e30"};
    CharacterSlot& s = app->slots[0];
    command(CmdModelOpen, "data/robo.mqo");
    selectObject(2);
    typePosition("1", "2", "3");
    for (bool locked : {false, true}) {
        lock(locked);
        const zv_Vector before = s.getJointModel(2)->getPosition();
        for (const char* text : kBeyond) {
            SCOPED_TRACE(text);
            app->panel->setStatus("");
            const std::string reports = zv_test::captureReports([&] {
                app->panel->posXInput->value(text);
                app->panel->moveButton->value(1);
                for (int turn = 0; turn < 30; ++turn)
                    app->turn();
                app->panel->moveButton->value(0);
                app->turn();
            });
            EXPECT_EQ(reports, "");
            EXPECT_EQ(app->panel->status(), farPlace);
            ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), before, 0);
        }
    }

    // A scale that would swing the body, hung 1e15 from its joint, beyond the limit.
    lock(false);
    selectObject(1);
    typePosition("1e15", "0", "0");
    lock(true);
    for (const char* text : {"1.7976931348623157e308", "1e15"}) {
        SCOPED_TRACE(text);
        app->panel->setStatus("");
        answerPrompt(app->panel->scaleEnterButtons[0], text);
        EXPECT_EQ(app->panel->status(), farScale);
        EXPECT_EQ(s.getJointModel(1)->getScale(0), 1.0);
        EXPECT_EQ(app->panel->scaleSliders[0]->value(), 1.0);
    }
    answerPrompt(app->panel->scaleEnterButtons[0], "1e14");
    EXPECT_EQ(s.getJointModel(1)->getScale(0), 1e14);

    // Read from files, the same values are refused with the reader's reason.
    lock(false);
    const std::string outOfRange = "関節の位置や大きさが扱える値の範囲を超えるため、読み込めません。";
    ASSERT_TRUE(zv_test::writeFile("far.zvc", "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n"
                                              "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n"
                                              "0,0,0\n0,0,0\n-4.5e200,0.5,-3\n"
                                              "[ENUM JOINT POSITION END]\n"));
    const zv_Vector placed = s.getJointModel(2)->getPosition();
    clearSeams();
    command(CmdSetupOpen, "far.zvc");
    EXPECT_EQ(seams().alerts, (std::vector<std::string>{outOfRange, "far.zvc の読み込みに失敗しました。"}));
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), placed, 0);
    EXPECT_EQ(app->panel->lockButton->value(), 0);

    lock(true);
    ASSERT_TRUE(zv_test::writeFile("far.zvm", "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                              "[PARENT OBJECT KEYFRAME DATA END]\n"
                                              "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[OBJECT 1 BEGIN]\n"
                                              "0,0,0,0,0,0,10,0,1.7976931348623157e308,1,1\n"
                                              "[CHILD OBJECT KEYFRAME DATA END]\n"));
    for (int add : {0, 1}) {
        SCOPED_TRACE(add);
        clearSeams();
        seams().askAnswers = {true};
        command(add ? CmdMotionAdd : CmdMotionOpen, "far.zvm");
        EXPECT_EQ(seams().alerts,
                  (std::vector<std::string>{outOfRange, "far.zvm の読み込みに失敗しました。"}));
        EXPECT_EQ(s.getKeyframeCount(1), 0);
    }
}

// What no file can hold is refused where it is typed, with a word in the status line, and
// the slot keeps what it had.
TEST_F(FileCommandTest, ValuesNoFileHoldsAreRefusedWhereTheyAreTyped)
{
    const std::string notFinite = "無限大または数でない値は入力できません。";
    CharacterSlot& s = app->slots[0];
    command(CmdModelOpen, "data/robo.mqo");
    selectObject(2);
    typePosition("1", "2", "3");
    for (const char* text : {"1e999", "inf", "nan", "-INFINITY"}) {
        SCOPED_TRACE(text);
        app->panel->setStatus("");
        typePosition("4", text, "6");
        EXPECT_EQ(app->panel->status(), notFinite);
        ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), 1, 2, 3, 0);
    }

    lock(true);
    s.getJointModel(2)->setScale(2.0, 2.0, 2.0);
    app->panel->setScale(zv_Vector(2, 2, 2));
    for (const char* text : {"inf", "nan", "1e400"}) {
        SCOPED_TRACE(text);
        app->panel->setStatus("");
        answerPrompt(app->panel->scaleEnterButtons[0], text);
        EXPECT_EQ(app->panel->status(), notFinite);
        EXPECT_EQ(app->panel->scaleSliders[0]->value(), 2.0);
        EXPECT_EQ(s.getJointModel(2)->getScale(0), 2.0);
        const zv_Angle before = s.getJointModel(2)->getAngle();
        app->panel->setStatus("");
        answerPrompt(app->panel->headEnterButton, text);
        EXPECT_EQ(app->panel->status(), notFinite);
        EXPECT_EQ(s.getJointModel(2)->getAngle().h, before.h);
    }

    // Under a parent scaled down, a world place far out lies beyond the doubles in the parent.
    selectObject(0);
    answerPrompt(app->panel->scaleEnterButtons[0], "0.01");
    ASSERT_EQ(s.getJointModel(0)->getScale(0), 0.01);
    selectObject(2);
    const zv_Vector before = s.getJointModel(2)->getPosition();
    app->panel->setStatus("");
    typePosition("1e307", "0", "0");
    EXPECT_EQ(app->panel->status(), "その位置は親の座標系で扱える値の範囲を超えるため、移動できません。");
    ZV_EXPECT_VEC_NEAR(s.getJointModel(2)->getPosition(), before, 0);

    // What the slot holds saves and reads back.
    pressKeyButton(0);
    ASSERT_EQ(s.getKeyframeCount(2), 1);
    clearSeams();
    command(CmdMotionSave, "kept");
    EXPECT_EQ(app->panel->status(), "kept.zvm にモーションデータを保存しました。");
    s.clearMotion();
    command(CmdMotionOpen, "kept.zvm");
    EXPECT_EQ(seams().alerts, std::vector<std::string>{});
    EXPECT_EQ(s.getKeyframeCount(2), 1);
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
