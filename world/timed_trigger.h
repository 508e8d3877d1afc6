#pragma once

#include "base/entity.h"
#include "base/vectors.h"

#include <cstdint>
#include <string>

namespace gd {

class CSpawnPoint;

// Which vehicles a proximity trigger reacts to.
enum ETriggerKind : std::int32_t {
    kTriggerRoadWarriors = 0,
    kTriggerObjectiveVehicles = 1,
    kTriggerDrones = 3,
    kTriggerAllVehicles = 4,
};

// One script trigger: a timed one calls its global script function once its fire time has come, a
// proximity one each time the physics finds a vehicle of its kind within its radius. An entity only
// for its name and destructor: it never joins the entity tree.
class CTimedTrigger : public CEntity {
public:
    // Calls the script function with the trigger's building, or without one with a new script Vec3
    // holding the trigger's position; a failing call is handled as every program-to-script call is.
    void Fire();

    std::int64_t fireTime = 0;  // wall-clock seconds; timed triggers only
    Vec3 position;
    float radius = 0.0f;  // proximity triggers only
    std::string functionName;
    bool active = true;                        // a proximity trigger takes part in the check only while set
    CSpawnPoint* spawnPoint = nullptr;         // the building it belongs to; null for a trigger on a point
    std::int32_t kind = kTriggerRoadWarriors;  // proximity triggers only
};

}  // namespace gd
