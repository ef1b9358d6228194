// Wire display of a textured character through real loop turns, in both editions: the
// character's lines stand out from the view's grey, it comes back with its textures, and
// a character that arrives (model open, scene open, slot switch) or a body that reappears
// from a Hide segment while wire display is on shows in lines, also after a resize; the
// lines fade as the bodies do while joints are placed.
#include "app_test_support.h"
#include "scene_file.h"
#include "zv_display_list.h"
#include "zv_display_support.h"
#include "zv_image.h"
#include "zv_model.h"
#include "zv_quaternion.h"

#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using app_test::pick;

namespace {

const int kViewW = 704, kViewH = 672;

std::string phoenix()
{
    return zv_test::fixturesDir() + "/mqo/lsbattle/Phoenix.mqo";
}

bool near(const zv_Image& a, const zv_Image& b, int x, int y, int tol)
{
    return std::abs(a.getR(x, y) - b.getR(x, y)) <= tol && std::abs(a.getG(x, y) - b.getG(x, y)) <= tol &&
           std::abs(a.getB(x, y) - b.getB(x, y)) <= tol;
}

// What a character adds to the view: a picture with its bodies against one without.
struct CharacterLook
{
    int lines = 0;    // pixels of the bare view's background grey the character changes: its
                      // lines in wire display
    int textured = 0; // pixels the character paints in the orange of Phoenix's textures
    zv_Image picture;
};

class WireDisplayTest : public app_test::AppTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        ZV_REQUIRE_FIXTURES();
        startApp(GetParam());
    }
    void openModel()
    {
        seams().fileAnswers.push_back({phoenix()});
        app->panel->pendingCommand = CmdModelOpen;
        turns(1);
        ASSERT_EQ(app->slots[app->selection.currentSlot].getObjectCount(), 3);
        turns(2);
    }
    void toggleWire()
    {
        pick(*app, CmdWire);
        turns(2);
    }
    // The look of slot k's character: its bodies drawn, then left out for the bare view.
    CharacterLook look(int k = 0)
    {
        CharacterLook look;
        look.picture = snap();
        const zv_Image bare = snapWithoutBodies(k);
        const zv_Image& p = look.picture;
        EXPECT_EQ(p.getWidth(), bare.getWidth());
        EXPECT_EQ(p.getHeight(), bare.getHeight());
        for (int y = 0; y < p.getHeight() && y < bare.getHeight(); ++y)
            for (int x = 0; x < p.getWidth() && x < bare.getWidth(); ++x) {
                if (near(p, bare, x, y, 24))
                    continue;
                const int r = p.getR(x, y), g = p.getG(x, y), b = p.getB(x, y);
                look.textured += r > 150 && g > 40 && r - b > 100;
                look.lines += std::abs(bare.getR(x, y) - 128) <= 3 && std::abs(bare.getG(x, y) - 128) <= 3 &&
                              std::abs(bare.getB(x, y) - 128) <= 3;
            }
        return look;
    }
    // Pixels of two pictures of one size differing by more than 10 in a channel.
    static int differing(const zv_Image& a, const zv_Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += !near(a, b, x, y, 10);
        return count;
    }
    // In lines: many line pixels over the background, none in the textures' colour.
    static void expectLines(const CharacterLook& l)
    {
        EXPECT_GT(l.lines, 3000) << "the character's lines are not seen";
        EXPECT_LT(l.textured, 500) << "the character still shows its textures";
    }
    static void expectTextured(const CharacterLook& l)
    {
        EXPECT_GT(l.textured, 20000) << "the character does not show its textures";
    }
    void expectSlotInLines(int k)
    {
        CharacterSlot& s = app->slots[k];
        EXPECT_EQ(s.getBodyDrawMode(), 2);
        for (int i = 1; i < s.getObjectCount(); ++i)
            EXPECT_EQ(s.getBodyModel(i)->getDrawMode(), 2) << "object " << i;
        expectLines(look(k));
    }
    // Selects the object through its line in the object list.
    void select(int object)
    {
        app->panel->objectBrowser->deselect();
        app->panel->objectBrowser->select(object + 1);
        turns(2);
        ASSERT_EQ(app->selection.object, object);
    }
    // The view with body i of slot 0 the only one drawn; the draw modes are put back.
    zv_Image snapBody(int i)
    {
        zv_Model* bodies[2] = {app->slots[0].getBodyModel(1), app->slots[0].getBodyModel(2)};
        int modes[2];
        for (int k = 0; k < 2; ++k) {
            modes[k] = bodies[k]->getDrawMode();
            if (k + 1 != i)
                bodies[k]->setDrawMode(0);
        }
        const zv_Image image = snap();
        for (int k = 0; k < 2; ++k)
            bodies[k]->setDrawMode(modes[k]);
        return image;
    }
    // How far a picture stands from the bare view, summed over the pixels where `lines`
    // (a picture of the same view) differs from it by more than 24 in a channel.
    static double contrast(const zv_Image& picture, const zv_Image& bare, const zv_Image& lines)
    {
        double sum = 0;
        for (int y = 0; y < bare.getHeight(); ++y)
            for (int x = 0; x < bare.getWidth(); ++x) {
                if (near(lines, bare, x, y, 24))
                    continue;
                sum += std::abs(picture.getR(x, y) - bare.getR(x, y)) +
                       std::abs(picture.getG(x, y) - bare.getG(x, y)) +
                       std::abs(picture.getB(x, y) - bare.getB(x, y));
            }
        return sum;
    }
};

std::string editionName(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "Direct3D" : "OpenGL";
}

} // namespace

// The textured character in lines, and back with the same textured picture.
TEST_P(WireDisplayTest, ATexturedCharacterShowsInLinesAndComesBackTextured)
{
    openModel();
    const CharacterLook before = look();
    expectTextured(before);

    toggleWire();
    expectSlotInLines(0);

    toggleWire();
    EXPECT_EQ(app->slots[0].getBodyDrawMode(), 32);
    const CharacterLook after = look();
    expectTextured(after);
    EXPECT_LT(differing(before.picture, after.picture), kViewW * kViewH / 200);
}

// A character that comes while wire display is on shows in lines, whatever brings it;
// switching the display off then gives it its textures.
TEST_P(WireDisplayTest, ACharacterArrivingInWireDisplayShowsInLines)
{
    struct Arrival
    {
        const char* name;
        int slot; // where the character arrives
        std::function<void()> arrive;
    };
    const Arrival arrivals[] = {
        {"model open", 0,
         [&] {
             toggleWire();
             openModel();
         }},
        {"scene open", 0,
         [&] {
             SceneNames names;
             names[0] = phoenix();
             ASSERT_TRUE(writeSceneFile("p.zvs", names, 1));
             app->sceneDialog->waitEvent = [this] {
                 app->panel->sceneOkButton->value(1);
                 return 1;
             };
             toggleWire();
             seams().fileAnswers.push_back({"p.zvs"});
             app->panel->pendingCommand = CmdSceneOpen;
             turns(3);
             ASSERT_EQ(app->slots[0].getObjectCount(), 3);
         }},
        // Both picks reach the program in one event dispatch, with the joint markers' too.
        {"slot switch in the turn of the pick", 1,
         [&] {
             pick(*app, CmdSlotFirst + 1);
             turns(2);
             openModel();
             pick(*app, CmdSlotFirst);
             turns(2);
             pick(*app, CmdWire);
             pick(*app, CmdJoint);
             pick(*app, CmdSlotFirst + 1);
             turns(2);
             ASSERT_EQ(app->selection.currentSlot, 1);
             const zv_DisplayList::ModelList* models = app->scene.getModelList();
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(std::count(models->begin(), models->end(), app->slots[1].getJointModel(i)), 0)
                     << "joint marker " << i << " with the markers off";
         }},
    };
    bool first = true;
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE(a.name);
        if (!first) {
            app.reset();
            startApp(GetParam());
        }
        first = false;
        a.arrive();
        expectSlotInLines(a.slot);
        toggleWire();
        expectTextured(look(a.slot));
    }
}

// A body leaving a Hide segment while wire display is on comes back in lines, also one
// hidden before the display was switched; in textured display it comes back textured.
TEST_P(WireDisplayTest, ABodyReappearingFromHideFollowsTheDisplay)
{
    openModel();
    CharacterSlot& s = app->slots[0];
    // Every body: shown to frame 10, hidden over (10, 20], shown again up to 30.
    const zv_Quaternion id(1, 0, 0, 0);
    const zv_Vector one(1, 1, 1);
    for (int i = 1; i < s.getObjectCount(); ++i) {
        s.getTrack(i)->insertKey(id, zv_Vector(), one, 0, InterpolationLinear, -1);
        s.getTrack(i)->insertKey(id, zv_Vector(), one, 10, InterpolationLinear, -1);
        s.getTrack(i)->insertKey(id, zv_Vector(), one, 10, InterpolationHide, -1);
        s.getTrack(i)->insertKey(id, zv_Vector(), one, 10, InterpolationLinear, -1);
    }
    ASSERT_EQ(s.updateLastFrame(), 30);
    auto expectHidden = [&] {
        const CharacterLook l = look();
        EXPECT_LT(l.lines, 50);
        EXPECT_LT(l.textured, 50);
    };

    toggleWire();
    s.applyFrame(15);
    expectHidden();
    s.applyFrame(25);
    expectSlotInLines(0);

    // Hidden in textured display, then switched to wire display.
    toggleWire();
    s.applyFrame(15);
    expectHidden();
    toggleWire();
    expectHidden();
    s.applyFrame(25);
    expectSlotInLines(0);

    toggleWire();
    s.applyFrame(15);
    s.applyFrame(25);
    expectTextured(look());
}

// In joint-position mode the bodies' lines fade as the bodies do: half transparent for the
// others, the selected one's fading over the turns, all opaque with "<base>" selected. Each
// body's lines are compared with the same lines opaque, which stand out from the view's grey.
TEST_P(WireDisplayTest, LinesFadeAsTheBodiesDo)
{
    openModel();
    toggleWire();
    // Neither joint markers nor the ring: only the bodies change with the selection.
    pick(*app, CmdJoint);
    pick(*app, CmdRing);
    turns(2);
    ASSERT_EQ(app->slotInfos[0].mode, ModeJointPosition);
    CharacterSlot& s = app->slots[0];
    seams().wheel = 90; // back far enough to see the wings
    select(0);
    const zv_Image bare = snapWithoutBodies(0);
    const zv_Image opaque[3] = {zv_Image(), snapBody(1), snapBody(2)};
    for (int i = 1; i < 3; ++i) {
        EXPECT_FLOAT_EQ(s.getBodyModel(i)->getMaterial()->getAlpha(), 1.0f) << "body " << i;
        // Many pixels, each some 76 (the diffuse 204 over the grey 128) in every channel.
        EXPECT_GT(contrast(opaque[i], bare, opaque[i]), 1000 * 3 * 60.0) << "body " << i << " hardly seen";
    }

    struct Case
    {
        const char* name;
        int selected;
        uint32_t phase; // the clock's time mod 3141 in the turn
        bool shift;
        int body;     // whose lines are looked at
        double alpha; // the body's alpha then
    };
    const Case cases[] = {
        {"another body while placing", 1, 0, false, 2, 0.3},
        {"the selected body at full", 1, 0, false, 1, 1.0},
        {"the selected body half faded", 1, 1047, false, 1, 0.5},
        {"the selected body faded out", 1, 1571, false, 1, 0.0},
        {"the other body selected", 2, 400, false, 2, std::fabs(std::cos(0.4))},
        {"another body with Shift", 1, 1571, true, 2, 0.1},
        {"the selected body with Shift", 1, 1571, true, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (app->selection.object != c.selected)
            select(c.selected);
        if (c.shift)
            seams().flKeys.insert(FL_Shift_L);
        clock.now = (clock.now / 3141 + 1) * 3141 + c.phase;
        turns(1);
        seams().flKeys.clear();
        const double alpha = s.getBodyModel(c.body)->getMaterial()->getAlpha();
        EXPECT_NEAR(alpha, c.alpha, 0.05) << "the body's own alpha";
        const zv_Image& full = opaque[c.body];
        const double ratio = contrast(snapBody(c.body), bare, full) / contrast(full, bare, full);
        EXPECT_NEAR(ratio, alpha, 0.1) << "the lines against the same lines opaque";
    }

    // Wire display switched off and on while another slot is shown: the character keeps
    // its fade, lines and all.
    select(1);
    pick(*app, CmdSlotFirst + 1);
    turns(2);
    ASSERT_EQ(app->selection.currentSlot, 1);
    toggleWire();
    toggleWire();
    const double ratio = contrast(snapBody(2), bare, opaque[2]) / contrast(opaque[2], bare, opaque[2]);
    EXPECT_NEAR(ratio, 0.3, 0.1) << "another slot's half transparent lines";
    pick(*app, CmdSlotFirst);
    turns(2);

    // "<base>" selected: every body's lines opaque again.
    select(0);
    for (int i = 1; i < 3; ++i)
        EXPECT_LT(differing(snapBody(i), opaque[i]), 50) << "body " << i;
}

// A resize of the main window with wire display on keeps the lines, and the textures
// come back afterwards (the Direct3D edition sets its device up again on a resize).
TEST_P(WireDisplayTest, AResizeInWireDisplayKeepsLinesAndTextures)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    openModel();
    toggleWire();
    struct Size
    {
        int w, h;
    };
    for (const Size& size : {Size{1100, 800}, Size{960, 720}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const std::string command =
            "xdotool windowsize --sync " + std::to_string(fl_xid(app->mainWindow.get())) + " " +
            std::to_string(size.w) + " " + std::to_string(size.h) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        XSync(fl_display, False);
        for (int i = 0; i < 200 && app->view->w() != size.w - 256; ++i)
            turns(1);
        turns(2);
        ASSERT_EQ(app->view->w(), size.w - 256);
        ASSERT_EQ(app->view->h(), size.h - 48);
        expectSlotInLines(0);
        toggleWire();
        expectTextured(look());
        toggleWire();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, WireDisplayTest, testing::Values(false, true), editionName);
