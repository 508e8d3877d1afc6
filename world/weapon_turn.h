#pragma once

// The arithmetic of a turret's turn: angles in degrees, limits of exactly 0 meaning none.
namespace gd {

// The angle turned by the step and wrapped into -180 to 180, then held at a limit it passes.
void RotateClamped(float step, float& angle, float minimum, float maximum);

// An error wrapped into -180 to 180 by whole turns.
float WrapError(float error);

// The turn of one update toward an error at the speed (degrees per second): a full step while the
// error is more than one and a half steps, else the whole error, nothing within 0.001.
float TurnTowards(float error, float speed, float dt);

}  // namespace gd
