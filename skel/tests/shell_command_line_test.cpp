/*
 * Tests the splitting of a command line into a null-terminated argument array, first on
 * hand-written lines and then on a line built from known arguments. Split wraps the parser: it
 * copies the arguments out, checks the terminator and frees the array.
 */
#include "platform/win32/command_line.h"
#include "skel/shell_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const char* commandLine)
{
    int count = -1;
    char** arguments = ShellParseCommandLine(commandLine, &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.emplace_back(arguments[i]);
    }
    // As with argv, a null follows the last argument; for an empty line it is the first entry.
    EXPECT_EQ(arguments[count], nullptr);
    ShellFreeCommandLine(arguments);
    return result;
}

TEST(ShellParseCommandLine, SplitsAtSeparatorsOutsideQuotes)
{
    using Args = std::vector<std::string>;
    // Control bytes such as 0x01 and 0x1f separate like a space, while bytes from 0x80 up belong
    // to the argument, which a comparison on signed char would get wrong. A quote within an
    // argument still shields spaces, so a"b c"d stays in one piece.
    const struct {
        const char* commandLine;
        Args arguments;
    } cases[] = {
        {"", Args{}},
        {"   \t ", Args{}},
        {"skarnholm", Args{"skarnholm"}},
        {"  skarnholm   -single\t-vms  ", Args{"skarnholm", "-single", "-vms"}},
        {"\"C:\\My Games\\skarnholm.exe\" -server", Args{"C:\\My Games\\skarnholm.exe", "-server"}},
        {"prog -join=\"my host\"", Args{"prog", "-join=\"my host"}},  // only a leading quote is removed
        {"prog a\"b c\"d", Args{"prog", "a\"b c\"d"}},
        {"prog \"\"", Args{"prog", ""}},
        {"prog \"", Args{"prog", ""}},
        {"prog \"unterminated arg", Args{"prog", "unterminated arg"}},
        {"prog\x01x\x1fy", Args{"prog", "x", "y"}},
        {"prog caf\xc3\xa9 \xe2\x82\xac", Args{"prog", "caf\xc3\xa9", "\xe2\x82\xac"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.commandLine), c.arguments) << c.commandLine;
    }
}

TEST(ShellParseCommandLine, GivesBackTheProgramArguments)
{
    // The list has to survive being joined and split again, so it includes an empty argument and
    // two with spaces, which are lost or broken up unless they are quoted.
    const std::vector<const char*> argv{"/opt/my games/skarnholm", "-single", "", "a b", "-join=host"};
    win32::SetCommandLineFromArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(Split(GetCommandLineA()), (std::vector<std::string>(argv.begin(), argv.end())));
}

}  // namespace
