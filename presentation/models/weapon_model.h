#pragma once
// A weapon's model: parts 0 and 1 are the weapon's own, part 2 the barrel whose world rotation gives
// the firing direction. Without a barrel the model's rotation stands in.

#include "presentation/models/model.h"

#include <array>

namespace gd {

class CWeaponModel : public CModel {
public:
    CWeaponModel();

    void OnComponent(ox::Atomic* atomic, std::int32_t componentId) override;

    // The rotation of the barrel's world matrix, kept until the next call.
    const ox::Quaternion& GetBarrelRotation();

    ox::Atomic* GetPart(std::int32_t part) const { return m_parts[static_cast<std::size_t>(part)]; }
    ox::Atomic* GetBarrel() const { return m_parts[kBarrel]; }

private:
    static constexpr std::size_t kBarrel = 2;

    std::array<ox::Atomic*, 3> m_parts{};  // parts 0 and 1, then the barrel
    ox::Quaternion m_barrelRotation;
};

}  // namespace gd
