#pragma once
// Stand-in until the Korvath team planner is built: it takes the AI manager's calls, records them in
// the stand-in call list (its per-step update and debug drawing only counted) and plans nothing. It
// keeps what the scripts give it (the tank's path locations and the four default resource sheets) and
// puts the tank it is given into play, standing where the level made it.

#include "base/entity.h"
#include "base/vectors.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gd {

class CDrone;
class CKorvathTank;
class CObjectiveVehicle;
class CRoadWarrior;
class CSpawnPoint;
class CWeapon;

// The planner's default resource-sheet entries, by the number scripts give.
enum EResourceSheetType : std::int32_t {
    kSheetTargetedBuilding = 0,
    kSheetTargetedVehicle = 1,
    kSheetObjectiveBuilding = 2,
    kSheetObjectiveVehicle = 3,
};

constexpr int kResourceSheetCount = 4;

// The wanted composition of a group of the Korvath team.
struct SKorSheetEntry {
    bool m_bTank = false;
    bool m_bActive = false;
    std::int32_t m_iDrones = 0;
    std::int32_t m_iWeaponThreat = 0;
};

// A roam destination of the tank; the id groups locations that go together.
struct SKorPathLocation {
    std::int32_t id = 0;
    Vec3 position;
};

class CAIHighKorEntity : public CEntity {
public:
    CAIHighKorEntity();
    ~CAIHighKorEntity() override;

    void Init();
    void Clear();
    void Update(float dt);
    void DrawDebug();
    void DrawPathCrosses();
    void OnObjectiveBuildingFound(const CSpawnPoint& spawnPoint);
    void OnSpawnPointFound(const CSpawnPoint& spawnPoint);
    void OnBuildingDestroyed(const CSpawnPoint& spawnPoint);
    void AddEnemyVehicles(const std::vector<CRoadWarrior*>& roadWarriors);
    void AddObjectiveVehicle(CObjectiveVehicle* vehicle);
    void AddTank(CKorvathTank* tank);
    void AddWeapons(const std::vector<CWeapon*>& weapons);
    void AddDrones(const std::vector<CDrone*>& drones);
    // The scripts' "TriggerSpawn": drones are respawned while a drone is dead.
    void RequestDroneSpawn();

    // The scripts' path for the tank, in the order given.
    void AddKorvathPathLocation(int id, Vec3 position);
    // Stores one default sheet entry; a type outside 0-3 names no entry and changes nothing.
    void InitializeDefaultResourceSheet(EResourceSheetType type, bool tank, bool active, int drones, int weaponThreat);

    const std::vector<SKorPathLocation>& GetPathLocations() const { return m_PathLocations; }
    const std::array<SKorSheetEntry, kResourceSheetCount>& GetResourceSheets() const { return m_ResourceSheets; }

    bool IsDroneSpawnRequested() const { return m_bDroneSpawnRequested; }
    int GetUpdateCount() const { return m_iUpdates; }
    float GetUpdateTime() const { return m_fUpdateTime; }
    int GetDrawDebugCount() const { return m_iDrawDebugCalls; }

private:
    bool m_bDroneSpawnRequested = false;
    std::vector<SKorPathLocation> m_PathLocations;
    std::array<SKorSheetEntry, kResourceSheetCount> m_ResourceSheets{};
    int m_iUpdates = 0;
    float m_fUpdateTime = 0.0f;
    int m_iDrawDebugCalls = 0;
};

}  // namespace gd
