#pragma once

#include "base/entity.h"
#include "base/vectors.h"

#include <cstdint>

namespace gd {

class CVehicle;

// The low-level driver shared by the Korvath tank and its drones: given a target point in the x-z plane
// it steers the vehicle's heading towards it and holds the forward control on while the vehicle is
// slower than a speed that depends on how well it lines up. Drones also turn away from each other and
// from the tank. It writes only the vehicle's controls.
class CAILowKorDrive : public CEntity {
public:
    CAILowKorDrive();
    ~CAILowKorDrive() override;

    void Init(CVehicle* vehicle);
    void SetTarget(float x, float z);
    // Orients, steers and sets the throttle once.
    void Update();
    bool IsTurnTimedOut();

    // Each drive made aims 25 units further along -x and +z than the one before, until a drive is
    // destroyed; tests start the sequence afresh.
    static void ResetStartOffset();

    float GetTargetX() const { return m_fTargetX; }
    float GetTargetZ() const { return m_fTargetZ; }
    float GetAlignment() const { return m_fAlignment; }
    float GetSteerAmount() const { return m_fSteerAmount; }
    float GetMaxTurnTime() const { return m_fMaxTurnTime; }
    float GetSpeedScale() const { return m_fSpeedScale; }

    // The owners stop and restart the vehicle through this flag.
    bool m_bStopped = false;

private:
    void Orient();
    // -0.5, 0 or +0.5.
    float TurnDirection();
    // -0.6, 0 or +0.6: away from drones within 10 units and from the tank within 60.
    float DroneAvoidanceTurn();
    void Steer();
    void Throttle();
    bool IsDrone() const;

    float m_fTargetX = 0.0f;
    float m_fTargetZ = 0.0f;
    CVehicle* m_pVehicle = nullptr;
    float m_fAlignment = 0.0f;
    Vec2 m_vHeading;
    Vec2 m_vToTarget;
    float m_fSteerAmount = 1.0f;
    float m_fTurnStart = 0.0f;
    float m_fMaxTurnTime = 0.0f;
    float m_fSpeedScale = 1.0f;
};

}  // namespace gd
