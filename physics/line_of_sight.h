#pragma once
// Stand-in until the physics' ray queries are built: every line of sight is clear. The collision
// engine's first-hit ray between the two points replaces it (CPhysics::IsLineOfSightClear).

#include "base/vectors.h"
#include "physics/physics.h"

namespace gd {

// What answers the query in place of the physics; tests script one. Null restores "always clear".
using LineOfSightOracle = bool (*)(const Vec3& from, const Vec3& to, int flags);
void SetLineOfSightOracle(LineOfSightOracle oracle);

}  // namespace gd
