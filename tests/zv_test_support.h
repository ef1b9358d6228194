#pragma once
// Helpers shared by the test programs.

#include "zv_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zv_test {

// Runs fn with the error channel in mode 5 and returns what the channel wrote
// to standard output. The previous mode is restored.
template <class Fn>
std::string captureReports(Fn fn)
{
    int old = zv_GetErrorMode();
    fflush(stdout);
    testing::internal::CaptureStdout();
    zv_SetErrorMode(5);
    fn();
    zv_SetErrorMode(old);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The public sample folder, or an empty string when it is absent.
inline std::string fixturesDir()
{
    std::string dir = ZV_FIXTURES_DIR;
    FILE* f = fopen((dir + "/SOURCES.md").c_str(), "r");
    if (!f)
        return std::string();
    fclose(f);
    return dir;
}

} // namespace zv_test

// Skips the current test when the public sample files are not there.
#define ZV_REQUIRE_FIXTURES()                                                                      \
    do {                                                                                           \
        if (zv_test::fixturesDir().empty())                                                        \
            GTEST_SKIP() << "public sample files not found at " ZV_FIXTURES_DIR;                   \
    } while (0)
