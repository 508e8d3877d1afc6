// The sample level hosted as "-server" hosts it, on loopback: a player who joins takes a computer car
// out of play, and as it leaves the car is back in play under the computer at once, however often a
// player comes and goes.

#include "game/tests/game_run_fixture.h"
#include "net/tests/scripted_client.h"
#include "world/road_warrior.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace gd::test {
namespace {

class HostedSampleLevel : public StartedGame {
protected:
    void SetUp() override
    {
        netlib::Settings loopback = netlib::DefaultSettings();
        loopback.bindAddress = "127.0.0.1";
        GetMultiplayer().SetNetworkSettings(loopback);
        UseStagedContent(m_folder);
        ::testing::internal::CaptureStderr();
        StartGame();
        const bool started = m_started && m_game.StartServer();
        const std::string report = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << report;
        m_world = m_game.pWorld;
    }

    void TearDown() override
    {
        StartedGame::TearDown();
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
    }

    // Frames of the host, a few milliseconds of the wall clock apart, until the condition holds; at
    // most ten seconds of frames.
    bool FramesUntil(CScriptedClient& client, const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 600; ++frame) {
            m_game.Update(1.0f / 60.0f);
            client.Drain();
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    CWorldEntity* m_world = nullptr;
};

TEST_F(HostedSampleLevel, ACarAPlayerLeavesIsBackInPlayUnderTheComputerAtOnce)
{
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        CScriptedClient visitor("127.0.0.2");
        visitor.SetName(("VISITOR " + std::to_string(visit)).c_str());
        ASSERT_TRUE(visitor.Connect());
        ASSERT_TRUE(FramesUntil(visitor, [&visitor] { return visitor.Count(ID_JOIN) > 0; }));
        const SPlayerInfo& player = *GetMultiplayer().GetPlayers().begin()->second;
        CRoadWarrior* car = m_world->GetRoadWarrior(player.roadWarrior);
        ASSERT_NE(car, nullptr);
        EXPECT_FALSE(car->inPlay) << "the computer gives its car up out of play";

        visitor.Interface().Disconnect(100);
        ASSERT_TRUE(FramesUntil(visitor, [] { return GetMultiplayer().GetPlayers().empty(); }));
        EXPECT_TRUE(car->inPlay) << "back in play in the frame the player left";
        EXPECT_TRUE(car->alive);
        EXPECT_TRUE(car->authority);
        EXPECT_EQ(car->ownerPeer, netlib::UNASSIGNED_PLAYER_ID);
    }
}

}  // namespace
}  // namespace gd::test
