#pragma once
// Topology queries of a half-edge solid, in three layers that only follow the
// links between element records and hold no data. Every query answers null,
// 0 or an empty vector for a null argument. Ring walks stop on a null link and
// on a broken ring, so a damaged solid never hangs them.

#include "zv_topology.h"

#include <vector>

// One-step relations.
class zv_ReferenceL1
{
public:
    zv_Half* getVertexOneHalf(const zv_Vertex* v) const;
    // The edge of the vertex's one half; null for an isolated vertex.
    zv_Edge* getVertexOneEdge(const zv_Vertex* v) const;
    zv_Vertex* getHalfVertex(const zv_Half* h) const;
    // The other half of the half's edge.
    zv_Half* getHalfMate(const zv_Half* h) const;
    zv_Edge* getHalfEdge(const zv_Half* h) const;
    zv_Loop* getHalfLoop(const zv_Half* h) const;
    zv_Vertex* getEdgeRightVertex(const zv_Edge* e) const;
    zv_Vertex* getEdgeLeftVertex(const zv_Edge* e) const;
    zv_Half* getEdgeRightHalf(const zv_Edge* e) const;
    zv_Half* getEdgeLeftHalf(const zv_Edge* e) const;
    zv_Loop* getEdgeRightLoop(const zv_Edge* e) const;
    zv_Loop* getEdgeLeftLoop(const zv_Edge* e) const;
    // 0 null edge; 1 no loop on either side; 2 a loop on one side; 3 on both.
    int getEdgeStatus(const zv_Edge* e) const;
    zv_Half* getLoopOneHalf(const zv_Loop* l) const;
    zv_Vertex* getLoopOneVertex(const zv_Loop* l) const;
    zv_Edge* getLoopOneEdge(const zv_Loop* l) const;
};

// Rings: the walk about a vertex (from its one half to the next half of the
// mate) and the walk along a loop (next halves from its one half).
class zv_ReferenceL2 : public zv_ReferenceL1
{
public:
    // The halves that start at the vertex, in walk order.
    std::vector<zv_Half*> getVertexHalves(const zv_Vertex* v) const;
    std::vector<zv_Edge*> getVertexEdges(const zv_Vertex* v) const;
    // Loops of those halves (halves without one left out; repeats kept).
    std::vector<zv_Loop*> getVertexLoops(const zv_Vertex* v) const;
    int getVertexEdgeNum(const zv_Vertex* v) const;
    // The other end of the vertex's one edge.
    zv_Vertex* getVertexOneNeighbour(const zv_Vertex* v) const;
    std::vector<zv_Vertex*> getLoopVertices(const zv_Loop* l) const;
    std::vector<zv_Half*> getLoopHalves(const zv_Loop* l) const;
    std::vector<zv_Edge*> getLoopEdges(const zv_Loop* l) const;
    int getLoopVertexNum(const zv_Loop* l) const;
    // The loop across the half when the half lies on l; null otherwise or when
    // the other side has no loop or is l itself.
    zv_Loop* getLoopNeighbourByHalf(const zv_Loop* l, const zv_Half* h) const;
    // The first loop across l's ring from its one half, null when that first
    // hit lies across the one half itself or when there is none.
    zv_Loop* getLoopOneNeighbour(const zv_Loop* l) const;
};

// Relations across two steps.
class zv_ReferenceL3 : public zv_ReferenceL2
{
public:
    zv_Loop* getLoopNeighbourByEdge(const zv_Loop* l, const zv_Edge* e) const;
    zv_Loop* getVertexOneLoop(const zv_Vertex* v) const;
    // The edges about a joining a and b, in walk order about a.
    std::vector<zv_Edge*> getEdgesBetween(const zv_Vertex* a, const zv_Vertex* b) const;
    // The loops across l's ring, each once, in ring order.
    std::vector<zv_Loop*> getLoopNeighbours(const zv_Loop* l) const;
    // The other end of every half about the vertex.
    std::vector<zv_Vertex*> getVertexNeighbours(const zv_Vertex* v) const;
};
