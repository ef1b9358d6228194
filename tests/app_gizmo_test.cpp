// The manipulator gizmo on a real 3D view: hover highlights, ring drags
// reporting turns of 80 pixels per radian about the ring's axis, arrow drags
// reporting moves along the arrow's own axis, drags that end, and the size
// kept on the screen.
#include "app_character_support.h"
#include "manipulator_gizmo.h"

#include <cmath>

namespace {

class GizmoTest : public app_test::StartedAppTest
{
protected:
    void SetUp() override
    {
        StartedAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gizmo().addToScene(&app->scene);
        gizmo().placeAt(zv_Vector(0, 0, 0));
        ASSERT_TRUE(app->turn());
        zv_HVector c = gizmo().getPartModel(ManipulatorGizmo::Cube)->getWorldPosition();
        ASSERT_TRUE(app->view->worldToScreen(c, &centre));
    }

    ManipulatorGizmo& gizmo() { return app->gizmo; }
    // The pick under the mouse holds these models.
    void hover(std::initializer_list<zv_Model*> models)
    {
        app->pickData.clear();
        for (zv_Model* m : models)
            app->pickData.push(m, 0, 2, 0.1, 0.2);
    }
    void mouseAt(double x, double y, bool down)
    {
        seams().mouseX = static_cast<int>(std::lround(x));
        seams().mouseY = static_cast<int>(std::lround(y));
        seams().mouse[0] = down;
    }
    const zv_Color& diffuse(zv_Model* m) { return *m->getMaterial()->getDiffuse(); }
    bool isColour(zv_Model* m, float r, float g, float b)
    {
        const zv_Color& c = diffuse(m);
        return c.getR() == r && c.getG() == g && c.getB() == b;
    }

    zv_Vector centre;
};

TEST_F(GizmoTest, HoverHighlightsRingsAndArrowsButNotTheCube)
{
    zv_Model* cube = gizmo().getPartModel(ManipulatorGizmo::Cube);
    mouseAt(centre.x, centre.y, false);

    hover({gizmo().getPartModel(1)});
    gizmo().update(false);
    EXPECT_EQ(gizmo().getHovered(), 1);
    EXPECT_TRUE(isColour(gizmo().getPartModel(1), 0, 1, 1));
    EXPECT_TRUE(isColour(cube, 0, 1, 1));

    // An arrow wins over a ring picked before it; it turns white, the ring is green again.
    hover({gizmo().getPartModel(1), gizmo().getArrowModel(2)});
    gizmo().update(false);
    EXPECT_EQ(gizmo().getHovered(), ManipulatorGizmo::ArrowZ);
    EXPECT_TRUE(isColour(gizmo().getArrowModel(2), 1, 1, 1));
    EXPECT_TRUE(isColour(gizmo().getPartModel(1), 0, 1, 0));
    EXPECT_TRUE(isColour(cube, 1, 1, 0));

    hover({cube});
    gizmo().update(false);
    EXPECT_EQ(gizmo().getHovered(), ManipulatorGizmo::Cube);
    EXPECT_TRUE(isColour(cube, 1, 1, 0));

    // The view circle: cube cyan, circle yellow and wider; not with local axes.
    zv_Model* circle = gizmo().getPartModel(ManipulatorGizmo::ViewCircle);
    hover({circle});
    gizmo().update(false);
    EXPECT_TRUE(isColour(circle, 1, 1, 0));
    EXPECT_TRUE(isColour(cube, 0, 1, 1));
    EXPECT_DOUBLE_EQ(circle->getLineWidth(), 1.2);
    gizmo().update(true);
    EXPECT_TRUE(isColour(circle, 0, 1, 1));
    EXPECT_DOUBLE_EQ(circle->getLineWidth(), 0.7);

    hover({});
    gizmo().update(false);
    EXPECT_EQ(gizmo().getHovered(), ManipulatorGizmo::None);
}

TEST_F(GizmoTest, RingDragOf80PixelsIsOneRadianAboutTheRingsAxis)
{
    for (int ring = 0; ring < 3; ++ring) {
        SCOPED_TRACE(ring);
        hover({gizmo().getPartModel(ring)});
        mouseAt(centre.x + 60, centre.y, false);
        gizmo().update(false);
        mouseAt(centre.x + 60, centre.y, true);
        gizmo().update(false); // the drag starts: nothing turns yet
        EXPECT_TRUE(gizmo().isDragging());
        zv_Angle a = gizmo().getRotationStep();
        EXPECT_EQ(a.h + a.p + a.b, 0.0);

        mouseAt(centre.x + 60, centre.y + 80, true);
        gizmo().update(false);
        a = gizmo().getRotationStep();
        const double turned[3] = {a.p, a.h, a.b}; // x: pitch, y: heading, z: bank
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(std::fabs(turned[axis]), axis == ring ? 1.0 : 0.0, 1e-9) << axis;
        EXPECT_TRUE(gizmo().getTranslationStep().isZero());

        // Circling the other way turns the other way.
        double first = turned[ring];
        mouseAt(centre.x + 60, centre.y, true);
        gizmo().update(false);
        a = gizmo().getRotationStep();
        const double back[3] = {a.p, a.h, a.b};
        EXPECT_NEAR(back[ring], -first, 1e-9);

        // A turn without movement reports nothing.
        gizmo().update(false);
        a = gizmo().getRotationStep();
        EXPECT_EQ(a.h + a.p + a.b, 0.0);

        // Releasing ends the drag; without local axes the gizmo is square to the world again.
        mouseAt(centre.x + 60, centre.y, false);
        gizmo().update(false);
        EXPECT_FALSE(gizmo().isDragging());
        zv_Angle cube = gizmo().getPartModel(ManipulatorGizmo::Cube)->getAngle();
        EXPECT_NEAR(std::fabs(cube.h) + std::fabs(cube.p) + std::fabs(cube.b), 0.0, 1e-12);
    }
}

TEST_F(GizmoTest, ArrowDragMovesAlongItsOwnAxisOnly)
{
    for (int arrow = 0; arrow < 3; ++arrow) {
        SCOPED_TRACE(arrow);
        gizmo().placeAt(zv_Vector(0, 0, 0));
        hover({gizmo().getArrowModel(arrow)});
        mouseAt(centre.x, centre.y, false);
        gizmo().update(false);
        mouseAt(centre.x, centre.y, true);
        gizmo().update(false);
        mouseAt(centre.x + 37, centre.y - 23, true);
        gizmo().update(false);
        zv_Vector d = gizmo().getTranslationStep();
        const double along[3] = {d.x, d.y, d.z};
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == arrow)
                EXPECT_GT(std::fabs(along[axis]), 0.05);
            else
                EXPECT_EQ(along[axis], 0.0);
        }
        EXPECT_EQ(gizmo().getRotationStep().h, 0.0);

        // Over nothing the drag ends and no movement is reported.
        hover({});
        mouseAt(centre.x + 90, centre.y - 60, true);
        gizmo().update(false);
        EXPECT_FALSE(gizmo().isDragging());
        EXPECT_TRUE(gizmo().getTranslationStep().isZero());
    }
}

TEST_F(GizmoTest, APressOverNothingStartsNoDrag)
{
    hover({});
    mouseAt(centre.x, centre.y, true);
    gizmo().update(false);
    hover({gizmo().getPartModel(0)}); // the button was already down: no drag either
    mouseAt(centre.x + 50, centre.y + 50, true);
    gizmo().update(false);
    EXPECT_FALSE(gizmo().isDragging());
    EXPECT_EQ(gizmo().getRotationStep().p, 0.0);
}

TEST_F(GizmoTest, SizeFollowsTheCameraDistance)
{
    zv_Model* cube = gizmo().getPartModel(ManipulatorGizmo::Cube);
    zv_Vector cam = app->viewCamera.getPosition();
    gizmo().placeAt(zv_Vector(0, 0, 0));
    double near = cube->getScale();
    EXPECT_NEAR(near, cam.dist() / 1000.0, 1e-12);
    EXPECT_TRUE(zv_test::vecNear(cube->getPosition(), cam * 0.9, 1e-9));
    gizmo().placeAt(cam * -1.0); // twice as far
    EXPECT_NEAR(cube->getScale(), 2 * near, 1e-12);
    // The view circle faces the camera.
    zv_Vector toCamera = cam;
    toCamera.normalize();
    zv_HVector sight = gizmo().getPartModel(ManipulatorGizmo::ViewCircle)->getWorldVec();
    zv_Vector s(sight.x, sight.y, sight.z);
    s.normalize();
    EXPECT_TRUE(zv_test::vecNear(s, toCamera * -1.0, 1e-9));

    // Local axes keep the orientation given; the world frame returns without them.
    gizmo().setOrientation(zv_Angle(0.4, 0.2, 0.1));
    hover({});
    gizmo().update(true);
    EXPECT_NEAR(cube->getAngle().h, 0.4, 1e-9);
    gizmo().update(false);
    EXPECT_NEAR(cube->getAngle().h, 0.0, 1e-12);
}

} // namespace
