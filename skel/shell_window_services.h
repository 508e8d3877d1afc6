#pragma once

#include <cstdint>

// Small wrappers of the shell around its main window and the platform: the caption, the cursor's
// visibility, the millisecond clock, the window's top-most place, the path separator and a print for
// a debugger.

// Sets the main window's caption; false without a window.
bool ShellSetWindowTitle(const char* title);

// Shows or hides the cursor; the display count as the platform keeps it (below 0: hidden).
int ShellShowCursor(bool show);

// The shell's millisecond clock: the platform's multimedia time, wrapping at 2^32.
std::uint32_t ShellGetMilliseconds();

// Keeps the main window above all others, or lets it take its place among them again.
bool ShellSetWindowTopMost(bool topMost);

// The separator of the paths the shell makes.
char ShellPathSeparator();

// The text and a line break to the debugger output, only while a debugger is attached.
void ShellDebugPrint(const char* text);
