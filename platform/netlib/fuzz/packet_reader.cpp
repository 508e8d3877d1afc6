// Feeds arbitrary bytes to every reader of what a peer sends: the layer's own messages, the
// discovery datagrams and the check and stamp rewrite of game packets.
#include "platform/netlib/discovery_messages.h"
#include "platform/netlib/system_messages.h"
#include "platform/netlib/user_packets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    netlib::SystemMessage system;
    netlib::ParseSystemMessage(data, size, &system);
    netlib::DiscoveryMessage discovery;
    netlib::ParseDiscoveryMessage(data, size, &discovery);
    std::vector<unsigned char> packet(data, data + size);
    netlib::PrepareUserPacket(packet.data(), packet.size(), size > 0 ? data[0] * 1000 : 0);
    return 0;
}
