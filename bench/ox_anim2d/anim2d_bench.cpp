// Reading the staged menu animation "data/ui/fullmenu.anm" as the menus read it, from a file stream,
// against reading the same file's bytes raw, on the null video back end with the 2D toolkit open. Fonts
// come from an in-memory reader and stay cached, as the menus read theirs once before the animation;
// destroying what was read is left out of the time.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/null_engine_2d.h"
#include "engine/anim2d/animation2d.h"
#include "engine/core/stream.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"

namespace {

ox::Font2D* EmptyFont(const char*)
{
    return ox::Font2DCreate();
}

struct Menu {
    static constexpr ox::Vector2 kViewWindow{0.5f, 0.375f};
    bench::SNullEngine2D engine{1024, 768, &kViewWindow};
    std::string path = std::string(SKARNHOLM_STAGE_DIR) + "/data/ui/fullmenu.anm";
    std::uint32_t size = 0;

    Menu()
    {
        ox::Font2DSetReadCallback(&EmptyFont);
        ox::Animation2DOpen();
        ox::FileSystemManagerOpen(-1);
        ox::FileSystem* root = ox::PosixFileSystemCreate(4, "/", "root");
        ox::FileSystemManagerRegister(root);
        ox::FileSystemManagerSetDefault(root);
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        size = file ? static_cast<std::uint32_t>(file.tellg()) : 0;
    }

    ~Menu()
    {
        ox::FileSystemManagerClose();
        ox::Animation2DClose();
    }

    ox::Stream* Open() const { return ox::StreamOpen(ox::kStreamTypeFileName, ox::kStreamAccessRead, path.c_str()); }
};

Menu& TheMenu()
{
    static Menu menu;
    return menu;
}

void Animation2DReadMenuFile(benchmark::State& state)
{
    Menu& menu = TheMenu();
    if (menu.size == 0) {
        state.SkipWithError("the staged menu animation is missing");
        return;
    }
    for (auto _ : state) {
        ox::Stream* stream = menu.Open();
        ox::Animation2D* animation = ox::Animation2DStreamRead(nullptr, stream);
        ox::StreamClose(stream, nullptr);
        state.PauseTiming();
        if (animation == nullptr) {
            state.SkipWithError("the menu animation did not read");
            break;
        }
        ox::Animation2DDestroy(animation);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(menu.size));
}

void StreamReadMenuFileRaw(benchmark::State& state)
{
    Menu& menu = TheMenu();
    std::vector<std::uint8_t> copy(menu.size);
    for (auto _ : state) {
        ox::Stream* stream = menu.Open();
        if (stream == nullptr || ox::StreamRead(stream, copy.data(), menu.size) != menu.size) {
            state.SkipWithError("the staged menu animation does not read");
            break;
        }
        ox::StreamClose(stream, nullptr);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(menu.size));
}

BENCHMARK(Animation2DReadMenuFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreamReadMenuFileRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
