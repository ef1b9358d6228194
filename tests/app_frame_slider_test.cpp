// The frame slider after every command that changes its range, through real loop turns:
// its value stays within the range, the screen shows its thumb where the value is, and the
// slots stand in the pose that a move of the slider to that frame shows.
#include "app_character_support.h"
#include "app_test_support.h"
#include "scene_file.h"
#include "zv_model.h"
#include "zv_platform_file.h"
#include "zv_platform_screen.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sys/stat.h>

namespace {

// Keys of the given lengths on every object of the slot, each object at another place,
// angle and scale at each key, so that each frame has a pose of its own. The first key
// has length 0: the pose at a frame does not hang on the pose before.
void giveMotion(CharacterSlot& s, const std::vector<int>& lengths)
{
    for (int i = 0; i < s.getObjectCount(); ++i) {
        for (size_t k = 0; k < lengths.size(); ++k) {
            zv_Quaternion q;
            q.setAngle(0.2 * k + 0.05 * i, 0.1 * k, -0.05 * i);
            s.getTrack(i)->insertKey(q, zv_Vector(i + 1.0 * k, 2.0 * k, -1.0 * i),
                                     zv_Vector(1.0 + 0.1 * k, 1, 1), lengths[k], 0, -1);
        }
    }
}

// What the commands below do to the slider.
enum class Action
{
    MotionOpen,
    MotionAdd,
    MotionClear,
    SceneOpen,
    SwitchToShorter,
    SwitchToLonger,
    KeyAdd,
    KeyChange,
    KeyDelete,
    Undo,
    Redo,
    PlaybackStart,
    PlaybackStop,
    SlotInit,
    NewScene,
    ModelOpen,
    CaptureFromShorter,
    CaptureFromLonger
};

// How the pose after the command is checked: against the pose a move of the slider to the
// frame shows afterwards, against the one it showed before the command (while it plays),
// or not at all (the slot is empty).
enum class PoseCheck
{
    After,
    Before,
    Skipped
};

struct SliderCase
{
    const char* name;
    Action action;
    // The slider's value before the command; past the end of the range the slot has, it
    // stands as after a longer range (that of another slot or motion).
    double start;
    // The frame and the last frame the slider shows after it.
    int frame;
    int lastFrame;
    PoseCheck pose;
};

std::ostream& operator<<(std::ostream& out, const SliderCase& c)
{
    return out << c.name;
}

class FrameSliderTest : public app_test::StartedAppTest, public testing::WithParamInterface<SliderCase>
{
public:
    void SetUp() override
    {
        StartedAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Slot 1 holds a motion of 180 frames, slot 2 one of 60, both in motion-making mode;
        // the camera's motion file has 30 frames.
        app_test::writeCharacterMQO("figure.mqo", app_test::figureBoxes());
        CharacterSlot s;
        ASSERT_TRUE(s.loadMQO("figure.mqo"));
        ASSERT_TRUE(s.writeSetup("figure.zvc"));
        giveMotion(s, {0, 60, 120});
        ASSERT_TRUE(s.writeMotion("long.zvm"));
        s.clearMotion();
        giveMotion(s, {0, 20, 40});
        ASSERT_TRUE(s.writeMotion("short.zvm"));
        CharacterSlot& camera = app->slots[PantomoApp::kCameraSlot];
        giveMotion(camera, {0, 30});
        ASSERT_TRUE(camera.writeMotion("cam.zvm"));
        camera.clearMotion();
        camera.updateLastFrame();

        loadCharacter(1, "short.zvm");
        loadCharacter(0, "long.zvm");
        ASSERT_EQ(app->slots[0].updateLastFrame(), 180);
        ASSERT_EQ(app->slots[1].updateLastFrame(), 60);
    }

    // Runs the command in the next turn, the file dialog answering name.
    void command(int number, const std::string& name = std::string())
    {
        if (!name.empty())
            seams().fileAnswers.push_back({name});
        app->panel->pendingCommand = number;
        turns(1);
        EXPECT_EQ(app->panel->pendingCommand, 0);
    }
    void selectSlot(int slot)
    {
        app->panel->selectedSlot = slot;
        turns(1);
        ASSERT_EQ(app->selection.currentSlot, slot);
    }
    // The model, its setup (which locks: motion-making mode) and the motion into the slot.
    void loadCharacter(int slot, const char* motion)
    {
        selectSlot(slot);
        command(CmdModelOpen, "figure.mqo");
        command(CmdSetupOpen, "figure.zvc");
        turns(1);
        ASSERT_EQ(app->slotInfos[static_cast<size_t>(slot)].mode, ModeMotionMaking);
        command(CmdMotionOpen, motion);
        ASSERT_TRUE(seams().alerts.empty());
    }
    // Selects the object through its line in the object list, and its keyframe (-1 none).
    void select(int object, int keyframe)
    {
        app->panel->objectBrowser->deselect();
        app->panel->objectBrowser->select(object + 1);
        turns(2);
        ASSERT_EQ(app->selection.object, object);
        if (keyframe < 0)
            return;
        app->panel->keyframeBrowser->select(keyframe + 1);
        turns(1);
        ASSERT_EQ(app->selection.keyframe, keyframe);
    }
    void pressKeyButton(int index, const char* frames)
    {
        app->panel->frameCountInput->value(frames);
        app->panel->keyButtons[index]->value(1);
        turns(1);
        app->panel->keyButtons[index]->value(0);
        turns(1);
    }
    // The user drags the slider to the value (a range that reaches it is given first).
    void moveSlider(double value)
    {
        Fl_Value_Slider* slider = app->panel->frameSlider;
        if (slider->maximum() < value)
            slider->maximum(value);
        slider->value(value);
        turns(1);
    }
    // The world matrices of every joint and body of every slot.
    std::vector<double> poseNow() const
    {
        std::vector<double> pose;
        for (const CharacterSlot& s : app->slots) {
            for (int i = 0; i < s.getObjectCount(); ++i) {
                for (const zv_Model* m : {s.getJointModel(i), s.getBodyModel(i)}) {
                    const zv_Matrix world = m->getWorldMatrix();
                    pose.insert(pose.end(), world.m, world.m + 16);
                }
            }
        }
        return pose;
    }
    // The pose a drag of the slider to the frame shows, coming from frame 0 (from frame 1 to
    // frame 0): it passes the end of every motion that ends before the frame, which stands
    // at its end.
    std::vector<double> poseBySlider(int frame)
    {
        moveSlider(frame == 0 ? 0.01 : 0.0);
        std::vector<int> ends;
        for (CharacterSlot& s : app->slots) {
            const int last = s.updateLastFrame();
            if (last > 0 && last < frame)
                ends.push_back(last);
        }
        std::sort(ends.begin(), ends.end());
        for (int end : ends)
            moveSlider(end / 100.0);
        moveSlider(frame / 100.0);
        return poseNow();
    }
    // The slider's track (its value box left out) as the screen shows it once FLTK has
    // drawn what it has pending and what the X server has exposed (the scene dialog's
    // window gone, say).
    std::vector<unsigned char> shownTrack()
    {
        XSync(fl_display, False);
        Fl::check();
        Fl::flush();
        XSync(fl_display, False);
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        EXPECT_TRUE(zv_CopyWindowPixels(app->mainWindow.get(), &w, &h, &rgba));
        const Fl_Value_Slider* s = app->panel->frameSlider;
        std::vector<unsigned char> track;
        for (int y = s->y(); y < s->y() + s->h() && y < h; ++y)
            for (int x = s->x() + 40; x < s->x() + s->w() && x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    track.push_back(rgba.empty() ? 0 : rgba[(size_t(y) * w + x) * 4 + k]);
        return track;
    }
    // The track drawn afresh with the thumb where the value lies in the range: the same
    // slider over 0 to 1 at the value's share of its range (the left end of an empty one).
    std::vector<unsigned char> trackAtValue()
    {
        Fl_Value_Slider* s = app->panel->frameSlider;
        const double low = s->minimum(), high = s->maximum(), v = s->value();
        const double share = high > low ? std::min(1.0, std::max(0.0, (v - low) / (high - low))) : 0.0;
        s->bounds(0.0, 1.0);
        s->value(share);
        s->redraw();
        std::vector<unsigned char> track = shownTrack();
        s->bounds(low, high);
        s->value(v);
        s->redraw();
        Fl::flush();
        return track;
    }
    void expectThumbAtValue()
    {
        const std::vector<unsigned char> shown = shownTrack();
        const std::vector<unsigned char> fresh = trackAtValue();
        ASSERT_EQ(shown.size(), fresh.size());
        ASSERT_FALSE(shown.empty());
        size_t differ = 0;
        for (size_t k = 0; k < shown.size(); ++k)
            differ += shown[k] != fresh[k];
        EXPECT_EQ(differ, 0u) << "the thumb stands elsewhere than the value";
    }

    // Pictures of every frame of the longest motion, slot 0's 180, uncropped, into a folder
    // of the working directory (which goes with all it holds at the end of the test).
    void capture()
    {
        ASSERT_EQ(mkdir("capture", 0755), 0);
        seams().askAnswers = {true, false};
        command(CmdCapture, "capture/take");
        EXPECT_EQ(seams().messages, std::vector<std::string>{"出力が完了しました。"});
        EXPECT_TRUE(seams().alerts.empty());
        EXPECT_TRUE(zv_FileExists(capturePictureName("capture/take", 181)));
        EXPECT_FALSE(zv_FileExists(capturePictureName("capture/take", 182)));
    }

    // The slots as the command needs them, the slider still at the frame of the last move.
    void prepare(Action action)
    {
        switch (action) {
        case Action::MotionOpen:
        case Action::SceneOpen:
        case Action::SwitchToShorter:
        case Action::CaptureFromLonger:
            break;
        case Action::KeyChange:
        case Action::KeyDelete:
            selectSlot(1);
            select(1, 2);
            break;
        case Action::Undo:
            selectSlot(1);
            select(1, -1);
            moveSlider(0.3);
            pressKeyButton(0, "10");
            ASSERT_EQ(app->slots[1].updateLastFrame(), 70);
            break;
        case Action::Redo:
            selectSlot(1);
            select(1, 2);
            pressKeyButton(2, "1");
            ASSERT_EQ(app->slots[1].updateLastFrame(), 20);
            app->panel->pendingCommand = CmdUndo;
            turns(1);
            ASSERT_EQ(app->slots[1].updateLastFrame(), 60);
            break;
        case Action::KeyAdd:
            selectSlot(1);
            select(1, -1);
            break;
        default:
            selectSlot(1);
            break;
        }
    }

    void act(Action action)
    {
        switch (action) {
        case Action::MotionOpen:
            command(CmdMotionOpen, "short.zvm");
            break;
        case Action::MotionAdd:
            seams().askAnswers = {false}; // not joined to the end
            command(CmdMotionAdd, "short.zvm");
            break;
        case Action::MotionClear:
            seams().askAnswers = {true};
            command(CmdMotionClear);
            break;
        case Action::SceneOpen: {
            SceneNames names;
            names[3] = "figure.mqo";
            names[4] = "figure.zvc";
            names[5] = "short.zvm";
            names[kSceneCameraRow] = "cam.zvm";
            ASSERT_TRUE(writeSceneFile("a.zvs", names, 1));
            app->sceneDialog->waitEvent = [this] {
                app->panel->sceneOkButton->value(1);
                return 1;
            };
            command(CmdSceneOpen, "a.zvs");
            ASSERT_EQ(app->selection.currentSlot, PantomoApp::kCameraSlot);
            break;
        }
        case Action::SwitchToShorter:
            selectSlot(1);
            break;
        case Action::SwitchToLonger:
            selectSlot(0);
            break;
        case Action::KeyAdd:
            pressKeyButton(0, "10");
            break;
        case Action::KeyChange:
            pressKeyButton(1, "10");
            break;
        case Action::KeyDelete:
            pressKeyButton(2, "1");
            break;
        case Action::Undo:
        case Action::Redo:
            app->panel->pendingCommand = action == Action::Undo ? CmdUndo : CmdRedo;
            turns(1);
            break;
        case Action::PlaybackStart:
            app->panel->playButton->value(1);
            turns(1);
            ASSERT_EQ(app->slotInfos[1].mode, ModePlaying);
            break;
        case Action::PlaybackStop:
            app->panel->playButton->value(1);
            turns(1);
            for (int i = 0; i < 200 && app->slotInfos[1].mode == ModePlaying; ++i)
                turns(1);
            ASSERT_EQ(app->slotInfos[1].mode, ModeMotionMaking) << "the motion ran out";
            break;
        case Action::SlotInit:
            seams().askAnswers = {true};
            command(CmdSlotInit);
            break;
        case Action::NewScene:
            seams().askAnswers = {true};
            command(CmdNewScene);
            break;
        case Action::ModelOpen:
            // A model opens with the lock off; its motion is empty.
            app->panel->lockButton->value(0);
            turns(1);
            command(CmdModelOpen, "figure.mqo");
            ASSERT_EQ(app->slotInfos[1].mode, ModeJointPosition);
            break;
        case Action::CaptureFromShorter:
        case Action::CaptureFromLonger:
            capture();
            break;
        }
    }
};

TEST_P(FrameSliderTest, ValueThumbAndPoseFollowTheRange)
{
    const SliderCase& c = GetParam();
    prepare(c.action);
    std::vector<double> before;
    if (c.pose == PoseCheck::Before)
        before = poseBySlider(c.frame);
    moveSlider(0.05);
    moveSlider(c.start);
    expectThumbAtValue();

    act(c.action);
    if (HasFatalFailure())
        return;
    const Fl_Value_Slider* slider = app->panel->frameSlider;
    EXPECT_DOUBLE_EQ(slider->maximum(), c.lastFrame / 100.0);
    EXPECT_DOUBLE_EQ(slider->value(), c.frame / 100.0);
    EXPECT_LE(slider->value(), slider->maximum());
    EXPECT_GE(slider->value(), slider->minimum());
    expectThumbAtValue();
    // A status that names the frame shown names the slider's.
    const std::string status = app->panel->status();
    if (status.find("フレーム目のポーズを再現しています。") != std::string::npos) {
        EXPECT_EQ(status, std::to_string(c.frame) + " フレーム目のポーズを再現しています。");
    }

    const std::vector<double> shown = poseNow();
    if (c.action == Action::PlaybackStart) {
        EXPECT_EQ(app->slots[1].getCurrentFrame(), c.frame) << "playback starts at the slider's frame";
    }
    if (c.pose == PoseCheck::Skipped)
        return;
    const std::vector<double> wanted = c.pose == PoseCheck::Before ? before : poseBySlider(c.frame);
    ASSERT_EQ(shown.size(), wanted.size());
    ASSERT_FALSE(shown.empty());
    size_t differ = 0;
    for (size_t k = 0; k < shown.size(); ++k)
        differ += std::fabs(shown[k] - wanted[k]) > 1e-9;
    EXPECT_EQ(differ, 0u) << "matrix entries off the pose at frame " << c.frame;
}

const SliderCase kSliderCases[] = {
    {"MotionOpen", Action::MotionOpen, 1.8, 60, 60, PoseCheck::After},
    {"MotionAdd", Action::MotionAdd, 9.99, 120, 120, PoseCheck::After},
    {"MotionClear", Action::MotionClear, 0.6, 0, 0, PoseCheck::After},
    {"SceneOpen", Action::SceneOpen, 1.8, 0, 30, PoseCheck::After},
    {"SwitchToAShorterMotion", Action::SwitchToShorter, 1.8, 60, 60, PoseCheck::After},
    {"SwitchToALongerMotion", Action::SwitchToLonger, 0.6, 60, 180, PoseCheck::After},
    {"KeyframeAdd", Action::KeyAdd, 9.99, 70, 70, PoseCheck::After},
    {"KeyframeChange", Action::KeyChange, 0.6, 30, 30, PoseCheck::After},
    {"KeyframeDelete", Action::KeyDelete, 0.6, 20, 20, PoseCheck::After},
    {"Undo", Action::Undo, 0.7, 60, 60, PoseCheck::After},
    {"Redo", Action::Redo, 0.6, 20, 20, PoseCheck::After},
    {"PlaybackStart", Action::PlaybackStart, 9.99, 60, 60, PoseCheck::Before},
    {"PlaybackStop", Action::PlaybackStop, 0.0, 0, 60, PoseCheck::After},
    {"SlotInit", Action::SlotInit, 0.6, 0, 0, PoseCheck::Skipped},
    {"NewScene", Action::NewScene, 0.6, 0, 0, PoseCheck::Skipped},
    {"ModelOpen", Action::ModelOpen, 0.6, 0, 0, PoseCheck::Skipped},
    {"CaptureFromAShorterMotion", Action::CaptureFromShorter, 0.3, 60, 60, PoseCheck::After},
    {"CaptureFromALongerMotion", Action::CaptureFromLonger, 0.6, 180, 180, PoseCheck::After},
};

INSTANTIATE_TEST_SUITE_P(Commands, FrameSliderTest, testing::ValuesIn(kSliderCases),
                         [](const testing::TestParamInfo<SliderCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
