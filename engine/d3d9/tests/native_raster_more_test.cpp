/*
 * Checks native rasters on the null back end: which descriptions are refused, how camera rasters
 * are locked, how palettised and camera texture formats turn out, and what happens to rasters on
 * destruction or a new back buffer size. A test scripts the adapter, starts the driver, makes
 * rasters through the fixture, and then reads the recorded device calls or the raster's own
 * fields. Adapter formats have to be added before StartNative to take part in the start.
 */
#include <cstdlib>
#include <cstring>

#include "engine/core/image_raster.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "engine/d3d9/d3d9_raster_restore.h"
#include "engine/d3d9/d3d9_texture_binding.h"
#include "native_raster_fixture.h"

namespace ox::testing {
namespace {

TEST_F(NativeRasterTest, RefusedDescriptionsReportTheirErrors)
{
    StartNative();
    EXPECT_EQ(Make(8, 8, 3), nullptr);
    EXPECT_EQ(TakeError(), kErrorImageFormatNotSupportedByDriver);
    EXPECT_EQ(Make(8, 8, kRasterTypeZBuffer | 0x0700), nullptr);
    EXPECT_EQ(TakeError(), kErrorImageFormatNotSupportedByDriver);
    // One zero side is enough to get a raster with no device object behind it. The raster itself
    // exists; only its storage is left out.
    Raster* empty = Make(0, 8, kRasterTypeTexture);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->flags, kRasterFlagDontAllocate);
    EXPECT_EQ(empty->stride, 0);
    EXPECT_EQ(D3D9RasterData(empty)->object, nullptr);
}

TEST_F(NativeRasterTest, DestroyUnbindsTheRasterFromItsStages)
{
    StartNative();
    Raster* raster = Make(8, 8, kRasterTypeTexture | 0x0500);
    // The records are emptied so that the one SetTexture counted below is this bind and not part
    // of the start.
    Null().ClearRecords();
    ASSERT_EQ(D3D9SetRaster(raster, 3), 1);
    ASSERT_EQ(Null().Calls().Named("SetTexture").size(), 1u);
    EXPECT_NE(Null().Calls().Named("SetTexture")[0].arguments.at(1), 0u);
    RasterDestroy(raster);
    // The raster is gone already, so the fixture must drop it or TearDown would destroy it a
    // second time.
    Forget(raster);
    EXPECT_EQ(D3D9GetRaster(3), nullptr);
}

TEST_F(NativeRasterTest, CameraLocksGoThroughASystemMemoryCopy)
{
    StartNative();
    std::int32_t width = 0;
    std::int32_t height = 0;
    D3D9ClientSize(&width, &height);
    Raster* camera = Make(width, height, kRasterTypeCamera);
    ASSERT_NE(camera, nullptr);
    Null().ClearRecords();
    // A lock for writing does not fetch the old picture; the unlock then sends the copy up once.
    ASSERT_NE(RasterLock(camera, 0, kRasterLockWrite), nullptr);
    EXPECT_EQ(Count("GetRenderTargetData"), 0u);
    RasterUnlock(camera);
    EXPECT_EQ(Count("UpdateSurface"), 1u);
    // A lock for reading fetches the picture, but its unlock sends nothing back. The counts run on
    // from the write, so the upload count stays at 1.
    ASSERT_NE(RasterLock(camera, 0, kRasterLockRead), nullptr);
    EXPECT_EQ(Count("GetRenderTargetData"), 1u);
    RasterUnlock(camera);
    EXPECT_EQ(Count("UpdateSurface"), 1u);
}

TEST_F(NativeRasterTest, CameraSubRasterWritesLandAtItsOffset)
{
    StartNative();
    std::int32_t width = 0;
    std::int32_t height = 0;
    D3D9ClientSize(&width, &height);
    Raster* camera = Make(width, height, kRasterTypeCamera);
    Raster* sub = Make(0, 0, kRasterTypeCamera | kRasterFlagDontAllocate);
    const RasterRect rect{16, 8, 4, 4};
    ASSERT_NE(RasterSubRaster(sub, camera, &rect), nullptr);
    std::uint8_t* pixels = RasterLock(sub, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    const std::uint32_t value = 0xFFABCDEF;
    std::memcpy(pixels, &value, 4);
    RasterUnlock(sub);
    const std::uint8_t* whole = RasterLock(camera, 0, kRasterLockRead);
    ASSERT_NE(whole, nullptr);
    std::uint32_t read = 0;
    // Row 8 and column 16, at four bytes a pixel, are where the sub-raster's first pixel lies in
    // the whole. The top byte is left out of the comparison, because a back buffer may keep no
    // alpha.
    std::memcpy(&read, whole + 8 * camera->stride + 16 * 4, 4);
    EXPECT_EQ(read & 0xFFFFFF, value & 0xFFFFFF);
    RasterUnlock(camera);
}

TEST_F(NativeRasterTest, TrueColourImagesArePalettisedForEightBitRasters)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    StartNative();
    Raster* raster = Make(8, 8, kRasterTypeTexture | 0x2500);
    ASSERT_NE(raster, nullptr);
    Image* image = MakeImage(8, 8, 32);
    const ColorRGBA colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            Pixel(image, x, y) = colours[(x + y) % 4];
        }
    }
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    // Every palette entry in use is opaque, so the raster keeps no alpha.
    EXPECT_EQ(raster->format & kRasterFormatPixelMask, 0x06);
    EXPECT_FALSE(D3D9RasterHasAlpha(raster));
    Image* back = MakeImage(8, 8, 32);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            const ColorRGBA want = colours[(x + y) % 4];
            const ColorRGBA got = Pixel(back, x, y);
            EXPECT_LE(std::abs(got.red - want.red) + std::abs(got.green - want.green) + std::abs(got.blue - want.blue),
                      12);
        }
    }
}

TEST_F(NativeRasterTest, ConversionToTrueColourKeepsThePixels)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    StartNative();
    Raster* raster = Make(4, 4, kRasterTypeTexture | 0x2600);
    Image* image = MakeImage(4, 4, 8);
    // Red is the palette index itself, so a pixel of 0x33 shows which entry it came from. Red and
    // blue differ, so swapped channels would be seen.
    for (int i = 0; i < 256; ++i) {
        image->palette[i] = ColorRGBA{static_cast<std::uint8_t>(i), 0x40, 0x80, 0xFF};
    }
    std::memset(image->pixels, 0x33, static_cast<std::size_t>(image->stride) * 4);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    ASSERT_EQ(D3D9RasterConvertToTrueColour(raster), 1);
    EXPECT_EQ(raster->depth, 32);
    EXPECT_EQ(D3D9RasterData(raster)->palette, nullptr);
    Image* back = MakeImage(4, 4, 32);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    const ColorRGBA got = Pixel(back, 3, 3);
    EXPECT_EQ(got.red, 0x33);
    EXPECT_EQ(got.blue, 0x80);
}

TEST_F(NativeRasterTest, CameraRastersFollowTheBackBufferAfterAReset)
{
    StartNative();
    Raster* small = Make(512, 384, kRasterTypeCamera);
    ASSERT_NE(small, nullptr);
    // The old mode and the new back buffer size are written straight into the device's fields.
    // Sizes are scaled by their ratio: 512 * 800 / 1024 = 400 and 384 * 600 / 768 = 300. The other
    // raster already has the back buffer's size and must be left alone; scaled, it would shrink to
    // 625 wide.
    d3d9Device.chosenMode.width = 1024;
    d3d9Device.chosenMode.height = 768;
    d3d9Device.presentParameters.BackBufferWidth = 800;
    d3d9Device.presentParameters.BackBufferHeight = 600;
    Raster* full = Make(0, 0, kRasterTypeCamera);
    full->width = 800;
    full->height = 600;
    EXPECT_EQ(D3D9NativeRasterRestoreAll(), 1);
    EXPECT_EQ(small->width, 400);
    EXPECT_EQ(small->height, 300);
    EXPECT_EQ(full->width, 800);
    EXPECT_EQ(full->height, 600);
}

TEST_F(NativeRasterTest, CameraTextureFallingBackToTheBackBufferFormatRecordsIt)
{
    StartNative();
    // The wanted format fails as unavailable and the raster is made in the back buffer's format.
    // Its fields have to name the format it got, not the one asked for.
    Null().FailNextCalls("CreateTexture", D3DERR_NOTAVAILABLE);
    Raster* target = Make(32, 32, kRasterTypeCameraTexture | 0x0500);
    ASSERT_NE(target, nullptr);
    const D3DFORMAT backBuffer = d3d9Device.presentParameters.BackBufferFormat;
    EXPECT_EQ(D3D9RasterData(target)->d3dFormat, backBuffer);
    EXPECT_EQ(target->format & kRasterFormatPixelMask, (D3D9GetFormatInfo(backBuffer)->engineWord >> 8) & 0x0F);

    // Running out of video memory is a different failure: it ends in a null raster and a driver
    // error.
    Null().FailNextCalls("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Make(32, 32, kRasterTypeCameraTexture | 0x0500), nullptr);
    EXPECT_EQ(TakeError(), kErrorDriverMessage);
}

TEST_F(NativeRasterTest, PalettisedCameraTexturesAreRefused)
{
    // The adapter offers P8 here, so the refusal does not come from a missing texture format.
    Adapter().textureFormats.push_back(D3DFMT_P8);
    StartNative();
    EXPECT_EQ(Make(8, 8, kRasterTypeCameraTexture | 0x2500), nullptr);
}

}  // namespace
}  // namespace ox::testing
