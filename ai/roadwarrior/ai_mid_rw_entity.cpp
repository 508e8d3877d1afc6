#include "ai/roadwarrior/ai_mid_rw_entity.h"

#include "ai/ai_debug_drawing.h"
#include "ai/ai_support.h"
#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "ai/roadwarrior/ai_low_rw_drive.h"
#include "ai/roadwarrior/ai_low_rw_shoot.h"
#include "ai/waypoint_graph.h"
#include "ai/waypoint_in_sight.h"
#include "base/message.h"
#include "physics/debug_lines.h"
#include "platform/crt/random.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "script/script_call.h"
#include "world/definition_records.h"
#include "world/objective_vehicle.h"
#include "world/obstacle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

constexpr int kPathRoom = 30;
constexpr float kRabbitReachedSq = 900.0f;
constexpr float kRabbitStep = 10.0f;
// A car that has backed out once and still makes no way goes round: to a point off to one side of its
// line to the rabbit and a little behind it, where the bank or the boulder in its way ends.
constexpr int kStuckManoeuvres = 1;
constexpr float kDetourAside = 50.0f;
constexpr float kDetourBack = 15.0f;
// A crate, boulder, car or tanker this near is what the car stood against: it goes round on the other side.
constexpr float kBlockerReachSq = 100.0f;
// The circling rabbit keeps 30 to 40 units from its waypoint on each axis.
constexpr int kCircleSpan = 80;
constexpr int kCircleShift = 40;
constexpr int kCircleInner = 30;
constexpr float kNoSpawnPointYet = 1.0e9f;
constexpr float kNoFleeWaypointYet = 1.0e9f;
constexpr float kDebugLift = 2.0f;
constexpr int kProjectAlphaBase = 28;
constexpr std::uint8_t kFreeBotAlpha = 128;
const Vec3 kNoWaypointSpawn{50.0f, 50.0f, 50.0f};

int PushedOutOfCircle(int offset)
{
    if (offset > -kCircleInner && offset < 0) {
        return -kCircleShift;
    }
    if (offset >= 0 && offset < kCircleInner) {
        return kCircleShift;
    }
    return offset;
}

// The nearest crate, boulder, other car or tanker within reach of the car, if any.
bool FindBlocker(const CWorldEntity& world, const CVehicle& car, Vec3& where)
{
    float nearest = kBlockerReachSq;
    bool found = false;
    const auto see = [&](const Vec3& position) {
        const float distance = car.position.DistanceSquaredXZ(position);
        if (distance < nearest) {
            nearest = distance;
            where = position;
            found = true;
        }
    };
    for (const CObstacle* obstacle : world.obstacles) {
        if (obstacle) {
            see(obstacle->position);
        }
    }
    for (const CRoadWarrior* other : world.roadWarriors) {
        if (other && other != &car && other->alive) {
            see(other->position);
        }
    }
    for (const CObjectiveVehicle* tanker : world.objectiveVehicles) {
        if (tanker && tanker->alive) {
            see(tanker->position);
        }
    }
    return found;
}

}  // namespace

CAIMidRWEntity::CAIMidRWEntity(CAIHighRWEntity& planner, CWaypointGraph* graph)
    : m_Path(kPathRoom), m_pGraph(graph), m_planner(planner)
{
    SetName("CAIMidRWEntity");
}

CAIMidRWEntity::~CAIMidRWEntity()
{
    delete m_pDrive;
    delete m_pShoot;
}

bool CAIMidRWEntity::HandleMessage(const SMessage& message)
{
    if (message.iId == kMsgDebugStatus) {
        ShowStatusLine();
        return true;
    }
    return CEntity::HandleMessage(message);
}

void CAIMidRWEntity::Init(CRoadWarrior* vehicle)
{
    m_pVehicle = vehicle;
    delete m_pDrive;
    delete m_pShoot;
    m_pDrive = new CAILowRWDrive();
    m_pDrive->Bind(vehicle);
    m_pShoot = new CAILowRWShoot();
    m_pShoot->SetPlanners(&m_planner, m_planner.GetKorvathPlanner());
    m_pShoot->Bind(vehicle);
    m_fDriveControlsDelay = CallScriptFunction<float>("GetRWDriveControlsDelay");
    m_fOutOfAmmoDelay = CallScriptFunction<float>("GetRWOutOfAmmoDelay");
    m_fSeekTargetDelay = CallScriptFunction<float>("GetRWSeekTargetDelay");
    m_fFleeDelay = CallScriptFunction<float>("GetRWFleeDelay");
    m_fLowAmmoDivider = CallScriptFunction<float>("GetRWLowAmmoDivider");
    m_fDriveAccumulator = 0.0f;
    m_fSeekAccumulator = 0.0f;
    m_fOutOfAmmoAccumulator = 0.0f;
    m_bAmmoMode = false;
    m_bFleeMode = false;
    m_bOrderSaved = false;
    m_bRecovering = false;
    m_iDestination = -1;
    m_pProject = nullptr;
    m_pFollowed = nullptr;
}

bool CAIMidRWEntity::IsVehicleAlive() const
{
    return m_pVehicle && m_pVehicle->alive;
}

int CAIMidRWEntity::GetVehicleIndex() const
{
    const std::vector<CRoadWarrior*>& cars = GetWorld()->roadWarriors;
    const auto found = std::find(cars.begin(), cars.end(), m_pVehicle);
    return found == cars.end() ? -1 : static_cast<int>(found - cars.begin());
}

int CAIMidRWEntity::GetLastDestroyedKind() const
{
    return m_pShoot ? m_pShoot->GetLastDestroyedKind() : kIdentityTargetNone;
}

void CAIMidRWEntity::SetTargetKind(EIdentityTarget kind)
{
    if (m_pShoot) {
        m_pShoot->SetTargetKind(kind);
    }
}

bool CAIMidRWEntity::IsFollowedAlive() const
{
    return m_pFollowed && m_pFollowed->alive;
}

void CAIMidRWEntity::SetRabbit(const Vec3& rabbit)
{
    m_vRabbit = rabbit;
    m_bRecovering = false;
    // A backing out under way runs its course, and the going round that follows it heads for this rabbit:
    // a new order or the rabbit moving on ended it a fraction of a second in, and the car stood on against
    // the crate it had begun to back away from.
    if (m_pDrive->IsReversing()) {
        return;
    }
    m_pDrive->SetTarget(rabbit);
}

void CAIMidRWEntity::SetUpPath()
{
    const int start = m_pGraph->FindNearestWaypoint(m_pVehicle->position);
    m_Path.Clear();
    if (start != m_iDestination) {
        m_pGraph->BuildPath(m_Path, start, m_iDestination);
        m_fPathParam = 0.0f;
    }
    // Straight for the waypoint from behind its building (whose waypoint, or the one next to it, is then
    // the nearest), the car ran into the building's back wall again and again: it goes by the road from
    // the nearest waypoint it sees instead.
    if (m_Path.GetPointCount() < 2 && !IsWaypointInSight(*m_pGraph, m_pVehicle->position, m_iDestination)) {
        m_Path.Clear();
        const int seen = FindNearestWaypointInSight(*m_pGraph, m_pVehicle->position, m_iDestination);
        if (seen >= 0) {
            m_pGraph->BuildPathFromStart(m_Path, seen, m_iDestination);
            m_fPathParam = 0.0f;
        }
    }
    if (m_Path.GetPointCount() >= 2) {
        SetRabbit(m_Path.GetPointAt(m_fPathParam));
    } else {
        m_Path.Clear();
        SetRabbit(m_pGraph->GetWaypointPosition(m_iDestination));
    }
}

void CAIMidRWEntity::GoTo(int waypoint, bool stop)
{
    m_iDestination = waypoint;
    m_bStopAtDestination = stop;
    m_iState = kStateGoTo;
    SetUpPath();
    // A detour in progress takes over again and keeps this order to resume.
    m_bOrderSaved = false;
    BeginDetour();
}

void CAIMidRWEntity::Follow(CVehicle* entity)
{
    Pursue(entity, kStateFollow);
}

void CAIMidRWEntity::Help(CVehicle* vehicle)
{
    Pursue(vehicle, kStateHelp);
}

void CAIMidRWEntity::Pursue(CVehicle* entity, std::int32_t state)
{
    if (!entity) {
        Patrol();
        return;
    }
    m_pFollowed = entity;
    m_iDestination = m_pGraph->FindNearestWaypoint(entity->position);
    m_iState = state;
    m_bStopAtDestination = false;
    SetUpPath();
    m_bOrderSaved = false;
    BeginDetour();
}

void CAIMidRWEntity::GoToAmmoWaypoint()
{
    m_bAmmoMode = false;
    GoTo(AmmoWaypoint(), false);
    m_bAmmoMode = true;
}

void CAIMidRWEntity::Patrol()
{
    const int start = m_pGraph->FindNearestWaypoint(m_pVehicle->position);
    m_iDestination = m_pGraph->GetRandomWaypoint(start);
    m_iState = kStatePatrol;
    m_bStopAtDestination = false;
    SetUpPath();
    if (m_bAmmoMode) {
        m_iSavedState = kStatePatrol;
        GoToAmmoWaypoint();
    }
}

void CAIMidRWEntity::DetourTo(int waypoint)
{
    m_iDestination = waypoint;
    m_iState = kStateGoTo;
    m_bStopAtDestination = false;
    SetUpPath();
}

void CAIMidRWEntity::HoldPosition()
{
    m_iState = kStateHold;
    m_pDrive->Stop();
    if (m_bAmmoMode) {
        m_iSavedState = kStateHold;
        m_iSavedDestination = m_pGraph->FindNearestWaypoint(m_pVehicle->position);
        GoToAmmoWaypoint();
    }
}

void CAIMidRWEntity::Respawn(int waypoint, std::int32_t vehicleClass)
{
    const Vec3 at = waypoint == -1 ? kNoWaypointSpawn : m_pGraph->GetWaypointPosition(waypoint);
    m_pVehicle->Spawn(vehicleClass, at, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    // Put back into play the car drives afresh: a backing out under way when it was destroyed ends here.
    m_pDrive->Bind(m_pVehicle);
    m_pDrive->SetStuckCount(0);
    m_iDestination = -1;
    m_pFollowed = nullptr;
    m_pProject = nullptr;
    Patrol();
}

void CAIMidRWEntity::Update(float dt)
{
    m_dSinceThreat += dt;
    if (!IsVehicleAlive()) {
        return;
    }
    CheckAmmo(dt);
    if ((m_iState == kStateFollow || m_iState == kStateHelp) && !IsFollowedAlive()) {
        OnArrived();
    }
    m_fSeekAccumulator += dt;
    if (m_fSeekAccumulator >= m_fSeekTargetDelay) {
        SeekFollowed();
    }
    if (m_iState != kStateHold) {
        FollowRabbit();
    }
    // Sent to hold a building, the car slows on its way there so that it stands in the yard when it holds.
    if (m_iState == kStateGoTo && m_bStopAtDestination && m_iDestination >= 0 &&
        m_iDestination < m_pGraph->GetWaypointCount()) {
        const Vec3 stop = m_pGraph->GetWaypointPosition(m_iDestination);
        m_pDrive->SetStopPoint(Vec2(stop.x, stop.z));
    } else {
        m_pDrive->ClearStopPoint();
    }
    m_fDriveAccumulator += dt;
    if (m_fDriveAccumulator >= m_fDriveControlsDelay) {
        m_pDrive->Update(m_fDriveAccumulator);
        m_fDriveAccumulator = 0.0f;
    }
    m_pShoot->Update(dt);
    WriteControls();
    RecoverFromStuck();
}

void CAIMidRWEntity::SeekFollowed()
{
    if ((m_iState != kStateFollow && m_iState != kStateHelp) || !IsFollowedAlive() ||
        m_pGraph->FindNearestWaypoint(m_pFollowed->position) == m_iDestination) {
        return;
    }
    if (m_iState == kStateFollow) {
        Follow(m_pFollowed);
    } else {
        Help(m_pFollowed);
    }
}

void CAIMidRWEntity::FollowRabbit()
{
    // Reached as a rabbit is, the recovery's point hands the driving layer back to the rabbit: left on
    // the point, the car circled or rocked about it until its next order.
    if (m_bRecovering && m_pVehicle->position.DistanceSquaredXZ(m_vRecoveryPoint) <= kRabbitReachedSq) {
        SetRabbit(m_vRabbit);
    }
    if (m_pVehicle->position.DistanceSquaredXZ(m_vRabbit) > kRabbitReachedSq) {
        return;
    }
    if (m_Path.GetPointCount() < 2 || m_fPathParam >= 1.0f) {
        OnArrived();
        return;
    }
    const float length = m_Path.GetTotalLength();
    m_fPathParam = length > 0.0f ? std::min(m_fPathParam + kRabbitStep / length, 1.0f) : 1.0f;
    SetRabbit(m_Path.GetPointAt(m_fPathParam));
}

void CAIMidRWEntity::OnArrived()
{
    switch (m_iState) {
    case kStateGoTo:
        if (m_bFleeMode) {
            EndFlee();
        } else if (m_bAmmoMode) {
            // The refill ends this detour, not the arrival.
        } else if (m_bStopAtDestination) {
            if (m_pGraph->IsWithinWaypointRadius(m_pVehicle->position, m_iDestination, 1.0f)) {
                HoldPosition();
                m_planner.OnBotArrived(this);
            }
        } else {
            SetRandomRabbit();
            m_planner.OnBotArrived(this);
        }
        break;
    case kStateFollow:
        if (!IsFollowedAlive()) {
            m_planner.OnFollowedEntityLost(this);
            Patrol();
        } else if (m_pGraph->FindNearestWaypoint(m_pFollowed->position) == m_iDestination) {
            SetRandomRabbit();
            m_planner.OnBotArrived(this);
        } else {
            Follow(m_pFollowed);
        }
        break;
    case kStatePatrol:
        Patrol();
        break;
    case kStateHelp:
        if (!IsFollowedAlive()) {
            Patrol();
        } else if (m_pGraph->FindNearestWaypoint(m_pFollowed->position) == m_iDestination) {
            SetRandomRabbit();
        } else {
            Follow(m_pFollowed);
        }
        break;
    default:
        break;
    }
}

void CAIMidRWEntity::SetRandomRabbit()
{
    const int a = PushedOutOfCircle(crt::Random() % kCircleSpan - kCircleShift);
    const int b = PushedOutOfCircle(crt::Random() % kCircleSpan - kCircleShift);
    m_Path.Clear();
    const Vec3 centre = m_pGraph->GetWaypointPosition(m_iDestination);
    SetRabbit(Vec3(centre.x + static_cast<float>(a), m_vRabbit.y, centre.z + static_cast<float>(b)));
}

void CAIMidRWEntity::Flee(const Vec3& position, float radius)
{
    if (m_dSinceThreat < m_fFleeDelay) {
        return;
    }
    m_dSinceThreat = 0.0;
    // A bot holding a place, or on its way to hold it, stands its ground.
    if (m_bStopAtDestination) {
        return;
    }
    m_bFleeMode = true;
    m_vThreatPosition = position;
    m_fThreatRadiusSquared = radius * radius;
    BeginDetour();
}

void CAIMidRWEntity::EndFlee()
{
    m_bFleeMode = false;
    if (m_bAmmoMode) {
        BeginDetour();
    } else {
        ResumeOrder();
    }
}

void CAIMidRWEntity::CheckAmmo(float dt)
{
    m_fOutOfAmmoAccumulator += dt;
    if (m_fOutOfAmmoAccumulator <= m_fOutOfAmmoDelay) {
        return;
    }
    m_fOutOfAmmoAccumulator = 0.0f;
    // Read now: the weapon and its definition are made anew at every spawn.
    const CWeapon* weapon = m_pVehicle->weapon;
    if (!weapon || !weapon->definition || m_fLowAmmoDivider <= 0.0f) {
        return;
    }
    const std::int32_t most = weapon->definition->iAmmo;
    if (!m_bAmmoMode) {
        if (static_cast<float>(most) / m_fLowAmmoDivider > static_cast<float>(weapon->ammo)) {
            m_bAmmoMode = true;
            BeginDetour();
        }
    } else if (weapon->ammo == most) {
        m_bAmmoMode = false;
        if (m_bFleeMode) {
            BeginDetour();
        } else {
            ResumeOrder();
        }
    }
}

void CAIMidRWEntity::BeginDetour()
{
    if (!m_bAmmoMode && !m_bFleeMode) {
        return;
    }
    if (!m_bOrderSaved) {
        m_pSavedFollowed = m_pFollowed;
        m_iSavedState = m_iState;
        m_bSavedStop = m_bStopAtDestination;
        m_iSavedDestination =
            m_iState == kStateHold ? m_pGraph->FindNearestWaypoint(m_pVehicle->position) : m_iDestination;
        m_bOrderSaved = true;
    }
    DetourTo(m_bFleeMode ? FleeWaypoint() : AmmoWaypoint());
}

void CAIMidRWEntity::ResumeOrder()
{
    switch (m_iSavedState) {
    case kStateGoTo:
        GoTo(m_iSavedDestination, m_bSavedStop);
        break;
    case kStateFollow:
        Follow(m_pSavedFollowed);
        break;
    case kStateHold:
        GoTo(m_iSavedDestination, true);
        break;
    case kStateHelp:
        Help(m_pSavedFollowed);
        break;
    default:
        Patrol();
        break;
    }
    m_bOrderSaved = false;
}

int CAIMidRWEntity::AmmoWaypoint() const
{
    const CSpawnPoint* nearest = nullptr;
    float best = kNoSpawnPointYet;
    for (const CSpawnPoint* spawn : GetWorld()->spawnPoints) {
        if (!spawn || spawn->GetTypeAsInt() == kSpawnFuelDepot) {
            continue;
        }
        const float distance = spawn->position.DistanceSquaredXZ(m_pVehicle->position);
        if (distance < best) {
            best = distance;
            nearest = spawn;
        }
    }
    return nearest ? m_pGraph->FindNearestWaypoint(nearest->position) : 0;
}

int CAIMidRWEntity::FleeWaypoint() const
{
    int safest = -1;
    float best = kNoFleeWaypointYet;
    int farthest = 0;
    float farthestDistance = 0.0f;
    for (int i = 0; i < m_pGraph->GetWaypointCount(); ++i) {
        const Vec3 waypoint = m_pGraph->GetWaypointPosition(i);
        const float t = waypoint.DistanceSquaredXZ(m_vThreatPosition);
        const float s = waypoint.DistanceSquaredXZ(m_pVehicle->position);
        if (t > m_fThreatRadiusSquared) {
            if (t + s < best) {
                best = t + s;
                safest = i;
            }
        } else if (safest < 0 && t > farthestDistance) {
            farthestDistance = t;
            farthest = i;
        }
    }
    return safest >= 0 ? safest : farthest;
}

void CAIMidRWEntity::WriteControls()
{
    m_pVehicle->equipmentChanged = true;
    // A bot repairs or uses every building it touches.
    m_pVehicle->equipment = m_pVehicle->atBuildingToRepair;
    // Turbo on the path's longest stretch, and never while braking.
    m_pVehicle->turbo = !m_pVehicle->reverse && m_Path.GetPointCount() > 2 && m_Path.IsOnLongestSegment(m_fPathParam);
}

void CAIMidRWEntity::RecoverFromStuck()
{
    // The backing out runs its course first: a new target would end it.
    if (m_pDrive->GetStuckCount() < kStuckManoeuvres || m_pDrive->IsReversing()) {
        return;
    }
    m_pDrive->SetStuckCount(0);
    const Vec3& here = m_pVehicle->position;
    const Vec2 ahead = NormalisedXZ(m_vRabbit.x - here.x, m_vRabbit.z - here.z);
    const auto pointOn = [&](float onSide) {
        return Vec3(here.x + onSide * ahead.y * kDetourAside - ahead.x * kDetourBack, here.y,
                    here.z - onSide * ahead.x * kDetourAside - ahead.y * kDetourBack);
    };
    float side = crt::Random() % 2 == 0 ? 1.0f : -1.0f;
    // With nothing near that it stood against, the car stood on a bank it could not climb: on the lower
    // side it drives off the bank, where a side drawn at random ran on up it half the time.
    if (const CSurfaceGrid* grid = GetWorld()->surfaceGrid) {
        const float plusHeight = grid->GetHeight(pointOn(1.0f));
        const float minusHeight = grid->GetHeight(pointOn(-1.0f));
        if (plusHeight != minusHeight) {
            side = plusHeight < minusHeight ? 1.0f : -1.0f;
        }
    }
    // Going round on the side the crate or car it stood against lies, it turned back into it.
    Vec3 blocker;
    if (FindBlocker(*GetWorld(), *m_pVehicle, blocker)) {
        const float blockerSide = ahead.y * (blocker.x - here.x) - ahead.x * (blocker.z - here.z);
        side = blockerSide > 0.0f ? -1.0f : 1.0f;
        // Backed out facing off its way, with the crate ahead of it, the car turned across the crate to
        // reach that side and stood pressed against it again and again, most of a minute: it takes the side
        // it turns away from the crate to reach, where only one is.
        const Vec2 heading = NormalisedXZ(m_pVehicle->at.x, m_pVehicle->at.z);
        const auto sideOfHeading = [&](const Vec3& towards) {
            return heading.x * (towards.z - here.z) - heading.y * (towards.x - here.x) > 0.0f;
        };
        const bool plusTowardsBlocker = sideOfHeading(pointOn(1.0f)) == sideOfHeading(blocker);
        const bool minusTowardsBlocker = sideOfHeading(pointOn(-1.0f)) == sideOfHeading(blocker);
        if (plusTowardsBlocker != minusTowardsBlocker) {
            side = plusTowardsBlocker ? -1.0f : 1.0f;
        }
    }
    m_vRecoveryPoint = pointOn(side);
    m_bRecovering = true;
    m_pDrive->SetTarget(m_vRecoveryPoint);
    if (IsViewedByCurrentCamera()) {
        GetWorld()->hud.AddDebugLine("Going round where it stuck");
    }
}

bool CAIMidRWEntity::IsViewedByCurrentCamera() const
{
    const CCameraManager* cameras = GetCameraManager();
    return cameras && cameras->CurrentViewFollows(m_pVehicle);
}

void CAIMidRWEntity::ClearHelpRequest()
{
    if (!IsFollowedAlive()) {
        return;
    }
    if (auto* wheeled = dynamic_cast<CWheeledVehicle*>(m_pFollowed)) {
        wheeled->helpRequested = false;
    }
}

void CAIMidRWEntity::ShowStatusLine()
{
    if (!IsViewedByCurrentCamera()) {
        return;
    }
    CCameraEntity* view = GetCameraManager()->GetCurrentView();
    if (!view->bDebugText) {
        return;
    }
    std::string text = "MID Patrol";
    if (m_pProject) {
        text = "HI Project: " + m_pProject->name;
    } else if (m_iState == kStateHelp && m_pFollowed) {
        text = "HI Cover: " + m_pFollowed->playerName;
    }
    if (m_bAmmoMode) {
        text += ", MID Ammo";
    }
    if (m_bFleeMode) {
        text += ", MID Flee";
    }
    if (m_pDrive->IsReversing()) {
        text += ", LOW Stuck";
    }
    GetWorld()->hud.AddDebugLine(text);
    view->bDebugText = false;
}

void CAIMidRWEntity::DrawDebug()
{
    if (!m_pVehicle) {
        return;
    }
    m_vRabbit.y = TerrainCellHeight(m_vRabbit) + kDebugLift;
    const bool detour = m_bFleeMode || m_bAmmoMode;
    if (m_pProject || m_iState == kStateHelp || detour) {
        SgdRGBA colour(0, 255, 0,
                       m_pProject ? static_cast<std::uint8_t>(m_pProject->priority + kProjectAlphaBase)
                                  : kFreeBotAlpha);
        if (m_bFleeMode) {
            colour = SgdRGBA(255, 255, 0, 192);
        } else if (m_bAmmoMode) {
            colour = SgdRGBA(0, 0, 255, 160);
        }
        if (m_iState == kStateGoTo) {
            DrawColouredLine3D(m_pVehicle->position, m_vRabbit, colour);
            if (m_Path.GetPointCount() > 1) {
                CWaypointGraph::DrawPathOnTerrain(m_Path, m_fPathParam, colour);
            }
        } else if ((m_iState == kStateFollow || m_iState == kStateHelp) && IsFollowedAlive()) {
            DrawEntityMeshBounds(m_pFollowed->physicsState.meshGeom, colour);
            DrawColouredLine3D(m_pVehicle->position, m_vRabbit, colour);
            if (m_Path.GetPointCount() > 1) {
                CWaypointGraph::DrawPathOnTerrain(m_Path, m_fPathParam, colour);
                DrawColouredLine3D(m_pGraph->GetWaypointPosition(m_iDestination), m_pFollowed->position, colour);
            } else {
                DrawColouredLine3D(m_vRabbit, m_pFollowed->position, colour);
            }
        }
    }
    m_pShoot->DrawDebug();
}

}  // namespace gd
