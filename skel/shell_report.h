#pragma once

#include "skel/shell_events.h"

// Error and warning reports of the shell. Neither ends the program; fatal callers use ShellFatalError.

// "Error: <text>" to the debugger output, a message box captioned "Error", then a key-up and a
// key-down of key 255 to keyboard slot 0 (so a held key does not stick); the key-down's answer.
EShellResult ShellReportError(const char* text);

// "Warning: <text>" to the debugger output, then the same two key events.
EShellResult ShellReportWarning(const char* text);

// "Error: <text>" to the debugger output, then the fatal-error sink: a message box and the exit code.
[[noreturn]] void ShellFatalError(const char* text, int exitCode);
