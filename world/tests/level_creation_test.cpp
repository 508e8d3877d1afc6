/*
 * Checks the steps that fill a level with vehicles, waypoint graphs and a player, and the Clear
 * that empties it again. The tests call the world's creation methods directly, on top of the
 * vehicle fixture's level, then compare the world's lists, the camera manager's views and the menu
 * state. World, definitions and managers are reached through shared objects, so what a test
 * changes there has to be put back. Order counts: a local vehicle can be assigned only from road
 * warriors already created, and a player spawns only once one is assigned.
 */
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/models/model_manager.h"
#include "presentation/ui/ui_entity.h"
#include "world/drone.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gd {

namespace {

// The vehicle fixture's level, with objective vehicles and drones on the light car's model; the world
// owns the grid, as a created level does, and is cleared after each test.
class LevelCreation : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        world = m_world;
        // release() gives up the fixture's own hold on the grid, leaving the world as its one
        // owner; if both kept it, it would be freed twice.
        world->surfaceGrid = m_grid.release();
        for (const int vehicleClass : {kVehicleClassObjective, kVehicleClassDrone}) {
            // Saved in loop order, the objective class at index 0 and the drone class at 1;
            // TearDown restores by those positions.
            m_savedClasses.push_back(GetWorldDefinitions().vehicleDefs[vehicleClass]);
            GetWorldDefinitions().vehicleDefs[vehicleClass] = LightCar();
        }
    }
    void TearDown() override
    {
        // Clear runs while the base fixture is still set up. It also follows tests that have
        // already cleared the world, so clearing twice in a row has to work.
        world->Clear();
        GetWorldDefinitions().vehicleDefs[kVehicleClassObjective] = m_savedClasses[0];
        GetWorldDefinitions().vehicleDefs[kVehicleClassDrone] = m_savedClasses[1];
        VehicleTest::TearDown();
    }

    CWorldEntity* world = nullptr;
    std::vector<SVehicleDefinition> m_savedClasses;
};

TEST_F(LevelCreation, VehiclesAreCappedPerCallAndNumberedInCreationOrder)
{
    // Asking for 40 still answers true: the call makes 16 and drops the rest without reporting a
    // failure.
    EXPECT_TRUE(world->CreateRoadWarriors(40));
    EXPECT_EQ(world->roadWarriors.size(), 16u);
    world->Clear();
    // Clear emptied the groups as well, and vehicles are parented to the vehicle group, so the
    // groups are made again first.
    world->CreateGroups();
    // Two calls of 10 give 20 road warriors, more than one call may make, so the limit holds per
    // call and not for the level. Drones stop at 20 of 30 and objective vehicles at 20 of 21.
    // Slots run 0 to 9, 10 to 29, 30 to 39 and 40 to 59 in the order of the calls.
    EXPECT_TRUE(world->CreateRoadWarriors(10));
    EXPECT_TRUE(world->CreateDrones(30));
    EXPECT_TRUE(world->CreateRoadWarriors(10));
    EXPECT_TRUE(world->CreateObjectiveVehicles(21));
    ASSERT_EQ(world->roadWarriors.size(), 20u);
    ASSERT_EQ(world->drones.size(), 20u);
    ASSERT_EQ(world->objectiveVehicles.size(), 20u);
    ASSERT_EQ(world->vehicles.size(), 60u);
    // listIndex counts within the road warriors, slot within the list of all vehicles: the car
    // with listIndex 10 has slot 30.
    for (std::size_t i = 0; i < world->roadWarriors.size(); ++i) {
        EXPECT_EQ(world->roadWarriors[i]->listIndex, i);
        EXPECT_EQ(world->vehicles[world->roadWarriors[i]->slot], world->roadWarriors[i]);
    }
    EXPECT_EQ(world->roadWarriors[10]->slot, 30) << "the second road-warrior call follows the drones";
    for (std::size_t i = 0; i < world->vehicles.size(); ++i) {
        EXPECT_EQ(world->vehicles[i]->slot, i);
        EXPECT_EQ(world->vehicles[i]->GetParent(), &world->groups[kGroupVehicles]);
    }
    EXPECT_TRUE(std::all_of(world->drones.begin(), world->drones.end(),
                            [](const CDrone* drone) { return drone->screenName == "Drone"; }));
    const std::vector<CCameraEntity*>& views = GetCameraManager()->GetViews();
    ASSERT_EQ(views.size(), 40u) << "road warriors and drones get views, objective vehicles none";
    EXPECT_EQ(views[0]->pTarget, world->roadWarriors[0]);
    EXPECT_EQ(views[10]->pTarget, world->drones[0]);
    EXPECT_EQ(views[30]->pTarget, world->roadWarriors[10]);
    world->Clear();
    EXPECT_TRUE(GetCameraManager()->GetViews().empty()) << "the views go with the level";
}

TEST_F(LevelCreation, EdgeEndsResolveAmongTheirOwnGraphsWaypoints)
{
    // The fields are id, x, y, z, w and junction; the junction of 9 passed in is not kept, as a
    // new waypoint starts at -1.
    world->AddWaypoint(kGraphKorvath, SWaypoint{7.0f, 1.0f, 2.0f, 3.0f, 4.0f, 9.0f});
    world->AddWaypoint(kGraphKorvath, SWaypoint{8.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f});
    world->AddWaypoint(kGraphKorvathA, SWaypoint{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 9.0f});
    EXPECT_EQ(world->GetWaypoints(kGraphKorvath)[1].junction, -1.0f);

    // After the graph come the edge's id, its type and the ids of its two ends. An end is stored
    // with the waypoint's position in the list as its id: 8 was added second and becomes 1, 7 was
    // added first and becomes 0.
    world->AddEdge(kGraphKorvath, 3, 1, 8, 7);
    world->AddEdge(kGraphKorvath, 4, 0, 99, 8);
    // Waypoints 7 and 8 belong to the other graph. Here they are unknown, so both ends fall back
    // to this graph's single waypoint, at position 0.
    world->AddEdge(kGraphKorvathA, 5, 2, 7, 8);
    const auto& edges = world->GetEdges(kGraphKorvath);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].id, 3);
    EXPECT_EQ(edges[0].type, 1);
    EXPECT_EQ(edges[0].from.id, 1.0f);
    EXPECT_EQ(edges[0].from.x, 5.0f);
    EXPECT_EQ(edges[0].to.id, 0.0f);
    EXPECT_EQ(edges[0].to.w, 4.0f);
    EXPECT_EQ(edges[1].from.id, 0.0f) << "an unknown id links from the first waypoint";
    const auto& depot = world->GetEdges(kGraphKorvathA);
    ASSERT_EQ(depot.size(), 1u);
    EXPECT_EQ(depot[0].from.id, 0.0f);
    EXPECT_EQ(depot[0].to.id, 0.0f);
}

// An unknown end normally falls back to the graph's first waypoint; an empty graph has none, so
// the edge is dropped.
TEST_F(LevelCreation, AnEdgeBeforeAnyWaypointIsSkippedWithAWarning)
{
    ::testing::internal::CaptureStderr();
    world->AddEdge(kGraphDrone, 1, 0, 1, 2);
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(world->GetEdges(kGraphDrone).empty());
    EXPECT_NE(output.find("Warning"), std::string::npos) << output;
}

// Hands out a fixed peer as this machine's.
class CPeerNetwork : public CWorldNetwork {
public:
    netlib::SPeerId GetLocalPeerId() const override { return netlib::SPeerId{0x7F000001u, 7000, 3}; }
};

TEST_F(LevelCreation, AssigningALocalVehicleStartsTheLevelOnlyForAnExistingRoadWarrior)
{
    world->CreateRoadWarriors(2);
    EXPECT_EQ(world->AssignLocalVehicle(2), nullptr) << "a slot past the list";
    EXPECT_FALSE(world->running);
    EXPECT_EQ(world->localVehicle, nullptr);

    CPeerNetwork network;
    SetWorldNetwork(&network);
    CRoadWarrior* vehicle = world->AssignLocalVehicle(1);
    // The network is a local object, so it is unhooked before the ASSERT below, which could leave
    // the test early with the world still pointing at it.
    SetWorldNetwork(nullptr);
    ASSERT_EQ(vehicle, world->roadWarriors[1]);
    EXPECT_EQ(world->localVehicle, vehicle);
    EXPECT_TRUE(world->running);
    EXPECT_TRUE(vehicle->isLocalPlayer);
    EXPECT_TRUE(vehicle->playerDriven);
    EXPECT_TRUE(vehicle->ownerPeer == network.GetLocalPeerId());
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuSpawnSelection) << "a vehicle not yet alive chooses its spawn";
}

TEST_F(LevelCreation, TheAssignedVehiclesOwnViewBecomesCurrentAndOneIsAddedOnlyWhenNoneFollowsIt)
{
    world->CreateRoadWarriors(2);
    CCameraManager& cameras = *GetCameraManager();
    ASSERT_EQ(cameras.GetViews().size(), 2u);
    world->AssignLocalVehicle(1);
    EXPECT_EQ(cameras.GetViews().size(), 2u) << "the view made with the car";
    EXPECT_TRUE(cameras.CurrentViewFollows(world->roadWarriors[1]));

    // This leaves one view, so the count of 2 after the next assignment shows that a view was
    // added for the car.
    cameras.RemoveViewsOf(world->roadWarriors[0]);
    world->AssignLocalVehicle(0);
    ASSERT_EQ(cameras.GetViews().size(), 2u) << "a car without a view gets one";
    EXPECT_TRUE(cameras.CurrentViewFollows(world->roadWarriors[0]));
}

TEST_F(LevelCreation, ThePlayerSpawnsTwentyUnitsAboveTheTerrainOnlyWithALocalVehicle)
{
    Vec3 position(100.0f, -5.0f, 120.0f);
    // Without a local vehicle the call refuses and leaves the caller's position as it was.
    EXPECT_FALSE(world->SpawnPlayer(0, position));
    EXPECT_EQ(position.y, -5.0f);

    world->CreateRoadWarriors(1);
    CRoadWarrior* vehicle = world->AssignLocalVehicle(0);
    world->spawnTime = 9.0f;
    // The position is passed by reference and its height rewritten from the terrain: the -5 gives
    // way to kGround + 20. The spawn timer, set to 9 above, starts again from 0.
    EXPECT_TRUE(world->SpawnPlayer(0, position));
    EXPECT_EQ(position.y, kGround + 20.0f);
    EXPECT_EQ(world->spawnTime, 0.0f);
    EXPECT_EQ(vehicle->vehicleType, 0);
    EXPECT_TRUE(vehicle->inPlay);
}

TEST_F(LevelCreation, PreloadingLoadsEveryModelTheDefinitionsName)
{
    CWorldDefinitions& definitions = GetWorldDefinitions();
    const CWorldDefinitions saved = definitions;
    const test_models::SPart body{0, Vec3(), 1.0f};
    std::vector<std::string> names;
    // Writes a small model under a file name numbered by the count so far and points the
    // definition at it. As no two paths are equal, each should add one model set.
    const auto name = [&](std::string& path) {
        path = "preload" + std::to_string(names.size()) + ".dff";
        Write(path, {body});
        names.push_back(path);
    };
    for (SVehicleDefinition& vehicle : definitions.vehicleDefs) {
        name(vehicle.strModelPath);
    }
    for (SWeaponDefinition& weapon : definitions.weaponDefs) {
        name(weapon.strModelPath);
        name(weapon.strMuzzleFlash);
    }
    name(definitions.weaponEffects[5].strModelPath);
    name(definitions.weaponEffects[6].strModelPath);
    name(definitions.korvathDef.strRadarModelPath);
    name(definitions.korvathDef.strRadarDamagePath);
    name(definitions.korvathDef.strPipesModelPath);
    name(definitions.korvathDef.strPipesDamagePath);
    const std::size_t before = GetModelManager().GetSetCount();
    world->PreloadResources();
    // Six vehicles, eight weapons with a model and a muzzle flash each, two effects and four radar
    // and pipe models: 28 files.
    EXPECT_EQ(names.size(), 6u + 16u + 2u + 4u);
    EXPECT_EQ(GetModelManager().GetSetCount(), before + names.size());
    world->PreloadResources();
    // The definitions are shared, so the copy goes back before later tests can meet the preload
    // names.
    definitions = saved;
    EXPECT_EQ(GetModelManager().GetSetCount(), before + names.size()) << "each model is read once";
}

TEST_F(LevelCreation, ClearEmptiesTheLevelAndASecondClearDetachesNothing)
{
    world->CreateRoadWarriors(3);
    world->CreateDrones(2);
    world->AddWaypoint(kGraphFuelTruck, SWaypoint{});
    world->AssignLocalVehicle(0);
    CAudioSystem& audio = *GetAudioSystem();
    audio.SetListener(Vec3(), Vec3(), Vec3(0, 0, 1), Vec3(0, 1, 0));
    SSoundInstance looping;
    SSoundInstance oneShot;
    oneShot.bOneShot = true;
    for (SSoundInstance* sound : {&looping, &oneShot}) {
        audio.RegisterSound(sound);
        ASSERT_TRUE(sound->bRegistered);
    }
    // Both sounds are locals that the audio system still lists; Clear has to empty its lists
    // before they go out of scope.
    world->Clear();
    EXPECT_TRUE(audio.GetLoopingSounds().empty());
    EXPECT_TRUE(audio.GetOneShotSounds().empty());
    EXPECT_FALSE(world->running);
    EXPECT_EQ(world->localVehicle, nullptr);
    EXPECT_TRUE(world->vehicles.empty());
    EXPECT_TRUE(world->roadWarriors.empty());
    EXPECT_TRUE(world->drones.empty());
    EXPECT_TRUE(world->GetWaypoints(kGraphFuelTruck).empty());
    EXPECT_TRUE(world->groups.empty());
    EXPECT_EQ(world->GetFirstChild(), nullptr);

    // A child that is not one of the groups stays attached through Clear, which shows that only
    // the groups are detached.
    CEntity other;
    other.Attach(world);
    world->Clear();
    EXPECT_EQ(world->GetFirstChild(), &other) << "no group left to detach";
    other.Detach();
}

}  // namespace

}  // namespace gd
