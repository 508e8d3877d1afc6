#pragma once

#include "base/input_neighbours.h"
#include "net/multiplayer.h"

namespace gd {

// The developer keys of the statistics overlay, handed to the multiplayer facade.
class CMultiplayerForInput : public CInputMultiplayer {
public:
    void CycleStatisticsMode() override { GetMultiplayer().CycleStatisticsMode(); }
    void SelectNextPeer() override { GetMultiplayer().SelectNextPeer(); }
};

}  // namespace gd
