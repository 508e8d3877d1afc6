#pragma once

#include "base/entity.h"

namespace gd {

class CAIHighKorEntity;
class CAILowKorShoot;
class CWeapon;
struct SKorResource;

// The AI of one weapon on the Korvath tank: it holds one target at a time and charges that target's
// threat, keeps shooting at it for a limited time and drops it when the time runs out, the target comes
// inside the weapon's minimum range or can no longer be seen (a target painted by a drone need not be
// seen).
class CAIMidWeaponEntity : public CEntity {
public:
    explicit CAIMidWeaponEntity(CAIHighKorEntity& planner);
    ~CAIMidWeaponEntity() override;

    void Init(CWeapon* weapon);
    void SetTarget(SKorResource* resource);
    void SetPaintedTarget(SKorResource* resource);
    // Gives the target's threat charge back and disengages; nothing when no target is held.
    void Release();
    void Update(float t);

    CWeapon* GetWeapon() const { return m_pWeapon; }
    SKorResource* GetTarget() const { return m_pTarget; }
    bool IsEngaged() const { return m_bEngaged; }
    bool IsPainted() const { return m_bPainted; }
    float GetShootTimer() const { return m_fShootTimer; }
    float GetShootTimeLimit() const { return m_fShootTimeLimit; }
    CAILowKorShoot* GetShoot() const { return m_pShoot; }

private:
    bool KeepsTarget() const;
    int Threat() const;

    CAIHighKorEntity& m_planner;
    CWeapon* m_pWeapon = nullptr;
    SKorResource* m_pTarget = nullptr;
    CAILowKorShoot* m_pShoot = nullptr;
    bool m_bEngaged = false;
    float m_fShootTimer = 0.0f;
    float m_fShootTimeLimit = 0.0f;
    bool m_bPainted = false;
};

}  // namespace gd
