/*
 * Builds the network statistics overlay and prints it row by row. DrawStatistics is the entry: it
 * takes a connection's record from the client or the server, has StatisticsToText turn it into one
 * text of newline-ended lines, cuts that with StatisticsRows and prints the pieces through
 * PrintLine. The row counter is passed along by pointer, so each part continues where the last one
 * stopped. m_statisticsMode both switches the overlay and sets the level of detail; m_selectedPeer
 * names the connection shown by a server that has no client beside it.
 */
#include "net/statistics_overlay.h"

#include "base/profiler.h"
#include "net/multiplayer.h"
#include "net/net_client.h"
#include "net/net_server.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace gd {

namespace {

constexpr std::int32_t kOverlayFlags = 5;
constexpr const char* kPriorityNames[netlib::NUMBER_OF_PRIORITIES] = {"SP", "HP", "MP", "LP"};

std::string Format(const char* format, ...)
{
    // A longer result is cut to 511 characters, since vsnprintf ends the buffer with a zero.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

unsigned BitsToBytes(std::uint64_t bits)
{
    // Rounds up, so a started byte counts: 9 bits give (9 + 7) / 8 = 2 bytes, and 0 bits give 0.
    // The 64-bit parameter keeps the + 7 from wrapping for a 32-bit count.
    return static_cast<unsigned>((bits + 7) / 8);
}

// Nothing is sent yet: no loss rather than a division by zero.
double PacketLoss(const netlib::Statistics& record)
{
    // The share of sent bits that were resends, not a count of lost packets: 50 resent of 400 sent
    // gives 12.5. The leading 100.0 makes the whole calculation floating point.
    return record.totalBitsSent == 0 ? 0.0 : 100.0 * record.messagesTotalBitsResent / record.totalBitsSent;
}

unsigned BytesReceived(const netlib::Statistics& record)
{
    // Widening the first count makes the addition 64-bit, so it cannot wrap at 32 bits. Bits with
    // a bad CRC arrived too, so they count as received.
    return BitsToBytes(std::uint64_t{record.bitsReceived} + record.bitsWithBadCRCReceived);
}

unsigned SumOverPriorities(const unsigned (&counts)[netlib::NUMBER_OF_PRIORITIES])
{
    unsigned sum = 0;
    for (const unsigned count : counts) {
        sum += count;
    }
    return sum;
}

void AddLine(std::string& text, const std::string& name, unsigned value)
{
    text += Format("%s: %u\n", name.c_str(), value);
}

void AddPacketLoss(std::string& text, const netlib::Statistics& record)
{
    text += Format("Packetloss: %.1f%%\n", PacketLoss(record));
}

std::string Summary(const netlib::Statistics& record)
{
    // The newlines and tabs are part of the text: StatisticsRows later splits it into three rows,
    // the last two indented.
    return Format("Total bytes sent: %u\n\t\t\t Total bytes received: %u\n\t\t\t Packetloss: %.1f%%\n",
                  BitsToBytes(record.totalBitsSent), BytesReceived(record), PacketLoss(record));
}

std::string MainCounts(const netlib::Statistics& record)
{
    std::string text;
    AddLine(text, "Messages in Send buffer", SumOverPriorities(record.messageSendBuffer));
    AddLine(text, "Messages sent", SumOverPriorities(record.messagesSent));
    AddLine(text, "Bytes sent", BitsToBytes(record.totalBitsSent));
    AddLine(text, "Acks sent", record.acknowledgementsSent);
    AddLine(text, "Acks in send buffer", record.acknowledgementsPending);
    AddLine(text, "Messages waiting for ack", record.messagesOnResendQueue);
    AddLine(text, "Messages resent", record.messageResends);
    AddLine(text, "Bytes resent", BitsToBytes(record.messagesTotalBitsResent));
    AddPacketLoss(text, record);
    AddLine(text, "Messages recieved", record.messagesReceived);
    AddLine(text, "Bytes recieved", BytesReceived(record));
    AddLine(text, "Acks recieved", record.acknowledgementsReceived);
    AddLine(text, "Duplicate acks recieved", record.duplicateAcknowledgementsReceived);
    AddLine(text, "Window size", record.windowSize);
    return text;
}

// Puts a block of rows for each priority between the connection's own totals. Byte rows are
// rounded up one by one, so parts may not add up to their total: 4 data bits of 8 print 1 data, 1
// header and 1 total byte.
std::string EveryCount(const netlib::Statistics& record)
{
    std::string text;
    AddLine(text, "Bytes sent", BitsToBytes(record.totalBitsSent));
    for (int priority = 0; priority < netlib::NUMBER_OF_PRIORITIES; ++priority) {
        const std::string name = kPriorityNames[priority];
        const unsigned dataBits = record.messageDataBitsSent[priority];
        const unsigned totalBits = record.messageTotalBitsSent[priority];
        AddLine(text, "Messages in send buffer " + name, record.messageSendBuffer[priority]);
        AddLine(text, "Messages sent " + name, record.messagesSent[priority]);
        AddLine(text, "Message data bytes sent " + name, BitsToBytes(dataBits));
        // Header bits are the total less the data; the comparison gives 0 where an unsigned
        // subtraction would wrap to a huge number.
        AddLine(text, "Message header bytes sent " + name,
                BitsToBytes(totalBits >= dataBits ? totalBits - dataBits : 0));
        AddLine(text, "Message total bytes sent " + name, BitsToBytes(totalBits));
    }
    AddLine(text, "Bytes recieved", BytesReceived(record));
    AddLine(text, "Bytes with bad CRC recieved", BitsToBytes(record.bitsWithBadCRCReceived));
    AddLine(text, "Packets recieved", record.packetsReceived);
    AddLine(text, "Packets with bad CRC recieved", record.packetsWithBadCRCReceived);
    AddLine(text, "Acks recieved", record.acknowledgementsReceived);
    AddLine(text, "Duplicate acks recieved", record.duplicateAcknowledgementsReceived);
    AddLine(text, "Messages recieved", record.messagesReceived);
    AddLine(text, "Invalid messages recieved", record.invalidMessagesReceived);
    AddLine(text, "Duplicate messages recieved", record.duplicateMessagesReceived);
    AddPacketLoss(text, record);
    AddLine(text, "Packets sent", record.packetsSent);
    AddLine(text, "Acks sent", record.acknowledgementsSent);
    AddLine(text, "Acks in send buffer", record.acknowledgementsPending);
    AddLine(text, "Messages waiting for ack", record.messagesOnResendQueue);
    AddLine(text, "Ack bytes sent", BitsToBytes(record.acknowledgementBitsSent));
    AddLine(text, "Packets with only acks sent", record.packetsContainingOnlyAcknowledgements);
    AddLine(text, "Packets with acks and resends sent", record.packetsContainingOnlyAcknowledgementsAndResends);
    AddLine(text, "Reliable messages resent", record.messageResends);
    AddLine(text, "Message data bytes resent", BitsToBytes(record.messageDataBitsResent));
    AddLine(text, "Message header bytes resent",
            BitsToBytes(record.messagesTotalBitsResent >= record.messageDataBitsResent
                            ? record.messagesTotalBitsResent - record.messageDataBitsResent
                            : 0));
    AddLine(text, "Message total bytes resent", BitsToBytes(record.messagesTotalBitsResent));
    AddLine(text, "Messages split", record.numberOfSplitMessages);
    AddLine(text, "Messages unsplit", record.numberOfUnsplitMessages);
    AddLine(text, "Splits performed", record.totalSplits);
    AddLine(text, "Additional encryption bytes", BitsToBytes(record.encryptionBitsSent));
    AddLine(text, "Sequenced messages out of order", record.sequencedMessagesOutOfOrder);
    AddLine(text, "Sequenced messages in order", record.sequencedMessagesInOrder);
    AddLine(text, "Ordered messages out of order", record.orderedMessagesOutOfOrder);
    AddLine(text, "Ordered messages in order", record.orderedMessagesInOrder);
    AddLine(text, "Split messages waiting for reassembly", record.messagesWaitingForReassembly);
    AddLine(text, "Messages in internal output queue", record.internalOutputQueueSize);
    AddLine(text, "Window size", record.windowSize);
    AddLine(text, "Lossy window size", record.lossySize);
    AddLine(text, "Connection start time", record.connectionStartTime);
    return text;
}

void PrintLine(const std::string& text, std::int32_t* row)
{
    PrintReportLine(text.c_str(), 0, *row, kOverlayFlags);
    ++*row;
}

}  // namespace

std::string StatisticsToText(const netlib::Statistics* record, int verbosity)
{
    // Both GetStatisticsText methods below test for null first and return an empty text, so this
    // message needs a direct call with null.
    if (!record) {
        return "stats is a NULL pointer in statsToString\n";
    }
    if (verbosity <= 0) {
        return Summary(*record);
    }
    return verbosity == 1 ? MainCounts(*record) : EveryCount(*record);
}

// Each pass emits one piece and moves start on, so the loop ends. A 300-character line gives rows
// of 256 and 44; an empty line gives an empty row; a newline at the end of the text adds no
// further row.
std::vector<std::string> StatisticsRows(const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string::npos ? text.size() : newline;
        const std::size_t length = std::min(end - start, kStatisticsRowCharacters);
        rows.push_back(text.substr(start, length));
        start += length;
        // The newline is skipped once its whole line is out. A line of exactly 256 characters gets
        // here in its first pass and so has no empty second row.
        if (start == end && newline != std::string::npos) {
            ++start;
        }
    }
    return rows;
}

std::string CNetClient::GetStatisticsText(int verbosity)
{
    const netlib::Statistics* record = m_interface->GetStatistics();
    return record ? StatisticsToText(record, verbosity) : std::string();
}

std::string CNetServer::GetStatisticsText(const netlib::SPeerId& peer, int verbosity)
{
    const netlib::Statistics* record = m_interface->GetStatistics(peer);
    return record ? StatisticsToText(record, verbosity) : std::string();
}

int CMultiplayer::CycleStatisticsMode()
{
    // The modes run -1, 0, 1, 2 and back to -1. DrawStatistics draws nothing at -1 and passes the
    // others on as the verbosity.
    ++m_statisticsMode;
    if (m_statisticsMode > 2) {
        m_statisticsMode = -1;
    }
    return m_statisticsMode;
}

netlib::SPeerId CMultiplayer::SelectNextPeer()
{
    if (m_players.empty()) {
        m_selectedPeer = netlib::UNASSIGNED_PLAYER_ID;
        return m_selectedPeer;
    }
    auto current = m_players.find(m_selectedPeer);
    // The order matters: ++current is reached only for a found peer, as end() must not be
    // advanced. With peers A, B and C, C is followed by A, and a selection no longer in the map
    // also restarts at A.
    if (current == m_players.end() || ++current == m_players.end()) {
        current = m_players.begin();
    }
    m_selectedPeer = current->first;
    return m_selectedPeer;
}

void CMultiplayer::DrawServerPlayers(std::int32_t* row)
{
    netlib::ServerInterface& server = m_server->Interface();
    PrintLine(Format("%d clients connected", static_cast<int>(server.GetConnectedPlayers())), row);
    for (const auto& [peer, player] : m_players) {
        const netlib::Statistics* record = server.GetStatistics(peer);
        if (!record) {
            continue;
        }
        // The four counts are printed under fixed letters, so indexes 0 to 3 have to keep the
        // order of kPriorityNames.
        PrintLine(Format("%s  Ping L:%d A:%d  Send Buffer S:%u H:%u M:%u L:%u", player->name.c_str(),
                         server.GetLastPing(peer), server.GetAveragePing(peer), record->messageSendBuffer[0],
                         record->messageSendBuffer[1], record->messageSendBuffer[2], record->messageSendBuffer[3]),
                  row);
    }
    // Leaves one row free below the players, whether or not a selected name follows.
    ++*row;
    const SPlayerInfo* selected = FindPeer(m_selectedPeer);
    if (selected && !selected->name.empty()) {
        PrintLine(Format("%s", selected->name.c_str()), row);
    }
}

void CMultiplayer::DrawStatistics(std::int32_t* row)
{
    if (m_statisticsMode < 0 || !IsNetworked()) {
        return;
    }
    if (m_server) {
        DrawServerPlayers(row);
    }
    int lastPing = 0;
    int averagePing = 0;
    std::string text;
    // A client comes first: where both exist, the players' rows are followed by the client's own
    // connection, not the selected peer's.
    if (m_client) {
        lastPing = m_client->Interface().GetLastPing();
        averagePing = m_client->Interface().GetAveragePing();
        text = m_client->GetStatisticsText(m_statisticsMode);
    } else {
        // With nothing selected yet, the first player in map order is taken and stays selected for
        // later calls; with no players there is no connection to show.
        if (m_selectedPeer == netlib::UNASSIGNED_PLAYER_ID) {
            if (m_players.empty()) {
                return;
            }
            m_selectedPeer = m_players.begin()->first;
        }
        lastPing = m_server->Interface().GetLastPing(m_selectedPeer);
        averagePing = m_server->Interface().GetAveragePing(m_selectedPeer);
        // A peer without a record gives an empty text, so just the ping row below is printed.
        text = m_server->GetStatisticsText(m_selectedPeer, m_statisticsMode);
    }
    PrintLine(Format("Last Ping:%d Average Ping:%d", lastPing, averagePing), row);
    for (const std::string& line : StatisticsRows(text)) {
        PrintLine(line, row);
    }
}

}  // namespace gd
