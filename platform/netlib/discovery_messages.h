#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netlib {

// The unconnected ping of the local-network search and its answer. They share the game's sockets
// with the connections, so they begin with a mark that no connection datagram begins with.
enum class DiscoveryKind : uint8_t {
    Ping = 'P',
    Pong = 'R',
};

struct DiscoveryMessage {
    DiscoveryKind kind = DiscoveryKind::Ping;
    uint32_t time = 0;                             // the pinger's clock, echoed in the answer
    bool onlyReplyOnAcceptingConnections = false;  // ping only
    std::vector<unsigned char> data;               // answer only: the server's data
};

bool IsDiscoveryDatagram(const unsigned char* data, size_t length);
std::vector<unsigned char> EncodeDiscoveryMessage(const DiscoveryMessage& message);
// False for a datagram that is not a well-formed ping or answer; reads nothing beyond length.
bool ParseDiscoveryMessage(const unsigned char* data, size_t length, DiscoveryMessage* out);

}  // namespace netlib
