/*
 * Implements the projection kinds and the fog settings of a scene. Each projection holds its kind
 * through setMode, which also sets the object type for kinds 0..3. The perspective passes every
 * value through range-checked setters. The frustum and the orthographic box store their six values
 * unchecked through zv_ProjectionBox. Copies and assignments restore the kind first and then copy
 * only the values. Every fog setter raises a changed flag that checkChanged reports once and then
 * clears.
 */
#include "zv_projection.h"

#include "zv_error.h"

// The kind starts at 0 and the object type at the default, so a kind outside 0..3 keeps the
// default object type.
zv_Projection::zv_Projection(int kind) : zv_BaseObject(zv_OT_Default), kind(0)
{
    setMode(kind);
}

void zv_Projection::setMode(int k)
{
    kind = k;
    // Kind 2 gives zv_OT_Projection + 2; a kind of 7 is stored, but the object type stays what it
    // was.
    if (k >= 0 && k <= 3)
        setObjectType(zv_OT_Projection + k);
}

zv_Perspective::zv_Perspective(double fovyArg, double nearArg, double farArg) : zv_Projection(1)
{
    setFovy(fovyArg);
    setNear(nearArg);
    setFar(farArg);
}

// The members start at their defaults and the other's values then pass through the checked
// setters; those values were accepted once, so they are accepted again.
zv_Perspective::zv_Perspective(const zv_Perspective& other) : zv_Projection(1)
{
    copyFrom(other);
}

zv_Perspective& zv_Perspective::operator=(const zv_Perspective& other)
{
    // Restores kind 1 and its object type in case setMode changed them, then copies the values.
    setMode(1);
    copyFrom(other);
    return *this;
}

void zv_Perspective::copyFrom(const zv_Perspective& other)
{
    setFovy(other.fovy);
    setNear(other.nearDist);
    setFar(other.farDist);
}

void zv_Perspective::setFovy(double v)
{
    // Pi itself is allowed, while zero and negatives are not; a refused value is reported and fovy
    // keeps its previous value.
    if (v > 0 && v <= 3.141592653589793)
        fovy = v;
    else
        zv_PutError("zv_Perspective", "setFovy", 1, "Fovy Angle Error.");
}

void zv_Perspective::setNear(double v)
{
    if (v > 0)
        nearDist = v;
    else
        zv_PutError("zv_Perspective", "setNear", 1, "Near Plane Distance Error.");
}

void zv_Perspective::setFar(double v)
{
    if (v > 0)
        farDist = v;
    else
        zv_PutError("zv_Perspective", "setFar", 1, "Far Plane Distance Error.");
}

// Each value is checked on its own, so one refused value does not stop the others from being set.
void zv_Perspective::setAll(double fovyArg, double nearArg, double farArg)
{
    setFovy(fovyArg);
    setNear(nearArg);
    setFar(farArg);
}

zv_ProjectionBox::zv_ProjectionBox(int kind, double l, double r, double b, double t, double n, double f)
    : zv_Projection(kind), left(l), right(r), bottom(b), top(t), nearDist(n), farDist(f)
{
}

void zv_ProjectionBox::setAll(double l, double r, double b, double t, double n, double f)
{
    left = l;
    right = r;
    bottom = b;
    top = t;
    nearDist = n;
    farDist = f;
}

void zv_ProjectionBox::copyBox(const zv_ProjectionBox& o)
{
    setAll(o.left, o.right, o.bottom, o.top, o.nearDist, o.farDist);
}

zv_Frustum::zv_Frustum(double l, double r, double b, double t, double n, double f)
    : zv_ProjectionBox(2, l, r, b, t, n, f)
{
}

zv_Frustum::zv_Frustum(const zv_Frustum& o) : zv_ProjectionBox(2, 0, 0, 0, 0, 0, 0)
{
    copyBox(o);
}

// setMode(2) restores the kind and object type; copyBox alone would leave them as they were.
zv_Frustum& zv_Frustum::operator=(const zv_Frustum& o)
{
    setMode(2);
    copyBox(o);
    return *this;
}

zv_Ortho::zv_Ortho(double l, double r, double b, double t, double n, double f)
    : zv_ProjectionBox(3, l, r, b, t, n, f)
{
}

zv_Ortho::zv_Ortho(const zv_Ortho& o) : zv_ProjectionBox(3, 0, 0, 0, 0, 0, 0)
{
    copyBox(o);
}

zv_Ortho& zv_Ortho::operator=(const zv_Ortho& o)
{
    setMode(3);
    copyBox(o);
    return *this;
}

zv_Fog::zv_Fog() : color(0.5f, 0.5f, 0.5f) {}

void zv_Fog::setMode(int m)
{
    mode = m;
    changed = true;
}

void zv_Fog::setQuality(int q)
{
    quality = q;
    changed = true;
}

void zv_Fog::setDensity(double d)
{
    density = d;
    changed = true;
}

void zv_Fog::setRange(double s, double e)
{
    start = s;
    end = e;
    changed = true;
}

void zv_Fog::setColor(const zv_Color& c)
{
    color = c;
    changed = true;
}

void zv_Fog::setColor(float r, float g, float b, float a)
{
    color.set(r, g, b, a);
    changed = true;
}

void zv_Fog::setColor(double r, double g, double b, double a)
{
    color.set(r, g, b, a);
    changed = true;
}

bool zv_Fog::checkChanged()
{
    if (!changed)
        return false;
    changed = false;
    return true;
}
