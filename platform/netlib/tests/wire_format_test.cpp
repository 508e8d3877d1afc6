/*
 * Pins down the rules peers share on the wire: how ids compare and print, which message bytes are
 * accepted, and how a game packet's stamp is moved to the receiver's clock. The message tests
 * encode, parse and compare the fields, then hand the parsers malformed bytes that must be
 * refused. The user packet test runs a table through PrepareUserPacket, which works in place, and
 * reads the stamp back with ReadUInt32.
 */
#include "platform/netlib/byte_order.h"
#include "platform/netlib/discovery_messages.h"
#include "platform/netlib/packet_ids.h"
#include "platform/netlib/peer_id.h"
#include "platform/netlib/system_messages.h"
#include "platform/netlib/user_packets.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace netlib;

SPeerId Peer(const char* address, uint16_t port)
{
    SPeerId id{};
    // inet_pton stores the address in network byte order, while the port below stays a plain host
    // number.
    inet_pton(AF_INET, address, &id.binaryAddress);
    id.port = port;
    return id;
}

TEST(PeerId, IsEightBytesComparedByAddressThenPort)
{
    EXPECT_EQ(sizeof(SPeerId), 8u);
    SPeerId a = Peer("127.0.0.1", 6005);
    SPeerId b = a;
    b.padding = 77;
    EXPECT_EQ(a, b) << "padding is ignored";
    EXPECT_TRUE(Peer("127.0.0.1", 6004) < Peer("127.0.0.1", 6005));
    EXPECT_FALSE(Peer("127.0.0.1", 6005) < Peer("127.0.0.1", 6004));
    EXPECT_TRUE(Peer("127.0.0.1", 6005) > Peer("127.0.0.1", 6004));
    EXPECT_NE(UNASSIGNED_PLAYER_ID, Peer("255.255.255.255", 0));
    EXPECT_EQ(UNASSIGNED_PLAYER_ID.binaryAddress, 0xFFFFFFFFu);
    EXPECT_EQ(UNASSIGNED_PLAYER_ID.port, 0xFFFF);
}

TEST(PeerId, TextIsTheDottedAddressAndPort)
{
    EXPECT_EQ(PeerAddressText(Peer("192.168.0.7", 6004)), "192.168.0.7");
    EXPECT_EQ(PeerIdText(Peer("192.168.0.7", 6004)), "192.168.0.7:6004");
    EXPECT_EQ(PeerIdText(UNASSIGNED_PLAYER_ID), "255.255.255.255:65535");
}

TEST(SystemMessages, EveryKindRoundTrips)
{
    for (uint8_t kind = 1; kind <= 9; ++kind) {
        SystemMessage message;
        message.kind = static_cast<SystemKind>(kind);
        // Which fields a kind carries: a peer for 1 and 4 to 7, data for 1, 2, 3 and 7, a time for
        // 8 and 9, an echoed time for 9 alone.
        const bool peer = kind == 1 || (kind >= 4 && kind <= 7);
        const bool data = kind == 1 || kind == 2 || kind == 3 || kind == 7;
        if (peer) {
            message.peer = Peer("10.1.2.3", 41234);
        }
        if (data) {
            message.data = {1, 2, 3};
        }
        // Four different bytes in each number, so a swapped byte order or two exchanged times
        // would show.
        message.time = kind >= 8 ? 0x01020304u : 0;
        message.echoedTime = kind == 9 ? 0xA0B0C0D0u : 0;
        const auto bytes = EncodeSystemMessage(message);
        SystemMessage parsed;
        ASSERT_TRUE(ParseSystemMessage(bytes.data(), bytes.size(), &parsed)) << int(kind);
        EXPECT_EQ(parsed.kind, message.kind);
        // Compared for kinds without a peer too: there both sides must still hold the default, so
        // the parser may not fill in a field the kind lacks.
        EXPECT_EQ(parsed.peer, message.peer) << int(kind);
        EXPECT_EQ(parsed.data, message.data) << int(kind);
        EXPECT_EQ(parsed.time, message.time);
        EXPECT_EQ(parsed.echoedTime, message.echoedTime);
    }
}

TEST(SystemMessages, ShortLongAndUnknownOnesAreRefused)
{
    // The ids 0 and 10 lie just outside the valid 1 to 9. The other rows have a known kind with a
    // body of the wrong length, such as seven bytes after a Pong, which carries two four-byte
    // times.
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {0},
        {10},
        {static_cast<unsigned char>(SystemKind::Welcome), 1, 2, 3, 4, 5},                // peer id cut short
        {static_cast<unsigned char>(SystemKind::RemoteConnected), 1, 2, 3, 4, 5, 6, 0},  // trailing byte
        {static_cast<unsigned char>(SystemKind::Ping), 1, 2, 3},
        {static_cast<unsigned char>(SystemKind::Pong), 1, 2, 3, 4, 5, 6, 7},
        {static_cast<unsigned char>(SystemKind::RemoteLost), 1, 2, 3, 4, 5, 6, 7},
    };
    for (const auto& bytes : bad) {
        SystemMessage parsed;
        EXPECT_FALSE(ParseSystemMessage(bytes.data(), bytes.size(), &parsed)) << bytes.size();
    }
    // One kind byte and kMaxStaticDataBytes + 1 of data, one more than allowed; pop_back below
    // brings it to exactly the limit, which must pass.
    std::vector<unsigned char> huge(2 + kMaxStaticDataBytes, 0);
    huge[0] = static_cast<unsigned char>(SystemKind::StaticData);
    SystemMessage parsed;
    EXPECT_FALSE(ParseSystemMessage(huge.data(), huge.size(), &parsed));
    huge.pop_back();
    EXPECT_TRUE(ParseSystemMessage(huge.data(), huge.size(), &parsed));
}

TEST(DiscoveryMessages, PingAndAnswerRoundTripAndOthersAreRefused)
{
    DiscoveryMessage ping;
    ping.time = 4242;
    ping.onlyReplyOnAcceptingConnections = true;
    auto bytes = EncodeDiscoveryMessage(ping);
    DiscoveryMessage parsed;
    ASSERT_TRUE(ParseDiscoveryMessage(bytes.data(), bytes.size(), &parsed));
    EXPECT_EQ(parsed.kind, DiscoveryKind::Ping);
    EXPECT_EQ(parsed.time, 4242u);
    EXPECT_TRUE(parsed.onlyReplyOnAcceptingConnections);

    // The ping accepted just above with one byte added: the length has to match exactly, not
    // merely suffice.
    bytes.push_back(0);
    EXPECT_FALSE(ParseDiscoveryMessage(bytes.data(), bytes.size(), &parsed));

    DiscoveryMessage pong;
    pong.kind = DiscoveryKind::Pong;
    pong.time = 7;
    pong.data.assign(120, 0xAB);
    bytes = EncodeDiscoveryMessage(pong);
    ASSERT_TRUE(ParseDiscoveryMessage(bytes.data(), bytes.size(), &parsed));
    EXPECT_EQ(parsed.data, pong.data);

    // The bytes are still the pong just accepted, so the change at index 4 alone must cause the
    // refusal.
    bytes[4] = 'X';
    EXPECT_FALSE(ParseDiscoveryMessage(bytes.data(), bytes.size(), &parsed));
    const unsigned char connectionDatagram[] = {0x8F, 0xFF, 0x12, 0x34, 0x82};
    EXPECT_FALSE(IsDiscoveryDatagram(connectionDatagram, sizeof connectionDatagram));
    // Bytes 0 to 3 are unchanged, so it is the length of three that is refused here.
    EXPECT_FALSE(IsDiscoveryDatagram(bytes.data(), 3));
}

TEST(UserPackets, StampsAreRewrittenAndReservedOrCutPacketsRefused)
{
    struct Row {
        std::vector<unsigned char> bytes;
        int32_t offset;
        bool delivered;
        uint32_t stampAfter;
    };
    // The stamp is little-endian: 0x10, 0x27, 0, 0 is 10000, which an offset of 1000 turns into
    // 9000 and one of -5000 into 15000. Rows 48 and 47 stand on either side of the first id a game
    // may use.
    const std::vector<Row> table = {
        {{48, 0, 0, 0}, 0, true, 0},
        {{255}, 0, true, 0},
        {{ID_NEW_INCOMING_CONNECTION}, 0, false, 0},
        {{47, 1}, 0, false, 0},
        {{ID_TIMESTAMP, 0x10, 0x27, 0, 0, 56}, 1000, true, 9000},
        {{ID_TIMESTAMP, 0x10, 0x27, 0, 0, 56, 9}, -5000, true, 15000},
        {{ID_TIMESTAMP, 0x05, 0, 0, 0, 56}, 10, true, 0xFFFFFFFBu},  // wraps like the clock
        {{ID_TIMESTAMP, 1, 2, 3, 4}, 0, false, 0},
        {{ID_TIMESTAMP, 1, 2, 3, 4, ID_PONG}, 0, false, 0},
        {{}, 0, false, 0},
    };
    for (const Row& row : table) {
        // A copy, because the stamp is rewritten in place and row.bytes is needed unchanged for
        // the comparison below.
        auto bytes = row.bytes;
        const bool delivered = PrepareUserPacket(bytes.data(), bytes.size(), row.offset) == nullptr;
        EXPECT_EQ(delivered, row.delivered) << bytes.size();
        // Testing delivered first keeps bytes[0] from being read for the empty row, which is
        // refused.
        if (delivered && bytes[0] == ID_TIMESTAMP) {
            EXPECT_EQ(ReadUInt32(bytes.data() + 1), row.stampAfter);
        } else {
            EXPECT_EQ(bytes, row.bytes) << "left as it came";
        }
    }
}

}  // namespace
