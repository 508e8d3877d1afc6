#pragma once

#include "base/entity.h"
#include "platform/netlib/peer_id.h"

#include <cstdint>

namespace gd {

// A missile in flight, as far as the world needs it to find one that a peer reports exploded: the
// launching peer and the launch number together name it on every peer.
class CProjectile : public CEntity {
public:
    netlib::SPeerId ownerPeer = netlib::UNASSIGNED_PLAYER_ID;
    std::uint32_t shotNumber = 0;
};

}  // namespace gd
