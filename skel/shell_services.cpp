/*
 * Places and prints one line of text in character cells, and makes file paths native. Printing
 * gets the cell size and the frame-buffer size through the charset call table, computes a pixel
 * position from them and passes it to the table's print call. The path functions depend on the
 * engine's allocator, so both check the engine state first.
 */
#include "skel/shell_services.h"

#include "engine/core/engine_instance.h"
#include "engine/core/memory.h"

#include <cstring>

SShellTextPosition ShellTextPosition(const SShellCharsetDesc& cell, std::int32_t length, std::int32_t width,
                                     std::int32_t height, std::int32_t column, std::int32_t row, std::int32_t flags)
{
    // Signed and wide: a text larger than the screen is centred across both edges, its start left of
    // (or above) the screen.
    const std::int64_t w = cell.tileWidth;
    const std::int64_t h = cell.tileHeight;
    std::int64_t x = column * w;
    std::int64_t y = row * h;
    if (flags & kShellTextLeft) {
        x += w;
    } else if (flags & kShellTextRight) {
        // One cell stays free at the right: with width 640, cells 8 wide, 10 characters and column
        // 0, x is 640 - 88 = 552 and the text ends at 632.
        x += width - w * (length + 1);
    }
    if (flags & kShellTextTop) {
        y += h;
    } else if (flags & kShellTextBottom) {
        // With height 480 and cells 16 high, row 0 lands at 448, which leaves one empty row below
        // the text.
        y += height - 2 * h;
    }
    // The flags are compared as a whole, so a horizontal flag alone is still centred vertically,
    // while left with top is not.
    if (flags == 0 || flags == kShellTextLeft || flags == kShellTextRight) {
        y += (height - h) / 2;
    }
    if (flags == 0 || flags == kShellTextTop || flags == kShellTextBottom) {
        // 10 characters of width 8 on 640 pixels start at 280; 100 characters start at -80.
        x += (width - w * length) / 2;
    }
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

ShellCharset ShellPrintText(ShellCharset charset, const char* text, std::int32_t column, std::int32_t row,
                            std::int32_t flags)
{
    if (!charset || !text) {
        return nullptr;
    }
    const SShellCharsetCalls& calls = ShellCharsetCalls();
    SShellCharsetDesc cell{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Both sizes are needed for the placement, so nothing is printed when either is unavailable.
    if (!calls.getDesc(charset, &cell) || !calls.frameBufferSize(&width, &height)) {
        return nullptr;
    }
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    const SShellTextPosition at = ShellTextPosition(cell, length, width, height, column, row, flags);
    return calls.print(charset, text, at.x, at.y);
}

bool ShellEngineMemoryAvailable()
{
    return ox::engineInstance && ox::engineInstance->state != ox::kEngineStateNone;
}

char* ShellMakeNativePath(const char* path)
{
    if (!path || !ShellEngineMemoryAvailable()) {
        return nullptr;
    }
    const std::size_t length = std::strlen(path);
    auto* copy = static_cast<char*>(ox::MemoryAlloc(length + 1, 0));
    if (!copy) {
        return nullptr;
    }
    // The loop runs up to and including length, so the terminating NUL is copied too.
    for (std::size_t i = 0; i <= length; ++i) {
        copy[i] = path[i] == '/' ? '\\' : path[i];
    }
    return copy;
}

void ShellFreePath(char* path)
{
    // A path released after the engine has ended is left alone, as its allocator may no longer be
    // called.
    if (path && ShellEngineMemoryAvailable()) {
        ox::MemoryFree(path);
    }
}
