/*
 * Runs the raster calls against a fake driver that answers the standard functions from plain
 * memory and logs what it was asked. A typical test creates a raster, puts it through lock, unlock
 * or sub-raster calls, then compares the returned pointer, the fields of the raster record and the
 * driver's log or surface bytes. Refusals come either from bad arguments or from a slot put in the
 * driver's refused set, and the recorded error is read with TakeError. The first test uses the
 * plain engine fixture instead, because it needs the raster module closed.
 */
#include <gtest/gtest.h>

#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "raster_driver_fixture.h"

namespace ox::test {
namespace {

using RasterTest = RasterDriverTest;

// Before the engine opens, the module has no free list to take the record from.
TEST_F(EngineTest, RasterCreateIsRefusedWhileTheModuleIsClosed)
{
    EXPECT_EQ(RasterCreate(4, 4, 0, kRasterTypeTexture), nullptr);
    BringUpTo(kEngineStateInitialised);
    EXPECT_EQ(RasterCreate(4, 4, 0, kRasterTypeTexture), nullptr);
}

// The 0x0500 format of kTexture8888 with 0x8000 added, the bit that makes RasterGetNumLevels ask
// the driver instead of answering 1.
constexpr std::int32_t kMipmapped = kRasterTypeTexture | 0x8500;
// A record without pixels of its own, the kind RasterSubRaster accepts as its target.
constexpr std::int32_t kDescription = kRasterTypeNormal | kRasterFlagDontAllocate;

TEST_F(RasterTest, CreateHandsTheFlagsToTheDriverAndRunsThePluginConstructors)
{
    Raster* raster = RasterCreate(64, 16, 0, kTexture8888);
    ASSERT_NE(raster, nullptr);
    // A raster that is not a view of another is its own parent.
    EXPECT_EQ(raster->parent, raster);
    EXPECT_EQ(raster->width, 64);
    EXPECT_EQ(raster->height, 16);
    EXPECT_EQ(raster->type, kRasterTypeTexture);
    // The format is the second byte of the flags, so 0x0500 is kept as 0x05.
    EXPECT_EQ(raster->format, 0x05);
    EXPECT_EQ(raster->depth, 32);
    EXPECT_EQ(raster->pixels, nullptr);
    ASSERT_EQ(RasterDriver().calls.size(), 1U);
    EXPECT_EQ(RasterDriver().calls[0].slot, kStandardRasterCreate);
    EXPECT_EQ(RasterDriver().calls[0].argument, kTexture8888);
    EXPECT_EQ(RasterDriver().constructed, 1);

    EXPECT_EQ(RasterDestroy(raster), 1);
    EXPECT_EQ(RasterDriver().destructed, 1);
    EXPECT_EQ(RasterDriver().Slots(), (std::vector<std::int32_t>{kStandardRasterCreate, kStandardRasterDestroy}));
}

TEST_F(RasterTest, FailedCreationReleasesWhatWasMade)
{
    // The driver answers before the plugin constructors run, so its refusal leaves the constructor
    // count at 0.
    RasterDriver().refused = {kStandardRasterCreate};
    EXPECT_EQ(RasterCreate(8, 8, 0, kTexture8888), nullptr);
    EXPECT_EQ(RasterDriver().constructed, 0);

    RasterDriver().refused.clear();
    RasterDriver().failConstructor = true;
    EXPECT_EQ(RasterCreate(8, 8, 0, kTexture8888), nullptr);
    // Here the driver had already made its side when a constructor failed, so the creation has to
    // be undone with a destroy call, the last one logged.
    EXPECT_EQ(RasterDriver().Slots().back(), kStandardRasterDestroy);

    RasterDriver().failConstructor = false;
    EXPECT_EQ(RasterCreate(-1, 8, 0, kTexture8888), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
}

TEST_F(RasterTest, LockPassesModeAndLevelInOneArgumentAndUnlockRestoresTheSize)
{
    Raster* raster = RasterCreate(64, 16, 0, kMipmapped);
    ASSERT_NE(raster, nullptr);
    std::uint8_t* pixels = RasterLock(raster, 3, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    // The mode sits in the low byte and the level in the byte above it, so level 3 adds 0x300.
    EXPECT_EQ(RasterDriver().calls.back().argument, kRasterLockWrite | 3 << 8);
    EXPECT_EQ(pixels, SurfaceOf(raster)->levels[3].data());
    // Level 3 halves each side three times: 64 becomes 8 and 16 becomes 2. The stride follows the
    // level too, 8 pixels of 4 bytes making 32.
    EXPECT_EQ(raster->width, 8);
    EXPECT_EQ(raster->height, 2);
    EXPECT_EQ(raster->stride, 32);

    // A second lock is refused and leaves the first intact.
    EXPECT_EQ(RasterLock(raster, 0, kRasterLockRead), nullptr);
    EXPECT_EQ(TakeError().code, kErrorRasterLockFailed);
    EXPECT_EQ(raster->pixels, pixels);

    EXPECT_EQ(RasterUnlock(raster), raster);
    EXPECT_EQ(raster->width, 64);
    EXPECT_EQ(raster->height, 16);
    EXPECT_EQ(raster->pixels, nullptr);
    EXPECT_EQ(RasterUnlock(raster), nullptr);
    TakeError();

    // Level 256 shifted by 8 would be 0x10000, beyond the byte that holds the level in the
    // driver's argument.
    EXPECT_EQ(RasterLock(raster, 256, kRasterLockRead), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    RasterDestroy(raster);
}

TEST_F(RasterTest, NumLevelsAsksTheDriverOnlyForMipmappedFormats)
{
    Raster* plain = RasterCreate(64, 16, 0, kTexture8888);
    Raster* mipmapped = RasterCreate(64, 16, 0, kMipmapped);
    // Drops the two creation calls from the log, so that an empty log below means the level query
    // never reached the driver.
    RasterDriver().calls.clear();
    EXPECT_EQ(RasterGetNumLevels(plain), 1);
    EXPECT_TRUE(RasterDriver().calls.empty());
    // 64 by 16 halves down to 1 by 1 through widths 64, 32, 16, 8, 4, 2 and 1, which makes seven
    // levels.
    EXPECT_EQ(RasterGetNumLevels(mipmapped), 7);
    RasterDriver().refused = {kStandardRasterGetNumLevels};
    EXPECT_EQ(RasterGetNumLevels(mipmapped), -1);
    RasterDestroy(plain);
    RasterDestroy(mipmapped);
}

TEST_F(RasterTest, PaletteUnlockClearsThePaletteLockBits)
{
    Raster* raster = RasterCreate(4, 4, 0, kRasterTypeTexture | 0x2500);
    ASSERT_NE(raster, nullptr);
    std::uint8_t* palette = RasterLockPalette(raster, kRasterLockWrite);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette, reinterpret_cast<std::uint8_t*>(SurfaceOf(raster)->palette.data()));
    EXPECT_EQ(raster->privateFlags & kRasterPrivatePaletteLocks, kRasterPrivatePaletteLocks);
    // An unrelated flag is set while the lock is held. An unlock that zeroed the whole field,
    // rather than the lock bits alone, would lose it.
    raster->privateFlags |= kRasterPrivateGammaCorrected;
    EXPECT_EQ(RasterUnlockPalette(raster), raster);
    EXPECT_EQ(raster->privateFlags, kRasterPrivateGammaCorrected);
    EXPECT_EQ(raster->palette, nullptr);

    RasterDriver().refused = {kStandardRasterLockPalette};
    EXPECT_EQ(RasterLockPalette(raster, kRasterLockRead), nullptr);
    RasterDestroy(raster);
}

TEST_F(RasterTest, SubRasterOfSubRasterAddsOffsetsAndSharesTheTopLevelPixels)
{
    Raster* top = RasterCreate(64, 64, 0, kTexture8888);
    Raster* middle = RasterCreate(0, 0, 0, kDescription);
    Raster* inner = RasterCreate(0, 0, 0, kDescription);
    const RasterRect middleRect{16, 8, 32, 32};
    const RasterRect innerRect{4, 2, 8, 8};
    ASSERT_EQ(RasterSubRaster(middle, top, &middleRect), middle);
    ASSERT_EQ(RasterSubRaster(inner, middle, &innerRect), inner);
    // The parent is the top raster and not the middle one, so the offsets have to be summed when
    // the view is made: 16 + 4 = 20 across and 8 + 2 = 10 down.
    EXPECT_EQ(inner->parent, top);
    std::int16_t x = 0;
    std::int16_t y = 0;
    RasterGetOffset(inner, &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(inner->width, 8);
    // The record was created as kRasterTypeNormal; the type now comes from the raster it views.
    EXPECT_EQ(inner->type, kRasterTypeTexture);

    // Writing through the sub-raster lands in that rectangle of the parent.
    std::uint8_t* pixels = RasterLock(inner, 0, kRasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    pixels[0] = 0xAB;
    RasterUnlock(inner);
    // Row 10 of 64 pixels plus 20 is pixel 660, and at 4 bytes each its first byte is 2640.
    EXPECT_EQ(SurfaceOf(top)->levels[0][(10 * 64 + 20) * 4], 0xAB);

    RasterDestroy(inner);
    RasterDestroy(middle);
    RasterDestroy(top);
}

TEST_F(RasterTest, SubRasterIsRefusedForRastersWithPixelsAndRectanglesOutsideTheParent)
{
    Raster* top = RasterCreate(32, 32, 0, kTexture8888);
    Raster* other = RasterCreate(8, 8, 0, kTexture8888);
    Raster* view = RasterCreate(0, 0, 0, kDescription);
    const RasterRect inside{0, 0, 8, 8};
    // The target already has pixels, so it cannot become a view, and it stays its own parent.
    EXPECT_EQ(RasterSubRaster(other, top, &inside), nullptr);
    EXPECT_EQ(other->parent, other);

    // Negative origins, edges past 32 (28 + 8 = 36, 30 + 8 = 38) and a negative width. In the last
    // one 1 + 0x7FFFFFFF does not fit a signed 32-bit integer, so a bounds check on a plain sum
    // could wrap and let it through.
    const RasterRect outside[] = {{-1, 0, 8, 8}, {0, -1, 8, 8}, {28, 0, 8, 8},
                                  {0, 30, 8, 8}, {0, 0, -1, 8}, {1, 0, 0x7FFFFFFF, 1}};
    for (const RasterRect& rect : outside) {
        EXPECT_EQ(RasterSubRaster(view, top, &rect), nullptr) << rect.x << "," << rect.y << "," << rect.width;
        EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    }
    EXPECT_EQ(view->parent, view);

    // The rectangle is valid this time, so the refusal can come only from the driver, and the view
    // must still be left unattached.
    RasterDriver().refused = {kStandardRasterSubRaster};
    EXPECT_EQ(RasterSubRaster(view, top, &inside), nullptr);
    EXPECT_EQ(view->parent, view);
    RasterDestroy(view);
    RasterDestroy(other);
    RasterDestroy(top);
}

TEST_F(RasterTest, PluginDataFollowsTheRecordAfterTheDriverExtension)
{
    // Plugin data starts at or beyond the end of the record, so it cannot overlap the record's own
    // fields.
    EXPECT_GE(RasterGetPluginOffset(kPluginIdDriverRasters), static_cast<std::int32_t>(sizeof(Raster)));
    EXPECT_EQ(RasterGetPluginOffset(0x999), -1);
    // Registrations close with the engine's first open.
    EXPECT_EQ(RasterRegisterPlugin(4, 0x999, nullptr, nullptr, nullptr), -1);
}

}  // namespace
}  // namespace ox::test
