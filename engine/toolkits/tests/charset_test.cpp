/*
 * Checks how a charset is made, coloured, described and refused, without printing anything.
 * Creating or recolouring one fills its raster from a palettised image, which the fixture's driver
 * keeps, so the tests read the glyphs from that recorded image and not from the raster.
 * PixelOfGlyph and CellPicture cut single cells out of it for comparison.
 */
#include <set>
#include <string>

#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/charset_font.h"
#include "engine/toolkits/tests/charset_fixture.h"

namespace ox::testing {
namespace {

// Finds the glyph's cell, 14 to a row and 9 by 15 pixels each, then reads one pixel in it. 'H' is
// glyph 40, in column 12 of row 2, so its cell starts at (108, 30). A position beyond the image's
// data makes at() throw.
std::uint8_t PixelOfGlyph(const RecordedImage& image, std::int32_t glyph, std::int32_t x, std::int32_t y)
{
    const std::int32_t left = 9 * (glyph % 14);
    const std::int32_t top = 15 * (glyph / 14);
    return image.pixels.at(static_cast<std::size_t>((top + y) * image.width + left + x));
}

// The glyph's cell as text, '#' for the foreground, one line a row.
std::string CellPicture(const RecordedImage& image, std::int32_t glyph)
{
    std::string picture;
    for (std::int32_t y = 0; y < 15; ++y) {
        for (std::int32_t x = 0; x < 9; ++x) {
            // Index 0 is the background colour and any other index counts as foreground.
            picture += PixelOfGlyph(image, glyph, x, y) != 0 ? '#' : '.';
        }
        picture += '\n';
    }
    return picture;
}

TEST_F(CharsetTest, CreateDrawsTheFontIntoATextureRasterInTheTwoColours)
{
    const ColorRGBA yellow{255, 255, 0, 255};
    const ColorRGBA shade{0, 0, 64, 128};
    Charset* charset = CharsetCreate(&yellow, &shade);
    ASSERT_NE(charset, nullptr);
    EXPECT_EQ(charset->width, 128);
    EXPECT_EQ(charset->height, 128);
    EXPECT_EQ(charset->type, kRasterTypeTexture);
    const RecordedImage& image = CharsetDriver().image;
    ASSERT_EQ(image.width, 128);
    // The second colour passed to CharsetCreate becomes palette entry 0, the background, and the
    // first becomes entry 1, the glyphs.
    EXPECT_EQ(image.palette[0].blue, 64);
    EXPECT_EQ(image.palette[0].alpha, 128);
    EXPECT_EQ(image.palette[1].green, 255);
    EXPECT_EQ(image.palette[1].alpha, 255);
    // The cell of 'H': glyph pixels from the font, background in the ninth column and last row.
    EXPECT_EQ(CellPicture(image, 'H' - 32), ".........\n"
                                            ".........\n"
                                            "#.....#..\n"
                                            "#.....#..\n"
                                            "#.....#..\n"
                                            "#.....#..\n"
                                            "#######..\n"
                                            "#.....#..\n"
                                            "#.....#..\n"
                                            "#.....#..\n"
                                            "#.....#..\n"
                                            ".........\n"
                                            ".........\n"
                                            ".........\n"
                                            ".........\n");
    EXPECT_EQ(CharsetDestroy(charset), 1);
}

TEST_F(CharsetTest, EveryGlyphButTheSpaceIsDrawnAndNoTwoAreAlike)
{
    Charset* charset = MakeCharset();
    ASSERT_NE(charset, nullptr);
    const RecordedImage& image = CharsetDriver().image;
    std::set<std::string> pictures;
    for (std::int32_t glyph = 0; glyph < kCharsetGlyphCount; ++glyph) {
        const std::string picture = CellPicture(image, glyph);
        // Both sides must agree: glyph 0, the space, has to be blank and every other glyph must
        // set at least one pixel.
        EXPECT_EQ(picture.find('#') == std::string::npos, glyph == 0) << static_cast<char>(glyph + 32);
        // The insertion reports false when an earlier glyph gave the same picture.
        EXPECT_TRUE(pictures.insert(picture).second) << static_cast<char>(glyph + 32);
        // The glyph keeps clear of its cell's right-hand columns and its last row.
        for (std::int32_t y = 0; y < 15; ++y) {
            // Column 7 is the last that printing shows, as characters advance by 8, so leaving it
            // empty keeps neighbours apart. Column 8 belongs to the cell only.
            EXPECT_EQ(PixelOfGlyph(image, glyph, 7, y), 0) << static_cast<char>(glyph + 32);
            EXPECT_EQ(PixelOfGlyph(image, glyph, 8, y), 0) << static_cast<char>(glyph + 32);
        }
        for (std::int32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(PixelOfGlyph(image, glyph, x, 14), 0);
        }
    }
    CharsetDestroy(charset);
}

TEST_F(CharsetTest, SetColorsDrawsTheGlyphsAgain)
{
    Charset* charset = MakeCharset();
    ASSERT_NE(charset, nullptr);
    const ColorRGBA red{255, 0, 0, 255};
    const ColorRGBA black{0, 0, 0, 255};
    // Recolouring fills the raster anew, so the driver's kept image now has the new palette.
    EXPECT_EQ(CharsetSetColors(charset, &red, &black), charset);
    EXPECT_EQ(CharsetDriver().image.palette[1].green, 0);
    EXPECT_EQ(CharsetDriver().image.palette[0].alpha, 255);
    CharsetDriver().refuseRasterFromImage = true;
    // A failed recolouring answers null but leaves the charset with its owner, who still destroys
    // it.
    EXPECT_EQ(CharsetSetColors(charset, &black, &red), nullptr);
    CharsetDestroy(charset);
}

TEST_F(CharsetTest, DescriptionIsTheFontsLayoutForEveryCharset)
{
    Charset* charset = MakeCharset();
    ASSERT_NE(charset, nullptr);
    CharsetDesc desc{};
    EXPECT_EQ(CharsetGetDesc(charset, &desc), charset);
    EXPECT_EQ(desc.width, 8);
    EXPECT_EQ(desc.height, 14);
    // A cell is one pixel wider and higher than the glyph it holds.
    EXPECT_EQ(desc.cellWidth, 9);
    EXPECT_EQ(desc.cellHeight, 15);
    // The 91 glyphs fill six rows of 14 and half of a seventh. The grid takes 14 * 9 = 126 by 7 *
    // 15 = 105 pixels, which fits the raster of 128 by 128.
    EXPECT_EQ(desc.count, 91);
    EXPECT_EQ(desc.tileWidth, 14);
    EXPECT_EQ(desc.tileHeight, 7);
    CharsetDestroy(charset);
}

TEST_F(CharsetTest, NullArgumentsAreRefusedWithTheInvalidArgumentError)
{
    const ColorRGBA white{255, 255, 255, 255};
    CharsetDesc desc{};
    // Serves only as an address that is not null, so that the missing description is the one fault
    // in its call.
    Raster raster{};
    EXPECT_EQ(CharsetCreate(nullptr, &white), nullptr);
    // Taking the code empties the slot, so each check sees the error of the call just before it
    // and not an older one.
    EXPECT_EQ(TakeErrorCode(), kErrorInvalidArgument);
    EXPECT_EQ(CharsetCreate(&white, nullptr), nullptr);
    EXPECT_EQ(TakeErrorCode(), kErrorInvalidArgument);
    EXPECT_EQ(CharsetDestroy(nullptr), 0);
    EXPECT_EQ(TakeErrorCode(), kErrorInvalidArgument);
    EXPECT_EQ(CharsetGetDesc(nullptr, &desc), nullptr);
    EXPECT_EQ(TakeErrorCode(), kErrorInvalidArgument);
    EXPECT_EQ(CharsetGetDesc(&raster, nullptr), nullptr);
    EXPECT_EQ(TakeErrorCode(), kErrorInvalidArgument);
    EXPECT_EQ(CharsetSetColors(nullptr, &white, &white), nullptr);
    EXPECT_EQ(TakeErrorCode(), kErrorInvalidArgument);
}

TEST_F(CharsetTest, CreateFailsWhenTheRasterCannotBeMadeOrFilled)
{
    CharsetDriver().refuseRasterCreate = true;
    EXPECT_EQ(MakeCharset(), nullptr);
    // Creation is allowed again, so the second failure can only come from filling the raster.
    CharsetDriver().refuseRasterCreate = false;
    CharsetDriver().refuseRasterFromImage = true;
    EXPECT_EQ(MakeCharset(), nullptr);
}

}  // namespace
}  // namespace ox::testing
