// One menu frame (the menus' update and draw, 1/60 s) on the generated menu's main menu with the null
// video and sound, in the same staged game as the game frame's benchmark, so that one run of the program
// puts the two side by side. The program runs on one thread; pin it to one core (taskset) when measuring.

#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "presentation/ui/ui_entity.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kMenuFrame = 1.0f / 60.0f;
// The intro's fade and the first screen's entry are over well within these.
constexpr int kMenuWarmUpFrames = 120;

void MenuFrame(gd::CUIEntity& menus)
{
    menus.UpdateMenu(kMenuFrame);
    menus.Draw(kMenuFrame);
}

void BM_MenuFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    if (!run.nullVideo) {
        state.SkipWithError("the frame is measured on the null video back end");
        return;
    }
    gd::CUIEntity& menus = gd::GetUIEntity();
    if (!run.ready || !menus.GetAnimation()) {
        state.SkipWithError("the staged game or its menu could not be started");
        return;
    }
    gd::GetGame().ClearLevel();
    menus.ReturnToMainMenu();
    for (int i = 0; i < kMenuWarmUpFrames; ++i) {
        MenuFrame(menus);
    }
    for (auto _ : state) {
        MenuFrame(menus);
    }
    state.counters["main_menu"] = menus.iMenuState == gd::kMenuMain ? 1 : 0;
    menus.CloseMenu();
}

}  // namespace

BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);
