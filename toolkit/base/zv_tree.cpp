/*
 * Implements a tree whose nodes sit in one creation-ordered list and a pointer set for membership,
 * while each node also sits in its parent's child list. Both positions are cached as list
 * iterators, so unlinking a node or stepping to a sibling takes constant time. Public operations
 * check membership with isNode before touching a node, then update the links and mark maxDepth
 * stale up the ancestor chain through childrenChanged. getMaxDepth later recomputes only the stale
 * values. A node frees its object only through a deleter recorded when a typed setObject was given
 * ownership.
 */
#include "zv_tree.h"

#include "zv_error.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// ---- zv_TreeData

zv_TreeData::zv_TreeData(zv_Tree* t, const std::string& n, zv_TreeData* p)
    : tree(t), name(n), parent(p), depth(p ? p->depth + 1 : 0), maxDepth(depth)
{
}

zv_TreeData::~zv_TreeData()
{
    // Owned objects are freed here, so deleting a node through the tree also releases what it
    // owns.
    freeObject();
}

void zv_TreeData::setObject(void* obj, bool owns)
{
    // A bare void* cannot be deleted through deleteAs, so ownership needs the typed template; a
    // null obj with owns true just clears the object.
    if (owns && obj) {
        zv_PutError("zv_TreeData", "setObject", 1, "Untyped Owned Object Error.");
        return;
    }
    replaceObject(obj, nullptr);
}

void zv_TreeData::setObject(std::nullptr_t, bool)
{
    replaceObject(nullptr, nullptr);
}

void zv_TreeData::replaceObject(void* obj, Deleter del)
{
    object = obj;
    // With no object there is no deleter, so freeObject never calls one on null.
    deleter = obj ? del : nullptr;
}

void zv_TreeData::freeObject()
{
    if (object && deleter)
        deleter(object);
    object = nullptr;
    deleter = nullptr;
}

int zv_TreeData::getMaxDepth() const
{
    if (!depthStale)
        return maxDepth;
    // The stale nodes of the subtree in pre-order; taken backwards, every node comes after
    // its children. Children that are not stale hold their valid maxDepth.
    std::vector<const zv_TreeData*> stale{this};
    // The vector grows while it is scanned, so it is walked by index; push_back may reallocate,
    // which an index survives but an iterator would not.
    for (size_t i = 0; i < stale.size(); ++i) {
        for (const zv_TreeData* c : stale[i]->children) {
            if (c->depthStale)
                stale.push_back(c);
        }
    }
    // Example: root at depth 0 with a stale child at depth 1 holding a leaf at depth 2; the child
    // is recomputed first and gets 2, then the root gets max(0, 2) = 2.
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        const zv_TreeData* n = *it;
        n->maxDepth = n->depth;
        for (const zv_TreeData* c : n->children)
            n->maxDepth = std::max(n->maxDepth, c->maxDepth);
        n->depthStale = false;
    }
    return maxDepth;
}

zv_TreeData* zv_TreeData::getNextChild(zv_TreeData* prev) const
{
    if (!prev)
        return children.empty() ? nullptr : children.front();
    // prev is read only once the tree knows it as a live node.
    if (!tree || !tree->isNode(prev) || prev->parent != this || !prev->linked)
        return nullptr;
    return prev->getNextBrother();
}

zv_TreeData* zv_TreeData::getNextBrother() const
{
    // After unlinking, siblingPos no longer points into the parent's list, so it is not followed.
    if (!parent || !linked)
        return nullptr;
    auto it = std::next(siblingPos);
    return it == parent->children.end() ? nullptr : *it;
}

zv_TreeData* zv_TreeData::getPrevBrother() const
{
    if (!parent || !linked || siblingPos == parent->children.begin())
        return nullptr;
    return *std::prev(siblingPos);
}

int zv_TreeData::getOrder() const
{
    if (!parent)
        return 0;
    if (!linked)
        return -1;
    // std::distance walks the list, so the cost grows with the node's position.
    return static_cast<int>(std::distance(parent->children.begin(), siblingPos));
}

void zv_TreeData::Print() const
{
    // Pre-order without recursion, so that a deep tree cannot exhaust the stack.
    std::vector<const zv_TreeData*> pending{this};
    while (!pending.empty()) {
        const zv_TreeData* n = pending.back();
        pending.pop_back();
        // A negative depth prints with no indent; calling getMaxDepth here may refresh stale
        // values along the way.
        zv_PutMessage(std::string(static_cast<size_t>(std::max(n->depth, 0)), '\t') + "(" + n->name + ", " +
                      std::to_string(n->getMaxDepth()) + ")");
        // Children are pushed in reverse so that the first child is popped and printed first.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            pending.push_back(*it);
    }
}

// ---- zv_Tree

zv_Tree::zv_Tree(const std::string& rootName)
{
    clear(rootName);
}

zv_Tree::~zv_Tree()
{
    // Each node is deleted once through the creation list; the children lists own nothing.
    for (zv_TreeData* n : nodes)
        delete n;
}

zv_TreeData* zv_Tree::makeNewNode(zv_Tree* t, const std::string& name, zv_TreeData* parent)
{
    return new zv_TreeData(t, name, parent);
}

void zv_Tree::clear(const std::string& rootName)
{
    for (zv_TreeData* n : nodes)
        delete n;
    nodes.clear();
    members.clear();
    root = makeNewNode(this, rootName, nullptr);
    // A derived factory may return null, leaving no root; isNode then refuses every parent, so
    // addNode returns null.
    if (root)
        enlist(root);
}

bool zv_Tree::isNode(const zv_TreeData* node) const
{
    // Look the pointer up before reading through it.
    if (!node || members.find(node) == members.end())
        return false;
    return node->tree == this;
}

void zv_Tree::enlist(zv_TreeData* node)
{
    nodes.push_back(node);
    // std::list iterators stay valid across other insertions and erasures, so listPos stays usable
    // until this node is erased.
    node->listPos = std::prev(nodes.end());
    members.insert(node);
}

void zv_Tree::unlist(zv_TreeData* node)
{
    // erase returns how many were removed, so for a node not in the set listPos is never touched.
    if (members.erase(node))
        nodes.erase(node->listPos);
}

void zv_Tree::appendChild(zv_TreeData* parent, zv_TreeData* node)
{
    parent->children.push_back(node);
    node->siblingPos = std::prev(parent->children.end());
    node->linked = true;
}

zv_TreeData* zv_Tree::addNode(zv_TreeData* parent, const std::string& name)
{
    if (!isNode(parent))
        return nullptr;
    zv_TreeData* node = makeNewNode(this, name, parent);
    if (!node)
        return nullptr;
    enlist(node);
    appendChild(parent, node);
    // This only marks the node stale; parent's maxDepth takes the new node into account on the
    // next getMaxDepth.
    childrenChanged(parent);
    return node;
}

zv_TreeData* zv_Tree::copyNode(zv_TreeData* parent, const zv_TreeData* source)
{
    if (!isNode(parent) || !source)
        return nullptr;
    zv_TreeData* node = addNode(parent, source->name);
    // Ownership is not copied: the copy carries source's pointer with no deleter, so only the
    // source may free it.
    if (node)
        node->replaceObject(source->object, nullptr);
    return node;
}

zv_TreeData* zv_Tree::copyTree(zv_TreeData* parent, const zv_TreeData* source)
{
    if (!isNode(parent) || !source)
        return nullptr;
    // Depths come from the new parent chain: a source with a child and a grandchild, copied under
    // a node at depth 3, gives depths 4, 5 and 6.
    zv_TreeData* copy = copySubtree(parent, source);
    if (!copy)
        return nullptr;
    // Linked last, so a source that contains parent is never seen growing.
    appendChild(parent, copy);
    childrenChanged(parent);
    return copy;
}

zv_TreeData* zv_Tree::copySubtree(zv_TreeData* newParent, const zv_TreeData* source)
{
    // The recursion goes as deep as source's subtree is high, unlike the explicit-stack walks
    // elsewhere in this file.
    zv_TreeData* node = makeNewNode(this, source->name, newParent);
    if (!node)
        return nullptr;
    enlist(node);
    for (const zv_TreeData* child : source->children) {
        zv_TreeData* c = copySubtree(node, child);
        // A null from a derived factory drops that child's whole subtree; the copy goes on with
        // the next sibling.
        if (!c)
            continue;
        appendChild(node, c);
        // The copy is not linked yet: only its own maxDepth follows.
        node->maxDepth = std::max(node->maxDepth, c->maxDepth);
    }
    node->replaceObject(source->object, nullptr);
    return node;
}

bool zv_Tree::deleteNode(zv_TreeData* node)
{
    if (!isNode(node) || node == root)
        return false;
    // parent is saved first because node is freed before childrenChanged runs; the descendants go
    // while node is still linked, then node is unlinked, delisted and freed.
    zv_TreeData* parent = node->parent;
    freeChildren(node);
    unlinkChild(node);
    unlist(node);
    delete node;
    childrenChanged(parent);
    return true;
}

bool zv_Tree::clearChildren(zv_TreeData* node)
{
    if (!isNode(node))
        return false;
    freeChildren(node);
    childrenChanged(node);
    return true;
}

void zv_Tree::freeChildren(zv_TreeData* node)
{
    // Post-order with an explicit stack: each child goes after its own
    // children, siblings in their order.
    std::vector<zv_TreeData*> pending{node};
    while (!pending.empty()) {
        zv_TreeData* n = pending.back();
        // The walk always descends to the first child, so each leaf it reaches is the front of its
        // parent's list, and pop_front removes exactly that leaf.
        if (!n->children.empty()) {
            pending.push_back(n->children.front());
            continue;
        }
        pending.pop_back();
        // Reaching node with no children left means every descendant has been freed; node itself
        // is kept.
        if (n == node)
            break;
        n->parent->children.pop_front();
        n->linked = false;
        unlist(n);
        delete n;
    }
}

bool zv_Tree::moveNode(zv_TreeData* newParent, zv_TreeData* node)
{
    if (!isNode(newParent) || !isNode(node))
        return false;
    if (newParent == node)
        return false;
    // Only a node with children can have newParent below it.
    if (!node->children.empty()) {
        // Walks from newParent up to the root; meeting node there means the move would put node
        // below itself.
        for (const zv_TreeData* p = newParent; p; p = p->parent) {
            if (p == node)
                return false;
        }
    }
    zv_TreeData* oldParent = node->parent;
    if (unlinkChild(node))
        childrenChanged(oldParent);
    node->parent = newParent;
    // Depths are shifted before linking: a node at depth 3 moved under the root (depth 0) moves
    // its whole subtree by -2.
    resetDepth(node, newParent->depth + 1);
    appendChild(newParent, node);
    childrenChanged(newParent);
    return true;
}

void zv_Tree::moveForward(int count, zv_TreeData* node)
{
    if (count == 0 || !isNode(node) || !node->parent)
        return;
    // n is the old position, read before the node left the list, which is now one shorter.
    const int n = detachFromParent(node);
    if (n < 0)
        return;
    std::list<zv_TreeData*>& sib = node->parent->children;
    // Example: siblings A B C D with node D (n = 3); count 1 inserts at index 2 of A B C, giving A
    // B D C; count 5 or -1 puts D first.
    if (count < 0 || count > n)
        node->siblingPos = sib.insert(sib.begin(), node);
    else
        node->siblingPos = sib.insert(std::next(sib.begin(), n - count), node);
    node->linked = true;
}

void zv_Tree::moveBackward(int count, zv_TreeData* node)
{
    if (count == 0 || !isNode(node) || !node->parent)
        return;
    const int n = detachFromParent(node);
    if (n < 0)
        return;
    std::list<zv_TreeData*>& sib = node->parent->children;
    // m is computed in long long so that n + count cannot overflow int; with A B C D and node A (n
    // = 0), count 2 gives B C A D, and count 3 reaches the end, giving B C D A.
    const long long m = static_cast<long long>(n) + count;
    if (count >= 0 && m <= static_cast<long long>(sib.size()))
        node->siblingPos = sib.insert(std::next(sib.begin(), static_cast<long>(m)), node);
    else
        node->siblingPos = sib.insert(sib.end(), node);
    node->linked = true;
}

zv_TreeData* zv_Tree::findNode(const std::string& name) const
{
    // Linear in the number of nodes; the root is found first because clear lists it first.
    for (zv_TreeData* n : nodes) {
        if (n->name == name)
            return n;
    }
    return nullptr;
}

zv_TreeData* zv_Tree::getNextNode(const zv_TreeData* prev) const
{
    if (!prev)
        return nodes.empty() ? nullptr : nodes.front();
    // The set lookup comes before prev->listPos is read.
    if (members.find(prev) == members.end())
        return nullptr;
    auto it = std::next(prev->listPos);
    return it == nodes.end() ? nullptr : *it;
}

void zv_Tree::Print() const
{
    if (root)
        root->Print();
}

void zv_Tree::childrenChanged(zv_TreeData* node)
{
    // Up to the first node already stale: everything above it is stale too.
    for (; node && !node->depthStale; node = node->parent)
        node->depthStale = true;
}

void zv_Tree::resetDepth(zv_TreeData* node, int depth)
{
    // Every depth in the subtree moves by the same amount, and so does every
    // maxDepth (a stale one is recomputed anyway).
    const int shift = depth - node->depth;
    if (shift == 0)
        return;
    std::vector<zv_TreeData*> pending{node};
    while (!pending.empty()) {
        zv_TreeData* n = pending.back();
        pending.pop_back();
        // maxDepth shifts with depth, since the whole subtree moves as a block.
        n->depth += shift;
        n->maxDepth += shift;
        for (zv_TreeData* c : n->children)
            pending.push_back(c);
    }
}

bool zv_Tree::unlinkChild(zv_TreeData* node)
{
    if (!node->parent || !node->linked)
        return false;
    // siblingPos now refers to an erased element; setting linked to false keeps every reader from
    // using it.
    node->parent->children.erase(node->siblingPos);
    node->linked = false;
    return true;
}

int zv_Tree::detachFromParent(zv_TreeData* node)
{
    // The position is read while the node is still linked; once it is unlinked, getOrder would
    // return -1.
    const int pos = node->getOrder();
    return unlinkChild(node) ? pos : -1;
}
