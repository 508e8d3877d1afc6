#pragma once
// A scene of three shapes and a track over it of keyframes at 0, 1 and 2 seconds: keyframe i moves
// child 0 to x = 10 i, fades child 1's multiplier to 1 - i / 4 and shows child 2 at depth i.

#include <cstdint>

#include "engine/anim2d/animation2d_track.h"

namespace ox::test {

constexpr std::int32_t kFixtureChildren = 3;
constexpr std::int32_t kFixtureKeyframes = 3;

Object2D* MakeFixtureScene();
Animation2DKeyframe* MakeFixtureKeyframe(std::int32_t i);
void MakeFixtureTrack(Animation2DTrack* track);

}  // namespace ox::test
