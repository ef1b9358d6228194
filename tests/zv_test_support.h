#pragma once
// Helpers shared by the test programs: report capture, the public sample
// folder, vector comparisons, the written-out Euler turn and file writing.

#include "zv_angle.h"
#include "zv_error.h"
#include "zv_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zv_test {

// Runs fn with the error channel in mode 5 and returns what the channel wrote
// to standard output. The previous mode is restored.
template <class Fn> std::string captureReports(Fn fn)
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

// The text the channel writes in mode 5 for one report of cls::method.
inline std::string reportText(const std::string& cls, const std::string& method, int code,
                              const std::string& message)
{
    return cls + "::" + method + " -- ErrorCode " + std::to_string(code) + "\n" + message + "\n";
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

// Whether a test must fail instead of skipping when the public sample files are
// not there: ZV_REQUIRE_FIXTURES is set to anything but "" or "0" (the test
// command sets it to 1 when the folder exists).
inline bool fixturesRequired()
{
    const char* v = std::getenv("ZV_REQUIRE_FIXTURES");
    return v && *v && std::string(v) != "0";
}

// Success when each coordinate of got lies within tol of (x, y, z), as
// EXPECT_NEAR counts it (NaN never does). Check it with ZV_EXPECT_VEC_NEAR.
inline testing::AssertionResult vecNear(const zv_Vector& got, double x, double y, double z, double tol)
{
    if (std::fabs(got.x - x) <= tol && std::fabs(got.y - y) <= tol && std::fabs(got.z - z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not within "
                                       << tol << " of (" << x << ", " << y << ", " << z << ")";
}

inline testing::AssertionResult vecNear(const zv_Vector& got, const zv_Vector& want, double tol)
{
    return vecNear(got, want.x, want.y, want.z, tol);
}

// v turned by R(h, p, b) = Ry(-h) Rx(p) Rz(-b), written out with the
// rotations' own sines and cosines.
inline zv_Vector turn(double h, double p, double b, const zv_Vector& v)
{
    double x = std::cos(-b) * v.x - std::sin(-b) * v.y, y = std::sin(-b) * v.x + std::cos(-b) * v.y, z = v.z;
    double y2 = std::cos(p) * y - std::sin(p) * z, z2 = std::sin(p) * y + std::cos(p) * z;
    return zv_Vector(std::cos(-h) * x + std::sin(-h) * z2, y2, -std::sin(-h) * x + std::cos(-h) * z2);
}

inline zv_Vector turn(const zv_Angle& a, const zv_Vector& v)
{
    return turn(a.h, a.p, a.b, v);
}

// Writes bytes to the file at path, replacing what was there. Check it with
// ASSERT_TRUE or EXPECT_TRUE so that a failure names the calling line.
inline testing::AssertionResult writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return testing::AssertionFailure() << "cannot open " << path << " for writing";
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (!ok)
        return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess();
}

} // namespace zv_test

// Expects zv_test::vecNear at the calling line: ZV_EXPECT_VEC_NEAR(got, x, y, z, tol)
// or ZV_EXPECT_VEC_NEAR(got, want, tol).
#define ZV_EXPECT_VEC_NEAR(...) EXPECT_TRUE(zv_test::vecNear(__VA_ARGS__))

// Skips the current test when the public sample files are not there, or fails
// it when they are required (zv_test::fixturesRequired).
#define ZV_REQUIRE_FIXTURES()                                                                                \
    do {                                                                                                     \
        if (zv_test::fixturesDir().empty()) {                                                                \
            if (zv_test::fixturesRequired())                                                                 \
                GTEST_FAIL() << "public sample files not found at " ZV_FIXTURES_DIR                          \
                                " (ZV_REQUIRE_FIXTURES is set)";                                             \
            GTEST_SKIP() << "public sample files not found at " ZV_FIXTURES_DIR;                             \
        }                                                                                                    \
    } while (0)
