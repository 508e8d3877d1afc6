// The network statistics overlay in a two-player game: the sample level hosted on loopback with
// "debugKeys" on, two scripted players joined, and F5 and F6 pressed on the host's keyboard. The overlay
// is drawn between the frame-rate line and the profiler's report, so the report's first row tells how
// many rows the overlay took.

#include "base/profiler.h"
#include "game/tests/display/played_level_fixture.h"
#include "net/multiplayer.h"
#include "net/tests/scripted_client.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace gd::test {
namespace {

constexpr int kKeyF5 = 63;
constexpr int kKeyF6 = 64;

// The row the profiler's report starts at, in the last frame drawn.
std::int32_t g_reportRow = -1;

void RecordReportRow(const char* text, std::int32_t, std::int32_t row, std::int32_t)
{
    if (std::string(text) == "CPU Percent:") {
        g_reportRow = row;
    }
}

class StatisticsOverlayPicture : public PlayedLevel {
protected:
    void SetUp() override
    {
        std::ofstream(std::filesystem::path("scripts") / "UserConfig.lua", std::ios::app)
            << "SetElement(\"debugKeys\", true)\n";
        PlayedLevel::SetUp();
        netlib::Settings loopback = netlib::DefaultSettings();
        loopback.bindAddress = "127.0.0.1";
        GetMultiplayer().SetNetworkSettings(loopback);
    }

    void TearDown() override
    {
        m_visitors.clear();
        GetMultiplayer().Shutdown();
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
        GetProfiler().bShowReport = false;
        PlayedLevel::TearDown();
    }

    // The rows the overlay takes in a frame, with the key pressed before it when one is given.
    int OverlayRows(int key = 0)
    {
        if (key) {
            Hold(key, 1);
        }
        const ProfilerLinePrinter previous = SetProfilerLinePrinter(&RecordReportRow);
        g_reportRow = -1;
        Frames(1);
        SetProfilerLinePrinter(previous);
        return g_reportRow - m_rowsWithoutOverlay;
    }

    // What the host and the joiners see of each other, for a join that never completes.
    std::string JoinersSeen()
    {
        std::string seen = "the host has " + std::to_string(GetMultiplayer().GetPlayers().size()) + " players:";
        for (const auto& player : GetMultiplayer().GetPlayers()) {
            seen += " \"" + player.second->name + "\"";
        }
        for (const auto& visitor : m_visitors) {
            seen += visitor->Interface().IsConnected() ? "; a joiner connected" : "; a joiner not connected";
        }
        return seen;
    }

    std::vector<std::unique_ptr<CScriptedClient>> m_visitors;
    int m_rowsWithoutOverlay = 0;
};

TEST_F(StatisticsOverlayPicture, F5OnTheHostStepsThroughTheLevelsAndF6PicksThePlayer)
{
    ASSERT_TRUE(m_game.StartServer());
    Frames(1);
    if (GetUIEntity().bMenusOpen) {
        ASSERT_TRUE(SpawnThroughMenu([this] { Frames(1); }));
    }
    // Two players joined, so that F6 has one to step to; the list is in address order. They wait for
    // the host as long as a real client would: the software renderer on a busy machine can hold one
    // of the host's frames far longer than a scripted client's usual timeout.
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        m_visitors.push_back(std::make_unique<CScriptedClient>(address, netlib::DefaultSettings().timeoutMilliseconds));
        m_visitors.back()->SetName(address);
        ASSERT_TRUE(m_visitors.back()->Connect());
    }
    const auto named = [] {
        int named = 0;
        for (const auto& player : GetMultiplayer().GetPlayers()) {
            named += player.second->name.empty() ? 0 : 1;
        }
        return named == 2;
    };
    for (int frame = 0; frame < 600 && !named(); ++frame) {
        Frames(1);
        for (auto& visitor : m_visitors) {
            visitor->Drain();
        }
    }
    ASSERT_TRUE(named()) << JoinersSeen();
    const netlib::SPeerId first = m_visitors[0]->Interface().GetPlayerID();
    const netlib::SPeerId second = m_visitors[1]->Interface().GetPlayerID();

    GetProfiler().bShowReport = true;
    m_rowsWithoutOverlay = OverlayRows();
    ASSERT_GE(m_rowsWithoutOverlay, 0) << "the report is drawn";

    // "2 clients connected", a row a player, an empty row, the selected player's name (the first, as
    // none was selected), "Last Ping:" and the totals' three lines.
    const int totals = OverlayRows(kKeyF5);
    EXPECT_EQ(totals, 9);
    EXPECT_EQ(GetMultiplayer().GetSelectedPeer(), first);
    // The longer texts: the connection's counts a line each.
    const int counts = OverlayRows(kKeyF5);
    EXPECT_GT(counts, totals + 10);
    EXPECT_GT(OverlayRows(kKeyF5), counts);
    EXPECT_EQ(OverlayRows(kKeyF5), 0) << "a fourth press turns it off";

    // F6 picks the next player, whose connection the overlay then details.
    EXPECT_EQ(OverlayRows(kKeyF6), 0);
    EXPECT_EQ(GetMultiplayer().GetSelectedPeer(), second);
    EXPECT_EQ(OverlayRows(kKeyF5), totals);
    EXPECT_EQ(GetMultiplayer().GetSelectedPeer(), second);
}

}  // namespace
}  // namespace gd::test
