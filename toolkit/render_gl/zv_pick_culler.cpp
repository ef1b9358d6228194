/*
 * Tests points against clip space for picking. loadFromGL or setMatrix fills the object-to-clip
 * matrix m, which must be set before outcode or outcodes is called.
 */
#include "zv_pick_culler.h"

#include <GL/gl.h>

#include <cmath>

void zv_PickCuller::loadFromGL()
{
    float p[16];
    float mv[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // m = p * mv, column-major: element (r, c) at [c * 4 + r].
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += p[k * 4 + r] * mv[c * 4 + k];
            m[c * 4 + r] = s;
        }
}

void zv_PickCuller::setMatrix(const float* m16)
{
    for (int i = 0; i < 16; i++)
        m[i] = m16[i];
}

unsigned int zv_PickCuller::outcode(float x, float y, float z) const
{
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cz = m[2] * x + m[6] * y + m[10] * z + m[14];
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // A point counts as outside only when clearly beyond the plane.
    const float w = cw + 1e-4f * std::fabs(cw) + 1e-6f;
    unsigned int code = 0;
    // Bits 1 and 2 are x below and above, 4 and 8 are y, 16 and 32 are z.
    if (cx < -w)
        code |= 1;
    if (cx > w)
        code |= 2;
    if (cy < -w)
        code |= 4;
    if (cy > w)
        code |= 8;
    if (cz < -w)
        code |= 16;
    if (cz > w)
        code |= 32;
    return code;
}

void zv_PickCuller::outcodes(const float* xyz, int count, std::vector<unsigned char>& codes) const
{
    // A negative count leaves codes empty.
    codes.resize(count > 0 ? count : 0);
    for (int i = 0; i < count; i++)
        codes[i] = static_cast<unsigned char>(outcode(xyz[i * 3], xyz[i * 3 + 1], xyz[i * 3 + 2]));
}
