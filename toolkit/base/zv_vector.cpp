/*
 * Implements 3-D and homogeneous vector arithmetic: component-wise operators, the dot (*) and
 * cross (^) products, projection, normalisation and comparisons with a tolerance. Equality tests
 * the squared distance against 1e-12. Ordering compares the components one after another through
 * zv_CompareDouble. zv_HVector adds a w that is set to 1 when the value comes from a zv_Vector.
 */
#include "zv_vector.h"

#include <cmath>

#include "zv_error.h"

int zv_CompareDouble(double a, double b)
{
    // Differences under 1e-12 count as equal, so 1.0 and 1.0 + 1e-13 give 0; this is not
    // transitive, so a chain of near-equal values may compare unequal end to end.
    if (std::fabs(a - b) < 1e-12)
        return 0;
    return a > b ? 1 : -1;
}

// zv_Vector

void zv_Vector::set(double xx, double yy, double zz)
{
    x = xx;
    y = yy;
    z = zz;
}

void zv_Vector::init()
{
    x = y = z = 0;
}

void zv_Vector::Print(const std::string& name) const
{
    zv_Printf("Vector[%s] = (%g, %g, %g)", name.c_str(), x, y, z);
}

void zv_Vector::Print() const
{
    zv_Printf("Vector = (%g, %g, %g)", x, y, z);
}

zv_Vector& zv_Vector::operator=(const zv_Vector& v)
{
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
}

zv_Vector& zv_Vector::operator=(const zv_FVector& v)
{
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
}

zv_Vector& zv_Vector::operator*=(double d)
{
    x *= d;
    y *= d;
    z *= d;
    return *this;
}

zv_Vector& zv_Vector::operator/=(double d)
{
    x /= d;
    y /= d;
    z /= d;
    return *this;
}

zv_Vector& zv_Vector::operator+=(const zv_Vector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

zv_Vector& zv_Vector::operator-=(const zv_Vector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

zv_Vector zv_Vector::operator-() const
{
    return zv_Vector(-x, -y, -z);
}

bool zv_Vector::operator==(const zv_Vector& v) const
{
    double dx = x - v.x, dy = y - v.y, dz = z - v.z;
    // Because the squared distance is tested against 1e-12, vectors within 1e-6 of each other are
    // equal: (0, 0, 0) and (5e-7, 0, 0) give 2.5e-13.
    return dx * dx + dy * dy + dz * dz < 1e-12;
}

bool zv_Vector::operator!=(const zv_Vector& v) const
{
    return !(*this == v);
}

// -1, 0 or 1 by the first component that differs by 1e-12 or more.
static int compareVectors(const zv_Vector& a, const zv_Vector& b)
{
    int c = zv_CompareDouble(a.x, b.x);
    if (c != 0)
        return c;
    c = zv_CompareDouble(a.y, b.y);
    if (c != 0)
        return c;
    // x decides first, so (1, 9, 9) < (2, 0, 0); y and z count only when the x values are within
    // tolerance.
    return zv_CompareDouble(a.z, b.z);
}

bool zv_Vector::operator>(const zv_Vector& v) const
{
    return compareVectors(*this, v) > 0;
}
bool zv_Vector::operator<(const zv_Vector& v) const
{
    return compareVectors(*this, v) < 0;
}
bool zv_Vector::operator>=(const zv_Vector& v) const
{
    return compareVectors(*this, v) >= 0;
}
bool zv_Vector::operator<=(const zv_Vector& v) const
{
    return compareVectors(*this, v) <= 0;
}

double zv_Vector::dist() const
{
    return std::sqrt(dist2());
}

bool zv_Vector::normalize()
{
    // A NaN or infinite component has no direction either.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    double d2 = dist2();
    // A squared length below 1e-12 means a length below 1e-6.
    if (d2 < 1e-12)
        return false;
    if (!std::isfinite(d2)) {
        // Components near the largest double: scale down before squaring.
        double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
        x /= m;
        y /= m;
        z /= m;
        d2 = dist2();
    }
    double len = std::sqrt(d2);
    x /= len;
    y /= len;
    z /= len;
    return true;
}

zv_Vector zv_Vector::proj(const zv_Vector& b) const
{
    double bb = b * b;
    // A b shorter than 1e-4 gives the zero vector, and perp then returns this unchanged.
    if (bb < 1e-8)
        return zv_Vector();
    // Example: (3, 4, 0) projected on (2, 0, 0) gives 6 / 4 = 1.5 times b, which is (3, 0, 0).
    return b * ((*this * b) / bb);
}

zv_Vector zv_Vector::perp(const zv_Vector& b) const
{
    return *this - proj(b);
}

double operator*(const zv_Vector& a, const zv_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

zv_Vector operator^(const zv_Vector& a, const zv_Vector& b)
{
    // Right-handed: (1, 0, 0) ^ (0, 1, 0) = (0, 0, 1).
    return zv_Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

zv_Vector operator+(const zv_Vector& a, const zv_Vector& b)
{
    return zv_Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}

zv_Vector operator-(const zv_Vector& a, const zv_Vector& b)
{
    return zv_Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

zv_Vector operator*(const zv_Vector& a, double d)
{
    return zv_Vector(a.x * d, a.y * d, a.z * d);
}

zv_Vector operator*(double d, const zv_Vector& a)
{
    return zv_Vector(a.x * d, a.y * d, a.z * d);
}

zv_Vector operator/(const zv_Vector& a, double d)
{
    return zv_Vector(a.x / d, a.y / d, a.z / d);
}

// zv_HVector

zv_HVector& zv_HVector::operator=(const zv_HVector& v)
{
    x = v.x;
    y = v.y;
    z = v.z;
    w = v.w;
    return *this;
}

zv_HVector& zv_HVector::operator=(const zv_Vector& v)
{
    x = v.x;
    y = v.y;
    z = v.z;
    // A plain vector becomes a point with w = 1, the same as set(const zv_Vector&).
    w = 1;
    return *this;
}

void zv_HVector::set(double xx, double yy, double zz)
{
    x = xx;
    y = yy;
    z = zz;
    w = 1;
}

void zv_HVector::set(double xx, double yy, double zz, double ww)
{
    x = xx;
    y = yy;
    z = zz;
    w = ww;
}

void zv_HVector::set(const zv_Vector& v)
{
    set(v.x, v.y, v.z, 1);
}

void zv_HVector::set(const zv_Vector& v, double ww)
{
    set(v.x, v.y, v.z, ww);
}

void zv_HVector::init()
{
    set(0, 0, 0, 1);
}

void zv_HVector::Print(const std::string& name) const
{
    zv_Printf("HVector(%s) = (%g, %g, %g, %g)", name.c_str(), x, y, z, w);
}

void zv_HVector::Print() const
{
    zv_Printf("HVector = (%g, %g, %g, %g)", x, y, z, w);
}

bool zv_HVector::operator==(const zv_HVector& v) const
{
    // x, y and z go through the zv_Vector squared-distance test, while w has its own 1e-12
    // tolerance.
    return zv_Vector::operator==(v) && std::fabs(w - v.w) < 1e-12;
}

bool zv_HVector::operator!=(const zv_HVector& v) const
{
    return !(*this == v);
}

double operator*(const zv_HVector& a, const zv_HVector& b)
{
    // Four-component dot product; unlike zv_Vector's *, w takes part.
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
