/*
 * Builds a level into the world and takes it out again. CreateWorld comes first: it loads the
 * engine world, then sets up lights, scenery, physics and groups around it, and gives up at the
 * first step that fails. The creation calls then add vehicles, waypoints, edges, spawn points and
 * obstacles, numbering the listed entities by their place in the world's lists. AssignLocalVehicle
 * picks the player's car, and SpawnPlayer needs that choice made. Vehicles sit both in the shared
 * list and in a list or pointer of their own kind; Clear deletes them through the latter and only
 * empties the former.
 */
#include "base/config_system.h"
#include "base/message.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/world/light.h"
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "physics/physics.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/lens_flare.h"
#include "presentation/effects/shadow_pass.h"
#include "presentation/effects/skybox.h"
#include "presentation/effects/terrain_clutter.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_report.h"
#include "world/drone.h"
#include "world/euler_rotation.h"
#include "world/gib_manager.h"
#include "world/korvath_tank.h"
#include "world/level_loading_steps.h"
#include "world/level_world_load.h"
#include "world/objective_vehicle.h"
#include "world/obstacle.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"
#include "world/trigger_manager.h"
#include "world/world_ai.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <algorithm>
#include <string>

// How a level is built into the world by its script and taken out again.
namespace gd {

namespace {

// These limits hold for one call, not for the level: asking for 40 road warriors makes 16, and a
// second call can add up to 16 more.
constexpr std::uint8_t kMostRoadWarriorsPerCall = 16;
constexpr std::uint8_t kMostOthersPerCall = 20;
constexpr float kSpawnHeightAboveTerrain = 20.0f;
constexpr float kKorvathHeightAboveTerrain = 12.0f;
// The weapon effects that carry a model of their own.
constexpr int kPreloadedWeaponEffects[] = {5, 6};

ox::WorldSector* PrepareSector(ox::WorldSector* sector, void*)
{
    ox::NormalMapWorldSectorSetup(sector);
    ox::MaterialEffectsWorldSectorEnable(sector);
    return sector;
}

// A grey light: the level goes into all three colour channels, so 0.4 gives 0.4, 0.4, 0.4 with
// alpha 1. Null when the engine makes no light, which the caller has to check.
ox::Light* MakeLight(std::int32_t type, float level)
{
    ox::Light* light = ox::LightCreate(type);
    if (light) {
        const ox::LightColor colour{level, level, level, 1.0f};
        ox::LightSetColor(light, &colour);
    }
    return light;
}

// False both when there is no physics and when the physics refuses the message, so a true answer
// also proves that GetPhysics() is not null.
bool SendToPhysics(std::int32_t messageId)
{
    CPhysics* physics = GetPhysics();
    SMessage message;
    message.iId = messageId;
    return physics && physics->HandleMessage(message);
}

// Appends count vehicles of a kind, each numbered by its place in vehicles and in its own list, with a
// view of each when asked.
template <typename TVehicle>
void CreateVehicles(CWorldEntity& world, std::vector<TVehicle*>& list, std::uint8_t count, std::uint8_t most,
                    bool withViews)
{
    const std::uint8_t made = std::min(count, most);
    for (std::uint8_t i = 0; i < made; ++i) {
        // Both numbers are taken before the vehicle is appended, so they equal the places it is
        // about to get: with 3 vehicles in the world and 1 in this list, the new one is numbered 3
        // and 1.
        auto* vehicle =
            new TVehicle(static_cast<std::uint8_t>(world.vehicles.size()), static_cast<std::uint8_t>(list.size()));
        world.vehicles.push_back(vehicle);
        list.push_back(vehicle);
        CCameraManager* cameras = GetCameraManager();
        if (withViews && cameras) {
            cameras->AddVehicleView(vehicle);
        }
    }
}

// Sky box, clutter and lens flare leave a level the same way.
template <typename TScenery> void ReleaseScenery(TScenery*& scenery)
{
    // The pointer comes in by reference and is set to null, so a second Clear, or one after a
    // level that never got this far, finds nothing to release.
    if (scenery) {
        scenery->Release();
        delete scenery;
        scenery = nullptr;
    }
}

ox::Quaternion OrientationFromDegrees(const Vec3& rotation)
{
    ox::Quaternion orientation{};
    QuaternionFromEulerAngles(orientation, rotation.x, rotation.y, rotation.z);
    return orientation;
}

// The scripts choose the types: one past a definitions table is refused, not read.
bool IsDefinitionType(int type, int slots, const char* what)
{
    // Valid types run from 0 to slots - 1: with 4 slots, 3 passes while 4 and -1 are refused with
    // a warning.
    if (type >= 0 && type < slots) {
        return true;
    }
    ShellReportWarning(
        (std::string(what) + " type " + std::to_string(type) + " has no definition: nothing made").c_str());
    return false;
}

// For lists that own their entities. The shared vehicles list must not come here, since its
// pointers are deleted through the lists of each kind.
template <typename TEntity> void DeleteAll(std::vector<TEntity*>& list)
{
    for (TEntity* entity : list) {
        delete entity;
    }
    list.clear();
}

}  // namespace

// A false answer undoes nothing: what was made up to that point stays in the members, where Clear
// finds it.
bool CWorldEntity::CreateWorld()
{
    if (!BeginLevelLoadingStep("archive")) {
        return false;
    }
    hud.LoadTextures();
    levelBounds = MakeLevelBounds(levelDef);
    // A grid left from an earlier call is freed before the new one takes its place; deleting null
    // does nothing.
    delete surfaceGrid;
    surfaceGrid = new CSurfaceGrid();
    engineWorld = LoadLevelWorld();
    if (!engineWorld || !BeginLevelLoadingStep("world")) {
        return false;
    }
    GetModelManager().SetEngineWorld(engineWorld);
    // Without a config system normal mapping stays on.
    bool normalMapping = true;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementBool("normalMappping", &normalMapping);
    }
    if (normalMapping) {
        ox::NormalMapWorldEnable(engineWorld);
    }
    ox::WorldForAllSectors(engineWorld, &PrepareSector, nullptr);
    CreateLights();
    hud.LoadResources();
    skybox = new CSkybox();
    lensFlare = new CLensFlare();
    skybox->Load(levelDef.strSkyBoxPath);
    gibs = new CGibManager();
    // Only the first vehicle class is open at the start; CreateSpawn sets these flags as spawn
    // points are made.
    availableVehicles = {true, false, false};
    localVehicle = nullptr;
    RestartCycleTimers();
    // The physics sizes its spaces, terrain and walls by the engine world's box.
    if (CPhysics* physics = GetPhysics()) {
        // Handed over before kMsgInitialise, because the physics needs the box when it starts. The
        // upper corner goes first, then the lower.
        const ox::BoundingBox& box = engineWorld->box;
        physics->SetEngineWorldBox(Vec3(box.sup.x, box.sup.y, box.sup.z), Vec3(box.inf.x, box.inf.y, box.inf.z));
    }
    // Missing physics ends the level here too, which is why the terrain call below uses
    // GetPhysics() without a check.
    if (!SendToPhysics(kMsgInitialise)) {
        ShellReportWarning("The level cannot be played: its physics did not start");
        return false;
    }
    if (!GetPhysics()->CreateTerrain()) {
        ShellReportWarning("The level cannot be played: its physics could not make the terrain");
        return false;
    }
    clutter = new CTerrainClutter(levelBounds.vHigh);
    clutter->LoadAtomicGroups();
    ShadowInitScreenQuad();
    CreateGroups();
    if (CEffectManager* effects = GetEffectManager()) {
        effects->LoadLaserBeams();
    }
    // What the level script creates next runs before the game's own next step.
    return BeginLevelLoadingStep("creation calls");
}

// Needs engineWorld. Failure is not reported to CreateWorld: the level goes on with whatever
// lights were made, and without an ambient light no main light is tried.
void CWorldEntity::CreateLights()
{
    ambientLight = MakeLight(ox::kLightAmbient, 0.4f);
    if (!ambientLight) {
        return;
    }
    ox::WorldAddLight(engineWorld, ambientLight);
    mainLight = MakeLight(ox::kLightDirectional, 0.9f);
    // The frame is made only for an existing light, so one null test covers both a missing light
    // and a missing frame.
    ox::Frame* frame = mainLight ? ox::FrameCreate() : nullptr;
    if (!frame) {
        return;
    }
    const ox::Vector3 xAxis{1.0f, 0.0f, 0.0f};
    const ox::Vector3 yAxis{0.0f, 1.0f, 0.0f};
    // The first turn replaces whatever the frame held and the second is applied after it: 25 about
    // x, then 99 about y. Swapping them would point the light elsewhere.
    ox::FrameRotate(frame, &xAxis, 25.0f, ox::kCombineReplace);
    ox::FrameRotate(frame, &yAxis, 99.0f, ox::kCombinePostConcat);
    ox::LightSetFrame(mainLight, frame);
    ox::WorldAddLight(engineWorld, mainLight);
    ox::NormalMapSetLights(mainLight, ambientLight);
    ShadowSetLight(mainLight);
}

// Has to run while engineWorld still exists, because the lights are taken out of it before they
// are destroyed.
void CWorldEntity::DestroyLights()
{
    if (mainLight) {
        ox::WorldRemoveLight(engineWorld, mainLight);
        if (ox::Frame* frame = ox::LightGetFrame(mainLight)) {
            // The light lets go of its frame before the frame is destroyed, so it does not hold a
            // dead pointer.
            ox::LightSetFrame(mainLight, nullptr);
            ox::FrameDestroy(frame);
        }
        ox::LightDestroy(mainLight);
        mainLight = nullptr;
    }
    if (ambientLight) {
        ox::WorldRemoveLight(engineWorld, ambientLight);
        ox::LightDestroy(ambientLight);
        ambientLight = nullptr;
    }
    // CreateLights gave both pointers to the normal mapping, which must not keep them once the
    // lights are gone.
    ox::NormalMapSetLights(nullptr, nullptr);
}

bool CWorldEntity::CreateRoadWarriors(std::uint8_t count)
{
    CreateVehicles(*this, roadWarriors, count, kMostRoadWarriorsPerCall, true);
    return true;
}

bool CWorldEntity::CreateObjectiveVehicles(std::uint8_t count)
{
    CreateVehicles(*this, objectiveVehicles, count, kMostOthersPerCall, false);
    return true;
}

bool CWorldEntity::CreateDrones(std::uint8_t count)
{
    // Only the drones of this call are named: with 3 already there and 2 made, the loop covers
    // places 3 and 4.
    const std::size_t first = drones.size();
    CreateVehicles(*this, drones, count, kMostOthersPerCall, true);
    for (std::size_t i = first; i < drones.size(); ++i) {
        drones[i]->screenName = "Drone";
    }
    return true;
}

bool CWorldEntity::CreateKorvath(const Vec3& position)
{
    // A level has one tank: a second would replace the first in korvathTank and leak it.
    if (korvathTank) {
        ShellReportWarning("The level already has its Korvath tank: a second one is not created");
        return false;
    }
    // The tank takes its slot from the shared list alone, as it has no list of its own;
    // korvathTank is the pointer Clear deletes it through.
    korvathTank = new CKorvathTank(static_cast<std::uint8_t>(vehicles.size()));
    vehicles.push_back(korvathTank);
    korvathTank->screenName = "Korvath";
    if (CCameraManager* cameras = GetCameraManager()) {
        cameras->AddKorvathView(korvathTank);
    }
    // The caller's height does not become the tank's: over ground at 7.5 it is placed at 19.5, and
    // without a surface grid the ground counts as 0, giving 12.
    const float ground = surfaceGrid ? surfaceGrid->GetHeight(position) : 0.0f;
    korvathTank->position = Vec3(position.x, ground + kKorvathHeightAboveTerrain, position.z);
    return true;
}

// The junction is reset to -1 on a copy, whatever the caller put there.
void CWorldEntity::AddWaypoint(int graph, const SWaypoint& waypoint)
{
    SWaypoint added = waypoint;
    added.junction = -1.0f;
    GetWaypoints(graph).push_back(added);
}

// Waypoints must be added before the edges that use them: the ends are looked up and copied now,
// so later changes to the list do not reach an edge already made.
void CWorldEntity::AddEdge(int graph, std::int32_t id, std::int32_t type, std::int32_t fromId, std::int32_t toId)
{
    const std::vector<SWaypoint>& list = GetWaypoints(graph);
    if (list.empty()) {
        ShellReportWarning(("Edge " + std::to_string(id) + " of waypoint graph " + std::to_string(graph) +
                            " comes before any waypoint of it: skipped")
                               .c_str());
        return;
    }
    // An end whose id names no waypoint links from the first one.
    const auto end = [&list](std::int32_t wanted) {
        // Waypoint ids are floats, so the wanted id is converted before comparing, and the first
        // match wins. With ids 10, 20 and 30, wanting 20 gives place 1; wanting 99 leaves place 0.
        std::size_t position = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == static_cast<float>(wanted)) {
                position = i;
                break;
            }
        }
        SWaypoint copy = list[position];
        // In an edge, an end's id is its place in the waypoint list and no longer the script's id:
        // the waypoint with id 20 in the example becomes 1.
        copy.id = static_cast<float>(position);
        return copy;
    };
    GetEdges(graph).push_back(SWaypointEdge{id, type, end(fromId), end(toId)});
}

// Goes through the definitions, then the effects, so the definitions' models are still added when
// there is no effect manager.
void CWorldEntity::PreloadResources()
{
    CModelManager& models = GetModelManager();
    const CWorldDefinitions& definitions = GetWorldDefinitions();
    for (const SVehicleDefinition& vehicle : definitions.vehicleDefs) {
        models.AddModel(vehicle.strModelPath);
    }
    for (const SWeaponDefinition& weapon : definitions.weaponDefs) {
        models.AddModel(weapon.strModelPath);
        models.AddModel(weapon.strMuzzleFlash);
    }
    for (const int effect : kPreloadedWeaponEffects) {
        models.AddModel(definitions.weaponEffects[effect].strModelPath);
    }
    const SKorvathDefinition& korvath = definitions.korvathDef;
    for (const std::string* path : {&korvath.strRadarModelPath, &korvath.strRadarDamagePath, &korvath.strPipesModelPath,
                                    &korvath.strPipesDamagePath}) {
        models.AddModel(*path);
    }
    const CEffectManager* effects = GetEffectManager();
    if (!effects) {
        return;
    }
    CTextureManager& textures = GetTextureManager();
    for (const auto& [name, effect] : effects->GetEffectMap()) {
        for (const SGibInfo* gib : effect.gibs) {
            models.AddModel(gib->modelName);
        }
        for (const SParticleInfo* particle : effect.particles) {
            // The returned texture is not used here; the call is made for its effect on the
            // texture manager.
            textures.GetTexture(particle->sTextureName);
        }
    }
}

CSpawnPoint* CWorldEntity::CreateSpawn(int type, bool activated, const Vec3& where, const Vec3& rotation,
                                       std::string name)
{
    if (!IsDefinitionType(type, static_cast<int>(GetWorldDefinitions().spawnDefs.size()), "Spawn point")) {
        return nullptr;
    }
    // The lowest types double as indices into availableVehicles, and the check above has already
    // ruled out negative ones. A later spawn point of the same type overwrites the flag.
    if (type <= kSpawnHeavyVehicles) {
        availableVehicles[static_cast<std::size_t>(type)] = activated;
    }
    auto* building = new CSpawnPoint(static_cast<std::uint8_t>(spawnPoints.size()), type, where,
                                     OrientationFromDegrees(rotation), name);
    spawnPoints.push_back(building);
    building->SetIsActivated(activated, true, false);
    CTriggerManager& triggers = GetTriggerManager();
    building->nearTrigger =
        triggers.AddProximityTrigger(building, building->activeRadius, "OnRWNearBuilding", kTriggerRoadWarriors);
    // A plain spawn point gets only the road warrior trigger; the others also get one for drones,
    // with the radius from their definition.
    if (type != kSpawnPlain) {
        building->droneTrigger = triggers.AddProximityTrigger(building, building->spawnDefinition->fDroneRadius,
                                                              "OnDroneDiscoverBuilding", kTriggerDrones);
    }
    return building;
}

bool CWorldEntity::CreateObstacle(int type, const Vec3& where, const Vec3& rotation)
{
    // A negative type means no obstacle and counts as success, so it is answered before the table
    // check, which would warn and return false.
    if (type < 0) {
        return true;
    }
    if (!IsDefinitionType(type, static_cast<int>(GetWorldDefinitions().obstacleDefs.size()), "Obstacle")) {
        return false;
    }
    auto* obstacle = new CObstacle(type, where, OrientationFromDegrees(rotation));
    obstacle->listIndex = static_cast<std::uint8_t>(obstacles.size());
    obstacles.push_back(obstacle);
    return true;
}

// An index without a road warrior answers null and leaves the current local vehicle as it was.
CRoadWarrior* CWorldEntity::AssignLocalVehicle(std::uint8_t index)
{
    CRoadWarrior* vehicle = GetRoadWarrior(index);
    if (!vehicle) {
        return nullptr;
    }
    localVehicle = vehicle;
    vehicle->isLocalPlayer = true;
    vehicle->SetAuthority(true);
    vehicle->playerDriven = true;
    vehicle->SetOwnerPeerId(GetWorldNetwork().GetLocalPeerId());
    // The car's view was made with the car; a second one is added only when none follows it.
    CCameraManager* cameras = GetCameraManager();
    if (cameras && !cameras->SelectViewOfEntity(vehicle)) {
        cameras->AddVehicleView(vehicle);
        cameras->SelectViewOfEntity(vehicle);
    }
    running = true;
    // A car with health left goes straight into play; otherwise the player gets the spawn menu.
    if (vehicle->health > 0.0f) {
        GetUIEntity().CloseMenu();
    } else {
        GetUIEntity().OpenSpawnMenu();
    }
    return vehicle;
}

// The position is also an output: its height is overwritten, so the caller sees where the car was
// really placed. False when no local vehicle has been assigned.
bool CWorldEntity::SpawnPlayer(std::int32_t vehicleClass, Vec3& position)
{
    if (!localVehicle) {
        return false;
    }
    spawnTime = 0.0f;
    if (CConfigSystem* config = GetConfigSystem()) {
        // Read at each spawn, so a changed player name shows from the next spawn on.
        std::string name;
        if (config->GetElementString("playerName", &name)) {
            localVehicle->screenName = name;
        }
    }
    // Over ground at 5 the car starts at 25; without a surface grid it starts at 20.
    position.y = (surfaceGrid ? surfaceGrid->GetHeight(position) : 0.0f) + kSpawnHeightAboveTerrain;
    localVehicle->Spawn(vehicleClass, position, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    return true;
}

// Also copes with a level that was only partly built, since single objects are checked for null or
// deleted as null, and empty lists cost nothing. The order matters: users go before what they use.
void CWorldEntity::Clear()
{
    running = false;
    levelOutcome = kLevelNotEnded;
    localVehicle = nullptr;
    if (gibs) {
        gibs->Clear();
        delete gibs;
        gibs = nullptr;
    }
    SendToPhysics(kMsgShutdown);
    // Every view goes before the vehicles it follows.
    if (CCameraManager* cameras = GetCameraManager()) {
        cameras->Clear();
    }
    hud.ReleaseResources();
    DeleteAll(spawnPoints);
    DeleteAll(obstacles);
    DeleteAll(objectiveVehicles);
    DeleteAll(roadWarriors);
    DeleteAll(drones);
    delete korvathTank;
    korvathTank = nullptr;
    // These pointers were deleted just above through the lists of their kinds and korvathTank, so
    // the list is only emptied.
    vehicles.clear();
    for (CProjectile* projectile : projectiles) {
        projectile->Detach();
        delete projectile;
    }
    projectiles.clear();
    if (CEffectManager* effects = GetEffectManager()) {
        effects->ClearEffects();
    }
    if (CAudioSystem* audio = GetAudioSystem()) {
        audio->ClearSoundLists();
    }
    ReleaseScenery(skybox);
    ReleaseScenery(clutter);
    ReleaseScenery(lensFlare);
    // Lights come out and the model manager drops its pointer before the world they refer to is
    // destroyed.
    if (engineWorld) {
        DestroyLights();
        GetModelManager().SetEngineWorld(nullptr);
        ox::WorldDestroy(engineWorld);
        engineWorld = nullptr;
    }
    delete surfaceGrid;
    surfaceGrid = nullptr;
    for (int slot = 0; slot < kWaypointGraphCount; ++slot) {
        waypoints[slot].clear();
        edges[slot].clear();
    }
    GetWorldAI().Clear();
    DestroyGroups();
}

// Called at the end of Clear, after the entities are deleted. Without a full set of groups it does
// nothing, so a level that stopped before CreateGroups passes through.
void CWorldEntity::DestroyGroups()
{
    if (groups.size() != kWorldGroupCount) {
        return;
    }
    for (const int group :
         {kGroupProjectiles, kGroupVehicles, kGroupDynamic, kGroupObstacles, kGroupSpawnPoints, kGroupStatic}) {
        groups[group].Detach();
    }
    // The groups are freed only after the loop, so each one is detached while the others still
    // exist.
    groups.clear();
}

}  // namespace gd
