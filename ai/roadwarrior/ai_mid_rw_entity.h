#pragma once

#include "ai/roadwarrior/rw_project.h"
#include "base/entity.h"
#include "base/vectors.h"
#include "world/spline_path.h"

#include <cstdint>
#include <limits>

namespace gd {

class CAIHighRWEntity;
class CAILowRWDrive;
class CAILowRWShoot;
class CRoadWarrior;
class CVehicle;
class CWaypointGraph;

// One computer-driven road warrior: it holds one order at a time (go to a waypoint, follow an entity,
// patrol, hold, help a damaged vehicle), turns it into a spline path over the road-warrior graph and
// moves a steering point, the rabbit, along it for its driving layer. Two detours interrupt the order
// and resume it: the ammunition detour to the nearest building and the flee detour out of a threat's
// radius; the first detour saves the order, the second does not overwrite it. The car's weapon and
// definition are read at each use: a road warrior's are deleted when it dies and made anew at spawn.
class CAIMidRWEntity : public CEntity {
public:
    enum EState : std::int32_t {
        kStateGoTo = 0,
        kStateFollow = 1,
        kStatePatrol = 2,
        kStateHold = 3,
        kStateHelp = 4,
    };

    CAIMidRWEntity(CAIHighRWEntity& planner, CWaypointGraph* graph);
    ~CAIMidRWEntity() override;
    CAIMidRWEntity(const CAIMidRWEntity&) = delete;
    CAIMidRWEntity& operator=(const CAIMidRWEntity&) = delete;

    // 7: the state line of the bot the current view follows, when the view asks for it; 21 and 22: the
    // name.
    bool HandleMessage(const SMessage& message) override;

    // Binds the car, makes the two layers and reads the tuning from the scripts.
    void Init(CRoadWarrior* vehicle);
    void Update(float dt);

    void GoTo(int waypoint, bool stop);
    void Follow(CVehicle* entity);
    void Help(CVehicle* vehicle);
    void Patrol();
    // Puts the car back into play at the waypoint (-1: at (50, 50, 50)) as the class, then patrols.
    void Respawn(int waypoint, std::int32_t vehicleClass);
    // A threat report from the shooter: drive out of the radius, at most once per flee delay.
    void Flee(const Vec3& position, float radius);
    // The followed vehicle may ask for help again.
    void ClearHelpRequest();
    void DrawDebug();

    bool IsVehicleAlive() const;
    CRoadWarrior* GetVehicle() const { return m_pVehicle; }
    // The car's place in the world's road-warrior list; -1 when it is not there.
    int GetVehicleIndex() const;
    bool IsHelping() const { return m_iState == kStateHelp; }
    int GetLastDestroyedKind() const;
    void SetTargetKind(EIdentityTarget kind);

    SRWProject* GetProject() const { return m_pProject; }
    void SetProject(SRWProject* project) { m_pProject = project; }
    CVehicle* GetFollowed() const { return m_pFollowed; }
    std::int32_t GetState() const { return m_iState; }
    int GetDestination() const { return m_iDestination; }
    bool GetStopAtDestination() const { return m_bStopAtDestination; }
    bool IsInAmmoMode() const { return m_bAmmoMode; }
    bool IsInFleeMode() const { return m_bFleeMode; }
    bool IsOrderSaved() const { return m_bOrderSaved; }
    const Vec3& GetThreatPosition() const { return m_vThreatPosition; }
    float GetThreatRadiusSquared() const { return m_fThreatRadiusSquared; }
    const Vec3& GetRabbit() const { return m_vRabbit; }
    float GetPathParam() const { return m_fPathParam; }
    const CSplinePath& GetPath() const { return m_Path; }
    CAILowRWDrive* GetDrive() const { return m_pDrive; }
    CAILowRWShoot* GetShoot() const { return m_pShoot; }

private:
    // The orders' shared set-up: a path from the waypoint nearest the car to the destination.
    void SetUpPath();
    // Follow and Help: the order to drive after the entity, in that state.
    void Pursue(CVehicle* entity, std::int32_t state);
    void SetRabbit(const Vec3& rabbit);
    void SetRandomRabbit();
    void DetourTo(int waypoint);
    void HoldPosition();
    // An order given while ammunition mode is on, with the mode off during the call.
    void GoToAmmoWaypoint();
    void OnArrived();
    void FollowRabbit();
    void SeekFollowed();
    void CheckAmmo(float dt);
    void BeginDetour();
    void EndFlee();
    void ResumeOrder();
    int AmmoWaypoint() const;
    int FleeWaypoint() const;
    void WriteControls();
    void RecoverFromStuck();
    bool IsFollowedAlive() const;
    bool IsViewedByCurrentCamera() const;
    void ShowStatusLine();

    std::int32_t m_iDestination = -1;
    SRWProject* m_pProject = nullptr;
    CVehicle* m_pFollowed = nullptr;
    std::int32_t m_iState = kStatePatrol;
    bool m_bStopAtDestination = false;
    CAILowRWDrive* m_pDrive = nullptr;
    CAILowRWShoot* m_pShoot = nullptr;
    CRoadWarrior* m_pVehicle = nullptr;
    CSplinePath m_Path;
    Vec3 m_vRabbit;
    float m_fPathParam = 0.0f;
    CWaypointGraph* m_pGraph = nullptr;
    CAIHighRWEntity& m_planner;
    float m_fDriveControlsDelay = 0.0f;
    float m_fDriveAccumulator = 0.0f;
    float m_fSeekTargetDelay = 0.0f;
    float m_fSeekAccumulator = 0.0f;
    CVehicle* m_pSavedFollowed = nullptr;
    std::int32_t m_iSavedState = kStatePatrol;
    bool m_bSavedStop = false;
    std::int32_t m_iSavedDestination = -1;
    bool m_bAmmoMode = false;
    float m_fOutOfAmmoDelay = 0.0f;
    float m_fOutOfAmmoAccumulator = 0.0f;
    bool m_bFleeMode = false;
    float m_fFleeDelay = 0.0f;
    // Frame time since the last threat was heard; the first threat is always heard.
    double m_dSinceThreat = std::numeric_limits<double>::infinity();
    Vec3 m_vThreatPosition;
    float m_fThreatRadiusSquared = 0.0f;
    bool m_bOrderSaved = false;
    float m_fLowAmmoDivider = 0.0f;
    // The stuck recovery's random point, which the driving layer heads for in place of the rabbit
    // until the car gets there.
    bool m_bRecovering = false;
    Vec3 m_vRecoveryPoint;
};

}  // namespace gd
