#pragma once
// The game started once for the program in a copy of the staged run folder, on the video back end that
// SKARNHOLM_VIDEO names (null when unset) and the null sound, with the staged map script's level
// properties read. A textures.pak that an earlier run of the program wrote at shut-down is kept. The
// time from the game's initialisation to its engine started with the menus loaded is kept as well.

#include "game/game.h"
#include "platform/win32/window.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_state.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace bench {

struct SStagedGameRun {
    static constexpr int kWindowWidth = 64;
    static constexpr int kWindowHeight = 48;
    bool ready = false;
    bool nullVideo = true;
    double startSeconds = 0.0;
    std::filesystem::path folder;

    SStagedGameRun()
    {
        std::error_code error;
        // One run folder per build tree: benchmarks of two trees running at once would otherwise remove
        // and copy each other's folder in the middle of a run.
        folder = std::filesystem::temp_directory_path() /
                 ("skarnholm_game_bench_" + std::to_string(std::hash<std::string_view>{}(SKARNHOLM_STAGE_DIR)));
        const std::filesystem::path pack = folder / "data" / "textures" / "textures.pak";
        const std::filesystem::path keptPack = folder.string() + ".textures.pak";
        std::filesystem::rename(pack, keptPack, error);
        std::filesystem::remove_all(folder, error);
        error.clear();
        std::filesystem::copy(SKARNHOLM_STAGE_DIR, folder, std::filesystem::copy_options::recursive, error);
        if (error) {
            return;
        }
        std::filesystem::rename(keptPack, pack, error);
        std::filesystem::current_path(folder);
        ::setenv("SKARNHOLM_VIDEO", "null", 0);
        nullVideo = std::string(std::getenv("SKARNHOLM_VIDEO")) == "null";
        ::setenv("SKARNHOLM_SOUND", "null", 1);
        gd::CGame& game = gd::GetGame();
        // The null back end fills every cleared pixel in memory, which a device does for nothing: the
        // player's options ask for a small window, which keeps that bookkeeping out of the frame time.
        std::ofstream options(folder / "scripts" / "UserConfig.lua");
        options << "dofile(\"./scripts/DefaultConfig.lua\")\n"
                << "SetElement(\"fullScreen\", false)\n"
                << "SetElement(\"screenWidth\", " << kWindowWidth << ")\n"
                << "SetElement(\"screenHeight\", " << kWindowHeight << ")\n";
        options.close();
        const auto start = std::chrono::steady_clock::now();
        if (!game.OnInitialise()) {
            return;
        }
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = "GameBenchWindow";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, GetShellState().clientWidth,
                                      GetShellState().clientHeight, nullptr, nullptr, nullptr, nullptr);
        ShellSetGameEventHandler(&gd::CGame::HandleAppEvent);
        ready = window && game.OnEngineStarted(window);
        startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ready = ready && game.LoadMapScript("./scripts/Skarnholm.lua");
    }
};

inline SStagedGameRun& StagedGameRun()
{
    static SStagedGameRun run;
    return run;
}

}  // namespace bench
