#pragma once

#include "ai/korvath/kor_team_records.h"
#include "base/entity.h"
#include "base/vectors.h"
#include "world/spline_path.h"

#include <cstdint>

namespace gd {

class CAIHighKorEntity;
class CAILowKorDrive;
class CAILowKorShoot;
class CDrone;
class CWaypointGraph;
class CWeapon;

enum EDroneState : std::int32_t {
    kDronePatrol = 0,
    kDroneGoToBuilding = 1,
    kDroneAttack = 2,
    kDroneLaunch = 3,
};

// The AI of one Korvath drone: it patrols the drone graph from junction to junction, flies to a
// building the planner sends it to and paints it with its laser, attacks the vehicles the planner hands
// it and, destroyed, is launched again from the side of the tank.
class CAIMidDroneEntity : public CEntity {
public:
    explicit CAIMidDroneEntity(CAIHighKorEntity& planner);
    ~CAIMidDroneEntity() override;

    void Init(CDrone* drone);
    void Update(float t);
    void SetState(EDroneState state, SKorResource* resource);
    // Launches the dead drone again from the tank's next side; nothing without a tank.
    void Respawn();
    bool IsPaintDone();
    void DrawDebugLines();
    // The drone died: the threat its attack charged goes back to the target, once.
    void OnDroneLost();

    CDrone* GetDrone() const { return m_pDrone; }
    EDroneState GetState() const { return m_eState; }
    SKorResource* GetTarget() const { return m_pTarget; }
    bool IsPainting() const { return m_bPainting; }
    float GetPaintTime() const { return m_fPaintTime; }
    int GetDestination() const { return m_iDestination; }
    int GetPrevious() const { return m_iPrevious; }
    const Vec3& GetSteerPoint() const { return m_vSteerPoint; }
    const CSplinePath& GetPath() const { return m_Path; }
    CAILowKorDrive* GetDrive() const { return m_pDrive; }
    CAILowKorShoot* GetShoot() const { return m_pShoot; }
    // Whether the drone can attack at all: it needs its weapon.
    bool HasWeapon() const;

private:
    CWeapon* Weapon() const;
    int WeaponThreat() const;
    void ReturnCharge();
    void Attack();
    void FollowPatrol(float t);
    void FollowToBuilding(float t);
    // Whether the look-ahead point should move on this update (steps 1 to 3 of following a route); a
    // drone near a short route's end goes on to its next waypoint instead.
    bool ShouldAdvance(float t);
    // Moves the look-ahead point 30 units on.
    void Advance();
    void NextWaypoint(float t);
    void Paint(float t);
    void ChoosePatrolPath();
    void PlanTo(int destination);
    int BestWaypointNearTank() const;
    void SteerAtRouteStart(int destination);
    bool HasWaypoints() const;

    CAIHighKorEntity& m_planner;
    CWaypointGraph* m_pGraph = nullptr;
    CDrone* m_pDrone = nullptr;
    EDroneState m_eState = kDronePatrol;
    SKorResource* m_pStateResource = nullptr;
    bool m_bPainting = false;
    int m_iDestination = -1;
    int m_iPrevious = -1;
    float m_fTargetingRadiusSq = 0.0f;
    SKorResource* m_pTarget = nullptr;
    // The threat charged on m_pTarget by the current attack, returned exactly once.
    int m_iCharged = 0;
    float m_fPaintTime = 0.0f;
    CSplinePath m_Path;
    Vec3 m_vSteerPoint;
    float m_fPathParam = 0.0f;
    float m_fDrivePeriod = 0.2f;
    float m_fDriveTimer = 0.0f;
    CAILowKorDrive* m_pDrive = nullptr;
    CAILowKorShoot* m_pShoot = nullptr;
};

}  // namespace gd
