#pragma once
// Stand-in until the Korvath team planner is built: it takes the AI manager's calls, records them in
// the stand-in call list (its per-step update and debug drawing only counted) and plans nothing.

#include "base/entity.h"

#include <vector>

namespace gd {

class CDrone;
class CKorvathTank;
class CObjectiveVehicle;
class CRoadWarrior;
class CSpawnPoint;
class CWeapon;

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

    bool IsDroneSpawnRequested() const { return m_bDroneSpawnRequested; }
    int GetUpdateCount() const { return m_iUpdates; }
    float GetUpdateTime() const { return m_fUpdateTime; }
    int GetDrawDebugCount() const { return m_iDrawDebugCalls; }

private:
    bool m_bDroneSpawnRequested = false;
    int m_iUpdates = 0;
    float m_fUpdateTime = 0.0f;
    int m_iDrawDebugCalls = 0;
};

}  // namespace gd
