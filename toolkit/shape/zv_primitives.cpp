// The primitive classes and the index face set's primitive builders.

#include "zv_primitives.h"

#include <cmath>

#include "zv_error.h"

namespace {

const double kPi = 3.14159265358979323846;
// A current radius below this cannot be scaled from.
const double kRadiusEpsilon = 1e-8;

using FaceList = std::vector<std::vector<int>>;

// Adds a triangle of 0-based vertex numbers as a 1-based face list.
void addTriangle(FaceList& faces, int a, int b, int c)
{
    faces.push_back({a + 1, b + 1, c + 1});
}

// The factor r / current of a radius setter; false, with a report, when the current radius
// is 0 and cannot be scaled from.
bool radiusFactor(double current, double r, const char* method, double& factor)
{
    // The magnitude is tested, so a negative radius can still be scaled from. With current 2 and r
    // 5, the factor is 2.5.
    if (std::fabs(current) < kRadiusEpsilon) {
        zv_PutError("zv_IndexFaceSet", method, 1, "Radius Value Error.");
        return false;
    }
    factor = r / current;
    return true;
}

} // namespace

// --- classes ---

zv_Sphere::zv_Sphere(int div, double radius)
{
    setObjectType(zv_OT_Sphere);
    makeSphere(div, radius);
}

zv_Sphere::~zv_Sphere() = default;

zv_Prism::zv_Prism(int div, double topRadius, double bottomRadius, double height)
{
    setObjectType(zv_OT_Prism);
    makePrism(div, topRadius, bottomRadius, height);
}

zv_Prism::~zv_Prism() = default;

zv_Block::zv_Block(double x, double y, double z)
{
    setObjectType(zv_OT_Block);
    makeBlock(x, y, z);
}

zv_Block::~zv_Block() = default;

zv_Cone::zv_Cone(int div, double radius, double height)
{
    setObjectType(zv_OT_Cone);
    makeCone(div, radius, height);
}

zv_Cone::~zv_Cone() = default;

// --- sphere ---

void zv_IndexFaceSet::makeSphere(int d, double r)
{
    if (d < 1)
        return;
    // For d = 1 there is a single equator ring of 4 vertices, giving 6 vertices and 8 triangles.
    // The reserve of 8 × d × rings triangles matches the two caps plus the bands.
    const int n = 4 * d;         // vertices per ring
    const int rings = 2 * d - 1; // rings from north to south
    std::vector<zv_Vector> pos;
    pos.reserve(static_cast<size_t>(n) * rings + 2);
    pos.push_back(zv_Vector(0, r, 0));
    for (int i = 0; i < rings; i++) {
        // Theta steps by pi / (2d) from the north pole, so the last ring sits one step above the
        // south pole.
        const double theta = (i + 1) * kPi / (2 * d);
        const double rho = r * std::sin(theta);
        const double y = r * std::cos(theta);
        for (int j = 0; j < n; j++) {
            const double phi = j * kPi / (2 * d);
            pos.push_back(zv_Vector(rho * std::cos(phi), y, rho * std::sin(phi)));
        }
    }
    pos.push_back(zv_Vector(0, -r, 0));
    const int south = static_cast<int>(pos.size()) - 1;
    // Vertex 0 is the north pole, and ring i, column j follows it. The j % n lets column j + 1
    // wrap from the last column back to column 0.
    auto ring = [n](int i, int j) { return 1 + n * i + (j % n); };

    FaceList faces;
    faces.reserve(static_cast<size_t>(8) * d * rings);
    for (int j = 0; j < n; j++)
        addTriangle(faces, 0, ring(0, j + 1), ring(0, j));
    for (int j = 0; j < n; j++)
        addTriangle(faces, south, ring(rings - 1, j), ring(rings - 1, j + 1));
    // Each band between ring i and ring i + 1 gets two triangles per column.
    for (int i = 0; i + 1 < rings; i++)
        for (int j = 0; j < n; j++) {
            addTriangle(faces, ring(i, j), ring(i, j + 1), ring(i + 1, j + 1));
            addTriangle(faces, ring(i, j), ring(i + 1, j + 1), ring(i + 1, j));
        }
    buildFromFaceData(&pos, &faces, nullptr, 1);
}

void zv_IndexFaceSet::setSphereDivide(int div)
{
    if (getPosSize() < 1)
        return;
    // Vertex 0 is the north pole (0, r, 0), so its y is the radius to rebuild with; this relies on
    // the shape having come from makeSphere.
    makeSphere(div, positions[0].y);
}

void zv_IndexFaceSet::setSphereRadius(double r)
{
    const int n = getPosSize();
    if (n < 1)
        return;
    double f;
    // Every vertex is scaled by r / current radius, which keeps the current division.
    if (!radiusFactor(positions[0].y, r, "setSphereRadius", f))
        return;
    for (int i = 0; i < n; i++)
        setPosVec(i, zv_Vector(positions[i]) * f, 0);
}

void zv_IndexFaceSet::setSphereScale(double s)
{
    const int n = getPosSize();
    for (int i = 0; i < n; i++)
        setPosVec(i, zv_Vector(positions[i]) * s, 0);
}

// --- prism ---

void zv_IndexFaceSet::makePrism(int d, double top, double bottom, double h)
{
    if (d < 1)
        return;
    std::vector<zv_Vector> pos;
    // Vertex 0 is the bottom centre and 1..d the bottom ring at z = 0. Vertex d + 1 is the top
    // centre at z = -h and d + 2..2d + 1 the top ring. For d = 3 this gives 8 vertices and 12
    // triangles.
    pos.reserve(2 * static_cast<size_t>(d) + 2);
    pos.push_back(zv_Vector(0, 0, 0));
    for (int k = 0; k < d; k++) {
        const double a = 2 * kPi * k / d;
        pos.push_back(zv_Vector(bottom * std::cos(a), bottom * std::sin(a), 0));
    }
    pos.push_back(zv_Vector(0, 0, -h));
    for (int k = 0; k < d; k++) {
        const double a = 2 * kPi * k / d;
        pos.push_back(zv_Vector(top * std::cos(a), top * std::sin(a), -h));
    }
    FaceList faces;
    faces.reserve(4 * static_cast<size_t>(d));
    for (int k = 0; k < d; k++) {
        // The last side wraps to the first.
        const int next = (k + 1) % d;
        const int bk = 1 + k, bn = 1 + next;
        const int tk = d + 2 + k, tn = d + 2 + next;
        // Each side adds a bottom fan triangle, a top fan triangle in reverse order, and two wall
        // triangles.
        addTriangle(faces, 0, bk, bn);
        addTriangle(faces, d + 1, tn, tk);
        addTriangle(faces, bk, tk, bn);
        addTriangle(faces, tk, tn, bn);
    }
    buildFromFaceData(&pos, &faces, nullptr, 1);
}

void zv_IndexFaceSet::setPrismDivide(int div)
{
    // A prism has 2d + 2 vertices, so d is recovered from the count: 8 vertices give d = 3.
    const int d = getPosSize() / 2 - 1;
    if (d < 3)
        return;
    // Each ring's first vertex lies at angle 0, so its x is that ring's radius; the height is the
    // negated z of the top centre.
    makePrism(div, positions[d + 2].x, positions[1].x, -positions[d + 1].z);
}

void zv_IndexFaceSet::setPrismTopRadius(double r)
{
    const int d = getPosSize() / 2 - 1;
    if (d < 1)
        return;
    // The top ring keeps the z of its first vertex, and angles are recomputed from d.
    const double z = positions[d + 2].z;
    for (int k = 0; k < d; k++) {
        const double a = 2 * kPi * k / d;
        setPosVec(d + 2 + k, r * std::cos(a), r * std::sin(a), z, 0);
    }
}

void zv_IndexFaceSet::setPrismBottomRadius(double r)
{
    const int d = getPosSize() / 2 - 1;
    if (d < 1)
        return;
    for (int k = 0; k < d; k++) {
        const double a = 2 * kPi * k / d;
        setPosVec(1 + k, r * std::cos(a), r * std::sin(a), 0, 0);
    }
}

void zv_IndexFaceSet::setPrismHeight(double h)
{
    const int d = getPosSize() / 2 - 1;
    if (d < 1)
        return;
    // Vertices d + 1 through 2d + 1 are the top centre and top ring. Their x and y are kept and
    // only z changes.
    for (int i = d + 1; i <= 2 * d + 1; i++)
        setPosVec(i, positions[i].x, positions[i].y, -h, 0);
}

// --- block ---

namespace {

// Corner signs of the block: corner k = (sx x / 2, sy y / 2, sz z / 2).
const int kBlockSigns[8][3] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                               {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
// The six quadrangles, 1-based.
const int kBlockFaces[24] = {1, 2, 4, 3, 5, 7, 8, 6, 3, 7, 5, 1, 2, 6, 8, 4, 1, 5, 6, 2, 3, 4, 8, 7};

} // namespace

void zv_IndexFaceSet::makeBlock(double x, double y, double z)
{
    zv_Vector corners[8];
    for (int k = 0; k < 8; k++)
        corners[k] =
            zv_Vector(kBlockSigns[k][0] * x / 2, kBlockSigns[k][1] * y / 2, kBlockSigns[k][2] * z / 2);
    // Six faces of four corners each, taken from kBlockFaces over the eight sign-built corners.
    buildFromArrays(6, 4, kBlockFaces, 8, corners, 1);
}

void zv_IndexFaceSet::applyBlockSize(double x, double y, double z)
{
    for (int k = 0; k < 8; k++)
        setPosVec(k, kBlockSigns[k][0] * x / 2, kBlockSigns[k][1] * y / 2, kBlockSigns[k][2] * z / 2, 0);
}

void zv_IndexFaceSet::setBlockSize(double x, double y, double z)
{
    // Only a set of 8 vertices and 6 faces is treated as a block.
    if (getPosSize() != 8 || getFaceSize() != 6)
        return;
    applyBlockSize(x, y, z);
}

void zv_IndexFaceSet::setBlockSize(double length, int axis)
{
    if (getPosSize() != 8 || getFaceSize() != 6)
        return;
    // Corner 0 has all signs +1, so twice its coordinates are the current sizes. An axis outside
    // 0..2 rebuilds with the sizes unchanged.
    double size[3] = {2.0 * positions[0].x, 2.0 * positions[0].y, 2.0 * positions[0].z};
    if (axis >= 0 && axis < 3)
        size[axis] = length;
    applyBlockSize(size[0], size[1], size[2]);
}

void zv_IndexFaceSet::setBlockScale(double sx, double sy, double sz)
{
    if (getPosSize() != 8 || getFaceSize() != 6)
        return;
    applyBlockSize(2.0 * positions[0].x * sx, 2.0 * positions[0].y * sy, 2.0 * positions[0].z * sz);
}

void zv_IndexFaceSet::setBlockScale(double s, int axis)
{
    if (getPosSize() != 8 || getFaceSize() != 6)
        return;
    double size[3] = {2.0 * positions[0].x, 2.0 * positions[0].y, 2.0 * positions[0].z};
    if (axis >= 0 && axis < 3)
        size[axis] *= s;
    applyBlockSize(size[0], size[1], size[2]);
}

// --- cone ---

void zv_IndexFaceSet::makeCone(int d, double r, double h)
{
    if (d < 1)
        return;
    std::vector<zv_Vector> pos;
    pos.reserve(static_cast<size_t>(d) + 2);
    // Vertex 0 is the base centre, vertex 1 the apex at z = -h, and vertices 2..d + 1 the rim.
    pos.push_back(zv_Vector(0, 0, 0));
    pos.push_back(zv_Vector(0, 0, -h));
    for (int k = 0; k < d; k++) {
        const double a = 2 * kPi * k / d;
        pos.push_back(zv_Vector(r * std::cos(a), r * std::sin(a), 0));
    }
    FaceList faces;
    faces.reserve(2 * static_cast<size_t>(d));
    for (int k = 0; k < d; k++) {
        const int rk = 2 + k, rn = 2 + (k + 1) % d;
        // A base fan and a side fan, the side fan with its corners in reverse order.
        addTriangle(faces, 0, rk, rn);
        addTriangle(faces, 1, rn, rk);
    }
    buildFromFaceData(&pos, &faces, nullptr, 1);
}

void zv_IndexFaceSet::setConeDivide(int div)
{
    if (getPosSize() < 3)
        return;
    // Vertex 2 is the rim at angle 0, so its x is the radius; the height is the negated z of the
    // apex.
    makeCone(div, positions[2].x, -positions[1].z);
}

void zv_IndexFaceSet::setConeRadius(double r)
{
    const int n = getPosSize();
    for (int k = 0; k + 2 < n; k++) {
        // The division is recovered as n - 2, and the rim is rebuilt evenly at the new radius.
        const double a = 2 * kPi * k / (n - 2);
        setPosVec(2 + k, r * std::cos(a), r * std::sin(a), 0, 0);
    }
}

void zv_IndexFaceSet::setConeHeight(double h)
{
    // Vertex 1 is the apex.
    setPosVec(1, 0, 0, -h, 0);
}

// --- disc ---

void zv_IndexFaceSet::makeCircle(int d, double r)
{
    if (d < 1)
        return;
    // There are 4d rim vertices spaced pi / (2d) apart. For d = 2 this gives 9 vertices and 8
    // triangles.
    const int n = 4 * d;
    std::vector<zv_Vector> pos;
    pos.reserve(static_cast<size_t>(n) + 1);
    pos.push_back(zv_Vector(0, 0, 0));
    for (int k = 0; k < n; k++) {
        const double phi = k * kPi / (2 * d);
        pos.push_back(zv_Vector(r * std::cos(phi), r * std::sin(phi), 0));
    }
    FaceList faces;
    faces.reserve(n);
    for (int k = 0; k < n; k++)
        addTriangle(faces, 0, 1 + k, 1 + (k + 1) % n);
    buildFromFaceData(&pos, &faces, nullptr, 1);
}

void zv_IndexFaceSet::setCircleDivide(int div)
{
    if (getPosSize() < 2)
        return;
    // Vertex 1 is the rim at angle 0, so its x is the radius.
    makeCircle(div, positions[1].x);
}

void zv_IndexFaceSet::setCircleRadius(double r)
{
    const int n = getPosSize();
    if (n < 2)
        return;
    double f;
    // The centre at the origin is skipped, and each rim vertex is scaled in x and y with z kept at
    // 0.
    if (!radiusFactor(positions[1].x, r, "setCircleRadius", f))
        return;
    for (int i = 1; i < n; i++)
        setPosVec(i, positions[i].x * f, positions[i].y * f, 0, 0);
}

void zv_IndexFaceSet::setCircleScale(double s)
{
    const int n = getPosSize();
    for (int i = 1; i < n; i++)
        setPosVec(i, positions[i].x * s, positions[i].y * s, 0, 0);
}
