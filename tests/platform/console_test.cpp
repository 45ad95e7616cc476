/*
 * Checks that a ConsoleCapture gathers the text printed while it lives, and that an inner capture
 * keeps its text from the outer.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

using namespace lorv;

TEST(Console, CaptureCollectsFormattedTextAndNests)
{
    ConsoleCapture outer;
    console_printf("+++ %s%d\n", "voice ", 3);
    {
        ConsoleCapture inner;
        console_write("inner");
        EXPECT_EQ(inner.text(), "inner");
    }
    console_write("after");
    EXPECT_EQ(outer.text(), "+++ voice 3\nafter");
}
