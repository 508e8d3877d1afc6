#pragma once

// How a server moves the car it simulates for a client: only through its physics. The owner's controls
// drive the car's wheels as they drive any car's; its claims of where the car stands only steer the
// body: a push across the ground and a turn about the upright, each no more than a car's tyres can give,
// only while the car stands on its wheels, and tightening its turn by no more than its steering has left
// of its lock. The push adds to the car's speed only what its engine would
// add while its owner's pedal leaves the engine idle, and nothing at the engine's top speed, so that
// whatever its claims say a client's car goes no faster and gains speed no quicker than its engine
// takes it (turbo is the engine's, while the server's meter holds). Within a run-up of another vehicle
// the claims only slow the car on its way. So the ground, the buildings, the walls and the other cars
// hold a client's car as they hold every other body, and what it does to a car near it is what its
// controls do.
namespace gd {

class CVehicle;

// Once a step for each road warrior; nothing for a car not driven for its owner. Answers true so that
// a walk of the vehicles goes on.
bool SteerTowardsOwnersClaim(CVehicle* vehicle, void* data);

}  // namespace gd
