// A hostile player beside three honest ones, against the real server on loopback: it sends what a
// broken or malicious client could, and the server must apply none of it, relay none of it, keep the
// honest players' traffic flowing, and finally cut the flooder off and give its car back to the AI.
// The game clock is paused and stepped a tenth of a second each round, so that the budget's seconds
// are counted as the server counts them.

#include "base/timer.h"
#include "net/client_claims.h"
#include "net/connection_end.h"
#include "net/static_data.h"
#include "net/tests/loopback_fixture.h"
#include "net/wire_vectors.h"
#include "physics/spatial_helpers.h"
#include "platform/netlib/packet_ids.h"
#include "world/vehicle_placement.h"
#include "world/weapon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

namespace gd {
namespace {

constexpr std::uint8_t kHostCar = 0;
constexpr std::uint8_t kHostileCar = 4;
constexpr std::uint8_t kBotCar = 5;

// What the hostile player must not be able to change about a vehicle.
struct SVehicleSnapshot {
    Vec3 position;
    float health;
    bool inPlay;
    bool alive;
    netlib::SPeerId owner;
    bool authority;

    explicit SVehicleSnapshot(const CVehicle& vehicle)
        : position(vehicle.position),
          health(vehicle.health),
          inPlay(vehicle.inPlay),
          alive(vehicle.alive),
          owner(vehicle.ownerPeer),
          authority(vehicle.authority)
    {
    }
    // Positions are alike within what a car settles on its wheels.
    bool operator==(const SVehicleSnapshot& other) const
    {
        return (position - other.position).Length() < 0.5f && health == other.health && inPlay == other.inPlay &&
               alive == other.alive && owner == other.owner && authority == other.authority;
    }
};

template <typename Message> std::vector<unsigned char> Bytes(const Message& message)
{
    CBitStream stream;
    message.Write(stream);
    return std::vector<unsigned char>(stream.Data(), stream.Data() + stream.BytesUsed());
}

// The vehicle a relayed motion names; 255 when it does not read.
std::uint8_t MotionVehicle(const SReceived& packet)
{
    auto stream = CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
    SMessageHeader header;
    SVehicleMotionMessage motion;
    return ReadMessageHeader(stream, &header) && motion.Read(stream) ? motion.vehicle : 255;
}

SVehicleMotionMessage Motion(std::uint8_t vehicle, const Vec3& at)
{
    SVehicleMotionMessage motion;
    motion.stamp = GetNetTime();
    motion.vehicle = vehicle;
    motion.position = {at.x, at.y, at.z};
    motion.orientation = {0, 0, 0, 1};
    return motion;
}

// Every message a client may send, about one vehicle, as the given peer.
std::vector<std::vector<unsigned char>> EveryClientMessage(std::uint8_t vehicle, const netlib::SPeerId& as,
                                                           const Vec3& at)
{
    SVehiclePlacementMessage placement;
    placement.vehicle = vehicle;
    placement.position = {at.x + 50, at.y, at.z};
    placement.orientation = {0, 0, 0, 1};
    placement.player = true;
    placement.name = "placed";
    SWeaponStateMessage weapon;
    weapon.stamp = GetNetTime();
    weapon.vehicle = vehicle;
    weapon.firing = true;
    weapon.hasAmmunition = true;
    weapon.ammunition = 99;
    SProjectileLaunchMessage launch;
    launch.stamp = GetNetTime();
    launch.owner = as;
    launch.vehicle = vehicle;
    launch.effect = 5;
    launch.vectors = {SVector3{at.x, at.y, at.z}, SVector3{0, 0, 1}, SVector3{0, 1, 0}};
    SVehicleMotionMessage motion = Motion(vehicle, Vec3(at.x + 30, at.y, at.z));
    motion.hasVelocities = true;
    motion.velocity = {10, 0, 0};
    return {Bytes(motion),
            Bytes(SVehicleResetMessage{vehicle, true}),
            Bytes(SVehicleFlagMessage{vehicle, true}),
            Bytes(placement),
            Bytes(weapon),
            Bytes(launch)};
}

class HostileClient : public LoopbackServer {
protected:
    void SetUp() override
    {
        LoopbackServer::SetUp();
        AddCar(Vec3(100, kGround, 200), false);
        AddCar(Vec3(200, kGround, 200), false);
        AddCar(Vec3(300, kGround, 200), false);
        m_pool.limit = kBotCar;
        GetTimer().Reset();
        GetTimer().Pause();
        for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
            CScriptedClient& honest = JoinReady(address);
            honest.SetName(address);
            m_honest.push_back(&honest);
        }
        m_hostile = &JoinReady("127.0.0.5");
        m_hostileId = m_hostile->Interface().GetPlayerID();
        ASSERT_EQ(Player(*m_hostile).roadWarrior, kHostileCar);
        Rounds(15);
    }

    // One round: the clock steps a tenth of a second, each honest player sends its car's motion, the
    // server runs its network and its world for that tenth and everyone takes what arrived.
    void Rounds(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            GetTimer().Step();
            for (CScriptedClient* honest : m_honest) {
                const std::uint8_t car = Player(*honest).roadWarrior;
                honest->SendMessage(Motion(car, m_cars[car]->position));
            }
            Pump(All(), 2);
            WorldFrame(0.05f);
            WorldFrame(0.05f);
        }
    }

    // Sent as a reliable message, so that it certainly reaches the server: the layer thins out a
    // busy peer's unreliable sends. False when the layer would not send it.
    bool SendRaw(const std::vector<unsigned char>& bytes)
    {
        const SSendParameters reliable = GetSendParameters(ID_VEHICLE_FLAG);
        return m_hostile->Interface().Send(bytes.data(), static_cast<int>(bytes.size()), reliable.priority,
                                           reliable.reliability, reliable.channel);
    }

    // Holds the clock and runs the server until it has counted this many of the hostile player's
    // messages against its budget in a second begun now: a batch meant for a budget second of its own
    // lies in it whole, however long a busy machine takes to deliver it, and none of it runs over.
    void UntilCountedInOneSecond(int messages)
    {
        const double now = GetTimer().GetTime();
        EXPECT_TRUE(PumpUntil(All(), [&] {
            const SPlayerInfo& player = Player(*m_hostile);
            return player.budgetSecondStart == now && player.budgetMessages >= messages;
        }));
        EXPECT_EQ(Player(*m_hostile).budgetMessages, messages);
        EXPECT_LE(messages, CMultiplayer::kPeerMessagesPerSecond);
    }

    // How many motions of other honest players' cars each honest player has received.
    std::vector<int> HonestMotionsReceived()
    {
        std::vector<int> counts;
        for (CScriptedClient* honest : m_honest) {
            int count = 0;
            for (const SReceived& packet : honest->received) {
                const std::uint8_t car = packet.id == ID_VEHICLE_MOTION ? MotionVehicle(packet) : 255;
                count += car >= 1 && car <= 3 && car != Player(*honest).roadWarrior ? 1 : 0;
            }
            counts.push_back(count);
        }
        return counts;
    }

    std::vector<SVehicleSnapshot> Snapshot() const
    {
        std::vector<SVehicleSnapshot> snapshot;
        for (const CVehicle* vehicle : m_world->vehicles) {
            snapshot.emplace_back(*vehicle);
        }
        return snapshot;
    }

    // A launch of its launcher's missile from its car, shaped by the three points, sent reliably; stamped
    // ahead of the host's clock, so that it reads as sent this instant (the car's reach is then what its
    // speed does not add, however long the packet took), or as sent so many milliseconds ago.
    void SendLaunch(const Vec3& from, const Vec3& middle, const Vec3& end, std::uint32_t millisecondsOld = 0)
    {
        SProjectileLaunchMessage message;
        message.stamp = millisecondsOld > 0 ? GetNetTime() - millisecondsOld : GetNetTime() + 1000;
        message.owner = m_hostileId;
        message.shot = ++m_shot;
        message.vehicle = kHostileCar;
        message.effect = CProjectile::kRoadWarriorMissile;
        message.vectors = {SVector3{from.x, from.y, from.z}, SVector3{middle.x, middle.y, middle.z},
                           SVector3{end.x, end.y, end.z}};
        SendRaw(Bytes(message));
    }

    // As its launcher fires one from the place: along its muzzle's line at a target 60 on.
    void SendLaunchAlongItsMuzzle(const Vec3& from, std::uint32_t millisecondsOld = 0)
    {
        const Vec3 along = m_cars[kHostileCar]->GetWeapon(0)->GetMuzzleDirection().Normalised();
        SendLaunch(from, from + along * 30.0f, from + along * (60.0f + CProjectile::kRunPastTarget), millisecondsOld);
    }

    std::vector<CScriptedClient*> m_honest;
    CScriptedClient* m_hostile = nullptr;
    netlib::SPeerId m_hostileId;
    std::uint32_t m_shot = 0;
};

TEST_F(HostileClient, NothingItSendsOutsideItsOwnCarTakesEffectAndAFloodCutsItOff)
{
    const std::vector<SVehicleSnapshot> before = Snapshot();
    const std::vector<std::string> honestNames = {Player(*m_honest[0]).name, Player(*m_honest[1]).name,
                                                  Player(*m_honest[2]).name};
    for (CScriptedClient* honest : m_honest) {
        honest->received.clear();
    }
    m_network.sends.clear();
    const std::size_t projectiles = m_world->projectiles.size();

    // Each batch in a second of its own, inside the message budget: what the layer sends of it is all
    // counted before the clock moves on.
    int batch = 0;
    const auto send = [&](const std::vector<unsigned char>& bytes) { batch += SendRaw(bytes) ? 1 : 0; };
    const auto endBatch = [&] {
        UntilCountedInOneSecond(batch);
        batch = 0;
        Rounds(11);
    };
    // The ownership table: every client message about the host's car, an honest player's, a bot and
    // an index past the list.
    for (std::uint8_t target : {kHostCar, std::uint8_t{1}, kBotCar, std::uint8_t{200}}) {
        for (const auto& bytes : EveryClientMessage(target, m_hostileId, Vec3(10, kGround, 10))) {
            send(bytes);
        }
    }
    endBatch();
    // A launch from its own car under an honest player's id.
    send(EveryClientMessage(kHostileCar, m_honest[0]->Interface().GetPlayerID(), Vec3(10, kGround, 10))[5]);
    // Its own car's messages cut at every length.
    for (const auto& bytes : EveryClientMessage(kHostileCar, m_hostileId, Vec3(10, kGround, 10))) {
        for (std::size_t length = 1; length < bytes.size(); ++length) {
            send(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        }
    }
    endBatch();
    // Over 4 KB, under a message id (a motion's stamp and id first) and under none: the layer sends
    // neither.
    std::vector<unsigned char> oversized(5000, 1);
    std::memcpy(oversized.data(), Bytes(Motion(kHostileCar, Vec3(10, kGround, 10))).data(), 6);
    EXPECT_FALSE(SendRaw(oversized));
    oversized[0] = 200;
    EXPECT_FALSE(SendRaw(oversized));
    // The ids the server does not take from a client, naming an honest player's car: the layer's own
    // notices, plain and behind a time stamp, then in a second of their own the game's.
    const auto isTaken = [](int id) {
        return id == ID_CLIENT_READY || id == ID_VEHICLE_FLAG || id == ID_VEHICLE_PLACEMENT || id == ID_VEHICLE_RESET ||
               id == ID_VEHICLE_MOTION || id == ID_PROJECTILE_LAUNCH || id == ID_WEAPON_STATE;
    };
    int notTaken = 0;
    for (int id = 0; id < 256; ++id) {
        if (id == kFirstGameMessageId) {
            endBatch();
        }
        if (isTaken(id) || id == netlib::ID_TIMESTAMP) {
            continue;
        }
        std::vector<unsigned char> bytes(40, 1);
        bytes[0] = static_cast<unsigned char>(id);
        bytes[1] = bytes[2] = bytes[3] = 0;
        send(bytes);
        ++notTaken;
        if (id < kFirstGameMessageId) {
            send({static_cast<unsigned char>(id)});
            send({netlib::ID_TIMESTAMP, 0, 0, 0, 0, static_cast<unsigned char>(id), 0, 0, 0, 1, 1});
            notTaken += 2;
        }
    }
    // A second ready, which must not make the server send it the world again.
    batch += m_hostile->SendMessage(SClientReadyMessage{}) ? 1 : 0;
    // A name of 254 characters.
    std::string longName(254, 'N');
    m_hostile->Interface().SetStaticClientData(netlib::UNASSIGNED_PLAYER_ID, longName.c_str(),
                                               static_cast<int>(longName.size() + 1));
    ++batch;
    UntilCountedInOneSecond(batch);
    Rounds(30);

    EXPECT_TRUE(Snapshot() == before) << "no vehicle changed, its own included";
    EXPECT_EQ(m_world->projectiles.size(), projectiles);
    EXPECT_TRUE(m_network.sends.empty()) << "the world was not asked to send anything";
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Player(*m_honest[k]).name, honestNames[k]);
        // Only the server's word on where each car is: its car too, where the server has it, and the
        // server's state of its own car.
        for (const SReceived& packet : m_honest[k]->received) {
            if (packet.id < kFirstGameMessageId) {
                continue;
            }
            SOwnCarStateMessage state;
            SVehicleMotionMessage& motion = state.motion;
            if (packet.id == ID_OWN_CAR_STATE) {
                ASSERT_TRUE(ReadReceived(packet, &state));
                EXPECT_EQ(motion.vehicle, m_world->GetRoadWarrior(Player(*m_honest[k]).roadWarrior)->slot)
                    << "its own car's alone";
            } else {
                EXPECT_EQ(packet.id, ID_VEHICLE_MOTION);
                ASSERT_TRUE(ReadReceived(packet, &motion));
            }
            ASSERT_LT(motion.vehicle, m_cars.size());
            EXPECT_LT((FromWire(motion.position) - before[motion.vehicle].position).Length(), 0.5f) << motion.vehicle;
        }
    }
    for (int count : HonestMotionsReceived()) {
        EXPECT_GE(count, 10) << "the honest players kept hearing each other";
    }
    ASSERT_NE(GetMultiplayer().FindPeer(m_hostileId), nullptr) << "no forged notice ended its connection";
    EXPECT_LE(Player(*m_hostile).name.size(), 31u);
    // Of its own car's messages cut short, those of the three time-stamped kinds shorter than their
    // stamp and id are refused by the layer; the others fail their readers.
    constexpr int kCutStamps = 3 * 5;
    EXPECT_EQ(Player(*m_hostile).refusedMessages, 3 * 6 + 2 + kCutStamps + notTaken)
        << "an index past the list is no one's car to refuse; the launch under another's id, the long name, the "
           "cut stamps and every id the server does not take are";

    // Its own motion 10,000 times a second: a hundred a round, which takes some 10 ms on the wall
    // clock and a tenth of a second on the game's, well over the budget there. Over budget for three
    // whole seconds of the game clock in a row, it is cut off.
    const double floodStart = GetTimer().GetTime();
    const std::vector<int> beforeFlood = HonestMotionsReceived();
    int rounds = 0;
    while (GetMultiplayer().FindPeer(m_hostileId) && rounds < 80) {
        for (int k = 0; k < 100; ++k) {
            SendRaw(Bytes(Motion(kHostileCar, Vec3(400, kGround, 400))));
        }
        Rounds(1);
        ++rounds;
    }
    const double floodSeconds = GetTimer().GetTime() - floodStart;
    EXPECT_EQ(GetMultiplayer().FindPeer(m_hostileId), nullptr) << "cut off";
    EXPECT_GE(floodSeconds, CMultiplayer::kBudgetSecondsBeforeCutOff) << "three whole seconds over budget";
    EXPECT_LE(floodSeconds, CMultiplayer::kBudgetSecondsBeforeCutOff + 1.0);
    EXPECT_EQ(m_cars[kHostileCar]->ownerPeer, netlib::UNASSIGNED_PLAYER_ID);
    EXPECT_TRUE(m_cars[kHostileCar]->authority) << "the car is the AI's again";
    EXPECT_EQ(m_pool.returned, (std::vector<CRoadWarrior*>{m_cars[kHostileCar].get()}));
    EXPECT_EQ(GetMultiplayer().GetPlayers().size(), 3u) << "the honest players stay";
    const std::vector<int> afterFlood = HonestMotionsReceived();
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(afterFlood[k] - beforeFlood[k], 10) << "honest traffic went on through the flood";
    }
}

// The lines the log holds about the peer, and the sum of the counts they end with.
struct SRefusalLines {
    int lines = 0;
    long counted = 0;
};

SRefusalLines RefusalLinesAbout(const std::string& log, const netlib::SPeerId& peer)
{
    const std::string about = " from " + netlib::PeerIdText(peer) + " (";
    SRefusalLines found;
    for (std::size_t at = log.find(about); at != std::string::npos; at = log.find(about, at + 1)) {
        ++found.lines;
        found.counted += std::atol(log.c_str() + at + about.size());
    }
    return found;
}

class HostileFlood : public HostileClient {
protected:
    // The hostile player sends the packets in turn, a hundred a round, until it is cut off or eight
    // seconds have passed; the honest players' traffic goes on through it, and the log tells of the
    // refusals at most once a second, each of them counted.
    void FloodUntilCutOff(const std::vector<std::vector<unsigned char>>& packets)
    {
        const std::vector<int> beforeFlood = HonestMotionsReceived();
        const double floodStart = GetTimer().GetTime();
        ::testing::internal::CaptureStderr();
        int rounds = 0;
        int refused = 0;
        while (GetMultiplayer().FindPeer(m_hostileId) && rounds < 80) {
            refused = Player(*m_hostile).refusedMessages;
            for (int k = 0; k < 100; ++k) {
                SendRaw(packets[static_cast<std::size_t>(k) % packets.size()]);
            }
            Rounds(1);
            ++rounds;
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        const double floodSeconds = GetTimer().GetTime() - floodStart;
        EXPECT_EQ(GetMultiplayer().FindPeer(m_hostileId), nullptr) << "cut off";
        EXPECT_LE(floodSeconds, CMultiplayer::kBudgetSecondsBeforeCutOff + 1.0);
        EXPECT_EQ(m_pool.returned, (std::vector<CRoadWarrior*>{m_cars[kHostileCar].get()}));

        const SRefusalLines lines = RefusalLinesAbout(log, m_hostileId);
        EXPECT_GE(lines.lines, 1);
        EXPECT_LE(lines.lines, static_cast<int>(floodSeconds) + 2) << "the first, one a second, the last\n" << log;
        EXPECT_GE(lines.counted, refused) << "the lines count every refusal";
        EXPECT_EQ(log.find("netlib: dropped"), std::string::npos) << "the layer writes none of them itself";
        const std::vector<int> afterFlood = HonestMotionsReceived();
        for (std::size_t k = 0; k < afterFlood.size(); ++k) {
            EXPECT_GE(afterFlood[k] - beforeFlood[k], 10) << "honest traffic went on through the flood";
        }
    }
};

// Packets the layer drops (forged notices, cut stamps), and nothing else: each counts against the
// flooder's budget as its messages do, so that it is cut off as a message flooder is.
TEST_F(HostileFlood, PacketsTheLayerDropsCountAgainstItsBudgetAndAreLoggedOnceASecond)
{
    FloodUntilCutOff({
        {netlib::ID_NEW_INCOMING_CONNECTION},
        {netlib::ID_TIMESTAMP, 1, 2, 3},
        {netlib::ID_TIMESTAMP, 1, 2, 3, 4, netlib::ID_DISCONNECTION_NOTIFICATION},
    });
}

// Game ids the server does not read, and nothing else: the layer passes them on, and the server counts
// each against the budget.
TEST_F(HostileFlood, IdsTheServerDoesNotReadCountAgainstItsBudgetAndAreLoggedOnceASecond)
{
    FloodUntilCutOff({{kFirstGameMessageId + 19, 0, 0, 0}, {ID_MISSION_COUNTERS, 0}});
}

// A burst of refused messages within one round, then quiet: the first is logged at once, and the rest of
// the burst once the second is over, though nothing more comes to bring it out.
TEST_F(HostileClient, ABurstOfRefusalsIsLoggedWholeThoughNothingFollowsIt)
{
    ::testing::internal::CaptureStderr();
    const int before = Player(*m_hostile).refusedMessages;
    for (int k = 0; k < 61; ++k) {
        SendRaw(Bytes(SVehicleFlagMessage{kHostCar, k % 2 == 0}));
    }
    Rounds(2);
    const int burst = Player(*m_hostile).refusedMessages - before;
    Rounds(15);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(burst, 61);
    const SRefusalLines lines = RefusalLinesAbout(log, m_hostileId);
    EXPECT_EQ(lines.lines, 2) << log;
    EXPECT_EQ(lines.counted, 61) << log;
}

// Renames through each message that carries a name, in turn, every round: its static data, and its car
// taken out of play and put back with a placement that carries a new name. The honest players hear of
// at most one new name a second, whichever message brings it.
TEST_F(HostileClient, ItsNameChangesAtMostOnceASecondWhicheverMessageCarriesIt)
{
    AddHeldBuilding(m_cars[kHostileCar]->position);
    for (CScriptedClient* honest : m_honest) {
        honest->received.clear();
    }
    // The names of the hostile player each honest player heard, in order, each kept once.
    const auto namesHeard = [](CScriptedClient& honest) {
        std::vector<std::string> names;
        for (const SReceived& packet : honest.received) {
            SVehiclePlacementMessage placement;
            std::string name;
            if (packet.id == netlib::ID_REMOTE_STATIC_DATA && packet.bytes.size() > 1) {
                name =
                    ReadClientStaticData(packet.bytes.data() + 1, static_cast<int>(packet.bytes.size()) - 1).playerName;
            } else if (packet.id == ID_VEHICLE_PLACEMENT && ReadReceived(packet, &placement) &&
                       placement.vehicle == kHostileCar) {
                name = placement.name;
            }
            if (!name.empty() && (names.empty() || names.back() != name)) {
                names.push_back(name);
            }
        }
        return names;
    };
    constexpr int kRounds = 50;
    const double start = GetTimer().GetTime();
    for (int round = 0; round < kRounds; ++round) {
        const std::string name = "RENAMED " + std::to_string(round);
        if (round % 2 == 0) {
            m_hostile->SetName(name.c_str());
        } else {
            SendRaw(Bytes(SVehicleResetMessage{kHostileCar, false}));
            SVehiclePlacementMessage placement;
            placement.vehicle = kHostileCar;
            const Vec3 at = m_buildings.back()->position + Vec3(10.0f * static_cast<float>(round % 5), 0.0f, 20.0f);
            placement.position = {at.x, at.y, at.z};
            placement.orientation = {0, 0, 0, 1};
            placement.player = true;
            placement.name = name;
            SendRaw(Bytes(placement));
        }
        Rounds(1);
    }
    const double seconds = GetTimer().GetTime() - start;
    ASSERT_NE(GetMultiplayer().FindPeer(m_hostileId), nullptr) << "within its message budget";
    for (CScriptedClient* honest : m_honest) {
        const std::vector<std::string> names = namesHeard(*honest);
        EXPECT_LE(static_cast<double>(names.size()), seconds + 1.0);
        EXPECT_GE(names.size(), 3u) << "a rename a second is taken";
    }
}

// A name its car's placement brought starts its rename clock as a name of its static data does: a new
// name of its static data within the second after is not taken, and one after it is.
TEST_F(HostileClient, APlacementsNameStartsItsRenameClock)
{
    AddHeldBuilding(m_cars[kHostileCar]->position);
    Rounds(11);
    SendRaw(Bytes(SVehicleResetMessage{kHostileCar, false}));
    SVehiclePlacementMessage placement;
    placement.vehicle = kHostileCar;
    const Vec3 at = m_buildings.back()->position + Vec3(0.0f, 0.0f, 20.0f);
    placement.position = {at.x, at.y, at.z};
    placement.orientation = {0, 0, 0, 1};
    placement.player = true;
    placement.name = "PLACED";
    SendRaw(Bytes(placement));
    // Bounded: the class's preparation and a few seconds more.
    for (int round = 0; round < 100 && Player(*m_hostile).name != "PLACED"; ++round) {
        Rounds(1);
    }
    ASSERT_EQ(Player(*m_hostile).name, "PLACED");
    m_hostile->SetName("TOO SOON");
    Rounds(5);
    EXPECT_EQ(Player(*m_hostile).name, "PLACED") << "within the second after the placement's name";
    Rounds(6);
    m_hostile->SetName("IN TIME");
    Rounds(3);
    EXPECT_EQ(Player(*m_hostile).name, "IN TIME");
}

// Players that connect and never join: one says it is ready and never names itself (its record is longer
// than a name), one does neither, and one names itself and never says it is ready. The first two are
// ended kNameSeconds after they connected, the third kLoadSeconds after, each told why, and their cars
// go back to the computer; a player that names itself at once and says it is ready only after
// kNameSeconds, as a slow machine loads, stays, as do the players that joined.
TEST_F(HostileClient, APlayerThatDoesNotNameItselfOrLoadInTimeIsEndedToldWhyAndItsCarReturned)
{
    // Room for four more players: the hostile player leaves.
    m_hostile->Interface().Disconnect(300);
    ASSERT_TRUE(PumpUntil(All(), [this] { return GetMultiplayer().FindPeer(m_hostileId) == nullptr; }));
    for (float x : {400.0f, 500.0f, 600.0f}) {
        AddCar(Vec3(x, kGround, 200), false);
    }
    m_pool.limit = 9;
    const std::string longRecord(938, 'L');
    const auto joinUnnamed = [&](const char* address) -> CScriptedClient& {
        m_clients.push_back(std::make_unique<CScriptedClient>(address));
        CScriptedClient& client = *m_clients.back();
        client.Interface().SetStaticClientData(netlib::UNASSIGNED_PLAYER_ID, longRecord.c_str(),
                                               static_cast<int>(longRecord.size()));
        EXPECT_TRUE(client.Connect());
        EXPECT_TRUE(PumpUntil(All(), [&client] { return client.Count(ID_JOIN) > 0; })) << address;
        return client;
    };
    CScriptedClient& readyOnly = joinUnnamed("127.0.0.7");
    readyOnly.SendMessage(SClientReadyMessage{});
    CScriptedClient& neither = joinUnnamed("127.0.0.8");
    CScriptedClient& namedOnly = Join("127.0.0.6", "NAMED");
    CScriptedClient& slowLoader = Join("127.0.0.9", "SLOW");
    Pump(All());
    const netlib::SPeerId slowPeer = slowLoader.Interface().GetPlayerID();
    ASSERT_TRUE(Player(readyOnly).ready);
    ASSERT_LT(Player(readyOnly).lastRenamed, 0.0) << "its record named no one";
    const auto peerOf = [](CScriptedClient& client) { return client.Interface().GetPlayerID(); };
    const std::vector<CScriptedClient*> late = {&readyOnly, &neither, &namedOnly};
    std::vector<CRoadWarrior*> cars;
    for (CScriptedClient* client : late) {
        cars.push_back(m_world->GetRoadWarrior(Player(*client).roadWarrior));
    }

    // Whole seconds of the game clock a round from here on, the layer serviced each.
    const double start = GetTimer().GetTime();
    const auto secondsOn = [&](double until) {
        while (GetTimer().GetTime() - start < until) {
            for (int step = 0; step < 10; ++step) {
                GetTimer().Step();
            }
            Pump(All(), 2);
        }
    };
    const auto expectEnded = [&](std::size_t k, std::uint8_t why) {
        SCOPED_TRACE(k);
        EXPECT_EQ(GetMultiplayer().FindPeer(peerOf(*late[k])), nullptr) << "ended";
        EXPECT_EQ(cars[k]->ownerPeer, netlib::UNASSIGNED_PLAYER_ID);
        EXPECT_TRUE(cars[k]->authority) << "its car is the computer's again";
        const std::vector<SReceived>& heard = late[k]->received;
        const auto ended = std::find_if(heard.begin(), heard.end(), [](const SReceived& packet) {
            return packet.id == netlib::ID_DISCONNECTION_NOTIFICATION;
        });
        ASSERT_NE(ended, heard.end()) << "told that its connection ended";
        EXPECT_EQ(ended->bytes, (std::vector<unsigned char>{netlib::ID_DISCONNECTION_NOTIFICATION, why}));
    };
    secondsOn(CMultiplayer::kNameSeconds - 1.0);
    for (CScriptedClient* client : late) {
        EXPECT_NE(GetMultiplayer().FindPeer(peerOf(*client)), nullptr) << "not yet";
    }
    secondsOn(CMultiplayer::kNameSeconds + 1.0);
    Pump(All());
    expectEnded(0, kConnectionEndNeverNamed);
    expectEnded(1, kConnectionEndNeverNamed);
    slowLoader.SendMessage(SClientReadyMessage{});
    secondsOn(CMultiplayer::kLoadSeconds - 1.0);
    EXPECT_NE(GetMultiplayer().FindPeer(peerOf(namedOnly)), nullptr) << "named, it may load for longer";
    secondsOn(CMultiplayer::kLoadSeconds + 1.0);
    Pump(All());
    expectEnded(2, kConnectionEndLevelNotLoaded);
    EXPECT_EQ(m_pool.returned.size(), 1u + 3u) << "the hostile player's car, and one for each ended";
    ASSERT_NE(GetMultiplayer().FindPeer(slowPeer), nullptr) << "the slow loader stays";
    EXPECT_TRUE(GetMultiplayer().FindPeer(slowPeer)->ready);
    EXPECT_EQ(GetMultiplayer().GetPlayers().size(), 4u) << "as do the players that joined";
}

// What the other players hear of its car is where the host's physics has it, not what it claims: it
// claims, ten times a second for three seconds of the game, a place 12 units beside where the host has
// its car. Every motion of its car an honest player hears lies within a unit of where the host had the
// car in one of those rounds, and none within 6 units of a claim.
TEST_F(HostileClient, TheOthersHearWhereTheHostHasItsCarNotWhereItClaimsItIs)
{
    const CRoadWarrior& car = *m_cars[kHostileCar];
    ASSERT_TRUE(car.inPlay);
    for (CScriptedClient* honest : m_honest) {
        honest->received.clear();
    }
    std::vector<Vec3> bodies;
    std::vector<Vec3> claims;
    for (int round = 0; round < 30; ++round) {
        claims.push_back(car.position + Vec3(12.0f, 0.0f, 0.0f));
        SendRaw(Bytes(Motion(kHostileCar, claims.back())));
        Rounds(1);
        bodies.push_back(car.position);
    }
    const auto nearest = [](const std::vector<Vec3>& places, const Vec3& to) {
        float most = std::numeric_limits<float>::max();
        for (const Vec3& place : places) {
            most = std::min(most, (place - to).Length());
        }
        return most;
    };
    int heard = 0;
    for (CScriptedClient* honest : m_honest) {
        for (const SReceived& packet : honest->received) {
            SVehicleMotionMessage motion;
            if (packet.id != ID_VEHICLE_MOTION || !ReadReceived(packet, &motion) || motion.vehicle != kHostileCar) {
                continue;
            }
            ++heard;
            const Vec3 at = FromWire(motion.position);
            EXPECT_LT(nearest(bodies, at), 1.0f) << "where the host had its car";
            EXPECT_GT(nearest(claims, at), 6.0f) << "not where it claimed";
        }
    }
    EXPECT_GT(heard, 10) << "the others heard of its car";
}

// A claim far from where the host has its car has it told where its car is; what it sent before it
// heard so, here a place a few units beside its car sent at once after, is dropped, not taken as its
// claim.
TEST_F(HostileClient, WhatItSentBeforeItHeardWhereItsCarIsIsDropped)
{
    const CRoadWarrior& car = *m_cars[kHostileCar];
    ASSERT_TRUE(car.inPlay);
    const int before = Player(*m_hostile).corrections;
    SendRaw(Bytes(Motion(kHostileCar, car.position + Vec3(0.0f, 0.0f, 40.0f))));
    const Vec3 beside = car.position + Vec3(4.0f, 0.0f, 0.0f);
    SendRaw(Bytes(Motion(kHostileCar, beside)));
    Rounds(1);
    ASSERT_EQ(Player(*m_hostile).corrections, before + 1) << "told where its car is";
    EXPECT_GT((car.ownerClaim.position - beside).Length(), 1.0f) << "what it sent before it heard was taken";
}

// Heard again after a silence, at speed, its car a little beside the host's: on the host's way it is not
// told; on a way 10 degrees from the host's, or with its nose turned 45 degrees from its way (a car its
// owner turned hard while the host drove its copy on straight, which its tyres swing round to its nose),
// the two part within the second the drift would take to count, so its client is told where its car is
// at once, a few units off rather than many.
TEST_F(HostileClient, AClaimEndingASilenceThatPartsFromTheHostsCarIsToldAtOnce)
{
    constexpr float kSpeed = 30.0f;
    constexpr float kBeside = 2.0f;
    CRoadWarrior& car = *m_cars[kHostileCar];
    ASSERT_TRUE(car.inPlay);
    struct SCase {
        const char* what;
        float wayDegrees;
        float noseDegrees;
        bool told;
    };
    const SCase cases[] = {
        {"on the host's way", 0.0f, 0.0f, false},
        {"on a way of its own", 10.0f, 10.0f, true},
        {"its nose turned from its way", 0.0f, 45.0f, true},
    };
    // Each row's claims on its client's clock, after the row before's, and the second over a second after
    // the first.
    std::uint32_t sent = GetNetTime() - 9000;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = Player(*m_hostile).corrections;
        SVehicleMotionMessage standing = Motion(kHostileCar, car.position);
        standing.stamp = sent;
        sent += 1500;
        SendRaw(Bytes(standing));
        Rounds(4);
        Launch(car, Vec3(0.0f, 0.0f, kSpeed));
        Rounds(1);
        ASSERT_GT(car.velocity.Length(), kSpeed * 0.8f) << "the host's car runs at speed";
        const float hostsWay = std::atan2(car.velocity.x, car.velocity.z);
        const float way = hostsWay + c.wayDegrees / kDegreesPerRadian;
        const float nose = hostsWay + c.noseDegrees / kDegreesPerRadian;
        const Vec3 velocity = Vec3(std::sin(way), 0.0f, std::cos(way)) * car.velocity.Length();
        const ox::Quaternion facing = Facing(Vec3(std::sin(nose), 0.0f, std::cos(nose)));
        SVehicleMotionMessage heard =
            Motion(kHostileCar, car.position + Vec3(std::cos(hostsWay), 0.0f, -std::sin(hostsWay)) * kBeside);
        heard.stamp = sent;
        heard.hasVelocities = true;
        heard.velocity = {velocity.x, velocity.y, velocity.z};
        heard.orientation = {facing.x, facing.y, facing.z, facing.w};
        SendRaw(Bytes(heard));
        Rounds(1);
        EXPECT_EQ(Player(*m_hostile).corrections, before + (c.told ? 1 : 0)) << "told where its car is";
        sent += 100;
        Launch(car, Vec3());
        Rounds(static_cast<int>(CMultiplayer::kCorrectionSeconds * 10.0) + 5);
    }
}

// Its car driven at 30 units/s with its claims in step with the host's car, twenty a second of its own
// clock, then claims 8 units beside it, within the drift the host allows at that speed but beyond the
// plain margin. After the host stalled for 0.45 s, stepping that time over the frames after while its
// claims went on (read late, in a bunch), it is not told where its car is: the stall was the host's, not
// a silence of its. After a silence of its own of 1.2 s, it is told at once.
TEST_F(HostileClient, AHostsStallIsNoSilenceOfItsClaimsButItsOwnSilenceIs)
{
    constexpr float kSpeed = 30.0f;
    constexpr float kBeside = 8.0f;
    constexpr std::uint32_t kClaimMilliseconds = 50;
    CRoadWarrior& car = *m_cars[kHostileCar];
    ASSERT_TRUE(car.inPlay);
    // Its claims on its own clock, which runs on through the host's stall.
    std::uint32_t sent = GetNetTime() - 20000;
    // A claim where the host has its car, or that far to its left, at the host's car's velocity.
    Vec3 lastClaimed;
    const auto claim = [&](float aside) {
        const Vec3 way = Vec3(car.velocity.x, 0.0f, car.velocity.z).Normalised();
        lastClaimed = car.position + Vec3(-way.z, 0.0f, way.x) * aside;
        SVehicleMotionMessage motion = Motion(kHostileCar, lastClaimed);
        motion.stamp = sent;
        sent += kClaimMilliseconds;
        motion.orientation = {car.orientation.x, car.orientation.y, car.orientation.z, car.orientation.w};
        motion.hasVelocities = true;
        motion.velocity = {car.velocity.x, car.velocity.y, car.velocity.z};
        SendRaw(Bytes(motion));
    };
    struct SCase {
        const char* what;
        bool hostStalls;
        bool told;
    };
    const SCase cases[] = {
        {"the host stalled for 0.45 s", true, false},
        {"its own silence of 1.2 s", false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        car.PutDownAtRest(Vec3(200.0f, car.position.y, 150.0f), Facing(Vec3(0.0f, 0.0f, 1.0f)));
        Rounds(4);
        Launch(car, Vec3(0.0f, 0.0f, kSpeed));
        for (int round = 0; round < 5; ++round) {
            claim(0.0f);
            claim(0.0f);
            Rounds(1);
        }
        const int before = Player(*m_hostile).corrections;
        if (c.hostStalls) {
            // The host's frame stalls: its physics steps what it may at once and the rest in the frames
            // after, while no claim is read.
            for (int step = 0; step < 5; ++step) {
                GetTimer().Step();
            }
            WorldFrame(0.45f);
            WorldFrame(1.0f / 60.0f);
            WorldFrame(1.0f / 60.0f);
            for (std::uint32_t k = 0; k < 450 / kClaimMilliseconds; ++k) {
                claim(kBeside);
            }
        } else {
            sent += 1200;
            Rounds(12);
            claim(kBeside);
        }
        ASSERT_GT(car.velocity.Length(), kSpeed * 0.8f) << "the host's car runs at speed";
        // Until the host has told it, or taken its last claim.
        EXPECT_TRUE(PumpUntil(All(), [&] {
            return Player(*m_hostile).corrections != before || (car.ownerClaim.position - lastClaimed).Length() < 0.01f;
        }));
        EXPECT_EQ(Player(*m_hostile).corrections, before + (c.told ? 1 : 0)) << "told where its car is";
        Rounds(static_cast<int>(CMultiplayer::kCorrectionSeconds * 10.0) + 5);
    }
}

// Its own car put down on top of an honest player's car in play, near a building the players hold: the
// host takes the placement but puts the car down apart from the other, and tells it where; the motions
// its client sent before it heard are not held against it.
TEST_F(HostileClient, ItsCarPlacedOnTopOfAnotherIsPutDownApartAndItIsToldWhere)
{
    const CRoadWarrior& other = *m_cars[1];
    ASSERT_TRUE(other.inPlay);
    AddHeldBuilding(other.position);
    SendRaw(Bytes(SVehicleResetMessage{kHostileCar, false}));
    Rounds(2);
    CRoadWarrior& car = *m_cars[kHostileCar];
    ASSERT_FALSE(car.inPlay);
    m_hostile->received.clear();
    SVehiclePlacementMessage placement;
    placement.vehicle = kHostileCar;
    placement.position = {other.position.x, other.position.y, other.position.z};
    placement.orientation = {0, 0, 0, 1};
    placement.player = true;
    // Until it hears where the host put its car, it drives on from where it asked to be put, as an
    // honest client does; then from where it was put.
    const Vec3 asked = other.position;
    SendRaw(Bytes(placement));
    for (int round = 0; round < 20 && !IsAt(LastPlacementOf(*m_hostile, kHostileCar), car); ++round) {
        SendRaw(Bytes(Motion(kHostileCar, asked)));
        Rounds(1);
    }
    SendRaw(Bytes(Motion(kHostileCar, car.position)));
    Rounds(2);
    ASSERT_TRUE(car.inPlay);
    EXPECT_GT(std::sqrt(car.position.DistanceSquaredXZ(other.position)), VehicleReach(car) + VehicleReach(other));
    EXPECT_TRUE(IsAt(LastPlacementOf(*m_hostile, kHostileCar), car)) << "told where the host put it";
    EXPECT_EQ(Player(*m_hostile).refusedMessages, 0);
}

// A launch from its own car for each check the host makes of it, each one that every check before it
// lets through and nothing after it would stop: its launcher's own missile, from a car it owns, that
// the world would fly. The launches before each are taken, so a check that let its launch through
// would show as one missile more.
TEST_F(HostileClient, EachCheckOnALaunchFromItsOwnCarRefusesTheLaunchThatMeetsItFirst)
{
    CRoadWarrior& car = *m_cars[kHostileCar];
    const CWeapon& launcher = *car.GetWeapon(0);
    ASSERT_EQ(launcher.ammo, 12);
    const double interval = launcher.shotInterval;
    const Vec3 along = launcher.GetMuzzleDirection().Normalised();
    const auto muzzle = [&launcher] { return launcher.muzzlePoint; };
    // The clock moves on by the seconds, in its steps of a tenth, then what was sent is read.
    const auto after = [this](double seconds) {
        for (long step = std::lround(seconds * 10.0); step > 0; --step) {
            GetTimer().Step();
        }
        Pump(All(), 4);
    };
    // Its launcher has earned the two launches it may make at once.
    const double ready = 2.0 * interval;
    const auto missiles = [this] { return m_world->projectiles.size(); };
    const auto refused = [this] { return Player(*m_hostile).refusedMessages; };
    ::testing::internal::CaptureStderr();
    after(ready);

    // Out of play. A car that leaves play loses its launcher today, so that the weapon check would
    // refuse its launches as well: the car is held out of play here with its launcher on it, where the
    // in-play check alone stands in the way.
    car.inPlay = false;
    car.alive = false;
    int before = refused();
    SendLaunchAlongItsMuzzle(muzzle());
    after(1.0);
    car.inPlay = true;
    car.alive = true;
    EXPECT_EQ(missiles(), 0u) << "out of play";
    EXPECT_EQ(refused(), before + 1) << "out of play";

    // Beyond its muzzle's reach: 12 units above it.
    before = refused();
    SendLaunchAlongItsMuzzle(muzzle() + Vec3(0.0f, 12.0f, 0.0f));
    after(1.0);
    EXPECT_EQ(missiles(), 0u) << "beyond its reach";
    EXPECT_EQ(refused(), before + 1) << "beyond its reach";

    // Beyond its muzzle's reach however old it says the launch is: a second of its speed bound away,
    // stamped 1.9 s old, where the loopback's round trip lets the host believe a tenth of that.
    before = refused();
    SendLaunchAlongItsMuzzle(muzzle() + Vec3(0.0f, MotionSpeedBound(car), 0.0f), 1900);
    after(1.0);
    EXPECT_EQ(missiles(), 0u) << "beyond its reach, stamped old";
    EXPECT_EQ(refused(), before + 1) << "beyond its reach, stamped old";

    // Shaped otherwise than its launcher fires from where the host has its muzzle: its middle off the
    // muzzle's line by 30 degrees, or beyond half its range; its end's run too short to be the run past
    // a target; the target that run points back to nearer than twice the middle, or off its line.
    const Vec3 aside = Vec3(along.z, 0.0f, -along.x).Normalised();
    const Vec3 turned = (along * 0.866f + aside * 0.5f).Normalised();
    const float range = static_cast<float>(launcher.definition->iMaxRange);
    const Vec3 from = muzzle();
    const Vec3 offTarget = from + (along + aside).Normalised() * 60.0f;
    struct SShape {
        const char* what;
        Vec3 middle;
        Vec3 end;
    };
    const SShape shapes[] = {
        {"its middle off the muzzle's line", from + turned * 30.0f,
         from + turned * (60.0f + CProjectile::kRunPastTarget)},
        {"its middle beyond half its range", from + along * (range * 0.5f + 5.0f),
         from + along * (range + 10.0f + CProjectile::kRunPastTarget)},
        {"its end short of a run past a target", from + along * 30.0f, from + along * 500.0f},
        {"its target nearer than twice its middle", from + along * 30.0f,
         from + along * (40.0f + CProjectile::kRunPastTarget)},
        {"its target off its middle's line", from + along * 30.0f,
         offTarget + (offTarget - from - along * 30.0f).Normalised() * CProjectile::kRunPastTarget},
    };
    for (const SShape& shape : shapes) {
        before = refused();
        SendLaunch(from, shape.middle, shape.end);
        after(1.0);
        EXPECT_EQ(missiles(), 0u) << shape.what;
        EXPECT_EQ(refused(), before + 1) << shape.what;
    }

    // Faster than its launcher fires: three at once, where it has earned two.
    after(ready);
    before = refused();
    for (int k = 0; k < 3; ++k) {
        SendLaunchAlongItsMuzzle(muzzle());
    }
    after(1.0);
    EXPECT_EQ(missiles(), 2u) << "faster than it fires";
    EXPECT_EQ(refused(), before + 1) << "faster than it fires";
    EXPECT_EQ(launcher.ammo, 10) << "the host counts its launches";

    // From its emptied launcher, after it said the launcher was full again: the rest of the pod at the
    // launcher's rate, each taken, then its weapon state claiming a full pod, then one more.
    for (int k = 0; k < 10; ++k) {
        after(ready);
        SendLaunchAlongItsMuzzle(muzzle());
    }
    after(ready);
    EXPECT_EQ(missiles(), 12u);
    EXPECT_EQ(launcher.ammo, 0);
    SWeaponStateMessage full;
    full.stamp = GetNetTime();
    full.vehicle = kHostileCar;
    full.firing = true;
    full.secondFlag = true;
    full.hasAmmunition = true;
    full.ammunition = 12;
    SendRaw(Bytes(full));
    after(ready);
    EXPECT_EQ(launcher.ammo, 0) << "its word does not fill its launcher";
    before = refused();
    SendLaunchAlongItsMuzzle(muzzle());
    after(1.0);
    EXPECT_EQ(missiles(), 12u) << "from an empty launcher";
    EXPECT_EQ(refused(), before + 1) << "from an empty launcher";

    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("refused a launch faster than its weapon fires"), std::string::npos) << log;
    EXPECT_NE(log.find("refused a launch from an empty weapon"), std::string::npos) << log;
    for (CScriptedClient* honest : m_honest) {
        EXPECT_EQ(honest->Count(ID_PROJECTILE_LAUNCH), 12) << "the launches taken, and only those, relayed";
    }
}

// Its launches as an honest client fires them while it drives at 30 units/s: from its own muzzle, which
// runs 7 to 13 units ahead of the host's (the drift the host allows its claims at that speed, and what
// the car covers in the launch's age), each is taken. The next launches of one that would fire from
// where its car cannot be are refused: 24 units ahead, beyond any drift and any age the host believes,
// and from inside the valley's wall beside its standing car.
TEST_F(HostileClient, ItsLaunchesAsItDrivesAreTakenFromAheadOfTheHostsCarButNotFromBeyondItOrInAWall)
{
    constexpr float kSpeed = 30.0f;
    CRoadWarrior& car = *m_cars[kHostileCar];
    const CWeapon& launcher = *car.GetWeapon(0);
    // The host's car put down facing along +z at the place, then sent rolling at the speed once the
    // place it was put down at no longer steers it.
    const auto driveFrom = [&](const Vec3& place, float speed) {
        car.PutDownAtRest(Vec3(place.x, car.position.y, place.z), Facing(Vec3(0.0f, 0.0f, 1.0f)));
        Rounds(4);
        if (speed > 0.0f) {
            Launch(car, Vec3(0.0f, 0.0f, speed));
            Rounds(1);
        }
    };
    const auto missiles = [this] { return m_world->projectiles.size(); };
    const auto refused = [this] { return Player(*m_hostile).refusedMessages; };
    // Each launch after its weapon's interval and twice that, so that its launcher has earned it.
    const auto earned = [&] {
        for (long step = std::lround(launcher.shotInterval * 20.0); step > 0; --step) {
            GetTimer().Step();
        }
    };
    struct SCase {
        const char* what;
        float ahead;
        std::uint32_t millisecondsOld;
        bool taken;
    };
    const SCase cases[] = {
        {"7 ahead, sent this instant", 7.0f, 0, true},
        {"10 ahead, sent this instant", 10.0f, 0, true},
        {"13 ahead, sent a tenth of a second ago", 13.0f, 100, true},
        {"24 ahead, sent a second ago", 24.0f, 1000, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        earned();
        driveFrom(Vec3(200.0f, 0.0f, 150.0f), kSpeed);
        ASSERT_GT(car.velocity.Length(), kSpeed * 0.9f) << "the host's car runs at speed";
        const Vec3 way = Vec3(car.velocity.x, 0.0f, car.velocity.z).Normalised();
        const std::size_t flying = missiles();
        const int refusedBefore = refused();
        SendLaunchAlongItsMuzzle(launcher.muzzlePoint + way * c.ahead, c.millisecondsOld);
        EXPECT_TRUE(PumpUntil(All(), [&] { return missiles() != flying || refused() != refusedBefore; }));
        EXPECT_EQ(missiles(), flying + (c.taken ? 1 : 0));
        EXPECT_EQ(refused(), refusedBefore + (c.taken ? 0 : 1));
    }

    // Standing with its left side by the valley's wall, 1.6 from its face: from its muzzle it is taken,
    // from 3.5 to its left, inside the wall, it is refused.
    const float wallFace = m_world->levelDef.fInvisibleWallSize;
    for (const auto& [what, aside, taken] :
         {std::tuple{"from its muzzle", 0.0f, true}, std::tuple{"from inside the wall", 3.5f, false}}) {
        SCOPED_TRACE(what);
        earned();
        driveFrom(Vec3(wallFace + 2.5f, 0.0f, 300.0f), 0.0f);
        ASSERT_GT(launcher.muzzlePoint.x - wallFace, 2.0f);
        ASSERT_LT(launcher.muzzlePoint.x - wallFace, 3.0f);
        const std::size_t flying = missiles();
        const int refusedBefore = refused();
        SendLaunchAlongItsMuzzle(launcher.muzzlePoint - Vec3(aside, 0.0f, 0.0f), 0);
        EXPECT_TRUE(PumpUntil(All(), [&] { return missiles() != flying || refused() != refusedBefore; }));
        EXPECT_EQ(missiles(), flying + (taken ? 1 : 0));
        EXPECT_EQ(refused(), refusedBefore + (taken ? 0 : 1));
    }
}

// Static data from the hostile player: a record far longer than a name and a name that changes with
// every record, a hundred a round. The other players hear of at most one rename a second, longer
// records of none, and the flooder is cut off as a game-message flooder is.
TEST_F(HostileClient, AStaticDataFloodReachesTheOthersAtMostOnceASecondAndCutsItOff)
{
    const auto recordsOfHostile = [](CScriptedClient& honest) {
        int count = 0;
        for (const SReceived& packet : honest.received) {
            if (packet.id == netlib::ID_REMOTE_STATIC_DATA) {
                ++count;
            }
        }
        return count;
    };
    for (CScriptedClient* honest : m_honest) {
        honest->received.clear();
    }
    const std::string longRecord(938, 'L');
    const double floodStart = GetTimer().GetTime();
    int rounds = 0;
    constexpr int kRecordsARound = 100;
    while (GetMultiplayer().FindPeer(m_hostileId) && rounds < 80) {
        // A busy machine delivers a round's records rounds later, fewer than the budget in a second of
        // the clock, which would be no flood: the server counts every one before the clock moves on.
        const SPlayerInfo& hostile = Player(*m_hostile);
        const bool secondBegins = GetTimer().GetTime() - hostile.budgetSecondStart >= 1.0;
        const int counted = (secondBegins ? 0 : hostile.budgetMessages) + kRecordsARound;
        for (int k = 0; k < kRecordsARound; ++k) {
            if (k % 10 == 0) {
                m_hostile->Interface().SetStaticClientData(netlib::UNASSIGNED_PLAYER_ID, longRecord.c_str(),
                                                           static_cast<int>(longRecord.size()));
            } else {
                m_hostile->SetName(("FLOOD " + std::to_string(rounds * kRecordsARound + k)).c_str());
            }
        }
        EXPECT_TRUE(PumpUntil(All(), [&] {
            const SPlayerInfo* player = GetMultiplayer().FindPeer(m_hostileId);
            return !player || player->budgetMessages >= counted;
        }));
        Rounds(1);
        ++rounds;
    }
    const double floodSeconds = GetTimer().GetTime() - floodStart;
    EXPECT_EQ(GetMultiplayer().FindPeer(m_hostileId), nullptr) << "cut off";
    EXPECT_LE(floodSeconds, CMultiplayer::kBudgetSecondsBeforeCutOff + 1.0);
    for (CScriptedClient* honest : m_honest) {
        EXPECT_LE(recordsOfHostile(*honest), static_cast<int>(floodSeconds) + 1) << "a rename a second at most";
        EXPECT_GE(honest->Count(ID_VEHICLE_MOTION), 10) << "the honest players kept hearing each other";
    }
}

// Its weapon's state stamped 1.9 s old: the other players hear it stamped as old as the server believes
// it (half the loopback's round trip and a tenth of a second), not as its stamp says, so that none
// moves what it says on by more.
TEST_F(HostileClient, WhatItSaysIsPassedOnAsOldAsTheServerBelievesItNotAsItsStampSays)
{
    for (CScriptedClient* honest : m_honest) {
        honest->received.clear();
    }
    SWeaponStateMessage state;
    state.stamp = GetNetTime() - 1900;
    state.vehicle = kHostileCar;
    state.firing = true;
    state.target = {1.0f, 2.0f, 3.0f};
    SendRaw(Bytes(state));
    Rounds(2);
    const int ping = GetMultiplayer().GetServer()->Interface().GetAveragePing(m_hostileId);
    const float believed = BelievedMessageAge(kMaxMessageAgeSeconds, ping);
    for (CScriptedClient* honest : m_honest) {
        int heard = 0;
        for (const SReceived& packet : honest->received) {
            auto stream =
                CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
            SMessageHeader header;
            if (packet.id == ID_WEAPON_STATE && ReadMessageHeader(stream, &header)) {
                ++heard;
                EXPECT_LE(GetMessageAgeSeconds(GetNetTime(), header.stamp), believed + 0.2f);
            }
        }
        EXPECT_EQ(heard, 1);
    }
}

// Its own car's motions at up to 230 a second, each claiming the car further on from wherever the host
// has it than the one before, under stamps of every age up to 2 s: the host's physics takes the car no
// further over any stretch of the host's time than its speed bound over that stretch and the little
// the car settles on its wheels, and tells its client where the car is at most once a second.
TEST_F(HostileClient, ItsCarGoesNoFurtherThanItsBoundOverAnyStretchWhateverItsMotionsAndStamps)
{
    CRoadWarrior& car = *m_cars[kHostileCar];
    const float bound = MotionSpeedBound(car);
    constexpr float kSettling = 3.0f;
    // Each motion claims on from the one before it, its jump and its stamp's age taken in turn from
    // the pattern's lists.
    struct SPattern {
        const char* what;
        int perRound;
        std::vector<float> jumps;
        std::vector<std::uint32_t> millisecondsOld;
    };
    const std::vector<SPattern> patterns = {
        {"twenty a second, each the bound's share and 2.9 more", 2, {bound / 20.0f + 2.9f}, {0}},
        {"230 a second, each 2.9", 23, {2.9f}, {0}},
        {"twenty a second, 2.9 stamped 2 s old then half a second of the bound stamped 0.3 s old",
         2,
         {2.9f, bound * 0.5f + 2.9f},
         {2000, 300}},
        {"220 a second, stamped up to 2 s old", 22, {2.9f}, {0, 1990, 700, 1500, 300, 50, 2000, 1000}},
    };
    for (const SPattern& pattern : patterns) {
        SCOPED_TRACE(pattern.what);
        Rounds(10);
        const int correctedBefore = Player(*m_hostile).corrections;
        const double start = GetTimer().GetTime();
        std::vector<Vec3> places = {car.position};
        std::size_t sent = 0;
        for (int round = 0; round < 50; ++round) {
            Vec3 claimed = car.position;
            for (int k = 0; k < pattern.perRound; ++k, ++sent) {
                claimed.z += pattern.jumps[sent % pattern.jumps.size()];
                SVehicleMotionMessage motion = Motion(kHostileCar, claimed);
                motion.stamp = GetNetTime() - pattern.millisecondsOld[sent % pattern.millisecondsOld.size()];
                motion.hasVelocities = true;
                motion.velocity = {0.0f, 0.0f, bound};
                motion.throttle = 9.0f;
                SendRaw(Bytes(motion));
            }
            Rounds(1);
            places.push_back(car.position);
        }
        float worst = 0.0f;
        for (std::size_t i = 0; i < places.size(); ++i) {
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const float beyond = (places[j] - places[i]).Length() - bound * 0.1f * static_cast<float>(j - i);
                worst = std::max(worst, beyond);
            }
        }
        EXPECT_LE(worst, kSettling);
        EXPECT_GT(places.back().z - places.front().z, 20.0f) << "its car drove where it said";
        const int corrected = Player(*m_hostile).corrections - correctedBefore;
        EXPECT_LE(corrected, static_cast<int>(GetTimer().GetTime() - start) + 1) << "told at most once a second";
        ASSERT_NE(GetMultiplayer().FindPeer(m_hostileId), nullptr) << "within its message budget";
        const float lane = car.position.x;
        car.Reset();
        car.Spawn(0, Vec3(lane, kGround, 200.0f), ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
    }
}

}  // namespace
}  // namespace gd
