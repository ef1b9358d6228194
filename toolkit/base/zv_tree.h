#pragma once
// A general tree of named nodes, each carrying one object pointer: the model
// tree "modelTree", the chunk tree of the Metasequoia reader and the frame
// tree of the DirectX reader.

#include <cstddef>
#include <list>
#include <string>
#include <type_traits>
#include <unordered_set>

class zv_Tree;

// One node of a zv_Tree. The tree makes, links and frees its nodes. A node
// carries one object; it owns the object only when told so, and then frees it
// with the deleter recorded for the object's real type.
class zv_TreeData
{
    friend class zv_Tree;

public:
    // Depth follows the parent; the node does not link itself: the tree does.
    zv_TreeData(zv_Tree* tree, const std::string& name, zv_TreeData* parent);
    // Virtual so that a derived tree may make nodes of a derived class.
    virtual ~zv_TreeData();
    zv_TreeData(const zv_TreeData&) = delete;
    zv_TreeData& operator=(const zv_TreeData&) = delete;

    void* getObject() const { return object; }

    // Stores the object and whether the node owns it; an owned object is
    // deleted as a T when the node is freed. Storing another object (or null)
    // only forgets the previous one: the node never deletes an object it no
    // longer carries, so setObject(nullptr) hands an owned object back.
    template <class T> void setObject(T* obj, bool owns)
    {
        static_assert(!std::is_void<T>::value, "the node needs the object's real type");
        static_assert(sizeof(T) > 0, "the object's type must be complete");
        replaceObject(static_cast<void*>(obj), owns ? &deleteAs<T> : nullptr);
    }
    // Stores an object of any type without owning it. Owning needs the real
    // type: owns == true is refused with a report and the node is unchanged.
    void setObject(void* obj, bool owns);
    // Forgets the object without deleting it.
    void setObject(std::nullptr_t, bool owns = false);

    std::string getName() const { return name; }
    zv_TreeData* getParent() const { return parent; }
    int getDepth() const { return depth; }
    // Largest absolute depth in this node's subtree.
    int getMaxDepth() const;
    int getChildrenSize() const { return static_cast<int>(children.size()); }
    // First child for null; else the child after prev (null at the end or
    // when prev is not a child of this node).
    zv_TreeData* getNextChild(zv_TreeData* prev) const;
    zv_TreeData* getNextBrother() const;
    zv_TreeData* getPrevBrother() const;
    // Position among the parent's children; 0 for the root, -1 when missing.
    int getOrder() const;
    // Prints this node and its subtree, one message per node.
    void Print() const;

private:
    typedef void (*Deleter)(void*);

    template <class T> static void deleteAs(void* p) { delete static_cast<T*>(p); }

    void replaceObject(void* obj, Deleter del);
    void freeObject();

    void* object = nullptr;
    zv_Tree* tree;
    std::string name;
    zv_TreeData* parent;
    std::list<zv_TreeData*> children;
    int depth;
    // Valid unless stale; a stale node's ancestors are stale too, so a node that is not
    // stale has a valid subtree. Refreshed when asked for, so that a change deep down costs
    // no walk to the root each time.
    mutable int maxDepth;
    mutable bool depthStale = false;
    // Set when the node owns object; frees it as its real type.
    Deleter deleter = nullptr;
    // Kept by the tree so that no walk has to search a list.
    // Where the node stands in the tree's node list (valid while listed).
    std::list<zv_TreeData*>::iterator listPos;
    // Where the node stands among its parent's children (valid while linked).
    std::list<zv_TreeData*>::iterator siblingPos;
    bool linked = false;
};

// The tree: owns every node, keeps them in creation order (root first) and
// refuses operations on nodes that are not its own. It always has a root.
class zv_Tree
{
public:
    explicit zv_Tree(const std::string& rootName);
    virtual ~zv_Tree();
    zv_Tree(const zv_Tree&) = delete;
    zv_Tree& operator=(const zv_Tree&) = delete;

    // Node factory used by every operation that creates nodes. The constructor
    // makes its root with this base version; clear() later uses the override.
    virtual zv_TreeData* makeNewNode(zv_Tree* tree, const std::string& name, zv_TreeData* parent);

    // Frees every node (with owned objects) and makes a new lone root.
    void clear(const std::string& rootName);
    zv_TreeData* getRoot() const { return root; }
    bool isNode(const zv_TreeData* node) const;

    // New last child of parent; null when parent is not a node of this tree.
    zv_TreeData* addNode(zv_TreeData* parent, const std::string& name);
    // New child named and carrying the object of source (not owned).
    zv_TreeData* copyNode(zv_TreeData* parent, const zv_TreeData* source);
    // Copies the subtree of source (from any tree) under parent; returns the
    // copy of source. The copies carry the objects without owning them.
    zv_TreeData* copyTree(zv_TreeData* parent, const zv_TreeData* source);
    // Deletes the node and its subtree; false for the root or a foreign node.
    bool deleteNode(zv_TreeData* node);
    // Deletes every child subtree of the node.
    bool clearChildren(zv_TreeData* node);
    // Makes node the last child of newParent; false when newParent lies in
    // node's subtree.
    bool moveNode(zv_TreeData* newParent, zv_TreeData* node);
    // Moves node count places toward the front (back) of its siblings; a
    // negative or too large count goes to the front (back).
    void moveForward(int count, zv_TreeData* node);
    void moveBackward(int count, zv_TreeData* node);
    // First node in creation order with exactly this name.
    zv_TreeData* findNode(const std::string& name) const;
    // Root for null; else the node created after prev (null at the end).
    zv_TreeData* getNextNode(const zv_TreeData* prev) const;
    void Print() const;

private:
    zv_TreeData* copySubtree(zv_TreeData* newParent, const zv_TreeData* source);
    // Frees every descendant of node (children after their own children, in
    // order) and empties its children list; maxDepth above is not updated.
    void freeChildren(zv_TreeData* node);
    void enlist(zv_TreeData* node);
    void unlist(zv_TreeData* node);
    static void appendChild(zv_TreeData* parent, zv_TreeData* node);
    // The children of node changed: its maxDepth and that of its ancestors are stale.
    static void childrenChanged(zv_TreeData* node);
    // Sets node's depth, shifting its subtree's depths alike.
    static void resetDepth(zv_TreeData* node, int depth);
    // Takes node out of its parent's children; false when it was not there.
    static bool unlinkChild(zv_TreeData* node);
    // The same, returning the node's former position or
    // -1 when it was not there.
    static int detachFromParent(zv_TreeData* node);

    std::list<zv_TreeData*> nodes;
    // The same nodes, for membership tests that never read through a pointer.
    std::unordered_set<const zv_TreeData*> members;
    zv_TreeData* root = nullptr;
};

// The global model tree, root "modelTree": a node per model in a hierarchy.
extern zv_Tree modelTree;
