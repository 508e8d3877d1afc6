/*
 * Judges a packet by its first byte, or by the id behind the stamp when it is time-stamped. Each
 * refusal returns before the write, so a dropped packet keeps its bytes.
 */
#include "platform/netlib/user_packets.h"

#include "platform/netlib/byte_order.h"
#include "platform/netlib/packet_ids.h"

namespace netlib {

namespace {

constexpr size_t kStampedHeaderBytes = 6;  // id 23, the u32 stamp, the message id

}  // namespace

const char* PrepareUserPacket(unsigned char* data, size_t length, int32_t clockOffset)
{
    if (length < 1) {
        return "an empty packet";
    }
    if (data[0] != ID_TIMESTAMP) {
        return data[0] < ID_USER_PACKET_ENUM ? "a packet with a reserved id" : nullptr;
    }
    if (length < kStampedHeaderBytes) {
        return "a time-stamped packet too short for its stamp and id";
    }
    if (data[5] < ID_USER_PACKET_ENUM) {
        return "a time-stamped packet with a reserved id";
    }
    // Unsigned arithmetic wraps as the clock does: stamp 5 with offset 10 becomes 0xFFFFFFFB.
    WriteUInt32(data + 1, ReadUInt32(data + 1) - static_cast<uint32_t>(clockOffset));
    return nullptr;
}

}  // namespace netlib
