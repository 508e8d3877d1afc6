#include "script/api/trigger_script_api.h"

#include "script/api/live_entities.h"

#include <string>

namespace gd {
namespace {

// A building of the running level only: nil or one kept past its level is a script error.
void AddBuildingTrigger(CTriggerManager& triggers, const CSpawnPoint* building, int delay,
                        const std::string& functionName)
{
    triggers.AddTrigger(&LiveSpawnPoint(building), delay, functionName);
}

}  // namespace

luabind::class_<CTriggerManager> DescribeTriggerManager()
{
    using TimedOnPoint = void (CTriggerManager::*)(int, const std::string&, const Vec3&);
    using Proximity = void (CTriggerManager::*)(const Vec3&, float, const std::string&, int);
    luabind::class_<CTriggerManager> triggers("CTrigger");
    triggers.def("AddTrigger", static_cast<TimedOnPoint>(&CTriggerManager::AddTrigger))
        .def("AddTrigger", &AddBuildingTrigger)
        .def("AddTrigger", static_cast<Proximity>(&CTriggerManager::AddTrigger));
    return triggers;
}

}  // namespace gd
