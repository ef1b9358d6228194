// The BVH motion reader.
#include "zv_bvh_motion.h"
#include <gtest/gtest.h>
