#pragma once
// The charset's built-in font and the raster layout it gives.

#include <cstdint>

namespace ox {

struct CharsetDesc;

constexpr std::int32_t kCharsetFirstCode = 32;
constexpr std::int32_t kCharsetGlyphCount = 91;
constexpr std::int32_t kCharsetGlyphWidth = 8;
constexpr std::int32_t kCharsetGlyphHeight = 14;
constexpr std::int32_t kCharsetCellWidth = 9;
constexpr std::int32_t kCharsetCellHeight = 15;
// One byte a pixel row, top row first, bit 0 the leftmost pixel; the fifteenth row is empty.
constexpr std::int32_t kCharsetGlyphBytes = kCharsetCellHeight;

// Fills the layout, reports the side of the square raster that holds every glyph and returns the
// font table (kCharsetGlyphBytes bytes a glyph, in code order).
const std::uint8_t* CharsetGetFontData(CharsetDesc* desc, std::int32_t* rasterSide);

}  // namespace ox
