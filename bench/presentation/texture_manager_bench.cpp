// The texture manager's start-up from a textures.pak of 100 textures, against getting the same 100
// textures from their PNG files, on the driver over the null back end with mipmapping on as the game
// runs. Both include asking the manager for every texture; shutting down is not timed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/presentation/presentation_bench_run.h"
#include "engine/core/image_gamma.h"
#include "engine/core/texture.h"
#include "engine/toolkits/image_file_readers.h"
#include "presentation/tests/texture_test_images.h"
#include "presentation/textures/texture_manager.h"

namespace {

constexpr int kTextureCount = 100;
constexpr std::int32_t kSide = 128;
constexpr const char* kFolder = "data/textures/";
constexpr const char* kTextureFile = "data/textures/textures.pak";
constexpr const char* kKeptTextureFile = "data/textures/textures.pak.kept";

std::string ImageName(int index)
{
    return "texture" + std::to_string(index) + ".png";
}

// The 100 PNG files in the run folder, and a textures.pak made from them by a first run, kept aside
// under another name; made once.
struct STextureRun {
    bool ready = false;

    STextureRun()
    {
        if (!bench::PresentationRun().ready || !ox::ImageRegisterFileReaders()) {
            return;
        }
        std::filesystem::create_directories(kFolder);
        ox::ImageSetGamma(1.0F);
        ox::TextureSetAutoMipmapping(1);
        ox::TextureSetMipmapping(1);
        for (int i = 0; i < kTextureCount; ++i) {
            if (!gd::test_images::WritePatternPNG(kFolder + ImageName(i), kSide, kSide, static_cast<std::uint8_t>(i))) {
                return;
            }
        }
        if (GetAll() != kTextureCount) {
            return;
        }
        gd::GetTextureManager().Shutdown();
        if (!std::filesystem::exists(kTextureFile)) {
            return;
        }
        std::filesystem::rename(kTextureFile, kKeptTextureFile);
        ready = true;
    }

    // Starts the manager and asks it for every texture; the number it gave.
    static int GetAll()
    {
        gd::CTextureManager& manager = gd::GetTextureManager();
        manager.Startup();
        manager.AddSearchPath(kFolder);
        int got = 0;
        for (int i = 0; i < kTextureCount; ++i) {
            got += manager.GetTexture(ImageName(i)) != nullptr;
        }
        return got;
    }
};

STextureRun& Run()
{
    static STextureRun run;
    return run;
}

void StartupFromTextureFile(benchmark::State& state)
{
    if (!Run().ready) {
        state.SkipWithError("the run folder or the texture file was not made");
        return;
    }
    std::filesystem::copy_file(kKeptTextureFile, kTextureFile, std::filesystem::copy_options::overwrite_existing);
    for (auto _ : state) {
        const int got = STextureRun::GetAll();
        state.PauseTiming();
        if (got != kTextureCount || gd::GetTextureManager().GetFileStatus() != gd::kTextureFileRead) {
            state.SkipWithError("the textures did not all come from the texture file");
        }
        gd::GetTextureManager().Shutdown();  // nothing was added: the file is not written
        state.ResumeTiming();
    }
    std::filesystem::remove(kTextureFile);
}

void GetTextureFromPNGFiles(benchmark::State& state)
{
    if (!Run().ready) {
        state.SkipWithError("the run folder or the texture file was not made");
        return;
    }
    for (auto _ : state) {
        const int got = STextureRun::GetAll();
        state.PauseTiming();
        if (got != kTextureCount || gd::GetTextureManager().GetFileStatus() != gd::kTextureFileMissing) {
            state.SkipWithError("the textures did not all come from the PNG files");
        }
        gd::GetTextureManager().Shutdown();
        std::filesystem::remove(kTextureFile);  // so that the next start reads the PNG files again
        state.ResumeTiming();
    }
}

BENCHMARK(StartupFromTextureFile)->Unit(benchmark::kMillisecond);
BENCHMARK(GetTextureFromPNGFiles)->Unit(benchmark::kMillisecond);

}  // namespace
