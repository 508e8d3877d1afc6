#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "net/address_pace.h"
#include "net/client_claims.h"
#include "net/game_messages.h"
#include "net/server_list.h"
#include "platform/netlib/log_limit.h"
#include "platform/netlib/packet.h"
#include "platform/netlib/peer_id.h"
#include "platform/netlib/settings.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one object through which the game uses the network. It holds at most one client and one
// server and so decides the way of playing: neither (single player), a server (the host plays and
// serves) or a client. It keeps the other players, packs and reads the game's messages, runs the
// receive loops once a frame and answers who simulates what.
//
// Authority: the server simulates everything no client owns; a client owns its own road warrior.
// What a peer sends about a vehicle is believed only from that vehicle's owner, and every number
// a peer sends only indexes the world's own lists.
namespace gd {

class CNetClient;
class CNetServer;
class CProjectile;
class CRoadWarrior;
class CSpawnPoint;
class CVehicle;
class CWeapon;
class CWorldEntity;

// One other player.
struct SPlayerInfo {
    // The times of the distance throttle: per vehicle of the world, one per message id 48 to 67.
    using SThrottleRow = std::array<double, kGameMessageCount>;

    netlib::SPeerId peerId = netlib::UNASSIGNED_PLAYER_ID;
    std::string name;                // empty until the player's static data arrives
    std::uint8_t roadWarrior = 255;  // the player's car in the world's road-warrior list; 255 none
    bool ready = false;              // loaded the level and takes part in replication (server only)
    std::vector<SThrottleRow> throttle;
    // Messages the server refused: about vehicles it does not own, or claiming more about its own car
    // than the server believes; and their lines in the log, a second apart at least.
    int refusedMessages = 0;
    netlib::LogLimit refusalLog{"refused"};
    // When (game time) it connected, and when its next car began to be prepared as on the spawn page:
    // when it connected, and each time its car left play since.
    double joinedTime = 0.0;
    double preparationStart = 0.0;
    // Its latest placement that came before its car was prepared, taken once it is: an honest client
    // whose loss reached the server late is put into play a moment later, not refused.
    std::optional<SVehiclePlacementMessage> heldPlacement;
    // Until when (game time) its motions are dropped without a word: those it sent before it heard
    // that the server put its car down elsewhere, or where the server has its car.
    double motionsStaleUntil = -1.0;
    // How far the server's body of its car and its claims have drifted apart.
    CClaimDrift claimDrift;
    // When (game time) it was last told where the server has its car, and how often it was; negative
    // never.
    double lastCorrectionTime = -1.0;
    int corrections = 0;
    // Launches it may make at once: one more each shot interval of its weapon, at most a few, so that
    // launches bunched by the network pass and a faster rate of fire does not.
    float launchCredit = 0.0f;
    double launchCreditTime = 0.0;
    // When its name last changed (game time), for the rename limit; negative until a message of its
    // named it.
    double lastRenamed = -1.0;
    // Its first static data, come while another player of its address was named less than a
    // kRenameSeconds ago: taken once the address may be named again, so that connecting anew is no way
    // to show names faster. It counts as named for the name deadline.
    std::optional<std::vector<unsigned char>> heldStaticData;
    // The message budget: what arrived in the current second, and since when (game time) it has
    // run over in every second; negative while it keeps within.
    double budgetSecondStart = 0.0;
    int budgetMessages = 0;
    double budgetOverSince = -1.0;
    int droppedMessages = 0;
};

// How the server gets a car for a joining player and gives it back; the AI manager's road-warrior
// planner unless a test installs its own.
class CRoadWarriorPool {
public:
    virtual ~CRoadWarriorPool() = default;
    // The road-warrior index of a car the computer gave up; negative when none is free.
    virtual int Release();
    // The car of a player who left, back with the computer and in play at once.
    virtual void Return(CRoadWarrior* car);
};

class CMultiplayer : public CEntity {
public:
    // A throttle table holds at most this many vehicle rows.
    static constexpr int kMaxThrottleRows = 256;
    // At most this many other players are kept.
    static constexpr std::size_t kMaxPlayers = 16;
    // Each peer may send four times what a client sends at full rate in a second; a peer over it for
    // kBudgetSecondsBeforeCutOff seconds in a row is cut off.
    static constexpr int kPeerMessagesPerSecond = 4 * 60;
    static constexpr int kBudgetSecondsBeforeCutOff = 3;
    // A player's name changes, and is announced and passed on, at most once in this many seconds,
    // whichever message carries it; and the names of one machine's players together as often.
    static constexpr double kRenameSeconds = 1.0;
    // A player that has not named itself this long after it connected is ended, and its car goes back to
    // the computer: an honest client names itself as it connects.
    static constexpr double kNameSeconds = 15.0;
    // A player that named itself in time may take this long after it connected to load the level and
    // say that it is ready, before it is ended: a load takes a few seconds, a sanitized one on a busy
    // machine less than a minute; a client still loading after two minutes never will.
    static constexpr double kLoadSeconds = 120.0;
    // A player whose car and the server's body of it drift apart is told where the server has the car
    // at most once in this many seconds.
    static constexpr double kCorrectionSeconds = 1.0;
    // At most one line of players coming and going per address in this many seconds.
    static constexpr double kJoinLeaveLineSeconds = 1.0;

    CMultiplayer();
    ~CMultiplayer() override;

    // Roles.
    bool IsAuthority() const;
    bool IsServerActive() const;
    bool IsClient() const { return m_client != nullptr; }
    bool IsNetworked() const { return m_client || m_server; }
    std::uint16_t GetPeerCount() const;
    // Whether this machine sends for the vehicle: a server for those no peer owns, a client for its
    // own player's, and always when neither runs.
    bool IsLocalSender(const CVehicle& vehicle) const;
    netlib::SPeerId GetLocalPeerId() const;
    CNetClient* GetClient() const { return m_client.get(); }
    CNetServer* GetServer() const { return m_server.get(); }

    // Starting and stopping.
    bool StartServer(const std::string& map, int maxPlayers, int port);
    bool CreateClient();
    bool Connect(const std::string& host, int serverPort, int clientPort);
    // Fails on a machine that hosts a server; otherwise makes the client when there is none and
    // starts a search, which empties the server list.
    bool SearchLanServers(int serverPort, int clientPort);
    // The servers the last search found; empty without a client.
    const ServerList& GetServerList() const;
    void StopServer();
    void StopClient();
    void Shutdown();
    void SetRoadWarriorPool(CRoadWarriorPool* pool);
    CRoadWarriorPool& GetRoadWarriorPool() const;
    // How the client and server made from now on reach the network (tests bind them to loopback).
    void SetNetworkSettings(const netlib::Settings& settings);

    // Per frame: the server's receive loop, then the client's, then what this frame and the last one
    // queued leaves, one flush a frame per peer.
    void Update();
    void FlushSends();
    // Keeps the connections alive during a long load without handling what arrives.
    void ServiceConnections();
    // On a client to the server; on a server to every ready peer, throttled by the vehicle when one
    // is given. False when there is no network or a send was refused.
    bool Send(const CBitStream& stream, const SSendParameters& send, const CVehicle* throttling);

    // Names and static data.
    void SetServerName(const std::string& name);
    void SetPlayerName(const std::string& name);
    std::string GetServerName() const;
    std::string GetPlayerName() const;
    std::string GetMapScript() const;
    void SetServerMapScript(const std::string& script);
    void SetServerMapName(const std::string& name);

    // The player list.
    SPlayerInfo* FindPeer(const netlib::SPeerId& peer) const;
    // A new record (no name, no car, not ready) with a throttle row per vehicle of the world; true
    // also when the peer is listed; false when the list is full.
    bool AddPeer(const netlib::SPeerId& peer);
    bool RemovePeer(const netlib::SPeerId& peer);
    // A player has gone (the server dropped it, or a client heard so from the layer): the "left the game"
    // line of a player that was named or ready on this machine, then the player is forgotten.
    void OnPlayerLeft(const netlib::SPeerId& peer);
    // A player's static data: only a record a name fits, whose name differs from the player's, is
    // taken (its chat line shown, its car renamed), on the server at most once a kRenameSeconds. A first
    // name that comes sooner after another of its address is held, not refused (see TakeHeldName). A name
    // without a character to show is the default player name. True when taken: the server then passes it
    // on to the other players.
    bool OnRemoteStaticData(const netlib::SPeerId& peer, const unsigned char* data, int length);
    // On the server, the player's held first static data, taken as if it arrived now; true when taken,
    // with the data in `taken`.
    bool TakeHeldName(const netlib::SPeerId& peer, std::vector<unsigned char>* taken);
    bool SetPeerReady(const netlib::SPeerId& peer);
    // On the server, a car a player owns left play: the player's next car is prepared from now.
    void NoteCarLeftPlay(const CVehicle& vehicle);
    // On the server, the placements held for players whose cars are now prepared, read as received.
    void ReadPreparedPlacements();
    const std::map<netlib::SPeerId, std::unique_ptr<SPlayerInfo>>& GetPlayers() const { return m_players; }

    // The senders; each returns quietly when its condition fails.
    void SendClientReady();
    // To the peer, or, with the unassigned id, to all when the counters changed since last sent so.
    void SendMissionCounters(const CWorldEntity& world, const netlib::SPeerId& peer);
    void SendVehicleFlag(const CVehicle& vehicle);
    void SendVehicleStateTo(const netlib::SPeerId& peer, const CVehicle& vehicle);
    void SendVehiclePlacement(const CVehicle& vehicle);
    void SendVehicleReset(const CVehicle& vehicle);
    void SendVehicleMotion(const CVehicle& vehicle);
    // The server's own state of a client's car, to that client, when the two drifted apart.
    void SendMotionCorrection(const netlib::SPeerId& owner, const CVehicle& vehicle);
    void SendProjectileSpawn(const CVehicle& launcher, const CProjectile& projectile);
    void SendProjectileTo(const netlib::SPeerId& peer, const CProjectile& projectile);
    void SendProjectileExplode(const CProjectile& projectile);
    void SendWeaponState(const CVehicle& owner, const CWeapon& weapon);
    void SendSpawnPointStateTo(const netlib::SPeerId& peer, const CSpawnPoint& building);
    // kind 0 the periodic update (61), 1 the destruction event (62).
    void SendSpawnPointCapture(const CSpawnPoint& building, int kind);
    void SendVehicleHealth(const CVehicle& vehicle);
    void SendWeaponHealth(const CVehicle& owner, const CWeapon& weapon);
    void SendKorvathHealth(std::int32_t part, float health);

    // The readers of a received game message, as the client's and the server's receive loops hand
    // them over. The server's applies only what the sender may say and relays what it applied.
    void ReadOnClient(const netlib::Packet& packet);
    void ReadOnServer(const netlib::Packet& packet);
    // Counts messages of the peer against its budget; false when they are to be dropped.
    bool TakeFromBudget(const netlib::SPeerId& peer, int count = 1);
    // Counts refused messages against the peer and writes what the last was to the debugger output, with
    // the peer's count, at most one line a second per peer.
    void Refuse(const netlib::SPeerId& peer, const char* what, int count = 1);
    // The peer has run over its budget for kBudgetSecondsBeforeCutOff whole seconds in a row.
    bool IsOverBudgetTooLong(const netlib::SPeerId& peer) const;
    // The statistics overlay: the mode steps -1 (off), 0, 1, 2 and off again; the selected peer
    // steps through the player list. Drawing starts at the row given and leaves it after the last.
    int CycleStatisticsMode();
    netlib::SPeerId SelectNextPeer();
    int GetStatisticsMode() const { return m_statisticsMode; }
    netlib::SPeerId GetSelectedPeer() const { return m_selectedPeer; }
    void DrawStatistics(std::int32_t* row);

    // StopClient was asked for while the client's receive loop ran: the loop ends, then the client.
    bool IsClientStopping() const { return m_clientStopPending; }

private:
    bool SendTo(const netlib::SPeerId& peer, const CBitStream& stream, const SSendParameters& send);
    // The server's placement of a client's car that it put down elsewhere, with the place the car now
    // stands at, to every ready peer (its client among them).
    void SendPlacementAsPut(SVehiclePlacementMessage placement);
    // The server's per-peer sending; the result is false when any send was refused.
    bool SendPerPeer(const CBitStream& stream, const netlib::SPeerId& excluded, const SSendParameters& send,
                     const CVehicle* throttling);
    bool ThrottleAllows(SPlayerInfo& player, const CVehicle& throttling, int messageIndex, double now);
    // A line that tells of a player coming or going ("connected", "joined the game", "left the game"),
    // unless one about the peer's address was shown less than kJoinLeaveLineSeconds ago: a process that
    // joins and leaves again and again fills no screen.
    void ShowJoinLeaveLine(const netlib::SPeerId& peer, const std::string& line);
    // The one rule for a player's name, whichever message carries it: a player's first name is taken at
    // once (its static data's held first while its address may not be named yet), and on the server a
    // change of it at most once a kRenameSeconds, from the player and from its address; false (the
    // change refused and counted) when it comes sooner.
    bool MayRename(const netlib::SPeerId& peer, const SPlayerInfo& player);
    // The player's name was taken now.
    void NoteNamed(const netlib::SPeerId& peer, SPlayerInfo& player);
    // Whether a listed player goes by the name: a rename a player's static data brought was announced
    // then, and a placement of its car that brings it again says nothing new.
    bool IsAPlayersName(const std::string& name) const;
    // A name the server took from a message other than the static data (a placement's).
    void TakeRename(const netlib::SPeerId& peer, const std::string& name);
    // The server's bounds on what a client says about its own car (net/client_claims.h).
    bool TakePlacementClaim(const netlib::SPeerId& sender, CVehicle& vehicle,
                            const SVehiclePlacementMessage& placement);
    // A placement of the class comes no sooner than the spawn page prepares the class after the player's
    // car left play (or the player connected), nor, from one machine's players together, after the last
    // car the machine put into play: so that the machine costs the team no faster than one player could.
    bool IsPlacementPrepared(const netlib::SPeerId& peer, const SPlayerInfo& player, const CWorldEntity& world,
                             std::int32_t type) const;
    // A placement the spawn page's pace allows (one that comes sooner is held until it does), whose name
    // (if it carries one) the name rule allows.
    bool KeepsSpawnPaceAndNameRule(const netlib::SPeerId& sender, const CWorldEntity& world, const CVehicle& vehicle,
                                   const SVehiclePlacementMessage& placement);
    // A motion of the sender's own car, taken as its claim unless it was sent before the sender heard
    // where the server has its car or says the car is off the valley's ground; when the claim and the
    // server's body have drifted apart (the claim moved on by its believed age), or the claim is off the
    // valley, the sender is told where the body is instead (at most once a second).
    bool TakeMotionClaim(const netlib::SPeerId& sender, CVehicle& vehicle, const SVehicleMotionMessage& motion,
                         const SMessageHeader& header, float age);
    bool TakeLaunchClaim(const netlib::SPeerId& sender, CVehicle& launcher, const SProjectileLaunchMessage& launch,
                         float age);

    // Each returns true (the motion: the vehicle moved) when it applied the message.
    bool ApplyVehicleFlag(CBitStream& stream, const netlib::SPeerId* sender);
    // `moved`, when given, receives the placement when the vehicle entered play elsewhere than it says.
    bool ApplyVehiclePlacement(CBitStream& stream, const netlib::SPeerId* sender,
                               std::optional<SVehiclePlacementMessage>* moved);
    bool ApplyVehicleReset(CBitStream& stream, const netlib::SPeerId* sender);
    CVehicle* ApplyVehicleMotion(CBitStream& stream, const SMessageHeader& header, const netlib::SPeerId* sender);
    // On a client: the host's state of its own car, which the car eases towards.
    void ApplyOwnCarState(CBitStream& stream, const SMessageHeader& header);
    // Twice the age the server believes of the peer's messages: the time it takes to hear back from it.
    double BelievedRoundTrip(const netlib::SPeerId& peer) const;
    bool ApplyProjectileLaunch(CBitStream& stream, const SMessageHeader& header, const netlib::SPeerId* sender);
    bool ApplyWeaponState(CBitStream& stream, const SMessageHeader& header, const netlib::SPeerId* sender);
    void ApplyClientOnly(std::uint8_t id, CBitStream& stream);
    // The age of a received message in seconds: as its stamp says on a client; on the server no more
    // than the sender's connection allows (BelievedMessageAge).
    float MessageAge(const SMessageHeader& header, const netlib::SPeerId* sender) const;
    // The vehicle the message names when the sender may speak for it: on a client any vehicle but
    // its own; on the server only one the sender owns.
    CVehicle* VehicleFromSender(std::uint8_t index, const netlib::SPeerId* sender);

    void DrawServerPlayers(std::int32_t* row);

    std::unique_ptr<CNetClient> m_client;
    std::unique_ptr<CNetServer> m_server;
    std::map<netlib::SPeerId, std::unique_ptr<SPlayerInfo>> m_players;
    // The mission counters last sent to all; -1 each so that the first call sends.
    std::array<std::int32_t, 4> m_lastCounters{-1, -1, -1, -1};
    // Per address, when (game time) the last line of a player coming or going was shown, the last name
    // was taken and the last car was put into play.
    CAddressPace m_joinLeaveLines;
    CAddressPace m_renames;
    CAddressPace m_placements;
    CRoadWarriorPool* m_pool = nullptr;
    netlib::Settings m_settings;
    bool m_receivingOnClient = false;
    bool m_clientStopPending = false;
    int m_statisticsMode = -1;
    netlib::SPeerId m_selectedPeer = netlib::UNASSIGNED_PLAYER_ID;
};

CMultiplayer& GetMultiplayer();

}  // namespace gd
