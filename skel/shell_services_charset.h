#pragma once

#include <cstdint>

// The raster charset the shell prints text with, and the size of the frame buffer it prints on. The
// charset and the current camera belong to the engine and its toolkits; the shell reaches them
// through this one table (the engine's by default; tests put a recording one in its place).

using ShellCharset = void*;  // a raster charset

struct SShellColour {
    std::uint8_t red, green, blue, alpha;
};

struct SShellCharsetDesc {
    std::int32_t width, height;          // of a character, in pixels
    std::int32_t tileWidth, tileHeight;  // of a glyph cell
    std::int32_t count;                  // glyphs
};

struct SShellCharsetCalls {
    ShellCharset (*create)(const SShellColour* foreground, const SShellColour* background);
    int (*destroy)(ShellCharset charset);
    ShellCharset (*getDesc)(ShellCharset charset, SShellCharsetDesc* desc);
    // Draws the text with its top-left corner at pixel (x, y) of the current camera's frame buffer.
    ShellCharset (*print)(ShellCharset charset, const char* text, std::int32_t x, std::int32_t y);
    // Adds the text to the one batch of characters (blanks skipped when asked), drawn by flush.
    ShellCharset (*printBuffered)(ShellCharset charset, const char* text, std::int32_t x, std::int32_t y,
                                  bool skipBlanks);
    void (*flush)();
    // The current camera's frame-buffer size; 0 when there is none.
    int (*frameBufferSize)(std::int32_t* width, std::int32_t* height);
};

// The table in use.
const SShellCharsetCalls& ShellCharsetCalls();
// Replaces the table (kept by pointer); null restores the default.
void ShellSetCharsetCalls(const SShellCharsetCalls* calls);
