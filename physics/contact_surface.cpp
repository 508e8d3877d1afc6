#include "physics/contact_surface.h"

namespace gd {

namespace {

constexpr float kDebrisBounce = 0.7f;
// The optional second value left unset.
constexpr float kUnset = -1.0f;

bool HasClass(const SGeomUserData* record, int collisionClass)
{
    return record && record->collisionClass == collisionClass;
}

}  // namespace

void SetContactSurface(CContact& contact, const SGeomUserData* record1, const SGeomUserData* record2,
                       const SLevelDefinition& level)
{
    const bool debris = HasClass(record1, kCollisionDebris) || HasClass(record2, kCollisionDebris);
    contact.AddMode(dContactApprox1);
    contact.SetBounce(debris ? kDebrisBounce : level.fBounciness, kUnset);
    contact.SetFriction(level.fFriction, kUnset);
}

}  // namespace gd
