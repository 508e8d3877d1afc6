#pragma once
// A building's shape, which its model and the level's layout share: a box standing on its floor behind its
// spawn point. In the building's own frame the spawn point is the origin and the building faces +z, so
// that its forecourt, where cars are put into play, stays clear.

namespace content {

constexpr float kBuildingHalfSide = 10.0f;  // across x and along z
constexpr float kBuildingHalfHeight = 5.0f;
constexpr float kBuildingSetBack = 17.0f;  // from the spawn point back to the box's centre

}  // namespace content
