#include "platform/netlib/tests/loopback_harness.h"

#include "platform/netlib/byte_order.h"
#include "platform/netlib/endpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>

namespace {

using namespace netlib;
using netlib::testing::Harness;
using netlib::testing::LoopbackSettings;
using netlib::testing::Received;

// Every test has server ports of its own in 41100-41199, so that tests may run side by side.
constexpr uint16_t kAnyPort = 0;

const char kServerData[] = "KORVATH SERVER";

ServerInterface* StartServer(Harness& harness, uint16_t port, uint16_t allowed,
                             const Settings& settings = LoopbackSettings())
{
    ServerInterface* server = harness.AddServer(settings);
    server->SetStaticServerData(kServerData, sizeof kServerData);
    EXPECT_TRUE(server->Start(allowed, 0, 0, port));
    return server;
}

ClientInterface* ConnectClient(Harness& harness, uint16_t port, const std::string& name,
                               const Settings& settings = LoopbackSettings())
{
    ClientInterface* client = harness.AddClient(settings);
    client->SetStaticClientData(UNASSIGNED_PLAYER_ID, name.c_str(), static_cast<int>(name.size() + 1));
    EXPECT_TRUE(client->Connect("127.0.0.1", port, kAnyPort, 0, 30));
    EXPECT_TRUE(harness.PumpUntil([&] { return client->IsConnected(); }));
    return client;
}

std::vector<unsigned char> Message(unsigned char id, uint32_t sequence)
{
    std::vector<unsigned char> bytes{id};
    AppendUInt32(&bytes, sequence);
    return bytes;
}

uint32_t SequenceOf(const Received& received)
{
    return ReadUInt32(received.bytes.data() + 1);
}

// Loses about one datagram in ten, the same way on every run, and counts what it lost.
Settings Lossy(Settings settings, uint32_t seed, std::shared_ptr<int> dropped = std::make_shared<int>(0))
{
    auto state = std::make_shared<uint32_t>(seed);
    settings.dropIncoming = [state, dropped](const unsigned char*, size_t) {
        *state = *state * 1103515245u + 12345u;
        const bool drop = (*state >> 16) % 10 == 0;
        *dropped += drop;
        return drop;
    };
    return settings;
}

TEST(NetlibLoopback, ClientConnectsAndBothSidesGetTheirNotices)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41100, 4);
    ClientInterface* client = ConnectClient(harness, 41100, "ALICE");

    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ServerLog(), ID_RECEIVED_STATIC_DATA); }));
    const Received* connected = Harness::First(harness.ServerLog(), ID_NEW_INCOMING_CONNECTION);
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(harness.ServerLog().front().id, ID_NEW_INCOMING_CONNECTION);
    // The client learns its own id as the server sees it.
    EXPECT_EQ(connected->from, client->GetPlayerID());
    EXPECT_EQ(PeerAddressText(client->GetPlayerID()), "127.0.0.1");
    EXPECT_TRUE(server->IsActivePlayerID(client->GetPlayerID()));
    EXPECT_EQ(server->GetConnectedPlayers(), 1);

    const Received* clientData = Harness::First(harness.ServerLog(), ID_RECEIVED_STATIC_DATA);
    EXPECT_EQ(clientData->from, client->GetPlayerID());
    EXPECT_STREQ(reinterpret_cast<const char*>(clientData->bytes.data() + 1), "ALICE");

    const Received* serverData = Harness::First(harness.ClientLog(0), ID_RECEIVED_STATIC_DATA);
    ASSERT_NE(serverData, nullptr);
    EXPECT_EQ(serverData->bytes.size(), 1 + sizeof kServerData);
    EXPECT_STREQ(reinterpret_cast<const char*>(serverData->bytes.data() + 1), kServerData);
    EXPECT_EQ(serverData->from.port, 41100);
}

TEST(NetlibLoopback, StaticDataReachesTheServerAndTheOtherClients)
{
    Harness harness;
    StartServer(harness, 41101, 4);
    ClientInterface* alice = ConnectClient(harness, 41101, "ALICE");
    ClientInterface* bob = ConnectClient(harness, 41101, "BOB");

    ASSERT_TRUE(harness.PumpUntil([&] {
        return Harness::Has(harness.ClientLog(0), ID_REMOTE_STATIC_DATA) &&
               Harness::Has(harness.ClientLog(1), ID_REMOTE_STATIC_DATA) &&
               Harness::Count(harness.ServerLog(), ID_RECEIVED_STATIC_DATA) == 2;
    }));
    const Received* bobSeen = Harness::First(harness.ClientLog(0), ID_REMOTE_NEW_INCOMING_CONNECTION);
    ASSERT_NE(bobSeen, nullptr);
    EXPECT_EQ(bobSeen->from, bob->GetPlayerID());
    const Received* bobData = Harness::First(harness.ClientLog(0), ID_REMOTE_STATIC_DATA);
    EXPECT_EQ(bobData->from, bob->GetPlayerID());
    EXPECT_STREQ(reinterpret_cast<const char*>(bobData->bytes.data() + 1), "BOB");

    // A later player hears of the earlier one and of its data.
    const Received* aliceSeen = Harness::First(harness.ClientLog(1), ID_REMOTE_NEW_INCOMING_CONNECTION);
    ASSERT_NE(aliceSeen, nullptr);
    EXPECT_EQ(aliceSeen->from, alice->GetPlayerID());
    const Received* aliceData = Harness::First(harness.ClientLog(1), ID_REMOTE_STATIC_DATA);
    EXPECT_STREQ(reinterpret_cast<const char*>(aliceData->bytes.data() + 1), "ALICE");

    // A changed name is passed on again.
    alice->SetStaticClientData(UNASSIGNED_PLAYER_ID, "ALICIA", 7);
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Count(harness.ClientLog(1), ID_REMOTE_STATIC_DATA) == 2; }));
    EXPECT_EQ(Harness::Count(harness.ServerLog(), ID_RECEIVED_STATIC_DATA), 3u);
}

TEST(NetlibLoopback, ReliableOrderedMessagesCompleteInOrderUnderLoss)
{
    Harness harness;
    auto dropped = std::make_shared<int>(0);
    ServerInterface* server = StartServer(harness, 41102, 4, Lossy(LoopbackSettings(), 7, dropped));
    Settings clientSettings = Lossy(LoopbackSettings(), 11, dropped);
    clientSettings.timeoutMilliseconds = 5000;
    ClientInterface* client = ConnectClient(harness, 41102, "ALICE", clientSettings);

    // A loss early on may hold back every later message until it is sent again, and then they arrive
    // together: the layer keeps up to its waiting limit of one peer's packets, so the burst stays within it.
    constexpr uint32_t kCount = 250;
    static_assert(kCount <= Endpoint::kMaxWaitingPacketsPerPeer, "every message may arrive in one burst");
    for (uint32_t i = 0; i < kCount; ++i) {
        const auto up = Message(60, i);
        ASSERT_TRUE(client->Send(up.data(), static_cast<int>(up.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 3));
        const auto down = Message(61, i);
        ASSERT_TRUE(server->Send(down.data(), static_cast<int>(down.size()), LOW_PRIORITY, RELIABLE_ORDERED, 3,
                                 client->GetPlayerID(), false));
        if (i % 10 == 0) {
            harness.PumpOnce();
        }
    }
    ASSERT_TRUE(harness.PumpUntil(
        [&] {
            return Harness::Count(harness.ServerLog(), 60) == kCount &&
                   Harness::Count(harness.ClientLog(0), 61) == kCount;
        },
        8000));
    EXPECT_GT(*dropped, 2);
    uint32_t expectedUp = 0;
    for (const Received& received : harness.ServerLog()) {
        if (received.id == 60) {
            EXPECT_EQ(SequenceOf(received), expectedUp++);
        }
    }
    uint32_t expectedDown = 0;
    for (const Received& received : harness.ClientLog(0)) {
        if (received.id == 61) {
            EXPECT_EQ(SequenceOf(received), expectedDown++);
        }
    }
}

TEST(NetlibLoopback, UnreliableSequencedMessagesNeverArriveOutOfOrder)
{
    Harness harness;
    auto dropped = std::make_shared<int>(0);
    StartServer(harness, 41103, 4, Lossy(LoopbackSettings(), 3, dropped));
    ClientInterface* client = ConnectClient(harness, 41103, "ALICE");

    for (uint32_t i = 0; i < 400; ++i) {
        const auto motion = Message(56, i);
        ASSERT_TRUE(
            client->Send(motion.data(), static_cast<int>(motion.size()), MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 7));
        if (i % 4 == 0) {
            harness.PumpOnce();
        }
    }
    harness.PumpFor(200);
    ASSERT_GT(Harness::Count(harness.ServerLog(), 56), 100u);
    EXPECT_GT(*dropped, 2);
    int64_t last = -1;
    for (const Received& received : harness.ServerLog()) {
        if (received.id != 56) {
            continue;
        }
        EXPECT_GT(static_cast<int64_t>(SequenceOf(received)), last);
        last = SequenceOf(received);
    }
}

// A frame's messages wait for the flush and then leave together: twenty of them, reliable and
// unreliable on two channels, reach the other side in a datagram or two rather than twenty, each
// channel in the order sent, and the sender never has to receive for it. Every reliable message
// arrives; an unreliable one may not: the layer's throttle drops unreliable sends for a while after the
// round trip jumps, as it does on a loaded machine.
TEST(NetlibLoopback, AFramesMessagesLeaveTogetherAtTheFlushEachChannelInOrder)
{
    Harness harness;
    auto serverDatagrams = std::make_shared<int>(0);
    Settings serverSettings = LoopbackSettings();
    serverSettings.dropIncoming = [serverDatagrams](const unsigned char*, size_t) {
        ++*serverDatagrams;
        return false;
    };
    auto clientDatagrams = std::make_shared<int>(0);
    Settings clientSettings = LoopbackSettings();
    clientSettings.dropIncoming = [clientDatagrams](const unsigned char*, size_t) {
        ++*clientDatagrams;
        return false;
    };
    ServerInterface* server = StartServer(harness, 41116, 4, serverSettings);
    ClientInterface* client = ConnectClient(harness, 41116, "ALICE", clientSettings);
    harness.PumpFor(50);

    constexpr uint32_t kEach = 10;
    constexpr unsigned char kReliable = 60;
    constexpr unsigned char kUnreliable = 56;
    // Takes what arrives at one side until all of it is in, or at most a second; once every reliable
    // message is in, a tenth of a second more for the unreliable ones.
    const auto collect = [&](const std::function<Packet*()>& receive, const std::function<void(Packet*)>& release) {
        std::vector<Received> arrived;
        int roundsSinceReliable = 0;
        for (int round = 0; round < 1000 && arrived.size() < 2 * kEach && roundsSinceReliable < 100; ++round) {
            while (Packet* packet = receive()) {
                if (packet->data[0] == kReliable || packet->data[0] == kUnreliable) {
                    arrived.push_back(
                        Received{packet->data[0], packet->playerId,
                                 std::vector<unsigned char>(packet->data, packet->data + packet->length)});
                }
                release(packet);
            }
            if (Harness::Count(arrived, kReliable) == kEach) {
                ++roundsSinceReliable;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return arrived;
    };
    const auto expectInOrder = [&](const std::vector<Received>& arrived, const char* direction) {
        SCOPED_TRACE(direction);
        std::vector<uint32_t> reliable;
        std::vector<uint32_t> unreliable;
        for (const Received& received : arrived) {
            (received.id == kReliable ? reliable : unreliable).push_back(SequenceOf(received));
        }
        std::vector<uint32_t> everySent(kEach);
        std::iota(everySent.begin(), everySent.end(), 0u);
        EXPECT_EQ(reliable, everySent);
        EXPECT_FALSE(unreliable.empty());
        EXPECT_TRUE(std::is_sorted(unreliable.begin(), unreliable.end()) &&
                    std::adjacent_find(unreliable.begin(), unreliable.end()) == unreliable.end())
            << "unreliable ones in the order sent, none twice";
    };

    for (uint32_t i = 0; i < kEach; ++i) {
        const auto ordered = Message(kReliable, i);
        ASSERT_TRUE(client->Send(ordered.data(), 5, HIGH_PRIORITY, RELIABLE_ORDERED, 3));
        const auto motion = Message(kUnreliable, i);
        ASSERT_TRUE(client->Send(motion.data(), 5, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 7));
    }
    const int before = *serverDatagrams;
    client->FlushSends();
    const std::vector<Received> up =
        collect([&] { return server->Receive(); }, [&](Packet* packet) { server->DeallocatePacket(packet); });
    expectInOrder(up, "client to server");
    // Beside them at most an acknowledgement or a ping of the layer's own.
    EXPECT_LE(*serverDatagrams - before, 3) << "packed, not one datagram a message";

    // The server's to one player the same way, its broadcast included.
    harness.PumpFor(50);
    const int clientBefore = *clientDatagrams;
    for (uint32_t i = 0; i < kEach; ++i) {
        const auto ordered = Message(kReliable, i);
        ASSERT_TRUE(server->Send(ordered.data(), 5, LOW_PRIORITY, RELIABLE_ORDERED, 0, client->GetPlayerID(), false));
        const auto motion = Message(kUnreliable, i);
        ASSERT_TRUE(server->Send(motion.data(), 5, LOW_PRIORITY, UNRELIABLE_SEQUENCED, 2, UNASSIGNED_PLAYER_ID, true));
    }
    server->FlushSends();
    const std::vector<Received> down =
        collect([&] { return client->Receive(); }, [&](Packet* packet) { client->DeallocatePacket(packet); });
    expectInOrder(down, "server to client");
    EXPECT_LE(*clientDatagrams - clientBefore, 3);
}

TEST(NetlibLoopback, MessagesBeyondTheSendWindowWaitAndAreCountedByPriority)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41104, 4);
    ClientInterface* client = ConnectClient(harness, 41104, "ALICE");
    harness.PumpFor(50);

    // Far more reliable data than may be on its way unacknowledged: the rest waits for the
    // acknowledgements, which come only once the client services its connection again.
    constexpr uint32_t kHigh = 150;
    constexpr uint32_t kLow = 10;
    std::vector<unsigned char> message(1000, 0);
    message[0] = 50;
    for (uint32_t i = 0; i < kHigh + kLow; ++i) {
        ASSERT_TRUE(client->Send(message.data(), static_cast<int>(message.size()),
                                 i < kHigh ? HIGH_PRIORITY : LOW_PRIORITY, RELIABLE_ORDERED, 0));
    }
    client->FlushSends();
    const Statistics* statistics = client->GetStatistics();
    ASSERT_NE(statistics, nullptr);
    EXPECT_GT(statistics->messageSendBuffer[HIGH_PRIORITY], 0u);
    EXPECT_LT(statistics->messageSendBuffer[HIGH_PRIORITY], kHigh);
    EXPECT_EQ(statistics->messageSendBuffer[LOW_PRIORITY], kLow);
    EXPECT_EQ(statistics->messageSendBuffer[MEDIUM_PRIORITY], 0u);
    EXPECT_GT(statistics->messagesOnResendQueue, 0u);
    EXPECT_EQ(statistics->messagesSent[HIGH_PRIORITY], kHigh);
    EXPECT_EQ(statistics->messagesSent[LOW_PRIORITY], kLow);

    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Count(harness.ServerLog(), 50) == kHigh + kLow; }));
    statistics = client->GetStatistics();
    EXPECT_EQ(statistics->messageSendBuffer[HIGH_PRIORITY], 0u);
    EXPECT_EQ(statistics->messageSendBuffer[LOW_PRIORITY], 0u);
    ASSERT_NE(server->GetStatistics(client->GetPlayerID()), nullptr);
    EXPECT_EQ(server->GetStatistics(client->GetPlayerID())->messagesReceived, kHigh + kLow);
    EXPECT_EQ(server->GetStatistics(UNASSIGNED_PLAYER_ID), nullptr);
}

TEST(NetlibLoopback, ResendsUnderLossShowInTheStatistics)
{
    Harness harness;
    auto dropped = std::make_shared<int>(0);
    ServerInterface* server = StartServer(harness, 41117, 4, Lossy(LoopbackSettings(), 5, dropped));
    Settings clientSettings = Lossy(LoopbackSettings(), 13, dropped);
    clientSettings.timeoutMilliseconds = 5000;
    ClientInterface* client = ConnectClient(harness, 41117, "ALICE", clientSettings);

    constexpr uint32_t kCount = 200;
    for (uint32_t i = 0; i < kCount; ++i) {
        const auto up = Message(60, i);
        ASSERT_TRUE(client->Send(up.data(), static_cast<int>(up.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0));
        const auto down = Message(61, i);
        ASSERT_TRUE(server->Send(down.data(), static_cast<int>(down.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                 client->GetPlayerID(), false));
        harness.PumpOnce();
    }
    ASSERT_TRUE(harness.PumpUntil(
        [&] {
            return Harness::Count(harness.ServerLog(), 60) == kCount &&
                   Harness::Count(harness.ClientLog(0), 61) == kCount;
        },
        8000));
    ASSERT_GT(*dropped, 5);

    for (const Statistics* statistics : {client->GetStatistics(), server->GetStatistics(client->GetPlayerID())}) {
        ASSERT_NE(statistics, nullptr);
        EXPECT_GT(statistics->messageResends, 0u);
        EXPECT_GE(statistics->packetsSent, kCount + statistics->messageResends);
        // Resent over sent bits reads as the share of packets lost: about one in ten is dropped.
        EXPECT_GT(statistics->messagesTotalBitsResent, 0u);
        const double loss = double(statistics->messagesTotalBitsResent) / statistics->totalBitsSent;
        EXPECT_GT(loss, 0.01);
        EXPECT_LT(loss, 0.5);
    }
}

TEST(NetlibLoopback, ServicingDuringALongLoadKeepsTheConnectionAndQueuesWhatArrives)
{
    // A load three times as long as the timeout: the client that services its connection now and
    // then stays, and so does the one whose game does nothing at all, served by its idle service.
    Settings settings = LoopbackSettings();
    settings.timeoutMilliseconds = 300;
    Harness harness;
    ServerInterface* server = StartServer(harness, 41118, 4, settings);
    ClientInterface* loading = ConnectClient(harness, 41118, "ALICE", settings);
    ClientInterface* frozen = ConnectClient(harness, 41118, "BOB", settings);
    harness.PumpFor(50);
    const size_t before = harness.ClientLog(0).size();

    uint32_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * settings.timeoutMilliseconds);
    for (int round = 0; round < 2000 && std::chrono::steady_clock::now() < end; ++round) {
        while (Packet* packet = server->Receive()) {
            harness.ServerLog().push_back(Received{packet->data[0], packet->playerId, {}});
            server->DeallocatePacket(packet);
        }
        if (round % 10 == 0) {
            const auto message = Message(61, sent++);
            server->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                         loading->GetPlayerID(), false);
            server->FlushSends();
        }
        loading->ServiceConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ASSERT_GE(std::chrono::steady_clock::now(), end) << "the load outlasted the timeout";
    EXPECT_EQ(Harness::Count(harness.ServerLog(), ID_CONNECTION_LOST), 0u);
    for (ClientInterface* client : {loading, frozen}) {
        EXPECT_TRUE(server->IsActivePlayerID(client->GetPlayerID()));
        EXPECT_TRUE(client->IsConnected());
    }

    // Nothing was handed out during the load; afterwards everything is there, in order.
    EXPECT_EQ(harness.ClientLog(0).size(), before);
    std::vector<uint32_t> order;
    while (Packet* packet = loading->Receive()) {
        if (packet->data[0] == 61) {
            order.push_back(ReadUInt32(packet->data + 1));
        }
        loading->DeallocatePacket(packet);
    }
    ASSERT_EQ(order.size(), sent);
    for (uint32_t i = 0; i < sent; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(NetlibLoopback, BroadcastSkipsTheExcludedPlayer)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41105, 4);
    ClientInterface* alice = ConnectClient(harness, 41105, "ALICE");
    ConnectClient(harness, 41105, "BOB");
    const auto message = Message(54, 9);
    ASSERT_TRUE(server->Send(message.data(), 5, HIGH_PRIORITY, RELIABLE_ORDERED, 3, alice->GetPlayerID(), true));
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(1), 54); }));
    harness.PumpFor(50);
    EXPECT_FALSE(Harness::Has(harness.ClientLog(0), 54));
}

TEST(NetlibLoopback, GracefulDisconnectIsADisconnectionOnEverySide)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41106, 4);
    ClientInterface* alice = ConnectClient(harness, 41106, "ALICE");
    ConnectClient(harness, 41106, "BOB");
    const SPeerId aliceId = alice->GetPlayerID();

    alice->Disconnect(300);
    EXPECT_FALSE(alice->IsConnected());
    ASSERT_TRUE(
        harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(1), ID_REMOTE_DISCONNECTION_NOTIFICATION); }));
    const Received* left = Harness::First(harness.ServerLog(), ID_DISCONNECTION_NOTIFICATION);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->from, aliceId);
    EXPECT_EQ(Harness::First(harness.ClientLog(1), ID_REMOTE_DISCONNECTION_NOTIFICATION)->from, aliceId);
    EXPECT_FALSE(Harness::Has(harness.ServerLog(), ID_CONNECTION_LOST));
    EXPECT_EQ(server->GetConnectedPlayers(), 1);

    server->Disconnect(300);
    EXPECT_FALSE(server->IsActive());
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(1), ID_DISCONNECTION_NOTIFICATION); }));
}

TEST(NetlibLoopback, KilledPeersAreLost)
{
    Harness harness;
    StartServer(harness, 41107, 4);
    ClientInterface* alice = ConnectClient(harness, 41107, "ALICE");
    ConnectClient(harness, 41107, "BOB");
    const SPeerId aliceId = alice->GetPlayerID();

    harness.KillClient(0);
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(1), ID_REMOTE_CONNECTION_LOST); }));
    EXPECT_EQ(Harness::First(harness.ServerLog(), ID_CONNECTION_LOST)->from, aliceId);
    EXPECT_FALSE(Harness::Has(harness.ServerLog(), ID_DISCONNECTION_NOTIFICATION));

    harness.KillServer();
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(1), ID_CONNECTION_LOST); }));
    const Received* lost = Harness::First(harness.ClientLog(1), ID_CONNECTION_LOST);
    ASSERT_EQ(lost->bytes.size(), 5u) << "with how long it heard nothing";
    EXPECT_GE(ReadUInt32(lost->bytes.data() + 1), LoopbackSettings().timeoutMilliseconds * 9 / 10);
    EXPECT_LT(ReadUInt32(lost->bytes.data() + 1), 5000u);
}

// The connection notices about one peer, in the order they came.
std::vector<unsigned char> NoticesAbout(const std::vector<Received>& log, const SPeerId& peer)
{
    std::vector<unsigned char> notices;
    for (const Received& received : log) {
        if (received.from == peer && received.id != ID_RECEIVED_STATIC_DATA && received.id != ID_REMOTE_STATIC_DATA &&
            received.id < ID_USER_PACKET_ENUM) {
            notices.push_back(received.id);
        }
    }
    return notices;
}

// A player whose game died comes back from the same address and port before the server's timeout:
// the old connection is lost at once, before the new one arrives, and its timeout never touches the
// new one.
TEST(NetlibLoopback, APlayerWhoComesBackFromTheSameAddressAndPortKeepsTheNewConnection)
{
    constexpr uint16_t kReturningPort = 41121;
    Harness harness;
    ServerInterface* server = StartServer(harness, 41120, 4);
    ConnectClient(harness, 41120, "BOB");
    const auto connectFromReturningPort = [&harness] {
        ClientInterface* client = harness.AddClient();
        EXPECT_TRUE(client->Connect("127.0.0.1", 41120, kReturningPort, 0, 30));
        EXPECT_TRUE(harness.PumpUntil([client] { return client->IsConnected(); }));
        return client;
    };
    const SPeerId aliceId = connectFromReturningPort()->GetPlayerID();
    ASSERT_TRUE(
        harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(0), ID_REMOTE_NEW_INCOMING_CONNECTION); }));

    harness.KillClient(1);
    ClientInterface* again = connectFromReturningPort();
    ASSERT_EQ(again->GetPlayerID(), aliceId);
    harness.PumpFor(2 * LoopbackSettings().timeoutMilliseconds);

    EXPECT_EQ(NoticesAbout(harness.ServerLog(), aliceId),
              (std::vector<unsigned char>{ID_NEW_INCOMING_CONNECTION, ID_CONNECTION_LOST, ID_NEW_INCOMING_CONNECTION}));
    EXPECT_EQ(NoticesAbout(harness.ClientLog(0), aliceId),
              (std::vector<unsigned char>{ID_REMOTE_NEW_INCOMING_CONNECTION, ID_REMOTE_CONNECTION_LOST,
                                          ID_REMOTE_NEW_INCOMING_CONNECTION}));
    EXPECT_TRUE(again->IsConnected());
    EXPECT_TRUE(server->IsActivePlayerID(aliceId));
    EXPECT_EQ(server->GetConnectedPlayers(), 2);

    // Messages to and from the player's id reach the new connection.
    const auto toPlayer = Message(61, 1);
    ASSERT_TRUE(server->Send(toPlayer.data(), 5, HIGH_PRIORITY, RELIABLE, 0, aliceId, false));
    const auto fromPlayer = Message(62, 2);
    ASSERT_TRUE(again->Send(fromPlayer.data(), 5, HIGH_PRIORITY, RELIABLE, 0));
    EXPECT_TRUE(harness.PumpUntil(
        [&] { return Harness::Has(harness.ClientLog(2), 61) && Harness::Has(harness.ServerLog(), 62); }));
}

TEST(NetlibLoopback, AFullServerRefusesANewcomer)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41108, 1);
    ConnectClient(harness, 41108, "ALICE");

    ClientInterface* late = harness.AddClient();
    ASSERT_TRUE(late->Connect("127.0.0.1", 41108, kAnyPort, 0, 30));
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(1), ID_NO_FREE_INCOMING_CONNECTIONS); }));
    EXPECT_EQ(Harness::First(harness.ClientLog(1), ID_NO_FREE_INCOMING_CONNECTIONS)->bytes,
              (std::vector<unsigned char>{ID_NO_FREE_INCOMING_CONNECTIONS, kRefusalServerFull}));
    harness.PumpFor(100);
    EXPECT_FALSE(late->IsConnected());
    EXPECT_EQ(Harness::Count(harness.ServerLog(), ID_NEW_INCOMING_CONNECTION), 1u);
    EXPECT_EQ(server->GetConnectedPlayers(), 1);
    EXPECT_FALSE(Harness::Has(harness.ClientLog(1), ID_CONNECTION_ATTEMPT_FAILED));
    EXPECT_FALSE(Harness::Has(harness.ClientLog(0), ID_REMOTE_NEW_INCOMING_CONNECTION));
}

// A server on a clock the test moves, and new clients from loopback addresses of the test's choosing.
class ClockedServer {
public:
    explicit ClockedServer(uint16_t port) : m_port(port)
    {
        Settings settings = LoopbackSettings();
        settings.clock = [now = now] { return *now; };
        host = StartServer(harness, port, 12, settings);
    }

    // Whether a new client from the address is let in; one that is not hears so and why (lastRefusal),
    // and vanishes.
    bool Admits(const char* address)
    {
        Settings from = LoopbackSettings();
        from.bindAddress = address;
        ClientInterface* client = harness.AddClient(from);
        const size_t index = m_clients++;
        EXPECT_TRUE(client->Connect("127.0.0.1", m_port, kAnyPort, 0, 30));
        EXPECT_TRUE(harness.PumpUntil([&] {
            return client->IsConnected() || Harness::Has(harness.ClientLog(index), ID_NO_FREE_INCOMING_CONNECTIONS);
        }));
        if (client->IsConnected()) {
            if (playersComeIntoPlay) {
                host->MarkInPlay(client->GetPlayerID());
            }
            return true;
        }
        const Received* refusal = Harness::First(harness.ClientLog(index), ID_NO_FREE_INCOMING_CONNECTIONS);
        lastRefusal = refusal && refusal->bytes.size() == 2 ? refusal->bytes[1] : kRefusalUnsaid;
        harness.KillClient(index);
        return false;
    }

    // The players let in go, and the server hears that they are lost.
    void LetInGo()
    {
        for (size_t index = 0; index < m_clients; ++index) {
            harness.KillClient(index);
        }
        const size_t in = Harness::Count(harness.ServerLog(), ID_NEW_INCOMING_CONNECTION);
        EXPECT_TRUE(harness.PumpUntil([&] { return Harness::Count(harness.ServerLog(), ID_CONNECTION_LOST) == in; }));
    }

    std::shared_ptr<uint32_t> now = std::make_shared<uint32_t>(5000);
    Harness harness;
    ServerInterface* host = nullptr;
    unsigned char lastRefusal = kRefusalUnsaid;
    // Whether each player let in is in play at once, holding none of the places kept for joiners.
    bool playersComeIntoPlay = false;

private:
    uint16_t m_port;
    size_t m_clients = 0;
};

// Connections from one address: four at once, then one a second; the others are refused at once and
// the game never hears of them. Refused newcomers that vanish at once hold no connection slot, so that
// another address is not held back by them. The players let in go between the steps, so that the
// address's bound on players at once stays out of the way.
TEST(NetlibLoopback, ConnectionsFromOneAddressFasterThanOneASecondAreRefusedAtOnce)
{
    ClockedServer server(41122);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(server.Admits("127.0.0.1")) << k;
    }
    for (int k = 0; k < 20; ++k) {
        EXPECT_FALSE(server.Admits("127.0.0.1")) << "one more at once, " << k;
        EXPECT_EQ(server.lastRefusal, kRefusalTooSoon) << k;
    }
    EXPECT_TRUE(server.Admits("127.0.0.2")) << "another address";
    server.LetInGo();
    *server.now += 999;
    EXPECT_FALSE(server.Admits("127.0.0.1")) << "before a second has passed";
    *server.now += 1;
    EXPECT_TRUE(server.Admits("127.0.0.1")) << "a second on";
    EXPECT_FALSE(server.Admits("127.0.0.1"));
    server.LetInGo();
    *server.now += 10000;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(server.Admits("127.0.0.1")) << "four at once again after a quiet while, " << k;
    }
    server.harness.PumpFor(100);
    EXPECT_EQ(Harness::Count(server.harness.ServerLog(), ID_NEW_INCOMING_CONNECTION), 10u);
}

// However slowly they come, at most four players from one address at once: one address that opens a
// connection a second and holds each cannot fill the server, and another address still gets in.
TEST(NetlibLoopback, AtMostFourPlayersFromOneAddressAtOnce)
{
    ClockedServer server(41123);
    server.playersComeIntoPlay = true;
    const auto aSecondOnAdmits = [&server](const char* address) {
        *server.now += 1000;
        return server.Admits(address);
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(aSecondOnAdmits("127.0.0.1")) << k;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(aSecondOnAdmits("127.0.0.1")) << "a fifth, a second after the last, " << k;
        EXPECT_EQ(server.lastRefusal, kRefusalAddressFull) << k;
    }
    EXPECT_TRUE(aSecondOnAdmits("127.0.0.2")) << "another address";
    server.harness.KillClient(0);
    ASSERT_TRUE(server.harness.PumpUntil([&] { return Harness::Has(server.harness.ServerLog(), ID_CONNECTION_LOST); }));
    EXPECT_TRUE(aSecondOnAdmits("127.0.0.1")) << "one of the four gone";
    EXPECT_EQ(Harness::Count(server.harness.ServerLog(), ID_NEW_INCOMING_CONNECTION), 6u);
}

// A player's game died and a new one comes from the same address and port while the address has used
// up its connection credit: the newcomer is refused, and the earlier connection, which may still be the
// player's, goes on until it ends by itself.
TEST(NetlibLoopback, AConnectionTheCreditRefusesLeavesTheEarlierOneFromItsPortAsItWas)
{
    constexpr uint16_t kReturningPort = 41125;
    auto now = std::make_shared<uint32_t>(5000);
    Settings settings = LoopbackSettings();
    settings.clock = [now] { return *now; };
    settings.timeoutMilliseconds = 10000;
    Harness harness;
    ServerInterface* server = StartServer(harness, 41124, 12, settings);
    const auto connect = [&harness](uint16_t port) {
        ClientInterface* client = harness.AddClient();
        EXPECT_TRUE(client->Connect("127.0.0.1", 41124, port, 0, 30));
        EXPECT_TRUE(harness.PumpUntil([client] { return client->IsConnected(); }));
        return client;
    };
    const SPeerId player = connect(kReturningPort)->GetPlayerID();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(connect(kAnyPort)->IsConnected()) << k;
    }
    harness.KillClient(0);
    ClientInterface* again = harness.AddClient();
    ASSERT_TRUE(again->Connect("127.0.0.1", 41124, kReturningPort, 0, 30));
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(4), ID_NO_FREE_INCOMING_CONNECTIONS); }));
    harness.PumpFor(100);

    EXPECT_FALSE(again->IsConnected());
    EXPECT_TRUE(server->IsActivePlayerID(player)) << "the earlier connection goes on";
    EXPECT_EQ(NoticesAbout(harness.ServerLog(), player), (std::vector<unsigned char>{ID_NEW_INCOMING_CONNECTION}));
    EXPECT_EQ(server->GetConnectedPlayers(), 4);
}

// The failure says how long the client waited: at least the layer's timeout of a second.
TEST(NetlibLoopback, AnUnansweredConnectionAttemptFails)
{
    Harness harness;
    ClientInterface* client = harness.AddClient();
    ASSERT_TRUE(client->Connect("127.0.0.1", 41109, kAnyPort, 0, 30));
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(0), ID_CONNECTION_ATTEMPT_FAILED); }));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->GetPlayerID(), UNASSIGNED_PLAYER_ID);
    const Received* failure = Harness::First(harness.ClientLog(0), ID_CONNECTION_ATTEMPT_FAILED);
    ASSERT_EQ(failure->bytes.size(), 5u);
    EXPECT_GE(ReadUInt32(failure->bytes.data() + 1), LoopbackSettings().timeoutMilliseconds);
}

// Players not yet in play hold four places, from any addresses, and beyond them one place per address:
// four addresses whose connections never come into play leave the rest of the server to others. Places
// in play count only against the server's and the address's bounds.
TEST(NetlibLoopback, PlayersNotYetInPlayHoldFourPlacesAndOnePerAddressBeyond)
{
    ClockedServer server(41126);
    const auto aSecondOnAdmits = [&server](const char* address) {
        *server.now += 1000;
        return server.Admits(address);
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(aSecondOnAdmits("127.0.0.2")) << "four joiners together, " << k;
    }
    for (const char* address : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        EXPECT_TRUE(aSecondOnAdmits(address)) << address;
        EXPECT_FALSE(aSecondOnAdmits(address)) << "a second joiner of " << address;
        EXPECT_EQ(server.lastRefusal, kRefusalTooSoon) << address;
    }
    EXPECT_TRUE(aSecondOnAdmits("127.0.0.6")) << "an honest joiner";

    const uint32_t third = 0x0300007Fu;  // 127.0.0.3 as the layer holds it
    for (const Received& arrival : server.harness.ServerLog()) {
        if (arrival.id == ID_NEW_INCOMING_CONNECTION && arrival.from.binaryAddress == third) {
            server.host->MarkInPlay(arrival.from);
        }
    }
    EXPECT_TRUE(aSecondOnAdmits("127.0.0.3")) << "its first player in play";
    EXPECT_FALSE(aSecondOnAdmits("127.0.0.3"));
    EXPECT_EQ(server.lastRefusal, kRefusalTooSoon);
}

TEST(NetlibLoopback, DiscoveryFindsAServerWithRoomAndNotAFullOne)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41110, 1);
    const char reply[] = "static data of the server";
    server->SetOfflinePingResponse(reply, sizeof reply);

    ClientInterface* searcher = harness.AddClient();
    searcher->PingServer(41110, kAnyPort, true);
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(0), ID_PONG); }));
    const Received* pong = Harness::First(harness.ClientLog(0), ID_PONG);
    ASSERT_EQ(pong->bytes.size(), 5 + sizeof reply);
    EXPECT_LT(ReadUInt32(pong->bytes.data() + 1), 1000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(pong->bytes.data() + 5), reply);
    EXPECT_EQ(PeerIdText(pong->from), "127.0.0.1:41110");

    ConnectClient(harness, 41110, "ALICE");
    harness.ClientLog(0).clear();
    searcher->PingServer(41110, kAnyPort, true);
    harness.PumpFor(150);
    EXPECT_FALSE(Harness::Has(harness.ClientLog(0), ID_PONG));

    // Asked for every server, a full one answers too.
    searcher->PingServer(41110, kAnyPort, false);
    EXPECT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ClientLog(0), ID_PONG); }));
}

TEST(NetlibLoopback, ATimeStampIsRewrittenIntoTheReceiversClock)
{
    constexpr uint32_t kSkew = 123456;
    Settings serverSettings = LoopbackSettings();
    serverSettings.clock = [] { return CounterMilliseconds() + kSkew; };
    Harness harness;
    ServerInterface* server = StartServer(harness, 41111, 4, serverSettings);
    ClientInterface* client = ConnectClient(harness, 41111, "ALICE");
    ASSERT_TRUE(harness.PumpUntil([&] { return server->GetLastPing(client->GetPlayerID()) >= 0; }));

    const uint32_t sentAt = CounterMilliseconds();
    std::vector<unsigned char> stamped{ID_TIMESTAMP};
    AppendUInt32(&stamped, sentAt);
    stamped.push_back(56);
    stamped.push_back(1);
    ASSERT_TRUE(client->Send(stamped.data(), static_cast<int>(stamped.size()), MEDIUM_PRIORITY, RELIABLE, 0));
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ServerLog(), ID_TIMESTAMP); }));
    const Received* received = Harness::First(harness.ServerLog(), ID_TIMESTAMP);
    ASSERT_EQ(received->bytes.size(), stamped.size());
    // The offset comes from a ping whose round trip bounds its error by half.
    const auto error = static_cast<int32_t>(ReadUInt32(received->bytes.data() + 1) - (sentAt + kSkew));
    EXPECT_LE(std::abs(error), server->GetLastPing(client->GetPlayerID()) / 2 + 2);
    EXPECT_EQ(received->bytes[5], 56);
}

// The server's layer writes nothing of a player's dropped packets: it hands their count and the last
// one's reason to the game, which counts them against the player.
TEST(NetlibLoopback, ForgedNoticesAndCutStampsAreDroppedCountedForTheGameAndLaterPacketsStillArrive)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41112, 4);
    ClientInterface* client = ConnectClient(harness, 41112, "ALICE");
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Has(harness.ServerLog(), ID_RECEIVED_STATIC_DATA); }));
    const size_t before = harness.ServerLog().size();

    const std::vector<std::vector<unsigned char>> bad = {
        {ID_NEW_INCOMING_CONNECTION},
        {ID_TIMESTAMP, 1, 2, 3},
        {ID_TIMESTAMP, 1, 2, 3, 4, ID_DISCONNECTION_NOTIFICATION},
    };
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 10; ++round) {
        for (const auto& packet : bad) {
            ASSERT_TRUE(
                client->Send(packet.data(), static_cast<int>(packet.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0));
        }
    }
    const auto good = Message(48, 0);
    ASSERT_TRUE(client->Send(good.data(), 5, HIGH_PRIORITY, RELIABLE_ORDERED, 0));
    const bool arrived = harness.PumpUntil([&] { return Harness::Has(harness.ServerLog(), 48); });
    const std::string written = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(harness.ServerLog().size(), before + 1);
    EXPECT_EQ(written.find("dropped"), std::string::npos) << written;

    const char* why = nullptr;
    EXPECT_EQ(server->TakeDroppedPackets(client->GetPlayerID(), &why), 10 * bad.size());
    EXPECT_STREQ(why, "a time-stamped packet with a reserved id");
    EXPECT_EQ(server->TakeDroppedPackets(client->GetPlayerID(), &why), 0u) << "each is handed over once";
    EXPECT_EQ(server->TakeDroppedPackets(UNASSIGNED_PLAYER_ID, &why), 0u);
}

TEST(NetlibLoopback, AFloodingPeerCannotHoldBackTheOtherPeersPackets)
{
    // Each frame the flooder sends more than the game takes in a frame (each send a datagram of its
    // own, few enough for the socket's buffer), the honest client one message; the game takes at most
    // kTakenPerFrame packets a frame, as its receive loop does.
    constexpr int kFrames = 12;
    constexpr int kFloodPerFrame = 450;
    constexpr int kTakenPerFrame = 300;
    static_assert(Endpoint::kMaxWaitingPacketsPerPeer < kTakenPerFrame, "a flooder's waiting packets fit a frame");
    Harness harness;
    ServerInterface* server = StartServer(harness, 41119, 4);
    ClientInterface* flooder = ConnectClient(harness, 41119, "FLOOD");
    ClientInterface* honest = ConnectClient(harness, 41119, "ALICE");
    ASSERT_TRUE(harness.PumpUntil([&] { return Harness::Count(harness.ServerLog(), ID_RECEIVED_STATIC_DATA) == 2; }));

    uint32_t flooded = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        for (int k = 0; k < kFloodPerFrame; ++k) {
            const auto message = Message(61, flooded++);
            flooder->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0);
        }
        const auto message = Message(62, static_cast<uint32_t>(frame));
        ASSERT_TRUE(honest->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flooder->ServiceConnections();
        honest->ServiceConnections();

        server->ServiceConnections();
        bool heard = false;
        for (int taken = 0; taken < kTakenPerFrame; ++taken) {
            Packet* packet = server->Receive();
            if (!packet) {
                break;
            }
            heard = heard || (packet->data[0] == 62 && ReadUInt32(packet->data + 1) == static_cast<uint32_t>(frame));
            server->DeallocatePacket(packet);
        }
        EXPECT_TRUE(heard) << "the honest message of this frame was taken in this frame";
    }
    const Statistics* statistics = server->GetStatistics(flooder->GetPlayerID());
    ASSERT_NE(statistics, nullptr);
    EXPECT_GT(statistics->messagesDroppedOverWaitingLimit, 0u);
    EXPECT_EQ(server->GetStatistics(honest->GetPlayerID())->messagesDroppedOverWaitingLimit, 0u);
    const char* why = nullptr;
    EXPECT_EQ(server->TakeDroppedPackets(flooder->GetPlayerID(), &why), statistics->messagesDroppedOverWaitingLimit)
        << "the game charges them to the flooder's budget";
    EXPECT_STREQ(why, "a packet over the waiting limit");
    EXPECT_EQ(server->TakeDroppedPackets(honest->GetPlayerID(), &why), 0u);
}

TEST(NetlibLoopback, InvalidOrUnconnectedSendsFail)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41113, 4);
    ClientInterface* client = harness.AddClient();
    const auto message = Message(60, 1);
    EXPECT_FALSE(client->Send(message.data(), 5, HIGH_PRIORITY, RELIABLE, 0)) << "not connected";
    EXPECT_FALSE(server->Send(message.data(), 5, HIGH_PRIORITY, RELIABLE, 0, UNASSIGNED_PLAYER_ID, false));
    EXPECT_EQ(client->GetStatistics(), nullptr);

    ASSERT_TRUE(client->Connect("127.0.0.1", 41113, kAnyPort, 0, 30));
    ASSERT_TRUE(harness.PumpUntil([&] { return client->IsConnected(); }));
    EXPECT_FALSE(client->Send(message.data(), 5, HIGH_PRIORITY, RELIABLE, NUMBER_OF_ORDERED_STREAMS));
    EXPECT_FALSE(client->Send(message.data(), 5, SYSTEM_PRIORITY, RELIABLE, 0));
    EXPECT_FALSE(client->Send(message.data(), 5, HIGH_PRIORITY, static_cast<PacketReliability>(0), 0));
    EXPECT_FALSE(client->Send(message.data(), 0, HIGH_PRIORITY, RELIABLE, 0));
    EXPECT_TRUE(client->Send(message.data(), 5, HIGH_PRIORITY, RELIABLE, NUMBER_OF_ORDERED_STREAMS - 1));
    EXPECT_FALSE(client->Connect("127.0.0.1", 41113, kAnyPort, 0, 30)) << "already connected";
}

TEST(NetlibLoopback, ASecondServerOnATakenPortDoesNotStart)
{
    Harness first;
    StartServer(first, 41115, 4);
    Harness second;
    ServerInterface* server = second.AddServer();
    EXPECT_FALSE(server->Start(4, 0, 0, 41115));
    EXPECT_FALSE(server->IsActive());
}

TEST(NetlibLoopback, OccasionalPingingKeepsThePingFigures)
{
    Harness harness;
    ServerInterface* server = StartServer(harness, 41114, 4);
    ClientInterface* client = ConnectClient(harness, 41114, "ALICE");
    client->StartOccasionalPing();
    server->StartOccasionalPing();
    ASSERT_TRUE(harness.PumpUntil(
        [&] { return client->GetLastPing() >= 0 && server->GetLastPing(client->GetPlayerID()) >= 0; }));
    EXPECT_LT(client->GetLastPing(), 100);
    EXPECT_GE(client->GetAveragePing(), 0);
    EXPECT_EQ(server->GetLastPing(UNASSIGNED_PLAYER_ID), -1);
}

// A client of ENet's own that answers the server's pings in the layer's words, echoing a time of its
// choosing: the server measures its round trip from the pings it sent, so an answer echoing a time it
// never sent (here, 0.8 s before the ping) counts for nothing, and the honest answer after them measures
// the loopback's own round trip. An honest answer that comes late, after a stall held it past ten later
// pings, measures nothing either, and is no fault of the client's.
TEST(NetlibLoopback, APingAnswerEchoingATimeTheServerNeverSentMeasuresNothing)
{
    constexpr uint16_t kPort = 41188;
    constexpr uint32_t kEarlier = 800;
    Harness harness;
    ServerInterface* server = StartServer(harness, kPort, 4);
    ENetAddress local{};
    enet_address_set_host_ip(&local, "127.0.0.1");
    local.port = 0;
    ENetHost* raw = enet_host_create(&local, 1, 1 + 2 * NUMBER_OF_ORDERED_STREAMS, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = kPort;
    ENetPeer* peer = enet_host_connect(raw, &to, 1 + 2 * NUMBER_OF_ORDERED_STREAMS, 0);
    ASSERT_NE(peer, nullptr);
    bool honest = false;
    bool holding = false;
    std::vector<SystemMessage> held;
    int answered = 0;
    const auto answer = [&](const SystemMessage& ping, uint32_t echoed) {
        SystemMessage pong;
        pong.kind = SystemKind::Pong;
        pong.time = ping.time;
        pong.echoedTime = echoed;
        const std::vector<unsigned char> bytes = EncodeSystemMessage(pong);
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED));
        ++answered;
    };
    // One round of the raw client: every ping of the server answered, early or honestly, or held.
    const auto answerPings = [&] {
        ENetEvent event;
        while (enet_host_service(raw, &event, 0) > 0) {
            SystemMessage ping;
            if (event.type == ENET_EVENT_TYPE_RECEIVE && event.channelID == 0 &&
                ParseSystemMessage(event.packet->data, event.packet->dataLength, &ping) &&
                ping.kind == SystemKind::Ping) {
                if (holding) {
                    held.push_back(ping);
                } else {
                    answer(ping, honest ? ping.time : ping.time - kEarlier);
                }
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
        enet_host_flush(raw);
        return false;
    };
    const SPeerId rawId{0x0100007fu, raw->address.port, 0};
    ASSERT_TRUE(harness.PumpUntil([&] { return answerPings(), answered >= 3; }));
    harness.PumpUntil([&] { return answerPings(); }, 300);
    EXPECT_LT(server->GetAveragePing(rawId), static_cast<int>(kEarlier) / 2) << "no early echo counted";
    EXPECT_GT(server->TakeDroppedPackets(rawId, nullptr), 0u) << "the early echoes are the client's fault";
    holding = true;
    ASSERT_TRUE(harness.PumpUntil([&] { return answerPings(), held.size() >= 10; }, 10000));
    answer(held.front(), held.front().time);
    enet_host_flush(raw);
    harness.PumpUntil([&] { return answerPings(); }, 100);
    EXPECT_EQ(server->GetLastPing(rawId), -1) << "the late answer measured nothing";
    EXPECT_EQ(server->TakeDroppedPackets(rawId, nullptr), 0u) << "nor is it a fault";
    holding = false;
    honest = true;
    const int before = answered;
    ASSERT_TRUE(harness.PumpUntil([&] { return answerPings(), answered > before; }));
    harness.PumpUntil([&] { return answerPings(); }, 100);
    EXPECT_GE(server->GetAveragePing(rawId), 0) << "the honest answer measured";
    EXPECT_LT(server->GetAveragePing(rawId), 100);
    enet_peer_reset(peer);
    enet_host_destroy(raw);
}

}  // namespace
