#pragma once

#include "zv_object.h"
#include "zv_vector.h"

// Free geometry on points, lines and segments. Tolerances: 1e-8 for squared
// lengths of cross products, near-zero divisors and parameter ranges;
// 0.99999999 for the cosine of a straight angle. None of these report.

// True when p lies on the line through a and b (always when a equals b).
bool zv_IsOnLine(const zv_Vector& a, const zv_Vector& b, const zv_Vector& p);
// True when p lies strictly between a and b; when p equals a or b, the flag ends.
bool zv_IsOnLineSegment(const zv_Vector& a, const zv_Vector& b, const zv_Vector& p, bool ends);
// True when the lines through a-b and c-d meet: coplanar and not parallel, or
// the same line.
bool zv_IsCrossLine(const zv_Vector& a, const zv_Vector& b, const zv_Vector& c, const zv_Vector& d);
// True when the segments a-b and c-d meet. With ends true, touching at an end
// point counts; with ends false only a crossing inside both segments does.
bool zv_IsCrossLineSegment(const zv_Vector& a, const zv_Vector& b, const zv_Vector& c, const zv_Vector& d,
                           bool ends);
// Cosine of the angle between a and b; 0 when either is zero.
double zv_CalcCosine(const zv_Vector& a, const zv_Vector& b);
// (x, y, z) with x a + y b + z c = v; the zero vector when a, b, c are not a basis.
zv_Vector zv_GetBasisCoord(const zv_Vector& v, const zv_Vector& a, const zv_Vector& b, const zv_Vector& c);
double zv_Clamp(double x, double lo, double hi);
// Smallest distance between the segments p1-q1 and p2-q2. Writes the
// parameters s, t and the closest points c1 = p1 + s (q1 - p1) and
// c2 = p2 + t (q2 - p2).
double zv_SegmentSegmentDistance(const zv_Vector& p1, const zv_Vector& q1, const zv_Vector& p2,
                                 const zv_Vector& q2, double& s, double& t, zv_Vector& c1, zv_Vector& c2);
// Closest point out = a + t (b - a) with t in [0, 1]; a segment shorter than
// 1e-4 counts as the point a (t = 0).
void zv_ClosestPointOnSegment(const zv_Vector& p, const zv_Vector& a, const zv_Vector& b, double& t,
                              zv_Vector& out);

// A plane: base point, two unit directions U and V in it, and the unit normal
// U x V. Used for mouse work (ray crossings) and drag planes. The distance of
// the plane from the origin is cached on first use.
class zv_Plane : public zv_BaseObject
{
public:
    // Base (0, 0, 0), U (1, 0, 0), V (0, 1, 0), normal (0, 0, 1).
    zv_Plane();

    // False and unchanged for a zero normal. U and V are chosen from the normal.
    bool setPointAndNormal(const zv_Vector& point, const zv_Vector& normal);
    // Base p1, U and V along p2 - p1 and p3 - p1 (not made perpendicular).
    // False and unchanged when the points are on one line.
    bool setThreePoints(const zv_Vector& p1, const zv_Vector& p2, const zv_Vector& p3);
    // Base point, U along u, V the part of v perpendicular to U. False and
    // unchanged when u and v are parallel.
    bool setPointAndVectors(const zv_Vector& point, const zv_Vector& u, const zv_Vector& v);

    zv_Vector getBasePoint() const { return basePoint; }
    zv_Vector getUVector() const { return uVec; }
    zv_Vector getVVector() const { return vVec; }
    zv_Vector getNormal() const { return normal; }
    // base point + u U + v V
    zv_Vector getPoint(double u, double v) const;
    // Distance of p from the plane.
    double getDistance(const zv_Vector& p) const;
    // Distance of the plane from the origin.
    double getDistance() const;

    // The direction lies in the plane.
    bool isParallel(const zv_Vector& w) const;
    // The direction is perpendicular to the plane.
    bool isVertical(const zv_Vector& w) const;
    bool isParallel(const zv_Plane& p) const;
    bool isVertical(const zv_Plane& p) const;

    // Parameter t of the crossing of the line p1-p2 (t = 0 at p1, 1 at p2, not
    // limited to the segment). False when the line is parallel to the plane.
    bool getCrossParam(const zv_Vector& p1, const zv_Vector& p2, double& t) const;
    // Crossing point q = (1 - t) p1 + t p2.
    bool getCrossPoint(const zv_Vector& p1, const zv_Vector& p2, zv_Vector& q) const;
    // Crossing point q, its line parameter t and its plane coordinates (u, v).
    bool getCrossPointUV(const zv_Vector& p1, const zv_Vector& p2, zv_Vector& q, double& t, double& u,
                         double& v) const;
    bool getCrossUV(const zv_Vector& p1, const zv_Vector& p2, double& u, double& v) const;

private:
    void updateDistance() const;

    zv_Vector basePoint;
    zv_Vector uVec;
    zv_Vector vVec;
    zv_Vector normal;
    mutable double distance;
    mutable bool distanceValid;
};
