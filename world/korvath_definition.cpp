#include "base/number_coercion.h"
#include "world/definition_records.h"

namespace gd {

bool SKorvathDefinition::AddWeapon(const Vec2& typeAndFrame, const Vec3& offset, const Vec3& rotation,
                                   const Vec2& yawLimits, const Vec2& pitchLimits)
{
    SKorvathWeaponMount mount;
    // Script numbers of any size: the truncation keeps them defined; the tank skips types and frames
    // outside its ranges.
    mount.weaponType = TruncateToLowBits<std::int32_t>(typeAndFrame.x);
    mount.iAttachFrame = TruncateToLowBits<std::int32_t>(typeAndFrame.y);
    mount.vOffset = offset;
    mount.vRotation = rotation;
    mount.fYawMin = yawLimits.x;
    mount.fYawMax = yawLimits.y;
    mount.fPitchMin = pitchLimits.x;
    mount.fPitchMax = pitchLimits.y;
    weaponMounts.push_back(mount);
    return true;
}

}  // namespace gd
