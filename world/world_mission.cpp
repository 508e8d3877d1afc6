/*
 * Carries out mission steps on the world's own vehicle lists and passes the rest to the AI, the
 * UI, the game and the network facade. Operations that take a building refuse a null one first,
 * with a warning and a false result. Sending a tanker and reporting a found building to the AI
 * happen only on the machine with authority, while HUD lines need a living local vehicle.
 */
#include "platform/fsound/fsound.h"
#include "presentation/ui/ui_entity.h"
#include "skel/shell_report.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/timed_trigger.h"
#include "world/world_ai.h"
#include "world/world_entity.h"
#include "world/world_game.h"
#include "world/world_network.h"

// The world's operations for the level scripts that run the mission: starting the AI, sending
// tankers on their way, watching buildings, ending the level, and the HUD's message lines.
namespace gd {

namespace {

constexpr float kObjectiveTriggerMargin = 10.0f;
constexpr float kEndCountdown = 10.0f;

bool LocalVehicleAlive(const CWorldEntity& world)
{
    return world.localVehicle && world.localVehicle->alive;
}

// True means the caller must stop; the operation's name goes into the warning so that the script
// call can be traced.
bool RefuseNullBuilding(const CSpawnPoint* building, const char* operation)
{
    if (building) {
        return false;
    }
    ShellReportWarning((std::string(operation) + " was given no spawn point: nothing done").c_str());
    return true;
}

}  // namespace

bool CWorldEntity::AddVehiclesToAI()
{
    if (roadWarriors.empty()) {
        ShellReportWarning("AddVehiclesToAI on a level without road warriors: nothing started");
        return false;
    }
    AssignLocalVehicle(0);
    CWorldAI& ai = GetWorldAI();
    // Starts at 1 because entry 0 has just gone to the local player: four road warriors give three
    // bots, a single one gives none.
    for (std::size_t i = 1; i < roadWarriors.size(); ++i) {
        ai.AddRoadWarriorBot(roadWarriors[i]);
    }
    ai.PrepareVehicles();
    ai.AddKorvathEnemies(roadWarriors);
    if (korvathTank) {
        ai.AddKorvathTank(korvathTank, korvathTank->weapons);
    }
    ai.AddKorvathDrones(drones);
    return true;
}

bool CWorldEntity::SpawnObjectiveVehicle(CSpawnPoint* building)
{
    if (RefuseNullBuilding(building, "SpawnObjectiveVehicle") || !GetWorldNetwork().IsAuthority()) {
        return false;
    }
    // Tankers that are not alive serve as the pool: the first one found is sent out from the
    // building's position, and when all are alive the answer is false.
    for (CObjectiveVehicle* tanker : objectiveVehicles) {
        if (tanker && !tanker->alive) {
            GetWorldAI().AddObjectiveVehicle(tanker, building->position);
            return true;
        }
    }
    return false;
}

std::uint8_t CWorldEntity::GetObjVehicleAliveCount() const
{
    std::uint8_t count = 0;
    for (const CObjectiveVehicle* tanker : objectiveVehicles) {
        if (tanker && tanker->alive) {
            ++count;
        }
    }
    return count;
}

CObjectiveVehicle* CWorldEntity::CheckObjectiveTriggers(const Vec3& where, float radius) const
{
    // Squares are compared, which saves a root: a radius of 5 gives a reach of 15, so the squared
    // distance must be below 225. The first tanker in list order wins, not the nearest.
    const float reach = radius + kObjectiveTriggerMargin;
    for (CObjectiveVehicle* tanker : objectiveVehicles) {
        if (tanker && tanker->position.DistanceSquared(where) < reach * reach) {
            return tanker;
        }
    }
    return nullptr;
}

void CWorldEntity::EndLevel(bool success, const std::string& text)
{
    levelOutcome = success ? kLevelWon : kLevelLost;
    // Silences every channel before the end screen is shown, so a sound started by the later calls
    // is not cut off.
    FSOUND_StopSound(FSOUND_ALL);
    GetUIEntity().ShowEndScreen(success, text);
    GetWorldGame().EndGame(false, kEndCountdown);
}

bool CWorldEntity::CheckSpawnsForVehicles(CSpawnPoint* building)
{
    if (RefuseNullBuilding(building, "CheckSpawnsForVehicles")) {
        return false;
    }
    building->CheckForVehicles();
    return true;
}

bool CWorldEntity::DeactivateDroneTrigger(CSpawnPoint* building)
{
    if (RefuseNullBuilding(building, "DeactivateDroneTrigger")) {
        return false;
    }
    // Plain buildings have no drone trigger: drones never report them.
    if (!building->droneTrigger) {
        return false;
    }
    building->droneTrigger->active = false;
    // The trigger goes off on every machine that runs this, but only the authority tells the AI;
    // the others still answer true.
    if (GetWorldNetwork().IsAuthority()) {
        GetWorldAI().KorvathTeamFoundSpawnPoint(building);
    }
    return true;
}

void CWorldEntity::SetAvailableVehicles(int vehicleClass, bool available)
{
    // The class value is used directly as an index, so this test also keeps other numbers out of
    // the array; they are ignored silently.
    if (vehicleClass == kSpawnMediumVehicles || vehicleClass == kSpawnHeavyVehicles) {
        availableVehicles[static_cast<std::size_t>(vehicleClass)] = available;
    }
}

void CWorldEntity::QueueEventMessage(const std::string& text)
{
    // Without a living local vehicle the text is dropped, not kept for later.
    if (LocalVehicleAlive(*this)) {
        hud.AddMessage(text);
    }
}

void CWorldEntity::ShowChatText(const std::string& text)
{
    if (LocalVehicleAlive(*this)) {
        hud.AddDebugLine(text);
    }
}

std::string CWorldEntity::GetActionDescription(EKeyAction action) const
{
    return GetWorldGame().GetActionKeyName(action);
}

}  // namespace gd
