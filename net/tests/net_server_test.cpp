#include "net/tests/loopback_fixture.h"
#include "physics/ode_session.h"
#include "script/tests/script_test_folder.h"
#include "world/vehicle_placement.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace gd {
namespace {

const SReceived* Last(const CScriptedClient& client, int id)
{
    for (auto it = client.received.rbegin(); it != client.received.rend(); ++it) {
        if (it->id == id) {
            return &*it;
        }
    }
    return nullptr;
}

TEST(NetServerStart, PublishesItsPlayersAndRefusesFewerThanTwo)
{
    GetMultiplayer().Shutdown();
    ASSERT_TRUE(GetMultiplayer().StartServer("./scripts/Skarnholm.lua", 8, 6004));
    const SServerStaticData& data = GetMultiplayer().GetServer()->GetStaticData();
    EXPECT_EQ(data.maxPlayers, 8);
    EXPECT_EQ(data.players, 1);
    EXPECT_EQ(data.mapScript, "./scripts/Skarnholm.lua");
    EXPECT_TRUE(GetMultiplayer().IsServerActive());
    GetMultiplayer().Shutdown();
    EXPECT_FALSE(GetMultiplayer().StartServer("map", 1, 6004));
    EXPECT_FALSE(GetMultiplayer().IsServerActive());
    GetMultiplayer().Shutdown();
}

TEST_F(LoopbackServer, AJoinRaisesTheCountAndHandsTheJoinerAComputerCar)
{
    CScriptedClient& client = Join("127.0.0.2");
    const netlib::SPeerId peer = client.Interface().GetPlayerID();
    EXPECT_EQ(GetMultiplayer().GetServer()->GetStaticData().players, 2);
    ASSERT_NE(GetMultiplayer().FindPeer(peer), nullptr);
    EXPECT_EQ(Player(client).roadWarrior, 1);
    EXPECT_EQ(m_cars[1]->ownerPeer, peer);
    EXPECT_FALSE(m_cars[1]->authority);
    SJoinMessage join;
    ASSERT_TRUE(ReadReceived(*Last(client, ID_JOIN), &join));
    EXPECT_EQ(join.peer, peer);
    EXPECT_EQ(join.roadWarrior, 1);

    client.Interface().Disconnect(300);
    EXPECT_TRUE(PumpUntil({}, [peer] { return GetMultiplayer().FindPeer(peer) == nullptr; }));
    EXPECT_EQ(GetMultiplayer().GetServer()->GetStaticData().players, 1);
    EXPECT_EQ(m_cars[1]->ownerPeer, netlib::UNASSIGNED_PLAYER_ID) << "the car goes back to the computer";
    EXPECT_TRUE(m_cars[1]->authority);
    EXPECT_EQ(m_pool.returned, (std::vector<CRoadWarrior*>{m_cars[1].get()}));
}

TEST_F(LoopbackServer, AJoinerWithNoFreeCarIsSentAwayLeavingCountAndListAsTheyWere)
{
    m_pool.limit = 1;
    m_clients.push_back(std::make_unique<CScriptedClient>("127.0.0.2"));
    CScriptedClient& client = *m_clients.back();
    ASSERT_TRUE(client.Connect());
    // The layer reports a connection ended before it was welcomed as a failed attempt.
    EXPECT_TRUE(PumpUntil(All(), [&client] {
        return client.Count(netlib::ID_DISCONNECTION_NOTIFICATION) +
                   client.Count(netlib::ID_CONNECTION_ATTEMPT_FAILED) >
               0;
    }));
    EXPECT_EQ(client.Count(ID_JOIN), 0);
    EXPECT_TRUE(GetMultiplayer().GetPlayers().empty());
    EXPECT_EQ(GetMultiplayer().GetServer()->GetStaticData().players, 1);
}

// On a host for twelve, raw players from four addresses, three tries each, that name themselves and never
// load: they hold the four places kept for joiners and one more per address, and an honest joiner still
// gets in. Once it is ready the game counts it in play, and a second honest joiner from its address gets
// in too.
TEST_F(LoopbackServer, PlayersThatNeverLoadLeaveRoomForHonestJoiners)
{
    GetMultiplayer().Shutdown();
    ASSERT_TRUE(GetMultiplayer().StartServer("./scripts/Skarnholm.lua", 12, 6004));
    for (int k = 0; k < 6; ++k) {
        AddCar(Vec3(400.0f + 100.0f * static_cast<float>(k), kGround, 100), false);
    }
    m_pool.limit = 9;
    // Whether a player from the address and port gets its car; one refused is told why.
    const auto joins = [this](const char* address, std::uint16_t port) {
        m_clients.push_back(std::make_unique<CScriptedClient>(address));
        CScriptedClient& client = *m_clients.back();
        client.SetName("RAW");
        EXPECT_TRUE(client.Interface().Connect("127.0.0.1", 6004, port, 0, 0));
        EXPECT_TRUE(PumpUntil(All(), [&client] {
            return client.Count(ID_JOIN) > 0 || client.Count(netlib::ID_NO_FREE_INCOMING_CONNECTIONS) > 0;
        })) << address;
        return client.Count(ID_JOIN) > 0;
    };
    int raw = 0;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (std::uint16_t port : {6005, 6006, 6007}) {
            raw += joins(address, port) ? 1 : 0;
        }
    }
    EXPECT_EQ(raw, 6);
    EXPECT_EQ(m_clients.back()->Count(ID_JOIN), 0);
    EXPECT_EQ(m_clients.back()->received.back().bytes,
              (std::vector<unsigned char>{netlib::ID_NO_FREE_INCOMING_CONNECTIONS, netlib::kRefusalTooSoon}));

    JoinReady("127.0.0.6", "HONEST");
    EXPECT_TRUE(joins("127.0.0.6", 6006)) << "its first player is in play";
    EXPECT_EQ(GetMultiplayer().GetPlayers().size(), 8u);
}

TEST_F(LoopbackServer, AReadyPeerGetsTheWorldOnceAndOnlyAfterItsJoin)
{
    CScriptedClient& client = Join("127.0.0.2");
    m_network.sends.clear();
    client.SendMessage(SClientReadyMessage{});
    client.SendMessage(SClientReadyMessage{});
    Pump(All());
    EXPECT_TRUE(Player(client).ready);
    // The world answers the ready peer: every car but its own sends its state to it, once.
    // The world answers the ready peer, once: each car is asked for its state.
    EXPECT_EQ(m_network.sends, (std::vector<std::string>{"state:0", "state:1", "state:2"}));
    // The facade sends a car's state to every peer but its owner.
    client.received.clear();
    GetMultiplayer().SendVehicleStateTo(client.Interface().GetPlayerID(), *m_cars[1]);
    GetMultiplayer().SendVehicleStateTo(client.Interface().GetPlayerID(), *m_cars[2]);
    Pump(All());
    ASSERT_EQ(client.Count(ID_VEHICLE_STATE), 1);
    SVehicleStateMessage state;
    ASSERT_TRUE(ReadReceived(*Last(client, ID_VEHICLE_STATE), &state));
    EXPECT_EQ(state.vehicle, 2);
    EXPECT_TRUE(state.alive);
    EXPECT_EQ(state.position[0], m_cars[2]->position.x);

    // A peer the server never gave a car cannot make the server resend the world.
    CScriptedClient stranger("127.0.0.3");
    m_pool.limit = 0;
    ASSERT_TRUE(stranger.Connect());
    Pump({&stranger});
    stranger.SendMessage(SClientReadyMessage{});
    m_network.sends.clear();
    Pump({&stranger});
    EXPECT_TRUE(m_network.sends.empty());
}

TEST_F(LoopbackServer, TheOwnersMessagesAreAppliedAndRelayedToOtherReadyPeersOnly)
{
    AddCar(Vec3(400, kGround, 100), false);
    m_pool.limit = 4;
    CScriptedClient& owner = JoinReady("127.0.0.2");
    CScriptedClient& other = JoinReady("127.0.0.3");
    CScriptedClient& waiting = Join("127.0.0.4");
    SVehicleResetMessage reset{1, false};
    owner.SendMessage(reset);
    EXPECT_TRUE(PumpUntil(All(), [&other] { return other.Count(ID_VEHICLE_RESET) > 0; }));
    EXPECT_FALSE(m_cars[1]->inPlay) << "the owner's reset was applied";
    EXPECT_EQ(owner.Count(ID_VEHICLE_RESET), 0) << "the sender gets no copy";
    EXPECT_EQ(waiting.Count(ID_VEHICLE_RESET), 0) << "a peer not yet ready gets none";
    EXPECT_EQ(Player(owner).refusedMessages, 0);
}

// Every message a client may send, about each vehicle it does not own: nothing happens, nothing is
// relayed, and each refusal is counted against the sender.
TEST_F(LoopbackServer, MessagesAboutVehiclesTheSenderDoesNotOwnAreRefused)
{
    CScriptedClient& owner = JoinReady("127.0.0.2");
    CScriptedClient& other = JoinReady("127.0.0.3");
    const Vec3 hostAt = m_host->position;
    const netlib::SPeerId ownerId = owner.Interface().GetPlayerID();
    struct STarget {
        const char* name;
        std::uint8_t vehicle;
    };
    const STarget targets[] = {{"the host's car", 0}, {"another player's car", 2}, {"an index past the list", 200}};
    int refusals = 0;
    for (const STarget& target : targets) {
        SCOPED_TRACE(target.name);
        SVehicleMotionMessage motion;
        motion.stamp = GetNetTime();
        motion.vehicle = target.vehicle;
        motion.position = {1.0f, 2.0f, 3.0f};
        motion.orientation = {0, 0, 0, 1};
        owner.SendMessage(motion);
        owner.SendMessage(SVehicleResetMessage{target.vehicle, true});
        owner.SendMessage(SVehicleFlagMessage{target.vehicle, true});
        SVehiclePlacementMessage placement;
        placement.vehicle = target.vehicle;
        placement.orientation = {0, 0, 0, 1};
        owner.SendMessage(placement);
        SWeaponStateMessage weapon;
        weapon.vehicle = target.vehicle;
        owner.SendMessage(weapon);
        SProjectileLaunchMessage launch;
        launch.owner = ownerId;
        launch.vehicle = target.vehicle;
        launch.effect = 5;
        owner.SendMessage(launch);
        Pump(All());
        refusals += target.vehicle < 3 ? 6 : 0;
        EXPECT_EQ(Player(owner).refusedMessages, refusals);
    }
    EXPECT_EQ(m_host->position.x, hostAt.x);
    EXPECT_GT(m_host->health, 0.0f);
    EXPECT_TRUE(m_cars[2]->inPlay);
    for (int id : {ID_VEHICLE_MOTION, ID_VEHICLE_RESET, ID_VEHICLE_PLACEMENT, ID_PROJECTILE_LAUNCH, ID_WEAPON_STATE}) {
        EXPECT_EQ(other.Count(id), 0) << id;
    }

    // A launch that names another owner is refused even from the car's owner.
    SProjectileLaunchMessage forged;
    forged.owner = other.Interface().GetPlayerID();
    forged.vehicle = 1;
    forged.effect = 5;
    owner.SendMessage(forged);
    Pump(All());
    EXPECT_EQ(Player(owner).refusedMessages, refusals + 1);
    EXPECT_EQ(other.Count(ID_PROJECTILE_LAUNCH), 0);
}

TEST_F(LoopbackServer, AMotionThatIsNotFiniteOrTooLongIsDropped)
{
    CScriptedClient& owner = JoinReady("127.0.0.2");
    CScriptedClient& other = JoinReady("127.0.0.3");
    const Vec3 at = m_cars[1]->position;
    SVehicleMotionMessage motion;
    motion.vehicle = 1;
    motion.position = {at.x + 5.0f, at.y, at.z};
    motion.orientation = {0, 0, 0, std::numeric_limits<float>::quiet_NaN()};
    owner.SendMessage(motion);
    CBitStream stream;
    motion.orientation = {0, 0, 0, 1};
    motion.Write(stream);
    std::vector<unsigned char> longer(stream.Data(), stream.Data() + stream.BytesUsed());
    longer.resize(static_cast<std::size_t>(GetLongestMessageLength(ID_VEHICLE_MOTION)) + 1, 0);
    owner.Send(longer, ID_VEHICLE_MOTION);
    Pump(All());
    EXPECT_EQ(m_cars[1]->position.x, at.x);
    EXPECT_EQ(other.Count(ID_VEHICLE_MOTION), 0);
}

TEST_F(LoopbackServer, AFloodingPeerIsDroppedAboveItsBudget)
{
    CScriptedClient& owner = JoinReady("127.0.0.2");
    // In batches of a quarter, within what the layer keeps waiting of one peer.
    const int sent = 2 * CMultiplayer::kPeerMessagesPerSecond;
    for (int k = 0; k < sent; ++k) {
        owner.SendMessage(SVehicleFlagMessage{1, k % 2 == 0});
        if ((k + 1) % (sent / 4) == 0) {
            Pump(All(), 10);
        }
    }
    EXPECT_GE(Player(owner).droppedMessages, sent - CMultiplayer::kPeerMessagesPerSecond - 1);
}

// The distance throttle: how often a peer hears a vehicle's throttled messages by the horizontal
// distance between that vehicle and the peer's own car.
TEST_F(LoopbackServer, ThrottledMessagesThinOutWithHorizontalDistanceAndWaitASecondAfterReady)
{
    CScriptedClient& client = JoinReady("127.0.0.2");
    GetMultiplayer().SendVehicleHealth(*m_host);
    CProjectile missile;
    GetMultiplayer().SendProjectileExplode(missile);
    Pump(All());
    EXPECT_EQ(client.Count(ID_VEHICLE_HEALTH), 0) << "nothing throttled in the first second";
    EXPECT_EQ(client.Count(ID_PROJECTILE_EXPLODE), 1) << "what is not throttled arrives at once";

    // Vehicle health is unreliable: the layer promises it at most once, not that it arrives, so the
    // throttle is judged by what the server handed the layer for the peer.
    const netlib::SPeerId peer = client.Interface().GetPlayerID();
    const auto healthSent = [peer] {
        return GetMultiplayer().GetServer()->Interface().GetStatistics(peer)->messagesSent[netlib::LOW_PRIORITY];
    };
    struct SDistanceCase {
        float dx;
        float height;
        unsigned sends;
    };
    const Vec3 car = m_cars[1]->position;
    for (const SDistanceCase& c : {SDistanceCase{400, 0, 2}, SDistanceCase{400, 900, 2}, SDistanceCase{600, 0, 1},
                                   SDistanceCase{1200, 0, 1}, SDistanceCase{1200, -500, 1}}) {
        SCOPED_TRACE(c.dx);
        for (auto& row : Player(client).throttle) {
            row.fill(0.0);
        }
        m_host->position = Vec3(car.x + c.dx, car.y + c.height, car.z);
        client.received.clear();
        const unsigned before = healthSent();
        GetMultiplayer().SendVehicleHealth(*m_host);
        GetMultiplayer().SendVehicleHealth(*m_host);
        Pump(All());
        EXPECT_EQ(healthSent() - before, c.sends);
        EXPECT_LE(client.Count(ID_VEHICLE_HEALTH), static_cast<int>(c.sends));
    }
}

// A car far from every player, moved by the kinematic drive off full simulation, still moves at its
// velocity: its motion says so, so that the players move it on between its motions rather than see it
// stand and jump.
TEST_F(LoopbackServer, AFarCarsMotionCarriesItsVelocity)
{
    CScriptedClient& client = JoinReady("127.0.0.2");
    CRoadWarrior& far = *m_cars[2];
    far.physicsState.physicsLod = kPhysicsLodTerrainFollow;
    far.velocity = Vec3(0.0f, 0.0f, 12.0f);
    for (auto& row : Player(client).throttle) {
        row.fill(0.0);
    }
    GetMultiplayer().SendVehicleMotion(far);
    ASSERT_TRUE(PumpUntil(All(), [&client] { return client.Count(ID_VEHICLE_MOTION) > 0; }));
    SVehicleMotionMessage motion;
    for (const SReceived& packet : client.received) {
        if (packet.id == ID_VEHICLE_MOTION) {
            ASSERT_TRUE(ReadReceived(packet, &motion));
        }
    }
    EXPECT_EQ(motion.vehicle, far.slot);
    EXPECT_TRUE(motion.hasVelocities);
    EXPECT_EQ(motion.velocity[2], 12.0f);
}

TEST_F(LoopbackServer, AVehicleMadeAfterThePeerJoinedGrowsItsThrottleRows)
{
    CScriptedClient& client = JoinReady("127.0.0.2");
    const std::size_t rows = Player(client).throttle.size();
    CRoadWarrior late(40, 3);
    late.position = m_cars[1]->position;
    for (auto& row : Player(client).throttle) {
        row.fill(0.0);
    }
    GetMultiplayer().SendVehicleHealth(late);
    Pump(All());
    EXPECT_EQ(Player(client).throttle.size(), 41u);
    EXPECT_GT(41u, rows);
    EXPECT_EQ(client.Count(ID_VEHICLE_HEALTH), 1);
}

class LoopbackServerWithScripts : public LoopbackServer {
protected:
    void SetUp() override
    {
        m_scripts.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        LoopbackServer::SetUp();
    }

    // Made with the fixture, in the folder the test started in, where the game's scripts are found.
    ScriptTestFolder m_scripts;
};

// The mission counters, which live in the level's script, go to all only when one of the four changed
// since they last went to all; a named peer gets its own copy whatever was sent before.
TEST_F(LoopbackServerWithScripts, MissionCountersGoToAllOnlyWhenTheyChangeAndToANamedPeerAlways)
{
    RunLua("lost, rescued, destroyed = 0, 0, 0\n"
           "function GetTankersLost() return lost end\n"
           "function GetTankersRescued() return rescued end\n"
           "function GetFuelDepotsDestroyed() return destroyed end\n");
    CScriptedClient& client = JoinReady("127.0.0.2");
    const netlib::SPeerId peer = client.Interface().GetPlayerID();
    struct SCountersCase {
        const char* change;
        bool toPeer;
        bool arrives;
    };
    // Points no earlier send used, so that the first broadcast is a change.
    m_world->levelDef.iReinforcePoints = 9173;
    const SCountersCase cases[] = {
        {"", false, true},
        {"", false, false},
        {"", true, true},
        {"lost = 1", false, true},
        {"rescued = 2", false, true},
        {"destroyed = 3", false, true},
        {"", false, false},
        {"", true, true},
    };
    for (const SCountersCase& c : cases) {
        SCOPED_TRACE(std::string(c.change) + (c.toPeer ? " to the peer" : " to all"));
        RunLua(c.change);
        client.received.clear();
        GetMultiplayer().SendMissionCounters(*m_world, c.toPeer ? peer : netlib::UNASSIGNED_PLAYER_ID);
        Pump(All());
        ASSERT_EQ(client.Count(ID_MISSION_COUNTERS), c.arrives ? 1 : 0);
    }
    SMissionCountersMessage counters;
    ASSERT_TRUE(ReadReceived(*Last(client, ID_MISSION_COUNTERS), &counters));
    EXPECT_EQ(counters.reinforcePoints, 9173);
    EXPECT_EQ(counters.tankersLost, 1);
    EXPECT_EQ(counters.tankersRescued, 2);
    EXPECT_EQ(counters.fuelDepotsDestroyed, 3);
    m_world->levelDef.iReinforcePoints = 9174;
    client.received.clear();
    GetMultiplayer().SendMissionCounters(*m_world, netlib::UNASSIGNED_PLAYER_ID);
    Pump(All());
    EXPECT_EQ(client.Count(ID_MISSION_COUNTERS), 1) << "the points are one of the four";
}

// A player who leaves is named on the host at once; its car goes back to the computer.
TEST_F(LoopbackServer, APlayerWhoLeavesIsNamedOnTheHost)
{
    m_world->localVehicle = m_host;
    CScriptedClient& leaver = JoinReady("127.0.0.2", "LEAVER");
    ASSERT_TRUE(PumpUntil(All(), [this, &leaver] { return Player(leaver).name == "LEAVER"; }));
    // A second on: a player's arrival and leaving are shown at most once a second.
    GetTimer().Pause();
    for (int tenth = 0; tenth < 10; ++tenth) {
        GetTimer().Step();
    }
    leaver.Interface().Disconnect(300);
    ASSERT_TRUE(PumpUntil(All(), [] { return GetMultiplayer().GetPlayers().empty(); }));
    const std::vector<std::string> lines = m_world->hud.GetDebugLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "LEAVER left the game");
    EXPECT_EQ(m_pool.returned, (std::vector<CRoadWarrior*>{m_cars[1].get()}));
}

// A server that finds a silent player lost after half a second.
class LoopbackServerWithShortTimeout : public LoopbackServer {
protected:
    static constexpr std::uint32_t kTimeoutMilliseconds = 500;

    void SetUp() override
    {
        LoopbackServer::SetUp();
        GetMultiplayer().Shutdown();
        netlib::Settings settings = netlib::DefaultSettings();
        settings.timeoutMilliseconds = kTimeoutMilliseconds;
        GetMultiplayer().SetNetworkSettings(settings);
        ASSERT_TRUE(GetMultiplayer().StartServer("./scripts/Skarnholm.lua", 8, 6004));
    }

    void TearDown() override
    {
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
        LoopbackServer::TearDown();
    }
};

// A player whose game died joins again at once from the same address and port: the old session ends
// then, its car back with the computer, and its timeout, long past, neither drops the new session nor
// takes the new session's car.
TEST_F(LoopbackServerWithShortTimeout, APlayerWhoRejoinsAtOnceKeepsTheNewSessionAndItsCar)
{
    const netlib::SPeerId peer = JoinReady("127.0.0.2", "ALICE").Interface().GetPlayerID();
    m_clients.clear();
    CScriptedClient& again = JoinReady("127.0.0.2", "ALICE");
    ASSERT_EQ(again.Interface().GetPlayerID(), peer);
    EXPECT_EQ(m_pool.returned, (std::vector<CRoadWarrior*>{m_cars[1].get()}));

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kTimeoutMilliseconds);
    PumpUntil(All(), [end] { return std::chrono::steady_clock::now() > end; });

    EXPECT_TRUE(again.Interface().IsConnected());
    const SPlayerInfo* player = GetMultiplayer().FindPeer(peer);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->ready);
    ASSERT_EQ(player->roadWarrior, 2);
    EXPECT_EQ(m_cars[2]->ownerPeer, peer);
    EXPECT_FALSE(m_cars[2]->authority);
    EXPECT_EQ(m_pool.returned, (std::vector<CRoadWarrior*>{m_cars[1].get()}));
    EXPECT_EQ(GetMultiplayer().GetServer()->GetStaticData().players, 2);
}

// The owner's placements of its car, in turn, each while the car is out of play near a building the
// players hold: the car's player flag and the placement's name decide the chat line the host sees, and
// only a placement taken reaches the other players. A placement that clears the flag is refused: a
// client does not say that it left; the host says so when it drops the player.
TEST_F(LoopbackServer, APlacementShowsTheChatLineItsFlagAndNameCallFor)
{
    m_world->localVehicle = m_host;
    AddHeldBuilding(Vec3(200, kGround, 150));
    CScriptedClient& owner = JoinReady("127.0.0.2");
    CScriptedClient& other = JoinReady("127.0.0.3");
    CRoadWarrior& car = *m_cars[1];
    car.screenName = "BOT";
    struct SPlacementCase {
        bool driven;  // the car's flag before
        bool player;
        const char* name;
        const char* chat;  // empty: no line
        const char* nameAfter;
        bool placed;
    };
    const SPlacementCase cases[] = {
        {false, true, "", "", "BOT", true},                                     // the flag set, no name: no line
        {false, true, "ANNA", "ANNA joined the game", "ANNA", true},            // set with a name
        {true, true, "DORA", "ANNA changed their name to DORA", "DORA", true},  // set, another name
        {true, true, "DORA", "", "DORA", true},                                 // the same name
        {true, true, "", "", "DORA", true},                                     // no name
        {true, false, "NOBODY", "", "DORA", false},                             // cleared: refused
        {false, false, "", "", "DORA", false},                                  // clear: refused
    };
    float x = 150.0f;
    // More than a second of the game clock before each case: a player's name changes at most once a
    // second, and a car comes back into play no sooner than a second after it left.
    GetTimer().Pause();
    for (const SPlacementCase& c : cases) {
        SCOPED_TRACE(std::string(c.driven ? "driven, " : "") + (c.player ? "player " : "computer ") + c.name);
        for (int step = 0; step < 11; ++step) {
            GetTimer().Step();
        }
        // A car is placed only once it is out of play.
        owner.SendMessage(SVehicleResetMessage{1, false});
        ASSERT_TRUE(PumpUntil(All(), [&car] { return !car.inPlay; }));
        car.playerDriven = c.driven;
        // The lists are compared whole: the HUD keeps its last eight lines only.
        const std::vector<std::string> before = m_world->hud.GetDebugLines();
        const int refused = Player(owner).refusedMessages;
        other.received.clear();
        SVehiclePlacementMessage placement;
        placement.vehicle = 1;
        placement.position = {x, 10.0f, 150.0f};
        placement.orientation = {0, 0, 0, 1};
        placement.player = c.player;
        placement.name = c.name;
        owner.SendMessage(placement);
        if (c.placed) {
            ASSERT_TRUE(PumpUntil(All(), [&car, x] { return car.position.x == x; }));
            EXPECT_TRUE(PumpUntil(All(), [&other] { return other.Count(ID_VEHICLE_PLACEMENT) == 1; })) << "relayed";
            EXPECT_EQ(car.playerDriven, c.player);
        } else {
            ASSERT_TRUE(PumpUntil(All(), [this, &owner, refused] { return Player(owner).refusedMessages > refused; }));
            Pump(All());
            EXPECT_EQ(other.Count(ID_VEHICLE_PLACEMENT), 0) << "not relayed";
            EXPECT_FALSE(car.inPlay);
            EXPECT_EQ(car.playerDriven, c.driven);
        }
        const std::vector<std::string> after = m_world->hud.GetDebugLines();
        if (*c.chat) {
            EXPECT_NE(after, before);
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(after.back(), c.chat);
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(car.screenName, c.nameAfter);
        x += 10.0f;
    }
}

// The host, two computer cars and the cars of two clients asked for at one spot, at once or within
// half a second, as players and bots spawning at one building do.
TEST_F(LoopbackServer, CarsPutDownAtOneSpotByTheHostAndItsClientsStandApartAndEachClientHearsWhere)
{
    GetWorldDefinitions().vehicleDefs[0] = QuickCar();
    AddCar(Vec3(400, kGround, 100), false);
    AddCar(Vec3(500, kGround, 100), false);
    CScriptedClient& first = JoinReady("127.0.0.2");
    CScriptedClient& second = JoinReady("127.0.0.3");
    CScriptedClient* const clients[] = {&first, &second};
    const Vec3 spot(320.0f, kGround, 320.0f);
    AddHeldBuilding(spot);
    // What a client sends for its car: where it found room, upright, turned as it chose.
    const auto ask = [&](CScriptedClient& client, std::uint8_t vehicle) {
        SVehiclePlacementMessage placement;
        placement.vehicle = vehicle;
        placement.position = {spot.x, spot.y, spot.z};
        placement.orientation = {0.0f, 0.00001f, 0.0f, 1.0f};
        placement.player = true;
        client.SendMessage(placement);
    };
    struct Case {
        std::vector<std::uint8_t> cars;  // in the order they are asked for; 1 and 2 are the clients'
        float within;                    // seconds from the first to the last
    };
    for (const Case& c :
         {Case{{0, 1}, 0.0f}, Case{{0, 3, 1, 4, 2}, 0.0f}, Case{{1, 0}, 0.5f}, Case{{1, 3, 0, 2, 4}, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.cars.size()) + " cars within " + std::to_string(c.within) + " s");
        for (const auto& car : m_cars) {
            car->Reset();
        }
        Pump(All());
        for (CScriptedClient* client : clients) {
            client->received.clear();
        }
        for (std::size_t i = 0; i < c.cars.size(); ++i) {
            const std::uint8_t car = c.cars[i];
            if (car == 1 || car == 2) {
                ask(*clients[car - 1], car);
            } else {
                m_cars[car]->Spawn(kVehicleClassLight, spot, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
            }
            if (c.within > 0.0f && i + 1 < c.cars.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    static_cast<int>(1000.0f * c.within / static_cast<float>(c.cars.size() - 1))));
                Pump(All(), 1);
            }
        }
        ASSERT_TRUE(PumpUntil(All(), [&] {
            return std::all_of(c.cars.begin(), c.cars.end(), [this](std::uint8_t car) { return m_cars[car]->inPlay; });
        }));
        for (std::size_t i = 0; i < c.cars.size(); ++i) {
            for (std::size_t j = i + 1; j < c.cars.size(); ++j) {
                const CVehicle& a = *m_cars[c.cars[i]];
                const CVehicle& b = *m_cars[c.cars[j]];
                EXPECT_GT(std::sqrt(a.position.DistanceSquaredXZ(b.position)), VehicleReach(a) + VehicleReach(b))
                    << "cars " << int(a.slot) << " and " << int(b.slot);
            }
        }
        // Each client, and the other one, hears where the host put its car, whether it was moved or not.
        for (std::uint8_t car : {std::uint8_t{1}, std::uint8_t{2}}) {
            if (std::find(c.cars.begin(), c.cars.end(), car) == c.cars.end()) {
                continue;
            }
            CScriptedClient& owner = *clients[car - 1];
            CScriptedClient& other = *clients[2 - car];
            const bool moved = m_cars[car]->position.x != spot.x || m_cars[car]->position.z != spot.z;
            EXPECT_TRUE(PumpUntil(All(),
                                  [&] {
                                      return IsAt(LastPlacementOf(other, car), *m_cars[car]) &&
                                             (!moved || IsAt(LastPlacementOf(owner, car), *m_cars[car]));
                                  }))
                << "car " << int(car);
            if (!moved) {
                EXPECT_FALSE(LastPlacementOf(owner, car)) << "a placement kept is not echoed to its sender";
            }
        }

        // Every car drives away at full throttle, each as its own driver would drive it, and the
        // physics' solver never fails on them.
        const long solverFailures = OdeMessageCount();
        std::vector<Vec3> starts;
        for (std::uint8_t car : c.cars) {
            starts.push_back(m_cars[car]->position);
            m_cars[car]->SetAuthority(true);
            m_cars[car]->forward = true;
        }
        RunFor(3.0f);
        EXPECT_EQ(OdeMessageCount(), solverFailures);
        for (std::size_t i = 0; i < c.cars.size(); ++i) {
            CRoadWarrior& car = *m_cars[c.cars[i]];
            EXPECT_GE(std::sqrt(car.position.DistanceSquaredXZ(starts[i])), 20.0f) << "car " << int(car.slot);
            car.forward = false;
            car.SetAuthority(car.ownerPeer == netlib::UNASSIGNED_PLAYER_ID);
        }
    }
}

}  // namespace
}  // namespace gd
