#pragma once

#include "base/entity.h"
#include "base/vectors.h"

namespace gd {

class CWeapon;

// Aims one weapon at a point and holds its trigger while the barrel points within about 11.5 degrees
// of it. The Korvath's weapon AI and its drones shoot through it.
class CAILowKorShoot : public CEntity {
public:
    CAILowKorShoot();

    // 7: handled, nothing to show; 21 and 22: the name; others not handled.
    bool HandleMessage(const SMessage& message) override;

    void SetWeapon(CWeapon* weapon) { m_pWeapon = weapon; }
    void SetAimPoint(float x, float y, float z);
    void SetAimPoint(const Vec3& point) { SetAimPoint(point.x, point.y, point.z); }
    // Disables aiming and lets go of a held trigger.
    void Stop();
    void Update(float dt);

    CWeapon* GetWeapon() const { return m_pWeapon; }
    const Vec3& GetAimPoint() const { return m_vAimPoint; }
    bool IsActive() const { return m_bActive; }

private:
    void Aim();
    void TriggerWhenAligned();

    CWeapon* m_pWeapon = nullptr;
    Vec3 m_vAimPoint;
    Vec3 m_vAimDir;
    bool m_bActive = false;
};

}  // namespace gd
