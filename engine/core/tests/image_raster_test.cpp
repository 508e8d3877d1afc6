/*
 * Exercises the image and raster calls that pass through the standard functions of a test driver,
 * which records each call and can be told to refuse some. Conversions are checked in both
 * directions by reading the raster's stored words, along with the gamma flag that goes with them.
 * The later tests combine this with the file fixture: a file is read into an image, given a mask
 * or resampled, and turned into a raster. Refusals show what remains when a step fails.
 */
#include <gtest/gtest.h>

#include "engine/core/image_formats.h"
#include "engine/core/image_raster.h"
#include "engine/core/standard_functions.h"
#include "image_files_fixture.h"

namespace ox::test {
namespace {

using ImageRasterTest = ImageFilesTest;

// Reads the top mipmap level as 32-bit words. There is no row argument, so x addresses the first
// row only.
std::uint32_t WordAt(const Raster* raster, std::int32_t x)
{
    return reinterpret_cast<const std::uint32_t*>(SurfaceOf(raster)->levels[0].data())[x];
}

TEST_F(ImageRasterTest, ColoursAndPixelValuesGoThroughTheDriverInTheRasterFormat)
{
    const ColorRGBA color{0x12, 0x34, 0x56, 0x78};
    // Format 0x0500 packs alpha, red, green and blue from the highest byte down, so (0x12, 0x34,
    // 0x56, 0x78) becomes 0x78123456.
    EXPECT_EQ(ImageRGBAToPixel(&color, 0x0500), 0x78123456U);
    EXPECT_EQ(RasterDriver().calls.back().slot, kStandardRgbaToPixel);
    EXPECT_EQ(RasterDriver().calls.back().argument, 0x0500);
    ColorRGBA out{};
    EXPECT_EQ(ImagePixelToRGBA(&out, 0x78123456U, 0x0500), &out);
    EXPECT_EQ(out.red, 0x12);
    EXPECT_EQ(out.alpha, 0x78);
}

TEST_F(ImageRasterTest, TheGammaFlagTravelsWithThePixelsBothWays)
{
    Raster* raster = RasterCreate(2, 1, 0, kRasterTypeTexture | 0x0500);
    Image* image = MakeImage(2, 1, ColorRGBA{1, 2, 3, 4});
    image->flags |= kImageGammaCorrected;
    ASSERT_EQ(RasterSetFromImage(raster, image), raster);
    EXPECT_EQ(WordAt(raster, 1), 0x04010203U);
    EXPECT_EQ(raster->privateFlags, kRasterPrivateGammaCorrected);

    Image* back = MakeImage(2, 1);
    ASSERT_EQ(ImageSetFromRaster(back, raster), back);
    EXPECT_EQ(PixelAt(back, 1, 0).blue, 3);
    EXPECT_EQ(back->flags & kImageGammaCorrected, kImageGammaCorrected);

    RasterDriver().refused = {kStandardRasterFromImage, kStandardImageFromRaster};
    Raster* plain = RasterCreate(2, 1, 0, kRasterTypeTexture | 0x0500);
    EXPECT_EQ(RasterSetFromImage(plain, image), nullptr);
    // The image is flagged, yet the raster stays unflagged: the flag is carried over only when the
    // driver accepts the pixels.
    EXPECT_EQ(plain->privateFlags, 0);
    EXPECT_EQ(ImageSetFromRaster(back, plain), nullptr);
    RasterDestroy(plain);
    RasterDestroy(raster);
    ImageDestroy(image);
    ImageDestroy(back);
}

TEST_F(ImageRasterTest, FindRasterFormatGivesCreationFlagsReadyForCreate)
{
    Image* image = MakeImage(5, 3);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t flags = 0;
    ASSERT_EQ(ImageFindRasterFormat(image, kRasterTypeTexture, &width, &height, &depth, &flags), image);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(depth, 32);
    // Type and format are combined in one value, so the result can be passed to RasterCreate as it
    // is.
    EXPECT_EQ(flags, kRasterTypeTexture | 0x0500);
    EXPECT_EQ(RasterDriver().calls.back().argument, kRasterTypeTexture);
    RasterDriver().refused = {kStandardImageFindRasterFormat};
    EXPECT_EQ(ImageFindRasterFormat(image, 0, &width, &height, &depth, &flags), nullptr);
    ImageDestroy(image);
}

TEST_F(ImageRasterTest, RasterReadResamplesToTheSizeTheDriverWants)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    // Four bytes give a 4 by 1 image. The two escapes are appended as single characters.
    WriteFile("four.tst", std::string("ok") + '\x10' + '\x20');
    // Half the file's width, so each raster pixel is the average of two neighbouring image pixels.
    RasterDriver().preferredWidth = 2;
    RasterDriver().preferredHeight = 1;
    Raster* raster = RasterRead("four.tst");
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 2);
    EXPECT_EQ(raster->type, kRasterTypeNormal);
    // The raster keeps the format bits shifted down by eight, so 0x0500 is stored as 0x05.
    EXPECT_EQ(raster->format, 0x05);
    // ('o' + 'k') / 2 = 109 and (0x10 + 0x20) / 2 = 0x18.
    EXPECT_EQ(WordAt(raster, 0), 0xFF6D0000U);
    EXPECT_EQ(WordAt(raster, 1), 0xFF180000U);
    RasterDestroy(raster);

    EXPECT_EQ(RasterRead("missing.tst"), nullptr);
    RasterDriver().refused = {kStandardRasterFromImage};
    EXPECT_EQ(RasterRead("four.tst"), nullptr);
    // The raster was already created when the driver refused the pixels, so it must be destroyed
    // before null is returned.
    EXPECT_EQ(RasterDriver().Slots().back(), kStandardRasterDestroy);
}

TEST_F(ImageRasterTest, RasterReadMaskedUsesTheDriversDefaultFormat)
{
    ImageRegisterFileFormat("tst", &Read, nullptr);
    WriteFile("pic.tst", "ok");
    WriteFile("mask.tst", "ok");
    Raster* raster = RasterReadMasked("pic.tst", "mask.tst");
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 2);
    EXPECT_EQ(RasterDriver().calls[0].slot, kStandardRasterCreate);
    // The first driver call is already the creation, with flags 0, so no format query comes before
    // it.
    EXPECT_EQ(RasterDriver().calls[0].argument, 0);
    // Pixel 1 has red 'k' from the picture and alpha 'k' from the mask's brightness; green and
    // blue are 0.
    EXPECT_EQ(WordAt(raster, 1), static_cast<std::uint32_t>('k') << 24 | static_cast<std::uint32_t>('k') << 16);
    RasterDestroy(raster);
    EXPECT_EQ(RasterReadMasked("missing.tst", "mask.tst"), nullptr);
}

}  // namespace
}  // namespace ox::test
