#pragma once

#include "base/entity.h"
#include "base/vectors.h"

#include <cstdint>

namespace gd {

class CVehicle;

// The road warrior's driver: turns a steering target in the x-z plane into the keys a player would
// press. It steers towards the target, away from other road warriors and the Korvath tank by their
// predicted motion and away from nearby obstacles by four line-of-sight probes, limits speed by how
// well the car points at the target, and backs out with a random steer when it has not moved for 3 s.
// The positive steer input turns the car towards -s, where s = up x forward.
class CAILowRWDrive : public CEntity {
public:
    CAILowRWDrive();

    // 7 is answered with no action.
    bool HandleMessage(const SMessage& message) override;

    void Bind(CVehicle* vehicle);
    void SetTarget(float x, float z);
    void SetTarget(const Vec3& target) { SetTarget(target.x, target.z); }
    void SetTarget(const Vec2& target) { SetTarget(target.x, target.y); }
    void Stop();
    // One driving pass; the bot calls it every drive-controls delay.
    void Update(float t);

    int GetStuckCount() const { return m_iStuckCount; }
    void SetStuckCount(int count) { m_iStuckCount = count; }
    bool IsReversing() const { return m_bReversing; }
    bool HasTarget() const { return m_bHasTarget; }
    float GetAlignment() const { return m_fAlignment; }
    float GetSpeedFactor() const { return m_fSpeedFactor; }
    float GetSteerAmount() const { return m_fSteerAmount; }
    float GetReverseSteer() const { return m_fReverseSteer; }

private:
    void StuckCheck();
    void StartReversing();
    void Reverse();
    void ComputeHeading();
    void Steer();
    float TargetTerm();
    float MoverAvoidance();
    float AvoidMover(const Vec3& p, const Vec3& l, float rA, const Vec3& q, const Vec3& m, float rB);
    float ObstacleProbe();
    bool IsObstacleNear() const;
    void Throttle();
    void ReleaseSteering();

    bool m_bHasTarget = false;
    CVehicle* m_pVehicle = nullptr;
    float m_fTargetX = 0.0f;
    float m_fTargetZ = 0.0f;
    float m_fAlignment = 0.0f;
    Vec2 m_vHeading;
    Vec2 m_vToTarget;
    float m_fSpeedFactor = 1.0f;
    float m_fReverseSteer = 0.0f;
    Vec3 m_vLastPosition{-100.0f, -100.0f, -100.0f};
    // The absolute clock runs for days: a float would lose the 1.5 s steps.
    double m_dLastStuckCheck = 0.0;
    std::int32_t m_iStuckCount = 0;
    bool m_bReversing = false;
    float m_fSteerAmount = 1.0f;
};

}  // namespace gd
