// Feeds arbitrary bytes to the client as a search answer (the id, then the bytes); a listed server's
// texts must stay inside their fields and the list inside its bound.
#include "net/net_client.h"
#include "platform/netlib/packet_ids.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static gd::CNetClient client(netlib::DefaultSettings());
    std::vector<unsigned char> bytes{netlib::ID_PONG};
    bytes.insert(bytes.end(), data, data + size);
    netlib::Packet packet{};
    packet.playerId = netlib::SPeerId{0x0100007Fu, static_cast<std::uint16_t>(size), 0};
    packet.length = static_cast<unsigned>(bytes.size());
    packet.data = bytes.data();
    client.OnPong(packet);

    const auto longest = static_cast<std::size_t>(gd::kMaxNameCharacters);
    if (client.GetServerList().size() > gd::kMaxListedServers) {
        std::abort();
    }
    for (const auto& [key, info] : client.GetServerList()) {
        if (info->serverName.size() > longest || info->mapName.size() > longest || info->gameType.size() > 15 ||
            info->maxPlayers <= 1) {
            std::abort();
        }
    }
    return 0;
}
