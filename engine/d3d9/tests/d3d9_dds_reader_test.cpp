/*
 * Builds DDS files in memory, reads them into rasters and compares format, alpha, level count and
 * level bytes with what went in. Some tests change the adapter's capabilities or formats and
 * restart the fixture, so that the reader meets a device that lacks something and has to skip
 * levels, decode in software or refuse. Damaged files must give a null raster and an error code.
 * The last tests write files to a served temporary folder and load them by name as textures, which
 * adds the path search, the naming and the filter mode.
 */
#include <cstring>

#include "d3d9_texture_fixture.h"
#include "engine/core/error.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_dds_reader.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/toolkits/tests/served_temp_folder.h"

namespace ox::testing {

namespace {

// A DXT1 block in four-colour mode (first colour greater) and one in three-colour mode that uses
// index 3 (transparent).
const std::uint8_t kOpaqueBlock[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
const std::uint8_t kTransparentBlock[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0x00, 0x00, 0x00};

// Repeats one 8-byte block count times, which gives a level of identical DXT1 blocks; a count of 0
// gives an empty vector.
std::vector<std::uint8_t> Blocks(const std::uint8_t* block, std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), block, block + 8);
    }
    return bytes;
}

// Drops the mipmap bits of the format, so the pixel format can be compared whether or not the
// raster has levels. The raster holds the upper byte of the kD3D9Format words, hence the shift by
// 8 in the expected values.
std::uint8_t PixelWord(const Raster* raster)
{
    return raster->format & kRasterFormatPixelMask;
}

EngineError TakeError()
{
    // Zeroed first, so the fields have defined values whatever ErrorGet writes.
    EngineError error{};
    ErrorGet(&error);
    return error;
}

}  // namespace

TEST_F(D3D9TextureTest, DXT1WithLevelsLoadsEveryLevelAndFindsNoAlphaInFourColourBlocks)
{
    DDSFile file;
    file.fourCC = D3DFMT_DXT1;
    file.width = 8;
    file.height = 4;
    file.mipCount = 4;  // 8x4, 4x2, 2x1, 1x1
    // A DXT1 block covers 4x4 pixels in 8 bytes, so 8x4 takes two blocks, 16 bytes. The three
    // smaller levels take one whole block each, even at 1x1.
    const std::vector<std::uint8_t> top = Pattern(16, 1);
    std::vector<std::uint8_t> levels[4] = {top, Blocks(kOpaqueBlock, 1), Blocks(kOpaqueBlock, 1),
                                           Blocks(kOpaqueBlock, 1)};
    // Only the two colours at the start of each block are replaced. The pattern stays in the index
    // bytes, which keeps the top level different from the others, and no index is transparent in
    // four-colour mode.
    for (std::size_t i = 0; i < 16; i += 8) {
        std::memcpy(levels[0].data() + i, kOpaqueBlock, 4);  // colours in four-colour mode
    }
    for (const auto& level : levels) {
        file.data.insert(file.data.end(), level.begin(), level.end());
    }
    Raster* raster = ReadDDS(file.Bytes());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 8);
    EXPECT_EQ(raster->height, 4);
    EXPECT_EQ(raster->depth, 16);
    EXPECT_EQ(PixelWord(raster), kD3D9Format565 >> 8);
    EXPECT_NE(raster->format & kRasterFormatMipmap, 0);
    EXPECT_EQ(D3D9RasterData(raster)->d3dFormat, D3DFMT_DXT1);
    EXPECT_EQ(D3D9RasterIsCompressed(raster), 1);
    EXPECT_FALSE(D3D9RasterHasAlpha(raster));
    EXPECT_EQ(RasterGetNumLevels(raster), 4);
    // Comparing each level by itself catches a wrong offset in the stream, which a check of the
    // top level alone would miss.
    for (std::int32_t level = 0; level < 4; ++level) {
        EXPECT_EQ(LevelBytes(raster, level), levels[level]) << level;
    }
    RasterDestroy(raster);
}

TEST_F(D3D9TextureTest, BlockFormatsSetAlphaDepthAndFormatWord)
{
    // One 4x4 picture is exactly one block, so blockBytes is also the size of the whole level.
    struct Case {
        D3DFORMAT format;
        std::size_t blockBytes;
        bool transparentBlock;
        std::uint8_t pixelWord;
        bool alpha;
    };
    const Case cases[] = {
        {D3DFMT_DXT1, 8, true, kD3D9Format1555 >> 8, true},
        {D3DFMT_DXT3, 16, false, kD3D9Format4444 >> 8, true},
        {D3DFMT_DXT5, 16, false, kD3D9Format4444 >> 8, true},
    };
    for (const Case& c : cases) {
        DDSFile file;
        file.fourCC = c.format;
        file.width = 4;
        file.height = 4;
        // DXT1 reports alpha on account of its block contents, so that case needs a block that
        // really uses the transparent index; the other two formats can take a plain pattern.
        file.data = c.transparentBlock ? Blocks(kTransparentBlock, 1) : Pattern(c.blockBytes, 3);
        Raster* raster = ReadDDS(file.Bytes());
        ASSERT_NE(raster, nullptr) << c.format;
        EXPECT_EQ(PixelWord(raster), c.pixelWord) << c.format;
        EXPECT_EQ(D3D9RasterHasAlpha(raster), c.alpha) << c.format;
        EXPECT_EQ(raster->depth, 16);
        EXPECT_EQ(raster->format & kRasterFormatMipmap, 0);
        EXPECT_EQ(LevelBytes(raster, 0), file.data);
        RasterDestroy(raster);
    }
}

TEST_F(D3D9TextureTest, UncompressedFormatsLoadWithTheirDeviceFormatAndPixels)
{
    struct Case {
        std::uint32_t pixelFlags;
        std::uint32_t bitCount;
        std::uint32_t masks[4];
        D3DFORMAT format;
        bool alpha;
    };
    // The masks have to tell apart formats of equal bit count: the two 32-bit rows differ in the
    // alpha flag and alpha mask, and the 16-bit rows in how the bits are shared out. The rows with
    // flags 0 are recognised without the RGB or alpha flag.
    const Case cases[] = {
        {kDDSPixelRGB | kDDSPixelAlpha, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, D3DFMT_A8R8G8B8, true},
        {kDDSPixelRGB, 32, {0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_X8R8G8B8, false},
        {kDDSPixelRGB, 16, {0xF800, 0x7E0, 0x1F, 0}, D3DFMT_R5G6B5, false},
        {kDDSPixelRGB | kDDSPixelAlpha, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, D3DFMT_A1R5G5B5, true},
        {kDDSPixelRGB | kDDSPixelAlpha, 16, {0xF00, 0xF0, 0xF, 0xF000}, D3DFMT_A4R4G4B4, true},
        {0, 8, {0xFF, 0, 0, 0}, D3DFMT_L8, false},
        {0, 16, {0xFF, 0, 0, 0xFF00}, D3DFMT_A8L8, true},
        {0, 8, {0, 0, 0, 0xFF}, D3DFMT_A8, true},
    };
    for (const Case& c : cases) {
        DDSFile file;
        file.pixelFlags = c.pixelFlags;
        file.bitCount = c.bitCount;
        std::memcpy(file.masks, c.masks, sizeof file.masks);
        file.width = 4;
        file.height = 2;
        file.mipCount = 2;
        // Bytes of the 4x2 level: 32 at 32 bits, 16 at 16 bits, 8 at 8 bits. The 2x1 level after
        // it has a quarter of the pixels, so the file holds top + top / 4 bytes, for example 32 +
        // 8.
        const std::size_t top = 4 * 2 * c.bitCount / 8;
        file.data = Pattern(top + top / 4, 9);
        Raster* raster = ReadDDS(file.Bytes());
        ASSERT_NE(raster, nullptr) << c.format;
        EXPECT_EQ(D3D9RasterData(raster)->d3dFormat, c.format);
        EXPECT_EQ(D3D9RasterHasAlpha(raster), c.alpha) << c.format;
        EXPECT_EQ(D3D9RasterIsCompressed(raster), 0);
        EXPECT_EQ(LevelBytes(raster, 0), std::vector<std::uint8_t>(file.data.begin(), file.data.begin() + top))
            << c.format;
        // The second level starts right behind the first, with no padding between them.
        EXPECT_EQ(LevelBytes(raster, 1), std::vector<std::uint8_t>(file.data.begin() + top, file.data.end()))
            << c.format;
        RasterDestroy(raster);
    }
}

TEST_F(D3D9TextureTest, CubeMapReadsTheFacesPresentIntoTheirOwnFaces)
{
    DDSFile file;
    file.fourCC = D3DFMT_DXT1;
    file.width = 4;
    file.height = 4;
    file.caps2 = kDDSCaps2CubeMap | kDDSCaps2FirstFace << 1 | kDDSCaps2FirstFace << 3;  // -X and -Y
    const std::vector<std::uint8_t> negativeX = Pattern(8, 10);
    const std::vector<std::uint8_t> negativeY = Pattern(8, 90);
    // The stream holds just the two faces named in caps2, in face order and 8 bytes each. The
    // reader must therefore map the first block to face 1 and the second to face 3, not to faces 0
    // and 1.
    file.data = negativeX;
    file.data.insert(file.data.end(), negativeY.begin(), negativeY.end());
    Raster* raster = ReadDDS(file.Bytes());
    ASSERT_NE(raster, nullptr);
    EXPECT_TRUE(D3D9RasterIsCubeMap(raster));
    // The selected face is the one LevelBytes reads, so it has to be set before each comparison.
    D3D9RasterSetCubeFace(raster, 1);
    EXPECT_EQ(LevelBytes(raster, 0), negativeX);
    D3D9RasterSetCubeFace(raster, 3);
    EXPECT_EQ(LevelBytes(raster, 0), negativeY);
    // Face 0 is not in the file, and its level is expected to read as zeros.
    D3D9RasterSetCubeFace(raster, 0);
    EXPECT_EQ(LevelBytes(raster, 0), std::vector<std::uint8_t>(8, 0));
    RasterDestroy(raster);
}

TEST_F(D3D9TextureTest, LevelsTheDeviceLacksAreSkippedInTheStream)
{
    Adapter().caps.TextureCaps &= ~static_cast<DWORD>(0x30000);
    Adapter().caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP;
    // The fixture is started over so that the driver comes up with the changed capabilities;
    // without the restart the test could run on what was set up before.
    TearDown();
    SetUp();
    DDSFile file;
    file.fourCC = D3DFMT_DXT1;
    file.width = 8;
    file.height = 8;
    file.mipCount = 4;
    file.caps2 = kDDSCaps2CubeMap | kDDSCaps2FirstFace | kDDSCaps2FirstFace << 1;
    const std::vector<std::uint8_t> positiveTop = Pattern(32, 1);
    const std::vector<std::uint8_t> negativeTop = Pattern(32, 200);
    file.data = positiveTop;
    // For each face the 8x8 level takes 4 blocks, 32 bytes, and the three smaller levels 8 bytes
    // each. The second face therefore begins at byte 56. A reader that dropped the extra levels
    // without stepping over their 24 bytes would load 0xEE filler as the second face.
    file.data.resize(32 + 8 * 3, 0xEE);
    file.data.insert(file.data.end(), negativeTop.begin(), negativeTop.end());
    file.data.resize(file.data.size() + 8 * 3, 0xEE);
    Raster* raster = ReadDDS(file.Bytes());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RasterGetNumLevels(raster), 1);
    D3D9RasterSetCubeFace(raster, 1);
    EXPECT_EQ(LevelBytes(raster, 0), negativeTop);
    RasterDestroy(raster);
}

TEST_F(D3D9TextureTest, FormatTheDeviceLacksIsDecodedInSoftware)
{
    auto& formats = Adapter().textureFormats;
    // With DXT1 gone from the adapter's list, the restarted driver cannot make a compressed
    // texture, and the reader has to unpack the blocks itself.
    formats.erase(std::remove(formats.begin(), formats.end(), D3DFMT_DXT1), formats.end());
    TearDown();
    SetUp();
    DDSFile file;
    file.fourCC = D3DFMT_DXT1;
    file.width = 4;
    file.height = 4;
    file.mipCount = 3;
    // The 4x4, 2x2 and 1x1 levels take one block each.
    file.data = Blocks(kTransparentBlock, 3);
    Raster* raster = ReadDDS(file.Bytes());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(D3D9RasterIsCompressed(raster), 0);
    EXPECT_EQ(PixelWord(raster), kD3D9Format1555 >> 8);
    // Both bits must be set: masking with the pair and comparing with the pair fails if either is
    // missing.
    EXPECT_EQ(raster->format & (kRasterFormatMipmap | kRasterFormatAutoMipmap),
              kRasterFormatMipmap | kRasterFormatAutoMipmap);
    // The raster is converted to a 32-bit image so that its pixels can be read as ColorRGBA,
    // whatever the raster's own layout.
    Image* image = ImageCreate(4, 4, 32);
    ImageAllocatePixels(image);
    ASSERT_NE(ImageSetFromRaster(image, raster), nullptr);
    // Index 3 of a three-colour block is transparent black; index 0 is the first colour, blue.
    const ColorRGBA* row = reinterpret_cast<const ColorRGBA*>(ImageRow(image, 0));
    EXPECT_EQ(row[0].alpha, 0);
    EXPECT_EQ(row[0].red, 0);
    const ColorRGBA* secondRow = reinterpret_cast<const ColorRGBA*>(ImageRow(image, 1));
    EXPECT_GE(secondRow[0].blue, 0xF8);  // five bits of blue in the raster
    EXPECT_EQ(secondRow[0].alpha, 255);
    ImageDestroy(image);
    RasterDestroy(raster);
}

TEST_F(D3D9TextureTest, CodeTheDeviceLacksWithoutASoftwareDecoderIsRefused)
{
    auto& formats = Adapter().textureFormats;
    formats.erase(std::remove(formats.begin(), formats.end(), D3DFMT_V8U8), formats.end());
    TearDown();
    SetUp();
    DDSFile file;
    file.fourCC = D3DFMT_V8U8;
    file.width = 4;
    file.height = 4;
    // Two bytes for each of the 16 pixels: the data is complete, so the refusal comes from the
    // format and not from a short file.
    file.data = Pattern(4 * 4 * 2, 9);
    EXPECT_EQ(ReadDDS(file.Bytes()), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageFormatNotSupported);
}

TEST_F(D3D9TextureTest, BrokenFilesAreRefusedWithAnError)
{
    DDSFile good;
    good.fourCC = D3DFMT_DXT1;
    good.width = 8;
    good.height = 8;
    good.mipCount = 4;
    good.data = Pattern(32 + 8 * 3, 5);
    const std::vector<std::uint8_t> goodBytes = good.Bytes();
    // The unchanged file must load first. Otherwise the refusals below could come from a fault in
    // the base file instead of the one change made to it.
    Raster* unbroken = ReadDDS(goodBytes);
    ASSERT_NE(unbroken, nullptr);
    RasterDestroy(unbroken);

    std::vector<std::vector<std::uint8_t>> broken;
    broken.emplace_back(goodBytes.begin(), goodBytes.begin() + 60);  // short header
    broken.emplace_back(goodBytes.begin(), goodBytes.end() - 1);     // truncated last level
    // The header with its magic takes 128 bytes, so this keeps 10 of the 32 bytes of the top
    // level.
    broken.emplace_back(goodBytes.begin(), goodBytes.begin() + 128 + 10);
    std::vector<std::uint8_t> magic = goodBytes;
    magic[0] = 'X';
    broken.push_back(magic);
    // Applies one change to a fresh copy of the good file, so the cases do not add up.
    const auto with = [&](auto change) {
        DDSFile file = good;
        change(file);
        broken.push_back(file.Bytes());
    };
    with([](DDSFile& f) { f.flags = 0; });            // none of the required flags
    with([](DDSFile& f) { f.mipCount = 5; });         // more levels than 8x8 has
    with([](DDSFile& f) { f.width = 0; });            // no picture
    with([](DDSFile& f) { f.width = 0x7FFFFFFF; });   // a lying size
    with([](DDSFile& f) { f.height = 1u << 20; });    // larger than any texture
    with([](DDSFile& f) { f.fourCC = 0x12345678; });  // unknown code
    with([](DDSFile& f) {
        f.caps2 = kDDSCaps2CubeMap | kDDSCaps2FirstFace;
        f.height = 4;
    });  // cube not square
    with([](DDSFile& f) {
        f.pixelFlags = kDDSPixelRGB;
        f.bitCount = 16;
        // This red mask belongs to none of the layouts in the uncompressed test.
        f.masks[0] = 0x1234;
    });
    // The index is printed on failure: 0 to 3 are the three cut files and the wrong magic, and 4
    // onwards are the changed headers in the order above.
    for (std::size_t i = 0; i < broken.size(); ++i) {
        EXPECT_EQ(ReadDDS(broken[i]), nullptr) << i;
        EXPECT_NE(TakeError().code, kErrorNone) << i;
    }
}

// Adds a temporary folder that the engine can read files from. It is opened after the base fixture
// is up and closed before the base goes down.
class D3D9TextureFileTest : public D3D9TextureTest {
protected:
    void SetUp() override
    {
        D3D9TextureTest::SetUp();
        ASSERT_TRUE(m_served.Open("dds", "dds", 4));
    }
    void TearDown() override
    {
        m_served.Close();
        D3D9TextureTest::TearDown();
    }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) { m_served.Write(relative, bytes); }

    ServedTempFolder m_served;
};

TEST_F(D3D9TextureFileTest, TexturesAreFoundAlongThePathAndNamed)
{
    DDSFile plain;
    plain.fourCC = D3DFMT_DXT1;
    plain.width = 4;
    plain.height = 4;
    plain.data = Pattern(8, 1);
    DDSFile mipmapped = plain;
    mipmapped.mipCount = 3;
    // Three DXT1 levels of one block each, 24 bytes.
    mipmapped.data = Pattern(24, 2);
    Write("second/rock.dds", plain.Bytes());
    Write("maps/sky.dds", mipmapped.Bytes());

    // The file was written to second/ alone, so the search must go on after finding nothing in
    // first/.
    ImageSetPath("first/;second/");
    Texture* rock = D3D9TextureReadDDS("rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(rock->name, "rock");
    EXPECT_EQ(rock->filterMode, 2);
    TextureDestroy(rock);

    ImageSetPath("");
    // The name uses a backslash although the file was written with a slash. The texture is named
    // by the last part, without the folder.
    Texture* sky = D3D9TextureReadDDS("maps\\sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->name, "sky");
    // The filter mode follows the levels in the file: 2 for the single level of rock, 6 for the
    // mipmapped sky.
    EXPECT_EQ(sky->filterMode, 6);
    TextureDestroy(sky);

    EXPECT_EQ(D3D9TextureReadDDS("missing"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorTextureNotRead);
}

}  // namespace ox::testing
