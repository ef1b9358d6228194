// Projections, fog, pick data, display list and scene (no drawing).

#include "zv_display_list.h"
#include "zv_index_face_set.h"
#include "zv_light.h"
#include "zv_pick_data.h"
#include "zv_projection.h"
#include "zv_render_engine.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using zv_test::captureReports;
using zv_test::reportText;

namespace {
// Copies a model list into a vector so a whole list, order included, can be compared with one
// EXPECT_EQ; the pointer passed in must not be null.
std::vector<zv_Model*> listOf(const zv_DisplayList::ModelList* l)
{
    return std::vector<zv_Model*>(l->begin(), l->end());
}
} // namespace

// The object type is not taken from the mode alone: a perspective set to mode 5 still reports 39
// while mode 0 turns it into 38, and a bare zv_Projection built with 7 keeps mode 7 but reports
// type 0.
TEST(Projection, KindsSetObjectTypes)
{
    EXPECT_EQ(zv_Perspective().getObjectType(), 39);
    EXPECT_EQ(zv_Frustum().getObjectType(), 40);
    EXPECT_EQ(zv_Ortho().getObjectType(), 41);
    zv_Projection odd(7);
    EXPECT_EQ(odd.getObjectType(), 0);
    EXPECT_EQ(odd.getMode(), 7);
    zv_Perspective p;
    p.setMode(5);
    EXPECT_EQ(p.getObjectType(), 39);
    EXPECT_EQ(p.getMode(), 5);
    p.setMode(0);
    EXPECT_EQ(p.getObjectType(), 38);
}

TEST(Projection, Defaults)
{
    zv_Perspective p;
    EXPECT_DOUBLE_EQ(p.getFovy(), 0.6981317007977318);
    EXPECT_EQ(p.getNear(), 1);
    EXPECT_EQ(p.getFar(), 6000);
    zv_Frustum f;
    EXPECT_EQ(f.getLeft(), -10);
    EXPECT_EQ(f.getTop(), 10);
    EXPECT_EQ(f.getFar(), 6000);
    zv_Ortho o;
    EXPECT_EQ(o.getLeft(), -500);
    EXPECT_EQ(o.getNear(), 0);
    EXPECT_EQ(o.getFar(), 10000);
}

TEST(Projection, PerspectiveSettersRefuseOutOfRange)
{
    // Each case starts from a perspective whose fovy is 1.0, so a refused value shows as 1.0 kept.
    // The cases bracket the range: pi itself and 0.1 pass, while 0, -1 and 3.2 are refused with
    // one report each.
    struct Case
    {
        double fovy;
        bool accepted;
    } cases[] = {{3.141592653589793, true}, {0.1, true}, {0, false}, {-1, false}, {3.2, false}};
    for (const Case& c : cases) {
        zv_Perspective p(1.0, 2, 3);
        // captureReports returns the report text written while the lambda runs, so an accepted
        // value must give an empty string.
        std::string out = captureReports([&] { p.setFovy(c.fovy); });
        EXPECT_EQ(p.getFovy(), c.accepted ? c.fovy : 1.0) << c.fovy;
        EXPECT_EQ(out, c.accepted ? "" : reportText("zv_Perspective", "setFovy", 1, "Fovy Angle Error."));
    }
    zv_Perspective p;
    EXPECT_EQ(captureReports([&] { p.setNear(0); }),
              reportText("zv_Perspective", "setNear", 1, "Near Plane Distance Error."));
    EXPECT_EQ(captureReports([&] { p.setFar(-2); }),
              reportText("zv_Perspective", "setFar", 1, "Far Plane Distance Error."));
    // Near goes back to 1 first so that the far of 0.5 set next lies below it, showing that far is
    // not checked against near.
    p.setNear(1);
    p.setFar(0.5); // far below near is allowed
    EXPECT_EQ(p.getFar(), 0.5);

    // A bad field of view still lets near and far through.
    std::string out = captureReports([&] { p.setAll(4.0, 7, 9); });
    EXPECT_EQ(out, reportText("zv_Perspective", "setFovy", 1, "Fovy Angle Error."));
    // p was default-constructed and its earlier calls only touched near and far, so the refused
    // 4.0 leaves the default fovy in place.
    EXPECT_DOUBLE_EQ(p.getFovy(), 0.6981317007977318);
    EXPECT_EQ(p.getNear(), 7);
    EXPECT_EQ(p.getFar(), 9);
}

TEST(Projection, FrustumAndOrthoTakeAnyValues)
{
    // Arguments run left, right, bottom, top, near, far (as the ortho getters below confirm), so
    // this frustum has left equal to right and near equal to far and is still stored as given.
    zv_Frustum f(1, 1, 2, 2, 5, 5);
    zv_Frustum g;
    // Assignment carries the values and keeps the frustum's object type of 40.
    g = f;
    EXPECT_EQ(g.getLeft(), 1);
    EXPECT_EQ(g.getNear(), 5);
    EXPECT_EQ(g.getObjectType(), 40);
    zv_Ortho o;
    o.setAll(-1, 2, -3, 4, -5, 6);
    zv_Ortho c(o);
    EXPECT_EQ(c.getRight(), 2);
    EXPECT_EQ(c.getBottom(), -3);
    EXPECT_EQ(c.getNear(), -5);
}

TEST(Fog, ChangedFlagIsConsumedOnce)
{
    zv_Fog fog;
    EXPECT_EQ(fog.getMode(), 3);
    EXPECT_EQ(fog.getQuality(), 2);
    EXPECT_EQ(fog.getStart(), 1.0);
    EXPECT_EQ(fog.getEnd(), 5.0);
    EXPECT_EQ(fog.getDensity(), 0.35);
    EXPECT_NEAR(fog.getColor().getR(), 0.5, 1e-6);
    // A new fog starts with its changed flag set; each checkChanged returns it and clears it, so
    // only the first call reports true.
    EXPECT_TRUE(fog.checkChanged());
    EXPECT_FALSE(fog.checkChanged());
    fog.setMode(7); // stored unchecked
    EXPECT_EQ(fog.getMode(), 7);
    EXPECT_TRUE(fog.checkChanged());
    // Setters raise the flag without comparing with the stored values.
    fog.setRange(1.0, 5.0); // same values still count
    EXPECT_TRUE(fog.checkChanged());
    fog.setColor(0.1, 0.2, 0.3, 1.0);
    EXPECT_TRUE(fog.checkChanged());
    EXPECT_NEAR(fog.getColor().getB(), 0.3, 1e-6);
    // The change from setColor was already consumed by the check two lines up.
    EXPECT_FALSE(fog.checkChanged());
}

TEST(PickData, OutOfRangeAnswersAndCopies)
{
    zv_PickData d;
    EXPECT_EQ(d.getObjectType(), 37);
    EXPECT_EQ(d.getSize(), 0);
    // An index outside the stored entries answers with fixed values (null model, id -1, type 0,
    // depths 0) rather than failing; index 0 is out of range while the list is empty.
    EXPECT_EQ(d.getModel(0), nullptr);
    EXPECT_EQ(d.getID(0), -1);
    EXPECT_EQ(d.getType(0), 0);
    EXPECT_EQ(d.getMinDepth(0), 0.0);
    EXPECT_EQ(d.getMaxDepth(0), 0.0);

    zv_Model a, b;
    d.push(&a, 3, 45, 0.1, 0.2);
    d.push(&b, 7, 42, 0.3, 0.4);
    EXPECT_EQ(d.getModel(1), &b);
    EXPECT_EQ(d.getID(1), 7);
    EXPECT_EQ(d.getType(1), 42);
    EXPECT_EQ(d.getMaxDepth(1), 0.4);
    EXPECT_EQ(d.getModel(2), nullptr);
    EXPECT_EQ(d.getID(-1), -1);

    // The copy holds its own entries: clearing d afterwards leaves the copy's two entries in
    // place.
    zv_PickData copy(d);
    EXPECT_EQ(copy.getObjectType(), 37);
    ASSERT_EQ(copy.getSize(), 2);
    EXPECT_EQ(copy.getModel(0), &a);
    EXPECT_EQ(copy.getMinDepth(0), 0.1);
    d.clear();
    EXPECT_EQ(d.getSize(), 0);
    EXPECT_EQ(d.getType(0), 0);
    EXPECT_EQ(copy.getSize(), 2);
}

TEST(DisplayList, ModelListsKeepEachModelOnce)
{
    zv_DisplayList list;
    EXPECT_EQ(list.getObjectType(), 3);
    zv_Model a, b;
    zv_Light lightShape;
    zv_Model light(&lightShape);
    list.addModel(&a);
    list.addModel(&b);
    list.addModel(&a);
    list.addModel(nullptr);
    list.addModel(&light);
    // a, b, a were added in that order and the list ends as {b, a}: adding a model already listed
    // moves it to the end instead of making a second entry, and null is ignored. The model whose
    // shape is a zv_Light goes to the light list only.
    EXPECT_EQ(listOf(list.getModelList()), (std::vector<zv_Model*>{&b, &a}));
    EXPECT_EQ(listOf(list.getLightList()), (std::vector<zv_Model*>{&light}));

    list.addOverlayModel(&light); // light models never enter the overlay list
    list.addOverlayModel(&a);
    list.addOverlayModel(&b);
    list.addOverlayModel(&a);
    EXPECT_EQ(listOf(list.getOverlayList()), (std::vector<zv_Model*>{&b, &a}));

    // A model listed as a light and again after its shape changed is in both.
    zv_IndexFaceSet set;
    // With its shape now a face set, addModel puts the model in the model list while its earlier
    // light entry stays, giving counts of 3 and 1.
    light.setShape(&set);
    list.addModel(&light);
    EXPECT_EQ(list.getModelList()->size(), 3u);
    EXPECT_EQ(list.getLightList()->size(), 1u);
    // One removeModel takes the model out of both the model list and the light list.
    list.removeModel(&light);
    EXPECT_TRUE(list.getLightList()->empty());
    EXPECT_EQ(listOf(list.getModelList()), (std::vector<zv_Model*>{&b, &a}));
    list.removeModel(&light); // absent: nothing
    list.removeOverlayModel(&b);
    EXPECT_EQ(listOf(list.getOverlayList()), (std::vector<zv_Model*>{&a}));

    // clearModel leaves the overlay list alone; it has its own clear.
    list.clearModel();
    EXPECT_TRUE(list.getModelList()->empty());
    EXPECT_EQ(list.getOverlayList()->size(), 1u);
    list.clearOverlayModel();
    EXPECT_TRUE(list.getOverlayList()->empty());
    // Lists work again after clearing.
    list.addModel(&a);
    list.addModel(&a);
    EXPECT_EQ(list.getModelList()->size(), 1u);
}

TEST(DisplayList, ProjectionsAreCopiedAndCounted)
{
    zv_DisplayList list;
    EXPECT_EQ(list.getProjection()->getMode(), 1);
    EXPECT_EQ(list.getProjectionChangeCount(), 0);
    // A null projection is ignored and is not counted as a change.
    list.setProjection(nullptr);
    EXPECT_EQ(list.getProjectionChangeCount(), 0);

    // A generic projection with mode 0 is counted as a change, yet the list still reports mode 1
    // afterwards.
    zv_Projection generic(0);
    list.setProjection(&generic);
    EXPECT_EQ(list.getProjectionChangeCount(), 1);
    EXPECT_EQ(list.getProjection()->getMode(), 1);

    zv_Ortho ortho(-1, 1, -1, 1, 0, 10);
    list.setProjection(&ortho);
    // Changing the source after the call does not reach the list, which shows that it holds its
    // own object; the count is 2 after the generic and the ortho.
    ortho.setLeft(-99); // the list holds a copy
    ASSERT_EQ(list.getProjection()->getMode(), 3);
    EXPECT_NE(list.getProjection(), &ortho);
    EXPECT_EQ(static_cast<zv_Ortho*>(list.getProjection())->getLeft(), -1);
    EXPECT_EQ(list.getProjectionChangeCount(), 2);

    zv_Perspective p(0.5, 4, 50);
    list.setProjection(&p);
    auto* current = static_cast<zv_Perspective*>(list.getProjection());
    EXPECT_EQ(current->getFovy(), 0.5);
    EXPECT_EQ(current->getNear(), 4);
    EXPECT_EQ(current->getFar(), 50);

    // Clearing the list returns it to mode 1, but the perspective keeps the values set from p
    // (near 4).
    list.clearDisplayList();
    EXPECT_EQ(list.getProjection()->getMode(), 1);
    EXPECT_EQ(static_cast<zv_Perspective*>(list.getProjection())->getNear(), 4); // values kept
}

TEST(DisplayList, CameraAndStereo)
{
    zv_DisplayList list;
    // A list has its own camera; setCamera(nullptr) falls back to it rather than leaving no
    // camera.
    zv_Model* builtIn = list.getCamera();
    ASSERT_NE(builtIn, nullptr);
    zv_Model cam;
    list.setCamera(&cam);
    EXPECT_EQ(list.getCamera(), &cam);
    list.setCamera(nullptr);
    EXPECT_EQ(list.getCamera(), builtIn);

    EXPECT_EQ(list.getStereoCamera(2), nullptr);
    EXPECT_EQ(list.getStereoProjection(-1), nullptr);
    list.setStereoCamera(1, &cam);
    list.setStereoCamera(5, &cam);
    EXPECT_EQ(list.getStereoCamera(1), &cam);
    EXPECT_EQ(list.getStereoCamera(0), nullptr);

    // Eye 0 shares the main perspective member; eye 1 has its own ortho.
    list.setStereoProjection(0, nullptr);
    zv_Ortho o(-2, 2, -2, 2, 0, 5);
    list.setStereoProjection(1, &o);
    // The count is read after the stereo setup so that exactly the two setProjection calls below
    // account for the expected count + 2.
    const int count = list.getProjectionChangeCount();
    zv_Perspective p(1.0, 2, 30);
    list.setProjection(&p);
    EXPECT_EQ(static_cast<zv_Perspective*>(list.getStereoProjection(0))->getFovy(), 1.0);
    EXPECT_EQ(list.getStereoProjection(1)->getMode(), 3);
    zv_Frustum f;
    list.setProjection(&f); // another kind: eye 0 keeps the perspective
    EXPECT_EQ(list.getStereoProjection(0)->getMode(), 1);
    EXPECT_EQ(list.getProjectionChangeCount(), count + 2);

    list.clearStereo();
    EXPECT_EQ(list.getStereoCamera(1), nullptr);
    // After clearStereo, eye 1 no longer has its own ortho and answers with the list's main
    // projection.
    EXPECT_EQ(list.getStereoProjection(1), list.getProjection());
}

TEST(DisplayList, IdentifiersAreReused)
{
    int freed;
    {
        zv_DisplayList a;
        zv_DisplayList b;
        EXPECT_NE(a.getID(), b.getID());
        // b's identifier is freed when b is destroyed at the end of the block; one of the two
        // lists made afterwards must receive it again.
        freed = b.getID();
    }
    zv_DisplayList c;
    zv_DisplayList d;
    EXPECT_TRUE(c.getID() == freed || d.getID() == freed);
}

TEST(Scene, Defaults)
{
    zv_Scene scene;
    EXPECT_EQ(scene.getObjectType(), 4);
    EXPECT_FALSE(scene.getBlendMode());
    EXPECT_EQ(scene.getFog()->getMode(), 3);
    zv_Color bg = scene.getBackgroundColor();
    EXPECT_EQ(bg.getR(), 0);
    EXPECT_EQ(bg.getA(), 1);
    scene.setBackgroundColor(0.2f, 0.4f, 0.6f);
    EXPECT_NEAR(scene.getBackgroundColor().getG(), 0.4, 1e-6);
    // Setting the background from three components leaves alpha at 1.
    EXPECT_EQ(scene.getBackgroundColor().getA(), 1);
    scene.setBlendMode(true);
    EXPECT_TRUE(scene.getBlendMode());
}

TEST(RenderEngineFactory, NullWithoutFactory)
{
    // The factory setting is global and other tests install their own, so it is cleared here
    // before zv_NewRenderEngine is expected to return null.
    zv_SetRenderEngineFactory(nullptr);
    EXPECT_EQ(zv_NewRenderEngine(), nullptr);
}
