// Stand-in until the road-warrior planner is built; replaced by the planner and its projects.
#include "ai/roadwarrior/ai_high_rw_entity.h"

#include "base/stand_in_calls.h"

namespace gd {

CAIHighRWEntity::CAIHighRWEntity()
{
    RecordStandInCall("CAIHighRWEntity::CAIHighRWEntity");
}

CAIHighRWEntity::~CAIHighRWEntity()
{
    RecordStandInCall("CAIHighRWEntity::~CAIHighRWEntity");
}

void CAIHighRWEntity::SetWaypointGraph(CWaypointGraph* graph)
{
    RecordStandInCall("CAIHighRWEntity::SetWaypointGraph");
    m_pGraph = graph;
}

void CAIHighRWEntity::Update(float dt)
{
    ++m_iUpdates;
    m_fUpdateTime += dt;
}

void CAIHighRWEntity::DrawDebug()
{
    ++m_iDrawDebugCalls;
}

void CAIHighRWEntity::CreateProject(const std::string& name, int priority, EProjectType type)
{
    RecordStandInCall("CAIHighRWEntity::CreateProject(" + name + "," + std::to_string(priority) + "," +
                      std::to_string(type) + ")");
}

void CAIHighRWEntity::AddProjectIdentity(EProjectIdentity identity, EVehicleClass vehicleClass, EIdentityAction action,
                                         EActionTarget actionTarget, EIdentityTarget identityTarget)
{
    RecordStandInCall("CAIHighRWEntity::AddProjectIdentity(" + std::to_string(identity) + "," +
                      std::to_string(vehicleClass) + "," + std::to_string(action) + "," + std::to_string(actionTarget) +
                      "," + std::to_string(identityTarget) + ")");
}

void CAIHighRWEntity::ModifyProjectPriority(const std::string& name, int change)
{
    RecordStandInCall("CAIHighRWEntity::ModifyProjectPriority(" + name + "," + std::to_string(change) + ")");
}

void CAIHighRWEntity::AddName(const std::string& name)
{
    RecordStandInCall("CAIHighRWEntity::AddName(" + name + ")");
}

void CAIHighRWEntity::AddBot(CRoadWarrior* /*vehicle*/)
{
    RecordStandInCall("CAIHighRWEntity::AddBot");
}

int CAIHighRWEntity::ReleaseBot()
{
    RecordStandInCall("CAIHighRWEntity::ReleaseBot");
    return -1;
}

void CAIHighRWEntity::ReportThreat(CVehicle* /*vehicle*/, const Vec3& position, float radius)
{
    ++m_iThreatReports;
    m_vLastThreat = position;
    m_fLastThreatRadius = radius;
}

void CAIHighRWEntity::SendHelpToVehicle(CVehicle* /*vehicle*/)
{
    RecordStandInCall("CAIHighRWEntity::SendHelpToVehicle");
}

void CAIHighRWEntity::RemoveDeadVehicle(CRoadWarrior* /*vehicle*/)
{
    RecordStandInCall("CAIHighRWEntity::RemoveDeadVehicle");
}

}  // namespace gd
