/*
 * Sends each sight query to the one file-wide oracle while it is set, and otherwise to CPhysics,
 * with unchanged arguments.
 */
#include "ai/line_of_sight.h"

#include "physics/physics.h"

namespace gd {

namespace {

LineOfSightOracle g_oracle = nullptr;

}  // namespace

bool IsLineOfSightClearForAI(const Vec3& from, const Vec3& to, int flags)
{
    return g_oracle ? g_oracle(from, to, flags) : CPhysics::IsLineOfSightClear(from, to, flags);
}

void SetLineOfSightOracle(LineOfSightOracle oracle)
{
    g_oracle = oracle;
}

}  // namespace gd
