#pragma once

#include <cstdint>
#include <string>

namespace netlib {

// A peer as the networking layer knows it: its IPv4 address exactly as it travels (network byte
// order) and its port. Eight bytes in memory with the padding.
struct SPeerId {
    uint32_t binaryAddress;
    uint16_t port;
    uint16_t padding;
};

constexpr SPeerId UNASSIGNED_PLAYER_ID = {0xFFFFFFFFu, 0xFFFF, 0};

bool operator==(const SPeerId& a, const SPeerId& b);
bool operator!=(const SPeerId& a, const SPeerId& b);
bool operator<(const SPeerId& a, const SPeerId& b);
bool operator>(const SPeerId& a, const SPeerId& b);

// The dotted address, e.g. "192.168.0.7".
std::string PeerAddressText(const SPeerId& id);
// The dotted address, ":" and the port in decimal.
std::string PeerIdText(const SPeerId& id);

}  // namespace netlib
