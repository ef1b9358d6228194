// The view-camera controller: pan, drag zoom and wheel, orbit about the
// focus or in place, the Ctrl+digit presets and look-at, driven by scripted
// mouse and keys.
#include "app_test_support.h"
#include "view_controller.h"
#include "zv_model.h"
#include "zv_window.h"

#include <FL/Enumerations.H>

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

class ViewControllerTest : public testing::Test
{
protected:
    ViewControllerTest() : controller(nullptr, &camera)
    {
        camera.glMoveTo(0.0, 0.0, 50.0);
        camera.glFocus(0.0, 0.0, 0.0);
        camera.glUpvec(0.0, 1.0, 0.0);
    }
    // One turn's steps with the mouse at (x, y).
    void step(int x, int y, bool aroundSelf = false)
    {
        seams().mouseX = x;
        seams().mouseY = y;
        controller.pan();
        controller.zoom();
        controller.orbit(aroundSelf);
    }
    app_test::ScriptedSeams& seams() { return guard.seams; }

    app_test::SeamsGuard guard;
    zv_Model camera;
    ViewController controller;
};

TEST_F(ViewControllerTest, MiddleDragPansCameraAndFocus)
{
    seams().mouse[1] = true;
    step(300, 200);
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 0, 0, 50, 1e-12)); // the first step moves nothing
    step(400, 200);
    // The camera looks along -z, so its own x axis is world +x: 10 units to world -x.
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), -10, 0, 50, 1e-9));
    EXPECT_TRUE(zv_test::vecNear(controller.getFocus(), -10, 0, 0, 1e-9));
    step(400, 150);
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), -10, -5, 50, 1e-9));
    seams().mouse[1] = false;
    step(0, 0);
    EXPECT_FALSE(controller.isPanning());
    // Ctrl with the right button pans too (and orbits in the same turns).
    seams().specialKeys = {zv_KeyControlL};
    seams().mouse[2] = true;
    step(0, 0);
    EXPECT_TRUE(controller.isPanning());
    EXPECT_TRUE(controller.isOrbiting());
}

TEST_F(ViewControllerTest, RightDragOrbitsAboutTheFocus)
{
    controller.setFocus(zv_Vector(0, 0, 10));
    seams().mouse[2] = true;
    step(500, 300);
    step(300, 300); // 200 pixels to the left: 1 radian about the vertical through the focus
    zv_Vector p = camera.getPosition();
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    double radius = std::hypot(p.x, p.z - 10);
    EXPECT_NEAR(radius, 40.0, 1e-9);
    double turned = std::atan2(p.x, p.z - 10);
    EXPECT_NEAR(std::fabs(turned), 1.0, 1e-9);
    // The camera turns with its position, so it still looks at the focus.
    zv_Vector toFocus = zv_Vector(0, 0, 10) - p;
    toFocus.normalize();
    EXPECT_TRUE(zv_test::vecNear(camera.getVec(), toFocus, 1e-9));

    // In place: the position stays, the direction turns.
    zv_Vector before = camera.getPosition();
    step(300, 300, true);
    step(260, 300, true);
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), before, 1e-9));
    EXPECT_FALSE(zv_test::vecNear(camera.getVec(), toFocus, 1e-3));
}

TEST_F(ViewControllerTest, DragZoomStopsShortOfTheFocusAndTheWheelDoesNot)
{
    camera.glMoveTo(0.0, 0.0, 5.0);
    seams().mouse[2] = true;
    seams().mouse[0] = true;
    step(100, 100);
    step(100, 80); // 20 pixels up: 2 units toward the focus
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 0, 0, 3, 1e-9));
    step(100, 55); // would end 0.5 from the focus: back to where the turn began
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 0, 0, 3, 1e-9));
    step(110, 55); // to the right is toward the focus too: 1 unit
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 0, 0, 2, 1e-9));
    seams().mouse[0] = seams().mouse[2] = false;
    step(0, 0);

    // Shift with the right button zooms as well.
    seams().specialKeys = {zv_KeyShiftR};
    seams().mouse[2] = true;
    step(100, 100);
    step(100, 130);
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 0, 0, 5, 1e-9));
    seams().mouse[2] = false;
    seams().specialKeys.clear();

    seams().wheel = -2; // 10 units along -z, through the focus
    step(0, 0);
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 0, 0, -5, 1e-9));
}

TEST_F(ViewControllerTest, PresetsKeepTheDistance)
{
    const double d = 50.0;
    const double c = std::cos(kPi / 4) * d;
    const double n = d / std::sqrt(1 + 0.66 * 0.66);
    struct Case
    {
        std::set<char> keys;
        std::set<int> keypad;
        zv_Vector want;
    } cases[] = {
        {{'6'}, {}, zv_Vector(d, 0, 0)},
        {{'2'}, {}, zv_Vector(0, 0, d)},
        {{'3'}, {}, zv_Vector(c, 0, c)},
        {{'1'}, {}, zv_Vector(-c, 0, c)},
        {{'4'}, {}, zv_Vector(-d, 0, 0)},
        {{'7'}, {}, zv_Vector(-c, 0, -c)},
        {{'8'}, {}, zv_Vector(0, 0, -d)},
        {{'9'}, {}, zv_Vector(c, 0, -c)},
        {{'5'}, {}, zv_Vector(0, d, 0)},
        {{'0'}, {}, zv_Vector(-n * std::sqrt(0.5), 0.66 * n, n * std::sqrt(0.5))},
        {{'2', '6'}, {}, zv_Vector(0, 0, d)},       // 2 is tested first
        {{}, {FL_KP + '5'}, zv_Vector(0, d, 0)},    // the keypad digit counts
        {{'9'}, {FL_KP + '3'}, zv_Vector(c, 0, c)}, // 3 comes before 9
    };
    for (const Case& k : cases) {
        camera.glMoveTo(0.0, 0.0, d);
        zv_Vector dir = camera.getVec();
        seams().charKeys = k.keys;
        seams().flKeys = k.keypad;
        controller.applyPreset();
        EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), k.want, 1e-9))
            << (k.keys.empty() ? '-' : *k.keys.begin());
        EXPECT_NEAR(camera.getPosition().dist(), d, 1e-9);
        EXPECT_TRUE(zv_test::vecNear(camera.getVec(), dir, 1e-12)); // only the position moves
    }
    seams().charKeys.clear();
    seams().flKeys.clear();
    camera.glMoveTo(1, 2, 3);
    controller.applyPreset();
    EXPECT_TRUE(zv_test::vecNear(camera.getPosition(), 1, 2, 3, 1e-12));
}

TEST_F(ViewControllerTest, LookAtTurnsTheCameraAndConvertsForAParent)
{
    controller.lookAt(zv_Vector(10, 0, 50));
    EXPECT_TRUE(zv_test::vecNear(controller.getFocus(), 10, 0, 50, 1e-12));
    EXPECT_TRUE(zv_test::vecNear(camera.getVec(), 1, 0, 0, 1e-9));
    // The camera's own position: focus taken, direction kept.
    controller.lookAt(zv_Vector(0, 0, 50));
    EXPECT_TRUE(zv_test::vecNear(camera.getVec(), 1, 0, 0, 1e-9));

    zv_Model rig;
    rig.glMoveTo(100, 0, 0);
    camera.glMoveTo(0, 0, 0);
    camera.setParent(&rig, false);
    controller.lookAt(zv_Vector(100, 20, 0)); // straight above the camera in the world
    EXPECT_TRUE(zv_test::vecNear(camera.getVec(), 0, 1, 0, 1e-9));
    camera.removeParent(false);
}

} // namespace
