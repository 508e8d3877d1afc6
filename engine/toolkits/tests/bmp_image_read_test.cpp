/*
 * Checks what the BMP reader makes of valid files at each supported pixel layout, by building a
 * file in memory, writing it, reading it back and comparing single pixels and palette entries.
 * Files store the bottom row first while images are addressed from the top, so the expected rows
 * appear in the reverse order of the pixel bytes. Images of up to 8 bits are compared as palette
 * indices, deeper ones as red, green, blue and alpha. The last test covers paths that give no file
 * at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/tests/bmp_file_builder.h"
#include "engine/toolkits/tests/image_file_fixture.h"

namespace ox::testing {
namespace {

class BMPReadTest : public ImageFileTest {
protected:
    // Each call writes to the same name, so a test that reads several files goes through them one
    // at a time. The result is null when the reader refuses the file; otherwise the test has to
    // destroy it.
    Image* Read(const BMPFile& file)
    {
        WriteFile("in.bmp", BuildBMP(file));
        return ImageReadBMP("in.bmp");
    }

    // Image rows top first, as indices.
    static void ExpectIndices(const Image* image, const std::vector<std::vector<int>>& rows)
    {
        // Only the listed pixels are compared, so an image larger than the list would still pass.
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (std::size_t x = 0; x < rows[y].size(); ++x) {
                EXPECT_EQ(IndexAt(image, int(x), int(y)), rows[y][x]) << "at " << x << ", " << y;
            }
        }
    }
};

TEST_F(BMPReadTest, OneBitRowsAreUnpackedHighBitFirstBottomRowFirst)
{
    BMPFile file;
    file.width = 10;
    file.height = 2;
    file.bits = 1;
    file.palette = BMPPalette(2, 4);
    // Bottom row 1010000011, top row 0111111110; each padded to 4 bytes.
    file.pixels = {0xA0, 0xC0, 0, 0, 0x7F, 0x80, 0, 0};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    // One-bit pixels are widened to 4-bit indices, the smallest depth these tests see.
    EXPECT_EQ(image->depth, 4);
    ExpectIndices(image, {{0, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {1, 0, 1, 0, 0, 0, 0, 0, 1, 1}});
    EXPECT_EQ(ChannelsOf(image->palette[1]), PaletteColour(1));
    EXPECT_EQ(ChannelsOf(image->palette[2]), (Channels{0, 0, 0, 255})) << "entries past the colour count";
    ImageDestroy(image);
}

TEST_F(BMPReadTest, FourBitRowsTakeTheHighNibbleFirst)
{
    BMPFile file;
    file.width = 3;
    file.height = 1;
    file.bits = 4;
    file.palette = BMPPalette(16, 4);
    // The first byte gives 1 and 15, the second gives 10 and an unused low nibble; two more bytes
    // pad the row to 4.
    file.pixels = {0x1F, 0xA0, 0, 0};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    ExpectIndices(image, {{1, 15, 10}});
    EXPECT_EQ(ChannelsOf(image->palette[15]), PaletteColour(15));
    ImageDestroy(image);
}

TEST_F(BMPReadTest, EightBitWithSixteenColoursUsedReadsSixteenEntriesAndSkipsToThePixels)
{
    BMPFile file;
    file.width = 2;
    file.height = 2;
    file.bits = 8;
    file.coloursUsed = 16;
    file.palette = BMPPalette(16, 4);
    // The 16 entries end at byte 118 and the gap moves the pixels to 128. A reader that ignored
    // the pixel offset would return 0xEE as its first indices.
    file.gap = std::vector<std::uint8_t>(10, 0xEE);
    // Index 200 has no entry in the file's palette but is expected back unchanged.
    file.pixels = {3, 4, 0, 0, 15, 200, 0, 0};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    ExpectIndices(image, {{15, 200}, {3, 4}});
    EXPECT_EQ(ChannelsOf(image->palette[15]), PaletteColour(15));
    EXPECT_EQ(ChannelsOf(image->palette[16]), (Channels{0, 0, 0, 255}));
    ImageDestroy(image);
}

TEST_F(BMPReadTest, CoreHeaderHasThreeBytePaletteEntries)
{
    BMPFile file;
    file.headerSize = 12;
    file.width = 1;
    file.height = 1;
    file.bits = 8;
    // Three bytes an entry make 768, so the pixels start at 14 + 12 + 768 = 794. Reading four
    // bytes an entry would shift every colour after the first.
    file.palette = BMPPalette(256, 3);
    file.pixels = {7, 0, 0, 0};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(IndexAt(image, 0, 0), 7);
    EXPECT_EQ(ChannelsOf(image->palette[7]), PaletteColour(7));
    EXPECT_EQ(ChannelsOf(image->palette[255]), PaletteColour(255));
    ImageDestroy(image);
}

TEST_F(BMPReadTest, TrueColourRowsBecomeRedGreenBlueOpaque)
{
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::uint32_t compression;
        std::vector<std::uint8_t> gap;
        std::vector<std::uint8_t> bottomRow;  // two pixels
        std::vector<std::uint8_t> topRow;
        // Opposite corners are compared, so rows in the wrong order or pixels swapped within a row
        // both show.
        Channels bottomLeft;
        Channels topRight;
    };
    // Bytes are stored blue, green, red, so 1, 2, 3 is expected as red 3, green 2, blue 1. In the
    // 15 and 16-bit cases a channel is shifted up without filling the low bits: a 5-bit 0x1F
    // becomes 0xF8, a 5-bit 1 becomes 8 and a 6-bit 0x3F becomes 0xFC, so full intensity stays
    // below 255.
    const std::vector<Case> cases = {
        {"24 bits",
         24,
         0,
         {},
         {1, 2, 3, 4, 5, 6, 0, 0},
         {7, 8, 9, 10, 11, 12, 0, 0},
         {3, 2, 1, 255},
         {12, 11, 10, 255}},
        {"32 bits, fourth byte unused",
         32,
         0,
         {},
         {1, 2, 3, 9, 4, 5, 6, 9},
         {7, 8, 9, 9, 10, 11, 12, 0},
         {3, 2, 1, 255},
         {12, 11, 10, 255}},
        {"32 bits with bit fields",
         32,
         3,
         std::vector<std::uint8_t>(12, 0xFF),
         {1, 2, 3, 0, 4, 5, 6, 0},
         {7, 8, 9, 0, 10, 11, 12, 0},
         {3, 2, 1, 255},
         {12, 11, 10, 255}},
        // 16 bits: 5-6-5; red 0x1F, green 0, blue 0x01 = 0xF801; top right green 0x3F = 0x07E0.
        {"16 bits", 16, 0, {}, {0x01, 0xF8, 0, 0}, {0, 0, 0xE0, 0x07}, {0xF8, 0, 8, 255}, {0, 0xFC, 0, 255}},
        // 15 bits: 5-5-5; red 0x1F = 0x7C00; green 0x1F = 0x03E0.
        {"15 bits", 15, 0, {}, {0x00, 0x7C, 0, 0}, {0, 0, 0xE0, 0x03}, {0xF8, 0, 0, 255}, {0, 0xF8, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMPFile file;
        file.width = 2;
        file.height = 2;
        file.bits = c.bits;
        file.compression = c.compression;
        file.gap = c.gap;
        // The bottom row goes in first, as the file stores it, and so is found at y 1 in the
        // image.
        file.pixels = c.bottomRow;
        Append(file.pixels, c.topRow);
        Image* image = Read(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, 32);
        EXPECT_EQ(ChannelsOf(PixelAt(image, 0, 1)), c.bottomLeft);
        EXPECT_EQ(ChannelsOf(PixelAt(image, 1, 0)), c.topRight);
        ImageDestroy(image);
    }
}

// A 15-bit row holds 16-bit words: 17 pixels take 34 bytes, padded to 36.
TEST_F(BMPReadTest, FifteenBitRowsAreSizedInWholeWords)
{
    BMPFile file;
    file.width = 17;
    file.height = 2;
    // Counting 15 bits a pixel would give 255 bits, or 32 bytes a row, and the second row would
    // then be read from the wrong place.
    file.bits = 15;
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 17; ++x) {
            // Blue fills the bottom row and red the top one, so a row that starts too early or too
            // late picks up the other colour or the padding.
            Put16(file.pixels, row == 0 ? 0x001F : 0x7C00);
        }
        // One zero word brings the 34 bytes up to 36.
        Put16(file.pixels, 0);
    }
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    for (int x = 0; x < 17; ++x) {
        EXPECT_EQ(ChannelsOf(PixelAt(image, x, 1)), (Channels{0, 0, 0xF8, 255}));
        EXPECT_EQ(ChannelsOf(PixelAt(image, x, 0)), (Channels{0xF8, 0, 0, 255}));
    }
    ImageDestroy(image);
}

TEST_F(BMPReadTest, RunLengthRowsDecodeRunsAndAbsoluteRunsUpToEndOfBitmap)
{
    BMPFile file;
    file.width = 6;
    file.height = 3;
    file.bits = 8;
    file.compression = 1;
    file.palette = BMPPalette(256, 4);
    // Pairs are a count and a value, and a count of 0 makes the second byte a code or the length
    // of an absolute run. Such a run is padded to an even length, so the one of 3 has an extra
    // byte and the one of 6 has none.
    file.pixels = {
        4, 9, 2, 8, 0, 0,              // bottom row: run of 4, run of 2, end of line
        0, 3, 1, 2, 3, 0, 3, 7, 0, 0,  // absolute run of 3 with its padding byte, run of 3, end of line
        0, 6, 5, 5, 5, 5, 5, 6, 0, 1,  // top row: absolute run of 6, end of bitmap ends the last row
    };
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    ExpectIndices(image, {{5, 5, 5, 5, 5, 6}, {1, 2, 3, 7, 7, 7}, {9, 9, 9, 9, 8, 8}});
    ImageDestroy(image);
}

// A row cut short keeps the previous row's bytes past its runs; end of bitmap leaves the rest blank
// and the unfinished row in its own place.
TEST_F(BMPReadTest, RunLengthEndOfBitmapEarlyLeavesTheRowsAboveBlank)
{
    BMPFile file;
    file.width = 4;
    file.height = 4;
    file.bits = 8;
    file.compression = 1;
    file.palette = BMPPalette(256, 4);
    // The second row's run writes 3, 3 over the 9s left in the row buffer, giving 3, 3, 9, 9 when
    // the bitmap ends. The two rows above it get no data and stay 0.
    file.pixels = {4, 9, 0, 0, 2, 3, 0, 1};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    ExpectIndices(image, {{0, 0, 0, 0}, {0, 0, 0, 0}, {3, 3, 9, 9}, {9, 9, 9, 9}});
    ImageDestroy(image);
}

// Rows the runs never reach read as rows of zero bytes would: opaque black in a true-colour image,
// as every pixel a BMP gives is opaque.
TEST_F(BMPReadTest, RunLengthRowsNeverReachedAreOpaqueBlackInATrueColourImage)
{
    BMPFile file;
    file.width = 2;
    file.height = 3;
    // Runs count bytes, not pixels: two 16-bit pixels make a 4-byte row, so a run of 4 with 0xFF
    // gives two words of 0xFFFF.
    file.bits = 16;
    file.compression = 1;
    // Bottom row white; the middle row ends the bitmap before any run, keeping the bottom row's bytes.
    file.pixels = {4, 0xFF, 0, 0, 0, 1};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    for (std::int32_t x = 0; x < 2; ++x) {
        EXPECT_EQ(ChannelsOf(PixelAt(image, x, 2)), (Channels{0xF8, 0xFC, 0xF8, 255}));
        EXPECT_EQ(ChannelsOf(PixelAt(image, x, 1)), (Channels{0xF8, 0xFC, 0xF8, 255}));
        EXPECT_EQ(ChannelsOf(PixelAt(image, x, 0)), (Channels{0, 0, 0, 255}));
    }
    ImageDestroy(image);
}

TEST_F(BMPReadTest, RunLengthOnFourBitPixelsRunsWholeBytes)
{
    BMPFile file;
    file.width = 4;
    file.height = 1;
    file.bits = 4;
    file.compression = 1;
    file.palette = BMPPalette(16, 4);
    // The run repeats the byte 0x3C twice, and each copy holds the two pixels 3 and 12. Counting
    // pixels instead would fill only half the row.
    file.pixels = {2, 0x3C, 0, 1};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    ExpectIndices(image, {{3, 12, 3, 12}});
    ImageDestroy(image);
}

TEST_F(BMPReadTest, MissingFileAndNullPathAreRefused)
{
    EXPECT_EQ(ImageReadBMP("missing.bmp"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);
    // A null path has its own error code, distinct from that of a file that cannot be opened.
    EXPECT_EQ(ImageReadBMP(nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
}

}  // namespace
}  // namespace ox::testing
