// A real joiner, the game's own client in a process of its own, drives as hard as a player does for a
// minute, over and over: a cruise with turbo, a full-lock turn with turbo, braking hard and on into
// reverse, a ram run with turbo on the host's parked car and backing off it as soon as they meet. The
// host's copy of the joiner's car and the joiner's own stay together through all of it, so that the
// honest joiner is told where its car is once at most, for the ram the two machines may see differently.
// The bots give up their cars once the joiner's is in play, so that no other crash tells it. Every wait
// is bounded by a deadline after which the waiting side closes its window.
#include "game/tests/display/two_process_run.h"
#include "net/client_claims.h"
#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "physics/ray_result.h"
#include "physics/spatial_helpers.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "world/road_warrior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gd {
namespace {

using namespace test;

constexpr float kDrivingFrom = 20.0f;
constexpr auto kDrive = std::chrono::seconds(60);
// From the joiner's car coming into play on the host, the time it has to come up to speed: a loaded
// machine may take most of the host's wait for the joiner's load, which then does not count.
constexpr auto kMostToComeUpToSpeed = std::chrono::seconds(60);
// One round of the joiner's driving: a cruise to a point this far ahead of the host's car and this far
// aside (out in the open: the host's car faces out of the building both came from, the joiner's car starts
// behind it), a full-lock turn, braking to rest and backing up, a ram run and backing off the host's car.
// Braking lasts until the car backs, the ram run until the cars meet, each at most as long as said here,
// in seconds: braking from the turn's top speed downhill takes longer than on the flat, and a ram from
// far off or round a building longer than from near.
enum class EStage {
    kCruise,
    kTurn,
    kBrake,
    kRam,
    kBackOff
};
constexpr double kCruiseOutFor = 3.0;
constexpr double kFullLockFor = 4.0;
constexpr double kMostBraking = 8.0;
constexpr double kMostRamming = 12.0;
constexpr double kBackOffFromTheHostFor = 2.0;
constexpr float kCruiseOut = 120.0f;
constexpr float kCruiseAside = 50.0f;
// The joiner steers towards its mark while its nose is off it by more than this, in radians.
constexpr float kOnItsMark = 0.1f;
// A player brakes for a sharp turn, a nose off the mark by more than this, in radians, while faster than
// this, in units a second: at the speed of a ram run a full lock runs the car wide of the host's.
constexpr float kSharpTurn = 0.6f;
constexpr float kTurningSpeed = 10.0f;
// Within this of the host's car the joiner's is in a ram or a push, which the two machines may see
// differently.
constexpr float kRamReach = 25.0f;
// Two cars whose middles lie this close have met: the joiner backs off.
constexpr float kMet = 8.0f;
// Backing at this speed, in units a second, the joiner's S has braked its car to rest and driven on into
// reverse; the joiner backs at most twice as fast, so that its ram run starts within reach of its mark.
constexpr float kBacking = 3.0f;
// A car that makes less way than this, in units a second, for this long with W held is stuck (on a wall
// of the building or another car): the joiner backs off for a second, as a player would.
constexpr float kNoWay = 1.0f;
constexpr double kStuckFor = 1.0;
constexpr double kBackOffFor = 1.0;
// What a car cannot drive through, as a ray meets it: the buildings, not the cars, the ground's rise or
// anything in flight. The rays run this high above the cars' middles.
constexpr int kWalls =
    kRayIgnoreKorvath | kRayIgnoreHullMeshes | kRayIgnoreHullCapsules | kRayNoTerrain | kRayIgnoreProjectiles;
constexpr float kSightLift = 1.0f;
// With a building between it and the host's car the joiner rams round it, as a player would: by a point
// this far from the host's car in one of eight ways round it, the nearest in sight of both.
constexpr float kAroundTheBuilding = 40.0f;
constexpr int kWaysRound = 8;

float Across(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

Vec3 Heading(const CRoadWarrior& car)
{
    return QuaternionRotateVector(car.orientation, Vec3(0.0f, 0.0f, 1.0f));
}

bool InSight(const Vec3& from, const Vec3& to)
{
    const Vec3 lift(0.0f, kSightLift, 0.0f);
    return CPhysics::IsLineOfSightClear(from + lift, to + lift, kWalls);
}

// Where the ram run heads: the host's car, or the way round a building between them.
Vec3 RamMark(const CRoadWarrior& car, const CRoadWarrior& target)
{
    if (InSight(car.position, target.position)) {
        return target.position;
    }
    Vec3 mark = target.position;
    float nearest = 1.0e9f;
    for (int way = 0; way < kWaysRound; ++way) {
        const float angle = 2.0f * static_cast<float>(M_PI) * static_cast<float>(way) / kWaysRound;
        const Vec3 round = target.position + Vec3(std::sin(angle), 0.0f, std::cos(angle)) * kAroundTheBuilding;
        const float apart = Across(car.position, round);
        if (apart < nearest && InSight(car.position, round) && InSight(round, target.position)) {
            nearest = apart;
            mark = round;
        }
    }
    return mark;
}

// Another road warrior in play: after the bots gave up theirs, the host's.
const CRoadWarrior* OtherCar(const CRoadWarrior& own)
{
    for (const CRoadWarrior* car : GetGame().pWorld->roadWarriors) {
        if (car && car != &own && car->inPlay && car->alive) {
            return car;
        }
    }
    return nullptr;
}

// The host: puts its own car down and leaves it parked; counts the corrections it sends the joiner from
// its car's first speed on, and watches what the joiner's car did on the host.
struct SHardDrivingHost {
    static inline pid_t joiner = 0;
    static inline int spawnStep = 0;
    static inline bool parked = false;
    static inline bool closeAsked = false;
    static inline bool botsReleased = false;
    static inline Clock::time_point deadline;
    static inline int correctionsBefore = -1;
    static inline int corrections = 0;
    static inline float closest = 1.0e9f;
    static inline float fastestBack = 0.0f;
    static inline int correctionsNear = 0;
    // The time the host's physics dropped from the joiner's car coming into play, and of that before the
    // car came up to speed and in the drive.
    static inline CLostTimeWatch lostTime;
    static inline double lostComingUpToSpeed = 0.0;
    static inline double lostSeconds = 0.0;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        const Clock::time_point now = Clock::now();
        if (joiner == 0 && LevelLoaded()) {
            joiner = StartJoiner("--gtest_filter=HardDrivingJoiner.DISABLED_TheJoinerDrivesHard");
            deadline = now + kMostLevelLoad;
        }
        parked = parked || StepThroughSpawnScreen(spawnStep);
        SPlayerInfo* player = nullptr;
        const CRoadWarrior* car = JoinersCar(&player);
        const CRoadWarrior* own = GetGame().pWorld ? GetGame().pWorld->GetLocalVehicle() : nullptr;
        if (car && !botsReleased) {
            ReleaseEveryBot(*GetGame().pWorld);
            botsReleased = true;
            deadline = now + kMostToComeUpToSpeed;
            lostTime.Start();
        }
        if (car && correctionsBefore < 0 && car->velocity.Length() > kDrivingFrom) {
            correctionsBefore = player->corrections;
            deadline = now + kDrive;
            lostComingUpToSpeed = lostTime.Seconds();
        }
        if (car && correctionsBefore >= 0) {
            const bool near = own && own->inPlay && Across(car->position, own->position) < kRamReach;
            correctionsNear += near && player->corrections - correctionsBefore > corrections ? 1 : 0;
            corrections = player->corrections - correctionsBefore;
            if (own && own->inPlay) {
                closest = std::min(closest, Across(car->position, own->position));
            }
            fastestBack = std::max(fastestBack, -car->velocity.Dot(Heading(*car)));
        }
        if (now > deadline) {
            lostSeconds = lostTime.Seconds() - lostComingUpToSpeed;
            closeAsked = true;
            Close();
        }
        return result;
    }
};

// The joiner: its rounds of hard driving from its spawn on, until the host has gone.
struct SHardDrivingJoiner {
    static inline dinput::testing::ScriptedDeviceSource* keys = nullptr;
    static inline SJoinerRun run;
    // The joiner's physics time at its start: its rounds go by the time its car was driven, so that a
    // loaded machine whose frames drop time drives each part of a round as long as a free one.
    static inline double start = -1.0;
    // How far D turned the nose over the full-lock turns, in radians: which way it turns the car.
    static inline float turnedByD = 0.0f;
    static inline float lastNose = 0.0f;
    // The stage of the round the joiner drives, and the time it began.
    static inline EStage stage = EStage::kCruise;
    static inline double stageStart = 0.0;
    // Since when the car has made no way with W held, and until when it backs off; -1 when not.
    static inline double stuckSince = -1.0;
    static inline double backingUntil = -1.0;

    static float Nose(const CRoadWarrior& car) { return Yaw(Heading(car)); }

    // How far the car's nose is off the mark, in radians.
    static float OffItsMark(const CRoadWarrior& car, const Vec3& mark)
    {
        return YawChange(Nose(car), std::atan2(mark.x - car.position.x, mark.z - car.position.z));
    }

    // Steers the car's nose towards the mark.
    static void SteerTowards(const CRoadWarrior& car, const Vec3& mark)
    {
        const float off = OffItsMark(car, mark);
        const float towards = turnedByD < 0.0f ? -off : off;
        keys->SetKey(kKeyD, towards > kOnItsMark);
        keys->SetKey(kKeyA, towards < -kOnItsMark);
    }

    // The stage after `stage` once it has lasted `inStage` seconds: the car backing as fast as the joiner
    // backs, braking ends; the cars met, the ram ends.
    static EStage NextStage(const CRoadWarrior& car, const CRoadWarrior& target, double inStage)
    {
        switch (stage) {
        case EStage::kCruise:
            return inStage < kCruiseOutFor ? stage : EStage::kTurn;
        case EStage::kTurn:
            return inStage < kFullLockFor ? stage : EStage::kBrake;
        case EStage::kBrake:
            return inStage < kMostBraking && car.velocity.Dot(Heading(car)) > -2.0f * kBacking ? stage : EStage::kRam;
        case EStage::kRam:
            return inStage < kMostRamming && Across(car.position, target.position) >= kMet ? stage : EStage::kBackOff;
        case EStage::kBackOff:
            return inStage < kBackOffFromTheHostFor ? stage : EStage::kCruise;
        }
        return stage;
    }

    static void Drive(const CRoadWarrior& car, const CRoadWarrior& target, double seconds)
    {
        const EStage next = NextStage(car, target, seconds - stageStart);
        if (next != stage) {
            stage = next;
            stageStart = seconds;
        }
        const float along = car.velocity.Dot(Heading(car));
        const bool wantsForwards = stage == EStage::kCruise || stage == EStage::kTurn || stage == EStage::kRam;
        stuckSince = wantsForwards && std::fabs(along) < kNoWay ? (stuckSince < 0.0 ? seconds : stuckSince) : -1.0;
        if (stuckSince >= 0.0 && seconds - stuckSince > kStuckFor) {
            backingUntil = seconds + kBackOffFor;
            stuckSince = -1.0;
        }
        const bool forwards = wantsForwards && seconds >= backingUntil;
        keys->SetKey(kKeyW, forwards);
        keys->SetKey(kSpace, forwards);
        keys->SetKey(kKeyS, !forwards && along > -2.0f * kBacking);
        keys->SetKey(kKeyA, false);
        keys->SetKey(kKeyD, false);
        // Braking and backing go straight: which way D turns the car is learnt driving forwards.
        if (forwards && stage == EStage::kCruise) {
            const Vec3 ahead = Heading(target);
            const Vec3 out = Vec3(ahead.x, 0.0f, ahead.z).Normalised();
            SteerTowards(car, target.position + out * kCruiseOut + Vec3(-out.z, 0.0f, out.x) * kCruiseAside);
        } else if (forwards && stage == EStage::kTurn) {
            keys->SetKey(kKeyD, true);
            turnedByD += YawChange(lastNose, Nose(car));
        } else if (forwards && stage == EStage::kRam) {
            const Vec3 mark = RamMark(car, target);
            SteerTowards(car, mark);
            const bool braking = std::fabs(OffItsMark(car, mark)) > kSharpTurn && along > kTurningSpeed;
            keys->SetKey(kKeyW, !braking);
            keys->SetKey(kSpace, !braking);
            keys->SetKey(kKeyS, braking);
        }
        lastNose = Nose(car);
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        if (event == kEventIdleFrame && run.spawned && !run.hostLeft) {
            const CRoadWarrior* car = GetGame().pWorld ? GetGame().pWorld->GetLocalVehicle() : nullptr;
            const CRoadWarrior* target = car ? OtherCar(*car) : nullptr;
            const double now = GetDynamicsEngine()->SimulatedSeconds();
            if (start < 0.0) {
                start = now;
            }
            if (car && target) {
                Drive(*car, *target, now - start);
            } else {
                keys->SetKey(kKeyW, true);
            }
        }
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event == kEventIdleFrame) {
            run.IdleFrame();
        }
        return result;
    }
};

TEST(HardDrivingJoiner, AnHonestJoinerDrivingHardIsToldWhereItsCarIsOnceAtMostInAMinute)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    SHardDrivingHost::deadline = Clock::now() + kMostLevelLoad;
    const int exitCode = RunProgram("-server", &SHardDrivingHost::HandleEvent);
    const int joinerExitCode = WaitForJoiner(SHardDrivingHost::joiner);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
    ASSERT_NE(SHardDrivingHost::joiner, 0) << "the host's level loaded and the joiner started";
    ASSERT_TRUE(SHardDrivingHost::parked) << "the host's own car was put down";
    if (SHardDrivingHost::lostSeconds > 1.0) {
        GTEST_SKIP() << "the machine is too loaded to keep the game's time: the host's physics dropped "
                     << SHardDrivingHost::lostSeconds << " s "
                     << (SHardDrivingHost::correctionsBefore < 0 ? "while the joiner's car did not come up to speed"
                                                                 : "of the drive");
    }
    ASSERT_GE(SHardDrivingHost::correctionsBefore, 0) << "the joiner's car came up to speed on the host";
    EXPECT_LT(SHardDrivingHost::closest, kMet + CClaimDrift::kMargin)
        << "the joiner rammed the host's car, as near as the host has the joiner's";
    EXPECT_GT(SHardDrivingHost::fastestBack, kBacking) << "the joiner's braking went on into reverse";
    EXPECT_LE(SHardDrivingHost::corrections, 1)
        << "told where its car is, " << SHardDrivingHost::correctionsNear << " times near the host's car";
}

// Run only by the host's test above, as its second process.
TEST(HardDrivingJoiner, DISABLED_TheJoinerDrivesHard)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    dinput::testing::ScriptedDeviceSource keys;
    SHardDrivingJoiner::keys = &keys;
    SHardDrivingJoiner::run.deadline = Clock::now() + kMostLevelLoad + kMostToComeUpToSpeed + kDrive;
    const int exitCode = RunProgram("-join=127.0.0.1", &SHardDrivingJoiner::HandleEvent);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(SHardDrivingJoiner::run.spawned) << "the joiner loaded the level and its car spawned";
    EXPECT_TRUE(SHardDrivingJoiner::run.hostLeft) << "the host's leaving ended the joiner's game";
}

}  // namespace
}  // namespace gd
