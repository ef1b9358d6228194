/*
 * Forwards the line, polygon, polyline and closed line shapes to the zv_Modify builders. Each
 * constructor sets the object type, then builds from the points. setValue and the point-list forms
 * of setVertex rebuild the whole shape, while setVertex with an index moves vertex index + 1 or
 * appends a vertex when that ID does not exist. Polygon and polyline differ only in the open flag
 * they pass to makePolygon and pushPolygonVertex.
 */
#include "zv_line_shapes.h"

#include <climits>

// ---------------------------------------------------------------------------
// zv_Line

zv_Line::zv_Line(const std::vector<zv_Vector>* points)
{
    setObjectType(zv_OT_Line);
    makeLines(points);
}

zv_Line::~zv_Line() = default;

zv_Edge* zv_Line::pushLine(const zv_Vector& start, const zv_Vector& end)
{
    return makeLine(start, end);
}

zv_Edge* zv_Line::pushLine(const zv_Vector* pair)
{
    return pair ? makeLine(pair[0], pair[1]) : nullptr;
}

void zv_Line::setValue(const zv_Vector* pair)
{
    makeLines(1, pair);
}

void zv_Line::setValue(const std::vector<zv_Vector>* points)
{
    makeLines(points);
}

bool zv_Line::changeLine(int line, const zv_Vector& start, const zv_Vector& end)
{
    return zv_Modify::changeLine(line, start, end);
}

bool zv_Line::setVertex(int line, int end, const zv_Vector& position)
{
    return setLinePos(line, end, position);
}

bool zv_Line::setVertex(int end, const zv_Vector& position)
{
    // An empty store has no vertex, so a zero-length segment is made first to give vertices 1 and
    // 2; setLinePos still refuses any end other than 0 or 1.
    if (!getNextVertex(nullptr))
        makeLine(zv_Vector(0, 0, 0), zv_Vector(0, 0, 0));
    return setLinePos(end, position);
}

// ---------------------------------------------------------------------------
// zv_Polygon and zv_Closedline

zv_Polygon::zv_Polygon(const std::vector<zv_Vector>* points, int objectType)
{
    setObjectType(objectType);
    clearAll(true);
    // Fewer than 3 points make makePolygon return null, leaving the polygon empty.
    if (points)
        makePolygon(points, false, true);
}

zv_Polygon::~zv_Polygon() = default;

void zv_Polygon::pushVertex(const zv_Vector& position)
{
    pushPolygonVertex(position, false);
}

void zv_Polygon::setVertex(int index, const zv_Vector& position)
{
    // The check keeps index + 1 from overflowing, and vertex IDs start at 1. For a polygon of 4
    // vertices, index 4 asks for vertex 5; no such vertex exists, so the polygon is rebuilt with
    // the position as a fifth vertex. A negative index pushes too.
    zv_Vertex* v = index >= 0 && index < INT_MAX ? getVData(index + 1) : nullptr;
    if (v)
        moveVertex(v, position);
    else
        pushVertex(position);
}

zv_Loop* zv_Polygon::setVertex(int count, const zv_Vector* points)
{
    return makePolygon(count, points, false, true);
}

zv_Loop* zv_Polygon::setVertex(const std::vector<zv_Vector>* points)
{
    return makePolygon(points, false, true);
}

zv_Closedline::zv_Closedline(const std::vector<zv_Vector>* points) : zv_Polygon(points, zv_OT_Closedline) {}

zv_Closedline::~zv_Closedline() = default;

// ---------------------------------------------------------------------------
// zv_Polyline

zv_Polyline::zv_Polyline(const std::vector<zv_Vector>* points)
{
    setObjectType(zv_OT_Polyline);
    // With open true, makePolygon builds the chain and always returns null.
    makePolygon(points, true, true);
}

zv_Polyline::~zv_Polyline() = default;

void zv_Polyline::pushVertex(const zv_Vector& position)
{
    pushPolygonVertex(position, true);
}

void zv_Polyline::setVertex(int index, const zv_Vector& position)
{
    // As in zv_Polygon, except that a missing vertex extends the chain from its last vertex
    // instead of rebuilding.
    zv_Vertex* v = index >= 0 && index < INT_MAX ? getVData(index + 1) : nullptr;
    if (v)
        moveVertex(v, position);
    else
        pushVertex(position);
}

zv_Loop* zv_Polyline::setVertex(int count, const zv_Vector* points)
{
    return makePolygon(count, points, true, true);
}

zv_Loop* zv_Polyline::setVertex(const std::vector<zv_Vector>* points)
{
    return makePolygon(points, true, true);
}
