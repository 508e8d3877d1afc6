// The Korvath team's planning step on the staged sample level with both fuel depots found and every
// drone launched: the worst step with the time of its line-of-sight tests taken out, against the
// line-of-sight tests of one refresh of every unit. Each step refreshes one unit, so the costly tests
// are spread over the steps and no single step should come near a whole refresh.

#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_mid_drone_entity.h"
#include "ai/line_of_sight.h"
#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "physics/physics.h"
#include "world/korvath_tank.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
constexpr float kRingRadius = 120.0f;
constexpr float kFullTurn = 6.2831853f;

double g_sightSeconds = 0.0;
int g_sightTests = 0;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The physics' answer, timed.
bool TimedLineOfSight(const gd::Vec3& from, const gd::Vec3& to, int flags)
{
    const Clock::time_point start = Clock::now();
    const bool clear = gd::CPhysics::IsLineOfSightClear(from, to, flags);
    g_sightSeconds += Seconds(Clock::now() - start);
    ++g_sightTests;
    return clear;
}

void BM_KorvathPlanningStep(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.ready || !game.StartSinglePlayer()) {
        state.SkipWithError("the staged level could not be started");
        return;
    }
    gd::CAIManagerEntity& manager = *gd::GetAIManager();
    gd::CAIHighKorEntity* planner = manager.GetKorvathTeamAI();
    if (!planner) {
        state.SkipWithError("the level has no Korvath planner");
        return;
    }
    for (const gd::CSpawnPoint* building : game.pWorld->spawnPoints) {
        if (building->GetTypeAsInt() == gd::kSpawnFuelDepot) {
            manager.KorvathTeamFoundSpawnPoint(building);
        }
    }
    for (gd::CAIMidDroneEntity* drone : planner->GetDroneMids()) {
        drone->Respawn();
    }
    // The road warriors stand in a ring round the tank, inside its sight, so that every unit has lines to test.
    const gd::Vec3 centre = game.pWorld->korvathTank->position;
    const std::size_t cars = game.pWorld->roadWarriors.size();
    for (std::size_t i = 0; i < cars; ++i) {
        const float angle = kFullTurn * static_cast<float>(i) / static_cast<float>(cars);
        gd::CRoadWarrior* car = game.pWorld->roadWarriors[i];
        car->SetAuthority(true);
        car->Spawn(0, centre + gd::Vec3(kRingRadius * std::cos(angle), 0.0f, kRingRadius * std::sin(angle)),
                   ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.Update(kFrame);
    }
    // The refresh is skipped on frames whose physics stepped: the steps are measured after one that did not.
    for (int i = 0; i < kWarmUpFrames && gd::GetPhysics()->SteppedThisFrame(); ++i) {
        game.Update(kFrame);
    }
    gd::SetLineOfSightOracle(&TimedLineOfSight);
    g_sightTests = 0;
    const std::size_t cycle = planner->GetUnits().size() + 1;
    double worstPlanning = 0.0;
    double refresh = 0.0;
    double cycleSight = 0.0;
    std::size_t inCycle = 0;
    for (auto _ : state) {
        g_sightSeconds = 0.0;
        const Clock::time_point start = Clock::now();
        planner->Update(kFrame);
        const double step = Seconds(Clock::now() - start);
        worstPlanning = std::max(worstPlanning, step - g_sightSeconds);
        cycleSight += g_sightSeconds;
        if (++inCycle == cycle) {
            refresh = std::max(refresh, cycleSight);
            cycleSight = 0.0;
            inCycle = 0;
        }
    }
    gd::SetLineOfSightOracle(nullptr);
    state.counters["units"] = static_cast<double>(planner->GetUnits().size());
    state.counters["sight_tests"] = g_sightTests;
    state.counters["worst_planning_ms"] = worstPlanning * 1000.0;
    state.counters["unit_refresh_all_ms"] = refresh * 1000.0;
    state.counters["planning_share_of_refresh"] = refresh > 0.0 ? worstPlanning / refresh : 0.0;
    game.ClearLevel();
}

}  // namespace

BENCHMARK(BM_KorvathPlanningStep)->Unit(benchmark::kMicrosecond)->Iterations(1200);
