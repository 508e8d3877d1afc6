#pragma once

#include "base/entity.h"
#include "base/vectors.h"

#include <cstdint>
#include <deque>

namespace gd {

class CVehicle;

// The road warrior's driver: turns a steering target in the x-z plane into the keys a player would
// press. It steers towards the target, away from other road warriors and the Korvath tank by their
// predicted motion and away from nearby obstacles by line-of-sight probes (two ahead, two beside, and the
// line straight ahead where neither ray ahead is blocked), with the other input while the car rolls
// backwards; it limits speed by how well the car points at the target, and backs out, swinging its nose
// towards the target (at random where it points at it), when it has come no nearer the target, nor turned
// towards it under way, for 3 s, standing or rocking against a bank or a boulder, or when it stands pinned
// against a car, a boulder or a building or creeps pressed against another car for 1.5 s; lying on its
// side or roof it is not stuck, and both checks start again once it is righted. Told to stop, it brakes
// off its speed.
// The positive steer input turns the car towards -s, where s = up x forward.
class CAILowRWDrive : public CEntity {
public:
    static constexpr double kStuckCheckInterval = 3.0;

    CAILowRWDrive();

    // 7 is answered with no action.
    bool HandleMessage(const SMessage& message) override;

    void Bind(CVehicle* vehicle);
    void SetTarget(float x, float z);
    void SetTarget(const Vec3& target) { SetTarget(target.x, target.z); }
    void SetTarget(const Vec2& target) { SetTarget(target.x, target.y); }
    void Stop();
    // A point the car is to come to rest at, a building it is sent to hold: it slows on the way so that it
    // can brake to a stand there. Cleared, it drives at its speed to the end.
    void SetStopPoint(const Vec2& point);
    void ClearStopPoint() { m_bStopping = false; }
    // One driving pass over the t seconds of frame time since the previous one; the bot calls it every
    // drive-controls delay. The stuck checks count this time, never the machine's clock. Without a target
    // it brakes while the car rolls faster than a creep.
    void Update(float t);

    int GetStuckCount() const { return m_iStuckCount; }
    void SetStuckCount(int count) { m_iStuckCount = count; }
    bool IsReversing() const { return m_bReversing; }
    bool HasTarget() const { return m_bHasTarget; }
    // The target's x and z.
    Vec2 GetTarget() const { return Vec2(m_fTargetX, m_fTargetZ); }
    float GetAlignment() const { return m_fAlignment; }
    float GetSpeedFactor() const { return m_fSpeedFactor; }
    float GetSteerAmount() const { return m_fSteerAmount; }
    float GetReverseSteer() const { return m_fReverseSteer; }

private:
    static constexpr float kNoWayYet = 1.0e30f;

    // Horizontally, and the angle in radians between the car's heading and the way to the target.
    float DistanceToTarget() const;
    float AngleToTarget() const;
    // Lying on its side or roof, waiting to be righted.
    bool IsOverturned() const;
    // The way the car must make, and the place it must leave, are measured from now.
    void RestartStuckChecks();
    void StuckCheck();
    void PinCheck();
    void StartReversing();
    void Reverse();
    void ComputeHeading();
    void Steer();
    float TargetTerm();
    float MoverAvoidance();
    float AvoidMover(const Vec3& p, const Vec3& l, float rA, const Vec3& q, const Vec3& m, float rB);
    float ObstacleProbe();
    bool IsObstacleNear() const;
    bool IsCarNear() const;
    // Another road warrior's middle nearer than the square root of this.
    bool IsRoadWarriorWithin(float distanceSq) const;
    // The car's horizontal speed along its heading; below 0 it rolls backwards.
    float ForwardSpeed() const;
    void Throttle();
    // The speed from which the car brakes to a stand at its stop point.
    float StoppingSpeed() const;
    void BrakeToACreep();
    void ReleaseSteering();

    bool m_bHasTarget = false;
    CVehicle* m_pVehicle = nullptr;
    float m_fTargetX = 0.0f;
    float m_fTargetZ = 0.0f;
    float m_fAlignment = 0.0f;
    Vec2 m_vHeading;
    Vec2 m_vToTarget;
    float m_fSpeedFactor = 1.0f;
    bool m_bStopping = false;
    Vec2 m_vStopPoint;
    float m_fReverseSteer = 0.0f;
    // The nearest the car has come to its target, and that at the last stuck check; a new target
    // counts as way made. The angle between its heading and its target at the last check.
    float m_fNearest = kNoWayYet;
    float m_fNearestAtCheck = kNoWayYet;
    float m_fAngleAtCheck = 0.0f;
    // The frame time this driver has been given; a level runs for hours, so a float would lose the
    // 1.5 s steps. The first pass checks at once.
    double m_dClock = 0.0;
    double m_dLastStuckCheck = -kStuckCheckInterval;
    // Where the car was at each pass of the last 1.5 s, and the latest before them, for the pin check.
    struct SPlace {
        double time;
        Vec3 position;
    };
    std::deque<SPlace> m_recentPlaces;
    // Since when the car has stood or crept with another car touching it.
    double m_dPressedSince = 0.0;
    std::int32_t m_iStuckCount = 0;
    bool m_bReversing = false;
    float m_fSteerAmount = 1.0f;
};

}  // namespace gd
