#pragma once

#include "base/entity.h"
#include "base/vectors.h"

namespace gd {

class CVehicle;

// Drives one fuel tanker towards the target point its route hands it: it steers by the turn towards
// the target, a turn away from tankers and the Korvath tank whose look-ahead paths conflict with its
// own, and a rare random wobble; it holds the forward and stop controls by how well it lines up and by
// a speed factor the avoidance lowers near a conflict. It writes only the vehicle's controls.
class CAILowNPCDrive : public CEntity {
public:
    CAILowNPCDrive();

    // 7: the last own look-ahead segment as a white line; 21 and 22: the name.
    bool HandleMessage(const SMessage& message) override;

    // Inactive until a target is given.
    void SetVehicle(CVehicle* vehicle);
    void SetTarget(float x, float z);
    // Orients, steers and sets the throttle, while active.
    void Update(float t);

    // -0.6, 0 or +0.6: the turn away from an obstacle at Q of look-ahead M and radius r2, for a tanker
    // at P of look-ahead L and radius r1. A conflict ahead lowers the speed factor to 0.5..0.8.
    float AvoidObstacle(const Vec3& P, const Vec3& L, float r1, const Vec3& Q, const Vec3& M, float r2);

    bool IsActive() const { return m_bActive; }
    float GetTargetX() const { return m_fTargetX; }
    float GetTargetZ() const { return m_fTargetZ; }
    float GetAlignment() const { return m_fAlignment; }
    float GetSpeedScale() const { return m_fSpeedScale; }
    const Vec3& GetProbeStart() const { return m_vProbeStart; }
    const Vec3& GetProbeEnd() const { return m_vProbeEnd; }

private:
    void Orient();
    // -0.5, 0 or +0.5.
    float TurnDirection() const;
    // The sum of AvoidObstacle over the tankers within 80 units and the tank within 160.
    float Avoidance();
    void Steer();
    void Throttle();

    bool m_bActive = false;
    CVehicle* m_pVehicle = nullptr;
    float m_fTargetX = 0.0f;
    float m_fTargetZ = 0.0f;
    float m_fAlignment = 0.0f;
    Vec2 m_vHeading;
    Vec2 m_vToTarget;
    float m_fSpeedScale = 0.0f;
    Vec3 m_vProbeEnd;
    Vec3 m_vProbeStart;
};

}  // namespace gd
