#include "zv_tree.h"

#include "zv_error.h"

#include <algorithm>
#include <iterator>

namespace {

// The entry after node in list; null when node is last or not there.
zv_TreeData* nodeAfter(const std::list<zv_TreeData*>& list, const zv_TreeData* node)
{
    auto it = std::find(list.begin(), list.end(), node);
    if (it == list.end() || ++it == list.end())
        return nullptr;
    return *it;
}

} // namespace

// ---- zv_TreeData

zv_TreeData::zv_TreeData(zv_Tree* t, const std::string& n, zv_TreeData* p)
    : tree(t), name(n), parent(p), depth(p ? p->depth + 1 : 0), maxDepth(depth)
{
}

zv_TreeData::~zv_TreeData()
{
    freeObject();
}

void zv_TreeData::setObject(std::nullptr_t, bool)
{
    replaceObject(nullptr, nullptr);
}

void zv_TreeData::replaceObject(void* obj, Deleter del)
{
    object = obj;
    deleter = obj ? del : nullptr;
}

void zv_TreeData::freeObject()
{
    if (object && deleter)
        deleter(object);
    object = nullptr;
    deleter = nullptr;
}

zv_TreeData* zv_TreeData::getNextChild(zv_TreeData* prev) const
{
    if (!prev)
        return children.empty() ? nullptr : children.front();
    return nodeAfter(children, prev);
}

zv_TreeData* zv_TreeData::getNextBrother() const
{
    return parent ? nodeAfter(parent->children, this) : nullptr;
}

zv_TreeData* zv_TreeData::getPrevBrother() const
{
    if (!parent)
        return nullptr;
    const std::list<zv_TreeData*>& sib = parent->children;
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it == sib.end() || it == sib.begin())
        return nullptr;
    return *std::prev(it);
}

int zv_TreeData::getOrder() const
{
    if (!parent)
        return 0;
    int order = 0;
    for (const zv_TreeData* c : parent->children) {
        if (c == this)
            return order;
        ++order;
    }
    return -1;
}

void zv_TreeData::Print() const
{
    zv_PutMessage(std::string(static_cast<size_t>(std::max(depth, 0)), '\t') + "(" + name + ", " +
                  std::to_string(maxDepth) + ")");
    for (const zv_TreeData* c : children)
        c->Print();
}

// ---- zv_Tree

zv_Tree::zv_Tree(const std::string& rootName)
{
    clear(rootName);
}

zv_Tree::~zv_Tree()
{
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
    root = makeNewNode(this, rootName, nullptr);
    if (root)
        nodes.push_back(root);
}

bool zv_Tree::isNode(const zv_TreeData* node) const
{
    // Look the pointer up before reading through it.
    if (!node || std::find(nodes.begin(), nodes.end(), node) == nodes.end())
        return false;
    return node->tree == this;
}

zv_TreeData* zv_Tree::addNode(zv_TreeData* parent, const std::string& name)
{
    if (!isNode(parent))
        return nullptr;
    zv_TreeData* node = makeNewNode(this, name, parent);
    if (!node)
        return nullptr;
    nodes.push_back(node);
    parent->children.push_back(node);
    updateUpward(parent);
    return node;
}

zv_TreeData* zv_Tree::copyNode(zv_TreeData* parent, const zv_TreeData* source)
{
    if (!isNode(parent) || !source)
        return nullptr;
    zv_TreeData* node = addNode(parent, source->name);
    if (node)
        node->replaceObject(source->object, nullptr);
    return node;
}

zv_TreeData* zv_Tree::copyTree(zv_TreeData* parent, const zv_TreeData* source)
{
    if (!isNode(parent) || !source)
        return nullptr;
    zv_TreeData* copy = copySubtree(parent, source);
    if (!copy)
        return nullptr;
    // Linked last, so a source that contains parent is never seen growing.
    parent->children.push_back(copy);
    updateUpward(parent);
    return copy;
}

zv_TreeData* zv_Tree::copySubtree(zv_TreeData* newParent, const zv_TreeData* source)
{
    zv_TreeData* node = makeNewNode(this, source->name, newParent);
    if (!node)
        return nullptr;
    nodes.push_back(node);
    for (const zv_TreeData* child : source->children) {
        zv_TreeData* c = copySubtree(node, child);
        if (!c)
            continue;
        node->children.push_back(c);
        updateUpward(node);
    }
    node->replaceObject(source->object, nullptr);
    return node;
}

bool zv_Tree::deleteNode(zv_TreeData* node)
{
    if (!isNode(node) || node == root)
        return false;
    zv_TreeData* parent = node->parent;
    freeChildren(node);
    detachFromParent(node);
    unlist(node);
    delete node;
    updateUpward(parent);
    return true;
}

bool zv_Tree::clearChildren(zv_TreeData* node)
{
    if (!isNode(node))
        return false;
    freeChildren(node);
    return true;
}

void zv_Tree::freeChildren(zv_TreeData* node)
{
    while (!node->children.empty()) {
        zv_TreeData* child = node->children.front();
        freeChildren(child);
        node->children.pop_front();
        unlist(child);
        delete child;
        updateUpward(node);
    }
}

void zv_Tree::unlist(zv_TreeData* node)
{
    auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it != nodes.end())
        nodes.erase(it);
}

bool zv_Tree::moveNode(zv_TreeData* newParent, zv_TreeData* node)
{
    if (!isNode(newParent) || !isNode(node))
        return false;
    for (const zv_TreeData* p = newParent; p; p = p->parent) {
        if (p == node)
            return false;
    }
    zv_TreeData* oldParent = node->parent;
    detachFromParent(node);
    updateUpward(oldParent);
    node->parent = newParent;
    resetDepth(node, newParent->depth + 1);
    newParent->children.push_back(node);
    updateUpward(newParent);
    return true;
}

void zv_Tree::moveForward(int count, zv_TreeData* node)
{
    if (count == 0 || !isNode(node) || !node->parent)
        return;
    const int n = detachFromParent(node);
    if (n < 0)
        return;
    std::list<zv_TreeData*>& sib = node->parent->children;
    if (count < 0 || count > n)
        sib.push_front(node);
    else
        sib.insert(std::next(sib.begin(), n - count), node);
}

void zv_Tree::moveBackward(int count, zv_TreeData* node)
{
    if (count == 0 || !isNode(node) || !node->parent)
        return;
    const int n = detachFromParent(node);
    if (n < 0)
        return;
    std::list<zv_TreeData*>& sib = node->parent->children;
    const long long m = static_cast<long long>(n) + count;
    if (count >= 0 && m <= static_cast<long long>(sib.size()))
        sib.insert(std::next(sib.begin(), static_cast<long>(m)), node);
    else
        sib.push_back(node);
}

zv_TreeData* zv_Tree::findNode(const std::string& name) const
{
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
    return nodeAfter(nodes, prev);
}

void zv_Tree::Print() const
{
    if (root)
        root->Print();
}

void zv_Tree::updateUpward(zv_TreeData* node)
{
    for (; node; node = node->parent) {
        node->maxDepth = node->depth;
        for (const zv_TreeData* c : node->children)
            node->maxDepth = std::max(node->maxDepth, c->maxDepth);
    }
}

int zv_Tree::resetDepth(zv_TreeData* node, int depth)
{
    if (!node)
        return -1;
    node->depth = depth;
    node->maxDepth = depth;
    for (zv_TreeData* c : node->children)
        node->maxDepth = std::max(node->maxDepth, resetDepth(c, depth + 1));
    return node->maxDepth;
}

int zv_Tree::detachFromParent(zv_TreeData* node)
{
    if (!node->parent)
        return -1;
    std::list<zv_TreeData*>& sib = node->parent->children;
    int pos = 0;
    for (auto it = sib.begin(); it != sib.end(); ++it, ++pos) {
        if (*it == node) {
            sib.erase(it);
            return pos;
        }
    }
    return -1;
}
