#pragma once
// The element records of a half-edge solid: vertices, halves (half-edges),
// edges and loops. Every edge has a left and a right half running in opposite
// directions; halves are linked into closed rings by their next and previous
// links, and a ring that carries a loop is that loop's boundary. Records are
// made and freed only by zv_DataBase, which keeps a deleted record (ID -1)
// for reuse so that links between records stay valid. None of these classes
// has virtual operations.

#include "zv_attribute.h"
#include "zv_object.h"
#include "zv_vector.h"

#include <memory>
#include <vector>

class zv_Curve;
class zv_Half;

// Kinds of element records.
enum zv_ElementKind
{
    zv_EK_Vertex = 1,
    zv_EK_Half = 2,
    zv_EK_Edge = 3,
    zv_EK_Loop = 4
};

// Common base of the four records: attributes, object type 0, the ID (1 and
// up while live, -1 for a free record), a flag byte and the element kind.
class zv_TopologyElement : public zv_Attribute, public zv_BaseObject
{
public:
    zv_TopologyElement(const zv_TopologyElement&) = delete;
    zv_TopologyElement& operator=(const zv_TopologyElement&) = delete;

    int getID() const { return id; }
    // Stores id when it is greater than 0, else -1.
    void setID(int newID) { id = newID > 0 ? newID : -1; }
    char getElementType() const { return kind; }
    void setElementType(char k) { kind = k; }
    char getFlag() const { return flag; }
    // Copies the ID and the flag byte; true when the copied ID is not -1.
    bool copyID(const zv_TopologyElement& other);
    // Frees the record: ID -1, attributes removed, flag 0. Links stay.
    void reset();

protected:
    explicit zv_TopologyElement(char kind);
    ~zv_TopologyElement() = default;
    // Common first step of every constructor and init.
    void initElement(int newID);

private:
    int id = -1;
    char flag = 0;
    char kind;
};

// Material part of vertices, edges and loops: a palette index (-1 none) and a
// mode the drawers interpret (1 after construction).
class zv_ElementMaterial
{
public:
    int getMaterialID() const { return materialID; }
    void setMaterialID(int id) { materialID = id; }
    char getMaterialMode() const { return materialMode; }
    void setMaterialMode(char mode) { materialMode = mode; }
    void copy(const zv_ElementMaterial& other)
    {
        materialID = other.materialID;
        materialMode = other.materialMode;
    }

private:
    int materialID = -1;
    char materialMode = 1;
};

class zv_Vertex : public zv_TopologyElement, public zv_ElementMaterial
{
public:
    explicit zv_Vertex(int id);
    // Reuse of a free record: keeps the position and the material part.
    void init(int id);

    zv_Half* getOneHalf() const { return oneHalf; }
    // Returns the new one half.
    zv_Half* setOneHalf(zv_Half* h) { return oneHalf = h; }
    zv_Vector getPosition() const { return position; }
    zv_Vector* getPositionPtr() { return &position; }
    const zv_Vector* getPositionPtr() const { return &position; }
    // Stores the position only; the caller resets the normals it affects.
    void setPosition(const zv_Vector& p) { position = p; }
    double getDrawSize() const { return drawSize; }
    // A negative size is stored as -1 (the shape's default).
    void setDrawSize(double size) { drawSize = size < 0 ? -1.0 : size; }

    // Marks the normal as not computed (the normal object stays); false.
    bool resetNormal();
    // Stores and normalises n; false (normal-failed) when it cannot be normalised.
    bool setNormal(const zv_Vector& n);
    // The normal object after computing it when needed; null when the vertex
    // owns none. It holds (0, 0, 1) after a failed computation.
    zv_Vector* getNormal();
    // A copy of the normal; (0, 0, 1) when none could be made.
    zv_Vector getNormalVec();
    // Computes the normal from the loops about the vertex unless it is valid
    // or has failed already.
    void makeNormal();
    bool isNormalValid() const { return normalValid != 0; }
    bool isNormalFailed() const { return normalFailed != 0; }
    bool hasNormalObject() const { return normal != nullptr; }

    // Same record, or equal IDs and (for live records) equal position and one-half ID.
    bool operator==(const zv_Vertex* other) const;
    bool operator==(const zv_Vertex& other) const { return *this == &other; }
    bool Check() const;
    void Print() const;

private:
    friend class zv_DataBase;
    // Copy of the normal object and its flags (database copy).
    void copyNormal(const zv_Vertex& other);
    void failNormal();

    zv_Vector position;
    std::unique_ptr<zv_Vector> normal;
    char normalValid = 0;
    char normalFailed = 0;
    zv_Half* oneHalf = nullptr;
    double drawSize = -1.0;
};

class zv_Edge;
class zv_Loop;

class zv_Half : public zv_TopologyElement
{
public:
    explicit zv_Half(int id);
    void init(int id);
    // Copies the ID, the flag byte and the five links.
    zv_Half& operator=(const zv_Half& other);

    zv_Vertex* getVertex() const { return vertex; }
    zv_Half* getNextHalf() const { return next; }
    zv_Half* getPrevHalf() const { return prev; }
    zv_Edge* getParentEdge() const { return edge; }
    zv_Loop* getParentLoop() const { return loop; }
    // Each setter returns the value it replaces.
    zv_Vertex* setVertex(zv_Vertex* v);
    zv_Half* setNextHalf(zv_Half* h);
    zv_Half* setPrevHalf(zv_Half* h);
    zv_Edge* setParentEdge(zv_Edge* e);
    zv_Loop* setParentLoop(zv_Loop* l);

    bool isLeft() const;
    bool isRight() const;

    bool operator==(const zv_Half* other) const;
    bool operator==(const zv_Half& other) const { return *this == &other; }
    bool Check() const;
    void Print() const;

private:
    zv_Vertex* vertex = nullptr;
    zv_Half* next = nullptr;
    zv_Half* prev = nullptr;
    zv_Edge* edge = nullptr;
    zv_Loop* loop = nullptr;
};

class zv_Edge : public zv_TopologyElement, public zv_ElementMaterial
{
public:
    explicit zv_Edge(int id);
    void init(int id);

    zv_Half* getLeftHalf() const { return left; }
    zv_Half* getRightHalf() const { return right; }
    zv_Curve* getCurve() const { return curve; }
    // Each setter returns the value it replaces.
    zv_Half* setLeftHalf(zv_Half* h);
    zv_Half* setRightHalf(zv_Half* h);
    zv_Curve* setCurve(zv_Curve* c);
    void swapHalf();
    double getDrawWidth() const { return drawWidth; }
    // A negative width is stored as -1 (the shape's default).
    void setDrawWidth(double width) { drawWidth = width < 0 ? -1.0 : width; }

    bool operator==(const zv_Edge* other) const;
    bool operator==(const zv_Edge& other) const { return *this == &other; }
    bool Check() const;
    void Print() const;

private:
    zv_Half* left = nullptr;
    zv_Half* right = nullptr;
    zv_Curve* curve = nullptr;
    double drawWidth = -1.0;
};

// A face: the loop of one ring of halves, with its cached normal and its
// triangulation (the ring's vertices and three indices into them per triangle).
class zv_Loop : public zv_TopologyElement, public zv_ElementMaterial
{
public:
    explicit zv_Loop(int id);
    void init(int id);

    zv_Half* getOneHalf() const { return oneHalf; }
    // Returns the value it replaces.
    zv_Half* setOneHalf(zv_Half* h);
    int getDrawSkip() const { return drawSkip; }
    void setDrawSkip(int skip) { drawSkip = skip; }
    bool getTesselateMode() const { return tessMode != 0; }
    void setTesselateMode(bool on) { tessMode = on ? 1 : 0; }
    std::vector<zv_Vertex*>& getTesselateVertex() { return tessVertices; }
    std::vector<int>& getTesselateIndex() { return tessIndices; }
    int getSpareValue() const { return spare; }
    void setSpareValue(int v) { spare = v; }

    // Marks the normal and the triangulation as stale and clears a failed
    // normal, so both are computed again on the next request; false.
    bool resetCache();
    // Computes the normal from the ring; true on success.
    bool SetNormal();
    // The normal, computed when needed; null when it cannot be made (reported
    // once, then null without a report until the cache is reset).
    zv_Vector* getNormal();
    // Ear clipping of the ring into the two tessellation lists.
    void MakeTesselateData();
    // True when the loop is drawn from its triangles (built first when stale).
    bool isTesselated();
    bool isNormalValid() const { return normalValid != 0; }
    bool isNormalFailed() const { return normalFailed != 0; }
    bool isTesselateValid() const { return tessValid != 0; }

    bool operator==(const zv_Loop* other) const;
    bool operator==(const zv_Loop& other) const { return *this == &other; }
    bool Check() const;
    void Print() const;

private:
    friend class zv_DataBase;
    void clearTesselation();

    zv_Half* oneHalf = nullptr;
    zv_Vector normal;
    char normalValid = 0;
    char normalFailed = 0;
    char tessValid = 0;
    char tessMode = 1;
    int drawSkip = 0;
    std::vector<zv_Vertex*> tessVertices;
    std::vector<int> tessIndices;
    int spare = -1;
};

// The other half of a half's edge: the edge's left half when h is its right
// half, else its right half; null when h or its edge is null.
zv_Half* zv_MateOf(const zv_Half* h);

// Walks a ring of halves from start, calling visit(h) for every half, start
// first, and stepping with step(h) (the next half for a loop ring, the next
// half of the mate for the walk about a vertex). visit may return false to
// stop the walk early (the result is then false). Returns true when the walk
// came back to start; false on a null step or when the links run into a
// cycle that does not pass start, which is detected within a few rounds of
// that cycle, so a broken ring never hangs the walk.
template <class Step, class Visit> bool zv_WalkRing(zv_Half* start, Step step, Visit visit)
{
    if (!start)
        return false;
    zv_Half* h = start;
    zv_Half* mark = start;
    size_t power = 1, steps = 0;
    for (;;) {
        if (!visit(h))
            return false;
        h = step(h);
        if (!h)
            return false;
        if (h == start)
            return true;
        if (h == mark)
            return false;
        if (++steps == power) {
            mark = h;
            power *= 2;
            steps = 0;
        }
    }
}

// Steps of the two ring walks.
inline zv_Half* zv_NextInLoop(zv_Half* h)
{
    return h->getNextHalf();
}
inline zv_Half* zv_NextAboutVertex(zv_Half* h)
{
    zv_Half* m = zv_MateOf(h);
    return m ? m->getNextHalf() : nullptr;
}
