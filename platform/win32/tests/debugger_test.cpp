#include "platform/win32/debugger.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Debugger, PresentOnlyWhileTheProcessIsTraced)
{
    ASSERT_FALSE(IsDebuggerPresent()) << "the tests run without a debugger";
    // A child that asks to be traced by this process reports what it sees in its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(2);
        }
        _exit(IsDebuggerPresent() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "this system refuses tracing";
    }
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
