// The block, circle, sphere, prism and cone builders of zv_Modify with their
// re-divide and resize operations.

#include "zv_modify.h"

#include "zv_error.h"
#include "zv_ifset_handle.h"

#include <cmath>

namespace {

// Class name passed to zv_PutError by each error report in this file.
const char* const className = "zv_Modify";
constexpr double pi = 3.141592653589793;

// A zero reference coordinate would make every moved vertex non-finite.
bool refuseZero(double reference, const char* method)
{
    // Infinities and NaN fail here as well as zero, so callers never divide by them.
    if (reference != 0.0 && std::isfinite(reference))
        return false;
    zv_PutError(className, method, 1, "Reference Size Error.");
    return true;
}

} // namespace

// Replaces everything in the database with one solid. Faces name vertices by 1-based index into
// positions, and the caches are rebuilt only when the handle accepts the data.
void zv_Modify::buildPrimitive(const std::vector<zv_Vector>& positions,
                               const std::vector<std::vector<int>>& faces)
{
    AllClear();
    zv_IFSetHandle handle(getDataBase());
    if (handle.SetIndexFaceData(&positions, &faces, true))
        makeAllCache();
}

void zv_Modify::makeBlock(double x, double y, double z)
{
    if (!checkDB())
        return;
    // Corners of a unit cube centred on the origin; scaled by x, y, z they give a box of those
    // edge lengths. The first corner lands at (x/2, y/2, z/2), which setBlockSize reads back as
    // the half extents.
    static const double unit[8][3] = {{0.5, 0.5, 0.5},   {-0.5, 0.5, 0.5},  {0.5, -0.5, 0.5},
                                      {-0.5, -0.5, 0.5}, {0.5, 0.5, -0.5},  {-0.5, 0.5, -0.5},
                                      {0.5, -0.5, -0.5}, {-0.5, -0.5, -0.5}};
    std::vector<zv_Vector> pos;
    for (const auto& u : unit)
        pos.emplace_back(u[0] * x, u[1] * y, u[2] * z);
    // Six quads over 1-based corner indices; {1, 2, 4, 3} is the face at z = +z/2.
    const std::vector<std::vector<int>> faces = {{1, 2, 4, 3}, {5, 7, 8, 6}, {3, 7, 5, 1},
                                                 {2, 6, 8, 4}, {1, 5, 6, 2}, {3, 4, 8, 7}};
    buildPrimitive(pos, faces);
}

void zv_Modify::makeCircle(int div, double radius)
{
    if (!checkDB() || div < 1)
        return;
    // The rim always has a multiple of four points; div = 2 gives n = 8 points 45 degrees apart.
    const int n = 4 * div;
    std::vector<zv_Vector> pos;
    pos.reserve(static_cast<size_t>(n) + 1);
    // Vertex 1 is the centre. Rim vertices follow as 2..n+1, the first at (radius, 0, 0).
    pos.emplace_back(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        const double t = k * pi / (2 * div);
        pos.emplace_back(radius * std::cos(t), radius * std::sin(t), 0);
    }
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<size_t>(n));
    // A fan of n triangles around the centre; the last one wraps back to vertex 2, so n = 8 ends
    // with {1, 9, 2}.
    for (int k = 0; k < n; ++k)
        faces.push_back({1, k + 2, k + 1 < n ? k + 3 : 2});
    buildPrimitive(pos, faces);
}

void zv_Modify::makeSphere(int div, double radius)
{
    if (!checkDB() || div < 1)
        return;
    // Each latitude ring has n points, and 2*div - 1 rings lie between the poles, all spaced
    // pi/(2*div). For div = 1 this is one equator ring of 4 points plus the poles: 6 vertices.
    const int n = 4 * div;
    const int rings = 2 * div - 1;
    std::vector<zv_Vector> pos;
    pos.reserve(static_cast<size_t>(n) * rings + 2);
    // Vertex 1 is the north pole on +y. setSphereDivide and setSphereRadius read its y as the
    // radius.
    pos.emplace_back(0, radius, 0);
    for (int j = 0; j < rings; ++j) {
        const double f = (j + 1) * pi / (2 * div);
        const double q = radius * std::sin(f);
        for (int k = 0; k < n; ++k) {
            const double l = k * pi / (2 * div);
            pos.emplace_back(q * std::cos(l), radius * std::cos(f), q * std::sin(l));
        }
    }
    pos.emplace_back(0, -radius, 0);
    // The south pole is the last vertex: 1 + n*rings + 1, which is 6 for div = 1.
    const int south = n * rings + 2;
    std::vector<std::vector<int>> faces;
    // North cap triangles. Ring point k of ring j has index 2 + n*j + k.
    for (int k = 0; k < n; ++k)
        faces.push_back({1, 2 + (k + 1) % n, 2 + k});
    // One quad per ring point between neighbouring rings; a single ring (div = 1) makes none.
    for (int j = 0; j + 1 < rings; ++j) {
        const int b = 2 + n * j;
        for (int k = 0; k < n; ++k) {
            const int k1 = (k + 1) % n;
            faces.push_back({b + k, b + k1, b + k1 + n, b + k + n});
        }
    }
    // First index of the lowest ring. The south cap runs the opposite way round from the north
    // cap.
    const int last = 2 + n * (rings - 1);
    for (int k = 0; k < n; ++k)
        faces.push_back({south, last + k, last + (k + 1) % n});
    buildPrimitive(pos, faces);
}

void zv_Modify::makePrism(int div, double topRadius, double bottomRadius, double height)
{
    if (!checkDB() || div < 1)
        return;
    // Vertex layout: 1 is the bottom centre, 2..div+1 the bottom ring at z = 0, div+2 the top
    // centre at z = -height, and div+3..2*div+2 the top ring. The prism set* methods below rely on
    // these indices.
    std::vector<zv_Vector> pos;
    pos.reserve(2 * static_cast<size_t>(div) + 2);
    pos.emplace_back(0, 0, 0);
    for (int i = 0; i < div; ++i) {
        const double t = 2 * i * pi / div;
        pos.emplace_back(bottomRadius * std::cos(t), bottomRadius * std::sin(t), 0);
    }
    pos.emplace_back(0, 0, -height);
    for (int i = 0; i < div; ++i) {
        const double t = 2 * i * pi / div;
        pos.emplace_back(topRadius * std::cos(t), topRadius * std::sin(t), -height);
    }
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < div; ++i) {
        // For div = 3 and i = 2, the next ring points wrap to a = 2 and b = 6.
        const bool lastSide = i + 1 == div;
        const int a = lastSide ? 2 : i + 3;
        const int b = lastSide ? div + 3 : i + div + 4;
        // Each side gives a bottom cap triangle, a top cap triangle and two triangles for the side
        // quad.
        faces.push_back({1, i + 2, a});
        faces.push_back({div + 2, b, i + div + 3});
        faces.push_back({i + 2, i + div + 3, a});
        faces.push_back({i + div + 3, b, a});
    }
    buildPrimitive(pos, faces);
}

void zv_Modify::makeCone(int div, double radius, double height)
{
    if (!checkDB() || div < 1)
        return;
    // Vertex layout: 1 is the base centre, 2 the apex at z = -height, and 3..div+2 the rim at z =
    // 0.
    std::vector<zv_Vector> pos;
    pos.reserve(static_cast<size_t>(div) + 2);
    pos.emplace_back(0, 0, 0);
    pos.emplace_back(0, 0, -height);
    for (int i = 0; i < div; ++i) {
        const double t = 2 * i * pi / div;
        pos.emplace_back(radius * std::cos(t), radius * std::sin(t), 0);
    }
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < div; ++i) {
        // Next rim index, wrapping to 3 after the last. Each step adds a base triangle and a side
        // triangle to the apex.
        const int m = i + 1 == div ? 3 : i + 4;
        faces.push_back({1, i + 3, m});
        faces.push_back({2, m, i + 3});
    }
    buildPrimitive(pos, faces);
}

// ---------------------------------------------------------------------------
// Re-divide

void zv_Modify::setCircleDivide(int div)
{
    if (!checkDB())
        return;
    // Returns early when the loop count already equals 4*div. The long long product cannot
    // overflow.
    if (4LL * div == getLNum())
        return;
    // The radius is the x of the second vertex in getNextVertex order, where makeCircle put
    // (radius, 0, 0). A solid of fewer than two vertices is left as it is.
    zv_Vertex* first = getNextVertex(nullptr);
    zv_Vertex* second = first ? getNextVertex(first) : nullptr;
    if (second)
        makeCircle(div, second->getPosition().x);
}

void zv_Modify::setSphereDivide(int div)
{
    if (!checkDB())
        return;
    // Unlike setCircleDivide, the sphere is rebuilt even when div is unchanged.
    if (zv_Vertex* first = getNextVertex(nullptr))
        makeSphere(div, first->getPosition().y);
}

void zv_Modify::setPrismDivide(int div)
{
    if (!checkDB())
        return;
    // For a prism of 2*div+2 vertices, c is div+1, so c < 4 refuses fewer than three sides. For
    // div = 6 it reads top ring vertex 9, bottom ring vertex 2 and top centre 8.
    const int c = getVNum() / 2;
    if (c < 4)
        return;
    zv_Vertex* top = getVData(c + 2);
    zv_Vertex* bottom = getVData(2);
    zv_Vertex* centre = getVData(c + 1);
    if (!top || !bottom || !centre)
        return;
    makePrism(div, top->getPosition().x, bottom->getPosition().x, -centre->getPosition().z);
}

void zv_Modify::setConeDivide(int div)
{
    // getVNum() - 2 is the rim count, so cones of fewer than three rim points are not rebuilt.
    if (!checkDB() || getVNum() - 2 <= 2)
        return;
    zv_Vertex* apex = getVData(2);
    zv_Vertex* rim = getVData(3);
    if (apex && rim)
        makeCone(div, rim->getPosition().x, -apex->getPosition().z);
}

// ---------------------------------------------------------------------------
// Resize

void zv_Modify::scaleAll(double fx, double fy, double fz, bool fromSecond)
{
    // Every vertex goes through moveVertex, so caches and normals are reset and each move is
    // recorded. fromSecond leaves the first vertex, a circle's centre, in place.
    zv_Vertex* v = getNextVertex(nullptr);
    if (fromSecond && v)
        v = getNextVertex(v);
    for (; v; v = getNextVertex(v)) {
        const zv_Vector p = v->getPosition();
        moveVertex(v, zv_Vector(p.x * fx, p.y * fy, p.z * fz));
    }
}

bool zv_Modify::isBlock() const
{
    // Any solid with 8 vertices and 6 loops passes, whatever its shape.
    return getVNum() == 8 && getLNum() == 6;
}

void zv_Modify::placeRing(int first, int count, double radius, double z)
{
    // IDs first..first+count-1 go evenly round the circle from angle 0. A missing ID keeps its
    // angle slot, so the other vertices do not shift.
    for (int i = 0; i < count; ++i) {
        zv_Vertex* v = getVData(first + i);
        if (!v)
            continue;
        const double t = 2 * i * pi / count;
        moveVertex(v, zv_Vector(radius * std::cos(t), radius * std::sin(t), z));
    }
}

void zv_Modify::setBlockSize(double x, double y, double z)
{
    if (!checkDB() || !isBlock())
        return;
    // The first corner holds the half extents, so each factor is target / (2 * half). A width of 2
    // (p.x = 1) resized to 5 scales x by 2.5.
    const zv_Vector p = getNextVertex(nullptr)->getPosition();
    if (refuseZero(p.x, "setBlockSize") || refuseZero(p.y, "setBlockSize") || refuseZero(p.z, "setBlockSize"))
        return;
    scaleAll(x / (2 * p.x), y / (2 * p.y), z / (2 * p.z));
}

void zv_Modify::setBlockSize(double length, int axis)
{
    if (!checkDB() || !isBlock())
        return;
    const zv_Vector p = getNextVertex(nullptr)->getPosition();
    double f[3] = {1, 1, 1};
    // An axis outside 0..2 still runs scaleAll with unit factors, which records a move for every
    // vertex.
    if (axis >= 0 && axis <= 2) {
        const double ref = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        if (refuseZero(ref, "setBlockSize"))
            return;
        f[axis] = length / (2 * ref);
    }
    scaleAll(f[0], f[1], f[2]);
}

void zv_Modify::setBlockScale(double scale, int axis)
{
    if (!checkDB() || !isBlock())
        return;
    double f[3] = {1, 1, 1};
    if (axis >= 0 && axis <= 2)
        f[axis] = scale;
    scaleAll(f[0], f[1], f[2]);
}

void zv_Modify::setBlockScale(double sx, double sy, double sz)
{
    if (!checkDB() || !isBlock())
        return;
    scaleAll(sx, sy, sz);
}

void zv_Modify::setBlockScale(double scale)
{
    setBlockScale(scale, scale, scale);
}

void zv_Modify::setCircleRadius(double radius)
{
    if (!checkDB() || getVNum() < 2)
        return;
    const double x = getNextVertex(getNextVertex(nullptr))->getPosition().x;
    if (refuseZero(x, "setCircleRadius"))
        return;
    // With a rim x of 2 and a radius of 3, k = 1.5. The centre is skipped and every rim point is
    // forced to z = 0.
    const double k = radius / x;
    for (zv_Vertex* v = getNextVertex(getNextVertex(nullptr)); v; v = getNextVertex(v)) {
        const zv_Vector p = v->getPosition();
        moveVertex(v, zv_Vector(p.x * k, p.y * k, 0));
    }
}

void zv_Modify::setCircleScale(double scale)
{
    if (!checkDB())
        return;
    // The first vertex, the centre, is left unscaled.
    zv_Vertex* first = getNextVertex(nullptr);
    for (zv_Vertex* v = first ? getNextVertex(first) : nullptr; v; v = getNextVertex(v)) {
        const zv_Vector p = v->getPosition();
        moveVertex(v, zv_Vector(p.x * scale, p.y * scale, 0));
    }
}

void zv_Modify::setSphereRadius(double radius)
{
    if (!checkDB())
        return;
    zv_Vertex* first = getNextVertex(nullptr);
    if (!first || refuseZero(first->getPosition().y, "setSphereRadius"))
        return;
    // The north pole's y is the current radius, so scaling every vertex by k puts the pole at y =
    // radius.
    const double k = radius / first->getPosition().y;
    scaleAll(k, k, k);
}

void zv_Modify::setSphereScale(double scale)
{
    if (!checkDB())
        return;
    scaleAll(scale, scale, scale);
}

void zv_Modify::setPrismTopRadius(double radius)
{
    if (!checkDB())
        return;
    // For a prism c is div+1, so the top ring is IDs c+2..2c, that is c-1 = div points. For div =
    // 4 this is ring IDs 7..10, kept at the top's current z.
    const int c = getVNum() / 2;
    zv_Vertex* top = getVData(c + 2);
    if (!top || c < 2)
        return;
    placeRing(c + 2, c - 1, radius, top->getPosition().z);
}

void zv_Modify::setPrismBottomRadius(double radius)
{
    if (!checkDB())
        return;
    // The bottom ring is IDs 2..div+1 at z = 0.
    const int d = getVNum() / 2 - 1;
    if (d < 1)
        return;
    placeRing(2, d, radius, 0);
}

void zv_Modify::setPrismHeight(double height)
{
    if (!checkDB())
        return;
    const int c = getVNum() / 2;
    // IDs c+1..2c are the top centre and the top ring; only their z changes.
    for (int id = c + 1; id <= 2 * c; ++id) {
        zv_Vertex* v = getVData(id);
        if (!v)
            continue;
        const zv_Vector p = v->getPosition();
        moveVertex(v, zv_Vector(p.x, p.y, -height));
    }
}

void zv_Modify::setConeRadius(double radius)
{
    if (!checkDB())
        return;
    const int d = getVNum() - 2;
    if (d < 1)
        return;
    // Rim IDs 3..div+2 on the base plane.
    placeRing(3, d, radius, 0);
}

void zv_Modify::setConeHeight(double height)
{
    if (!checkDB())
        return;
    // Vertex 2 is the apex; it is also put back on the axis.
    if (zv_Vertex* apex = getVData(2))
        moveVertex(apex, zv_Vector(0, 0, -height));
}
