#pragma once

#include "net/game_messages.h"
#include "net/server_list.h"
#include "net/static_data.h"
#include "platform/netlib/client_interface.h"
#include "platform/netlib/settings.h"

#include <string>

// The client side of a networked game: one client interface of the layer, the player's static data,
// the connection to a host and the receive loop that hands notices to the game and game messages to
// the facade's readers.
namespace gd {

class CMultiplayer;

class CNetClient {
public:
    explicit CNetClient(const netlib::Settings& settings);
    ~CNetClient();
    CNetClient(const CNetClient&) = delete;
    CNetClient& operator=(const CNetClient&) = delete;

    // At most 31 characters are kept and published.
    void SetPlayerName(const std::string& name);
    std::string GetPlayerName() const { return m_clientData.playerName; }
    // Always to the game's ports 6004 and 6005.
    bool Connect(const std::string& host);
    void Disconnect();
    bool Send(const CBitStream& stream, const SSendParameters& send);
    void SendReady();
    // The map script of the server's static data, bounded to its field.
    std::string GetMapScript() const { return m_serverData.mapScript; }
    netlib::SPeerId GetLocalPeerId() const;
    bool IsConnecting() const { return m_connecting; }
    // Connected, and the server has not yet given this client its road warrior.
    bool AwaitsJoin() const { return !m_connecting && m_serverDataReceived && !m_joined; }
    void MarkJoined() { m_joined = true; }
    // The local-network search: empties the server list, then an unconnected ping to the discovery
    // address, answered only by servers that take players.
    bool PingLanServers(int serverPort, int clientPort);
    void ClearServerList();
    // A search's answer: the ping, then exactly a server's static data; anything else is ignored,
    // as is a server of another version.
    void OnPong(const netlib::Packet& packet);
    // Adds or updates the entry of the server; a server for at most one player adds nothing.
    void AddServerInfo(const std::string& address, std::uint16_t port, std::uint32_t ping,
                       const SServerStaticData& data);
    const ServerList& GetServerList() const { return m_serverList; }
    void ServiceConnections();
    // Handles what waited when it began; a packet it cannot read is dropped and the loop goes on.
    void Receive(CMultiplayer& multiplayer);
    // One received packet or notice of the layer, read by the connection's state.
    void Handle(CMultiplayer& multiplayer, const netlib::Packet& packet);
    // The connection's statistics at the overlay's level of detail; empty without them.
    std::string GetStatisticsText(int verbosity);
    netlib::ClientInterface& Interface() { return *m_interface; }

private:
    netlib::ClientInterface* m_interface;
    SClientStaticData m_clientData;
    SServerStaticData m_serverData;
    bool m_connecting = false;
    bool m_serverDataReceived = false;
    bool m_joined = false;
    ServerList m_serverList;
};

}  // namespace gd
