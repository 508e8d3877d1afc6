#include "platform/netlib/discovery_messages.h"
#include "platform/netlib/tests/loopback_harness.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace netlib;
using netlib::testing::Harness;
using netlib::testing::LoopbackSettings;

// A plain datagram socket on a loopback address, standing for a host that forges or floods.
class RawSocket {
public:
    explicit RawSocket(const char* address) : m_socket(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in local = At(address, 0);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << address;
    }
    ~RawSocket() { close(m_socket); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    void SendTo(uint16_t port, const DiscoveryMessage& message) { SendBytesTo(port, EncodeDiscoveryMessage(message)); }
    void SendBytesTo(uint16_t port, const std::vector<unsigned char>& bytes)
    {
        sockaddr_in to = At("127.0.0.1", port);
        sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The datagrams waiting now.
    int CountWaiting()
    {
        unsigned char buffer[2048];
        int count = 0;
        while (recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            ++count;
        }
        return count;
    }

private:
    static sockaddr_in At(const char* address, uint16_t port)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address, &at.sin_addr);
        return at;
    }

    int m_socket;
};

DiscoveryMessage Pong(uint32_t time)
{
    DiscoveryMessage pong;
    pong.kind = DiscoveryKind::Pong;
    pong.time = time;
    pong.data = {'S', 0};
    return pong;
}

TEST(NetlibDiscovery, AClientTakesOnlyAnAnswerEchoingItsLastRecentPing)
{
    static std::atomic<uint32_t> clock{70000};
    Settings settings = LoopbackSettings();
    settings.clock = [] { return clock.load(); };
    Harness harness;
    ClientInterface* searcher = harness.AddClient(settings);
    RawSocket forger("127.0.0.1");
    constexpr uint16_t kSearcherPort = 41131;

    // Before any search nothing is taken.
    forger.SendTo(kSearcherPort, Pong(70000));
    searcher->PingServer(41130, kSearcherPort, true);
    forger.SendTo(kSearcherPort, Pong(69999));
    forger.SendTo(kSearcherPort, Pong(12345));
    harness.PumpFor(100);
    EXPECT_FALSE(Harness::Has(harness.ClientLog(0), ID_PONG)) << "a time never sent";

    forger.SendTo(kSearcherPort, Pong(70000));
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(0), ID_PONG); }, 1000));

    harness.ClientLog(0).clear();
    clock = 70000 + 5001;
    forger.SendTo(kSearcherPort, Pong(70000));
    harness.PumpFor(100);
    EXPECT_FALSE(Harness::Has(harness.ClientLog(0), ID_PONG)) << "an answer older than 5 s";
}

TEST(NetlibDiscovery, AServerAnswersFourPingsASecondFromOneAddressAndSixtyFourInAll)
{
    static std::atomic<uint32_t> clock{90000};
    Settings settings = LoopbackSettings();
    settings.clock = [] { return clock.load(); };
    Harness harness;
    ServerInterface* server = harness.AddServer(settings);
    const char data[] = "a server's data, many times the size of a ping";
    server->SetOfflinePingResponse(data, sizeof data);
    ASSERT_TRUE(server->Start(4, 0, 0, 41132));

    DiscoveryMessage ping;
    ping.kind = DiscoveryKind::Ping;
    std::vector<std::unique_ptr<RawSocket>> pingers;
    for (int host = 10; host < 27; ++host) {
        const std::string address = "127.0.0." + std::to_string(host);
        pingers.push_back(std::make_unique<RawSocket>(address.c_str()));
        for (int k = 0; k < 6; ++k) {
            pingers.back()->SendTo(41132, ping);
        }
    }
    harness.PumpFor(200);
    int answers = 0;
    for (const auto& pinger : pingers) {
        const int waiting = pinger->CountWaiting();
        EXPECT_LE(waiting, 4);
        answers += waiting;
    }
    EXPECT_EQ(answers, 64);

    // The next second answers again.
    clock = 91000;
    pingers.front()->SendTo(41132, ping);
    harness.PumpFor(100);
    EXPECT_EQ(pingers.front()->CountWaiting(), 1);
}

// The lines of the log that begin with the prefix, and the sum of the counts they end with.
struct SLogLines {
    int lines = 0;
    long counted = 0;
};

SLogLines LinesOf(const std::string& log, const std::string& prefix)
{
    SLogLines found;
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        const std::size_t end = log.find('\n', at);
        const std::size_t open = log.rfind(" (", end);
        ++found.lines;
        found.counted += std::atol(log.c_str() + open + 2);
    }
    return found;
}

// Datagrams from sockets that never connect, from twenty addresses at once: malformed ones and search
// pings over the answer limit to a server, answers to no search of its own to a client. Each endpoint
// writes at most a line a second of what it dropped, whatever the sources, and its lines count every
// one and say from how many sources: what a second held back is written once the second is over, even
// when nothing more comes.
TEST(NetlibDiscovery, WhatAnEndpointDropsFromAnywhereIsLoggedAtMostOnceASecondAndAllOfItCounted)
{
    static std::atomic<uint32_t> clock{130000};
    Settings settings = LoopbackSettings();
    settings.clock = [] { return clock.load(); };
    Harness harness;
    ServerInterface* server = harness.AddServer(settings);
    const char data[] = "a server's data";
    server->SetOfflinePingResponse(data, sizeof data);
    ASSERT_TRUE(server->Start(4, 0, 0, 41135));
    constexpr uint16_t kSearcherPort = 41136;
    ClientInterface* searcher = harness.AddClient(settings);
    searcher->PingServer(41199, kSearcherPort, true);

    DiscoveryMessage ping;
    ping.kind = DiscoveryKind::Ping;
    std::vector<unsigned char> malformed = EncodeDiscoveryMessage(ping);
    malformed.back() = 7;
    std::vector<std::unique_ptr<RawSocket>> sources;
    for (int host = 30; host < 50; ++host) {
        sources.push_back(std::make_unique<RawSocket>(("127.0.0." + std::to_string(host)).c_str()));
    }
    constexpr int kRounds = 10;
    constexpr int kEachPerRound = 3;
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& source : sources) {
            for (int k = 0; k < kEachPerRound; ++k) {
                source->SendBytesTo(41135, malformed);
                source->SendTo(41135, ping);
                source->SendTo(kSearcherPort, Pong(1));
            }
        }
        harness.PumpFor(20);
    }
    clock += 1000;
    harness.PumpFor(50);
    const std::string log = ::testing::internal::GetCapturedStderr();
    int answers = 0;
    for (const auto& source : sources) {
        answers += source->CountWaiting();
    }

    // Every malformed datagram and every answer to no search, and the pings not answered.
    const int each = kRounds * kEachPerRound * static_cast<int>(sources.size());
    EXPECT_EQ(answers, 64);
    const SLogLines dropped = LinesOf(log, "netlib: dropped");
    EXPECT_EQ(dropped.lines, 4) << "each endpoint's first at once, and one a second on\n" << log;
    EXPECT_EQ(dropped.counted, 2L * each + (each - answers)) << log;
    // Each endpoint's second line stands for what the twenty sources sent, and says so.
    int fromEvery = 0;
    for (std::size_t at = log.find(", from 20 sources)"); at != std::string::npos;
         at = log.find(", from 20 sources)", at + 1)) {
        ++fromEvery;
    }
    EXPECT_EQ(fromEvery, 2) << log;
}

// More datagrams waiting at once than ENet reads in one call, nearly all of them discovery datagrams
// from a socket that never connects, with a player's message behind them: the server's one receive
// reads on through them all and takes the player's message, so that between two frames a flood cannot
// fill the socket's buffer and crowd out the players.
TEST(NetlibDiscovery, AServerReadsThroughAFloodOfDatagramsToItsPlayersMessagesInOneReceive)
{
    Harness harness;
    ServerInterface* server = harness.AddServer();
    ASSERT_TRUE(server->Start(4, 0, 0, 41137));
    ClientInterface* player = harness.AddClient();
    ASSERT_TRUE(player->Connect("127.0.0.1", 41137, 0, 0, 30));
    ASSERT_TRUE(harness.PumpUntil([player] { return player->IsConnected(); }));
    harness.PumpFor(50);

    DiscoveryMessage ping;
    ping.kind = DiscoveryKind::Ping;
    std::vector<unsigned char> malformed = EncodeDiscoveryMessage(ping);
    malformed.back() = 7;
    RawSocket flooder("127.0.0.51");
    ::testing::internal::CaptureStderr();
    for (int k = 0; k < 320; ++k) {
        flooder.SendBytesTo(41137, malformed);
    }
    const unsigned char message[] = {61, 1, 2, 3};
    ASSERT_TRUE(player->Send(message, sizeof message, HIGH_PRIORITY, RELIABLE_ORDERED, 0));
    player->FlushSends();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bool arrived = false;
    while (Packet* packet = server->Receive()) {
        arrived = arrived || packet->data[0] == 61;
        server->DeallocatePacket(packet);
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(arrived);
}

}  // namespace
