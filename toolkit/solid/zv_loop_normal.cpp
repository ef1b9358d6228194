// Loop normals and the ear-clipping triangulation of loops.

#include "zv_error.h"
#include "zv_geometry.h"
#include "zv_topology.h"

namespace {

// The start vertices of the ring from the loop's one half; false on a
// missing vertex, a null next half or a broken ring.
bool ringVertices(zv_Half* start, std::vector<zv_Vertex*>& out)
{
    out.clear();
    return zv_WalkRing(start, zv_NextInLoop, [&](zv_Half* h) {
        if (!h->getVertex())
            return false;
        out.push_back(h->getVertex());
        return true;
    });
}

} // namespace

bool zv_Loop::SetNormal()
{
    if (!oneHalf)
        return false;
    std::vector<zv_Vertex*> ring;
    if (!ringVertices(oneHalf, ring))
        return false;
    const size_t n = ring.size();
    std::vector<zv_Vector> p;
    p.reserve(n + 2);
    for (zv_Vertex* v : ring)
        p.push_back(v->getPosition());
    // Padding with the first two positions lets corner i read p[i + 1] and p[i + 2] without
    // wrapping; a single vertex is simply repeated.
    p.push_back(p[0]);
    p.push_back(p[n > 1 ? 1 : 0]);
    std::vector<zv_Vector> c(n);
    zv_Vector sum;
    for (size_t i = 0; i < n; ++i) {
        // c[i] is the cross product of the two edges meeting at vertex p[i + 1]. For a square run
        // counter-clockwise in the xy plane, every c[i] points along +z.
        c[i] = (p[i + 1] - p[i]) ^ (p[i + 2] - p[i + 1]);
        sum += c[i];
    }
    zv_Vector total;
    // Crosses that oppose the plain sum come from reflex corners, so they are flipped. They then
    // add to the dominant direction instead of cancelling it.
    for (size_t i = 0; i < n; ++i) {
        if (c[i] * sum < 0)
            total -= c[i];
        else
            total += c[i];
    }
    // A ring whose corners are all collinear gives a zero total and fails here.
    if (!total.normalize()) {
        zv_PutError("zv_Loop", "SetNormal", 1, "Normal Undefined Error");
        return false;
    }
    normal = total;
    return true;
}

zv_Vector* zv_Loop::getNormal()
{
    // A failure is remembered, so later calls return null at once, without recomputing or
    // reporting again.
    if (normalFailed)
        return nullptr;
    if (normalValid)
        return &normal;
    if (SetNormal()) {
        normalValid = 1;
        return &normal;
    }
    zv_PutError("zv_Loop", "getNormal", 1, "Normal Vector Error.");
    normalFailed = 1;
    return nullptr;
}

void zv_Loop::MakeTesselateData()
{
    if (!tessMode)
        return;
    zv_Vector* np = getNormal();
    if (!np) {
        // No normal: nothing to draw from, and no stale triangles either.
        clearTesselation();
        return;
    }
    const zv_Vector n = *np;
    // Clearing before the rebuild keeps new indices from being appended to old ones.
    clearTesselation();
    if (!ringVertices(oneHalf, tessVertices)) {
        clearTesselation();
        return;
    }
    const int count = static_cast<int>(tessVertices.size());
    if (count < 3) {
        clearTesselation();
        return;
    }
    std::vector<zv_Vector> pos(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pos[static_cast<size_t>(i)] = tessVertices[static_cast<size_t>(i)]->getPosition();
    // The remaining polygon as a cyclic list of positions into the vertex list.
    std::vector<int> nxt(static_cast<size_t>(count)), prv(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        nxt[static_cast<size_t>(i)] = (i + 1) % count;
        prv[static_cast<size_t>(i)] = (i + count - 1) % count;
    }
    auto at = [&](int i) -> const zv_Vector& { return pos[static_cast<size_t>(i)]; };
    int remaining = count;
    int cur = 0;
    int fails = 0;
    // cur walks the remaining ring, and fails counts the corners rejected in a row since the last
    // ear.
    while (remaining > 3) {
        ++fails;
        const int prev = prv[static_cast<size_t>(cur)];
        const int next = nxt[static_cast<size_t>(cur)];
        const int pp = prv[static_cast<size_t>(prev)];
        const zv_Vector &A = at(prev), &B = at(cur), &E = at(next), &D = at(pp);
        // Corner B is convex only when its turn, taken along the loop normal, exceeds 1e-8; flat
        // and reflex corners are never ears.
        bool ear = n * ((B - A) ^ (E - B)) > 1e-8;
        if (ear) {
            // The diagonal A to E is shortened by 0.0001 of its length at both ends, so touching
            // its own endpoints does not count. It is then tested against every remaining edge for
            // crossing or touching.
            const zv_Vector G = E - A;
            const zv_Vector S1 = A + 0.0001 * G;
            const zv_Vector S2 = E - 0.0001 * G;
            int i = cur;
            for (int k = 0; k < remaining && ear; ++k) {
                const int j = nxt[static_cast<size_t>(i)];
                const zv_Vector &X = at(i), &Y = at(j);
                if (zv_IsCrossLineSegment(S1, S2, X, Y, false) || zv_IsOnLineSegment(X, Y, S1, false) ||
                    zv_IsOnLineSegment(X, Y, S2, false) || zv_IsOnLineSegment(S1, S2, X, false) ||
                    zv_IsOnLineSegment(S1, S2, Y, false))
                    ear = false;
                i = j;
            }
        }
        if (ear) {
            const zv_Vector I = A - D, O = B - A, G = E - A;
            const double c1 = n * (I ^ O), c2 = n * (I ^ G), c3 = n * (O ^ G);
            ear = c1 > 0 ? (c2 > 0 && c3 > 0) : (c2 > 0 || c3 > 0);
        }
        if (ear) {
            tessIndices.push_back(prev);
            tessIndices.push_back(cur);
            tessIndices.push_back(next);
            // The triangle is recorded and cur is unlinked from the cyclic list.
            nxt[static_cast<size_t>(prev)] = next;
            prv[static_cast<size_t>(next)] = prev;
            --remaining;
            fails = 0;
        }
        // A full lap of the remaining corners without an ear is reported as an error. tessMode is
        // switched off, so later calls stop trying.
        if (fails >= remaining) {
            zv_PutError("zv_Loop", "MakeTesselateData", 1, "Tesselate Error");
            tessMode = 0;
            clearTesselation();
            return;
        }
        cur = next;
    }
    // The last three linked corners form the final triangle.
    tessIndices.push_back(prv[static_cast<size_t>(cur)]);
    tessIndices.push_back(cur);
    tessIndices.push_back(nxt[static_cast<size_t>(cur)]);
    tessValid = 1;
}

bool zv_Loop::isTesselated()
{
    if (!tessMode)
        return false;
    // The triangles are rebuilt lazily on the first query after they were marked invalid.
    if (!tessValid)
        MakeTesselateData();
    return !tessVertices.empty();
}
