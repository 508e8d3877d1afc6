#include "platform/netlib/loss_counter.h"

namespace netlib {

void LossCounter::Observe(const ENetPeer& peer)
{
    // ENet sets the first interval's start without clearing anything; every later start clears both
    // counts.
    if (peer.packetLossEpoch != m_interval) {
        if (m_interval != 0) {
            m_sentBefore += m_sentNow;
            m_lostBefore += m_lostNow;
        }
        m_interval = peer.packetLossEpoch;
    }
    m_sentNow = peer.packetsSent;
    m_lostNow = peer.packetsLost;
}

}  // namespace netlib
