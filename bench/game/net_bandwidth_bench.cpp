// The network's bandwidth in a served game: the staged sample level hosted as `-server` hosts it, on
// loopback, with fifteen scripted players that the server gives road warriors, so that all sixteen are
// players. The host puts every player's car into play at its place on the grid, then each player sends
// its motion and weapon state every 0.05 s round a 50-unit circle; the host's car drives in a circle
// under held keys; the level's server-driven vehicles run as they do.
// Down per player: the bytes of the datagrams its socket received (the layer's framing included) a
// second, and the datagrams themselves and the bytes with their UDP and IP headers; the goal is at most
// 4 KB/s for the mean of the fifteen with the cars on a 4 x 4 grid 768 units apart; the same with all
// sixteen within 400 units is reported, not held to the goal. Beside it the game-message bytes
// delivered, by id, and their ratio (the layer's overhead). The frames keep to the wall clock, so each
// case takes BANDWIDTH_SECONDS (default 60) and a few seconds to settle.

#include "base/vehicle_class.h"
#include "bench/game/staged_game_run.h"
#include "game/game.h"
#include "net/game_messages.h"
#include "net/multiplayer.h"
#include "platform/netlib/network_factory.h"
#include "presentation/ui/ui_entity.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPlayers = 15;
constexpr int kGridColumns = 4;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kSendInterval = 0.05;
constexpr double kSettleSeconds = 3.0;
constexpr float kCircleRadius = 50.0f;
constexpr float kCircleSpeed = 20.0f;
// What each datagram carries besides its payload on the wire: its IPv4 and UDP headers.
constexpr double kUdpIpHeaderBytes = 28.0;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A player on its own loopback address that counts every datagram its socket receives.
class CBandwidthPlayer {
public:
    explicit CBandwidthPlayer(const std::string& address)
    {
        netlib::Settings settings = netlib::DefaultSettings();
        settings.bindAddress = address;
        settings.dropIncoming = [this](const unsigned char*, size_t length) {
            socketBytes += length;
            ++socketDatagrams;
            return false;
        };
        m_interface = netlib::NetworkFactory::GetClientInterface(settings);
    }
    ~CBandwidthPlayer()
    {
        m_interface->Disconnect(50);
        netlib::NetworkFactory::DestroyClientInterface(m_interface);
    }
    CBandwidthPlayer(const CBandwidthPlayer&) = delete;
    CBandwidthPlayer& operator=(const CBandwidthPlayer&) = delete;

    bool Connect() { return m_interface->Connect("127.0.0.1", gd::CGame::kServerPort, gd::CGame::kClientPort, 0, 0); }

    template <typename Message> void Send(const Message& message)
    {
        gd::CBitStream stream;
        message.Write(stream);
        const int id = gd::ReadMessageId(stream.Data(), stream.BytesUsed());
        const gd::SSendParameters send = gd::GetSendParameters(id);
        m_interface->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel);
    }

    // Sends what it queued, then takes what arrived: the join gives the car and is answered with the
    // ready message.
    void Receive()
    {
        m_interface->FlushSends();
        while (netlib::Packet* packet = m_interface->Receive()) {
            const int length = static_cast<int>(packet->length);
            const std::uint8_t id = gd::ReadMessageId(packet->data, length);
            if (gd::IsGameMessageId(id)) {
                messageBytes += packet->length;
                bytesById[id - gd::kFirstGameMessageId] += packet->length;
            }
            if (id == gd::ID_JOIN) {
                auto stream = gd::CBitStream::CBitStreamFromData(packet->data, length, false);
                gd::SMessageHeader header;
                gd::SJoinMessage join;
                // The join names the road warrior; the messages name the world's vehicle, which the
                // player's own world would look up as the server's does here.
                const gd::CRoadWarrior* given = gd::ReadMessageHeader(stream, &header) && join.Read(stream)
                                                    ? gd::GetWorld()->GetRoadWarrior(join.roadWarrior)
                                                    : nullptr;
                if (given) {
                    car = given->slot;
                    Send(gd::SClientReadyMessage{});
                }
            }
            m_interface->DeallocatePacket(packet);
        }
    }

    void SendCircling(const gd::Vec3& centre, double time)
    {
        const float angle = static_cast<float>(time) * kCircleSpeed / kCircleRadius;
        gd::SVehicleMotionMessage motion;
        motion.stamp = gd::GetNetTime();
        motion.vehicle = static_cast<std::uint8_t>(car);
        motion.steering = 0.4f;
        motion.throttle = 1.0f;
        motion.position = {centre.x + kCircleRadius * std::cos(angle), centre.y,
                           centre.z + kCircleRadius * std::sin(angle)};
        motion.orientation = {0.0f, std::sin(-angle / 2), 0.0f, std::cos(-angle / 2)};
        motion.hasVelocities = true;
        motion.velocity = {-kCircleSpeed * std::sin(angle), 0.0f, kCircleSpeed * std::cos(angle)};
        motion.angularVelocity = {0.0f, kCircleSpeed / kCircleRadius, 0.0f};
        Send(motion);
        gd::SWeaponStateMessage weapon;
        weapon.stamp = motion.stamp;
        weapon.vehicle = motion.vehicle;
        weapon.yaw = angle;
        weapon.target = motion.position;
        Send(weapon);
    }

    int car = -1;
    std::size_t socketBytes = 0;
    std::size_t socketDatagrams = 0;
    std::size_t messageBytes = 0;
    std::array<std::size_t, gd::kGameMessageCount> bytesById{};

private:
    netlib::ClientInterface* m_interface;
};

// Puts a player's car into play at its circle's start, on the host itself: the host takes a player's
// own placement only at a building the players hold, and the grid's places lie far from them.
void PlaceOnHost(gd::CWorldEntity& world, int car, const gd::Vec3& centre)
{
    if (gd::CVehicle* vehicle = world.GetVehicle(static_cast<std::uint8_t>(car))) {
        vehicle->Spawn(gd::kVehicleClassLight, gd::Vec3(centre.x + kCircleRadius, centre.y, centre.z),
                       ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    }
}

void Frame(gd::CGame& game, std::vector<std::unique_ptr<CBandwidthPlayer>>& players)
{
    game.Update(kFrame);
    game.Draw(kFrame);
    for (auto& player : players) {
        player->Receive();
    }
}

double BenchSeconds()
{
    const char* text = std::getenv("BANDWIDTH_SECONDS");
    const double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 60.0;
}

// The hosted level with the host's car in play and circling under held keys; null when it fails.
gd::CRoadWarrior* HostLevel(gd::CGame& game)
{
    netlib::Settings loopback = netlib::DefaultSettings();
    loopback.bindAddress = "127.0.0.1";
    gd::GetMultiplayer().SetNetworkSettings(loopback);
    if (!game.StartServer() || !game.pWorld || game.pWorld->spawnPoints.empty()) {
        return nullptr;
    }
    gd::CWorldEntity& world = *game.pWorld;
    gd::CRoadWarrior* host = world.GetLocalVehicle();
    gd::Vec3 home = world.spawnPoints.front()->position;
    if (!host || (!host->alive && !world.SpawnPlayer(0, home))) {
        return nullptr;
    }
    gd::GetUIEntity().CloseMenu();
    host->forward = true;
    host->steerLeft = true;
    host->steerLeftAmount = 0.6f;
    return host;
}

// Set once a level was hosted: a second in the same program does not get its players their cars.
bool g_bHosted = false;

void BM_NetworkBandwidth(benchmark::State& state)
{
    const float spacing = static_cast<float>(state.range(0));
    if (g_bHosted) {
        state.SkipWithError("run each case in a program of its own (--benchmark_filter)");
        return;
    }
    g_bHosted = true;
    bench::SStagedGameRun& run = bench::StagedGameRun();
    gd::CGame& game = gd::GetGame();
    gd::CRoadWarrior* host = run.ready ? HostLevel(game) : nullptr;
    if (!host) {
        state.SkipWithError("the staged level could not be hosted");
        return;
    }
    // The grid from the host's car into the level, cell 0 the host's.
    const gd::Vec3 box = game.pWorld->levelDef.vHighWorldBBox;
    const gd::Vec3 origin = host->position;
    const float span = spacing * (kGridColumns - 1) + kCircleRadius;
    const float stepX = origin.x + span < box.x ? spacing : -spacing;
    const float stepZ = origin.z + span < box.z ? spacing : -spacing;

    std::vector<std::unique_ptr<CBandwidthPlayer>> players;
    for (int k = 0; k < kPlayers; ++k) {
        players.push_back(std::make_unique<CBandwidthPlayer>("127.0.0." + std::to_string(k + 2)));
        players.back()->Connect();
    }
    const Clock::time_point joining = Clock::now();
    const auto allJoined = [&players] {
        for (const auto& player : players) {
            if (player->car < 0) {
                return false;
            }
        }
        return true;
    };
    while (!allJoined() && SecondsSince(joining) < 20.0) {
        Frame(game, players);
    }
    if (!allJoined()) {
        state.SkipWithError("not every player was given a car");
        return;
    }
    std::vector<gd::Vec3> centres;
    for (int k = 1; k <= kPlayers; ++k) {
        centres.push_back(gd::Vec3(origin.x + stepX * static_cast<float>(k % kGridColumns), origin.y,
                                   origin.z + stepZ * static_cast<float>(k / kGridColumns)));
        PlaceOnHost(*game.pWorld, players[k - 1]->car, centres.back());
    }

    const double seconds = BenchSeconds();
    std::vector<std::size_t> socketStart(kPlayers);
    std::vector<std::size_t> datagramStart(kPlayers);
    std::vector<std::size_t> messageStart(kPlayers);
    std::vector<std::array<std::size_t, gd::kGameMessageCount>> idStart(kPlayers);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        double nextSend = 0.0;
        bool measuring = false;
        for (long frame = 0;; ++frame) {
            const double now = SecondsSince(start);
            if (!measuring && now >= kSettleSeconds) {
                measuring = true;
                for (int k = 0; k < kPlayers; ++k) {
                    socketStart[k] = players[k]->socketBytes;
                    datagramStart[k] = players[k]->socketDatagrams;
                    messageStart[k] = players[k]->messageBytes;
                    idStart[k] = players[k]->bytesById;
                }
            }
            if (now >= kSettleSeconds + seconds) {
                break;
            }
            for (; nextSend <= now; nextSend += kSendInterval) {
                for (int k = 0; k < kPlayers; ++k) {
                    players[k]->SendCircling(centres[k], nextSend);
                }
            }
            Frame(game, players);
            std::this_thread::sleep_until(start + std::chrono::duration<double>(kFrame * (frame + 1)));
        }
    }

    double socketTotal = 0.0;
    double datagramTotal = 0.0;
    double messageTotal = 0.0;
    double socketMost = 0.0;
    std::array<double, gd::kGameMessageCount> byId{};
    for (int k = 0; k < kPlayers; ++k) {
        const double down = static_cast<double>(players[k]->socketBytes - socketStart[k]) / seconds;
        socketTotal += down;
        datagramTotal += static_cast<double>(players[k]->socketDatagrams - datagramStart[k]) / seconds;
        socketMost = std::max(socketMost, down);
        messageTotal += static_cast<double>(players[k]->messageBytes - messageStart[k]) / seconds;
        for (int id = 0; id < gd::kGameMessageCount; ++id) {
            byId[id] += static_cast<double>(players[k]->bytesById[id] - idStart[k][id]) / seconds / kPlayers;
        }
    }
    state.counters["down_Bps_mean"] = socketTotal / kPlayers;
    state.counters["down_Bps_most"] = socketMost;
    state.counters["down_datagrams_per_s_mean"] = datagramTotal / kPlayers;
    state.counters["down_Bps_with_udp_ip_mean"] = (socketTotal + datagramTotal * kUdpIpHeaderBytes) / kPlayers;
    state.counters["messages_Bps_mean"] = messageTotal / kPlayers;
    state.counters["framing_ratio"] = messageTotal > 0.0 ? socketTotal / messageTotal : 0.0;
    for (int id = 0; id < gd::kGameMessageCount; ++id) {
        if (byId[id] > 0.0) {
            state.counters["id" + std::to_string(id + gd::kFirstGameMessageId) + "_Bps"] = byId[id];
        }
    }
    players.clear();
    gd::GetMultiplayer().StopServer();
    game.ClearLevel();
}

}  // namespace

// The spacing of the 4 x 4 grid: 768 units (the goal's case) and 90 (all sixteen within 400 units),
// each in a program of its own.
BENCHMARK(BM_NetworkBandwidth)->Arg(768)->Arg(90)->Iterations(1)->Unit(benchmark::kSecond);
