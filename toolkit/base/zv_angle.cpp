/*
 * Sends the angle's three components as a report through the toolkit's error channel.
 */
#include "zv_angle.h"

#include "zv_error.h"

void zv_Angle::Print() const
{
    zv_PutError("zv_Angle", "Print", 1, zv_StrPrintf("Angle = (%g, %g, %g)", h, p, b));
}

void zv_Angle::Print(const std::string& name) const
{
    zv_PutError("zv_Angle", "Print", 2, zv_StrPrintf("Angle(%s) = (%f, %f, %f)\n", name.c_str(), h, p, b));
}
