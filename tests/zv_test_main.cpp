// The main of every test program. The program's temporary folder (TMPDIR) is a folder of
// its own, and each case gets a folder of its own inside it (TEST_TMPDIR, which
// testing::TempDir reads), removed with all in it when the case ends, passed or failed.
// Anything left in the program's folder when the last case is done fails the program; the
// folder goes all the same.

#include "zv_scratch_dir.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

class CaseFolders : public testing::EmptyTestEventListener
{
public:
    explicit CaseFolders(const std::string& root) : root(root) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        folder = std::make_unique<zv_test::ScratchDir>(zv_test::runningTestTag(), root);
        setenv("TEST_TMPDIR", folder->path().c_str(), 1);
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        setenv("TEST_TMPDIR", root.c_str(), 1);
        folder.reset();
    }

private:
    std::string root;
    std::unique_ptr<zv_test::ScratchDir> folder;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int status = 0;
    {
        const zv_test::ScratchDir root("zv_" + std::filesystem::path(argv[0]).filename().string());
        if (root.path().empty()) {
            std::fprintf(stderr, "cannot make a temporary folder for the tests\n");
            return 1;
        }
        setenv("TMPDIR", root.path().c_str(), 1);
        setenv("TEST_TMPDIR", root.path().c_str(), 1);
        testing::UnitTest::GetInstance()->listeners().Append(new CaseFolders(root.path()));
        status = RUN_ALL_TESTS();

        std::vector<std::string> left;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root.path(), error))
            left.push_back(entry.path().filename().string());
        if (!left.empty()) {
            std::sort(left.begin(), left.end());
            std::fprintf(stderr, "Left in the temporary folder %s:\n", root.path().c_str());
            for (const std::string& name : left)
                std::fprintf(stderr, "  %s\n", name.c_str());
            status = 1;
        }
    }
    return status;
}
