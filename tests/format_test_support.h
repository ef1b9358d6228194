#pragma once
// A reader target that records what a model reader hands its builder, and a helper that
// runs one read of a reader on a file written from a string.

#include "zv_parser_data.h"
#include "zv_stub_target.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace zv_test {

class RecordingTarget : public StubTarget
{
public:
    RecordingTarget() { setPaletteObject(&palette); }

    bool buildFromFaceData(const std::vector<zv_Vector>* p, const std::vector<std::vector<int>>* f,
                           const std::vector<int>* m, int flag) override
    {
        events += "B";
        positions = p ? *p : std::vector<zv_Vector>();
        faces = f ? *f : std::vector<std::vector<int>>();
        hadMaterialIDs = m != nullptr;
        materialIDs = m ? *m : std::vector<int>();
        buildFlag = flag;
        return buildResult;
    }
    void clearData() override { events += "C"; }

    zv_Palette palette;
    bool buildResult = true;
    // "C" per clearData, "B" per buildFromFaceData, in call order.
    std::string events;
    std::vector<zv_Vector> positions;
    std::vector<std::vector<int>> faces;
    std::vector<int> materialIDs;
    bool hadMaterialIDs = false;
    int buildFlag = -1;
};

// A file in the test's temporary folder holding text; the name carries the process ID, since
// CTest runs the cases of one program side by side.
inline std::string tempFile(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "zv_format_" + std::to_string(getpid()) + "_" + name;
    EXPECT_TRUE(writeFile(path, text));
    return path;
}

} // namespace zv_test
