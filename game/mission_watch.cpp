/*
 * Follows the cars of a level from frame to frame and gathers two figures: how many were ever
 * beyond the terrain's edge, and the longest time one stood about a spot without a reason. Watch
 * puts the cars in one list and decides for each whether it is in play, parked or outside. SeeCar
 * then updates the track kept under the car's index, whose stand window measures the time.
 */
#include "game/mission_watch.h"

#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/korvath/ai_mid_kor_entity.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {
namespace {

constexpr const char* kUnnamedBot = "NoNameAI";

float Horizontal(const Vec3& a, const Vec3& b)
{
    // Height is ignored, so a car above or below a building's centre still counts as at it.
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool AtBuilding(const CWorldEntity& world, const Vec3& position)
{
    return std::any_of(world.spawnPoints.begin(), world.spawnPoints.end(), [&position](const CSpawnPoint* building) {
        return building && Horizontal(building->position, position) < building->activeRadius;
    });
}

// The Korvath's crew stops it on purpose at its target and at its last roam point: a stand there is
// its choice, as a car's at a building is.
bool KorvathParkedByItsCrew()
{
    // A missing manager, team, tank crew or drive at any step reads as not parked, so the stand is
    // measured.
    const CAIManagerEntity* ai = FindAIManager();
    const CAIHighKorEntity* team = ai ? ai->GetHighKor() : nullptr;
    const CAIMidKorEntity* tank = team ? team->GetTankMid() : nullptr;
    return tank && tank->GetDrive() && tank->GetDrive()->m_bStopped;
}

bool BeyondTheEdge(const SLevelDefinition& level, const Vec3& position)
{
    const Vec3& low = level.vLowWorldBBox;
    const Vec3& high = level.vHighWorldBBox;
    // A position exactly on the border counts as inside.
    return position.x < low.x || position.x > high.x || position.z < low.z || position.z > high.z;
}

}  // namespace

void CMissionWatch::Watch(const CWorldEntity& world, double time)
{
    // The index in this list is the car's identity between frames, so the order of the three
    // groups must stay the same for tracks to keep following their cars.
    std::vector<const CVehicle*> cars(world.roadWarriors.begin(), world.roadWarriors.end());
    cars.insert(cars.end(), world.objectiveVehicles.begin(), world.objectiveVehicles.end());
    cars.push_back(world.korvathTank);
    for (std::size_t car = 0; car < cars.size(); ++car) {
        const CVehicle* vehicle = cars[car];
        if (!vehicle || !vehicle->inPlay) {
            // An absent car is still reported, which ends its stand; time out of play never joins
            // two stands. Its place in the list is kept.
            SeeCar(car, time, Vec3(), false, false);
            continue;
        }
        const Vec3& position = vehicle->position;
        const bool parked = vehicle == world.korvathTank ? KorvathParkedByItsCrew() : AtBuilding(world, position);
        SeeCar(car, time, position, !parked, BeyondTheEdge(world.levelDef, position));
    }
}

void CMissionWatch::SeeCar(std::size_t car, double time, const Vec3& position, bool standing, bool outside)
{
    if (car >= m_cars.size()) {
        m_cars.resize(car + 1);
    }
    SCarTrack& track = m_cars[car];
    // Counted once per track: a car that leaves, returns and leaves again adds 1, not 2.
    if (outside && !track.foundOutside) {
        track.foundOutside = true;
        ++m_iOutside;
    }
    if (!standing) {
        track.stand.Clear();
        return;
    }
    // See returns the seconds covered by the latest positions that still fit together. The maximum
    // is kept here because the window shrinks when the car drives on.
    m_dLongestStand = std::max(m_dLongestStand, track.stand.See(time, position.x, position.z));
}

int CountUnnamedBots(const CWorldEntity& world)
{
    return static_cast<int>(
        std::count_if(world.roadWarriors.begin(), world.roadWarriors.end(), [&world](const CRoadWarrior* car) {
            // The local player's car is left out whatever its name, and empty slots are skipped.
            return car && car != world.localVehicle && car->playerName == kUnnamedBot;
        }));
}

}  // namespace gd
