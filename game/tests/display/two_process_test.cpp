// The program run twice from its entry point on loopback, on the null video and sound: this process
// hosts with "-server"; once its level is loaded it starts a second process of this test program,
// which joins with "-join=127.0.0.1", loads the level (on a machine so slow that the load outlasts the
// host's deadline for naming itself) and spawns through its spawn screen. The host sees the joiner's
// car in play, lets four raw clients of one other machine send resets, placements and names every
// frame, within their budgets, then closes; the joiner sees the host leave and closes. In the second
// pair the host's mission ends while the joiner waits on its spawn page. Every wait is bounded by a
// deadline after which the waiting side closes its window.
#include "game/tests/display/two_process_run.h"
#include "net/multiplayer.h"
#include "net/multiplayer_game.h"
#include "net/tests/scripted_client.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gd {
namespace {

using namespace test;

// The host keeps playing this long once it saw the joiner's car, so that the joiner plays too; for the
// first seconds of it the other machine's players send what they may.
constexpr auto kPlayTogether = std::chrono::seconds(8);
constexpr auto kFlood = std::chrono::seconds(6);
// The joiner's level takes this much longer to load than the host allows a joiner to name itself.
constexpr auto kSlowerThanTheDeadline = std::chrono::seconds(2);
// A game that ends: both processes load, the joiner waits this long on its spawn page, and the host's
// countdown runs out.
constexpr auto kMostEndingPlay = std::chrono::seconds(150);
constexpr auto kJoinerOnItsSpawnPage = std::chrono::seconds(1);
constexpr const char* kNoReinforcementsText = "No reinforcements are left.";

// Four players of one other machine, raw clients from one address: once connected, each sends a reset
// of its car, a placement of it at the first building and a new name every frame of the host's.
struct SFloodingMachine {
    std::vector<std::unique_ptr<CScriptedClient>> players;
    int frame = 0;
    int sent = 0;

    void Frame()
    {
        if (players.empty()) {
            for (int k = 0; k < 4; ++k) {
                players.push_back(std::make_unique<CScriptedClient>("127.0.0.5"));
                players.back()->Interface().Connect("127.0.0.1", 6004, 0, 0, 0);
            }
        }
        const CWorldEntity& world = *GetGame().pWorld;
        ++frame;
        for (const auto& player : players) {
            const SPlayerInfo* info = GetMultiplayer().FindPeer(player->Interface().GetPlayerID());
            if (!info || info->roadWarrior >= world.roadWarriors.size()) {
                player->Drain();
                continue;
            }
            if (!info->ready) {
                player->SendMessage(SClientReadyMessage{});
            }
            const std::uint8_t car = world.roadWarriors[info->roadWarrior]->slot;
            player->SendMessage(SVehicleResetMessage{car, frame % 2 == 0});
            SVehiclePlacementMessage placement;
            placement.vehicle = car;
            const Vec3 at = world.spawnPoints[0]->position + Vec3(0.0f, 0.0f, 40.0f);
            placement.position = {at.x, at.y, at.z};
            placement.orientation = {0, 0, 0, 1};
            placement.player = true;
            player->SendMessage(placement);
            player->SetName(("FLOOD " + std::to_string(frame)).c_str());
            sent += 3;
            player->Drain();
        }
    }
};

struct SHost {
    static inline pid_t joiner = 0;
    static inline netlib::SPeerId joinerPeer = netlib::UNASSIGNED_PLAYER_ID;
    static inline bool joinerCarSeen = false;
    static inline bool joinerLost = false;
    static inline bool closeAsked = false;
    static inline Clock::time_point deadline;
    static inline Clock::time_point floodEnd;
    static inline std::unique_ptr<SFloodingMachine> machine;

    // The first player whose car is in play and alive; the unassigned id when none is.
    static netlib::SPeerId PlayerInPlay()
    {
        const CWorldEntity* world = GetGame().pWorld;
        for (const auto& [peer, player] : GetMultiplayer().GetPlayers()) {
            if (player->roadWarrior < world->roadWarriors.size()) {
                const CRoadWarrior& car = *world->roadWarriors[player->roadWarrior];
                if (car.ownerPeer == peer && car.inPlay && car.alive) {
                    return peer;
                }
            }
        }
        return netlib::UNASSIGNED_PLAYER_ID;
    }

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event != kEventIdleFrame || closeAsked) {
            return result;
        }
        const Clock::time_point now = Clock::now();
        if (joiner == 0 && LevelLoaded()) {
            joiner = StartJoiner("--gtest_filter=TwoProcesses.DISABLED_TheJoinerLoadsSpawnsAndSeesTheHostLeave");
            deadline = now + kMostPlay;
        }
        if (joiner != 0 && !joinerCarSeen && PlayerInPlay() != netlib::UNASSIGNED_PLAYER_ID) {
            joinerCarSeen = true;
            joinerPeer = PlayerInPlay();
            deadline = now + kPlayTogether;
            floodEnd = now + kFlood;
            machine = std::make_unique<SFloodingMachine>();
        }
        if (machine && now < floodEnd) {
            machine->Frame();
        }
        joinerLost = joinerLost || (joinerCarSeen && !GetMultiplayer().FindPeer(joinerPeer));
        if (now > deadline) {
            closeAsked = true;
            Close();
        }
        return result;
    }
};

// The game's start of the joined level on a machine so slow that the load takes longer than the host
// allows a joiner to name itself; the connection is kept serviced, as a load keeps it between its steps.
class CSlowLoad : public CMultiplayerGame {
public:
    explicit CSlowLoad(CMultiplayerGame& game) : m_game(game) {}

    bool StartClient(const std::string& mapScript, int roadWarrior) override
    {
        const Clock::time_point loaded =
            Clock::now() +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(CMultiplayer::kNameSeconds)) +
            kSlowerThanTheDeadline;
        while (Clock::now() < loaded) {
            GetMultiplayer().ServiceConnections();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_game.StartClient(mapScript, roadWarrior);
    }
    void OnConnectionFailed(const std::string& why) override { m_game.OnConnectionFailed(why); }
    void OnServerDisconnected(const std::string& why) override { m_game.OnServerDisconnected(why); }

private:
    CMultiplayerGame& m_game;
};

struct SJoiner {
    static inline SJoinerRun run;
    static inline std::unique_ptr<CSlowLoad> slowLoad;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event == kEventInitialise) {
            slowLoad = std::make_unique<CSlowLoad>(GetMultiplayerGame());
            SetMultiplayerGame(slowLoad.get());
        }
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
        if (gameEnded || now > deadline) {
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
    SHost::deadline = Clock::now() + kMostLevelLoad;
    const int exitCode = RunProgram("-server", &SHost::HandleEvent);
    const int joinerExitCode = WaitForJoiner(SHost::joiner);

    EXPECT_EQ(exitCode, 0);
    ASSERT_NE(SHost::joiner, 0) << "the host's level loaded and the joiner started";
    EXPECT_TRUE(SHost::joinerCarSeen) << "the joiner's car came into play on the host";
    ASSERT_NE(SHost::machine, nullptr);
    EXPECT_GT(SHost::machine->sent, 0) << "the other machine's players sent";
    EXPECT_FALSE(SHost::joinerLost) << "the joiner stayed through what the other machine sent";
    EXPECT_EQ(joinerExitCode, 0) << "the joiner's own checks passed";
    SHost::machine.reset();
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
    SEndingHost::deadline = Clock::now() + kMostLevelLoad;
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
