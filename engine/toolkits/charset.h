#pragma once
// The raster charset: a built-in fixed-pitch bitmap font of 91 glyphs (character codes 32 to 122)
// drawn once into a texture raster in two colours, and strings drawn with it as textured quads
// through the device record's immediate-mode 2D drawing, either at once or gathered into one
// process-wide batch of up to 1024 characters. A charset is a plain engine raster.

#include <cstdint>

namespace ox {

struct Raster;
struct ColorRGBA;

using Charset = Raster;

// The layout of every charset; seven 32-bit integers in this order.
struct CharsetDesc {
    std::int32_t width;   // of a glyph, in pixels
    std::int32_t height;  // of a glyph
    std::int32_t cellWidth;
    std::int32_t cellHeight;
    std::int32_t count;       // glyphs
    std::int32_t tileWidth;   // glyph columns of the raster
    std::int32_t tileHeight;  // glyph rows of the raster
};

constexpr std::uint32_t kPluginIdCharset = 0x180;

// Null colours: invalid-argument error and null; a raster or image that cannot be made: null.
Charset* CharsetCreate(const ColorRGBA* foreground, const ColorRGBA* background);
// 1; 0 with the invalid-argument error for a null charset. Characters of the charset waiting in the
// batch are dropped.
int CharsetDestroy(Charset* charset);
// Draws the glyphs again in new colours; null (the raster unchanged) when the image cannot be made.
Charset* CharsetSetColors(Charset* charset, const ColorRGBA* foreground, const ColorRGBA* background);
Charset* CharsetGetDesc(Charset* charset, CharsetDesc* desc);

// Positions are in pixels of the current camera's frame buffer, the top-left corner of the first
// glyph; printing happens between the camera's begin and end update.
// One draw for every 16,384 characters of the text (as far as the draw's 16-bit indices reach),
// blanks drawn as background cells. An empty text answers the charset; null when no character was
// visible or memory ran out.
Charset* CharsetPrint(Charset* charset, const char* text, std::int32_t x, std::int32_t y);
// Adds the text to the batch, flushing it first when it holds another charset's characters and
// whenever it fills. Blanks are skipped when skipBlanks is set, else drawn as background cells.
// Null for an empty text, or when the batch is not open.
Charset* CharsetPrintBuffered(Charset* charset, const char* text, std::int32_t x, std::int32_t y,
                              std::int32_t skipBlanks);
// Draws the batched characters in one draw and empties the batch; 1.
int CharsetBufferFlush();
// Empties the batch when it holds the charset's characters, which must never be drawn with a
// destroyed raster; CharsetDestroy calls it.
void CharsetBufferDiscard(const Charset* charset);
// At engine start: 1 when both batch arrays were allocated.
int CharsetBufferOpen();
void CharsetBufferClose();

}  // namespace ox
