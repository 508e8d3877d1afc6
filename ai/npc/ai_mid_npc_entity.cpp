/*
 * Takes one tanker from waypoint to waypoint by moving a steer point along a path and letting the
 * drive chase it. Init must precede SpawnAtWaypoint, which places the vehicle and plans the first
 * trip. From then on Update advances the point, asks the script for a destination at the end of
 * the path and hands it to PlanTo, which builds the next path.
 */
#include "ai/npc/ai_mid_npc_entity.h"

#include "ai/npc/ai_low_npc_drive.h"
#include "ai/waypoint_graph.h"
#include "script/script_call.h"
#include "skel/shell_report.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/world_entity.h"

#include <string>

namespace gd {

namespace {

constexpr int kPathRoom = 30;
// The square of 30 units, measured without height.
constexpr float kFollowWithinSq = 900.0f;
constexpr float kLookAheadStep = 10.0f;

void RefuseDestination(const std::string& destination)
{
    ShellReportWarning(
        ("Tanker destination " + destination + " is not a waypoint of the fuel-truck graph: the route is kept")
            .c_str());
}

}  // namespace

CAIMidNPCEntity::CAIMidNPCEntity(CWaypointGraph* graph)
    : m_pDrive(new CAILowNPCDrive()), m_Path(kPathRoom), m_pGraph(graph)
{
    SetName("CAIMidNPCEntity");
}

CAIMidNPCEntity::~CAIMidNPCEntity()
{
    delete m_pDrive;
}

bool CAIMidNPCEntity::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAIMidNPCEntity::Init(CObjectiveVehicle* vehicle)
{
    m_pVehicle = vehicle;
    m_pDrive->SetVehicle(vehicle);
    m_iDestination = -1;
}

void CAIMidNPCEntity::SpawnAtWaypoint(int waypoint, int type)
{
    const Vec3 p = m_pGraph->GetWaypointPosition(waypoint);
    // The spawn precedes the planning because PlanTo starts its route from the vehicle's position.
    m_pVehicle->Spawn(type, p, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    // FirstDestination reads fixed waypoints up to 57, so a smaller graph must not reach it.
    if (m_pGraph->GetWaypointCount() < kDepotGraphSize) {
        ShellReportWarning(("The fuel-truck graph has " + std::to_string(m_pGraph->GetWaypointCount()) +
                            " waypoints, too few for the depots' ways out: the tanker's first destination "
                            "is the script's")
                               .c_str());
        NextDestination();
        return;
    }
    PlanTo(FirstDestination(p));
}

int CAIMidNPCEntity::FirstDestination(const Vec3& from) const
{
    const float a = from.DistanceSquaredXZ(m_pGraph->GetWaypointPosition(kDepotAWayOut));
    const float b = from.DistanceSquaredXZ(m_pGraph->GetWaypointPosition(kDepotBWayOut));
    const CKorvathTank* tank = GetWorld()->korvathTank;
    // Equal distances go to depot B. At depot A the tank's x decides: with the tanker at x 200, a
    // tank at 100 gives waypoint 3 and one at 300 gives 51. Depot B compares z in the same manner.
    if (b > a) {
        // Without a tank either way out is as safe.
        return !tank || tank->position.x < from.x ? kDepotAWayOut : kDepotASecondWayOut;
    }
    return tank && tank->position.z < from.z ? kDepotBSecondWayOut : kDepotBWayOut;
}

void CAIMidNPCEntity::SteerAt(const Vec3& point)
{
    // Update measures arrival against this copy, so it has to change together with the drive's
    // target.
    m_vSteerPoint = point;
    m_pDrive->SetTarget(point.x, point.z);
}

void CAIMidNPCEntity::PlanTo(int destination)
{
    if (destination < 0 || destination >= m_pGraph->GetWaypointCount()) {
        RefuseDestination(std::to_string(destination));
        return;
    }
    m_iDestination = destination;
    const int start = m_pGraph->FindNearestWaypoint(m_pVehicle->position);
    if (start != destination) {
        m_pGraph->BuildPath(m_Path, start, destination);
        m_fPathParam = 0.0f;
    }
    if (m_Path.GetPointCount() > 1) {
        SteerAt(m_Path.GetPointAt(m_fPathParam));
    } else {
        // Without a route of two points the tanker heads straight for the waypoint, and the
        // cleared path makes Update ask for the next destination on arrival.
        m_Path.Clear();
        SteerAt(m_pGraph->GetWaypointPosition(destination));
    }
}

void CAIMidNPCEntity::NextDestination()
{
    const float d = CallScriptFunction<float>("GetObjectiveVechileDestination");
    // A number far outside the graph must not reach the integer conversion.
    if (!(d > -1.0f && d < static_cast<float>(m_pGraph->GetWaypointCount()))) {
        RefuseDestination(std::to_string(d));
        return;
    }
    // The conversion cuts towards zero, so 57.9 becomes 57 and -0.5 becomes 0. NaN has failed the
    // comparison above.
    PlanTo(static_cast<int>(d));
}

void CAIMidNPCEntity::Update(float t)
{
    if (!m_pVehicle->alive) {
        return;
    }
    // A tanker farther away leaves the point where it is, so the point cannot run off ahead.
    if (m_pVehicle->position.DistanceSquaredXZ(m_vSteerPoint) <= kFollowWithinSq) {
        if (m_Path.GetPointCount() < 2) {
            NextDestination();
        } else {
            const float length = m_Path.GetTotalLength();
            // The parameter is a fraction of the path: on 200 units a step of 10 adds 0.05. A path
            // of no length jumps to 2, which counts as its end and avoids dividing by zero.
            m_fPathParam = length > 0.0f ? m_fPathParam + kLookAheadStep / length : 2.0f;
            if (m_fPathParam > 1.0f) {
                // If the script's destination is refused, the steer point stays at the path's end
                // and the script is asked again at the next update within range. A new path sets
                // the parameter back to 0.
                m_fPathParam = 1.0f;
                NextDestination();
            }
            // The next destination may have left no route: its waypoint is then the steer point already.
            if (m_Path.GetPointCount() > 1) {
                SteerAt(m_Path.GetPointAt(m_fPathParam));
            }
        }
    }
    m_pDrive->Update(t);
}

}  // namespace gd
