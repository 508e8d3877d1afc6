// Stand-in until the Korvath team planner is built; replaced by the planner, its groups and units.
#include "ai/korvath/ai_high_kor_entity.h"

#include "base/stand_in_calls.h"
#include "world/korvath_tank.h"
#include "world/spawn_point.h"

#include <string>

namespace gd {

CAIHighKorEntity::CAIHighKorEntity()
{
    RecordStandInCall("CAIHighKorEntity::CAIHighKorEntity");
}

CAIHighKorEntity::~CAIHighKorEntity()
{
    RecordStandInCall("CAIHighKorEntity::~CAIHighKorEntity");
}

void CAIHighKorEntity::Init()
{
    RecordStandInCall("CAIHighKorEntity::Init");
}

void CAIHighKorEntity::Clear()
{
    RecordStandInCall("CAIHighKorEntity::Clear");
}

void CAIHighKorEntity::Update(float dt)
{
    ++m_iUpdates;
    m_fUpdateTime += dt;
}

void CAIHighKorEntity::DrawDebug()
{
    ++m_iDrawDebugCalls;
}

void CAIHighKorEntity::DrawPathCrosses()
{
    RecordStandInCall("CAIHighKorEntity::DrawPathCrosses");
}

void CAIHighKorEntity::OnObjectiveBuildingFound(const CSpawnPoint& spawnPoint)
{
    RecordStandInCall("CAIHighKorEntity::OnObjectiveBuildingFound(" + spawnPoint.GetName() + ")");
}

void CAIHighKorEntity::OnSpawnPointFound(const CSpawnPoint& spawnPoint)
{
    RecordStandInCall("CAIHighKorEntity::OnSpawnPointFound(" + spawnPoint.GetName() + ")");
}

void CAIHighKorEntity::OnBuildingDestroyed(const CSpawnPoint& spawnPoint)
{
    RecordStandInCall("CAIHighKorEntity::OnBuildingDestroyed(" + spawnPoint.GetName() + ")");
}

void CAIHighKorEntity::AddEnemyVehicles(const std::vector<CRoadWarrior*>& roadWarriors)
{
    RecordStandInCall("CAIHighKorEntity::AddEnemyVehicles(" + std::to_string(roadWarriors.size()) + ")");
}

void CAIHighKorEntity::AddObjectiveVehicle(CObjectiveVehicle* /*vehicle*/)
{
    RecordStandInCall("CAIHighKorEntity::AddObjectiveVehicle");
}

void CAIHighKorEntity::AddTank(CKorvathTank* tank)
{
    RecordStandInCall("CAIHighKorEntity::AddTank");
    // Nothing drives the tank yet: it stands in play where the level made it, a target for the player.
    if (tank) {
        tank->PlaceAt(tank->position, tank->orientation);
    }
}

void CAIHighKorEntity::AddWeapons(const std::vector<CWeapon*>& weapons)
{
    RecordStandInCall("CAIHighKorEntity::AddWeapons(" + std::to_string(weapons.size()) + ")");
}

void CAIHighKorEntity::AddDrones(const std::vector<CDrone*>& drones)
{
    RecordStandInCall("CAIHighKorEntity::AddDrones(" + std::to_string(drones.size()) + ")");
}

void CAIHighKorEntity::RequestDroneSpawn()
{
    RecordStandInCall("CAIHighKorEntity::RequestDroneSpawn");
    m_bDroneSpawnRequested = true;
}

void CAIHighKorEntity::AddKorvathPathLocation(int id, Vec3 position)
{
    m_PathLocations.push_back({id, position});
}

void CAIHighKorEntity::InitializeDefaultResourceSheet(EResourceSheetType type, bool tank, bool active, int drones,
                                                      int weaponThreat)
{
    // The number comes from a script unchecked.
    if (type < 0 || type >= kResourceSheetCount) {
        return;
    }
    m_ResourceSheets[type] = {tank, active, drones, weaponThreat};
}

}  // namespace gd
