// The program's start up to the menus' first frame, and the single-player start of the staged sample level
// up to its first presented frame, on the video
// back end SKARNHOLM_VIDEO=gl (on llvmpipe under Xvfb), against unpacking
// every entry of every level archive and reading every model file of the run folder. The game starts
// once per program, so each start is measured once: the first run of the program finds no textures.pak
// and writes it at shut-down, the next run starts with it (the counter textures_pak tells which).

#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "presentation/archive_reader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double g_contentSeconds = 0.0;

bool HasExtension(const std::filesystem::path& path, const char* extension)
{
    return path.extension() == extension;
}

// The bytes of every entry of the archive; false when it cannot be read whole.
bool UnpackEveryEntry(const std::filesystem::path& archive, std::size_t& bytes)
{
    const std::string name = archive.string();
    gd::SArchiveHandle* handle = gd::OpenArchive(name.c_str(), 0, gd::kArchiveFileName);
    if (!handle) {
        return false;
    }
    gd::SArchiveEntry count;
    gd::GetArchiveItem(handle, -1, &count);
    bool whole = true;
    std::vector<char> buffer;
    for (std::int32_t item = 0; whole && item < count.index; ++item) {
        gd::SArchiveEntry entry;
        gd::GetArchiveItem(handle, item, &entry);
        buffer.resize(entry.uncompressedSize + 1u);
        // The call that finds no more data closes the item.
        std::uint32_t code = gd::kArchiveMore;
        while (code == gd::kArchiveMore) {
            code = gd::UnzipArchiveItem(handle, item, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                        gd::kArchiveMemory);
        }
        whole = code == gd::kArchiveOk;
        bytes += entry.uncompressedSize;
    }
    gd::CloseArchive(handle);
    return whole;
}

std::size_t ReadWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size();
}

void BM_UnpackArchivesAndReadModels(benchmark::State& state)
{
    const std::filesystem::path data = std::filesystem::path(SKARNHOLM_STAGE_DIR) / "data";
    std::size_t bytes = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& file : std::filesystem::recursive_directory_iterator(data)) {
            if (HasExtension(file.path(), ".zip") && !UnpackEveryEntry(file.path(), bytes)) {
                state.SkipWithError("an archive could not be unpacked");
                return;
            }
            if (HasExtension(file.path(), ".oxs")) {
                bytes += ReadWhole(file.path());
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
    }
    g_contentSeconds = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The start itself happens once, before the first benchmark that asks for the run: its time is kept, and
// the menus' first frame is added to it.
void BM_ProgramStartToMenusFirstFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    if (run.nullVideo) {
        state.SkipWithError("the start is measured on a video back end that draws (SKARNHOLM_VIDEO=gl)");
        return;
    }
    if (!run.ready) {
        state.SkipWithError("the game could not start in the staged run folder");
        return;
    }
    gd::CGame& game = gd::GetGame();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game.Update(kFrame);
        game.Draw(kFrame);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds = run.startSeconds + took.count();
        state.SetIterationTime(seconds);
    }
    if (g_contentSeconds > 0.0) {
        state.counters["vs_unpack_and_read"] = seconds / g_contentSeconds;
    }
}

void BM_LevelStartToFirstFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    if (run.nullVideo) {
        state.SkipWithError("the level start is measured on a video back end that draws (SKARNHOLM_VIDEO=gl)");
        return;
    }
    if (!run.ready) {
        state.SkipWithError("the game could not start in the staged run folder");
        return;
    }
    gd::CGame& game = gd::GetGame();
    const bool pack = std::filesystem::exists(run.folder / "data" / "textures" / "textures.pak");
    bool started = false;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        started = game.StartSinglePlayer();
        // The first frame after the start shows the level, or the spawn menu over it.
        game.Update(kFrame);
        game.Draw(kFrame);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds = took.count();
        state.SetIterationTime(seconds);
    }
    state.counters["textures_pak"] = pack ? 1.0 : 0.0;
    if (g_contentSeconds > 0.0) {
        state.counters["vs_unpack_and_read"] = seconds / g_contentSeconds;
    }
    // Shutting down writes textures.pak for the next run.
    game.OnShutdown();
    if (!started) {
        state.SkipWithError("the level did not start");
    }
}

}  // namespace

BENCHMARK(BM_UnpackArchivesAndReadModels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramStartToMenusFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LevelStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
