#pragma once

#include "base/vectors.h"

#include <array>

namespace ox {
struct Frame;
}  // namespace ox

// The parts of a weapon model as a turret: the mount (part 0) turns by the yaw about up, the body
// (part 1) and the barrel (part 2) turn by the yaw about the mount and by the pitch about the body, so
// that the barrel's world matrix gives where the weapon points. The parts keep the places the model
// file gave them at yaw and pitch 0.
namespace gd {

class CWeaponModel;

class CWeaponTurret {
public:
    // Takes the model's parts and their places; a part the model lacks is left out.
    void Capture(const CWeaponModel& model);
    // Every part at the yaw and pitch (degrees).
    void Pose(float yaw, float pitch) const;
    // The barrel's frame; the body's or the mount's when the model has no barrel; null with none.
    ox::Frame* GetBarrelFrame() const;

private:
    static constexpr std::size_t kParts = 3;
    std::array<ox::Frame*, kParts> m_frames{};
    std::array<Vec3, kParts> m_rest{};
};

}  // namespace gd
