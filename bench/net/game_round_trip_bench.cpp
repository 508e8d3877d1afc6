// The round trip of a reliable game message (the equipment flag, 51) over loopback, against the same
// round trip on the bare network layer: a bare server echoes what it gets. Bare: the client sends the
// message's bytes and takes the echo from its interface. Game layer: the multiplayer facade packs the
// message and sends it as a client, and its frame's receive loop reads the echo and applies it to a
// car of its world. Both use the game's ports on 127.0.0.1; run one at a time.
#include "net/multiplayer.h"
#include "net/net_client.h"
#include "net/static_data.h"
#include "platform/netlib/network_factory.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

constexpr std::uint16_t kServerPort = 6004;
constexpr std::uint16_t kClientPort = 6005;
constexpr auto kPatience = std::chrono::seconds(2);

netlib::Settings Loopback()
{
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    settings.discoveryAddress = "127.0.0.1";
    return settings;
}

// A bare server that sends every game message back to its sender.
class CEchoServer {
public:
    CEchoServer() : m_server(netlib::NetworkFactory::GetServerInterface(Loopback()))
    {
        const auto record = gd::WriteServerStaticData(gd::SServerStaticData{});
        m_server->SetStaticServerData(record.data(), static_cast<int>(record.size()));
        m_started = m_server->Start(4, 0, 0, kServerPort);
    }
    ~CEchoServer()
    {
        m_server->Disconnect(100);
        netlib::NetworkFactory::DestroyServerInterface(m_server);
    }
    CEchoServer(const CEchoServer&) = delete;
    CEchoServer& operator=(const CEchoServer&) = delete;

    bool Started() const { return m_started; }
    void Echo()
    {
        while (netlib::Packet* packet = m_server->Receive()) {
            if (gd::IsGameMessageId(gd::ReadMessageId(packet->data, static_cast<int>(packet->length)))) {
                const gd::SSendParameters send = gd::GetSendParameters(packet->data[0]);
                m_server->Send(packet->data, static_cast<int>(packet->length), send.priority, send.reliability,
                               send.channel, packet->playerId, false);
            }
            m_server->DeallocatePacket(packet);
        }
    }

private:
    netlib::ServerInterface* m_server;
    bool m_started = false;
};

// Echoes and runs the client's side until the condition holds or the patience runs out.
bool PumpUntil(CEchoServer& server, const std::function<void()>& client, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
        server.Echo();
        client();
        if (condition()) {
            return true;
        }
    }
    return false;
}

void BM_BareReliableRoundTrip(benchmark::State& state)
{
    CEchoServer server;
    netlib::ClientInterface* client = netlib::NetworkFactory::GetClientInterface(Loopback());
    bool echoed = false;
    const auto receive = [client, &echoed] {
        while (netlib::Packet* packet = client->Receive()) {
            echoed = echoed || packet->data[0] == gd::ID_VEHICLE_FLAG;
            client->DeallocatePacket(packet);
        }
    };
    if (!server.Started() || !client->Connect("127.0.0.1", kServerPort, kClientPort, 0, 30) ||
        !PumpUntil(server, receive, [client] { return client->IsConnected(); })) {
        state.SkipWithError("no loopback connection");
    } else {
        gd::CBitStream stream;
        gd::SVehicleFlagMessage{1, true}.Write(stream);
        const gd::SSendParameters send = gd::GetSendParameters(gd::ID_VEHICLE_FLAG);
        for (auto _ : state) {
            echoed = false;
            client->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel);
            if (!PumpUntil(server, receive, [&echoed] { return echoed; })) {
                state.SkipWithError("echo lost");
                break;
            }
        }
    }
    client->Disconnect(100);
    netlib::NetworkFactory::DestroyClientInterface(client);
}
BENCHMARK(BM_BareReliableRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GameLayerReliableRoundTrip(benchmark::State& state)
{
    CEchoServer server;
    gd::CWorldEntity& world = *gd::GetWorld();
    gd::CRoadWarrior own(0, 0);
    gd::CRoadWarrior other(1, 1);
    own.isLocalPlayer = true;
    for (gd::CRoadWarrior* car : {&own, &other}) {
        car->alive = true;
        world.roadWarriors.push_back(car);
        world.vehicles.push_back(car);
    }
    gd::CMultiplayer& multiplayer = gd::GetMultiplayer();
    multiplayer.Shutdown();
    multiplayer.SetNetworkSettings(Loopback());
    const auto frame = [&multiplayer] { multiplayer.Update(); };
    if (!server.Started() || !multiplayer.Connect("127.0.0.1", kServerPort, kClientPort) ||
        !PumpUntil(server, frame, [&multiplayer] { return !multiplayer.GetClient()->IsConnecting(); })) {
        state.SkipWithError("no loopback connection");
    } else {
        const gd::SSendParameters send = gd::GetSendParameters(gd::ID_VEHICLE_FLAG);
        for (auto _ : state) {
            const bool wanted = !other.equipment;
            gd::CBitStream stream;
            gd::SVehicleFlagMessage{1, wanted}.Write(stream);
            multiplayer.Send(stream, send, nullptr);
            if (!PumpUntil(server, frame, [&other, wanted] { return other.equipment == wanted; })) {
                state.SkipWithError("echo lost");
                break;
            }
        }
    }
    multiplayer.Shutdown();
    world.roadWarriors.clear();
    world.vehicles.clear();
}
BENCHMARK(BM_GameLayerReliableRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
