#pragma once

#include <cstdint>

// The debug menu's help page text. Loads "./readme.txt", else "./win.txt" (through the file-system
// manager, the path made native): lines of at most kShellHelpLineLength characters, a longer line going
// on in the next, each byte below 32 or above 127 (the line break too) turned into a space; reading stops
// after kShellHelpLineCapacity lines. Without either file the one line is "Cannot open help file" and
// the result 0. When a line cannot be kept, "Out of memory - not all of help loaded" is reported and the
// lines read so far stay. 1 when a line was read. The page starts at its first line.
int ShellLoadHelpText();
void ShellFreeHelpText();

std::int32_t ShellHelpLineCount();
// Null past the last line.
const char* ShellHelpLine(std::int32_t index);
