// Round trip of a 64-byte reliable message over loopback: the client sends, the server echoes,
// the client receives.
#include "platform/netlib/network_factory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace netlib;

constexpr uint16_t kPort = 41190;
// Bounds the connection wait and each PumpUntil call separately, so connecting can take nearly
// twice this long.
constexpr auto kPatience = std::chrono::seconds(2);

Settings Loopback()
{
    Settings settings = DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    settings.discoveryAddress = "127.0.0.1";
    return settings;
}

// Serves the client's messages back to it; returns the first packet of the wanted id the client gets.
bool PumpUntil(ServerInterface* server, ClientInterface* client, unsigned char wanted)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    // Polls both ends without sleeping, so no sleep interval is added to the measured time.
    while (std::chrono::steady_clock::now() < end) {
        while (Packet* packet = server->Receive()) {
            // Packets with another first byte are freed without an echo.
            if (packet->data[0] == wanted) {
                server->Send(packet->data, static_cast<int>(packet->length), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                             packet->playerId, false);
            }
            server->DeallocatePacket(packet);
        }
        while (Packet* packet = client->Receive()) {
            // The id is read before the packet is handed back, as its data must not be touched
            // afterwards.
            const bool found = packet->data[0] == wanted;
            client->DeallocatePacket(packet);
            if (found) {
                return true;
            }
        }
    }
    return false;
}

void BM_ReliableRoundTrip64Bytes(benchmark::State& state)
{
    ServerInterface* server = NetworkFactory::GetServerInterface(Loopback());
    ClientInterface* client = NetworkFactory::GetClientInterface(Loopback());
    // The client tries to connect only if the server started; if either call fails, the wait below
    // is skipped.
    const bool started = server->Start(4, 0, 0, kPort) && client->Connect("127.0.0.1", kPort, 0, 0, 30);
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (started && !client->IsConnected() && std::chrono::steady_clock::now() < end) {
        PumpUntil(server, client, 0);
    }
    if (!client->IsConnected()) {
        state.SkipWithError("no loopback connection");
    } else {
        std::vector<unsigned char> message(64, 0x5A);
        // The first byte is the id that PumpUntil matches on both sides, so it must equal the 60
        // passed below.
        message[0] = 60;
        for (auto _ : state) {
            // The next message goes out only after this one's echo, so one iteration is one round
            // trip.
            client->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0);
            if (!PumpUntil(server, client, 60)) {
                state.SkipWithError("echo lost");
                break;
            }
        }
    }
    client->Disconnect(100);
    server->Disconnect(100);
    NetworkFactory::DestroyClientInterface(client);
    NetworkFactory::DestroyServerInterface(server);
}
// Wall-clock time, not this thread's CPU time, sets the iteration count, so time spent waiting
// counts.
BENCHMARK(BM_ReliableRoundTrip64Bytes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
