/*
 * Turns discovery pings and answers into datagrams and back. Both begin with the mark, a kind byte
 * and a four-byte time; a ping then has one flag byte, an answer the server's data up to the
 * datagram's end. The mark alone tells them from connection traffic, and parsing checks the rest.
 */
#include "platform/netlib/discovery_messages.h"

#include "platform/netlib/byte_order.h"
#include "platform/netlib/system_messages.h"

#include <cstring>

namespace netlib {

namespace {

// A connection datagram starting with 0xFF 0xFF would need header compression, which the layer
// never turns on.
constexpr unsigned char kMark[] = {0xFF, 0xFF, 'L', 'N'};
constexpr size_t kMarkBytes = sizeof kMark;
// 4 + 1 + 4 + 1 = 10 bytes, one more than the 9 that precede an answer's data.
constexpr size_t kPingBytes = kMarkBytes + 1 + 4 + 1;
constexpr size_t kPongHeaderBytes = kMarkBytes + 1 + 4;

}  // namespace

bool IsDiscoveryDatagram(const unsigned char* data, size_t length)
{
    // The length is tested first so that memcmp never reads past a short datagram.
    return length >= kMarkBytes && std::memcmp(data, kMark, kMarkBytes) == 0;
}

std::vector<unsigned char> EncodeDiscoveryMessage(const DiscoveryMessage& message)
{
    std::vector<unsigned char> out(kMark, kMark + kMarkBytes);
    out.push_back(static_cast<unsigned char>(message.kind));
    AppendUInt32(&out, message.time);
    if (message.kind == DiscoveryKind::Ping) {
        out.push_back(message.onlyReplyOnAcceptingConnections ? 1 : 0);
    } else {
        out.insert(out.end(), message.data.begin(), message.data.end());
    }
    return out;
}

bool ParseDiscoveryMessage(const unsigned char* data, size_t length, DiscoveryMessage* out)
{
    if (!IsDiscoveryDatagram(data, length) || length < kPongHeaderBytes) {
        return false;
    }
    // Filled locally, so *out stays untouched when parsing fails.
    DiscoveryMessage message;
    message.kind = static_cast<DiscoveryKind>(data[kMarkBytes]);
    message.time = ReadUInt32(data + kMarkBytes + 1);
    if (message.kind == DiscoveryKind::Ping) {
        // The length test must come first, as a 9-byte datagram has no flag byte to read.
        if (length != kPingBytes || data[kPingBytes - 1] > 1) {
            return false;
        }
        message.onlyReplyOnAcceptingConnections = data[kPingBytes - 1] == 1;
    } else if (message.kind == DiscoveryKind::Pong) {
        // The subtraction cannot wrap, since length is at least 9 here; exactly 9 is a valid
        // answer with no data.
        if (length - kPongHeaderBytes > kMaxStaticDataBytes) {
            return false;
        }
        message.data.assign(data + kPongHeaderBytes, data + length);
    } else {
        return false;
    }
    *out = std::move(message);
    return true;
}

}  // namespace netlib
