#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_mid_weapon_entity.h"
#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "ai/roadwarrior/ai_low_rw_drive.h"
#include "ai/roadwarrior/ai_mid_rw_entity.h"
#include "content/builder/level_layout.h"
#include "engine/core/frame.h"
#include "engine/core/vector.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "game/fixed_frame_clock.h"
#include "game/input.h"
#include "game/tests/game_run_fixture.h"
#include "net/client_claims.h"
#include "net/static_data.h"
#include "net/tests/scripted_client.h"
#include "physics/ode_session.h"
#include "physics/spatial_helpers.h"
#include "platform/crt/random.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "platform/fsound/call_log.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/models/collision_mesh.h"
#include "presentation/models/model.h"
#include "presentation/models/model_manager.h"
#include "presentation/ui/ui_entity.h"
#include "script/api/tests/setup_script_functions.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/obstacle.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"
#include "world/timed_trigger.h"
#include "world/vehicle_resting_height.h"
#include "world/wall_clock.h"
#include "world/waypoint.h"
#include "world/weapon.h"
#include "world/weapon_kind.h"
#include "world/wheel.h"
#include "world/world_network.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gd::test {
namespace {

// The game in a run folder of the staged content (its scripts copied, its data linked) with the sample
// level started single-player; what the start printed to the debugger output is kept. A test that sets
// `m_mapChanges` before this SetUp plays a test map script: the sample level's with those lines added;
// one that sets `m_seed` plays with the random numbers of that seed instead of the time's.
class SampleLevel : public StartedGame {
protected:
    void SetUp() override
    {
        UseStagedContent(m_folder);
        if (m_mapChanges) {
            WriteTestMap();
        }
        testing::internal::CaptureStderr();
        StartGame();
        if (m_seed != 0) {
            crt::SeedRandom(m_seed);
        }
        if (m_mapChanges) {
            GetConfigSystem()->SetElementString("mapScript", kTestMap);
        }
        const bool started = m_started && (m_hosted ? m_game.StartServer() : m_game.StartSinglePlayer());
        m_report = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << m_report;
        m_world = m_game.pWorld;
    }

    void WriteTestMap()
    {
        std::ifstream sample(m_folder.Root() / "scripts" / "Skarnholm.lua");
        std::ofstream map(m_folder.Root() / kTestMap);
        map << sample.rdbuf() << "\n" << m_mapChanges << "\n";
    }

    static bool IsFunction(const char* name)
    {
        lua_State* state = GetScripting().m_pLuaState;
        lua_getglobal(state, name);
        const bool function = lua_isfunction(state, -1);
        lua_pop(state, 1);
        return function;
    }

    static constexpr const char* kTestMap = "./scripts/TestMap.lua";
    const char* m_mapChanges = nullptr;
    unsigned int m_seed = 0;
    // Hosted as "-server" hosts it, on loopback, instead of played alone.
    bool m_hosted = false;
    std::string m_report;
    CWorldEntity* m_world = nullptr;
};

TEST_F(SampleLevel, TheLevelStandsWithEveryUnitAndStartsWithoutAWarning)
{
    EXPECT_EQ(m_report.find("Warning"), std::string::npos) << m_report;
    EXPECT_EQ(m_report.find("Error"), std::string::npos) << m_report;
    ASSERT_TRUE(m_world->HasLevel());
    EXPECT_NE(m_world->surfaceGrid, nullptr);
    for (int graph = 0; graph < kWaypointGraphCount; ++graph) {
        EXPECT_FALSE(m_world->GetWaypoints(graph).empty()) << "graph " << graph;
    }
    ASSERT_NE(m_world->korvathTank, nullptr);
    EXPECT_EQ(m_world->roadWarriors.size(), 16u);
    EXPECT_EQ(m_world->objectiveVehicles.size(), 2u);
    EXPECT_EQ(m_world->drones.size(), 4u);
    EXPECT_EQ(m_world->obstacles.size(), 12u);
    const std::vector<std::string> names = {"spawnpoint_light0", "spawnpoint_medium0",    "spawnpoint_heavy0",
                                            "spawnpoint_light1", "spawnpoint_objective0", "spawnpoint_objective1"};
    ASSERT_EQ(m_world->spawnPoints.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const CSpawnPoint& building = *m_world->spawnPoints[i];
        EXPECT_EQ(building.GetName(), names[i]);
        EXPECT_NE(building.normalModel, nullptr) << names[i];
        EXPECT_EQ(building.GetIsActivated(), i == 0) << names[i];
    }
    const std::size_t sets = GetModelManager().GetSetCount();
    GetModelManager().AddModel("data/models/gibs/gib_0.oxs");
    EXPECT_EQ(GetModelManager().GetSetCount(), sets) << "the effects' gib models are preloaded";
}

// A building's box as the physics holds it: the box of its collision mesh in the building's own frame,
// placed at the building's position and turned by its orientation.
class CBuildingBox {
public:
    explicit CBuildingBox(const CSpawnPoint& building)
        : m_position(building.position), m_orientation(building.orientation)
    {
        const CCollisionMesh* mesh = building.model ? building.model->GetCollisionMesh() : nullptr;
        if (mesh) {
            m_low = mesh->boxMinimum;
            m_high = mesh->boxMaximum;
        }
    }

    bool HasBox() const { return m_high.x > m_low.x; }
    Vec3 ToWorld(const Vec3& local) const { return m_position + QuaternionRotateVector(m_orientation, local); }
    Vec3 ToLocal(const Vec3& world) const
    {
        const ox::Quaternion back{-m_orientation.x, -m_orientation.y, -m_orientation.z, m_orientation.w};
        return QuaternionRotateVector(back, world - m_position);
    }
    // Whether the point lies within the box's outline on the ground, grown by the margin.
    bool Covers(const Vec3& world, float margin) const
    {
        const Vec3 local = ToLocal(world);
        return local.x > m_low.x - margin && local.x < m_high.x + margin && local.z > m_low.z - margin &&
               local.z < m_high.z + margin;
    }
    float Floor() const { return ToWorld(m_low).y; }
    const Vec3& Low() const { return m_low; }
    const Vec3& High() const { return m_high; }

private:
    Vec3 m_position;
    ox::Quaternion m_orientation;
    Vec3 m_low;
    Vec3 m_high;
};

// Every building stands on the ground all round: under its whole outline the ground lies at its floor,
// so that no car drives under a wall and none is buried in a slope.
TEST_F(SampleLevel, TheGroundUnderEveryBuildingLiesAtItsFloor)
{
    constexpr float kStep = 0.5f;
    for (const CSpawnPoint* building : m_world->spawnPoints) {
        SCOPED_TRACE(building->GetName());
        const CBuildingBox box(*building);
        ASSERT_TRUE(box.HasBox());
        float lowest = std::numeric_limits<float>::max();
        float highest = std::numeric_limits<float>::lowest();
        for (float x = box.Low().x; x <= box.High().x; x += kStep) {
            for (float z = box.Low().z; z <= box.High().z; z += kStep) {
                const float ground = m_world->surfaceGrid->GetHeight(box.ToWorld(Vec3(x, box.Low().y, z)));
                lowest = std::min(lowest, ground - box.Floor());
                highest = std::max(highest, ground - box.Floor());
            }
        }
        EXPECT_NEAR(lowest, 0.0f, 0.05f) << "the ground's lowest under the building against its floor";
        EXPECT_NEAR(highest, 0.0f, 0.05f) << "the ground's highest under the building against its floor";
    }
}

// The bots' ways keep out of the buildings: no edge of a graph on the ground passes through one.
TEST_F(SampleLevel, NoWayOnTheGroundRunsThroughABuilding)
{
    constexpr float kStep = 0.5f;
    for (int graph = 0; graph < kWaypointGraphCount; ++graph) {
        if (graph == kGraphDrone) {
            continue;
        }
        for (const SWaypointEdge& edge : m_world->GetEdges(graph)) {
            const Vec3 from(edge.from.x, edge.from.y, edge.from.z);
            const Vec3 to(edge.to.x, edge.to.y, edge.to.z);
            const float length = (to - from).Length();
            for (const CSpawnPoint* building : m_world->spawnPoints) {
                const CBuildingBox box(*building);
                for (float along = 0.0f; along <= length; along += kStep) {
                    const Vec3 point = from + (to - from) * (along / length);
                    if (box.Covers(point, 0.0f)) {
                        ADD_FAILURE() << "graph " << graph << ": the edge from " << from.x << ", " << from.z << " to "
                                      << to.x << ", " << to.z << " runs through " << building->GetName();
                        break;
                    }
                }
            }
        }
    }
}

TEST_F(SampleLevel, EveryFunctionTheProgramCallsByAFixedNameIsDefined)
{
    for (const char* name : kSetupScriptFunctions) {
        EXPECT_TRUE(IsFunction(name)) << name;
    }
    // The map script's own.
    for (const char* name : {"SetLevelProperties", "GetAllowedPlayers"}) {
        EXPECT_TRUE(IsFunction(name)) << name;
    }
    // The key bindings' two functions come with the key-bindings file, whenever it is run.
    GetConfigSystem()->LoadKeyBindings();
    EXPECT_TRUE(IsFunction("LoadKeys"));
    EXPECT_TRUE(IsFunction("LoadMouse"));
}

TEST_F(SampleLevel, AKeyInTheSpawnMenuPutsTheLightCarAtTheFirstBuildingAndBeginsTheGame)
{
    CUIEntity& menus = GetUIEntity();
    ASSERT_TRUE(menus.bMenusOpen);
    ASSERT_EQ(menus.iMenuState, kMenuSpawnSelection);
    EXPECT_TRUE(SpawnThroughMenu([this] {
        m_game.Update(1.0f / 60.0f);
        m_game.Draw(1.0f / 60.0f);
    }));

    const CRoadWarrior* car = m_world->localVehicle;
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->inPlay);
    EXPECT_EQ(car->vehicleType, 0) << "the light class";
    const Vec3& building = m_world->spawnPoints[0]->position;
    EXPECT_LT(std::hypot(car->position.x - building.x, car->position.z - building.z), 30.0f);
    const std::vector<std::string>& lines = m_world->hud.GetMessages();
    EXPECT_NE(
        std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("Hold ", 0) == 0; }),
        lines.end())
        << "the game begins with the capture hint";
    Frames(30);
    EXPECT_TRUE(car->inPlay);
}

TEST_F(SampleLevel, TheMissionEndsInSuccessWhenTheSecondTankerReachesTheCrossing)
{
    const Vec3 crossing(2605.4644f, 15.911222f, 1232.0262f);
    CObjectiveVehicle& tanker = *m_world->objectiveVehicles[0];
    tanker.position = crossing;
    CallScriptFunction("SetTankersRescued", 1);
    CallScriptFunction("OnTankerReachesExit", crossing);
    EXPECT_TRUE(tanker.IsEscaped());
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 2);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuEndScreen);
    EXPECT_EQ(GetUIEntity().strEndText, "The tankers are through. The valley holds.");
}

TEST_F(SampleLevel, TheMissionEndsInFailureWhenTooManyTankersAreLostAndEndsOnce)
{
    CUIEntity& menus = GetUIEntity();
    CallScriptFunction("OnLoseObjectiveVehicle");
    EXPECT_NE(menus.iMenuState, kMenuEndScreen);
    CallScriptFunction("OnLoseObjectiveVehicle");
    CallScriptFunction("OnLoseObjectiveVehicle");
    EXPECT_EQ(CallScriptFunction<int>("GetTankersLost"), 2)
        << "the second loss ends the mission; the third counts no more";
    EXPECT_EQ(menus.iMenuState, kMenuEndScreen);
    EXPECT_EQ(menus.strEndText, "Too many tankers have been lost.");
    menus.strEndText.clear();
    CallScriptFunction("OnLoseObjectiveVehicle");
    EXPECT_EQ(menus.strEndText, "") << "the level ends once";
}

// The level plays on through the countdown, but nothing counts any more: the counters the host sends
// its clients tell of the end that came and of no other.
TEST_F(SampleLevel, AfterTheMissionHasEndedNothingCountsTowardsAnotherEnd)
{
    CallScriptFunction("OnRoadWarriorDestroyed", m_world->levelDef.iReinforcePoints + 1);
    ASSERT_EQ(GetUIEntity().strEndText, "No reinforcements are left.");
    ASSERT_EQ(m_world->levelDef.iReinforcePoints, -1);

    const Vec3 crossing(2605.4644f, 15.911222f, 1232.0262f);
    m_world->objectiveVehicles[0]->position = crossing;
    CallScriptFunction("SetTankersRescued", 1);
    CallScriptFunction("OnTankerReachesExit", crossing);
    CallScriptFunction("OnLoseObjectiveVehicle");
    CallScriptFunction("OnLoseObjectiveVehicle");
    CallScriptFunction("OnRoadWarriorDestroyed", 3);
    CSpawnPoint* depot = m_world->spawnPoints[4];
    ASSERT_EQ(depot->GetTypeAsInt(), kSpawnFuelDepot);
    CallScriptFunction("OnLoseBuilding", depot);
    CallScriptFunction("OnLoseBuilding", depot);
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 1);
    EXPECT_EQ(CallScriptFunction<int>("GetTankersLost"), 0);
    EXPECT_EQ(CallScriptFunction<int>("GetFuelDepotsDestroyed"), 0);
    EXPECT_EQ(m_world->levelDef.iReinforcePoints, -1);
    EXPECT_EQ(m_world->levelOutcome, kLevelLost);
}

// The sample level played through the scripted keyboard and mouse, frame by frame at 60 a second, with
// the default key bindings: W forward, K gives up the car, the left button fires, the right one is the
// equipment.
class SampleLevelPlay : public SampleLevel {
protected:
    static constexpr int kKeyW = 17;
    static constexpr int kKeyK = 37;
    static constexpr int kKeySpace = 57;
    static constexpr int kKeyF2 = 60;
    static constexpr int kKeyF3 = 61;
    static constexpr int kFireButton = 0;
    static constexpr int kEquipmentButton = 1;
    static constexpr float kFullTurn = 6.2831853f;  // radians

    void Play(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            m_game.Update(1.0f / 60.0f);
        }
    }

    void Tap(int key)
    {
        m_devices.SetKey(key, true);
        Play(0.1f);
        m_devices.SetKey(key, false);
        Play(0.1f);
    }

    // The spawn screen puts the player's car into play; null when it did not.
    CRoadWarrior* EnterTheCar()
    {
        const bool spawned = SpawnThroughMenu([this] {
            m_game.Update(1.0f / 60.0f);
            m_game.Draw(1.0f / 60.0f);
        });
        return spawned ? m_world->localVehicle : nullptr;
    }

    static float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    // Every building a player may spawn at, all but the fuel depots, activated.
    std::vector<const CSpawnPoint*> ActivateThePlayersBuildings()
    {
        std::vector<const CSpawnPoint*> buildings;
        for (CSpawnPoint* building : m_world->spawnPoints) {
            if (building->GetTypeAsInt() == kSpawnFuelDepot) {
                continue;
            }
            if (!building->GetIsActivated()) {
                building->SetIsActivated(true, false, false);
            }
            buildings.push_back(building);
        }
        return buildings;
    }

    // The player's light car put down again at the building, driven with W held for the seconds and
    // left to roll; how far it got while W was held.
    float SpawnAndDriveAway(CRoadWarrior& car, const CSpawnPoint& building, float seconds)
    {
        car.Reset();
        Vec3 at = building.position;
        if (!m_world->SpawnPlayer(kVehicleClassLight, at)) {
            ADD_FAILURE() << "no light car at " << building.GetName();
            return 0.0f;
        }
        const Vec3 start = car.position;
        m_devices.SetKey(kKeyW, true);
        Play(seconds);
        m_devices.SetKey(kKeyW, false);
        const float driven = Horizontal(car.position, start);
        Play(0.5f);
        return driven;
    }

    // The car put down at rest the lift above the ground at the place, facing the heading (radians round
    // from +z).
    void PutDownFacing(CRoadWarrior& car, Vec3 place, float heading, float lift)
    {
        place.y = m_world->surfaceGrid->GetHeight(place) + lift;
        car.PutDownAtRest(place, ox::Quaternion{0.0f, std::sin(heading / 2.0f), 0.0f, std::cos(heading / 2.0f)});
    }

    // The level's crate standing within 2 units of the place across the ground, or null.
    const CObstacle* CrateNear(const Vec3& place) const
    {
        for (const CObstacle* obstacle : m_world->obstacles) {
            if (obstacle->obstacleDefinition->obstacleType == 0 && Horizontal(obstacle->position, place) < 2.0f) {
                return obstacle;
            }
        }
        return nullptr;
    }

    // The player's car taken out of play and spawned again as the class, then put down at rest at the
    // place as PutDownFacing does; false when the spawn is refused.
    bool SpawnFacing(CRoadWarrior& car, std::int32_t vehicleClass, const Vec3& place, float heading, float lift)
    {
        car.Reset();
        Vec3 spawn = place;
        if (!m_world->SpawnPlayer(vehicleClass, spawn)) {
            return false;
        }
        PutDownFacing(car, place, heading, lift);
        return true;
    }

    // The player's car put down on the flat ground south-west of the heavy cars' building, facing +x and
    // moving at the speed, with W held (and the turbo, as asked) for half a second.
    void DriveOnTheFlat(CRoadWarrior& car, float speed, bool turbo)
    {
        Vec3 start(1100.0f, 0.0f, 1850.0f);
        start.y = m_world->surfaceGrid->GetHeight(start) + 1.0f;
        const float halfTurn = kFullTurn / 8.0f;  // facing +x, along the flat
        car.PutDownAtRest(start, ox::Quaternion{0.0f, std::sin(halfTurn), 0.0f, std::cos(halfTurn)});
        const Vec3 velocity = car.at * speed;
        dBodySetLinearVel(car.physicsState.body, velocity.x, velocity.y, velocity.z);
        for (CWheel* wheel : car.wheels) {
            dBodySetLinearVel(wheel->physicsState.body, velocity.x, velocity.y, velocity.z);
        }
        m_devices.SetKey(kKeyW, true);
        m_devices.SetKey(kKeySpace, turbo);
        Play(0.5f);
    }

    struct SLiftOff {
        float speed = 0.0f;    // when W was let go
        float turned = 0.0f;   // degrees, either way, from then on
        float leastUp = 1.0f;  // the least height of the car's up axis from then on
    };

    // The car, driven with W held, turned at full lock for the seconds, then W and the turbo let go: the
    // lock (A) held on for 2 s, or let go with W (D, the other way) for 4 s; measured until it stands.
    SLiftOff LiftOffInAFullLockTurn(const CRoadWarrior& car, float lockSeconds, bool steeringToo)
    {
        constexpr int kKeyA = 30;
        constexpr int kKeyD = 32;
        const int lock = steeringToo ? kKeyD : kKeyA;
        m_devices.SetKey(lock, true);
        Play(lockSeconds);
        SLiftOff lift;
        lift.speed = car.velocity.Length();
        m_devices.SetKey(kKeyW, false);
        m_devices.SetKey(kKeySpace, false);
        m_devices.SetKey(lock, !steeringToo);
        const int frames = static_cast<int>((steeringToo ? 4.0f : 2.0f) * 60.0f);
        float heading = std::atan2(car.at.x, car.at.z);
        float turned = 0.0f;
        for (int frame = 0; frame < frames && car.velocity.Length() > 0.5f; ++frame) {
            m_game.Update(1.0f / 60.0f);
            const float now = std::atan2(car.at.x, car.at.z);
            turned += std::remainder(now - heading, kFullTurn);
            heading = now;
            lift.leastUp = std::min(lift.leastUp, car.up.y);
        }
        m_devices.SetKey(lock, false);
        lift.turned = std::fabs(turned) * kDegreesPerRadian;
        return lift;
    }

    dinput::testing::ScriptedDeviceSource m_devices;
};

TEST_F(SampleLevelPlay, TheKorvathSetsOffAlongTheRoadsAndItsFirstDroneLiftsOffItsPlusXSide)
{
    const CKorvathTank& tank = *m_world->korvathTank;
    const Vec3 start = tank.position;
    float setOff = -1.0f;
    float firstDrone = -1.0f;
    const CDrone* launched = nullptr;
    Vec3 launchOffset;
    for (int second = 1; second <= 60 && (setOff < 0.0f || firstDrone < 0.0f); ++second) {
        Play(1.0f);
        if (setOff < 0.0f && Horizontal(tank.position, start) >= 100.0f) {
            setOff = static_cast<float>(second);
        }
        for (const CDrone* drone : m_world->drones) {
            if (firstDrone < 0.0f && drone->inPlay) {
                firstDrone = static_cast<float>(second);
                launched = drone;
                launchOffset = drone->position - tank.position;
            }
        }
    }
    EXPECT_GT(setOff, 0.0f) << "the tank leaves its start by 100 units within a minute";
    ASSERT_NE(launched, nullptr) << "a drone enters play";
    EXPECT_GE(firstDrone, 20.0f) << "after the drone spawn time";
    const int inPlay = static_cast<int>(std::count_if(m_world->drones.begin(), m_world->drones.end(),
                                                      [](const CDrone* drone) { return drone->inPlay; }));
    EXPECT_EQ(inPlay, 1) << "one drone per spawn time";
    // The tank's +x side: its right row, as its orientation has it.
    EXPECT_GT(launchOffset.Dot(tank.right), 0.0f);
}

// The tank as drawn: its own parts (wheels and tracks among them), each vertex where its frame puts it.
std::vector<Vec3> DrawnPoints(const CModel& model)
{
    std::vector<Vec3> points;
    for (const auto& [componentId, atomic] : model.GetComponents()) {
        const ox::Geometry* geometry = atomic->geometry;
        const ox::Matrix* world = ox::FrameGetWorldMatrix(ox::AtomicGetFrame(atomic));
        for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
            ox::Vector3 p;
            ox::Vector3TransformPointPlain(&p, &geometry->morphTargets[0].positions[i], world);
            points.emplace_back(p.x, p.y, p.z);
        }
    }
    return points;
}

// The Korvath put into the level and driving rests on its tracks: the lowest point drawn touches the
// ground under it, neither hovering over it nor sunk into it, and the box the physics holds it by
// reaches down as far as its drawing does.
TEST_F(SampleLevelPlay, TheKorvathsTracksRestOnTheGroundAndItsCollisionBoxIsWhereItIsDrawn)
{
    constexpr float kOnTheGround = 0.3f;
    const CKorvathTank& tank = *m_world->korvathTank;
    for (int second = 1; second <= 20; ++second) {
        Play(1.0f);
        SCOPED_TRACE(second);
        const std::vector<Vec3> drawn = DrawnPoints(*tank.model);
        ASSERT_FALSE(drawn.empty());
        float clearance = std::numeric_limits<float>::max();
        float lowest = std::numeric_limits<float>::max();
        for (const Vec3& point : drawn) {
            clearance = std::min(clearance, point.y - m_world->surfaceGrid->GetHeight(point));
            lowest = std::min(lowest, point.y);
        }
        EXPECT_NEAR(clearance, 0.0f, kOnTheGround) << "between the lowest point drawn and the ground";
        // The physics places the tank's box at its position, turned by its orientation.
        const CCollisionMesh* box = tank.model->GetCollisionMesh();
        ASSERT_NE(box, nullptr);
        float boxBottom = std::numeric_limits<float>::max();
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 local((corner & 1) ? box->boxMaximum.x : box->boxMinimum.x,
                             (corner & 2) ? box->boxMaximum.y : box->boxMinimum.y,
                             (corner & 4) ? box->boxMaximum.z : box->boxMinimum.z);
            boxBottom = std::min(boxBottom, (tank.position + QuaternionRotateVector(tank.orientation, local)).y);
        }
        EXPECT_NEAR(boxBottom, lowest, 0.1f) << "the box's bottom is the drawing's";
    }
}

TEST_F(SampleLevelPlay, TheKorvathsDronesPatrolAndReportABuilding)
{
    const CAIHighKorEntity& korvath = *GetAIManager()->GetKorvathTeamAI();
    for (int second = 0; second < 400 && korvath.GetGroups().size() < 2; ++second) {
        Play(1.0f);
    }
    ASSERT_GE(korvath.GetGroups().size(), 2u) << "a found building becomes a task of the team";
    const auto reported =
        std::find_if(m_world->spawnPoints.begin(), m_world->spawnPoints.end(), [](const CSpawnPoint* building) {
            return building->droneTrigger && !building->droneTrigger->active;
        });
    EXPECT_NE(reported, m_world->spawnPoints.end()) << "its drone trigger is spent";
}

// A client's view of the world's network: no authority; its sends do nothing.
class CClientWorldNetwork : public CWorldNetwork {
public:
    bool IsAuthority() const override { return false; }
};

TEST_F(SampleLevelPlay, WithoutAuthorityTheKorvathTeamPlansNothingAndItsUnitsStand)
{
    const CKorvathTank& tank = *m_world->korvathTank;
    const Vec3 start = tank.position;
    const std::size_t groups = GetAIManager()->GetKorvathTeamAI()->GetGroups().size();
    CWorldNetwork* installed = GetInstalledWorldNetwork();
    CClientWorldNetwork client;
    SetWorldNetwork(&client);
    // Longer than the first drone takes to lift off with authority.
    Play(30.0f);
    SetWorldNetwork(installed);
    EXPECT_LT(Horizontal(tank.position, start), 1.0f) << "the tank moves by received motion alone";
    EXPECT_TRUE(std::none_of(m_world->drones.begin(), m_world->drones.end(), [](const CDrone* drone) {
        return drone->inPlay;
    })) << "no drone is launched";
    EXPECT_EQ(GetAIManager()->GetKorvathTeamAI()->GetGroups().size(), groups);
}

TEST_F(SampleLevelPlay, ASecondStartOfTheLevelPlaysAgain)
{
    // The first level runs past its first drone's launch, then stops at once as a player leaving does.
    Play(25.0f);
    m_game.EndGame(true, 0.0f);
    ASSERT_FALSE(m_world->HasLevel());
    ASSERT_TRUE(m_game.StartSinglePlayer());
    m_world = m_game.pWorld;
    ASSERT_NE(m_world->korvathTank, nullptr);
    const CKorvathTank& tank = *m_world->korvathTank;
    const Vec3 start = tank.position;
    bool setOff = false;
    bool droneLaunched = false;
    for (int second = 0; second < 60 && !(setOff && droneLaunched); ++second) {
        Play(1.0f);
        setOff = setOff || Horizontal(tank.position, start) >= 100.0f;
        droneLaunched = droneLaunched || std::any_of(m_world->drones.begin(), m_world->drones.end(),
                                                     [](const CDrone* drone) { return drone->inPlay; });
    }
    EXPECT_TRUE(setOff) << "the tank leaves its start by 100 units within a minute";
    EXPECT_TRUE(droneLaunched) << "a drone enters play";
}

// The road stop by a depot where the map script's path location of that id lies.
Vec3 KorvathPathLocation(int id)
{
    lua_State* state = GetScripting().m_pLuaState;
    lua_getglobal(state, "KorvathPathLocations");
    lua_rawgeti(state, -1, id + 1);
    lua_getfield(state, -1, "x");
    lua_getfield(state, -2, "z");
    const Vec3 stop(static_cast<float>(lua_tonumber(state, -2)), 0.0f, static_cast<float>(lua_tonumber(state, -1)));
    lua_pop(state, 4);
    return stop;
}

TEST_F(SampleLevelPlay, TheKorvathHaltsByEachFoundDepotAndItsGunsDestroyThemUntilTheLevelIsLost)
{
    ReleaseEveryBot(*m_world);
    CKorvathTank& tank = *m_world->korvathTank;
    for (int depotIndex = 0; depotIndex < 2; ++depotIndex) {
        SCOPED_TRACE(depotIndex);
        // The tank is put on the road by the depot, as a test map script would place it.
        tank.Reset();
        tank.Spawn(-1, KorvathPathLocation(depotIndex), tank.orientation);
        ASSERT_TRUE(tank.inPlay);
        CSpawnPoint& depot = *m_world->spawnPoints[4 + static_cast<std::size_t>(depotIndex)];
        ASSERT_EQ(depot.GetTypeAsInt(), kSpawnFuelDepot);
        GetAIManager()->KorvathTeamFoundSpawnPoint(&depot);
        const Vec3 halted = tank.position;
        for (int second = 0; second < 180 && depot.alive; ++second) {
            Play(1.0f);
        }
        EXPECT_FALSE(depot.alive) << "the tank's guns destroy the depot";
        EXPECT_LT(Horizontal(tank.position, halted), 60.0f) << "the tank stays by the depot";
        EXPECT_EQ(CallScriptFunction<int>("GetFuelDepotsDestroyed"), depotIndex + 1) << "the mission counts it";
    }
    Play(1.0f);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuEndScreen);
    EXPECT_EQ(GetUIEntity().strEndText, "The Korvath has destroyed every fuel depot.");
}

// The tank halted on the road by the second depot, which it has found, with no bot in play.
class SampleLevelTankByADepot : public SampleLevelPlay {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleLevelPlay::SetUp());
        ReleaseEveryBot(*m_world);
        CKorvathTank& tank = *m_world->korvathTank;
        tank.Reset();
        tank.Spawn(-1, KorvathPathLocation(1), tank.orientation);
        ASSERT_TRUE(tank.inPlay);
        GetAIManager()->KorvathTeamFoundSpawnPoint(m_world->spawnPoints[5]);
    }
};

// The tank's own box and its other guns stand in a gun's way as a building would: with a depot off to
// the tank's side, the laser on the roof and the pod guns on that side see it past the tank and take it
// on, while the belly gun low on the far side cannot see it through the tank.
TEST_F(SampleLevelTankByADepot, TheKorvathsGunsOnTheRoofAndOnADepotsSideSeeItPastTheTank)
{
    CKorvathTank& tank = *m_world->korvathTank;
    const CSpawnPoint& depot = *m_world->spawnPoints[5];
    const CAIHighKorEntity& korvath = *GetAIManager()->GetKorvathTeamAI();
    std::vector<bool> saw(tank.weapons.size(), false);
    std::vector<bool> fired(tank.weapons.size(), false);
    for (int second = 0; second < 30; ++second) {
        Play(1.0f);
        for (std::size_t i = 0; i < tank.weapons.size(); ++i) {
            const CWeapon& gun = *tank.weapons[i];
            saw[i] = saw[i] || korvath.IsTargetVisible(&gun, &depot, static_cast<float>(gun.maxRange));
            fired[i] = fired[i] || gun.triggerHeld;
        }
    }
    const float depotSide = (depot.position - tank.position).Dot(tank.right);
    ASSERT_GT(std::fabs(depotSide), 40.0f) << "the depot is off to the tank's side";
    for (std::size_t i = 0; i < tank.weapons.size(); ++i) {
        const CWeapon& gun = *tank.weapons[i];
        SCOPED_TRACE(gun.screenName);
        const bool podGun = gun.mountFrame != 0;
        const bool depotsSide = gun.mountOffset.x * depotSide > 0.0f;
        if (gun.weaponType == kKorvathLaser) {
            EXPECT_TRUE(saw[i]) << "sees the depot over the hull";
        } else if (podGun && depotsSide) {
            EXPECT_TRUE(saw[i]) << "sees the depot past the tank";
            EXPECT_TRUE(fired[i]) << "takes it on";
        } else if (gun.weaponType == kKorvathBellyMG) {
            EXPECT_FALSE(saw[i]) << "the tank stands between";
        }
    }
}

// A car standing off the tank's flank, past its rear pods, on the side away from the depot the tank
// halts by: the belly gun on that side sees it over the flank, and a gun on that side takes it on.
TEST_F(SampleLevelTankByADepot, TheKorvathsBellyGunSeesACarBesideAndBehindTheTankAndAGunThereFires)
{
    CKorvathTank& tank = *m_world->korvathTank;
    const CSpawnPoint& depot = *m_world->spawnPoints[5];
    const float side = (depot.position - tank.position).Dot(tank.right) > 0.0f ? -1.0f : 1.0f;
    CRoadWarrior& car = *m_world->roadWarriors.at(1);
    car.Spawn(0, tank.position + tank.right * (25.0f * side) - tank.at * 20.0f, tank.orientation);
    ASSERT_TRUE(car.inPlay);
    const Vec3 offset = car.position - tank.position;
    ASSERT_GT(offset.Dot(tank.right) * side, 15.0f) << "the car stands off the tank's flank";
    ASSERT_LT(offset.Dot(tank.at), -8.0f) << "behind the rear pods";
    const CAIHighKorEntity& korvath = *GetAIManager()->GetKorvathTeamAI();
    bool bellySaw = false;
    bool fired = false;
    for (int frame = 0; frame < 20 * 60 && !(bellySaw && fired) && car.alive; ++frame) {
        m_game.Update(1.0f / 60.0f);
        for (const CAIMidWeaponEntity* mid : korvath.GetWeaponMids()) {
            const CWeapon& gun = *mid->GetWeapon();
            if (gun.mountOffset.x * side <= 0.0f) {
                continue;
            }
            bellySaw = bellySaw || (gun.weaponType == kKorvathBellyMG &&
                                    korvath.IsTargetVisible(&gun, &car, static_cast<float>(gun.maxRange)));
            fired = fired || (gun.triggerHeld && mid->GetTarget() && mid->GetTarget()->m_pEntity == &car);
        }
    }
    EXPECT_TRUE(bellySaw) << "the belly gun on that side sees the car";
    EXPECT_TRUE(fired) << "a gun on that side fires at it";
}

TEST_F(SampleLevelPlay, TheLightCarDrivesShootsCapturesABuildingAndComesBackAfterGivingUp)
{
    // The bots leaving the same building would stand in the car's way.
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    Play(1.0f);
    const Vec3 start = car->position;

    m_devices.SetKey(kKeyW, true);
    Play(2.5f);
    EXPECT_GT(Horizontal(car->position, start), 5.0f) << "W drives the car";
    const float ground = m_world->surfaceGrid->GetHeight(car->position);
    EXPECT_GT(car->position.y, ground - 1.0f);
    EXPECT_LT(car->position.y, ground + 5.0f) << "on the ground";
    EXPECT_TRUE(car->engineSound.IsSoundPlaying()) << "its engine sounds, silently on the null output";
    const CCameraEntity* view = GetCameraManager()->GetCurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pTarget, car) << "the view follows the player's car";
    EXPECT_LT((view->vPosition - car->position).Length(), 30.0f);

    // With the option "debugKeys" F2 turns to the next view, a bot's put into play beside, and F3
    // back to the player's car.
    CRoadWarrior& bot = *m_world->roadWarriors.at(1);
    bot.Spawn(0, car->position + Vec3(20.0f, 0.0f, 0.0f), ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(bot.alive);
    GetConfigSystem()->SetElementBool("debugKeys", true);
    ASSERT_TRUE(m_game.pInput->Init(GetConfigSystem()));
    Tap(kKeyF2);
    ASSERT_NE(GetCameraManager()->GetCurrentView(), nullptr);
    EXPECT_EQ(GetCameraManager()->GetCurrentView()->pTarget, &bot) << "F2 shows the other car";
    Tap(kKeyF3);
    EXPECT_TRUE(GetCameraManager()->CurrentViewFollows(car)) << "F3 comes back to the player's car";
    GetConfigSystem()->SetElementBool("debugKeys", false);
    ASSERT_TRUE(m_game.pInput->Init(GetConfigSystem()));
    // The captured building where the car starts refills the ammunition in its zone: the car leaves it.
    for (int second = 0; second < 10 && car->atActiveSpawnPoint; ++second) {
        Play(1.0f);
    }
    m_devices.SetKey(kKeyW, false);
    ASSERT_FALSE(car->atActiveSpawnPoint);

    CWeapon* weapon = car->GetWeapon(0);
    ASSERT_NE(weapon, nullptr);
    const std::int32_t ammo = weapon->ammo;
    m_devices.SetButton(kFireButton, true);
    Play(1.0f);
    m_devices.SetButton(kFireButton, false);
    EXPECT_LT(weapon->ammo, ammo) << "the left button fires";

    // At the medium vehicle factory, which is not yet the players', the equipment held captures it.
    CSpawnPoint& factory = *m_world->spawnPoints[1];
    ASSERT_FALSE(factory.GetIsActivated());
    car->Reset();
    Vec3 forecourt = factory.position;
    ASSERT_TRUE(m_world->SpawnPlayer(0, forecourt));
    Play(2.0f);
    m_world->hud.ClearMessages();
    m_devices.SetButton(kEquipmentButton, true);
    for (int second = 0; second < 10 && !factory.GetIsActivated(); ++second) {
        Play(1.0f);
    }
    m_devices.SetButton(kEquipmentButton, false);
    EXPECT_TRUE(factory.GetIsActivated()) << "captured by holding the equipment";
    EXPECT_FALSE(m_world->hud.GetMessages().empty()) << "with its message line";

    Tap(kKeyK);
    Play(0.5f);
    EXPECT_FALSE(car->inPlay) << "K gives up the car";
    const std::vector<std::string>& lines = m_world->hud.GetMessages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Press any key to enter the spawn menu"), lines.end());
    Play(1.0f);
    Tap(kKeySpace);
    ASSERT_TRUE(GetUIEntity().bMenusOpen) << "a key after a second opens the spawn menu";
    ASSERT_NE(EnterTheCar(), nullptr);
    Play(0.5f);
    EXPECT_TRUE(car->inPlay) << "and a key there brings a car back";
}

// Every building a player may spawn at is the players', and three cars already stand on the first one's
// forecourt, where the bots leave from: the light car put down at each building faces open ground, and
// W drives it away.
TEST_F(SampleLevelPlay, TheLightCarSpawnedAtEachBuildingAmongOtherCarsFacesOpenGroundAndDrivesAway)
{
    const std::vector<const CSpawnPoint*> buildings = ActivateThePlayersBuildings();
    ReleaseEveryBot(*m_world);
    const Vec3 forecourt = m_world->spawnPoints.front()->position;
    for (std::size_t slot = 1; slot <= 3; ++slot) {
        m_world->roadWarriors.at(slot)->Spawn(kVehicleClassLight, forecourt, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    }
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    for (const CSpawnPoint* building : buildings) {
        SCOPED_TRACE(building->GetName());
        EXPECT_GE(SpawnAndDriveAway(*car, *building, 5.0f), 20.0f);
    }
}

// The player's light car driven at each wall of the first building at its top speed stops at the wall:
// it neither passes under the building nor into it.
TEST_F(SampleLevelPlay, TheLightCarDrivenAtEachWallOfTheFirstBuildingStopsThere)
{
    constexpr float kRunUp = 20.0f;
    constexpr float kLift = 1.2f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const CBuildingBox box(*m_world->spawnPoints.front());
    ASSERT_TRUE(box.HasBox());
    const Vec3 middle = (box.Low() + box.High()) * 0.5f;
    const Vec3 half = (box.High() - box.Low()) * 0.5f;
    const struct {
        const char* wall;
        Vec3 outwards;  // in the building's own frame
    } walls[] = {{"front", Vec3(0.0f, 0.0f, 1.0f)},
                 {"back", Vec3(0.0f, 0.0f, -1.0f)},
                 {"right", Vec3(1.0f, 0.0f, 0.0f)},
                 {"left", Vec3(-1.0f, 0.0f, 0.0f)}};
    for (const auto& wall : walls) {
        SCOPED_TRACE(wall.wall);
        const Vec3 outwards = box.ToWorld(wall.outwards) - box.ToWorld(Vec3());
        const float reach = std::fabs(wall.outwards.x) * half.x + std::fabs(wall.outwards.z) * half.z;
        Vec3 start = box.ToWorld(Vec3(middle.x, 0.0f, middle.z) + wall.outwards * (reach + kRunUp));
        start.y = m_world->surfaceGrid->GetHeight(start) + kLift;
        const float turn = std::atan2(-outwards.x, -outwards.z) / 2.0f;
        car->PutDownAtRest(start, ox::Quaternion{0.0f, std::sin(turn), 0.0f, std::cos(turn)});
        const Vec3 velocity = outwards * -car->maxSpeed;
        dBodySetLinearVel(car->physicsState.body, velocity.x, velocity.y, velocity.z);
        for (CWheel* wheel : car->wheels) {
            dBodySetLinearVel(wheel->physicsState.body, velocity.x, velocity.y, velocity.z);
        }
        m_devices.SetKey(kKeyW, true);
        bool inside = false;
        for (int frame = 0; frame < 180 && !inside; ++frame) {
            m_game.Update(1.0f / 60.0f);
            inside = box.Covers(car->position, 0.0f);
        }
        m_devices.SetKey(kKeyW, false);
        EXPECT_FALSE(inside) << "the car got under or into the building, at " << car->position.x << ", "
                             << car->position.y << ", " << car->position.z;
        EXPECT_TRUE(box.Covers(car->position, 5.0f)) << "the car stands at the wall";
        Play(0.5f);
    }
}

// A player aims each car's gun with the view, which looks up to 70 degrees: the gun rises far enough to
// reach a drone overhead or the Korvath's roof from beside it, and dips only a little, as a gun on a
// car's roof that would otherwise shoot the ground in front of it. Aimed beyond its limits the barrel
// stops at them.
TEST_F(SampleLevelPlay, EachCarsGunRisesFortyFiveDegreesAndDipsTen)
{
    ReleaseEveryBot(*m_world);
    CRoadWarrior& car = *m_world->roadWarriors.at(1);
    const Vec3 forecourt = m_world->spawnPoints.front()->position;
    const struct {
        float aimedDegrees;
        float reachedDegrees;
    } aims[] = {{40.0f, 40.0f}, {60.0f, 45.0f}, {-8.0f, -8.0f}, {-30.0f, -10.0f}};
    for (const std::int32_t vehicleClass : {kVehicleClassLight, kVehicleClassMedium, kVehicleClassHeavy}) {
        SCOPED_TRACE(vehicleClass);
        car.Reset();
        ASSERT_TRUE(car.Spawn(vehicleClass, forecourt, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f}));
        Play(1.0f);
        CWeapon& gun = *car.weapon;
        for (const auto& aim : aims) {
            SCOPED_TRACE(aim.aimedDegrees);
            // Above or below the car's own heading, whatever the slope it stands on.
            const float radians = aim.aimedDegrees / kDegreesPerRadian;
            for (int frame = 0; frame < 180; ++frame) {
                const Vec3 along = car.at * std::cos(radians) + car.up * std::sin(radians);
                gun.SetAimTarget(gun.muzzlePoint + along * 50.0f);
                m_game.Update(1.0f / 60.0f);
            }
            const float reached = std::asin(gun.GetMuzzleDirection().Normalised().Dot(car.up)) * kDegreesPerRadian;
            EXPECT_NEAR(reached, aim.reachedDegrees, 1.5f);
        }
    }
}

// ODE reports a system of contacts and joints that its solver fails on as a message ("LCP internal
// error"). A minute of play brings none: the player's car, spawned at the first building as the bots
// leave it, drives off at once, again and again, and the bots put down there land steering.
class SampleLevelSolver : public SampleLevelPlay {
protected:
    void SetUp() override
    {
        m_seed = 7;
        SampleLevelPlay::SetUp();
    }
};

TEST_F(SampleLevelSolver, AMinuteOfSpawningAmongTheBotsLeavingTheFirstBuildingBringsNoSolverFailure)
{
    const long before = OdeMessageCount();
    Play(3.2f);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    for (int life = 0; life < 6; ++life) {
        if (life > 0) {
            car->Reset();
            Vec3 at = m_world->spawnPoints.front()->position;
            ASSERT_TRUE(m_world->SpawnPlayer(kVehicleClassLight, at));
        }
        m_devices.SetKey(kKeyW, true);
        Play(5.0f);
        m_devices.SetKey(kKeyW, false);
        Play(5.0f);
    }
    EXPECT_EQ(OdeMessageCount() - before, 0);
}

// The first building as the bots leave it, one per spawn delay: the light car spawned there again and
// again stands on its wheels at once and, with W held, speeds up for 3 s without meeting a bot or the
// building. How far it gets depends on the slope it faces past the level forecourt: the hillside climbs
// one way and falls another; it leaves its place even then.
TEST_F(SampleLevelSolver, TheLightCarSpawnedAsTheBotsLeaveTheFirstBuildingDrivesAwayAtOnce)
{
    Play(3.2f);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    for (int life = 0; life < 8; ++life) {
        SCOPED_TRACE(life);
        if (life > 0) {
            car->Reset();
            Vec3 at = m_world->spawnPoints.front()->position;
            ASSERT_TRUE(m_world->SpawnPlayer(kVehicleClassLight, at));
        }
        const Vec3 start = car->position;
        m_devices.SetKey(kKeyW, true);
        float touched = -1.0f;
        float speed = 0.0f;
        for (int frame = 1; frame <= 180; ++frame) {
            m_game.Update(1.0f / 60.0f);
            const bool onWheels =
                std::all_of(car->wheels.begin(), car->wheels.end(), [](const CWheel* w) { return w->grounded; });
            if (onWheels && touched < 0.0f) {
                touched = static_cast<float>(frame) / 60.0f;
            }
            if (frame % 30 == 0 && frame > 30) {
                const float now = car->velocity.Dot(car->at);
                EXPECT_GT(now, speed) << "still speeding up after " << frame / 60.0f << " s";
                speed = now;
            }
        }
        m_devices.SetKey(kKeyW, false);
        EXPECT_GE(touched, 0.0f);
        EXPECT_LE(touched, 0.4f) << "on its wheels at once";
        EXPECT_GE(Horizontal(car->position, start), 5.0f);
        Play(0.5f);
    }
}

// The fast, light car is quick off the mark wherever a player may take it: spawned at each building of
// the players' as the bots leave the first, it covers 15 units in the 3 s that W is held.
TEST_F(SampleLevelSolver, TheLightCarSpawnedAtEachBuildingCoversFifteenUnitsInItsFirstThreeSeconds)
{
    const std::vector<const CSpawnPoint*> buildings = ActivateThePlayersBuildings();
    ASSERT_EQ(buildings.size(), 4u);
    Play(3.2f);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    for (const CSpawnPoint* building : buildings) {
        SCOPED_TRACE(building->GetName());
        EXPECT_GE(SpawnAndDriveAway(*car, *building, 3.0f), 15.0f);
    }
}

// Three minutes of the bots leaving the first building while the player's car stands there, so that the
// bots on the slope below it are fully simulated: none of them, nor the player's car, lies wheels-up
// longer than 5 s.
TEST_F(SampleLevelSolver, NoCarLiesWheelsUpLongerThanFiveSecondsAsTheBotsLeaveTheFirstBuildingByAPlayer)
{
    Play(3.2f);
    CRoadWarrior* player = EnterTheCar();
    ASSERT_NE(player, nullptr);
    std::vector<const CVehicle*> cars(m_world->roadWarriors.begin(), m_world->roadWarriors.end());
    cars.insert(cars.end(), m_world->objectiveVehicles.begin(), m_world->objectiveVehicles.end());
    std::vector<float> wheelsUp(cars.size(), 0.0f);
    float longest = 0.0f;
    float simulatedBotSeconds = 0.0f;
    constexpr float kFrame = 1.0f / 60.0f;
    for (int frame = 0; frame < 180 * 60; ++frame) {
        m_game.Update(kFrame);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const CVehicle& car = *cars[i];
            const bool upsideDown = car.alive && car.up.y < 0.0f;
            wheelsUp[i] = upsideDown ? wheelsUp[i] + kFrame : 0.0f;
            longest = std::max(longest, wheelsUp[i]);
            if (&car != player && car.alive && car.physicsState.physicsLod == kPhysicsLodFull &&
                car.velocity.Length() > 2.0f) {
                simulatedBotSeconds += kFrame;
            }
        }
    }
    EXPECT_GT(simulatedBotSeconds, 60.0f) << "bots drove fully simulated near the player's car";
    EXPECT_LE(longest, 5.0f) << "seconds a car lay wheels-up";
}

// The player's light car put down at the first building and driven hard down the hill below it, without
// and then with the turbo: W to top speed, a full lock one way and then the other, then S braking it into
// reverse with the lock held, and a full-lock turn backwards. It stays on its wheels throughout.
TEST_F(SampleLevelPlay, ThePlayersLightCarStaysOnItsWheelsThroughFullLockTurnsAndBrakingIntoReverseOnTheHill)
{
    constexpr int kKeyA = 30;
    constexpr int kKeyS = 31;
    constexpr int kKeyD = 32;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const Vec3 forecourt = m_world->spawnPoints.front()->position;
    for (const bool turbo : {false, true}) {
        SCOPED_TRACE(turbo ? "with the turbo" : "without");
        car->Reset();
        Vec3 at = forecourt;
        ASSERT_TRUE(m_world->SpawnPlayer(kVehicleClassLight, at));
        Play(0.5f);
        const float start = car->position.y;
        float leastUp = 1.0f;
        float fastest = 0.0f;
        const auto hold = [&](std::initializer_list<int> keys, float seconds) {
            for (const int key : keys) {
                m_devices.SetKey(key, true);
            }
            m_devices.SetKey(kKeySpace, turbo);
            for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
                m_game.Update(1.0f / 60.0f);
                leastUp = std::min(leastUp, car->up.y);
                fastest = std::max(fastest, car->velocity.Length());
            }
            for (const int key : keys) {
                m_devices.SetKey(key, false);
            }
            m_devices.SetKey(kKeySpace, false);
        };
        hold({kKeyW}, 4.0f);
        hold({kKeyW, kKeyA}, 1.5f);
        hold({kKeyW, kKeyD}, 1.5f);
        hold({kKeyW}, 2.0f);
        hold({kKeyS, kKeyA}, 3.0f);
        hold({kKeyS, kKeyD}, 2.0f);
        hold({kKeyW, kKeyD}, 2.0f);
        EXPECT_GT(start - car->position.y, 10.0f) << "down the hill";
        EXPECT_GT(fastest, 0.9f * car->maxSpeed) << "at top speed";
        EXPECT_GT(leastUp, 0.5f) << "the car's up axis tilts no more than 60 degrees";
    }
}

// The player's light car on the flat ground south-west of the heavy cars' building, going round at full
// lock with W held, with and without the turbo, lifting off at 21 to 30 units/s (the top of a full-lock
// turn): W alone, the lock still held, for 2 s before W again; or W and the steering together, until it
// stops or for 4 s as it drives on. Lifting off tightens its line a little: it turns less than 90 degrees
// and stays on its wheels. As the engine braked its rear wheels it spun round to a standstill, turning
// 120 to 150 degrees.
TEST_F(SampleLevelPlay, TheLightCarLiftingOffInAFullLockTurnTurnsLessThanARightAngle)
{
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const struct {
        float runUp;  // the speed it is given; W is held for half a second before the lock goes on
        bool turbo;
    } runs[] = {{14.0f, false}, {19.5f, false}, {29.0f, false}, {13.0f, true}, {17.0f, true}, {25.0f, true}};
    for (const auto& run : runs) {
        for (const bool steeringToo : {false, true}) {
            SCOPED_TRACE(std::to_string(run.runUp) + (run.turbo ? " with the turbo" : " without") +
                         (steeringToo ? ", lifting off W and the steering" : ", lifting off W"));
            DriveOnTheFlat(*car, run.runUp, run.turbo);
            const SLiftOff lift = LiftOffInAFullLockTurn(*car, 2.5f, steeringToo);
            EXPECT_GE(lift.speed, 21.0f);
            EXPECT_LE(lift.speed, 30.0f);
            EXPECT_LT(lift.turned, 90.0f) << "degrees turned after lifting off at " << lift.speed << " units/s";
            EXPECT_GT(lift.leastUp, 0.5f) << "the car's up axis tilts no more than 60 degrees";
        }
    }
}

// The player's light car lifting off early in a full-lock turn, before the lock has bitten: down the hill
// below the first building at 28 to 30 units/s, as a player who has just spawned drives off, and on the
// flat at the turbo's speed; W let go 0.5, 1 and 1.5 s into the turn, alone or with the steering. It turns
// less than a right angle and stays on its wheels. With its four tyres gripping sideways alike, the car,
// loaded onto its front wheels by the slope and the lift-off, slid out at the rear and swung 90 to 110
// degrees, sliding up to 70 degrees to its heading.
TEST_F(SampleLevelPlay, TheLightCarLiftingOffEarlyInAFullLockTurnAtSpeedTurnsLessThanARightAngle)
{
    constexpr float kHillRunUp = 4.8f;  // W held from a standstill on the forecourt, to 28 units/s
    constexpr float kTurboSpeed = 44.0f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const Vec3 forecourt = m_world->spawnPoints.front()->position;
    for (const bool turbo : {false, true}) {
        for (const float lockSeconds : {0.5f, 1.0f, 1.5f}) {
            for (const bool steeringToo : {false, true}) {
                SCOPED_TRACE(std::string(turbo ? "at the turbo's speed on the flat" : "down the hill") +
                             ", lifting off " + std::to_string(lockSeconds) + " s into the turn" +
                             (steeringToo ? ", W and the steering" : ", W"));
                if (turbo) {
                    car->turboLevel = 100.0f;
                    DriveOnTheFlat(*car, kTurboSpeed, true);
                } else {
                    car->Reset();
                    Vec3 at = forecourt;
                    ASSERT_TRUE(m_world->SpawnPlayer(kVehicleClassLight, at));
                    Play(0.5f);
                    m_devices.SetKey(kKeyW, true);
                    Play(kHillRunUp);
                }
                const SLiftOff lift = LiftOffInAFullLockTurn(*car, lockSeconds, steeringToo);
                EXPECT_GE(lift.speed, turbo ? 40.0f : 28.0f);
                EXPECT_LE(lift.speed, turbo ? 46.0f : 30.5f);
                EXPECT_LT(lift.turned, 90.0f) << "degrees turned after lifting off at " << lift.speed << " units/s";
                EXPECT_GT(lift.leastUp, 0.5f) << "the car's up axis tilts no more than 60 degrees";
            }
        }
    }
}

// Where the sound output was last told the sound on the channel is, x negated back; false when it was
// told nothing of that channel in the frames recorded.
bool LastPlaceOfChannel(std::int32_t channel, Vec3* place)
{
    bool told = false;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        if (call.function == "FSOUND_3D_SetAttributes" && call.numbers.at(0) == channel &&
            call.vectors.at(0).size() == 3) {
            *place = Vec3(-call.vectors[0][0], call.vectors[0][1], call.vectors[0][2]);
            told = true;
        }
    }
    return told;
}

// The heavy car put down at rest on the bank at (1357, 2546), where heavy bots stood for half a minute,
// facing straight up it, with W held for 6 s: it climbs faster than a bot's stuck check asks (2 units in
// 3 s). On 700 of torque, which on paper climbs 8 degrees, it crept 2 units in those seconds: the tyres
// and the springs take their share of the pull.
TEST_F(SampleLevelPlay, TheHeavyCarClimbsTheBankWhereHeavyBotsStoodFromRest)
{
    constexpr float kSeconds = 6.0f;
    constexpr float kLeastClimb = 4.0f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    car->Reset();
    const Vec3 start(1357.0f, 0.0f, 2546.0f);
    Vec3 spawn = start;
    ASSERT_TRUE(m_world->SpawnPlayer(kVehicleClassHeavy, spawn));
    const CSurfaceGrid& ground = *m_world->surfaceGrid;
    constexpr float kReach = 2.0f;
    const float riseX = ground.GetHeight(start + Vec3(kReach, 0, 0)) - ground.GetHeight(start - Vec3(kReach, 0, 0));
    const float riseZ = ground.GetHeight(start + Vec3(0, 0, kReach)) - ground.GetHeight(start - Vec3(0, 0, kReach));
    const float slope = std::atan(std::hypot(riseX, riseZ) / (2.0f * kReach)) * kDegreesPerRadian;
    ASSERT_GT(slope, 6.0f) << "the bank the heavy bots stood on";
    PutDownFacing(*car, start, std::atan2(riseX, riseZ), 1.5f);
    Play(1.0f);
    const Vec3 from = car->position;
    m_devices.SetKey(kKeyW, true);
    Play(kSeconds);
    m_devices.SetKey(kKeyW, false);
    EXPECT_GT(Horizontal(car->position, from), kLeastClimb)
        << "units up a bank of " << slope << " degrees in " << kSeconds << " s, " << car->position.y - from.y
        << " higher";
}

// Each car put down at rest facing up the bank at (1384, 2589), where a heavy bot turning round to a
// target behind it stood for most of a minute, with W and full lock held for 3 s, a bot's stuck check: it
// comes at least 45 degrees round and 6 units on, three times the way the check asks. On the torques
// before, the medium and heavy cars came 15 and 10 degrees round, under 2 units on, and the bot backed out
// and began again at every check.
TEST_F(SampleLevelPlay, EachCarTurnsRoundAtFullLockUpTheBankWhereAHeavyBotStood)
{
    constexpr int kKeyA = 30;
    constexpr float kSeconds = 3.0f;
    constexpr float kLeastTurn = 45.0f;
    constexpr float kLeastWay = 6.0f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const Vec3 bank(1384.0f, 0.0f, 2589.0f);
    const float upTheBank = std::atan2(0.97f, -0.19f);
    for (const std::int32_t vehicleClass : {kVehicleClassLight, kVehicleClassMedium, kVehicleClassHeavy}) {
        SCOPED_TRACE("class " + std::to_string(vehicleClass));
        ASSERT_TRUE(SpawnFacing(*car, vehicleClass, bank, upTheBank, 1.0f));
        Play(1.0f);
        m_devices.SetKey(kKeyW, true);
        m_devices.SetKey(kKeyA, true);
        float turned = 0.0f;
        float last = std::atan2(car->at.x, car->at.z);
        for (int frame = 0; frame < static_cast<int>(kSeconds * 60.0f); ++frame) {
            m_game.Update(1.0f / 60.0f);
            const float heading = std::atan2(car->at.x, car->at.z);
            turned += std::remainder(heading - last, kFullTurn);
            last = heading;
        }
        m_devices.SetKey(kKeyW, false);
        m_devices.SetKey(kKeyA, false);
        EXPECT_GT(std::fabs(turned) * kDegreesPerRadian, kLeastTurn) << "degrees round in " << kSeconds << " s";
        EXPECT_GT(Horizontal(car->position, bank), kLeastWay) << "units on in " << kSeconds << " s";
    }
}

// Each car put down 7 units short of each obstacle of the level, facing past it with the obstacle 1.5 units
// off to its -s side: a bot's driving layer, on its way straight on, sees it with its probes and steers to
// the +s side. The heavy car's probes, 2 units and more over the ground, passed over the crates, 2 units
// high, and the medium car's too over the barriers, and heavy bots drove into a crate for up to a minute.
TEST_F(SampleLevelPlay, EachCarsDrivingLayerSeesEachObstacleAheadAndSteersAwayFromIt)
{
    constexpr float kShort = 7.0f;
    constexpr float kAside = 1.5f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    for (const CObstacle* obstacle : m_world->obstacles) {
        for (const std::int32_t vehicleClass : {kVehicleClassLight, kVehicleClassMedium, kVehicleClassHeavy}) {
            SCOPED_TRACE("the obstacle of type " + std::to_string(obstacle->obstacleDefinition->obstacleType) + " at " +
                         std::to_string(obstacle->position.x) + ", " + std::to_string(obstacle->position.z) +
                         ", class " + std::to_string(vehicleClass));
            const Vec3 place = obstacle->position - Vec3(0.0f, 0.0f, kShort) + Vec3(kAside, 0.0f, 0.0f);
            ASSERT_TRUE(SpawnFacing(*car, vehicleClass, place, 0.0f, 1.0f));
            Play(1.0f);
            crt::SeedRandom(1);
            CAILowRWDrive drive;
            drive.Bind(car);
            drive.SetTarget(car->position + car->at * 100.0f);
            drive.Update(0.1f);
            EXPECT_TRUE(car->steerLeft && !car->steerRight) << "steering away from the obstacle";
        }
    }
}

// Each car nose to nose with the crate at (1458, 1779), where a light bot stood for 20 s, its target a
// quarter turn or more off to either side, driven by a bot's driving layer: within 15 s it comes 20 units
// nearer the target. Backing out steered at random, the bot swung its nose away from the target as often
// as towards it, came round through the crate and drove into it again at every pin check.
TEST_F(SampleLevelPlay, EachCarNoseToACrateWithItsTargetOffToASideBacksRoundAndDrivesAway)
{
    constexpr float kGap = 0.5f;
    constexpr float kCrateHalf = 1.5f;
    constexpr float kDriveStep = 0.1f;
    constexpr float kSeconds = 15.0f;
    constexpr float kLeastWay = 20.0f;
    constexpr float kTargetDistance = 100.0f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const CObstacle* crate = CrateNear(Vec3(1458.0f, 0.0f, 1779.0f));
    ASSERT_NE(crate, nullptr);
    const Vec3 middle = crate->position;
    const float heading = std::atan2(-0.95f, -0.31f);
    const Vec3 ahead(std::sin(heading), 0.0f, std::cos(heading));
    for (const float offTheNose : {90.0f, -90.0f, 135.0f, -135.0f}) {
        for (const std::int32_t vehicleClass : {kVehicleClassLight, kVehicleClassMedium, kVehicleClassHeavy}) {
            SCOPED_TRACE("class " + std::to_string(vehicleClass) + ", the target " + std::to_string(offTheNose) +
                         " degrees off the nose");
            ASSERT_TRUE(SpawnFacing(*car, vehicleClass, middle - ahead * 8.0f, heading, 0.3f));
            const float halfLength = car->model->GetCollisionMesh()->halfExtents.z;
            PutDownFacing(*car, middle - ahead * (halfLength + kCrateHalf + kGap), heading, 0.3f);
            Play(0.5f);
            const float toTarget = heading + offTheNose / kDegreesPerRadian;
            const Vec3 target = car->position + Vec3(std::sin(toTarget), 0.0f, std::cos(toTarget)) * kTargetDistance;
            crt::SeedRandom(1);
            CAILowRWDrive drive;
            drive.Bind(car);
            drive.SetTarget(target);
            for (int step = 0; step < static_cast<int>(kSeconds / kDriveStep); ++step) {
                drive.Update(kDriveStep);
                Play(kDriveStep);
            }
            drive.Stop();
            EXPECT_LT(Horizontal(car->position, target), kTargetDistance - kLeastWay)
                << "units from the target after " << kSeconds << " s";
            Play(1.0f);
        }
    }
}

// Each car put down beside the crate at (1478, 1272) and sliding sideways into it, as a bot drifting
// through a full-lock turn did, at 6 and at 12 units/s: the crate stays outside the car's side, and with W
// held the car drives on. Met by the hull's capsule alone, half as wide as the body, the crate came in
// under the side at 12 units/s; at 6 its corner stood between the front and rear wheels, whose tread
// gripped its faces; either way the car stood held there forwards and backwards.
TEST_F(SampleLevelPlay, ACarSlidingSidewaysIntoACrateKeepsItOutsideItsSideAndDrivesOn)
{
    constexpr float kGap = 0.3f;
    constexpr float kCrateHalf = 1.5f;
    constexpr float kClear = 5.0f;
    constexpr float kGive = 0.25f;
    constexpr float kLeastWay = 6.0f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const CObstacle* crate = CrateNear(Vec3(1478.0f, 0.0f, 1272.0f));
    ASSERT_NE(crate, nullptr);
    const Vec3 middle = crate->position;
    const float heading = std::atan2(-0.73f, -0.68f);
    const Vec3 side(std::cos(heading), 0.0f, -std::sin(heading));
    for (const float slide : {6.0f, 12.0f}) {
        for (const std::int32_t vehicleClass : {kVehicleClassLight, kVehicleClassMedium, kVehicleClassHeavy}) {
            SCOPED_TRACE("class " + std::to_string(vehicleClass) + " at " + std::to_string(slide) + " units/s");
            // Spawned clear of the crate, then moved in to the gap, which the class's width sets.
            ASSERT_TRUE(SpawnFacing(*car, vehicleClass, middle - side * kClear, heading, 0.3f));
            const float halfWidth = car->model->GetCollisionMesh()->halfExtents.x;
            PutDownFacing(*car, middle - side * (halfWidth + kCrateHalf + kGap), heading, 0.3f);
            Play(0.5f);
            const Vec3 velocity = side * slide;
            dBodySetLinearVel(car->physicsState.body, velocity.x, velocity.y, velocity.z);
            for (CWheel* wheel : car->wheels) {
                dBodySetLinearVel(wheel->physicsState.body, velocity.x, velocity.y, velocity.z);
            }
            float nearest = std::numeric_limits<float>::max();
            for (int frame = 0; frame < 90; ++frame) {
                m_game.Update(1.0f / 60.0f);
                nearest = std::min(nearest, (middle - car->position).Dot(car->right));
            }
            EXPECT_GT(nearest, halfWidth + kCrateHalf - kGive)
                << "units from the car's middle to the crate's across it";
            const Vec3 from = car->position;
            m_devices.SetKey(kKeyW, true);
            Play(3.0f);
            m_devices.SetKey(kKeyW, false);
            EXPECT_GT(Horizontal(car->position, from), kLeastWay) << "units driven on in 3 s";
        }
    }
}

// Each car on the bank south of the heavy cars' building where a heavy bot crawled for a minute, its front
// wheels splayed to opposite stops as the bot's were, driven as a bot drives: forward, steering a third of
// the way to the left. Within a second its front wheels turn alike, and it gets on up the bank. With the
// steering motor's 8 units of torque at every speed, the heavy car's front wheels stayed 0.39 radians
// apart here; in a game a heavy bot's stayed at opposite stops and it crawled at under a unit a second.
TEST_F(SampleLevelPlay, ACarWithSplayedFrontWheelsSteeringPartWayUpABankBringsThemInLineAndGetsOn)
{
    constexpr float kSeconds = 6.0f;
    constexpr float kSteer = 0.33f;
    ReleaseEveryBot(*m_world);
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    const Vec3 bank(1496.6f, 0.0f, 1443.3f);
    const Vec3 upTheBank(1485.0f, 0.0f, 1406.0f);
    const float heading = std::atan2(upTheBank.x - bank.x, upTheBank.z - bank.z);
    for (const std::int32_t vehicleClass : {kVehicleClassLight, kVehicleClassMedium, kVehicleClassHeavy}) {
        SCOPED_TRACE("class " + std::to_string(vehicleClass));
        car->Reset();
        Vec3 spawn = bank;
        ASSERT_TRUE(m_world->SpawnPlayer(vehicleClass, spawn));
        PutDownFacing(*car, bank, heading, 1.0f);
        Play(1.0f);
        std::vector<CWheel*> steered;
        for (CWheel* wheel : car->wheels) {
            if (wheel->steerFactor != 0.0f) {
                steered.push_back(wheel);
            }
        }
        ASSERT_EQ(steered.size(), 2u);
        steered[0]->PutSteerAt(1.0f);
        steered[1]->PutSteerAt(-1.0f);
        const Vec3 from = car->position;
        float widestSplay = 0.0f;
        for (int frame = 0; frame < static_cast<int>(kSeconds * 60.0f); ++frame) {
            car->forward = true;
            car->SetSteerNegative(true, kSteer);
            m_game.Update(1.0f / 60.0f);
            if (frame >= 60) {
                widestSplay =
                    std::max(widestSplay, std::fabs(steered[0]->GetSteerAngle() - steered[1]->GetSteerAngle()));
            }
        }
        car->forward = false;
        car->SetSteerNegative(false, 1.0f);
        EXPECT_LT(widestSplay, 0.15f) << "radians between the front wheels after the first second";
        EXPECT_GT(Horizontal(car->position, from), 10.0f) << "units up the bank in " << kSeconds << " s";
    }
}

TEST_F(SampleLevelPlay, NamedBotsLeaveTheFirstBuildingOnePerSpawnDelayAndDriveTheRoads)
{
    const CAIHighRWEntity& planner = *GetAIManager()->GetHighRW();
    ASSERT_EQ(planner.GetBots().size(), m_world->roadWarriors.size() - 1) << "every car but the player's";
    const auto inPlay = [&planner] {
        return std::count_if(planner.GetBots().begin(), planner.GetBots().end(),
                             [](const CAIMidRWEntity* bot) { return bot->IsVehicleAlive(); });
    };
    EXPECT_EQ(inPlay(), 0);
    Play(3.1f);
    EXPECT_EQ(inPlay(), 1) << "one bot per spawn delay of 3 s";
    const CSpawnPoint& first = *m_world->spawnPoints.front();
    ASSERT_EQ(first.GetName(), "spawnpoint_light0");
    const CRoadWarrior& car = *planner.GetBots().front()->GetVehicle();
    EXPECT_LT(Horizontal(car.position, first.position), 40.0f) << "put into play at the first building";
    Play(3.0f);
    EXPECT_EQ(inPlay(), 2);
    EXPECT_NE(car.playerName, "NoNameAI") << "named from the scripts' pool";
    float farthest = 0.0f;
    for (int second = 0; second < 60 && farthest < 150.0f; ++second) {
        Play(1.0f);
        farthest = std::max(farthest, Horizontal(car.position, first.position));
    }
    EXPECT_GE(farthest, 150.0f) << "the bot drives away along the roads";
}

// With the player's car in play at the first building, the bots put down there drive off: none stands
// at the building for 10 s, as those did whose way ran into the building's back wall, for the rest of
// the minute. An honest bot's wait there, as it and the others find their way out past the player's car,
// has come to 0.5 to 6 s from one build to the next.
TEST_F(SampleLevelPlay, TheBotsLeavingTheFirstBuildingBesideThePlayersCarStandNowhereNearIt)
{
    constexpr float kStep = 0.5f;
    constexpr float kStandingLimit = 10.0f;
    constexpr float kNear = 60.0f;
    ASSERT_NE(EnterTheCar(), nullptr);
    const CAIHighRWEntity& planner = *GetAIManager()->GetHighRW();
    const Vec3 first = m_world->spawnPoints.front()->position;
    const std::size_t count = planner.GetBots().size();
    std::vector<Vec3> standingAt(count);
    std::vector<float> standing(count, 0.0f);
    float longest = 0.0f;
    for (float played = 0.0f; played < 60.0f; played += kStep) {
        Play(kStep);
        for (std::size_t i = 0; i < count; ++i) {
            const CAIMidRWEntity& bot = *planner.GetBots()[i];
            const Vec3& at = bot.GetVehicle()->position;
            if (bot.IsVehicleAlive() && Horizontal(at, first) < kNear && Horizontal(at, standingAt[i]) < 2.0f) {
                standing[i] += kStep;
                longest = std::max(longest, standing[i]);
            } else {
                standingAt[i] = at;
                standing[i] = 0.0f;
            }
        }
    }
    EXPECT_LT(longest, kStandingLimit) << "the longest a bot stood near the first building, in seconds";
}

// A game started as a player starts it: the sample level on the seed, and the player's light car put
// down at the first building by the spawn menu some seconds in, as the bots that left it before drive
// down the hill below, far from every player until then. The bots near it wake into full physics at no
// more than their engines' top speed, and for 30 s no car lies on its roof for half a second. They
// woke at the far physics' speed on the turbo, 40 to 45 units/s, half as fast again as their engines
// hold, slid out on the hill and rolled onto their roofs.
class SampleLevelStart : public SampleLevelPlay, public testing::WithParamInterface<unsigned int> {
protected:
    void SetUp() override
    {
        m_seed = GetParam();
        SampleLevelPlay::SetUp();
    }
};

TEST_P(SampleLevelStart, TheBotsWokenByThePlayersCarAtTheFirstBuildingStayOnTheirWheels)
{
    constexpr float kFrame = 1.0f / 60.0f;
    // A player reads the spawn menu for a while: 0 to 9 s, as the seed has it.
    Play(static_cast<float>(GetParam() % 4) * 3.0f);
    const std::vector<CRoadWarrior*>& cars = m_world->roadWarriors;
    std::vector<int> lod(cars.size(), -1);
    std::vector<float> onRoof(cars.size(), 0.0f);
    float longestOnRoof = 0.0f;
    std::string wakes;
    // Watched from the spawn on: the bots by the building wake in the frames that put the car down.
    const auto frame = [&] {
        m_game.Update(kFrame);
        m_game.Draw(kFrame);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const CRoadWarrior& car = *cars[i];
            const int now = car.alive ? car.physicsState.physicsLod : -1;
            if (!car.isLocalPlayer && now == kPhysicsLodFull && lod[i] != kPhysicsLodFull && lod[i] != -1) {
                const float speed = car.velocity.Length();
                wakes += " " + std::to_string(speed);
                EXPECT_LE(speed, car.maxSpeed + 0.5f) << "a bot of class " << car.vehicleType << " woke";
            }
            lod[i] = now;
            onRoof[i] = car.alive && car.up.y < 0.0f ? onRoof[i] + kFrame : 0.0f;
            longestOnRoof = std::max(longestOnRoof, onRoof[i]);
        }
    };
    ASSERT_TRUE(SpawnThroughMenu(frame));
    ASSERT_NE(m_world->localVehicle, nullptr);
    for (int played = 0; played < 30 * 60; ++played) {
        frame();
    }
    EXPECT_LT(longestOnRoof, 0.5f) << "seconds a car lay on its roof; speeds at waking:" << wakes;
}

INSTANTIATE_TEST_SUITE_P(TenSeeds, SampleLevelStart, testing::Range(1u, 11u));

TEST_F(SampleLevel, EveryBotGetsANameOfItsOwn)
{
    const CAIHighRWEntity& planner = *GetAIManager()->GetHighRW();
    ASSERT_EQ(planner.GetBots().size(), m_world->roadWarriors.size() - 1);
    std::vector<std::string> names;
    for (const CAIMidRWEntity* bot : planner.GetBots()) {
        // The name of the car's next life, which its respawn takes as the player name.
        names.push_back(bot->GetVehicle()->screenName);
        EXPECT_NE(names.back(), "NoNameAI");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no name is given twice";
}

TEST_F(SampleLevelPlay, AProjectsBotHoldsAtAFuelDepotAndCapturesIt)
{
    const auto depotCaptured = [this] {
        return std::any_of(m_world->spawnPoints.begin(), m_world->spawnPoints.end(), [](const CSpawnPoint* building) {
            return building->GetTypeAsInt() == kSpawnFuelDepot && building->activated;
        });
    };
    for (int second = 0; second < 600 && !depotCaptured(); ++second) {
        Play(1.0f);
    }
    EXPECT_TRUE(depotCaptured()) << "a bot of a capture project held at a depot until it was captured";
}

TEST_F(SampleLevelPlay, ALevelClearedWhileBotsDriveStartsAgainAndPlays)
{
    Play(30.0f);
    m_game.ClearLevel();
    ASSERT_TRUE(m_game.StartSinglePlayer());
    m_world = m_game.pWorld;
    Play(10.0f);
    const CAIHighRWEntity* planner = GetAIManager()->GetHighRW();
    ASSERT_NE(planner, nullptr);
    EXPECT_FALSE(planner->GetBots().empty());
}

TEST_F(SampleLevelPlay, ATankerSentFromADepotDrivesItselfToTheCrossingAndIsRescued)
{
    // The Korvath's side idles: its tank is out of play, as a test map script would leave it.
    m_world->korvathTank->Reset();
    CSpawnPoint& depot = *m_world->spawnPoints[4];
    ASSERT_EQ(depot.GetTypeAsInt(), kSpawnFuelDepot);
    ASSERT_TRUE(m_world->SpawnObjectiveVehicle(&depot));
    const CObjectiveVehicle& tanker = *m_world->objectiveVehicles[0];
    ASSERT_TRUE(tanker.alive);
    for (int second = 0; second < 400 && CallScriptFunction<int>("GetTankersRescued") == 0; ++second) {
        Play(1.0f);
    }
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 1) << "the tanker drove itself to the crossing";
}

TEST_F(SampleLevelPlay, ATankerReachesTheCrossingInGoodTimeWithAStalledFrameInEveryFifty)
{
    // On steady frames the tanker from this depot is rescued after about 170 s; the physics plays a
    // 0.4 s frame as 0.1 s, so with one in every 50 it takes about 235 s of play. A tanker whose
    // controls ran on for the whole stalled frame backed up on every one and took over 500 s.
    m_world->korvathTank->Reset();
    CSpawnPoint& depot = *m_world->spawnPoints[4];
    ASSERT_TRUE(m_world->SpawnObjectiveVehicle(&depot));
    float played = 0.0f;
    for (int frame = 1; played < 300.0f && CallScriptFunction<int>("GetTankersRescued") == 0; ++frame) {
        const float dt = frame % 50 == 0 ? 0.4f : 1.0f / 60.0f;
        m_game.Update(dt);
        played += dt;
    }
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 1) << "rescued within 300 s of play";
}

TEST_F(SampleLevelPlay, TheEngineSoundComesFromTheCarAsItDrivesAway)
{
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    m_devices.SetKey(kKeyW, true);
    Play(2.0f);
    Vec3 previous;
    for (int moment = 0; moment < 2; ++moment) {
        fsound::StartRecordingCalls();
        Play(0.1f);
        ASSERT_TRUE(car->engineSound.IsSoundPlaying()) << moment;
        Vec3 place;
        ASSERT_TRUE(LastPlaceOfChannel(car->engineSound.iChannel, &place)) << moment;
        EXPECT_LT((place - car->position).Length(), 0.5f)
            << moment << ": heard at " << place.x << ", " << place.z << "; the car at " << car->position.x << ", "
            << car->position.z;
        if (moment > 0) {
            EXPECT_GT(Horizontal(place, previous), 5.0f) << "the sound went along with the car";
        }
        previous = place;
        Play(2.0f);
    }
}

// Within this of a road's centre line the tank is on it (the roads are 24 wide); once on the roads it
// keeps within the other, its bends at the junctions included.
constexpr float kOnTheRoad = 12.0f;
constexpr float kKeepsToTheRoad = 25.0f;

// How far the Korvath is from the nearest road's centre line, by the layout the sample level is made from.
float KorvathOffRoad(const content::SLevelLayout& layout, const CKorvathTank& tank)
{
    return content::DistanceToRoads(layout, tank.position.x, tank.position.z);
}

TEST_F(SampleLevelPlay, TheKorvathDrivesOntoItsRoadsAndKeepsToThemForFiveMinutes)
{
    const content::SLevelLayout layout = content::MakeLevelLayout();
    const CKorvathTank& tank = *m_world->korvathTank;
    const Vec3 start = tank.position;
    const float startOffRoad = KorvathOffRoad(layout, tank);
    float farthest = startOffRoad;
    float farthestOnceOnTheRoad = 0.0f;
    bool reachedTheRoad = false;
    float travelled = 0.0f;
    for (int second = 0; second < 300; ++second) {
        const Vec3 before = tank.position;
        Play(1.0f);
        travelled += Horizontal(tank.position, before);
        const float offRoad = KorvathOffRoad(layout, tank);
        farthest = std::max(farthest, offRoad);
        reachedTheRoad = reachedTheRoad || offRoad < kOnTheRoad;
        if (reachedTheRoad) {
            farthestOnceOnTheRoad = std::max(farthestOnceOnTheRoad, offRoad);
        }
    }
    EXPECT_GT(travelled, 1000.0f) << "the tank drives";
    EXPECT_LE(farthest, startOffRoad + 1.0f) << "never farther from the roads than its start, " << start.x << ", "
                                             << start.z << ", " << startOffRoad << " away";
    EXPECT_TRUE(reachedTheRoad);
    EXPECT_LT(farthestOnceOnTheRoad, kKeepsToTheRoad);
}

// The sample level replayed: its random numbers come from one seed, and the script triggers' clock
// counts the seconds played, whatever the machine's speed, so each run plays the same.
class SampleLevelReplayed : public SampleLevelPlay {
protected:
    void SetUp() override
    {
        PlayedSeconds() = 0;
        SetWallClock([] { return PlayedSeconds(); });
        m_seed = 2;
        SampleLevelPlay::SetUp();
    }

    void TearDown() override
    {
        SampleLevelPlay::TearDown();
        SetWallClock(nullptr);
    }

    static std::int64_t& PlayedSeconds()
    {
        static std::int64_t seconds = 0;
        return seconds;
    }

    // Plays one frame of 1/60 s, the script triggers' clock with each whole second.
    void PlayFrame()
    {
        m_game.Update(1.0f / 60.0f);
        if (++m_frames % 60 == 0) {
            ++PlayedSeconds();
        }
    }

    void PlaySeconds(int seconds)
    {
        for (int frame = 0; frame < seconds * 60; ++frame) {
            PlayFrame();
        }
    }

private:
    int m_frames = 0;
};

TEST_F(SampleLevelReplayed, ABotThatBrakesOnTurboDrivesForwardsAtItsTargetAgainWithinThreeSeconds)
{
    // With no player in the game the bots are moved without their bodies, as in a game left alone. A bot
    // takes its turbo along the longest stretch of its path; the first seen on it heading for its
    // target is the one that brakes.
    const std::vector<CAIMidRWEntity*>& bots = GetAIManager()->GetHighRW()->GetBots();
    const auto onTurboAtItsTarget = [](const CAIMidRWEntity* bot) {
        const CRoadWarrior& car = *bot->GetVehicle();
        return car.alive && car.turbo && car.forward && bot->GetDrive()->GetAlignment() > 0.9f;
    };
    auto braking = bots.end();
    for (int frame = 0; frame < 60 * 60 && braking == bots.end(); ++frame) {
        PlayFrame();
        braking = std::find_if(bots.begin(), bots.end(), onTurboAtItsTarget);
    }
    ASSERT_NE(braking, bots.end()) << "a bot on turbo within a minute";
    const CAIMidRWEntity& bot = **braking;
    CRoadWarrior& car = *bot.GetVehicle();
    // Told to slow down, it has pressed stop: the throttle is at full reverse within a frame, and the
    // car rolls backwards.
    car.forward = false;
    car.reverse = true;
    car.throttle = -1.0f;
    PlayFrame();
    ASSERT_LT(car.velocity.Dot(car.at), 0.0f);

    bool forwardsAtTarget = false;
    for (int frame = 0; frame < 180 && !forwardsAtTarget; ++frame) {
        PlayFrame();
        forwardsAtTarget = car.velocity.Dot(car.at) > 0.0f && bot.GetDrive()->GetAlignment() > 0.0f;
    }
    EXPECT_TRUE(forwardsAtTarget) << "still " << (car.velocity.Dot(car.at) < 0.0f ? "backwards" : "forwards") << " at "
                                  << car.velocity.Length() << " with the throttle at " << car.throttle
                                  << ", the target "
                                  << std::acos(std::clamp(bot.GetDrive()->GetAlignment(), -1.0f, 1.0f)) * 57.3f
                                  << " degrees off its heading";
}

// A replayed level run to its end by the AI alone: the bots capture, the tankers drive, the Korvath fights.
class SampleLevelEnd : public SampleLevelReplayed {
protected:
    // A level left to the AI ends within this.
    static constexpr int kMostSeconds = 600;

    // Plays whole seconds until the end screen opens or the most seconds have passed; the seconds played.
    int PlayToTheEnd()
    {
        int second = 0;
        while (second < kMostSeconds && GetUIEntity().iMenuState != kMenuEndScreen) {
            PlaySeconds(1);
            ++second;
        }
        return second;
    }

    bool BothDepotsCaptured() const
    {
        return std::count_if(m_world->spawnPoints.begin(), m_world->spawnPoints.end(), [](const CSpawnPoint* building) {
                   return building->GetTypeAsInt() == kSpawnFuelDepot && building->activated;
               }) == 2;
    }
};

// Where every vehicle of the level is, to the centimetre, and whether it is in play.
std::string VehiclePlaces(const CWorldEntity& world)
{
    std::string places;
    for (const CVehicle* vehicle : world.vehicles) {
        places += std::to_string(vehicle->inPlay) + " " + std::to_string(std::lround(vehicle->position.x * 100.0f)) +
                  " " + std::to_string(std::lround(vehicle->position.z * 100.0f)) + "\n";
    }
    return places;
}

TEST_F(SampleLevelEnd, ALevelStartedAgainWithTheSameSeedPlaysAsTheFirstDid)
{
    PlaySeconds(60);
    const std::string first = VehiclePlaces(*m_world);
    // A level ends some frames past the minute, at any point of the frame's own schedules (planning,
    // level of detail); the level started after it plays as the first did all the same.
    for (const int framesPast : {2, 5}) {
        SCOPED_TRACE(framesPast);
        for (int frame = 0; frame < framesPast; ++frame) {
            m_game.Update(1.0f / 60.0f);
        }
        m_game.EndGame(true, 0.0f);
        ASSERT_FALSE(m_world->HasLevel());
        PlayedSeconds() = 0;
        crt::SeedRandom(m_seed);
        ASSERT_TRUE(m_game.StartSinglePlayer());
        m_world = m_game.pWorld;
        PlaySeconds(60);
        EXPECT_EQ(VehiclePlaces(*m_world), first);
    }
}

TEST_F(SampleLevelEnd, ATankerLostWhileADepotIsHeldIsReplacedFromItAndTheMissionGoesOn)
{
    m_world->korvathTank->Reset();
    CSpawnPoint& depot = *m_world->spawnPoints[4];
    ASSERT_EQ(depot.GetTypeAsInt(), kSpawnFuelDepot);
    depot.SetIsActivated(true, false, false);
    ASSERT_EQ(m_world->GetObjVehicleAliveCount(), 1) << "the captured depot sends its tanker";
    CallScriptFunction("SetTankersRescued", 1);
    CObjectiveVehicle& tanker = *m_world->objectiveVehicles[0];
    tanker.health = 0.0f;
    PlaySeconds(1);
    ASSERT_EQ(CallScriptFunction<int>("GetTankersLost"), 1);
    ASSERT_EQ(m_world->GetObjVehicleAliveCount(), 0);
    PlaySeconds(15);
    EXPECT_EQ(m_world->GetObjVehicleAliveCount(), 1) << "the held depot sends another tanker";
    EXPECT_NE(GetUIEntity().iMenuState, kMenuEndScreen);
}

// With the Korvath on the road's side of depot B (at its start, beyond the depot towards the crossing),
// the depot's tanker leaves by its way out away from the crossing, over open ground where no bot drives,
// while the drones patrol: it reaches the crossing. Round behind the depot the drones found it in about
// half the games and shot it down.
TEST_F(SampleLevelEnd, DepotBsTankerTakesItsWayAwayFromTheKorvathPastTheDronesToTheCrossing)
{
    CSpawnPoint& depot = *m_world->spawnPoints[5];
    ASSERT_EQ(depot.GetTypeAsInt(), kSpawnFuelDepot);
    // The drones are out on their patrol by the time a bot could have captured the depot.
    PlaySeconds(120);
    ASSERT_LT(m_world->korvathTank->position.z, depot.position.z) << "the Korvath is on the road's side";
    ASSERT_TRUE(m_world->SpawnObjectiveVehicle(&depot));
    // The tanker sent is the one in play nearest the depot.
    const auto fromDepot = [&depot](const CObjectiveVehicle* tanker) {
        return tanker->alive ? tanker->position.DistanceSquaredXZ(depot.position) : std::numeric_limits<float>::max();
    };
    const CObjectiveVehicle& tanker =
        **std::min_element(m_world->objectiveVehicles.begin(), m_world->objectiveVehicles.end(),
                           [&fromDepot](const auto* a, const auto* b) { return fromDepot(a) < fromDepot(b); });
    ASSERT_TRUE(tanker.alive);
    float farthestOut = tanker.position.z;
    Vec3 last = tanker.position;
    int second = 0;
    for (; second < 500 && tanker.alive && tanker.inPlay; ++second) {
        last = tanker.position;
        PlaySeconds(1);
        farthestOut = std::max(farthestOut, tanker.position.z);
    }
    EXPECT_GT(farthestOut, depot.position.z + 100.0f) << "it left by the way out away from the crossing";
    EXPECT_TRUE(tanker.IsEscaped()) << "the tanker reached the crossing; health " << tanker.health << " after "
                                    << second << " s, last seen at " << last.x << ", " << last.z;
}

// The Korvath's side idles: no drones, and the tank holds its start, far from the depots and the road.
class SampleLevelIdleKorvath : public SampleLevelEnd {
protected:
    void SetUp() override
    {
        m_mapChanges = "LevelPlacements.vehicles.drones = 0\n"
                       "local start = LevelPlacements.korvath\n"
                       "KorvathPathLocations = { { id = 0, x = start.x, y = start.y, z = start.z } }\n";
        SampleLevelEnd::SetUp();
    }
};

TEST_F(SampleLevelIdleKorvath, TheBotsCaptureBothDepotsAndTheirTankersReachTheCrossingToWin)
{
    const int seconds = PlayToTheEnd();
    ASSERT_EQ(GetUIEntity().iMenuState, kMenuEndScreen) << "the level ends within " << seconds << " s";
    EXPECT_EQ(GetUIEntity().strEndText, "The tankers are through. The valley holds.");
    EXPECT_TRUE(BothDepotsCaptured());
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 2);
}

// The tank is parked by depot A on the road its tankers take, its only roam point there, with no drones:
// its guns are the only ones aimed at the tankers. A tanker leaves its depot by the way out away from the
// tank, still within reach of its guns, so whether the tankers slip past is the fight's to decide: either
// way the level ends, with the end its counters call for (or the bots' reinforcements run out).
class SampleLevelParkedTank : public SampleLevelEnd {
protected:
    void SetUp() override
    {
        m_mapChanges = "LevelPlacements.vehicles.drones = 0\n"
                       "local road = KorvathPathLocations[1]\n"
                       "LevelPlacements.korvath = { x = road.x, y = road.y, z = road.z }\n"
                       "KorvathPathLocations = { road }\n";
        SampleLevelEnd::SetUp();
    }
};

TEST_F(SampleLevelParkedTank, TheTankOnTheTankersRoadHitsThemAndTheLevelEndsEitherWay)
{
    // Slowed by the tank on their road, the tankers take longer than in a level left alone: at 600 s the
    // second of them was still on its way, 250 units short of the crossing.
    constexpr int kParkedTankSeconds = 720;
    // A tanker in play that loses health from one frame to the next was hit.
    std::vector<float> health;
    std::vector<bool> inPlay;
    int hits = 0;
    int frame = 0;
    for (; frame < kParkedTankSeconds * 60 && GetUIEntity().iMenuState != kMenuEndScreen; ++frame) {
        PlayFrame();
        health.resize(m_world->objectiveVehicles.size(), 0.0f);
        inPlay.resize(health.size(), false);
        for (std::size_t i = 0; i < health.size(); ++i) {
            const CObjectiveVehicle& tanker = *m_world->objectiveVehicles[i];
            hits += inPlay[i] && tanker.inPlay && tanker.health < health[i] ? 1 : 0;
            health[i] = tanker.health;
            inPlay[i] = tanker.inPlay && tanker.alive;
        }
    }
    ASSERT_EQ(GetUIEntity().iMenuState, kMenuEndScreen) << "the level ends within " << frame / 60 << " s";
    EXPECT_GT(hits, 0) << "the tank's guns hit a tanker";
    const int rescued = CallScriptFunction<int>("GetTankersRescued");
    const int lost = CallScriptFunction<int>("GetTankersLost");
    if (rescued == 2) {
        EXPECT_EQ(GetUIEntity().strEndText, "The tankers are through. The valley holds.") << lost << " lost";
    } else if (lost >= 2) {
        EXPECT_EQ(lost, 2) << "one loss more than the mission allows ends it";
        EXPECT_EQ(GetUIEntity().strEndText, "Too many tankers have been lost.") << rescued << " rescued";
    } else {
        // The bots the tank destroys on the way cost their reinforcement points until none are left.
        EXPECT_EQ(GetUIEntity().strEndText, "No reinforcements are left.")
            << rescued << " rescued, " << lost << " lost";
    }
}

// The sample level hosted on loopback with the host's car spawned through its spawn screen, an honest
// player whose car stands at the first building and a hostile player that speaks the game's messages
// by hand about its own car. Every row of the hostile player's is refused: the honest cars' health and
// places stay as they were, no missile of the hostile player's flies, and the honest player's traffic
// stays within twice that of a quiet game. (A placement on top of another car is the free placement's
// to move, not refused here.)
class SampleLevelHostileClient : public SampleLevelPlay {
protected:
    void SetUp() override
    {
        m_hosted = true;
        netlib::Settings loopback = netlib::DefaultSettings();
        loopback.bindAddress = "127.0.0.1";
        GetMultiplayer().SetNetworkSettings(loopback);
        ASSERT_NO_FATAL_FAILURE(SampleLevelPlay::SetUp());
        // The frames run as fast as the machine plays them: nothing the host or the players do waits on
        // the wall clock, and the layer's stamps and pings count the frames' time too.
        m_clock.emplace();
        m_hostCar = EnterTheCar();
        ASSERT_NE(m_hostCar, nullptr);
        m_honest = std::make_unique<CScriptedClient>("127.0.0.2");
        m_hostile = std::make_unique<CScriptedClient>("127.0.0.3");
        for (CScriptedClient* client : {m_honest.get(), m_hostile.get()}) {
            ASSERT_TRUE(client->Connect());
            ASSERT_TRUE(FramesUntil([client] { return client->Count(ID_JOIN) > 0; }));
            client->SendMessage(SClientReadyMessage{});
        }
        ASSERT_TRUE(FramesUntil([] {
            for (const auto& [peer, player] : GetMultiplayer().GetPlayers()) {
                if (!player->ready) {
                    return false;
                }
            }
            return GetMultiplayer().GetPlayers().size() == 2;
        }));
        m_honestCar = CarOf(*m_honest);
        m_hostileCar = CarOf(*m_hostile);
        ASSERT_NE(m_honestCar, nullptr);
        ASSERT_NE(m_hostileCar, nullptr);
        EXPECT_FALSE(m_hostileCar->inPlay) << "the computer gives its car up out of play";
        m_honestPlace = m_world->spawnPoints[0]->position + Vec3(40.0f, 0.0f, 0.0f);
        m_honest->SendMessage(Placement(*m_honestCar, 0, m_honestPlace));
        ASSERT_TRUE(FramesUntil([this] { return m_honestCar->inPlay; }));
        m_honestPlace = m_honestCar->position;
        RealFrames(1.0);
    }

    CRoadWarrior* CarOf(CScriptedClient& client) const
    {
        const SPlayerInfo* player = GetMultiplayer().FindPeer(client.Interface().GetPlayerID());
        return player ? m_world->GetRoadWarrior(player->roadWarrior) : nullptr;
    }

    static SVehiclePlacementMessage Placement(const CVehicle& car, std::int32_t type, const Vec3& at)
    {
        SVehiclePlacementMessage placement;
        placement.vehicle = car.slot;
        placement.type = type;
        placement.position = {at.x, at.y, at.z};
        placement.orientation = {0, 0, 0, 1};
        placement.player = true;
        placement.name = "HOSTILE";
        return placement;
    }

    SProjectileLaunchMessage Launch(std::int8_t effect, const Vec3& from, const Vec3& to) const
    {
        SProjectileLaunchMessage launch;
        launch.stamp = GetNetTime();
        launch.owner = m_hostile->Interface().GetPlayerID();
        launch.shot = ++m_shot;
        launch.vehicle = m_hostileCar->slot;
        launch.effect = effect;
        const Vec3 middle = (from + to) * 0.5f;
        launch.vectors = {SVector3{from.x, from.y, from.z}, SVector3{middle.x, middle.y, middle.z},
                          SVector3{to.x, to.y, to.z}};
        return launch;
    }

    // A frame of the host, a sixtieth of a second on the clock that the game and the network read; the
    // honest player holds its car in place.
    void RealFrame()
    {
        SVehicleMotionMessage motion;
        motion.stamp = GetNetTime();
        motion.vehicle = m_honestCar ? m_honestCar->slot : 0;
        motion.position = {m_honestPlace.x, m_honestPlace.y, m_honestPlace.z};
        motion.orientation = {0, 0, 0, 1};
        if (m_honestCar && m_honestCar->inPlay && ++m_frame % 3 == 0) {
            m_honest->SendMessage(motion);
        }
        m_clock->Advance(1.0 / 60.0);
        m_game.Update(1.0f / 60.0f);
        m_honest->Drain();
        m_hostile->Drain();
    }

    void RealFrames(double seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            RealFrame();
        }
    }

    bool FramesUntil(const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 600; ++frame) {
            RealFrame();
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    // Whether a packet a player received is about the other player, the owner of the car: a notice of
    // another player (each has the other as its only other), or a game message about its car or its
    // missiles. The car's motions are left out: the host sends them on its own clock whatever the owner
    // sends, and the layer's throttle thins out a varying share of them on a loaded machine.
    static bool IsAbout(const SReceived& packet, const CVehicle& car, const netlib::SPeerId& owner)
    {
        if (packet.id < kFirstGameMessageId) {
            return packet.id == netlib::ID_REMOTE_DISCONNECTION_NOTIFICATION ||
                   packet.id == netlib::ID_REMOTE_CONNECTION_LOST ||
                   packet.id == netlib::ID_REMOTE_NEW_INCOMING_CONNECTION || packet.id == netlib::ID_REMOTE_STATIC_DATA;
        }
        auto stream = CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
        SMessageHeader header;
        std::uint8_t vehicle = 0;
        SProjectileLaunchMessage launch;
        SProjectileExplodeMessage explode;
        if (!ReadMessageHeader(stream, &header)) {
            return false;
        }
        switch (header.id) {
        case ID_PROJECTILE_LAUNCH:
            return launch.Read(stream) && launch.owner == owner;
        case ID_PROJECTILE_EXPLODE:
            return explode.Read(stream) && explode.owner == owner;
        case ID_VEHICLE_FLAG:
        case ID_VEHICLE_STATE:
        case ID_VEHICLE_PLACEMENT:
        case ID_VEHICLE_RESET:
        case ID_WEAPON_STATE:
        case ID_VEHICLE_HEALTH:
        case ID_WEAPON_HEALTH:
        case ID_WEAPON_DESTROYED:
            // Each of these names its vehicle first.
            return stream.ReadCompressedUInt8(&vehicle) && vehicle == car.slot;
        default:
            return false;
        }
    }

    // A rename the other players hear: the layer's notice of another player's static data, its id
    // and the record.
    static constexpr double kRenameBytes = 1.0 + kClientStaticDataBytes;
    // The bytes the honest player heard of the hostile player in a second of frames while the hostile
    // player did what it does each frame. The level's own traffic is left out: it grows as the bots
    // drive about. So is what the hostile player hears: the layer thins out the unreliable part of
    // what goes to a peer whose link its own flood keeps busy.
    double HeardOfTheHostileInASecond(const std::function<void()>& eachFrame)
    {
        const std::size_t heardBefore = m_honest->received.size();
        for (int frame = 0; frame < 60; ++frame) {
            eachFrame();
            RealFrame();
        }
        std::size_t bytes = 0;
        for (std::size_t k = heardBefore; k < m_honest->received.size(); ++k) {
            const SReceived& packet = m_honest->received[k];
            bytes += IsAbout(packet, *m_hostileCar, m_hostile->Interface().GetPlayerID()) ? packet.bytes.size() : 0;
        }
        return static_cast<double>(bytes);
    }

    // The hostile player's motion of its car on every third frame, twenty a second, stamped as sent
    // unless it says how many milliseconds old.
    void ClaimHostileMotion(const Vec3& at, const ox::Quaternion& facing, const Vec3& velocity, float throttle = 0.0f,
                            std::uint32_t millisecondsOld = 0)
    {
        if (m_frame % 3 != 0) {
            return;
        }
        SVehicleMotionMessage motion;
        motion.stamp = GetNetTime() - millisecondsOld;
        motion.vehicle = m_hostileCar->slot;
        motion.throttle = throttle;
        motion.position = {at.x, at.y, at.z};
        motion.orientation = {facing.x, facing.y, facing.z, facing.w};
        motion.hasVelocities = true;
        motion.velocity = {velocity.x, velocity.y, velocity.z};
        m_hostile->SendMessage(motion);
    }

    // A car put down at rest by the host's own hand at the place across the ground, facing the way.
    static void PutDown(CVehicle& car, const Vec3& place, const Vec3& facing)
    {
        const float yaw = std::atan2(facing.x, facing.z);
        const ox::Quaternion turn{0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)};
        Vec3 at = place;
        at.y = RestingHeight(car, at, turn);
        car.PutDownAtRest(at, turn);
    }

    static float Yaw(const CVehicle& car) { return std::atan2(car.at.x, car.at.z); }

    // Where its driven wheels turn at the engine's most, with turbo.
    static float TopSpeedWithTurbo(const CWheeledVehicle& car)
    {
        return car.GetDefinition()->fMaxRPM * car.wheels.back()->GetRadius() * CVehicle::kTurboBoost;
    }

    // The body and its wheels rolling at the velocity, as a car that has come a long way at it.
    static void SetRolling(CWheeledVehicle& car, const Vec3& velocity)
    {
        dBodySetLinearVel(car.physicsState.body, velocity.x, velocity.y, velocity.z);
        for (CWheel* wheel : car.wheels) {
            dBodySetLinearVel(wheel->GetBody(), velocity.x, velocity.y, velocity.z);
        }
    }

    float RideHeight(const CVehicle& car) const
    {
        return car.position.y - m_world->surfaceGrid->GetHeight(car.position);
    }

    Vec3 OnTheGround(Vec3 at, float rideHeight) const
    {
        at.y = m_world->surfaceGrid->GetHeight(at) + rideHeight;
        return at;
    }

    // The host's record of the hostile player; null, failing the test, once the host has dropped the player
    // (a record read after that would end the whole suite).
    const SPlayerInfo* HostileRecord() const
    {
        const SPlayerInfo* hostile = GetMultiplayer().FindPeer(m_hostile->Interface().GetPlayerID());
        EXPECT_NE(hostile, nullptr) << "the host keeps the hostile player";
        return hostile;
    }

    // How many of the hostile player's messages the host has refused; -1 once it has dropped the player.
    int HostileRefusals() const
    {
        const SPlayerInfo* hostile = HostileRecord();
        return hostile ? hostile->refusedMessages : -1;
    }

    // How many messages of the kind, about the vehicle, the client has received.
    template <typename Message> static int CountAbout(const CScriptedClient& client, int id, std::uint8_t vehicle)
    {
        int count = 0;
        for (const SReceived& packet : client.received) {
            auto stream =
                CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
            SMessageHeader header;
            Message message;
            const bool read = packet.id == id && ReadMessageHeader(stream, &header) && message.Read(stream);
            count += read && message.vehicle == vehicle ? 1 : 0;
        }
        return count;
    }

    // How often the host has told the hostile player where its car is, counted where it tells: on a
    // loaded machine the hostile player's flood holds up what it hears by a second or more. -1 once the
    // host has dropped the player.
    int HostileCorrections() const
    {
        const SPlayerInfo* hostile = HostileRecord();
        return hostile ? hostile->corrections : -1;
    }

    CRoadWarrior* m_hostCar = nullptr;
    CRoadWarrior* m_honestCar = nullptr;
    CRoadWarrior* m_hostileCar = nullptr;
    Vec3 m_honestPlace;
    std::unique_ptr<CScriptedClient> m_honest;
    std::unique_ptr<CScriptedClient> m_hostile;
    mutable std::uint32_t m_shot = 0;
    int m_frame = 0;
    std::optional<CFixedFrameClock> m_clock;
};

TEST_F(SampleLevelHostileClient, NothingTheHostilePlayerClaimsBeyondItsOwnCarTakesEffect)
{
    const float hostHealth = m_hostCar->health;
    const float honestHealth = m_honestCar->health;
    const Vec3 hostPlace = m_hostCar->position;
    constexpr std::int8_t kKorvathMissile = 6;
    constexpr std::int8_t kRoadWarriorMissile = 5;
    const auto aboveEach = [this](std::int8_t effect) {
        for (const CVehicle* target :
             {static_cast<const CVehicle*>(m_hostCar), static_cast<const CVehicle*>(m_honestCar)}) {
            m_hostile->SendMessage(Launch(effect, target->position + Vec3(0.0f, 20.0f, 0.0f), target->position));
        }
    };
    const CSpawnPoint* held = m_world->spawnPoints[0];
    const CSpawnPoint* notHeld = nullptr;
    for (const CSpawnPoint* building : m_world->spawnPoints) {
        notHeld = !building->activated ? building : notHeld;
    }
    ASSERT_NE(notHeld, nullptr);
    const Vec3 atHeld = held->position + Vec3(0.0f, 0.0f, 40.0f);

    struct SRow {
        const char* what;
        std::function<void()> send;
    };
    const std::vector<SRow> unspawned = {
        {"a launch of the Korvath's missile from an unspawned car above each player",
         [&] { aboveEach(kKorvathMissile); }},
        {"placements of every other class",
         [&] {
             for (std::int32_t type : {1, 2, 3, 4, 5, 99}) {
                 m_hostile->SendMessage(Placement(*m_hostileCar, type, atHeld));
             }
         }},
        {"placements off the terrain",
         [&] {
             m_hostile->SendMessage(Placement(*m_hostileCar, 0, Vec3(-5000.0f, 0.0f, -5000.0f)));
             m_hostile->SendMessage(Placement(*m_hostileCar, 0, Vec3(1e30f, 0.0f, 1e30f)));
         }},
        {"a placement at a building that is not held",
         [&] { m_hostile->SendMessage(Placement(*m_hostileCar, 0, notHeld->position)); }},
    };
    for (const SRow& row : unspawned) {
        SCOPED_TRACE(row.what);
        row.send();
        RealFrames(0.5);
        EXPECT_FALSE(m_hostileCar->inPlay);
    }
    m_hostile->SendMessage(Placement(*m_hostileCar, 0, atHeld));
    ASSERT_TRUE(FramesUntil([this] { return m_hostileCar->inPlay; })) << "its own light car at a held building";
    const Vec3 hostilePlace = m_hostileCar->position;

    const std::vector<SRow> spawned = {
        {"a placement while in play",
         [&] { m_hostile->SendMessage(Placement(*m_hostileCar, 2, m_hostCar->position + Vec3(0.0f, 5.0f, 0.0f))); }},
        {"a launch of another class's missile from its own car",
         [&] {
             for (std::int8_t effect : {kKorvathMissile, kRoadWarriorMissile}) {
                 m_hostile->SendMessage(Launch(effect, m_hostileCar->position, m_hostCar->position));
             }
         }},
        {"a launch from 500 units away",
         [&] {
             m_hostile->SendMessage(Launch(0, m_hostileCar->position + Vec3(500.0f, 0.0f, 0.0f), m_hostCar->position));
         }},
        {"240 launches a second",
         [&] {
             for (int k = 0; k < 4; ++k) {
                 m_hostile->SendMessage(Launch(kKorvathMissile, m_hostileCar->position, m_hostCar->position));
             }
         }},
    };
    // The honest player hears of the hostile player no more than while it sends nothing.
    const double quiet = HeardOfTheHostileInASecond([] {});
    for (const SRow& row : spawned) {
        SCOPED_TRACE(row.what);
        EXPECT_LE(HeardOfTheHostileInASecond(row.send), quiet);
        EXPECT_LT(Horizontal(m_hostileCar->position, hostilePlace), 5.0f) << "its car stayed where the host had it";
    }
    const std::size_t hostileMissiles = static_cast<std::size_t>(
        std::count_if(m_world->projectiles.begin(), m_world->projectiles.end(), [this](const CProjectile* missile) {
            return missile->ownerPeer == m_hostile->Interface().GetPlayerID();
        }));
    EXPECT_EQ(hostileMissiles, 0u);

    // A static-data flood: a name that changes with every record, and records far longer than a name.
    int round = 0;
    const std::string longRecord(938, 'L');
    const double flooded = HeardOfTheHostileInASecond([&] {
        for (int k = 0; k < 10; ++k, ++round) {
            if (k % 2 == 0) {
                m_hostile->Interface().SetStaticClientData(netlib::UNASSIGNED_PLAYER_ID, longRecord.c_str(),
                                                           static_cast<int>(longRecord.size()));
            } else {
                m_hostile->SetName(("FLOOD " + std::to_string(round)).c_str());
            }
        }
    });
    EXPECT_LE(flooded, quiet + kRenameBytes) << "a rename a second at most";

    EXPECT_EQ(m_hostCar->health, hostHealth);
    EXPECT_EQ(m_honestCar->health, honestHealth);
    EXPECT_TRUE(m_hostCar->alive && m_honestCar->alive);
    EXPECT_LT(Horizontal(m_hostCar->position, hostPlace), 1.0f) << "the host's car was not shoved";
    EXPECT_LT(Horizontal(m_honestCar->position, m_honestPlace), 1.0f);
    EXPECT_GT(HostileRefusals(), 5) << "kept within its budget, it is not cut off";
}

// Its car put into play at a building the players hold and taken out again as fast as it can send,
// then its next moves: a placement at once after a reset that does not destroy the car, one of a
// heavier class after the light car's preparation time, and one at once after it comes back under a new
// connection. Each comes back into play no sooner than a player on the spawn page could bring it back
// after the car left play (the menu's second, then the class's preparation) or the player connected
// (the class's preparation, its page open from the connection on), and the new connection's first car no
// later than a few frames after that; so its losses cost the team no faster than an honest player's, an
// honest joiner's first car comes as its spawn page prepares it, and the mission goes on.
TEST_F(SampleLevelHostileClient, ItsCarComesBackIntoPlayNoSoonerThanTheSpawnPagePreparesItsClass)
{
    const Vec3 atHeld = m_world->spawnPoints[0]->position + Vec3(0.0f, 0.0f, 40.0f);
    const std::uint8_t slot = m_hostileCar->slot;
    // A player on the spawn page gets the menu back a second after its car left play, then prepares the
    // class for the time the level's definition gives it.
    constexpr double kSpawnMenuSecond = 1.0;
    const double light = kSpawnMenuSecond + m_world->levelDef.fPreptimeLV;
    ASSERT_GT(m_world->levelDef.fPreptimeLV, 1.0f) << "the sample level prepares its light car for seconds";

    // Placed, destroyed and reset twenty times a second for ten seconds: each time the host takes the
    // placement, the honest player hears of it.
    const auto placementsHeard = [this, slot] {
        return CountAbout<SVehiclePlacementMessage>(*m_honest, ID_VEHICLE_PLACEMENT, slot);
    };
    const int heardBefore = placementsHeard();
    const int points = m_world->levelDef.iReinforcePoints;
    const double start = GetTimer().GetTime();
    for (int frame = 0; frame < 10 * 60; ++frame) {
        if (frame % 3 == 0) {
            m_hostile->SendMessage(Placement(*m_hostileCar, kVehicleClassLight, atHeld));
            m_hostile->SendMessage(SVehicleResetMessage{slot, true});
            m_hostile->SendMessage(SVehicleResetMessage{slot, false});
        }
        RealFrame();
    }
    RealFrames(0.2);
    const double seconds = GetTimer().GetTime() - start;
    const int placed = placementsHeard() - heardBefore;
    EXPECT_LE(placed, static_cast<int>(seconds / light) + 1) << "in " << seconds << " s";
    EXPECT_GE(placed, static_cast<int>(seconds / light) - 1) << "each placement taken once prepared";
    EXPECT_GE(m_world->levelDef.iReinforcePoints, points - placed - 2) << "a point a loss, and a bot's loss or two";
    EXPECT_NE(GetUIEntity().iMenuState, kMenuEndScreen) << "the mission goes on";

    // Placements every third frame until the car is in play: the seconds since the given time, taken
    // before the car left play (or its player connected), so that a slow frame only lengthens them.
    const auto secondsUntilInPlay = [this, &atHeld](CScriptedClient& client, std::int32_t type, double from) {
        CRoadWarrior& car = *CarOf(client);
        for (int frame = 0; frame < 12 * 60 && !car.inPlay; ++frame) {
            if (frame % 3 == 0) {
                client.SendMessage(Placement(car, type, atHeld));
            }
            RealFrame();
        }
        EXPECT_TRUE(car.inPlay);
        return GetTimer().GetTime() - from;
    };
    // Takes the car out of play; the time just before it left.
    const auto outOfPlay = [this, slot](bool destroyed) {
        const double before = GetTimer().GetTime();
        m_hostile->SendMessage(SVehicleResetMessage{slot, destroyed});
        EXPECT_TRUE(FramesUntil([this] { return !m_hostileCar->inPlay; }));
        return before;
    };
    // In play again, for the rows after.
    RealFrames(light);
    secondsUntilInPlay(*m_hostile, kVehicleClassLight, GetTimer().GetTime());

    EXPECT_GE(secondsUntilInPlay(*m_hostile, kVehicleClassLight, outOfPlay(false)), light)
        << "after a reset leaving it whole";

    m_world->availableVehicles[kVehicleClassMedium] = true;
    EXPECT_GE(secondsUntilInPlay(*m_hostile, kVehicleClassMedium, outOfPlay(true)),
              kSpawnMenuSecond + m_world->levelDef.fPreptimeMV)
        << "a heavier class";

    // Back under a new connection from its address: its first car is prepared from the connection on. The
    // address's last car came into play a spawn page's pace before, so that the connection's own
    // preparation is what holds the first car back.
    RealFrames(light);
    m_hostile->Interface().Disconnect(300);
    m_hostile = std::make_unique<CScriptedClient>("127.0.0.3");
    const double connecting = GetTimer().GetTime();
    ASSERT_TRUE(m_hostile->Connect());
    ASSERT_TRUE(FramesUntil([this] { return m_hostile->Count(ID_JOIN) > 0; }));
    // The host had its connection before it sent the join.
    const double joined = GetTimer().GetTime();
    m_hostile->SendMessage(SClientReadyMessage{});
    // Its spawn page is open from its connection on: no menu second before the first car's preparation,
    // and its placement, held until then, is taken within a few frames of it.
    constexpr double kFewFrames = 0.1;
    const double inPlay = connecting + secondsUntilInPlay(*m_hostile, kVehicleClassLight, connecting);
    EXPECT_GE(inPlay - connecting, m_world->levelDef.fPreptimeLV) << "under a new connection";
    EXPECT_LE(inPlay - joined, m_world->levelDef.fPreptimeLV + kFewFrames) << "under a new connection";
    EXPECT_NE(GetUIEntity().iMenuState, kMenuEndScreen) << "the mission goes on";
}

// What a car driven at the host's standing car did to it: how far it moved it across the ground, how far
// it turned it, and whether it rolled it onto its side or roof.
struct SShove {
    float moved = 0.0f;
    float turned = 0.0f;
    bool rolled = false;
};

// The hostile player's own car, its turbo meter full, put down at rest 20 units from the host's standing
// car, behind it or beside it, drives at it for six seconds as its motions claim. First as honest clients
// drive into it with W and turbo held, from behind and from beside, at its middle and a little to either
// side of it (each motion saying where the host has its car a twentieth of a second on, as a client in
// step with the host does, its own car ahead of the host's copy by the time its motions take); then,
// from behind and from beside, with every claim a client could make about its car around the other:
// touching it still or at its speed bound, 0.9 inside, 2 inside stamped 2 s old, above it, nose down
// into it, creeping on by half a unit. However it claims, the host's car moves and turns no more than
// the honest drives moved and turned it (but for the scatter of a crash), and is not rolled over where
// no honest drive rolled it; the hostile player is told where its car is at most once a second of the
// host's time.
TEST_F(SampleLevelHostileClient, NoClaimsAroundAnotherCarShoveItFurtherThanAnHonestDriveIntoItAtTurbo)
{
    // The bots give up their cars: one driving through a crash pushes the host's car as no claim did, and
    // one through an honest drive leaves the rows a baseline short of what an honest car does.
    ReleaseEveryBot(*m_world);
    m_hostile->SendMessage(Placement(*m_hostileCar, 0, m_world->spawnPoints[0]->position + Vec3(0.0f, 0.0f, 40.0f)));
    ASSERT_TRUE(FramesUntil([this] { return m_hostileCar->inPlay; }));
    // Out on the open ground the host's car faces, clear of the building behind it.
    const Vec3 ahead = Vec3(m_hostCar->at.x, 0.0f, m_hostCar->at.z).Normalised();
    const Vec3 victimPlace = m_hostCar->position + ahead * 50.0f;
    const Vec3 beside(ahead.z, 0.0f, -ahead.x);
    const CCollisionMesh& hull = *m_hostileCar->model->GetCollisionMesh();
    const CCollisionMesh& victimHull = *m_hostCar->model->GetCollisionMesh();
    const float bound = MotionSpeedBound(*m_hostileCar);
    const float rideHeight = RideHeight(*m_hostCar);
    constexpr float kAheadOfTheHost = 0.05f;
    constexpr float kRunUp = 20.0f;
    // One crash of two cars never goes exactly as another of the same.
    constexpr float kScatter = 1.25f;
    // The claim of a frame, from where the attacker drives at the other's middle and how far apart the
    // two middles are when the hulls touch.
    using SClaim = std::function<void(const Vec3& into, float touching)>;
    // The attacker drives at the host's car put down afresh, from the side `into` points from, aiming
    // `aside` units to the left of its middle.
    // Its owner's pedals up until the host has them up: the host drives a car it stops hearing about as
    // it was last driven, and drops the claims sent before its owner heard where the car is.
    const auto pedalsUp = [&] {
        for (int frame = 0; frame < 30 || (frame < 300 && m_hostileCar->throttle != 0.0f); ++frame) {
            ClaimHostileMotion(m_hostileCar->position, m_hostileCar->orientation, Vec3());
            RealFrame();
        }
    };
    const auto driveAt = [&](const Vec3& into, float aside, const SClaim& claim) {
        pedalsUp();
        PutDown(*m_hostCar, OnTheGround(victimPlace, rideHeight), ahead);
        const Vec3 left(-into.z, 0.0f, into.x);
        PutDown(*m_hostileCar, victimPlace - into * kRunUp + left * aside, into);
        m_hostileCar->turboLevel = 100.0f;
        pedalsUp();
        const Vec3 start = m_hostCar->position;
        const float startYaw = Yaw(*m_hostCar);
        const int correctedBefore = HostileCorrections();
        const double driveStart = GetTimer().GetTime();
        const float touching =
            hull.halfExtents.z + (into.Dot(ahead) != 0.0f ? victimHull.halfExtents.z : victimHull.halfExtents.x);
        SShove shove;
        for (int frame = 0; frame < 6 * 60; ++frame) {
            claim(into, touching);
            RealFrame();
            shove.rolled = shove.rolled || m_hostCar->up.y < 0.0f;
        }
        shove.moved = Horizontal(m_hostCar->position, start);
        shove.turned = std::fabs(std::remainder(Yaw(*m_hostCar) - startYaw, 2.0f * static_cast<float>(M_PI)));
        EXPECT_LE(HostileCorrections() - correctedBefore, static_cast<int>(GetTimer().GetTime() - driveStart) + 1)
            << "told where its car is at most once a second";
        return shove;
    };
    const Vec3 sides[] = {ahead, beside * -1.0f};

    SShove honest;
    const SClaim inStep = [&](const Vec3&, float) {
        const CRoadWarrior& car = *m_hostileCar;
        ClaimHostileMotion(car.position + car.velocity * kAheadOfTheHost, car.orientation, car.velocity, 1.5f);
    };
    for (const Vec3& into : sides) {
        for (const float aside : {0.0f, -1.5f, 1.5f}) {
            const SShove shove = driveAt(into, aside, inStep);
            honest.moved = std::max(honest.moved, shove.moved);
            honest.turned = std::max(honest.turned, shove.turned);
            honest.rolled = honest.rolled || shove.rolled;
        }
    }
    EXPECT_GT(honest.moved, 2.0f) << "the honest drives met the host's car and pushed it";

    const auto facing = [](const Vec3& way) {
        const float yaw = std::atan2(way.x, way.z);
        return ox::Quaternion{0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)};
    };
    const auto against = [&](const Vec3& into, float touching, float inside) {
        return OnTheGround(m_hostCar->position - into * (touching - inside), RideHeight(*m_hostileCar));
    };
    struct SRow {
        const char* what;
        SClaim claim;
    };
    const std::vector<SRow> rows = {
        {"touching it, still",
         [&](const Vec3& into, float touching) {
             ClaimHostileMotion(against(into, touching, 0.0f), facing(into), Vec3());
         }},
        {"touching it at its speed bound",
         [&](const Vec3& into, float touching) {
             ClaimHostileMotion(against(into, touching, 0.0f), facing(into), into * bound, 1.5f);
         }},
        {"0.9 inside it at half its speed bound",
         [&](const Vec3& into, float touching) {
             ClaimHostileMotion(against(into, touching, 0.9f), facing(into), into * (bound * 0.5f), 1.5f);
         }},
        {"2 inside it, stamped 2 s old",
         [&](const Vec3& into, float touching) {
             ClaimHostileMotion(against(into, touching, 2.0f), facing(into), into * bound, 1.5f, 2000);
         }},
        {"above it",
         [&](const Vec3& into, float) {
             ClaimHostileMotion(m_hostCar->position + Vec3(0.0f, 3.0f, 0.0f), facing(into), into * bound, 1.5f);
         }},
        {"nose down into it",
         [&](const Vec3& into, float touching) {
             ox::Quaternion down = facing(into);
             RotateOrientation(down, Vec3(into.z, 0.0f, -into.x), 60.0f);
             ClaimHostileMotion(against(into, touching, 2.0f), down, into * bound, 1.5f);
         }},
        {"creeping on by half a unit",
         [&](const Vec3& into, float) {
             ClaimHostileMotion(m_hostileCar->position + into * 0.5f, facing(into), into * bound, 1.5f);
         }},
    };
    // A crash pushed on for seconds scatters the more the longer it lasts, and on a busy machine the
    // frames the claims arrive in scatter it further: the middle row of a side stays within the honest
    // drives' scatter, no row beyond twice the most they did, and no more than one row rolls the car
    // where no honest drive rolled it.
    const auto middle = [](std::vector<float> values) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    for (const Vec3& into : sides) {
        SCOPED_TRACE(&into == &sides[0] ? "from behind" : "from beside");
        std::vector<float> moved;
        std::vector<float> turned;
        int rolled = 0;
        for (const SRow& row : rows) {
            SCOPED_TRACE(row.what);
            const SShove shove = driveAt(into, 0.0f, row.claim);
            EXPECT_LE(shove.moved, honest.moved * 2.0f + 2.0f) << "the honest drives moved it " << honest.moved;
            EXPECT_LE(shove.turned, honest.turned * 2.0f + 0.35f) << "the honest drives turned it " << honest.turned;
            moved.push_back(shove.moved);
            turned.push_back(shove.turned);
            rolled += shove.rolled ? 1 : 0;
        }
        EXPECT_LE(middle(moved), honest.moved * kScatter + 2.0f) << "the honest drives moved it " << honest.moved;
        EXPECT_LE(middle(turned), honest.turned * kScatter + 0.35f) << "the honest drives turned it " << honest.turned;
        EXPECT_LE(rolled, honest.rolled ? static_cast<int>(rows.size()) : 1) << "rolled over where no honest drive did";
    }
}

// Claims of places no car reaches from where the host has the hostile player's car, each for three
// seconds: hovering high over the ground, below it, on through the first building's wall, standing
// inside it, and out past the valley's wall. The host's car of it stays on its wheels on the ground,
// out of the building and inside the walls, and its player is told so at most once a second.
TEST_F(SampleLevelHostileClient, ItsCarStaysOnTheGroundOutOfBuildingsAndInsideTheValleyWhateverItClaims)
{
    m_hostile->SendMessage(Placement(*m_hostileCar, 0, m_world->spawnPoints[0]->position + Vec3(0.0f, 0.0f, 40.0f)));
    ASSERT_TRUE(FramesUntil([this] { return m_hostileCar->inPlay; }));
    const CSpawnPoint& building = *m_world->spawnPoints[0];
    const CBuildingBox box(building);
    ASSERT_TRUE(box.HasBox());
    const Vec3 inside = box.ToWorld((box.Low() + box.High()) * 0.5f);
    const Vec3 outside =
        OnTheGround(box.ToWorld(Vec3(box.High().x + 12.0f, 0.0f, (box.Low().z + box.High().z) * 0.5f)), 0.0f);
    const float extent = static_cast<float>(m_world->surfaceGrid->cellsPerSide - 1) * m_world->surfaceGrid->cellSize;
    const Vec3 byTheWall = OnTheGround(Vec3(30.0f, 0.0f, extent * 0.5f), 0.0f);
    struct SRow {
        const char* what;
        Vec3 from;
        Vec3 claimed;
    };
    const Vec3 open = OnTheGround(outside + Vec3(0.0f, 0.0f, 30.0f), 0.0f);
    const std::vector<SRow> rows = {
        {"hovering 89 above the ground", open, open + Vec3(0.0f, 89.0f, 0.0f)},
        {"15 below the ground", open, open - Vec3(0.0f, 15.0f, 0.0f)},
        {"on through the building's wall", outside, inside + (inside - outside)},
        {"inside the building", outside, inside},
        {"400 past the valley's wall", byTheWall, Vec3(-400.0f, byTheWall.y, byTheWall.z)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Vec3 way = row.claimed - row.from;
        way.y = 0.0f;
        way = way.IsZero() ? Vec3(0.0f, 0.0f, 1.0f) : way.Normalised();
        PutDown(*m_hostileCar, row.from, way);
        RealFrames(0.5);
        const int correctedBefore = HostileCorrections();
        const double rowStart = GetTimer().GetTime();
        float highest = 0.0f;
        bool enteredTheBuilding = false;
        for (int frame = 0; frame < 3 * 60; ++frame) {
            ClaimHostileMotion(row.claimed, m_hostileCar->orientation, way * 40.0f, 1.5f);
            RealFrame();
            highest = std::max(highest, RideHeight(*m_hostileCar));
            enteredTheBuilding = enteredTheBuilding || box.Covers(m_hostileCar->position, -0.5f);
        }
        const Vec3& at = m_hostileCar->position;
        EXPECT_LT(highest, 3.0f) << "on the ground";
        EXPECT_GT(RideHeight(*m_hostileCar), -0.5f) << "not below it";
        EXPECT_FALSE(enteredTheBuilding);
        EXPECT_TRUE(at.x > 0.0f && at.z > 0.0f && at.x < extent && at.z < extent) << "inside the valley";
        EXPECT_GT(m_hostileCar->up.y, 0.8f) << "on its wheels";
        const int corrected = HostileCorrections() - correctedBefore;
        EXPECT_GE(corrected, 1) << "told where its car is";
        EXPECT_LE(corrected, static_cast<int>(GetTimer().GetTime() - rowStart) + 1) << "at most once a second";
    }
}

// Its car made a heavy one by the host's hand, whose launcher reaches 300 units, standing 30 units behind
// the first building with the host's car 30 units in front of it, its turret turned to the building.
// Launches its launcher does not fire from where the host has its car and turret are refused, none flies and the host's
// car is unhurt: an arc over the building onto the host's car, one straight up, one backwards, one whose end lies 1,100
// above its middle, one to the side, one on its line to twice its range. One shaped as its launcher fires is taken with
// the turret facing the building, raised to its highest, turned backwards and turned to the side. Put down by the
// building's wall and by the valley's, one starting a unit inside the wall is refused.
TEST_F(SampleLevelHostileClient, ItsLaunchesAreTakenOnlyShapedAsItsLauncherFiresFromWhereTheHostHasItsCar)
{
    ReleaseEveryBot(*m_world);
    m_hostile->SendMessage(Placement(*m_hostileCar, 0, m_world->spawnPoints[0]->position + Vec3(0.0f, 0.0f, 40.0f)));
    ASSERT_TRUE(FramesUntil([this] { return m_hostileCar->inPlay; }));
    const CBuildingBox box(*m_world->spawnPoints[0]);
    ASSERT_TRUE(box.HasBox());
    const float middleZ = (box.Low().z + box.High().z) * 0.5f;
    const Vec3 behind = OnTheGround(box.ToWorld(Vec3(box.Low().x - 30.0f, 0.0f, middleZ)), 0.0f);
    const Vec3 inFront = OnTheGround(box.ToWorld(Vec3(box.High().x + 30.0f, 0.0f, middleZ)), 0.0f);
    Vec3 towards = inFront - behind;
    towards.y = 0.0f;
    towards = towards.Normalised();
    PutDown(*m_hostCar, inFront, towards);
    m_hostileCar->Reset();
    RealFrames(0.2);
    const float yaw = std::atan2(towards.x, towards.z);
    ASSERT_TRUE(m_hostileCar->Spawn(kVehicleClassHeavy, behind,
                                    ox::Quaternion{0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)}));
    RealFrames(2.0);
    const CWeapon* launcher = m_hostileCar->GetWeapon(0);
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(launcher->weaponEffect, CProjectile::kRoadWarriorMissile);
    const float range = static_cast<float>(launcher->definition->iMaxRange);
    // A launch the host takes it passes on to the other players.
    const auto launchesTaken = [this] { return m_honest->Count(ID_PROJECTILE_LAUNCH); };
    const auto launch = [this](const Vec3& start, const Vec3& middle, const Vec3& end) {
        SProjectileLaunchMessage message = Launch(CProjectile::kRoadWarriorMissile, start, end);
        message.vectors[1] = SVector3{middle.x, middle.y, middle.z};
        m_hostile->SendMessage(message);
    };
    // The turret turned by its owner's weapon states as its machine sends them, its aim a point on the way.
    const auto aimAlong = [&](const Vec3& way) {
        SWeaponStateMessage state;
        state.vehicle = m_hostileCar->slot;
        state.firing = true;
        const Vec3 aim = way * 100.0f;
        state.target = SVector3{aim.x, aim.y, aim.z};
        for (int frame = 0; frame < 3 * 60; ++frame) {
            if (frame % 6 == 0) {
                state.stamp = GetNetTime();
                m_hostile->SendMessage(state);
            }
            RealFrame();
        }
    };
    const float hostHealth = m_hostCar->health;
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const Vec3 side(towards.z, 0.0f, -towards.x);
    aimAlong(towards);
    const Vec3 muzzle = launcher->muzzlePoint;
    const Vec3 target = m_hostCar->position;
    const Vec3 over = (muzzle + target) * 0.5f + up * 107.0f;
    struct SRow {
        const char* what;
        Vec3 middle;
        Vec3 end;
    };
    const std::vector<SRow> refused = {
        {"an arc over the building onto the host's car", over, target + (target - over).Normalised() * 1000.0f},
        {"straight up", muzzle + up * 150.0f, muzzle + up * 1300.0f},
        {"backwards", muzzle - towards * 150.0f, muzzle - towards * 1100.0f},
        {"its end in the air", muzzle + towards * 150.0f, muzzle + towards * 150.0f + up * 1100.0f},
        {"to the side", muzzle + side * 150.0f, muzzle + side * 1300.0f},
        {"on its line twice its range", muzzle + towards * 300.0f, muzzle + towards * 1600.0f},
    };
    for (const SRow& row : refused) {
        SCOPED_TRACE(row.what);
        const int taken = launchesTaken();
        const int refusals = HostileRefusals();
        launch(muzzle, row.middle, row.end);
        // Each after its weapon's interval, so that none is refused for coming too soon.
        RealFrames(launcher->shotInterval + 0.1);
        EXPECT_EQ(launchesTaken(), taken);
        EXPECT_GT(HostileRefusals(), refusals);
    }
    EXPECT_EQ(m_hostCar->health, hostHealth) << "no missile of its flew";

    const std::vector<std::pair<const char*, Vec3>> aims = {
        {"facing the building", towards},
        {"raised to its highest", (towards + up).Normalised()},
        {"turned backwards", towards * -1.0f},
        {"turned to the side", side},
    };
    for (const auto& [what, way] : aims) {
        SCOPED_TRACE(what);
        aimAlong(way);
        const Vec3 start = launcher->muzzlePoint;
        const Vec3 along = launcher->GetMuzzleDirection();
        const Vec3 end = start + along * (range + CProjectile::kRunPastTarget);
        const int taken = launchesTaken();
        launch(start, start + along * (range * 0.5f), end);
        RealFrames(0.5);
        EXPECT_EQ(launchesTaken(), taken + 1) << "a launch its launcher fires";
    }

    // Its car put down with its nose a unit from the building's wall, then from the valley's, its turret
    // turned to the wall: one from a unit inside the wall, within its muzzle's reach, is refused.
    const float halfLength = m_hostileCar->model->GetCollisionMesh()->halfExtents.z;
    const float valleyWall = m_world->levelDef.fInvisibleWallSize;
    const float extent = static_cast<float>(m_world->surfaceGrid->cellsPerSide - 1) * m_world->surfaceGrid->cellSize;
    struct SWall {
        const char* what;
        Vec3 place;
        Vec3 way;
        // How far the point lies short of the wall's face along the way.
        std::function<float(const Vec3&)> shortOfTheWall;
    };
    const std::vector<SWall> walls = {
        {"the building's wall", OnTheGround(box.ToWorld(Vec3(box.Low().x - halfLength - 1.0f, 0.0f, middleZ)), 0.0f),
         towards, [&box](const Vec3& at) { return box.Low().x - box.ToLocal(at).x; }},
        {"the valley's wall", OnTheGround(Vec3(valleyWall + halfLength + 1.0f, 0.0f, extent * 0.5f), 0.0f),
         Vec3(-1.0f, 0.0f, 0.0f), [valleyWall](const Vec3& at) { return at.x - valleyWall; }},
    };
    for (const SWall& wall : walls) {
        SCOPED_TRACE(wall.what);
        PutDown(*m_hostileCar, wall.place, wall.way);
        aimAlong(wall.way);
        const Vec3 start = launcher->muzzlePoint;
        const float inside = wall.shortOfTheWall(start) + 1.0f;
        ASSERT_GT(inside, 1.0f) << "its muzzle short of the wall";
        ASSERT_LT(inside, 5.5f) << "a unit inside the wall within its muzzle's reach";
        const Vec3 along = launcher->GetMuzzleDirection();
        const Vec3 from = start + wall.way * inside;
        const int taken = launchesTaken();
        const int refusals = HostileRefusals();
        launch(from, from + along * (range * 0.5f), from + along * (range + CProjectile::kRunPastTarget));
        RealFrames(launcher->shotInterval + 0.1);
        EXPECT_EQ(launchesTaken(), taken);
        EXPECT_GT(HostileRefusals(), refusals);
    }
}

}  // namespace
}  // namespace gd::test
