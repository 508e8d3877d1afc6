/*
 * Plans for the Korvath side: it keeps its units (tank, weapons, drones, big gun) in prioritised
 * groups, one for home and one for each building found, and picks targets for weapons and drones.
 * Init has to run before anything is added, since units and resources start in the home group it
 * creates. Each Update refreshes what one unit sees or, after the last unit, replans; Replan lets
 * groups recruit units from groups of lower priority. Targets are then picked from the stored
 * visibility lists, and the mid-level entities that carry out the orders are updated at a slower
 * beat. Units, groups, resources and mids are owned here through raw pointers and freed by Clear.
 */
#include "ai/korvath/ai_high_kor_entity.h"

#include "ai/ai_manager_entity.h"
#include "ai/kor_scripted_data.h"
#include "ai/korvath/ai_mid_bfg_entity.h"
#include "ai/korvath/ai_mid_drone_entity.h"
#include "ai/korvath/ai_mid_kor_entity.h"
#include "ai/korvath/ai_mid_weapon_entity.h"
#include "ai/line_of_sight.h"
#include "ai/waypoint_graph.h"
#include "base/profiler.h"
#include "physics/physics.h"
#include "platform/crt/random.h"
#include "presentation/models/collision_mesh.h"
#include "presentation/models/model.h"
#include "skel/shell_report.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/waypoint.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <algorithm>
#include <string>

namespace gd {

namespace {

// The objective building with this name is depot B; an objective building with any other name is
// taken for depot A.
constexpr const char* kDepotBName = "spawnpoint_objective1";
constexpr int kGraphDepotA = 1;
constexpr int kGraphDepotB = 2;
constexpr int kGraphBothDepots = 3;

// Recruit takes units only from groups of strictly lower priority, so the order of these three
// matters: home at 1 can draw units back from a fallen group at 0.5 or a destroyed one at 0.1.
constexpr float kHomePriority = 1.0f;
constexpr float kFallenPriority = 0.5f;
constexpr float kDestroyedPriority = 0.1f;
constexpr float kNearestDepotBonus = 0.5f;
// In the order tank, active, drones, weapon threat. Asking for 100 drones makes home short of
// drones whenever it holds fewer, so it tries to recruit one at every Replan.
const SKorSheetEntry kHomeSheet{true, true, 100, 100000};

// Line-of-sight rays start clear of the looking unit and end clear of what it looks at.
constexpr float kClearOfMesh = 0.01f;
constexpr float kEyeClearanceWithoutModel = 1.75f;
constexpr float kTargetClearanceWithoutModel = 5.0f;
constexpr int kSightFlags = 4;

constexpr const char* kVisibilitySection = "AI Visibility";

// How far from the entity's position a sight ray has to stay so as not to hit the entity's own
// mesh: with an active model of radius 3 this is 3.01, without one it is the fallback passed in.
float Clearance(const CStaticEntity& entity, float withoutModel)
{
    return entity.HasActiveModel() ? entity.model->GetCollisionMesh()->radius + kClearOfMesh : withoutModel;
}

// Emptying the vector after the deletes leaves no dangling pointers, so a second call finds
// nothing to free.
template <class Owned> void DeleteAll(std::vector<Owned*>& owned)
{
    for (Owned* item : owned) {
        delete item;
    }
    owned.clear();
}

}  // namespace

CAIHighKorEntity::CAIHighKorEntity(CAIManagerEntity& manager) : m_manager(manager)
{
    SetName("CAIHighKorEntity");
}

CAIHighKorEntity::~CAIHighKorEntity()
{
    Clear();
}

// Overwrites the mid pointers without freeing them, so anything from an earlier level has to go
// through Clear first. Creating the home group reads the scripted data and the world's tank, so
// both the record and the world have to be there already.
void CAIHighKorEntity::Init()
{
    m_pTankMid = nullptr;
    m_pBigGunMid = nullptr;
    m_fDroneSpawnTimer = 0.0f;
    m_bDroneSpawnRequested = false;
    CreateGroup(kGroupHome, nullptr);
    // With the cursor at the end of the units, RefreshVisibility replans before it looks; units
    // added in the meantime lie at or past the cursor and are looked at first.
    m_VisibilityCursor = m_Units.size();
    m_bDepotAFound = false;
    m_bDepotBFound = false;
    m_fMidUpdatePeriod = 0.2f;
    m_fMidUpdateTimer = 0.0f;
    m_iDroneLaunchSide = 0;
    m_HomeSheet = kHomeSheet;
}

// Frees what the planner allocated; the world entities that units and resources point to are not
// deleted here. The depot flags, timers and home sheet keep their values until Init sets them
// again.
void CAIHighKorEntity::Clear()
{
    DeleteAll(m_Units);
    DeleteAll(m_DroneMids);
    DeleteAll(m_WeaponMids);
    delete m_pTankMid;
    m_pTankMid = nullptr;
    delete m_pBigGunMid;
    m_pBigGunMid = nullptr;
    DeleteAll(m_Resources);
    DeleteAll(m_Groups);
    // The home group is one of m_Groups and is already deleted, so the pointer is only cleared.
    m_pHomeGroup = nullptr;
    m_VisibilityCursor = 0;
    m_PendingLocations.clear();
}

// The manager's pointer is dereferenced unchecked: its record has to exist before groups or
// resources are created and for as long as Update runs.
const SKorScriptedData& CAIHighKorEntity::GetScriptedData() const
{
    return *m_manager.GetKorScriptedData();
}

CWaypointGraph* CAIHighKorEntity::GetKorvathGraph() const
{
    return m_manager.GetKorvathGraph();
}

CWaypointGraph* CAIHighKorEntity::GetDroneGraph() const
{
    return m_manager.GetGraph(kGraphDrone);
}

const SKorSheetEntry& CAIHighKorEntity::GetSheet(EResourceSheetType type) const
{
    return m_Sheets[static_cast<std::size_t>(type)];
}

// Before the tank arrives, the queued calls are replayed in order to give the list they would lead
// to. Add 0, add 1, remove 0, add 0 gives 1 and then 0; a removal takes out every earlier location
// with its id and none of the later ones.
std::vector<SKorPathLocation> CAIHighKorEntity::GetPathLocations() const
{
    if (m_pTankMid) {
        return m_pTankMid->GetPathLocations();
    }
    std::vector<SKorPathLocation> waiting;
    for (const SPendingLocation& pending : m_PendingLocations) {
        if (!pending.bRemove) {
            waiting.push_back(pending.location);
            continue;
        }
        const int id = pending.location.id;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [id](const SKorPathLocation& location) { return location.id == id; }),
                      waiting.end());
    }
    return waiting;
}

bool CAIHighKorEntity::IsAlive(const CStaticEntity* entity) const
{
    return entity && entity->alive;
}

// ---- units, resources and groups ----

SKorResource* CAIHighKorEntity::AddResource(EKorResourceType type, const CStaticEntity* entity)
{
    const SKorScriptedData& data = GetScriptedData();
    // Indexed by the resource type, so the order here has to follow the values of
    // EKorResourceType.
    const std::int32_t caps[] = {data.m_iTargetedBuildingMaxThreat, data.m_iObjectiveBuildingMaxThreat,
                                 data.m_iObjectiveVehicleMaxThreat, data.m_iRWVehicleMaxThreat};
    // The resource starts in the home group with no threat against it. For a building, CreateGroup
    // then moves it to the building's own group.
    auto* resource = new SKorResource{type, m_pHomeGroup, entity, 0, caps[type]};
    m_Resources.push_back(resource);
    return resource;
}

// The entity has to be of the class that belongs to the kind, as the casts below are unchecked.
// The unit only refers to its mid; the mid is owned by m_pTankMid, m_pBigGunMid or one of the two
// mid lists.
SKorUnit* CAIHighKorEntity::AddUnit(EKorUnitKind kind, CStaticEntity* entity)
{
    auto* unit = new SKorUnit{kind, entity, nullptr, nullptr, {}};
    switch (kind) {
    case kUnitTank:
        m_pTankMid = new CAIMidKorEntity(*this);
        m_pTankMid->Init(static_cast<CKorvathTank*>(entity));
        unit->m_pMid = m_pTankMid;
        break;
    case kUnitWeapon:
        m_WeaponMids.push_back(new CAIMidWeaponEntity(*this));
        m_WeaponMids.back()->Init(static_cast<CWeapon*>(entity));
        unit->m_pMid = m_WeaponMids.back();
        break;
    case kUnitDrone:
        m_DroneMids.push_back(new CAIMidDroneEntity(*this));
        m_DroneMids.back()->Init(static_cast<CDrone*>(entity));
        unit->m_pMid = m_DroneMids.back();
        break;
    case kUnitBigGun:
        delete m_pBigGunMid;
        m_pBigGunMid = new CAIMidBFGEntity();
        unit->m_pMid = m_pBigGunMid;
        break;
    }
    JoinGroup(unit, m_pHomeGroup);
    m_Units.push_back(unit);
    return unit;
}

// The composition is a running tally that Assign compares with the sheet, so each change of
// membership has to update it. A weapon without a definition counts as 0 threat, and a big gun is
// not tallied.
void CAIHighKorEntity::JoinGroup(SKorUnit* unit, SKorGroup* group)
{
    group->m_Units.push_back(unit);
    unit->m_pGroup = group;
    switch (unit->m_eKind) {
    case kUnitTank:
        group->m_Composition.m_bTank = true;
        break;
    case kUnitWeapon: {
        const auto* weapon = static_cast<const CWeapon*>(unit->m_pEntity);
        group->m_Composition.m_iWeaponThreat += weapon->definition ? weapon->definition->iThreat : 0;
        break;
    }
    case kUnitDrone:
        ++group->m_Composition.m_iDrones;
        break;
    case kUnitBigGun:
        break;
    }
}

// The two groups have to differ: the unit is appended first and then erased by value, so moving it
// within one group would remove both entries. Only the membership and the tallies change here; the
// caller gives the unit its new state or goal.
void CAIHighKorEntity::MoveUnit(SKorUnit* unit, SKorGroup* from, SKorGroup* to)
{
    to->m_Units.push_back(unit);
    from->m_Units.erase(std::remove(from->m_Units.begin(), from->m_Units.end(), unit), from->m_Units.end());
    unit->m_pGroup = to;
    switch (unit->m_eKind) {
    case kUnitTank:
        to->m_Composition.m_bTank = true;
        from->m_Composition.m_bTank = false;
        break;
    case kUnitWeapon: {
        const auto* weapon = static_cast<const CWeapon*>(unit->m_pEntity);
        const int threat = weapon->definition ? weapon->definition->iThreat : 0;
        to->m_Composition.m_iWeaponThreat += threat;
        from->m_Composition.m_iWeaponThreat -= threat;
        break;
    }
    case kUnitDrone:
        ++to->m_Composition.m_iDrones;
        --from->m_Composition.m_iDrones;
        break;
    case kUnitBigGun:
        break;
    }
}

// A group with a resource takes that resource over from the group it was in. The home group has
// none, which is how RefreshPriority and OnBuildingDestroyed pass it by.
SKorGroup* CAIHighKorEntity::CreateGroup(EKorGroupType type, SKorResource* resource)
{
    auto* group = new SKorGroup{type, 0.0f, resource, {}, {}};
    if (resource) {
        resource->m_pGroup = group;
    }
    const SKorScriptedData& data = GetScriptedData();
    switch (type) {
    case kGroupHome:
        // Home counts as holding the tank from the start, so Assign looks for one there only after
        // MoveUnit has taken the tank away.
        group->m_Composition.m_bTank = true;
        group->m_fPriority = kHomePriority;
        m_pHomeGroup = group;
        break;
    case kGroupTargetedBuilding:
        group->m_Composition.m_bActive = true;
        group->m_fPriority = data.m_fObjPriorityTargetedBuilding;
        break;
    case kGroupObjectiveBuilding:
        group->m_fPriority = data.m_fObjPriorityObjectiveBuilding;
        // Copied once, when the group is created: a later change to the sheet's active flag does
        // not reach groups that already exist. FindPaintedTarget reads this copy.
        group->m_Composition.m_bActive = GetSheet(kSheetObjectiveBuilding).m_bActive;
        break;
    }
    m_Groups.push_back(group);
    OrderGroups();
    return group;
}

// Runs only when a group is created. RefreshPriority later changes priorities without moving the
// groups, so the order of m_Groups is the one settled here.
void CAIHighKorEntity::OrderGroups()
{
    // The priorities are settled before the sort, so its order does not depend on which pairs it compares:
    // the fuel depot nearest the tank comes first among the depots; without a tank none is nearer.
    const float base = GetScriptedData().m_fObjPriorityObjectiveBuilding;
    const CKorvathTank* tank = GetWorld()->korvathTank;
    SKorGroup* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (SKorGroup* group : m_Groups) {
        if (group->m_eType != kGroupObjectiveBuilding) {
            continue;
        }
        group->m_fPriority = base;
        if (tank && group->m_pResource && group->m_pResource->m_pEntity) {
            const float distance = group->m_pResource->m_pEntity->position.DistanceSquaredXZ(tank->position);
            // On equal distances the later group in the list wins. Height is left out of the
            // distance.
            if (!nearest || distance <= nearestDistance) {
                nearest = group;
                nearestDistance = distance;
            }
        }
    }
    if (nearest) {
        // With a scripted base of 2, the nearest depot gets 2.5 and the others stay at 2.
        // RefreshPriority writes the plain base back, after which the preference lives on only in
        // the order of the groups.
        nearest->m_fPriority = base + kNearestDepotBonus;
    }
    // Highest priority first; groups of equal priority keep the order they had.
    std::stable_sort(m_Groups.begin(), m_Groups.end(),
                     [](const SKorGroup* a, const SKorGroup* b) { return a->m_fPriority > b->m_fPriority; });
}

// ---- hand-overs and script methods ----

void CAIHighKorEntity::AddTank(CKorvathTank* tank)
{
    if (!tank) {
        return;
    }
    AddUnit(kUnitTank, tank);
    // Replayed in the order of the calls, since a removal affects only the locations added before
    // it. AddUnit has just set m_pTankMid, which the calls below rely on.
    for (const SPendingLocation& pending : m_PendingLocations) {
        if (pending.bRemove) {
            m_pTankMid->RemovePathLocations(pending.location.id);
        } else {
            m_pTankMid->AddPathLocation(pending.location.id, pending.location.position);
        }
    }
    m_PendingLocations.clear();
}

void CAIHighKorEntity::AddWeapons(const std::vector<CWeapon*>& weapons)
{
    for (CWeapon* weapon : weapons) {
        if (weapon) {
            AddUnit(kUnitWeapon, weapon);
        }
    }
}

void CAIHighKorEntity::AddDrones(const std::vector<CDrone*>& drones)
{
    for (CDrone* drone : drones) {
        if (drone) {
            AddUnit(kUnitDrone, drone);
        }
    }
}

void CAIHighKorEntity::AddEnemyVehicles(const std::vector<CRoadWarrior*>& roadWarriors)
{
    for (CRoadWarrior* car : roadWarriors) {
        if (car) {
            AddResource(kResourceRoadWarrior, car);
        }
    }
}

void CAIHighKorEntity::AddObjectiveVehicle(CObjectiveVehicle* vehicle)
{
    if (vehicle) {
        AddResource(kResourceObjectiveVehicle, vehicle);
    }
}

void CAIHighKorEntity::AddKorvathPathLocation(int id, Vec3 position)
{
    // Refused before it reaches either the tank's mid or the queue, so neither ever takes in a
    // point with an infinite or undefined coordinate from here.
    if (!position.IsFinite()) {
        ShellReportWarning(("Korvath path location " + std::to_string(id) + " is not a finite point: refused").c_str());
        return;
    }
    if (m_pTankMid) {
        m_pTankMid->AddPathLocation(id, position);
    } else {
        m_PendingLocations.push_back({false, {id, position}});
    }
}

void CAIHighKorEntity::RemovePathLocations(int id)
{
    if (m_pTankMid) {
        m_pTankMid->RemovePathLocations(id);
    } else {
        // Queued rather than applied to the list at once, so that AddTank can hand the tank the
        // same sequence of calls. The position of a removal is not used.
        m_PendingLocations.push_back({true, {id, Vec3()}});
    }
}

void CAIHighKorEntity::InitializeDefaultResourceSheet(EResourceSheetType type, bool tank, bool active, int drones,
                                                      int weaponThreat)
{
    // The number comes from a script unchecked.
    if (type < 0 || type >= kResourceSheetCount) {
        return;
    }
    // A negative drone count becomes 0; the weapon threat is stored as given. Assign reads the
    // sheet at every Replan, so new drone and tank numbers count from the next one on.
    m_Sheets[static_cast<std::size_t>(type)] = {tank, active, std::max(drones, 0), weaponThreat};
}

// Finding a depot drops the path locations with its id, 0 for A and 1 for B, and selects the graph
// for the depots known so far: A alone gives graph 1, and B found after it gives graph 3, as it
// does in the other order.
void CAIHighKorEntity::OnObjectiveBuildingFound(const CSpawnPoint& spawnPoint)
{
    SKorResource* resource = AddResource(kResourceObjectiveBuilding, &spawnPoint);
    int graph;
    if (spawnPoint.GetNameRef() == kDepotBName) {
        m_bDepotBFound = true;
        RemovePathLocations(1);
        graph = m_bDepotAFound ? kGraphBothDepots : kGraphDepotB;
    } else {
        m_bDepotAFound = true;
        RemovePathLocations(0);
        graph = m_bDepotBFound ? kGraphBothDepots : kGraphDepotA;
    }
    m_manager.SelectKorvathGraph(graph);
    CreateGroup(kGroupObjectiveBuilding, resource);
}

void CAIHighKorEntity::OnSpawnPointFound(const CSpawnPoint& spawnPoint)
{
    CreateGroup(kGroupTargetedBuilding, AddResource(kResourceTargetedBuilding, &spawnPoint));
}

// The building is matched by address, and one that has no group is ignored. The group is deleted,
// but its resource stays in m_Resources, so units that have it in their visible lists keep a valid
// pointer.
void CAIHighKorEntity::OnBuildingDestroyed(const CSpawnPoint& spawnPoint)
{
    const auto found = std::find_if(m_Groups.begin(), m_Groups.end(), [&spawnPoint](const SKorGroup* group) {
        return group->m_pResource && group->m_pResource->m_pEntity == &spawnPoint;
    });
    if (found == m_Groups.end()) {
        return;
    }
    SKorGroup* group = *found;
    group->m_fPriority = kDestroyedPriority;
    // Groups ahead of this one in m_Groups can recruit from it while its priority is 0.1. When the
    // pass reaches this group, RefreshPriority sets the priority anew. Units nobody took are sent
    // home below.
    Replan();
    // Every step reads each unit's group and each resource's: none may keep the freed one.
    while (!group->m_Units.empty()) {
        // SendUnitHome erases the unit from this group's list, which is what ends the loop.
        SendUnitHome(group->m_Units.front());
    }
    // SortResources reads the group of each living resource, so this has to point to a group that
    // outlives the delete.
    group->m_pResource->m_pGroup = m_pHomeGroup;
    m_Groups.erase(std::find(m_Groups.begin(), m_Groups.end(), group));
    delete group;
}

void CAIHighKorEntity::SendUnitHome(SKorUnit* unit)
{
    // The caller's unit must not be in the home group already, as MoveUnit needs two different
    // groups.
    MoveUnit(unit, unit->m_pGroup, m_pHomeGroup);
    if (unit->m_eKind == kUnitDrone) {
        auto* drone = static_cast<CAIMidDroneEntity*>(unit->m_pMid);
        if (IsAlive(unit->m_pEntity)) {
            drone->SetState(kDronePatrol, nullptr);
        }
    } else if (unit->m_eKind == kUnitTank) {
        m_pTankMid->SetGoal(kTankRoam, nullptr);
    }
}

// ---- queries ----

const SKorUnit* CAIHighKorEntity::FindUnit(const CStaticEntity* entity) const
{
    const auto found = std::find_if(m_Units.begin(), m_Units.end(),
                                    [entity](const SKorUnit* unit) { return unit->m_pEntity == entity; });
    return found == m_Units.end() ? nullptr : *found;
}

SKorUnit* CAIHighKorEntity::FindUnitOfMid(const CEntity* mid) const
{
    const auto found =
        std::find_if(m_Units.begin(), m_Units.end(), [mid](const SKorUnit* unit) { return unit->m_pMid == mid; });
    return found == m_Units.end() ? nullptr : *found;
}

// Sends no ray: it reads the list from the unit's last visibility refresh and checks only the
// distance afresh. A target exactly at the range still counts.
bool CAIHighKorEntity::IsTargetVisible(const CStaticEntity* unitEntity, const CStaticEntity* target, float range) const
{
    const SKorUnit* unit = FindUnit(unitEntity);
    if (!unit || !target || unitEntity->position.DistanceSquared(target->position) > range * range) {
        return false;
    }
    return std::any_of(unit->m_Visible.begin(), unit->m_Visible.end(),
                       [target](const SKorResource* resource) { return resource->m_pEntity == target; });
}

int CAIHighKorEntity::NextDroneLaunchSide()
{
    // Starting from 0, the calls return 1, 0, 1, 0 and so on.
    m_iDroneLaunchSide = (m_iDroneLaunchSide + 1) % 2;
    return m_iDroneLaunchSide;
}

// ---- the planning step ----

void CAIHighKorEntity::Update(float dt)
{
    // Comes before the target choice so that it works on a state in which lost drones are already
    // dealt with.
    ReturnDeadDronesCharges();
    SortResources();
    if (m_bDroneSpawnRequested) {
        SpawnDrones(dt);
    }
    {
        const CProfileSection section(kVisibilitySection);
        RefreshVisibility();
    }
    AssignWeaponTargets();
    AssignDroneTargets();
    m_fMidUpdateTimer += dt;
    if (m_fMidUpdateTimer >= m_fMidUpdatePeriod) {
        // The mids get the whole time gathered, not the nominal period. With frames of 0.0625 the
        // fourth reaches 0.25, so they are updated with 0.25 and the timer starts from 0 with no
        // time lost.
        UpdateMids(m_fMidUpdateTimer);
        m_fMidUpdateTimer = 0.0f;
    }
}

void CAIHighKorEntity::ReturnDeadDronesCharges()
{
    for (SKorUnit* unit : m_Units) {
        if (unit->m_eKind == kUnitDrone && !IsAlive(unit->m_pEntity)) {
            // RefreshVisibility skips dead units, so without this the drone would keep its old
            // list. OnDroneLost is called in each Update for as long as the drone is dead, so it
            // has to bear repeated calls.
            unit->m_Visible.clear();
            static_cast<CAIMidDroneEntity*>(unit->m_pMid)->OnDroneLost();
        }
    }
}

// Living resources come first, by falling group priority; dead ones compare as equal, which keeps
// the ordering consistent for the sort. The visibility lists are filled in this order.
void CAIHighKorEntity::SortResources()
{
    std::stable_sort(m_Resources.begin(), m_Resources.end(), [this](const SKorResource* a, const SKorResource* b) {
        const bool aliveA = IsAlive(a->m_pEntity);
        const bool aliveB = IsAlive(b->m_pEntity);
        if (aliveA != aliveB) {
            return aliveA;
        }
        return aliveA && a->m_pGroup->m_fPriority > b->m_pGroup->m_fPriority;
    });
}

// Brings back at most one drone each time the timer passes the scripted spawn time, and runs only
// while a spawn is requested. With a spawn time of 0, one returns at every Update that has a
// positive dt.
void CAIHighKorEntity::SpawnDrones(float dt)
{
    m_fDroneSpawnTimer += dt;
    if (m_fDroneSpawnTimer <= GetScriptedData().m_fDroneSpawnTime) {
        return;
    }
    const auto dead = std::find_if(m_DroneMids.begin(), m_DroneMids.end(),
                                   [this](const CAIMidDroneEntity* mid) { return !IsAlive(mid->GetDrone()); });
    if (dead == m_DroneMids.end()) {
        // No drone is dead, so the request is done. The timer keeps its value here, so the first
        // drone of a later request need not wait the full time again.
        m_bDroneSpawnRequested = false;
        return;
    }
    (*dead)->Respawn();
    m_fDroneSpawnTimer = 0.0f;
}

// Spreads the rays over frames: one unit per call, and none in a frame in which physics has
// stepped. With 6 units a full round takes 7 such calls, six for looking and one for the replan.
void CAIHighKorEntity::RefreshVisibility()
{
    const CPhysics* physics = GetPhysics();
    if (physics && physics->SteppedThisFrame()) {
        return;
    }
    if (m_VisibilityCursor >= m_Units.size()) {
        // Replan sorts m_Units, so it runs between rounds, where the cursor goes back to the start
        // and no unit is passed over by the reordering.
        Replan();
        m_VisibilityCursor = 0;
        return;
    }
    SKorUnit& unit = *m_Units[m_VisibilityCursor];
    if (IsAlive(unit.m_pEntity)) {
        RefreshUnitVisibility(unit);
    }
    ++m_VisibilityCursor;
}

void CAIHighKorEntity::RefreshUnitVisibility(SKorUnit& unit)
{
    unit.m_Visible.clear();
    const CStaticEntity& looker = *unit.m_pEntity;
    Vec3 eye = looker.position;
    float range = 0.0f;
    if (unit.m_eKind == kUnitWeapon) {
        const auto& weapon = static_cast<const CWeapon&>(looker);
        eye = weapon.GetMuzzlePosition();
        range = static_cast<float>(weapon.maxRange);
        if (weapon.owner) {
            // A mounted weapon sees no further than its owner: a range of 300 with an owner's
            // sight of 200 gives 200.
            range = std::min(range, weapon.owner->sightRadius);
        }
    } else {
        range = static_cast<const CVehicle&>(looker).sightRadius;
    }
    const float eyeClearance = Clearance(looker, kEyeClearanceWithoutModel);
    for (SKorResource* resource : m_Resources) {
        const CStaticEntity* target = resource->m_pEntity;
        if (!IsAlive(target)) {
            continue;
        }
        // A car whose own sight radius is larger is tested at that distance: with 100 for the unit
        // and 150 for the car, the car can enter the list from 140 away. IsTargetVisible still
        // applies the picker's own range afterwards.
        float testRange = range;
        if (resource->m_eType == kResourceRoadWarrior) {
            const SVehicleDefinition* definition = static_cast<const CVehicle*>(target)->GetDefinition();
            if (definition && definition->fSightRadius > testRange) {
                testRange = definition->fSightRadius;
            }
        }
        // Written as a negation so that a distance that is not a number also skips the target.
        // Here a target exactly at the range is left out.
        if (!(testRange * testRange > eye.DistanceSquared(target->position))) {
            continue;
        }
        Vec3 d = target->position - eye;
        // When both points coincide there is no direction to normalize, and d stays zero.
        if (!d.IsZero()) {
            d.Normalize();
        }
        // Both ends are drawn in so that neither the looker's nor the target's own mesh blocks the
        // ray. For a target 50 away and no models, it runs from 1.75 to 45 along the line.
        const Vec3 start = eye + d * eyeClearance;
        const Vec3 end = target->position - d * Clearance(*target, kTargetClearanceWithoutModel);
        if (IsLineOfSightClearForAI(start, end, kSightFlags)) {
            unit.m_Visible.push_back(resource);
        }
    }
}

void CAIHighKorEntity::Replan()
{
    // Recruit takes the first unit that fits, so this order makes it draw on the highest-priority
    // group below the one that is asking.
    std::stable_sort(m_Units.begin(), m_Units.end(), [](const SKorUnit* a, const SKorUnit* b) {
        return a->m_pGroup->m_fPriority > b->m_pGroup->m_fPriority;
    });
    for (SKorGroup* group : m_Groups) {
        switch (group->m_eType) {
        case kGroupHome:
            Assign(group, m_HomeSheet);
            break;
        case kGroupTargetedBuilding:
            Assign(group, GetSheet(kSheetTargetedBuilding));
            // Comes after Assign, which has by then given a newly recruited drone its order to go
            // to the building; released before that, it could be sent straight home.
            ReleaseIdleDrones(group);
            break;
        case kGroupObjectiveBuilding:
            Assign(group, GetSheet(kSheetObjectiveBuilding));
            break;
        }
        // Refreshed only after the group has recruited, so a building that has just fallen
        // recruits once more at its old priority, while the groups after it already see the new
        // one.
        RefreshPriority(group);
    }
}

void CAIHighKorEntity::RefreshPriority(SKorGroup* group)
{
    if (!group->m_pResource) {
        return;
    }
    const auto* building = static_cast<const CSpawnPoint*>(group->m_pResource->m_pEntity);
    const SKorScriptedData& data = GetScriptedData();
    // A targeted building drops to 0.5 when it is dead or not activated, an objective building
    // only when it is dead. Being below home's 1, such a group can lose its units to home, and it
    // rises again once the condition ends.
    if (!IsAlive(building) || (group->m_eType == kGroupTargetedBuilding && !building->GetIsActivated())) {
        group->m_fPriority = kFallenPriority;
    } else {
        group->m_fPriority = group->m_eType == kGroupTargetedBuilding ? data.m_fObjPriorityTargetedBuilding
                                                                      : data.m_fObjPriorityObjectiveBuilding;
    }
}

// Recruits at most one drone and the tank per call: a sheet of 3 drones and a group with 1 is
// filled over two Replans at the earliest. The sheet's weapon threat and active flag are not read
// here, and no weapons are recruited.
void CAIHighKorEntity::Assign(SKorGroup* group, const SKorSheetEntry& sheet)
{
    if (group->m_Composition.m_iDrones < sheet.m_iDrones) {
        if (SKorUnit* unit = Recruit(kUnitDrone, group)) {
            auto* drone = static_cast<CAIMidDroneEntity*>(unit->m_pMid);
            if (group->m_eType == kGroupHome) {
                drone->SetState(kDronePatrol, nullptr);
            } else if (group->m_eType == kGroupTargetedBuilding) {
                drone->SetState(kDroneGoToBuilding, group->m_pResource);
            }
        }
    }
    if (!group->m_Composition.m_bTank && sheet.m_bTank) {
        // Only AddTank makes a tank unit, so a successful recruit means that m_pTankMid is set.
        if (Recruit(kUnitTank, group)) {
            if (group->m_eType == kGroupHome) {
                m_pTankMid->SetGoal(kTankRoam, nullptr);
            } else if (group->m_eType == kGroupObjectiveBuilding) {
                m_pTankMid->SetGoal(kTankTarget, group->m_pResource);
            }
        }
    }
}

SKorUnit* CAIHighKorEntity::Recruit(EKorUnitKind kind, SKorGroup* group)
{
    const float p = group->m_fPriority;
    const auto recruitable = [this, kind, p](const SKorUnit* unit) {
        // Strictly lower, so groups of equal priority do not take units from each other in turn
        // and a group never recruits from itself.
        return unit->m_eKind == kind && IsAlive(unit->m_pEntity) && unit->m_pGroup->m_fPriority < p;
    };
    SKorUnit* chosen = nullptr;
    const CStaticEntity* building = group->m_pResource ? group->m_pResource->m_pEntity : nullptr;
    // For an activated targeted building the nearest living drone goes. Testing the group type
    // first also keeps the home group, whose building is null, away from the cast.
    if (kind == kUnitDrone && group->m_eType == kGroupTargetedBuilding &&
        static_cast<const CSpawnPoint*>(building)->GetIsActivated()) {
        float best = 0.0f;
        for (SKorUnit* unit : m_Units) {
            if (!recruitable(unit)) {
                continue;
            }
            const float distance = unit->m_pEntity->position.DistanceSquared(building->position);
            if (!chosen || distance < best) {
                chosen = unit;
                best = distance;
            }
        }
    } else {
        const auto found = std::find_if(m_Units.begin(), m_Units.end(), recruitable);
        chosen = found == m_Units.end() ? nullptr : *found;
    }
    if (chosen) {
        MoveUnit(chosen, chosen->m_pGroup, group);
    }
    return chosen;
}

void CAIHighKorEntity::ReleaseIdleDrones(SKorGroup* group)
{
    // A copy, because MoveUnit erases from the group's own list during the loop.
    const std::vector<SKorUnit*> members = group->m_Units;
    for (SKorUnit* unit : members) {
        if (unit->m_eKind == kUnitDrone &&
            static_cast<const CAIMidDroneEntity*>(unit->m_pMid)->GetState() != kDroneGoToBuilding) {
            MoveUnit(unit, group, m_pHomeGroup);
        }
    }
}

// ---- targets ----

template <class Accept> SKorResource* CAIHighKorEntity::PickVisible(const CStaticEntity* entity, Accept accept) const
{
    const SKorUnit* unit = FindUnit(entity);
    if (!unit || unit->m_Visible.empty()) {
        return nullptr;
    }
    const std::size_t n = unit->m_Visible.size();
    // A random start with wrap-around spreads the units over the targets while still trying each
    // one: with 4 visible and a random number of 10, the order is 2, 3, 0, 1.
    const std::size_t first = static_cast<std::size_t>(crt::Random()) % n;
    for (std::size_t i = 0; i < n; ++i) {
        SKorResource* resource = unit->m_Visible[(first + i) % n];
        // A resource whose threat has reached its cap is passed over, so a scripted cap of 0 means
        // it is never picked here. Life is checked again because the list may be older than the
        // target's death.
        if (resource->m_iThreat < resource->m_iMaxThreat && IsAlive(resource->m_pEntity) && accept(*resource)) {
            return resource;
        }
    }
    return nullptr;
}

SKorResource* CAIHighKorEntity::PickWeaponTarget(const CWeapon* weapon) const
{
    // Without a definition the range is 0, which leaves only a target at the weapon's very
    // position.
    const float range = weapon->definition ? static_cast<float>(weapon->definition->iMaxRange) : 0.0f;
    return PickVisible(weapon, [this, weapon, range](const SKorResource& resource) {
        return IsTargetVisible(weapon, resource.m_pEntity, range);
    });
}

SKorResource* CAIHighKorEntity::PickDroneTarget(const CDrone* drone) const
{
    return PickVisible(drone, [this, drone](const SKorResource& resource) {
        return (resource.m_eType == kResourceObjectiveVehicle || resource.m_eType == kResourceRoadWarrior) &&
               IsTargetVisible(drone, resource.m_pEntity, drone->sightRadius);
    });
}

SKorResource* CAIHighKorEntity::FindPaintedTarget() const
{
    for (const SKorGroup* group : m_Groups) {
        // The groups are sorted by priority, so the search ends at home, and buildings placed
        // behind it are not considered.
        if (group == m_pHomeGroup) {
            break;
        }
        if (!group->m_Composition.m_bActive || group->m_Composition.m_iDrones < 1 || !group->m_pResource) {
            continue;
        }
        const auto* building = static_cast<const CSpawnPoint*>(group->m_pResource->m_pEntity);
        if (!building->GetIsActivated()) {
            continue;
        }
        for (const SKorUnit* unit : group->m_Units) {
            // The first drone that has finished painting settles it, so the building of the
            // foremost group wins.
            if (unit->m_eKind == kUnitDrone && static_cast<CAIMidDroneEntity*>(unit->m_pMid)->IsPaintDone()) {
                return group->m_pResource;
            }
        }
    }
    return nullptr;
}

void CAIHighKorEntity::AssignWeaponTargets()
{
    constexpr int kPaintFollowingLauncher = 6;
    SKorResource* painted = nullptr;
    bool paintedLookedUp = false;
    for (CAIMidWeaponEntity* mid : m_WeaponMids) {
        const CWeapon* weapon = mid->GetWeapon();
        if (!IsAlive(weapon)) {
            continue;
        }
        if (weapon->weaponType == kPaintFollowingLauncher) {
            // The search runs at most once per call, and only if there is a living launcher of
            // this type. The separate flag is needed because a null result is a valid answer too.
            if (!paintedLookedUp) {
                painted = FindPaintedTarget();
                paintedLookedUp = true;
            }
            // A launcher already on the painted target keeps it, and with it its shot timer.
            if (painted && !(mid->IsPainted() && mid->GetTarget() == painted)) {
                mid->SetPaintedTarget(painted);
            }
        }
        if (!mid->IsEngaged()) {
            // SetTarget gets null when nothing suitable is visible, so it has to accept that as
            // having no target.
            mid->SetTarget(PickWeaponTarget(weapon));
        }
    }
}

void CAIHighKorEntity::AssignDroneTargets()
{
    for (CAIMidDroneEntity* mid : m_DroneMids) {
        // Only drones on patrol are given targets, so those on their way to a building or already
        // attacking are not diverted. If nothing is found, the drone stays on patrol.
        const CDrone* drone = mid->GetDrone();
        // A drone without a weapon has nothing to attack with.
        if (!IsAlive(drone) || mid->GetState() != kDronePatrol || !mid->HasWeapon()) {
            continue;
        }
        if (SKorResource* target = PickDroneTarget(drone)) {
            mid->SetState(kDroneAttack, target);
        }
    }
}

void CAIHighKorEntity::UpdateMids(float t)
{
    for (CAIMidDroneEntity* mid : m_DroneMids) {
        mid->Update(t);
    }
    for (CAIMidWeaponEntity* mid : m_WeaponMids) {
        mid->Update(t);
    }
    if (m_pTankMid) {
        m_pTankMid->Update(t);
    }
}

// ---- debug drawing ----

void CAIHighKorEntity::DrawPathCrosses()
{
    if (m_pTankMid) {
        CWaypointGraph::DrawPathCrosses(m_pTankMid->GetPath());
    }
}

void CAIHighKorEntity::DrawDebug()
{
    if (!m_manager.GetShowKorvathLines()) {
        return;
    }
    for (CAIMidDroneEntity* mid : m_DroneMids) {
        mid->DrawDebugLines();
    }
}

}  // namespace gd
