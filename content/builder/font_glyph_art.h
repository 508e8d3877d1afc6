#pragma once
// The one-bit pictures the game's fonts are scaled from: the raster charset's character cells,
// completed with the four characters it lacks, and the icon font's pictograms.

#include <cstdint>
#include <vector>

namespace content {

constexpr std::int32_t kFirstTextCode = 32;
constexpr std::int32_t kLastTextCode = 126;

struct SBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> ink;  // 1 where the pixel is set, rows from the top

    bool IsSet(std::int32_t x, std::int32_t y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y * width + x)] != 0;
    }
};

// The whole charset cell of a text character, codes kFirstTextCode to kLastTextCode: the glyph with the
// clear column and row that space it from its neighbours. Capitals stand on row 11 of the 15.
SBitmap TextCharacterCell(std::int32_t code);
// The row of a text cell that the characters stand on.
constexpr std::int32_t kTextCellBaselineRow = 11;

// The icon font's square picture for the digit 0 to 9: "0" to "7" the weapon kinds' pictograms (machine
// gun, drone gun, laser cannon, missile launcher, heavy gun, laser turret, missile pod, belly gun), "8"
// a sight for any further kind, "9" the emblem.
SBitmap IconPicture(std::int32_t digit);

}  // namespace content
