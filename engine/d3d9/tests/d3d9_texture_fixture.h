#pragma once
// The driver over the null back end with the texture module open, the native rasters and the
// native textures answering their standard functions, and ".dds" files made in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/d3d9/d3d9_dds_format.h"

namespace ox::testing {

// What goes into a made ".dds" header; the data follows it as given.
struct DDSFile {
    std::uint32_t flags = kDDSFlagCaps | kDDSFlagHeight | kDDSFlagWidth | kDDSFlagPixelFormat;
    std::uint32_t width = 8;
    std::uint32_t height = 8;
    std::uint32_t mipCount = 0;  // sets the count flag when non-zero
    std::uint32_t pixelFlags = kDDSPixelFourCC;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::uint32_t caps2 = 0;                // cube faces; sets the complex bit when non-zero
    std::vector<std::uint8_t> data;

    std::vector<std::uint8_t> Bytes() const;
};

class D3D9TextureTest : public D3D9DriverTest {
protected:
    void SetUp() override;

    // Reads the bytes as a ".dds" stream.
    static Raster* ReadDDS(const std::vector<std::uint8_t>& bytes);
    // The bytes of the locked level (of the current cube face): pitch times the level's rows.
    static std::vector<std::uint8_t> LevelBytes(Raster* raster, std::int32_t level);
    static std::vector<std::uint8_t> Pattern(std::size_t length, std::uint8_t seed);
};

}  // namespace ox::testing
