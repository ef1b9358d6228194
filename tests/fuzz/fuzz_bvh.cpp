// Feeds arbitrary bytes to the BVH reader through a file, then drives a small skinned mesh
// whose frame is named after a common root joint with the motion.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "zv_bvh_motion.h"
#include "zv_index_face_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/zv_fuzz_bvh_" + std::to_string(getpid()) + ".bvh";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    zv_BVHMotion motion;
    if (!motion.readBVHFile(path))
        return 0;
    motion.setNowFrame(motion.getFrameLength() / 2);
    motion.nextFrame();

    zv_IndexFaceSet set;
    std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<std::vector<int>> faces = {{1, 2, 3}};
    set.buildFromFaceData(&pos, &faces, nullptr, 1);
    set.setBVHMotion(&motion);
    set.setAnimationTime(0.0);
    set.setAnimationTime(1000.0);
    return 0;
}
