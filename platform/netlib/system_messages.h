#pragma once

#include "platform/netlib/peer_id.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netlib {

// The layer's own messages between a client and its server, on a channel of their own.
enum class SystemKind : uint8_t {
    Welcome = 1,          // server to a new client: the client's id as the server sees it, the server's static data
    Refused = 2,          // server to a client it refuses: one byte, the Refusal
    StaticData = 3,       // client to server: the client's static data
    RemoteConnected = 4,  // server to clients: another player
    RemoteDisconnected = 5,
    RemoteLost = 6,
    RemoteStaticData = 7,
    Ping = 8,  // the sender's clock
    Pong = 9,  // the clock of the ping echoed, and the answerer's clock
};

struct SystemMessage {
    SystemKind kind = SystemKind::Ping;
    SPeerId peer = UNASSIGNED_PLAYER_ID;
    uint32_t time = 0;
    uint32_t echoedTime = 0;
    std::vector<unsigned char> data;
};

// Static data longer than this is refused.
constexpr size_t kMaxStaticDataBytes = 1024;

std::vector<unsigned char> EncodeSystemMessage(const SystemMessage& message);
// False for anything short, long or unknown; reads nothing beyond length.
bool ParseSystemMessage(const unsigned char* data, size_t length, SystemMessage* out);

}  // namespace netlib
