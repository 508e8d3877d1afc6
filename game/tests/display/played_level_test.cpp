// The single-player game on the staged sample content, in process, on the gl back end with the null
// sound, every frame 1/60 s, with a scripted keyboard: the level loads, the player's car settles at its
// building with the camera behind it, the level ends, clears, and a second start plays again.

#include "game/game.h"
#include "game/tests/display/played_level_fixture.h"
#include "game/tests/entry_point_run.h"
#include "platform/crt/random.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "platform/fsound/call_log.h"
#include "platform/win32/command_line.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_main.h"
#include "skel/shell_state.h"
#include "world/euler_rotation.h"
#include "world/korvath_part.h"
#include "world/korvath_tank.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"
#include "world/waypoint.h"
#include "world/wheel.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>
#include <string>

namespace gd {
namespace {

using namespace test;

TEST_F(PlayedLevel, TheCarSettlesAtItsBuildingWithTheCameraBehindThenTheLevelEndsClearsAndStartsAgain)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    CWorldEntity& world = *m_game.pWorld;
    ASSERT_TRUE(world.HasLevel());
    ASSERT_NE(world.surfaceGrid, nullptr);
    for (int graph = kGraphRoadWarrior; graph <= kGraphKorvathAB; ++graph) {
        EXPECT_FALSE(world.GetWaypoints(graph).empty()) << "graph " << graph;
    }
    const CSpawnPoint* home = nullptr;
    for (const CSpawnPoint* building : world.spawnPoints) {
        if (!home && building->activated && building->spawnType == kSpawnPlain) {
            home = building;
        }
    }
    ASSERT_NE(home, nullptr);

    Frames(120);
    EXPECT_LT(Distance(car->position, home->position), 40.0f) << "the car starts at the player's building";
    EXPECT_GT(HeightAboveGround(*car), -0.5f);
    EXPECT_LT(HeightAboveGround(*car), 3.0f) << "the car settles on the ground";
    EXPECT_LT(Speed(car->velocity), 1.0f);
    const CCameraEntity* view = m_game.pCameraManager->GetCurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_LT(Distance(view->vPosition, car->position), 30.0f) << "the camera follows";

    world.EndLevel(true, "Done");
    Frames(10 * 60 - 5);
    EXPECT_TRUE(world.HasLevel()) << "the end screen stays through the countdown";
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuEndScreen);
    Frames(10);
    EXPECT_FALSE(world.HasLevel());
    EXPECT_TRUE(world.roadWarriors.empty() && world.objectiveVehicles.empty() && world.drones.empty() &&
                world.spawnPoints.empty() && world.obstacles.empty() && world.korvathTank == nullptr);
    EXPECT_TRUE(m_game.pCameraManager->GetViews().empty());
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuEndScreen) << "the end screen stays until its OK";
    GetUIEntity().ReturnToMainMenu();

    ASSERT_NE(StartAndSpawn(), nullptr) << "a second start plays again";
    Frames(60);
    EXPECT_TRUE(m_game.pWorld->GetLocalVehicle()->alive);
}

TEST_F(PlayedLevel, WDrivesAlongTheHeadingOnTheGroundAAndDTurnBothWaysSStopsAndTheEngineRisesInPitch)
{
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(120);
    const Vec3 start = car->position;
    const Vec3 heading = car->at;
    ASSERT_GT(Horizontal(heading), 0.5f) << "the car stands level";

    fsound::StartRecordingCalls();
    m_keys.SetKey(kKeyW, true);
    Frames(150);
    m_keys.SetKey(kKeyW, false);
    fsound::StopRecordingCalls();
    const Vec3 moved(car->position.x - start.x, 0.0f, car->position.z - start.z);
    const float along = (moved.x * heading.x + moved.z * heading.z) / Horizontal(heading);
    EXPECT_GT(along, 5.0f) << "W drives the car forwards";
    EXPECT_GT(along, 0.8f * Horizontal(moved)) << "along its heading";
    EXPECT_GT(HeightAboveGround(*car), -0.5f) << "the body stays above the terrain";
    EXPECT_LT(HeightAboveGround(*car), 3.0f) << "and near it";
    EXPECT_GT(HighestFrequencySet(), kIdleEngineFrequency) << "the engine sample rises in pitch with speed";
    const CCameraEntity* view = m_game.pCameraManager->GetCurrentView();
    ASSERT_NE(view, nullptr);
    const Vec3 toCamera(view->vPosition.x - car->position.x, 0.0f, view->vPosition.z - car->position.z);
    EXPECT_LT(Distance(view->vPosition, car->position), 20.0f) << "the camera keeps up";
    EXPECT_LT(toCamera.x * car->at.x + toCamera.z * car->at.z, -0.5f * Horizontal(toCamera)) << "from behind";
    EXPECT_GT(view->vPosition.y, car->position.y) << "and above";

    BrakeToRest(*car);
    EXPECT_LT(Speed(car->velocity), kAtRest) << "S brings the car to rest";

    const float left = TurnWhileHolding(*car, kKeyA);
    const float right = TurnWhileHolding(*car, kKeyD);
    EXPECT_GT(std::fabs(left), 0.2f) << "A turns the car";
    EXPECT_GT(std::fabs(right), 0.2f) << "D turns the car";
    EXPECT_LT(left * right, 0.0f) << "the other way";
    EXPECT_LT(Distance(view->vPosition, car->position), 20.0f) << "the camera stays near";
}

TEST_F(PlayedLevel, TheHeavyCarsLauncherFiresAMissileThatFliesAndExplodes)
{
    // Away from the player's building, which would stand in the line of fire.
    CRoadWarrior* car = InClassAwayFromTheBuilding(kVehicleClassHeavy);
    ASSERT_NE(car, nullptr);
    std::list<CProjectile*>& flying = m_game.pWorld->projectiles;
    ASSERT_TRUE(flying.empty());
    const CProjectile* missile = RaiseTheViewAndLaunch();
    ASSERT_NE(missile, nullptr) << "the left button launches a missile";
    const Vec3 launched = missile->position;
    float flown = 0.0f;
    // A missile that meets nothing explodes at the end of its path, beyond the aim point.
    for (int frame = 0; frame < 900 && std::find(flying.begin(), flying.end(), missile) != flying.end(); ++frame) {
        flown = std::max(flown, Distance(missile->position, launched));
        Frames(1);
    }
    EXPECT_GT(flown, 20.0f) << "the missile flies";
    EXPECT_EQ(std::find(flying.begin(), flying.end(), missile), flying.end()) << "and explodes";
}

// The light car put down facing the Korvath, with the view turned by the mouse until the crosshair's
// ray, which runs from the car's weapon along the view, points at a spot on the tank.
class PlayedLevelAtTheKorvath : public PlayedLevel {
protected:
    // The game seeds its random sequence from the time of day, and the shots' scatter draws from it:
    // a fixed seed makes every run fire the same shots, whatever the clock or the tests before it.
    static constexpr unsigned int kSeed = 2;

    void SetUp() override
    {
        PlayedLevel::SetUp();
        crt::SeedRandom(kSeed);
    }

    // The mouse turns the view a quarter of a degree per count at 60 frames a second.
    static constexpr float kDegreesPerCount = 0.25f;
    static constexpr float kDegreesPerRadian = 57.29578f;
    static constexpr int kMostCountsPerFrame = 20;

    CRoadWarrior* FacingTheTank(float distance)
    {
        // A map script without path locations and without drones to find it a building: the tank stands
        // where the level made it, whatever the random numbers drawn before.
        std::ofstream("scripts/Skarnholm.lua", std::ios::app)
            << "\nKorvathPathLocations = nil\nLevelPlacements.vehicles.drones = 0\n";
        CRoadWarrior* car = StartAndSpawn();
        if (!car || !m_game.pWorld->korvathTank) {
            return nullptr;
        }
        return PutDownFacingTheTank(*car, distance);
    }

    CRoadWarrior* PutDownFacingTheTank(CRoadWarrior& car, float distance)
    {
        const CKorvathTank* tank = m_game.pWorld->korvathTank;
        Vec3 toTank = tank->position - car.position;
        toTank.y = 0.0f;
        toTank = toTank.Normalised();
        ox::Quaternion facing;
        QuaternionFromAxisAngle(facing, Vec3(0.0f, 1.0f, 0.0f), Yaw(toTank) * kDegreesPerRadian);
        car.Reset();
        car.Spawn(kVehicleClassLight, tank->position - toTank * distance, facing);
        Frames(60);
        return car.alive ? &car : nullptr;
    }

    // Answers the angle left between the crosshair's ray and the spot, in degrees, after at most three
    // seconds of turning.
    // The tank's guns now fight back and would end a light car within seconds: while it aims and fires,
    // the car is kept at full health, so the test measures the car's shots and not the duel.
    void ShieldedFrame(CRoadWarrior& car)
    {
        car.health = car.maxHealth;
        Frames(1);
    }

    float AimAt(CRoadWarrior& car, const Vec3& spot)
    {
        const CCameraEntity* view = m_game.pCameraManager->GetCurrentView();
        float left = 180.0f;
        for (int frame = 0; frame < 180; ++frame) {
            const Vec3 wanted = (spot - car.GetWeaponPosition()).Normalised();
            const Vec3& looking = view->vViewDirection;
            const float yaw = YawChange(Yaw(looking), Yaw(wanted)) * kDegreesPerRadian;
            const float pitch = (std::asin(wanted.y) - std::asin(looking.y)) * kDegreesPerRadian;
            left = std::acos(std::clamp(wanted.Dot(looking), -1.0f, 1.0f)) * kDegreesPerRadian;
            if (left < 0.3f) {
                break;
            }
            // Counts to the right turn the view right; counts up raise it.
            const auto counts = [](float degrees) {
                return std::clamp(static_cast<int>(std::lround(0.5f * degrees / kDegreesPerCount)),
                                  -kMostCountsPerFrame, kMostCountsPerFrame);
            };
            m_keys.Move(-counts(yaw), -counts(pitch));
            ShieldedFrame(car);
        }
        m_keys.Move(0, 0);
        ShieldedFrame(car);
        return left;
    }
};

TEST_F(PlayedLevelAtTheKorvath, HoldingFireAtAPartLowersThatPartsHealth)
{
    CRoadWarrior* car = FacingTheTank(70.0f);
    ASSERT_NE(car, nullptr);
    const CKorvathTank& tank = *m_game.pWorld->korvathTank;
    ASSERT_TRUE(tank.inPlay) << "the Korvath stands in play";
    EXPECT_GT(tank.position.y, m_game.pWorld->surfaceGrid->GetHeight(tank.position)) << "on the ground";

    // The radar: with the Korvath's weapon AI turning its turrets toward the car, the turrets stand in the
    // line of fire to the pipes from this spot.
    const CKorvathPart* part = tank.radar;
    ASSERT_NE(part, nullptr);
    ASSERT_LT(AimAt(*car, part->position), 1.0f);
    const float before = part->health;
    // Shots scatter, and the shared random sequence depends on what else drew from it (the effects, the
    // bots' names): fire is held for up to six seconds, the crosshair put back on the part every second as
    // a player keeps it there, so that some shots of the scatter meet the small part at 70 units.
    m_keys.SetButton(kFireButton, true);
    for (int second = 0; second < 6 && part->health == before && car->alive; ++second) {
        AimAt(*car, part->position);
        for (int frame = 0; frame < 60 && part->health == before && car->alive; ++frame) {
            ShieldedFrame(*car);
        }
    }
    m_keys.SetButton(kFireButton, false);
    Frames(1);
    EXPECT_LT(part->health, before) << "the part aimed at is hit";
}

// The program run from its entry point with "-single": once the level has played two seconds of frames
// the window is asked to close. The frames are bounded: the close is asked for at the latest after
// a minute of frames whatever the level does.
struct SClosingAfterPlay {
    static constexpr int kLevelFrames = 120;
    static constexpr int kMostFrames = 3600;
    static inline int levelFrames = 0;
    static inline int frames = 0;
    static inline bool closeAsked = false;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        ++frames;
        if (GetGame().pWorld && GetGame().pWorld->HasLevel()) {
            ++levelFrames;
        }
        if (levelFrames >= kLevelFrames || frames >= kMostFrames) {
            closeAsked = true;
            PostMessageA(GetShellState().window->window, WM_CLOSE, 0, 0);
        }
        return result;
    }
};

TEST(PlayedLevelProgram, ClosingTheWindowWhilePlayingExitsNormallyAndSavesTheOptionsAndBindings)
{
    StagedRunFolder folder;
    const char* arguments[] = {"skarnholm", "-single"};
    win32::SetCommandLineFromArguments(2, arguments);
    ShellSetGameEventHandler(&SClosingAfterPlay::HandleEvent);
    const int exitCode = RunEntryPointAsAFreshProcess();
    ShellSetGameEventHandler(nullptr);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(SClosingAfterPlay::levelFrames, SClosingAfterPlay::kLevelFrames) << "the level played";
    const std::string options = folder.Read("scripts/UserConfig.lua");
    EXPECT_NE(options.find("screenWidth"), std::string::npos) << options;
    EXPECT_NE(options.find("audioVolume"), std::string::npos) << "every option is saved, not only those read";
    const std::string bindings = folder.Read("scripts/UserKeyBindings.lua");
    EXPECT_NE(bindings.find("17"), std::string::npos) << "the bindings are saved: " << bindings;
}

}  // namespace
}  // namespace gd
