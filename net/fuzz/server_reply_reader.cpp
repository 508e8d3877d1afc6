// Feeds arbitrary bytes to the server list as a search answer (the id, then the bytes); a listed
// server's texts must stay inside their fields and the list inside its bound.
#include "net/server_list.h"
#include "platform/netlib/packet_ids.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static gd::ServerList list;
    std::vector<unsigned char> bytes{netlib::ID_PONG};
    bytes.insert(bytes.end(), data, data + size);
    netlib::Packet packet{};
    packet.length = static_cast<unsigned>(bytes.size());
    packet.data = bytes.data();
    std::uint32_t ping = 0;
    gd::SServerStaticData server;
    if (gd::ReadServerReply(packet, gd::kNetworkVersion, &ping, &server)) {
        gd::AddServerInfo(list, "127.0.0.1", static_cast<std::uint16_t>(size + (size > 0 ? data[0] : 0)), ping, server);
    }

    const auto longest = static_cast<std::size_t>(gd::kMaxNameCharacters);
    if (list.size() > gd::kMaxListedServers) {
        std::abort();
    }
    for (const auto& [key, info] : list) {
        if (info->serverName.size() > longest || info->mapName.size() > longest || info->gameType.size() > 15 ||
            info->maxPlayers <= 1) {
            std::abort();
        }
    }
    return 0;
}
