// One HUD frame beside the world's picture of the same frame, on the staged terrain with the null video
// and sound: the player's car at its building and followed by its camera, 15 more road warriors, 4 drones
// and 2 tankers in play around it within the radar's range, a building of each kind, the Korvath, the
// level map shown and both line lists full at the start (they fade as the frames run, in both arms).
// The world's picture includes the HUD's frame. Pin the program to one core (taskset) when measuring.

#include "bench/game/staged_game_run.h"
#include "engine/core/camera.h"
#include "game/game.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/ui/ui_entity.h"
#include "world/drone.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 60;
constexpr int kLinesPerList = 8;
constexpr std::uint8_t kRoadWarriors = 16;
constexpr std::uint8_t kDrones = 4;
constexpr std::uint8_t kTankers = 2;
constexpr float kSpacing = 40.0f;

// The place of the i-th of a ring of things around the point, all within the radar's range.
gd::Vec3 Around(const gd::Vec3& centre, int i, float radius)
{
    const float angle = 0.7f * static_cast<float>(i);
    return gd::Vec3(centre.x + radius * std::sin(angle), centre.y, centre.z + radius * std::cos(angle));
}

// A level of the staged content with a building of each kind, the Korvath, the player's car followed
// by its camera and every other vehicle in play around it, a few frames played, the map shown and both
// line lists full; the followed view, or null when any step failed.
const gd::CCameraEntity* StartLevel(gd::CGame& game)
{
    game.ClearLevel();
    gd::CWorldEntity& world = *game.pWorld;
    gd::Vec3 home(1000.0f, 60.0f, 600.0f);
    bool made = world.CreateWorld() && world.CreateKorvath(Around(home, 0, 500.0f)) &&
                world.CreateRoadWarriors(kRoadWarriors) && world.CreateObjectiveVehicles(kTankers) &&
                world.CreateDrones(kDrones);
    for (int type = 0; made && type < 4; ++type) {
        made = world.CreateSpawn(type, type == 0, type == 0 ? home : Around(home, type, 300.0f), gd::Vec3(),
                                 "building" + std::to_string(type)) != nullptr;
    }
    gd::CRoadWarrior* player = made && world.AddVehiclesToAI() ? world.GetLocalVehicle() : nullptr;
    if (!player || !world.SpawnPlayer(0, home)) {
        return nullptr;
    }
    gd::GetUIEntity().CloseMenu();
    const ox::Quaternion upright{0.0f, 0.0f, 0.0f, 1.0f};
    int placed = 0;
    const auto place = [&](gd::CVehicle* vehicle) {
        if (vehicle != player) {
            vehicle->SetAuthority(true);
            vehicle->Spawn(0, Around(player->position, ++placed, kSpacing + 8.0f * placed), upright);
        }
    };
    for (gd::CRoadWarrior* car : world.roadWarriors) {
        place(car);
    }
    for (gd::CDrone* drone : world.drones) {
        place(drone);
    }
    for (gd::CObjectiveVehicle* tanker : world.objectiveVehicles) {
        place(tanker);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.Update(kFrame);
        game.Draw(kFrame);
    }
    world.hud.SetFullMapShown(true);
    for (int i = 0; i < kLinesPerList; ++i) {
        world.hud.AddDebugLine("chat line " + std::to_string(i));
        world.hud.AddMessage("event message " + std::to_string(i));
    }
    const gd::CCameraEntity* view = gd::GetCameraManager()->GetCurrentView();
    return view && view->pCamera ? view : nullptr;
}

template <class Count> int CountAlive(const Count& entities)
{
    int alive = 0;
    for (const auto* entity : entities) {
        alive += entity && entity->alive ? 1 : 0;
    }
    return alive;
}

void BM_HudFrameBesideTheWorldPicture(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.nullVideo) {
        state.SkipWithError("the frame is measured on the null video back end");
        return;
    }
    const gd::CCameraEntity* view = run.ready ? StartLevel(game) : nullptr;
    if (!view) {
        state.SkipWithError("the staged level could not be started");
        return;
    }
    gd::CWorldEntity& world = *game.pWorld;
    const bool hudOnly = state.range(0) != 0;
    for (auto _ : state) {
        if (hudOnly) {
            // As the world draws it: inside an update of the view's camera, after the scene.
            if (ox::CameraBeginUpdate(view->pCamera)) {
                world.hud.Render(*view, kFrame, world.GetLocalVehicle());
                ox::CameraEndUpdate(view->pCamera);
            }
        } else {
            world.Render(kFrame);
        }
    }
    state.counters["road_warriors_alive"] = CountAlive(world.roadWarriors);
    state.counters["drones_alive"] = CountAlive(world.drones);
    state.counters["tankers_alive"] = CountAlive(world.objectiveVehicles);
    state.counters["buildings"] = static_cast<double>(world.spawnPoints.size());
    game.ClearLevel();
}
BENCHMARK(BM_HudFrameBesideTheWorldPicture)->ArgName("hud_only")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
