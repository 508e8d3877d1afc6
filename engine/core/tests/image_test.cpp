/*
 * Tests the life of an image record and its pixel block: creation, allocation, resizing, freeing
 * and the data plugins attach. Creating a record accepts any size and leaves the pixels null;
 * allocation is where size and depth are checked and the stride, rows and palette are laid out in
 * one block. An ownership flag tells blocks the image allocated from pixels the caller lent. Many
 * checks read the test allocator's shared record of sizes, hints and live memory, which is cleared
 * or sampled just before the call of interest.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/image.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

using ImageTest = RasterDriverTest;

// Before the engine opens, the module has no free list to take the record from.
TEST_F(EngineTest, ImageCreateIsRefusedWhileTheModuleIsClosed)
{
    EXPECT_EQ(ImageCreate(4, 4, 32), nullptr);
    // Being initialised is not enough: creation is still refused in this state.
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(ImageCreate(4, 4, 32), nullptr);
}

// Rows are padded to a multiple of four bytes, so width 10 at 8 bits gives stride 12. Three rows
// take 36 bytes, and the 256 four-byte palette entries add 1024 in the same allocation.
TEST_F(ImageTest, AllocationRoundsTheStrideAndPutsThePaletteAfterTheRows)
{
    Image* palettised = ImageCreate(10, 3, 8);
    ASSERT_NE(palettised, nullptr);
    EXPECT_EQ(palettised->flags, 0U);
    EXPECT_EQ(palettised->pixels, nullptr);
    // Cleared after the record is created, so the list compared below holds the pixel allocation
    // alone.
    Memory().allocSizes.clear();
    ASSERT_EQ(ImageAllocatePixels(palettised), palettised);
    EXPECT_EQ(palettised->stride, 12);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(palettised->palette), palettised->pixels + 36);
    EXPECT_EQ(Memory().allocSizes, (std::vector<std::size_t>{36 + 1024}));
    EXPECT_EQ(Memory().allocHints.back(), 0x30018U);
    EXPECT_EQ(palettised->flags, kImageOwnsPixels);

    Image* trueColor = ImageCreate(3, 2, 32);
    ASSERT_EQ(ImageAllocatePixels(trueColor), trueColor);
    EXPECT_EQ(trueColor->stride, 12);
    EXPECT_EQ(trueColor->palette, nullptr);

    // A 4-bit image spends a whole byte on each pixel: five pixels pad to a stride of 8, where two
    // to a byte would need only 4.
    Image* fourBit = ImageCreate(5, 1, 4);
    ASSERT_EQ(ImageAllocatePixels(fourBit), fourBit);
    EXPECT_EQ(fourBit->stride, 8);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(fourBit->palette), fourBit->pixels + 8);

    ImageDestroy(palettised);
    ImageDestroy(trueColor);
    ImageDestroy(fourBit);
}

// The new block must be obtained before the old one is released; otherwise the refused allocation
// further down would leave the image without pixels.
TEST_F(ImageTest, AllocatingAgainFreesTheBlockTheImageOwned)
{
    Image* image = ImageCreate(4, 4, 8);
    ASSERT_EQ(ImageAllocatePixels(image), image);
    const std::int64_t live = Memory().live;
    ASSERT_EQ(ImageAllocatePixels(image), image);
    EXPECT_EQ(Memory().live, live);

    // A refused allocation leaves the image its block.
    std::uint8_t* pixels = image->pixels;
    Memory().failAlloc = true;
    EXPECT_EQ(ImageAllocatePixels(image), nullptr);
    Memory().failAlloc = false;
    TakeError();
    EXPECT_EQ(image->pixels, pixels);
    EXPECT_EQ(Memory().live, live);
    ImageDestroy(image);
}

TEST_F(ImageTest, SizesAndDepthsThatDescribeNoImageAreRefusedBeforeAllocating)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::int32_t depth;
        std::uint32_t error;
    };
    // At four bytes a pixel, width 0x7FFFFFFF overflows a 32-bit stride, and 0x10000 x 0x10000
    // needs 2^34 bytes, which would wrap to 0 in 32 bits.
    const Case cases[] = {
        {0, 4, 32, kErrorInvalidValue},
        {4, 0, 32, kErrorInvalidValue},
        {-3, 4, 8, kErrorInvalidValue},
        {4, -1, 8, kErrorInvalidValue},
        {0x7FFFFFFF, 1, 32, kErrorInvalidValue},
        {0x10000, 0x10000, 32, kErrorInvalidValue},
        {4, 4, 16, kErrorImageFormatNotSupported},
        {4, 4, 0, kErrorImageFormatNotSupported},
        {4, 4, -8, kErrorImageFormatNotSupported},
    };
    for (const Case& c : cases) {
        Image* image = ImageCreate(c.width, c.height, c.depth);
        ASSERT_NE(image, nullptr);
        Memory().allocSizes.clear();
        EXPECT_EQ(ImageAllocatePixels(image), nullptr) << c.width << "x" << c.height << "x" << c.depth;
        EXPECT_EQ(TakeError().code, c.error) << c.width << "x" << c.height << "x" << c.depth;
        EXPECT_TRUE(Memory().allocSizes.empty());
        EXPECT_EQ(image->pixels, nullptr);
        ImageDestroy(image);
    }

    // Size and depth are valid here, so the allocator is the only thing that can refuse.
    Image* image = ImageCreate(4, 4, 32);
    Memory().failAlloc = true;
    EXPECT_EQ(ImageAllocatePixels(image), nullptr);
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    Memory().failAlloc = false;
    ImageDestroy(image);
}

TEST_F(ImageTest, ResizeKeepsTheOverlapAndThePalette)
{
    Image* image = ImageCreate(3, 2, 8);
    ASSERT_EQ(ImageAllocatePixels(image), image);
    const std::uint8_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y) {
        // Rows are copied one at a time because each holds 3 pixels but starts 4 bytes after the
        // last.
        std::memcpy(ImageRow(image, y), rows[y], 3);
    }
    // The last entry is marked, so a palette copied short would lose it.
    image->palette[255] = ColorRGBA{9, 8, 7, 6};

    ASSERT_EQ(ImageResize(image, 6, 1), image);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->stride, 8);
    EXPECT_EQ(ImageRow(image, 0)[0], 1);
    EXPECT_EQ(ImageRow(image, 0)[2], 3);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(image->palette), image->pixels + 8);
    EXPECT_EQ(image->palette[255].alpha, 6);

    // A refused resize must leave the old dimensions in place, as the width below shows.
    EXPECT_EQ(ImageResize(image, 0, 5), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(image->width, 6);
    ImageDestroy(image);
}

TEST_F(ImageTest, BorrowedPixelsAreNeverFreed)
{
    std::uint8_t pixels[16] = {};
    Image* image = ImageCreate(2, 2, 32);
    // Setting the pointer directly leaves kImageOwnsPixels clear, which is what marks the buffer
    // as the caller's.
    image->pixels = pixels;
    image->stride = 8;
    // Freeing the caller's stack buffer would be caught by the address sanitizer.
    ASSERT_EQ(ImageResize(image, 1, 1), image);
    EXPECT_EQ(image->pixels, pixels);
    EXPECT_EQ(ImageFreePixels(image), image);
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(ImageDestroy(image), 1);
}

class ImagePluginTest : public RasterDriverTest {
protected:
    void RegisterPlugins() override
    {
        RasterDriverTest::RegisterPlugins();
        // Registration happens in this hook because the plugin's bytes become part of each record,
        // at the offset returned.
        m_offset = ImageRegisterPlugin(sizeof(std::int32_t), 0x7F1, &Construct, &Destruct, nullptr);
        ASSERT_GE(m_offset, 0);
    }

    static void* Construct(void* object, std::int32_t offset, std::int32_t)
    {
        *reinterpret_cast<std::int32_t*>(static_cast<char*>(object) + offset) = 0x5EED;
        // The data is written before the refusal, and a null return makes the whole creation fail.
        return refuse_ ? nullptr : object;
    }

    static void* Destruct(void* object, std::int32_t, std::int32_t)
    {
        ++destroyed_;
        return object;
    }

    std::int32_t m_offset = -1;
    // The callbacks are plain functions with no fixture to reach, so their switch and counter are
    // static and outlive a single test.
    static inline bool refuse_ = false;
    static inline int destroyed_ = 0;
};

TEST_F(ImagePluginTest, ImagesCarryPluginDataMadeAndUnmadeWithThem)
{
    EXPECT_EQ(ImageGetPluginOffset(0x7F1), m_offset);
    EXPECT_GE(m_offset, static_cast<std::int32_t>(sizeof(Image)));
    Image* image = ImageCreate(1, 1, 32);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(image) + m_offset), 0x5EED);
    destroyed_ = 0;
    ImageDestroy(image);
    EXPECT_EQ(destroyed_, 1);

    // The check that follows is an EXPECT, so a failure still reaches the line that resets the
    // switch.
    refuse_ = true;
    EXPECT_EQ(ImageCreate(1, 1, 32), nullptr);
    refuse_ = false;
}

}  // namespace
}  // namespace ox::test
