// The program run twice from its entry point on loopback, on the null video and sound: this process
// hosts with "-server"; once its level is loaded it starts a second process of this test program,
// which joins with "-join=127.0.0.1", loads the level and spawns through its spawn screen. The host
// sees the joiner's car in play, then closes; the joiner sees the host leave and closes. In the second
// pair the host's mission ends while the joiner waits on its spawn page. Every wait is bounded by a
// deadline after which the waiting side closes its window.
#include "game/tests/display/two_process_run.h"
#include "net/multiplayer.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

using namespace test;

// The host keeps playing this long once it saw the joiner's car, so that the joiner plays too.
constexpr auto kPlayTogether = std::chrono::seconds(2);
// A game that ends: both processes load, the joiner waits this long on its spawn page, and the host's
// countdown runs out.
constexpr auto kMostEndingPlay = std::chrono::seconds(150);
constexpr auto kJoinerOnItsSpawnPage = std::chrono::seconds(1);
constexpr const char* kNoReinforcementsText = "No reinforcements are left.";

struct SHost {
    static inline pid_t joiner = 0;
    static inline bool joinerCarSeen = false;
    static inline bool closeAsked = false;
    static inline Clock::time_point deadline;

    // A car a joiner owns is in play and alive.
    static bool JoinerCarInPlay()
    {
        const CWorldEntity* world = GetGame().pWorld;
        for (const auto& [peer, player] : GetMultiplayer().GetPlayers()) {
            if (player->roadWarrior < world->roadWarriors.size()) {
                const CRoadWarrior& car = *world->roadWarriors[player->roadWarrior];
                if (car.ownerPeer == peer && car.inPlay && car.alive) {
                    return true;
                }
            }
        }
        return false;
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        if (joiner == 0 && LevelLoaded()) {
            joiner = StartJoiner("--gtest_filter=TwoProcesses.DISABLED_TheJoinerLoadsSpawnsAndSeesTheHostLeave");
            deadline = Clock::now() + kMostPlay;
        }
        if (joiner != 0 && !joinerCarSeen && JoinerCarInPlay()) {
            joinerCarSeen = true;
            deadline = Clock::now() + kPlayTogether;
        }
        if (joiner != 0 && Clock::now() > deadline) {
            closeAsked = true;
            Close();
        }
        return result;
    }
};

struct SJoiner {
    static inline SJoinerRun run;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event == kEventIdleFrame) {
            run.IdleFrame();
        }
        return result;
    }
};

// Once the joiner is ready the host's mission ends by its own rule, while the joiner waits on its spawn
// page; the host closes once its countdown has ended its game.
struct SEndingHost {
    static inline pid_t joiner = 0;
    static inline Clock::time_point endAt;
    static inline bool ended = false;
    static inline std::string endText;
    static inline bool gameEnded = false;
    static inline bool closeAsked = false;
    static inline Clock::time_point deadline;

    static bool JoinerReady()
    {
        for (const auto& [peer, player] : GetMultiplayer().GetPlayers()) {
            if (player->ready) {
                return true;
            }
        }
        return false;
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        const Clock::time_point now = Clock::now();
        if (joiner == 0 && LevelLoaded()) {
            joiner = StartJoiner("--gtest_filter=TwoProcesses.DISABLED_TheJoinerOnItsSpawnPageSeesTheHostsEnd");
            deadline = now + kMostEndingPlay;
        }
        if (joiner != 0 && endAt == Clock::time_point() && JoinerReady()) {
            endAt = now + kJoinerOnItsSpawnPage;
        }
        if (!ended && endAt != Clock::time_point() && now > endAt) {
            ended = true;
            // The road warriors lost so far have used up every reinforcement point.
            CallScriptFunction("OnRoadWarriorDestroyed", GetGame().pWorld->levelDef.iReinforcePoints + 1);
            endText = GetUIEntity().strEndText;
        }
        gameEnded = ended && GetGame().GetState() == kGameStateNone;
        if (gameEnded || (joiner != 0 && now > deadline)) {
            closeAsked = true;
            Close();
        }
        return result;
    }
};

// The joiner never spawns: it notes the end screen as it first shows, whether its car came into play
// after it, and what the menus show once its game has ended.
struct SEndingJoiner {
    static inline bool spawnPageSeen = false;
    static inline bool endScreenSeen = false;
    static inline std::string endText;
    static inline EGameState stateAtEnd = kGameStateNone;
    static inline float countdownAtEnd = 0.0f;
    static inline bool spawnedAfterEnd = false;
    static inline bool gameEnded = false;
    static inline std::int32_t menuAtGameEnd = kMenuClosed;
    static inline bool closeAsked = false;
    static inline Clock::time_point deadline = Clock::now() + kMostEndingPlay;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        const CGame& game = GetGame();
        const CUIEntity& menus = GetUIEntity();
        spawnPageSeen = spawnPageSeen || menus.iMenuState == kMenuSpawnSelection;
        if (!endScreenSeen && menus.iMenuState == kMenuEndScreen) {
            endScreenSeen = true;
            endText = menus.strEndText;
            stateAtEnd = game.GetState();
            countdownAtEnd = game.GetEndCountdown();
        }
        const CRoadWarrior* car = game.pWorld ? game.pWorld->GetLocalVehicle() : nullptr;
        spawnedAfterEnd = spawnedAfterEnd || (endScreenSeen && car && car->alive);
        if (spawnPageSeen && game.GetState() == kGameStateNone) {
            gameEnded = true;
            menuAtGameEnd = menus.iMenuState;
        }
        if (gameEnded || Clock::now() > deadline) {
            closeAsked = true;
            Close();
        }
        return result;
    }
};

TEST(TwoProcesses, AJoinerLoadsSpawnsAndTheHostSeesItsCar)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    const int exitCode = RunProgram("-server", &SHost::HandleEvent);
    const int joinerExitCode = WaitForJoiner(SHost::joiner);

    EXPECT_EQ(exitCode, 0);
    ASSERT_NE(SHost::joiner, 0) << "the host's level loaded and the joiner started";
    EXPECT_TRUE(SHost::joinerCarSeen) << "the joiner's car came into play on the host";
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
}

// Run only by the host's test, as its second process.
TEST(TwoProcesses, DISABLED_TheJoinerLoadsSpawnsAndSeesTheHostLeave)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    const int exitCode = RunProgram("-join=127.0.0.1", &SJoiner::HandleEvent);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(SJoiner::run.spawned) << "the joiner loaded the level and its car spawned";
    EXPECT_TRUE(SJoiner::run.hostLeft) << "the host's leaving ended the joiner's game";
}

TEST(TwoProcesses, TheHostsMissionEndShowsOnTheJoinersScreenWithItsOwnCountdown)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    const int exitCode = RunProgram("-server", &SEndingHost::HandleEvent);
    const int joinerExitCode = WaitForJoiner(SEndingHost::joiner);

    EXPECT_EQ(exitCode, 0);
    ASSERT_NE(SEndingHost::joiner, 0) << "the host's level loaded and the joiner started";
    EXPECT_EQ(SEndingHost::endText, kNoReinforcementsText);
    EXPECT_TRUE(SEndingHost::gameEnded) << "the host's countdown ended its game";
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
}

// Run only by the host's test above, as its second process.
TEST(TwoProcesses, DISABLED_TheJoinerOnItsSpawnPageSeesTheHostsEnd)
{
    StagedRunFolder folder;
    PlayOnLoopback();
    const int exitCode = RunProgram("-join=127.0.0.1", &SEndingJoiner::HandleEvent);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(SEndingJoiner::spawnPageSeen) << "the joiner loaded the level";
    ASSERT_TRUE(SEndingJoiner::endScreenSeen) << "the host's end reached the joiner's screen";
    EXPECT_EQ(SEndingJoiner::endText, kNoReinforcementsText);
    EXPECT_EQ(SEndingJoiner::stateAtEnd, kGameStateEnding);
    EXPECT_GT(SEndingJoiner::countdownAtEnd, 9.9f) << "the host's ten seconds";
    EXPECT_FALSE(SEndingJoiner::spawnedAfterEnd);
    EXPECT_TRUE(SEndingJoiner::gameEnded);
    EXPECT_EQ(SEndingJoiner::menuAtGameEnd, kMenuEndScreen)
        << "the joiner's countdown ended its game, not the host's closing";
}

}  // namespace
}  // namespace gd
