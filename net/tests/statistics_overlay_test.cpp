/*
 * Tests the connection statistics from the mode and the selected peer, through the text built from
 * a statistics record, to the rows printed. The text tests call StatisticsToText and
 * StatisticsRows directly; the drawing tests swap in a printer that collects lines, then call
 * DrawStatistics with a row counter that it moves on. Nothing is drawn while the mode is -1, so
 * those tests cycle it first. The last test works on the shared multiplayer object with a loopback
 * client.
 */
#include "net/statistics_overlay.h"

#include "base/profiler.h"
#include "net/tests/loopback_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd {
namespace {

struct SPrinted {
    std::string text;
    std::int32_t row;
};

// Keeps what the overlay prints for its lifetime, checking every line's placement.
class CPrintedLines {
public:
    // Keep is a static function with no object to write to, so the lines live in a static vector.
    // That vector outlasts each collector and is cleared here, or a test would see an earlier
    // one's lines.
    CPrintedLines() : m_previous(SetProfilerLinePrinter(&Keep)) { s_lines.clear(); }
    // Putting the earlier printer back keeps later output from reaching Keep.
    ~CPrintedLines() { SetProfilerLinePrinter(m_previous); }
    const std::vector<SPrinted>& Lines() const { return s_lines; }

private:
    static void Keep(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags)
    {
        EXPECT_EQ(column, 0);
        EXPECT_EQ(flags, 5);
        s_lines.push_back({text, row});
    }
    inline static std::vector<SPrinted> s_lines;
    ProfilerLinePrinter m_previous;
};

TEST(StatisticsOverlay, TheModeStepsThroughThreeLevelsAndOff)
{
    CMultiplayer multiplayer;
    EXPECT_EQ(multiplayer.GetStatisticsMode(), -1);
    std::vector<int> modes;
    for (int step = 0; step < 4; ++step) {
        modes.push_back(multiplayer.CycleStatisticsMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, -1}));
}

TEST(StatisticsOverlay, TheSelectedPeerStepsThroughThePlayerList)
{
    CMultiplayer multiplayer;
    EXPECT_EQ(multiplayer.SelectNextPeer(), netlib::UNASSIGNED_PLAYER_ID) << "an empty list";
    const netlib::SPeerId first{1, 10, 0}, second{2, 10, 0}, third{3, 10, 0};
    // The peers are added out of order to show that stepping follows their ids, not the order of
    // joining.
    for (const auto& peer : {third, first, second}) {
        ASSERT_TRUE(multiplayer.AddPeer(peer));
    }
    std::vector<netlib::SPeerId> selected;
    for (int step = 0; step < 4; ++step) {
        selected.push_back(multiplayer.SelectNextPeer());
    }
    EXPECT_EQ(selected, (std::vector<netlib::SPeerId>{first, second, third, first}));
    multiplayer.SelectNextPeer();
    ASSERT_EQ(multiplayer.GetSelectedPeer(), second);
    // With the selected peer gone, the next step starts over at first instead of going on to
    // third.
    multiplayer.RemovePeer(second);
    EXPECT_EQ(multiplayer.SelectNextPeer(), first) << "the selected peer left";
}

TEST(StatisticsOverlay, TheTotalsTextAndItsPacketLoss)
{
    netlib::Statistics record{};
    EXPECT_EQ(StatisticsToText(&record, 0),
              "Total bytes sent: 0\n\t\t\t Total bytes received: 0\n\t\t\t Packetloss: 0.0%\n");
    // Bits are shown as bytes rounded up: 8001 / 8 = 1000.125 gives 1001. Bits with a bad CRC
    // count as received too, since 80 alone would make 10 bytes, not 13. The loss is resent over
    // sent bits, 800 / 8001, or 10.0%; with nothing sent it reads 0.0%.
    record.totalBitsSent = 8001;
    record.bitsReceived = 80;
    record.bitsWithBadCRCReceived = 17;
    record.messagesTotalBitsResent = 800;
    EXPECT_EQ(StatisticsToText(&record, 0),
              "Total bytes sent: 1001\n\t\t\t Total bytes received: 13\n\t\t\t Packetloss: 10.0%\n");
    EXPECT_EQ(StatisticsToText(nullptr, 0), "stats is a NULL pointer in statsToString\n");
}

TEST(StatisticsOverlay, TheLongerTextsNameOneCountALine)
{
    netlib::Statistics record{};
    record.messageSendBuffer[0] = 1;
    record.messageSendBuffer[3] = 2;
    record.windowSize = 77;
    // Level 1 adds up the send buffer's entries, 1 + 2 = 3, while level 2 below shows the first
    // entry's 1 in a row of its own.
    const std::vector<std::string> main = StatisticsRows(StatisticsToText(&record, 1));
    ASSERT_EQ(main.size(), 14u);
    EXPECT_EQ(main.front(), "Messages in Send buffer: 3");
    EXPECT_EQ(main[8], "Packetloss: 0.0%");
    EXPECT_EQ(main[9], "Messages recieved: 0");
    EXPECT_EQ(main.back(), "Window size: 77");

    const std::vector<std::string> every = StatisticsRows(StatisticsToText(&record, 2));
    EXPECT_EQ(every.front(), "Bytes sent: 0");
    EXPECT_EQ(every[1], "Messages in send buffer SP: 1");
    EXPECT_GT(every.size(), main.size());
    EXPECT_EQ(every.back(), "Connection start time: 0");
    // A level of 7, beyond the last mode, gives the same text as level 2.
    EXPECT_EQ(StatisticsRows(StatisticsToText(&record, 7)), every);
}

TEST(StatisticsOverlay, ATextIsPrintedALineAndAtMost256CharactersARow)
{
    const std::vector<std::string> rows = StatisticsRows(std::string(600, 'x'));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 256u);
    EXPECT_EQ(rows[2].size(), 88u);
    EXPECT_EQ(StatisticsRows("a\n\tb\n"), (std::vector<std::string>{"a", "\tb"}));
    // A newline right after a full row of 256 ends that row and adds no empty one.
    EXPECT_EQ(StatisticsRows(std::string(256, 'y') + "\nz"), (std::vector<std::string>{std::string(256, 'y'), "z"}));
}

TEST(StatisticsOverlay, AServerWithoutPlayersShowsOnlyItsCount)
{
    CMultiplayer multiplayer;
    std::int32_t row = 3;
    CPrintedLines printed;
    multiplayer.DrawStatistics(&row);
    EXPECT_TRUE(printed.Lines().empty()) << "off";
    ASSERT_TRUE(multiplayer.StartServer("map", 4, 6004));
    multiplayer.CycleStatisticsMode();
    multiplayer.DrawStatistics(&row);
    ASSERT_EQ(printed.Lines().size(), 1u);
    EXPECT_EQ(printed.Lines()[0].text, "0 clients connected");
    EXPECT_EQ(printed.Lines()[0].row, 3);
    // Row 3 holds the count and row 4 stays empty, so whatever is drawn next starts at 5.
    EXPECT_EQ(row, 5);
    multiplayer.Shutdown();
}

using StatisticsOverlayOnLoopback = LoopbackServer;

TEST_F(StatisticsOverlayOnLoopback, TheHostSeesEachPlayerAndTheSelectedOnesConnection)
{
    CScriptedClient& client = JoinReady("127.0.0.2", "100%s%n");
    const netlib::SPeerId peer = client.Interface().GetPlayerID();
    // The player's row prints this name, so the host must have it before drawing. Its %s and %n
    // have to come out unchanged, which rules out using a name as a format string.
    ASSERT_TRUE(PumpUntil(All(), [peer] { return GetMultiplayer().FindPeer(peer)->name == "100%s%n"; }));

    CMultiplayer& multiplayer = GetMultiplayer();
    multiplayer.CycleStatisticsMode();
    CPrintedLines printed;
    std::int32_t row = 1;
    multiplayer.DrawStatistics(&row);
    const std::vector<SPrinted>& lines = printed.Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text, "1 clients connected");
    EXPECT_EQ(lines[1].text.rfind("100%s%n  Ping L:", 0), 0u) << lines[1].text;
    EXPECT_NE(lines[1].text.find("  Send Buffer S:"), std::string::npos);
    EXPECT_EQ(lines[2].row, 4) << "after one empty row";
    EXPECT_EQ(lines[2].text.rfind("Last Ping:", 0), 0u);
    EXPECT_EQ(lines[3].text.rfind("Total bytes sent: ", 0), 0u);
    EXPECT_EQ(lines[5].text.rfind("\t\t\t Packetloss: ", 0), 0u);
    // Rows 1 and 2 hold the count and the player, 3 is empty, 4 has the ping and 5 to 7 the
    // totals, which leaves 8.
    EXPECT_EQ(row, 8);
    EXPECT_EQ(multiplayer.GetSelectedPeer(), peer) << "the first player is picked";

    // The selected player is named, and the longer texts follow.
    multiplayer.CycleStatisticsMode();
    row = 0;
    multiplayer.DrawStatistics(&row);
    EXPECT_EQ(lines[8].text, "100%s%n");
    // The first draw left 6 lines. This one adds the count, the player, the selected name and the
    // ping, then the 14 rows of level 1. The reference taken earlier sees them because it names
    // the collector's own vector.
    EXPECT_EQ(lines.size(), 6u + 4u + 14u);
    multiplayer.CycleStatisticsMode();
    multiplayer.CycleStatisticsMode();
    const std::size_t before = lines.size();
    multiplayer.DrawStatistics(&row);
    EXPECT_EQ(lines.size(), before) << "off again";
}

}  // namespace
}  // namespace gd
