#pragma once

#include <string>

class zv_FVector;
class zv_OrthoMatrix;
class zv_Matrix;

// Compares two doubles with a tolerance of 1e-12: 0 when equal, 1 when a > b,
// -1 when a < b.
int zv_CompareDouble(double a, double b);

// Position or direction in double precision. Equality and zero tests are
// tolerant: squared distance (or squared length) below 1e-12.
class zv_Vector
{
public:
    double x, y, z;

    zv_Vector() : x(0), y(0), z(0) {}
    explicit zv_Vector(double xx) : x(xx), y(0), z(0) {}
    zv_Vector(double xx, double yy, double zz = 0) : x(xx), y(yy), z(zz) {}
    zv_Vector(const zv_Vector& v) : x(v.x), y(v.y), z(v.z) {}
    zv_Vector(const zv_FVector& v);
    virtual ~zv_Vector() {}

    virtual void set(double xx, double yy, double zz);
    // Sets (0, 0, 0).
    virtual void init();
    // Message-only report "Vector[name] = (x, y, z)".
    virtual void Print(const std::string& name) const;
    // Message-only report "Vector = (x, y, z)".
    virtual void Print() const;

    zv_Vector& operator=(const zv_Vector& v);
    zv_Vector& operator=(const zv_FVector& v);
    // No test for division by 0.
    zv_Vector& operator*=(double d);
    zv_Vector& operator/=(double d);
    zv_Vector& operator+=(const zv_Vector& v);
    zv_Vector& operator-=(const zv_Vector& v);
    // Replaces the vector by the x, y, z of M (x, y, z, 1); the w of the product
    // is dropped without division.
    zv_Vector& operator*=(const zv_OrthoMatrix& m);
    zv_Vector& operator*=(const zv_Matrix& m);

    // The negated vector.
    zv_Vector operator-() const;

    bool operator==(const zv_Vector& v) const;
    bool operator!=(const zv_Vector& v) const;
    // Lexicographic on x, then y, then z, with zv_CompareDouble per component.
    bool operator>(const zv_Vector& v) const;
    bool operator<(const zv_Vector& v) const;
    bool operator>=(const zv_Vector& v) const;
    bool operator<=(const zv_Vector& v) const;

    double dist2() const { return x * x + y * y + z * z; }
    double dist() const;
    bool isZero() const { return dist2() < 1e-12; }
    // False and unchanged when the squared length is below 1e-12 or a
    // component is not finite.
    bool normalize();
    // Projection on b: ((this . b) / (b . b)) b; zero when b . b < 1e-8.
    zv_Vector proj(const zv_Vector& b) const;
    // This vector minus its projection on b.
    zv_Vector perp(const zv_Vector& b) const;
};

// Dot product.
double operator*(const zv_Vector& a, const zv_Vector& b);
// Cross product.
zv_Vector operator^(const zv_Vector& a, const zv_Vector& b);
zv_Vector operator+(const zv_Vector& a, const zv_Vector& b);
zv_Vector operator-(const zv_Vector& a, const zv_Vector& b);
zv_Vector operator*(const zv_Vector& a, double d);
zv_Vector operator*(double d, const zv_Vector& a);
zv_Vector operator/(const zv_Vector& a, double d);

// Homogeneous vector: w = 1 marks a position, w = 0 a direction.
class zv_HVector : public zv_Vector
{
public:
    double w;

    zv_HVector() : zv_Vector(), w(1) {}
    zv_HVector(const zv_HVector& v) : zv_Vector(v), w(v.w) {}
    zv_HVector(const zv_Vector& v, double ww) : zv_Vector(v), w(ww) {}
    ~zv_HVector() override {}

    zv_HVector& operator=(const zv_HVector& v);
    // Copies x, y, z and sets w to 1.
    zv_HVector& operator=(const zv_Vector& v);
    zv_HVector& operator*=(double d)
    {
        zv_Vector::operator*=(d);
        return *this;
    }
    zv_HVector& operator/=(double d)
    {
        zv_Vector::operator/=(d);
        return *this;
    }
    // Replaces the vector by M v, all four components.
    zv_HVector& operator*=(const zv_OrthoMatrix& m);
    zv_HVector& operator*=(const zv_Matrix& m);

    // Sets x, y, z and w = 1.
    void set(double xx, double yy, double zz) override;
    void set(double xx, double yy, double zz, double ww);
    void set(const zv_Vector& v);
    void set(const zv_Vector& v, double ww);
    // Sets (0, 0, 0, 1).
    void init() override;
    void Print(const std::string& name) const override;
    void Print() const override;

    zv_Vector getV() const { return zv_Vector(x, y, z); }
    void setw(double ww) { w = ww; }
    double getw() const { return w; }
    void setPos() { w = 1; }
    void setVec() { w = 0; }

    using zv_Vector::operator==;
    using zv_Vector::operator!=;
    // Equal when the x, y, z parts are equal as zv_Vector and |w1 - w2| < 1e-12.
    bool operator==(const zv_HVector& v) const;
    bool operator!=(const zv_HVector& v) const;
};

// Four-component dot product.
double operator*(const zv_HVector& a, const zv_HVector& b);

// Float triple for the vertex and normal arrays handed to the renderer. The
// default constructor leaves the components unset.
class zv_FVector
{
public:
    float x, y, z;

    zv_FVector() {}
    zv_FVector(const zv_FVector& v) = default;
    zv_FVector(const zv_Vector& v)
        : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z))
    {
    }
    zv_FVector& operator=(const zv_FVector& v) = default;
    zv_FVector& operator=(const zv_Vector& v)
    {
        x = static_cast<float>(v.x);
        y = static_cast<float>(v.y);
        z = static_cast<float>(v.z);
        return *this;
    }
};

inline zv_Vector::zv_Vector(const zv_FVector& v) : x(v.x), y(v.y), z(v.z) {}
