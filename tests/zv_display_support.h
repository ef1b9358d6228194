#pragma once
// Tests that show windows, read the screen or take keys skip with a message
// when no X display can be opened (FLTK would end the program instead).

#include <gtest/gtest.h>

#include <string>

namespace zv_test {

// True when XOpenDisplay succeeds for $DISPLAY; tried once per program, and the
// connection is kept open until the program ends.
bool displayAvailable();

// Why the display is missing, for the skip message.
std::string displayMissingReason();

} // namespace zv_test

// Skips the current test when no X display can be opened.
#define ZV_REQUIRE_DISPLAY()                                                                                 \
    do {                                                                                                     \
        if (!zv_test::displayAvailable())                                                                    \
            GTEST_SKIP() << zv_test::displayMissingReason();                                                 \
    } while (0)
