/*
 * Checks how a client builds its list of servers from discovery replies. Most tests hand-build a
 * reply's bytes and pass them straight to the client's pong handler, so the contents, sender and
 * length are under the test's control and no server is needed. The entry is then looked up by its
 * "address:port" key. The last test runs a real search against the server in this process, which
 * needs both sides pumped by turns.
 */
#include "net/net_client.h"
#include "net/tests/loopback_fixture.h"
#include "platform/netlib/byte_order.h"
#include "platform/netlib/packet_ids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace gd {
namespace {

// The search is aimed at this machine alone, from a loopback address other than the one it asks.
netlib::Settings LoopbackSearchSettings()
{
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.2";
    settings.discoveryAddress = "127.0.0.1";
    return settings;
}

// Version and game type keep their defaults, which the client accepts and lists as "CO-OP". A test
// that needs another version sets it afterwards.
SServerStaticData Server(const char* name, std::uint8_t maxPlayers = 8)
{
    SServerStaticData data;
    data.serverName = name;
    data.mapName = "Skarnholm Valley";
    data.maxPlayers = maxPlayers;
    data.players = 3;
    return data;
}

// Layout: one id byte, four bytes of ping, then the static data record, which therefore starts at
// offset 5.
std::vector<unsigned char> Reply(std::uint32_t ping, const SServerStaticData& data)
{
    std::vector<unsigned char> bytes{netlib::ID_PONG};
    netlib::AppendUInt32(&bytes, ping);
    const auto record = WriteServerStaticData(data);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// The layer's notice of a reply from address 10.0.0.<host> and the port.
void Deliver(CNetClient& client, std::vector<unsigned char> bytes, std::uint8_t host = 7, std::uint16_t port = 6004)
{
    netlib::Packet packet{};
    // The address is held with its first octet in the lowest byte: host 7 gives 0x0700000A, which
    // reads as 10.0.0.7.
    packet.playerId = netlib::SPeerId{0x0000000Au | (static_cast<std::uint32_t>(host) << 24), port, 0};
    packet.length = static_cast<unsigned>(bytes.size());
    // The packet only borrows the bytes, which live until this function returns.
    packet.data = bytes.data();
    client.OnPong(packet);
}

const SServerInfo* Entry(const CNetClient& client, const std::string& key)
{
    // The entry stays owned by the list, so the tests look it up again after further deliveries.
    const auto found = client.GetServerList().find(key);
    return found == client.GetServerList().end() ? nullptr : found->second.get();
}

TEST(ServerList, RepliesAddOrUpdateOneEntryPerServer)
{
    CNetClient client(LoopbackSearchSettings());
    Deliver(client, Reply(30, Server("FIRST")));
    Deliver(client, Reply(12, Server("SECOND")));
    ASSERT_EQ(client.GetServerList().size(), 1u);
    const SServerInfo* entry = Entry(client, "10.0.0.7:6004");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->address, "10.0.0.7");
    EXPECT_EQ(entry->port, 6004);
    EXPECT_EQ(entry->serverName, "SECOND");
    EXPECT_EQ(entry->mapName, "Skarnholm Valley");
    EXPECT_EQ(entry->gameType, "CO-OP");
    EXPECT_EQ(entry->maxPlayers, 8);
    EXPECT_EQ(entry->players, 3);
    EXPECT_EQ(entry->ping, 12u);

    // Too small a server adds nothing and leaves the entry of its key as it was.
    Deliver(client, Reply(1, Server("SMALL", 1)));
    Deliver(client, Reply(1, Server("NONE", 0)));
    // The two before came from the listed host 7 and could only have changed its entry; this one,
    // from host 8, could have added one.
    Deliver(client, Reply(1, Server("ELSEWHERE", 1)), 8);
    EXPECT_EQ(client.GetServerList().size(), 1u);
    EXPECT_EQ(Entry(client, "10.0.0.7:6004")->serverName, "SECOND");
    EXPECT_EQ(Entry(client, "10.0.0.7:6004")->ping, 12u);

    // Another version is never listed.
    SServerStaticData old = Server("OLD");
    old.version = "1.0.0";
    Deliver(client, Reply(1, old), 9);
    EXPECT_EQ(Entry(client, "10.0.0.9:6004"), nullptr);

    // Only the field is read: a name that fills it without its zero is cut there.
    std::vector<unsigned char> unended = Reply(5, Server(""));
    // Offset 5 is the start of the name. All 32 bytes become N, so no zero ends it; 31 are kept,
    // and the map name behind it must survive.
    std::memset(unended.data() + 5, 'N', 32);
    Deliver(client, unended, 10);
    ASSERT_NE(Entry(client, "10.0.0.10:6004"), nullptr);
    EXPECT_EQ(Entry(client, "10.0.0.10:6004")->serverName, std::string(31, 'N'));
    EXPECT_EQ(Entry(client, "10.0.0.10:6004")->mapName, "Skarnholm Valley");
}

TEST(ServerList, OnlyAReplyOfExactlyTheStaticDataIsTaken)
{
    const std::vector<unsigned char> whole = Reply(20, Server("WHOLE"));
    // 1 and 4 end before the ping is whole, 5 has no record, 6 has one byte of it, and 124 and 126
    // lie either side of 125.
    for (const std::size_t length : {1u, 4u, 5u, 6u, 124u, 126u, 300u}) {
        // A new client for each length, so that an entry from one cannot show up in the next.
        CNetClient client(LoopbackSearchSettings());
        std::vector<unsigned char> bytes = whole;
        bytes.resize(length, 'x');
        Deliver(client, bytes);
        EXPECT_TRUE(client.GetServerList().empty()) << length << " bytes";
    }
}

TEST(ServerList, AtMostSixtyFourServersAreListedAndASearchEmptiesTheList)
{
    CNetClient client(LoopbackSearchSettings());
    // Hosts 1 to 65, one more than fits: the last to come is turned away and no earlier one makes
    // room.
    for (int host = 1; host <= static_cast<int>(kMaxListedServers) + 1; ++host) {
        Deliver(client, Reply(1, Server("MANY")), static_cast<std::uint8_t>(host));
    }
    EXPECT_EQ(client.GetServerList().size(), kMaxListedServers);
    EXPECT_EQ(Entry(client, "10.0.0.65:6004"), nullptr);
    // A listed server still updates when the list is full.
    Deliver(client, Reply(2, Server("AGAIN")), 1);
    EXPECT_EQ(Entry(client, "10.0.0.1:6004")->serverName, "AGAIN");

    EXPECT_TRUE(client.PingLanServers(41192, 41193));
    EXPECT_TRUE(client.GetServerList().empty());
}

using ServerListOnLoopback = LoopbackServer;

TEST_F(ServerListOnLoopback, ASearchFindsTheServerOnThisMachine)
{
    GetMultiplayer().SetServerName("Skarnholm Host");
    GetMultiplayer().SetServerMapName("Skarnholm Valley");
    CNetClient client(LoopbackSearchSettings());
    // A datagram lost on a busy machine is asked for again, every half second for five seconds.
    for (int step = 0; step < 1000 && client.GetServerList().empty(); ++step) {
        // Steps 0, 100, 200 and so on. A search empties the list, but the loop ends once an entry
        // is there, so a found server is not wiped.
        if (step % 100 == 0) {
            ASSERT_TRUE(client.PingLanServers(6004, 6005));
        }
        // Server and client share this thread: the server answers in its update, and the client
        // takes the answer in its receive.
        GetMultiplayer().Update();
        client.Receive(GetMultiplayer());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const SServerInfo* entry = Entry(client, "127.0.0.1:6004");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->serverName, "Skarnholm Host");
    EXPECT_EQ(entry->mapName, "Skarnholm Valley");
    EXPECT_EQ(entry->gameType, "CO-OP");
    // Nobody has joined: the one player is the host itself.
    EXPECT_EQ(entry->players, 1);
    EXPECT_EQ(entry->maxPlayers, 8);
    EXPECT_LT(entry->ping, 50u);
}

}  // namespace
}  // namespace gd
