// Feeds arbitrary bytes to the BVH reader through a file, then does what users do with a
// motion: places and steps its frames, and drives a skinned mesh whose frames are named after
// the motion's first joints (so their tracks, weights and skinning all run).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_temp_file.h"
#include "zv_bvh_motion.h"
#include "zv_error.h"
#include "zv_index_face_set.h"

namespace {

// A quad under nested frames named after the first joints, weighted to the first two.
std::string skinnedMesh(const zv_BVHMotion& motion)
{
    std::string names[3];
    int count = 0;
    for (int j = 0; j < motion.getJointNum() && count < 3; ++j) {
        const std::string name = motion.getJointName(j);
        // Names that the .x words could not hold as one name are left out.
        if (name.empty() || name.find_first_of(" \t\r\n{};,\"") != std::string::npos || name.size() > 64)
            continue;
        names[count++] = name;
    }
    std::ostringstream s;
    s << "xof 0303txt 0032\n";
    for (int k = 0; k < count; ++k)
        s << "Frame " << names[k] << " {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1;;\n }\n";
    s << "Mesh quad {\n 4;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 1.0;1.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n "
         "4;0,1,2,3;;\n";
    for (int k = 0; k < count && k < 2; ++k)
        s << " SkinWeights {\n  \"" << names[k] << "\";\n  4;\n  0,1,2,3;\n  0.5,0.5,1,1;\n"
          << "  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n";
    s << "}\n";
    for (int k = 0; k < count; ++k)
        s << "}\n";
    return s.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (zv_SetErrorMode(0), true);
    (void)quiet;
    const zv_FuzzTempFile file(data, size, ".bvh");
    zv_BVHMotion motion;
    if (!file.ok() || !motion.readBVHFile(file.name()))
        return 0;
    const int frames = motion.getFrameLength();
    for (int f : {-1, 0, frames / 2, frames - 1, frames, frames + 7})
        motion.setNowFrame(f);
    for (int k = 0; k < 3; ++k)
        motion.nextFrame();
    for (int j = -1; j <= motion.getJointNum(); ++j) {
        motion.getFramePosition(j, frames - 1);
        motion.getFrameAngle(j, 0);
    }

    const std::string text = skinnedMesh(motion);
    const zv_FuzzTempFile mesh(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ".x");
    zv_IndexFaceSet set;
    if (!mesh.ok() || !set.readD3DXFile(mesh.name(), "", true))
        return 0;
    set.setBVHMotion(&motion);
    const double step = motion.getFrameTime() * 1000.0;
    for (double t : {-1.0, 0.0, step, step * 1.5, step * (frames / 2 + 1), step * (frames + 3), 1e12})
        set.setAnimationTime(t);
    // The tracks keep the frames they play after the motion is emptied.
    motion.init();
    set.setAnimationTime(step * 2);
    return 0;
}
