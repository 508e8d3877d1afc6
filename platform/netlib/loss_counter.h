#pragma once

#include <enet/enet.h>

#include <cstdint>

namespace netlib {

// ENet counts, per peer, the packets it sends (resends and its own pings included) and the reliable
// ones whose acknowledgement timed out so that they went again (lost), but only within a loss
// interval: both counts start over when an interval ends. This adds the intervals up. It sees the
// counts when it is told to observe them, after each service of the host; what ENet counted in the
// very service call that ended an interval, before ending it, is not seen.
class LossCounter {
public:
    void Observe(const ENetPeer& peer);
    uint64_t PacketsSent() const { return m_sentBefore + m_sentNow; }
    uint64_t PacketsLost() const { return m_lostBefore + m_lostNow; }

private:
    enet_uint32 m_interval = 0;  // the start of ENet's current interval; 0 before its first
    uint64_t m_sentBefore = 0;   // in the intervals that have ended
    uint64_t m_lostBefore = 0;
    enet_uint32 m_sentNow = 0;  // in the current interval, as last seen
    enet_uint32 m_lostNow = 0;
};

}  // namespace netlib
