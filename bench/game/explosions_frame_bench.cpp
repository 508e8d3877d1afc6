// One game frame (update and draw, 1/60 s) of the staged single-player level on the null video and
// sound, the player's car alone at its building, with no explosion or with 20 large ones kept alive
// 30 to 70 units in front of it: each one reaped is spawned again in the same frame, with its sound
// and debris. The program runs on one thread; pin it to one core (taskset) when measuring.

#include "ai/ai_manager_entity.h"
#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/ui/ui_entity.h"
#include "world/gib_manager.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
constexpr const char* kExplosion = "Effect_particle_exp03";

// The level the game starts for one player, without bots, the player's car at the first building.
gd::CRoadWarrior* StartPlayerAlone(gd::CGame& game)
{
    if (!game.StartSinglePlayer()) {
        return nullptr;
    }
    gd::CWorldEntity& world = *game.pWorld;
    for (std::size_t released = 0;
         released < world.roadWarriors.size() && gd::GetAIManager()->ReleaseRoadWarriorBot() >= 0; ++released) {
    }
    gd::CRoadWarrior* player = world.GetLocalVehicle();
    if (!player || world.spawnPoints.empty()) {
        return nullptr;
    }
    gd::Vec3 home = world.spawnPoints.front()->position;
    if (!player->alive && !world.SpawnPlayer(0, home)) {
        return nullptr;
    }
    gd::GetUIEntity().CloseMenu();
    return player->alive ? player : nullptr;
}

// Spawns explosions in front of the car until the count is live, each at a place of its own.
void KeepExplosions(const gd::CRoadWarrior& car, std::size_t count, int& spawned)
{
    gd::CEffectManager& effects = *gd::GetEffectManager();
    while (effects.GetInstances().size() < count) {
        const float angle = 0.7f * static_cast<float>(spawned);
        const float distance = 30.0f + static_cast<float>(spawned % 5) * 10.0f;
        const gd::Vec3 place =
            car.position + car.at * distance + gd::Vec3(std::cos(angle), 0.0f, std::sin(angle)) * 10.0f;
        effects.SpawnEffect(kExplosion, place, gd::Vec3());
        ++spawned;
    }
}

void Frame(gd::CGame& game)
{
    game.Update(kFrame);
    game.Draw(kFrame);
}

// Argument: the explosions kept alive.
void BM_GameFrameWithExplosions(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.nullVideo) {
        state.SkipWithError("the frame is measured on the null video back end");
        return;
    }
    gd::CRoadWarrior* car = run.ready ? StartPlayerAlone(game) : nullptr;
    if (!car) {
        state.SkipWithError("the staged level could not be started");
        return;
    }
    const auto explosions = static_cast<std::size_t>(state.range(0));
    int spawned = 0;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        if (explosions > 0) {
            KeepExplosions(*car, explosions, spawned);
        }
        Frame(game);
    }
    const int spawnedBefore = spawned;
    std::size_t gibs = 0;
    for (auto _ : state) {
        if (explosions > 0) {
            KeepExplosions(*car, explosions, spawned);
        }
        Frame(game);
        gibs += game.pWorld->gibs->GetGibs().size();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["spawned_per_frame"] = static_cast<double>(spawned - spawnedBefore) / frames;
    state.counters["debris_alive"] = static_cast<double>(gibs) / frames;
    state.counters["effects_alive"] = static_cast<double>(gd::GetEffectManager()->GetInstances().size());
    game.ClearLevel();
}

}  // namespace

BENCHMARK(BM_GameFrameWithExplosions)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1200)->Repetitions(3);
