// One process on one address that joins, names itself, says it is ready and leaves, ten times a second
// for three seconds, against the server in this process, while an honest player joins from another
// address. The layer's clock and the game's are paused and moved on a tenth of a second a join, so
// that the server counts the seconds as the test does.

#include "base/timer.h"
#include "net/tests/loopback_fixture.h"
#include "platform/netlib/packet_ids.h"

#include <memory>
#include <string>
#include <vector>

namespace gd {
namespace {

constexpr int kAttempts = 30;
constexpr std::uint32_t kAttemptMilliseconds = 100;

struct SChatLine {
    std::string text;
    double time;
};

class JoinChurn : public LoopbackServer {
protected:
    void SetUp() override
    {
        LoopbackServer::SetUp();
        GetMultiplayer().Shutdown();
        netlib::Settings settings = netlib::DefaultSettings();
        settings.clock = [now = m_layerNow] { return *now; };
        GetMultiplayer().SetNetworkSettings(settings);
        m_recycling.free = {2, 1};
        GetMultiplayer().SetRoadWarriorPool(&m_recycling);
        ASSERT_TRUE(GetMultiplayer().StartServer("./scripts/Skarnholm.lua", 8, 6004));
        m_world->localVehicle = m_host;
        GetTimer().Reset();
        GetTimer().Pause();
    }

    void TearDown() override
    {
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
        LoopbackServer::TearDown();
    }

    // Takes the chat lines shown since the last call, with the game time: the HUD keeps its last eight,
    // every line of the test is one of a kind, and fewer than eight come between two calls.
    void NoteChat()
    {
        const std::vector<std::string> lines = m_world->hud.GetDebugLines();
        std::size_t kept = std::min(lines.size(), m_lastLines.size());
        while (kept > 0 && !std::equal(m_lastLines.end() - static_cast<long>(kept), m_lastLines.end(), lines.begin())) {
            --kept;
        }
        for (std::size_t k = kept; k < lines.size(); ++k) {
            m_chat.push_back({lines[k], GetTimer().GetTime()});
        }
        m_lastLines = lines;
    }

    bool PumpNoting(const std::vector<CScriptedClient*>& clients, const std::function<bool()>& condition)
    {
        return PumpUntil(clients, [this, &condition] {
            NoteChat();
            return condition();
        });
    }

    // One try of the churner, from a port of the system's choosing as a raw client's: true when the
    // server let it in, after it was ready and left again.
    bool JoinAndLeave(int attempt)
    {
        CScriptedClient churner("127.0.0.2");
        churner.SetName(("CHURN " + std::to_string(attempt)).c_str());
        EXPECT_TRUE(churner.Interface().Connect("127.0.0.1", 6004, 0, 0, 0));
        std::vector<CScriptedClient*> clients = All();
        clients.push_back(&churner);
        EXPECT_TRUE(PumpNoting(clients, [&churner] {
            return churner.Count(ID_JOIN) > 0 || churner.Count(netlib::ID_NO_FREE_INCOMING_CONNECTIONS) > 0;
        }));
        if (churner.Count(ID_JOIN) == 0) {
            return false;
        }
        const netlib::SPeerId peer = churner.Interface().GetPlayerID();
        const std::size_t freeCars = m_recycling.free.size();
        churner.SendMessage(SClientReadyMessage{});
        EXPECT_TRUE(PumpNoting(clients, [peer] {
            const SPlayerInfo* player = GetMultiplayer().FindPeer(peer);
            return player && player->ready;
        }));
        churner.Interface().Disconnect(100);
        EXPECT_TRUE(PumpNoting(clients, [peer] { return GetMultiplayer().FindPeer(peer) == nullptr; }));
        EXPECT_EQ(m_recycling.free.size(), freeCars + 1) << "its car back with the computer as it left";
        return true;
    }

    std::shared_ptr<std::uint32_t> m_layerNow = std::make_shared<std::uint32_t>(1000);
    CRecyclingPool m_recycling;
    std::vector<std::string> m_lastLines;
    std::vector<SChatLine> m_chat;
};

TEST_F(JoinChurn, OneAddressJoinsOnceASecondAfterAFewAndItsLinesComeOnceASecond)
{
    int joins = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        *m_layerNow += kAttemptMilliseconds;
        GetTimer().Step();
        joins += JoinAndLeave(attempt) ? 1 : 0;
        if (attempt == kAttempts / 2) {
            JoinReady("127.0.0.3", "HONEST");
        }
    }
    NoteChat();

    EXPECT_EQ(joins, 4 + 2) << "four at once, then one a second";
    ASSERT_NE(GetMultiplayer().GetPlayers().size(), 0u) << "the honest player, from another address, is in";
    EXPECT_EQ(GetMultiplayer().GetPlayers().begin()->second->name, "HONEST");
    EXPECT_EQ(m_recycling.free.size(), 1u) << "every car but the honest player's is the computer's";

    std::vector<SChatLine> churn;
    bool honestShown = false;
    for (const SChatLine& line : m_chat) {
        honestShown = honestShown || line.text == "HONEST connected";
        if (line.text.rfind("CHURN ", 0) == 0) {
            churn.push_back(line);
        }
    }
    EXPECT_TRUE(honestShown);
    ASSERT_GE(churn.size(), 2u);
    EXPECT_EQ(churn.front().text, "CHURN 0 connected");
    for (std::size_t k = 1; k < churn.size(); ++k) {
        EXPECT_GE(churn[k].time - churn[k - 1].time, CMultiplayer::kJoinLeaveLineSeconds - 1e-6)
            << churn[k - 1].text << ", then " << churn[k].text;
    }
}

}  // namespace
}  // namespace gd
