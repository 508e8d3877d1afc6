/*
 * Tests how colours, images and rasters turn into one another on the null back end, and how
 * rasters are locked, cleared and brought back after a device reset. The first tests call the
 * pixel conversions directly, without a driver. The others start the driver, make a raster from a
 * type and a format word, then send an image in with RasterSetFromImage and out with
 * ImageSetFromRaster, or lock the raster and look at its bytes. ToPixel and ToColour wrap the
 * driver's conversions, and Same compares the results.
 */
#include <cstdlib>
#include <cstring>

#include "engine/core/image_raster.h"
#include "engine/core/raster_context.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "engine/d3d9/d3d9_raster_restore.h"
#include "native_raster_fixture.h"

namespace ox::testing {
namespace {

std::uint32_t ToPixel(ColorRGBA colour, std::int32_t word)
{
    std::uint32_t pixel = 0;
    EXPECT_EQ(D3D9RGBAToPixel(&pixel, &colour, word), 1);
    return pixel;
}

ColorRGBA ToColour(std::uint32_t pixel, std::int32_t word)
{
    ColorRGBA colour{};
    EXPECT_EQ(D3D9PixelToRGBA(&colour, &pixel, word), 1);
    return colour;
}

// Each channel is held to the limit on its own, so errors do not add up. Alpha has a separate
// limit, because a format can round it differently from the colours.
bool Same(ColorRGBA a, ColorRGBA b, int tolerance, int alphaTolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= alphaTolerance;
}

TEST(PixelFormatsTest, ColoursBecomePixelValuesAndBack)
{
    const ColorRGBA colour{0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ToPixel(colour, 0x0500), 0x78123456u);
    EXPECT_EQ(ToPixel(colour, 0x0600), 0xFF123456u);
    // The narrow formats keep the top bits of a channel. Here red 0x12 >> 3 = 2, green 0x34 >> 2 =
    // 13 and blue 0x56 >> 3 = 10 make 2 << 11 | 13 << 5 | 10 = 0x11AA. For 0x0100 below, alpha
    // 0x78 is under 0x80, so its single bit is 0.
    EXPECT_EQ(ToPixel(colour, 0x0200), 0x11AAu);
    EXPECT_EQ(ToPixel(colour, 0x0300), 0x7135u);
    EXPECT_EQ(ToPixel(colour, 0x0100), 0x08CAu);
    EXPECT_EQ(ToPixel(colour, 0x0000), ToPixel(colour, 0x0500));

    // Reading shifts the bits up without filling the low ones, so a full five-bit channel gives
    // 0xF8 and not 0xFF.
    const ColorRGBA red = ToColour(0xF800, 0x0200);
    EXPECT_TRUE(Same(red, {0xF8, 0, 0, 0xFF}, 0, 0));
    EXPECT_TRUE(Same(ToColour(0x7FFF, 0x0100), {0xF8, 0xF8, 0xF8, 0}, 0, 0));
    // Four-bit alpha makes an exception at the top: 15 reads as 0xFF, so opaque stays opaque,
    // while 8 reads as a plain 0x80.
    EXPECT_EQ(ToColour(0xF000, 0x0300).alpha, 0xFF);
    EXPECT_EQ(ToColour(0x8000, 0x0300).alpha, 0x80);
    // With the palettised word, red is the lowest byte of the value and alpha the highest.
    EXPECT_TRUE(Same(ToColour(0x44332211, 0x2500), {0x11, 0x22, 0x33, 0x44}, 0, 0));
}

TEST(PixelFormatsTest, UnknownNibblesAreRefused)
{
    ColorRGBA colour{};
    std::uint32_t pixel = 0;
    EXPECT_EQ(D3D9RGBAToPixel(&pixel, &colour, 0x0700), 0);
    // Reading refuses a word of 0, although writing takes it for 0x0500.
    EXPECT_EQ(D3D9PixelToRGBA(&colour, &pixel, 0x0000), 0);
}

TEST(PixelFormatsTest, EveryWriterIsReadBackByItsReader)
{
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                 D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2, D3DFMT_L6V5U5};
    const ColorRGBA colour{0xC0, 0x80, 0x40, 0xFF};
    for (const D3DFORMAT format : formats) {
        SCOPED_TRACE(format);
        ASSERT_NE(D3D9GetPixelWriter(format), nullptr);
        ASSERT_NE(D3D9GetPixelReader(format), nullptr);
        // A limit of 0x3F is the most a channel loses when only its top two bits are kept, as with
        // blue in A8R3G3B2. Alpha goes in as 0xFF and has to come back exactly, from the formats
        // without alpha as well.
        EXPECT_TRUE(Same(D3D9GetPixelReader(format)(D3D9GetPixelWriter(format)(colour)), colour, 0x3F, 0));
    }
    // DXT1 stores blocks of 4 x 4 pixels, so there is no writer for a single pixel.
    EXPECT_EQ(D3D9GetPixelWriter(D3DFMT_DXT1), nullptr);
}

class NativeRasterFormatsTest : public NativeRasterTest {};

TEST_F(NativeRasterFormatsTest, TexturesRoundDownToWhatTheDeviceAccepts)
{
    Adapter().caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    StartNative();
    Raster* raster = Make(300, 200, kRasterTypeTexture | 0x0500);
    ASSERT_NE(raster, nullptr);
    // Each side goes down to a power of two: 300 to 256 and 200 to 128.
    EXPECT_EQ(raster->width, 256);
    EXPECT_EQ(raster->height, 128);
    // This changes the running device's caps, not the adapter's. With square textures only, both
    // sides take the smaller one, 128.
    d3d9Device.caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    std::int32_t width = 300;
    std::int32_t height = 200;
    D3D9AdjustTextureSize(&width, &height, kRasterTypeTexture);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);
}

TEST_F(NativeRasterFormatsTest, FormatChoiceFallsBackToWhatTheDeviceHas)
{
    Adapter().textureFormats.erase(
        std::remove(Adapter().textureFormats.begin(), Adapter().textureFormats.end(), D3DFMT_L8),
        Adapter().textureFormats.end());
    StartNative();
    // Without L8 the luminance request becomes 0x0600, whose pixels can still show grey.
    EXPECT_EQ(D3D9RasterChooseFormat(kRasterTypeTexture, 0x0400), 0x0600);
    EXPECT_EQ(D3D9RasterChooseFormat(kRasterTypeZBuffer, 0), 0x0900);
    // A refused choice still answers with the word it was given, so only the error tells it from
    // an accepted one.
    EXPECT_EQ(D3D9RasterChooseFormat(kRasterTypeZBuffer, 0x0200), 0x0200);
    EXPECT_EQ(TakeError(), kErrorImageFormatNotSupportedByDriver);
    EXPECT_EQ(D3D9RasterChooseFormat(3, 0x0500), 0x0500);
    EXPECT_EQ(TakeError(), kErrorImageFormatNotSupportedByDriver);
    // Without P8 textures a palettised request becomes a plain one.
    EXPECT_EQ(D3D9RasterChooseFormat(kRasterTypeTexture, 0x2500), 0x0500);
}

TEST_F(NativeRasterFormatsTest, RasterTypesGetTheirDeviceObjects)
{
    StartNative();
    Raster* texture = Make(64, 64, kRasterTypeTexture | 0x8500);
    ASSERT_NE(texture, nullptr);
    std::int32_t levels = 0;
    // The sides 64, 32, 16, 8, 4, 2 and 1 make seven levels. The engine's call and the driver's
    // own have to agree on that.
    EXPECT_EQ(RasterGetNumLevels(texture), 7);
    EXPECT_EQ(D3D9RasterGetNumLevels(&levels, texture, 0), 1);
    EXPECT_EQ(levels, 7);
    // This texture needs no work after a device reset and stays off the restore list. The camera
    // raster below is on it, though it was made with no size.
    EXPECT_FALSE(D3D9RestoreListHolds(texture));

    Raster* camera = Make(0, 0, kRasterTypeCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->flags, kRasterFlagDontAllocate);
    EXPECT_TRUE(D3D9RestoreListHolds(camera));

    std::int32_t width = 0;
    std::int32_t height = 0;
    D3D9ClientSize(&width, &height);
    Raster* shared = Make(width, height, kRasterTypeZBuffer);
    ASSERT_NE(shared, nullptr);
    // A depth raster of the client size uses the device's own depth surface instead of a new one.
    // Destroying the raster further down must therefore leave that surface in place.
    EXPECT_EQ(D3D9RasterData(shared)->object, d3d9Device.depthStencil);

    EXPECT_EQ(Make(width + 1, height, kRasterTypeCamera), nullptr);
    EXPECT_EQ(TakeError(), kErrorDriverMessage);

    RasterDestroy(camera);
    Forget(camera);
    EXPECT_FALSE(D3D9RestoreListHolds(camera));
    RasterDestroy(shared);
    Forget(shared);
    EXPECT_NE(d3d9Device.depthStencil, nullptr);
}

TEST_F(NativeRasterFormatsTest, PalettisedRasterWithAlphaNeedsPaletteAlpha)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    Adapter().caps.TextureCaps &= ~D3DPTEXTURECAPS_ALPHAPALETTE;
    StartNative();
    // The refusal reports no error, so the null raster is the only sign of it. The opaque
    // palettised word needs no alpha in the palette and is accepted on the same device.
    EXPECT_EQ(Make(16, 16, kRasterTypeTexture | 0x2500), nullptr);
    EXPECT_EQ(TakeError(), kErrorNone);
    Raster* opaque = Make(16, 16, kRasterTypeTexture | 0x2600);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->depth, 8);
    EXPECT_TRUE(D3D9RestoreListHolds(opaque));
}

// Image to raster to image, per native format.
struct RoundTrip {
    const char* name;
    std::int32_t word;
    // The most a channel may be off: 7 for the three low bits cut from a five-bit channel, 15 for
    // the four cut from a four-bit one, 1 for luminance.
    int tolerance;
    int alphaTolerance;
    bool opaque;  // the format keeps no alpha: the image comes back opaque
};

class NativeRasterRoundTripTest : public NativeRasterTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(NativeRasterRoundTripTest, ImageComesBackWithinTheFormatsRounding)
{
    const RoundTrip& trip = GetParam();
    StartNative();
    Raster* raster = Make(13, 7, kRasterTypeTexture | trip.word);
    ASSERT_NE(raster, nullptr);
    Image* image = MakeImage(13, 7, 32);
    for (std::int32_t y = 0; y < 7; ++y) {
        for (std::int32_t x = 0; x < 13; ++x) {
            // The sum may pass 255 and wraps, which is fine for a pattern: at x = 12, y = 6 it is
            // 414 and becomes 158. Luminance keeps no hue, so 0x0400 gets equal channels; other
            // colours would not come back.
            const auto v = static_cast<std::uint8_t>(x * 19 + y * 31);
            Pixel(image, x, y) = trip.word == 0x0400
                                     ? ColorRGBA{v, v, v, 0xFF}
                                     : ColorRGBA{v, static_cast<std::uint8_t>(255 - v),
                                                 static_cast<std::uint8_t>(v * 3), static_cast<std::uint8_t>(x * 20)};
        }
    }
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    Image* back = MakeImage(13, 7, 32);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    for (std::int32_t y = 0; y < 7; ++y) {
        for (std::int32_t x = 0; x < 13; ++x) {
            ColorRGBA expected = Pixel(image, x, y);
            if (trip.opaque) {
                expected.alpha = 0xFF;
            }
            ASSERT_TRUE(Same(Pixel(back, x, y), expected, trip.tolerance, trip.alphaTolerance)) << x << "," << y;
        }
    }
    EXPECT_EQ(TakeError(), kErrorNone);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, NativeRasterRoundTripTest,
    ::testing::Values(RoundTrip{"A8R8G8B8", 0x0500, 0, 0, false}, RoundTrip{"X8R8G8B8", 0x0600, 0, 0, true},
                      RoundTrip{"R5G6B5", 0x0200, 7, 0, true}, RoundTrip{"X1R5G5B5", 0x0A00, 7, 0, true},
                      RoundTrip{"A4R4G4B4", 0x0300, 15, 15, false}, RoundTrip{"L8", 0x0400, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The 32-bit layouts are written four pixels at a time: every pixel, the last ones of a row whose
// width is not a multiple of four and the rows of a sub-raster narrower than its stride included,
// must hold the word of the colour-to-pixel conversion.
TEST_F(NativeRasterTest, ThirtyTwoBitRastersHoldEachPixelsWord)
{
    StartNative();
    for (const std::int32_t word : {0x0500, 0x0600}) {
        SCOPED_TRACE(word);
        Raster* whole = Make(13, 5, kRasterTypeTexture | word);
        Raster* parent = Make(16, 16, kRasterTypeTexture | word);
        Raster* sub = Make(0, 0, kRasterTypeTexture | kRasterFlagDontAllocate);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(sub, nullptr);
        // Seven pixels make one group of four and a rest of three, and their 28 bytes are fewer
        // than a row of the parent. The 13 pixels of the other raster make three groups and a rest
        // of one.
        const RasterRect rect{3, 2, 7, 5};
        ASSERT_NE(RasterSubRaster(sub, parent, &rect), nullptr);
        for (Raster* raster : {whole, sub}) {
            Image* image = MakeImage(raster->width, raster->height, 32);
            for (std::int32_t y = 0; y < image->height; ++y) {
                for (std::int32_t x = 0; x < image->width; ++x) {
                    const auto v = static_cast<std::uint8_t>(x * 37 + y * 11);
                    Pixel(image, x, y) =
                        ColorRGBA{v, static_cast<std::uint8_t>(v ^ 0x5A), static_cast<std::uint8_t>(255 - v),
                                  static_cast<std::uint8_t>(v * 3)};
                }
            }
            ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
            const std::uint8_t* pixels = RasterLock(raster, 0, kRasterLockRead);
            ASSERT_NE(pixels, nullptr);
            for (std::int32_t y = 0; y < image->height; ++y) {
                for (std::int32_t x = 0; x < image->width; ++x) {
                    std::uint32_t value = 0;
                    std::memcpy(&value, pixels + y * raster->stride + x * 4, 4);
                    ASSERT_EQ(value, ToPixel(Pixel(image, x, y), word)) << x << "," << y;
                }
            }
            RasterUnlock(raster);
        }
    }
    EXPECT_EQ(TakeError(), kErrorNone);
}

TEST_F(NativeRasterTest, PalettisedImagesRoundTripExactly)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    StartNative();
    Raster* raster = Make(8, 4, kRasterTypeTexture | 0x2500);
    ASSERT_NE(raster, nullptr);
    Image* image = MakeImage(8, 4, 8);
    for (int i = 0; i < 256; ++i) {
        image->palette[i] = ColorRGBA{static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i),
                                      static_cast<std::uint8_t>(i | 1)};
    }
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            ImageRow(image, y)[x] = static_cast<std::uint8_t>(x * 30 + y);
        }
    }
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    Image* back = MakeImage(8, 4, 8);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    for (std::int32_t y = 0; y < 4; ++y) {
        // Only the eight pixels are compared, as a row may be padded up to its stride.
        EXPECT_EQ(std::memcmp(ImageRow(back, y), ImageRow(image, y), 8), 0);
    }
    EXPECT_EQ(std::memcmp(back->palette, image->palette, 256 * sizeof(ColorRGBA)), 0);
}

TEST_F(NativeRasterTest, FourBitImagesBecomeEightBitPalettisedTextures)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    StartNative();
    Image* image = MakeImage(4, 4, 4);
    for (int i = 0; i < 16; ++i) {
        image->palette[i] = ColorRGBA{static_cast<std::uint8_t>(i * 16), 9, static_cast<std::uint8_t>(255 - i), 0xFF};
    }
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            // A four-bit image still holds one index in each byte; only the values stop at 15. The
            // 16 pixels use each of the 16 entries once.
            ImageRow(image, y)[x] = static_cast<std::uint8_t>(y * 4 + x);
        }
    }
    Raster description{};
    ASSERT_EQ(D3D9NativeImageFindRasterFormat(&description, image, kRasterTypeTexture), 1);
    // The raster's format field leaves out the low byte of the format word, hence the shift by 8.
    EXPECT_EQ(description.format, (kD3D9FormatPalette8 | kD3D9Format888) >> 8);

    // A description that still asks for four bits gets the eight-bit palette too.
    Raster* raster = Make(4, 4, kRasterTypeTexture | kD3D9FormatPalette4 | kD3D9Format888);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->format, description.format);
    EXPECT_EQ(raster->depth, 8);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    Image* back = MakeImage(4, 4, 32);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            EXPECT_TRUE(Same(Pixel(back, x, y), image->palette[y * 4 + x], 0, 0)) << x << "," << y;
        }
    }
}

TEST_F(NativeRasterTest, LuminanceRasterReadsIntoAnEightBitImageWithAGreyRamp)
{
    StartNative();
    Raster* raster = Make(4, 4, kRasterTypeTexture | 0x0400);
    ASSERT_NE(raster, nullptr);
    Image* back = MakeImage(4, 4, 8);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    // Nothing has been written to the raster, so only the palette is looked at: entry 200 has to
    // be the opaque grey 200.
    EXPECT_TRUE(Same(back->palette[200], {200, 200, 200, 0xFF}, 0, 0));
}

TEST_F(NativeRasterTest, BestFormatFollowsTheAlphaTheImageUses)
{
    StartNative();
    Image* image = MakeImage(4, 4, 32);
    std::memset(image->pixels, 0xFF, static_cast<std::size_t>(image->stride) * 4);
    EXPECT_EQ(D3D9ImageBestRasterFormat(image), 0x0600);
    // One pixel that is not opaque is enough to change the choice. At a depth of 16, an alpha of
    // 15 still goes with the one-bit format 0x0100, while 16 calls for the four alpha bits of
    // 0x0300.
    Pixel(image, 1, 1).alpha = 15;
    EXPECT_EQ(D3D9ImageBestRasterFormat(image), 0x0500);
    d3d9Device.chosenDepth = 16;
    EXPECT_EQ(D3D9ImageBestRasterFormat(image), 0x0100);
    Pixel(image, 2, 2).alpha = 16;
    EXPECT_EQ(D3D9ImageBestRasterFormat(image), 0x0300);

    Image* indexed = MakeImage(4, 4, 8);
    std::memset(indexed->pixels, 0, static_cast<std::size_t>(indexed->stride) * 4);
    for (int i = 0; i < 256; ++i) {
        indexed->palette[i] = ColorRGBA{1, 2, 3, 0xFF};
    }
    // The entry is transparent, but no pixel uses it yet, so it does not count. The choice changes
    // only when the last pixel is set to 9.
    indexed->palette[9].alpha = 0;
    EXPECT_EQ(D3D9ImageBestRasterFormat(indexed), 0x2600);
    ImageRow(indexed, 3)[3] = 9;
    EXPECT_EQ(D3D9ImageBestRasterFormat(indexed), 0x2500);
}

TEST_F(NativeRasterTest, ImagesThatCannotDescribeTheirPixelsAreRefused)
{
    StartNative();
    Raster* raster = Make(8, 8, kRasterTypeTexture | 0x0500);
    ASSERT_NE(raster, nullptr);
    Image* image = MakeImage(8, 8, 32);
    // Only the struct is copied, not the pixels it points to. Putting it back after each case
    // undoes the spoiled field, so the next case starts from a good image and TearDown destroys
    // one with its true sizes.
    const Image sound = *image;
    struct Case {
        const char* name;
        void (*spoil)(Image*);
    };
    // Eight pixels of four bytes need a stride of 32, so 31 is one short. In the overflow case
    // 0x7FFFFFFF rows of 32 bytes do not fit in 32 bits.
    const Case cases[] = {
        {"zero width", [](Image* i) { i->width = 0; }},
        {"negative height", [](Image* i) { i->height = -8; }},
        {"stride short of the width", [](Image* i) { i->stride = 31; }},
        {"overflowing size", [](Image* i) { i->height = 0x7FFFFFFF; }},
        {"depth", [](Image* i) { i->depth = 24; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(image);
        std::int32_t converted = D3D9RasterFromImage(raster, image, 0);
        EXPECT_EQ(converted, 0);
        EXPECT_NE(TakeError(), kErrorNone);
        EXPECT_EQ(D3D9ImageFromRaster(image, raster, 0), 0);
        TakeError();
        *image = sound;
    }
    // A refusal must not leave the raster locked.
    EXPECT_EQ(raster->pixels, nullptr);
}

TEST_F(NativeRasterTest, LargerImagesAreResampledToTheRaster)
{
    StartNative();
    Raster* raster = Make(32, 32, kRasterTypeTexture | 0x0600);
    Image* image = MakeImage(64, 64, 32);
    // With one flat value, the average of any group of pixels is 0x80 again, so the check does not
    // depend on the filter used.
    std::memset(image->pixels, 0x80, static_cast<std::size_t>(image->stride) * 64);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    // The caller's image keeps its size; resampling must not change it in place.
    EXPECT_EQ(image->width, 64);
    Image* back = MakeImage(32, 32, 32);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    EXPECT_TRUE(Same(Pixel(back, 31, 31), {0x80, 0x80, 0x80, 0xFF}, 1, 0));
}

TEST_F(NativeRasterTest, LockingALevelReportsItsSizeAndRefusesASecondLock)
{
    StartNative();
    Raster* raster = Make(64, 16, kRasterTypeTexture | 0x8500);
    ASSERT_NE(raster, nullptr);
    std::uint8_t* pixels = RasterLock(raster, 3, kRasterLockRead);
    ASSERT_NE(pixels, nullptr);
    // Level 3 is 64 >> 3 = 8 wide and 16 >> 3 = 2 high. While locked, the raster's fields describe
    // the level, and the unlock puts the full size back.
    EXPECT_EQ(raster->width, 8);
    EXPECT_EQ(raster->height, 2);
    EXPECT_EQ(RasterLock(raster, 0, kRasterLockWrite), nullptr);
    EXPECT_EQ(TakeError(), kErrorRasterLockFailed);
    EXPECT_EQ(raster->pixels, pixels);
    ASSERT_NE(RasterUnlock(raster), nullptr);
    EXPECT_EQ(raster->width, 64);
    EXPECT_EQ(raster->height, 16);
    ASSERT_NE(RasterLock(raster, 5, kRasterLockRead), nullptr);
    // At level 5 the height would be 16 >> 5 = 0 and is held at 1.
    EXPECT_EQ(raster->width, 2);
    EXPECT_EQ(raster->height, 1);
    RasterUnlock(raster);
    EXPECT_EQ(RasterUnlock(raster), nullptr);
    EXPECT_EQ(TakeError(), kErrorPaletteLockFailed);
}

TEST_F(NativeRasterTest, UnlockAfterAWriteAsksForMipLevelsOnlyWhenTheDeviceMakesNone)
{
    // The lambda below can count without a capture only because this is static. A static keeps its
    // value between runs of the test, hence the reset.
    static int requests = 0;
    requests = 0;
    // After start, which installs the texture module's generator.
    StartNative();
    D3D9SetMipmapGenerator([](Raster*) { ++requests; });
    Raster* own = Make(16, 16, kRasterTypeTexture | 0x9300);  // 4444: the device makes no levels
    Raster* device = Make(16, 16, kRasterTypeTexture | 0x9500);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(device, nullptr);
    RasterLock(own, 0, kRasterLockRead);
    RasterUnlock(own);
    EXPECT_EQ(requests, 0);
    RasterLock(own, 0, kRasterLockWrite);
    RasterUnlock(own);
    EXPECT_EQ(requests, 1);
    RasterLock(device, 0, kRasterLockWrite);
    RasterUnlock(device);
    EXPECT_EQ(requests, 1);
    D3D9SetMipmapGenerator(nullptr);
}

TEST_F(NativeRasterTest, SubRasterLocksOnlyItsRectangle)
{
    StartNative();
    Raster* parent = Make(64, 64, kRasterTypeTexture | 0x0500);
    Raster* sub = Make(0, 0, kRasterTypeTexture | kRasterFlagDontAllocate);
    ASSERT_NE(sub, nullptr);
    const RasterRect rect{16, 8, 32, 32};
    ASSERT_NE(RasterSubRaster(sub, parent, &rect), nullptr);
    auto* pixels = reinterpret_cast<std::uint32_t*>(RasterLock(sub, 0, kRasterLockWrite));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(sub->width, 32);
    pixels[0] = 0xCAFEF00D;
    RasterUnlock(sub);
    auto* whole = RasterLock(parent, 0, kRasterLockRead);
    std::uint32_t value = 0;
    // The sub-raster's first pixel is row 8, column 16 of the parent. Writing through one raster
    // and reading through the other shows that they share their pixels.
    std::memcpy(&value, whole + 8 * parent->stride + 16 * 4, 4);
    EXPECT_EQ(value, 0xCAFEF00Du);
    RasterUnlock(parent);
}

TEST_F(NativeRasterTest, ClearsFillTheContextOnThePushedRaster)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    StartNative();
    Raster* raster = Make(8, 8, kRasterTypeTexture | 0x0500);
    ASSERT_EQ(RasterPushContext(raster), raster);
    EXPECT_EQ(RasterClear(0x11223344), 1);
    const RasterRect rect{2, 3, 1, 1};
    EXPECT_EQ(RasterClearRect(&rect, 0x55667788), 1);
    ASSERT_EQ(RasterPopContext(), raster);
    auto* pixels = RasterLock(raster, 0, kRasterLockRead);
    std::uint32_t corner = 0;
    std::uint32_t spot = 0;
    std::memcpy(&corner, pixels, 4);
    std::memcpy(&spot, pixels + 3 * raster->stride + 2 * 4, 4);
    EXPECT_EQ(corner, 0x11223344u);
    EXPECT_EQ(spot, 0x55667788u);
    RasterUnlock(raster);

    Raster* indexed = Make(4, 4, kRasterTypeTexture | 0x2500);
    auto* palette = reinterpret_cast<ColorRGBA*>(RasterLockPalette(indexed, kRasterLockWrite));
    ASSERT_NE(palette, nullptr);
    // Taken from its lowest byte up, the clear value used below is red 10, green 10, blue 10 and
    // alpha 11. Entries 3 and 5 are off by 1 in alpha alone, while entry 4 is off by 2 in each
    // colour as well.
    palette[3] = {10, 10, 10, 10};
    palette[4] = {12, 12, 12, 12};
    palette[5] = {10, 10, 10, 12};
    RasterUnlockPalette(indexed);
    RasterPushContext(indexed);
    std::uint32_t near = 0;
    std::memcpy(&near, &palette[5], 4);
    near = 0x0B0A0A0A;  // equally far from entries 3 and 5: the first wins
    EXPECT_EQ(RasterClear(near), 1);
    RasterPopContext();
    EXPECT_EQ(RasterLock(indexed, 0, kRasterLockRead)[0], 3);
    RasterUnlock(indexed);

    // A luminance raster has no palette: the pixel value is its own byte.
    Raster* grey = Make(4, 4, kRasterTypeTexture | 0x0400);
    ASSERT_NE(grey, nullptr);
    RasterPushContext(grey);
    EXPECT_EQ(RasterClear(0x9C), 1);
    RasterPopContext();
    const std::uint8_t* greyPixels = RasterLock(grey, 0, kRasterLockRead);
    EXPECT_EQ(greyPixels[0], 0x9C);
    EXPECT_EQ(greyPixels[3 * grey->stride + 3], 0x9C);
    RasterUnlock(grey);
}

TEST_F(NativeRasterTest, DefaultPoolRastersComeBackAfterADeviceReset)
{
    StartNative();
    Raster* target = Make(64, 64, kRasterTypeCameraTexture);
    Raster* depth = Make(32, 32, kRasterTypeZBuffer);
    Raster* managed = Make(16, 16, kRasterTypeTexture | 0x0500);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(depth, nullptr);
    IDirect3DResource9* managedTexture = D3D9RasterData(managed)->object;

    Null().LoseDevice();
    Null().MakeDeviceResettable();
    // Direct3D 9 refuses a reset while default-pool resources are alive, so they are released
    // first and made again once Reset has succeeded. The rasters themselves stay valid and only
    // lose their device objects in between, while the managed texture keeps its object throughout.
    D3D9ReleaseDefaultPoolResources();
    EXPECT_EQ(D3D9RasterData(target)->object, nullptr);
    EXPECT_EQ(D3D9RasterData(depth)->object, nullptr);
    ASSERT_EQ(d3d9Device.device->Reset(&d3d9Device.presentParameters), D3D_OK);
    EXPECT_EQ(D3D9RestoreDefaultPoolResources(), 1);
    EXPECT_NE(D3D9RasterData(target)->object, nullptr);
    EXPECT_NE(D3D9RasterData(depth)->object, nullptr);
    EXPECT_EQ(D3D9RasterData(managed)->object, managedTexture);
    ASSERT_NE(RasterLock(target, 0, kRasterLockRead), nullptr);
    RasterUnlock(target);
}

}  // namespace
}  // namespace ox::testing
