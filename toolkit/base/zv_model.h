#pragma once

#include "zv_angle.h"
#include "zv_bounding.h"
#include "zv_color.h"
#include "zv_material.h"
#include "zv_matrix.h"
#include "zv_matrix_admin.h"
#include "zv_shape.h"
#include "zv_tree.h"
#include "zv_vector.h"

class zv_Model;

// Draw-mode bits of a zv_Model; 0 draws nothing.
enum zv_DrawMode
{
    zv_DrawPoints = 1,
    zv_DrawLines = 2,
    zv_DrawFaces = 4,
    zv_DrawBackFaces = 8,
    zv_DrawBothFaces = 16,
    zv_DrawTexture = 32
};

// What a model-tree node carries: the model it stands for. Owned by the node.
class zv_ModelHolder
{
public:
    void setModel(zv_Model* m) { model = m; }
    zv_Model* getModel() const { return model; }

private:
    zv_Model* model = nullptr;
};

// An object placed in a scene: a placement plus the shape it shows and how
// it is drawn, with an optional parent whose world placement it inherits.
// The model owns its material and its point and line colours; the shape (and
// its palette and textures) belongs to whoever made it.
//
// A model enters the global modelTree, as a node named "m<ID>" under the
// root, at its first parent operation (as child or as parent); the tree's
// structure mirrors the parent links. Destroying a model detaches its
// children, which become top-level models. IDs come from a process-wide
// counter starting at 1 and are never reused.
class zv_Model : public zv_MatrixAdmin
{
public:
    explicit zv_Model(zv_Shape* shape = nullptr);
    virtual ~zv_Model();
    zv_Model(const zv_Model&) = delete;
    zv_Model& operator=(const zv_Model&) = delete;

    // Called by the draw engine inside the model's transform just before and
    // right after its shape is drawn.
    virtual void preDraw() {}
    virtual void postDraw() {}
    // Called by the texture drawer right after the model's texture is bound.
    virtual void textureHook(int textureName) { (void)textureName; }

    // Sets the shape; the draw mode follows the shape's kind unless the model
    // already shows a shape of the same object type. A null shape keeps it.
    void setShape(zv_Shape* shape);
    zv_Shape* getShape() const { return shape; }
    void setDrawMode(int bits) { drawMode = bits; }
    int getDrawMode() const { return drawMode; }
    unsigned int getID() const { return id; }

    // Copies the material into the own one and stops inheritance.
    void setMaterial(const zv_Material& m);
    // The model inherits its material again.
    void clearMaterial() { materialSet = false; }
    zv_Material* getMaterial() const { return material; }
    // The own material of the first model up the chain that set one, else
    // that of the topmost ancestor.
    zv_Material* getInheritedMaterial() const;

    // The colour is made on first use; its alpha is always 1.
    void setPointColor(float r, float g, float b);
    // Null is ignored; the colour's alpha is not used.
    void setPointColor(const zv_Color* c);
    void setLineColor(float r, float g, float b);
    void setLineColor(const zv_Color* c);
    void clearPointColor();
    void clearLineColor();
    zv_Color* getPointColor() const { return pointColor; }
    zv_Color* getLineColor() const { return lineColor; }
    // The first colour of that kind up the chain; null when none is set.
    zv_Color* getInheritedPointColor() const;
    zv_Color* getInheritedLineColor() const;
    // 1 own or inherited material and colours; 2 the shape's palette.
    void setMaterialMode(char mode) { materialMode = mode; }
    char getMaterialMode() const { return materialMode; }

    // Sizes of 1e-8 or less, and infinite or NaN ones, are ignored.
    void setPointSize(double size);
    void setLineWidth(double width);
    double getPointSize() const { return pointSize; }
    double getLineWidth() const { return lineWidth; }
    void setPickMode(bool on) { pickMode = on; }
    bool getPickMode() const { return pickMode; }
    void setSmoothMode(bool on) { smoothMode = on; }
    bool getSmoothMode() const { return smoothMode; }
    // The drawers walk the shape's elements from the last to the first.
    void setReverseDrawMode(bool on) { reverseDrawMode = on; }
    bool getReverseDrawMode() const { return reverseDrawMode; }

    // Links the model under parent (null detaches it). With keepGlobal the
    // model keeps its world position and orientation, otherwise its local
    // placement. False, with nothing changed, when parent is this model or
    // one of its descendants.
    bool setParent(zv_Model* parent, bool keepGlobal);
    void removeParent(bool keepGlobal);
    zv_Model* getParent() const { return parent; }
    // child->setParent(this, keepGlobal); true for a null child.
    bool addChild(zv_Model* child, bool keepGlobal);
    // False when child is null or not a child of this model.
    bool removeChild(zv_Model* child, bool keepGlobal);
    void removeChildren(bool keepGlobal);
    // The first child for null, else the sibling after prev; null at the end.
    zv_Model* getNextChild(const zv_Model* prev) const;
    static void PrintModelTree();

    // The placement composed with all ancestors, in double precision. Kept
    // until a placement or parent link changes: a chain of n models costs n
    // products however many of them are asked for.
    zv_Matrix getWorldMatrix() const;
    zv_Matrix getWorldInvMatrix() const;
    // Without any scale.
    zv_OrthoMatrix getWorldOrthoMatrix() const;
    zv_OrthoMatrix getWorldInvOrthoMatrix() const;
    zv_HVector getWorldPosition() const;
    // Not normalised: a scaled ancestor scales them.
    zv_HVector getWorldVec() const;
    zv_HVector getWorldUpvec() const;
    zv_Angle getWorldAngle() const;

    // Records position, world position and angle.
    void takeSnapshot();
    // Back to the snapshot pose; false without a snapshot.
    bool restoreSnapshot();
    // The pose at t between the snapshot (0) and now (1); false without a
    // snapshot or for t outside [1e-8, 1.00000001] (NaN included).
    bool restoreSnapshot(double t);

    // Radius of the bounding sphere around the world position; values of 0
    // or less, and infinite or NaN ones, are ignored.
    void setBoundRadius(double r);
    double getBoundRadius() const { return boundRadius; }
    // The two bounding spheres touch or overlap now.
    bool isInter(const zv_Model* other) const;
    // The spheres touch somewhere on the way from the snapshots to now.
    bool isInterMove(const zv_Model* other) const;
    // Time of first contact on the relative motion (0 snapshot, 1 now); 0
    // without contact, snapshots or other model.
    double getInterTime(const zv_Model* other) const;

protected:
    void addToTree();
    // The model's node in modelTree; null when it has none.
    zv_TreeData* findTreeData() const;
    void leaveTree();

private:
    static zv_Model* modelOf(const zv_TreeData* node);
    // True when m is this model or one of its descendants.
    bool isSelfOrDescendant(const zv_Model* m) const;
    // The bounding sphere moving from the snapshot's world position to now.
    zv_BoundingVolume movingSphere() const;
    // Moves to the world placement of matrix m (position, direction, up).
    void placeBy(const zv_Matrix& m);
    // getWorldMatrix's kept product, composed again when the placement count
    // moved since.
    const zv_Matrix& composedWorldMatrix() const;

    zv_Material* material;
    zv_Color* pointColor = nullptr;
    zv_Color* lineColor = nullptr;
    zv_Shape* shape = nullptr;
    zv_Model* parent = nullptr;
    bool materialSet = false;
    int drawMode = 0;
    char materialMode = 1;
    double pointSize = 1;
    double lineWidth = 1;
    bool pickMode = false;
    bool smoothMode = false;
    bool reverseDrawMode = false;
    bool inTree = false;
    // The model's own node in modelTree while inTree.
    zv_TreeData* treeNode = nullptr;
    unsigned int id;
    zv_HVector snapPosition;
    zv_HVector snapWorldPosition;
    zv_Angle snapAngle;
    bool hasSnapshot = false;
    double boundRadius = 0;
    mutable zv_Matrix worldMatrix;
    // The placement count worldMatrix was composed at; 0 before the first.
    mutable unsigned long long worldCount = 0;
};
