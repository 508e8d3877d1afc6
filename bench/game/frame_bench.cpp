// One game frame (update and draw, 1/60 s) on the staged sample level with the null video and sound:
// the Korvath in play, the buildings, the obstacles, the tankers and drones the level creates, the player's
// car followed by its camera, and road warriors on a grid in front of it, either driving in circles
// under a held throttle or driven by the road-warrior bots, which plan, steer, probe and shoot. The
// program runs on one thread; pin it to one core (taskset) when measuring.

#include "ai/ai_manager_entity.h"
#include "base/config_system.h"
#include "base/profiler.h"
#include "bench/game/staged_game_run.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "game/game.h"
#include "platform/d3d9/null/null_device.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/shadow_silhouette.h"
#include "presentation/effects/shadow_volume.h"
#include "presentation/effects/terrain_clutter.h"
#include "presentation/models/model.h"
#include "presentation/ui/ui_entity.h"
#include "script/scripting.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/static_entity.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
// The played level runs half a minute before it is measured: the bots have left their buildings and
// the Korvath's drones are out.
constexpr int kPlayedWarmUpFrames = 1800;
constexpr int kGridColumns = 4;
constexpr float kGridSpacing = 14.0f;
constexpr float kGridAhead = 30.0f;
constexpr float kSteer = 0.6f;

double Field(lua_State* state, int table, const char* name)
{
    lua_getfield(state, table, name);
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return static_cast<double>(value);
}

gd::Vec3 Where(lua_State* state, int table)
{
    return gd::Vec3(static_cast<float>(Field(state, table, "x")), static_cast<float>(Field(state, table, "y")),
                    static_cast<float>(Field(state, table, "z")));
}

gd::Vec3 Heading(lua_State* state, int table)
{
    return gd::Vec3(0.0f, static_cast<float>(Field(state, table, "heading")), 0.0f);
}

// The map script's placement table, built through the world's calls; false when any part fails.
bool CreatePlacedLevel(gd::CWorldEntity& world, std::uint8_t roadWarriors)
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    lua_getglobal(state, "LevelPlacements");
    const int placements = lua_gettop(state);
    bool made = lua_istable(state, placements) && world.CreateWorld();
    if (made) {
        lua_getfield(state, placements, "korvath");
        made = world.CreateKorvath(Where(state, lua_gettop(state)));
        lua_pop(state, 1);
        lua_getfield(state, placements, "vehicles");
        const int vehicles = lua_gettop(state);
        made = made && world.CreateRoadWarriors(roadWarriors) &&
               world.CreateObjectiveVehicles(static_cast<std::uint8_t>(Field(state, vehicles, "objectiveVehicles"))) &&
               world.CreateDrones(static_cast<std::uint8_t>(Field(state, vehicles, "drones")));
        lua_pop(state, 1);
    }
    for (const char* list : {"buildings", "obstacles"}) {
        if (!made) {
            break;
        }
        lua_getfield(state, placements, list);
        const int entries = lua_gettop(state);
        const auto count = static_cast<int>(lua_rawlen(state, entries));
        for (int i = 1; made && i <= count; ++i) {
            lua_rawgeti(state, entries, i);
            const int entry = lua_gettop(state);
            const int type = static_cast<int>(Field(state, entry, "type"));
            if (std::string(list) == "buildings") {
                lua_getfield(state, entry, "activated");
                const bool activated = lua_toboolean(state, -1) != 0;
                lua_getfield(state, entry, "name");
                const std::string name = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
                lua_pop(state, 2);
                made = world.CreateSpawn(type, activated, Where(state, entry), Heading(state, entry), name) != nullptr;
            } else {
                made = world.CreateObstacle(type, Where(state, entry), Heading(state, entry));
            }
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
    lua_settop(state, placements - 1);
    return made;
}

// Set once a level was built while the configuration had shadows on: its model sets, which stay
// loaded for the program, hold their shadow meshes.
bool g_bShadowMeshesLoaded = false;

// The level with `cars` road warriors: the player's at the first activated building, the others on a
// grid ahead of it, every car held at full throttle and steered into a circle, or with `bots` the others
// driven by their bots.
bool StartLevel(gd::CGame& game, std::uint8_t cars, bool bots)
{
    game.ClearLevel();
    bool shadows = true;
    if (gd::CConfigSystem* config = gd::GetConfigSystem()) {
        config->GetElementBool("volumeShadows", &shadows);
    }
    g_bShadowMeshesLoaded = g_bShadowMeshesLoaded || shadows;
    gd::CWorldEntity& world = *game.pWorld;
    if (!CreatePlacedLevel(world, cars) || world.roadWarriors.size() != cars) {
        return false;
    }
    world.PreloadResources();
    // As the level script starts it: the player's car assigned, the rest handed to the AI, whose
    // Korvath team puts the tank into play.
    gd::CRoadWarrior* player = world.AddVehiclesToAI() ? world.GetLocalVehicle() : nullptr;
    if (!player || world.spawnPoints.empty()) {
        return false;
    }
    // Without bots the cars are given up, as to joining players, and only the held keys drive them.
    for (std::uint8_t released = 1; !bots && released < cars; ++released) {
        gd::GetAIManager()->ReleaseRoadWarriorBot();
    }
    gd::Vec3 home = world.spawnPoints.front()->position;
    if (!world.SpawnPlayer(0, home)) {
        return false;
    }
    // The player's car is in play: the spawn menu that its assignment opened gives way to the world.
    gd::GetUIEntity().CloseMenu();
    for (std::uint8_t i = 1; i < cars; ++i) {
        gd::CRoadWarrior* car = world.roadWarriors[i];
        const int slot = i - 1;
        gd::Vec3 where = player->position;
        where.x += kGridSpacing * static_cast<float>(slot % kGridColumns - kGridColumns / 2);
        where.z += kGridAhead + kGridSpacing * static_cast<float>(slot / kGridColumns);
        car->SetAuthority(true);
        car->Spawn(0, where, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
        if (!car->alive) {
            return false;
        }
    }
    for (gd::CRoadWarrior* car : world.roadWarriors) {
        if (bots && car != player) {
            continue;
        }
        car->forward = true;
        car->steerLeft = true;
        car->steerLeftAmount = kSteer;
    }
    return true;
}

void Frame(gd::CGame& game)
{
    game.Update(kFrame);
    game.Draw(kFrame);
}

// The planners' own time so far, in seconds: the sections the AI manager profiles each planning step in.
double PlanningSeconds()
{
    double seconds = 0.0;
    for (const char* section : {"AI Planning - RW", "AI Planning - NPC", "AI Planning - Korvath"}) {
        seconds += gd::GetProfiler().GetTotalTime(section);
    }
    return seconds;
}

// The measured frames, with the pictures shown, the planners' time and its share of the frames' wall
// time, the live effect instances and projectiles (means per frame) and the cars alive at the end.
void MeasureFrames(benchmark::State& state, gd::CGame& game)
{
    const d3d9::NullDevice& device = *d3d9::NullDevice::From(ox::d3d9Device.device);
    const unsigned picturesBefore = device.PresentCount();
    const double planningBefore = PlanningSeconds();
    std::size_t effects = 0;
    std::size_t projectiles = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Frame(game);
        effects += gd::GetEffectManager() ? gd::GetEffectManager()->GetInstances().size() : 0;
        projectiles += game.pWorld->projectiles.size();
    }
    const std::chrono::duration<double> looped = std::chrono::steady_clock::now() - start;
    const double planning = PlanningSeconds() - planningBefore;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["pictures_per_frame"] = static_cast<double>(device.PresentCount() - picturesBefore) / frames;
    state.counters["planning_ms_per_frame"] = planning * 1000.0 / frames;
    state.counters["planning_share"] = planning / looped.count();
    state.counters["live_effects"] = static_cast<double>(effects) / frames;
    state.counters["projectiles"] = static_cast<double>(projectiles) / frames;
    int driving = 0;
    for (const gd::CRoadWarrior* car : game.pWorld->roadWarriors) {
        driving += car->alive ? 1 : 0;
    }
    state.counters["cars_alive"] = driving;
}

void BM_GameFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.nullVideo) {
        state.SkipWithError("the frame is measured on the null video back end");
        return;
    }
    if (!run.ready || !StartLevel(game, static_cast<std::uint8_t>(state.range(0)), state.range(1) != 0)) {
        state.SkipWithError("the staged level could not be built");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Frame(game);
    }
    MeasureFrames(state, game);
    game.ClearLevel();
}

// The sample level started as the game starts it, its scripts giving the bots their projects and the
// Korvath its work: fifteen bots and the player's car (held throttle and trigger, steered into a circle,
// followed by its camera), the Korvath with its drones, the tankers, the effects of whatever fighting the half
// minute before brought, shadows, the HUD and its radar.
void BM_PlayedFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.nullVideo) {
        state.SkipWithError("the frame is measured on the null video back end");
        return;
    }
    game.ClearLevel();
    gd::CWorldEntity& world = *game.pWorld;
    gd::CRoadWarrior* player = run.ready && game.StartSinglePlayer() ? world.GetLocalVehicle() : nullptr;
    if (!player || world.spawnPoints.empty() || !world.SpawnPlayer(0, world.spawnPoints.front()->position)) {
        state.SkipWithError("the sample level could not be started with the player's car");
        return;
    }
    gd::GetUIEntity().CloseMenu();
    player->forward = true;
    player->steerLeft = true;
    player->steerLeftAmount = kSteer;
    player->SetFireButton(true);
    for (int i = 0; i < kPlayedWarmUpFrames; ++i) {
        Frame(game);
    }
    MeasureFrames(state, game);
    game.ClearLevel();
}

// The sky box, the lens flare and the terrain clutter taken from the world for a run and given back
// before its level ends, so that the level releases them as its own.
class CSceneryAside {
public:
    explicit CSceneryAside(gd::CWorldEntity& world)
        : m_world(world), m_skybox(world.skybox), m_lensFlare(world.lensFlare), m_clutter(world.clutter)
    {
        world.skybox = nullptr;
        world.lensFlare = nullptr;
        world.clutter = nullptr;
    }
    ~CSceneryAside()
    {
        m_world.skybox = m_skybox;
        m_world.lensFlare = m_lensFlare;
        m_world.clutter = m_clutter;
    }
    CSceneryAside(const CSceneryAside&) = delete;
    CSceneryAside& operator=(const CSceneryAside&) = delete;

private:
    gd::CWorldEntity& m_world;
    gd::CSkybox* m_skybox;
    gd::CLensFlare* m_lensFlare;
    gd::CTerrainClutter* m_clutter;
};

void BM_GameFrameEffects(benchmark::State& state)
{
    const bool effects = state.range(0) != 0;
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.nullVideo) {
        state.SkipWithError("the frame is measured on the null video back end");
        return;
    }
    if (!effects && g_bShadowMeshesLoaded) {
        state.SkipWithError("run the frame without effects in a program of its own (--benchmark_filter)");
        return;
    }
    gd::CConfigSystem* config = gd::GetConfigSystem();
    if (!config) {
        state.SkipWithError("no configuration");
        return;
    }
    config->SetElementBool("volumeShadows", effects);
    if (!run.ready || !StartLevel(game, 1, false)) {
        state.SkipWithError("the staged level could not be built");
        return;
    }
    gd::CWorldEntity& world = *game.pWorld;
    world.volumeShadows = effects;
    {
        std::unique_ptr<CSceneryAside> aside = effects ? nullptr : std::make_unique<CSceneryAside>(world);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Frame(game);
        }
        for (auto _ : state) {
            Frame(game);
        }
    }
    config->SetElementBool("volumeShadows", true);
    game.ClearLevel();
}

// The level of `cars` cars under held keys, after its warm-up frames; false, with the benchmark skipped,
// when it could not be built on the null video back end.
bool StartWarmedUpLevel(benchmark::State& state, std::uint8_t cars)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    if (!run.nullVideo || !run.ready || !StartLevel(game, cars, false)) {
        state.SkipWithError("the staged level could not be built on the null video back end");
        return false;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Frame(game);
    }
    return true;
}

// The clutter cell of the view's eye.
gd::SClutterCell EyeCell(ox::Camera* camera)
{
    const ox::Vector3& eye = ox::FrameGetWorldMatrix(ox::CameraGetFrame(camera))->pos;
    return gd::SClutterCell{std::floor(eye.x / gd::CTerrainClutter::kCellSize),
                            std::floor(eye.z / gd::CTerrainClutter::kCellSize)};
}

// Frames of the player's car alone in which the clutter fills a cell, or fills none. Before each, with
// the clock stopped, the clutter is reset: for a fill, around the cell past the eye's in z and then
// moved back to the eye's, so that the frame's update fills the first of the row queued behind it
// (525 items drawn with it); without one, around the eye's own cell with nothing queued (675 items).
void BM_GameFrameClutterFill(benchmark::State& state)
{
    const bool fill = state.range(0) != 0;
    gd::CGame& game = gd::GetGame();
    if (!StartWarmedUpLevel(state, 1)) {
        return;
    }
    if (!game.pWorld->clutter) {
        state.SkipWithError("the staged level has no clutter");
        return;
    }
    gd::CTerrainClutter& clutter = *game.pWorld->clutter;
    ox::Camera* camera = game.pCameraManager->GetViewCamera();
    std::size_t filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const gd::SClutterCell eye = EyeCell(camera);
        if (fill) {
            clutter.ResetAt(gd::SClutterCell{eye.fX, eye.fZ + 1.0f});
            clutter.Update(camera);
        } else {
            clutter.ResetAt(eye);
        }
        const std::size_t before = clutter.GetItems().size();
        state.ResumeTiming();
        Frame(game);
        filled += clutter.GetItems().size() > before ? 1 : 0;
    }
    state.counters["frames_filling"] = static_cast<double>(filled) / static_cast<double>(state.iterations());
    game.ClearLevel();
}

// The models under the entity whose shadow volumes the last update left in view, depth first.
void CollectCastersInView(const gd::CEntity& entity, std::vector<gd::CModel*>& casters)
{
    const auto* placed = dynamic_cast<const gd::CStaticEntity*>(&entity);
    const gd::CShadowVolume* volume =
        placed && placed->model && placed->model->IsInWorld() ? placed->model->GetShadowVolume() : nullptr;
    if (volume && volume->IsVisible() && volume->GetSilhouette()) {
        casters.push_back(placed->model);
    }
    for (const gd::CEntity* child = entity.GetFirstChild(); child; child = child->GetNextSibling()) {
        CollectCastersInView(*child, casters);
    }
}

// The shadow volumes of every caster in view built afresh (1), against drawing those casters' models
// once (0), on the level of sixteen cars after its warm-up: the builders are made from the casters'
// own shadow meshes, so that the level's volumes keep their rebuild timing.
void BM_ShadowVolumesOfCastersInView(benchmark::State& state)
{
    const bool build = state.range(0) != 0;
    gd::CGame& game = gd::GetGame();
    if (!StartWarmedUpLevel(state, 16)) {
        return;
    }
    if (!game.pWorld->volumeShadows) {
        state.SkipWithError("the staged level draws no shadows");
        return;
    }
    std::vector<gd::CModel*> casters;
    CollectCastersInView(*game.pWorld, casters);
    std::vector<std::unique_ptr<gd::CShadowSilhouette>> builders;
    int volumeVertices = 0;
    for (gd::CModel* caster : casters) {
        builders.push_back(gd::CShadowSilhouette::Init(caster->GetShadowVolume()->GetAtomic()));
        builders.back()->Build(gd::CShadowSilhouette::kBuildAlways);
        volumeVertices += builders.back()->GetVertexCount();
    }
    ox::Camera* camera = game.pCameraManager->GetViewCamera();
    if (build) {
        for (auto _ : state) {
            for (const auto& builder : builders) {
                builder->Build(gd::CShadowSilhouette::kBuildAlways);
            }
        }
    } else if (ox::CameraBeginUpdate(camera)) {
        for (auto _ : state) {
            for (gd::CModel* caster : casters) {
                caster->Render();
            }
        }
        ox::CameraEndUpdate(camera);
    } else {
        state.SkipWithError("the view's camera could not begin its update");
    }
    state.counters["casters"] = static_cast<double>(casters.size());
    state.counters["volume_vertices"] = volumeVertices;
    game.ClearLevel();
}

}  // namespace

// The road warriors in the level and whether bots drive them: the player's car alone, or sixteen with
// it under held keys or driven by fifteen bots. The ratio of the first two is the cost of the crowd,
// that of the last two the cost of the bots' planning and driving.
BENCHMARK(BM_GameFrame)
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1200)
    ->Repetitions(3);
// The player's car alone with the sky, the flare, the clutter and the shadows (1) or with none of the
// four (0); each in a program of its own, as the models read their shadow meshes once.
BENCHMARK(BM_GameFrameEffects)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_GameFrameClutterFill)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);
// Building the shadow volumes of every caster in view (1) against drawing their models once (0).
BENCHMARK(BM_ShadowVolumesOfCastersInView)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(2000);
// The played level against BM_GameFrame/16/0: the same cars under held keys, without projects or scripts.
BENCHMARK(BM_PlayedFrame)->Unit(benchmark::kMillisecond)->Iterations(1200);
