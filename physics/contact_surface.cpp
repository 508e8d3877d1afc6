#include "physics/contact_surface.h"

#include "physics/dynamics_engine.h"
#include "world/wheel.h"
#include "world/wheeled_vehicle.h"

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
    // A wheel meeting a building's or an obstacle's wall as stiffly as the world's own constraints
    // leaves the world step's solver a system it fails on ("LCP internal error"): such contacts give a
    // little. A hull's stay stiff: given way to, a hull driven at a wall sinks past its capsule's
    // radius, and the wall's one-sided faces then let it through into the building.
    if (wheel && (HasClass(record1, kCollisionStructure) || HasClass(record2, kCollisionStructure))) {
        contact.SetSoftness(static_cast<float>(CDynamicsEngine::kWorldErp), kStructureContactCfm);
    }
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
