/*
 * Runs one drone as a small state machine: patrolling, flying to a building and painting it,
 * attacking, or leaving the tank after a respawn. Update acts on the current state and then lets
 * the low-level drive steer at its own slower pace. Routes are followed through a look-ahead point
 * that slides along a spline, and NextWaypoint decides what comes after a route. State changes go
 * mainly through SetState, which first undoes what the old state left behind: the threat charged
 * on a target, the laser and the stopped drive. Init has to come before any of this, as it makes
 * the drive and the shooter.
 */
#include "ai/korvath/ai_mid_drone_entity.h"

#include "ai/ai_debug_drawing.h"
#include "ai/ai_support.h"
#include "ai/kor_scripted_data.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/korvath/ai_low_kor_shoot.h"
#include "ai/waypoint_graph.h"
#include "engine/core/matrix.h"
#include "engine/core/vector.h"
#include "physics/debug_lines.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

constexpr int kPathRoom = 30;
constexpr float kFollowWithinSq = 2500.0f;
constexpr float kLookAheadStep = 30.0f;
constexpr float kNoBest = 1000000000.0f;
// Where a respawned drone starts and first flies to, in the tank's frame; x is mirrored for side 0.
const Vec3 kLaunchStart(21.0f, 16.5f, -13.3f);
const Vec3 kLaunchPoint(80.0f, 0.0f, 40.0f);
constexpr float kDebugLift = 2.0f;
constexpr std::uint8_t kDebugAlpha = 128;

Vec3 TurnedBy(const ox::Matrix& rotation, const Vec3& v)
{
    ox::Vector3 in{v.x, v.y, v.z};
    ox::Vector3 out{};
    ox::Vector3TransformVector(&out, &in, &rotation);
    return Vec3(out.x, out.y, out.z);
}

Vec3 OnSide(const Vec3& v, int side)
{
    return side == 1 ? v : Vec3(-v.x, v.y, v.z);
}

}  // namespace

CAIMidDroneEntity::CAIMidDroneEntity(CAIHighKorEntity& planner) : m_planner(planner), m_Path(kPathRoom)
{
    SetName("CAIMidDroneEntity");
}

CAIMidDroneEntity::~CAIMidDroneEntity()
{
    delete m_pDrive;
    delete m_pShoot;
}

// Call it once: the two helpers made here belong to this object and are freed only by its
// destructor.
void CAIMidDroneEntity::Init(CDrone* drone)
{
    m_pTarget = nullptr;
    m_pDrone = drone;
    m_pDrive = new CAILowKorDrive();
    m_pDrive->Init(drone);
    m_pShoot = new CAILowKorShoot();
    m_pShoot->SetWeapon(Weapon());
    m_pGraph = m_planner.GetDroneGraph();
    m_fDriveTimer = 0.0f;
    m_fDrivePeriod = 0.2f;
    const float radius = m_planner.GetScriptedData().m_fDroneTargetingRadius;
    // Squared once here for the comparison in Paint, so a later change of the scripted radius does
    // not reach this drone.
    m_fTargetingRadiusSq = radius * radius;
}

CWeapon* CAIMidDroneEntity::Weapon() const
{
    return m_pDrone ? m_pDrone->weapon : nullptr;
}

bool CAIMidDroneEntity::HasWeapon() const
{
    return Weapon() != nullptr;
}

int CAIMidDroneEntity::WeaponThreat() const
{
    const CWeapon* weapon = Weapon();
    return weapon && weapon->definition ? weapon->definition->iThreat : 0;
}

bool CAIMidDroneEntity::HasWaypoints() const
{
    return m_pGraph && m_pGraph->GetWaypointCount() > 0;
}

void CAIMidDroneEntity::Update(float t)
{
    if (!m_pDrone || !m_pDrone->alive) {
        return;
    }
    switch (m_eState) {
    case kDroneGoToBuilding:
        FollowToBuilding(t);
        break;
    case kDroneAttack:
        // A target that died or went out of sight ends the attack. SetState then also takes this
        // drone's threat off it.
        if (m_pTarget && m_pTarget->m_pEntity->alive &&
            m_planner.IsTargetVisible(m_pDrone, m_pTarget->m_pEntity, m_pDrone->sightRadius)) {
            Attack();
            m_pShoot->Update(t);
        } else {
            SetState(kDronePatrol, nullptr);
        }
        break;
    case kDronePatrol:
    case kDroneLaunch:
        FollowPatrol(t);
        break;
    }
    // The drive runs after the state's step, so it steers at the point chosen in this same update.
    // Time beyond the period is dropped, not carried over.
    m_fDriveTimer += t;
    if (m_fDriveTimer >= m_fDrivePeriod) {
        m_pDrive->Update();
        m_fDriveTimer = 0.0f;
    }
}

// Must run while m_pTarget is still the charged target. With a charge of 3 the target's threat
// goes from 7 back to 4; a second call finds 0 and changes nothing.
void CAIMidDroneEntity::ReturnCharge()
{
    if (m_pTarget && m_iCharged != 0) {
        m_pTarget->m_iThreat -= m_iCharged;
    }
    m_iCharged = 0;
}

void CAIMidDroneEntity::OnDroneLost()
{
    if (m_eState != kDroneAttack) {
        return;
    }
    ReturnCharge();
    // The fields are set directly because SetState would also plan a patrol route and work the
    // weapon. With the state no longer attack, a later SetState returns no charge either.
    m_pTarget = nullptr;
    m_eState = kDronePatrol;
    m_pStateResource = nullptr;
    m_bPainting = false;
}

void CAIMidDroneEntity::SetState(EDroneState state, SKorResource* resource)
{
    // Comes before m_pTarget is replaced below, or the charge would be taken off the wrong
    // resource. Attacking the same target again returns the charge and adds it anew, so the total
    // stays right.
    if (m_eState == kDroneAttack) {
        ReturnCharge();
    }
    if (m_bPainting) {
        // Released before the new state plans its route, because planning may stop the drive again
        // when there are no waypoints.
        m_pDrive->m_bStopped = false;
        m_bPainting = false;
        m_pDrone->StopLaser();
    }
    m_eState = state;
    m_pStateResource = resource;
    CWeapon* weapon = Weapon();
    switch (state) {
    case kDronePatrol:
        m_pTarget = nullptr;
        m_pShoot->Stop();
        // With no destination set, ChoosePatrolPath starts from the waypoint nearest the drone.
        m_iDestination = m_iPrevious = -1;
        ChoosePatrolPath();
        if (weapon) {
            weapon->SetFiring(false);
        }
        break;
    case kDroneGoToBuilding:
        m_iDestination = m_iPrevious = -1;
        PlanTo(HasWaypoints() && resource ? m_pGraph->FindNearestWaypoint(resource->m_pEntity->position) : -1);
        m_pTarget = resource;
        if (weapon) {
            weapon->SetFiring(false);
        }
        break;
    case kDroneAttack:
        m_pTarget = resource;
        // A drone without a weapon cannot attack, so it charges nothing.
        if (weapon && resource) {
            // The amount is remembered so that exactly this much is returned later, whatever the
            // weapon's threat is by then.
            m_iCharged = WeaponThreat();
            resource->m_iThreat += m_iCharged;
            weapon->SetFiring(true);
        }
        break;
    case kDroneLaunch:
        m_pTarget = nullptr;
        m_pShoot->Stop();
        if (weapon) {
            weapon->SetFiring(false);
        }
        break;
    }
}

void CAIMidDroneEntity::Attack()
{
    const CWeapon* weapon = Weapon();
    // Without a weapon the range is 0, no distance is below it, and the shooter stays stopped. The
    // drone flies straight at its target either way, without a route.
    const float r = weapon ? static_cast<float>(weapon->maxRange) : 0.0f;
    const Vec3& target = m_pTarget->m_pEntity->position;
    m_pDrive->SetTarget(target.x, target.z);
    if (m_pDrone->position.DistanceSquaredXZ(target) < r * r) {
        m_pShoot->SetAimPoint(target);
    } else {
        m_pShoot->Stop();
    }
}

bool CAIMidDroneEntity::ShouldAdvance(float t)
{
    const float d1 = m_pDrone->position.DistanceSquaredXZ(m_vSteerPoint);
    const std::size_t n = m_Path.GetPointCount();
    if (d1 <= kFollowWithinSq) {
        // A route of fewer than two points is just the steer point, and that has been reached. The
        // answer is false because NextWaypoint may have put a new route in place, which the caller
        // must not advance at once.
        if (n < 2) {
            NextWaypoint(t);
            return false;
        }
        return true;
    }
    const CKorvathTank* tank = GetWorld()->korvathTank;
    // A steer point within 50 units of the tank is passed over even when the drone is still far
    // from it.
    const bool tankNear = tank && tank->position.DistanceSquaredXZ(m_vSteerPoint) < kFollowWithinSq;
    return tankNear && n >= 2;
}

void CAIMidDroneEntity::Advance()
{
    if (m_fPathParam < 1.0f) {
        const float length = m_Path.GetTotalLength();
        // The parameter runs from 0 to 1 over the whole route: on one 120 units long each call
        // adds 0.25, so four calls reach the end. The clamp gives exactly 1, which FollowPatrol
        // compares against.
        m_fPathParam = length > 0.0f ? std::min(1.0f, m_fPathParam + kLookAheadStep / length) : 1.0f;
        m_vSteerPoint = m_Path.GetPointAt(m_fPathParam);
        m_pDrive->SetTarget(m_vSteerPoint.x, m_vSteerPoint.z);
    }
}

void CAIMidDroneEntity::FollowPatrol(float t)
{
    if (!ShouldAdvance(t)) {
        return;
    }
    Advance();
    // The next stretch is chosen once the look-ahead point is at the end, while the drone itself
    // may still be up to 50 units or so behind it.
    if (m_fPathParam == 1.0f) {
        NextWaypoint(t);
    }
}

void CAIMidDroneEntity::FollowToBuilding(float t)
{
    if (!ShouldAdvance(t)) {
        return;
    }
    Advance();
    m_fPathParam = 1.0f;
    NextWaypoint(t);
}

void CAIMidDroneEntity::NextWaypoint(float t)
{
    switch (m_eState) {
    case kDronePatrol:
        ChoosePatrolPath();
        break;
    case kDroneGoToBuilding:
        // The drone counts as arrived when it and the building share the same nearest waypoint.
        // Until then the route is planned again from where the drone is now.
        if (HasWaypoints() && m_pTarget &&
            m_pGraph->FindNearestWaypoint(m_pTarget->m_pEntity->position) !=
                m_pGraph->FindNearestWaypoint(m_pDrone->position)) {
            SetState(kDroneGoToBuilding, m_pStateResource);
        } else {
            Paint(t);
        }
        break;
    case kDroneAttack:
        break;
    case kDroneLaunch:
        m_iDestination = BestWaypointNearTank();
        m_iPrevious = -1;
        // Set directly, since SetState would reset the destination just chosen to -1.
        m_eState = kDronePatrol;
        ChoosePatrolPath();
        break;
    }
}

// The first call within the targeting radius stops the drone and starts the laser; later calls add
// up the time. With steps of 0.2 the sixth call brings it to 1.0. Out of range nothing happens,
// and a later call tries again. The distance includes height, unlike those used for following
// routes.
void CAIMidDroneEntity::Paint(float t)
{
    if (m_bPainting) {
        m_fPaintTime += t;
        return;
    }
    if (m_pTarget && m_pDrone->position.DistanceSquared(m_pTarget->m_pEntity->position) < m_fTargetingRadiusSq) {
        m_bPainting = true;
        m_fPaintTime = 0.0f;
        m_pDrive->m_bStopped = true;
        m_pDrone->StartLaser();
    }
}

bool CAIMidDroneEntity::IsPaintDone()
{
    // Painting goes on after this turns true, so it stays true on later calls until a state change
    // ends it.
    if (m_bPainting && m_fPaintTime > m_planner.GetScriptedData().m_fPaintTargetTime) {
        m_pDrone->UpdateLaserSound();
        return true;
    }
    return false;
}

// The graph must exist, which both callers check first. A route too short to follow is cleared,
// and the drone steers at the destination waypoint itself; ShouldAdvance then treats that point as
// the whole route.
void CAIMidDroneEntity::SteerAtRouteStart(int destination)
{
    const Vec3 point =
        m_Path.GetPointCount() >= 2 ? m_Path.GetPointAt(0.0f) : m_pGraph->GetWaypointPosition(destination);
    if (m_Path.GetPointCount() < 2) {
        m_Path.Clear();
    }
    m_vSteerPoint = point;
}

// Walks the graph from the current destination to the next junction and makes a single route of
// the steps. From 3, having come from 2, it may step to 4 and on to junction 5: the route runs
// from 3 to 5, with 4 kept as the previous waypoint.
void CAIMidDroneEntity::ChoosePatrolPath()
{
    m_bPainting = false;
    m_fPaintTime = 0.0f;
    if (!HasWaypoints()) {
        // No graph to patrol: the drone holds where it is rather than fly to the origin.
        m_Path.Clear();
        m_pDrive->m_bStopped = true;
        return;
    }
    if (m_iDestination == -1) {
        m_iDestination = m_pGraph->FindNearestWaypoint(m_pDrone->position);
    }
    const int start = m_iDestination;
    bool deadEnd = false;
    // A walk ends at a junction; on a ring without one it ends before it would come back to its start,
    // and on any graph within as many steps as there are waypoints.
    for (int step = 0; step < m_pGraph->GetWaypointCount(); ++step) {
        const int w = m_pGraph->ChooseNextWaypoint(m_iPrevious, m_iDestination);
        // Being offered the waypoint just left is taken as a dead end.
        if (w == m_iPrevious) {
            deadEnd = true;
            break;
        }
        if (w == start) {
            break;
        }
        m_iPrevious = m_iDestination;
        m_iDestination = w;
        if (m_pGraph->IsJunction(w)) {
            break;
        }
    }
    m_Path.Clear();
    m_fPathParam = 0.0f;
    m_pGraph->BuildPath(m_Path, start, m_iDestination);
    SteerAtRouteStart(m_iDestination);
    if (deadEnd) {
        // Swapped only after the route is built, which needs the real end. If the walk from 3 by 4
        // ended at 5, the next one starts at 4 with 5 as its previous waypoint and so leads back.
        std::swap(m_iPrevious, m_iDestination);
    }
    m_pDrive->SetTarget(m_vSteerPoint.x, m_vSteerPoint.z);
    m_pDrive->m_bStopped = false;
}

void CAIMidDroneEntity::PlanTo(int destination)
{
    m_iDestination = destination;
    m_Path.Clear();
    m_fPathParam = 0.0f;
    if (!HasWaypoints()) {
        m_pDrive->m_bStopped = true;
        return;
    }
    const int start = m_pGraph->FindNearestWaypoint(m_pDrone->position);
    // When the drone is already nearest the destination, the path stays empty and
    // SteerAtRouteStart aims at that waypoint directly.
    if (start != destination) {
        m_pGraph->BuildPath(m_Path, start, destination);
    }
    SteerAtRouteStart(destination);
    m_pDrive->SetTarget(m_vSteerPoint.x, m_vSteerPoint.z);
}

int CAIMidDroneEntity::BestWaypointNearTank() const
{
    const CKorvathTank* tank = GetWorld()->korvathTank;
    if (!m_pGraph) {
        return 0;
    }
    const std::vector<SWaypoint> waypoints = m_pGraph->GetWaypoints();
    float best = kNoBest;
    int bestIndex = 0;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const Vec3 at(waypoints[i].x, waypoints[i].y, waypoints[i].z);
        const float tankTerm = tank ? at.DistanceSquaredXZ(tank->position) : 0.0f;
        // The lowest sum of squared distances to tank and drone wins: 30 and 40 units give 2500,
        // which beats 10 and 50 with 2600. On a tie the earlier waypoint stays, and without a tank
        // only the drone's distance counts.
        const float sum = tankTerm + at.DistanceSquaredXZ(m_pDrone->position);
        if (sum < best) {
            best = sum;
            bestIndex = static_cast<int>(i);
        }
    }
    return bestIndex;
}

void CAIMidDroneEntity::Respawn()
{
    const CKorvathTank* tank = GetWorld()->korvathTank;
    if (!tank) {
        return;
    }
    // Asked for only once a tank is known, so a failed respawn does not use up a side.
    const int side = m_planner.NextDroneLaunchSide();
    ox::Matrix rotation{};
    QuaternionToMatrix(tank->orientation, rotation);
    m_pDrone->PlaceAt(tank->position + TurnedBy(rotation, OnSide(kLaunchStart, side)), tank->orientation);
    SetState(kDroneLaunch, nullptr);
    m_bPainting = false;
    // Set after SetState, which leaves the steer point alone for a launch. It is a fixed point in
    // the world and does not move along with the tank. With the path empty, coming within 50 units
    // of it makes NextWaypoint start the patrol.
    m_vSteerPoint = tank->position + TurnedBy(rotation, OnSide(kLaunchPoint, side));
    m_Path.Clear();
    m_fPathParam = 0.0f;
    m_pDrive->SetTarget(m_vSteerPoint.x, m_vSteerPoint.z);
}

void CAIMidDroneEntity::DrawDebugLines()
{
    if (!m_pDrone || !m_pDrone->alive) {
        return;
    }
    // Changes only the height of the steer point, which the steering and the distance checks
    // ignore, so drawing does not alter the flight.
    m_vSteerPoint.y = TerrainCellHeight(m_vSteerPoint) + kDebugLift;
    if (m_eState == kDroneAttack) {
        const SgdRGBA red(255, 0, 0, kDebugAlpha);
        if (m_pTarget) {
            DrawColouredLine3D(m_pDrone->position, m_pTarget->m_pEntity->position, red);
            DrawEntityMeshBounds(m_pTarget->m_pEntity->physicsState.meshGeom, red);
        }
        return;
    }
    const SgdRGBA colour = m_eState == kDronePatrol         ? SgdRGBA(0, 255, 0, kDebugAlpha)
                           : m_eState == kDroneGoToBuilding ? SgdRGBA(0, 0, 255, kDebugAlpha)
                                                            : SgdRGBA(160, 160, 160, kDebugAlpha);
    DrawColouredLine3D(m_pDrone->position, m_vSteerPoint, colour);
    if (m_Path.GetPointCount() >= 2) {
        CWaypointGraph::DrawPathOnTerrain(m_Path, m_fPathParam, colour);
    }
}

}  // namespace gd
