/*
 * Builds ".dds" files in memory and brings up the driver so that tests can read them into rasters
 * and compare the bytes. SetUp attaches the plugins, opens the engine, installs the native slots
 * and starts, in that order. A test then passes DDSFile::Bytes to ReadDDS and checks the raster
 * through LevelBytes, often against data made by Pattern.
 */
#include "d3d9_texture_fixture.h"

#include "d3d9_native_slots.h"

#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_dds_reader.h"
#include "engine/d3d9/d3d9_native_raster.h"

namespace ox::testing {

namespace {

// Writes the low byte first, as the format wants: 0x1000 becomes 00 10 00 00.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    }
}

}  // namespace

std::vector<std::uint8_t> DDSFile::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    AppendWord(bytes, kDDSMagic);
    // The header's size without the magic: 31 words of four bytes, so the data starts at byte 128.
    // Adding or dropping a word below would shift everything after it.
    AppendWord(bytes, 124);
    AppendWord(bytes, flags | (mipCount != 0 ? kDDSFlagMipCount : 0));
    AppendWord(bytes, height);
    AppendWord(bytes, width);
    AppendWord(bytes, 0);  // pitch or linear size
    AppendWord(bytes, 0);  // depth
    AppendWord(bytes, mipCount);
    for (int i = 0; i < 11; ++i) {
        AppendWord(bytes, 0);
    }
    // The size of the pixel format block, eight words counting this one.
    AppendWord(bytes, 32);
    AppendWord(bytes, pixelFlags);
    AppendWord(bytes, fourCC);
    AppendWord(bytes, bitCount);
    for (std::uint32_t mask : masks) {
        AppendWord(bytes, mask);
    }
    AppendWord(bytes, caps2 != 0 ? kDDSCapsComplex | 0x1000 : 0x1000);
    AppendWord(bytes, caps2);
    for (int i = 0; i < 3; ++i) {
        AppendWord(bytes, 0);
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

void D3D9TextureTest::SetUp()
{
    D3D9DriverTest::SetUp();
    // A negative offset means the plugin is not attached yet. SetUp runs once for each test in the
    // same process, so the checks keep it from registering a plugin twice.
    if (RasterGetPluginOffset(kPluginIdDriverRasters) < 0) {
        ASSERT_EQ(D3D9NativeRasterPluginAttach(), 1);
    }
    if (EngineGetPluginOffset(kPluginIdTextures) < 0) {
        ASSERT_GE(
            EngineRegisterPlugin(sizeof(TextureModule), kPluginIdTextures, &TextureModuleOpen, &TextureModuleClose), 0);
    }
    Open();
    InstallNativeSlots();
    ASSERT_EQ(EngineStart(), 1);
    EngineError error;
    ErrorGet(&error);
}

Raster* D3D9TextureTest::ReadDDS(const std::vector<std::uint8_t>& bytes)
{
    // The cast is sound because the stream is opened for reading only. The stream works on the
    // caller's bytes and is closed before they can go away.
    StreamMemory memory{const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
    Stream* stream = StreamOpen(kStreamTypeMemory, kStreamAccessRead, &memory);
    Raster* raster = D3D9DDSReadStream(stream);
    StreamClose(stream, nullptr);
    return raster;
}

std::vector<std::uint8_t> D3D9TextureTest::LevelBytes(Raster* raster, std::int32_t level)
{
    // A refused lock gives an empty vector, so the caller's comparison fails without touching a
    // null pointer.
    const std::uint8_t* pixels = RasterLock(raster, level, kRasterLockRead);
    if (pixels == nullptr) {
        return {};
    }
    const D3DFORMAT format = D3D9RasterData(raster)->d3dFormat;
    // Stride and height are read while the level is locked, when they describe that level. Rows
    // are counted by format, since a block-compressed level keeps four pixel rows in one: 8 pixels
    // high makes 2 rows.
    const std::size_t length =
        static_cast<std::size_t>(raster->stride) * DDSLevelRows(format, static_cast<std::uint32_t>(raster->height));
    std::vector<std::uint8_t> bytes(pixels, pixels + length);
    RasterUnlock(raster);
    return bytes;
}

std::vector<std::uint8_t> D3D9TextureTest::Pattern(std::size_t length, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The sum wraps at 256. As 7 is odd, the values repeat only after 256 bytes, so shifted or
        // swapped rows show up.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

}  // namespace ox::testing
