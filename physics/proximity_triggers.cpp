#include "physics/collision_engine.h"
#include "physics/physics.h"
#include "world/trigger_manager.h"

namespace gd {

namespace {

// The first vehicle found is enough: a trigger fires once per check.
bool StopAtFirst(CStaticEntity* /*entity*/, float /*margin*/, void* /*data*/)
{
    return false;
}

bool VehicleNear(const Vec3& position, float radius, int kind)
{
    const CCollisionEngine* collision = GetPhysics()->GetCollisionEngine();
    return collision && collision->ForEachEntityInRadius(position, radius, kind, &StopAtFirst, nullptr);
}

}  // namespace

void CCollisionEngine::CheckProximityTriggers() const
{
    GetTriggerManager().CheckProximityTriggers(&VehicleNear);
}

}  // namespace gd
