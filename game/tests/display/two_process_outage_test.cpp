// A real joiner, the game's own client in a process of its own, drives away from its spawn with W held
// and, once it is up to speed, turns right for a second; meanwhile the host hears nothing from it for
// two seconds, as if its uplink were cut. The host's car of it drives on as it was driven, then its
// client's word and the host's physics are back in step within about a second of the game's time (the
// host's simulated seconds, which a loaded machine stretches as it stretches what the players see): by
// the host taking its motions up again or by the client taking the host's word on where its car is,
// once, as a slide of a few units a frame rather than a jump. The bots give up their cars once the
// joiner's is in play, so that no crash the two machines saw differently tells it where its car is.
// Every wait is bounded by a deadline after which the waiting side closes its window. The two keep in
// step only while each machine's physics keeps up with the time that passes: on a machine so loaded that
// either steps noticeably less, the cars part however the host's rules hold them, and the bounds on being
// in step are skipped (the test says so).
#include "game/tests/display/two_process_run.h"
#include "net/client_claims.h"
#include "physics/dynamics_engine.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "world/road_warrior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>

namespace gd {
namespace {

using namespace test;

constexpr int kKeyD = 32;
// The joiner's speed from which the host cuts its uplink and the joiner turns.
constexpr float kUpToSpeed = 24.0f;
constexpr auto kCut = std::chrono::seconds(2);
// The joiner turns this long after it is up to speed, for this long: inside the host's cut.
constexpr auto kTurnAfter = std::chrono::milliseconds(600);
constexpr auto kTurnFor = std::chrono::seconds(1);
// The host watches this long after the cut, then closes.
constexpr auto kWatchAfterCut = std::chrono::seconds(4);
// Back in step for this long in a row, of the host's simulated seconds, counts.
constexpr double kStaysInStep = 1.0;
// The most time, in seconds, either machine's physics may lose from the cut to the end for the bounds on
// keeping in step to apply: one burst's worth (see CDynamicsEngine::MostOwedTime).
constexpr double kMostLostSeconds = 0.25;

// The host: drops every datagram that arrives during the cut (the joiner is the only one to send any).
struct SOutageHost {
    static inline pid_t joiner = 0;
    static inline bool closeAsked = false;
    static inline bool botsReleased = false;
    static inline Clock::time_point deadline;
    static inline std::atomic<Clock::rep> cutUntil{0};
    static inline Clock::time_point cutEnd;
    static inline bool cutDone = false;
    // After the cut, on the host's simulated clock: when the joiner's car was first back in step for
    // good, and how far it went.
    static inline double cutEndSimulated = -1.0;
    static inline double inStepSince = -1.0;
    static inline double backInStepAfter = -1.0;
    static inline Vec3 atCutEnd;
    static inline float wentOn = 0.0f;
    static inline int correctionsBefore = 0;
    static inline int corrections = 0;
    static inline CLostTimeWatch lostTime;
    static inline double lostSeconds = 0.0;

    static bool Cut() { return Clock::now().time_since_epoch().count() < cutUntil.load(); }

    // After the cut: whether its client's last word and the host's car of it lie within the margin the
    // host allows a car and the host's physics of it. While the host has no word of late (the round trip
    // after it told the client where its car is, or a stalled frame of the joiner's) there is nothing to
    // measure: that neither starts nor ends a time in step.
    static void Watch(const CRoadWarrior& car)
    {
        const double now = GetDynamicsEngine()->SimulatedSeconds();
        Vec3 claimed;
        if (!car.ClaimedPlaceNow(&claimed)) {
            return;
        }
        const float margin = CClaimDrift::kMargin + car.ownerClaim.velocity.Length() * CClaimDrift::kMarginSeconds;
        if ((claimed - car.position).Length() > margin) {
            inStepSince = -1.0;
            return;
        }
        if (inStepSince < 0.0) {
            inStepSince = now;
        }
        if (backInStepAfter < 0.0 && now - inStepSince >= kStaysInStep) {
            backInStepAfter = inStepSince - cutEndSimulated;
        }
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        const Clock::time_point now = Clock::now();
        if (joiner == 0 && LevelLoaded()) {
            ExpectJoinerReport();
            joiner = StartJoiner("--gtest_filter=TwoProcesses.DISABLED_TheJoinerDrivesOnThroughAnOutage");
            deadline = now + kMostPlay;
        }
        SPlayerInfo* player = nullptr;
        const CRoadWarrior* car = JoinersCar(&player);
        if (car && !botsReleased) {
            ReleaseEveryBot(*GetGame().pWorld);
            botsReleased = true;
        }
        if (car && cutEnd == Clock::time_point() && car->velocity.Length() > kUpToSpeed) {
            cutEnd = now + kCut;
            cutUntil = cutEnd.time_since_epoch().count();
            correctionsBefore = player->corrections;
            lostTime.Start();
        }
        if (car && !cutDone && cutEnd != Clock::time_point() && now >= cutEnd) {
            cutDone = true;
            cutEndSimulated = GetDynamicsEngine()->SimulatedSeconds();
            atCutEnd = car->position;
            deadline = now + kWatchAfterCut;
        }
        if (car && cutDone) {
            Watch(*car);
            wentOn = std::max(wentOn, Horizontal(car->position, atCutEnd));
            corrections = player->corrections - correctionsBefore;
        }
        if (now > deadline) {
            lostSeconds = lostTime.Seconds();
            closeAsked = true;
            Close();
        }
        return result;
    }

    static float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

// The joiner: W from its spawn on, D for a second once it is up to speed; it closes when the host has
// gone. From the turn on it watches how far its car moves in a frame beyond what its speed takes it over
// the frame's simulated time, which is what its physics moved it by; and how much time its physics lost.
struct SDrivingJoiner {
    static inline dinput::testing::ScriptedDeviceSource* keys = nullptr;
    static inline SJoinerRun run;
    static inline Clock::time_point upToSpeed;
    static inline bool turned = false;
    static inline Vec3 lastPlace;
    static inline Vec3 lastVelocity;
    static inline double lastSimulated = -1.0;
    static inline float mostJumped = 0.0f;
    static inline CLostTimeWatch lostTime;
    static inline double lostSeconds = 0.0;

    // The car's move over the frame beyond what its speed at the frame's start took it.
    static void WatchJumps(const CRoadWarrior& car)
    {
        const double simulated = GetDynamicsEngine()->SimulatedSeconds();
        if (lastSimulated >= 0.0) {
            const Vec3 moved = car.position - lastPlace;
            const float seconds = static_cast<float>(simulated - lastSimulated);
            mostJumped = std::max(mostJumped, (moved - lastVelocity * seconds).Length());
        }
        lastPlace = car.position;
        lastVelocity = car.velocity;
        lastSimulated = simulated;
        lostSeconds = lostTime.Seconds();
    }

    // What the host judges: the time its physics lost, how far its car jumped, and whether it turned.
    static void Report()
    {
        const char* path = std::getenv(kJoinerReportVariable);
        if (path) {
            std::ofstream(path) << lostSeconds << ' ' << mostJumped << ' ' << (turned ? 1 : 0) << '\n';
        }
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        if (event == kEventIdleFrame && run.spawned && !run.hostLeft) {
            const CRoadWarrior* car = GetGame().pWorld ? GetGame().pWorld->GetLocalVehicle() : nullptr;
            const Clock::time_point now = Clock::now();
            if (car && upToSpeed == Clock::time_point() && car->velocity.Length() > kUpToSpeed) {
                upToSpeed = now;
                lostTime.Start();
            }
            const bool turning = upToSpeed != Clock::time_point() && now > upToSpeed + kTurnAfter &&
                                 now < upToSpeed + kTurnAfter + kTurnFor;
            turned = turned || turning;
            keys->SetKey(kKeyW, true);
            keys->SetKey(kKeyD, turning);
        }
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        const CRoadWarrior* car = GetGame().pWorld ? GetGame().pWorld->GetLocalVehicle() : nullptr;
        if (event == kEventIdleFrame && car && turned && !run.hostLeft) {
            WatchJumps(*car);
        }
        if (event == kEventIdleFrame) {
            run.IdleFrame();
        }
        return result;
    }
};

TEST(TwoProcesses, AJoinerWhoseUplinkIsCutForTwoSecondsWhileItDrivesIsBackInStepWithinASecond)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    settings.dropIncoming = [](const unsigned char*, size_t) { return SOutageHost::Cut(); };
    GetMultiplayer().SetNetworkSettings(settings);
    SOutageHost::deadline = Clock::now() + kMostLevelLoad;
    const int exitCode = RunProgram("-server", &SOutageHost::HandleEvent);
    const int joinerExitCode = WaitForJoiner(SOutageHost::joiner);
    GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
    double joinerLostSeconds = 0.0;
    float joinerJumped = 0.0f;
    int joinerTurned = 0;
    std::ifstream(JoinerReportPath()) >> joinerLostSeconds >> joinerJumped >> joinerTurned;
    ::unsetenv(kJoinerReportVariable);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
    ASSERT_NE(SOutageHost::joiner, 0) << "the host's level loaded and the joiner started";
    ASSERT_TRUE(SOutageHost::cutDone) << "the joiner's car came up to speed on the host, and its uplink was cut";
    ASSERT_EQ(joinerTurned, 1) << "the joiner came up to speed and turned";
    const double lost = std::max(SOutageHost::lostSeconds, joinerLostSeconds);
    if (lost > kMostLostSeconds) {
        GTEST_SKIP() << "the machine is too loaded to keep the game's time: the host's physics lost "
                     << SOutageHost::lostSeconds << " s and the joiner's " << joinerLostSeconds << " s";
    }
    EXPECT_EQ(SOutageHost::correctionsBefore, 0)
        << "its first car taken as it came into play, and not told where it is on its way up to speed";
    EXPECT_LT(joinerJumped, 12.0f) << "its car slid to where the host had it, a few units a frame";
    EXPECT_GE(SOutageHost::backInStepAfter, 0.0) << "back in step after the cut";
    EXPECT_LE(SOutageHost::backInStepAfter, 1.5) << "within about a second of the game's time";
    EXPECT_GT(SOutageHost::wentOn, 40.0f) << "the others see it drive on";
    EXPECT_LE(SOutageHost::corrections, 1) << "told where its car is once at most";
}

// Run only by the host's test above, as its second process.
TEST(TwoProcesses, DISABLED_TheJoinerDrivesOnThroughAnOutage)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    dinput::testing::ScriptedDeviceSource keys;
    SDrivingJoiner::keys = &keys;
    const int exitCode = RunProgram("-join=127.0.0.1", &SDrivingJoiner::HandleEvent);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(SDrivingJoiner::run.spawned) << "the joiner loaded the level and its car spawned";
    SDrivingJoiner::Report();
    EXPECT_TRUE(SDrivingJoiner::run.hostLeft) << "the host's leaving ended the joiner's game";
}

}  // namespace
}  // namespace gd
