#pragma once

#include <string>

#include "zv_angle.h"
#include "zv_vector.h"

// Axis selector of the rotations: 0 = x, 1 = y, 2 = z.
enum zv_Axis
{
    zv_AxisX = 0,
    zv_AxisY = 1,
    zv_AxisZ = 2
};

// 4 x 4 matrix for rigid transforms (rotation plus translation). Acts on
// column vectors; element (r, c) is m[r * 4 + c], the translation sits in
// column 3. A x B applies B first.
class zv_OrthoMatrix
{
public:
    double m[16];

    // Identity.
    zv_OrthoMatrix();
    zv_OrthoMatrix(const zv_OrthoMatrix& o);
    zv_OrthoMatrix& operator=(const zv_OrthoMatrix& o);

    // Identity.
    void init();
    // The four elements of a row; the index is not tested.
    double* operator[](int row) { return m + row * 4; }
    const double* operator[](int row) const { return m + row * 4; }
    // Stores one element; reports "ID Error" and changes nothing when row or
    // col lies outside 0 to 3.
    void set(int row, int col, double value);

    // Equal when every element pair differs by less than 1e-12.
    bool operator==(const zv_OrthoMatrix& o) const;
    bool operator!=(const zv_OrthoMatrix& o) const;
    // this = this x o.
    zv_OrthoMatrix& operator*=(const zv_OrthoMatrix& o);

    // Rigid inverse in place: R^T and -R^T t; row 3 is kept. Always true.
    bool inverse();
    // The rigid inverse; this matrix is unchanged.
    zv_OrthoMatrix getInverse() const;
    // Swaps every element (r, c) with (c, r).
    void transpose();

    // Identity, then the rotation by angle (radians) about zv_Axis axis; any
    // other axis value leaves the identity.
    void makeRotation(double angle, int axis);
    void makeTranslation(double x, double y, double z);
    void makeTranslation(const zv_Vector& v);
    // Replaces the whole matrix by Ry(-head) Rx(pitch) Rz(-bank).
    void makeAngleRotation(double head, double pitch, double bank);
    void makeAngleRotation(const zv_Angle& a);

    // Message-only reports: a title line ("Matrix = " or "Matrix[name] = "),
    // then one line per row.
    void Print(const std::string& name = "") const;
};

// General 4 x 4 matrix: adds an LU inverse, scaling and arithmetic to
// zv_OrthoMatrix, with the same 16 elements.
class zv_Matrix : public zv_OrthoMatrix
{
public:
    // Identity.
    zv_Matrix() {}
    zv_Matrix(const zv_Matrix& o) : zv_OrthoMatrix(o) {}
    zv_Matrix(const zv_OrthoMatrix& o) : zv_OrthoMatrix(o) {}
    zv_Matrix& operator=(const zv_Matrix& o);
    zv_Matrix& operator=(const zv_OrthoMatrix& o);

    zv_Matrix& operator+=(const zv_OrthoMatrix& o);
    zv_Matrix& operator+=(const zv_Matrix& o);
    zv_Matrix& operator-=(const zv_OrthoMatrix& o);
    zv_Matrix& operator-=(const zv_Matrix& o);
    // this = this x o.
    zv_Matrix& operator*=(const zv_OrthoMatrix& o);
    zv_Matrix& operator*=(const zv_Matrix& o);

    // General inverse in place by LU decomposition with partial pivoting.
    // Returns false and leaves the matrix unchanged when it is singular.
    bool inverse();
    // The inverse as a new matrix; a singular matrix gives the identity,
    // without a report (test isRegular() or call inverse() to tell).
    zv_Matrix getInverse() const;
    // True when the LU decomposition fails or leaves a diagonal element
    // within 1e-12 of 0.
    bool isSingular() const;
    bool isRegular() const { return !isSingular(); }

    // Identity with x, y, z on the diagonal.
    void makeScaling(double x, double y, double z);
    void makeScaling(const zv_Vector& v);
};

zv_OrthoMatrix operator*(const zv_OrthoMatrix& a, const zv_OrthoMatrix& b);
zv_Matrix operator*(const zv_Matrix& a, const zv_Matrix& b);
zv_Matrix operator*(const zv_Matrix& a, const zv_OrthoMatrix& b);
zv_Matrix operator*(const zv_OrthoMatrix& a, const zv_Matrix& b);
zv_Matrix operator+(const zv_Matrix& a, const zv_Matrix& b);
zv_Matrix operator+(const zv_Matrix& a, const zv_OrthoMatrix& b);
zv_Matrix operator+(const zv_OrthoMatrix& a, const zv_Matrix& b);
zv_Matrix operator-(const zv_Matrix& a, const zv_Matrix& b);
zv_Matrix operator-(const zv_Matrix& a, const zv_OrthoMatrix& b);
zv_Matrix operator-(const zv_OrthoMatrix& a, const zv_Matrix& b);

// M v with all four components.
zv_HVector operator*(const zv_OrthoMatrix& a, const zv_HVector& v);
zv_HVector operator*(const zv_Matrix& a, const zv_HVector& v);
