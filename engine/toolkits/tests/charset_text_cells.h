#pragma once
// The raster charset's text as a picture shows it, for picture tests. Header-only: the picture tests
// of several libraries build it.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/toolkits/charset.h"
#include "engine/toolkits/charset_font.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/tests/display/surface_pixels.h"

namespace ox::test {

// Each glyph cell of the text drawn from (left, top), one cell after the other: the pixels its glyph
// sets near `lit`, every other pixel near `unlit`. `pixelAt(x, y)` reads the picture. Answers how many
// pixels the glyphs set, so that a caller can tell the text was not all blanks.
template <typename PixelAt>
int ExpectCharsetText(const std::string& text, int left, int top, D3DCOLOR lit, D3DCOLOR unlit, PixelAt pixelAt)
{
    CharsetDesc desc{};
    std::int32_t side = 0;
    const std::uint8_t* font = CharsetGetFontData(&desc, &side);
    int litCount = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* glyph = font + (text[i] - kCharsetFirstCode) * kCharsetGlyphBytes;
        for (int row = 0; row < kCharsetGlyphHeight; ++row) {
            for (int column = 0; column < kCharsetGlyphWidth; ++column) {
                const bool on = (glyph[row] >> column) & 1;
                litCount += on ? 1 : 0;
                const int x = left + static_cast<int>(i) * kCharsetGlyphWidth + column;
                const int y = top + row;
                const D3DCOLOR pixel = pixelAt(x, y);
                EXPECT_TRUE(d3d9::testing::ColourNear(pixel, on ? lit : unlit))
                    << "'" << text[i] << "' at (" << x << ", " << y << "): " << std::hex << pixel;
            }
        }
    }
    return litCount;
}

}  // namespace ox::test
