/*
 * Exercises a tree of zv_TreeData nodes through the zv_Tree calls that add, copy, move, reorder,
 * delete and clear nodes. Each test checks the parent and sibling links, depths, maximum depths
 * and creation order that a call leaves behind. The helpers allNodes, childNames and subtreeOf
 * read a tree back only through getNextNode, getNextChild and getParent, so every check rests on
 * those walks. Ownership tests count destructions of Counted objects to show which node frees a
 * stored object and when. A derived tree shows that makeNewNode decides the class of nodes made
 * after construction, and a seeded random run compares the tree with a shadow list after every
 * edit.
 */
#include "zv_tree.h"

#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// All nodes of a tree in creation order.
std::vector<zv_TreeData*> allNodes(const zv_Tree& tree)
{
    // Starting from nullptr yields the root first, and each later call gives the next node in
    // creation order until nullptr ends the walk; tests compare this list with expected vectors of
    // pointers.
    std::vector<zv_TreeData*> out;
    for (zv_TreeData* n = tree.getNextNode(nullptr); n; n = tree.getNextNode(n))
        out.push_back(n);
    return out;
}

// Names of a node's children in their order.
std::vector<std::string> childNames(const zv_TreeData* node)
{
    // Walks only direct children, front to back, by passing the previous child back in, so
    // grandchildren never appear.
    std::vector<std::string> out;
    for (zv_TreeData* c = node->getNextChild(nullptr); c; c = node->getNextChild(c))
        out.push_back(c->getName());
    return out;
}

typedef std::vector<std::string> Names;

// Counts destructions; holds heap storage so that freeing it as raw memory
// would show up as a leak under AddressSanitizer.
struct Counted
{
    // The counter must outlive every Counted made with it, because the destructor writes through
    // the pointer.
    explicit Counted(int* counter) : deaths(counter), payload(64, 'x') {}
    ~Counted() { ++*deaths; }
    int* deaths;
    std::string payload;
};

} // namespace

// A fresh tree holds one node: the root, named after the tree, at depth 0 with no parent, no
// object and order 0.
TEST(Tree, NewTreeHasOnlyItsRoot)
{
    zv_Tree tree("modelTree");
    zv_TreeData* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "modelTree");
    EXPECT_EQ(root->getDepth(), 0);
    EXPECT_EQ(root->getMaxDepth(), 0);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(root->getOrder(), 0);
    EXPECT_EQ(root->getObject(), nullptr);
    EXPECT_EQ(tree.getNextNode(nullptr), root);
    EXPECT_EQ(tree.getNextNode(root), nullptr);
    EXPECT_TRUE(tree.isNode(root));
    EXPECT_FALSE(tree.isNode(nullptr));

    // clear drops every node and renames the root, leaving a one-node tree again.
    tree.clear("other");
    EXPECT_EQ(allNodes(tree).size(), 1u);
    EXPECT_EQ(tree.getRoot()->getName(), "other");
}

// Depth counts edges from the root, and maxDepth is the deepest depth anywhere in a node's
// subtree, so root, a and b all report 2 once b sits two levels down.
TEST(Tree, DepthsFollowAddsAndDeletes)
{
    zv_Tree tree("r");
    zv_TreeData* root = tree.getRoot();
    zv_TreeData* a = tree.addNode(root, "a");
    zv_TreeData* b = tree.addNode(a, "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getDepth(), 1);
    EXPECT_EQ(b->getDepth(), 2);
    EXPECT_EQ(root->getMaxDepth(), 2);
    EXPECT_EQ(a->getMaxDepth(), 2);
    EXPECT_EQ(b->getMaxDepth(), 2);

    // A shallower branch beside the deep one does not lower the maximum.
    zv_TreeData* c = tree.addNode(root, "c");
    EXPECT_EQ(c->getMaxDepth(), 1);
    EXPECT_EQ(root->getMaxDepth(), 2);

    // Deleting b recomputes the maxima upward: a and root fall from 2 to 1, since c at depth 1 is
    // now the deepest node left.
    EXPECT_TRUE(tree.deleteNode(b));
    EXPECT_EQ(root->getMaxDepth(), 1);
    EXPECT_EQ(a->getMaxDepth(), 1);
    // The creation order simply loses the deleted node; the survivors keep their relative order.
    EXPECT_EQ(allNodes(tree), (std::vector<zv_TreeData*>{root, a, c}));
}

// Every call below names a node of another tree, a null, or the root in a role it cannot take;
// each must fail and leave both trees as they were.
TEST(Tree, RefusesForeignNodesAndTheRoot)
{
    zv_Tree tree("r");
    zv_Tree other("o");
    zv_TreeData* foreign = other.addNode(other.getRoot(), "f");
    zv_TreeData* a = tree.addNode(tree.getRoot(), "a");

    EXPECT_FALSE(tree.isNode(foreign));
    EXPECT_EQ(tree.addNode(foreign, "x"), nullptr);
    EXPECT_EQ(tree.addNode(nullptr, "x"), nullptr);
    EXPECT_EQ(tree.copyNode(foreign, a), nullptr);
    EXPECT_EQ(tree.copyNode(a, nullptr), nullptr);
    EXPECT_EQ(tree.copyTree(foreign, a), nullptr);
    EXPECT_FALSE(tree.deleteNode(foreign));
    // The root cannot be deleted, and moveNode(a, root), which would put the root under a, is
    // refused.
    EXPECT_FALSE(tree.deleteNode(tree.getRoot()));
    EXPECT_FALSE(tree.clearChildren(foreign));
    EXPECT_FALSE(tree.moveNode(foreign, a));
    EXPECT_FALSE(tree.moveNode(a, foreign));
    EXPECT_FALSE(tree.moveNode(a, tree.getRoot()));

    // Two nodes in each tree: the refused calls added nothing, and other still holds f.
    EXPECT_EQ(allNodes(tree).size(), 2u);
    EXPECT_EQ(allNodes(other).size(), 2u);
    EXPECT_EQ(childNames(other.getRoot()), Names{"f"});
}

// Builds p and keep under the root, three children under p and a grandchild g under c2: 7 nodes
// with maxDepth 3 before p goes.
TEST(Tree, DeleteAndClearChildrenRemoveWholeSubtrees)
{
    zv_Tree tree("r");
    zv_TreeData* root = tree.getRoot();
    zv_TreeData* p = tree.addNode(root, "p");
    zv_TreeData* keep = tree.addNode(root, "keep");
    for (const char* n : {"c1", "c2", "c3"})
        tree.addNode(p, n);
    tree.addNode(tree.findNode("c2"), "g");
    EXPECT_EQ(allNodes(tree).size(), 7u);
    EXPECT_EQ(root->getMaxDepth(), 3);

    // Deleting p removes p, c1, c2, c3 and g together, so 5 of the 7 nodes leave the creation
    // order.
    EXPECT_TRUE(tree.deleteNode(p));
    EXPECT_EQ(allNodes(tree), (std::vector<zv_TreeData*>{root, keep}));
    EXPECT_EQ(childNames(root), Names{"keep"});
    EXPECT_EQ(root->getMaxDepth(), 1);
    EXPECT_EQ(tree.findNode("g"), nullptr);

    tree.addNode(tree.addNode(keep, "k1"), "k2");
    // clearChildren keeps the node itself and removes everything below it, here k1 and k2; keep
    // still sits at depth 1, so root's maxDepth stays 1.
    EXPECT_TRUE(tree.clearChildren(keep));
    EXPECT_EQ(keep->getChildrenSize(), 0);
    EXPECT_EQ(root->getMaxDepth(), 1);
    EXPECT_EQ(allNodes(tree), (std::vector<zv_TreeData*>{root, keep}));
    // On the root it cuts the tree down to the root alone, and maxDepth falls to 0.
    EXPECT_TRUE(tree.clearChildren(root));
    EXPECT_EQ(allNodes(tree), (std::vector<zv_TreeData*>{root}));
    EXPECT_EQ(root->getMaxDepth(), 0);
}

TEST(Tree, MoveNodeKeepsDepthsAndRefusesCycles)
{
    // r - a - b - c - d, and r - e.
    zv_Tree tree("r");
    zv_TreeData* root = tree.getRoot();
    zv_TreeData* a = tree.addNode(root, "a");
    zv_TreeData* b = tree.addNode(a, "b");
    zv_TreeData* c = tree.addNode(b, "c");
    zv_TreeData* d = tree.addNode(c, "d");
    zv_TreeData* e = tree.addNode(root, "e");

    // Under its own descendant or itself: refused, nothing changes.
    EXPECT_FALSE(tree.moveNode(d, b));
    EXPECT_FALSE(tree.moveNode(b, b));
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(c->getParent(), b);
    // maxDepth 4 shows the chain is intact after both refusals.
    EXPECT_EQ(root->getMaxDepth(), 4);

    // c with its child two levels up, under the root.
    EXPECT_TRUE(tree.moveNode(root, c));
    EXPECT_EQ(c->getParent(), root);
    EXPECT_EQ(c->getDepth(), 1);
    EXPECT_EQ(d->getDepth(), 2);
    EXPECT_EQ(c->getMaxDepth(), 2);
    // a and b lose their deepest descendants; b, now a leaf at depth 2, sets the maximum for both.
    EXPECT_EQ(a->getMaxDepth(), 2);
    EXPECT_EQ(b->getMaxDepth(), 2);
    EXPECT_EQ(b->getChildrenSize(), 0);
    EXPECT_EQ(root->getMaxDepth(), 2);
    // A moved node is appended after the new parent's existing children.
    EXPECT_EQ(childNames(root), (Names{"a", "e", "c"}));

    // Down again under e, and under the same parent: it becomes the last child.
    EXPECT_TRUE(tree.moveNode(e, c));
    // Under e at depth 1, c sits at depth 2 and d at 3, raising maxDepth of e and root to 3.
    EXPECT_EQ(d->getDepth(), 3);
    EXPECT_EQ(root->getMaxDepth(), 3);
    EXPECT_EQ(e->getMaxDepth(), 3);
    // Moving a under the parent it already has still succeeds and sends it to the end, so its
    // order becomes 1.
    EXPECT_TRUE(tree.moveNode(root, a));
    EXPECT_EQ(childNames(root), (Names{"e", "a"}));
    EXPECT_EQ(a->getOrder(), 1);
    // Creation order is not touched by moves.
    EXPECT_EQ(allNodes(tree), (std::vector<zv_TreeData*>{root, a, b, c, d, e}));
}

// Each case starts from children a, b, c, d of a fresh root and shifts one node; moveForward moves
// toward the front and moveBackward toward the back.
TEST(Tree, MovesAmongSiblings)
{
    struct Case
    {
        bool forward;
        int count;
        const char* node;
        Names expected;
    };
    // Counts past the end are clamped: forward 2 or 3 from index 2 both reach the front, backward
    // 5 reaches the back. A negative count goes all the way in its direction. A count of 0, or a
    // node already at the end it moves toward, changes nothing.
    const Case cases[] = {
        {true, 1, "c", {"a", "c", "b", "d"}},  {true, -1, "c", {"c", "a", "b", "d"}},
        {true, 2, "c", {"c", "a", "b", "d"}},  {true, 3, "c", {"c", "a", "b", "d"}},
        {true, 0, "c", {"a", "b", "c", "d"}},  {true, 1, "a", {"a", "b", "c", "d"}},
        {false, 1, "c", {"a", "b", "d", "c"}}, {false, 5, "c", {"a", "b", "d", "c"}},
        {false, 0, "c", {"a", "b", "c", "d"}}, {false, -1, "a", {"b", "c", "d", "a"}},
        {false, 2, "a", {"b", "c", "a", "d"}}, {false, 1, "d", {"a", "b", "c", "d"}},
    };
    for (const Case& t : cases) {
        zv_Tree tree("r");
        for (const char* n : {"a", "b", "c", "d"})
            tree.addNode(tree.getRoot(), n);
        zv_TreeData* node = tree.findNode(t.node);
        if (t.forward)
            tree.moveForward(t.count, node);
        else
            tree.moveBackward(t.count, node);
        EXPECT_EQ(childNames(tree.getRoot()), t.expected)
            << (t.forward ? "forward " : "backward ") << t.count << " on " << t.node;
    }

    // The root and foreign nodes do not move.
    zv_Tree tree("r");
    zv_Tree other("o");
    zv_TreeData* a = tree.addNode(tree.getRoot(), "a");
    tree.addNode(tree.getRoot(), "b");
    zv_TreeData* f = other.addNode(other.getRoot(), "f");
    other.addNode(other.getRoot(), "g");
    // None of these calls may change either tree: the root has no siblings, f belongs to other,
    // and null is not a node.
    tree.moveForward(1, tree.getRoot());
    tree.moveBackward(1, f);
    tree.moveBackward(1, nullptr);
    EXPECT_EQ(childNames(other.getRoot()), (Names{"f", "g"}));
    // a is still first among the root's children.
    EXPECT_EQ(a->getOrder(), 0);
}

// getNextChild(x) returns the child after x only when x is a child of this node, so the grandchild
// a1 yields nullptr; brother steps run across one parent's children, and the root has none.
TEST(Tree, ChildAndSiblingWalks)
{
    zv_Tree tree("r");
    zv_TreeData* root = tree.getRoot();
    zv_TreeData* a = tree.addNode(root, "a");
    zv_TreeData* b = tree.addNode(root, "b");
    zv_TreeData* c = tree.addNode(root, "c");
    zv_TreeData* a1 = tree.addNode(a, "a1");

    EXPECT_EQ(root->getChildrenSize(), 3);
    EXPECT_EQ(root->getNextChild(nullptr), a);
    EXPECT_EQ(root->getNextChild(b), c);
    EXPECT_EQ(root->getNextChild(c), nullptr);
    EXPECT_EQ(root->getNextChild(a1), nullptr);
    EXPECT_EQ(b->getNextChild(nullptr), nullptr);
    EXPECT_EQ(a->getNextBrother(), b);
    EXPECT_EQ(c->getNextBrother(), nullptr);
    EXPECT_EQ(b->getPrevBrother(), a);
    EXPECT_EQ(a->getPrevBrother(), nullptr);
    EXPECT_EQ(root->getNextBrother(), nullptr);
    EXPECT_EQ(root->getPrevBrother(), nullptr);
    EXPECT_EQ(a1->getNextBrother(), nullptr);
    // getOrder is the index among siblings, counted per parent: c is third under the root, a1
    // first under a.
    EXPECT_EQ(c->getOrder(), 2);
    EXPECT_EQ(a1->getOrder(), 0);
}

// findNode matches whole names case-sensitively and returns the first match in creation order, not
// in depth-first order.
TEST(Tree, FindNodeTakesTheEarliestOfEqualNames)
{
    zv_Tree tree("r");
    zv_TreeData* x1 = tree.addNode(tree.getRoot(), "x");
    zv_TreeData* y = tree.addNode(tree.getRoot(), "y");
    tree.addNode(y, "x");
    tree.addNode(tree.getRoot(), "x");
    // x1 was the first of the three nodes named x to be created.
    EXPECT_EQ(tree.findNode("x"), x1);
    EXPECT_EQ(tree.findNode("r"), tree.getRoot());
    EXPECT_EQ(tree.findNode("X"), nullptr);
    EXPECT_EQ(tree.findNode("x "), nullptr);
    // With x1 gone, the next x in creation order is the one under y, made before the root's second
    // x.
    tree.deleteNode(x1);
    EXPECT_EQ(tree.findNode("x")->getParent(), y);
}

// copyNode copies one node with its name and object pointer but no children; copyTree copies the
// node with its whole subtree. Both put the copy last under the given parent, at depths measured
// in the destination tree.
TEST(Tree, CopiesShareObjectsWithoutOwningThem)
{
    int deaths = 0;
    zv_Tree src("s");
    zv_TreeData* a = src.addNode(src.getRoot(), "a");
    zv_TreeData* b = src.addNode(a, "b");
    src.addNode(a, "c");
    // a owns its Counted; b only points at a local int.
    a->setObject(new Counted(&deaths), true);
    int plain = 5;
    b->setObject(&plain, false);

    zv_Tree dst("d");
    zv_TreeData* host = dst.addNode(dst.getRoot(), "host");
    zv_TreeData* one = dst.copyNode(host, a);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getName(), "a");
    EXPECT_EQ(one->getObject(), a->getObject());
    EXPECT_EQ(one->getChildrenSize(), 0);
    // host is at depth 1, so the single copy sits at depth 2.
    EXPECT_EQ(one->getDepth(), 2);

    zv_TreeData* copy = dst.copyTree(host, a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), host);
    EXPECT_EQ(childNames(copy), (Names{"b", "c"}));
    EXPECT_EQ(copy->getObject(), a->getObject());
    EXPECT_EQ(copy->getNextChild(nullptr)->getObject(), &plain);
    // Copied b sits under copied a at depth 3, raising dst's maxDepth to 3.
    EXPECT_EQ(copy->getNextChild(nullptr)->getDepth(), 3);
    EXPECT_EQ(dst.getRoot()->getMaxDepth(), 3);
    std::vector<std::string> order;
    for (zv_TreeData* n : allNodes(dst))
        order.push_back(n->getName());
    // Creation order lists the copyNode result first, then the copyTree nodes in pre-order: a, b,
    // c.
    EXPECT_EQ(order, (Names{"d", "host", "a", "a", "b", "c"}));
    for (zv_TreeData* n : allNodes(dst))
        EXPECT_TRUE(dst.isNode(n));

    // Freeing the copies leaves the object to its owning node.
    dst.clear("d");
    // No copy owns the Counted, so clearing dst frees nothing; only deleting a in src destroys it,
    // once.
    EXPECT_EQ(deaths, 0);
    src.deleteNode(a);
    EXPECT_EQ(deaths, 1);
}

// copyTree(c, a) copies a subtree that contains c itself. Only the three nodes present when the
// call began are copied, giving 7 nodes: copy a at depth 4, b at 5 and c at 6, so maxDepth is 6.
TEST(Tree, CopyUnderOwnDescendantEnds)
{
    zv_Tree tree("r");
    zv_TreeData* a = tree.addNode(tree.getRoot(), "a");
    zv_TreeData* b = tree.addNode(a, "b");
    zv_TreeData* c = tree.addNode(b, "c");
    zv_TreeData* copy = tree.copyTree(c, a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), c);
    EXPECT_EQ(copy->getDepth(), 4);
    EXPECT_EQ(allNodes(tree).size(), 7u);
    EXPECT_EQ(tree.getRoot()->getMaxDepth(), 6);
    EXPECT_EQ(childNames(c), Names{"a"});
}

// deaths counts every owned Counted destroyed; each step adds exactly the objects owned by the
// nodes that step removes, and the root's own object goes with clear.
TEST(Tree, OwnedObjectsAreDeletedAsTheirOwnType)
{
    int deaths = 0;
    int plainValue = 1;
    {
        zv_Tree tree("r");
        zv_TreeData* root = tree.getRoot();
        zv_TreeData* a = tree.addNode(root, "a");
        zv_TreeData* b = tree.addNode(a, "b");
        zv_TreeData* c = tree.addNode(root, "c");
        zv_TreeData* d = tree.addNode(root, "d");
        zv_TreeData* e = tree.addNode(root, "e");
        a->setObject(new Counted(&deaths), true);
        b->setObject(new Counted(&deaths), true);
        c->setObject(new Counted(&deaths), true);
        d->setObject(new Counted(&deaths), true);
        e->setObject(&plainValue, false);
        root->setObject(new Counted(&deaths), true);

        EXPECT_TRUE(tree.deleteNode(a)); // a and its child b
        EXPECT_EQ(deaths, 2);
        EXPECT_TRUE(tree.clearChildren(root)); // c, d, and e (not owned)
        EXPECT_EQ(deaths, 4);

        zv_TreeData* f = tree.addNode(root, "f");
        f->setObject(new Counted(&deaths), true);
        tree.clear("r2"); // f and the old root
        EXPECT_EQ(deaths, 6);

        // Storing another object, or null, only hands the previous one back:
        // the caller may still hold it, so the node must not delete it.
        struct HandBack
        {
            const char* how;
            bool second; // store a second owned object instead of null
        };
        const HandBack handBacks[] = {{"null", false}, {"another object", true}};
        // For each case g owns a first object, then stores something else; first must survive the
        // swap, and deleteNode(g) frees only what g owns at that moment.
        for (const HandBack& t : handBacks) {
            deaths = 0;
            zv_TreeData* g = tree.addNode(tree.getRoot(), "g");
            Counted* first = new Counted(&deaths);
            g->setObject(first, true);
            if (t.second)
                g->setObject(new Counted(&deaths), true);
            else
                g->setObject(nullptr);
            EXPECT_EQ(deaths, 0) << t.how;
            // Reading payload after the swap checks that first is still live memory.
            EXPECT_EQ(first->payload, std::string(64, 'x')) << t.how;
            EXPECT_EQ(g->getObject() != nullptr, t.second) << t.how;
            EXPECT_TRUE(tree.deleteNode(g));
            EXPECT_EQ(deaths, t.second ? 1 : 0) << t.how; // only the object it still owns
            // The caller frees first itself, so deaths counts it exactly once in both cases.
            delete first;
            EXPECT_EQ(deaths, t.second ? 2 : 1) << t.how;
        }

        // The same object stored again without ownership stays the caller's.
        deaths = 0;
        zv_TreeData* h = tree.addNode(tree.getRoot(), "h");
        Counted* kept = new Counted(&deaths);
        h->setObject(kept, true);
        // Storing the same pointer with ownership false drops ownership, so deleting h frees
        // nothing and the caller must delete kept.
        h->setObject(kept, false);
        EXPECT_EQ(h->getObject(), kept);
        EXPECT_TRUE(tree.deleteNode(h));
        EXPECT_EQ(deaths, 0);
        delete kept;
        EXPECT_EQ(deaths, 1);

        // Left owned at the end of the scope, so the tree's destructor has to free it.
        tree.addNode(tree.getRoot(), "i")->setObject(new Counted(&deaths), true);
    } // the destructor frees i's object
    // Two deaths: kept, deleted by hand, and i's object, freed by the destructor.
    EXPECT_EQ(deaths, 2);
    // The non-owned int was neither freed nor written.
    EXPECT_EQ(plainValue, 1);
}

namespace {

// A tree that makes nodes of its own class, which frees more than the base.
int labelledDeaths = 0;

// Its destructor overrides the base one, so deleting it through a zv_TreeData pointer runs it and
// bumps labelledDeaths.
struct LabelledNode : zv_TreeData
{
    LabelledNode(zv_Tree* t, const std::string& n, zv_TreeData* p)
        : zv_TreeData(t, n, p), label("label of " + n + std::string(40, '.'))
    {
    }
    ~LabelledNode() override { ++labelledDeaths; }
    std::string label;
};

struct LabelledTree : zv_Tree
{
    explicit LabelledTree(const std::string& n) : zv_Tree(n) {}
    // zv_Tree calls this for the nodes it makes, so addNode, copyTree and clear produce
    // LabelledNode objects.
    zv_TreeData* makeNewNode(zv_Tree* t, const std::string& n, zv_TreeData* p) override
    {
        return new LabelledNode(t, n, p);
    }
};

} // namespace

TEST(Tree, DerivedNodesAreMadeAndFreedAsTheirClass)
{
    labelledDeaths = 0;
    {
        LabelledTree tree("base");
        // The constructor runs before the override exists: a plain root.
        EXPECT_EQ(dynamic_cast<LabelledNode*>(tree.getRoot()), nullptr);
        // clear makes the new root through the override, so this root is counted when freed; the
        // plain root it replaces is not.
        tree.clear("_root");
        zv_TreeData* a = tree.addNode(tree.getRoot(), "a");
        auto* la = dynamic_cast<LabelledNode*>(a);
        ASSERT_NE(la, nullptr);
        EXPECT_EQ(la->label.substr(0, 10), "label of a");
        zv_TreeData* b = tree.addNode(a, "b");
        // Copies a and b under the root as LabelledNode objects; findNode still returns the
        // original b, made first.
        tree.copyTree(tree.getRoot(), a);
        EXPECT_NE(dynamic_cast<LabelledNode*>(tree.findNode("b")), nullptr);
        tree.deleteNode(b);
        // Only b has died so far; a and both copies remain.
        EXPECT_EQ(labelledDeaths, 1);
    }
    // Root, a, and the copies of a and b.
    EXPECT_EQ(labelledDeaths, 5);
}

// Print writes each node as (name, maxDepth) in pre-order, indented by one tab per depth level.
TEST(Tree, PrintWritesOneLinePerNode)
{
    zv_Tree tree("r");
    std::string out = zv_test::captureReports([&] {
        tree.addNode(tree.getRoot(), "a");
        tree.Print();
    });
    // Root and a both report maxDepth 1.
    EXPECT_EQ(out, "(r, 1)\n\t(a, 1)\n");

    zv_TreeData* b = tree.addNode(tree.getRoot(), "b");
    tree.addNode(tree.addNode(b, "b1"), "b11");
    tree.addNode(tree.findNode("a"), "a1");
    out = zv_test::captureReports([&] { tree.Print(); });
    EXPECT_EQ(out, "(r, 3)\n"
                   "\t(a, 2)\n"
                   "\t\t(a1, 2)\n"
                   "\t(b, 3)\n"
                   "\t\t(b1, 3)\n"
                   "\t\t\t(b11, 3)\n");
    // Printing from b covers only its subtree and starts at b's own depth, so its line keeps one
    // tab.
    out = zv_test::captureReports([&] { b->Print(); });
    EXPECT_EQ(out, "\t(b, 3)\n\t\t(b1, 3)\n\t\t\t(b11, 3)\n");
}

namespace {

// The node and its whole subtree, in pre-order.
std::vector<zv_TreeData*> subtreeOf(zv_TreeData* node)
{
    // Recursive, so each level of the subtree adds a stack frame; the node comes first, then each
    // child's subtree in child order.
    std::vector<zv_TreeData*> out{node};
    for (zv_TreeData* c = node->getNextChild(nullptr); c; c = node->getNextChild(c)) {
        std::vector<zv_TreeData*> sub = subtreeOf(c);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// Checks every node against a shadow of the creation order and against
// depths and maxDepths worked out here from the parent links alone.
void expectConsistent(const zv_Tree& tree, const std::vector<zv_TreeData*>& created)
{
    // The tree's creation-order walk must match the shadow list exactly, including where additions
    // and copies were appended.
    ASSERT_EQ(allNodes(tree), created);
    for (zv_TreeData* n : created) {
        ASSERT_TRUE(tree.isNode(n));
        int depth = 0;
        // Depth is recomputed by counting parent links up to the root.
        for (zv_TreeData* p = n->getParent(); p; p = p->getParent())
            ++depth;
        EXPECT_EQ(n->getDepth(), depth) << n->getName();

        std::vector<zv_TreeData*> kids;
        for (zv_TreeData* c = n->getNextChild(nullptr); c; c = n->getNextChild(c))
            kids.push_back(c);
        // getChildrenSize must agree with the child walk, and each child's parent, order and
        // brother links must match its position i in that walk.
        ASSERT_EQ(static_cast<int>(kids.size()), n->getChildrenSize()) << n->getName();
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_EQ(kids[i]->getParent(), n);
            EXPECT_EQ(kids[i]->getOrder(), static_cast<int>(i));
            EXPECT_EQ(kids[i]->getPrevBrother(), i ? kids[i - 1] : nullptr);
            EXPECT_EQ(kids[i]->getNextBrother(), i + 1 < kids.size() ? kids[i + 1] : nullptr);
        }
    }
    // maxDepth: the deepest depth found in each subtree.
    for (zv_TreeData* n : created) {
        // deepest starts at 0 and each subtree includes its own node, so a leaf's expected
        // maxDepth is its own depth.
        int deepest = 0;
        for (zv_TreeData* s : subtreeOf(n))
            deepest = std::max(deepest, s->getDepth());
        EXPECT_EQ(n->getMaxDepth(), deepest) << n->getName();
    }
}

} // namespace

TEST(Tree, RandomEditsKeepOrderLinksAndDepths)
{
    // A fixed seed replays the same 600 edits on every run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(11);
    zv_Tree tree("r");
    std::vector<zv_TreeData*> created{tree.getRoot()};
    // pick(false) skips the root at index 0; the add branch runs while fewer than 3 nodes exist,
    // which keeps the range 1 to size-1 non-empty.
    auto pick = [&](bool rootToo) {
        std::uniform_int_distribution<size_t> d(rootToo ? 0 : 1, created.size() - 1);
        return created[d(rng)];
    };
    // Drops freed nodes from the shadow list; they must be gathered before the call that frees
    // them.
    auto forget = [&](const std::vector<zv_TreeData*>& gone) {
        for (zv_TreeData* g : gone)
            created.erase(std::find(created.begin(), created.end(), g));
    };
    int named = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        // Of the ten outcomes, 0 to 3 add a node, 4 deletes, 5 clears children, 6 and 7 move, 8
        // shifts among siblings and 9 copies.
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op < 4 || created.size() < 3) {
            created.push_back(tree.addNode(pick(true), "n" + std::to_string(++named)));
        } else if (op == 4) {
            zv_TreeData* n = pick(false);
            std::vector<zv_TreeData*> gone = subtreeOf(n);
            ASSERT_TRUE(tree.deleteNode(n));
            forget(gone);
        } else if (op == 5) {
            zv_TreeData* n = pick(true);
            std::vector<zv_TreeData*> gone = subtreeOf(n);
            // clearChildren keeps n itself, so only its descendants leave the shadow list.
            gone.erase(gone.begin());
            ASSERT_TRUE(tree.clearChildren(n));
            forget(gone);
        } else if (op == 6 || op == 7) {
            zv_TreeData* n = pick(false);
            zv_TreeData* to = pick(true);
            // The move must fail exactly when the target is n or lies below n.
            bool cycle = false;
            for (zv_TreeData* p = to; p; p = p->getParent())
                cycle = cycle || p == n;
            EXPECT_EQ(tree.moveNode(to, n), !cycle);
            EXPECT_EQ(n->getParent() == to, !cycle);
        } else if (op == 8) {
            // Counts from -2 to 4 cover negative, zero and clamped shifts; sibling shifts leave
            // the creation order alone, so the shadow list is not touched.
            const int count = std::uniform_int_distribution<int>(-2, 4)(rng);
            if (step % 2)
                tree.moveForward(count, pick(false));
            else
                tree.moveBackward(count, pick(false));
        } else if (created.size() < 60) {
            // Copies stop once the shadow holds 60 nodes, keeping growth bounded; each copy's
            // nodes join the shadow in pre-order, the order the check expects them created.
            zv_TreeData* copy = tree.copyTree(pick(true), pick(true));
            ASSERT_NE(copy, nullptr);
            for (zv_TreeData* c : subtreeOf(copy))
                created.push_back(c);
        }
        expectConsistent(tree, created);
        // Stops at the first failing step so later steps don't repeat its errors.
        if (HasFailure())
            return;
    }
}

// Membership, the creation-order walk, sibling steps and removals cost the
// same however many nodes the tree holds: a walk over tens of thousands of
// nodes is one pass, not one pass per node.
TEST(Tree, WideTreesWalkInOnePass)
{
    // Odd i hangs a leaf under the node made just before, even i adds a root child: 25000
    // top-level nodes with one leaf each, so maxDepth is 2.
    const int count = 50000;
    zv_Tree tree("r");
    zv_TreeData* root = tree.getRoot();
    std::vector<zv_TreeData*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(tree.addNode(i % 2 ? made.back() : root, "n"));
    EXPECT_EQ(root->getMaxDepth(), 2);

    int seen = 0;
    for (zv_TreeData* n = tree.getNextNode(nullptr); n; n = tree.getNextNode(n))
        ++seen;
    // The root plus the 50000 made nodes.
    EXPECT_EQ(seen, count + 1);
    int top = 0;
    for (zv_TreeData* c = root->getNextChild(nullptr); c; c = root->getNextChild(c))
        ++top;
    EXPECT_EQ(top, count / 2);

    // Every leaf goes, from the front: each removal is local.
    for (int i = 1; i < count; i += 2)
        ASSERT_TRUE(tree.deleteNode(made[i]));
    // With every leaf gone, each remaining node is a root child at depth 1.
    EXPECT_EQ(root->getMaxDepth(), 1);
    // made[49998] is the last top-level node: last in creation order and at order 24999 among the
    // root's children.
    EXPECT_TRUE(tree.isNode(made[count - 2]));
    EXPECT_EQ(tree.getNextNode(made[count - 2]), nullptr);
    EXPECT_EQ(made[count - 2]->getOrder(), count / 2 - 1);
    // Removed nodes leave the creation order too.
    EXPECT_EQ(tree.getNextNode(made[count - 4]), made[count - 2]);
    // Clearing the root's 25000 children leaves nothing after the root in the walk.
    EXPECT_TRUE(tree.clearChildren(root));
    EXPECT_EQ(tree.getNextNode(root), nullptr);
}

// A chain deeper than any stack would allow for recursion moves, prints and
// goes away.
TEST(Tree, DeepChainsNeedNoRecursion)
{
    // top is at depth 1 and each of the 2999 further nodes one level deeper, so the last, n, ends
    // at 3000.
    const int depth = 3000;
    zv_Tree tree("r");
    zv_TreeData* top = tree.addNode(tree.getRoot(), "top");
    zv_TreeData* n = top;
    for (int i = 1; i < depth; ++i)
        n = tree.addNode(n, "c");
    EXPECT_EQ(tree.getRoot()->getMaxDepth(), depth);
    zv_TreeData* side = tree.addNode(tree.getRoot(), "side");
    // Moving top under side at depth 1 pushes the whole chain down one level, so n reaches 3001.
    ASSERT_TRUE(tree.moveNode(side, top));
    EXPECT_EQ(n->getDepth(), depth + 1);
    EXPECT_EQ(tree.getRoot()->getMaxDepth(), depth + 1);
    EXPECT_EQ(side->getMaxDepth(), depth + 1);
    std::string out = zv_test::captureReports([&] { tree.Print(); });
    // One line per node: root, side and the 3000 chain nodes.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), depth + 2);
    const std::string head =
        "(r, " + std::to_string(depth + 1) + ")\n\t(side, " + std::to_string(depth + 1) + ")\n";
    EXPECT_EQ(out.compare(0, head.size(), head), 0) << out.substr(0, 100);
    // Deleting top removes the whole 3000-node chain, leaving root and side.
    ASSERT_TRUE(tree.deleteNode(top));
    EXPECT_EQ(tree.getRoot()->getMaxDepth(), 1);
    EXPECT_EQ(allNodes(tree).size(), 2u);
}

// Storing needs no type when the node does not own the object.
TEST(Tree, UntypedObjectsAreStoredWithoutOwnership)
{
    int deaths = 0;
    zv_Tree tree("r");
    zv_TreeData* a = tree.addNode(tree.getRoot(), "a");
    int value = 7;
    void* plain = &value;
    // With ownership false, a void* is accepted and stored as given.
    a->setObject(plain, false);
    EXPECT_EQ(a->getObject(), plain);

    // Owning an object of unknown type is refused; the node keeps what it had.
    Counted* owned = new Counted(&deaths);
    // owned is a typed Counted*, so the node takes ownership of it.
    a->setObject(owned, true);
    void* untyped = new Counted(&deaths);
    // A void* offered with ownership true makes setObject report this text and keep its current
    // object.
    std::string out = zv_test::captureReports([&] { a->setObject(untyped, true); });
    EXPECT_EQ(out, zv_test::reportText("zv_TreeData", "setObject", 1, "Untyped Owned Object Error."));
    EXPECT_EQ(a->getObject(), owned);
    EXPECT_TRUE(tree.deleteNode(a));
    EXPECT_EQ(deaths, 1); // the owned one, still owned
    // The refused object was never owned, so the test frees it through its real type.
    delete static_cast<Counted*>(untyped);
    EXPECT_EQ(value, 7);
}
