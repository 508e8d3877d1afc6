/*
 * Writes a prefixed line to the debugger output, then either sends two made-up key events straight
 * to the input handlers, without passing through the window procedure, or hands the text to the
 * fatal-error sink.
 */
#include "skel/shell_report.h"

#include "platform/win32/fatal_error.h"
#include "platform/win32/message_box.h"
#include "skel/shell_input_handlers.h"

#include <string>

namespace {

void WriteDebugLine(const char* prefix, const char* text)
{
    // Null text becomes an empty string here, since building a std::string from a null pointer is
    // undefined.
    const std::string line = std::string(prefix) + (text ? text : "") + "\n";
    OutputDebugStringA(line.c_str());
}

EShellResult ReleaseAndPressNoKey()
{
    SShellKey key{255, 255};
    ShellCallInputHandler(0, kEventKeyUp, &key);
    return ShellCallInputHandler(0, kEventKeyDown, &key);
}

}  // namespace

EShellResult ShellReportError(const char* text)
{
    WriteDebugLine("Error: ", text);
    MessageBoxA(nullptr, text ? text : "", "Error", MB_OK | MB_ICONSTOP);
    return ReleaseAndPressNoKey();
}

EShellResult ShellReportWarning(const char* text)
{
    WriteDebugLine("Warning: ", text);
    return ReleaseAndPressNoKey();
}

void ShellFatalError(const char* text, int exitCode)
{
    WriteDebugLine("Error: ", text);
    win32::FatalError(text, exitCode);
}
