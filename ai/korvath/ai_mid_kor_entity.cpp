#include "ai/korvath/ai_mid_kor_entity.h"

#include "ai/ai_support.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/waypoint_graph.h"
#include "world/euler_rotation.h"
#include "world/korvath_tank.h"

#include <algorithm>

namespace gd {

namespace {

constexpr int kPathRoom = 30;
constexpr float kStartTurnDegrees = 90.0f;
constexpr float kFollowWithinSq = 2500.0f;
constexpr float kLookAheadStep = 10.0f;
constexpr float kSkipOnTimedOutTurn = 60.0f;
// Squared x-z distance within which the last path location counts as reached.
constexpr float kArrivedSq = 250.0f;

}  // namespace

CAIMidKorEntity::CAIMidKorEntity(CAIHighKorEntity& planner) : m_planner(planner), m_Path(kPathRoom)
{
    SetName("CAIMidKorEntity");
}

CAIMidKorEntity::~CAIMidKorEntity()
{
    delete m_pDrive;
}

void CAIMidKorEntity::Init(CKorvathTank* tank)
{
    m_pTank = tank;
    m_pGraph = m_planner.GetKorvathGraph();
    m_pDrive = new CAILowKorDrive();
    m_pDrive->Init(tank);
    ox::Quaternion turned{0.0f, 0.0f, 0.0f, 1.0f};
    QuaternionFromEulerAngles(turned, 0.0f, kStartTurnDegrees, 0.0f);
    tank->PlaceAt(tank->position, turned);
    m_Path.Clear();
    m_vSteerPoint = tank->position;
    SetGoal(kTankRoam, nullptr);
}

void CAIMidKorEntity::Update(float /*t*/)
{
    FollowPath();
    m_pDrive->Update();
}

bool CAIMidKorEntity::HasWaypoints() const
{
    return m_pGraph && m_pGraph->GetWaypointCount() > 0;
}

void CAIMidKorEntity::SteerAt(const Vec3& point)
{
    m_vSteerPoint = point;
    m_pDrive->SetTarget(point.x, point.z);
    m_pDrive->m_bStopped = false;
}

void CAIMidKorEntity::PlanTo(int destination)
{
    m_iDestination = destination;
    m_Path.Clear();
    if (!HasWaypoints()) {
        // A graph without waypoints knows no road: rather than drive to the origin, the tank waits.
        m_pDrive->m_bStopped = true;
        return;
    }
    const int start = m_pGraph->FindNearestWaypoint(m_pTank->position);
    if (start != destination) {
        // The tank keeps to the roads: unless it is already on the road from its nearest waypoint to the
        // next, it drives to that waypoint first rather than across country to the next.
        if (IsOnFirstLeg(start, destination)) {
            m_pGraph->BuildPath(m_Path, start, destination);
        } else {
            m_pGraph->BuildPathFromStart(m_Path, start, destination);
        }
        m_fPathParam = 0.0f;
    }
    Vec3 point;
    if (m_Path.GetPointCount() > 1) {
        point = m_Path.GetPointAt(m_fPathParam);
    } else {
        m_Path.Clear();
        point = m_pGraph->GetWaypointPosition(destination);
    }
    SteerAt(point);
}

bool CAIMidKorEntity::IsOnFirstLeg(int start, int destination) const
{
    const SWaypoint next = m_pGraph->GetNextWaypoint(start, destination);
    const Vec3 from = m_pGraph->GetWaypointPosition(start);
    return DistanceSquaredToSegmentXZ(m_pTank->position, from, Vec3(next.x, 0.0f, next.z)) <= kFollowWithinSq;
}

void CAIMidKorEntity::ReplanToFirstLocation()
{
    // The nearest waypoint is looked up on the graph the route will be planned on, and a changed graph
    // always gets a new route: an index of the old graph means another place on the new one.
    CWaypointGraph* current = m_planner.GetKorvathGraph();
    const bool graphChanged = current != m_pGraph;
    m_pGraph = current;
    if (!HasWaypoints()) {
        m_Path.Clear();
        m_pDrive->m_bStopped = true;
        return;
    }
    const int w = m_pGraph->FindNearestWaypoint(m_PathLocations.front().position);
    if (graphChanged || w != m_iDestination) {
        PlanTo(w);
    }
}

void CAIMidKorEntity::SetGoal(EKorTankGoal goal, SKorResource* resource)
{
    m_eGoal = goal;
    m_pTarget = resource;
    m_pDrive->m_bStopped = false;
    if (goal == kTankRoam) {
        OnPathEnd();
        return;
    }
    m_pGraph = m_planner.GetKorvathGraph();
    if (!HasWaypoints() || !resource || !resource->m_pEntity) {
        m_Path.Clear();
        m_pDrive->m_bStopped = true;
        return;
    }
    PlanTo(m_pGraph->FindNearestWaypoint(resource->m_pEntity->position));
}

void CAIMidKorEntity::AddPathLocation(int id, const Vec3& position)
{
    const bool wasEmpty = m_PathLocations.empty();
    m_PathLocations.push_back({id, position});
    if (wasEmpty) {
        ReplanToFirstLocation();
    }
}

void CAIMidKorEntity::RemovePathLocations(int id)
{
    m_PathLocations.erase(std::remove_if(m_PathLocations.begin(), m_PathLocations.end(),
                                         [id](const SKorPathLocation& location) { return location.id == id; }),
                          m_PathLocations.end());
}

void CAIMidKorEntity::OnPathEnd()
{
    if (m_eGoal == kTankTarget) {
        m_pDrive->m_bStopped = true;
        return;
    }
    if (m_PathLocations.size() == 1 &&
        m_pTank->position.DistanceSquaredXZ(m_PathLocations.front().position) < kArrivedSq) {
        m_pDrive->m_bStopped = true;
        return;
    }
    // Without a location to roam to the tank waits where it stands, rather than drive on towards its
    // drive's first target; the first location added starts it.
    if (m_PathLocations.empty()) {
        m_pDrive->m_bStopped = true;
        return;
    }
    ReplanToFirstLocation();
}

void CAIMidKorEntity::FollowPath()
{
    if (m_pTank->position.DistanceSquaredXZ(m_vSteerPoint) <= kFollowWithinSq) {
        if (m_Path.GetPointCount() < 2) {
            OnPathEnd();
        } else {
            const float length = m_Path.GetTotalLength();
            if (m_fPathParam < 1.0f) {
                m_fPathParam = length > 0.0f ? std::min(1.0f, m_fPathParam + kLookAheadStep / length) : 1.0f;
                m_vSteerPoint = m_Path.GetPointAt(m_fPathParam);
                m_pDrive->SetTarget(m_vSteerPoint.x, m_vSteerPoint.z);
            }
            if (m_fPathParam == 1.0f) {
                OnPathEnd();
            }
        }
    }
    if (m_pDrive->IsTurnTimedOut() && m_Path.GetPointCount() > 1) {
        const float length = m_Path.GetTotalLength();
        if (length > 0.0f) {
            m_fPathParam =
                std::min(m_fPathParam + kSkipOnTimedOutTurn / length, (length - kSkipOnTimedOutTurn) / length);
        }
    }
}

}  // namespace gd
