#pragma once

#include "base/neighbour.h"
#include "base/vectors.h"

#include <vector>

// What the world asks of the artificial intelligence, which sits beside it and which it does not link:
// the planning step of each frame, the debug lines, the level end and free spawn positions. It is a
// neighbour interface (base/neighbour.h) whose default does nothing (and offers the start position
// unchanged); the game installs the AI manager, tests install recorders.
namespace gd {

class CDrone;
class CKorvathTank;
class CObjectiveVehicle;
class CRoadWarrior;
class CSpawnPoint;
class CStaticEntity;
class CVehicle;
class CWeapon;

class CWorldAI {
public:
    static constexpr SNeighbourName kNeighbour{"world AI"};
    virtual ~CWorldAI() = default;
    // Every frame of a running level, with whether the physics stepped and whether this game has
    // authority; the AI plans only on authority frames without a physics step.
    virtual void RunPlanningFrame(float /*dt*/, bool /*physicsStepped*/, bool /*authority*/) {}
    virtual void DrawDebug() {}
    virtual void Clear() {}
    // Where a vehicle whose hull reaches so far (VehicleReach) is put down when it asks for the start: a
    // free spawn position the AI finds around it, y unchanged.
    virtual Vec3 FindFreeSpawnPosition(const Vec3& start, float /*reach*/) { return start; }
    // The road-warrior planner drops the entity from its targets: a missile that exploded.
    virtual void ForgetTarget(const CStaticEntity* /*entity*/) {}
    // The road-warrior planner sends a bot to a damaged heavy car or tanker, and forgets a dead bot.
    virtual void SendHelpToVehicle(CVehicle* /*vehicle*/) {}
    virtual void RemoveDeadVehicle(CRoadWarrior* /*vehicle*/) {}
    // The neutral-vehicle planner drops a destroyed tanker's AI.
    virtual void RemoveObjectiveVehicle(CObjectiveVehicle* /*vehicle*/) {}
    // The level's vehicles handed over when the scripts start the AI: each bot road warrior, then the
    // Korvath team's enemies and drones.
    virtual void AddRoadWarriorBot(CRoadWarrior* /*vehicle*/) {}
    virtual void PrepareVehicles() {}
    virtual void AddKorvathEnemies(const std::vector<CRoadWarrior*>& /*roadWarriors*/) {}
    virtual void AddKorvathTank(CKorvathTank* /*tank*/, const std::vector<CWeapon*>& /*weapons*/) {}
    virtual void AddKorvathDrones(const std::vector<CDrone*>& /*drones*/) {}
    // A tanker put into play near the position and made a resource of the Korvath team.
    virtual void AddObjectiveVehicle(CObjectiveVehicle* /*vehicle*/, const Vec3& /*near*/) {}
    // A drone found the building; a fuel depot was destroyed.
    virtual void KorvathTeamFoundSpawnPoint(const CSpawnPoint* /*building*/) {}
    virtual void OnBuildingDestroyed(const CSpawnPoint* /*building*/) {}
};

// The installed AI; the do-nothing one, reported once, until another is installed.
CWorldAI& GetWorldAI();
// Null while none is installed; never reports.
CWorldAI* GetInstalledWorldAI();
// Installs the AI (kept by pointer); null removes it.
void SetWorldAI(CWorldAI* ai);

}  // namespace gd
