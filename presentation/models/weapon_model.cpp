/*
 * Collects a weapon's parts as the model loads and works out the barrel's world rotation afresh on
 * each request.
 */
#include "presentation/models/weapon_model.h"

#include "engine/world/atomic.h"
#include "presentation/models/frame_rotation.h"

namespace gd {

CWeaponModel::CWeaponModel() : CModel(false), m_barrelRotation(kIdentityRotation) {}

void CWeaponModel::OnComponent(ox::Atomic* atomic, std::int32_t componentId)
{
    // The sign is tested before the cast; otherwise the id -1 of a model without ids would turn
    // into a huge index.
    if (componentId >= 0 && static_cast<std::size_t>(componentId) < m_parts.size()) {
        m_parts[static_cast<std::size_t>(componentId)] = atomic;
    }
}

const ox::Quaternion& CWeaponModel::GetBarrelRotation()
{
    ox::Atomic* barrel = m_parts[kBarrel];
    m_barrelRotation = barrel ? GetFrameWorldRotation(ox::AtomicGetFrame(barrel)) : GetRotation();
    return m_barrelRotation;
}

}  // namespace gd
