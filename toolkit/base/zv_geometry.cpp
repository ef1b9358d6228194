/*
 * Line, segment and plane geometry built on a few private helpers. solveColumns inverts a matrix
 * whose columns are three vectors, which expresses a fourth vector in that basis. unitAlong
 * normalises and reports a zero vector. lineParameters combines both to place two lines relative
 * to each other, and strictlyInside tests betweenness by the angle seen from the point. The
 * plane's three setters keep base point, U, V and normal consistent, and each setter invalidates
 * the cached origin distance that getCrossParam and getDistance() use.
 */
#include "zv_geometry.h"

#include <cmath>

#include "zv_matrix.h"

namespace {

// Solves x c0 + y c1 + z c2 = rhs. False when the columns are not a basis.
bool solveColumns(const zv_Vector& c0, const zv_Vector& c1, const zv_Vector& c2, const zv_Vector& rhs,
                  zv_Vector& out)
{
    zv_Matrix m;
    const zv_Vector* cols[3] = {&c0, &c1, &c2};
    // Each vector fills a column, so m times (x, y, z) is x c0 + y c1 + z c2. Multiplying rhs by
    // the inverse therefore gives the coefficients.
    for (int c = 0; c < 3; c++) {
        m[0][c] = cols[c]->x;
        m[1][c] = cols[c]->y;
        m[2][c] = cols[c]->z;
    }
    if (!m.inverse())
        return false;
    out = m * zv_HVector(rhs, 1);
    return true;
}

// Unit vector along v, or false when v is zero.
bool unitAlong(const zv_Vector& v, zv_Vector& out)
{
    out = v;
    return out.normalize();
}

// Solves a + s (b - a) + k n = c + r (d - c) with n the unit normal of the
// plane spanned by the two directions; |k| is the distance between the two
// lines. False when the directions are parallel.
bool lineParameters(const zv_Vector& a, const zv_Vector& b, const zv_Vector& c, const zv_Vector& d, double& s,
                    double& r, double& k)
{
    // w runs from d to c so that moving r (d - c) to the left side gives s u + r w + k n = c - a,
    // which is the column form solveColumns takes. A zero u × w means parallel directions, or a
    // zero-length segment.
    zv_Vector u = b - a, w = c - d, n;
    if (!unitAlong(u ^ w, n))
        return false;
    zv_Vector sol;
    if (!solveColumns(u, w, n, c - a, sol))
        return false;
    s = sol.x;
    r = sol.y;
    k = sol.z;
    return true;
}

// True when p lies strictly inside a-b, tested by the unit vectors along
// a - p and b - p.
bool strictlyInside(const zv_Vector& a, const zv_Vector& b, const zv_Vector& p, double& cosine)
{
    zv_Vector e1, e2;
    if (!unitAlong(a - p, e1) || !unitAlong(b - p, e2)) {
        cosine = 1;
        return false;
    }
    cosine = e1 * e2;
    // For p midway, e1 and e2 point opposite ways and the cosine is -1. For p beyond b they point
    // the same way and the cosine is near 1. The value 1 also covers p equal to an end, and
    // zv_IsCrossLineSegment relies on that.
    return cosine < -0.99999999;
}

} // namespace

bool zv_IsOnLine(const zv_Vector& a, const zv_Vector& b, const zv_Vector& p)
{
    // The cross product vanishes for collinear points. The squared length is compared absolutely,
    // so the tolerance effectively tightens as the distances grow.
    return ((p - a) ^ (p - b)).dist2() < 1e-8;
}

bool zv_IsOnLineSegment(const zv_Vector& a, const zv_Vector& b, const zv_Vector& p, bool ends)
{
    if (p == a || p == b)
        return ends;
    double cosine;
    return strictlyInside(a, b, p, cosine);
}

bool zv_IsCrossLine(const zv_Vector& a, const zv_Vector& b, const zv_Vector& c, const zv_Vector& d)
{
    double s, r, k;
    if (lineParameters(a, b, c, d, s, r, k))
        return std::fabs(k) <= 1e-8;
    // Parallel directions, or a zero-length segment: the lines meet only when they coincide, which
    // is tested with c.
    return zv_IsOnLine(a, b, c);
}

bool zv_IsCrossLineSegment(const zv_Vector& a, const zv_Vector& b, const zv_Vector& c, const zv_Vector& d,
                           bool ends)
{
    if (ends && (a == c || a == d || b == c || b == d))
        return true;
    double s, r, k;
    if (lineParameters(a, b, c, d, s, r, k)) {
        if (std::fabs(k) > 1e-8)
            return false;
        // With ends, the parameter range is widened by 1e-8 on each side; without, it is narrowed
        // by the same amount.
        if (ends)
            return s > -1e-8 && s < 1.00000001 && r > -1e-8 && r < 1.00000001;
        return s > 1e-8 && s < 0.99999999 && r > 1e-8 && r < 0.99999999;
    }
    // Parallel: the segments meet when they overlap on one line.
    double cosine;
    if (strictlyInside(a, b, c, cosine))
        return true;
    // A cosine below 0.99999999 (but not already a straight angle) means c lies off the line
    // through a and b, so the parallel segments cannot meet. A cosine near 1 means c is on that
    // line beyond a or b, or equal to one of them.
    if (cosine < 0.99999999)
        return false;
    // The remaining cases are d inside a-b, a or b inside c-d, or the same non-degenerate segment.
    // Collinear segments that only share an end point give false here.
    return strictlyInside(a, b, d, cosine) || strictlyInside(c, d, a, cosine) ||
           strictlyInside(c, d, b, cosine) || (a != b && ((a == c && b == d) || (a == d && b == c)));
}

double zv_CalcCosine(const zv_Vector& a, const zv_Vector& b)
{
    zv_Vector ua, ub;
    if (!unitAlong(a, ua) || !unitAlong(b, ub))
        return 0;
    // The clamp absorbs rounding that pushes the dot product of two unit vectors slightly past ±1.
    return zv_Clamp(ua * ub, -1, 1);
}

zv_Vector zv_GetBasisCoord(const zv_Vector& v, const zv_Vector& a, const zv_Vector& b, const zv_Vector& c)
{
    zv_Vector out;
    if (!solveColumns(a, b, c, v, out))
        return zv_Vector();
    return out;
}

double zv_Clamp(double x, double lo, double hi)
{
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

double zv_SegmentSegmentDistance(const zv_Vector& p1, const zv_Vector& q1, const zv_Vector& p2,
                                 const zv_Vector& q2, double& s, double& t, zv_Vector& c1, zv_Vector& c2)
{
    zv_Vector d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double A = d1 * d1, E = d2 * d2, F = d2 * r;
    if (A < 1e-8 && E < 1e-8) {
        s = t = 0;
        c1 = p1;
        c2 = p2;
        return (p1 - p2).dist();
    }
    if (A < 1e-8) {
        s = 0;
        t = zv_Clamp(F / E, 0, 1);
    } else {
        double G = d1 * r;
        if (E < 1e-8) {
            t = 0;
            s = zv_Clamp(-G / A, 0, 1);
        } else {
            double B = d1 * d2;
            double D = A * E - B * B;
            // The squared distance |r + s d1 - t d2|² is minimised for s, then t follows from s.
            // If t is clamped, s is recomputed for that end. Parallel segments give D = 0, which
            // pins s to 0. Example: p1 (0,0,0), q1 (2,0,0), p2 (1,1,0), q2 (1,3,0) give s 0.5 and
            // t -0.5. t becomes 0 and s stays 0.5, so the distance is 1.
            s = D == 0 ? 0 : zv_Clamp((B * F - G * E) / D, 0, 1);
            t = (B * s + F) / E;
            if (t < 0) {
                t = 0;
                s = zv_Clamp(-G / A, 0, 1);
            } else if (t > 1) {
                t = 1;
                s = zv_Clamp((B - G) / A, 0, 1);
            }
        }
    }
    c1 = p1 + s * d1;
    c2 = p2 + t * d2;
    return (c1 - c2).dist();
}

void zv_ClosestPointOnSegment(const zv_Vector& p, const zv_Vector& a, const zv_Vector& b, double& t,
                              zv_Vector& out)
{
    zv_Vector ab = b - a;
    double len2 = ab * ab;
    t = len2 < 1e-8 ? 0 : zv_Clamp(((p - a) * ab) / len2, 0, 1);
    out = a + t * ab;
}

// zv_Plane

zv_Plane::zv_Plane()
    : zv_BaseObject(zv_OT_Plane), basePoint(0, 0, 0), uVec(1, 0, 0), vVec(0, 1, 0), normal(0, 0, 1),
      distance(0), distanceValid(false)
{
}

bool zv_Plane::setPointAndNormal(const zv_Vector& point, const zv_Vector& nrm)
{
    zv_Vector n;
    if (!unitAlong(nrm, n))
        return false;
    basePoint = point;
    // Near ±z, n × (n + z) is zero or tiny, so fixed axes are used instead. For -z, V becomes
    // (0,-1,0) so that U × V still equals the normal (0,0,-1).
    if (std::fabs(n.z) > 0.99999999) {
        uVec.set(1, 0, 0);
        if (n.z > 0) {
            vVec.set(0, 1, 0);
            normal.set(0, 0, 1);
        } else {
            vVec.set(0, -1, 0);
            normal.set(0, 0, -1);
        }
    } else {
        normal = n;
        // n × (n + z) equals n × z, which is horizontal and perpendicular to n. V = n × U then
        // makes U × V = n, a right-handed unit frame.
        unitAlong(n ^ zv_Vector(n.x, n.y, n.z + 1), uVec);
        unitAlong(n ^ uVec, vVec);
    }
    distanceValid = false;
    return true;
}

bool zv_Plane::setThreePoints(const zv_Vector& p1, const zv_Vector& p2, const zv_Vector& p3)
{
    zv_Vector e1 = p2 - p1, e2 = p3 - p1;
    if ((e1 ^ e2).dist2() < 1e-8)
        return false;
    basePoint = p1;
    unitAlong(e1, uVec);
    unitAlong(e2, vVec);
    // U and V need not be perpendicular; the normal is made a unit vector so
    // that the distance queries hold.
    unitAlong(uVec ^ vVec, normal);
    distanceValid = false;
    return true;
}

bool zv_Plane::setPointAndVectors(const zv_Vector& point, const zv_Vector& u, const zv_Vector& v)
{
    if ((u ^ v).dist2() < 1e-8)
        return false;
    basePoint = point;
    unitAlong(u, uVec);
    unitAlong(v.perp(uVec), vVec);
    // U and V are perpendicular unit vectors, so their cross product is already a unit normal.
    normal = uVec ^ vVec;
    distanceValid = false;
    return true;
}

zv_Vector zv_Plane::getPoint(double u, double v) const
{
    return basePoint + u * uVec + v * vVec;
}

double zv_Plane::getDistance(const zv_Vector& p) const
{
    return std::fabs((p - basePoint) * normal);
}

double zv_Plane::getDistance() const
{
    updateDistance();
    return std::fabs(distance);
}

bool zv_Plane::isParallel(const zv_Vector& w) const
{
    return std::fabs(normal * w) < 1e-8;
}

bool zv_Plane::isVertical(const zv_Vector& w) const
{
    return (normal ^ w).dist2() < 1e-8;
}

bool zv_Plane::isParallel(const zv_Plane& p) const
{
    return (normal ^ p.normal).dist2() < 1e-8;
}

bool zv_Plane::isVertical(const zv_Plane& p) const
{
    return std::fabs(normal * p.normal) < 1e-8;
}

bool zv_Plane::getCrossParam(const zv_Vector& p1, const zv_Vector& p2, double& t) const
{
    double denom = normal * (p2 - p1);
    if (std::fabs(denom) < 1e-8)
        return false;
    updateDistance();
    // The plane is the set of x with normal · x = distance. Putting in p1 + t (p2 - p1) gives t.
    // Example: normal (0,0,1) and base (0,0,2) give distance 2; then p1 (0,0,0) and p2 (0,0,4)
    // give t 0.5.
    t = (distance - normal * p1) / denom;
    return true;
}

bool zv_Plane::getCrossPoint(const zv_Vector& p1, const zv_Vector& p2, zv_Vector& q) const
{
    double t;
    if (!getCrossParam(p1, p2, t))
        return false;
    q = (1 - t) * p1 + t * p2;
    return true;
}

bool zv_Plane::getCrossPointUV(const zv_Vector& p1, const zv_Vector& p2, zv_Vector& q, double& t, double& u,
                               double& v) const
{
    // The solve is u U + v V + t dir = p1 - base, so base + u U + v V = (1 - t) p1 + t p2. It also
    // holds for the non-perpendicular U and V that setThreePoints leaves.
    zv_Vector dir = p1 - p2;
    if (std::fabs(normal * dir) < 1e-8)
        return false;
    zv_Vector uvt;
    if (!solveColumns(uVec, vVec, dir, p1 - basePoint, uvt))
        return false;
    u = uvt.x;
    v = uvt.y;
    t = uvt.z;
    q = (1 - t) * p1 + t * p2;
    return true;
}

bool zv_Plane::getCrossUV(const zv_Vector& p1, const zv_Vector& p2, double& u, double& v) const
{
    zv_Vector q;
    double t;
    return getCrossPointUV(p1, p2, q, t, u, v);
}

void zv_Plane::updateDistance() const
{
    // The fields are mutable so that const queries can fill the cache. Every setter clears the
    // flag.
    if (distanceValid)
        return;
    distance = normal * basePoint;
    distanceValid = true;
}
