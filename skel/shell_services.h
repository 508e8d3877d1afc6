#pragma once

#include "skel/shell_services_charset.h"

#include <cstdint>

// Small services of the shell that the rest of the program calls: a line of text placed in character
// cells on the frame buffer, and paths in the form the file layer's path function takes.

// Placement flags of ShellPrintText. Flags exactly 0, 1 or 2 centre vertically, exactly 0, 4 or 8
// horizontally; other combinations are not centred.
constexpr std::int32_t kShellTextLeft = 0x1;
constexpr std::int32_t kShellTextRight = 0x2;
constexpr std::int32_t kShellTextTop = 0x4;
constexpr std::int32_t kShellTextBottom = 0x8;

struct SShellTextPosition {
    std::int32_t x, y;
};

// Where a text of `length` characters is placed, in pixels, on a frame buffer of width × height with
// glyph cells of w × h: column·w (plus a cell for left, or up to a cell short of the right edge for
// right) and row·h (plus a cell for top, or two cells short of the bottom for bottom), then centred
// by half the free space, which is negative for a text larger than the screen.
SShellTextPosition ShellTextPosition(const SShellCharsetDesc& cell, std::int32_t length, std::int32_t width,
                                     std::int32_t height, std::int32_t column, std::int32_t row, std::int32_t flags);

// Draws the text with the charset on the current camera's frame buffer, placed in character cells;
// called only while a camera update is in progress. Returns the charset's print result; null for a
// null charset or text, or without a frame buffer.
ShellCharset ShellPrintText(ShellCharset charset, const char* text, std::int32_t column, std::int32_t row,
                            std::int32_t flags);

// Whether the engine's memory functions may be used: between the engine's initialisation and its end.
bool ShellEngineMemoryAvailable();

// A copy of the path, allocated with the engine's memory functions, with every "/" turned into "\";
// null when it cannot be allocated (or for a null path, or while the engine is not initialised). ShellFreePath releases
// it; null is ignored.
char* ShellMakeNativePath(const char* path);
void ShellFreePath(char* path);
