// A real joiner, the game's own client in a process of its own, drives away from its spawn with W held
// while first the host, then the joiner itself, draws only 12 to 18 frames a second, each for six
// seconds. Each machine's world moves by the time that passed and the host measures the joiner's claims
// on the clock its car moves by, so the honest joiner is never told where its car is. The bots give up
// their cars once the joiner's is in play, so that no crash the two machines saw differently tells it.
#include "game/tests/display/two_process_run.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "world/road_warrior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace gd {
namespace {

using namespace test;

// The speed from which the slow frames begin, the time each machine draws them, and the frames' lengths
// in turn: 12 to 18 a second.
constexpr float kSlowFromSpeed = 20.0f;
constexpr auto kSlowFor = std::chrono::seconds(6);
constexpr std::chrono::milliseconds kSlowFrames[] = {std::chrono::milliseconds(56), std::chrono::milliseconds(70),
                                                     std::chrono::milliseconds(83), std::chrono::milliseconds(63)};

// Holds the process's frames to the slow lengths in turn: each idle frame starts no sooner than the
// last one's length after it.
struct SSlowFrames {
    Clock::time_point last;
    std::size_t next = 0;

    void Hold()
    {
        const Clock::time_point due = last + kSlowFrames[next % std::size(kSlowFrames)];
        ++next;
        std::this_thread::sleep_until(due);
        last = Clock::now();
    }
};

// The host: slow while the joiner's car is first up to speed, then at its own pace while the joiner is
// slow; counts the corrections it sends the joiner over both.
struct SSlowHost {
    static inline pid_t joiner = 0;
    static inline bool closeAsked = false;
    static inline bool botsReleased = false;
    static inline Clock::time_point deadline;
    static inline Clock::time_point upToSpeed;
    static inline int correctionsBefore = -1;
    static inline int corrections = 0;
    static inline int slowFrames = 0;
    static inline float fastest = 0.0f;
    static inline SSlowFrames frames;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const Clock::time_point now = Clock::now();
        const bool slow = upToSpeed != Clock::time_point() && now < upToSpeed + kSlowFor;
        if (event == kEventIdleFrame && slow) {
            frames.Hold();
            ++slowFrames;
        }
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        if (joiner == 0 && LevelLoaded()) {
            joiner = StartJoiner("--gtest_filter=TwoProcesses.DISABLED_TheJoinerDrivesOnAtItsOwnSlowFrames");
            deadline = now + kMostPlay;
        }
        SPlayerInfo* player = nullptr;
        if (const CRoadWarrior* car = JoinersCar(&player)) {
            if (!botsReleased) {
                ReleaseEveryBot(*GetGame().pWorld);
                botsReleased = true;
            }
            if (upToSpeed == Clock::time_point() && car->velocity.Length() > kSlowFromSpeed) {
                upToSpeed = now;
                frames.last = now;
                correctionsBefore = player->corrections;
                deadline = now + 2 * kSlowFor + std::chrono::seconds(1);
            }
            if (correctionsBefore >= 0) {
                corrections = player->corrections - correctionsBefore;
                fastest = std::max(fastest, car->velocity.Length());
            }
        }
        if (now > deadline) {
            closeAsked = true;
            Close();
        }
        return result;
    }
};

// The joiner: W from its spawn on; slow from the host's six seconds on, for six; it closes when the host
// has gone.
struct SSlowJoiner {
    static inline dinput::testing::ScriptedDeviceSource* keys = nullptr;
    static inline SJoinerRun run;
    static inline Clock::time_point upToSpeed;
    static inline int slowFrames = 0;
    static inline SSlowFrames frames;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const Clock::time_point now = Clock::now();
        const bool slow = upToSpeed != Clock::time_point() && now > upToSpeed + kSlowFor &&
                          now < upToSpeed + 2 * kSlowFor && !run.hostLeft;
        if (event == kEventIdleFrame && slow) {
            frames.Hold();
            ++slowFrames;
        }
        if (event == kEventIdleFrame && run.spawned && !run.hostLeft) {
            const CRoadWarrior* car = GetGame().pWorld ? GetGame().pWorld->GetLocalVehicle() : nullptr;
            if (car && upToSpeed == Clock::time_point() && car->velocity.Length() > kSlowFromSpeed) {
                upToSpeed = now;
                frames.last = now;
            }
            keys->SetKey(kKeyW, true);
        }
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event == kEventIdleFrame) {
            run.IdleFrame();
        }
        return result;
    }
};

TEST(TwoProcesses, AnHonestJoinerIsNotToldWhereItsCarIsWhileEitherMachineDrawsTwelveToEighteenFramesASecond)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    SSlowHost::deadline = Clock::now() + kMostLevelLoad;
    const int exitCode = RunProgram("-server", &SSlowHost::HandleEvent);
    const int joinerExitCode = WaitForJoiner(SSlowHost::joiner);
    GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());

    EXPECT_EQ(exitCode, 0);
    ASSERT_NE(SSlowHost::joiner, 0) << "the host's level loaded and the joiner started";
    ASSERT_GE(SSlowHost::correctionsBefore, 0) << "the joiner's car came up to speed on the host";
    EXPECT_GT(SSlowHost::slowFrames, 60) << "the host drew its slow frames";
    EXPECT_GT(SSlowHost::fastest, 25.0f) << "the joiner drove at speed";
    EXPECT_EQ(SSlowHost::corrections, 0) << "told where its car is";
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
}

// Run only by the host's test above, as its second process.
TEST(TwoProcesses, DISABLED_TheJoinerDrivesOnAtItsOwnSlowFrames)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    dinput::testing::ScriptedDeviceSource keys;
    SSlowJoiner::keys = &keys;
    const int exitCode = RunProgram("-join=127.0.0.1", &SSlowJoiner::HandleEvent);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(SSlowJoiner::run.spawned) << "the joiner loaded the level and its car spawned";
    EXPECT_GT(SSlowJoiner::slowFrames, 60) << "it drew its slow frames";
    EXPECT_TRUE(SSlowJoiner::run.hostLeft) << "the host's leaving ended the joiner's game";
}

}  // namespace
}  // namespace gd
