/*
 * Compares peers by address and port, leaving the padding out, and turns them into text; != and >
 * are built on == and <, so the pairs cannot disagree.
 */
#include "platform/netlib/peer_id.h"

#include <arpa/inet.h>

namespace netlib {

bool operator==(const SPeerId& a, const SPeerId& b)
{
    return a.binaryAddress == b.binaryAddress && a.port == b.port;
}

bool operator!=(const SPeerId& a, const SPeerId& b)
{
    return !(a == b);
}

bool operator<(const SPeerId& a, const SPeerId& b)
{
    // Compares the address as a plain integer though its bytes are in network order: a consistent
    // order for sorted containers, but on a little-endian machine not that of the dotted text.
    return a.binaryAddress < b.binaryAddress || (a.binaryAddress == b.binaryAddress && a.port < b.port);
}

bool operator>(const SPeerId& a, const SPeerId& b)
{
    return b < a;
}

std::string PeerAddressText(const SPeerId& id)
{
    in_addr address{};
    address.s_addr = id.binaryAddress;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text)) {
        // PeerIdText then gives only the colon and the port.
        return std::string();
    }
    return text;
}

std::string PeerIdText(const SPeerId& id)
{
    return PeerAddressText(id) + ":" + std::to_string(id.port);
}

}  // namespace netlib
