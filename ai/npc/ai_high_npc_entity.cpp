// Stand-in until the objective-vehicle planner is built; replaced by the planner and its tankers' AI.
#include "ai/npc/ai_high_npc_entity.h"

#include "base/stand_in_calls.h"

namespace gd {

CAIHighNPCEntity::CAIHighNPCEntity()
{
    RecordStandInCall("CAIHighNPCEntity::CAIHighNPCEntity");
}

CAIHighNPCEntity::~CAIHighNPCEntity()
{
    RecordStandInCall("CAIHighNPCEntity::~CAIHighNPCEntity");
}

void CAIHighNPCEntity::SetWaypointGraph(CWaypointGraph* graph)
{
    RecordStandInCall("CAIHighNPCEntity::SetWaypointGraph");
    m_pGraph = graph;
}

void CAIHighNPCEntity::AddObjectiveVehicle(CObjectiveVehicle* /*vehicle*/, const Vec3* near)
{
    RecordStandInCall("CAIHighNPCEntity::AddObjectiveVehicle(" + std::to_string(near->x) + ", " +
                      std::to_string(near->z) + ")");
}

void CAIHighNPCEntity::Update(float dt)
{
    ++m_iUpdates;
    m_fUpdateTime += dt;
}

void CAIHighNPCEntity::RemoveObjectiveVehicle(CObjectiveVehicle* /*vehicle*/)
{
    RecordStandInCall("CAIHighNPCEntity::RemoveObjectiveVehicle");
}

}  // namespace gd
