/*
 * Checks the small arrow picture by creating its raster, copying it into an image and reading
 * single pixels. The chosen pixels cover the black outline, the white filling and the clear ground
 * around it.
 */
#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "skel/shell_picture_raster.h"
#include "skel/tests/null_engine_fixture.h"

#include <array>

namespace {

using PictureRaster = shell_testing::NullEngineTest;

using Rgba = std::array<int, 4>;

// Goes through ImageRow for the start of the row, so the row's stride need not be known here; the
// pixels must be 32 bits deep.
Rgba PixelOf(const ox::Image* image, int x, int y)
{
    const ox::ColorRGBA& c = reinterpret_cast<const ox::ColorRGBA*>(ox::ImageRow(image, y))[x];
    return Rgba{c.red, c.green, c.blue, c.alpha};
}

TEST_F(PictureRaster, IsASixteenSquareTextureOfTheArrowOnClearGround)
{
    ox::Raster* raster = ShellCreatePictureRaster();
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 16);
    EXPECT_EQ(raster->height, 16);
    EXPECT_EQ(raster->type, ox::kRasterTypeTexture);
    // A depth of 32 bits keeps the alpha value, which is what tells clear ground from black.
    ox::Image* image = ox::ImageCreate(16, 16, 32);
    ASSERT_NE(ox::ImageAllocatePixels(image), nullptr);
    ASSERT_NE(ox::ImageSetFromRaster(image, raster), nullptr);
    const Rgba black{0, 0, 0, 255};
    const Rgba white{255, 255, 255, 255};
    EXPECT_EQ(PixelOf(image, 0, 0), black) << "the tip";
    EXPECT_EQ(PixelOf(image, 1, 2), white);
    EXPECT_EQ(PixelOf(image, 1, 0)[3], 0) << "clear beside the tip";
    EXPECT_EQ(PixelOf(image, 15, 15)[3], 0);
    EXPECT_EQ(PixelOf(image, 7, 15), black) << "the tail's end";
    ox::ImageDestroy(image);
    ox::RasterDestroy(raster);
}

}  // namespace
