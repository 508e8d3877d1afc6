/*
 * Checks the gamma lookup tables and their use on images, pixel arrays and single colours.
 * ImageSetGamma rebuilds both tables in the image module's data, and the correction calls read
 * from them, so each test sets the gamma it relies on first. Expected values follow from the table
 * entries worked out in the second test.
 */
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/core/image_gamma.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

using ImageGammaTest = RasterDriverTest;

// Equal colour channels let one table value serve for red, green and blue, while the separate
// alpha shows whether it was touched.
ColorRGBA Gray(std::uint8_t value, std::uint8_t alpha)
{
    return ColorRGBA{value, value, value, alpha};
}

TEST_F(ImageGammaTest, GammaOneGivesIdentityTables)
{
    // Starts from tables that are not the identity, so the loop proves that setting 1.0 rebuilds
    // them.
    ImageSetGamma(2.2f);
    EXPECT_EQ(ImageSetGamma(1.0f), 1);
    EXPECT_FLOAT_EQ(ImageGetGamma(), 1.0f);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(ImageModuleData()->gammaTable[i], i);
        EXPECT_EQ(ImageModuleData()->inverseGammaTable[i], i);
    }
}

TEST_F(ImageGammaTest, TablesForGamma22MatchValuesWorkedByHand)
{
    // gamma[i] = trunc(pow(i / 255, 1 / 2.2) * 255 + 0.5); inverse with the exponent 2.2.
    struct Entry {
        int index;
        int gamma;
        int inverse;
    };
    // For index 128, 128 / 255 is about 0.502. To the power 1 / 2.2 it gives 186.4, stored as 186;
    // to the power 2.2 it gives 55.98, stored as 56.
    const Entry entries[] = {{0, 0, 0}, {1, 21, 0}, {64, 136, 12}, {128, 186, 56}, {255, 255, 255}};
    EXPECT_EQ(ImageSetGamma(2.2f), 1);
    EXPECT_FLOAT_EQ(ImageGetGamma(), 2.2f);
    for (const Entry& entry : entries) {
        EXPECT_EQ(ImageModuleData()->gammaTable[entry.index], entry.gamma) << entry.index;
        EXPECT_EQ(ImageModuleData()->inverseGammaTable[entry.index], entry.inverse) << entry.index;
    }
}

TEST_F(ImageGammaTest, NonsenseGammaSaturatesInsteadOfWrapping)
{
    ImageSetGamma(-1.0f);
    // The exponent -1 gives 255 / 128 * 255, about 508, which would wrap to 252 in a byte.
    EXPECT_EQ(ImageModuleData()->inverseGammaTable[128], 255);
    ImageSetGamma(0.0f);
    // The exponent 1 / 0 is infinite: values below one go to 0, while exactly one stays one and
    // keeps entry 255 at 255.
    EXPECT_EQ(ImageModuleData()->gammaTable[128], 0);
    EXPECT_EQ(ImageModuleData()->gammaTable[255], 255);
}

TEST_F(ImageGammaTest, CorrectionMapsColourChannelsAndKeepsAlpha)
{
    ImageSetGamma(2.2f);
    Image* trueColor = MakeImage(2, 2, Gray(128, 9));
    ASSERT_EQ(ImageGammaCorrect(trueColor), trueColor);
    EXPECT_EQ(PixelAt(trueColor, 1, 1).red, 186);
    EXPECT_EQ(PixelAt(trueColor, 1, 1).blue, 186);
    EXPECT_EQ(PixelAt(trueColor, 1, 1).alpha, 9);
    EXPECT_NE(trueColor->flags & kImageGammaCorrected, 0U);
    // An image already flagged is corrected again.
    ImageGammaCorrect(trueColor);
    EXPECT_EQ(PixelAt(trueColor, 0, 0).green, ImageModuleData()->gammaTable[186]);

    Image* indexed = ImageCreate(1, 1, 8);
    ImageAllocatePixels(indexed);
    indexed->palette[3] = Gray(64, 1);
    ImageGammaCorrect(indexed);
    // A palettised image is corrected through its palette: 64 becomes 136.
    EXPECT_EQ(indexed->palette[3].green, 136);
    EXPECT_EQ(indexed->palette[3].alpha, 1);

    const ColorRGBA source[2] = {Gray(128, 5), Gray(64, 6)};
    ColorRGBA out[2] = {};
    ImageInverseGammaCorrectPixels(out, source, 2);
    EXPECT_EQ(out[0].red, 56);
    EXPECT_EQ(out[1].blue, 12);
    EXPECT_EQ(out[1].alpha, 6);
    // A count of 1 rewrites out[0] alone.
    ImageGammaCorrectPixels(out, source, 1);
    EXPECT_EQ(out[0].green, 186);
    ColorRGBA color = Gray(1, 2);
    EXPECT_EQ(ImageGammaCorrectColor(&color), &color);
    EXPECT_EQ(color.red, 21);
    EXPECT_EQ(color.alpha, 2);
    ImageDestroy(trueColor);
    ImageDestroy(indexed);
}

TEST_F(ImageGammaTest, CorrectionRefusesMissingDataAndOtherDepths)
{
    // Created without ImageAllocatePixels, so there is no palette to correct.
    Image* noPalette = ImageCreate(1, 1, 8);
    EXPECT_EQ(ImageGammaCorrect(noPalette), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    Image* noPixels = ImageCreate(1, 1, 32);
    EXPECT_EQ(ImageGammaCorrect(noPixels), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    Image* sixteen = ImageCreate(1, 1, 16);
    EXPECT_EQ(ImageGammaCorrect(sixteen), nullptr);
    // This image has no pixels either, so the depth must be checked before the missing data.
    EXPECT_EQ(TakeError().code, kErrorImageDepthNotHandled);
    EXPECT_EQ(sixteen->flags, 0U);
    ImageDestroy(noPalette);
    ImageDestroy(noPixels);
    ImageDestroy(sixteen);
}

}  // namespace
}  // namespace ox::test
