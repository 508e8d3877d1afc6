// Reading the staged menu animation "data/ui/fullmenu.anm" from memory against reading the same bytes
// raw through the same kind of stream, on the null video back end with the 2D toolkit open. Fonts come
// from an in-memory reader and stay cached, as the menus read theirs once before the animation.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim2d/animation2d.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/world/world_plugin.h"

namespace {

ox::Font2D* EmptyFont(const char*)
{
    return ox::Font2DCreate();
}

struct Menu {
    ox::Camera* camera = nullptr;
    std::vector<std::uint8_t> bytes;

    Menu()
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineInit(nullptr, 0, 0);
        ox::WorldPluginAttach();
        ox::EngineOpenParams params{nullptr};
        ox::EngineOpen(&params);
        ox::EngineStart();
        camera = ox::CameraCreate();
        camera->frameBuffer = ox::RasterCreate(1024, 768, 0, ox::kRasterTypeCamera);
        const ox::Vector2 window{0.5f, 0.375f};
        ox::CameraSetViewWindow(camera, &window);
        ox::Toolkit2DOpen(camera);
        ox::Font2DSetReadCallback(&EmptyFont);
        ox::Animation2DOpen();
        std::ifstream file(std::string(SKARNHOLM_STAGE_DIR) + "/data/ui/fullmenu.anm", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    ~Menu()
    {
        ox::Animation2DClose();
        ox::Toolkit2DClose();
        ox::RasterDestroy(camera->frameBuffer);
        ox::CameraDestroy(camera);
        ox::EngineStop();
        ox::EngineClose();
        ox::EngineTerm();
    }

    ox::Stream* Open()
    {
        memory = ox::StreamMemory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        return ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
    }

    ox::StreamMemory memory{};
};

Menu& TheMenu()
{
    static Menu menu;
    return menu;
}

void Animation2DReadMenu(benchmark::State& state)
{
    Menu& menu = TheMenu();
    if (menu.bytes.empty()) {
        state.SkipWithError("the staged menu animation is missing");
        return;
    }
    for (auto _ : state) {
        ox::Stream* stream = menu.Open();
        ox::Animation2D* animation = ox::Animation2DStreamRead(nullptr, stream);
        ox::StreamClose(stream, nullptr);
        if (animation == nullptr) {
            state.SkipWithError("the menu animation did not read");
            return;
        }
        ox::Animation2DDestroy(animation);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(menu.bytes.size()));
}

void StreamReadMenuBytesRaw(benchmark::State& state)
{
    Menu& menu = TheMenu();
    std::vector<std::uint8_t> copy(menu.bytes.size());
    for (auto _ : state) {
        ox::Stream* stream = menu.Open();
        ox::StreamRead(stream, copy.data(), static_cast<std::uint32_t>(copy.size()));
        ox::StreamClose(stream, nullptr);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(menu.bytes.size()));
}

BENCHMARK(Animation2DReadMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadMenuBytesRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
