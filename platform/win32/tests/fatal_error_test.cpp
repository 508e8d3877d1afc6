/*
 * Checks that a fatal error hands its text and code to the installed sink, and that the process
 * ends with that code even when the sink returns.
 */
#include "platform/win32/fatal_error.h"
#include "platform/win32/tests/fatal_error_test_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FatalError, ReachesTheInstalledSinkWithTextAndCode)
{
    win32::testing::ScopedThrowingSink sink;
    try {
        win32::FatalError("Cannot initialize scripting system.", 1);
        FAIL() << "FatalError returned";
    } catch (const win32::testing::FatalErrorRaised& raised) {
        EXPECT_STREQ(raised.what(), "Cannot initialize scripting system.");
        EXPECT_EQ(raised.exitCode, 1);
    }
}

TEST(FatalErrorDeathTest, DefaultSinkEndsTheProcessWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("SKARNHOLM_NO_MESSAGE_BOX", "1", 1);
    // An exit status keeps only the low eight bits, so 666 arrives as 154.
    EXPECT_EXIT(win32::FatalError("Your screen is too small", 666), ::testing::ExitedWithCode(666 & 0xff),
                "Your screen is too small");
}

TEST(FatalErrorDeathTest, SinkThatReturnsStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sink is replaced inside the death test's statement, which runs in a child process, so
    // the other tests keep theirs.
    EXPECT_EXIT(
        {
            win32::SetFatalErrorSink([](const char*, int) {});
            win32::FatalError("ignored", 3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
