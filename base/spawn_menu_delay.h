#pragma once

// A player whose car is lost gets the spawn menu back with the first key pressed a second after the loss
// at the soonest; the class's preparation then starts on the spawn page.
namespace gd {

constexpr float kSpawnMenuDelaySeconds = 1.0f;

}  // namespace gd
