/*
 * Writes images as PNG and reads them back to show that size, pixels and palette survive at depths
 * 4, 8 and 32, then checks the refusals of the writer. The round trip relies on ImageReadPNG, so a
 * fault in either direction fails it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/toolkits/png_image_file.h"
#include "engine/toolkits/tests/image_file_fixture.h"

namespace ox::testing {
namespace {

using PNGWriteTest = ImageFileTest;

void ExpectSameImage(const Image* a, const Image* b)
{
    // The sizes are asserted first because the loops below index both images by the first one's. A
    // failed assertion leaves only this function, so the caller still destroys both images.
    ASSERT_EQ(a->depth, b->depth);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    const int bytesPerPixel = a->depth == 32 ? 4 : 1;
    for (int y = 0; y < a->height; ++y) {
        // Only the pixels are compared, since bytes between the width and the stride need not
        // match.
        EXPECT_EQ(std::memcmp(ImageRow(a, y), ImageRow(b, y), std::size_t(a->width * bytesPerPixel)), 0) << "row " << y;
    }
    for (int i = 0; i < ImagePaletteEntries(a->depth); ++i) {
        EXPECT_EQ(ChannelsOf(a->palette[i]), ChannelsOf(b->palette[i])) << "entry " << i;
    }
}

TEST_F(PNGWriteTest, EveryDepthReadsBackUnchanged)
{
    for (const int depth : {4, 8, 32}) {
        SCOPED_TRACE(depth);
        Image* image = MakeImage(5, 3, depth);
        for (int i = 0; i < ImagePaletteEntries(depth); ++i) {
            // The channels differ in how they run, so swapped ones show. Three times i wraps at
            // depth 8: entry 100 gets 300 - 256 = 44.
            image->palette[i] = ColorRGBA{std::uint8_t(i), std::uint8_t(3 * i), 7, std::uint8_t(255 - i)};
        }
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                if (depth == 32) {
                    PixelAt(image, x, y) = ColorRGBA{std::uint8_t(x), std::uint8_t(y), 9, std::uint8_t(x * y)};
                } else {
                    // The modulus keeps each index inside the palette, below 16 at depth 4.
                    IndexAt(image, x, y) = std::uint8_t((5 * y + x) % (1 << depth));
                }
            }
        }
        ASSERT_EQ(ImageWritePNG(image, "out.png"), image);
        Image* back = ImageReadPNG("out.png");
        ASSERT_NE(back, nullptr);
        ExpectSameImage(image, back);
        ImageDestroy(back);
        ImageDestroy(image);
    }
}

TEST_F(PNGWriteTest, NullArgumentsAndFailedWritesAreRefused)
{
    Image* image = MakeImage(2, 2, 32);
    std::memset(image->pixels, 0, std::size_t(image->stride) * 2);
    EXPECT_EQ(ImageWritePNG(nullptr, "x.png"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    EXPECT_EQ(ImageWritePNG(image, nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    EXPECT_EQ(ImageWritePNG(image, "missing/folder/x.png"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);
    // This comes last because it replaces the default file system, after which names no longer
    // lead to the temp folder. The device opens normally and fails on writing, hence a different
    // code from the missing folder's.
    if (UseDeviceThatFailsWrites()) {
        EXPECT_EQ(ImageWritePNG(image, "full"), nullptr);
        EXPECT_EQ(TakeError().code, kErrorWrite);
    }
    ImageDestroy(image);
}

}  // namespace
}  // namespace ox::testing
