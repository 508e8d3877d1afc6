// The single-player game on the staged sample content, in process, on the gl back end with the null
// sound, every frame 1/60 s, with a scripted keyboard: the level loads, the player's car settles at its
// building with the camera behind it, the level ends, clears, and a second start plays again.

#include "game/game.h"
#include "game/tests/game_run_fixture.h"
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

constexpr float kFrame = 1.0f / 60.0f;
// Any key chooses in the spawn menu.
constexpr int kSpace = 57;
constexpr int kKeyW = 17;
constexpr int kKeyS = 31;
constexpr int kKeyA = 30;
constexpr int kKeyD = 32;
// The engine's pitch at rest; driving raises it.
constexpr double kIdleEngineFrequency = 35000.0;
constexpr float kAtRest = 0.5f;
constexpr int kFireButton = 0;
constexpr std::int32_t kHeavyClass = 2;

float Speed(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Distance(const Vec3& a, const Vec3& b)
{
    return Speed(Vec3(a.x - b.x, a.y - b.y, a.z - b.z));
}

float Horizontal(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The heading's yaw in radians, turning from +z towards +x.
float Yaw(const Vec3& forward)
{
    return std::atan2(forward.x, forward.z);
}

float YawChange(float from, float to)
{
    return std::remainder(to - from, 2.0f * static_cast<float>(M_PI));
}

// The highest frequency set on a channel among the recorded calls.
double HighestFrequencySet()
{
    double highest = 0.0;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        if (call.function == "FSOUND_SetFrequency" && call.numbers.size() == 2 && call.numbers[0] >= 0.0) {
            highest = std::max(highest, call.numbers[1]);
        }
    }
    return highest;
}

// A copy of the staged content as the run folder, made current for the object's lifetime, with a small
// windowed configuration, the gl back end and the null sound.
class StagedRunFolder {
public:
    StagedRunFolder()
        : m_previousFolder(std::filesystem::current_path()),
          m_folder(std::filesystem::temp_directory_path() / ("skarnholm_played_level_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(SKARNHOLM_STAGE_DIR, m_folder, std::filesystem::copy_options::recursive);
        std::filesystem::current_path(m_folder);
        std::ofstream(m_folder / "scripts" / "UserConfig.lua")
            << "dofile(\"./scripts/DefaultConfig.lua\")\nSetElement(\"fullScreen\", false)\n"
               "SetElement(\"screenWidth\", 320)\nSetElement(\"screenHeight\", 240)\n";
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        ::setenv("SKARNHOLM_SOUND", "null", 1);
    }
    ~StagedRunFolder()
    {
        ::unsetenv("SKARNHOLM_SOUND");
        ::unsetenv("SKARNHOLM_VIDEO");
        std::filesystem::current_path(m_previousFolder);
        std::filesystem::remove_all(m_folder);
    }
    StagedRunFolder(const StagedRunFolder&) = delete;
    StagedRunFolder& operator=(const StagedRunFolder&) = delete;

    std::string Read(const std::string& path) const
    {
        std::ifstream file(m_folder / path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_previousFolder;
    std::filesystem::path m_folder;
};

class PlayedLevel : public test::StartedGame {
protected:
    void SetUp() override
    {
        m_videoBackEnd = "gl";
        StartGame();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_game.Update(kFrame);
            m_game.Draw(kFrame);
        }
    }

    void Hold(int code, int frames)
    {
        m_keys.SetKey(code, true);
        Frames(frames);
        m_keys.SetKey(code, false);
        Frames(1);
    }

    // Starts the level and, where the level start left the spawn menu open, takes the light car.
    CRoadWarrior* StartAndSpawn()
    {
        if (!m_game.StartSinglePlayer()) {
            return nullptr;
        }
        Frames(1);
        if (GetUIEntity().bMenusOpen) {
            Hold(kSpace, 1);
        }
        CRoadWarrior* car = m_game.pWorld->GetLocalVehicle();
        return car && car->alive && !GetUIEntity().bMenusOpen ? car : nullptr;
    }

    // Holds S until the car stands still, for at most ten seconds.
    void BrakeToRest(const CRoadWarrior& car)
    {
        m_keys.SetKey(kKeyS, true);
        for (int frame = 0; frame < 600 && Speed(car.velocity) > kAtRest; ++frame) {
            Frames(1);
        }
        m_keys.SetKey(kKeyS, false);
    }

    // The yaw the car turns through, from a two-second straight run from rest, while the key is held
    // for a second and until the car is braked to rest: the car keeps sliding round after the wheels
    // come straight, so each turn is measured from rest to rest.
    float TurnWhileHolding(const CRoadWarrior& car, int code)
    {
        m_keys.SetKey(kKeyW, true);
        Frames(120);
        const float before = Yaw(car.at);
        m_keys.SetKey(code, true);
        Frames(60);
        m_keys.SetKey(code, false);
        m_keys.SetKey(kKeyW, false);
        BrakeToRest(car);
        return YawChange(before, Yaw(car.at));
    }

    float HeightAboveGround(const CRoadWarrior& car) const
    {
        return car.position.y - m_game.pWorld->surfaceGrid->GetHeight(car.position);
    }

    // Entered after the base's own run folder, and left before it.
    StagedRunFolder m_stage;
    dinput::testing::ScriptedDeviceSource m_keys;
};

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
    EXPECT_EQ(GetUIEntity().iMenuState, CUIEntity::kMenuEndScreen);
    Frames(10);
    EXPECT_FALSE(world.HasLevel());
    EXPECT_TRUE(world.roadWarriors.empty() && world.objectiveVehicles.empty() && world.drones.empty() &&
                world.spawnPoints.empty() && world.obstacles.empty() && world.korvathTank == nullptr);
    EXPECT_TRUE(m_game.pCameraManager->GetViews().empty());
    EXPECT_FALSE(GetUIEntity().bMenusOpen) << "the idle frame";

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
    CRoadWarrior* car = StartAndSpawn();
    ASSERT_NE(car, nullptr);
    Frames(60);
    Vec3 place = car->position;
    const ox::Quaternion facing = car->orientation;
    car->Reset();
    car->Spawn(kHeavyClass, place, facing);
    ASSERT_TRUE(car->alive);
    // Away from the player's building, which would stand in the line of fire.
    m_keys.SetKey(kKeyW, true);
    Frames(150);
    m_keys.SetKey(kKeyW, false);
    BrakeToRest(*car);
    // The view raised a little, to aim beyond the launcher's shortest range.
    for (int frame = 0; frame < 10; ++frame) {
        m_keys.Move(0, -4);
        Frames(1);
    }

    std::list<CProjectile*>& flying = m_game.pWorld->projectiles;
    ASSERT_TRUE(flying.empty());
    m_keys.SetButton(kFireButton, true);
    for (int frame = 0; frame < 120 && flying.empty(); ++frame) {
        Frames(1);
    }
    m_keys.SetButton(kFireButton, false);
    ASSERT_FALSE(flying.empty()) << "the left button launches a missile";
    const CProjectile* missile = flying.front();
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
    const int exitCode = WinMain(nullptr, nullptr, nullptr, 0);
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
