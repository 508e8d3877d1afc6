#pragma once
// The single-player game on a copy of the staged sample content, in process, on the gl back end with
// the null sound, every frame 1/60 s, with a scripted keyboard and mouse.

#include "game/game.h"
#include "game/tests/game_run_fixture.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "platform/fsound/call_log.h"
#include "presentation/ui/ui_entity.h"
#include "world/definition_records.h"
#include "world/euler_rotation.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>

#include <unistd.h>

namespace gd::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSpace = 57;
constexpr int kKeyW = 17;
constexpr int kKeyS = 31;
constexpr int kKeyA = 30;
constexpr int kKeyD = 32;
// The engine's pitch at rest; driving raises it.
constexpr double kIdleEngineFrequency = 35000.0;
constexpr float kAtRest = 0.5f;
// How far a car drives from the building it was put down at before it fires: the building reaches
// about 12 from its middle, and the launcher stands ahead of the car.
constexpr float kClearOfTheBuilding = 20.0f;
// The turn about the up axis that faces a car along -x.
constexpr float kWestDegrees = 90.0f;
constexpr int kFireButton = 0;

inline float Speed(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline float Distance(const Vec3& a, const Vec3& b)
{
    return Speed(Vec3(a.x - b.x, a.y - b.y, a.z - b.z));
}

inline float Horizontal(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The heading's yaw in radians, turning from +z towards +x.
inline float Yaw(const Vec3& forward)
{
    return std::atan2(forward.x, forward.z);
}

inline float YawChange(float from, float to)
{
    return std::remainder(to - from, 2.0f * static_cast<float>(M_PI));
}

// The highest frequency set on a channel among the recorded calls.
inline double HighestFrequencySet()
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
// windowed configuration, the gl back end, the null sound and no message boxes.
class StagedRunFolder {
public:
    StagedRunFolder()
        : m_previousFolder(std::filesystem::current_path()),
          m_folder(std::filesystem::temp_directory_path() / ("skarnholm_played_level_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(SKARNHOLM_STAGE_DIR, m_folder, std::filesystem::copy_options::recursive);
        std::filesystem::current_path(m_folder);
        EnsureMenuContent();
        std::ofstream(m_folder / "scripts" / "UserConfig.lua")
            << "dofile(\"./scripts/DefaultConfig.lua\")\nSetElement(\"fullScreen\", false)\n"
               "SetElement(\"screenWidth\", 320)\nSetElement(\"screenHeight\", 240)\n";
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        ::setenv("SKARNHOLM_SOUND", "null", 1);
        // An error the game reports (a window the screen cannot hold) goes to the test's output and fails
        // the test, rather than waiting on a message box nobody answers.
        ::setenv("SKARNHOLM_NO_MESSAGE_BOX", "1", 1);
    }
    ~StagedRunFolder()
    {
        ::unsetenv("SKARNHOLM_NO_MESSAGE_BOX");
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

class PlayedLevel : public StartedGame {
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

    // Starts the level without the road-warrior bots, whose cars would share the player's building
    // and roads, and, where the level start left the spawn screen open, spawns the light car there.
    CRoadWarrior* StartAndSpawn()
    {
        if (!m_game.StartSinglePlayer()) {
            return nullptr;
        }
        ReleaseEveryBot(*m_game.pWorld);
        Frames(1);
        if (GetUIEntity().bMenusOpen && !SpawnThroughMenu([this] { Frames(1); })) {
            return nullptr;
        }
        CRoadWarrior* car = m_game.pWorld->GetLocalVehicle();
        return car && car->alive && !GetUIEntity().bMenusOpen ? car : nullptr;
    }

    // Holds S until the car stands still or no longer moves forwards, for at most ten seconds: S reverses
    // a car at rest, and a car braked on the hill below the building would reverse down it.
    void BrakeToRest(const CRoadWarrior& car)
    {
        m_keys.SetKey(kKeyS, true);
        const auto forwards = [&car] { return car.velocity.x * car.at.x + car.velocity.z * car.at.z > 0.0f; };
        for (int frame = 0; frame < 600 && Speed(car.velocity) > kAtRest && forwards(); ++frame) {
            Frames(1);
        }
        m_keys.SetKey(kKeyS, false);
    }

    // Holds W until the car stands the given distance across the ground from where it was, for at most
    // ten seconds, then brakes to rest: the car is put down facing open ground, whichever way that is
    // from its building, and a heavy car is slow to get clear of the building's walls.
    void DriveAway(const CRoadWarrior& car, float distance)
    {
        const Vec3 start = car.position;
        m_keys.SetKey(kKeyW, true);
        for (int frame = 0; frame < 600 && Horizontal(car.position - start) < distance; ++frame) {
            Frames(1);
        }
        m_keys.SetKey(kKeyW, false);
        BrakeToRest(car);
    }

    // The car of the class at the place the level gave the player, turned west, the way the level's
    // road leaves the player's building on level ground (the game may turn the light car another way,
    // downhill, where a launcher cannot aim above the ground), driven clear of the building and braked
    // to rest.
    CRoadWarrior* InClassAwayFromTheBuilding(std::int32_t vehicleClass)
    {
        CRoadWarrior* car = StartAndSpawn();
        if (!car) {
            return nullptr;
        }
        Frames(60);
        const Vec3 place = car->position;
        ox::Quaternion west;
        QuaternionFromAxisAngle(west, Vec3(0.0f, 1.0f, 0.0f), kWestDegrees);
        car->Reset();
        car->Spawn(vehicleClass, place, west);
        DriveAway(*car, kClearOfTheBuilding);
        return car->alive ? car : nullptr;
    }

    // The yaw the car turns through, from a two-second straight run from rest, while the key is held
    // for a second; then the car is braked to rest. The swing of a car braked from speed on a slope is
    // no part of the key's turn.
    float TurnWhileHolding(const CRoadWarrior& car, int code)
    {
        m_keys.SetKey(kKeyW, true);
        Frames(120);
        const float before = Yaw(car.at);
        m_keys.SetKey(code, true);
        Frames(60);
        m_keys.SetKey(code, false);
        m_keys.SetKey(kKeyW, false);
        const float turned = YawChange(before, Yaw(car.at));
        BrakeToRest(car);
        return turned;
    }

    // The view raised a degree a frame until the crosshair's point lies beyond the launcher's shortest
    // range and not below the ground, for at most a second, and the left button held until a missile
    // flies, for at most two seconds: the first one flying, or null. The chase view starts looking down
    // at the car by an angle that depends on the ground behind it, so no fixed turn puts the aim there;
    // and a crosshair ray that meets the car itself aims 1000 along the view, under the ground while the
    // view looks down.
    const CProjectile* RaiseTheViewAndLaunch()
    {
        const CWeapon& launcher = *m_game.pWorld->GetLocalVehicle()->weapon;
        const auto aimedBeyondTheShortestRange = [this, &launcher] {
            const Vec3& aim = launcher.aimPoint;
            return Distance(aim, launcher.muzzlePoint) > launcher.definition->fMinRange &&
                   aim.y > m_game.pWorld->surfaceGrid->GetHeight(aim) - kAtRest;
        };
        for (int frame = 0; frame < 60 && !aimedBeyondTheShortestRange(); ++frame) {
            m_keys.Move(0, -4);
            Frames(1);
        }
        m_keys.Move(0, 0);
        const std::list<CProjectile*>& flying = m_game.pWorld->projectiles;
        m_keys.SetButton(kFireButton, true);
        for (int frame = 0; frame < 120 && flying.empty(); ++frame) {
            Frames(1);
        }
        m_keys.SetButton(kFireButton, false);
        return flying.empty() ? nullptr : flying.front();
    }

    float HeightAboveGround(const CRoadWarrior& car) const
    {
        return car.position.y - m_game.pWorld->surfaceGrid->GetHeight(car.position);
    }

    // Entered after the base's own run folder, and left before it.
    StagedRunFolder m_stage;
    dinput::testing::ScriptedDeviceSource m_keys;
};

}  // namespace gd::test
