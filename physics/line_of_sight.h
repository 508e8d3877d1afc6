#pragma once
// Stand-in until the physics' ray queries are built: every line of sight is clear. The collision
// engine's first-hit ray between the two points replaces it.

#include "base/vectors.h"

namespace gd {

class CPhysics {
public:
    // Query flags that ignore the wheeled hulls' capsules and the wheels, as the AI asks.
    static constexpr int kIgnoreHullCapsulesAndWheels = 0x04;

    // True when nothing lies on the line from `from` to `to`.
    static bool IsLineOfSightClear(const Vec3& from, const Vec3& to, int flags);
};

// What answers the query in place of the physics; tests script one. Null restores "always clear".
using LineOfSightOracle = bool (*)(const Vec3& from, const Vec3& to, int flags);
void SetLineOfSightOracle(LineOfSightOracle oracle);

}  // namespace gd
