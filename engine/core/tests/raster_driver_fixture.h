#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"

namespace ox::test {

// What the fake driver keeps for a raster with pixels: every mip level in plain memory, 4 bytes per
// pixel (A8R8G8B8 words) or 1 (palette indices), and a palette of 256 entries.
struct FakeSurface {
    std::vector<std::vector<std::uint8_t>> levels;
    std::vector<ColorRGBA> palette;
    std::int32_t bytesPerPixel = 4;
};

// One standard-function call as the driver saw it.
struct DriverCall {
    std::int32_t slot;
    void* first;
    void* second;
    std::int32_t argument;
};

inline bool operator==(const ColorRGBA& a, const ColorRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A 32-bit A8R8G8B8 texture, the raster most tests make.
constexpr std::int32_t kTexture8888 = kRasterTypeTexture | 0x0500;

// The raster side of the fake driver, answering the standard functions with plain memory.
struct FakeRasterDriver {
    std::vector<DriverCall> calls;
    std::set<std::int32_t> refused;  // slots that answer 0
    Raster* context = nullptr;
    // When set, the size the driver asks for in the image raster-format query.
    std::int32_t preferredWidth = 0;
    std::int32_t preferredHeight = 0;
    std::int32_t constructed = 0;
    std::int32_t destructed = 0;
    bool failConstructor = false;

    std::vector<std::int32_t> Slots() const;
};

FakeRasterDriver& RasterDriver();
FakeSurface* SurfaceOf(const Raster* raster);

// A started engine with the image and raster modules open (whether or not the core's registration
// lists them yet), the fake driver's raster data registered first on every raster as the real
// driver's is, and the raster standard functions answered by the fake driver.
class RasterDriverTest : public CoreModulesTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterPlugins() override;
    void InstallDriverFunctions() override;

    // A 32-bit image with its own pixels, every pixel the colour.
    static Image* MakeImage(std::int32_t width, std::int32_t height, ColorRGBA fill = {0, 0, 0, 0});
    static ColorRGBA& PixelAt(const Image* image, std::int32_t x, std::int32_t y);
};

// A8R8G8B8 word of a colour, as the fake driver stores pixels.
std::uint32_t ToWord(ColorRGBA color);

}  // namespace ox::test
