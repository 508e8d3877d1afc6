#pragma once

#include "ai/kor_scripted_data.h"
#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "ai/vehicle_facts.h"
#include "base/entity.h"
#include "world/world_ai.h"

#include <cstddef>
#include <string>
#include <vector>

namespace gd {

class CAIHighKorEntity;
class CAIHighNPCEntity;
class CDrone;
class CKorvathTank;
class CObjectiveVehicle;
class CRoadWarrior;
class CSpawnPoint;
class CWaypointGraph;
class CWeapon;

// The single owner of a level's artificial intelligence, handed to the scripts as "CAIManager". At
// level start (message 1 or 33) it hands the Korvath tuning record to the scripts, loads the seven
// waypoint graphs from the level's next-hop tables and creates the three planners; each planning step
// runs the planners in a fixed order and refreshes one row of the distances between vehicles; at
// level end (Clear) it destroys all it created. A second start clears the first one's objects first.
// Operations that reach a planner do nothing while it does not exist.
class CAIManagerEntity : public CEntity, public CWorldAI {
public:
    // A squared distance that stands for "not alive".
    static constexpr double kNoDistance = 100000000.0;

    CAIManagerEntity() = default;
    ~CAIManagerEntity() override;

    bool HandleMessage(const SMessage& message) override;
    // Has the manager's own handler take message 33.
    void InitLevelAI();
    // One planning step over the time since the previous one.
    void Update(float dt);

    // Sums the frame times and runs the planning step over them on frames where the game has
    // authority and the physics did not step.
    void RunPlanningFrame(float dt, bool physicsStepped, bool authority) override;
    void DrawDebug() override;
    void Clear() override;
    // Through the road-warrior planner, when it exists.
    void ForgetTarget(const CStaticEntity* entity) override;
    void SendHelpToVehicle(CVehicle* vehicle) override;
    void RemoveDeadVehicle(CRoadWarrior* vehicle) override;
    // Through the neutral-vehicle planner, when it exists.
    void RemoveObjectiveVehicle(CObjectiveVehicle* vehicle) override;

    bool GetShowRWLines() const { return m_bShowRWLines; }
    bool GetShowKorvathLines() const { return m_bShowKorvathLines; }
    void ToggleShowRWLines() { m_bShowRWLines = !m_bShowRWLines; }
    void ToggleShowKorvathLines() { m_bShowKorvathLines = !m_bShowKorvathLines; }
    // Made, zeroed, on first use.
    SKorScriptedData* GetKorScriptedData();
    // The current Korvath graph: 0 the base graph, 1 depot A's, 2 depot B's, 3 both depots'.
    void SelectKorvathGraph(int which);

    void AddRoadWarriorBot(CRoadWarrior* vehicle) override;
    // The vehicle id the road-warrior planner gave up, -1 without one.
    int ReleaseRoadWarriorBot();
    // The car of a player who left, back to the road-warrior planner and into play at once.
    void ReturnRoadWarriorBot(CRoadWarrior* vehicle);
    // The tank and each of its weapons become units of the Korvath team.
    void AddKorvathTank(CKorvathTank* tank, const std::vector<CWeapon*>& weapons) override;
    void AddKorvathDrones(const std::vector<CDrone*>& drones) override;
    void PrepareVehicles() override {}
    // The road warriors become the Korvath team's enemies.
    void AddKorvathEnemies(const std::vector<CRoadWarrior*>& roadWarriors) override;
    // Put into play by the tankers' planner near the position and made a resource of the Korvath team.
    void AddObjectiveVehicle(CObjectiveVehicle* vehicle, const Vec3& near) override;
    // A destroyed fuel depot leaves the Korvath team's resources.
    void OnBuildingDestroyed(const CSpawnPoint* building) override;

    // The class offered to a spawning player: heavy while heavies are allowed and at most 3 of the road
    // warriors are heavy, else medium while allowed and fewer than 4 are medium, else light.
    int ChooseSpawnVehicleClass(const std::vector<SVehicleFacts>& roadWarriors) const;
    // On the terrain (0 to its extent in x and z) with the four lines of sight across the position clear,
    // tested in this order, 1 above the ground there and 5 to either side: along z, along x, then the two
    // diagonals. So that a vehicle put down there starts inside nothing, also nothing above it up to the
    // level's top (a building wider than the lines has a roof), no vehicle in play within the reach
    // around it and none with it in its way ahead (world/vehicle_placement.h). Without a reach (0) the
    // position alone is asked about; the world asks through CWorldAI, always with the vehicle's reach.
    bool IsPositionFree(const Vec3& position, float reach = 0.0f) const;
    // The start when it is free; else the first free position of a walk that moves +x, +z, -x, -z in
    // turn, y unchanged, in legs of 20, 20, 20, 40, 40, 40, 60, ... A walk that leaves the square 600
    // units around the start never comes back into it: then nothing near is free, and the start is used,
    // with a warning.
    Vec3 FindFreeSpawnPosition(const Vec3& start, float reach = 0.0f) override;
    // Refreshes the next row of the squared x-z distances between the vehicles, given in slot order.
    // The table follows the number of vehicles: it is made anew whenever that changes.
    void UpdateVehicleDistances(const std::vector<SVehicleFacts>& vehicles);
    // The slots of the vehicles whose stored squared distance to this one is at most the limit.
    std::vector<int> GetVehiclesInRange(const SVehicleFacts& vehicle, float limit) const;
    // Entry (i, j), i < j, of the distance table; kNoDistance outside it.
    double GetVehicleDistance(int i, int j) const;

    // Script methods.
    void CreateRWProject(const std::string& name, int priority, EProjectType type);
    void AddRWProjectIdentity(EProjectIdentity identity, EVehicleClass vehicleClass, EIdentityAction action,
                              EActionTarget actionTarget, EIdentityTarget identityTarget);
    void ModifyRWProjectPriority(const std::string& name, int change);
    void AddRWName(const std::string& name);
    // Nothing for a null or plain building.
    void KorvathTeamFoundSpawnPoint(const CSpawnPoint* spawnPoint) override;
    CAIHighKorEntity* GetKorvathTeamAI() const { return m_pHighKor; }
    void TriggerSpawn();

    CAIHighRWEntity* GetHighRW() const { return m_pHighRW; }
    CAIHighNPCEntity* GetHighNPC() const { return m_pHighNPC; }
    CAIHighKorEntity* GetHighKor() const { return m_pHighKor; }
    // The graph of a kind (0 RoadWarrior .. 6 KorvathAB); null outside a level.
    CWaypointGraph* GetGraph(int kind) const;
    CWaypointGraph* GetKorvathGraph() const { return m_pKorvathGraph; }
    bool IsDepotAFound() const { return m_bDepotAFound; }
    bool IsDepotBFound() const { return m_bDepotBFound; }

private:
    void StartLevelAI();
    void LoadGraphs();
    void CreatePlanners();

    bool m_bShowRWLines = false;
    bool m_bShowKorvathLines = false;
    CAIHighRWEntity* m_pHighRW = nullptr;
    CAIHighKorEntity* m_pHighKor = nullptr;
    CAIHighNPCEntity* m_pHighNPC = nullptr;
    CWaypointGraph* m_pRWGraph = nullptr;
    CWaypointGraph* m_pKorvathGraph = nullptr;  // one of the next four, not owned
    CWaypointGraph* m_pKorvathBaseGraph = nullptr;
    CWaypointGraph* m_pKorvathGraphA = nullptr;
    CWaypointGraph* m_pKorvathGraphB = nullptr;
    CWaypointGraph* m_pKorvathGraphAB = nullptr;
    CWaypointGraph* m_pDroneGraph = nullptr;
    CWaypointGraph* m_pFuelTruckGraph = nullptr;
    bool m_bDepotAFound = false;
    bool m_bDepotBFound = false;
    SKorScriptedData* m_pKorScriptedData = nullptr;

    // Row-major, dimension by dimension; entries above the diagonal only.
    std::vector<double> m_vecVehicleDistances;
    std::size_t m_iDistanceDimension = 0;
    std::size_t m_iDistanceRow = 0;
    float m_fPlanningTime = 0.0f;
};

// The AI manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CAIManagerEntity* GetAIManager();
// The AI manager when one exists; never makes one.
CAIManagerEntity* FindAIManager();

}  // namespace gd
