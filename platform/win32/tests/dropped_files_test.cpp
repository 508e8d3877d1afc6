/*
 * Checks the queries on a set of dropped files, using two names of which one is longer than the
 * copy buffer.
 */
#include "platform/win32/dropped_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DroppedFiles, QueryGivesCountLengthAndTruncatedCopies)
{
    const HDROP drop = win32::MakeDrop({"/home/player/level.zip", "b"});
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), std::strlen("/home/player/level.zip"));

    char buffer[8];
    // Eight bytes hold seven characters and the terminator, so the result counts the characters
    // copied and not the length of the name.
    EXPECT_EQ(DragQueryFileA(drop, 0, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "/home/p");
    EXPECT_EQ(DragQueryFileA(drop, 1, buffer, sizeof buffer), 1u);
    EXPECT_STREQ(buffer, "b");
    EXPECT_EQ(DragQueryFileA(drop, 2, buffer, sizeof buffer), 0u);
    EXPECT_EQ(DragQueryFileA(drop, 0, buffer, 0), 0u);
    DragFinish(drop);
}

}  // namespace
