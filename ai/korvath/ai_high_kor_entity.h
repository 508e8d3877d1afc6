#pragma once

#include "ai/korvath/kor_team_records.h"
#include "base/entity.h"
#include "base/vectors.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gd {

class CAIManagerEntity;
class CAIMidBFGEntity;
class CAIMidDroneEntity;
class CAIMidKorEntity;
class CAIMidWeaponEntity;
class CDrone;
class CKorvathTank;
class CObjectiveVehicle;
class CRoadWarrior;
class CSpawnPoint;
class CWaypointGraph;
class CWeapon;
struct SKorScriptedData;

// The Korvath team's planner: the tank, its weapons and its drones (the units), everything they may
// attack (the resources) and the tasks they work on (the groups: home, and one per found building).
// Each planning step refreshes what one unit sees, re-plans once every unit has been refreshed, hands
// targets to idle weapons and drones, respawns drones on request and runs the units' own AI five times
// a second. It plans only where the game has authority: the manager calls it there alone.
class CAIHighKorEntity : public CEntity {
public:
    explicit CAIHighKorEntity(CAIManagerEntity& manager);
    ~CAIHighKorEntity() override;

    void Init();
    void Clear();
    void Update(float dt);
    // The tank's route crosses (the manager's debug status); nothing without a tank.
    void DrawPathCrosses();
    // The drones' debug lines while the manager's Korvath switch is on.
    void DrawDebug();

    // The tank becomes a unit; path locations given before it existed reach its AI now, in order.
    void AddTank(CKorvathTank* tank);
    void AddWeapons(const std::vector<CWeapon*>& weapons);
    void AddDrones(const std::vector<CDrone*>& drones);
    void AddEnemyVehicles(const std::vector<CRoadWarrior*>& roadWarriors);
    void AddObjectiveVehicle(CObjectiveVehicle* vehicle);
    void OnObjectiveBuildingFound(const CSpawnPoint& spawnPoint);
    void OnSpawnPointFound(const CSpawnPoint& spawnPoint);
    // The building's group goes; its units go home first and its resource falls back to home.
    void OnBuildingDestroyed(const CSpawnPoint& spawnPoint);
    // The scripts' "TriggerSpawn": drones are respawned while a drone is dead.
    void RequestDroneSpawn() { m_bDroneSpawnRequested = true; }

    // Script methods. A position that is not finite is refused with a warning; a negative drone count
    // counts as 0; a sheet type outside 0-3 changes nothing.
    void AddKorvathPathLocation(int id, Vec3 position);
    void InitializeDefaultResourceSheet(EResourceSheetType type, bool tank, bool active, int drones, int weaponThreat);

    // Whether the unit of that entity saw the target at its last refresh and the target lies within range.
    bool IsTargetVisible(const CStaticEntity* unitEntity, const CStaticEntity* target, float range) const;
    // 1, 0, 1, ...: the side of the tank the next respawned drone leaves from.
    int NextDroneLaunchSide();

    const SKorScriptedData& GetScriptedData() const;
    CAIManagerEntity& GetManager() const { return m_manager; }
    CWaypointGraph* GetKorvathGraph() const;
    CWaypointGraph* GetDroneGraph() const;

    const std::vector<SKorGroup*>& GetGroups() const { return m_Groups; }
    const std::vector<SKorResource*>& GetResources() const { return m_Resources; }
    const std::vector<SKorUnit*>& GetUnits() const { return m_Units; }
    SKorGroup* GetHomeGroup() const { return m_pHomeGroup; }
    CAIMidKorEntity* GetTankMid() const { return m_pTankMid; }
    const std::vector<CAIMidWeaponEntity*>& GetWeaponMids() const { return m_WeaponMids; }
    const std::vector<CAIMidDroneEntity*>& GetDroneMids() const { return m_DroneMids; }
    const SKorSheetEntry& GetSheet(EResourceSheetType type) const;
    // The tank's roam destinations: its AI's, or those that wait for the tank, in order.
    std::vector<SKorPathLocation> GetPathLocations() const;
    bool IsDroneSpawnRequested() const { return m_bDroneSpawnRequested; }

private:
    // A path-location call that came before the tank's AI existed.
    struct SPendingLocation {
        bool bRemove = false;
        SKorPathLocation location;
    };

    SKorResource* AddResource(EKorResourceType type, const CStaticEntity* entity);
    SKorUnit* AddUnit(EKorUnitKind kind, CStaticEntity* entity);
    void JoinGroup(SKorUnit* unit, SKorGroup* group);
    void MoveUnit(SKorUnit* unit, SKorGroup* from, SKorGroup* to);
    SKorGroup* CreateGroup(EKorGroupType type, SKorResource* resource);
    void OrderGroups();
    void RemovePathLocations(int id);

    void ReturnDeadDronesCharges();
    void SortResources();
    void SpawnDrones(float dt);
    void RefreshVisibility();
    void RefreshUnitVisibility(SKorUnit& unit);
    void Replan();
    void Assign(SKorGroup* group, const SKorSheetEntry& sheet);
    SKorUnit* Recruit(EKorUnitKind kind, SKorGroup* group);
    void ReleaseIdleDrones(SKorGroup* group);
    void SendUnitHome(SKorUnit* unit);
    void RefreshPriority(SKorGroup* group);
    void AssignWeaponTargets();
    void AssignDroneTargets();
    SKorResource* PickWeaponTarget(const CWeapon* weapon) const;
    SKorResource* PickDroneTarget(const CDrone* drone) const;
    template <class Accept> SKorResource* PickVisible(const CStaticEntity* entity, Accept accept) const;
    SKorResource* FindPaintedTarget() const;
    void UpdateMids(float dt);
    const SKorUnit* FindUnit(const CStaticEntity* entity) const;
    SKorUnit* FindUnitOfMid(const CEntity* mid) const;
    bool IsAlive(const CStaticEntity* entity) const;

    CAIManagerEntity& m_manager;
    SKorGroup* m_pHomeGroup = nullptr;
    std::vector<SKorGroup*> m_Groups;
    std::vector<SKorResource*> m_Resources;
    std::vector<SKorUnit*> m_Units;
    std::size_t m_VisibilityCursor = 0;
    CAIMidKorEntity* m_pTankMid = nullptr;
    std::vector<CAIMidWeaponEntity*> m_WeaponMids;
    std::vector<CAIMidDroneEntity*> m_DroneMids;
    CAIMidBFGEntity* m_pBigGunMid = nullptr;
    std::array<SKorSheetEntry, kResourceSheetCount> m_Sheets{};
    SKorSheetEntry m_HomeSheet;
    float m_fDroneSpawnTimer = 0.0f;
    bool m_bDroneSpawnRequested = false;
    bool m_bDepotAFound = false;
    bool m_bDepotBFound = false;
    float m_fMidUpdatePeriod = 0.2f;
    float m_fMidUpdateTimer = 0.0f;
    int m_iDroneLaunchSide = 0;
    std::vector<SPendingLocation> m_PendingLocations;
};

}  // namespace gd
