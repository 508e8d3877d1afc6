/*
 * Runs the AI of a level from start to end. A start message leads through StartLevelAI, which
 * clears the old objects, hands the scripts their record, loads the graphs and then creates the
 * planners that use them. From then on RunPlanningFrame gathers frame time and passes it to
 * Update, while most other calls are handed on to a planner if it exists. The current Korvath
 * graph is a borrowed pointer that moves between four owned graphs as depots are found. The
 * distance table is filled one row per planning step, so its entries differ in age.
 */
#include "ai/ai_manager_entity.h"

#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/level_folder.h"
#include "ai/npc/ai_high_npc_entity.h"
#include "ai/waypoint_graph.h"
#include "ai/world_vehicle_facts.h"
#include "base/first_use_instance.h"
#include "base/profiler.h"
#include "platform/crt/random.h"
#include "script/script_call.h"
#include "skel/shell_report.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace gd {

namespace {

// The seven graphs of a level: their table files, loaded in this order, and their kinds.
struct SGraphTable {
    const char* file;
    int kind;
};

// LoadGraphs pairs these rows by index with its list of graph members, so a row added or moved
// here needs the same change there.
constexpr SGraphTable kGraphTables[] = {
    {"RoadWarriorWaypoints.lut", kGraphRoadWarrior},   {"KorvathWaypoints.lut", kGraphKorvath},
    {"KorvathWaypoints_DepotA.lut", kGraphKorvathA},   {"KorvathWaypoints_DepotB.lut", kGraphKorvathB},
    {"KorvathWaypoints_DepotAB.lut", kGraphKorvathAB}, {"DroneWaypoints.lut", kGraphDrone},
    {"FuelTruckWaypoints.lut", kGraphFuelTruck},
};

constexpr const char* kDepotASpawnPoint = "spawnpoint_objective0";
constexpr const char* kDepotBSpawnPoint = "spawnpoint_objective1";

// A scripted project priority other than 0 moves by -5 to +5 and stays within 1..100.
constexpr int kPrioritySpread = 11;
constexpr int kPriorityShift = 5;
constexpr std::int64_t kLowestPriority = 1;
constexpr std::int64_t kHighestPriority = 100;

// The two limits are compared differently, <= for heavies and < for mediums, yet both let a fourth
// vehicle in: with 3 heavies another may be offered, with 4 none, and the same holds for mediums.
constexpr int kMostHeavies = 3;
constexpr int kFewerMediumsThan = 4;

// Runs a profiler section around one call.
template <class Call> void Profiled(const char* section, Call call)
{
    GetProfiler().Start(section);
    call();
    GetProfiler().End(section);
}

// Takes the pointer by reference so that the owner's own member becomes null. Deleting null does
// nothing, which lets Clear run any number of times.
template <class Owned> void DeleteAndClear(Owned*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

}  // namespace

CAIManagerEntity::~CAIManagerEntity()
{
    Clear();
    // The world must not keep a pointer to a destroyed manager, but another manager installed in
    // the meantime stays in place.
    if (GetInstalledWorldAI() == this) {
        SetWorldAI(nullptr);
    }
    CFirstUseInstance<CAIManagerEntity>::Forget(this);
}

bool CAIManagerEntity::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgStartLevelAI:
    case kMsgStartLevelAISecond:
        StartLevelAI();
        return true;
    case kMsgDebugStatus:
        // DrawDebug sends this message when either switch is on, so the Korvath switch has to be
        // tested again here; otherwise the road warriors' switch alone would bring up the Korvath
        // crosses. The other two planners get the message whatever the switches say.
        if (m_pHighKor && m_bShowKorvathLines) {
            m_pHighKor->DrawPathCrosses();
        }
        if (m_pHighRW) {
            m_pHighRW->HandleMessage(message);
        }
        if (m_pHighNPC) {
            m_pHighNPC->HandleMessage(message);
        }
        return true;
    // Taken here without any action, so that CEntity does not get to handle them.
    case kMsgReleaseCamera:
    case kMsgUpdate:
    case kMsgAINoOp:
        return true;
    default:
        return CEntity::HandleMessage(message);
    }
}

void CAIManagerEntity::InitLevelAI()
{
    SendSimpleMessage(kMsgStartLevelAISecond);
}

void CAIManagerEntity::StartLevelAI()
{
    // A level started while another's objects still exist would lose them.
    Clear();
    // Clear has just deleted the previous record, so the scripts receive a new, zeroed one, before
    // any planner exists.
    CallScriptFunction("SetKorAIData", GetKorScriptedData());
    LoadGraphs();
    // Has to follow the loading, which creates the base graph, and comes before the planners so
    // that the current graph is set when the Korvath planner's Init runs.
    m_pKorvathGraph = m_pKorvathBaseGraph;
    CreatePlanners();
}

void CAIManagerEntity::LoadGraphs()
{
    // In the order of kGraphTables: entry i receives the graph loaded from row i.
    CWaypointGraph** slots[] = {&m_pRWGraph,        &m_pKorvathBaseGraph, &m_pKorvathGraphA, &m_pKorvathGraphB,
                                &m_pKorvathGraphAB, &m_pDroneGraph,       &m_pFuelTruckGraph};
    const CWorldEntity* world = GetWorld();
    const std::string mapPath = world ? world->levelDef.strMapPath : std::string();
    const std::optional<std::string> folder = LevelScriptsFolder(mapPath);
    if (!folder) {
        ShellReportError(("The level folder \"" + mapPath + "\" is not a folder inside ./data/levels").c_str());
    }
    // Without a usable folder the graphs are still created, only with no table loaded, so the
    // planners get real objects rather than null.
    for (std::size_t i = 0; i < std::size(kGraphTables); ++i) {
        *slots[i] = new CWaypointGraph();
        // Folder and file name are joined as they are, so the folder string has to bring its own
        // closing separator.
        if (folder) {
            (*slots[i])->LoadTable((*folder + kGraphTables[i].file).c_str(), kGraphTables[i].kind);
        }
    }
}

void CAIManagerEntity::CreatePlanners()
{
    // The current graph is back at the base one, so both depots must count as not found; a flag
    // left from the last level would make the first depot found select the graph for both.
    m_bDepotAFound = false;
    m_bDepotBFound = false;
    m_pHighRW = new CAIHighRWEntity(*this);
    m_pHighRW->SetWaypointGraph(m_pRWGraph);
    m_pHighNPC = new CAIHighNPCEntity(*this);
    m_pHighNPC->SetWaypointGraph(m_pFuelTruckGraph);
    m_pHighKor = new CAIHighKorEntity(*this);
    m_pHighKor->Init();
    m_vecVehicleDistances.clear();
    // A dimension of 0 matches no list of two or more vehicles, so the next distance update builds
    // the table anew.
    m_iDistanceDimension = 0;
    m_iDistanceRow = 0;
    m_bShowRWLines = CallScriptFunction<bool>("GetRWShowLines");
    m_bShowKorvathLines = false;
}

// The planners go before the graphs because they were given pointers to them. The Korvath planner
// gets its own Clear call before it is deleted. Every owned pointer ends up null, so calls
// arriving between levels find no planner and do nothing.
void CAIManagerEntity::Clear()
{
    DeleteAndClear(m_pHighRW);
    DeleteAndClear(m_pHighNPC);
    if (m_pHighKor) {
        m_pHighKor->Clear();
    }
    DeleteAndClear(m_pHighKor);
    for (CWaypointGraph** graph : {&m_pRWGraph, &m_pKorvathBaseGraph, &m_pKorvathGraphA, &m_pKorvathGraphB,
                                   &m_pKorvathGraphAB, &m_pDroneGraph, &m_pFuelTruckGraph}) {
        DeleteAndClear(*graph);
    }
    // It pointed at one of the graphs just destroyed.
    m_pKorvathGraph = nullptr;
    DeleteAndClear(m_pKorScriptedData);
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<double>().swap(m_vecVehicleDistances);
    m_iDistanceDimension = 0;
}

void CAIManagerEntity::Update(float dt)
{
    Profiled("AI Planning - RW", [&] {
        if (m_pHighRW) {
            m_pHighRW->Update(dt);
        }
    });
    Profiled("AI Planning - NPC", [&] {
        if (m_pHighNPC) {
            m_pHighNPC->Update(dt);
        }
    });
    Profiled("AI Planning - Korvath", [&] {
        if (m_pHighKor) {
            m_pHighKor->Update(dt);
        }
    });
    // Runs last, so while the planners work the table still holds what earlier steps stored.
    Profiled("Vehicle Distance", [&] { UpdateVehicleDistances(ReadWorldVehicleFacts()); });
}

void CAIManagerEntity::ForgetTarget(const CStaticEntity* entity)
{
    if (m_pHighRW) {
        m_pHighRW->ForgetTarget(entity);
    }
}

void CAIManagerEntity::SendHelpToVehicle(CVehicle* vehicle)
{
    if (m_pHighRW) {
        m_pHighRW->SendHelpToVehicle(vehicle);
    }
}

void CAIManagerEntity::RemoveDeadVehicle(CRoadWarrior* vehicle)
{
    if (m_pHighRW) {
        m_pHighRW->RemoveDeadVehicle(vehicle);
    }
}

void CAIManagerEntity::RemoveObjectiveVehicle(CObjectiveVehicle* vehicle)
{
    if (m_pHighNPC) {
        m_pHighNPC->RemoveObjectiveVehicle(vehicle);
    }
}

void CAIManagerEntity::RunPlanningFrame(float dt, bool physicsStepped, bool authority)
{
    // Time is added on skipped frames too, so none is lost to planning. With three frames of 0.02
    // where the physics steps on the first two, the third runs Update with 0.06.
    m_fPlanningTime += dt;
    if (physicsStepped || !authority) {
        return;
    }
    Update(m_fPlanningTime);
    m_fPlanningTime = 0.0f;
}

void CAIManagerEntity::DrawDebug()
{
    // The debug status message carries the planners' route marks; it is sent only while a switch asks.
    if (m_bShowRWLines || m_bShowKorvathLines) {
        SendSimpleMessage(kMsgDebugStatus);
    }
    // These calls do not depend on the switches tested above; the planners are asked on every
    // call.
    if (m_pHighRW) {
        m_pHighRW->DrawDebug();
    }
    if (m_pHighKor) {
        m_pHighKor->DrawDebug();
    }
}

SKorScriptedData* CAIManagerEntity::GetKorScriptedData()
{
    if (!m_pKorScriptedData) {
        m_pKorScriptedData = new SKorScriptedData();
    }
    return m_pKorScriptedData;
}

void CAIManagerEntity::SelectKorvathGraph(int which)
{
    CWaypointGraph* const graphs[] = {m_pKorvathBaseGraph, m_pKorvathGraphA, m_pKorvathGraphB, m_pKorvathGraphAB};
    // An index outside 0 to 3 leaves the current graph as it is. The depot flags are not touched
    // here, so the next depot found chooses by them and overrides this selection.
    if (which >= 0 && which < static_cast<int>(std::size(graphs))) {
        m_pKorvathGraph = graphs[which];
    }
}

CWaypointGraph* CAIManagerEntity::GetGraph(int kind) const
{
    switch (kind) {
    case kGraphRoadWarrior:
        return m_pRWGraph;
    case kGraphKorvath:
        // The base graph, even while a depot graph is in use; the current one comes from
        // GetKorvathGraph.
        return m_pKorvathBaseGraph;
    case kGraphDrone:
        return m_pDroneGraph;
    case kGraphFuelTruck:
        return m_pFuelTruckGraph;
    case kGraphKorvathA:
        return m_pKorvathGraphA;
    case kGraphKorvathB:
        return m_pKorvathGraphB;
    case kGraphKorvathAB:
        return m_pKorvathGraphAB;
    default:
        return nullptr;
    }
}

void CAIManagerEntity::AddRoadWarriorBot(CRoadWarrior* vehicle)
{
    if (m_pHighRW) {
        m_pHighRW->AddBot(vehicle);
    }
}

int CAIManagerEntity::ReleaseRoadWarriorBot()
{
    return m_pHighRW ? m_pHighRW->ReleaseBot() : -1;
}

void CAIManagerEntity::ReturnRoadWarriorBot(CRoadWarrior* vehicle)
{
    if (m_pHighRW) {
        m_pHighRW->ReturnBot(vehicle);
    }
}

void CAIManagerEntity::AddKorvathTank(CKorvathTank* tank, const std::vector<CWeapon*>& weapons)
{
    if (m_pHighKor) {
        m_pHighKor->AddTank(tank);
        m_pHighKor->AddWeapons(weapons);
    }
}

void CAIManagerEntity::AddKorvathDrones(const std::vector<CDrone*>& drones)
{
    if (m_pHighKor) {
        m_pHighKor->AddDrones(drones);
    }
}

void CAIManagerEntity::AddKorvathEnemies(const std::vector<CRoadWarrior*>& roadWarriors)
{
    if (m_pHighKor) {
        m_pHighKor->AddEnemyVehicles(roadWarriors);
    }
}

void CAIManagerEntity::AddObjectiveVehicle(CObjectiveVehicle* vehicle, const Vec3& near)
{
    if (m_pHighNPC) {
        m_pHighNPC->AddObjectiveVehicle(vehicle, near);
    }
    // The vehicle goes to both planners, and each is tested by itself so that a missing one does
    // not keep it from the other.
    if (m_pHighKor) {
        m_pHighKor->AddObjectiveVehicle(vehicle);
    }
}

void CAIManagerEntity::OnBuildingDestroyed(const CSpawnPoint* building)
{
    if (m_pHighKor && building) {
        m_pHighKor->OnBuildingDestroyed(*building);
    }
}

int CAIManagerEntity::ChooseSpawnVehicleClass(const std::vector<SVehicleFacts>& roadWarriors) const
{
    const auto count = [&roadWarriors](int vehicleClass) {
        return std::count_if(roadWarriors.begin(), roadWarriors.end(),
                             [vehicleClass](const SVehicleFacts& facts) { return facts.iClass == vehicleClass; });
    };
    const CWorldEntity* world = GetWorld();
    // A class the team's reinforcement points cannot pay for is no offer.
    const auto offered = [world](int vehicleClass) {
        // Without a world nothing is offered, and the choice falls through to light. A cost equal
        // to the remaining points is still payable.
        return world && world->GetAvailableVehicles(vehicleClass) &&
               world->GetReinforcementCost(vehicleClass) <= world->levelDef.iReinforcePoints;
    };
    if (offered(kVehicleClassHeavy) && count(kVehicleClassHeavy) <= kMostHeavies) {
        return kVehicleClassHeavy;
    }
    if (offered(kVehicleClassMedium) && count(kVehicleClassMedium) < kFewerMediumsThan) {
        return kVehicleClassMedium;
    }
    // Light is the fallback and is checked neither for availability nor for cost, so the caller
    // gets a class in every case.
    return kVehicleClassLight;
}

void CAIManagerEntity::UpdateVehicleDistances(const std::vector<SVehicleFacts>& vehicles)
{
    const std::size_t n = vehicles.size();
    if (n < 2) {
        return;
    }
    // Entry (r, j) lies at r * n + j, so a new n moves every entry and the old values cannot be
    // kept. Pairs read as kNoDistance until their row has had its turn.
    if (n != m_iDistanceDimension) {
        m_vecVehicleDistances.assign(n * n, kNoDistance);
        m_iDistanceDimension = n;
    }
    // A counter left beyond a list that has shrunk wraps as well.
    if (++m_iDistanceRow >= n) {
        m_iDistanceRow = 0;
    }
    const std::size_t r = m_iDistanceRow;
    // Only pairs with j > r are stored, as the distance is the same both ways. With n = 4, row 1
    // writes entries 6 and 7, and row 3 writes nothing.
    for (std::size_t j = r + 1; j < n; ++j) {
        const bool bothAlive = vehicles[r].bAlive && vehicles[j].bAlive;
        m_vecVehicleDistances[r * n + j] =
            bothAlive ? double(vehicles[r].vPosition.DistanceSquaredXZ(vehicles[j].vPosition)) : kNoDistance;
    }
}

double CAIManagerEntity::GetVehicleDistance(int i, int j) const
{
    const auto n = static_cast<int>(m_iDistanceDimension);
    // Demanding i < j < n also keeps i inside the table. Callers have to put the smaller slot
    // first, since a swapped pair gives kNoDistance rather than its distance.
    if (i < 0 || j <= i || j >= n) {
        return kNoDistance;
    }
    return m_vecVehicleDistances[static_cast<std::size_t>(i) * m_iDistanceDimension + static_cast<std::size_t>(j)];
}

std::vector<int> CAIManagerEntity::GetVehiclesInRange(const SVehicleFacts& vehicle, float limit) const
{
    std::vector<int> inRange;
    const auto n = static_cast<int>(m_iDistanceDimension);
    const int k = vehicle.iSlot;
    // The slot is checked against the table's size, not the current vehicle list, because the
    // table may have been built for a different number of vehicles.
    if (!vehicle.bAlive || n < 2 || k < 0 || k >= n) {
        return inRange;
    }
    // Row k holds the pairs with higher slots, and the entries of column k above it those with
    // lower ones. For slot 2 of 4 this reads (2, 3), then (0, 2) and (1, 2), so the result is not
    // in ascending order.
    for (int j = k + 1; j < n; ++j) {
        // The limit is a squared distance and has to stay below kNoDistance, the square of 10000
        // units; from there on pairs with a dead vehicle would pass as well.
        if (GetVehicleDistance(k, j) <= limit) {
            inRange.push_back(j);
        }
    }
    for (int j = 0; j < k; ++j) {
        if (GetVehicleDistance(j, k) <= limit) {
            inRange.push_back(j);
        }
    }
    return inRange;
}

void CAIManagerEntity::CreateRWProject(const std::string& name, int priority, EProjectType type)
{
    if (!m_pHighRW) {
        return;
    }
    // The sum is made in 64 bits so that a priority near the end of the int range cannot overflow
    // before it is clamped. A priority of 98 with a shift of +5 gives 103 and ends as 100, while 0
    // is passed on unchanged.
    std::int64_t scripted = priority;
    if (scripted != 0) {
        scripted += crt::Random() % kPrioritySpread - kPriorityShift;
        scripted = std::clamp(scripted, kLowestPriority, kHighestPriority);
    }
    m_pHighRW->CreateProject(name, static_cast<int>(scripted), type);
}

void CAIManagerEntity::AddRWProjectIdentity(EProjectIdentity identity, EVehicleClass vehicleClass,
                                            EIdentityAction action, EActionTarget actionTarget,
                                            EIdentityTarget identityTarget)
{
    if (m_pHighRW) {
        m_pHighRW->AddProjectIdentity(identity, vehicleClass, action, actionTarget, identityTarget);
    }
}

void CAIManagerEntity::ModifyRWProjectPriority(const std::string& name, int change)
{
    if (m_pHighRW) {
        m_pHighRW->ModifyProjectPriority(name, change);
    }
}

void CAIManagerEntity::AddRWName(const std::string& name)
{
    if (m_pHighRW) {
        m_pHighRW->AddName(name);
    }
}

void CAIManagerEntity::KorvathTeamFoundSpawnPoint(const CSpawnPoint* spawnPoint)
{
    if (!m_pHighKor || !spawnPoint || spawnPoint->GetTypeAsInt() == kSpawnPlain) {
        return;
    }
    // Spawn points other than fuel depots are reported to the planner and have no influence on the
    // graph.
    if (spawnPoint->GetTypeAsInt() != kSpawnFuelDepot) {
        m_pHighKor->OnSpawnPointFound(*spawnPoint);
        return;
    }
    m_pHighKor->OnObjectiveBuildingFound(*spawnPoint);
    const std::string& name = spawnPoint->GetNameRef();
    // The depots are told apart by name, and the flags make the order of discovery irrelevant: A
    // and then B selects graph A and then AB, B and then A selects graph B and then AB. A depot
    // with another name is reported but leaves the graph alone.
    if (name == kDepotASpawnPoint) {
        m_bDepotAFound = true;
        m_pKorvathGraph = m_bDepotBFound ? m_pKorvathGraphAB : m_pKorvathGraphA;
    } else if (name == kDepotBSpawnPoint) {
        m_bDepotBFound = true;
        m_pKorvathGraph = m_bDepotAFound ? m_pKorvathGraphAB : m_pKorvathGraphB;
    }
}

void CAIManagerEntity::TriggerSpawn()
{
    if (m_pHighKor) {
        m_pHighKor->RequestDroneSpawn();
    }
}

CAIManagerEntity* GetAIManager()
{
    return CFirstUseInstance<CAIManagerEntity>::Get();
}

CAIManagerEntity* FindAIManager()
{
    return CFirstUseInstance<CAIManagerEntity>::Find();
}

}  // namespace gd
