/*
 * Owns one route AI per tanker and passes updates and the debug message on to them. A graph has to
 * be set before a tanker is handed over, because both the AI and its starting waypoint come from
 * it. Adding and removing look the AI up by the tanker's pointer, so a second hand-over reuses the
 * AI and a removal frees it.
 */
#include "ai/npc/ai_high_npc_entity.h"

#include "ai/ai_manager_entity.h"
#include "ai/npc/ai_mid_npc_entity.h"
#include "ai/waypoint_graph.h"
#include "base/vehicle_class.h"
#include "skel/shell_report.h"
#include "world/objective_vehicle.h"

#include <algorithm>

namespace gd {

CAIHighNPCEntity::CAIHighNPCEntity(const CAIManagerEntity& manager) : m_manager(manager)
{
    SetName("CAIHighNPCEntity");
}

CAIHighNPCEntity::~CAIHighNPCEntity()
{
    // The AIs belong to this class; the tankers they drive do not and are left alone.
    for (CAIMidNPCEntity* vehicle : m_Vehicles) {
        delete vehicle;
    }
}

bool CAIHighNPCEntity::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        if (m_manager.GetShowRWLines()) {
            const SMessage plain{kMsgDebugStatus, nullptr, nullptr};
            for (CAIMidNPCEntity* vehicle : m_Vehicles) {
                vehicle->HandleMessage(plain);
            }
        }
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAIHighNPCEntity::SetWaypointGraph(CWaypointGraph* graph)
{
    m_pGraph = graph;
}

void CAIHighNPCEntity::Update(float dt)
{
    for (CAIMidNPCEntity* vehicle : m_Vehicles) {
        vehicle->Update(dt);
    }
}

std::vector<CAIMidNPCEntity*>::const_iterator CAIHighNPCEntity::FindEntry(const CObjectiveVehicle* vehicle) const
{
    return std::find_if(m_Vehicles.begin(), m_Vehicles.end(),
                        [vehicle](const CAIMidNPCEntity* ai) { return ai->GetVehicle() == vehicle; });
}

CAIMidNPCEntity* CAIHighNPCEntity::FindVehicleAI(const CObjectiveVehicle* vehicle) const
{
    const auto found = FindEntry(vehicle);
    return found == m_Vehicles.end() ? nullptr : *found;
}

void CAIHighNPCEntity::AddObjectiveVehicle(CObjectiveVehicle* vehicle, const Vec3& near)
{
    // An empty graph is turned away as well, for it has no waypoint to spawn at.
    if (!vehicle || !m_pGraph || m_pGraph->GetWaypointCount() == 0) {
        ShellReportWarning("A tanker was handed over without a tanker or a fuel-truck graph: it is not driven");
        return;
    }
    // An escaped tanker comes back with the AI it left with, so it never has two.
    CAIMidNPCEntity* ai = FindVehicleAI(vehicle);
    if (!ai) {
        ai = new CAIMidNPCEntity(m_pGraph);
        m_Vehicles.push_back(ai);
    }
    // Init comes first, since SpawnAtWaypoint spawns the vehicle that Init stores.
    ai->Init(vehicle);
    ai->SpawnAtWaypoint(m_pGraph->FindNearestWaypoint(near), kVehicleClassObjective);
}

void CAIHighNPCEntity::RemoveObjectiveVehicle(CObjectiveVehicle* vehicle)
{
    const auto found = FindEntry(vehicle);
    if (found == m_Vehicles.end()) {
        return;
    }
    if (vehicle->alive) {
        vehicle->Reset();
    }
    // Deleting frees the AI but not its list entry, so the iterator still holds for the erase,
    // which keeps the others in hand-over order.
    delete *found;
    m_Vehicles.erase(found);
}

}  // namespace gd
