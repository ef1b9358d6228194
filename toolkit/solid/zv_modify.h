#pragma once
// Whole-shape building and editing of a half-edge solid on top of the Euler
// operators: point sets, line sets, open and closed polygons, vertex moves by
// index, edge contraction, and the block, circle, sphere, prism and cone
// builders with their re-divide and resize operations.
//
// Index-based operations name vertices by ID and rely on the numbering a
// cleared store hands out (1, 2, 3 ... in creation order): segment k of a
// line set is the edge between vertices 2k + 1 and 2k + 2; each primitive
// numbers its vertices as its builder below says. "Clear" means AllClear:
// every element deleted and the draw lists emptied. Edits made through the
// operators are recorded in the operator history while it is on; the
// primitive builders go through zv_IFSetHandle and record nothing. Every
// operation answers null, false or nothing without a store.

#include "zv_operation.h"

#include <vector>

class zv_Modify : public zv_Operation
{
public:
    explicit zv_Modify(zv_DataBase* db = nullptr) : zv_Operation(db) {}

    // --- points and lines ---

    // Clear, then one isolated vertex per position.
    void makePoint(int count, const zv_Vector* positions);
    // Nothing for null; clear, then one vertex per position.
    void makePoint(const std::vector<zv_Vector>* positions);
    // One more vertex, without clearing.
    zv_Vertex* pushPoint(const zv_Vector& position);
    // Nothing for null; clear, then per pair two vertices and an edge.
    void makeLines(int count, const zv_Vector* pairs);
    // Nothing for null; clear, then points 2i and 2i + 1 become segment i (an
    // odd last point is ignored).
    void makeLines(const std::vector<zv_Vector>* points);
    // One more segment, without clearing.
    zv_Edge* makeLine(const zv_Vector& start, const zv_Vector& end);
    // Moves vertices 2 line + 1 and 2 line + 2; false unless both exist.
    bool changeLine(int line, const zv_Vector& start, const zv_Vector& end);
    // Moves vertex 2 line + end + 1 (end not range-checked).
    bool setLinePos(int line, int end, const zv_Vector& position);
    // End 0 or 1 of segment 0; false for any other end.
    bool setLinePos(int end, const zv_Vector& position);

    // --- polygons ---

    // A chain of one vertex per point (at least 3), closed into a loop unless
    // open. Returns the loop; null for an open chain, too few points or a
    // failure (which reports and clears the whole solid).
    zv_Loop* makePolygon(const std::vector<zv_Vector>* points, bool open, bool clearFirst);
    zv_Loop* makePolygon(const std::vector<zv_Vector>* points, bool open)
    {
        return makePolygon(points, open, false);
    }
    zv_Loop* makePolygon(int count, const zv_Vector* points, bool open, bool clearFirst);
    zv_Loop* makePolygon(int count, const zv_Vector* points, bool open)
    {
        return makePolygon(count, points, open, false);
    }
    // Appends a vertex to the chain (open) or rebuilds the polygon with one
    // more vertex (closed).
    void pushPolygonVertex(const zv_Vector& position, bool open);

    // --- vertices by index ---

    // Moves the vertex with ID index - order + 1 (order: the caller's index base).
    bool moveVPosition(int index, const zv_Vector& position, int order);
    bool moveVPosition(int index, double x, double y, double z, int order);
    bool moveVPosition(int index, const double* xyz, int order);

    // --- edge contraction ---

    // Contracts an edge with a loop on both sides into its kept end (the right
    // half's start vertex when right is true, else the left half's), which then
    // moves to position.
    bool ContractEdge(zv_Edge* edge, const zv_Vector& position, bool right);
    // The same to the edge's midpoint.
    bool ContractEdge(zv_Edge* edge, bool right);
    // Whether the edge can be contracted without folding faces onto each other.
    bool checkContract(zv_Edge* edge);
    // Deletes the vertex with its edges and the loops about it and gives the
    // remaining ring one loop; null when a neighbour has fewer than 3 edges.
    zv_Loop* removeVertexInLoop(zv_Vertex* v);

    // --- primitives ---

    // Box of size x, y, z centred on the origin; vertex 1 at (x, y, z) / 2.
    void makeBlock(double x, double y, double z);
    // Disc at z = 0 of 4 div triangles about vertex 1 at the origin.
    void makeCircle(int div, double radius);
    // Sphere with poles on the y axis: 2 div - 1 rings of 4 div vertices.
    void makeSphere(int div, double radius);
    // Frustum of div sides, bottom ring at z = 0, top ring at z = -height.
    void makePrism(int div, double topRadius, double bottomRadius, double height);
    // Cone of div sides, base at z = 0, apex (vertex 2) at z = -height.
    void makeCone(int div, double radius, double height);

    void setCircleDivide(int div);
    void setSphereDivide(int div);
    void setPrismDivide(int div);
    void setConeDivide(int div);

    // Block resizes act only on a solid of 8 vertices and 6 loops. Sizes read
    // back from a zero coordinate of vertex 1 are refused with a report.
    void setBlockSize(double x, double y, double z);
    void setBlockSize(double length, int axis);
    void setBlockScale(double scale, int axis);
    void setBlockScale(double sx, double sy, double sz);
    void setBlockScale(double scale);
    // Radius changes read the current radius back from a vertex; a zero one is
    // refused with a report.
    void setCircleRadius(double radius);
    void setCircleScale(double scale);
    void setSphereRadius(double radius);
    void setSphereScale(double scale);
    void setPrismTopRadius(double radius);
    void setPrismBottomRadius(double radius);
    void setPrismHeight(double height);
    void setConeRadius(double radius);
    void setConeHeight(double height);

private:
    // Clears, builds the faces with a flag-true zv_IFSetHandle, rebuilds the
    // draw lists.
    void buildPrimitive(const std::vector<zv_Vector>& positions, const std::vector<std::vector<int>>& faces);
    // Moves every vertex, coordinates multiplied by the factors.
    void scaleAll(double fx, double fy, double fz, bool fromSecond = false);
    bool isBlock() const;
    // Moves vertices first .. first + count - 1 onto a ring of radius r at z.
    void placeRing(int first, int count, double radius, double z);
};
