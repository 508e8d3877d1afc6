#include "net/net_client.h"

#include "net/multiplayer.h"
#include "net/static_data.h"
#include "platform/netlib/byte_order.h"
#include "platform/netlib/packet_ids.h"

namespace gd {

namespace {

// The id, the ping, then the server's static data.
constexpr std::size_t kPingBytes = 4;
constexpr std::size_t kPongBytes = 1 + kPingBytes + kServerStaticDataBytes;

}  // namespace

bool CNetClient::PingLanServers(int serverPort, int clientPort)
{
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
    if (!packet.data || packet.length != kPongBytes || packet.data[0] != netlib::ID_PONG) {
        return;
    }
    const std::uint32_t ping = netlib::ReadUInt32(packet.data + 1);
    const SServerStaticData data =
        ReadServerStaticData(packet.data + 1 + kPingBytes, static_cast<int>(kServerStaticDataBytes));
    if (data.version != m_clientData.version) {
        return;
    }
    AddServerInfo(netlib::PeerAddressText(packet.playerId), packet.playerId.port, ping, data);
}

void CNetClient::AddServerInfo(const std::string& address, std::uint16_t port, std::uint32_t ping,
                               const SServerStaticData& data)
{
    if (data.maxPlayers <= 1) {
        return;
    }
    const std::string key = address + ":" + std::to_string(port);
    auto found = m_serverList.find(key);
    if (found == m_serverList.end()) {
        if (m_serverList.size() >= kMaxListedServers) {
            return;
        }
        found = m_serverList.emplace(key, std::make_unique<SServerInfo>()).first;
    }
    SServerInfo& info = *found->second;
    info.address = address;
    info.port = port;
    info.ping = ping;
    info.serverName = data.serverName;
    info.mapName = data.mapName;
    info.gameType = data.gameType;
    info.maxPlayers = data.maxPlayers;
    info.players = data.players;
}

const ServerList& CMultiplayer::GetServerList() const
{
    static const ServerList kNoServers;
    return m_client ? m_client->GetServerList() : kNoServers;
}

}  // namespace gd
