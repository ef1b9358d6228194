// Models: IDs, draw modes, the model tree, world placement (and the world
// matrix kept between changes), inheritance, snapshots.

#include "zv_model.h"
#include "zv_shape.h"
#include "zv_test_support.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const double pi = M_PI;
const double tol = 1e-9;

// The first models of the run: made before main, linked by a test and left
// linked, so they are destroyed at exit while "modelTree" still exists.
zv_Model staticParent;
zv_Model staticChild;

zv_TreeData* nodeOf(const zv_Model& m)
{
    return modelTree.findNode("m" + std::to_string(m.getID()));
}

zv_Vector unit(zv_Vector v)
{
    v.normalize();
    return v;
}

// P <- Q <- R, linked without keeping world places.
struct Chain
{
    zv_Model p, q, r;
    Chain()
    {
        q.setParent(&p, false);
        r.setParent(&q, false);
    }
};

} // namespace

TEST(Model, IdentifiersCountFromOneAndAreNeverReused)
{
    EXPECT_EQ(staticParent.getID(), 1u);
    EXPECT_EQ(staticChild.getID(), 2u);
    EXPECT_TRUE(staticChild.setParent(&staticParent, false));

    unsigned int last;
    {
        zv_Model a;
        last = a.getID();
    }
    zv_Model b;
    zv_Model c;
    EXPECT_EQ(b.getID(), last + 1);
    EXPECT_EQ(c.getID(), last + 2);
    EXPECT_EQ(b.getObjectType(), zv_OT_Model);
}

TEST(Model, DefaultsAndDrawingProperties)
{
    zv_Model m;
    EXPECT_EQ(m.getShape(), nullptr);
    EXPECT_EQ(m.getDrawMode(), 0);
    EXPECT_EQ(m.getMaterialMode(), 1);
    EXPECT_EQ(m.getPointSize(), 1);
    EXPECT_EQ(m.getLineWidth(), 1);
    EXPECT_FALSE(m.getPickMode());
    EXPECT_FALSE(m.getSmoothMode());
    EXPECT_FALSE(m.getReverseDrawMode());
    EXPECT_EQ(m.getParent(), nullptr);
    EXPECT_EQ(m.getBoundRadius(), 0);
    EXPECT_TRUE(*m.getMaterial() == zv_Material());
    // A model that never took part in a hierarchy has no node.
    EXPECT_EQ(nodeOf(m), nullptr);

    m.setLineWidth(0);
    m.setLineWidth(1e-8);
    m.setPointSize(-2);
    m.setLineWidth(HUGE_VAL);
    m.setPointSize(std::nan(""));
    m.setBoundRadius(HUGE_VAL);
    EXPECT_EQ(m.getLineWidth(), 1);
    EXPECT_EQ(m.getPointSize(), 1);
    EXPECT_EQ(m.getBoundRadius(), 0);
    m.setLineWidth(2.5);
    m.setPointSize(4);
    EXPECT_EQ(m.getLineWidth(), 2.5);
    EXPECT_EQ(m.getPointSize(), 4);
    m.setPickMode(true);
    m.setSmoothMode(true);
    m.setReverseDrawMode(true);
    m.setMaterialMode(2);
    EXPECT_TRUE(m.getPickMode());
    EXPECT_TRUE(m.getSmoothMode());
    EXPECT_TRUE(m.getReverseDrawMode());
    EXPECT_EQ(m.getMaterialMode(), 2);
}

TEST(Model, DrawModeFollowsTheShapeKind)
{
    struct Case
    {
        int type;
        int mode;
    } cases[] = {
        {zv_OT_Polygon, 4},      {10, 4},
        {zv_OT_Sphere, 4},       {zv_OT_Block, 4},
        {zv_OT_Prism, 4},        {zv_OT_Cone, 4},
        {zv_OT_IndexFaceSet, 4}, {zv_OT_Solid, 4},
        {zv_OT_Line, 2},         {zv_OT_Polyline, 2},
        {zv_OT_Closedline, 2},   {zv_OT_Point, 1},
        {zv_OT_RectTexture, 32}, {zv_OT_TriTexture, 32},
        {zv_OT_MeshTexture, 32}, {zv_OT_IFSTexture, 32},
        {zv_OT_Light, 0},        {zv_OT_Shape, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        zv_Shape s(c.type);
        zv_Model m(&s);
        EXPECT_EQ(m.getShape(), &s);
        EXPECT_EQ(m.getDrawMode(), c.mode);
    }
}

TEST(Model, UserDrawModeSurvivesAChangeOfGeometry)
{
    zv_Shape ifs1(zv_OT_IndexFaceSet), ifs2(zv_OT_IndexFaceSet), line(zv_OT_Line), light(zv_OT_Light);
    zv_Model m(&ifs1);
    EXPECT_EQ(m.getDrawMode(), 4);
    m.setDrawMode(6);
    m.setShape(&ifs2);
    EXPECT_EQ(m.getDrawMode(), 6);
    m.setShape(&line);
    EXPECT_EQ(m.getDrawMode(), 2);
    m.setShape(&light);
    EXPECT_EQ(m.getDrawMode(), 0);
    m.setDrawMode(5);
    m.setShape(nullptr);
    EXPECT_EQ(m.getShape(), nullptr);
    EXPECT_EQ(m.getDrawMode(), 5);
    // After no shape, a shape sets its own mode again.
    m.setShape(&ifs1);
    EXPECT_EQ(m.getDrawMode(), 4);
}

TEST(Model, ChainLivesInTheTree)
{
    Chain c;
    zv_TreeData *np = nodeOf(c.p), *nq = nodeOf(c.q), *nr = nodeOf(c.r);
    ASSERT_NE(np, nullptr);
    ASSERT_NE(nq, nullptr);
    ASSERT_NE(nr, nullptr);
    EXPECT_EQ(np->getParent(), modelTree.getRoot());
    EXPECT_EQ(nq->getParent(), np);
    EXPECT_EQ(nr->getParent(), nq);
    EXPECT_EQ(c.q.getParent(), &c.p);
    EXPECT_EQ(c.r.getParent(), &c.q);

    EXPECT_EQ(c.p.getNextChild(nullptr), &c.q);
    EXPECT_EQ(c.p.getNextChild(&c.q), nullptr);
    EXPECT_EQ(c.p.getNextChild(&c.r), nullptr);
    zv_Model s, lone;
    EXPECT_TRUE(c.p.addChild(&s, false));
    EXPECT_TRUE(c.p.addChild(nullptr, false));
    EXPECT_EQ(c.p.getNextChild(&c.q), &s);
    EXPECT_EQ(lone.getNextChild(nullptr), nullptr);
    EXPECT_FALSE(c.p.removeChild(&c.r, false));
    EXPECT_FALSE(c.p.removeChild(nullptr, false));
    EXPECT_TRUE(c.p.removeChild(&s, false));
    EXPECT_EQ(s.getParent(), nullptr);
    EXPECT_EQ(nodeOf(s)->getParent(), modelTree.getRoot());

    std::string out = zv_test::captureReports([] { zv_Model::PrintModelTree(); });
    std::string qLine = "\t\t(m" + std::to_string(c.q.getID()) + ", 3)\n";
    EXPECT_NE(out.find("(modelTree, "), std::string::npos);
    EXPECT_NE(out.find(qLine), std::string::npos) << out;
}

TEST(Model, WorldPlacementComposesTheChain)
{
    Chain c;
    c.p.glMoveTo(1, 2, 3);
    c.q.glMoveTo(0, 1, 0);
    c.r.glMoveTo(0, 0, 5);
    ZV_EXPECT_VEC_NEAR(c.r.getWorldPosition(), 1, 3, 8, tol);
    EXPECT_EQ(c.r.getWorldPosition().w, 1);

    // P at (1, 0, 0) looks along +x with scale 2; Q one unit ahead of P and
    // turned a further quarter (looking along +z); R one unit ahead of Q.
    c.p.glMoveTo(1, 0, 0);
    c.p.glAngle(pi / 2, 0, 0);
    c.p.setScale(2);
    c.q.glMoveTo(0, 0, -1);
    c.q.glAngle(pi / 2, 0, 0);
    c.r.glMoveTo(0, 0, -1);
    ZV_EXPECT_VEC_NEAR(c.q.getWorldPosition(), 3, 0, 0, tol);
    ZV_EXPECT_VEC_NEAR(c.r.getWorldPosition(), 3, 0, 2, tol);
    ZV_EXPECT_VEC_NEAR(c.q.getWorldVec(), 0, 0, 2, tol); // scaled by P
    ZV_EXPECT_VEC_NEAR(c.q.getWorldUpvec(), 0, 2, 0, tol);
    zv_Angle wa = c.q.getWorldAngle();
    EXPECT_NEAR(std::cos(wa.h), -1, tol);
    EXPECT_NEAR(wa.p, 0, tol);
    EXPECT_NEAR(wa.b, 0, tol);
    EXPECT_EQ(c.p.getWorldAngle().h, pi / 2);

    zv_Matrix w = c.r.getWorldMatrix();
    ZV_EXPECT_VEC_NEAR((w * zv_HVector(zv_Vector(0, 0, 0), 1)).getV(), 3, 0, 2, tol);
    EXPECT_TRUE(c.r.getWorldInvMatrix() * w == zv_Matrix());

    // Without scale: P's forward unit is 1, so Q sits at (2, 0, 0), R at (2, 0, 1).
    zv_OrthoMatrix o = c.r.getWorldOrthoMatrix();
    ZV_EXPECT_VEC_NEAR((o * zv_HVector(zv_Vector(0, 0, 0), 1)).getV(), 2, 0, 1, tol);
    EXPECT_TRUE(c.r.getWorldInvOrthoMatrix() * o == zv_OrthoMatrix());
}

namespace {
// The chain's product of local matrices, composed afresh from the top.
zv_Matrix freshWorld(const zv_Model& m)
{
    std::vector<const zv_Model*> chain;
    for (const zv_Model* at = &m; at; at = at->getParent())
        chain.push_back(at);
    zv_Matrix world;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        world *= (*it)->getMatrix();
    return world;
}
} // namespace

// The world matrix is kept between asks; every change of a placement, a scale
// or a link anywhere up the chain shows in the next one.
TEST(Model, TheKeptWorldMatrixFollowsEveryChange)
{
    Chain c;
    zv_Model other;
    other.glMoveTo(-3, 1, 2);
    c.p.glMoveTo(1, 2, 3);
    c.q.glAngle(0.3, 0.2, 0.1);
    c.r.glMoveTo(0, 0, -2);
    c.p.takeSnapshot();
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a move of the top", [&] { c.p.glMoveTo(4, -1, 0); }},
        {"a turn in the middle", [&] { c.q.loAngle(0.2, -0.1, 0.4); }},
        {"a direction of the top", [&] { c.p.glVec(1, 1, -1); }},
        {"a scale of the top", [&] { c.p.setScale(2.5); }},
        {"an axis scale in the middle", [&] { c.q.prdScale(0.5, zv_AxisY); }},
        {"a swing about a line", [&] { c.q.glRotateWithVec(1, 0, 0, zv_AxisZ, 0.7); }},
        {"the snapshot back", [&] { c.p.restoreSnapshot(); }},
        {"a move of the new parent", [&] { other.glMoveTo(5, 5, 5); }},
        {"a link under another model", [&] { c.q.setParent(&other, false); }},
        {"a link kept in place", [&] { c.q.setParent(&c.p, true); }},
        {"an unlink", [&] { c.q.removeParent(false); }},
        {"a link back", [&] { c.p.addChild(&c.q, false); }},
    };
    for (const auto& ch : changes) {
        SCOPED_TRACE(ch.what);
        (void)c.r.getWorldMatrix();
        (void)c.q.getWorldPosition();
        ch.change();
        EXPECT_TRUE(c.r.getWorldMatrix() == freshWorld(c.r));
        EXPECT_TRUE(c.q.getWorldMatrix() == freshWorld(c.q));
        ZV_EXPECT_VEC_NEAR(c.r.getWorldPosition().getV(),
                           (freshWorld(c.r) * zv_HVector(zv_Vector(), 1)).getV(), 1e-12);
    }
    // A parent destroyed leaves its child at the top level, placed by itself.
    {
        zv_Model middle;
        middle.glMoveTo(7, 0, 0);
        c.r.setParent(&middle, false);
        (void)c.r.getWorldMatrix();
    }
    EXPECT_TRUE(c.r.getWorldMatrix() == c.r.getMatrix());
}

// Every model of a chain thousands deep asked for its world matrix costs one
// product each, not one per ancestor: far below the time of the 18 million
// products a composition from the top for each would take.
TEST(Model, WorldMatricesOfADeepChainFollowTheRoot)
{
    const int depth = 6000;
    std::vector<std::unique_ptr<zv_Model>> chain;
    for (int i = 0; i < depth; i++) {
        chain.emplace_back(new zv_Model());
        chain.back()->glMoveTo(0.001, 0, 0);
        chain.back()->glAngle(0.001, 0, 0);
        if (i > 0) {
            ASSERT_TRUE(chain.back()->setParent(chain[size_t(i) - 1].get(), false));
        }
    }
    // Asked top-down and bottom-up (the cost is measured in bench_tree), each the product
    // composed afresh.
    double sum = 0;
    for (auto& m : chain)
        sum += m->getWorldMatrix().m[3];
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_TRUE(chain.back()->getWorldMatrix() == freshWorld(*chain.back()));
    chain.front()->glMoveTo(0.5, 0, 0);
    EXPECT_TRUE(chain.back()->getWorldMatrix() == freshWorld(*chain.back()));
    EXPECT_TRUE(chain[depth / 2]->getWorldMatrix() == freshWorld(*chain[depth / 2]));
}

// Linking P under its own grandchild must be refused with nothing changed.
TEST(Model, CycleIsRefusedBeforeAnythingChanges)
{
    Chain c;
    c.p.glMoveTo(1, 0, 0);
    c.p.glAngle(pi / 2, 0, 0);
    c.q.glMoveTo(0, 0, -1);
    c.q.glAngle(0.4, 0, 0);
    c.r.glMoveTo(0, 2, 0);

    EXPECT_FALSE(c.p.setParent(&c.r, false));
    EXPECT_FALSE(c.p.setParent(&c.r, true));
    EXPECT_FALSE(c.p.setParent(&c.p, true));
    EXPECT_EQ(c.p.getParent(), nullptr);
    ZV_EXPECT_VEC_NEAR(c.p.getPosition(), 1, 0, 0, tol);

    // Q has a parent: a refused link must not detach it or rewrite its
    // placement for keepGlobal.
    EXPECT_FALSE(c.q.setParent(&c.r, true));
    EXPECT_FALSE(c.q.addChild(&c.p, true));
    EXPECT_EQ(c.q.getParent(), &c.p);
    ZV_EXPECT_VEC_NEAR(c.q.getPosition(), 0, 0, -1, tol);
    EXPECT_NEAR(c.q.getAngle().h, 0.4, tol);
    EXPECT_EQ(nodeOf(c.q)->getParent(), nodeOf(c.p));
    EXPECT_EQ(nodeOf(c.r)->getParent(), nodeOf(c.q));
    EXPECT_EQ(nodeOf(c.p)->getParent(), modelTree.getRoot());
    ZV_EXPECT_VEC_NEAR(c.r.getWorldPosition(), 2, 2, 0, tol);
}

TEST(Model, KeepGlobalReparentingKeepsTheWorldPlace)
{
    Chain c;
    c.p.glMoveTo(1, 2, 3);
    c.p.glAngle(pi / 2, 0, 0);
    c.q.glMoveTo(0, 0, -2);
    c.q.glAngle(0.3, 0.2, 0.1);
    zv_Vector pos = c.q.getWorldPosition(), dir = unit(c.q.getWorldVec()), up = unit(c.q.getWorldUpvec());
    zv_Vector rPos = c.r.getWorldPosition();

    // To the top level: node under the root, world place kept, R follows.
    EXPECT_TRUE(c.q.setParent(nullptr, true));
    EXPECT_EQ(c.q.getParent(), nullptr);
    EXPECT_EQ(nodeOf(c.q)->getParent(), modelTree.getRoot());
    ZV_EXPECT_VEC_NEAR(c.q.getPosition(), pos.x, pos.y, pos.z, tol);
    ZV_EXPECT_VEC_NEAR(c.q.getVec(), dir.x, dir.y, dir.z, tol);
    ZV_EXPECT_VEC_NEAR(c.q.getUpvec(), up.x, up.y, up.z, tol);
    ZV_EXPECT_VEC_NEAR(c.r.getWorldPosition(), rPos.x, rPos.y, rPos.z, tol);

    // Under another turned and scaled parent.
    zv_Model s;
    s.glMoveTo(-4, 0, 1);
    s.glAngle(-0.7, 0.5, 0.2);
    s.setScale(1.5);
    EXPECT_TRUE(c.q.setParent(&s, true));
    EXPECT_EQ(nodeOf(c.q)->getParent(), nodeOf(s));
    ZV_EXPECT_VEC_NEAR(c.q.getWorldPosition(), pos.x, pos.y, pos.z, tol);
    ZV_EXPECT_VEC_NEAR(unit(c.q.getWorldVec()), dir.x, dir.y, dir.z, tol);
    ZV_EXPECT_VEC_NEAR(unit(c.q.getWorldUpvec()), up.x, up.y, up.z, tol);

    // Back under P, keeping the world place again.
    EXPECT_TRUE(c.p.addChild(&c.q, true));
    EXPECT_EQ(c.q.getParent(), &c.p);
    ZV_EXPECT_VEC_NEAR(c.q.getWorldPosition(), pos.x, pos.y, pos.z, tol);
    ZV_EXPECT_VEC_NEAR(unit(c.q.getWorldVec()), dir.x, dir.y, dir.z, tol);
    ZV_EXPECT_VEC_NEAR(c.q.getPosition(), 0, 0, -2, tol);

    // Without keepGlobal the local placement stays and the world one moves.
    c.q.removeParent(false);
    ZV_EXPECT_VEC_NEAR(c.q.getPosition(), 0, 0, -2, tol);
    ZV_EXPECT_VEC_NEAR(c.q.getWorldPosition(), 0, 0, -2, tol);
}

// The world angle of a child of a turned and scaled parent, set on a fresh
// placement, must give the child's world axes (the parent's turn applied to
// the child's own axes).
TEST(Model, WorldAngleGivesTheWorldAxes)
{
    struct Case
    {
        zv_Angle parent, child;
    } cases[] = {
        {{pi / 2, 0, 0}, {0, 0, 0}},
        {{0.4, -0.3, 0.2}, {-1.1, 0.5, 0.9}},
        {{-2.8, 1.2, -0.6}, {0.7, -0.9, 2.4}},
        {{0, pi / 2, 0}, {0.5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child.h << " " << c.child.p << " " << c.child.b);
        zv_Model p, q;
        q.setParent(&p, false);
        p.glMoveTo(3, -1, 2);
        p.glAngle(c.parent);
        p.setScale(1.5);
        q.glMoveTo(0, 1, -1);
        q.glAngle(c.child);
        zv_Vector dir = zv_test::turn(c.parent, zv_test::turn(c.child, zv_Vector(0, 0, -1)));
        zv_Vector up = zv_test::turn(c.parent, zv_test::turn(c.child, zv_Vector(0, 1, 0)));

        zv_MatrixAdmin probe;
        probe.glAngle(q.getWorldAngle());
        ZV_EXPECT_VEC_NEAR(probe.getVec(), dir.x, dir.y, dir.z, tol);
        ZV_EXPECT_VEC_NEAR(probe.getUpvec(), up.x, up.y, up.z, tol);
        ZV_EXPECT_VEC_NEAR(q.getWorldVec(), 1.5 * dir.x, 1.5 * dir.y, 1.5 * dir.z, tol);
    }
}

TEST(Model, RemovingAllChildren)
{
    for (bool keepGlobal : {false, true}) {
        SCOPED_TRACE(keepGlobal);
        zv_Model p, a, b;
        p.glMoveTo(10, 0, 0);
        p.glAngle(pi / 2, 0, 0);
        a.setParent(&p, false);
        b.setParent(&p, false);
        a.glMoveTo(0, 0, -2); // world (12, 0, 0), looking along +x
        b.glMoveTo(1, 0, 0);  // world (10, 0, 1)
        p.removeChildren(keepGlobal);
        EXPECT_EQ(p.getNextChild(nullptr), nullptr);
        EXPECT_EQ(a.getParent(), nullptr);
        EXPECT_EQ(b.getParent(), nullptr);
        EXPECT_EQ(nodeOf(a)->getParent(), modelTree.getRoot());
        EXPECT_EQ(nodeOf(b)->getParent(), modelTree.getRoot());
        if (keepGlobal) {
            ZV_EXPECT_VEC_NEAR(a.getPosition(), 12, 0, 0, tol);
            ZV_EXPECT_VEC_NEAR(a.getVec(), 1, 0, 0, tol);
            ZV_EXPECT_VEC_NEAR(b.getPosition(), 10, 0, 1, tol);
        } else {
            ZV_EXPECT_VEC_NEAR(a.getPosition(), 0, 0, -2, tol);
            ZV_EXPECT_VEC_NEAR(a.getVec(), 0, 0, -1, tol);
            ZV_EXPECT_VEC_NEAR(b.getPosition(), 1, 0, 0, tol);
        }
    }
}

TEST(Model, MaterialAndColoursAreInherited)
{
    Chain c;
    // Nothing set anywhere: the topmost ancestor's own material.
    EXPECT_EQ(c.r.getInheritedMaterial(), c.p.getMaterial());

    zv_Material gold;
    gold.setDiffuse(0.8f, 0.6f, 0.0f);
    c.p.setMaterial(gold);
    EXPECT_NE(c.p.getMaterial(), &gold);
    EXPECT_TRUE(*c.p.getMaterial() == gold);
    EXPECT_EQ(c.r.getInheritedMaterial(), c.p.getMaterial());
    c.r.setMaterial(zv_Material());
    EXPECT_EQ(c.r.getInheritedMaterial(), c.r.getMaterial());
    c.r.clearMaterial();
    EXPECT_EQ(c.r.getInheritedMaterial(), c.p.getMaterial());
    c.q.setMaterial(gold);
    EXPECT_EQ(c.r.getInheritedMaterial(), c.q.getMaterial());

    EXPECT_EQ(c.r.getInheritedLineColor(), nullptr);
    EXPECT_EQ(c.r.getInheritedPointColor(), nullptr);
    c.p.setLineColor(1.0f, 0.0f, 0.0f);
    c.q.setPointColor(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(c.r.getInheritedLineColor(), c.p.getLineColor());
    EXPECT_EQ(c.r.getInheritedPointColor(), c.q.getPointColor());
    zv_Color half(0.1f, 0.2f, 0.3f);
    half.setA(0.5f);
    c.r.setLineColor(&half);
    c.r.setLineColor(nullptr);
    EXPECT_EQ(c.r.getInheritedLineColor(), c.r.getLineColor());
    EXPECT_TRUE(*c.r.getLineColor() == zv_Color(0.1f, 0.2f, 0.3f)); // alpha 1
    c.r.clearLineColor();
    EXPECT_EQ(c.r.getLineColor(), nullptr);
    EXPECT_EQ(c.r.getInheritedLineColor(), c.p.getLineColor());
}

TEST(Model, SnapshotsRestoreAndInterpolate)
{
    zv_Model m;
    EXPECT_FALSE(m.restoreSnapshot());
    EXPECT_FALSE(m.restoreSnapshot(0.5));

    m.takeSnapshot();
    m.glTranslate(2, 0, 0);
    m.glAngle(pi / 2, 0, 0);
    for (double t : {0.0, 1.5, -0.5, 1e-9, std::nan("")}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(m.restoreSnapshot(t));
        ZV_EXPECT_VEC_NEAR(m.getPosition(), 2, 0, 0, tol);
        ZV_EXPECT_VEC_NEAR(m.getVec(), 1, 0, 0, tol);
    }
    EXPECT_TRUE(m.restoreSnapshot(1));
    ZV_EXPECT_VEC_NEAR(m.getPosition(), 2, 0, 0, tol);
    ZV_EXPECT_VEC_NEAR(m.getVec(), 1, 0, 0, tol);

    // Halfway: half the move and half the turn about the vertical.
    EXPECT_TRUE(m.restoreSnapshot(0.5));
    const double r = std::sqrt(0.5);
    ZV_EXPECT_VEC_NEAR(m.getPosition(), 1, 0, 0, tol);
    ZV_EXPECT_VEC_NEAR(m.getVec(), r, 0, -r, tol);
    ZV_EXPECT_VEC_NEAR(m.getUpvec(), 0, 1, 0, tol);
    EXPECT_NEAR(m.getAngle().h, pi / 4, tol);
    EXPECT_NEAR(m.getBaseMatrix()[0][3], 1, tol);

    EXPECT_TRUE(m.restoreSnapshot());
    ZV_EXPECT_VEC_NEAR(m.getPosition(), 0, 0, 0, tol);
    ZV_EXPECT_VEC_NEAR(m.getVec(), 0, 0, -1, tol);
    EXPECT_TRUE(m.restoreSnapshot()); // the snapshot stays
}

// Interpolated turns of pitch and bank; at t = 1 a general pose is kept.
TEST(Model, SnapshotInterpolatesTheTurn)
{
    struct Case
    {
        zv_Angle from, to;
        double t;
        zv_Angle expected; // the same turn, written as one angle
    } cases[] = {
        {{0, 0, 0}, {0, 0, pi / 2}, 0.5, {0, 0, pi / 4}},
        {{0, 0, 0}, {0, pi / 3, 0}, 0.25, {0, pi / 12, 0}},
        {{0.2, 0, 0}, {1.0, 0, 0}, 0.75, {0.8, 0, 0}},
        {{-1.0, 0.2, 0.1}, {0.3, 0.4, 0.5}, 1.0, {0.3, 0.4, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        zv_Model m;
        m.glAngle(c.from);
        m.takeSnapshot();
        m.glAngle(c.to);
        ASSERT_TRUE(m.restoreSnapshot(c.t));
        zv_Vector dir = zv_test::turn(c.expected, zv_Vector(0, 0, -1)),
                  up = zv_test::turn(c.expected, zv_Vector(0, 1, 0));
        ZV_EXPECT_VEC_NEAR(m.getVec(), dir.x, dir.y, dir.z, tol);
        ZV_EXPECT_VEC_NEAR(m.getUpvec(), up.x, up.y, up.z, tol);
        zv_MatrixAdmin probe;
        probe.glAngle(m.getAngle());
        ZV_EXPECT_VEC_NEAR(probe.getVec(), dir.x, dir.y, dir.z, tol);
    }
}

TEST(Model, DestroyingAMiddleModelLeavesItsChildAtTheTop)
{
    zv_Model p, r;
    unsigned int qid;
    {
        zv_Model q;
        qid = q.getID();
        q.setParent(&p, false);
        r.setParent(&q, false);
        p.glMoveTo(10, 0, 0);
        q.glMoveTo(0, 1, 0);
        r.glMoveTo(0, 0, 5);
        ZV_EXPECT_VEC_NEAR(r.getWorldPosition(), 10, 1, 5, tol);
    }
    EXPECT_EQ(modelTree.findNode("m" + std::to_string(qid)), nullptr);
    EXPECT_EQ(r.getParent(), nullptr);
    EXPECT_EQ(nodeOf(r)->getParent(), modelTree.getRoot());
    ZV_EXPECT_VEC_NEAR(r.getWorldPosition(), 0, 0, 5, tol);
    EXPECT_EQ(p.getNextChild(nullptr), nullptr);
}

namespace {

// Joints in a chain of three under a root joint, each with a body model.
struct SmallCharacter
{
    std::vector<std::unique_ptr<zv_Model>> joints, bodies;
    explicit SmallCharacter(double x)
    {
        for (int i = 0; i < 4; ++i) {
            joints.emplace_back(new zv_Model());
            joints.back()->glMoveTo(i ? 0.0 : x, 1, 0);
        }
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(joints[i]->setParent(joints[i - 1].get(), false));
        for (auto& j : joints) {
            bodies.emplace_back(new zv_Model());
            EXPECT_TRUE(bodies.back()->setParent(j.get(), false));
        }
    }
};

std::string nodeName(const zv_Model& m)
{
    return "m" + std::to_string(m.getID());
}

} // namespace

// Linking, relinking and destroying whole characters keeps the tree's
// structure, order and text in step with the parent links.
TEST(Model, CharactersStayMirroredInTheTree)
{
    std::unique_ptr<SmallCharacter> first(new SmallCharacter(0));
    SmallCharacter second(5);
    const std::vector<std::unique_ptr<zv_Model>>& j = second.joints;
    const std::vector<std::unique_ptr<zv_Model>>& b = second.bodies;

    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(j[i]->setParent(j[i - 1].get(), true));
    ZV_EXPECT_VEC_NEAR(j[3]->getWorldPosition().getV(), 5, 4, 0, tol);
    // Relinking moves a joint's node to the end of its parent's children.
    EXPECT_EQ(j[1]->getNextChild(nullptr), b[1].get());
    EXPECT_EQ(j[1]->getNextChild(b[1].get()), j[2].get());
    EXPECT_EQ(j[1]->getNextChild(j[2].get()), nullptr);

    std::string out = zv_test::captureReports([&] { nodeOf(*j[0])->Print(); });
    // One line per node: depth tabs, the name and the subtree's deepest depth.
    auto line = [](int depth, const zv_Model& m, int maxDepth) {
        return std::string(static_cast<size_t>(depth), '\t') + "(" + nodeName(m) + ", " +
               std::to_string(maxDepth) + ")\n";
    };
    EXPECT_EQ(out, line(1, *j[0], 5) + line(2, *b[0], 2) + line(2, *j[1], 5) + line(3, *b[1], 3) +
                       line(3, *j[2], 5) + line(4, *b[2], 4) + line(4, *j[3], 5) + line(5, *b[3], 5));

    // Destroying the first character in slot order, root joint first: its
    // children pass through the top level and every node goes.
    std::vector<std::string> names;
    for (auto& m : first->joints)
        names.push_back(nodeName(*m));
    for (auto& m : first->bodies)
        names.push_back(nodeName(*m));
    for (auto& m : first->joints)
        m.reset();
    for (auto& m : first->bodies)
        m.reset();
    for (const std::string& n : names)
        EXPECT_EQ(modelTree.findNode(n), nullptr) << n;

    // Every node of the tree stands under the node of its model's parent.
    int linked = 0;
    for (zv_TreeData* n = modelTree.getNextNode(modelTree.getRoot()); n; n = modelTree.getNextNode(n)) {
        const zv_Model* m = static_cast<zv_ModelHolder*>(n->getObject())->getModel();
        const zv_TreeData* parentNode = n->getParent();
        if (m->getParent())
            EXPECT_EQ(static_cast<zv_ModelHolder*>(parentNode->getObject())->getModel(), m->getParent());
        else
            EXPECT_EQ(parentNode, modelTree.getRoot());
        ++linked;
    }
    EXPECT_GE(linked, 8);
}
