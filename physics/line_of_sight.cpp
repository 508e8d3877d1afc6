// Stand-in until the physics' ray queries are built; replaced by the collision engine's ray.
#include "physics/line_of_sight.h"

namespace gd {

namespace {

LineOfSightOracle g_oracle = nullptr;

}  // namespace

void SetLineOfSightOracle(LineOfSightOracle oracle)
{
    g_oracle = oracle;
}

bool CPhysics::IsLineOfSightClear(const Vec3& from, const Vec3& to, int flags)
{
    return g_oracle ? g_oracle(from, to, flags) : true;
}

}  // namespace gd
