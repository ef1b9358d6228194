#pragma once
// Solids with the meaning of line segments (zv_Line, object type 7), an open
// polyline (zv_Polyline, 8), a closed polygon (zv_Polygon, type given) and a
// closed line (zv_Closedline, 13). They add no data, only constructors and
// edits that forward to zv_Modify; the drawers draw their edges and the
// polygon's loop by the model's draw mode.

#include "zv_solid.h"

class zv_Line : public zv_Solid
{
public:
    // Points 2i and 2i + 1 become segment i (an odd last point is ignored);
    // null leaves the line empty.
    explicit zv_Line(const std::vector<zv_Vector>* points = nullptr);
    ~zv_Line() override;

    // Appends one segment; segment k is the edge between vertices 2k + 1 and 2k + 2.
    zv_Edge* pushLine(const zv_Vector& start, const zv_Vector& end);
    zv_Edge* pushLine(const zv_Vector* pair);
    // Replaces the whole line by one segment / by the segments of the points.
    void setValue(const zv_Vector* pair);
    void setValue(const std::vector<zv_Vector>* points);
    // Moves both ends of a segment; false when it does not exist.
    bool changeLine(int line, const zv_Vector& start, const zv_Vector& end);
    // Moves one end (end not range-checked: 2 names the next segment's first).
    bool setVertex(int line, int end, const zv_Vector& position);
    // Moves end 0 or 1 of segment 0, appending a zero segment first when the
    // line is empty; false for another end.
    bool setVertex(int end, const zv_Vector& position);
};

class zv_Polygon : public zv_Solid
{
public:
    // One closed chain with one loop when at least 3 points are given;
    // starts empty, palette included.
    explicit zv_Polygon(const std::vector<zv_Vector>* points = nullptr, int objectType = zv_OT_Polygon);
    ~zv_Polygon() override;

    // Rebuilds the polygon with one more vertex.
    void pushVertex(const zv_Vector& position);
    // Moves vertex index + 1, or pushes the position when it does not exist.
    void setVertex(int index, const zv_Vector& position);
    // Rebuilds the whole polygon; returns its loop.
    zv_Loop* setVertex(int count, const zv_Vector* points);
    zv_Loop* setVertex(const std::vector<zv_Vector>* points);
};

class zv_Polyline : public zv_Solid
{
public:
    // One open chain when at least 3 points are given, else empty.
    explicit zv_Polyline(const std::vector<zv_Vector>* points = nullptr);
    ~zv_Polyline() override;

    void pushVertex(const zv_Vector& position);
    void setVertex(int index, const zv_Vector& position);
    // Rebuilds the chain; null (an open chain has no loop).
    zv_Loop* setVertex(int count, const zv_Vector* points);
    zv_Loop* setVertex(const std::vector<zv_Vector>* points);
};

class zv_Closedline : public zv_Polygon
{
public:
    explicit zv_Closedline(const std::vector<zv_Vector>* points = nullptr);
    ~zv_Closedline() override;
};
