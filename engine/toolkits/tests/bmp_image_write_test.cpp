/*
 * Writes images to BMP files and checks either the raw bytes on disk or the image read back from
 * them. ImageWriteBMP answers the image it was given on success and null on failure, so cases
 * compare the result with the input pointer. After a refusal TakeError gives the code that tells
 * the causes apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/tests/image_file_fixture.h"

namespace ox::testing {
namespace {

using BMPWriteTest = ImageFileTest;

// Puts four little-endian bytes together. The top byte is widened to unsigned before its shift,
// since a byte of 128 or more shifted by 24 would not fit a signed int. Bytes 36 04 00 00 (hex)
// give 0x436, which is 1078.
std::uint32_t Field32(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

std::uint16_t Field16(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

TEST_F(BMPWriteTest, ScreenshotReadsBackPixelForPixel)
{
    Image* shot = MakeImage(1024, 768, 32);
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            // The casts keep the low eight bits, so the pattern wraps every 256 pixels: x = 300, y
            // = 5 gives 44, 5, 41. Alpha has to be 255 because the file keeps three bytes a pixel
            // and the comparison below covers all four channels.
            PixelAt(shot, x, y) = ColorRGBA{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255};
        }
    }
    ASSERT_EQ(ImageWriteBMP(shot, "Screen0.bmp"), shot);
    // A row of 1024 * 3 = 3072 bytes is already a multiple of four, so no padding is counted.
    EXPECT_EQ(ReadFile("Screen0.bmp").size(), 54u + 1024u * 3u * 768u);
    Image* back = ImageReadBMP("Screen0.bmp");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->depth, 32);
    ASSERT_EQ(back->width, 1024);
    ASSERT_EQ(back->height, 768);
    for (int y = 0; y < 768; ++y) {
        ASSERT_EQ(std::memcmp(ImageRow(back, y), ImageRow(shot, y), 1024 * 4), 0) << "row " << y;
    }
    ImageDestroy(back);
    ImageDestroy(shot);
}

TEST_F(BMPWriteTest, PalettisedImageIsWrittenFieldByFieldBottomRowFirst)
{
    Image* image = MakeImage(3, 2, 8);
    for (int i = 0; i < 256; ++i) {
        image->palette[i] = ColorRGBA{std::uint8_t(i), 1, 2, 7};
    }
    const std::uint8_t indices[2][3] = {{10, 11, 12}, {20, 21, 22}};
    for (int y = 0; y < 2; ++y) {
        std::memcpy(ImageRow(image, y), indices[y], 3);
    }
    ASSERT_EQ(ImageWriteBMP(image, "eight.bmp"), image);
    const std::vector<std::uint8_t> bytes = ReadFile("eight.bmp");
    // The palette takes 256 * 4 bytes, and each row of three indices is padded to four bytes.
    ASSERT_EQ(bytes.size(), 54u + 1024u + 2u * 4u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Field32(bytes, 2), bytes.size());
    EXPECT_EQ(Field32(bytes, 6), 0u);
    EXPECT_EQ(Field32(bytes, 10), 54u + 1024u);
    EXPECT_EQ(Field32(bytes, 14), 40u);
    EXPECT_EQ(Field32(bytes, 18), 3u);
    EXPECT_EQ(Field32(bytes, 22), 2u);
    EXPECT_EQ(Field16(bytes, 26), 1);
    EXPECT_EQ(Field16(bytes, 28), 8);
    for (std::size_t offset = 30; offset < 46; offset += 4) {
        EXPECT_EQ(Field32(bytes, offset), 0u);
    }
    EXPECT_EQ(Field32(bytes, 46), 256u);
    EXPECT_EQ(Field32(bytes, 50), 256u);
    // Entry 200 starts at 54 + 800. Colours are stored blue, green, red, and the fourth byte is
    // 255 although the palette's alpha is 7.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54 + 4 * 200, bytes.begin() + 58 + 4 * 200),
              (std::vector<std::uint8_t>{2, 1, 200, 255}));
    // The lower row, 20 to 22, comes first, and each row ends in one zero byte of padding.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 8, bytes.end()),
              (std::vector<std::uint8_t>{20, 21, 22, 0, 10, 11, 12, 0}));
    ImageDestroy(image);
}

TEST_F(BMPWriteTest, FourBitOddWidthKeepsTheLastPixelInTheHighNibble)
{
    Image* image = MakeImage(3, 1, 4);
    for (int i = 0; i < 16; ++i) {
        image->palette[i] = ColorRGBA{std::uint8_t(16 * i), std::uint8_t(i), 3, 255};
    }
    IndexAt(image, 0, 0) = 1;
    IndexAt(image, 1, 0) = 0xF2;  // only the low nibble is an index
    IndexAt(image, 2, 0) = 9;
    ASSERT_EQ(ImageWriteBMP(image, "four.bmp"), image);
    const std::vector<std::uint8_t> bytes = ReadFile("four.bmp");
    ASSERT_EQ(bytes.size(), 54u + 64u + 4u);
    EXPECT_EQ(Field16(bytes, 28), 4);
    EXPECT_EQ(Field32(bytes, 46), 16u);
    // Indices 1 and 2 share the byte 0x12. The 9 has no partner, so its low nibble is zero, and
    // two more bytes fill the row up to four.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{0x12, 0x90, 0, 0}));
    Image* back = ImageReadBMP("four.bmp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->depth, 4);
    EXPECT_EQ(IndexAt(back, 2, 0), 9);
    EXPECT_EQ(ChannelsOf(back->palette[15]), ChannelsOf(image->palette[15]));
    ImageDestroy(back);
    ImageDestroy(image);
}

TEST_F(BMPWriteTest, ImagesThatCannotBeWrittenAreRefused)
{
    Image* image = MakeImage(2, 2, 8);
    EXPECT_EQ(ImageWriteBMP(nullptr, "x.bmp"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    EXPECT_EQ(ImageWriteBMP(image, nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    EXPECT_EQ(ImageWriteBMP(image, "missing/folder/x.bmp"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);

    // The pointer is kept so that the image has its own palette again when it is destroyed.
    ColorRGBA* palette = image->palette;
    image->palette = nullptr;  // borrowed indices without colours
    EXPECT_EQ(ImageWriteBMP(image, "x.bmp"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageFormatNotSupported);
    EXPECT_TRUE(ReadFile("x.bmp").empty());
    image->palette = palette;
    ImageDestroy(image);
}

TEST_F(BMPWriteTest, FailedWriteIsNotReportedAsSuccess)
{
    if (!UseDeviceThatFailsWrites()) {
        GTEST_SKIP() << "no device that fails every write";
    }
    Image* image = MakeImage(4, 4, 32);
    std::memset(image->pixels, 0, static_cast<std::size_t>(image->stride) * 4);
    // The file opens and only the writing fails, hence kErrorWrite and not kErrorFileNotOpened.
    EXPECT_EQ(ImageWriteBMP(image, "full"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorWrite);
    ImageDestroy(image);
}

}  // namespace
}  // namespace ox::testing
