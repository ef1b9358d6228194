#pragma once
// A folder of a test's own in the temporary folder, removed with everything in it when its
// owner goes, whether the test passed or not.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zv_test {

// "zv_<suite>_<test>" for the running test, "zv" outside a test.
inline std::string runningTestTag()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "zv";
    return std::string("zv_") + info->test_suite_name() + "_" + info->name();
}

class ScratchDir
{
public:
    // A new empty folder in parent whose name begins with tag (every '/' of it read as '_',
    // cut to 100 characters).
    explicit ScratchDir(std::string tag = runningTestTag(), const std::string& parent = testing::TempDir())
    {
        if (tag.size() > 100)
            tag.resize(100);
        for (char& c : tag) {
            if (c == '/')
                c = '_';
        }
        std::string pattern = parent;
        if (!pattern.empty() && pattern.back() != '/')
            pattern += '/';
        pattern += tag + "_XXXXXX";
        if (mkdtemp(pattern.data()))
            dir = pattern + "/";
        else
            ADD_FAILURE() << "cannot make the folder " << pattern;
    }
    ~ScratchDir()
    {
        if (dir.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The folder with a '/' at its end, or "" when it could not be made.
    const std::string& path() const { return dir; }

private:
    std::string dir;
};

} // namespace zv_test
