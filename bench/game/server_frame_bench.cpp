// The listen server's frame (update and draw, 1/60 s) on the staged sample level, with no clients and
// with 15 clients on loopback addresses of their own. Each client joined, said it is ready, put its car
// into play beside the first spawn point and sends its car's motion every frame, as a client does at its full rate; the
// server applies each and relays it to the other ready clients. The clients' own sending and receiving is kept out of
// the measured time. Binds the game's ports on 127.0.0.x; run one at a time, pinned to one core.
#include "base/vehicle_class.h"
#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "net/client_claims.h"
#include "net/game_messages.h"
#include "net/multiplayer.h"
#include "platform/netlib/network_factory.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
constexpr auto kPatience = std::chrono::seconds(5);

netlib::Settings Loopback(const std::string& address)
{
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = address;
    settings.discoveryAddress = "127.0.0.1";
    return settings;
}

void Frame(gd::CGame& game)
{
    game.Update(kFrame);
    game.Draw(kFrame);
}

// A player on its own loopback address: connects, takes its car from the join message, and sends.
class CBenchClient {
public:
    explicit CBenchClient(int number)
        : m_interface(netlib::NetworkFactory::GetClientInterface(Loopback("127.0.0." + std::to_string(number + 2))))
    {
        m_interface->Connect("127.0.0.1", 6004, 6005, 0, 0);
    }
    ~CBenchClient()
    {
        m_interface->Disconnect(0);
        netlib::NetworkFactory::DestroyClientInterface(m_interface);
    }
    CBenchClient(const CBenchClient&) = delete;
    CBenchClient& operator=(const CBenchClient&) = delete;

    // Reads what arrived; the join message gives the car and is answered with the ready message.
    void Receive()
    {
        while (netlib::Packet* packet = m_interface->Receive()) {
            if (gd::ReadMessageId(packet->data, static_cast<int>(packet->length)) == gd::ID_JOIN) {
                auto stream = gd::CBitStream::CBitStreamFromData(packet->data, static_cast<int>(packet->length), false);
                gd::SMessageHeader header;
                gd::SJoinMessage join;
                if (gd::ReadMessageHeader(stream, &header) && join.Read(stream)) {
                    car = join.roadWarrior;
                    Send(gd::SClientReadyMessage{}, gd::ID_CLIENT_READY);
                }
            }
            m_interface->DeallocatePacket(packet);
        }
    }

    // Puts its car into play beside the first spawn point, as the spawn screen does.
    void SendPlacement(const gd::CWorldEntity& world, int number)
    {
        if (car >= world.roadWarriors.size() || world.spawnPoints.empty()) {
            return;
        }
        const gd::Vec3 at = world.spawnPoints.front()->position;
        gd::SVehiclePlacementMessage placement;
        placement.vehicle = world.roadWarriors[car]->slot;
        placement.position = {at.x + 12.0f * static_cast<float>(number % 4), at.y + 3.0f,
                              at.z + 12.0f * static_cast<float>(number / 4)};
        placement.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
        placement.player = true;
        Send(placement, gd::ID_VEHICLE_PLACEMENT);
    }

    // The motion of its car where the server has it, as its owner would report it.
    void SendMotion(const gd::CWorldEntity& world)
    {
        if (car >= world.roadWarriors.size()) {
            return;
        }
        const gd::CRoadWarrior& own = *world.roadWarriors[car];
        gd::SVehicleMotionMessage motion;
        motion.stamp = gd::GetNetTime();
        motion.vehicle = own.slot;
        motion.position = {own.position.x, own.position.y, own.position.z};
        motion.orientation = {own.orientation.x, own.orientation.y, own.orientation.z, own.orientation.w};
        motion.hasVelocities = true;
        motion.velocity = {own.velocity.x, own.velocity.y, own.velocity.z};
        Send(motion, gd::ID_VEHICLE_MOTION);
    }

    // Its car in the road-warrior list, from the join message; messages name the car by its vehicle slot.
    std::uint8_t car = 255;

private:
    template <typename Message> void Send(const Message& message, int id)
    {
        gd::CBitStream stream;
        message.Write(stream);
        const gd::SSendParameters send = gd::GetSendParameters(id);
        m_interface->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel);
    }

    netlib::ClientInterface* m_interface;
};

void BM_ServerFrame(benchmark::State& state)
{
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    gd::GetMultiplayer().SetNetworkSettings(Loopback("127.0.0.1"));
    if (!run.ready || !run.nullVideo || !game.StartServer()) {
        state.SkipWithError("the staged level could not be served");
        return;
    }
    std::vector<std::unique_ptr<CBenchClient>> clients;
    for (int k = 0; k < state.range(0); ++k) {
        clients.push_back(std::make_unique<CBenchClient>(k));
    }
    const auto receiveAll = [&clients] {
        for (auto& client : clients) {
            client->Receive();
        }
    };
    const auto end = std::chrono::steady_clock::now() + kPatience;
    std::size_t ready = 0;
    while (ready < clients.size() && std::chrono::steady_clock::now() < end) {
        Frame(game);
        receiveAll();
        ready = 0;
        for (const auto& [peer, player] : gd::GetMultiplayer().GetPlayers()) {
            ready += player->ready ? 1 : 0;
        }
    }
    if (ready < clients.size()) {
        state.SkipWithError("not every client joined");
    } else {
        // The host puts a car into play once a player on the spawn page could have, after joining.
        const auto prepared =
            std::chrono::steady_clock::now() +
            std::chrono::duration<double>(gd::PlacementPreparationSeconds(*game.pWorld, gd::kVehicleClassLight) + 0.1);
        while (std::chrono::steady_clock::now() < prepared) {
            Frame(game);
            receiveAll();
        }
        for (std::size_t k = 0; k < clients.size(); ++k) {
            clients[k]->SendPlacement(*game.pWorld, static_cast<int>(k));
        }
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Frame(game);
            receiveAll();
        }
        for (auto _ : state) {
            state.PauseTiming();
            for (auto& client : clients) {
                client->SendMotion(*game.pWorld);
                client->Receive();
            }
            state.ResumeTiming();
            Frame(game);
        }
    }
    state.counters["clients"] = static_cast<double>(ready);
    // The clients' cars alive on the server, so that their motion was applied, not dropped.
    int alive = 0;
    for (const auto& client : clients) {
        alive +=
            client->car < game.pWorld->roadWarriors.size() && game.pWorld->roadWarriors[client->car]->alive ? 1 : 0;
    }
    state.counters["client_cars_alive"] = alive;
    clients.clear();
    game.EndGame(true, 0.0f);
    game.Update(kFrame);
}
BENCHMARK(BM_ServerFrame)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
