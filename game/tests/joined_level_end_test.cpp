// The sample level joined by the game's own client code, from a host scripted through the network
// layer's server on loopback: the host gives the client the mission counters as the game's host sends
// them, and the client's level ends as the host's mission did.
#include "base/vehicle_class.h"
#include "game/game.h"
#include "game/tests/game_run_fixture.h"
#include "net/game_messages.h"
#include "net/multiplayer.h"
#include "net/net_client.h"
#include "net/static_data.h"
#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace gd::test {
namespace {

constexpr float kJoinedFrame = 1.0f / 60.0f;
// Long enough for a sanitized build to load the level while the host waits unserviced.
constexpr std::uint32_t kJoinedTimeoutMilliseconds = 120000;
constexpr const char* kNoReinforcementsText = "No reinforcements are left.";

class JoinedSampleLevel : public StartedGame {
protected:
    void SetUp() override
    {
        UseStagedContent(m_folder);
        netlib::Settings loopback = netlib::DefaultSettings();
        loopback.bindAddress = "127.0.0.1";
        loopback.timeoutMilliseconds = kJoinedTimeoutMilliseconds;
        GetMultiplayer().SetNetworkSettings(loopback);
        m_host = netlib::NetworkFactory::GetServerInterface(loopback);
        SServerStaticData data;
        data.mapScript = "./scripts/Skarnholm.lua";
        const auto record = WriteServerStaticData(data);
        m_host->SetStaticServerData(record.data(), static_cast<int>(record.size()));
        ASSERT_TRUE(m_host->Start(4, 0, 0, CGame::kServerPort));
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_NO_FATAL_FAILURE(Join());
    }

    void TearDown() override
    {
        StartedGame::TearDown();
        netlib::NetworkFactory::DestroyServerInterface(m_host);
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
    }

    // The game joins the host, which gives it the second road warrior; the client loads the level and
    // waits on its spawn page.
    void Join()
    {
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(TakeTheJoin());
    }

    void Connect()
    {
        m_peer = netlib::UNASSIGNED_PLAYER_ID;
        m_ready = false;
        ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
        ASSERT_TRUE(FramesUntil([this] {
            return m_peer != netlib::UNASSIGNED_PLAYER_ID && !GetMultiplayer().GetClient()->IsConnecting();
        }));
    }

    void TakeTheJoin()
    {
        Send(SJoinMessage{m_peer, 1});
        ASSERT_TRUE(FramesUntil([this] { return m_ready; }));
        m_world = m_game.pWorld;
        ASSERT_EQ(GetUIEntity().iMenuState, kMenuSpawnSelection);
    }

    template <typename Message> void Send(const Message& message)
    {
        CBitStream stream;
        message.Write(stream);
        const SSendParameters send = GetSendParameters(ReadMessageId(stream.Data(), stream.BytesUsed()));
        m_host->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel, m_peer, false);
    }

    // The host's counters, and the client's frames until they have been taken.
    void GiveCounters(const SMissionCountersMessage& counters)
    {
        Send(counters);
        const auto taken = [&counters] {
            return CallScriptFunction<int>("GetTankersRescued") == counters.tankersRescued &&
                   CallScriptFunction<int>("GetTankersLost") == counters.tankersLost &&
                   CallScriptFunction<int>("GetFuelDepotsDestroyed") == counters.fuelDepotsDestroyed &&
                   GetWorld()->levelDef.iReinforcePoints == counters.reinforcePoints;
        };
        ASSERT_TRUE(FramesUntil(taken));
        Frames(1);
    }

    // The client's frames, with the host serviced after each, until the condition holds; at most ten
    // seconds of frames.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 600; ++frame) {
            Frames(1);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_game.Update(kJoinedFrame);
            m_game.Draw(kJoinedFrame);
            ServiceHost();
        }
    }

    void ServiceHost()
    {
        m_host->FlushSends();
        while (netlib::Packet* packet = m_host->Receive()) {
            if (packet->length > 0 && packet->data[0] == netlib::ID_NEW_INCOMING_CONNECTION) {
                m_peer = packet->playerId;
            }
            m_ready = m_ready || ReadMessageId(packet->data, static_cast<int>(packet->length)) == ID_CLIENT_READY;
            m_host->DeallocatePacket(packet);
        }
    }

    // Plays the client's countdown out; the host takes the client's leaving.
    void PlayTheCountdownOut()
    {
        for (int second = 0; second < 11 && m_game.GetState() != kGameStateNone; ++second) {
            m_game.Update(1.0f);
            ServiceHost();
        }
        for (int i = 0; i < 50; ++i) {
            ServiceHost();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool LocalCarAlive() const { return m_world->localVehicle && m_world->localVehicle->alive; }

    netlib::ServerInterface* m_host = nullptr;
    netlib::SPeerId m_peer = netlib::UNASSIGNED_PLAYER_ID;
    bool m_ready = false;
    CWorldEntity* m_world = nullptr;
};

TEST_F(JoinedSampleLevel, TheHostsEndReplacesTheSpawnPageAndTheClientsOwnCountdownNotTheHostsClosingEndsTheGame)
{
    CUIEntity& menus = GetUIEntity();
    // The copy a host gives a player that becomes ready.
    ASSERT_NO_FATAL_FAILURE(GiveCounters({20, 0, 0, 0}));
    ASSERT_TRUE(FramesUntil([&menus] { return menus.bPrepReady; })) << "the spawn page is ready to spawn";
    EXPECT_EQ(m_game.GetState(), kGameStateClient);

    // The host's road warriors have used up the reinforcement points.
    ASSERT_NO_FATAL_FAILURE(GiveCounters({-1, 0, 0, 0}));
    EXPECT_EQ(menus.iMenuState, kMenuEndScreen);
    EXPECT_EQ(menus.strEndText, kNoReinforcementsText);
    EXPECT_EQ(m_world->levelOutcome, kLevelLost);
    EXPECT_EQ(m_game.GetState(), kGameStateEnding);
    EXPECT_GT(m_game.GetEndCountdown(), 9.9f) << "the host's ten seconds";

    menus.strEndText.clear();
    ASSERT_NO_FATAL_FAILURE(GiveCounters({-1, 0, 0, 0}));
    EXPECT_EQ(menus.strEndText, "") << "the level ends once";

    // The host's countdown ends before the client's, which learnt of the end later.
    m_host->Disconnect(300);
    Frames(60);
    EXPECT_EQ(m_game.GetState(), kGameStateEnding) << "the host's closing is no failure during the countdown";
    EXPECT_EQ(menus.iMenuState, kMenuEndScreen);
    EXPECT_FALSE(LocalCarAlive()) << "no spawn after the end";

    PlayTheCountdownOut();
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    EXPECT_FALSE(m_world->HasLevel());
    EXPECT_EQ(menus.iMenuState, kMenuEndScreen) << "the end screen stays until its OK";
}

// Each end rule, on counters that first reach the client as its copy at the join (a client that joins
// during the host's countdown) or while its car is in play; every game after the first in the same run
// begins a mission of its own.
TEST_F(JoinedSampleLevel, EachEndTheHostsCountersTellIsTheClientsEndWithItsOutcomeAndText)
{
    struct SCase {
        SMissionCountersMessage counters;  // points, lost, rescued, destroyed
        bool carInPlay;
        ELevelOutcome outcome;
        const char* text;
    };
    const SCase cases[] = {
        {{20, 0, 2, 0}, false, kLevelWon, "The tankers are through. The valley holds."},
        {{20, 2, 0, 0}, true, kLevelLost, "Too many tankers have been lost."},
        {{20, 1, 1, 2}, false, kLevelLost, "The Korvath has destroyed every fuel depot."},
        {{-1, 0, 1, 1}, true, kLevelLost, kNoReinforcementsText},
    };
    CUIEntity& menus = GetUIEntity();
    bool joined = true;
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.text);
        if (!joined) {
            ASSERT_NO_FATAL_FAILURE(Join());
        }
        joined = false;
        if (test.carInPlay) {
            ASSERT_NO_FATAL_FAILURE(GiveCounters({20, 0, 0, 0}));
            ASSERT_TRUE(SpawnThroughMenu([this] { Frames(1); }));
            ASSERT_TRUE(LocalCarAlive());
        }
        ASSERT_NO_FATAL_FAILURE(GiveCounters(test.counters));
        EXPECT_EQ(menus.iMenuState, kMenuEndScreen);
        EXPECT_EQ(menus.strEndText, test.text);
        EXPECT_EQ(m_world->levelOutcome, test.outcome);
        EXPECT_EQ(m_game.GetState(), kGameStateEnding);
        PlayTheCountdownOut();
        ASSERT_EQ(m_game.GetState(), kGameStateNone);
    }
}

// A host gives counters only to a player that is ready; a client given some before its level has
// loaded keeps its game: that level begins its own mission.
TEST_F(JoinedSampleLevel, CountersBeforeTheLevelEndNoGame)
{
    // The player leaves the first game by the menu's End Game.
    m_game.EndGame(false, 0.0f);
    PlayTheCountdownOut();
    ASSERT_EQ(m_game.GetState(), kGameStateNone);

    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_FALSE(m_world->HasLevel());
    ASSERT_NO_FATAL_FAILURE(GiveCounters({-1, 0, 2, 0}));
    EXPECT_EQ(m_game.GetState(), kGameStateClient);
    ASSERT_NO_FATAL_FAILURE(TakeTheJoin());
    EXPECT_EQ(m_game.GetState(), kGameStateClient);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuSpawnSelection);
    EXPECT_EQ(CallScriptFunction<int>("GetTankersRescued"), 0);
    EXPECT_EQ(m_world->levelDef.iReinforcePoints, 20) << "the level's own, until the host's copy comes";
}

// A client sees the level's losses itself, often before the host's counters that hold them: only the
// host's counts may end its mission.
TEST_F(JoinedSampleLevel, LossesTheClientSeesItselfCountNothingTowardsItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(GiveCounters({20, 1, 0, 1}));
    CObjectiveVehicle& tanker = *m_world->objectiveVehicles[0];
    // In play as the host's state of it puts it.
    ASSERT_TRUE(tanker.Spawn(kVehicleClassObjective, m_world->spawnPoints[0]->position, ox::Quaternion{0, 0, 0, 1}));
    tanker.SetHealth(0.0f);
    CSpawnPoint* depot = nullptr;
    for (CSpawnPoint* building : m_world->spawnPoints) {
        if (building->GetTypeAsInt() == kSpawnFuelDepot) {
            depot = building;
        }
    }
    ASSERT_NE(depot, nullptr);
    ASSERT_TRUE(depot->alive);
    depot->SetHealth(0.0f);
    Frames(2);
    ASSERT_FALSE(tanker.alive) << "the client's death check destroyed the tanker";
    ASSERT_FALSE(depot->alive) << "the client's death check destroyed the depot";

    EXPECT_EQ(GetUIEntity().iMenuState, kMenuSpawnSelection);
    EXPECT_EQ(m_game.GetState(), kGameStateClient);
    EXPECT_EQ(CallScriptFunction<int>("GetTankersLost"), 1);
    EXPECT_EQ(CallScriptFunction<int>("GetFuelDepotsDestroyed"), 1);
}

}  // namespace
}  // namespace gd::test
