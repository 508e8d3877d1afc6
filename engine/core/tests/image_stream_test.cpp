#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/image_stream.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

class ImageStreamTest : public RasterDriverTest {
protected:
    static Image* ReadBody(std::vector<std::uint8_t>& bytes)
    {
        Stream* stream = OpenReader(bytes);
        Image* image = ImageStreamRead(stream);
        StreamClose(stream, nullptr);
        return image;
    }
};

// The body of an image chunk (its header consumed): struct chunk, then rows of the stored stride.
std::vector<std::uint8_t> Body(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t stride,
                               std::size_t pixelBytes)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkStruct, 16);
    for (std::int32_t field : {width, height, depth, stride}) {
        AppendWord(bytes, static_cast<std::uint32_t>(field));
    }
    for (std::size_t i = 0; i < pixelBytes; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

TEST_F(ImageStreamTest, APalettisedImageWritesItsRowsAndPaletteAndReadsBackTheSame)
{
    Image* image = ImageCreate(3, 2, 8);
    ASSERT_EQ(ImageAllocatePixels(image), image);
    for (std::int32_t i = 0; i < 2 * 4; ++i) {
        image->pixels[i] = static_cast<std::uint8_t>(i + 1);
    }
    for (std::int32_t i = 0; i < 256; ++i) {
        image->palette[i] = ColorRGBA{static_cast<std::uint8_t>(i), 1, 2, 3};
    }
    EXPECT_EQ(ImageStreamGetSize(image), 28U + 8U + 1024U);

    Stream* writer = OpenWriter();
    ASSERT_EQ(ImageStreamWrite(image, writer), image);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    ASSERT_EQ(bytes.size(), 12U + 28U + 8U + 1024U);
    std::vector<std::uint8_t> expected;
    AppendHeader(expected, kChunkImage, 28 + 8 + 1024);
    AppendHeader(expected, kChunkStruct, 16);
    for (std::uint32_t field : {3U, 2U, 8U, 4U}) {
        AppendWord(expected, field);
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(bytes[48 + 4 * 200], 200);

    std::vector<std::uint8_t> body(bytes.begin() + 12, bytes.end());
    Image* read = ReadBody(body);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->depth, 8);
    EXPECT_EQ(std::memcmp(read->pixels, image->pixels, 8), 0);
    EXPECT_EQ(std::memcmp(read->palette, image->palette, 1024), 0);
    ImageDestroy(image);
    ImageDestroy(read);
}

TEST_F(ImageStreamTest, LongerStoredRowsAreReadIntoOurStrideSkippingTheirPadding)
{
    std::vector<std::uint8_t> bytes = Body(3, 2, 32, 16, 32);
    Image* image = ReadBody(bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->stride, 12);
    EXPECT_EQ(ImageRow(image, 0)[11], 11);
    EXPECT_EQ(ImageRow(image, 1)[0], 16);
    EXPECT_EQ(ImageRow(image, 1)[11], 27);
    ImageDestroy(image);

    // Stored rows padded less than ours still hold every pixel.
    bytes = Body(3, 2, 8, 3, 6 + 1024);
    image = ReadBody(bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImageRow(image, 1)[2], 5);
    ImageDestroy(image);
}

TEST_F(ImageStreamTest, StructsThatDescribeNoWholeImageAreRefusedBeforeAnythingIsAllocated)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::int32_t depth;
        std::int32_t stride;
        std::uint32_t error;
    };
    const Case cases[] = {
        {3, 2, 32, 11, kErrorInvalidValue},                    // stride too small for the width
        {3, 2, 32, -12, kErrorInvalidValue},                   // negative stride
        {0, 2, 32, 0, kErrorInvalidValue},                     // no width
        {3, -2, 32, 12, kErrorInvalidValue},                   // negative height
        {0x40000, 0x40000, 32, 0x100000, kErrorInvalidValue},  // overflowing size
        {3, 2, 16, 8, kErrorImageFormatNotSupported},          // depth without pixels of ours
        {3, 2, 24, 12, kErrorImageFormatNotSupported},
    };
    // Keeps the image free list's block alive, so that any allocation with the image hint is pixels.
    Image* keeper = ImageCreate(1, 1, 32);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = Body(c.width, c.height, c.depth, c.stride, 64);
        Memory().allocHints.clear();
        EXPECT_EQ(ReadBody(bytes), nullptr) << c.width << "x" << c.height << "x" << c.depth << "/" << c.stride;
        EXPECT_EQ(TakeError().code, c.error) << c.width << "x" << c.height << "x" << c.depth << "/" << c.stride;
        for (MemoryHint hint : Memory().allocHints) {
            EXPECT_NE(hint, 0x30018U) << "pixels allocated";
        }
    }
    ImageDestroy(keeper);
}

TEST_F(ImageStreamTest, AStructLongerThanItsFourFieldsIsSkippedToThePixels)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkStruct, 24);
    for (std::uint32_t field : {2U, 1U, 8U, 4U, 0xAAAAAAAAU, 0xBBBBBBBBU}) {
        AppendWord(bytes, field);
    }
    for (std::uint32_t i = 0; i < 4 + 1024; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i + 1));
    }
    Image* image = ReadBody(bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImageRow(image, 0)[0], 1);
    EXPECT_EQ(ImageRow(image, 0)[1], 2);
    EXPECT_EQ(image->palette[0].red, 5);
    ImageDestroy(image);
}

// The pixel block grows with the data that arrives, so a struct that claims a large image in a
// short chunk never makes the reader allocate what the chunk cannot hold.
TEST_F(ImageStreamTest, PixelsAreAllocatedAsTheyArriveNotAsTheStructClaims)
{
    std::vector<std::uint8_t> claim = Body(0x4000, 0x6000, 32, 0x10000, 64);
    Memory().allocSizes.clear();
    EXPECT_EQ(ReadBody(claim), nullptr);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    for (std::size_t size : Memory().allocSizes) {
        EXPECT_LE(size, 1U << 20);
    }

    // A large image that is all there reads whole, whichever way its rows are stored.
    for (std::int32_t storedStride : {1200, 1204}) {
        std::vector<std::uint8_t> whole =
            Body(300, 300, 32, storedStride, static_cast<std::size_t>(storedStride) * 300);
        Image* image = ReadBody(whole);
        ASSERT_NE(image, nullptr) << storedStride;
        EXPECT_EQ(image->stride, 1200);
        for (std::int32_t y : {0, 150, 299}) {
            const std::size_t at = static_cast<std::size_t>(y) * storedStride;
            EXPECT_EQ(ImageRow(image, y)[0], static_cast<std::uint8_t>(at)) << y;
            EXPECT_EQ(ImageRow(image, y)[1199], static_cast<std::uint8_t>(at + 1199)) << y;
        }
        ImageDestroy(image);
    }
}

TEST_F(ImageStreamTest, TruncatedChunksAreRefusedAndLoseNothing)
{
    // Cut in the struct header, the fields, the rows and the palette.
    std::vector<std::uint8_t> full = Body(1, 2, 8, 4, 8 + 1024);
    for (std::size_t length : {std::size_t{0}, std::size_t{20}, std::size_t{30}, std::size_t{33}, full.size() - 1}) {
        std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(ReadBody(bytes), nullptr) << length;
        TakeError();
    }
    Image* image = ReadBody(full);
    ASSERT_NE(image, nullptr);
    ImageDestroy(image);

    // A struct chunk shorter than its four fields is refused.
    std::vector<std::uint8_t> shortStruct;
    AppendHeader(shortStruct, kChunkStruct, 8);
    AppendWord(shortStruct, 1);
    AppendWord(shortStruct, 1);
    EXPECT_EQ(ReadBody(shortStruct), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
}

}  // namespace
}  // namespace ox::test
