#pragma once

#include <cstddef>
#include <cstdint>

namespace netlib {

// Checks a game packet as it arrives and, when it is time-stamped, rewrites the stamp from the
// sender's clock into the receiver's (clockOffset = sender's clock - receiver's clock). Returns
// null when the packet is to be delivered, else why it is dropped: empty, a stamp cut short, or an
// id of the layer's own notices that a peer must not forge.
const char* PrepareUserPacket(unsigned char* data, size_t length, int32_t clockOffset);

}  // namespace netlib
