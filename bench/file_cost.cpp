// Reads one file the way the program does, for measuring its time and peak memory from
// outside (/usr/bin/time -v on a Release build). tools/gen_cost_inputs.py writes the
// files of small size that declare large contents.
//   file_cost png FILE | jpeg FILE | bmp FILE     one picture
//   file_cost character FILE.mqo                  a Metasequoia character into a slot
//   file_cost bvh FILE.bvh [FILE.x]               a motion, played; with a skinned mesh
//                                                 the motion drives it over every frame
//   file_cost smf|vrml|stl|dxf FILE               a model into an index face set
//   file_cost grey-jpeg OUT WIDTH HEIGHT           writes a flat grey JPEG (input maker)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app_seams.h"
#include "character_slot.h"
#include "zv_bvh_motion.h"
#include "zv_error.h"
#include "zv_image.h"
#include "zv_index_face_set.h"

namespace {

// Prints every message and alert to stdout and answers every question with false, so a load runs
// to the end without a user.
class PrintingSeams : public AppSeams
{
public:
    void message(const std::string& text) override { std::printf("message: %s\n", text.c_str()); }
    void alert(const std::string& text) override { std::printf("alert: %s\n", text.c_str()); }
    bool ask(const std::string&) override { return false; }
};

// Seconds since the previous call (since the first call at the first).
double lap()
{
    // Set on the first call only; main calls lap() once before any work, so the first measured lap
    // starts there.
    static auto last = std::chrono::steady_clock::now();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    return seconds;
}

bool writeGreyJpeg(const char* path, int width, int height)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // With the standard error manager, a libjpeg error ends the process instead of returning here.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    // Size and colour space are set before jpeg_set_defaults, since the defaults it picks depend
    // on in_color_space.
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One row of mid-grey samples, written again for every scanline. jpeg_write_scanlines advances
    // next_scanline, which ends the loop.
    std::vector<JSAMPLE> row(static_cast<size_t>(width), 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The result depends on fclose, so a failure while flushing the file is reported as a failed
    // write.
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 means a usage error. Refused inputs still return 0, with the outcome printed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: file_cost png|jpeg|bmp|character|bvh FILE [FILE.x]\n");
        return 2;
    }
    zv_SetErrorMode(0);
    // Starts the clock, so the first lap below covers only the read.
    lap();
    const std::string kind = argv[1];
    // With any argument count other than five, grey-jpeg falls through to the unknown-kind error.
    if (kind == "grey-jpeg" && argc == 5)
        return writeGreyJpeg(argv[2], std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    if (kind == "png" || kind == "jpeg" || kind == "bmp") {
        zv_Image image;
        const bool ok = kind == "png"    ? image.readPNG(argv[2])
                        : kind == "jpeg" ? image.readJPG(argv[2])
                                         : image.readBMP(argv[2]);
        const double seconds = lap();
        int w = 0, h = 0;
        // The declared size is printed next to what was actually read, so a refused or reduced
        // read shows up in the output.
        zv_ImageFileSize(argv[2], &w, &h);
        std::printf("%s: %s in %.3f s, declared %d x %d, read %d x %d\n", argv[2], ok ? "read" : "refused",
                    seconds, w, h, image.getWidth(), image.getHeight());
        return 0;
    }
    if (kind == "character") {
        PrintingSeams seams;
        // Installed before loading so the load's messages are printed. It is cleared again at the
        // end, before `seams` goes out of scope.
        setAppSeams(&seams);
        CharacterSlot slot;
        const bool ok = slot.loadMQO(argv[2]);
        const double seconds = lap();
        size_t images = 0;
        // Counts texture entries that differ from the one before, so repeats next to each other
        // count once: {A, A, B, A} gives 3.
        for (size_t k = 0; k < slot.getTextures().size(); ++k)
            images += k == 0 || slot.getTextures()[k] != slot.getTextures()[k - 1];
        std::printf("%s: %s in %.3f s, %d objects, %zu materials, %zu texture names, %zu images\n", argv[2],
                    ok ? "loaded" : "refused", seconds, slot.getObjectCount(), slot.getMaterials().size(),
                    slot.getTextureFileNames().size(), images);
        slot.clear();
        setAppSeams(nullptr);
        return 0;
    }
    if (kind == "smf" || kind == "vrml" || kind == "stl" || kind == "dxf") {
        zv_IndexFaceSet set;
        const bool ok = kind == "smf"    ? set.readSMFFile(argv[2])
                        : kind == "vrml" ? set.readVRMLFile(argv[2], true, true)
                        : kind == "stl"  ? set.readSTLFile(argv[2], true, 0.0)
                                         : set.readDXFFile(argv[2], true);
        std::printf("%s: %s in %.3f s, %d vertices, %d faces\n", argv[2], ok ? "read" : "refused", lap(),
                    set.getPosSize(), set.getFaceSize());
        return 0;
    }
    if (kind == "bvh") {
        zv_BVHMotion motion;
        if (!motion.readBVHFile(argv[2])) {
            std::printf("%s: refused\n", argv[2]);
            return 0;
        }
        std::printf("%s: %d joints, %d frames, %zu channels, read in %.3f s\n", argv[2], motion.getJointNum(),
                    motion.getFrameLength(), motion.getChannels().size(), lap());
        // Steps through every frame once, after the read lap has been taken.
        for (int f = 0; f < motion.getFrameLength(); ++f)
            motion.nextFrame();
        std::printf("every frame placed in %.3f s\n", lap());
        if (argc > 3) {
            zv_IndexFaceSet set;
            if (!set.readD3DXFile(argv[3], "", true)) {
                std::printf("%s: refused\n", argv[3]);
                return 0;
            }
            // `set` is declared after `motion`, so it is destroyed first and never outlives the
            // motion it points to.
            set.setBVHMotion(&motion);
            std::printf("mesh read and motion attached in %.3f s\n", lap());
            // The frame time is cut to whole milliseconds: 0.008333 s gives 8, so the times set
            // are 8, 16, 24 and so on.
            const double ms = static_cast<int>(motion.getFrameTime() * 1000.0);
            for (int f = 0; f < motion.getFrameLength(); ++f)
                set.setAnimationTime((f + 1) * ms);
            std::printf("skinned mesh of %d vertices driven over every frame in %.3f s\n", set.getPosSize(),
                        lap());
        }
        return 0;
    }
    // An unknown kind returns the same status as a usage error.
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
}
