/*
 * Turns an answer to a server search into an entry of the list. ReadServerReply checks the packet
 * and unpacks its ping and static data, the same two values AddServerInfo needs to add or refresh
 * an entry.
 */
#include "net/server_list.h"

#include "platform/netlib/byte_order.h"
#include "platform/netlib/packet_ids.h"

namespace gd {

namespace {

constexpr std::size_t kPingBytes = 4;
constexpr std::size_t kReplyBytes = 1 + kPingBytes + kServerStaticDataBytes;

}  // namespace

bool ReadServerReply(const netlib::Packet& packet, const std::string& version, std::uint32_t* ping,
                     SServerStaticData* data)
{
    // The exact length, 1 + 4 + 120 = 125 bytes, is checked before any byte is read, so the fixed
    // offsets below stay inside the packet.
    if (!packet.data || packet.length != kReplyBytes || packet.data[0] != netlib::ID_PONG) {
        return false;
    }
    *ping = netlib::ReadUInt32(packet.data + 1);
    *data = ReadServerStaticData(packet.data + 1 + kPingBytes, static_cast<int>(kServerStaticDataBytes));
    // ping and data are already written when the version differs, so a false result can leave them
    // changed.
    return data->version == version;
}

void AddServerInfo(ServerList& list, const std::string& address, std::uint16_t port, std::uint32_t ping,
                   const SServerStaticData& data)
{
    if (data.maxPlayers <= 1) {
        return;
    }
    const std::string key = address + ":" + std::to_string(port);
    auto found = list.find(key);
    if (found == list.end()) {
        if (list.size() >= kMaxListedServers) {
            return;
        }
        found = list.emplace(key, std::make_unique<SServerInfo>()).first;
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

}  // namespace gd
