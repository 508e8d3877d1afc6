/*
 * Checks the command line text built from an argument array: plain arguments stay bare, while
 * empty ones and those holding a space or tab are quoted.
 */
#include "platform/win32/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, ArgumentsAreJoinedAndQuotedWhereTheyHoldSeparatorsOrNothing)
{
    const struct {
        std::vector<const char*> arguments;
        std::string text;
    } cases[] = {
        {{"./skarnholm"}, "./skarnholm"},
        {{"./skarnholm", "-single", "-join=host"}, "./skarnholm -single -join=host"},
        {{"/opt/my games/skarnholm", "a b"}, "\"/opt/my games/skarnholm\" \"a b\""},
        {{"prog", ""}, "prog \"\""},
        {{"prog", "tab\there"}, "prog \"tab\there\""},
        {{"prog", "caf\xc3\xa9"}, "prog caf\xc3\xa9"},
    };
    // The text is set anew in each round, so a later case also shows that the earlier text was
    // replaced.
    for (const auto& c : cases) {
        win32::SetCommandLineFromArguments(static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(GetCommandLineA(), c.text);
    }
}

}  // namespace
