#pragma once
// Stand-in until the road-warrior planner is built: it takes the AI manager's calls, records them in
// the stand-in call list (its per-step update and debug drawing only counted) and plans nothing.

#include "base/entity.h"
#include "base/vectors.h"
#include "base/vehicle_class.h"

#include <cstdint>
#include <string>

namespace gd {

class CRoadWarrior;
class CStaticEntity;
class CVehicle;
class CWaypointGraph;

// The numbers a level script gives a project and its identities; the planner gives them meaning.
enum EProjectType : std::int32_t {
};
enum EProjectIdentity : std::int32_t {
};
enum EIdentityAction : std::int32_t {
};
enum EActionTarget : std::int32_t {
};
// What a bot's shooter prefers to fire at; also the kind of target it destroyed last.
enum EIdentityTarget : std::int32_t {
    kIdentityTargetNone = 0,
    kIdentityTargetDrone = 1,
    kIdentityTargetTank = 2,
    kIdentityTargetTankWeapon = 3,
    kIdentityTargetMissile = 4,
};

class CAIHighRWEntity : public CEntity {
public:
    CAIHighRWEntity();
    ~CAIHighRWEntity() override;

    void SetWaypointGraph(CWaypointGraph* graph);
    void Update(float dt);
    void DrawDebug();
    void CreateProject(const std::string& name, int priority, EProjectType type);
    void AddProjectIdentity(EProjectIdentity identity, EVehicleClass vehicleClass, EIdentityAction action,
                            EActionTarget actionTarget, EIdentityTarget identityTarget);
    void ModifyProjectPriority(const std::string& name, int change);
    void AddName(const std::string& name);
    void AddBot(CRoadWarrior* vehicle);
    // The vehicle id of the bot given up; -1, none, while no bot is driven.
    int ReleaseBot();
    // Drops the entity from the targets; the stand-in keeps the last one it was told of.
    void ForgetTarget(const CStaticEntity* entity) { m_pForgotten = entity; }
    const CStaticEntity* GetForgottenTarget() const { return m_pForgotten; }
    // A shooter saw a threat to the vehicle; the stand-in keeps the last report and counts them.
    void ReportThreat(CVehicle* vehicle, const Vec3& position, float radius);
    int GetThreatReportCount() const { return m_iThreatReports; }
    const Vec3& GetLastThreatPosition() const { return m_vLastThreat; }
    float GetLastThreatRadius() const { return m_fLastThreatRadius; }
    // Sends a free light bot to a damaged heavy car or tanker, once per vehicle.
    void SendHelpToVehicle(CVehicle* vehicle);
    // The bookkeeping of a destroyed bot.
    void RemoveDeadVehicle(CRoadWarrior* vehicle);

    CWaypointGraph* GetWaypointGraph() const { return m_pGraph; }
    int GetUpdateCount() const { return m_iUpdates; }
    float GetUpdateTime() const { return m_fUpdateTime; }
    int GetDrawDebugCount() const { return m_iDrawDebugCalls; }

private:
    CWaypointGraph* m_pGraph = nullptr;
    const CStaticEntity* m_pForgotten = nullptr;
    int m_iUpdates = 0;
    float m_fUpdateTime = 0.0f;
    int m_iDrawDebugCalls = 0;
    int m_iThreatReports = 0;
    Vec3 m_vLastThreat;
    float m_fLastThreatRadius = 0.0f;
};

}  // namespace gd
