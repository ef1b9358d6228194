/*
 * Compares texture coordinates by squared distance, summed in double, against 1e-12.
 */
#include "zv_tex_coord.h"

bool zv_TexCoord::operator==(const zv_TexCoord& other) const
{
    const float ds = s - other.s;
    const float dt = t - other.t;
    return static_cast<double>(ds) * ds + static_cast<double>(dt) * dt < 1e-12;
}
