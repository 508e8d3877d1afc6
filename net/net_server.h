#pragma once

#include "net/game_messages.h"
#include "net/static_data.h"
#include "platform/netlib/server_interface.h"
#include "platform/netlib/settings.h"

#include <string>

// The host side of a listen server: one server interface of the layer and the server's static
// data. It hands each joining player a road warrior the computer gave up, sends a ready player the
// world's state, and gives a leaving player's car back to the computer.
namespace gd {

class CMultiplayer;

class CNetServer {
public:
    explicit CNetServer(const netlib::Settings& settings);
    ~CNetServer();
    CNetServer(const CNetServer&) = delete;
    CNetServer& operator=(const CNetServer&) = delete;

    // Each keeps at most 31 characters.
    void SetName(const std::string& name);
    void SetMapScript(const std::string& script);
    void SetMapName(const std::string& name);
    const SServerStaticData& GetStaticData() const { return m_data; }
    // Fails below 2 players; the layer then allows maximum players - 1 connections.
    bool Start(int maxPlayers, int port);
    void Disconnect();
    bool SendTo(const CBitStream& stream, const netlib::SPeerId& peer, const SSendParameters& send);
    bool IsActive() const;
    // Handles what waited when it began; a packet it cannot read is dropped and the loop goes on. Every
    // packet of a player counts against its budget, the ones the layer dropped included.
    void Receive(CMultiplayer& multiplayer);
    void ServiceConnections();
    void OnNewPeer(CMultiplayer& multiplayer, const netlib::SPeerId& peer);
    void OnPeerLost(CMultiplayer& multiplayer, const netlib::SPeerId& peer);
    void OnClientReady(CMultiplayer& multiplayer, const netlib::SPeerId& peer);
    // Ends a peer's connection from this side, telling it why (an EConnectionEnd); it is then lost as any
    // other.
    void CutOff(CMultiplayer& multiplayer, const netlib::SPeerId& peer, std::uint8_t reason);
    // The peer's connection statistics at the overlay's level of detail; empty without them.
    std::string GetStatisticsText(const netlib::SPeerId& peer, int verbosity);
    netlib::ServerInterface& Interface() { return *m_interface; }

private:
    void Handle(CMultiplayer& multiplayer, const netlib::Packet& packet);
    // Counts messages of the peer against its budget; false when they are dropped, and a peer over its
    // budget for too long is cut off.
    bool TakeFromBudget(CMultiplayer& multiplayer, const netlib::SPeerId& peer, int count = 1);
    // The packets of each player that the layer dropped: refused messages of that player, counted
    // against its budget as any other.
    void TakeDroppedPackets(CMultiplayer& multiplayer);
    // Takes the first names held for players whose address may now be named again; the other players
    // hear of each taken.
    void TakeHeldNames(CMultiplayer& multiplayer);
    // Ends each player that has not named itself kNameSeconds after it connected, or said it is ready
    // kLoadSeconds after; its car goes back to the computer.
    void EndPlayersThatNeverJoined(CMultiplayer& multiplayer);
    void Publish();

    netlib::ServerInterface* m_interface;
    SServerStaticData m_data;
};

}  // namespace gd
