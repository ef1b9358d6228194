/*
 * Implements 4x4 matrices stored row-major in m[16] and applied to column vectors, so m[3], m[7]
 * and m[11] hold the translation. zv_OrthoMatrix builds rotations and translations and inverts by
 * transposing the rotation block and recomputing the translation. zv_Matrix adds sums, scaling and
 * a general inverse through the LU helpers decompose and solve, with hasTinyDiagonal rejecting
 * near-singular factors. Each in-place product goes through a temporary, because multiply may not
 * write over its inputs.
 */
#include "zv_matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "zv_error.h"

namespace {

// Row-major identity copied by init.
const double identity16[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// r = a x b; r may not alias a or b.
void multiply(const double* a, const double* b, double* r)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double s = 0;
            for (int k = 0; k < 4; k++)
                s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
}

// Crout's LU decomposition in place with partial pivoting and implicit row
// scaling. index[j] receives the row swapped with row j. False when a row's
// largest element is below 1e-12; a is then unchanged.
bool decompose(double* a, int* index)
{
    double scale[4];
    for (int i = 0; i < 4; i++) {
        double big = 0;
        for (int j = 0; j < 4; j++)
            big = std::fmax(big, std::fabs(a[i * 4 + j]));
        // A row whose every element is below 1e-12 in size makes the matrix singular at once.
        if (big < 1e-12)
            return false;
        // Implicit scaling: each pivot candidate is weighed against its row's largest element, so
        // a row scaled by a large factor does not win the pivot choice for that reason alone.
        scale[i] = 1.0 / big;
    }
    for (int j = 0; j < 4; j++) {
        // Entries of U above the diagonal in column j.
        for (int i = 0; i < j; i++) {
            double sum = a[i * 4 + j];
            for (int k = 0; k < i; k++)
                sum -= a[i * 4 + k] * a[k * 4 + j];
            a[i * 4 + j] = sum;
        }
        double big = 0;
        int pivot = j;
        // Rows from j down give the diagonal and the L entries; the one with the largest scaled
        // magnitude becomes the pivot.
        for (int i = j; i < 4; i++) {
            double sum = a[i * 4 + j];
            for (int k = 0; k < j; k++)
                sum -= a[i * 4 + k] * a[k * 4 + j];
            a[i * 4 + j] = sum;
            double weight = scale[i] * std::fabs(sum);
            // With >=, the last of equal weights wins, and an all-zero column still picks a pivot.
            if (weight >= big) {
                big = weight;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < 4; k++)
                std::swap(a[pivot * 4 + k], a[j * 4 + k]);
            // Only scale[pivot] is needed later, since row j is never a pivot candidate again.
            scale[pivot] = scale[j];
        }
        index[j] = pivot;
        // A near-zero pivot becomes 1e-16 so the divisions below stay finite; that value is below
        // 1e-12, so hasTinyDiagonal still rejects the factors.
        if (a[j * 4 + j] > -1e-12 && a[j * 4 + j] < 1e-12)
            a[j * 4 + j] = 1e-16;
        if (j < 3)
            for (int i = j + 1; i < 4; i++)
                a[i * 4 + j] /= a[j * 4 + j];
    }
    return true;
}

bool hasTinyDiagonal(const double* a)
{
    for (int i = 0; i < 4; i++)
        if (a[i * 5] > -1e-12 && a[i * 5] < 1e-12)
            return true;
    return false;
}

// Solves LU x = b in place with the factors and swaps from decompose().
void solve(const double* a, const int* index, double* b)
{
    for (int i = 0; i < 4; i++) {
        // The row swaps are applied to b in the order decompose made them, during forward
        // substitution with the unit lower triangle L.
        int ip = index[i];
        double sum = b[ip];
        b[ip] = b[i];
        for (int k = 0; k < i; k++)
            sum -= a[i * 4 + k] * b[k];
        b[i] = sum;
    }
    // Back substitution with U, whose diagonal decompose left in a.
    for (int i = 3; i >= 0; i--) {
        double sum = b[i];
        for (int k = i + 1; k < 4; k++)
            sum -= a[i * 4 + k] * b[k];
        b[i] = sum / a[i * 4 + i];
    }
}

void applyTo(const double* m, double x, double y, double z, double w, double* out)
{
    for (int i = 0; i < 4; i++)
        out[i] = m[i * 4] * x + m[i * 4 + 1] * y + m[i * 4 + 2] * z + m[i * 4 + 3] * w;
}

} // namespace

// zv_OrthoMatrix

zv_OrthoMatrix::zv_OrthoMatrix()
{
    init();
}

zv_OrthoMatrix::zv_OrthoMatrix(const zv_OrthoMatrix& o)
{
    // A raw copy is enough, since the 16 doubles are the whole state.
    std::memcpy(m, o.m, sizeof(m));
}

zv_OrthoMatrix& zv_OrthoMatrix::operator=(const zv_OrthoMatrix& o)
{
    // memmove keeps self-assignment well defined when source and destination are the same array.
    std::memmove(m, o.m, sizeof(m));
    return *this;
}

void zv_OrthoMatrix::init()
{
    std::memcpy(m, identity16, sizeof(m));
}

void zv_OrthoMatrix::set(int row, int col, double value)
{
    // An out-of-range row or column is reported and nothing changes.
    if (row < 0 || row > 3 || col < 0 || col > 3) {
        zv_PutError("zv_OrthoMatrix", "set", 1, "ID Error");
        return;
    }
    m[row * 4 + col] = value;
}

bool zv_OrthoMatrix::operator==(const zv_OrthoMatrix& o) const
{
    for (int i = 0; i < 16; i++) {
        double d = m[i] - o.m[i];
        // Written as a negated range test so that a NaN difference counts as unequal.
        if (!(d > -1e-12 && d < 1e-12))
            return false;
    }
    return true;
}

bool zv_OrthoMatrix::operator!=(const zv_OrthoMatrix& o) const
{
    return !(*this == o);
}

zv_OrthoMatrix& zv_OrthoMatrix::operator*=(const zv_OrthoMatrix& o)
{
    double r[16];
    // multiply may not alias, so the product goes to r first; the result is m times o, so o acts
    // on vectors before m.
    multiply(m, o.m, r);
    std::memcpy(m, r, sizeof(m));
    return *this;
}

bool zv_OrthoMatrix::inverse()
{
    double t[3];
    for (int i = 0; i < 3; i++)
        t[i] = -(m[3] * m[i] + m[7] * m[4 + i] + m[11] * m[8 + i]);
    for (int r = 0; r < 3; r++)
        for (int c = r + 1; c < 3; c++)
            std::swap(m[r * 4 + c], m[c * 4 + r]);
    m[3] = t[0];
    m[7] = t[1];
    m[11] = t[2];
    // True is always answered; the result is an inverse only when the upper 3x3 block is
    // orthonormal.
    return true;
}

zv_OrthoMatrix zv_OrthoMatrix::getInverse() const
{
    zv_OrthoMatrix r(*this);
    r.inverse();
    return r;
}

void zv_OrthoMatrix::transpose()
{
    for (int r = 0; r < 4; r++)
        for (int c = r + 1; c < 4; c++)
            std::swap(m[r * 4 + c], m[c * 4 + r]);
}

void zv_OrthoMatrix::makeRotation(double angle, int axis)
{
    // Starting from identity means an axis other than the three leaves the identity.
    init();
    double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case zv_AxisX:
        // Right-handed rotation by angle in radians; for the X axis, y' = c y - s z and z' = s y +
        // c z.
        m[5] = c;
        m[6] = -s;
        m[9] = s;
        m[10] = c;
        break;
    case zv_AxisY:
        m[0] = c;
        m[2] = s;
        m[8] = -s;
        m[10] = c;
        break;
    case zv_AxisZ:
        m[0] = c;
        m[1] = -s;
        m[4] = s;
        m[5] = c;
        break;
    default:
        break;
    }
}

void zv_OrthoMatrix::makeTranslation(double x, double y, double z)
{
    init();
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

void zv_OrthoMatrix::makeTranslation(const zv_Vector& v)
{
    makeTranslation(v.x, v.y, v.z);
}

void zv_OrthoMatrix::makeAngleRotation(double head, double pitch, double bank)
{
    zv_OrthoMatrix ry, rx, rz;
    ry.makeRotation(-head, zv_AxisY);
    rx.makeRotation(pitch, zv_AxisX);
    rz.makeRotation(-bank, zv_AxisZ);
    *this = ry * rx * rz;
}

void zv_OrthoMatrix::makeAngleRotation(const zv_Angle& a)
{
    makeAngleRotation(a.h, a.p, a.b);
}

void zv_OrthoMatrix::Print(const std::string& name) const
{
    zv_PutMessage(name.empty() ? std::string("Matrix = ") : "Matrix[" + name + "] = ");
    for (int r = 0; r < 4; r++)
        zv_Printf("\t| %10.6f %10.6f %10.6f %10.6f |", m[r * 4], m[r * 4 + 1], m[r * 4 + 2], m[r * 4 + 3]);
}

// zv_Matrix

zv_Matrix& zv_Matrix::operator=(const zv_Matrix& o)
{
    // Both assignments copy only the 16 elements, through the base.
    zv_OrthoMatrix::operator=(o);
    return *this;
}

zv_Matrix& zv_Matrix::operator=(const zv_OrthoMatrix& o)
{
    zv_OrthoMatrix::operator=(o);
    return *this;
}

zv_Matrix& zv_Matrix::operator+=(const zv_OrthoMatrix& o)
{
    for (int i = 0; i < 16; i++)
        m[i] += o.m[i];
    return *this;
}

zv_Matrix& zv_Matrix::operator+=(const zv_Matrix& o)
{
    // The cast makes the call resolve to the zv_OrthoMatrix overload, so one loop serves both.
    return operator+=(static_cast<const zv_OrthoMatrix&>(o));
}

zv_Matrix& zv_Matrix::operator-=(const zv_OrthoMatrix& o)
{
    for (int i = 0; i < 16; i++)
        m[i] -= o.m[i];
    return *this;
}

zv_Matrix& zv_Matrix::operator-=(const zv_Matrix& o)
{
    return operator-=(static_cast<const zv_OrthoMatrix&>(o));
}

zv_Matrix& zv_Matrix::operator*=(const zv_OrthoMatrix& o)
{
    zv_OrthoMatrix::operator*=(o);
    return *this;
}

zv_Matrix& zv_Matrix::operator*=(const zv_Matrix& o)
{
    zv_OrthoMatrix::operator*=(o);
    return *this;
}

bool zv_Matrix::inverse()
{
    double lu[16];
    int index[4];
    std::memcpy(lu, m, sizeof(lu));
    // decompose works on the copy lu, so m is unchanged when false is answered.
    if (!decompose(lu, index) || hasTinyDiagonal(lu))
        return false;
    double result[16];
    // Solving LU x = e_j gives column j of the inverse; four solves fill it.
    for (int j = 0; j < 4; j++) {
        double col[4] = {0, 0, 0, 0};
        col[j] = 1;
        solve(lu, index, col);
        for (int i = 0; i < 4; i++)
            result[i * 4 + j] = col[i];
    }
    std::memcpy(m, result, sizeof(m));
    return true;
}

zv_Matrix zv_Matrix::getInverse() const
{
    // Quiet on purpose: views and gizmos invert every frame.
    zv_Matrix r(*this);
    if (!r.inverse())
        return zv_Matrix();
    return r;
}

bool zv_Matrix::isSingular() const
{
    double lu[16];
    int index[4];
    std::memcpy(lu, m, sizeof(lu));
    // The same test as inverse, without the solves.
    return !decompose(lu, index) || hasTinyDiagonal(lu);
}

void zv_Matrix::makeScaling(double x, double y, double z)
{
    init();
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

void zv_Matrix::makeScaling(const zv_Vector& v)
{
    makeScaling(v.x, v.y, v.z);
}

// Free operators

zv_OrthoMatrix operator*(const zv_OrthoMatrix& a, const zv_OrthoMatrix& b)
{
    zv_OrthoMatrix r;
    // r.m is written directly, overwriting r's identity; r is a separate object, so multiply's
    // no-alias rule holds.
    multiply(a.m, b.m, r.m);
    return r;
}

zv_Matrix operator*(const zv_Matrix& a, const zv_Matrix& b)
{
    // The product is computed as a zv_OrthoMatrix and converted to the zv_Matrix return value.
    return static_cast<const zv_OrthoMatrix&>(a) * static_cast<const zv_OrthoMatrix&>(b);
}

zv_Matrix operator*(const zv_Matrix& a, const zv_OrthoMatrix& b)
{
    return static_cast<const zv_OrthoMatrix&>(a) * b;
}

zv_Matrix operator*(const zv_OrthoMatrix& a, const zv_Matrix& b)
{
    return a * static_cast<const zv_OrthoMatrix&>(b);
}

zv_Matrix operator+(const zv_Matrix& a, const zv_Matrix& b)
{
    // A copy of a is summed and returned, leaving a unchanged.
    return zv_Matrix(a) += b;
}
zv_Matrix operator+(const zv_Matrix& a, const zv_OrthoMatrix& b)
{
    return zv_Matrix(a) += b;
}
zv_Matrix operator+(const zv_OrthoMatrix& a, const zv_Matrix& b)
{
    return zv_Matrix(a) += b;
}
zv_Matrix operator-(const zv_Matrix& a, const zv_Matrix& b)
{
    return zv_Matrix(a) -= b;
}
zv_Matrix operator-(const zv_Matrix& a, const zv_OrthoMatrix& b)
{
    return zv_Matrix(a) -= b;
}
zv_Matrix operator-(const zv_OrthoMatrix& a, const zv_Matrix& b)
{
    return zv_Matrix(a) -= b;
}

zv_HVector operator*(const zv_OrthoMatrix& a, const zv_HVector& v)
{
    double r[4];
    applyTo(a.m, v.x, v.y, v.z, v.w, r);
    zv_HVector out;
    out.set(r[0], r[1], r[2], r[3]);
    return out;
}

zv_HVector operator*(const zv_Matrix& a, const zv_HVector& v)
{
    return static_cast<const zv_OrthoMatrix&>(a) * v;
}

// Vector products with matrices

zv_Vector& zv_Vector::operator*=(const zv_OrthoMatrix& mat)
{
    double r[4];
    // The point is taken with w = 1 so the translation applies; the resulting w is dropped without
    // dividing by it.
    applyTo(mat.m, x, y, z, 1, r);
    x = r[0];
    y = r[1];
    z = r[2];
    return *this;
}

zv_Vector& zv_Vector::operator*=(const zv_Matrix& mat)
{
    return operator*=(static_cast<const zv_OrthoMatrix&>(mat));
}

zv_HVector& zv_HVector::operator*=(const zv_OrthoMatrix& mat)
{
    double r[4];
    // applyTo reads x, y, z and w into r before set writes them back.
    applyTo(mat.m, x, y, z, w, r);
    set(r[0], r[1], r[2], r[3]);
    return *this;
}

zv_HVector& zv_HVector::operator*=(const zv_Matrix& mat)
{
    return operator*=(static_cast<const zv_OrthoMatrix&>(mat));
}
