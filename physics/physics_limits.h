#pragma once

// The largest numbers the physics takes from a definition. ODE works in double precision, the entities
// keep their state in floats, and the solver multiplies masses, lengths and forces together and by the
// step's inverse: a value near the top of the float range (a debris mass of 3e38) overflows those
// products, the bodies' orientations turn into NaN and ODE ends the program. Within these limits every
// such product stays finite. Each is far above anything a level holds: the Korvath weighs 20,000, the
// valley is about 3,000 units across.
namespace gd {

// A body's mass.
constexpr float kLargestPhysicsMass = 1.0e6f;
// A body's radius or height, an offset on a body, a blast's radius.
constexpr float kLargestPhysicsLength = 1.0e3f;
// A spring's stiffness or damping, an engine's torque, brake or speed limit, a friction, a speed, a
// blast's strength, the gravity.
constexpr float kLargestPhysicsAmount = 1.0e7f;
// A corner of the level's box.
constexpr float kLargestPhysicsCoordinate = 1.0e6f;

}  // namespace gd
