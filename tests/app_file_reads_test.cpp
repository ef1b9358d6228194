// Setup, motion and scene files read through the commands: a file the readers refuse (beyond
// the far limit, broken, cut short, of another kind) leaves every joint and body where it
// stood, linked or not, and the view shows the same picture; an added motion is in no file,
// so the slot stays modified until it is saved.
#include "app_character_support.h"
#include "app_edition.h"
#include "app_test_support.h"
#include "scene_file.h"
#include "zv_model.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kUnsavedLost = "モーションデータが保存されていません。\n\nこのまま読み込むと編集中のデータ"
                                 "は失われますがよろしいですか？";
const char* const kUnsavedChanged = "モーションデータが保存されていません。\n\nこのまま読み込むと編集中のデー"
                                    "タは変更されますがよろしいですか？";
const char* const kConnectQuestion =
    "現在のモーションの末尾における<base>に対して、\n位置と向きが繋がるように設定しますか？";
const char* const kSceneUnsaved = "編集中のモーションデータが保存されていません。\n"
                                  "シーンを読み込むと編集中のデータは失われますがよろしいですか？";

const std::string kParentBegin = "[PARENT OBJECT KEYFRAME DATA BEGIN]\n";
const std::string kParentEnd = "[PARENT OBJECT KEYFRAME DATA END]\n";
const std::string kChildBegin = "[CHILD OBJECT KEYFRAME DATA BEGIN]\n";
const std::string kChildEnd = "[CHILD OBJECT KEYFRAME DATA END]\n";

// A motion of version 0.31 with the root's keys and the children's object blocks.
std::string motionText(const std::string& rootKeys, const std::vector<std::string>& childKeys)
{
    std::string text =
        "ZVM_HEADER_0.31\n1\nTargetMQO=figure.mqo\n" + kParentBegin + rootKeys + kParentEnd + kChildBegin;
    for (size_t i = 0; i < childKeys.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        text += "[OBJECT " + n + " BEGIN]\n" + childKeys[i] + "[OBJECT " + n + " END]\n";
    }
    return text + kChildEnd;
}

// The figure walks: the root goes 20 along x and turns over 20 frames, the torso bends, the
// head turns and grows, the left arm swings and is hidden at the end.
std::string walkText()
{
    return motionText("0,0,0,10,0,0,10,0,1,1,1\n0.5,0,0,20,0,0,10,1,1,1,1\n",
                      {"0,0.3,0,0,10,0,10,0,1,1,1\n0,-0.2,0,0,10,0,10,2,1,1,1\n",
                       "0.2,0,0,0,12,0,20,0,1.5,1.5,1.5\n",
                       "0,0,0.4,4,7,0,15,0,1,1,1\n0,0,0,4,7,0,5,5,1,1,1\n"});
}

// Motion files every reader refuses.
struct RefusedFile
{
    const char* what;
    std::string text;
};

std::vector<RefusedFile> refusedMotions()
{
    return {
        {"a root key at 1e31", motionText("0,0,0,1e31,0,0,10,0,1,1,1\n", {})},
        {"a child key at 1e300", motionText("", {"0,0,0,0,1e300,0,10,0,1,1,1\n"})},
        {"a key of five fields", motionText("0,0,0,1,2,3,10,0,1,1,1\n", {"0,0,0,1,2\n"})},
        {"cut short in the root's keys", "ZVM_HEADER_0.31\n" + kParentBegin + "0,0,0,1,2,3,10,0,1,1,1\n"},
        {"cut short in a child's keys", "ZVM_HEADER_0.3\n" + kParentBegin + "0,0,0,1,2,3,10,0\n" +
                                            kParentEnd + kChildBegin +
                                            "[OBJECT 1 BEGIN]\n0,0,0,1,2,3,10,0\n"},
        {"a setup file", "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n[ENUM PARENT TABLE END]\n"},
    };
}

std::vector<RefusedFile> refusedSetups()
{
    const std::string head =
        "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,0\n2,1\n3,1\n4,1\n[ENUM PARENT TABLE END]\n"
        "[ENUM JOINT POSITION BEGIN]\n";
    const std::string end = "[ENUM JOINT POSITION END]\n";
    return {
        {"the root at 1e31", head + "1e31,0,0\n0,9,0\n0,21,0\n4,17,0\n-4,17,0\n" + end},
        {"a child at 1e300", head + "0,0,0\n0,9,0\n0,1e300,0\n4,17,0\n-4,17,0\n" + end},
        {"a place of two fields", head + "0,0,0\n0,9\n" + end},
        {"cut short in the places", head + "0,0,0\n0,9,0\n"},
        {"a parent outside the figure",
         "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,9\n[ENUM PARENT TABLE END]\n"},
        {"a motion file", walkText()},
    };
}

// Where a slot's joints and bodies stand: every world matrix, and which bodies are drawn.
struct Standing
{
    std::vector<double> matrices;
    std::vector<int> drawModes;
    bool operator==(const Standing& o) const { return matrices == o.matrices && drawModes == o.drawModes; }
};

std::ostream& operator<<(std::ostream& out, const Standing& s)
{
    for (size_t i = 0; i < s.matrices.size(); i += 16)
        out << "\n  model " << i / 16 << " at (" << s.matrices[i + 3] << ", " << s.matrices[i + 7] << ", "
            << s.matrices[i + 11] << ")";
    return out;
}

Standing standing(const CharacterSlot& s)
{
    Standing result;
    for (int i = 0; i < s.getObjectCount(); ++i) {
        for (const zv_Model* m : {s.getJointModel(i), s.getBodyModel(i)}) {
            const zv_Matrix world = m->getWorldMatrix();
            result.matrices.insert(result.matrices.end(), world.m, world.m + 16);
            result.drawModes.push_back(m->getDrawMode());
        }
    }
    return result;
}

// Every keyframe of every track as text.
std::string keysOf(const CharacterSlot& s)
{
    std::string text;
    for (int i = 0; i < s.getObjectCount(); ++i) {
        const KeyframeTrack* t = s.getTrack(i);
        for (int k = 0; k < t->getKeyCount(); ++k) {
            const zv_Vector& p = t->getPosition(k);
            text += std::to_string(i) + ":" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                    std::to_string(p.z) + "/" + std::to_string(t->getLength(k)) + " ";
        }
    }
    return text;
}

int differingPixels(const zv_Image& a, const zv_Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count +=
                a.getR(x, y) != b.getR(x, y) || a.getG(x, y) != b.getG(x, y) || a.getB(x, y) != b.getB(x, y);
    return count;
}

// The figure with its joints placed and linked under the torso (figure.zvc), and its walk
// (walk.zvm).
class FileReadTest : public app_test::FigureAppTest
{
protected:
    void SetUp() override
    {
        FigureAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CharacterSlot& s = app->slots[0];
        const zv_Vector places[5] = {{0, 0, 0}, {0, 9, 0}, {0, 21, 0}, {4, 17, 0}, {-4, 17, 0}};
        for (int i = 0; i < 5; ++i)
            joint(i)->glMoveTo(places[i]);
        for (int child = 2; child <= 4; ++child)
            ASSERT_TRUE(s.setParentOf(child, 1));
        ASSERT_TRUE(s.writeSetup("figure.zvc"));
        ASSERT_TRUE(zv_test::writeFile("walk.zvm", walkText()));
        // The scene dialog takes OK or Cancel as told.
        app->sceneDialog->waitEvent = [this] {
            (sceneOk ? app->panel->sceneOkButton : app->panel->sceneCancelButton)->value(1);
            return 1;
        };
    }
    // Runs the command in the next turn, the file dialog answering name.
    void command(int number, const std::string& name)
    {
        seams().fileAnswers.push_back({name});
        pick(number);
        seams().fileAnswers.clear();
    }
    // The setup read and the walk opened, shown at frame 0.
    void openWalk()
    {
        command(CmdSetupOpen, "figure.zvc");
        turns(1);
        command(CmdMotionOpen, "walk.zvm");
        ASSERT_EQ(app->slots[0].getLastFrame(), 20);
        turns(1);
    }
    // The slider at the frame for a turn.
    void showFrame(int frame)
    {
        app->panel->frameSlider->value(frame / 100.0);
        turns(1);
        ASSERT_EQ(app->poseEdit.sliderFrame, frame);
    }
    // Reads the file with the command after the unsaved-changes question, answered Yes; the
    // connect question of an add answered with connect. What the readers say is kept.
    void readRefused(int number, const std::string& name, bool connect = false)
    {
        seams().alerts.clear();
        if (app->slots[0].isModified() && number != CmdSetupOpen)
            seams().askAnswers.push_back(true);
        if (number == CmdMotionAdd)
            seams().askAnswers.push_back(connect);
        command(number, name);
        EXPECT_TRUE(seams().askAnswers.empty()) << "a question was not asked";
        seams().askAnswers.clear();
        EXPECT_GE(seams().alerts.size(), number == CmdModelOpen ? 1u : 2u) << "the file was not refused";
    }
    std::string title() const { return app->mainWindow->label() ? app->mainWindow->label() : ""; }

    bool sceneOk = true;
};

// A refused setup, model, motion open or motion add changes nothing that is seen: every
// joint and body stands where it stood, at frame 0 of the walk (where the first segment
// starts from the pose the joints hold), at a later frame with the head turned by hand, and
// unlinked in joint-position mode; the view shows the same picture after the next turn.
TEST_F(FileReadTest, ARefusedReadLeavesEveryJointAndBodyWhereItStood)
{
    CharacterSlot& s = app->slots[0];
    ASSERT_NO_FATAL_FAILURE(openWalk());
    for (const RefusedFile& f : refusedMotions())
        ASSERT_TRUE(zv_test::writeFile(std::string(f.what) + ".zvm", f.text));
    for (const RefusedFile& f : refusedSetups())
        ASSERT_TRUE(zv_test::writeFile(std::string(f.what) + ".zvc", f.text));
    ASSERT_TRUE(zv_test::writeFile("broken.mqo", "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
                                                 "Object \"body\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n"));

    struct Read
    {
        const char* what;
        int command;
        bool connect;
    };
    const Read motionReads[] = {
        {"open", CmdMotionOpen, false}, {"add", CmdMotionAdd, false}, {"add, connected", CmdMotionAdd, true}};
    // Nothing seen changes through the reads: the pose, the keys, the title and the unsaved
    // mark, and a turn later the view.
    auto expectUnchanged = [&](const std::function<void()>& reads) {
        turns(2); // the gizmo comes a turn after the lock
        const Standing before = standing(s);
        const std::string keys = keysOf(s);
        const std::string shownTitle = title();
        const bool modified = s.isModified();
        const zv_Image picture = snap();
        reads();
        EXPECT_EQ(standing(s), before);
        EXPECT_EQ(keysOf(s), keys);
        EXPECT_EQ(title(), shownTitle);
        EXPECT_EQ(s.isModified(), modified);
        turns(1);
        EXPECT_EQ(standing(s), before);
        EXPECT_EQ(differingPixels(snap(), picture), 0);
    };

    for (bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "the head turned by hand at frame 15" : "at frame 0");
        for (const Read& read : motionReads) {
            for (const RefusedFile& f : refusedMotions()) {
                SCOPED_TRACE(std::string(read.what) + " of " + f.what);
                // Unlocked and locked again: the joints start from their places anew.
                app->panel->lockButton->value(0);
                turns(1);
                lock();
                if (byHand) {
                    showFrame(15);
                    select(2);
                    const double heading = joint(2)->getAngle().h;
                    app_test::answerPrompt(*app, seams(), app->panel->headEnterButton, "1.2");
                    ASSERT_NE(joint(2)->getAngle().h, heading);
                } else {
                    ASSERT_NEAR(joint(0)->getWorldPosition().x, 0, 0);
                }
                expectUnchanged(
                    [&] { readRefused(read.command, std::string(f.what) + ".zvm", read.connect); });
            }
        }
    }

    // Unlinked, with the joints placed as the setup places them.
    app->panel->lockButton->value(0);
    turns(2);
    ASSERT_FALSE(s.isLinked());
    select(3);
    app->panel->posXInput->value("6");
    app->panel->moveButton->value(1);
    turns(1);
    app->panel->moveButton->value(0);
    turns(1);
    ASSERT_EQ(joint(3)->getPosition().x, 6);
    for (const RefusedFile& f : refusedSetups()) {
        SCOPED_TRACE(std::string("setup of ") + f.what);
        expectUnchanged([&] { readRefused(CmdSetupOpen, std::string(f.what) + ".zvc"); });
    }
    SCOPED_TRACE("a broken model");
    expectUnchanged([&] { readRefused(CmdModelOpen, "broken.mqo"); });
}

// A scene of another kind, cancelled, leaves the slots as they stood; a scene whose motion is
// refused leaves the character where the scene's model and setup place it, linked or not,
// and the camera where it stood.
TEST_F(FileReadTest, ARefusedSceneReadLeavesTheSlotsWhereTheyStood)
{
    CharacterSlot& s = app->slots[0];
    CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
    ASSERT_NO_FATAL_FAILURE(openWalk());
    showFrame(5);
    ASSERT_TRUE(zv_test::writeFile("far.zvm", refusedMotions()[0].text));
    ASSERT_TRUE(zv_test::writeFile("other.zvs", walkText()));

    const Standing walking = standing(s);
    const Standing cameraBefore = standing(camera);
    sceneOk = false;
    seams().alerts.clear();
    command(CmdSceneOpen, "other.zvs");
    EXPECT_EQ(seams().alerts.size(), 1u);
    EXPECT_EQ(standing(s), walking);
    EXPECT_EQ(standing(camera), cameraBefore);
    sceneOk = true;

    for (bool withSetup : {true, false}) {
        SCOPED_TRACE(withSetup ? "linked by its setup" : "unlinked");
        SceneNames names;
        names[0] = "figure.mqo";
        names[1] = withSetup ? "figure.zvc" : "";
        ASSERT_TRUE(writeSceneFile("plain.zvs", names, 1));
        names[2] = "far.zvm";
        names[kSceneCameraRow] = "far.zvm";
        ASSERT_TRUE(writeSceneFile("far.zvs", names, 1));

        seams().askAnswers.clear();
        command(CmdSceneOpen, "plain.zvs");
        ASSERT_EQ(s.getObjectCount(), 5);
        ASSERT_EQ(s.isLinked(), withSetup);
        const Standing placed = standing(s);
        const Standing cameraPlaced = standing(camera);

        seams().alerts.clear();
        command(CmdSceneOpen, "far.zvs");
        EXPECT_EQ(seams().alerts.size(), 4u) << "the motions were not refused";
        EXPECT_EQ(s.getKeyframeCount(0), 0);
        EXPECT_EQ(standing(s), placed);
        EXPECT_EQ(standing(camera), cameraPlaced);
    }
}

// After a motion add, joined or not, the slot's motion is in no file: the title shows the
// added file with "*", and ZVM Open, MQO Open and scene open ask before dropping it. Ctrl+S
// writes the whole motion under the slot's motion name, which takes the "*" away; a plain
// ZVM Open counts as saved.
TEST_F(FileReadTest, AnAddedMotionIsUnsavedUntilSaved)
{
    CharacterSlot& s = app->slots[0];
    const std::string base = std::string(openGLEdition().windowTitle) + " - ";
    ASSERT_NO_FATAL_FAILURE(openWalk());
    ASSERT_TRUE(
        zv_test::writeFile("more.zvm", motionText("0,0,0,0,5,0,8,0,1,1,1\n", {"0,0,0,0,9,0,4,0,1,1,1\n"})));
    const int walkKeys = s.getKeyframeCount(0);
    struct Open
    {
        int command;
        const char* file;
        const char* question;
    };

    for (bool connect : {false, true}) {
        SCOPED_TRACE(connect ? "joined" : "as it stands");
        ASSERT_TRUE(zv_test::writeFile("walk.zvm", walkText()));
        command(CmdMotionOpen, "walk.zvm");
        ASSERT_EQ(s.getKeyframeCount(0), walkKeys);
        EXPECT_FALSE(s.isModified());
        EXPECT_EQ(title(), base + "walk.zvm");

        seams().questions.clear();
        seams().askAnswers = {connect};
        command(CmdMotionAdd, "more.zvm");
        EXPECT_EQ(seams().questions, std::vector<std::string>{kConnectQuestion});
        ASSERT_EQ(s.getKeyframeCount(0), walkKeys + 1);
        EXPECT_TRUE(s.isModified());
        EXPECT_EQ(title(), base + "more.zvm*");
        EXPECT_EQ(app->slotInfos[0].motionFile, "walk.zvm");
        turns(1);
        EXPECT_EQ(title(), base + "more.zvm*");

        // Each open asks first; No keeps the added keys.
        app->panel->lockButton->value(0);
        turns(1);
        for (const Open& open : {Open{CmdModelOpen, "figure.mqo", kUnsavedLost},
                                 Open{CmdSceneOpen, "none.zvs", kSceneUnsaved}}) {
            seams().questions.clear();
            command(open.command, open.file);
            EXPECT_EQ(seams().questions, std::vector<std::string>{open.question});
            EXPECT_EQ(s.getKeyframeCount(0), walkKeys + 1);
        }
        command(CmdSetupOpen, "figure.zvc");
        turns(1);
        for (const Open& open : {Open{CmdMotionOpen, "walk.zvm", kUnsavedLost},
                                 Open{CmdMotionAdd, "more.zvm", kUnsavedChanged}}) {
            seams().questions.clear();
            command(open.command, open.file);
            EXPECT_EQ(seams().questions, std::vector<std::string>{open.question});
            EXPECT_EQ(s.getKeyframeCount(0), walkKeys + 1);
        }

        // Ctrl+S: the whole motion under the slot's motion name, saved.
        ctrl(true);
        pick(CmdMotionSave);
        ctrl(false);
        EXPECT_FALSE(s.isModified());
        EXPECT_EQ(title(), base + "walk.zvm");
        CharacterSlot reread;
        ASSERT_TRUE(reread.loadMQO("figure.mqo"));
        ASSERT_TRUE(reread.readMotion("walk.zvm", false, false));
        EXPECT_EQ(keysOf(reread), keysOf(s));
    }
}

} // namespace
