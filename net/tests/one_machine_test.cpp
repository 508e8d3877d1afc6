// Four players from one machine (one address, a port each) beside an honest player on another, against
// the server in this process on the flat level: what the machine's players may cost the game together,
// fill the chat with, and have the others hear. The game clock is paused and stepped a tenth of a second
// a round, so that the server counts its paces in the rounds' time.

#include "base/timer.h"
#include "net/static_data.h"
#include "net/tests/loopback_fixture.h"
#include "platform/netlib/packet_ids.h"

#include <cmath>
#include <string>
#include <vector>

namespace gd {
namespace {

constexpr int kMachinePlayers = 4;
// The light car's preparation on the sample level, and the second after a car left play before its
// player gets the spawn menu back: the pace of one player on the spawn page.
constexpr float kLightPreparation = 3.0f;
constexpr double kSpawnMenuSecond = 1.0;

// The world's resets reach the facade, as the game's do: a player's next car is prepared from the
// moment its car left play.
class CResetsNoted : public CRecordingNetwork {
public:
    void SendVehicleReset(const CVehicle& vehicle) override
    {
        CRecordingNetwork::SendVehicleReset(vehicle);
        GetMultiplayer().NoteCarLeftPlay(vehicle);
    }
};

class OneMachine : public LoopbackServer {
protected:
    void SetUp() override
    {
        LoopbackServer::SetUp();
        m_resetsNoted.authority = true;
        m_resetsNoted.networked = true;
        m_resetsNoted.server = true;
        SetWorldNetwork(&m_resetsNoted);
        for (int k = 0; k < kMachinePlayers; ++k) {
            AddCar(Vec3(100.0f + 60.0f * static_cast<float>(k), kGround, 300), false);
        }
        m_pool.limit = static_cast<int>(m_cars.size());
        m_world->levelDef.fPreptimeLV = kLightPreparation;
        m_building = &AddHeldBuilding(Vec3(400, kGround, 400));
        // The host plays: its chat shows.
        m_world->localVehicle = m_host;
        GetTimer().Reset();
        GetTimer().Pause();
        m_honest = &JoinReady("127.0.0.2", "HONEST");
        for (int k = 0; k < kMachinePlayers; ++k) {
            // A port each, of the system's choosing.
            m_machine.push_back(&JoinReady("127.0.0.5", ("MACHINE " + std::to_string(k)).c_str(), 0));
        }
        // The machine's players are named a second apart.
        for (int round = 0; round < 10 * kMachinePlayers + 10 && !MachineNamed(); ++round) {
            Rounds(1);
        }
        ASSERT_TRUE(MachineNamed());
    }

    bool MachineNamed() const
    {
        for (CScriptedClient* client : m_machine) {
            if (Player(*client).lastRenamed < 0.0) {
                return false;
            }
        }
        return true;
    }

    // One round: the clock steps a tenth of a second, the server runs its network and its world for that
    // tenth and everyone takes what arrived.
    void Rounds(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            GetTimer().Step();
            Pump(All(), 2);
            WorldFrame(0.05f);
            WorldFrame(0.05f);
        }
    }

    CRoadWarrior& CarOf(CScriptedClient& client) { return *m_cars[Player(client).roadWarrior]; }

    SVehiclePlacementMessage PlacementOf(CScriptedClient& client, const std::string& name = "") const
    {
        SVehiclePlacementMessage placement;
        placement.vehicle = Player(client).roadWarrior;
        const Vec3 at = m_building->position + Vec3(0.0f, 0.0f, 30.0f);
        placement.position = {at.x, at.y, at.z};
        placement.orientation = {0, 0, 0, 1};
        placement.player = true;
        placement.name = name;
        return placement;
    }

    SPlayerInfo& Player(CScriptedClient& client) const
    {
        return *GetMultiplayer().FindPeer(client.Interface().GetPlayerID());
    }

    // How many messages of the id about the machine's cars the honest player has heard.
    int HeardAboutTheMachine(int id) const
    {
        int heard = 0;
        for (const SReceived& packet : m_honest->received) {
            auto stream =
                CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
            SMessageHeader header;
            std::uint8_t vehicle = 0;
            if (packet.id != id || !ReadMessageHeader(stream, &header) || !stream.ReadCompressedUInt8(&vehicle)) {
                continue;
            }
            for (CScriptedClient* client : m_machine) {
                heard += vehicle == Player(*client).roadWarrior ? 1 : 0;
            }
        }
        return heard;
    }

    CResetsNoted m_resetsNoted;
    CSpawnPoint* m_building = nullptr;
    CScriptedClient* m_honest = nullptr;
    std::vector<CScriptedClient*> m_machine;
};

// Each of the machine's players takes its car out of play and asks for it back at the held building
// every round, for twenty seconds. Together they bring cars into play (each a life the team pays for
// when it is lost) no faster than one player on the spawn page could: a car a light car's preparation
// after the last. The honest player on its own machine, its car taken out of play half way through,
// has it back as soon as its own preparation allows.
TEST_F(OneMachine, ItsPlayersTogetherBringCarsIntoPlayNoFasterThanOnePlayerCould)
{
    const double pace = kSpawnMenuSecond + kLightPreparation;
    CRoadWarrior& honestCar = CarOf(*m_honest);
    const int placedBefore = HeardAboutTheMachine(ID_VEHICLE_PLACEMENT);
    const double start = GetTimer().GetTime();
    double honestLeft = -1.0;
    double honestBack = -1.0;
    std::vector<double> placedAt;
    for (int round = 0; round < 200; ++round) {
        for (CScriptedClient* client : m_machine) {
            client->SendMessage(SVehicleResetMessage{Player(*client).roadWarrior, false});
            client->SendMessage(PlacementOf(*client));
        }
        if (round == 100) {
            m_honest->SendMessage(SVehicleResetMessage{Player(*m_honest).roadWarrior, false});
        } else if (round > 100 && honestLeft < 0.0 && !honestCar.inPlay) {
            honestLeft = GetTimer().GetTime();
        } else if (honestLeft >= 0.0 && honestBack < 0.0) {
            m_honest->SendMessage(PlacementOf(*m_honest));
            honestBack = honestCar.inPlay ? GetTimer().GetTime() : -1.0;
        }
        Rounds(1);
        while (static_cast<int>(placedAt.size()) < HeardAboutTheMachine(ID_VEHICLE_PLACEMENT) - placedBefore) {
            placedAt.push_back(GetTimer().GetTime());
        }
    }
    const double seconds = GetTimer().GetTime() - start;
    const int placed = static_cast<int>(placedAt.size());
    for (std::size_t k = 1; k < placedAt.size(); ++k) {
        // Heard in the round it was taken, or the next.
        EXPECT_GE(placedAt[k] - placedAt[k - 1], pace - 0.15) << "car " << k;
    }
    EXPECT_LE(placed, static_cast<int>(seconds / pace) + 1) << "in " << seconds << " s";
    EXPECT_GE(placed, static_cast<int>(seconds / pace) - 1) << "a car each time the pace allows";
    ASSERT_GE(honestLeft, 0.0);
    ASSERT_GE(honestBack, 0.0) << "the honest player's car came back";
    EXPECT_LE(honestBack - honestLeft, pace + 0.25) << "as soon as its own preparation allowed";
    EXPECT_EQ(GetMultiplayer().GetPlayers().size(), 1u + kMachinePlayers) << "all within their budgets";
}

// Each of the machine's players renames itself every round for five seconds, through its static data and,
// every other round, its car out of play and back with a placement that carries the new name. The host's
// chat and the honest player hear of at most one rename a second from the machine.
TEST_F(OneMachine, ItsPlayersTogetherRenameThemselvesAtMostOnceASecond)
{
    m_honest->received.clear();
    int chatRenames = 0;
    std::vector<std::string> lastLines = m_world->hud.GetDebugLines();
    const double start = GetTimer().GetTime();
    for (int round = 0; round < 50; ++round) {
        for (std::size_t k = 0; k < m_machine.size(); ++k) {
            CScriptedClient& client = *m_machine[k];
            const std::string name = "RENAMED " + std::to_string(k) + " " + std::to_string(round);
            if (round % 2 == 0) {
                client.SetName(name.c_str());
            } else {
                client.SendMessage(SVehicleResetMessage{Player(client).roadWarrior, false});
                client.SendMessage(PlacementOf(client, name));
            }
        }
        Rounds(1);
        // The chat keeps its last eight lines: the new ones are those past the last line seen before.
        const std::vector<std::string> lines = m_world->hud.GetDebugLines();
        std::size_t seen = lines.size();
        while (seen > 0 && !lastLines.empty() && lines[seen - 1] != lastLines.back()) {
            --seen;
        }
        for (std::size_t k = lastLines.empty() ? 0 : seen; k < lines.size(); ++k) {
            chatRenames += lines[k].find(" changed their name to ") != std::string::npos ? 1 : 0;
        }
        lastLines = lines;
    }
    const double seconds = GetTimer().GetTime() - start;
    int heard = m_honest->Count(netlib::ID_REMOTE_STATIC_DATA);
    for (const SReceived& packet : m_honest->received) {
        SVehiclePlacementMessage placement;
        heard += packet.id == ID_VEHICLE_PLACEMENT && ReadReceived(packet, &placement) && !placement.name.empty();
    }
    EXPECT_LE(chatRenames, static_cast<int>(seconds) + 1) << "in " << seconds << " s";
    EXPECT_GE(chatRenames, static_cast<int>(seconds) - 1) << "a rename a second is taken";
    EXPECT_LE(heard, static_cast<int>(seconds) + 1);
}

// A newcomer of the machine (another process, or one of its players connected anew) gives its first
// name while one of the machine's players renames itself again as soon as it may, for longer than a
// player may go unnamed. Its name is held, not refused, and counts as named: it is not ended. Only a
// second after the machine's last rename is it taken: the host's chat shows it connected and the
// honest player hears its name, once.
TEST_F(OneMachine, ANewcomersFirstNameWaitsForItsAddresssRenameClock)
{
    // The machine has a place free: one of its players leaves; a car is there for the newcomer.
    const netlib::SPeerId leaving = m_machine.back()->Interface().GetPlayerID();
    m_machine.back()->Interface().Disconnect(300);
    m_machine.pop_back();
    ASSERT_TRUE(PumpUntil(All(), [leaving] { return GetMultiplayer().FindPeer(leaving) == nullptr; }));
    // The layer lets an address connect anew a second (of its own clock) after a burst: 200 turns of 5 ms.
    Pump(All(), 200);
    AddCar(Vec3(400.0f, kGround, 200), false);
    m_pool.limit = static_cast<int>(m_cars.size());
    m_honest->received.clear();
    CScriptedClient& newcomer = Join("127.0.0.5", "NEWCOMER", 0);
    const netlib::SPeerId peer = newcomer.Interface().GetPlayerID();
    // The line is the newest: the round's renames come before names held are taken.
    const auto connectedShown = [this] {
        const std::vector<std::string> lines = m_world->hud.GetDebugLines();
        return !lines.empty() && lines.back() == "NEWCOMER connected";
    };
    const auto heard = [this] {
        int count = 0;
        for (const SReceived& packet : m_honest->received) {
            count +=
                packet.id == netlib::ID_REMOTE_STATIC_DATA && packet.bytes.size() > 1 &&
                ReadClientStaticData(packet.bytes.data() + 1, static_cast<int>(packet.bytes.size()) - 1).playerName ==
                    "NEWCOMER";
        }
        return count;
    };
    CScriptedClient& busy = *m_machine[0];
    double lastRename = Player(busy).lastRenamed;
    for (int round = 0; round < 10 * (static_cast<int>(CMultiplayer::kNameSeconds) + 2); ++round) {
        busy.SetName(("BUSY " + std::to_string(round)).c_str());
        // Sent now: the server reads it in the round's first turn, before it looks at names it holds.
        busy.Drain();
        Rounds(1);
        lastRename = Player(busy).lastRenamed;
        const SPlayerInfo* player = GetMultiplayer().FindPeer(peer);
        ASSERT_NE(player, nullptr) << "ended at " << round;
        ASSERT_EQ(player->name, "") << "taken at " << round;
        ASSERT_FALSE(connectedShown());
        ASSERT_EQ(heard(), 0);
    }
    double takenAt = -1.0;
    for (int round = 0; round < 20 && takenAt < 0.0; ++round) {
        Rounds(1);
        takenAt = Player(newcomer).name == "NEWCOMER" ? GetTimer().GetTime() : -1.0;
    }
    ASSERT_GE(takenAt, 0.0);
    EXPECT_GE(takenAt - lastRename, CMultiplayer::kRenameSeconds - 1e-6);
    EXPECT_LE(takenAt - lastRename, CMultiplayer::kRenameSeconds + 0.15) << "taken as soon as the clock allows";
    EXPECT_TRUE(connectedShown());
    Rounds(2);
    EXPECT_EQ(heard(), 1);
}

// Resets of the machine's cars out of play, destroyed or not, every round for three seconds: the host
// refuses every one and passes none on. Then a car put back into play: while it is a wreck, its resets
// are refused as well; alive and reset ten times in a round, it is reset once, and the others hear of it
// once.
TEST_F(OneMachine, ResetsOfItsCarsOutOfPlayAreRefusedAndACarIsResetOnceALife)
{
    for (CScriptedClient* client : m_machine) {
        client->SendMessage(SVehicleResetMessage{Player(*client).roadWarrior, false});
    }
    Rounds(2);
    for (CScriptedClient* client : m_machine) {
        ASSERT_FALSE(CarOf(*client).inPlay);
    }
    const int heardBefore = HeardAboutTheMachine(ID_VEHICLE_RESET);
    const int refusedBefore = Player(*m_machine[0]).refusedMessages;
    for (int round = 0; round < 30; ++round) {
        for (CScriptedClient* client : m_machine) {
            client->SendMessage(SVehicleResetMessage{Player(*client).roadWarrior, round % 2 == 0});
        }
        Rounds(1);
    }
    EXPECT_EQ(HeardAboutTheMachine(ID_VEHICLE_RESET), heardBefore) << "none passed on";
    EXPECT_EQ(Player(*m_machine[0]).refusedMessages - refusedBefore, 30) << "each refused";

    CScriptedClient& client = *m_machine[0];
    const double leftPlay = GetTimer().GetTime();
    while (!CarOf(client).inPlay && GetTimer().GetTime() - leftPlay < 30.0) {
        client.SendMessage(PlacementOf(client));
        Rounds(1);
    }
    ASSERT_TRUE(CarOf(client).inPlay);
    const int heardInPlay = HeardAboutTheMachine(ID_VEHICLE_RESET);

    // Destroyed and still in play: a wreck's life is over, and its reset would be a second one. The
    // world takes a destroyed road warrior out of play at once today, so the wreck is held in play here
    // by hand, where the check of its life alone stands in the way.
    CarOf(client).alive = false;
    const int refusedInPlay = Player(client).refusedMessages;
    client.SendMessage(SVehicleResetMessage{Player(client).roadWarrior, false});
    client.SendMessage(SVehicleResetMessage{Player(client).roadWarrior, true});
    Rounds(3);
    EXPECT_TRUE(CarOf(client).inPlay) << "a wreck's reset";
    EXPECT_EQ(HeardAboutTheMachine(ID_VEHICLE_RESET), heardInPlay) << "a wreck's reset passed on";
    EXPECT_EQ(Player(client).refusedMessages - refusedInPlay, 2) << "a wreck's resets";
    CarOf(client).alive = true;

    for (int k = 0; k < 10; ++k) {
        client.SendMessage(SVehicleResetMessage{Player(client).roadWarrior, false});
    }
    Rounds(3);
    EXPECT_FALSE(CarOf(client).inPlay);
    EXPECT_EQ(HeardAboutTheMachine(ID_VEHICLE_RESET) - heardInPlay, 1);
}

}  // namespace
}  // namespace gd
