// Textures loaded by name from image files through the driver: the raster size and format the
// driver asks for, palettised rasters, resampling to the driver's size and gamma correction.

#include <cstring>
#include <string>
#include <vector>

#include "d3d9_texture_fixture.h"
#include "engine/core/image.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_gamma.h"
#include "engine/core/image_raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/tests/served_temp_folder.h"

namespace ox::testing {

namespace {

// Appends the lowest size bytes of the value, low byte first: 70 in four bytes is 46 00 00 00. The
// size must not exceed 4, as the shift would pass the width of the value.
void AppendLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// An 8 x 2 file of one bit a pixel: top row 10110000, bottom row 00001111, colour 1 orange.
std::vector<std::uint8_t> OneBitFile()
{
    std::vector<std::uint8_t> bytes{'B', 'M'};
    // The pixels start at 62: 14 bytes of file header, 40 of info header and 8 for two palette
    // entries. Two rows of four bytes follow, which makes 70 in all.
    AppendLittle(bytes, 62 + 8, 4);
    AppendLittle(bytes, 0, 4);
    AppendLittle(bytes, 62, 4);
    // The info header's own size, the width and the height. A positive height means the rows are
    // stored bottom first.
    for (const std::uint32_t field : {40u, 8u, 2u}) {
        AppendLittle(bytes, field, 4);
    }
    AppendLittle(bytes, 1, 2);  // planes
    AppendLittle(bytes, 1, 2);  // bits a pixel
    // No compression, 8 bytes of pixels, no resolution given, 2 palette colours in use.
    for (const std::uint32_t field : {0u, 8u, 0u, 0u, 2u, 0u}) {
        AppendLittle(bytes, field, 4);
    }
    // Palette entries are stored as blue, green, red and an unused byte, so 20 80 F0 is the orange
    // with red F0.
    for (const std::uint8_t entry : {0, 0, 0, 0, 0x20, 0x80, 0xF0, 0}) {
        bytes.push_back(entry);
    }
    for (const std::uint8_t row : {0x0F, 0xB0}) {  // bottom row first, each padded to four bytes
        bytes.insert(bytes.end(), {row, 0, 0, 0});
    }
    return bytes;
}

// Valid only for a 32-bit image, whose rows are arrays of ColorRGBA; an 8-bit image holds palette
// indices there.
ColorRGBA Texel(const Image* image, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<const ColorRGBA*>(ImageRow(image, y))[x];
}

bool SameColour(ColorRGBA a, ColorRGBA b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

// Adds a served folder and the image file readers to the texture fixture. A test writes an image
// there, loads it by name with TextureRead and reads the raster back into an image to compare.
// Tests that need other adapter abilities script them first and then call Restart.
class D3D9TextureLoadTest : public D3D9TextureTest {
protected:
    void SetUp() override
    {
        D3D9TextureTest::SetUp();
        ASSERT_TRUE(m_served.Open("texload", "texload", 4));
        ASSERT_TRUE(ImageRegisterFileReaders());
        ImageSetPath("");
        // A neutral gamma, so that a test which does not set its own sees the file's colours
        // unchanged, whatever the test before it used.
        ImageSetGamma(1.0F);
    }
    void TearDown() override
    {
        m_served.Close();
        D3D9TextureTest::TearDown();
    }

    // Starts again on the display as scripted since.
    void Restart()
    {
        // The fixture has already started the driver when a test scripts the adapter, so new
        // formats and caps count only after a full stop and start. The test framework's own
        // TearDown later matches this second SetUp.
        TearDown();
        SetUp();
    }

    // Takes over the image and destroys it once it is written, so the caller must not use it
    // afterwards.
    void WriteImage(const char* name, Image* image) const
    {
        ASSERT_NE(ImageWriteBMP(image, (std::string(name) + ".bmp").c_str()), nullptr);
        ImageDestroy(image);
    }

    static Image* NewImage(std::int32_t width, std::int32_t height, std::int32_t depth)
    {
        Image* image = ImageCreate(width, height, depth);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns one.
        EXPECT_NE(ImageAllocatePixels(image), nullptr);
        return image;
    }

    // The texture's level 0 as an image of the depth.
    static Image* ReadBack(const Texture* texture, std::int32_t depth)
    {
        // The size comes from the raster and not from the file, since loading may have resampled
        // the picture. The caller destroys the image.
        Image* image = NewImage(texture->raster->width, texture->raster->height, depth);
        EXPECT_NE(ImageSetFromRaster(image, texture->raster), nullptr);
        return image;
    }

    // The engine's format flag, the depth and the device format must all agree, so a raster
    // expanded to true colour does not pass.
    static bool Palettised(const Texture* texture)
    {
        return (texture->raster->format & kRasterFormatPalette8) != 0 && texture->raster->depth == 8 &&
               D3D9RasterData(texture->raster)->d3dFormat == D3DFMT_P8;
    }

    ServedTempFolder m_served;
};

TEST_F(D3D9TextureLoadTest, OneBitFileBecomesAnEightBitPalettisedTexture)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    Restart();
    m_served.Write("mono.bmp", OneBitFile());
    Texture* texture = TextureRead("mono", nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(Palettised(texture));
    Image* back = ReadBack(texture, 32);
    // The fourth byte of both palette entries in the file is 0, yet the colours are expected back
    // opaque.
    const ColorRGBA black{0, 0, 0, 0xFF};
    const ColorRGBA orange{0xF0, 0x80, 0x20, 0xFF};
    // Top row first, the reverse of the file's order: B0 is 10110000 and 0F is 00001111.
    const char* rows[] = {"10110000", "00001111"};
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            EXPECT_TRUE(SameColour(Texel(back, x, y), rows[y][x] == '1' ? orange : black)) << x << "," << y;
        }
    }
    ImageDestroy(back);
    TextureDestroy(texture);
}

TEST_F(D3D9TextureLoadTest, PalettisedFileKeepsItsIndicesAndGammaCorrectsItsPalette)
{
    Adapter().textureFormats.push_back(D3DFMT_P8);
    Restart();
    Image* image = NewImage(8, 4, 8);
    for (int i = 0; i < 256; ++i) {
        // Red rises while blue falls, so each entry is different and swapped channels show up.
        image->palette[i] = ColorRGBA{static_cast<std::uint8_t>(i), 40, static_cast<std::uint8_t>(255 - i), 0xFF};
    }
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            // The largest value is 7 * 31 + 3 = 220, which fits in a byte, and no two pixels share
            // an index.
            ImageRow(image, y)[x] = static_cast<std::uint8_t>(x * 31 + y);
        }
    }
    WriteImage("tiles", image);
    // Set after the file is written and before it is read, so the correction can only come from
    // the load. The table is fetched afterwards, when it holds the values for 2.0.
    ImageSetGamma(2.0F);
    const std::uint8_t* gamma = ImageModuleData()->gammaTable;

    Texture* texture = TextureRead("tiles", nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(Palettised(texture));
    Image* back = ReadBack(texture, 8);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            const std::uint8_t index = ImageRow(back, y)[x];
            EXPECT_EQ(index, x * 31 + y) << x << "," << y;
        }
    }
    for (int i : {0, 100, 255}) {
        const ColorRGBA expected{gamma[i], gamma[40], gamma[255 - i], 0xFF};
        EXPECT_TRUE(SameColour(back->palette[i], expected)) << i;
    }
    // With a neutral table the checks above would pass even if no correction took place.
    EXPECT_NE(gamma[100], 100);
    ImageDestroy(back);
    TextureDestroy(texture);
}

TEST_F(D3D9TextureLoadTest, FilesOfAnotherSizeAreResampledToTheDriversSize)
{
    // The adapter now insists on powers of two, without the conditional exception, so a width of
    // 12 cannot be kept. It becomes 8 and not 16, while the height of 4 stays.
    Adapter().caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    Adapter().caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    Adapter().textureFormats.push_back(D3DFMT_P8);
    Restart();
    const ColorRGBA red{0xFF, 0, 0, 0xFF};
    const ColorRGBA blue{0, 0, 0xFF, 0xFF};
    Image* trueColour = NewImage(12, 4, 32);
    Image* indexed = NewImage(12, 4, 8);
    std::memset(indexed->palette, 0, 256 * sizeof(ColorRGBA));
    indexed->palette[1] = red;
    indexed->palette[2] = blue;
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 12; ++x) {
            reinterpret_cast<ColorRGBA*>(ImageRow(trueColour, y))[x] = x < 6 ? red : blue;
            ImageRow(indexed, y)[x] = x < 6 ? 1 : 2;
        }
    }
    WriteImage("wide", trueColour);
    WriteImage("wideindexed", indexed);

    for (const char* name : {"wide", "wideindexed"}) {
        SCOPED_TRACE(name);
        Texture* texture = TextureRead(name, nullptr);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->raster->width, 8);
        EXPECT_EQ(texture->raster->height, 4);
        // Resampling keeps the kind of raster: the indexed file stays palettised and the
        // true-colour one does not become so.
        EXPECT_EQ(Palettised(texture), std::strcmp(name, "wideindexed") == 0);
        Image* back = ReadBack(texture, 32);
        for (std::int32_t y = 0; y < 4; ++y) {
            // Only the outermost columns are checked, as those near the colour edge may hold a
            // mixture of red and blue.
            EXPECT_TRUE(SameColour(Texel(back, 0, y), red));
            EXPECT_TRUE(SameColour(Texel(back, 7, y), blue));
        }
        ImageDestroy(back);
        TextureDestroy(texture);
    }
}

TEST_F(D3D9TextureLoadTest, TrueColourFilesAreGammaCorrectedOnLoad)
{
    Image* image = NewImage(4, 4, 32);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            // Three different values, so that a swap of channels would show.
            reinterpret_cast<ColorRGBA*>(ImageRow(image, y))[x] = ColorRGBA{64, 128, 192, 0xFF};
        }
    }
    WriteImage("grey", image);
    ImageSetGamma(2.0F);
    const std::uint8_t* gamma = ImageModuleData()->gammaTable;
    Texture* texture = TextureRead("grey", nullptr);
    ASSERT_NE(texture, nullptr);
    Image* back = ReadBack(texture, 32);
    // All texels of the picture are alike, so one stands for the rest.
    EXPECT_TRUE(SameColour(Texel(back, 2, 3), ColorRGBA{gamma[64], gamma[128], gamma[192], 0xFF}));
    EXPECT_NE(gamma[64], 64);
    ImageDestroy(back);
    TextureDestroy(texture);
}

}  // namespace ox::testing
