#pragma once
// The editing layer of a half-edge solid: Euler-type operators that make and
// delete vertices, edges and loops, split and join edges and loops, move
// vertices and reverse all loops, keeping the links consistent and the draw
// lists current. While the history switch is on every successful operator
// records one command in the solid's own zv_History, and undo and redo replay
// the inverse or the same operator under the recorded IDs, so that elements
// come back in their old records. Operators report their errors on the error
// channel (class "zv_Operation") and answer null or false; an operator that
// refuses its arguments changes nothing.
//
// Element ID arguments: -1 makes a new ID, any other value revives that
// erased ID. The short forms pass -1 and false.

#include "zv_data_access.h"
#include "zv_history.h"

// Command codes of the operator history.
enum zv_OperationCommand
{
    zv_OC_MakeVertex = 1,
    zv_OC_DeleteVertex = 2,
    zv_OC_MoveVertex = 3,
    zv_OC_MakeEdge1 = 4,
    zv_OC_MakeEdge2 = 5,
    zv_OC_MakeEdge3 = 6,
    zv_OC_DeleteEdge1 = 7,
    zv_OC_DeleteEdge2 = 8,
    zv_OC_DeleteEdge3 = 9,
    zv_OC_MakeLoop = 10,
    zv_OC_DeleteLoop = 11,
    zv_OC_SeparateLoop = 12,
    zv_OC_UniteLoop = 13,
    zv_OC_SeparateEdge = 14,
    zv_OC_UniteEdge = 15,
    zv_OC_ReverseLoops = 16
};

class zv_Operation : public zv_DrawCache
{
public:
    // Attaches the store (may be null), clears the history, turns both
    // switches off and every existing loop's tessellation switch off.
    explicit zv_Operation(zv_DataBase* db = nullptr);
    ~zv_Operation();

    zv_Vertex* makeVertex(const zv_Vector& position, int vertexID = -1);
    // Deletes an isolated vertex; "Vertex Connection Error." when it has an edge.
    bool DeleteVertex(zv_Vertex* v);
    bool deleteVertex(zv_Vertex* v) { return DeleteVertex(v); }
    // Moves the vertex and resets the loop caches and normals about it.
    bool moveVertex(zv_Vertex* v, const zv_Vector& position);

    // Joins two isolated vertices with a lone edge (left half from vA).
    zv_Edge* MakeEdge1(zv_Vertex* vA, zv_Vertex* vB, int edgeID = -1, int halfID1 = -1, int halfID2 = -1);
    // Joins the connected vertex vA to the isolated vB, entering vA's ring
    // between h1 (ending at vA) and h2 (starting at vA).
    zv_Edge* MakeEdge2(zv_Vertex* vA, zv_Vertex* vB, zv_Half* h1, zv_Half* h2, bool keepSides,
                       bool moveOneHalf, int edgeID = -1, int halfID1 = -1, int halfID2 = -1);
    // Joins two connected vertices between h1/h2 at vA and h3/h4 at vB.
    zv_Edge* MakeEdge3(zv_Vertex* vA, zv_Vertex* vB, zv_Half* h1, zv_Half* h2, zv_Half* h3, zv_Half* h4,
                       bool moveOneHalfA, bool moveOneHalfB, int edgeID = -1, int halfID1 = -1,
                       int halfID2 = -1);
    // Chooses MakeEdge1, 2 or 3 by the halves given.
    zv_Edge* makeEdge(zv_Vertex* vA, zv_Vertex* vB, zv_Half* h1 = nullptr, zv_Half* h2 = nullptr,
                      zv_Half* h3 = nullptr, zv_Half* h4 = nullptr);

    // Deletes a lone segment (its halves form a ring of two).
    bool DeleteEdge1(zv_Edge* e);
    // Deletes the edge of h whose end vertex has no other edge.
    bool DeleteEdge2(zv_Half* h);
    // Deletes an edge whose both ends keep other edges.
    bool DeleteEdge3(zv_Edge* e);
    // Deletes an edge without loops on either side, choosing the form above.
    bool deleteEdge(zv_Edge* e);

    // Gives a loop (a new one when makeNew or no loop is given) to the ring
    // of h; undoes its own changes when it fails. Records nothing.
    zv_Loop* SetLoop(zv_Half* h, bool makeNew, zv_Loop* loop, int loopID = -1);
    zv_Loop* makeLoop(zv_Half* h, int loopID = -1);
    // Takes the loop off its ring (the ring stays).
    bool deleteLoop(zv_Loop* l);
    // Splits the loop of h1 and h2 by a new edge from the end of h1 to the
    // start of h2; the new loop takes the ring (hA, h2, ..., h1).
    zv_Edge* separateLoop(zv_Half* h1, zv_Half* h2, zv_Half* oneHalf1 = nullptr, zv_Half* oneHalf2 = nullptr,
                          bool moveOneHalfA = false, bool moveOneHalfB = false, int edgeID = -1,
                          int halfID1 = -1, int halfID2 = -1, int loopID = -1);
    // Removes an edge between two loops; the loop of its right half keeps the
    // joined ring (with oneHalf as its one half when given).
    bool uniteLoop(zv_Edge* e, zv_Half* oneHalf = nullptr);
    // Puts a new vertex on the edge (at position, or the midpoint for null).
    zv_Vertex* separateEdge(zv_Edge* e, bool useLeft = false, bool newLeft = false,
                            bool moveLoopHalf1 = false, bool moveLoopHalf2 = false,
                            const zv_Vector* position = nullptr, int vertexID = -1, int edgeID = -1,
                            int halfID1 = -1, int halfID2 = -1);
    // Removes a vertex of exactly two edges between two loops of more than
    // three halves; one edge spans the gap.
    bool uniteEdge(zv_Vertex* v);
    // Reverses the orientation of every ring.
    void reverseLoops();

    // The solid-wide tessellation switch: on sets every loop's switch on and
    // builds its triangles at once; off sets every loop's switch off.
    void setTesselateMode(bool on);
    bool getTesselateMode() const { return tessMode; }
    // Resets the normal of every vertex of every loop about v.
    void resetVertexNormals(zv_Vertex* v);

    // Off also empties the history.
    void setHistoryMode(bool on);
    bool getHistoryMode() const { return historyMode; }
    // Marks the current command as the end of a user step.
    void setHistoryMark();
    void printHistorySize() const;
    // Runs the inverse of one command, or the command again.
    void undoCommand(const zv_HistoryCommand& com);
    void redoCommand(const zv_HistoryCommand& com);
    // Undoes back to the previous mark / redoes up to the next mark; false
    // when there is nothing to undo / redo. Replaying records nothing.
    bool undoOperation();
    bool redoOperation();

private:
    // History records.
    void record(int code, std::initializer_list<int> ints, std::initializer_list<bool> bools = {},
                std::initializer_list<zv_Vector> vecs = {});
    // A new edge and its two halves; on a failure (an ID that cannot be
    // revived) what was made is deleted again and the result is false.
    bool makeEdgeRecords(int edgeID, int halfID1, int halfID2, zv_Edge*& e, zv_Half*& hA, zv_Half*& hB);
    // Checks that giving loop to the ring (in ring order from its start) would
    // succeed: the mate of no half after the start lies on the loop by then.
    bool ringAcceptsLoop(const std::vector<zv_Half*>& ring, const zv_Loop* loop) const;

    zv_History history;
    bool historyMode = false;
    bool tessMode = false;
};
