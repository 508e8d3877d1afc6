#pragma once

// The game shows a loading frame before each step of building a level; level creation names the
// steps it takes inside the level script. The installed call answers whether the load goes on (false
// once the player asked to close the program). Without one, every step goes on.
namespace gd {

using LevelLoadingStepCall = bool (*)(const char* step);

// Installs the call (null removes it).
void SetLevelLoadingStepCall(LevelLoadingStepCall call);
// Announces the step about to run; false when the load is to end after the step before it.
bool BeginLevelLoadingStep(const char* step);

}  // namespace gd
