/*
 * Builds PNG files of different colour types and bit depths, reads them through the engine and
 * compares the resulting images pixel by pixel. Grey and palette files are expected to become
 * indexed images of depth 4 or 8, and the others 32-bit ones without a palette. Each file travels
 * from a PNGFile description through BuildPNG and the served folder to ImageReadPNG, and the test
 * destroys the image it gets back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/toolkits/png_image_file.h"
#include "engine/toolkits/tests/image_file_fixture.h"
#include "engine/toolkits/tests/png_file_builder.h"

namespace ox::testing {
namespace {

class PNGReadTest : public ImageFileTest {
protected:
    // A description that libpng refuses is reported here but does not end the test, so callers
    // still check the image for null.
    Image* Read(const PNGFile& file)
    {
        const std::vector<std::uint8_t> bytes = BuildPNG(file);
        EXPECT_FALSE(bytes.empty());
        WriteFile("in.png", bytes);
        return ImageReadPNG("in.png");
    }
};

Channels Grey(int level)
{
    return Channels{level, level, level, 255};
}

TEST_F(PNGReadTest, OneBitGreyBecomesDepthEightBlackAndWhiteWithAGreyRamp)
{
    PNGFile file;
    file.width = 10;
    file.height = 2;
    file.bitDepth = 1;
    file.colourType = PNG_COLOR_TYPE_GRAY;
    // Samples are packed from the top bit down. 0xA0 is 1010 0000 and the top two bits of 0xC0 are
    // 11, giving 1 0 1 0 0 0 0 0 1 1; the last six bits of the second byte are padding.
    file.rows = {{0xA0, 0xC0}, {0x7F, 0x80}};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    const int expected[2][10] = {{1, 0, 1, 0, 0, 0, 0, 0, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 0}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) {
            // A sample of 1 is stretched to 255, the white end of the ramp, instead of staying 1,
            // which would be nearly black.
            EXPECT_EQ(IndexAt(image, x, y), expected[y][x] * 255) << x << ", " << y;
        }
    }
    EXPECT_EQ(ChannelsOf(image->palette[0]), Grey(0));
    // No pixel uses this entry, so it shows that the ramp is filled between its two ends as well.
    EXPECT_EQ(ChannelsOf(image->palette[100]), Grey(100));
    EXPECT_EQ(ChannelsOf(image->palette[255]), Grey(255));
    ImageDestroy(image);
}

TEST_F(PNGReadTest, InterlacedSixteenBitGreyIsReducedToEightBits)
{
    PNGFile file;
    // Adam7 works in 8 x 8 tiles, so a side of 9 makes the passes reach into a second, partial
    // tile.
    file.width = 9;
    file.height = 9;
    file.bitDepth = 16;
    file.colourType = PNG_COLOR_TYPE_GRAY;
    file.interlaced = true;
    for (int y = 0; y < 9; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < 9; ++x) {
            // The high byte comes first and is the one kept; the low byte 0x34 must vanish. With x
            // below 16 each pixel has its own value, up to 16 * 8 + 8 = 136, so a misplaced
            // interlaced pixel shows.
            row.insert(row.end(), {std::uint8_t(16 * y + x), 0x34});
        }
        file.rows.push_back(row);
    }
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(IndexAt(image, x, y), 16 * y + x) << x << ", " << y;
        }
    }
    ImageDestroy(image);
}

TEST_F(PNGReadTest, TwoBitPaletteBecomesDepthFourWithItsColoursAndTransparency)
{
    PNGFile file;
    file.width = 5;
    file.height = 1;
    file.bitDepth = 2;
    file.colourType = PNG_COLOR_TYPE_PALETTE;
    file.rows = {{0x1B, 0x80}};  // indices 0, 1, 2, 3, 2
    file.palette = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}};
    // Two alphas for four colours: PNG treats entries beyond the list as opaque, hence the 255
    // expected for entry 3.
    file.alphas = {0, 128};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    // Two-bit indices are widened to depth 4, where the image still holds one index per byte.
    EXPECT_EQ(image->depth, 4);
    const int indices[] = {0, 1, 2, 3, 2};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(IndexAt(image, x, 0), indices[x]);
    }
    EXPECT_EQ(ChannelsOf(image->palette[0]), (Channels{10, 11, 12, 0}));
    EXPECT_EQ(ChannelsOf(image->palette[1]), (Channels{20, 21, 22, 128}));
    EXPECT_EQ(ChannelsOf(image->palette[3]), (Channels{40, 41, 42, 255}));
    EXPECT_EQ(ChannelsOf(image->palette[4]), Grey(4)) << "past the file's palette the grey ramp stays";
    ImageDestroy(image);
}

TEST_F(PNGReadTest, EightBitPaletteBecomesDepthEight)
{
    PNGFile file;
    file.width = 3;
    file.height = 1;
    file.colourType = PNG_COLOR_TYPE_PALETTE;
    file.rows = {{2, 0, 1}};
    file.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    Image* image = Read(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    EXPECT_EQ(IndexAt(image, 0, 0), 2);
    EXPECT_EQ(IndexAt(image, 2, 0), 1);
    EXPECT_EQ(ChannelsOf(image->palette[2]), (Channels{7, 8, 9, 255}));
    // The file has three colours, so entry 3 is the first that keeps the grey ramp.
    EXPECT_EQ(ChannelsOf(image->palette[3]), Grey(3));
    ImageDestroy(image);
}

TEST_F(PNGReadTest, ColourTypesBecomeThirtyTwoBitRedGreenBlueAlpha)
{
    struct Case {
        const char* name;
        int colourType;
        int bitDepth;
        bool interlaced;
        std::vector<std::uint8_t> pixel;  // as stored, repeated over the 9 x 9 image
        Channels expected;
    };
    const std::vector<Case> cases = {
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3}, {1, 2, 3, 255}},
        {"interlaced RGB", PNG_COLOR_TYPE_RGB, 8, true, {1, 2, 3}, {1, 2, 3, 255}},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, {1, 9, 2, 9, 3, 9, 4, 9}, {1, 2, 3, 4}},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {7, 8}, {7, 7, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PNGFile file;
        file.width = 9;
        file.height = 9;
        file.bitDepth = c.bitDepth;
        file.colourType = c.colourType;
        file.interlaced = c.interlaced;
        for (int y = 0; y < 9; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < 9; ++x) {
                row.insert(row.end(), c.pixel.begin(), c.pixel.end());
                // Adds x + y to the pixel's last byte so that neighbours differ and a shifted row
                // or column is caught. A 16-bit pixel ends in a low byte that the reader drops, so
                // those pixels stay alike.
                row[row.size() - 1] = static_cast<std::uint8_t>(row.back() + (c.bitDepth == 8 ? x + y : 0));
            }
            file.rows.push_back(row);
        }
        Image* image = Read(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, 32);
        EXPECT_EQ(image->palette, nullptr);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                Channels expected = c.expected;
                // The last stored channel is blue for RGB and alpha for the rest. At x = 8, y = 8
                // the RGB blue is 3 + 16 = 19 and the RGBA alpha 4 + 16 = 20.
                expected[c.colourType == PNG_COLOR_TYPE_RGB ? 2 : 3] += c.bitDepth == 8 ? x + y : 0;
                ASSERT_EQ(ChannelsOf(PixelAt(image, x, y)), expected) << x << ", " << y;
            }
        }
        ImageDestroy(image);
    }
}

}  // namespace
}  // namespace ox::testing
