// The scratch folder of the tests: named after the running test, one of its own for each
// owner, and gone with everything in it when the owner goes.
#include "zv_scratch_dir.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ScratchDir, OwnsANewFolderAndRemovesAllInIt)
{
    const zv_test::ScratchDir outside("zv_outside");
    ASSERT_TRUE(zv_test::writeFile(outside.path() + "kept.txt", "k"));
    std::string first, second;
    {
        const zv_test::ScratchDir a;
        const zv_test::ScratchDir b;
        first = a.path();
        second = b.path();
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first, second);
        EXPECT_EQ(first.back(), '/');
        EXPECT_EQ(fs::path(first).parent_path().filename().string().rfind(
                      "zv_ScratchDir_OwnsANewFolderAndRemovesAllInIt_", 0),
                  0u);
        EXPECT_TRUE(fs::is_empty(first));

        fs::create_directories(first + "a/b/c");
        ASSERT_TRUE(zv_test::writeFile(first + "a/b/c/deep.txt", "x"));
        ASSERT_TRUE(zv_test::writeFile(first + "top.txt", "y"));
        // A link out of the folder goes, what it points to stays.
        fs::create_directory_symlink(outside.path(), first + "a/link");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(outside.path() + "kept.txt"));
}
