/*
 * Turns a character code or an icon digit into a one-bit picture that holds one byte per pixel. A
 * code inside the charset's table is unpacked from its packed rows, while a code past the table's
 * end, like an icon digit, takes one of the drawings kept here. Drawings go through FromArt, which
 * copies them into the top left of a blank cell. Codes and digits index the tables directly, so
 * callers keep them within the ranges the header gives.
 */
#include "content/builder/font_glyph_art.h"

#include "engine/toolkits/charset.h"
#include "engine/toolkits/charset_font.h"

#include <array>

namespace content {

namespace {

// Tied to the charset's glyph height, so that a drawn character fills the same rows as a charset
// glyph. If that height grew, the drawings would still compile, with null pointers for the rows
// they lack.
constexpr std::int32_t kArtRows = ox::kCharsetGlyphHeight;
constexpr std::int32_t kIconSide = 12;

// The characters after the charset's last, drawn in its style: 8 columns (the last kept clear), 14 rows.
constexpr const char* kMissingCharacters[][kArtRows] = {
    // {
    {
        "........",
        "........",
        "....##..",
        "...#....",
        "...#....",
        "...#....",
        "..#.....",
        "...#....",
        "...#....",
        "...#....",
        "....##..",
        "........",
        "........",
        "........",
    },
    // |
    {
        "........",
        "........",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "...#....",
        "........",
    },
    // }
    {
        "........",
        "........",
        "..##....",
        "....#...",
        "....#...",
        "....#...",
        ".....#..",
        "....#...",
        "....#...",
        "....#...",
        "..##....",
        "........",
        "........",
        "........",
    },
    // ~
    {
        "........",
        "........",
        "........",
        "........",
        "........",
        ".##...#.",
        "#..#..#.",
        "#...##..",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
    },
};

// The position in this list is the digit given to IconPicture, so the order must stay. Each string
// holds kIconSide characters, as FromArt reads that many without looking for the string's end.
constexpr const char* kIcons[][kIconSide] = {
    // 0: machine gun
    {
        "............",
        "............",
        "............",
        "....#.......",
        "############",
        "############",
        "######......",
        "##.#.#......",
        "##..#.......",
        "##..........",
        "............",
        "............",
    },
    // 1: drone gun
    {
        "............",
        "............",
        "..####......",
        ".######.....",
        "############",
        "######......",
        "######......",
        "############",
        ".######.....",
        "..####......",
        "............",
        "............",
    },
    // 2: laser cannon
    {
        "............",
        "............",
        "............",
        "..###.......",
        "#######.##.#",
        "#######.##.#",
        "..###.......",
        "............",
        "..........#.",
        "......#.....",
        "............",
        "............",
    },
    // 3: missile launcher
    {
        "............",
        "............",
        "............",
        "##..........",
        ".##.........",
        "##########..",
        "############",
        "##########..",
        ".##.........",
        "##..........",
        "............",
        "............",
    },
    // 4: heavy gun
    {
        "............",
        "............",
        "####........",
        "############",
        "#####.......",
        "############",
        "#####.......",
        "############",
        "####........",
        "............",
        "............",
        "............",
    },
    // 5: laser turret
    {
        "............",
        "............",
        "............",
        "...###......",
        "..#####.....",
        ".##########.",
        ".#######....",
        "############",
        "############",
        "............",
        "............",
        "............",
    },
    // 6: missile pod
    {
        "............",
        "##..........",
        "#########...",
        "##########..",
        "#########...",
        "##..........",
        "............",
        "##..........",
        "#########...",
        "##########..",
        "#########...",
        "##..........",
    },
    // 7: belly gun
    {
        "............",
        "############",
        ".##########.",
        "...######...",
        "....####....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        "............",
        "............",
    },
    // 8: sight
    {
        "....####....",
        "..##.##.##..",
        ".#...##...#.",
        ".#...##...#.",
        "#....##....#",
        "############",
        "############",
        "#....##....#",
        ".#...##...#.",
        ".#...##...#.",
        "..##.##.##..",
        "....####....",
    },
    // 9: emblem
    {
        ".....##.....",
        ".....##.....",
        "....####....",
        "....####....",
        "############",
        ".##########.",
        "..########..",
        "...######...",
        "...######...",
        "..###..###..",
        "..##....##..",
        ".##......##.",
    },
};

// The drawing may be smaller than the cell but not larger: an x at or past cellWidth would land in
// the next row, and a y at or past cellHeight outside the ink.
SBitmap FromArt(const char* const* rows, std::int32_t width, std::int32_t height, std::int32_t cellWidth,
                std::int32_t cellHeight)
{
    // The vector starts as zeros, so the part of the cell that the drawing does not cover stays
    // clear.
    SBitmap bitmap{cellWidth, cellHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(cellWidth * cellHeight))};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // In the 12-wide machine gun the mark at column 4 of row 3 goes to 3 * 12 + 4 = 40.
            bitmap.ink[static_cast<std::size_t>(y * cellWidth + x)] = rows[y][x] == '#' ? 1 : 0;
        }
    }
    return bitmap;
}

}  // namespace

SBitmap TextCharacterCell(std::int32_t code)
{
    ox::CharsetDesc desc{};
    std::int32_t side = 0;
    const std::uint8_t* table = ox::CharsetGetFontData(&desc, &side);
    // The first code past the table has the index desc.count and takes drawing 0, the opening
    // brace; the tilde, three codes on, takes drawing 3. The code must not lie below
    // kCharsetFirstCode, as a negative index would read before the table.
    const std::int32_t index = code - ox::kCharsetFirstCode;
    if (index >= desc.count) {
        return FromArt(kMissingCharacters[index - desc.count], ox::kCharsetGlyphWidth, kArtRows, ox::kCharsetCellWidth,
                       ox::kCharsetCellHeight);
    }
    SBitmap cell{ox::kCharsetCellWidth, ox::kCharsetCellHeight,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(ox::kCharsetCellWidth * ox::kCharsetCellHeight))};
    // Glyphs lie end to end, kCharsetGlyphBytes apart, with one byte for each row from the top.
    const std::uint8_t* rows = table + static_cast<std::size_t>(index) * ox::kCharsetGlyphBytes;
    for (std::int32_t y = 0; y < ox::kCharsetGlyphBytes; ++y) {
        for (std::int32_t x = 0; x < ox::kCharsetGlyphWidth; ++x) {
            // The lowest bit is the leftmost pixel: a row byte of 6, binary 110, inks columns 1
            // and 2. Reading from the high bit instead would mirror the glyph.
            cell.ink[static_cast<std::size_t>(y * cell.width + x)] = (rows[y] >> x) & 1;
        }
    }
    return cell;
}

// The digit is the number 0 to 9, not its character code. Picture and cell have the same side, so
// no clear border is added.
SBitmap IconPicture(std::int32_t digit)
{
    return FromArt(kIcons[digit], kIconSide, kIconSide, kIconSide, kIconSide);
}

}  // namespace content
