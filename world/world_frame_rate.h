#pragma once

// The game's frames per second, which the world's frame-rate line shows. The game installs the call;
// without one the rate reads 0.
namespace gd {

using FramesPerSecondCall = int (*)();

// Installs the call (null removes it).
void SetFramesPerSecondCall(FramesPerSecondCall call);
int GetGameFramesPerSecond();

}  // namespace gd
