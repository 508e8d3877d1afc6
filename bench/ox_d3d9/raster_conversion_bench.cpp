// Converting a 1024 x 1024 image into native 32- and 16-bit rasters on the null device, against a
// plain copy of the image's bytes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_image.h"
#include "engine/d3d9/d3d9_raster_lock.h"

namespace {

constexpr std::int32_t kSide = 1024;

int Attach()
{
    // The second plug-in is attached only when the first one succeeded; either returning 0 makes
    // the whole attach report 0.
    return ox::D3D9RasterPluginAttach() != 0 && ox::D3D9NativeRasterPluginAttach() != 0 ? 1 : 0;
}

constexpr ox::EngineDriver kDriver{
    &ox::D3D9GetDeviceRecord,          &Attach,
    &ox::D3D9GetImmInstanceNode,       &ox::D3D9GetSubmitNoLightNode,
    &ox::D3D9Immediate3DCreateBuffers, &ox::D3D9Immediate3DDestroyBuffers,
};

// The engine started once on the null device, with the native raster functions in their slots.
bool StartEngine()
{
    // The static local runs the lambda on the first call only. Later benchmarks share the running
    // engine, or get the same false back without a second attempt.
    static const bool started = [] {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ox::EngineSetDriver(&kDriver);
        ox::EngineOpenParams params{nullptr};
        if (ox::EngineInit(nullptr, 0, 0x400000) != 1 || ox::EngineOpen(&params) != 1 || ox::EngineStart() != 1) {
            return false;
        }
        // These slots are overwritten only after the engine has started, since the table is
        // reached through the engine instance, and before any benchmark creates its raster.
        ox::engineInstance->standardFunctions[ox::kStandardRasterCreate] = &ox::D3D9NativeRasterCreate;
        ox::engineInstance->standardFunctions[ox::kStandardRasterDestroy] = &ox::D3D9NativeRasterDestroy;
        ox::engineInstance->standardFunctions[ox::kStandardRasterLock] = &ox::D3D9NativeRasterLock;
        ox::engineInstance->standardFunctions[ox::kStandardRasterUnlock] = &ox::D3D9NativeRasterUnlock;
        return ox::D3D9NativeRasterOpen() == 1;
    }();
    return started;
}

ox::Image* MakeImage()
{
    ox::Image* image = ox::ImageCreate(kSide, kSide, 32);
    ox::ImageAllocatePixels(image);
    for (std::int32_t y = 0; y < kSide; ++y) {
        std::uint8_t* row = ox::ImageRow(image, y);
        // Here x counts bytes, not pixels: 1024 pixels of 4 bytes make 4096 steps per row.
        for (std::int32_t x = 0; x < kSide * 4; ++x) {
            // The cast keeps the low 8 bits, so the pattern wraps and varies along both axes: x =
            // 36, y = 5 gives 252 + 5 = 257, stored as 1.
            row[x] = static_cast<std::uint8_t>(x * 7 + y);
        }
    }
    return image;
}

// Shared body of the four format benchmarks. The image and raster are made once outside the loop
// and reused, so only the conversion is timed, each pass writing over the result of the last.
void Convert(benchmark::State& state, std::int32_t formatWord)
{
    if (!StartEngine()) {
        state.SkipWithError("the engine did not start on the null device");
        return;
    }
    ox::Image* image = MakeImage();
    // The format word is combined with the raster type in one flags argument, so it must not
    // overlap the type's bits.
    ox::Raster* raster = ox::RasterCreate(kSide, kSide, 0, ox::kRasterTypeTexture | formatWord);
    if (raster == nullptr) {
        state.SkipWithError("the raster was not made");
        ox::ImageDestroy(image);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ox::D3D9RasterFromImage(raster, image, 0));
        // Makes the compiler treat the written pixels as observed, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Counts source bytes, 1024 * 1024 * 4 = 4194304 per pass, for the 16-bit targets as well,
    // which keeps every rate comparable with the plain copy. The iteration count comes first, so
    // the product is computed in 64 bits.
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
    ox::RasterDestroy(raster);
    ox::ImageDestroy(image);
}

void BM_ImageToA8R8G8B8(benchmark::State& state)
{
    Convert(state, 0x0500);
}

void BM_ImageToX8R8G8B8(benchmark::State& state)
{
    Convert(state, 0x0600);
}

void BM_ImageToR5G6B5(benchmark::State& state)
{
    Convert(state, 0x0200);
}

void BM_ImageToA4R4G4B4(benchmark::State& state)
{
    Convert(state, 0x0300);
}

void BM_MemcpyImageBytes(benchmark::State& state)
{
    // The same byte count as the 32-bit image. Both vectors are filled on construction, so their
    // memory has already been written before timing starts.
    std::vector<std::uint8_t> from(static_cast<std::size_t>(kSide) * kSide * 4, 0x5A);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}

}  // namespace

// Registered first, so the plain copy's figure is listed ahead of the conversions it is the
// yardstick for.
BENCHMARK(BM_MemcpyImageBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageToA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageToX8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageToR5G6B5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageToA4R4G4B4)->Unit(benchmark::kMicrosecond);
