/*
 * Joins a host and turns what arrives from it into calls on the game. Connect only begins an
 * attempt; its outcome comes later as a packet, so Receive has to be called for it to be noticed.
 * Handle then clears the connecting flag on the server's static data, on a failure or on a
 * refusal, and the same flag decides whether a refusal means a failed attempt or a lost server.
 * Game messages go on to CMultiplayer, and pongs fill the server list.
 */
#include "net/net_client.h"

#include "net/connection_end.h"
#include "net/multiplayer.h"
#include "net/multiplayer_game.h"
#include "net/receive_loop.h"
#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"

namespace gd {

namespace {

constexpr std::uint16_t kServerPort = 6004;
constexpr std::uint16_t kClientPort = 6005;
constexpr int kConnectThreadSleepMilliseconds = 30;
constexpr unsigned kDisconnectBlockMilliseconds = 300;

}  // namespace

CNetClient::CNetClient(const netlib::Settings& settings)
    : m_interface(netlib::NetworkFactory::GetClientInterface(settings))
{
    m_interface->StartOccasionalPing();
    // Publishes a default record right away, so the interface has static data to give even if no
    // name is set before Connect.
    SetPlayerName(kDefaultPlayerName);
}

CNetClient::~CNetClient()
{
    // The interface came from the factory and has to go back to it. The class cannot be copied, so
    // this happens once.
    netlib::NetworkFactory::DestroyClientInterface(m_interface);
}

void CNetClient::SetPlayerName(const std::string& name)
{
    // The name is cut before it is stored, so GetPlayerName returns what was published and not
    // what was typed. The record is sent whole, so each change rewrites all of it.
    m_clientData.playerName = name.substr(0, kMaxNameCharacters);
    const auto record = WriteClientStaticData(m_clientData);
    m_interface->SetStaticClientData(netlib::UNASSIGNED_PLAYER_ID, record.data(), static_cast<int>(record.size()));
}

bool CNetClient::Connect(const std::string& host)
{
    // Both flags are cleared before the new attempt: a joined flag left from an earlier game would
    // keep AwaitsJoin false for the whole of the next one.
    m_serverDataReceived = false;
    m_joined = false;
    // True here means only that the attempt has begun.
    m_connecting = m_interface->Connect(host.c_str(), kServerPort, kClientPort, 0, kConnectThreadSleepMilliseconds);
    return m_connecting;
}

void CNetClient::Disconnect()
{
    m_interface->Disconnect(kDisconnectBlockMilliseconds);
}

bool CNetClient::Send(const CBitStream& stream, const SSendParameters& send)
{
    return m_interface->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel);
}

void CNetClient::SendReady()
{
    CBitStream stream;
    SClientReadyMessage{}.Write(stream);
    Send(stream, GetSendParameters(ID_CLIENT_READY));
}

netlib::SPeerId CNetClient::GetLocalPeerId() const
{
    return m_interface->GetPlayerID();
}

bool CNetClient::PingLanServers(int serverPort, int clientPort)
{
    // Emptied first, so that servers which no longer answer do not linger from an earlier search.
    // The result is true whether or not anyone answers; answers arrive later through OnPong.
    ClearServerList();
    m_interface->PingServer(static_cast<std::uint16_t>(serverPort), static_cast<std::uint16_t>(clientPort), true);
    return true;
}

void CNetClient::ClearServerList()
{
    m_serverList.clear();
}

void CNetClient::OnPong(const netlib::Packet& packet)
{
    std::uint32_t ping = 0;
    SServerStaticData data;
    if (ReadServerReply(packet, m_clientData.version, &ping, &data)) {
        AddServerInfo(netlib::PeerAddressText(packet.playerId), packet.playerId.port, ping, data);
    }
}

void CNetClient::AddServerInfo(const std::string& address, std::uint16_t port, std::uint32_t ping,
                               const SServerStaticData& data)
{
    // The gd:: is needed: inside the class the member of the same name hides the free function
    // that does the work.
    gd::AddServerInfo(m_serverList, address, port, ping, data);
}

void CNetClient::ServiceConnections()
{
    m_interface->ServiceConnections();
}

void CNetClient::Receive(CMultiplayer& multiplayer)
{
    ReceiveWaitingPackets(*m_interface, [this, &multiplayer](const netlib::Packet& packet) {
        Handle(multiplayer, packet);
        // The game may have asked to stop this client while handling the packet.
        return !multiplayer.IsClientStopping();
    });
}

void CNetClient::Handle(CMultiplayer& multiplayer, const netlib::Packet& packet)
{
    const std::uint8_t id = ReadMessageId(packet.data, static_cast<int>(packet.length));
    // An empty packet has no id and no payload: it falls to the ignored ids.
    const unsigned char* payload = packet.length > 0 ? packet.data + 1 : packet.data;
    const int payloadLength = packet.length > 0 ? static_cast<int>(packet.length) - 1 : 0;
    switch (id) {
    // The ID_REMOTE notices tell of another player, not of this client's own connection, so they
    // change the player list and leave the connection flags alone.
    case netlib::ID_REMOTE_DISCONNECTION_NOTIFICATION:
    case netlib::ID_REMOTE_CONNECTION_LOST:
        multiplayer.OnPlayerLeft(packet.playerId);
        break;
    case netlib::ID_REMOTE_NEW_INCOMING_CONNECTION:
        multiplayer.AddPeer(packet.playerId);
        break;
    case netlib::ID_REMOTE_STATIC_DATA:
        multiplayer.OnRemoteStaticData(packet.playerId, payload, payloadLength);
        break;
    case netlib::ID_CONNECTION_ATTEMPT_FAILED:
        m_connecting = false;
        GetMultiplayerGame().OnConnectionFailed(UnreachedText(payload, payloadLength));
        break;
    case netlib::ID_DISCONNECTION_NOTIFICATION:
        // The first payload byte is the host's reason, which may be absent; the game then gets an
        // empty text.
        GetMultiplayerGame().OnServerDisconnected(payloadLength > 0 ? ConnectionEndText(payload[0]) : "");
        break;
    case netlib::ID_CONNECTION_LOST:
        GetMultiplayerGame().OnServerDisconnected(SilenceText(payload, payloadLength));
        break;
    case netlib::ID_RECEIVED_STATIC_DATA:
        // Taken only while connecting, so later static data cannot replace the map script the game
        // was joined with. Clearing the flag here while the received flag is set makes AwaitsJoin
        // true until MarkJoined.
        if (m_connecting) {
            m_serverData = ReadServerStaticData(payload, payloadLength);
            m_serverDataReceived = true;
            m_connecting = false;
        }
        break;
    case netlib::ID_PONG:
        OnPong(packet);
        break;
    case netlib::ID_NO_FREE_INCOMING_CONNECTIONS: {
        const std::string why = RefusalText(payloadLength > 0 ? payload[0] : netlib::kRefusalUnsaid);
        // A refusal during the attempt is a failed connection; after it, the game has to be told
        // that it lost its server.
        if (m_connecting) {
            m_connecting = false;
            GetMultiplayerGame().OnConnectionFailed(why);
        } else {
            GetMultiplayerGame().OnServerDisconnected(why);
        }
        break;
    }
    default:
        if (IsGameMessageId(id)) {
            multiplayer.ReadOnClient(packet);
        }
        break;
    }
}

}  // namespace gd
