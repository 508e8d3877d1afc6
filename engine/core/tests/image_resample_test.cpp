/*
 * Tests area-averaging resampling between 32-bit images, and the variant that makes its own
 * destination and converts an indexed source first. The fixture's helpers form a round trip: one
 * builds a source from a list of red values, one resamples it into a new image, and one turns the
 * result back into a list to compare. Green and alpha are constant in those sources, so reading
 * back also shows whether averaging disturbed them. Tests destroy the images they are handed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/error.h"
#include "engine/core/image_resample.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

class ImageResampleTest : public RasterDriverTest {
protected:
    // A 32-bit image whose red channel holds the values row by row; green is 7 and alpha 255 throughout.
    static Image* Reds(std::int32_t width, std::int32_t height, const std::vector<int>& reds)
    {
        // The list must hold at least width x height values, since pixel (x, y) reads entry y *
        // width + x. The caller owns the image.
        Image* image = MakeImage(width, height);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const auto red = static_cast<std::uint8_t>(reds[static_cast<std::size_t>(y * width + x)]);
                PixelAt(image, x, y) = ColorRGBA{red, 7, 0, 255};
            }
        }
        return image;
    }

    static std::vector<int> RedsOf(const Image* image)
    {
        std::vector<int> reds;
        for (std::int32_t y = 0; y < image->height; ++y) {
            for (std::int32_t x = 0; x < image->width; ++x) {
                reds.push_back(PixelAt(image, x, y).red);
                EXPECT_EQ(PixelAt(image, x, y).green, 7);
                EXPECT_EQ(PixelAt(image, x, y).alpha, 255);
            }
        }
        return reds;
    }

    // The destination's size alone sets the scale. The check is an EXPECT because gtest's ASSERT
    // macros return without a value, which a function returning a vector cannot do.
    static std::vector<int> Resample(const Image* source, std::int32_t width, std::int32_t height)
    {
        Image* destination = MakeImage(width, height);
        EXPECT_EQ(ImageResample(destination, source), destination);
        std::vector<int> reds = RedsOf(destination);
        ImageDestroy(destination);
        return reds;
    }
};

TEST_F(ImageResampleTest, HalvingAveragesEachTwoByTwoBlockRoundingHalvesUp)
{
    // Blocks average 25.25, 0.25, 1.5 and 255.
    Image* source = Reds(4, 4,
                         {10, 20, 0, 0,    //
                          30, 41, 0, 1,    //
                          1, 1, 255, 255,  //
                          2, 2, 255, 255});
    // The bottom-left block is (1 + 1 + 2 + 2) / 4 = 1.5, which becomes 2, while the top-left is
    // 101 / 4 = 25.25, which becomes 25.
    EXPECT_EQ(Resample(source, 2, 2), (std::vector<int>{25, 0, 2, 255}));
    ImageDestroy(source);
}

TEST_F(ImageResampleTest, TheSameSizeCopiesThePixels)
{
    const std::vector<int> reds = {0, 1, 2, 127, 128, 254, 255, 77, 3};
    Image* source = Reds(3, 3, reds);
    EXPECT_EQ(Resample(source, 3, 3), reds);
    ImageDestroy(source);
}

TEST_F(ImageResampleTest, EdgePixelsOfTheAreaCountByTheFractionCovered)
{
    // Three to two: each destination pixel covers one and a half source pixels.
    // (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5 = 150.
    Image* row = Reds(3, 1, {0, 90, 180});
    EXPECT_EQ(Resample(row, 2, 1), (std::vector<int>{30, 150}));
    // Two to three in 16.16 steps of 43690: the middle pixel covers 21846 of the first and 21844
    // of the second, so (21844 x 255) / 43690 + 0.5 truncates to 127.
    Image* pair = Reds(2, 1, {0, 255});
    // The first pixel ends at 43690, inside the first source pixel's 65536, and the last begins at
    // 87380, beyond it, so both keep unmixed values.
    EXPECT_EQ(Resample(pair, 3, 1), (std::vector<int>{0, 127, 255}));
    ImageDestroy(row);
    ImageDestroy(pair);
}

TEST_F(ImageResampleTest, TheGammaFlagIsCarriedAndOnly32BitImagesResample)
{
    Image* source = Reds(2, 2, {1, 2, 3, 4});
    source->flags |= kImageGammaCorrected;
    Image* destination = MakeImage(1, 1);
    ASSERT_EQ(ImageResample(destination, source), destination);
    EXPECT_NE(destination->flags & kImageGammaCorrected, 0U);

    Image* indexed = ImageCreate(1, 1, 8);
    ImageAllocatePixels(indexed);
    EXPECT_EQ(ImageResample(indexed, source), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageFormatNotSupported);
    ImageDestroy(source);
    ImageDestroy(destination);
    ImageDestroy(indexed);
}

TEST_F(ImageResampleTest, CreateResampledConvertsOtherDepthsFirst)
{
    Image* indexed = ImageCreate(2, 1, 8);
    ImageAllocatePixels(indexed);
    // Colours are averaged, not indices: reds 0 and 100 give the 50 expected below.
    indexed->palette[0] = ColorRGBA{0, 7, 0, 255};
    indexed->palette[1] = ColorRGBA{100, 7, 0, 255};
    ImageRow(indexed, 0)[0] = 0;
    ImageRow(indexed, 0)[1] = 1;
    Image* resampled = ImageCreateResampled(indexed, 1, 1);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(resampled->depth, 32);
    EXPECT_EQ(RedsOf(resampled), (std::vector<int>{50}));
    ImageDestroy(indexed);
    ImageDestroy(resampled);

    Image* source = Reds(1, 1, {9});
    EXPECT_EQ(ImageCreateResampled(source, 0, 4), nullptr);
    TakeError();
    ImageDestroy(source);
}

}  // namespace
}  // namespace ox::test
