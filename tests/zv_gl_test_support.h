#pragma once
// An offscreen OpenGL context for drawing tests: OSMesa, no X server needed.
// A test program that uses it links "-Wl,--no-as-needed" and OSMesa before
// libGL (zv_gl_test(...) in CMakeLists.txt does), so every gl* call reaches
// the OSMesa context.

#include <GL/gl.h>
#include <GL/osmesa.h>

#include "zv_index_face_set.h"
#include "zv_material.h"
#include "zv_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zv_test {

// An RGBA pixel read back from the colour buffer.
struct Pixel
{
    int r, g, b, a;
};

inline bool nearColour(const Pixel& p, double r, double g, double b, int tol = 3)
{
    return std::abs(p.r - int(std::lround(r * 255))) <= tol &&
           std::abs(p.g - int(std::lround(g * 255))) <= tol &&
           std::abs(p.b - int(std::lround(b * 255))) <= tol;
}

// One current OSMesa context of width x height with a 24-bit depth buffer,
// made current by the constructor and destroyed with the object.
class GLContext
{
public:
    GLContext(int w, int h) : width(w), height(h), buffer(size_t(w) * h * 4)
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (context)
            current = OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, w, h);
    }
    ~GLContext()
    {
        if (context)
            OSMesaDestroyContext(context);
    }
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool ok() const { return context && current; }

    // The pixel at window position (x, y), y counted downward from the top
    // row as window coordinates are.
    Pixel pixel(int x, int y) const
    {
        unsigned char p[4] = {0, 0, 0, 0};
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Pixel{p[0], p[1], p[2], p[3]};
    }

    // The whole colour buffer, bottom row first.
    std::vector<unsigned char> frame() const
    {
        std::vector<unsigned char> out(size_t(width) * height * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    const int width;
    const int height;

private:
    std::vector<unsigned char> buffer;
    OSMesaContext context = nullptr;
    GLboolean current = GL_FALSE;
};

// Rebuilds set as an n x n grid of quads of side size in the plane z = 0,
// centred on the origin and facing +z (or -z with back). Face j * n + i,
// vertex j * (n + 1) + i at column i, row j from the bottom left.
inline void makeGrid(zv_IndexFaceSet& set, int n, double size, bool back = false)
{
    std::vector<zv_Vector> pos;
    const double step = size / n;
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
            pos.emplace_back(-size / 2 + i * step, -size / 2 + j * step, 0);
    std::vector<int> idx;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            if (back)
                idx.insert(idx.end(), {a, d, c, b});
            else
                idx.insert(idx.end(), {a, b, c, d});
        }
    set.buildFromArrays(n * n, 4, idx.data(), static_cast<int>(pos.size()), pos.data(), 0);
}

// A material whose ambient colour is (r, g, b): what an unlit face shows.
inline zv_Material ambientMaterial(double r, double g, double b)
{
    zv_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0, 0.0, 0.0);
    m.setSpecular(0.0, 0.0, 0.0);
    return m;
}

} // namespace zv_test

// Skips the test when no OSMesa context can be made.
#define ZV_REQUIRE_GL(ctx)                                                                                   \
    do {                                                                                                     \
        if (!(ctx).ok())                                                                                     \
            GTEST_SKIP() << "no OSMesa context";                                                             \
    } while (0)
