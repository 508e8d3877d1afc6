/*
 * Wakes a touched body and, through its record's owner, the rest of a wheeled vehicle. Body and
 * record may each be null.
 */
#include "physics/resting_bodies.h"

#include "world/wheel.h"
#include "world/wheeled_vehicle.h"

namespace gd {

namespace {

void Wake(dBodyID body)
{
    // Enabling a body that is already awake would restart ODE's countdown to putting it to rest.
    if (body && !dBodyIsEnabled(body)) {
        dBodyEnable(body);
    }
}

bool IsWheeledVehiclePart(const SGeomUserData& record)
{
    return record.owner && (record.collisionClass == kCollisionWheeledHull || record.collisionClass == kCollisionWheel);
}

}  // namespace

bool IsHeldAsleep(const SGeomUserData* record)
{
    return record && record->owner && record->owner->physicsState.putToSleep;
}

void WakeResting(dBodyID body, const SGeomUserData* record)
{
    if (IsHeldAsleep(record)) {
        return;
    }
    Wake(body);
    if (!record || !IsWheeledVehiclePart(*record)) {
        return;
    }
    // The class check above makes this downcast valid, as a wheel's record names its vehicle as
    // owner.
    const auto& vehicle = static_cast<const CWheeledVehicle&>(*record->owner);
    Wake(vehicle.physicsState.body);
    for (const CWheel* wheel : vehicle.wheels) {
        Wake(wheel->GetBody());
    }
}

}  // namespace gd
