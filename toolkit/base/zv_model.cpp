/*
 * Implements zv_Model. A model holds a shape, draw settings, a material it owns and optional point
 * and line colours. It can be linked under a parent, and its world placement is the parent's world
 * placement composed with its own. Parent links are mirrored in the global modelTree, where each
 * node carries a zv_ModelHolder that points back to its model. A model joins the tree on its first
 * parent operation and leaves it when destroyed. World matrices are cached against the placement
 * count, and snapshots of pose feed both interpolated restores and moving bounding-sphere tests.
 */
#include "zv_model.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "zv_bounding.h"
#include "zv_object.h"
#include "zv_quaternion.h"

namespace {

// The process-wide model counter; IDs are never given twice.
unsigned int nextModelID = 1;

// The draw mode a shape of this object type is shown with at first.
int drawModeFor(int objectType)
{
    // Object types not listed here get 0, which draws nothing.
    switch (objectType) {
    case zv_OT_Polygon:
    case 10:
    case zv_OT_Sphere:
    case zv_OT_Block:
    case zv_OT_Prism:
    case zv_OT_Cone:
    case zv_OT_IndexFaceSet:
    case zv_OT_Solid:
        return zv_DrawFaces;
    case zv_OT_Line:
    case zv_OT_Polyline:
    case zv_OT_Closedline:
        return zv_DrawLines;
    case zv_OT_Point:
        return zv_DrawPoints;
    case zv_OT_RectTexture:
    case zv_OT_TriTexture:
    case zv_OT_MeshTexture:
    case zv_OT_IFSTexture:
        return zv_DrawTexture;
    default:
        return 0;
    }
}

// The colour is made on first use, so an unset colour stays null, and null is what the
// inherited-colour lookups stop on; alpha is always forced to 1.
void setColor(zv_Color*& color, float r, float g, float b)
{
    if (!color)
        color = new zv_Color();
    color->set(r, g, b, 1.0f);
}

} // namespace

// The ID is taken from the counter here, so the first model gets 1; setShape then picks the
// initial draw mode.
zv_Model::zv_Model(zv_Shape* s) : zv_MatrixAdmin(zv_OT_Model), material(new zv_Material()), id(nextModelID++)
{
    setShape(s);
}

// leaveTree detaches the children and the parent and removes this model's node before the material
// is freed, so no holder in the tree is left pointing at a destroyed model.
zv_Model::~zv_Model()
{
    delete pointColor;
    pointColor = nullptr;
    delete lineColor;
    lineColor = nullptr;
    leaveTree();
    delete material;
}

void zv_Model::setShape(zv_Shape* s)
{
    // The draw mode is reset only when there is no current shape or its type differs from the new
    // one. For example, swapping one sphere for another keeps a mode the user chose. A null shape
    // is still stored, but it keeps the mode.
    if (s && !(shape && shape->getObjectType() == s->getObjectType()))
        drawMode = drawModeFor(s->getObjectType());
    shape = s;
}

void zv_Model::setMaterial(const zv_Material& m)
{
    *material = m;
    materialSet = true;
}

zv_Material* zv_Model::getInheritedMaterial() const
{
    const zv_Model* m = this;
    // The walk stops at the first model that set its own material, or else at the topmost
    // ancestor. The root's material is returned even if it was never set, so the result is never
    // null.
    while (m->parent && !m->materialSet)
        m = m->parent;
    return m->material;
}

void zv_Model::setPointColor(float r, float g, float b)
{
    setColor(pointColor, r, g, b);
}

void zv_Model::setPointColor(const zv_Color* c)
{
    if (c)
        setColor(pointColor, c->getR(), c->getG(), c->getB());
}

void zv_Model::setLineColor(float r, float g, float b)
{
    setColor(lineColor, r, g, b);
}

void zv_Model::setLineColor(const zv_Color* c)
{
    if (c)
        setColor(lineColor, c->getR(), c->getG(), c->getB());
}

void zv_Model::clearPointColor()
{
    delete pointColor;
    pointColor = nullptr;
}

void zv_Model::clearLineColor()
{
    delete lineColor;
    lineColor = nullptr;
}

zv_Color* zv_Model::getInheritedPointColor() const
{
    const zv_Model* m = this;
    // Unlike the material, a root without this colour yields null.
    while (m->parent && !m->pointColor)
        m = m->parent;
    return m->pointColor;
}

zv_Color* zv_Model::getInheritedLineColor() const
{
    const zv_Model* m = this;
    while (m->parent && !m->lineColor)
        m = m->parent;
    return m->lineColor;
}

void zv_Model::setPointSize(double size)
{
    if (size > 1e-8 && std::isfinite(size))
        pointSize = size;
}

void zv_Model::setLineWidth(double width)
{
    if (width > 1e-8 && std::isfinite(width))
        lineWidth = width;
}

// --- the model tree ---

zv_Model* zv_Model::modelOf(const zv_TreeData* node)
{
    // addToTree gives every node a zv_ModelHolder as its object, which is what the static_cast
    // relies on; a null node or a node without an object gives null.
    if (!node || !node->getObject())
        return nullptr;
    return static_cast<zv_ModelHolder*>(node->getObject())->getModel();
}

void zv_Model::addToTree()
{
    if (inTree)
        return;
    inTree = true;
    // The header says the holder is owned by the node, so the tree frees it; if addNode gives no
    // node, the holder is freed here instead.
    zv_ModelHolder* holder = new zv_ModelHolder();
    holder->setModel(this);
    char name[16];
    snprintf(name, sizeof name, "m%u", id);
    treeNode = modelTree.addNode(modelTree.getRoot(), name);
    if (treeNode)
        treeNode->setObject(holder, true);
    else
        delete holder;
    // A fresh node sits directly under the root, so the parent link is reset to match the tree.
    parent = nullptr;
}

zv_TreeData* zv_Model::findTreeData() const
{
    // The node kept at entry, checked against the tree in case the tree was
    // cleared behind the model's back.
    if (!inTree || !modelTree.isNode(treeNode) || modelOf(treeNode) != this)
        return nullptr;
    return treeNode;
}

void zv_Model::leaveTree()
{
    if (!inTree)
        return;
    // Children and parent are unlinked first, without keeping world placement, so no other model's
    // node hangs below this one when it is deleted.
    removeChildren(false);
    removeParent(false);
    if (zv_TreeData* node = findTreeData())
        modelTree.deleteNode(node);
    treeNode = nullptr;
    inTree = false;
}

bool zv_Model::isSelfOrDescendant(const zv_Model* m) const
{
    if (m == this)
        return true;
    // Parent links follow the tree: a model outside it or without children there has no
    // descendants, and attaching a fresh joint under a deep chain stays a constant-time check.
    if (!inTree)
        return false;
    if (const zv_TreeData* node = findTreeData())
        if (node->getChildrenSize() == 0)
            return false;
    // Walks up from m, since this model is an ancestor exactly when it appears on m's parent
    // chain. For example, with A under B under C, C->isSelfOrDescendant(A) reaches C in two steps.
    for (; m; m = m->parent)
        if (m == this)
            return true;
    return false;
}

void zv_Model::placeBy(const zv_Matrix& m)
{
    // The origin takes w=1, so translation applies. The forward (-z) and up (+y) axes take w=0, so
    // only rotation and scale apply, giving the world pose that m describes.
    glMoveTo((m * zv_HVector(zv_Vector(0, 0, 0), 1)).getV());
    glVec((m * zv_HVector(zv_Vector(0, 0, -1), 0)).getV());
    glUpvec((m * zv_HVector(zv_Vector(0, 1, 0), 0)).getV());
}

void zv_Model::removeParent(bool keepGlobal)
{
    // Joining the tree first means even a model that was never linked gets a node under the root.
    addToTree();
    if (!parent)
        return;
    if (zv_TreeData* node = findTreeData())
        modelTree.moveNode(modelTree.getRoot(), node);
    // The world matrix is read while parent is still set, so the model keeps the world pose it had
    // under the parent before the link is cleared.
    if (keepGlobal)
        placeBy(getWorldMatrix());
    parent = nullptr;
    CountPlacementChange();
}

bool zv_Model::setParent(zv_Model* newParent, bool keepGlobal)
{
    // A link that would close a cycle is refused before anything changes.
    if (newParent && isSelfOrDescendant(newParent))
        return false;
    addToTree();
    if (!newParent) {
        removeParent(keepGlobal);
        return true;
    }
    // Detaching first makes the model top-level, so with keepGlobal its local matrix equals its
    // old world matrix. The later placeBy with the new parent's inverse world matrix turns that
    // into a local placement with the same world pose.
    if (parent)
        removeParent(keepGlobal);
    newParent->addToTree();
    zv_TreeData* node = findTreeData();
    zv_TreeData* parentNode = newParent->findTreeData();
    if (!node || !parentNode || !modelTree.moveNode(parentNode, node))
        return false;
    parent = newParent;
    CountPlacementChange();
    if (keepGlobal)
        placeBy(newParent->getWorldInvMatrix() * getMatrix());
    return true;
}

bool zv_Model::addChild(zv_Model* child, bool keepGlobal)
{
    if (!child)
        return true;
    return child->setParent(this, keepGlobal);
}

bool zv_Model::removeChild(zv_Model* child, bool keepGlobal)
{
    if (!child || child->parent != this)
        return false;
    child->removeParent(keepGlobal);
    return true;
}

void zv_Model::removeChildren(bool keepGlobal)
{
    // Children are collected first because removeParent moves each node out of this node's child
    // list, which would cut the sibling walk short.
    std::vector<zv_Model*> children;
    for (zv_Model* c = getNextChild(nullptr); c; c = getNextChild(c))
        children.push_back(c);
    for (zv_Model* c : children)
        c->removeParent(keepGlobal);
}

zv_Model* zv_Model::getNextChild(const zv_Model* prev) const
{
    if (!inTree)
        return nullptr;
    zv_TreeData* node = findTreeData();
    if (!node)
        return nullptr;
    if (!prev)
        return modelOf(node->getNextChild(nullptr));
    zv_TreeData* prevNode = prev->findTreeData();
    // prev must be a current child of this model; any other model ends the walk with null.
    if (!prevNode || prevNode->getParent() != node)
        return nullptr;
    return modelOf(prevNode->getNextBrother());
}

void zv_Model::PrintModelTree()
{
    modelTree.Print();
}

// --- world placement ---

zv_Matrix zv_Model::getWorldMatrix() const
{
    return composedWorldMatrix();
}

const zv_Matrix& zv_Model::composedWorldMatrix() const
{
    const unsigned long long now = getPlacementCount();
    if (worldCount != now) {
        // The recursion reuses each ancestor's cached product, so a chain of n models is composed
        // with n products in total. The parent's matrix goes on the left, so the model's own
        // placement applies to a vector first.
        worldMatrix = parent ? parent->composedWorldMatrix() * getMatrix() : getMatrix();
        worldCount = now;
    }
    return worldMatrix;
}

zv_Matrix zv_Model::getWorldInvMatrix() const
{
    // Not cached: the inverse is rebuilt by recursion on every call. The own inverse goes on the
    // left because it inverts parentWorld times local.
    if (!parent)
        return getInvMatrix();
    return getInvMatrix() * parent->getWorldInvMatrix();
}

zv_OrthoMatrix zv_Model::getWorldOrthoMatrix() const
{
    // Uses the same order as the world matrix but over baseMatrix only, and is recomposed on each
    // call.
    if (!parent)
        return baseMatrix;
    return parent->getWorldOrthoMatrix() * baseMatrix;
}

zv_OrthoMatrix zv_Model::getWorldInvOrthoMatrix() const
{
    if (!parent)
        return getInvBaseMatrix();
    return getInvBaseMatrix() * parent->getWorldInvOrthoMatrix();
}

zv_HVector zv_Model::getWorldPosition() const
{
    if (!parent)
        return position;
    // The own position is local to the parent, so the parent's world matrix carries it with w=1;
    // vec and upvec below use w=0, so translation is ignored.
    return parent->composedWorldMatrix() * zv_HVector(position.getV(), 1);
}

zv_HVector zv_Model::getWorldVec() const
{
    if (!parent)
        return vec;
    return parent->composedWorldMatrix() * zv_HVector(vec.getV(), 0);
}

zv_HVector zv_Model::getWorldUpvec() const
{
    if (!parent)
        return upvec;
    return parent->composedWorldMatrix() * zv_HVector(upvec.getV(), 0);
}

zv_Angle zv_Model::getWorldAngle() const
{
    zv_Angle a = angle;
    // A top-level model's own angle is its world angle; otherwise head, pitch and bank are read
    // back from the world direction and up vectors.
    if (parent)
        VectorToAngle(a, getWorldVec().getV(), getWorldUpvec().getV());
    return a;
}

// --- snapshots ---

void zv_Model::takeSnapshot()
{
    snapPosition = position;
    // The world position is stored too because the sweep tests start from it, not from the local
    // position.
    snapWorldPosition = getWorldPosition();
    snapAngle = angle;
    hasSnapshot = true;
}

bool zv_Model::restoreSnapshot()
{
    if (!hasSnapshot)
        return false;
    angle = snapAngle;
    // w is forced to 1. Angle and position are set before AdjustVecToAngle and UpdateMatrix, so
    // those calls see the restored values.
    position.set(snapPosition.getV(), 1);
    AdjustVecToAngle();
    UpdateMatrix(false);
    return true;
}

bool zv_Model::restoreSnapshot(double t)
{
    // Written so that a NaN t fails too.
    if (!hasSnapshot || !(t >= 1e-8 && t <= 1.00000001))
        return false;
    zv_Quaternion from, to;
    from.setAngle(snapAngle);
    to.setAngle(angle);
    angle = zv_SlerpQuaternion(from, to, t).getAngle();
    // Each call blends from the snapshot toward the present pose and then replaces it. For
    // example, snapshot x=0 and now x=2 with t=0.5 gives x=1, and a second call with 0.5 gives
    // x=0.5.
    position.set((1 - t) * snapPosition.getV() + t * position.getV(), 1);
    AdjustVecToAngle();
    UpdateMatrix(false);
    return true;
}

// --- bounding spheres ---

void zv_Model::setBoundRadius(double r)
{
    if (r > 0 && std::isfinite(r))
        boundRadius = r;
}

namespace {

zv_BoundingVolume sphereOf(double radius, const zv_Vector& start, const zv_Vector& end)
{
    zv_BoundingVolume v;
    v.setRadius(radius);
    v.setStartPos(start);
    v.setEndPos(end);
    return v;
}

} // namespace

zv_BoundingVolume zv_Model::movingSphere() const
{
    // The sphere sweeps from the snapshot's world position to the present one; the callers check
    // hasSnapshot before building it.
    return sphereOf(boundRadius, snapWorldPosition.getV(), getWorldPosition().getV());
}

bool zv_Model::isInter(const zv_Model* other) const
{
    if (!other)
        return false;
    zv_Vector here = getWorldPosition().getV(), there = other->getWorldPosition().getV();
    // Both spheres are static here, because start and end are the same point.
    return sphereOf(boundRadius, here, here).isInterSphere(sphereOf(other->boundRadius, there, there));
}

bool zv_Model::isInterMove(const zv_Model* other) const
{
    if (!other || !hasSnapshot || !other->hasSnapshot)
        return false;
    return movingSphere().isInterMove(other->movingSphere());
}

double zv_Model::getInterTime(const zv_Model* other) const
{
    if (!other || !hasSnapshot || !other->hasSnapshot)
        return 0;
    return movingSphere().getInterTime(other->movingSphere());
}
