/*
 * Builds the command line once into a static string that GetCommandLineA points into, so setting
 * it again can invalidate a pointer handed out earlier.
 */
#include "platform/win32/command_line.h"

#include <string>

namespace {

std::string g_commandLine;

bool NeedsQuotes(const std::string& argument)
{
    if (argument.empty()) {
        return true;
    }
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, do not turn negative and pass for
    // control characters.
    for (unsigned char c : argument) {
        if (c < '!') {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace win32 {

void SetCommandLineFromArguments(int count, const char* const* arguments)
{
    g_commandLine.clear();
    for (int i = 0; i < count; ++i) {
        const std::string argument = arguments[i] ? arguments[i] : "";
        if (i > 0) {
            g_commandLine += ' ';
        }
        g_commandLine += NeedsQuotes(argument) ? '"' + argument + '"' : argument;
    }
}

}  // namespace win32

const char* GetCommandLineA()
{
    return g_commandLine.c_str();
}
