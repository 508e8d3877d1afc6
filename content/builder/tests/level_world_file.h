#pragma once
// The level's world read from its archive as the level loading reads it: the ".bsp" entry found
// ignoring case, unpacked whole, its world chunk read by the engine. The current folder must be the
// content's run folder and the engine must run.

#include <string>

namespace ox {
struct World;
}

namespace content::testing {

// Null, with the failing step in failure, when the world cannot be had.
ox::World* ReadLevelWorld(std::string& failure);

}  // namespace content::testing
