#pragma once

#include "platform/netlib/peer_id.h"

#include <vector>

namespace netlib {

// A received packet or notice; byte 0 is its id. Handed back with the interface's DeallocatePacket.
struct Packet {
    SPeerId playerId;
    unsigned int length;
    unsigned int bitSize;
    unsigned char* data;
    std::vector<unsigned char> bytes;
};

}  // namespace netlib
