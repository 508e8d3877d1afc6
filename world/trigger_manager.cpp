/*
 * Keeps timed and proximity triggers in two owning lists. Update measures the first against the
 * wall clock, and CheckProximityTriggers puts the second to a function supplied by its caller. New
 * triggers go to the back of their list, which the building forms rely on.
 */
#include "world/trigger_manager.h"

#include "world/spawn_point.h"
#include "world/wall_clock.h"

#include <vector>

namespace gd {

CTriggerManager::~CTriggerManager()
{
    Clear();
}

void CTriggerManager::AddTrigger(int delay, const std::string& functionName, const Vec3& position)
{
    auto* trigger = new CTimedTrigger;
    // A delay of 0 or less is due at once, since Update holds back only triggers whose time is
    // still ahead.
    trigger->fireTime = WallClockSeconds() + delay;
    trigger->position = position;
    trigger->functionName = functionName;
    timedTriggers.push_back(trigger);
}

void CTriggerManager::AddTrigger(CSpawnPoint* building, int delay, const std::string& functionName)
{
    AddTrigger(delay, functionName, building->position);
    // The call above has just appended the trigger, so back() is the one to tie to the building.
    timedTriggers.back()->spawnPoint = building;
}

void CTriggerManager::AddTrigger(const Vec3& position, float radius, const std::string& functionName, int kind)
{
    auto* trigger = new CTimedTrigger;
    trigger->position = position;
    trigger->radius = radius;
    trigger->functionName = functionName;
    trigger->kind = kind;
    proximityTriggers.push_back(trigger);
}

CTimedTrigger* CTriggerManager::AddProximityTrigger(CSpawnPoint* building, float radius,
                                                    const std::string& functionName, int kind)
{
    AddTrigger(building->position, radius, functionName, kind);
    proximityTriggers.back()->spawnPoint = building;
    return proximityTriggers.back();
}

void CTriggerManager::Update()
{
    const std::int64_t now = WallClockSeconds();
    // Appends made by the scripts fired land behind the walk's position and are reached by it.
    for (auto node = timedTriggers.begin(); node != timedTriggers.end();) {
        CTimedTrigger* trigger = *node;
        if (now < trigger->fireTime) {
            ++node;
            continue;
        }
        // The script may append to this list while node is held, as std::list insertions leave
        // iterators valid.
        trigger->Fire();
        delete trigger;
        node = timedTriggers.erase(node);
    }
}

void CTriggerManager::CheckProximityTriggers(VehicleNearFunction vehicleNear)
{
    // A trigger added by a script is first checked in the next call. The active flag is read at
    // each trigger's turn, so one switched off earlier in this pass does not fire.
    const std::vector<CTimedTrigger*> triggers(proximityTriggers.begin(), proximityTriggers.end());
    for (CTimedTrigger* trigger : triggers) {
        if (trigger->active && vehicleNear(trigger->position, trigger->radius, trigger->kind)) {
            trigger->Fire();
        }
    }
}

void CTriggerManager::Clear()
{
    for (std::list<CTimedTrigger*>* list : {&timedTriggers, &proximityTriggers}) {
        for (CTimedTrigger* trigger : *list) {
            delete trigger;
        }
        // Emptying the list leaves no deleted pointers behind, so the destructor can run after an
        // earlier Clear.
        list->clear();
    }
}

CTriggerManager& GetTriggerManager()
{
    static CTriggerManager triggers;
    return triggers;
}

}  // namespace gd
