#pragma once
// The level scripts' triggers: timed ones fire once, from the world's update, when their wall-clock
// time has come and are deleted; proximity ones fire on every check of the physics while a vehicle of
// their kind is near and they are active, and stay until the level is cleared. Scripts that a trigger
// calls may add triggers: a timed one with delay 0 fires in the same update, and the proximity check
// works on a copy of its list.

#include "base/vectors.h"
#include "world/timed_trigger.h"

#include <cstdint>
#include <list>
#include <string>

namespace gd {

class CSpawnPoint;

class CTriggerManager {
public:
    CTriggerManager() = default;
    ~CTriggerManager();

    CTriggerManager(const CTriggerManager&) = delete;
    CTriggerManager& operator=(const CTriggerManager&) = delete;

    // A timed trigger on a point, due delay seconds from now.
    void AddTrigger(int delay, const std::string& functionName, const Vec3& position);
    // A timed trigger on a building, at its position now, due delay seconds from now.
    void AddTrigger(CSpawnPoint* building, int delay, const std::string& functionName);
    // A proximity trigger on a point, for the vehicles of a kind (ETriggerKind).
    void AddTrigger(const Vec3& position, float radius, const std::string& functionName, int kind);
    // A proximity trigger on a building, at its position now; the manager keeps owning it.
    CTimedTrigger* AddProximityTrigger(CSpawnPoint* building, float radius, const std::string& functionName, int kind);

    // Fires the due timed triggers in insertion order and deletes them.
    void Update();

    // Whether a live vehicle of the kind is within the radius of the position.
    using VehicleNearFunction = bool (*)(const Vec3& position, float radius, int kind);
    // Fires each active proximity trigger once when the function finds a vehicle near it.
    void CheckProximityTriggers(VehicleNearFunction vehicleNear);

    // Deletes every trigger of both lists.
    void Clear();

    std::list<CTimedTrigger*> timedTriggers;      // owned, in insertion order
    std::list<CTimedTrigger*> proximityTriggers;  // owned, in insertion order
};

// The program's trigger manager.
CTriggerManager& GetTriggerManager();

}  // namespace gd
