// The planners on the staged sample level as it is played: the Korvath team with its drones launched,
// both tankers sent from their depots and the road-warrior bots in play in all the level's cars but the
// player's. Each iteration is one played frame (update and draw, 1/60 s); the profiler's sections give
// each planner's own time in it. Reported: the road-warrior planner's worst frame against its mean over
// the frames it planned (and its 99th percentile), and the three planners' time as a share of the
// played frame. The program runs
// on one thread; pin it to one core (taskset) when measuring.

#include "ai/ai_manager_entity.h"
#include "base/profiler.h"
#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
// A minute of play: every bot has left the first building (one per 3 s) and the first drones are up.
constexpr int kWarmUpFrames = 3600;
constexpr int kMeasuredFrames = 10000;
constexpr const char* kRoadWarriorSection = "AI Planning - RW";
// The Korvath planner's visibility refresh is a section of its own, nested in the planner's.
constexpr std::array<const char*, 4> kPlannerSections = {kRoadWarriorSection, "AI Planning - NPC",
                                                         "AI Planning - Korvath", "AI Visibility"};

double PlannersTime()
{
    double total = 0.0;
    for (const char* section : kPlannerSections) {
        total += static_cast<double>(gd::GetProfiler().GetTotalTime(section));
    }
    return total;
}

void PlayFrame(gd::CGame& game)
{
    game.Update(kFrame);
    game.Draw(kFrame);
}

void BM_PlannersInThePlayedFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.ready || !game.StartSinglePlayer()) {
        state.SkipWithError("the staged level could not be started");
        return;
    }
    for (gd::CSpawnPoint* building : game.pWorld->spawnPoints) {
        if (building->GetTypeAsInt() == gd::kSpawnFuelDepot) {
            game.pWorld->SpawnObjectiveVehicle(building);
        }
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        PlayFrame(game);
    }
    gd::CProfiler& profiler = gd::GetProfiler();
    // The profiler counts a call when it ends but adds its time when the next frame begins: each
    // frame's reading of the time holds the frame before it.
    double roadWarriorBefore = profiler.GetTotalTime(kRoadWarriorSection);
    std::int32_t callsBefore = profiler.GetCallCount(kRoadWarriorSection);
    bool plannedBefore = false;
    const double plannersAtStart = PlannersTime();
    std::vector<double> plannedFrames;
    plannedFrames.reserve(kMeasuredFrames);
    double played = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        PlayFrame(game);
        played += std::chrono::duration<double>(Clock::now() - start).count();
        const double roadWarrior = profiler.GetTotalTime(kRoadWarriorSection);
        const std::int32_t calls = profiler.GetCallCount(kRoadWarriorSection);
        if (plannedBefore) {
            plannedFrames.push_back(roadWarrior - roadWarriorBefore);
        }
        plannedBefore = calls != callsBefore;
        roadWarriorBefore = roadWarrior;
        callsBefore = calls;
    }
    std::sort(plannedFrames.begin(), plannedFrames.end());
    const double count = static_cast<double>(std::max<std::size_t>(plannedFrames.size(), 1));
    const double mean = std::accumulate(plannedFrames.begin(), plannedFrames.end(), 0.0) / count;
    const double worst = plannedFrames.empty() ? 0.0 : plannedFrames.back();
    const double p99 = plannedFrames.empty() ? 0.0 : plannedFrames[plannedFrames.size() * 99 / 100];
    const double planners = PlannersTime() - plannersAtStart;
    const double frames = static_cast<double>(state.iterations());
    state.counters["bots"] = static_cast<double>(gd::GetAIManager()->GetHighRW()->GetBots().size());
    state.counters["rw_planned_frames"] = static_cast<double>(plannedFrames.size());
    state.counters["rw_mean_us"] = mean * 1e6;
    state.counters["rw_p99_us"] = p99 * 1e6;
    state.counters["rw_worst_us"] = worst * 1e6;
    state.counters["rw_worst_over_mean"] = mean > 0.0 ? worst / mean : 0.0;
    state.counters["planners_us_per_frame"] = planners / frames * 1e6;
    state.counters["played_frame_us"] = played / frames * 1e6;
    state.counters["planners_share_of_frame"] = played > 0.0 ? planners / played : 0.0;
    game.ClearLevel();
}

}  // namespace

BENCHMARK(BM_PlannersInThePlayedFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
