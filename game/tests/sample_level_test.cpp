#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "ai/roadwarrior/ai_mid_rw_entity.h"
#include "game/input.h"
#include "game/tests/game_run_fixture.h"
#include "physics/ode_session.h"
#include "platform/crt/random.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "platform/fsound/call_log.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/models/model_manager.h"
#include "presentation/ui/ui_entity.h"
#include "script/api/tests/setup_script_functions.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/obstacle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"
#include "world/timed_trigger.h"
#include "world/wall_clock.h"
#include "world/weapon.h"
#include "world/world_network.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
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
        const std::filesystem::path stage = SKARNHOLM_STAGE_DIR;
        std::filesystem::copy(stage / "scripts", m_folder.Root() / "scripts",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directory_symlink(stage / "data", m_folder.Root() / "data");
        // A player's own settings exist after the first run; without them the loader reports each
        // missing file before it falls back on the defaults.
        // The staged folder may hold a player's own settings from a run: the defaults take their place.
        std::filesystem::copy_file(stage / "scripts" / "DefaultConfig.lua",
                                   m_folder.Root() / "scripts" / "UserConfig.lua",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(stage / "scripts" / "DefaultKeyBindings.lua",
                                   m_folder.Root() / "scripts" / "UserKeyBindings.lua",
                                   std::filesystem::copy_options::overwrite_existing);
        if (m_mapChanges) {
            WriteTestMap(stage);
        }
        testing::internal::CaptureStderr();
        StartGame();
        if (m_seed != 0) {
            crt::SeedRandom(m_seed);
        }
        if (m_mapChanges) {
            GetConfigSystem()->SetElementString("mapScript", kTestMap);
        }
        const bool started = m_started && m_game.StartSinglePlayer();
        m_report = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << m_report;
        m_world = m_game.pWorld;
    }

    void WriteTestMap(const std::filesystem::path& stage)
    {
        std::ifstream sample(stage / "scripts" / "Skarnholm.lua");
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
    EXPECT_EQ(CallScriptFunction<int>("GetTankersLost"), 3);
    EXPECT_EQ(menus.iMenuState, kMenuEndScreen);
    EXPECT_EQ(menus.strEndText, "Too many tankers have been lost.");
    menus.strEndText.clear();
    CallScriptFunction("OnLoseObjectiveVehicle");
    EXPECT_EQ(menus.strEndText, "") << "the level ends once";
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
    for (CSpawnPoint* building : m_world->spawnPoints) {
        if (building->GetTypeAsInt() != kSpawnFuelDepot && !building->GetIsActivated()) {
            building->SetIsActivated(true, false, false);
        }
    }
    ReleaseEveryBot(*m_world);
    const Vec3 forecourt = m_world->spawnPoints.front()->position;
    for (std::size_t slot = 1; slot <= 3; ++slot) {
        m_world->roadWarriors.at(slot)->Spawn(kVehicleClassLight, forecourt, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    }
    CRoadWarrior* car = EnterTheCar();
    ASSERT_NE(car, nullptr);
    for (const CSpawnPoint* building : m_world->spawnPoints) {
        if (building->GetTypeAsInt() == kSpawnFuelDepot) {
            continue;
        }
        SCOPED_TRACE(building->GetName());
        car->Reset();
        Vec3 at = building->position;
        ASSERT_TRUE(m_world->SpawnPlayer(kVehicleClassLight, at));
        const Vec3 start = car->position;
        m_devices.SetKey(kKeyW, true);
        Play(5.0f);
        m_devices.SetKey(kKeyW, false);
        EXPECT_GE(Horizontal(car->position, start), 20.0f);
        Play(0.1f);
    }
}

// ODE reports a system of contacts and joints that its solver fails on as a message ("LCP internal
// error"). A minute of play brings none: the player's car, spawned at the first building as the bots
// leave it, drives off at once, again and again.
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

// A played level run to its end by the AI alone: the bots capture, the tankers drive, the Korvath fights.
// Each run replays the same: its random numbers come from one seed, and the script triggers' clock
// counts the seconds played, whatever the machine's speed.
class SampleLevelEnd : public SampleLevelPlay {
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

    // Plays whole seconds until the end screen opens or ten minutes have passed; the seconds played.
    int PlayToTheEnd()
    {
        int second = 0;
        while (second < 600 && GetUIEntity().iMenuState != kMenuEndScreen) {
            Play(1.0f);
            ++second;
            ++PlayedSeconds();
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

// The tank is parked by depot A on the road its tankers take, its only roam point there; its drones
// lift off from it.
class SampleLevelParkedTank : public SampleLevelEnd {
protected:
    void SetUp() override
    {
        m_mapChanges = "local road = KorvathPathLocations[1]\n"
                       "LevelPlacements.korvath = { x = road.x, y = road.y, z = road.z }\n"
                       "KorvathPathLocations = { road }\n";
        SampleLevelEnd::SetUp();
    }
};

TEST_F(SampleLevelParkedTank, TheTankOnTheTankersRoadDestroysThemAndTheLevelIsLost)
{
    const int seconds = PlayToTheEnd();
    ASSERT_EQ(GetUIEntity().iMenuState, kMenuEndScreen) << "the level ends within " << seconds << " s";
    EXPECT_EQ(GetUIEntity().strEndText, "Too many tankers have been lost.");
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 0);
}

}  // namespace
}  // namespace gd::test
