#include "zv_bvh_motion.h"

zv_BVHMotion::zv_BVHMotion() = default;

zv_BVHMotion::~zv_BVHMotion() = default;
