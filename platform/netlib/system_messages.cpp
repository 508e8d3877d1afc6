/*
 * Turns the layer's own messages into bytes and back. A message is one kind byte, then, as the
 * kind calls for, a peer, one or two clock values and data running to the end. Encoder and parser
 * ask the same two predicates whether a kind has a peer or data, and go through the parts in the
 * same order, so a change to one must be made in the other.
 */
#include "platform/netlib/system_messages.h"

#include "platform/netlib/byte_order.h"

#include <cstring>

namespace netlib {

namespace {

constexpr size_t kPeerIdBytes = 6;

bool CarriesPeer(SystemKind kind)
{
    return kind == SystemKind::Welcome || kind == SystemKind::RemoteConnected ||
           kind == SystemKind::RemoteDisconnected || kind == SystemKind::RemoteLost ||
           kind == SystemKind::RemoteStaticData;
}

bool CarriesData(SystemKind kind)
{
    return kind == SystemKind::Welcome || kind == SystemKind::StaticData || kind == SystemKind::RemoteStaticData ||
           kind == SystemKind::Refused;
}

// The address travels in network byte order as it is held; the port little-endian.
void AppendPeer(std::vector<unsigned char>* out, const SPeerId& peer)
{
    unsigned char address[4];
    std::memcpy(address, &peer.binaryAddress, sizeof address);
    for (const unsigned char byte : address) {
        out->push_back(byte);
    }
    // Low byte first: port 41100 goes out as 140, then 160, since 160 * 256 + 140 = 41100.
    out->push_back(static_cast<unsigned char>(peer.port));
    out->push_back(static_cast<unsigned char>(peer.port >> 8));
}

SPeerId ReadPeer(const unsigned char* bytes)
{
    SPeerId peer{};
    std::memcpy(&peer.binaryAddress, bytes, sizeof peer.binaryAddress);
    peer.port = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    return peer;
}

}  // namespace

// Parts the kind does not carry are left out, whatever the message holds in them.
std::vector<unsigned char> EncodeSystemMessage(const SystemMessage& message)
{
    std::vector<unsigned char> out{static_cast<unsigned char>(message.kind)};
    if (CarriesPeer(message.kind)) {
        AppendPeer(&out, message.peer);
    }
    if (message.kind == SystemKind::Ping || message.kind == SystemKind::Pong) {
        AppendUInt32(&out, message.time);
    }
    if (message.kind == SystemKind::Pong) {
        AppendUInt32(&out, message.echoedTime);
    }
    if (CarriesData(message.kind)) {
        out.insert(out.end(), message.data.begin(), message.data.end());
    }
    return out;
}

bool ParseSystemMessage(const unsigned char* data, size_t length, SystemMessage* out)
{
    if (length < 1 || data[0] < static_cast<uint8_t>(SystemKind::Welcome) ||
        data[0] > static_cast<uint8_t>(SystemKind::Pong)) {
        return false;
    }
    // Filled here first, so that a refused message leaves the caller's *out untouched.
    SystemMessage message;
    message.kind = static_cast<SystemKind>(data[0]);
    size_t fixed = 1;
    if (CarriesPeer(message.kind)) {
        fixed += kPeerIdBytes;
    }
    if (message.kind == SystemKind::Ping || message.kind == SystemKind::Pong) {
        fixed += 4;
    }
    if (message.kind == SystemKind::Pong) {
        fixed += 4;
    }
    // A Pong must be exactly 1 + 4 + 4 = 9 bytes, a Welcome 7 bytes and up to 1024 of data. The
    // test for too short comes first because length - fixed is unsigned and would wrap.
    if (length < fixed || (!CarriesData(message.kind) && length != fixed) || length - fixed > kMaxStaticDataBytes) {
        return false;
    }
    size_t at = 1;
    if (CarriesPeer(message.kind)) {
        message.peer = ReadPeer(data + at);
        at += kPeerIdBytes;
    }
    if (message.kind == SystemKind::Ping || message.kind == SystemKind::Pong) {
        message.time = ReadUInt32(data + at);
        at += 4;
    }
    if (message.kind == SystemKind::Pong) {
        message.echoedTime = ReadUInt32(data + at);
        at += 4;
    }
    message.data.assign(data + at, data + length);
    *out = std::move(message);
    return true;
}

}  // namespace netlib
