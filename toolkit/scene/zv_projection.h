#pragma once

#include "zv_color.h"
#include "zv_object.h"

// How a scene is projected onto the window. The kind says which projection a
// renderer applies: 1 perspective, 2 frustum, 3 orthographic; 0 (the plain
// base) and any other value apply none. Object type 38 + kind for kinds 0..3.
class zv_Projection : public zv_BaseObject
{
public:
    explicit zv_Projection(int kind = 0);

    // Kinds 0..3 also set the object type; other kinds keep it.
    void setMode(int kind);
    int getMode() const { return kind; }

private:
    int kind;
};

// A symmetric perspective given by its full vertical field of view (radians).
// The aspect ratio is the window's. The setters refuse values out of range
// with a report and keep the old value; near and far are not compared.
class zv_Perspective : public zv_Projection
{
public:
    explicit zv_Perspective(double fovy = 0.6981317007977318, double nearDist = 1, double farDist = 6000);
    zv_Perspective(const zv_Perspective& other);
    zv_Perspective& operator=(const zv_Perspective& other);

    // 0 < fovy <= pi.
    void setFovy(double fovy);
    // > 0.
    void setNear(double nearDist);
    // > 0.
    void setFar(double farDist);
    void setAll(double fovy, double nearDist, double farDist);
    double getFovy() const { return fovy; }
    double getNear() const { return nearDist; }
    double getFar() const { return farDist; }

private:
    void copyFrom(const zv_Perspective& other);

    double fovy = 0.6981317007977318;
    double nearDist = 1;
    double farDist = 6000;
};

// The six values shared by the frustum and the orthographic box: left, right,
// bottom and top edges, near and far distances; stored unchecked.
class zv_ProjectionBox : public zv_Projection
{
public:
    void setLeft(double v) { left = v; }
    void setRight(double v) { right = v; }
    void setBottom(double v) { bottom = v; }
    void setTop(double v) { top = v; }
    void setNear(double v) { nearDist = v; }
    void setFar(double v) { farDist = v; }
    void setAll(double left, double right, double bottom, double top, double nearDist, double farDist);
    double getLeft() const { return left; }
    double getRight() const { return right; }
    double getBottom() const { return bottom; }
    double getTop() const { return top; }
    double getNear() const { return nearDist; }
    double getFar() const { return farDist; }

protected:
    zv_ProjectionBox(int kind, double left, double right, double bottom, double top, double nearDist,
                     double farDist);
    // Copies the six values (the kind stays).
    void copyBox(const zv_ProjectionBox& other);

private:
    double left, right, bottom, top, nearDist, farDist;
};

// A general perspective frustum, with the meaning of glFrustum; no checks.
class zv_Frustum : public zv_ProjectionBox
{
public:
    explicit zv_Frustum(double left = -10, double right = 10, double bottom = -10, double top = 10,
                        double nearDist = 1, double farDist = 6000);
    zv_Frustum(const zv_Frustum& other);
    zv_Frustum& operator=(const zv_Frustum& other);
};

// An orthographic box, with the meaning of glOrtho; no checks.
class zv_Ortho : public zv_ProjectionBox
{
public:
    explicit zv_Ortho(double left = -500, double right = 500, double bottom = -500, double top = 500,
                      double nearDist = 0, double farDist = 10000);
    zv_Ortho(const zv_Ortho& other);
    zv_Ortho& operator=(const zv_Ortho& other);
};

// Fog of a scene. Mode 0 linear (start..end), 1 exponential, 2 exponential
// squared (density), 3 off; quality is the hint (0 fastest, 1 nicest, 2 don't
// care). Every setter raises the changed flag, which the renderer consumes
// with checkChanged to re-apply the fog only when needed.
class zv_Fog
{
public:
    zv_Fog();

    void setMode(int mode);
    void setQuality(int quality);
    void setDensity(double density);
    void setRange(double start, double end);
    void setColor(const zv_Color& color);
    void setColor(float r, float g, float b, float a);
    void setColor(double r, double g, double b, double a);

    int getMode() const { return mode; }
    int getQuality() const { return quality; }
    double getDensity() const { return density; }
    double getStart() const { return start; }
    double getEnd() const { return end; }
    zv_Color getColor() const { return color; }

    // True once after a setter (or construction), clearing the flag.
    bool checkChanged();

private:
    int mode = 3;
    int quality = 2;
    double start = 1.0;
    double end = 5.0;
    double density = 0.35;
    bool changed = true;
    zv_Color color;
};
