#include "physics/contact_surface.h"

#include "physics/dynamics_engine.h"
#include "world/obstacle.h"
#include "world/wheel.h"
#include "world/wheeled_vehicle.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr float kDebrisBounce = 0.7f;
constexpr float kKorvathContactStep = 0.01f;
// Ten times the world's constraint force mixing: about 1.5 cm of give under a light car's wheel.
constexpr float kStructureContactCfm = 0.001f;

bool HasClass(const SGeomUserData* record, int collisionClass)
{
    return record && record->collisionClass == collisionClass;
}

bool IsKorvathSide(const SGeomUserData* record)
{
    return HasClass(record, kCollisionKorvath) || HasClass(record, kCollisionWeaponOrPart);
}

bool IsWheeled(const SGeomUserData* record)
{
    return HasClass(record, kCollisionWheeledHull) || HasClass(record, kCollisionWheel);
}

// The upright share of a contact's normal between two cars: at or above the first one car lies on
// the other and grips it the least; at or below the second they meet side-on, in full grip.
constexpr float kOnTopUpright = 0.85f;
constexpr float kSideOnUpright = 0.6f;
constexpr float kOnTopGrip = 0.05f;
// Two vehicles one straight above the other have no side to push each other to.
constexpr float kLeastAcross = 0.001f;
// A wheel meets an obstacle's side, not its top, where the contact's normal has less than this upright
// share (some 17 degrees off level: a step up to 0.7 of a wheel's radius is climbed in full grip); it
// slides along the side with this share of the tyre's grip.
constexpr float kObstacleSideUpright = 0.3f;
constexpr float kObstacleSideGrip = 0.1f;

// A road warrior's hull or wheel: the tankers keep their grip on every car, so that a bot does not
// slip off the tanker it shoves.
bool IsRoadWarriorPart(const SGeomUserData* record)
{
    return IsWheeled(record) && record->owner && static_cast<const CVehicle*>(record->owner)->IsRoadWarrior();
}

bool AreTwoCars(const SGeomUserData* record1, const SGeomUserData* record2)
{
    return IsRoadWarriorPart(record1) && IsRoadWarriorPart(record2) && record1->owner != record2->owner;
}

// Two cars grip each other in full side-on, as in a ram, and hardly at all where one lies on the
// other: held by its tyres' and its hull's grip, a car driven up onto another's rounded side rode
// on it, the two stuck together, where it should slide back off.
float CarOnCarGrip(float normalUpright)
{
    const float upright = std::fabs(normalUpright);
    const float share = std::clamp((upright - kSideOnUpright) / (kOnTopUpright - kSideOnUpright), 0.0f, 1.0f);
    return 1.0f + (kOnTopGrip - 1.0f) * share;
}

// The body of the vehicle whose hull or wheel the record is.
dBodyID VehicleBody(const SGeomUserData* record)
{
    return record->owner ? static_cast<const CVehicle*>(record->owner)->physicsState.body : nullptr;
}

bool IsObstacle(const SGeomUserData* record)
{
    return HasClass(record, kCollisionStructure) && dynamic_cast<const CObstacle*>(record->owner);
}

bool IsWheelOf(const SGeomUserData* wheel, const SGeomUserData* hull)
{
    return HasClass(wheel, kCollisionWheel) && HasClass(hull, kCollisionWheeledHull) && wheel->owner != hull->owner;
}

CWheel* WheelOf(const SGeomUserData* record)
{
    return HasClass(record, kCollisionWheel) ? record->wheel : nullptr;
}

void AddKorvathContact(const SGeomUserData* wheeled)
{
    if (wheeled->owner) {
        static_cast<CWheeledVehicle*>(wheeled->owner)->korvathContactTime += kKorvathContactStep;
    }
}

}  // namespace

void SetContactSurface(CContact& contact, const SGeomUserData* record1, const SGeomUserData* record2,
                       const SLevelDefinition& level)
{
    CWheel* const wheel = WheelOf(record1) ? WheelOf(record1) : WheelOf(record2);
    // A wheel that cannot set up its contact (it or its chassis asleep) meets it as any body does: the
    // contact buffer is reused by every pair, and the last pair's friction would stand in.
    if (!wheel || !wheel->SetupContact(contact)) {
        const bool debris = HasClass(record1, kCollisionDebris) || HasClass(record2, kCollisionDebris);
        contact.AddMode(dContactApprox1);
        contact.SetBounce(debris ? kDebrisBounce : level.fBounciness, CContact::kUnset);
        contact.SetFriction(level.fFriction, CContact::kUnset);
    }
    if (AreTwoCars(record1, record2)) {
        contact.ScaleFriction(CarOnCarGrip(contact.GetNormal().y));
    }
    // A wheel meeting a building's or an obstacle's wall as stiffly as the world's own constraints
    // leaves the world step's solver a system it fails on ("LCP internal error"): such contacts give a
    // little. A hull's stay stiff: given way to, a hull driven at a wall sinks past its capsule's
    // radius, and the wall's one-sided faces then let it through into the building.
    if (wheel && (HasClass(record1, kCollisionStructure) || HasClass(record2, kCollisionStructure))) {
        contact.SetSoftness(static_cast<float>(CDynamicsEngine::kWorldErp), kStructureContactCfm);
        // Gripping a crate's face with its tread, a car with the crate's corner between its front and
        // rear wheels stood held forwards and backwards: along an obstacle's side a wheel slides round
        // the corner. A building's wall keeps the grip: sliding along it, a car pressed its nose in
        // through the wall's one-sided faces.
        if (std::fabs(contact.GetNormal().y) < kObstacleSideUpright && (IsObstacle(record1) || IsObstacle(record2))) {
            contact.ScaleFriction(kObstacleSideGrip);
        }
    }
}

bool IsWheelOnAnotherHull(const SGeomUserData* record1, const SGeomUserData* record2)
{
    return IsWheelOf(record1, record2) || IsWheelOf(record2, record1);
}

bool TurnSideOn(dContact& contact, const SGeomUserData* record1, const SGeomUserData* record2)
{
    if (std::fabs(static_cast<float>(contact.geom.normal[1])) < kSideOnUpright) {
        return true;
    }
    const dBodyID chassis1 = VehicleBody(record1);
    const dBodyID chassis2 = VehicleBody(record2);
    if (!chassis1 || !chassis2) {
        return false;
    }
    const dReal* first = dBodyGetPosition(chassis1);
    const dReal* second = dBodyGetPosition(chassis2);
    const float x = static_cast<float>(first[0] - second[0]);
    const float z = static_cast<float>(first[2] - second[2]);
    const float across = std::hypot(x, z);
    if (across < kLeastAcross) {
        return false;
    }
    contact.geom.normal[0] = x / across;
    contact.geom.normal[1] = 0.0;
    contact.geom.normal[2] = z / across;
    // The wheel's rolling line may lie along the new normal; ODE's own pair of friction directions
    // always lies across it.
    contact.surface.mode &= ~dContactFDir1;
    return true;
}

void CountKorvathContact(const SGeomUserData* record1, const SGeomUserData* record2)
{
    if (IsKorvathSide(record1) && IsWheeled(record2)) {
        AddKorvathContact(record2);
    } else if (IsKorvathSide(record2) && IsWheeled(record1)) {
        AddKorvathContact(record1);
    }
}

}  // namespace gd
