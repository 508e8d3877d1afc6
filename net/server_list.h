#pragma once

#include "net/static_data.h"
#include "platform/netlib/packet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The servers a local-network search found: one entry per answering server, keyed by its address
// as dotted text, ":" and its port, in the order of that key. The menus draw it and join from it.
namespace gd {

struct SServerInfo {
    std::string address;
    std::uint16_t port = 0;
    std::string serverName;
    std::string mapName;
    std::string gameType;
    std::uint8_t maxPlayers = 0;
    std::uint8_t players = 0;
    std::uint32_t ping = 0;  // milliseconds, as the layer measured the answer
};

using ServerList = std::map<std::string, std::unique_ptr<SServerInfo>>;

// Any host may answer a search, so the list is bounded; further servers are left out.
constexpr std::size_t kMaxListedServers = 64;

// A search's answer: the id, the ping, then exactly a server's static data. False for any other
// length and for a server whose version differs from the given one.
bool ReadServerReply(const netlib::Packet& packet, const std::string& version, std::uint32_t* ping,
                     SServerStaticData* data);
// Adds or updates the entry of the server; a server for at most one player adds nothing, and a new
// server nothing once the list is full.
void AddServerInfo(ServerList& list, const std::string& address, std::uint16_t port, std::uint32_t ping,
                   const SServerStaticData& data);

}  // namespace gd
