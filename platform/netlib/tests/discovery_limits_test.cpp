#include "platform/netlib/discovery_messages.h"
#include "platform/netlib/tests/loopback_harness.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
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

    void SendTo(uint16_t port, const DiscoveryMessage& message)
    {
        const std::vector<unsigned char> bytes = EncodeDiscoveryMessage(message);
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

}  // namespace
