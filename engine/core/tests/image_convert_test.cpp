/*
 * Checks copying between image depths, making masks from brightness and applying them, using small
 * images whose expected pixels can be worked out from their position. MakeIndexed builds the
 * palettised sources, so a pixel's index and palette colour both follow from x, y and the width.
 * Conversions go from palettised to 32-bit or from 4-bit to 8-bit, while the refused pairs must
 * report an error and leave the destination alone. Masks take two steps: ImageMakeMask puts
 * brightness into alpha, then ImageApplyMask moves that alpha into the image. The tests destroy
 * the images they create.
 */
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/core/image.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

class ImageConvertTest : public RasterDriverTest {
protected:
    // A palettised image whose pixel (x, y) is index x + y * width and whose entry i is (i, 2i, 3i, 255).
    static Image* MakeIndexed(std::int32_t width, std::int32_t height, std::int32_t depth)
    {
        Image* image = ImageCreate(width, height, depth);
        ImageAllocatePixels(image);
        for (std::int32_t i = 0; i < ImagePaletteEntries(depth); ++i) {
            // The casts wrap modulo 256, so entry 200 is (200, 144, 88, 255).
            image->palette[i] = ColorRGBA{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                                          static_cast<std::uint8_t>(3 * i), 255};
        }
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                // One byte per pixel even at depth 4. Keep width * height within the palette size,
                // or the indices no longer name entries of their own.
                ImageRow(image, y)[x] = static_cast<std::uint8_t>(x + y * width);
            }
        }
        return image;
    }
};

TEST_F(ImageConvertTest, PalettisedPixelsConvertTo32BitThroughThePalette)
{
    Image* source = MakeIndexed(3, 2, 4);
    source->flags |= kImageGammaCorrected;
    Image* destination = MakeImage(3, 2);
    ASSERT_EQ(ImageCopy(destination, source), destination);
    // Pixel (2, 1) has index 2 + 1 * 3 = 5, whose entry is (5, 10, 15, 255).
    EXPECT_TRUE(PixelAt(destination, 2, 1) == (ColorRGBA{5, 10, 15, 255}));
    EXPECT_TRUE(PixelAt(destination, 0, 0) == (ColorRGBA{0, 0, 0, 255}));
    EXPECT_NE(destination->flags & kImageGammaCorrected, 0U);

    // A stray high nibble in a 4-bit image reads its low four bits, never past the 16 entries.
    ImageRow(source, 0)[1] = 0xF3;
    ASSERT_EQ(ImageCopy(destination, source), destination);
    EXPECT_TRUE(PixelAt(destination, 1, 0) == (ColorRGBA{3, 6, 9, 255}));
    ImageDestroy(source);
    ImageDestroy(destination);
}

TEST_F(ImageConvertTest, FourBitToEightBitCopiesIndicesAndPalette)
{
    Image* source = MakeIndexed(4, 1, 4);
    Image* destination = ImageCreate(4, 1, 8);
    ImageAllocatePixels(destination);
    // Filling the old palette with a recognisable colour makes any entry the copy fails to
    // overwrite visible below.
    for (std::int32_t i = 0; i < 256; ++i) {
        destination->palette[i] = ColorRGBA{7, 7, 7, 7};
    }
    // A stray high nibble means what it means in the 4-bit image: its low four bits.
    ImageRow(source, 0)[2] = 0xF2;
    ASSERT_EQ(ImageCopy(destination, source), destination);
    EXPECT_EQ(ImageRow(destination, 0)[3], 3);
    EXPECT_EQ(ImageRow(destination, 0)[2], 2);
    EXPECT_TRUE(destination->palette[1] == source->palette[1]);
    EXPECT_TRUE(destination->palette[15] == source->palette[15]);
    // Nothing of the destination's old palette is left behind the 16 entries.
    EXPECT_TRUE(destination->palette[16] == (ColorRGBA{0, 0, 0, 0}));
    EXPECT_TRUE(destination->palette[255] == (ColorRGBA{0, 0, 0, 0}));
    EXPECT_EQ(destination->flags & kImageGammaCorrected, 0U);
    ImageDestroy(source);
    ImageDestroy(destination);
}

TEST_F(ImageConvertTest, SameDepthCopiesRowsAndPalette)
{
    Image* source = MakeIndexed(3, 2, 8);
    Image* destination = ImageCreate(3, 2, 8);
    ImageAllocatePixels(destination);
    ASSERT_EQ(ImageCopy(destination, source), destination);
    EXPECT_EQ(ImageRow(destination, 1)[2], 5);
    // Entry 200 lies far beyond the indices the six pixels use, so the palette is copied whole and
    // not just where it is needed.
    EXPECT_TRUE(destination->palette[200] == source->palette[200]);
    ImageDestroy(source);
    ImageDestroy(destination);
}

TEST_F(ImageConvertTest, UnhandledDepthPairsAndShortSourcesChangeNothing)
{
    Image* trueColor = MakeImage(2, 2, ColorRGBA{1, 2, 3, 4});
    Image* indexed = MakeIndexed(2, 2, 8);
    // A 32-bit source has no conversion to a palettised destination. The pixel checked below keeps
    // its index of 1 + 1 * 2 = 3.
    EXPECT_EQ(ImageCopy(indexed, trueColor), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageFormatNotSupported);
    EXPECT_EQ(ImageRow(indexed, 1)[1], 3);
    EXPECT_EQ(ImageConvertDepth(indexed, trueColor), 0);
    // Discards what the call above reported, so that the next check sees the size error alone.
    TakeError();

    // One pixel narrower than the destination, so copying full rows would read past the source.
    Image* small = MakeImage(1, 2);
    EXPECT_EQ(ImageCopySameDepth(trueColor, small), 0);
    EXPECT_EQ(TakeError().code, kErrorImageSizesDiffer);
    EXPECT_TRUE(PixelAt(trueColor, 1, 1) == (ColorRGBA{1, 2, 3, 4}));
    ImageDestroy(trueColor);
    ImageDestroy(indexed);
    ImageDestroy(small);
}

TEST_F(ImageConvertTest, MaskAlphaIsTheBrightestChannel)
{
    Image* trueColor = MakeImage(1, 1, ColorRGBA{10, 200, 30, 0});
    ImageMakeMask(trueColor);
    EXPECT_EQ(PixelAt(trueColor, 0, 0).alpha, 200);
    Image* indexed = MakeIndexed(2, 1, 8);
    ImageMakeMask(indexed);
    // In a palettised image the alpha goes into the palette: entry 50 is (50, 100, 150), so its
    // brightest channel is 150.
    EXPECT_EQ(indexed->palette[50].alpha, 150);
    EXPECT_EQ(indexed->palette[80].alpha, 240);
    ImageDestroy(trueColor);
    ImageDestroy(indexed);
}

TEST_F(ImageConvertTest, ApplyingAMaskMakesAPalettisedImage32BitWithTheMaskAlpha)
{
    Image* image = MakeIndexed(2, 1, 8);
    image->flags |= kImageGammaCorrected;
    Image* mask = MakeIndexed(2, 1, 4);
    ImageMakeMask(mask);
    ASSERT_EQ(ImageApplyMask(image, mask), image);
    EXPECT_EQ(image->depth, 32);
    // Two pixels of four bytes each. The image keeps its address but gets new pixel storage and
    // loses its palette.
    EXPECT_EQ(image->stride, 8);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_NE(image->flags & kImageGammaCorrected, 0U);
    EXPECT_TRUE(PixelAt(image, 0, 0) == (ColorRGBA{0, 0, 0, 0}));
    // The colour comes from image entry 1, (1, 2, 3), and the alpha from mask entry 1, whose
    // brightest channel is 3.
    EXPECT_TRUE(PixelAt(image, 1, 0) == (ColorRGBA{1, 2, 3, 3}));

    Image* trueMask = MakeImage(2, 1, ColorRGBA{0, 0, 0, 77});
    ASSERT_EQ(ImageApplyMask(image, trueMask), image);
    // A 32-bit mask supplies its alpha as it stands; its black colour has no influence, and the
    // image keeps its own colours.
    EXPECT_EQ(PixelAt(image, 1, 0).alpha, 77);
    EXPECT_EQ(PixelAt(image, 1, 0).blue, 3);

    Image* wrongSize = MakeImage(2, 2);
    EXPECT_EQ(ImageApplyMask(image, wrongSize), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageSizesDiffer);
    ImageDestroy(image);
    ImageDestroy(mask);
    ImageDestroy(trueMask);
    ImageDestroy(wrongSize);
}

}  // namespace
}  // namespace ox::test
