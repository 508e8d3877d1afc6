#include "base/timer.h"
#include "net/connection_end.h"
#include "net/multiplayer.h"
#include "net/multiplayer_game.h"
#include "net/net_client.h"
#include "net/static_data.h"
#include "net/tests/scripted_client.h"
#include "physics/entity_pose.h"
#include "physics/spatial_helpers.h"
#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"
#include "script/tests/script_test_folder.h"
#include "world/road_warrior.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/vehicle_placement.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gd {
namespace {

const netlib::SPeerId kPeer{0x0200007Fu, 6005, 0};

std::vector<unsigned char> ClientData(const std::string& name)
{
    SClientStaticData data;
    data.playerName = name;
    const auto record = WriteClientStaticData(data);
    return std::vector<unsigned char>(record.begin(), record.end());
}

TEST(MultiplayerFacade, WithNeitherClientNorServerItIsASinglePlayerGame)
{
    CMultiplayer& multiplayer = GetMultiplayer();
    multiplayer.Shutdown();
    EXPECT_TRUE(multiplayer.IsAuthority());
    EXPECT_FALSE(multiplayer.IsNetworked());
    EXPECT_EQ(multiplayer.GetLocalPeerId(), netlib::UNASSIGNED_PLAYER_ID);
    EXPECT_EQ(multiplayer.GetPeerCount(), 0);
    EXPECT_EQ(multiplayer.GetServerName(), "KORVATH SERVER");
    EXPECT_EQ(multiplayer.GetPlayerName(), "UNNAMED PLAYER");
    EXPECT_EQ(multiplayer.GetMapScript(), "./scripts/Skarnholm.lua");
    CRoadWarrior car(0, 0);
    EXPECT_TRUE(multiplayer.IsLocalSender(car));
    EXPECT_FALSE(multiplayer.Send(CBitStream(), GetSendParameters(ID_VEHICLE_HEALTH), nullptr));
}

TEST(MultiplayerFacade, ThePlayerListKeepsOneRecordPerPeerAndAtMostSixteen)
{
    CMultiplayer& multiplayer = GetMultiplayer();
    multiplayer.Shutdown();
    EXPECT_TRUE(multiplayer.AddPeer(kPeer));
    multiplayer.FindPeer(kPeer)->name = "KEPT";
    EXPECT_TRUE(multiplayer.AddPeer(kPeer));
    EXPECT_EQ(multiplayer.GetPlayers().size(), 1u);
    EXPECT_EQ(multiplayer.FindPeer(kPeer)->name, "KEPT") << "adding a listed peer changes nothing";
    EXPECT_EQ(multiplayer.FindPeer(kPeer)->roadWarrior, 255);
    EXPECT_FALSE(multiplayer.FindPeer(kPeer)->ready);
    EXPECT_FALSE(multiplayer.RemovePeer(netlib::SPeerId{1, 2, 0}));
    EXPECT_TRUE(multiplayer.RemovePeer(kPeer));
    EXPECT_EQ(multiplayer.FindPeer(kPeer), nullptr);

    for (std::uint16_t port = 1; port <= CMultiplayer::kMaxPlayers; ++port) {
        EXPECT_TRUE(multiplayer.AddPeer(netlib::SPeerId{1, port, 0}));
    }
    EXPECT_FALSE(multiplayer.AddPeer(netlib::SPeerId{1, 999, 0}));
    multiplayer.Shutdown();
    EXPECT_TRUE(multiplayer.GetPlayers().empty());
}

TEST(MultiplayerFacade, AStaticDataNameIsBoundedAndRenamesOnlyTheCarThePeerOwns)
{
    CMultiplayer& multiplayer = GetMultiplayer();
    multiplayer.Shutdown();
    std::vector<unsigned char> data = ClientData("");
    EXPECT_FALSE(multiplayer.OnRemoteStaticData(kPeer, data.data(), static_cast<int>(data.size())))
        << "a peer that is not listed";

    ASSERT_TRUE(multiplayer.AddPeer(kPeer));
    std::vector<unsigned char> flood(1024, 'N');
    EXPECT_FALSE(multiplayer.OnRemoteStaticData(kPeer, flood.data(), static_cast<int>(flood.size())))
        << "longer than a name needs";
    EXPECT_EQ(multiplayer.FindPeer(kPeer)->name, "");
    std::vector<unsigned char> control = ClientData(std::string(40, 'N'));
    control[3] = '\n';
    EXPECT_TRUE(multiplayer.OnRemoteStaticData(kPeer, control.data(), static_cast<int>(control.size())))
        << "taken without a car to rename";
    EXPECT_EQ(multiplayer.FindPeer(kPeer)->name, std::string(30, 'N'))
        << "31 characters read, the control one left out";

    CWorldEntity* world = GetWorld();
    CRoadWarrior car(0, 0);
    world->roadWarriors.push_back(&car);
    multiplayer.FindPeer(kPeer)->roadWarrior = 0;
    data = ClientData("ANNA");
    EXPECT_TRUE(multiplayer.OnRemoteStaticData(kPeer, data.data(), static_cast<int>(data.size())));
    EXPECT_NE(car.screenName, "ANNA") << "the car is not the peer's";
    car.SetOwnerPeerId(kPeer);
    data = ClientData("BERT");
    EXPECT_TRUE(multiplayer.OnRemoteStaticData(kPeer, data.data(), static_cast<int>(data.size())));
    EXPECT_EQ(car.screenName, "BERT");
    EXPECT_TRUE(multiplayer.SetPeerReady(kPeer));
    EXPECT_TRUE(multiplayer.FindPeer(kPeer)->ready);
    EXPECT_FALSE(multiplayer.SetPeerReady(netlib::SPeerId{1, 2, 0}));
    world->roadWarriors.clear();
    multiplayer.Shutdown();
}

// The chat of this machine, its own car alive, as the facade's players come, rename and go; the clock
// paused and moved on by the test.
class FacadeChat : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetMultiplayer().Shutdown();
        m_own.alive = true;
        GetWorld()->localVehicle = &m_own;
        // Started first: a clock never started reads the live counter until a step moves it to the
        // counter's origin.
        GetTimer().Start();
        GetTimer().Pause();
    }

    void TearDown() override
    {
        GetWorld()->localVehicle = nullptr;
        GetMultiplayer().Shutdown();
        // The clock is the process's: a paused one would hold every later test's throttles still.
        GetTimer().Start();
    }

    // The line the step showed, empty when it showed none; a step shows one line at most, and the tests
    // never show the same line twice in a row.
    static std::string LineOf(const std::function<void()>& step)
    {
        const std::vector<std::string> before = GetWorld()->hud.GetDebugLines();
        step();
        const std::vector<std::string> after = GetWorld()->hud.GetDebugLines();
        return after == before ? std::string() : after.back();
    }

    static std::string NameArrives(const netlib::SPeerId& peer, const std::string& name)
    {
        const std::vector<unsigned char> data = ClientData(name);
        return LineOf([&] { GetMultiplayer().OnRemoteStaticData(peer, data.data(), static_cast<int>(data.size())); });
    }
    static std::string Ready(const netlib::SPeerId& peer)
    {
        return LineOf([&] { GetMultiplayer().SetPeerReady(peer); });
    }
    static std::string Leaves(const netlib::SPeerId& peer)
    {
        return LineOf([&] { GetMultiplayer().OnPlayerLeft(peer); });
    }
    static void Wait(int tenths)
    {
        for (int k = 0; k < tenths; ++k) {
            GetTimer().Step();
        }
    }

    CRoadWarrior m_own{0, 0};
};

// A name is what it holds of the characters the game can show; one with none of them but spaces, or
// none sent, is the default player name; and a player who says it is ready before it gives a name is
// announced under that default, its first name is no rename line, and it leaves under that name.
TEST_F(FacadeChat, EveryLineNamesThePlayerByTheCharactersItCanShow)
{
    const struct {
        std::string sent;
        std::string line;
    } cases[] = {
        {"", "UNNAMED PLAYER connected"},
        {"A\x01"
         "B\tC\x7F"
         "D\n",
         "ABCD connected"},
        {"\x01 \x02  ", "UNNAMED PLAYER connected"},
        {"\xC3\xA9lodie", "lodie connected"},
        {" RIDER 7 ", " RIDER 7  connected"},
    };
    std::uint32_t address = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const netlib::SPeerId peer{address++, 6005, 0};
        ASSERT_TRUE(GetMultiplayer().AddPeer(peer));
        EXPECT_EQ(NameArrives(peer, c.sent), c.line);
    }

    const netlib::SPeerId early{address++, 6005, 0};
    ASSERT_TRUE(GetMultiplayer().AddPeer(early));
    EXPECT_EQ(Ready(early), "UNNAMED PLAYER joined the game");
    EXPECT_EQ(NameArrives(early, "DORA"), "");
    Wait(11);
    EXPECT_EQ(Leaves(early), "DORA left the game");

    const netlib::SPeerId nameless{address++, 6005, 0};
    ASSERT_TRUE(GetMultiplayer().AddPeer(nameless));
    EXPECT_EQ(Ready(nameless), "UNNAMED PLAYER joined the game");
    Wait(11);
    EXPECT_EQ(Leaves(nameless), "UNNAMED PLAYER left the game");

    const netlib::SPeerId unheard{address++, 6005, 0};
    ASSERT_TRUE(GetMultiplayer().AddPeer(unheard));
    EXPECT_EQ(Leaves(unheard), "") << "never named nor ready here: never announced";
}

// Lines of players connecting, joining and leaving: at most one a second per address, whichever of its
// players and ports they are about; another address has its own second, and renames are not held.
TEST_F(FacadeChat, PlayersComingAndGoingAreShownAtMostOnceASecondPerAddress)
{
    const netlib::SPeerId anna{0x0200007Fu, 6005, 0};
    const netlib::SPeerId axel{0x0200007Fu, 7000, 0};
    const netlib::SPeerId bert{0x0300007Fu, 6005, 0};
    for (const netlib::SPeerId& peer : {anna, axel, bert}) {
        ASSERT_TRUE(GetMultiplayer().AddPeer(peer));
    }
    EXPECT_EQ(NameArrives(anna, "ANNA"), "ANNA connected");
    EXPECT_EQ(NameArrives(bert, "BERT"), "BERT connected");
    Wait(5);
    EXPECT_EQ(NameArrives(axel, "AXEL"), "");
    EXPECT_EQ(Ready(anna), "");
    EXPECT_EQ(NameArrives(bert, "BORIS"), "BERT changed their name to BORIS");
    Wait(6);
    EXPECT_EQ(Ready(axel), "AXEL joined the game");
    EXPECT_EQ(Leaves(anna), "");
    EXPECT_EQ(Leaves(bert), "BORIS left the game");
    Wait(9);
    EXPECT_EQ(Leaves(axel), "");
    EXPECT_EQ(GetMultiplayer().GetPlayers().size(), 0u) << "each is forgotten, shown or not";
}

TEST(MultiplayerFacade, SearchingWhileHostingFailsWithoutMakingAClient)
{
    CMultiplayer& multiplayer = GetMultiplayer();
    multiplayer.Shutdown();
    ASSERT_TRUE(multiplayer.StartServer("map", 4, 6004));
    EXPECT_FALSE(multiplayer.SearchLanServers(6004, 6005));
    EXPECT_FALSE(multiplayer.IsClient());
    EXPECT_FALSE(multiplayer.CreateClient() && multiplayer.CreateClient()) << "a second client is refused";
    multiplayer.Shutdown();
}

// The game as the network reports to it.
class CRecordingGame : public CMultiplayerGame {
public:
    bool StartClient(const std::string& mapScript, int roadWarrior) override
    {
        calls.push_back("start " + mapScript + " " + std::to_string(roadWarrior));
        return true;
    }
    void OnConnectionFailed(const std::string& why) override { calls.push_back("failed: " + why); }
    void OnServerDisconnected(const std::string& why) override
    {
        calls.push_back(why.empty() ? "disconnected" : "disconnected: " + why);
    }

    std::vector<std::string> calls;
};

// Runs the facade and a server the test drives by hand until the condition holds, for at most two
// seconds; the server's packets go to the handler first.
bool PumpFacadeAndServer(netlib::ServerInterface& server, const std::function<void(const netlib::Packet&)>& onPacket,
                         const std::function<bool()>& condition)
{
    for (int round = 0; round < 400; ++round) {
        GetMultiplayer().Update();
        server.FlushSends();
        while (netlib::Packet* packet = server.Receive()) {
            onPacket(*packet);
            server.DeallocatePacket(packet);
        }
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The facade as a client of a server the test drives through the layer's own server interface.
class ClientOfScriptedServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetMultiplayer().Shutdown();
        SetMultiplayerGame(&m_game);
        netlib::Settings settings = netlib::DefaultSettings();
        settings.bindAddress = "127.0.0.1";
        settings.timeoutMilliseconds = m_timeoutMilliseconds;
        m_server = netlib::NetworkFactory::GetServerInterface(settings);
        SServerStaticData data;
        data.mapScript = "./scripts/Served.lua";
        const auto record = WriteServerStaticData(data);
        m_server->SetStaticServerData(record.data(), static_cast<int>(record.size()));
        // The client on loopback too, which leaves the client port of other loopback addresses free.
        netlib::Settings client = netlib::DefaultSettings();
        client.bindAddress = "127.0.0.1";
        GetMultiplayer().SetNetworkSettings(client);
    }

    void TearDown() override
    {
        GetMultiplayer().Shutdown();
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
        netlib::NetworkFactory::DestroyServerInterface(m_server);
        SetMultiplayerGame(nullptr);
    }

    // Runs both sides until the condition holds, for at most two seconds.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        return PumpFacadeAndServer(
            *m_server,
            [this](const netlib::Packet& packet) {
                if (packet.length > 0 && packet.data[0] == netlib::ID_NEW_INCOMING_CONNECTION) {
                    m_client = packet.playerId;
                }
                if (packet.length > 0 && packet.data[0] == netlib::ID_RECEIVED_STATIC_DATA) {
                    m_clientData = ReadClientStaticData(packet.data + 1, static_cast<int>(packet.length) - 1);
                    // Passed on to the other players, as the game's server does with a name it takes.
                    m_server->SetStaticClientData(packet.playerId, reinterpret_cast<const char*>(packet.data + 1),
                                                  static_cast<int>(packet.length) - 1);
                }
            },
            condition);
    }

    void Pump()
    {
        int rounds = 20;
        PumpUntil([&rounds] { return --rounds <= 0; });
    }

    void SendJoin(const netlib::SPeerId& peer, std::uint8_t roadWarrior)
    {
        CBitStream stream;
        SJoinMessage{peer, roadWarrior}.Write(stream);
        const SSendParameters send = GetSendParameters(ID_JOIN);
        m_server->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel, m_client,
                       false);
    }

    CRecordingGame m_game;
    // How long the server waits for a silent client before it counts the client lost.
    std::uint32_t m_timeoutMilliseconds = 2000;
    netlib::ServerInterface* m_server = nullptr;
    netlib::SPeerId m_client = netlib::UNASSIGNED_PLAYER_ID;
    SClientStaticData m_clientData;
};

TEST_F(ClientOfScriptedServer, AFullServerFailsTheConnection)
{
    ASSERT_TRUE(m_server->Start(0, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    EXPECT_TRUE(PumpUntil([this] { return !m_game.calls.empty(); }));
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"failed: The server is full."}));
}

TEST_F(ClientOfScriptedServer, OnlyTheFirstJoinNamingThisClientStartsTheLevel)
{
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().CreateClient());
    GetMultiplayer().SetPlayerName(std::string(40, 'P'));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    ASSERT_TRUE(PumpUntil([this] { return !m_clientData.playerName.empty(); }));
    EXPECT_EQ(m_clientData.playerName, std::string(31, 'P')) << "a 40-character name goes out as 31";
    EXPECT_EQ(GetMultiplayer().GetMapScript(), "./scripts/Served.lua");

    netlib::SPeerId other = m_client;
    ++other.port;
    SendJoin(other, 1);
    Pump();
    EXPECT_TRUE(m_game.calls.empty()) << "a join for another player";
    SendJoin(m_client, 2);
    SendJoin(m_client, 3);
    Pump();
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"start ./scripts/Served.lua 2"}));
}

TEST_F(ClientOfScriptedServer, AClientTakesNewsOfOtherCarsButNotOfItsOwn)
{
    CWorldEntity* world = GetWorld();
    CRoadWarrior own(0, 0);
    CRoadWarrior other(1, 1);
    own.isLocalPlayer = true;
    for (CRoadWarrior* car : {&own, &other}) {
        car->alive = true;
        world->vehicles.push_back(car);
    }
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    for (std::uint8_t vehicle : {0, 1}) {
        CBitStream stream;
        SVehicleFlagMessage{vehicle, true}.Write(stream);
        const SSendParameters send = GetSendParameters(ID_VEHICLE_FLAG);
        m_server->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel, m_client,
                       false);
    }
    EXPECT_TRUE(PumpUntil([&other] { return other.equipment; }));
    EXPECT_FALSE(own.equipment) << "this client sends for its own car";
    world->vehicles.clear();
}

TEST_F(ClientOfScriptedServer, TheServerLeavingEndsTheClientsGame)
{
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    m_server->Disconnect(300);
    EXPECT_TRUE(PumpUntil([this] { return !m_game.calls.empty(); }));
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"disconnected"}));
}

// The server ends this client's connection for a reason it may give, and for one this game does not
// know: the game hears of it with the line its player is shown, and none for the unknown reason. (Four
// connections, as many as the layer takes from one address at once.)
TEST_F(ClientOfScriptedServer, AConnectionTheServerEndsTellsTheGameWhy)
{
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    for (const std::uint8_t reason : std::vector<std::uint8_t>{kConnectionEndNoCarFree, kConnectionEndLevelNotLoaded,
                                                               kConnectionEndOverBudget, 200}) {
        SCOPED_TRACE(static_cast<int>(reason));
        m_game.calls.clear();
        ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
        ASSERT_TRUE(PumpUntil(
            [this] { return !GetMultiplayer().GetClient()->IsConnecting() && m_server->IsActivePlayerID(m_client); }));
        m_server->CloseConnection(m_client, reason);
        EXPECT_TRUE(PumpUntil([this] { return !m_game.calls.empty(); }));
        const std::string why = ConnectionEndText(reason);
        EXPECT_EQ(m_game.calls, (std::vector<std::string>{why.empty() ? "disconnected" : "disconnected: " + why}));
        EXPECT_EQ(why.empty(), reason == 200);
        GetMultiplayer().StopClient();
    }
}

// Another player comes and goes, as the layer tells this client: its name's lines in the chat.
TEST_F(ClientOfScriptedServer, AnotherPlayerWhoLeavesIsNamed)
{
    // Chat lines show while this player's car is alive.
    CRoadWarrior own(0, 0);
    own.alive = true;
    GetWorld()->localVehicle = &own;
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    const auto said = [](const char* line) {
        const std::vector<std::string> lines = GetWorld()->hud.GetDebugLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    CScriptedClient other("127.0.0.3");
    other.SetName("LEAVER");
    ASSERT_TRUE(other.Connect());
    ASSERT_TRUE(PumpUntil([&other, &said] {
        other.Drain();
        return said("LEAVER connected");
    }));
    // Past a second on (a clock's reading a second later may round to just under one): a player's
    // arrival and leaving are shown at most once a second.
    GetTimer().Start();
    GetTimer().Pause();
    for (int tenth = 0; tenth < 11; ++tenth) {
        GetTimer().Step();
    }
    other.Interface().Disconnect(300);
    EXPECT_TRUE(PumpUntil([&said] { return said("LEAVER left the game"); }));
    GetTimer().Start();
    GetWorld()->localVehicle = nullptr;
}

// The facade as a client on the vehicle tests' level, its server driven by hand: the client's own car
// and another player's, as the server tells of it.
class ClientOnTheVehicleLevel : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        m_network.authority = false;
        m_network.networked = true;
        GetWorldDefinitions().vehicleDefs[0] = QuickCar();
        GetMultiplayer().Shutdown();
        netlib::Settings settings = netlib::DefaultSettings();
        settings.bindAddress = "127.0.0.1";
        m_server = netlib::NetworkFactory::GetServerInterface(settings);
    }

    void TearDown() override
    {
        GetMultiplayer().Shutdown();
        netlib::NetworkFactory::DestroyServerInterface(m_server);
        m_world->vehicles.clear();
        VehicleTest::TearDown();
    }

    bool PumpUntil(const std::function<bool()>& condition)
    {
        return PumpFacadeAndServer(
            *m_server,
            [this](const netlib::Packet& packet) {
                if (packet.length > 0 && packet.data[0] == netlib::ID_NEW_INCOMING_CONNECTION) {
                    m_client = packet.playerId;
                }
            },
            condition);
    }

    void SendPlacement(std::uint8_t vehicle, const Vec3& at, const ox::Quaternion& turn, const std::string& name = "")
    {
        SVehiclePlacementMessage placement;
        placement.vehicle = vehicle;
        placement.position = {at.x, at.y, at.z};
        placement.orientation = {turn.x, turn.y, turn.z, turn.w};
        placement.player = true;
        placement.name = name;
        CBitStream stream;
        placement.Write(stream);
        const SSendParameters send = GetSendParameters(ID_VEHICLE_PLACEMENT);
        m_server->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel, m_client,
                       false);
    }

    netlib::ServerInterface* m_server = nullptr;
    netlib::SPeerId m_client = netlib::UNASSIGNED_PLAYER_ID;
};

// Two players spawned at one building at once: the client put its car where the other one's then
// arrives; the server moved it and tells it where. It stands and drives there, apart from the other.
TEST_F(ClientOnTheVehicleLevel, TheServersPlacementOfTheClientsOwnCarMovesItThereApartFromTheOther)
{
    CRoadWarrior& own = SpawnCar(Vec3(320, kGround, 320));
    own.SetAuthority(true);
    const Vec3 spot = own.position;
    CRoadWarrior& other = *m_cars.emplace_back(std::make_unique<CRoadWarrior>(1, 1));
    other.SetVehicleType(kVehicleClassLight);
    m_world->roadWarriors.push_back(&other);
    for (CRoadWarrior* car : {&own, &other}) {
        m_world->vehicles.push_back(car);
    }
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));

    SendPlacement(1, spot, other.orientation);
    ASSERT_TRUE(PumpUntil([&other] { return other.inPlay; }));
    EXPECT_EQ(other.position.x, spot.x) << "another player's car stands where the server says";
    const Vec3 moved(spot.x + 10.0f, spot.y, spot.z);
    ox::Quaternion turned = own.orientation;
    RotateOrientation(turned, Vec3(0.0f, 1.0f, 0.0f), 90.0f);
    SendPlacement(0, moved, turned);
    ASSERT_TRUE(PumpUntil([&own, &moved] { return own.position.x == moved.x; }));
    EXPECT_EQ(own.position.z, moved.z);
    EXPECT_EQ(own.orientation.y, turned.y);
    const Vec3 body = FromOdeVector(dBodyGetPosition(own.physicsState.body));
    EXPECT_LT(std::hypot(body.x - moved.x, body.z - moved.z), 0.5f) << "the body went along";
    EXPECT_GT(std::sqrt(own.position.DistanceSquaredXZ(other.position)), VehicleReach(own) + VehicleReach(other));

    own.forward = true;
    RunFor(3.0f);
    EXPECT_GE(std::sqrt(own.position.DistanceSquaredXZ(moved)), 20.0f);
}

// Another player renames itself: its static data brings the new name, announced in the chat; then its
// car comes back into play under that name, which the chat has told already. The rename is shown once,
// and the car goes by the new name.
TEST_F(ClientOnTheVehicleLevel, ARenameIsAnnouncedOnceWhenTheCarsPlacementBringsItAgain)
{
    CRoadWarrior& own = SpawnCar(Vec3(320, kGround, 320));
    CRoadWarrior& other = SpawnCar(Vec3(200, kGround, 200), false);
    other.playerDriven = true;
    other.screenName = "OLD";
    for (CRoadWarrior* car : {&own, &other}) {
        m_world->vehicles.push_back(car);
    }
    m_world->localVehicle = &own;
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    CScriptedClient renamer("127.0.0.3");
    renamer.SetName("OLD");
    ASSERT_TRUE(renamer.Interface().Connect("127.0.0.1", 6004, 0, 0, 0)) << "from a port of the system's choosing";
    const auto renamesShown = [this] {
        const std::vector<std::string> lines = m_world->hud.GetDebugLines();
        return std::count(lines.begin(), lines.end(), "OLD changed their name to NEW");
    };
    // The server passes on the names it hears, as the game's does with a name it takes.
    const auto pumpUntil = [&](const std::function<bool()>& condition) {
        return PumpFacadeAndServer(
            *m_server,
            [this](const netlib::Packet& packet) {
                if (packet.length > 0 && packet.data[0] == netlib::ID_RECEIVED_STATIC_DATA) {
                    m_server->SetStaticClientData(packet.playerId, reinterpret_cast<const char*>(packet.data + 1),
                                                  static_cast<int>(packet.length) - 1);
                }
            },
            [&] {
                renamer.Drain();
                return condition();
            });
    };
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<std::string> lines = m_world->hud.GetDebugLines();
        return std::find(lines.begin(), lines.end(), "OLD connected") != lines.end();
    }));
    renamer.SetName("NEW");
    ASSERT_TRUE(pumpUntil([&] { return renamesShown() == 1; }));

    other.Reset();
    SendPlacement(other.slot, Vec3(200, kGround, 200), other.orientation, "NEW");
    ASSERT_TRUE(pumpUntil([&other] { return other.inPlay; }));
    EXPECT_EQ(other.screenName, "NEW");
    EXPECT_EQ(renamesShown(), 1);
    m_world->localVehicle = nullptr;
}

// The facade as a client, with the level's script holding the mission counters.
class ClientOfScriptedServerWithScripts : public ClientOfScriptedServer {
protected:
    void SetUp() override
    {
        m_scripts.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        ClientOfScriptedServer::SetUp();
    }

    ScriptTestFolder m_scripts;
};

TEST_F(ClientOfScriptedServerWithScripts, TheServersMissionCountersGoIntoTheLevelsScript)
{
    RunLua(R"(
        counters = {}
        function SetReinforcePoints(v) table.insert(counters, "points " .. v) end
        function SetTankersRescued(v) table.insert(counters, "rescued " .. v) end
        function SetTankersLost(v) table.insert(counters, "lost " .. v) end
        function SetFuelDepotsDestroyed(v) table.insert(counters, "destroyed " .. v) end
    )");
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    CBitStream stream;
    SMissionCountersMessage{250, 4, 3, 1}.Write(stream);
    const SSendParameters send = GetSendParameters(ID_MISSION_COUNTERS);
    m_server->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel, m_client, false);
    EXPECT_TRUE(PumpUntil([] { return EvaluateLua("", "#counters") == "4"; }));
    EXPECT_EQ(EvaluateLua("", "table.concat(counters, ', ')"), "points 250, rescued 3, lost 4, destroyed 1");
}

netlib::Packet Notice(std::vector<unsigned char> bytes)
{
    netlib::Packet packet{};
    packet.bytes = std::move(bytes);
    packet.data = packet.bytes.data();
    packet.length = static_cast<unsigned int>(packet.bytes.size());
    packet.bitSize = packet.length * 8;
    return packet;
}

std::vector<unsigned char> ServerDataNotice(const std::string& mapScript, std::size_t length)
{
    SServerStaticData data;
    data.mapScript = mapScript;
    const auto record = WriteServerStaticData(data);
    std::vector<unsigned char> bytes{netlib::ID_RECEIVED_STATIC_DATA};
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.resize(length, 'X');
    return bytes;
}

// The layer's notices of the server's data, of a refusal and of silence, as the client's state reads
// them: a refusal fails a connection still being made and ends one that was made, each with the reason's
// line (one the game does not know, or none, says only that it was refused); a join nothing answered
// says how long it waited, and a connection that heard nothing how long; the server's data ends the
// connecting, read bounded whatever its length, and a second copy changes nothing.
TEST(ClientNotices, AreReadByTheStateOfTheConnection)
{
    CRecordingGame game;
    SetMultiplayerGame(&game);
    CMultiplayer& multiplayer = GetMultiplayer();
    struct SNoticeCase {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* call;  // empty: none
        const char* mapScript;
    };
    // Each list from a fresh connection attempt.
    const std::vector<std::vector<SNoticeCase>> attempts = {
        {
            {"a full server's refusal while connecting",
             {netlib::ID_NO_FREE_INCOMING_CONNECTIONS, netlib::kRefusalServerFull},
             "failed: The server is full.",
             ""},
            {"the server's data after the refusal", ServerDataNotice("./scripts/Late.lua", 121), "", ""},
        },
        {{"the address's fifth player refused",
          {netlib::ID_NO_FREE_INCOMING_CONNECTIONS, netlib::kRefusalAddressFull},
          "failed: Too many players from your network.",
          ""}},
        {{"a refusal of a spent credit",
          {netlib::ID_NO_FREE_INCOMING_CONNECTIONS, netlib::kRefusalTooSoon},
          "failed: Try again in a moment.",
          ""}},
        {{"a refusal of an older server",
          {netlib::ID_NO_FREE_INCOMING_CONNECTIONS},
          "failed: The server refused this game.",
          ""}},
        {{"a refusal for a reason this game does not know",
          {netlib::ID_NO_FREE_INCOMING_CONNECTIONS, 200},
          "failed: The server refused this game.",
          ""}},
        {{"no answer in 10.4 s",
          {netlib::ID_CONNECTION_ATTEMPT_FAILED, 0xA0, 0x28, 0, 0},
          "failed: The server could not be reached: no answer in 10 s.",
          ""}},
        {{"no answer, for a time cut short",
          {netlib::ID_CONNECTION_ATTEMPT_FAILED, 0xA0, 0x28, 0},
          "failed: The server could not be reached.",
          ""}},
        {
            {"the server's data of 1,024 bytes", ServerDataNotice("./scripts/First.lua", 1024), "",
             "./scripts/First.lua"},
            {"a second copy", ServerDataNotice("./scripts/Second.lua", 121), "", "./scripts/First.lua"},
            {"a refusal after connecting",
             {netlib::ID_NO_FREE_INCOMING_CONNECTIONS, netlib::kRefusalServerFull},
             "disconnected: The server is full.",
             "./scripts/First.lua"},
        },
        {
            {"the server's data", ServerDataNotice("./scripts/First.lua", 121), "", "./scripts/First.lua"},
            {"nothing heard for 12.6 s",
             {netlib::ID_CONNECTION_LOST, 0x38, 0x31, 0, 0},
             "disconnected: No answer from the server for 13 s.",
             "./scripts/First.lua"},
        },
    };
    for (const std::vector<SNoticeCase>& notices : attempts) {
        multiplayer.Shutdown();
        ASSERT_TRUE(multiplayer.Connect("127.0.0.1", 6004, 6005));
        CNetClient& client = *multiplayer.GetClient();
        ASSERT_TRUE(client.IsConnecting());
        for (const SNoticeCase& c : notices) {
            SCOPED_TRACE(c.what);
            game.calls.clear();
            client.Handle(multiplayer, Notice(c.bytes));
            EXPECT_FALSE(client.IsConnecting());
            EXPECT_EQ(game.calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
            EXPECT_EQ(client.GetMapScript(), c.mapScript);
        }
    }
    multiplayer.Shutdown();
    SetMultiplayerGame(nullptr);
}

// A server that counts a client lost after 300 ms of silence.
class ClientOfImpatientServer : public ClientOfScriptedServer {
protected:
    ClientOfImpatientServer() { m_timeoutMilliseconds = 300; }
};

// A client loads its level between the join and its ready message, keeping its connection serviced:
// the server does not lose it however long the load, and what arrives meanwhile waits for the frame.
TEST_F(ClientOfImpatientServer, ServicingDuringALongLoadKeepsTheConnectionAndLeavesThePacketsWaiting)
{
    ASSERT_TRUE(m_server->Start(4, 0, 0, 6004));
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
    ASSERT_TRUE(PumpUntil([] { return !GetMultiplayer().GetClient()->IsConnecting(); }));
    SendJoin(m_client, 1);
    bool lost = false;
    for (int step = 0; step < 80; ++step) {
        GetMultiplayer().ServiceConnections();
        m_server->FlushSends();
        while (netlib::Packet* packet = m_server->Receive()) {
            lost = lost || packet->data[0] == netlib::ID_CONNECTION_LOST ||
                   packet->data[0] == netlib::ID_DISCONNECTION_NOTIFICATION;
            m_server->DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_FALSE(lost) << "four times the server's timeout";
    EXPECT_TRUE(m_game.calls.empty()) << "the join waits for the frame";
    EXPECT_TRUE(PumpUntil([this] { return !m_game.calls.empty(); }));
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"start ./scripts/Served.lua 1"}));
}

}  // namespace
}  // namespace gd
